#!/usr/bin/env bash
# The Debian package as a user gets it: built by scripts/package.sh, unpacked
# into a scratch root, its files, libraries, desktop entry and metainfo
# checked, then the program started the way the desktop entry starts it, in
# a real X window (Xvfb) on an ALSA device whose output is captured: the
# voices home is seeded with the demo, Run plays a demo voice, and a second
# start changes nothing in the home. Then the places a home cannot be made.
# Usage: install-e2e.sh SOURCE_ROOT XCLOSE [SCREENSHOT_DIR]
set -euo pipefail
source_root=$(realpath "$1") xclose=$(realpath "$2") shots=${3:-}
source "$source_root/tests/support/main-window.sh"

session_open
work=$session
mounts=()
cleanup() {
    for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || true; done
    session_close
}
trap cleanup EXIT

# --- the package and its files. A package of an older version left where
# the package is built must not be taken for the new one.
mkdir -p "$source_root/build-release/package"
: >"$source_root/build-release/package/tallomir_0.0.1_amd64.deb"
deb=$("$source_root/scripts/package.sh" "$work")
[ "$(dpkg-deb -f "$deb" Package)" = tallomir ] || fail "package.sh gave $deb, which is not the package built"
root=$work/root
dpkg-deb -x "$deb" "$root"
(cd "$root" && find . -type f | sed 's|^\./|/|' | sort) >"$work/files"
{
    printf '%s\n' /usr/bin/tallomir \
        /usr/share/applications/tallomir.desktop \
        /usr/share/doc/tallomir/changelog.gz /usr/share/doc/tallomir/copyright \
        /usr/share/icons/hicolor/48x48/apps/tallomir.png \
        /usr/share/icons/hicolor/256x256/apps/tallomir.png \
        /usr/share/icons/hicolor/scalable/apps/tallomir.svg \
        /usr/share/man/man1/tallomir.1.gz \
        /usr/share/metainfo/tallomir.metainfo.xml
    (cd "$source_root/demo" && find . -type f | sed 's|^\./|/usr/share/tallomir/demo/|')
} | sort >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "the package's file list differs from the expected one"
diff -r "$source_root/demo" "$root/usr/share/tallomir/demo" || fail "the packaged demo differs from demo/"
for size in 48 256; do
    [ "$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x$size/apps/tallomir.png")" = "${size}x$size" ] ||
        fail "the ${size}px icon is not ${size}x$size"
done
gzip -t "$root/usr/share/man/man1/tallomir.1.gz"
man -l "$root/usr/share/man/man1/tallomir.1.gz" 2>&1 | grep -q -- "--voices-home" ||
    fail "the manual page does not render or does not name --voices-home"

