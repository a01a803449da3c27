#include "platform/ProgramFiles.h"

#include <fstream>
#include <system_error>

// A page has no program file; its files live in emscripten's in-memory file
// system, which starts with only its root.
std::filesystem::path ProgramDirectory() {
    return "/";
}

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::filesystem::path& Path,
                                                         std::size_t MaxBytes) {
    // The in-memory file system has no FIFOs to wait on, but it has devices
    // (/dev/urandom) that never end: only a regular file within the bound.
    std::error_code Error;
    if (!std::filesystem::is_regular_file(Path, Error)) return std::nullopt;
    const std::uintmax_t Size = std::filesystem::file_size(Path, Error);
    if (Error || Size > MaxBytes) return std::nullopt;
    std::ifstream File(Path, std::ios::binary);
    if (!File) return std::nullopt;
    std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(Size));
    File.read(reinterpret_cast<char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    if (static_cast<std::size_t>(File.gcount()) != Bytes.size()) return std::nullopt;
    return Bytes;
}
