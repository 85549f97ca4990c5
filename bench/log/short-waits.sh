# Sourced by the Linux memory benchmarks, once the program's window is found
# on a session with a bus: waits of 1-2 s, Run pressed, and the voices it
# has started since, counted by the media controls' track id (which counts
# every voice started, whatever the sound server does per stream).
#   run_short_waits
#   voices            prints the count
run_short_waits() {
    sleep 3
    set_field 238 1  # MinRandomTimeSec
    set_field 418 2  # MaxRandomTimeSec
    click 44 14  # Run
}

voices() {
    local track
    track=$(playerctl -p tallomir metadata mpris:trackid 2>/dev/null) || true
    [[ $track =~ /voice/([0-9]+) ]] && echo "${BASH_REMATCH[1]}" || echo 0
}
