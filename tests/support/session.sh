#!/usr/bin/env bash
# One private session for a test or a benchmark: the X server, the sound and
# the bus it asks for, all under one folder, each ended by its PID when the
# session closes (last started, first ended). Nothing is found by name, and
# Xvfb picks its own display (-displayfd), so sessions side by side never meet.
#
# Sourced by a script:
#   source tests/support/session.sh
#   session_open       makes the folder $session (HOME and XDG_RUNTIME_DIR in
#                      it) and closes the session on EXIT; a script with more
#                      to clean sets its own trap and calls session_close last
#   session_xvfb       Xvfb 1280x800; sets DISPLAY
#   session_capture    ALSA's default device writes each stream's bytes to
#                      $session/captures/stream-PID.raw (a file PCM over a
#                      null PCM: not paced, every byte as PortAudio gave it)
#   session_null       ALSA's default device is a null device
#   session_pulse      a private PulseAudio whose default is the null sink
#                      tallomir_sink (norewinds=1); ALSA's default goes to it
#   session_pipewire   a private PipeWire, wireplumber and pipewire-pulse on
#                      a private bus, the null sink tallomir_sink the default
#                      at 44.1 kHz; ALSA's default goes to it
#   session_bus        a private session bus; sets DBUS_SESSION_BUS_ADDRESS
#   session_record     parec records tallomir_sink's monitor into the file
#                      named by $TALLOMIR_RECORDING (start it before playing)
#   session_start NAME COMMAND...  starts COMMAND in the background, its
#                      output in $session/NAME.log; sets $last_pid
#   session_wait NAME  waits for it to end; returns its status
#   session_close      ends everything by PID and removes the folder
#                      (KEEP_SESSION=1 keeps the folder)
#   wait_for SECONDS COMMAND...   polls until COMMAND succeeds
#   fail MESSAGE...               says FAIL on stderr with what each started
#                                 process printed and how it stands (and what
#                                 the function $report_also says), exits 1
# Called:
#   session.sh run PART... -- PROGRAM [ARGS...]
#       runs PROGRAM in a session of those parts (xvfb capture null pulse
#       pulse-down pipewire bus record; pulse-down leaves the server made but
#       stopped) and exits with its status. The program finds the session's
#       folder in TALLOMIR_SESSION and this script in TALLOMIR_SESSION_SH.
#   session.sh pulse start|stop|kill|unload-sink|load-sink
#       in the session $TALLOMIR_SESSION: starts the server again, ends it,
#       kills it at once as a crash would, takes its sink away, gives it back.

session_sh=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/session.sh
session=
last_pid=
sink=tallomir_sink

# A script may name a function that says more of what stands at a failure.
report_also=:
fail() {
    echo "FAIL: $*" >&2
    report_programs >&2
    "$report_also" >&2 || true
    exit 1
}

# What each process the session started printed, and how it stands: a test
# that fails says why the program did, not only what it missed.
report_programs() {
    [ -n "$session" ] && [ -f "$session/pid/order" ] || return 0
    local name pid status
    for name in $(cat "$session/pid/order"); do
        [ -f "$session/$name.log" ] || continue
        if [ -f "$session/pid/$name" ]; then
            pid=$(cat "$session/pid/$name")
            if kill -0 "$pid" 2>/dev/null; then
                status="still running"
            else
                status=0
                wait "$pid" 2>"$session/wait.err" || status=$?
                # Another shell's child: its status is not ours to read.
                if grep -q "not a child" "$session/wait.err"; then status="ended"; else status="ended with status $status"; fi
            fi
        else
            status="ended"
        fi
        echo "--- $name ($status); the last of its output:"
        # Xvfb's notes on the displays it passed over say nothing of the failure.
        grep -v '^_XSERVTrans' "$session/$name.log" | tail -n 40 || true
    done
}

