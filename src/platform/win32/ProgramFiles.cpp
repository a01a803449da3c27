#include "platform/ProgramFiles.h"

#include "platform/win32/Win32.h"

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
