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

# The files the installer writes, by name: it writes them, looks for files of
# the same names that are not its own, and its uninstaller removes exactly
# them and then the folders they leave empty, deepest first.
# A name as NSIS reads it inside double quotes: $ doubled, " escaped.
nsis_name() { local s=${1//\$/\$\$}; printf '%s' "${s//\"/\$\\\"}"; }
# A path in the install folder, from its path in the stage (./x/y).
target() { local s; s=$(nsis_name "${1#.}"); printf '"$INSTDIR%s"' "${s//\//\\}"; }
files_nsh=$build/stage/files.nsh
{
    echo '!macro InstallFiles'
    while IFS= read -r dir; do
        echo "    SetOutPath $(target "$dir")"
        find "$stage/$dir" -mindepth 1 -maxdepth 1 -type f | LC_ALL=C sort | while IFS= read -r file; do
            echo "    File \"$(nsis_name "$file")\""
        done
    done < <(cd "$stage" && find . -type d | LC_ALL=C sort)
    echo '!macroend'
    echo '!macro FindInstalledFiles LIST'
    # Each found name goes in front of the list: the list is built last file first.
    (cd "$stage" && find . -type f | LC_ALL=C sort -r) | while IFS= read -r file; do
        name=$(nsis_name "${file#./}")
        echo "    \${If} \${FileExists} $(target "$file")"
        echo "        StrCpy \${LIST} \"${name//\//\\}\$\\r\$\\n\${LIST}\""
        echo "    \${EndIf}"
    done
    echo '!macroend'
    echo '!macro RemoveInstalledFiles'
    (cd "$stage" && find . -type f | LC_ALL=C sort) | while IFS= read -r file; do
        echo "    Delete $(target "$file")"
    done
    (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while IFS= read -r dir; do
        echo "    RMDir $(target "$dir")"
    done
    echo '!macroend'
} >"$files_nsh"

setup=$out/tallomir-$version-setup.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" -DFILES="$files_nsh" \
    -DICON="$build/packaging/windows/tallomir.ico" "$root/packaging/windows/tallomir.nsi" >&2

zip=$out/tallomir-$version-windows.zip
rm -f "$zip"
(cd "$build/stage" && zip -qr -X "$zip" Tallomir)
echo "$setup"
echo "$zip"
