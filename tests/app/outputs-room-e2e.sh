#!/usr/bin/env bash
# Another room through the sound server, and the outputs from a script: a
# second private PulseAudio listens on the loopback address only, and the
# first reaches its sink "far" through a tunnel sink "room2", as a
# desktop reaches another machine's. Under Xvfb:
# - --list-outputs prints the tunnel beside the default, and exits 0;
# - started with --output room2, a voice is heard at the far server's sink
#   and not at the first one's default;
# - --output with a name no output has: one log line, the voice at the default.
# Usage: outputs-room-e2e.sh TALLOMIR XCLOSE
set -euo pipefail
program=$(realpath "$1") xclose=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/main-window.sh"

session_open
session_xvfb
session_pulse
export XDG_CONFIG_HOME=$session/config XDG_STATE_HOME=$session/state
logs=$XDG_STATE_HOME/tallomir

# The far room: its own runtime folder, TCP on 127.0.0.1 only.
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -m 700 "$session/far"
cat >"$session/far.pa" <<PA
load-module module-native-protocol-tcp listen=127.0.0.1 port=$port auth-anonymous=1
load-module module-null-sink sink_name=far rate=44100 channels=2 format=s16le norewinds=1
PA
session_start far env XDG_RUNTIME_DIR="$session/far" pulseaudio -n -F "$session/far.pa" --daemonize=no \
    --exit-idle-time=-1 --disable-shm=yes
far() { PULSE_SERVER=tcp:127.0.0.1:$port "$@"; }
wait_for 10 far pactl info || fail "the far server did not come up"
pactl load-module module-tunnel-sink server=tcp:127.0.0.1:$port sink=far sink_name=room2 >/dev/null ||
    fail "no tunnel sink"
wait_for 10 eval 'pactl list short sinks | cut -f2 | grep -qx room2' || fail "the tunnel sink is not there"

# Both sinks' monitors recorded from here on.
far parec -d far.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 >"$session/far.raw" &
remember parec-far $!
parec -d tallomir_sink.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 >"$session/near.raw" &
remember parec-near $!
wait_for 10 eval '[ -n "$(far pactl list short source-outputs)" ] && [ -n "$(pactl list short source-outputs)" ]' ||
    fail "the monitors are not recorded"
# loud FILE [FROM]: as loud as the voice, somewhere after byte FROM.
loud() {
    /usr/bin/python3 - "$1" "${2:-0}" <<'PY'
import array, sys
data = open(sys.argv[1], "rb").read()[int(sys.argv[2]):]
samples = array.array("h", data[: len(data) // 2 * 2])
sys.exit(0 if sum(1 for s in samples if abs(s) > 2000) > 2000 else 1)
PY
}
size() { stat -c %s "$1"; }

mkdir -p "$session/voices/while asleep"
cd "$session/voices"
sox -n -r 44100 -c 2 -b 16 "while asleep/tone.wav" synth 0.4 sine 440 vol 0.5

# --- From a script: the outputs, one a line, the tunnel among them.
listing=$("$program" --list-outputs) || fail "--list-outputs exited with $?"
grep -qx "default (index= [0-9]*, in/out= [0-9]*/[0-9]*, API= [0-9]*	default" <<<"$listing" ||
    fail "--list-outputs has no default: $listing"
# The tunnel describes itself by the far sink and host.
grep -qx "Null Output on .* (index= [0-9]*, in/out= 0/2, API= [0-9]*	room2" <<<"$listing" ||
    fail "--list-outputs has no room2: $listing"

file_log() { cat "$logs"/*.log 2>/dev/null | sed 's/^[0-2][0-9]:[0-5][0-9]:[0-5][0-9] //'; }
play_once() {  # play_once OUTPUT: runs until a voice has started, then closes
    rm -rf "$logs"
    session_start app "$program" --fresh --template "while asleep" --run --output "$1"
    app_pid=$last_pid
    find_window
    wait_for 20 eval 'file_log | grep -q "^Started voice 0 file: tone.wav$"' || fail "no voice started: $(file_log)"
}
close() {
    "$xclose" "$window"
    wait_for 20 bash -c "! kill -0 $app_pid" || fail "the program did not end when its window closed"
    session_wait app || fail "the program exited with $?"
}

# --- The far room chosen by its name: heard there, not here.
play_once room2
wait_for 20 loud "$session/far.raw" || fail "the voice was not heard in the far room"
close
loud "$session/near.raw" && fail "the voice was heard at the near default too"
file_log | grep -q "^Output" && fail "the log says: $(file_log | grep "^Output")"

# --- A name no output has: one line, the default.
from=$(size "$session/near.raw")
play_once Nowhere
wait_for 20 loud "$session/near.raw" "$from" || fail "the voice was not heard at the default"
[ "$(file_log | grep -c "^Output not found, playing on the default one: Nowhere$")" -eq 1 ] ||
    fail "the unknown output was not told once: $(file_log)"
close
echo "outputs-room-e2e: --list-outputs listed room2; a voice chosen for it was heard at the far server's sink only;" \
     "an unknown --output played on the default with one line"
