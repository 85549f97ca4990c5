#!/usr/bin/env bash
# Fetches a Debian source package into CACHE_DIR/src with apt-get source and
# prints the folder it unpacked to. The deb-src entries are derived from this
# machine's own apt sources (one-line .list and deb822 .sources) and live
# with a private package index under CACHE_DIR: the system's apt setup is
# left as it is. Sourced by the scripts that build a library for Windows.
#   debian-source.sh CACHE_DIR PACKAGE
set -euo pipefail
cache=$1
package=$2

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
# apt-get source below says whether the package was found.
apt-get "${apt_opts[@]}" -qq update >&2 || echo "debian-source.sh: some source indexes failed, going on" >&2
if ! (cd "$cache/src" && apt-get "${apt_opts[@]}" -qq source "$package" >/dev/null); then
    # A mirror that lacks the Debian part may still hold the upstream tarball:
    # taken when the package's .dsc vouches for it.
    dsc=$(find "$cache/src" -maxdepth 1 -name "${package}_*.dsc" | head -1)
    orig=$(find "$cache/src" -maxdepth 1 -name "${package}_*.orig.tar.*" | head -1)
    [ -n "$dsc" ] && [ -n "$orig" ] || { echo "debian-source.sh: no source of $package" >&2; exit 1; }
    sum=$(awk -v f="$(basename "$orig")" '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 }
                                          on && $3 == f { print $1 }' "$dsc")
    echo "$sum  $orig" | sha256sum -c --quiet >&2 || { echo "debian-source.sh: $orig is not the one $dsc names" >&2; exit 1; }
    tar -C "$cache/src" -xf "$orig"
    echo "debian-source.sh: $package without its Debian part, from the upstream tarball its .dsc names" >&2
fi
src=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -1)
[ -n "$src" ] || { echo "debian-source.sh: apt-get source $package gave no source tree" >&2; exit 1; }
echo "$src"
