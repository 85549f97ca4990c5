#!/usr/bin/env bash
# "PlayOn->" on a private PulseAudio or PipeWire with three sinks of the
# test's own ("Kitchen", "USB-Headset", "HDMI-Living-Room"), the real program
# under Xvfb, its list and log read over AT-SPI, each sink's monitor recorded:
# - the list holds the output that follows the default and every sink by its
#   description; a voice with Kitchen chosen is heard at Kitchen's monitor (on
#   PulseAudio byte for byte) and at no other;
# - a sink loaded while stopped and one loaded while running are listed, and
#   the chosen entry stays;
# - Kitchen unloaded while running: the next voice at the default sink, one
#   log line, no box, the chain going on; loaded again: the next voice there;
# - closed and started again: Kitchen chosen, by its name.
# Usage: outputs-e2e.sh pulse|pipewire TALLOMIR XCLOSE
set -euo pipefail
server=$1 program=$(realpath "$2") xclose=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/reader-session.sh"

open_reader_session "$server"
export XDG_CONFIG_HOME=$session/config XDG_STATE_HOME=$session/state
settings=$XDG_CONFIG_HOME/tallomir/settings.conf
outputs() { /usr/bin/python3 "$here/outputs-reader.py" "$@"; }

# One chain (asleep), a short voice of noise: the same bytes are found again.
mkdir -p "$session/voices/while asleep"
cd "$session/voices"
voice="while asleep/voice.wav"
/usr/bin/python3 - "$voice" <<'PY'
import random, struct, sys, wave
random.seed(7)
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<h", random.randint(-8000, 8000)) for _ in range(2 * 13230)))
PY

load_sink() {  # load_sink NAME DESCRIPTION
    local options=
    [ "$server" = pulse ] && options="rate=44100 channels=2 format=s16le norewinds=1"
    # shellcheck disable=SC2086
    pactl load-module module-null-sink sink_name="$1" sink_properties=device.description="$2" $options >/dev/null ||
        fail "no sink $1"
}
unload_sink() {
    local module
    module=$(pactl list short modules | awk -v name="sink_name=$1" '$2 == "module-null-sink" && index($0, name) { print $1 }')
    [ -n "$module" ] && pactl unload-module "$module"
}
load_sink kitchen Kitchen
load_sink usb USB-Headset
load_sink hdmi HDMI-Living-Room

