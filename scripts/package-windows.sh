#!/usr/bin/env bash
# Builds the Windows program and its installer on Debian: PortAudio for
# Windows from Debian's source package, the program cross-built (Release,
# statically linked: one .exe), then with NSIS tallomir-VERSION-setup.exe and,
# for those who do not install, tallomir-VERSION-windows.zip, both in OUT_DIR
# (default: the repository's root). Prints the two paths. The build goes to
# build-windows-release, or to TALLOMIR_WINDOWS_BUILD (the test command shares
# its own).
#   scripts/package-windows.sh [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root}" && cd "${1:-$root}" && pwd)
build=${TALLOMIR_WINDOWS_BUILD:-$root/build-windows-release}
"$root/scripts/setup.sh" windows >&2

"$root/scripts/windows/build-portaudio.sh" "$build/portaudio" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTALLOMIR_PORTAUDIO_DIR="$build/portaudio" >&2
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target tallomir >&2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

# What an install holds, laid out as the installer lays it out.
stage=$build/stage/Tallomir
rm -rf "$build/stage"
cmake --install "$build" --prefix "$stage" --strip >&2

setup=$out/tallomir-$version-setup.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" \
    -DICON="$build/packaging/windows/tallomir.ico" "$root/packaging/windows/tallomir.nsi" >&2

zip=$out/tallomir-$version-windows.zip
rm -f "$zip"
(cd "$build/stage" && zip -qr -X "$zip" Tallomir)
echo "$setup"
echo "$zip"
