#!/usr/bin/env bash
# Runs Gorvald's tests in a Debian 13 ("trixie") root, as a newcomer on the
# current stable release would.
#   scripts/debian13.sh [COMMAND...]
# The root is made once with debootstrap from Debian's archive and kept in
# $GORVALD_TRIXIE_ROOT (/var/cache/gorvald/trixie by default); a root left
# half-made is made again, GORVALD_TRIXIE_FRESH=1 makes it again anyway. Each
# run clones this checkout's HEAD commit (not its uncommitted changes) fresh
# into the root and runs every COMMAND there, in the clone, with bash. Without
# commands it installs with scripts/deps.sh and runs the release workflow.
# Needs root for debootstrap, mounts and chroot: as another user it asks sudo.
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."

commands=("$@")
if [ ${#commands[@]} -eq 0 ]; then
    commands=(
        "scripts/deps.sh test"
        "cmake --workflow --preset default"
    )
fi

root=${GORVALD_TRIXIE_ROOT:-/var/cache/gorvald/trixie}
mirror=${GORVALD_DEBIAN_MIRROR:-http://deb.debian.org/debian}
clone=/root/gorvald

if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
        echo "$0: needs root (debootstrap, mounts, chroot): run it as root" >&2
        exit 1
    }
    exec sudo env GORVALD_TRIXIE_ROOT="$root" GORVALD_DEBIAN_MIRROR="$mirror" \
        GORVALD_TRIXIE_FRESH="${GORVALD_TRIXIE_FRESH:-}" \
        CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-}" "$self" "${commands[@]}"
fi

# The mounts below live in a mount namespace of this run's own, so that even a
# run killed outright leaves none behind on the host; the trap unmounts them
# in the ordinary case.
if [ -z "${GORVALD_IN_MOUNT_NAMESPACE:-}" ]; then
    GORVALD_IN_MOUNT_NAMESPACE=1 exec unshare --mount --propagation private "$self" "${commands[@]}"
fi

scripts/deps.sh debian13
repo=$(pwd)
commit=$(git rev-parse HEAD)
root=$(realpath -m "$root")
started="$root/.gorvald-started"
complete="$root/.gorvald-complete"
if [ "$root" = / ] || { [ -d "$root" ] && [ ! -e "$started" ] && [ -n "$(ls -A "$root")" ]; }; then
    echo "$0: $root is no root this script made: not touching it" >&2
    exit 1
fi

# One run at a time in a root.
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock --nonblock 9 || {
    echo "debian13.sh: waiting for another run in $root"
    flock 9
}

mounted_under() { # prints the mount points at or under $1, deepest first
    awk -v dir="$1" '$5 == dir || index($5, dir "/") == 1 {print $5}' /proc/self/mountinfo | sort -r
}
# Stops what a test left running in the root, then unmounts everything there.
unmount_all() {
    local process point
    for process in /proc/[0-9]*; do
        if [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ]; then
            kill -KILL "${process#/proc/}" 2>/dev/null || true
        fi
    done
    mounted_under "$root" | while read -r point; do
        umount "$point" 2>/dev/null || umount --lazy "$point"
    done
}
trap unmount_all EXIT
trap 'exit 130' INT TERM HUP

if [ -n "${GORVALD_TRIXIE_FRESH:-}" ] || { [ -e "$started" ] && [ ! -e "$complete" ]; }; then
    echo "debian13.sh: making $root again"
    unmount_all
    if [ -n "$(mounted_under "$root")" ]; then
        echo "$0: something is still mounted under $root: not removing it" >&2
        exit 1
    fi
    rm -rf --one-file-system "$root"
fi
if [ ! -e "$complete" ]; then
    mkdir -p "$root"
    touch "$started"
    debootstrap --variant=minbase trixie "$root" "$mirror"
    touch "$complete"
    echo "debian13.sh: debootstrap: $SECONDS s"
fi

mount -t proc proc "$root/proc"
mount --bind /sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs tmpfs "$root/dev/shm"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

# Networks that inspect TLS need their own authorities, npm among others.
environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
             LANG=C.UTF-8 TERM="${TERM:-dumb}")
if [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ]; then
    environment+=(CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL")
fi
extra_authorities=(/usr/local/share/ca-certificates/*.crt)
if [ -e "${extra_authorities[0]}" ]; then
    cat "${extra_authorities[@]}" >"$root/root/extra-ca.pem"
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp "${extra_authorities[@]}" "$root/usr/local/share/ca-certificates/"
    environment+=(NODE_EXTRA_CA_CERTS=/root/extra-ca.pem)
fi

# An install cut short in an earlier run is finished first.
chroot "$root" dpkg --configure -a
rm -rf --one-file-system "${root:?}$clone"
git clone --quiet --no-hardlinks "$repo" "$root$clone"
git -C "$root$clone" checkout --quiet --detach "$commit"
echo "debian13.sh: $commit in $root ($(cat "$root/etc/debian_version"))"

for command in "${commands[@]}"; do
    echo "debian13.sh: $command"
    start=$SECONDS
    chroot "$root" /usr/bin/env -i "${environment[@]}" bash -c "cd $clone && $command"
    echo "debian13.sh: $command: $((SECONDS - start)) s"
done
