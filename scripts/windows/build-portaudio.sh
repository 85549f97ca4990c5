#!/usr/bin/env bash
# Builds PortAudio for Windows (MME host API, static) from Debian's own source
# package, with the MinGW-w64 cross compiler, into CACHE_DIR. Does nothing when
# CACHE_DIR already holds the built library. The source comes as
# debian-source.sh fetches it.
#   build-portaudio.sh CACHE_DIR
# Leaves CACHE_DIR/include/portaudio.h and CACHE_DIR/lib/libportaudio.a.
set -euo pipefail
cache=$(mkdir -p "$1" && cd "$1" && pwd)
lib=$cache/lib/libportaudio.a
if [ -f "$lib" ] && [ -f "$cache/include/portaudio.h" ]; then
    exit 0
fi

src=$("$(dirname "$0")/debian-source.sh" "$cache" portaudio19)

cd "$src"
./configure --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
    --with-winapi=wmme --enable-static --disable-shared --without-jack --without-alsa --without-oss \
    >"$cache/configure.log" 2>&1 || { tail -30 "$cache/configure.log" >&2; exit 1; }
make -j "${JOBS:-$(nproc)}" lib/libportaudio.la >"$cache/make.log" 2>&1 || { tail -30 "$cache/make.log" >&2; exit 1; }

mkdir -p "$cache/include" "$cache/lib"
cp include/portaudio.h "$cache/include/"
cp lib/.libs/libportaudio.a "$lib.tmp"
mv "$lib.tmp" "$lib"
echo "build-portaudio.sh: $(basename "$src") built into $lib" >&2
