#!/bin/bash
# Runs a test program against a private PulseAudio whose only sink is a null
# sink, recording that sink's monitor with parec. PortAudio reaches it through
# ALSA's pulse plugin under an ALSA configuration of our own. The daemon and
# the recorder are ended by their PIDs.
#   paced-sink.sh PROGRAM [ARGS...]   (the program finds the recording in TALLOMIR_RECORDING)
set -u

program=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/tallomir-paced.XXXXXX")
pulse_pid=
parec_pid=

cleanup() {
    if [ -n "$parec_pid" ]; then kill "$parec_pid" 2>/dev/null; wait "$parec_pid" 2>/dev/null; fi
    if [ -n "$pulse_pid" ]; then kill "$pulse_pid" 2>/dev/null; wait "$pulse_pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT

for tool in pulseaudio pactl parec; do
    if ! command -v "$tool" >/dev/null; then
        echo "paced-sink.sh: $tool is missing (Debian packages pulseaudio, pulseaudio-utils)" >&2
        exit 1
    fi
done

mkdir -m 700 "$work/run" "$work/home"
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
export PULSE_SERVER="unix:$work/run/native"
export ALSA_CONFIG_PATH="$work/asound.conf"
unset DISPLAY

# Rewinds on the null sink stall every new stream for about 1.5 s.
cat >"$work/sink.pa" <<PA
load-module module-native-protocol-unix socket=$work/run/native auth-anonymous=1
load-module module-null-sink sink_name=tallomir_sink rate=44100 channels=2 format=s16le norewinds=1
set-default-sink tallomir_sink
PA
cat >"$ALSA_CONFIG_PATH" <<ALSA
pcm.tallomir_pulse { type pulse }
ctl.tallomir_pulse { type pulse }
pcm.default pcm.tallomir_pulse
ctl.default ctl.tallomir_pulse
ALSA

pulseaudio -n -F "$work/sink.pa" --daemonize=no --exit-idle-time=-1 --disallow-exit=yes \
    --log-target="file:$work/pulse.log" &
pulse_pid=$!
for _ in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
    echo "paced-sink.sh: PulseAudio did not come up" >&2
    cat "$work/pulse.log" >&2
    exit 1
fi

export TALLOMIR_RECORDING="$work/recording.raw"
parec -d tallomir_sink.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
    >"$TALLOMIR_RECORDING" &
parec_pid=$!
for _ in $(seq 1 100); do
    [ -n "$(pactl list short source-outputs)" ] && break
    sleep 0.1
done

"$program" "$@"
