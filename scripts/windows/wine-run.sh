#!/usr/bin/env bash
# Runs a Windows program under Wine in the Wine prefix PREFIX, made on first
# use (under a lock, as tests run side by side). The prefix never reaches into
# HOME's menus, and no Mono or Gecko installer is offered. Needs an X display
# (DISPLAY): Wine's null graphics driver never returns from a modal box, which
# the toolkit's tests stand up. Exits with the program's status.
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

mkdir -p "$(dirname "$prefix")"
(
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
        wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
) 9>"$prefix.lock"
exec wine "$@"
