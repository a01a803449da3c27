#!/usr/bin/env bash
# Runs Gorvald's tests in a Debian 13 ("trixie") root, as a newcomer on the
# current stable release would.
#   scripts/debian13.sh [--mirror URL] [COMMAND...]
# The root is made once with debootstrap and kept in $GORVALD_TRIXIE_ROOT
# (/var/cache/gorvald/trixie by default, about 3 GB once the tests have run;
# `rm -rf /var/cache/gorvald` removes it); a root left half-made is made
# again, GORVALD_TRIXIE_FRESH=1 makes it again anyway. The Debian archive is
# the one this machine's apt sources name (/etc/apt/sources.list or
# /etc/apt/sources.list.d/*.sources); --mirror or GORVALD_DEBIAN_MIRROR names
# another. Each run clones this checkout's HEAD commit (not its uncommitted
# changes; GORVALD_COMMIT names another) fresh into the root and runs every COMMAND there, in the clone,
# with bash. Without commands it installs with scripts/deps.sh and runs the
# release workflow. Needs root for debootstrap, mounts and chroot: as another
# user it asks sudo. The run has a PID namespace of its own: what a test left
# running in the root ends with it, and nothing else is signalled.
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."

mirror=${GORVALD_DEBIAN_MIRROR:-}
if [ "${1:-}" = --mirror ]; then
    [ $# -ge 2 ] || {
        echo "usage: $0 [--mirror URL] [COMMAND...]" >&2
        exit 2
    }
    mirror=$2
    shift 2
fi
commands=("$@")
if [ ${#commands[@]} -eq 0 ]; then
    commands=(
        "scripts/deps.sh test"
        "cmake --workflow --preset default"
    )
fi

root=${GORVALD_TRIXIE_ROOT:-/var/cache/gorvald/trixie}
# The archive of this machine's own apt sources: the first that is not the
# security archive, from the one-line or the deb822 form.
apt_archive() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -r "$file" ] || continue
        awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) break
                           if ($(i + 1) !~ /-security/) { print $i; exit } }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -r "$file" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
             /(^|\n)Types:[^\n]*deb( |$|\n)/ && !/(^|\n)Suites:[^\n]*-security/ &&
             !/(^|\n)Enabled: *no/ {
                 for (i = 1; i <= NF; i++) if ($i ~ /^URIs:/) { split($i, f, " "); print f[2]; exit }
             }' "$file"
    done
}
if [ -z "$mirror" ]; then
    mirror=$(apt_archive | head -n 1)
    [ -n "$mirror" ] || {
        echo "$0: no Debian archive found in this machine's apt sources: name one with --mirror URL" >&2
        exit 1
    }
fi
clone=/root/gorvald

if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
        echo "$0: needs root (debootstrap, mounts, chroot): run it as root" >&2
        exit 1
    }
    exec sudo env GORVALD_TRIXIE_ROOT="$root" GORVALD_TRIXIE_FRESH="${GORVALD_TRIXIE_FRESH:-}" \
        GORVALD_COMMIT="${GORVALD_COMMIT:-}" \
        CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-}" "$self" --mirror "$mirror" \
        "${commands[@]}"
fi

# The mounts below live in a mount namespace of this run's own, so that even a
# run killed outright leaves none behind on the host; the trap unmounts them
# in the ordinary case. Where / is not a mount point (a chroot, some
# containers) its propagation cannot be made private, and the mounts are the
# system's own until the trap removes them. Either way the run is the first
# process of a PID namespace of its own, so that the processes in the root
# are its own and none of them outlives it.
if [ -z "${GORVALD_IN_NAMESPACE:-}" ]; then
    if mountpoint -q /; then
        namespaces=(--mount --propagation private)
    else
        echo "debian13.sh: / is not a mount point here (a chroot?): the root's mounts are this system's own until the run ends"
        namespaces=()
    fi
    GORVALD_IN_NAMESPACE=1 exec unshare "${namespaces[@]}" --pid --fork --kill-child \
        "$self" --mirror "$mirror" "${commands[@]}"
fi

scripts/deps.sh debian13
repo=$(pwd)
commit=$(git rev-parse --verify "${GORVALD_COMMIT:-HEAD}^{commit}")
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
# As the first process of its PID namespace the run signals every other
# process of it (kill -1 reaches no further); else only those whose root is
# this root's very directory (device and inode, not a path that a process in
# another chroot could name as well).
unmount_all() {
    local process point own
    if [ $$ -eq 1 ]; then
        kill -KILL -1 2>/dev/null || true
    else
        own=$(stat -L -c %d:%i "$root")
        for process in /proc/[0-9]*; do
            [ "${process#/proc/}" != $$ ] || continue
            if [ "$(stat -L -c %d:%i "$process/root" 2>/dev/null)" = "$own" ]; then
                kill -KILL "${process#/proc/}" 2>/dev/null || true
            fi
        done
    fi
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