wait_for() {
    local limit=$(( $1 * 10 ))
    shift
    for _ in $(seq "$limit"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

need() {  # need "DEBIAN PACKAGES" TOOL...
    local packages=$1 tool
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is missing (Debian packages: $packages)"
    done
}

session_open() {
    session=$(mktemp -d "${TMPDIR:-/tmp}/tallomir-session.XXXXXX")
    mkdir -m 700 "$session/home" "$session/run" "$session/pid"
    export HOME=$session/home XDG_RUNTIME_DIR=$session/run TALLOMIR_SESSION=$session TALLOMIR_SESSION_SH=$session_sh
    trap session_close EXIT
}

# Each process has a file named for it holding its PID; "order" lists the
# names in the order they first started.
remember() {  # remember NAME PID
    echo "$2" >"$session/pid/$1"
    grep -qx "$1" "$session/pid/order" 2>/dev/null || echo "$1" >>"$session/pid/order"
}

alive() { [ -f "$session/pid/$1" ] && kill -0 "$(cat "$session/pid/$1")" 2>/dev/null; }

# end NAME [SIGNAL]: a process another shell started is not our child, so
# its end is polled for.
end() {
    local name=$1 pid
    [ -f "$session/pid/$name" ] || return 0
    pid=$(cat "$session/pid/$name")
    kill "-${2:-TERM}" "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || { rm -f "$session/pid/$name"; return 0; }
        sleep 0.1
    done
    echo "session: $name ($pid) did not end; killing it" >&2
    kill -KILL "$pid" 2>/dev/null || true
    rm -f "$session/pid/$name"
}

session_close() {
    [ -n "$session" ] && [ -d "$session" ] || return 0
    local name
    if [ -f "$session/pid/order" ]; then
        for name in $(tac "$session/pid/order"); do end "$name"; done
    fi
    if [ -f "$session/bus.pid" ]; then kill "$(cat "$session/bus.pid")" 2>/dev/null || true; fi
    [ -n "${KEEP_SESSION:-}" ] && echo "session kept in $session" >&2 || rm -rf "$session"
    session=
}

session_start() {
    local name=$1
    shift
    "$@" >"$session/$name.log" 2>&1 &
    last_pid=$!
    remember "$name" "$last_pid"
}

session_wait() {
    local pid status=0
    pid=$(cat "$session/pid/$1")
    wait "$pid" || status=$?
    rm -f "$session/pid/$1"
    return "$status"
}

session_xvfb() {
    need xvfb Xvfb
    need xdotool xdotool
    # Xvfb writes its display number to the descriptor once it accepts clients.
    # Without -noreset the server resets whenever its last client leaves (a
    # polling xdotool, say), and a client that connects meanwhile is refused:
    # Qt then aborts with "could not load the Qt platform plugin xcb".
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$session/display" >"$session/xvfb.log" 2>&1 &
    remember xvfb $!
    wait_for 20 grep -q . "$session/display" || { cat "$session/xvfb.log" >&2; fail "Xvfb did not start"; }
    export DISPLAY=":$(head -1 "$session/display")"
    wait_for 20 xdotool getdisplaygeometry || fail "Xvfb does not answer on $DISPLAY"
}

session_capture() {
    mkdir -p "$session/captures"
    cat >"$session/asound.conf" <<CONF
pcm.capture {
    type file
    slave.pcm "nullsink"
    file "|cat >$session/captures/stream-\$\$.raw"
    format "raw"
}
pcm.nullsink { type null }
pcm.!default "capture"
CONF
    export ALSA_CONFIG_PATH=$session/asound.conf
}

session_null() {
    cat >"$session/asound.conf" <<CONF
pcm.tallomir_null { type null }
pcm.!default pcm.tallomir_null
CONF
    export ALSA_CONFIG_PATH=$session/asound.conf
}

# ALSA's default device through the pulse plugin, to whichever server
# PULSE_SERVER names.
pulse_alsa() {
    cat >"$session/asound.conf" <<ALSA
pcm.tallomir_pulse { type pulse }
ctl.tallomir_pulse { type pulse }
pcm.default pcm.tallomir_pulse
ctl.default ctl.tallomir_pulse
# The plugin's own "pulse" device, as the plugin's package defines it for a
# desktop: its DEVICE argument names a sink ("pulse:kitchen").
pcm.pulse {
    @args [ DEVICE ]
    @args.DEVICE { type string default "" }
    type pulse
    device \$DEVICE
}
ALSA
    export ALSA_CONFIG_PATH=$session/asound.conf
}

session_pulse() {
    need "pulseaudio pulseaudio-utils" pulseaudio pactl
    # Rewinds on the null sink stall every new stream for about 1.5 s.
    cat >"$session/sink.pa" <<PA
load-module module-native-protocol-unix socket=$session/run/native auth-anonymous=1
load-module module-null-sink sink_name=$sink rate=44100 channels=2 format=s16le norewinds=1
set-default-sink $sink
PA
    # Blocks go over the socket, not shared memory: PulseAudio 16 aborts
    # (memblock.c stat_remove) after handing a block from one client's memfd
    # pool to the monitor's recorder, and POSIX shared memory lost a race
    # ("Invalid shared memory segment size") in 1,800 short streams.
    printf 'enable-shm = no\n' >"$session/client.conf"
    export PULSE_SERVER=unix:$session/run/native PULSE_CLIENTCONFIG=$session/client.conf
    pulse_alsa
    pulse start
}

# pulse COMMAND: the private PulseAudio of this session.
pulse() {
    case $1 in
    start)
        alive pulse && { echo "session: PulseAudio is already running" >&2; return 1; }
        # A killed daemon leaves its socket behind.
        rm -f "$session/run/native"
        # Its own session, so that a test that kills it hits nothing else.
        setsid pulseaudio -n -F "$session/sink.pa" --daemonize=no --exit-idle-time=-1 --disallow-exit=yes --disable-shm=yes \
            --log-target="file:$session/pulse.log" </dev/null >/dev/null 2>&1 &
        remember pulse $!
        wait_for 10 pactl info || { cat "$session/pulse.log" >&2 2>/dev/null; echo "session: PulseAudio did not come up" >&2; return 1; } ;;
    stop) end pulse ;;
    kill) end pulse KILL ;;
    unload-sink)
        local module
        module=$(pactl list short modules | awk '$2 == "module-null-sink" { print $1 }')
        [ -n "$module" ] && pactl unload-module "$module" ;;
    load-sink)
        pactl load-module module-null-sink sink_name=$sink rate=44100 channels=2 format=s16le norewinds=1 >/dev/null &&
            pactl set-default-sink $sink ;;
    *) echo "session: no pulse command $1" >&2; return 2 ;;
    esac
}