# Each monitor recorded from here on, into $session/heard-SINK.raw; PipeWire
# would record another source while the monitor is not there yet.
has_source() { pactl list short sources | cut -f2 | grep -qx "$1"; }
record() {
    wait_for 10 has_source "$1.monitor" || fail "no monitor of $1"
    parec -d "$1.monitor" --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
        >"$session/heard-$1.raw" 2>/dev/null &
    remember "parec-$1" $!
}
for sink in tallomir_sink kitchen usb hdmi; do record $sink; done
wait_for 10 eval '[ "$(pactl list short source-outputs | wc -l)" -ge 4 ]' || fail "the monitors are not recorded"
# heard SINK [FROM]: the voice sounds in SINK's recording after byte FROM
# (PulseAudio: its very bytes; PipeWire, whose graph runs in float: sound as
# loud as the voice's).
heard() {
    /usr/bin/python3 - "$session/heard-$1.raw" "${2:-0}" "$voice" "$server" <<'PY'
import array, sys, wave
recording = open(sys.argv[1], "rb").read()[int(sys.argv[2]):]
with wave.open(sys.argv[3]) as w:
    data = w.readframes(w.getnframes())
if sys.argv[4] == "pulse":
    sys.exit(0 if data[4000:12000] in recording else 1)
samples = array.array("h", recording[: len(recording) // 2 * 2])
loud = sum(1 for s in samples if abs(s) > 2000)
sys.exit(0 if loud > 2000 else 1)
PY
}
silent() { ! /usr/bin/python3 -c 'import sys; sys.exit(0 if any(open(sys.argv[1], "rb").read()) else 1)' "$session/heard-$1.raw"; }
size() { stat -c %s "$session/heard-$1.raw"; }

boxes() { xdotool search --onlyvisible --name '^tallomir$' 2>/dev/null | wc -l; }
has() { grep -qxF "$1" "$settings" 2>/dev/null; }
chosen() { outputs chosen; }
listed() { outputs entries | grep -q "^$1 (index= [0-9]*, in/out= 0/2, API= "; }
start() {
    session_start app env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" --template "while asleep" "$@"
    app_pid=$last_pid
    find_window
    wait_for 20 outputs entries >/dev/null || fail "the screen reader found no output list"
}
close() {
    "$xclose" "$window"
    wait_for 20 bash -c "! kill -0 $app_pid" || fail "the program did not end when its window closed"
    session_wait app || fail "the program exited with $?"
}
run_stop() { click 44 14; }
voices() { reader text | grep -c "^Started .*voice.wav$" || true; }
show_outputs() { echo "--- list:"; outputs entries; echo "--- chosen: $(chosen)"; echo "--- log:"; reader text; }
report_also=show_outputs

# --- The list: the default's entry, chosen, and each sink by its description
# (a server still settling its sinks may have the list filled again).
start
full_list() {
    outputs entries | grep -q "^default (index= [0-9]*, in/out= [0-9]*/[0-9]*, API= [0-9]*$" &&
        listed Kitchen && listed USB-Headset && listed HDMI-Living-Room && [ "$(outputs entries | wc -l)" -eq 5 ]
}
wait_for 10 full_list || fail "the list is not the default's entry and the four sinks"
[[ $(chosen) == "default (index= "* ]] || fail "a first start chose $(chosen)"

# --- Kitchen chosen by a person (the mouse wheel over the list), waits of 1-2 s.
for turn in 5 5 5 5 5 4 4 4 4 4; do
    xdotool mousemove --window "$window" $(at 258 57) click $turn
    wait_for 2 has "device=kitchen" && break
done
has "device=kitchen" || fail "Kitchen could not be chosen"
set_field 230 1
set_field 410 2
wait_for 10 has "waits=1 2 while asleep" || fail "the waits typed were not saved"

# --- A voice heard at Kitchen only.
run_stop
wait_for 20 heard kitchen || fail "the voice was not heard at Kitchen"
for sink in tallomir_sink usb hdmi; do silent $sink || fail "the voice was heard at $sink too"; done

# --- Sinks loaded while running and while stopped: listed, Kitchen stays chosen.
began=$(date +%s.%N)
load_sink porch Porch
wait_for 10 listed Porch || fail "a sink loaded while running is not listed"
running_after=$(awk -v b="$began" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - b }')
[[ $(chosen) == "Kitchen (index= "* ]] || fail "loading a sink chose $(chosen)"
run_stop
began=$(date +%s.%N)
load_sink garden Garden
wait_for 10 listed Garden || fail "a sink loaded while stopped is not listed"
stopped_after=$(awk -v b="$began" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - b }')
[[ $(chosen) == "Kitchen (index= "* ]] || fail "loading a sink chose $(chosen)"

# --- Kitchen gone while running: the default sink, one line, no box, the chain on.
run_stop
wait_for 20 eval '[ "$(voices)" -ge 2 ]' || fail "the run did not start"
from=$(size tallomir_sink)
unload_sink kitchen
wait_for 20 heard tallomir_sink "$from" || fail "no voice at the default sink once Kitchen had gone"
gone_at=$(voices)
wait_for 20 eval '[ "$(voices)" -ge $((gone_at + 2)) ]' || fail "the chain did not go on"
[ "$(reader text | grep -c '^Output gone, playing on the default one: Kitchen$')" -eq 1 ] ||
    fail "Kitchen's absence was not told once"
[ "$(boxes)" -eq 0 ] || fail "a box opened"
[[ $(chosen) == "Kitchen (index= "* ]] || fail "Kitchen's going chose $(chosen)"
listed Kitchen || fail "Kitchen's entry went with it"

# --- Kitchen back: the next voice there.
load_sink kitchen Kitchen
record kitchen
wait_for 20 eval 'reader text | grep -qx "Output back, playing on it again: Kitchen"' || fail "Kitchen's return was not told"
wait_for 20 heard kitchen || fail "no voice at Kitchen once it was back"
run_stop
close

# --- Started again: Kitchen chosen by its name.
start
[[ $(chosen) == "Kitchen (index= "* ]] || fail "started again, $(chosen) was chosen"
close
echo "outputs-e2e ($server): listed the default and three sinks; Kitchen heard alone; a sink listed ${running_after} s" \
     "after it was loaded while running, ${stopped_after} s while stopped; Kitchen gone: the default sink, one line," \
     "no box; back: heard there; kept by name"