# --- every library the program links comes from a package in Depends, and
# the two run-time needs no link shows are there too.
depends=$(dpkg-deb -f "$deb" Depends)
depends_names=$(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/|.*//; s/ //g')
has_depend() { grep -qx "$1" <<<"$depends_names"; }
owner_of() { dpkg -S "$1" 2>/dev/null | head -1 | cut -d: -f1 || true; }
ldd "$root/usr/bin/tallomir" >"$work/ldd"
! grep -q "not found" "$work/ldd" || fail "libraries not found: $(grep 'not found' "$work/ldd")"
for lib in $(objdump -p "$root/usr/bin/tallomir" | awk '/NEEDED/ { print $2 }'); do
    path=$(awk -v l="$lib" '$1 == l { print $3 }' "$work/ldd")
    owner=$(owner_of "$path")
    [ -n "$owner" ] || owner=$(owner_of "$(realpath "$path")")
    [ -n "$owner" ] || fail "no installed package holds $lib ($path)"
    has_depend "$owner" || fail "$lib comes from $owner, which is not in Depends: $depends"
done
pulse_plugin=$(owner_of 'alsa-lib/libasound_module_pcm_pulse.so')
has_depend "$pulse_plugin" || fail "ALSA's pulse plugin ($pulse_plugin) is not in Depends"
has_depend fonts-dejavu-core || fail "no font in Depends"

# --- the validators: errors fail, warnings are shown.
desktop-file-validate "$root/usr/share/applications/tallomir.desktop" ||
    fail "the desktop entry does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/tallomir.metainfo.xml" >"$work/appstream" 2>&1 || true
cat "$work/appstream"
! grep -q '^E:' "$work/appstream" || fail "the metainfo has errors"
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/tallomir.metainfo.xml" ||
    fail "the metainfo does not name release $version"
zcat "$root/usr/share/man/man1/tallomir.1.gz" | grep -q "\"Tallomir $version\"" ||
    fail "the manual page does not name version $version"
lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || { cat "$work/lintian"; fail "lintian finds errors"; }
grep -v 'running with root privileges' "$work/lintian" || true

# --- the desktop: Xvfb and an ALSA device that captures every stream.
session_xvfb
session_capture
mkdir -p "$work/elsewhere"
unset QT_QPA_PLATFORM

# The command line of the desktop entry (its main group's, not its Play
# action's), its program found on PATH as the menu finds it; started from a
# folder without templates.
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$root/usr/share/applications/tallomir.desktop")
read -r -a exec_words <<<"$exec_line"
start_from_menu() {  # start_from_menu XDG_DATA_HOME LOG
    (cd "$work/elsewhere" && XDG_DATA_HOME=$1 PATH="$root/usr/bin:$PATH" exec "${exec_words[@]}") >"$2" 2>&1 &
    app_pid=$!
    remember app "$app_pid"
    # A failure reports the program's output from here.
    ln -sf "$2" "$session/app.log"
}
close_and_wait() {  # close_and_wait WINDOW EXPECTED_STATUS LOG
    "$xclose" "$1"
    wait_for 20 bash -c "! kill -0 $app_pid" || fail "the program did not end when its window closed"
    local status=0
    session_wait app || status=$?
    [ "$status" -eq "$2" ] || { cat "$3"; fail "the program exited with $status, not $2"; }
}
snapshot() { (cd "$1" && find . -printf '%p %s %T@ %m\n' | sort && find . -type f -exec md5sum {} + | sort); }

data=$work/data
home=$data/tallomir
start_from_menu "$data" "$work/first.log"
wait_for 30 main_window || { cat "$work/first.log"; fail "no window titled '$title'"; }
find_window
diff -r "$source_root/demo" "$home" || fail "the voices home does not hold exactly the demo templates"
screenshot "$work/first.png"
[ -n "$shots" ] && cp "$work/first.png" "$shots/from-menu.png"

# Run; the first voice starts at once.
click 44 14
heard_demo_voice() {
    local wav capture offset
    for wav in "$home/while awake"/*.wav; do
        # A window from the middle of the recording, where it is not silent.
        offset=$(( $(stat -c %s "$wav") / 4 * 2 ))
        dd if="$wav" bs=1 skip="$offset" count=2048 status=none | od -An -v -tx1 | tr -d ' \n' >"$work/probe"
        for capture in "$work"/captures/stream-*.raw; do
            [ -e "$capture" ] || continue
            od -An -v -tx1 "$capture" | tr -d ' \n' | grep -qF -f "$work/probe" && return 0
        done
    done
    return 1
}
wait_for 60 heard_demo_voice || { cat "$work/first.log"; fail "Run played no demo voice"; }
close_and_wait "$window" 0 "$work/first.log"

# The second start finds the home and changes nothing in it, also when the
# user has put a voice of their own there and taken a demo one away.
cp "$source_root/demo/while awake/hello.wav" "$home/while awake/my-own.wav"
rm "$home/while asleep/rest.wav"
snapshot "$home" >"$work/before"
start_from_menu "$data" "$work/second.log"
wait_for 30 main_window || { cat "$work/second.log"; fail "no window on the second start"; }
close_and_wait "$(main_window)" 0 "$work/second.log"
snapshot "$home" >"$work/after"
diff -u "$work/before" "$work/after" || fail "the second start changed the voices home"
[ "$(ls -A "$data")" = tallomir ] || fail "something was left beside the home: $(ls -A "$data")"

# --- where no home can be made the program says why, in a box and on stderr,
# and ends with status 1 once the box is closed, leaving nothing behind.
# A box is titled with the program's name.
message_box() { xdotool search --onlyvisible --name '^tallomir$' | head -1; }
refused() {  # refused XDG_DATA_HOME EXPECTED_TEXT [SCREENSHOT_NAME]
    start_from_menu "$1" "$work/refused.log"
    wait_for 30 message_box || { cat "$work/refused.log"; fail "no message box for $1"; }
    grep -q "$2" "$work/refused.log" || { cat "$work/refused.log"; fail "the message does not say '$2'"; }
    ! main_window >/dev/null || fail "the main window opened although the home is unusable"
    if [ -n "$shots" ] && [ -n "${3:-}" ]; then
        screenshot "$shots/$3"
    fi
    close_and_wait "$(message_box)" 1 "$work/refused.log"
    [ ! -e "$1/tallomir" ] || [ -f "$1/tallomir" ] || fail "a voices home was made in $1"
    [ -z "$(find "$1" -name '.tallomir-new-*' 2>/dev/null)" ] || fail "a half-made home was left in $1"
}
mkdir -p "$work/filed"
echo notes >"$work/filed/tallomir"
refused "$work/filed" "is not a folder"
[ "$(cat "$work/filed/tallomir")" = notes ] || fail "the file in the home's place was changed"
if [ "$(id -u)" -eq 0 ]; then
    # Too small for the demo, and not writable at all.
    mkdir -p "$work/full" "$work/readonly"
    mount -t tmpfs -o size=64k tmpfs "$work/full" && mounts+=("$work/full")
    mount -t tmpfs -o ro,size=64k tmpfs "$work/readonly" && mounts+=("$work/readonly")
    refused "$work/full" "No space left on device" no-space.png
    refused "$work/readonly" "Read-only file system"
else
    echo "install-e2e: not root, so the full and the read-only places are not tried"
fi
echo "install-e2e: $(basename "$deb") unpacked, checked and started from its desktop entry;" \
    "demo voice heard ($(ls "$work/captures" | wc -l) streams), home unchanged by a second start"
