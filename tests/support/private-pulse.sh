#!/bin/bash
# A private PulseAudio whose only sink is a null sink, for tests and soaks
# that need a real sound server to start, die, go missing and come back.
# Everything lives under one folder; the daemon is ended by the PID it left.
#   private-pulse.sh env DIR          prints the exports that point a client at DIR
#   private-pulse.sh start DIR        starts the daemon (files made on first use)
#   private-pulse.sh kill DIR         kills it at once (SIGKILL), as a crash would
#   private-pulse.sh stop DIR         ends it (SIGTERM) and waits for it
#   private-pulse.sh unload-sink DIR  removes the null sink, keeping the server
#   private-pulse.sh load-sink DIR    adds it back
set -u
cmd=$1 dir=$2
sink=tallomir_sink

exports() {
    echo "export XDG_RUNTIME_DIR='$dir/run' HOME='$dir/home' PULSE_SERVER='unix:$dir/run/native'" \
         "ALSA_CONFIG_PATH='$dir/asound.conf'"
}

prepare() {
    [ -f "$dir/sink.pa" ] && return
    mkdir -p -m 700 "$dir/run" "$dir/home"
    # Rewinds on the null sink stall every new stream for about 1.5 s.
    cat >"$dir/sink.pa" <<PA
load-module module-native-protocol-unix socket=$dir/run/native auth-anonymous=1
load-module module-null-sink sink_name=$sink rate=44100 channels=2 format=s16le norewinds=1
set-default-sink $sink
PA
    cat >"$dir/asound.conf" <<ALSA
pcm.tallomir_pulse { type pulse }
ctl.tallomir_pulse { type pulse }
pcm.default pcm.tallomir_pulse
ctl.default ctl.tallomir_pulse
ALSA
}

alive() { [ -f "$dir/pulse.pid" ] && kill -0 "$(cat "$dir/pulse.pid")" 2>/dev/null; }

# Waits until the daemon is gone; it is our child only in the shell that started it.
wait_gone() {
    for _ in $(seq 1 100); do
        alive || { rm -f "$dir/pulse.pid"; return 0; }
        sleep 0.1
    done
    echo "private-pulse.sh: PulseAudio $(cat "$dir/pulse.pid") did not end" >&2
    return 1
}

eval "$(exports)"
case $cmd in
env) exports ;;
start)
    prepare
    alive && { echo "private-pulse.sh: already running" >&2; exit 1; }
    # A killed daemon leaves its socket behind.
    rm -f "$dir/run/native"
    setsid pulseaudio -n -F "$dir/sink.pa" --daemonize=no --exit-idle-time=-1 --disallow-exit=yes \
        --log-target="file:$dir/pulse.log" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/pulse.pid"
    for _ in $(seq 1 100); do
        pactl info >/dev/null 2>&1 && exit 0
        sleep 0.1
    done
    echo "private-pulse.sh: PulseAudio did not come up" >&2
    cat "$dir/pulse.log" >&2
    exit 1 ;;
kill)
    alive || exit 0
    kill -KILL "$(cat "$dir/pulse.pid")"
    wait_gone ;;
stop)
    alive || exit 0
    kill "$(cat "$dir/pulse.pid")"
    wait_gone ;;
unload-sink)
    module=$(pactl list short modules | awk '$2 == "module-null-sink" { print $1 }')
    [ -n "$module" ] && pactl unload-module "$module" ;;
load-sink)
    pactl load-module module-null-sink sink_name=$sink rate=44100 channels=2 format=s16le norewinds=1 >/dev/null &&
        pactl set-default-sink $sink ;;
*) echo "private-pulse.sh: unknown command $cmd" >&2; exit 2 ;;
esac
