#include "platform/Backend.h"

#include <fstream>
#include <system_error>

namespace {

// The in-memory file system has no FIFOs to wait on, but it has devices
// (/dev/urandom) that never end: only a regular file is read.
class TStreamFile final : public TOpenedFile {
public:
    explicit TStreamFile(const std::filesystem::path& Path) {
        std::error_code Error;
        if (!std::filesystem::is_regular_file(Path, Error)) return;
        const std::uintmax_t Size = std::filesystem::file_size(Path, Error);
        if (Error) return;
        FStream.open(Path, std::ios::binary);
        if (FStream) FSize = Size;
    }

    std::optional<std::uint64_t> RegularFileSize() override { return FSize; }

    std::optional<std::size_t> Read(std::uint8_t* Dest, std::size_t Length) override {
        FStream.read(reinterpret_cast<char*>(Dest), static_cast<std::streamsize>(Length));
        if (FStream.bad()) return std::nullopt;
        return static_cast<std::size_t>(FStream.gcount());
    }

private:
    std::optional<std::uint64_t> FSize; // nothing: not a regular file we could open
    std::ifstream FStream;
};

} // namespace

// A page has no program file; its files live in emscripten's in-memory file
// system, which starts with only its root.
std::filesystem::path Backend::ProgramDirectory() {
    return "/";
}

std::unique_ptr<TOpenedFile> Backend::OpenFile(const std::filesystem::path& Path) {
    return std::make_unique<TStreamFile>(Path);
}
