#include "platform/ProgramFiles.h"

#include <SDL.h>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::filesystem::path ProgramDirectory() {
    // Needs no SDL_Init; the answer ends with a separator.
    char* Base = SDL_GetBasePath();
    if (Base == nullptr) return {};
    const std::filesystem::path Directory = std::filesystem::path(Base).parent_path();
    SDL_free(Base);
    return Directory;
}

namespace {

// Closes the descriptor on every way out.
struct TDescriptor {
    int Fd;
    ~TDescriptor() {
        if (Fd >= 0) close(Fd);
    }
};

} // namespace

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::filesystem::path& Path,
                                                         std::size_t MaxBytes) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const TDescriptor File{open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (File.Fd < 0) return std::nullopt;
    // Asked of the open descriptor, so the name cannot be swapped in between.
    struct stat Status {};
    if (fstat(File.Fd, &Status) != 0 || !S_ISREG(Status.st_mode) || Status.st_size < 0 ||
        static_cast<std::uintmax_t>(Status.st_size) > MaxBytes)
        return std::nullopt;

    // The size may change while we read: never read past the bound, and one
    // byte more than it shows the file has grown beyond it.
    std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(Status.st_size));
    std::size_t Filled = 0;
    for (;;) {
        if (Filled == Bytes.size()) {
            if (Bytes.size() >= MaxBytes + 1) return std::nullopt;
            Bytes.resize(std::min(MaxBytes + 1, Bytes.size() + 4096));
        }
        const ssize_t Got = read(File.Fd, Bytes.data() + Filled, Bytes.size() - Filled);
        if (Got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (Got == 0) break;
        Filled += static_cast<std::size_t>(Got);
    }
    if (Filled > MaxBytes) return std::nullopt;
    Bytes.resize(Filled);
    return Bytes;
}
