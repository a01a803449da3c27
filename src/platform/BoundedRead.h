// The part of reading one of the program's files that is the same on every
// system: the bound, and a file that changes size while it is read. A backend
// opens the file its own way, without waiting on it, and answers the two
// questions below; ReadWithinBound decides what comes of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A file a backend has opened for reading (or failed to open).
class TOpenedFile {
public:
    virtual ~TOpenedFile() = default; // closes it

    // The size of a regular file, asked of the open file so that the name
    // cannot be swapped in between; nothing when it did not open or is no
    // regular file (a directory, a device, a pipe).
    virtual std::optional<std::uint64_t> RegularFileSize() = 0;
    // Up to Length bytes into Dest: how many came, 0 at the end of the file,
    // nothing when the read failed.
    virtual std::optional<std::size_t> Read(std::uint8_t* Dest, std::size_t Length) = 0;
};

// The whole of File when it is a regular file that stays within MaxBytes
// while it is read; nothing otherwise. No read asks for more than one byte
// beyond the bound.
std::optional<std::vector<std::uint8_t>> ReadWithinBound(TOpenedFile& File, std::size_t MaxBytes);
