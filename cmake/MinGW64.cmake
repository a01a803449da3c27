# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix flavour,
# whose libstdc++ has std::thread and std::mutex). Everything is linked
# statically, so gorvald.exe is one file that needs only the DLLs Windows
# itself ships. Programs built here run under Wine: CTest starts each test
# program through the loader.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GORVALD_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GORVALD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GORVALD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GORVALD_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${GORVALD_MINGW_TRIPLE}-objdump)

# Only the cross toolchain's own headers and libraries, never the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${GORVALD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread inside the program rather than beside it.
# No link time in the PE header either: two builds of one commit are the same
# file.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# Debian's 64-bit loader; the `wine` wrapper looks for a 32-bit one first.
find_program(GORVALD_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT GORVALD_WINE64)
  find_program(GORVALD_WINE64 NAMES wine64 wine)
endif()
if(GORVALD_WINE64 AND EXISTS "${GORVALD_WINE64}")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GORVALD_WINE64})
endif()
