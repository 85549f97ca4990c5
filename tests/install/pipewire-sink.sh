#!/bin/bash
# Runs a test program against a private, headless PipeWire as Debian 12's
# desktops have it: pipewire, wireplumber and pipewire-pulse, each in a
# runtime folder of its own, on a private session bus, with a null sink as the
# default. PortAudio reaches it through ALSA's pulse plugin; parec records the
# sink's monitor. Every daemon is ended by its PID.
#   pipewire-sink.sh PROGRAM [ARGS...]   (the program finds the recording in TALLOMIR_RECORDING)
set -u

program=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/tallomir-pipewire.XXXXXX")
pids=()

cleanup() {
    # Last started, first ended.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
        wait "${pids[i]}" 2>/dev/null
    done
    [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "pipewire-sink.sh: $*" >&2
    for log in "$work"/*.log; do echo "--- $log" >&2; tail -n 20 "$log" >&2; done
    exit 1
}
wait_for() {
    for _ in $(seq 1 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}

for tool in pipewire wireplumber pipewire-pulse dbus-daemon pactl parec pw-metadata; do
    command -v "$tool" >/dev/null ||
        fail "$tool is missing (Debian packages pipewire, wireplumber, pipewire-pulse, dbus, pulseaudio-utils)"
done

mkdir -m 700 "$work/pipewire" "$work/wireplumber" "$work/pulse" "$work/home"
export HOME="$work/home"
# Where wireplumber and pipewire-pulse find the pipewire daemon's socket.
export PIPEWIRE_RUNTIME_DIR="$work/pipewire"
export PULSE_SERVER="unix:$work/pulse/pulse/native"
export ALSA_CONFIG_PATH="$work/asound.conf"
unset DISPLAY WAYLAND_DISPLAY

# wireplumber wants a session bus; ours is private and ends with the test.
exec 3>"$work/bus.address" 4>"$work/bus.pid"
dbus-daemon --session --fork --print-address=3 --print-pid=4 || fail "no session bus"
exec 3>&- 4>&-
bus_pid=$(cat "$work/bus.pid")
export DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus.address")

XDG_RUNTIME_DIR="$work/pipewire" pipewire >"$work/pipewire.log" 2>&1 &
pids+=($!)
wait_for test -S "$work/pipewire/pipewire-0" || fail "pipewire did not come up"
XDG_RUNTIME_DIR="$work/wireplumber" wireplumber >"$work/wireplumber.log" 2>&1 &
pids+=($!)
XDG_RUNTIME_DIR="$work/pulse" pipewire-pulse >"$work/pipewire-pulse.log" 2>&1 &
pids+=($!)
wait_for pactl info || fail "pipewire-pulse did not come up"
pactl info | grep -q "on PipeWire" || fail "the sound server is not PipeWire: $(pactl info | grep 'Server Name')"

pactl load-module module-null-sink sink_name=tallomir_sink >/dev/null || fail "no null sink"
pactl set-default-sink tallomir_sink
# The graph runs at 48 kHz unless told otherwise and would resample our
# 44.1 kHz voices; at their own rate the sink's monitor gives back the very
# bytes that were played (16-bit samples survive the graph's float exactly).
XDG_RUNTIME_DIR="$work/pipewire" pw-metadata -n settings 0 clock.force-rate 44100 >/dev/null
[ "$(pactl get-default-sink)" = tallomir_sink ] || fail "the null sink is not the default"

cat >"$ALSA_CONFIG_PATH" <<ALSA
pcm.tallomir_pulse { type pulse }
ctl.tallomir_pulse { type pulse }
pcm.default pcm.tallomir_pulse
ctl.default ctl.tallomir_pulse
ALSA

# parec must run before the playback (the monitor delivers only what passes
# while it listens), and with a short latency: at its default the server hands
# it two seconds at a time, so a recording read soon after the voice ended
# held only the silence before it.
export TALLOMIR_RECORDING="$work/recording.raw"
parec -d tallomir_sink.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
    >"$TALLOMIR_RECORDING" &
pids+=($!)
recording() { [ -n "$(pactl list short source-outputs)" ]; }
wait_for recording || fail "parec did not start recording"

"$program" "$@"
