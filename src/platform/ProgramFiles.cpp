#include "platform/ProgramFiles.h"

#include "platform/Backend.h"
#include "platform/BoundedRead.h"

std::filesystem::path ProgramDirectory() {
    return Backend::ProgramDirectory();
}

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::filesystem::path& Path,
                                                         std::size_t MaxBytes) {
    const std::unique_ptr<TOpenedFile> File = Backend::OpenFile(Path);
    if (!File) return std::nullopt;
    return ReadWithinBound(*File, MaxBytes);
}
