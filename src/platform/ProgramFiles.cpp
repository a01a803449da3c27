/*
 * Reads a file in binary mode into memory, giving nothing if it cannot be opened and an empty
 * vector if it is empty.
 */
#include "platform/ProgramFiles.h"

#include <fstream>
#include <iterator>

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& Path) {
    std::ifstream File(Path, std::ios::binary);
    if (!File) return std::nullopt;
    std::vector<std::uint8_t> Bytes((std::istreambuf_iterator<char>(File)),
                                    std::istreambuf_iterator<char>());
    if (File.bad()) return std::nullopt;
    return Bytes;
}
