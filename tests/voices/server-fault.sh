#!/bin/bash
# Runs a test program beside a private PulseAudio that the program may kill,
# start again and take the sink from (through private-pulse.sh, by the PID
# the daemon left). PortAudio reaches it through ALSA's pulse plugin.
#   server-fault.sh up|absent PROGRAM [ARGS...]
# "absent" leaves the server down when the program starts. The program finds
# the control script in TALLOMIR_PULSE_CTL and the server's folder in
# TALLOMIR_PULSE_DIR.
set -u
mode=$1 program=$2
shift 2
ctl="$(cd "$(dirname "$0")/../support" && pwd)/private-pulse.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tallomir-fault.XXXXXX")
trap '"$ctl" stop "$work"; rm -rf "$work"' EXIT

for tool in pulseaudio pactl; do
    command -v "$tool" >/dev/null ||
        { echo "server-fault.sh: $tool is missing (Debian packages pulseaudio, pulseaudio-utils)" >&2; exit 1; }
done
if [ "$mode" = up ]; then
    "$ctl" start "$work" || exit 1
else
    "$ctl" start "$work" && "$ctl" stop "$work" || exit 1
fi
eval "$("$ctl" env "$work")"
export TALLOMIR_PULSE_CTL="$ctl" TALLOMIR_PULSE_DIR="$work"
unset DISPLAY
"$program" "$@"
