# Cross build for Linux on 64-bit ARM with Debian's cross toolchain and the
# arm64 libraries of a multiarch system (scripts/deps.sh arm64). Programs
# built here run on this machine under qemu-user: CTest starts each test
# program through cmake/run-aarch64.sh.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(GORVALD_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${GORVALD_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${GORVALD_CROSS_TRIPLE}-g++)
# The arm64 .pc files, under /usr/lib/aarch64-linux-gnu/pkgconfig.
set(PKG_CONFIG_EXECUTABLE ${GORVALD_CROSS_TRIPLE}-pkg-config)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-aarch64.sh)

# The Debian package is for arm64 machines.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
