#!/usr/bin/env bash
# Restarts the sound server of the running session ($TALLOMIR_SESSION) as a
# crash and the desktop bringing it back would: killed, then started at once.
#   restart-server.sh pulse            PulseAudio
#   restart-server.sh pipewire-pulse   PipeWire's PulseAudio front end alone
#   restart-server.sh pipewire         the whole graph: pipewire, wireplumber
#                                      and pipewire-pulse
# A restarted graph has lost the null sink the session loaded; it comes back
# as the default, as a desktop's sound card would.
set -euo pipefail
source "$(cd "$(dirname "$0")/../support" && pwd)/session.sh"
[ -n "${TALLOMIR_SESSION:-}" ] || fail "restart-server.sh: no TALLOMIR_SESSION"
session=$TALLOMIR_SESSION

start_pipewire_pulse() {
    session_start pipewire-pulse env XDG_RUNTIME_DIR="$session/pulse" pipewire-pulse
    wait_for 10 pactl info || fail "pipewire-pulse did not come back"
}

case $1 in
pulse)
    pulse kill
    pulse start ;;
pipewire-pulse)
    end pipewire-pulse KILL
    start_pipewire_pulse ;;
pipewire)
    for name in pipewire-pulse wireplumber pipewire; do end "$name" KILL; done
    session_start pipewire env XDG_RUNTIME_DIR="$session/pipewire" pipewire
    wait_for 10 test -S "$session/pipewire/pipewire-0" || fail "pipewire did not come back"
    session_wireplumber
    start_pipewire_pulse
    pactl load-module module-null-sink sink_name=$sink >/dev/null || fail "no null sink after the restart"
    pactl set-default-sink $sink || fail "the null sink cannot be made the default after the restart"
    XDG_RUNTIME_DIR="$session/pipewire" pw-metadata -n settings 0 clock.force-rate 44100 >/dev/null ;;
*) fail "restart-server.sh: no server $1" ;;
esac
