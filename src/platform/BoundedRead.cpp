#include "platform/BoundedRead.h"

#include <algorithm>

std::optional<std::vector<std::uint8_t>> ReadWithinBound(TOpenedFile& File, std::size_t MaxBytes) {
    const std::optional<std::uint64_t> Size = File.RegularFileSize();
    if (!Size || *Size > MaxBytes) return std::nullopt;

    // The size may change while we read: never read past the bound, and one
    // byte more than it shows the file has grown beyond it.
    std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(*Size));
    std::size_t Filled = 0;
    for (;;) {
        if (Filled == Bytes.size()) {
            if (Bytes.size() >= MaxBytes + 1) return std::nullopt;
            Bytes.resize(std::min(MaxBytes + 1, Bytes.size() + 4096));
        }
        const std::optional<std::size_t> Got =
            File.Read(Bytes.data() + Filled, Bytes.size() - Filled);
        if (!Got) return std::nullopt;
        if (*Got == 0) break;
        Filled += *Got;
    }
    if (Filled > MaxBytes) return std::nullopt;
    Bytes.resize(Filled);
    return Bytes;
}
