#!/usr/bin/env bash
# Builds the Debian package tallomir_VERSION_ARCH.deb with CPack into OUT_DIR
# (default: the repository's root) from the Release build the run command
# uses, with Debian's hardening flags. Prints the package's path.
#   scripts/package.sh [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath "${1:-$root}")
build=$root/build-release
"$root/scripts/setup.sh" package >&2

# The same flags a Debian package build uses, so that lintian finds the
# hardening it looks for.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOMIR_TESTS=OFF \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >&2
cmake --build "$build" -j "${JOBS:-$(nproc)}" >&2
# A package of an earlier version left in the folder is not this build's.
rm -f "$build"/package/tallomir_*.deb
(cd "$build" && cpack -G DEB -B "$build/package" >&2)
deb=$(ls "$build"/package/tallomir_*.deb)
mkdir -p "$out"
cp "$deb" "$out/"
echo "$out/$(basename "$deb")"