session_bus() {
    need dbus dbus-daemon
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -f "$session/bus.pid" ] && return 0
    # The bus forks away from us; it is ended by the PID it prints.
    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$session/bus.address" 4>"$session/bus.pid" ||
        fail "no session bus"
    export DBUS_SESSION_BUS_ADDRESS=$(cat "$session/bus.address")
}

# Until the session manager has made the default metadata, pipewire-pulse
# answers set-default-sink with "Not supported": a started wireplumber is only
# of use once that is there, at the session's start and after a restart.
session_wireplumber() {
    session_start wireplumber env XDG_RUNTIME_DIR="$session/wireplumber" wireplumber
    wait_for 30 eval 'XDG_RUNTIME_DIR="$session/pipewire" pw-metadata -n default | grep -q "Found \"default\" metadata"' ||
        fail "wireplumber made no default metadata"
}

session_pipewire() {
    need "pipewire wireplumber pipewire-pulse pulseaudio-utils" pipewire wireplumber pipewire-pulse pactl pw-metadata
    session_bus
    # Each daemon in a runtime folder of its own; wireplumber and
    # pipewire-pulse find the pipewire daemon's socket by PIPEWIRE_RUNTIME_DIR.
    mkdir -m 700 "$session/pipewire" "$session/wireplumber" "$session/pulse"
    export PIPEWIRE_RUNTIME_DIR=$session/pipewire PULSE_SERVER=unix:$session/pulse/pulse/native
    session_start pipewire env XDG_RUNTIME_DIR="$session/pipewire" pipewire
    wait_for 10 test -S "$session/pipewire/pipewire-0" || fail "pipewire did not come up"
    session_wireplumber
    session_start pipewire-pulse env XDG_RUNTIME_DIR="$session/pulse" pipewire-pulse
    wait_for 10 pactl info || fail "pipewire-pulse did not come up"
    pactl info | grep -q "on PipeWire" || fail "the sound server is not PipeWire: $(pactl info | grep 'Server Name')"
    pactl load-module module-null-sink sink_name=$sink >/dev/null || fail "no null sink"
    pactl set-default-sink $sink || fail "the null sink cannot be made the default"
    # The graph runs at 48 kHz unless told otherwise and would resample our
    # 44.1 kHz voices; at their own rate the sink's monitor gives back the very
    # bytes that were played (16-bit samples survive the graph's float exactly).
    XDG_RUNTIME_DIR="$session/pipewire" pw-metadata -n settings 0 clock.force-rate 44100 >/dev/null
    [ "$(pactl get-default-sink)" = $sink ] || fail "the null sink is not the default"
    pulse_alsa
}

# parec must run before the playback (the monitor delivers only what passes
# while it listens), and with a short latency: at its default the server hands
# it two seconds at a time, so a recording read soon after the voice ended
# held only the silence before it.
session_record() {
    export TALLOMIR_RECORDING=$session/recording.raw
    parec -d $sink.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
        >"$TALLOMIR_RECORDING" 2>"$session/parec.log" &
    remember parec $!
    wait_for 10 eval '[ -n "$(pactl list short source-outputs)" ]' || fail "parec did not start recording"
}

# Run as a command rather than sourced.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -u
    case ${1:-} in
    run)
        shift
        parts=()
        while [ $# -gt 0 ] && [ "$1" != -- ]; do parts+=("$1"); shift; done
        [ $# -ge 2 ] || { echo "usage: session.sh run PART... -- PROGRAM [ARGS...]" >&2; exit 2; }
        shift
        session_open
        unset DISPLAY WAYLAND_DISPLAY
        for part in "${parts[@]}"; do
            case $part in
            xvfb | capture | null | pulse | pipewire | bus | record) "session_$part" ;;
            pulse-down) session_pulse && pulse stop ;;
            *) fail "session.sh: no part $part" ;;
            esac || fail "session.sh: $part did not start"
        done
        status=0
        "$@" || status=$?
        exit "$status" ;;
    pulse)
        [ -n "${TALLOMIR_SESSION:-}" ] || { echo "session.sh pulse: no TALLOMIR_SESSION" >&2; exit 2; }
        session=$TALLOMIR_SESSION
        pulse "$2" ;;
    *)
        echo "usage: session.sh run PART... -- PROGRAM [ARGS...] | session.sh pulse COMMAND (or source it)" >&2
        exit 2 ;;
    esac
fi
