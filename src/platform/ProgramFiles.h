// The two ways the program reaches its own files: the directory it was started
// from, and whole-file reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

// The directory that holds the running program file (not the working
// directory); empty when the system cannot tell.
std::filesystem::path ProgramDirectory();

// The whole of the file, or nothing when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& Path);
