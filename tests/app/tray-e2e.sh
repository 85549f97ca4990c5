#!/usr/bin/env bash
# The tray icon as a desktop's panel meets it: a StatusNotifierWatcher of the
# test's own on a private session bus (tests/app/sni-host.py), the real
# program under Xvfb. Started --hidden, its item registers and no window
# shows; the icon and tooltip follow Run and Stop; the menu's Run/Stop, a
# template, Show/Hide window and Quit act on the real program, and so does a
# click on the icon. Where no tray host exists, --hidden starts the window
# minimized and the log says so; the close box still ends the program.
# The menu's Show/Hide follows the window when the window manager minimizes
# it, and the media controls' Raise brings a hidden window back. A tray host
# that comes 5 s after a --hidden start gets the item, and the minimized
# window hides; a panel restart registers the item again.
# Usage: tray-e2e.sh TALLOMIR XCLOSE DEMO_DIR XMINIMIZE
set -euo pipefail
program=$(realpath "$1") xclose=$(realpath "$2") demo=$(realpath "$3") xminimize=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/reader-session.sh"
need "x11-utils" xprop
/usr/bin/python3 -c 'import gi; gi.require_version("Gio", "2.0")' 2>/dev/null ||
    fail "Gio for python is missing (Debian package python3-gi)"
sni() { /usr/bin/python3 "$here/sni-host.py" "$@"; }

open_reader_session null
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
cp -r "$demo"/. "$session/voices"
cd "$session/voices"

session_start watcher /usr/bin/python3 "$here/sni-host.py" watcher "$session/items"
wait_for 10 grep -qx watching "$session/watcher.log" || fail "the watcher did not take its name"
session_start app "$program" --hidden
wait_for 20 test -s "$session/items" || fail "no tray item registered with the watcher"
item=$(head -1 "$session/items")
visible() { xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; }
visible && fail "--hidden showed the window"
alive app || fail "the program ended"

# look LINE: the item's look, one line of sni-host.py's "look" (1 status,
# 2 tooltip, 3 icon digest).
look() { sni look "$item" | tr '\n' '~' | sed 's/~$//'; }
tooltip() { sni look "$item" | sed -n 2p; }
icon() { sni look "$item" | sed -n 3p; }
menu() { sni menu "$item" | tr '\n' ','; }
[ "$(tooltip)" = "Tallomir: stopped | template: while awake | last voice: none" ] || fail "tooltip: $(look)"
stopped_icon=$(icon)
[ "$(menu)" = "Run,while asleep [ ],while awake [x],Show window,Quit," ] ||
    [ "$(menu)" = "Run,while awake [x],while asleep [ ],Show window,Quit," ] || fail "menu: $(menu)"

sni click "$item" Run
wait_for 10 eval '[[ "$(tooltip)" == "Tallomir: running | template: while awake | last voice: "*.wav ]]' ||
    fail "Run from the menu: $(look)"
running_icon=$(icon)
[ "$running_icon" != "$stopped_icon" ] || fail "the icon is the same running as stopped"
wait_for 5 eval 'menu | grep -q "^Stop,"' || fail "running, the menu offers: $(menu)"
sni click "$item" Stop
wait_for 10 eval '[[ "$(tooltip)" == "Tallomir: stopped | "* ]]' || fail "Stop from the menu: $(look)"
[ "$(icon)" = "$stopped_icon" ] || fail "stopped again, the icon did not come back"
echo "tray-e2e: item registered, hidden; Run and Stop from its menu, the icon and tooltip following"

# A template chosen from the menu: the mark and the tooltip follow.
sni click "$item" "while asleep"
wait_for 10 eval 'tooltip | grep -q "template: while asleep"' || fail "template from the menu: $(look)"
menu | grep -q "while asleep \[x\]" && menu | grep -q "while awake \[ \]" || fail "marks: $(menu)"

