#include "platform/Backend.h"

#include <SDL.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The open descriptor, closed on every way out.
class TDescriptorFile final : public TOpenedFile {
public:
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    explicit TDescriptorFile(const std::filesystem::path& Path)
        : FFd(open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {}
    ~TDescriptorFile() {
        if (FFd >= 0) close(FFd);
    }
    TDescriptorFile(const TDescriptorFile&) = delete;
    TDescriptorFile& operator=(const TDescriptorFile&) = delete;

    std::optional<std::uint64_t> RegularFileSize() override {
        struct stat Status {};
        if (FFd < 0 || fstat(FFd, &Status) != 0 || !S_ISREG(Status.st_mode) || Status.st_size < 0)
            return std::nullopt;
        return static_cast<std::uint64_t>(Status.st_size);
    }

    std::optional<std::size_t> Read(std::uint8_t* Dest, std::size_t Length) override {
        for (;;) {
            const ssize_t Got = read(FFd, Dest, Length);
            if (Got >= 0) return static_cast<std::size_t>(Got);
            if (errno != EINTR) return std::nullopt;
        }
    }

private:
    int FFd;
};

} // namespace

std::filesystem::path Backend::ProgramDirectory() {
    // Needs no SDL_Init; the answer ends with a separator.
    char* Base = SDL_GetBasePath();
    if (Base == nullptr) return {};
    const std::filesystem::path Directory = std::filesystem::path(Base).parent_path();
    SDL_free(Base);
    return Directory;
}

std::unique_ptr<TOpenedFile> Backend::OpenFile(const std::filesystem::path& Path) {
    return std::make_unique<TDescriptorFile>(Path);
}
