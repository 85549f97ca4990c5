#!/usr/bin/env bash
# Runs a Windows program under Wine in the Wine prefix PREFIX, made on first
# use (tests/support/wine-prefix.sh). Needs an X display (DISPLAY): Wine's
# null graphics driver never returns from a modal box, which the toolkit's
# tests stand up. Exits with the program's status.
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]
set -euo pipefail
source "$(dirname "$0")/../../tests/support/wine-prefix.sh"
wine_prefix "$1"
shift
exec wine "$@"
