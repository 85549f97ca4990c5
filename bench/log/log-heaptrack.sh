#!/usr/bin/env bash
# Where the real program's heap grows with the voices it plays: the setting of
# log-resident.sh (Xvfb, a private PulseAudio, waits of 1-2 s, awake mode)
# under heaptrack, the program killed after SECONDS so that what it still
# holds is left as "leaked", per call site. Two runs of different lengths,
# compared (heaptrack_print --diff), leave what grows with the voices and
# drop what any run holds; divide by the voices between.
# Usage: log-heaptrack.sh TALLOMIR DEMO_DIR SECONDS OUTPUT   (OUTPUT.zst from heaptrack)
set -euo pipefail
program=$(realpath "$1") demo=$(realpath "$2") seconds=$3 output=$(realpath -m "$4")

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/support/main-window.sh"
source "$here/short-waits.sh"
need heaptrack heaptrack
session_open
session_xvfb
session_pulse
session_bus
printf '#!/bin/sh\nexec heaptrack -o "%s" "%s"\n' "$output" "$program" >"$session/under-heaptrack"
chmod +x "$session/under-heaptrack"
program_process=
start_program "$session/under-heaptrack" "$demo"
run_short_waits
sleep "$seconds"
echo "voices: $(voices)"
# heaptrack's script runs the program as its child: kill that one, and wait
# for heaptrack to write what it read.
child=$(ps --ppid "$app_pid" -o pid= | head -1)
[ -n "$child" ] || fail "no program under heaptrack"
kill -KILL "$child"
wait_for 120 bash -c "! kill -0 $app_pid" || fail "heaptrack did not end"
