#include "platform/ProgramFiles.h"

#include "platform/win32/Win32.h"

#include <algorithm>
#include <string>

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

namespace {

// Closes the handle on every way out.
struct THandle {
    HANDLE Handle;
    ~THandle() {
        if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
    }
};

} // namespace

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::filesystem::path& Path,
                                                         std::size_t MaxBytes) {
    // A directory does not open without backup semantics; a pipe or a device
    // (CON, NUL, a serial port) opens but is no disk file, which is asked of
    // the open handle, so the name cannot be swapped in between.
    const THandle File{CreateFileW(
        Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    if (File.Handle == INVALID_HANDLE_VALUE || GetFileType(File.Handle) != FILE_TYPE_DISK)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION Info{};
    LARGE_INTEGER Size{};
    if (!GetFileInformationByHandle(File.Handle, &Info) ||
        (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        !GetFileSizeEx(File.Handle, &Size) || Size.QuadPart < 0 ||
        static_cast<std::uint64_t>(Size.QuadPart) > MaxBytes)
        return std::nullopt;

    // The size may change while we read: never read past the bound, and one
    // byte more than it shows the file has grown beyond it.
    std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(Size.QuadPart));
    std::size_t Filled = 0;
    for (;;) {
        if (Filled == Bytes.size()) {
            if (Bytes.size() >= MaxBytes + 1) return std::nullopt;
            Bytes.resize(std::min(MaxBytes + 1, Bytes.size() + 4096));
        }
        const DWORD Ask =
            static_cast<DWORD>(std::min<std::size_t>(Bytes.size() - Filled, 1u << 30));
        DWORD Got = 0;
        if (!ReadFile(File.Handle, Bytes.data() + Filled, Ask, &Got, nullptr)) return std::nullopt;
        if (Got == 0) break;
        Filled += Got;
    }
    if (Filled > MaxBytes) return std::nullopt;
    Bytes.resize(Filled);
    return Bytes;
}
