#!/usr/bin/env bash
# Builds PortAudio for Windows (MME host API, static) from Debian's own source
# package, with the MinGW-w64 cross compiler, into CACHE_DIR. Does nothing when
# CACHE_DIR already holds the built library. The deb-src entries are derived
# from this machine's own apt sources (one-line .list and deb822 .sources) and
# live with a private package index under CACHE_DIR: the system's apt setup is
# left as it is.
#   build-portaudio.sh CACHE_DIR
# Leaves CACHE_DIR/include/portaudio.h and CACHE_DIR/lib/libportaudio.a.
set -euo pipefail
cache=$(mkdir -p "$1" && cd "$1" && pwd)
lib=$cache/lib/libportaudio.a
if [ -f "$lib" ] && [ -f "$cache/include/portaudio.h" ]; then
    exit 0
fi

apt_dir=$cache/apt
rm -rf "$apt_dir" "$cache/src"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/src"

# One-line entries: every "deb" line again as "deb-src".
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$f"
done >"$apt_dir/sources.list"

# deb822 stanzas: each enabled one that carries binary packages, as deb-src.
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
        function flush() {
            if (stanza != "" && has_deb && !disabled) print stanza "Types: deb-src\n"
            stanza = ""; has_deb = 0; disabled = 0
        }
        /^[[:space:]]*$/ { flush(); next }
        /^#/ { next }
        tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") has_deb = 1; next }
        tolower($1) == "enabled:" { if (tolower($2) == "no") disabled = 1 }
        { stanza = stanza $0 "\n" }
        END { flush() }
    ' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done

apt_opts=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Debug::NoLocking=1"
    # The private folders belong to whoever runs this, not to apt's own user.
    -o "APT::Sandbox::User=$(id -un)"
)
# A source without a Sources index (a third-party archive) only warns here;
# apt-get source below says whether portaudio19 was found.
apt-get "${apt_opts[@]}" -qq update || echo "build-portaudio.sh: some source indexes failed, going on" >&2
(cd "$cache/src" && apt-get "${apt_opts[@]}" -qq source portaudio19 >/dev/null)
src=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name 'portaudio19-*' | head -1)
[ -n "$src" ] || { echo "build-portaudio.sh: apt-get source portaudio19 gave no source tree" >&2; exit 1; }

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