# Show/Hide from the menu, then a click on the icon.
sni click "$item" "Show window"
wait_for 10 visible || fail "Show window did not show it"
wait_for 5 eval 'menu | grep -q "Hide window"' || fail "shown, the menu offers: $(menu)"
# Minimized by the window manager, the window is out of sight: the menu
# offers to show it, and showing it restores it.
"$xminimize" "$(main_window)"
wait_for 10 eval 'menu | grep -q "Show window"' || fail "minimized by the window manager, the menu offers: $(menu)"
sni click "$item" "Show window"
wait_for 10 visible || fail "Show window did not restore the minimized window"
wait_for 5 eval 'menu | grep -q "Hide window"' || fail "restored, the menu offers: $(menu)"
sni click "$item" "Hide window"
wait_for 10 eval '! visible' || fail "Hide window did not hide it"
# The media controls' Raise shows the hidden window, and the menu follows.
mpris_root() { gdbus call --session --dest org.mpris.MediaPlayer2.tallomir --object-path /org/mpris/MediaPlayer2 "$@"; }
[ "$(mpris_root --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2 CanRaise)" = "(<true>,)" ] ||
    fail "CanRaise: $(mpris_root --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2 CanRaise)"
mpris_root --method org.mpris.MediaPlayer2.Raise >/dev/null || fail "Raise failed"
wait_for 10 visible || fail "Raise did not show the window"
wait_for 5 eval 'menu | grep -q "Hide window"' || fail "raised, the menu offers: $(menu)"
sni click "$item" "Hide window"
wait_for 10 eval '! visible' || fail "Hide window did not hide the raised window"
sni activate "$item"
wait_for 10 visible || fail "a click on the icon did not show the window"
sni activate "$item"
wait_for 10 eval '! visible' || fail "a second click on the icon did not hide the window"
echo "tray-e2e: a template, Show/Hide window, a minimize, Raise and a click on the icon act on the window, the menu following"

sni click "$item" Quit
status=0
session_wait app || status=$?
[ "$status" -eq 0 ] || fail "Quit ended the program with status $status"
echo "tray-e2e: Quit from the menu ended the program with status 0"

# No tray host: --hidden shows the window minimized, and the log says why.
end watcher
session_start app "$program" --hidden
wait_for 20 main_window >/dev/null || fail "without a tray, --hidden made no window"
window=$(main_window)
# Without a window manager nothing sets WM_STATE, nor keeps the window off
# the screen: the program's own hint asks a window manager for the iconic state.
wait_for 10 eval 'xprop -id "$window" WM_HINTS | grep -q "Initial state is Iconic"' ||
    fail "without a tray the window is not minimized: $(xprop -id "$window" WM_HINTS)"
wait_for 20 eval 'reader text | grep -qx "No tray on this desktop: the window starts minimized instead of hidden"' ||
    fail "the log does not say why: $(reader text)"
visible || fail "without a tray the minimized window is out of reach"
# The panel comes 5 s later, as at a login where it lost the race: the item
# registers then, and the window goes behind it.
sleep 5
: >"$session/items"
session_start watcher /usr/bin/python3 "$here/sni-host.py" watcher "$session/items"
wait_for 20 test -s "$session/items" || fail "a tray host that came 5 s later got no item"
item=$(head -1 "$session/items")
wait_for 10 eval '! visible' || fail "the tray came, and the minimized window stayed"
wait_for 10 eval 'menu | grep -q "Show window"' || fail "the later tray's menu: $(menu)"
wait_for 10 eval 'reader text | grep -qx "A tray came: the window hides behind its icon"' ||
    fail "the log does not say the window hid: $(reader text)"
echo "tray-e2e: a tray host that came 5 s after a --hidden start got the item, and the window hid"
# The panel restarts: the item registers with the new one.
end watcher
: >"$session/items"
session_start watcher /usr/bin/python3 "$here/sni-host.py" watcher "$session/items"
wait_for 20 test -s "$session/items" || fail "a restarted tray host got no item"
item=$(head -1 "$session/items")
sni click "$item" "Show window"
wait_for 10 visible || fail "Show window from the restarted tray did not show it"
"$xclose" "$(main_window)"
status=0
session_wait app || status=$?
[ "$status" -eq 0 ] || fail "the close box ended the program with status $status"
echo "tray-e2e: the restarted tray host got the item again; the close box ended the program"
