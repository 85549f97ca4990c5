#!/usr/bin/env bash
# What a person sets is kept, and the log goes to a file, in the real program
# under Xvfb with its sound captured on two ALSA devices and its log read as a
# screen reader reads it:
# - a first start writes no settings; the template, the device, the waits and
#   the window's place set in the window come back at the next start, and the
#   waits drawn are the kept ones; --fresh starts from the first values;
# - a settings file that is not ours, a device gone: one line each, the file
#   left as it was;
# - a FIFO at settings.conf and at the day's log file: one line each, and a
#   later start in the folder is answered at once;
# - the day's log file holds the view's lines; a log folder that cannot be
#   written is said once and the voices go on.
# Usage: settings-e2e.sh TALLOMIR XCLOSE DEMO_DIR
set -euo pipefail
program=$(realpath "$1") xclose=$(realpath "$2") demo=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/reader-session.sh"

open_reader_session capture
# A second output device, captured apart from the default one.
cat >>"$session/asound.conf" <<CONF
pcm.second {
    type file
    slave.pcm "nullsink"
    file "|cat >$session/captures/second-\$\$.raw"
    format "raw"
}
CONF
export XDG_CONFIG_HOME=$session/config XDG_STATE_HOME=$session/state
settings=$XDG_CONFIG_HOME/tallomir/settings.conf
logs=$XDG_STATE_HOME/tallomir
cp -r "$demo"/. "$session/voices"
cd "$session/voices"

