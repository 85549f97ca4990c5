#!/usr/bin/env bash
# Builds libebur128 for Windows (static) from Debian's own source package,
# with the MinGW-w64 cross compiler, into CACHE_DIR. Does nothing when
# CACHE_DIR already holds the built library. The source comes as
# debian-source.sh fetches it.
#   build-ebur128.sh CACHE_DIR
# Leaves CACHE_DIR/include/ebur128.h and CACHE_DIR/lib/libebur128.a.
set -euo pipefail
cache=$(mkdir -p "$1" && cd "$1" && pwd)
lib=$cache/lib/libebur128.a
if [ -f "$lib" ] && [ -f "$cache/include/ebur128.h" ]; then
    exit 0
fi

src=$("$(dirname "$0")/debian-source.sh" "$cache" libebur128)

# One C file; MinGW has no sys/queue.h, so the library's own copy stands in,
# as its CMake build does where the system lacks one.
mkdir -p "$cache/include" "$cache/lib" "$cache/obj"
x86_64-w64-mingw32-gcc-posix -O2 -std=gnu99 -isystem "$src/ebur128/queue" \
    -c "$src/ebur128/ebur128.c" -o "$cache/obj/ebur128.o"
x86_64-w64-mingw32-ar rcs "$lib.tmp" "$cache/obj/ebur128.o"
cp "$src/ebur128/ebur128.h" "$cache/include/"
mv "$lib.tmp" "$lib"
echo "build-ebur128.sh: $(basename "$src") built into $lib" >&2
