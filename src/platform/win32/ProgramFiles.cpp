#include "platform/Backend.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <string>

namespace {

// The open handle, closed on every way out.
class THandleFile final : public TOpenedFile {
public:
    // A directory does not open without backup semantics; a pipe or a device
    // (CON, NUL, a serial port) opens but is no disk file.
    explicit THandleFile(const std::filesystem::path& Path)
        : FHandle(CreateFileW(
              Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {
    }
    ~THandleFile() {
        if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
    }
    THandleFile(const THandleFile&) = delete;
    THandleFile& operator=(const THandleFile&) = delete;

    std::optional<std::uint64_t> RegularFileSize() override {
        BY_HANDLE_FILE_INFORMATION Info{};
        LARGE_INTEGER Size{};
        if (FHandle == INVALID_HANDLE_VALUE || GetFileType(FHandle) != FILE_TYPE_DISK ||
            !GetFileInformationByHandle(FHandle, &Info) ||
            (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !GetFileSizeEx(FHandle, &Size) || Size.QuadPart < 0)
            return std::nullopt;
        return static_cast<std::uint64_t>(Size.QuadPart);
    }

    std::optional<std::size_t> Read(std::uint8_t* Dest, std::size_t Length) override {
        const DWORD Ask = static_cast<DWORD>(std::min<std::size_t>(Length, 1u << 30));
        DWORD Got = 0;
        if (!ReadFile(FHandle, Dest, Ask, &Got, nullptr)) return std::nullopt;
        return Got;
    }

private:
    HANDLE FHandle;
};

} // namespace

namespace Backend {

std::filesystem::path ProgramDirectory() {
    // The path may be longer than MAX_PATH; grow until it fits.
    std::wstring Path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD Length =
            GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
        if (Length == 0) return {};
        if (Length < Path.size()) {
            Path.resize(Length);
            return std::filesystem::path(Path).parent_path();
        }
        if (Path.size() >= 32768) return {};
        Path.resize(Path.size() * 2);
    }
}

std::unique_ptr<TOpenedFile> OpenFile(const std::filesystem::path& Path) {
    return std::make_unique<THandleFile>(Path);
}

} // namespace Backend
