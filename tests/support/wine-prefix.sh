# Sourced: the one way the Windows tests, CTest's Wine runner and the Windows
# benchmarks make and use a private Wine prefix.
#   wine_prefix PREFIX   exports WINEPREFIX and Wine's settings for it (64-bit,
#                        quiet, never reaching into HOME's menus, no Mono or
#                        Gecko installer offered) and makes the prefix on first
#                        use, under a lock as tests run side by side. Returns
#                        non-zero, with wineboot's output on stderr, when the
#                        prefix could not be made.
wine_prefix() {
    export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        # Marked once wineboot has finished: a prefix that a killed wineboot
        # left half made is made again.
        [ -f "$WINEPREFIX/.made" ] && exit 0
        wineboot -i >"$WINEPREFIX.wineboot.log" 2>&1 || { cat "$WINEPREFIX.wineboot.log" >&2; exit 1; }
        touch "$WINEPREFIX/.made"
    ) 9>"$WINEPREFIX.lock"
}