report_also() {
    echo "--- settings:"; cat "$settings" 2>/dev/null || echo "(none)"
    echo "--- log files:"; tail -n 20 "$logs"/*.log 2>/dev/null || echo "(none)"
}

start() {
    session_start app env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" "$@"
    app_pid=$last_pid
    wait_for 30 window_or_end && main_window >/dev/null || fail "no window titled '$title'"
    window=$(main_window)
    # The screen reader reaches the log once the window is up.
    wait_for 20 reader text >/dev/null || fail "the screen reader found no log"
}
close() {
    "$xclose" "$window"
    wait_for 20 bash -c "! kill -0 $app_pid" || fail "the program did not end when its window closed"
    local status=0
    session_wait app || status=$?
    [ "$status" -eq 0 ] || fail "the program exited with $status"
}
geometry() { xdotool getwindowgeometry --shell "$window" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | tr '\n' ' '; }
has() { grep -qxF "$1" "$settings" 2>/dev/null; }
# The log's lines in the day files, without their times (a run may cross midnight).
file_log() { cat "$logs"/*.log | sed 's/^[0-2][0-9]:[0-5][0-9]:[0-5][0-9] //'; }
# A drop list at layout X Y, turned by the mouse wheel until the settings
# file holds LINE: its entries' order is the folder listing's or the devices'.
choose() {
    local x=$1 y=$2 line=$3 turn
    for turn in 5 5 5 4 4 4 4 4 4; do
        xdotool mousemove --window "$window" $(at "$x" "$y") click "$turn"
        wait_for 2 has "$line" && return 0
    done
    fail "could not choose '$line' in the list at $x $y"
}

# --- First start: as it always was, and nothing written until a change.
start
eval "$(xdotool getwindowgeometry --shell "$window")"
zoom_x=$(awk -v w="$WIDTH" 'BEGIN { print w / 560 }')
zoom_y=$(awk -v h="$HEIGHT" 'BEGIN { print h / 332 }')
first_size="$WIDTH $HEIGHT"
[ -e "$settings" ] && fail "a first start wrote settings before any change"
[ -z "$(reader text)" ] || fail "a first start logged: $(reader text)"

# --- Set the template, its waits, the device and the place; close.
choose 262 37 "template=while asleep"
set_field 230 1
set_field 410 2
wait_for 10 has "waits=1 2 while asleep" || fail "the waits typed were not saved"
choose 258 57 "device=second"
xdotool windowmove "$window" 120 90
xdotool windowsize "$window" 820 520
wait_for 10 has "window=120 90 820 520" || fail "the window's new place was not saved"
close

# --- Started again: the same template, waits, device and place, and the
# waits drawn are the kept ones.
kept=$(cat "$settings")
start
[ "$(geometry)" = "120 90 820 520 " ] || fail "the window came back at $(geometry)"
click 44 14  # Run
waits() { file_log | sed -n 's/^RandomNewVoiceWait=\([0-9]*\)_msec$/\1/p'; }
wait_for 60 eval '[ "$(waits | wc -l)" -ge 3 ]' || fail "fewer than three waits in the log file"
for w in $(waits); do
    [ "$w" -ge 1000 ] && [ "$w" -le 2000 ] || fail "a wait of $w ms, not within the kept 1 to 2 s"
done
file_log | grep -q "^Started voice 0 file: \(once-good-night\|rest\|sleep-well\).wav$" ||
    fail "no voice of 'while asleep' started"
[ -n "$(find "$session/captures" -name 'second-*.raw' -size +1k)" ] || fail "nothing played on the kept device"
[ -z "$(find "$session/captures" -name 'stream-*.raw' -size +1k)" ] || fail "the default device played too"
click 44 14  # Stop
# The file holds the view's lines, in order (the first run's lines before).
view=$(reader text)
[ -n "$view" ] && [[ $(file_log) == *"$view" ]] || fail "the log file is not the view: view: $view"
close
[ "$(cat "$settings")" = "$kept" ] || fail "a start without changes rewrote the settings"

# --- --fresh: the first values, and the kept ones left alone.
start --fresh
[ "$(geometry | cut -d' ' -f3,4)" = "$first_size" ] || fail "--fresh came up at $(geometry)"
close
[ "$(cat "$settings")" = "$kept" ] || fail "--fresh changed the settings"

# --- The device gone: one line, the default device, the file as it was.
sed -i 's/^pcm.second {/pcm.gone {/' "$session/asound.conf"
rm -f "$session"/captures/*
start
[ "$(reader text)" = "Saved output device not found, playing on the default one: second" ] ||
    fail "the view said: $(reader text)"
click 44 14  # Run
wait_for 60 eval '[ -n "$(find "$session/captures" -name "stream-*.raw" -size +1k)" ]' ||
    fail "nothing played on the default device"
click 44 14  # Stop
close
[ "$(cat "$settings")" = "$kept" ] || fail "a device gone changed the settings"

# --- Another program's file: one line, the first values, the file untouched.
printf '[General]\nwaits=3\n' >"$settings"
start
[[ $(reader text) == "Settings file $settings not used (not a settings file of this program), starting from the first values" ]] ||
    fail "the view said: $(reader text)"
[ "$(geometry | cut -d' ' -f3,4)" = "$first_size" ] || fail "a foreign file moved the window to $(geometry)"
close
[ "$(printf '[General]\nwaits=3\n')" = "$(cat "$settings")" ] || fail "a foreign file was overwritten"

# --- A FIFO at settings.conf and at today's log file: nothing waits on either,
# one line each, and a later start in the folder is answered at once.
rm -f "$settings"
mkfifo "$settings"
export XDG_STATE_HOME=$session/state-fifo
mkdir -p "$XDG_STATE_HOME/tallomir"
mkfifo "$XDG_STATE_HOME/tallomir/$(date +%F).log"
start
[ "$(reader text | grep -c "^Can't read the settings file $settings (not a regular file), starting from the first values$")" -eq 1 ] ||
    fail "the settings FIFO: the view said: $(reader text)"
reader text | grep -qx "Can't write the log file $XDG_STATE_HOME/tallomir/[0-9-]*\.log: not a regular file; trying again in a minute" ||
    fail "the log FIFO: the view said: $(reader text)"
status=$(timeout 10 "$program" --status) || fail "a later start got no answer from the player: $status"
[[ $status == stopped* ]] || fail "a later start's --status said: $status"
close
[ -p "$settings" ] || fail "the settings FIFO was replaced"

# --- A log folder that cannot be made: said once, the voices go on.
export XDG_STATE_HOME=$session/state-file
echo "a file, not a folder" >"$XDG_STATE_HOME"
rm -f "$session"/captures/*
start --fresh
click 44 14  # Run
voices() { reader text | grep -c "^Started" || true; }
wait_for 60 eval '[ "$(voices)" -ge 3 ]' || fail "the voices did not go on: $(reader text)"
told=$(reader text | grep -c "^Can't write the log file" || true)
[ "$told" -eq 1 ] || fail "the unwritable log folder was told $told times: $(reader text)"
reader text | grep -qx "Can't write the log file $XDG_STATE_HOME/tallomir/[0-9-]*\.log: .*; trying again in a minute" ||
    fail "the line says: $(reader text | grep "^Can't")"
click 44 14  # Stop
close
echo "settings-e2e: a first start wrote nothing; template, waits (drawn 1-2 s), device and place came back;" \
    "--fresh, a device gone and a foreign file left the settings as they were; the log file is the view;" \
    "FIFOs at the settings and the log file were passed by and a later start was answered;" \
    "an unwritable log folder was told once and the voices went on"
