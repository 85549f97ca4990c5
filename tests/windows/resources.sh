#!/usr/bin/env bash
# What Windows reads from the built files before anything runs: the program's
# manifest (today's controls, the resolution per monitor with the system-wide
# fallback, long paths, the supported systems) and its version resource; the
# setup program asking for the highest level its user has, so an
# administrator is asked to elevate and a plain user installs for himself.
#   resources.sh PROGRAM.exe SETUP.exe VERSION
set -euo pipefail
program=$1 setup=$2 version=$3
fail() { echo "windows resources: $*" >&2; exit 1; }
command -v wrestool >/dev/null || fail "wrestool is missing (scripts/setup.sh windows)"

manifest=$(wrestool -x --raw --type=24 "$program")
[ "$(wrestool -l --type=24 "$program" | wc -l)" -eq 1 ] || fail "the program has not exactly one manifest"
has() { grep -q -- "$1" <<<"$manifest" || fail "the program's manifest lacks $2"; }
has 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' "Common Controls 6"
has '<dpiAwareness[^>]*>PerMonitorV2, System</dpiAwareness>' "per-monitor awareness v2 with the system-wide fallback"
has '<dpiAware[^>]*>true</dpiAware>' "system-wide awareness for systems before Windows 10"
has '<longPathAware[^>]*>true</longPathAware>' "long paths"
has '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' "Windows 10 among the supported systems"
has 'level="asInvoker"' "running as invoked"
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parseString(sys.stdin.buffer.read())' <<<"$manifest" ||
    fail "the program's manifest is not well-formed XML"

# The version block is UTF-16 throughout, each value after its key and the
# key's padding.
version_block=$(mktemp)
trap 'rm -f "$version_block"' EXIT
wrestool -x --raw --type=16 "$program" >"$version_block"
value() {
    python3 - "$version_block" "$1" <<'PY'
import re, sys
text = open(sys.argv[1], "rb").read().decode("utf-16-le", "replace")
found = re.search(re.escape(sys.argv[2]) + "\0+([^\0]*)", text)
print(found.group(1) if found else "")
PY
}
[ "$(value ProductName)" = Tallomir ] || fail "ProductName is '$(value ProductName)'"
[ "$(value FileDescription)" = Tallomir ] || fail "FileDescription is '$(value FileDescription)'"
[ "$(value ProductVersion)" = "$version" ] || fail "ProductVersion is '$(value ProductVersion)', not $version"
[ "$(value FileVersion)" = "$version" ] || fail "FileVersion is '$(value FileVersion)', not $version"
[ -n "$(value CompanyName)" ] || fail "no CompanyName"
echo "windows resources: the program's manifest and version $version read from $(basename "$program")"

level=$(wrestool -x --raw --type=24 "$setup" | sed -n 's/.*requestedExecutionLevel[^>]*level="\([A-Za-z]*\)".*/\1/p')
[ "$level" = highestAvailable ] || fail "the setup program asks for '$level', not 'highestAvailable'"
echo "windows resources: the setup program asks for the highest level its user has"
