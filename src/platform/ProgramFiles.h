// The two ways the program reaches its own files: the directory it was started
// from, and bounded reads of a regular file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

// The directory that holds the running program file (not the working
// directory); empty when the system cannot tell.
std::filesystem::path ProgramDirectory();

// The whole file when it is a regular file of at most MaxBytes, checked on the
// opened handle without blocking on a FIFO; nothing otherwise (no such file, a
// directory, a device, a pipe, a file too big, a read that fails).
std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::filesystem::path& Path,
                                                         std::size_t MaxBytes);
