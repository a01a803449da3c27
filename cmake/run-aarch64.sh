#!/bin/sh
# Runs an arm64 Linux program on this machine: qemu-user with the loader and
# C library of the cross toolchain (the program's other libraries are the
# arm64 packages in /usr/lib/aarch64-linux-gnu).
exec qemu-aarch64 -L /usr/aarch64-linux-gnu "$@"
