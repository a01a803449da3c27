#include "platform/Resources.h"

#include "platform/win32/Win32.h"

#include <cstring>

std::span<const std::uint8_t> FindProgramResource(std::string_view Name) {
    // Resource names are short; FindResource wants them terminated.
    // The system's lookup ignores case, but names are exact, as on every
    // system: the built-in ones are all capitals, so any small letter
    // names nothing.
    char Terminated[64];
    if (Name.empty() || Name.size() >= sizeof Terminated) return {};
    for (const char Character : Name)
        if (Character >= 'a' && Character <= 'z') return {};
    std::memcpy(Terminated, Name.data(), Name.size());
    Terminated[Name.size()] = '\0';
    HMODULE Program = GetModuleHandleW(nullptr);
    HRSRC Found = FindResourceA(Program, Terminated, MAKEINTRESOURCEA(10)); // RT_RCDATA
    if (!Found) return {};
    HGLOBAL Loaded = LoadResource(Program, Found);
    const DWORD Size = SizeofResource(Program, Found);
    // Resources stay mapped for the life of the program: nothing to free.
    const void* Bytes = Loaded ? LockResource(Loaded) : nullptr;
    if (!Bytes || Size == 0) return {};
    return {static_cast<const std::uint8_t*>(Bytes), Size};
}
