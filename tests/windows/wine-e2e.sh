#!/usr/bin/env bash
# The Windows program as a user meets it, under Wine: installed silently from
# its setup program into a private Wine prefix, started from its Start-menu
# shortcut under Xvfb with a private PulseAudio (null sink), driven with
# xdotool in layout units, heard at the sink's monitor, its log and message
# boxes read with winpeek, closed, uninstalled.
#   wine-e2e.sh SETUP.exe MME_TONE.exe WINPEEK.exe
# Everything the sink hears is in one recording; each step looks at the part
# recorded after it began. Times are never asserted: what is checked is what
# was heard (a voice whole, or cut short) and the order of the log's lines.
set -euo pipefail
setup=$(realpath "$1") mme_tone=$(realpath "$2") winpeek=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
heard=$here/heard.py
source "$here/../support/session.sh"
source "$here/../support/main-window.sh"
need "sox" sox
need "python3" python3

session_open
end_wine() { wineserver -k 2>/dev/null || true; }
trap 'end_wine; session_close' EXIT
session_xvfb
session_pulse
session_record
source "$here/../support/wine-prefix.sh"
wine_prefix "$session/wine" || fail "wineboot did not make the prefix"

peek() { wine "$winpeek" "$@" 2>/dev/null; }
# Wine maps a click by where it believes the window stands: until it has seen
# the move, a click meant for Run lands beside it.
wine_sees_placed() { [ "$(peek rect "$title")" = "0 0 $WIDTH $HEIGHT" ]; }
placed_also=wine_sees_placed
# "wine start" hands the shortcut to Wine's shell, which may end before the
# program has shown its window.
program_process=
# A failure tells what boxes stand: a box is where the program says why.
boxes_standing() { echo "--- boxes standing:"; peek boxes || echo "(none)"; }
report_also=boxes_standing
# The log as a user copies it: a click into it, select all, copy.
log_text() {
    press 100 200
    xdotool key ctrl+a ctrl+c
    # The copy lands when the program has handled the keys: until then the
    # clipboard holds no text (each read empties it).
    local text
    for _ in $(seq 100); do
        text=$(peek clipboard) && { printf '%s\n' "$text"; return 0; }
        sleep 0.1
    done
}
# Seconds of sound the sink has passed so far: the recording is the clock.
recorded() { awk -v b="$(stat -c %s "$TALLOMIR_RECORDING")" 'BEGIN { printf "%.2f", b / 176400 }'; }
# Segments heard since FROM seconds, once the last one has had time to end.
segments_since() { "$heard" segments "$TALLOMIR_RECORDING" "$1"; }
# A click as a user makes it: Wine wants the pointer to rest before the press.
# shellcheck disable=SC2046
press() { xdotool mousemove --window "$window" $(at "$1" "$2"); sleep 0.3; xdotool click 1; }
label_is() { peek texts "$title" | grep -qx "$1"; }
near() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { exit !((a - b) <= d && (b - a) <= d) }'; }

# first_voice FROM: waits for the first stretch of sound after FROM seconds to
# end; prints it as heard.py does: start end sounding holes frequency peak.
first_voice() {
    local from=$1 line
    for _ in $(seq 300); do
        line=$(segments_since "$from" | head -1)
        if [ -n "$line" ] && awk -v e="$(echo "$line" | cut -d' ' -f2)" -v now="$(recorded)" \
            'BEGIN { exit !(now - e > 0.7) }'; then
            echo "$line"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# --- The parts before the program: PortAudio's MME output through Wine
# reaches the sink bit for bit.
from=$(recorded)
(cd "$session" && wine "$mme_tone" 1 tone.raw) >"$session/mme_tone.log" 2>&1 || fail "mme_tone: $(cat "$session/mme_tone.log")"
first_voice "$from" >/dev/null || fail "the sink heard nothing of PortAudio's MME tone"
"$heard" same "$TALLOMIR_RECORDING" "$session/tone.raw" "$from" ||
    fail "the sink did not hear PortAudio's MME tone bit for bit"
echo "wine-e2e: PortAudio MME under Wine reached the sink bit for bit"

users=$WINEPREFIX/drive_c/users
# Wine's programs exit with a status of their own: the setup program's too.
setup_status() { local status=0; wine "$setup" "$@" || status=$?; echo "$status"; }

# --- A file of the user's with the name of one of the installer's is never
# replaced without asking: a silent install into that folder fails and
# writes nothing.
taken=$WINEPREFIX/drive_c/taken
mkdir -p "$taken"
echo "the user's own license" >"$taken/license.txt"
status=$(setup_status /S /CurrentUser /D=C:\\taken)
[ "$status" -ne 0 ] || fail "the setup program installed over a file of the user's (status 0)"
[ "$(cat "$taken/license.txt")" = "the user's own license" ] || fail "the setup program replaced the user's license.txt"
[ ! -e "$taken/tallomir.exe" ] || fail "the setup program wrote into a folder holding a file of the user's"
echo "wine-e2e: a silent install into a folder holding a file of the user's of the same name refused (status $status)"

# --- Install, per user, silently, starting at login, into the per-user
# programs folder where a demo folder of the user's is already.
user_programs=$(find "$users" -mindepth 3 -maxdepth 3 -path '*/AppData/Local' ! -path '*/Public/*' | head -1)/Programs
mkdir -p "$user_programs/Tallomir/demo"
echo "notes" >"$user_programs/Tallomir/demo/notes.txt"
wine "$setup" /S /CurrentUser /Autostart || fail "the setup program failed"
wait_for 30 eval 'find "$users" -path "*/Programs/Tallomir/tallomir.exe" | grep -q .' || fail "nothing installed"
program_dir=$(dirname "$(find "$users" -path '*/Programs/Tallomir/tallomir.exe' | head -1)")
user_dir=${program_dir%/AppData/*}
lnk=$(find "$users" -path '*Start Menu/Programs/Tallomir.lnk' | head -1)
[ -n "$lnk" ] || fail "no Start-menu shortcut"
[ -f "$program_dir/uninstall.exe" ] && [ -f "$program_dir/license.txt" ] && [ -d "$program_dir/demo/while awake" ] ||
    fail "the install folder lacks a part: $(ls "$program_dir")"
home=$user_dir/Documents/Tallomir
[ "$program_dir" = "$user_programs/Tallomir" ] || fail "installed into $program_dir, not $user_programs/Tallomir"

# reg_value KEY NAME: a value as reg.exe shows it (type, then data).
reg_value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *\(REG_[A-Z_]*\) *\(.*\)$/\1 \2/p"; }
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallomir'
autostart=$(reg_value "$run_key" Tallomir)
[ "$autostart" = "REG_SZ \"$(winepath -w "$program_dir/tallomir.exe")\" --voices-home --run --hidden" ] ||
    fail "/Autostart wrote '$autostart' into the Run key"
for name in Publisher DisplayVersion DisplayIcon EstimatedSize; do
    [ -n "$(reg_value "$uninstall_key" "$name" | cut -d' ' -f2-)" ] || fail "the uninstall entry has no $name"
done
size_kb=$(( $(reg_value "$uninstall_key" EstimatedSize | cut -d' ' -f2) ))
[ "$size_kb" -gt 100 ] || fail "EstimatedSize is $size_kb KB"
level=$(wrestool -x --raw --type=24 "$program_dir/uninstall.exe" | sed -n 's/.*requestedExecutionLevel[^>]*level="\([A-Za-z]*\)".*/\1/p')
[ "$level" = highestAvailable ] || fail "the uninstaller asks for '$level', not 'highestAvailable'"
[ -f "$program_dir/demo/notes.txt" ] || fail "the install removed the user's demo folder"
echo "wine-e2e: installed beside the user's own demo folder; Run key, uninstall entry ($size_kb KB) and the uninstaller's level written"

# --- The command line answered: on the output it was given, or in a box
# where there is none, with Linux's statuses.
help_status=0
help=$(wine "$program_dir/tallomir.exe" --help 2>/dev/null) || help_status=$?
[ "$help_status" -eq 0 ] && grep -q "^Usage: tallomir" <<<"$help" || fail "--help printed '$help' (status $help_status)"
session_start bogus wine start /wait /unix "$program_dir/tallomir.exe" --bogus
wait_for 30 eval 'peek boxes | grep -q "unknown option .--bogus."' || fail "--bogus showed no box: $(peek boxes)"
peek press-box || fail "no --bogus box to close"
bogus_status=0
session_wait bogus || bogus_status=$?
[ "$bogus_status" -eq 2 ] || fail "--bogus exited with status $bogus_status, not 2"
echo "wine-e2e: --help answered on its output, --bogus in a box, statuses 0 and 2"

# start_from_shortcut: from the Start-menu shortcut, as a user does; the window found.
start_from_shortcut() {
    session_start app wine start /wait /unix "$lnk"
    find_window
}
# close_program: as the window's close box does; the program must end by
# itself, with status 0.
close_program() {
    peek close "$title" || fail "no window to close"
    wait_for 30 eval '! main_window' || fail "the window did not close"
    local status=0
    timeout 30 bash -c "while kill -0 $(cat "$session/pid/app") 2>/dev/null; do sleep 0.1; done" ||
        fail "the program did not end after its window closed"
    session_wait app || status=$?
    [ "$status" -eq 0 ] || fail "the program exited with status $status"
}
started_name() { log_text | sed -n "s/^Started voice $1 file: //p" | head -1; }

# --- First start: the voices home is made from the installed demo templates.
start_from_shortcut
wait_for 10 test -d "$home/while awake" || fail "no voices home at $home"
diff -r "$program_dir/demo" "$home" >/dev/null || fail "the voices home is not a copy of the demo templates"
screenshot "$session/first-start.png"

from=$(recorded)
press 44 14
wait_for 10 label_is stop || fail "Run did not turn the button into stop"
wait_for 10 eval '[ -n "$(started_name 0)" ]' || fail "the log shows no voice started: $(log_text)"
name=$(started_name 0)
[ -f "$home/while awake/$name" ] || fail "the log names '$name', which is not a demo voice"
voice=$(first_voice "$from") || fail "nothing heard after Run"
expected=$("$heard" span "$home/while awake/$name")
read -r _ _ length holes _ <<<"$voice"
near "$length" "$expected" 0.05 || fail "heard $length s of $name, whose sound lasts $expected s"
echo "wine-e2e: Run played $name, heard whole ($length s of $expected s, $holes holes); the log reads it"

press 524 14
wait_for 10 eval 'peek boxes | grep -q "O programu"' || fail "About showed no box with its text"
import -window root "$session/about.png"
peek press-box || fail "no About box to close"
wait_for 10 eval '! peek boxes' || fail "the About box did not close"
press 44 14
wait_for 10 label_is run || fail "Stop did not turn the button back into run"
close_program
echo "wine-e2e: About opened and closed; Stop; the window closed and the program ended with status 0"

# --- Every sample width, each the only voice of "while awake", one start
# each; the 16-bit one has a name beyond ASCII.
declare -A width_args=(
    [u8]="-b 8 -e unsigned-integer" [s16]="-b 16 -e signed-integer" [s24]="-b 24 -e signed-integer"
    [s32]="-b 32 -e signed-integer" [f32]="-b 32 -e floating-point")
declare -A width_seconds=([u8]=0.4 [s16]=0.5 [s24]=0.6 [s32]=0.7 [f32]=0.8)
for width in u8 s16 s24 s32 f32; do
    file=voice-$width.wav
    [ "$width" = s16 ] && file=ž-glas.wav
    rm -rf "$home/while awake"
    mkdir "$home/while awake"
    # shellcheck disable=SC2086
    sox -n -r 44100 -c 2 ${width_args[$width]} "$home/while awake/$file" synth "${width_seconds[$width]}" sine 441 vol 0.5
    start_from_shortcut
    from=$(recorded)
    press 44 14
    wait_for 10 eval '[ -n "$(started_name 0)" ]' || fail "$width: no voice started"
    [ "$(started_name 0)" = "$file" ] || fail "$width: the log names '$(started_name 0)', not '$file'"
    voice=$(first_voice "$from") || fail "$width: nothing heard"
    read -r _ _ length holes frequency peak <<<"$voice"
    near "$length" "${width_seconds[$width]}" 0.03 || fail "$width: heard $length s of ${width_seconds[$width]} s"
    near "$frequency" 441 10 || fail "$width: heard $frequency Hz, not 441 Hz"
    near "$peak" 0.5 0.03 || fail "$width: heard a peak of $peak, not 0.5"
    close_program
    echo "wine-e2e: $width ($file): logged, heard whole ($length s, $frequency Hz, peak $peak, $holes holes)"
done

# --- Stop silences at once: a six-second voice stopped one second in is cut,
# and nothing sounds after it.
rm -rf "$home/while awake"
mkdir "$home/while awake"
sox -n -r 44100 -c 2 -b 16 "$home/while awake/long.wav" synth 6 sine 441 vol 0.5
start_from_shortcut
from=$(recorded)
press 44 14
wait_for 10 eval '[ -n "$(segments_since "$from")" ]' || fail "the long voice was not heard"
# The sink's recording is the clock: a second of the voice, then Stop, then
# two seconds in which nothing more may sound.
recorded_past() { awk -v now="$(recorded)" -v t="$1" 'BEGIN { exit !(now > t) }'; }
heard_at=$(recorded)
wait_for 30 recorded_past "$(awk -v t="$heard_at" 'BEGIN { print t + 1 }')"
stopped_at=$(recorded)
press 44 14
wait_for 10 label_is run || fail "Stop did not turn the button back into run"
wait_for 30 recorded_past "$(awk -v t="$stopped_at" 'BEGIN { print t + 2 }')"
voice=$(segments_since "$from")
[ "$(echo "$voice" | wc -l)" -eq 1 ] || fail "more than one sound after Run: $voice"
read -r _ end length _ <<<"$voice"
awk -v l="$length" 'BEGIN { exit !(l < 4) }' || fail "Stop did not cut the voice: $length s of 6 s heard"
close_program
echo "wine-e2e: Stop cut a 6 s voice after $length s; silence $(awk -v e="$end" -v s="$stopped_at" 'BEGIN { printf "%.2f", e - s }') s after the click"

# --- Three chains, and a broken file's box that leaves the others running: two
# files, so the draws alternate and one of the first two chains meets the
# broken one.
rm -rf "$home/while awake"
mkdir "$home/while awake"
sox -n -r 44100 -c 2 -b 16 "$home/while awake/tone.wav" synth 2 sine 441 vol 0.5
printf 'not a wave file\n' >"$home/while awake/broken.wav"
start_from_shortcut
run_at=$(recorded)
press 44 14
wait_for 30 eval 'peek boxes | grep -q "broken.wav"' || fail "no box for the broken file"
# When Run's own first voice is the broken one, its box stands before the
# run has begun (the label still reads run): that chain ends with it, the
# others are armed when it is closed, and a later chain meets the file again.
if label_is run; then
    peek press-box
    wait_for 10 label_is stop || fail "the run did not begin after the box of its first voice"
    run_at=$(recorded)
    wait_for 40 eval 'peek boxes | grep -q "broken.wav"' || fail "no later box for the broken file"
fi
box_at=$(recorded)
peek boxes | grep -q "Can't open sound file" || fail "the box does not say the file can't be opened: $(peek boxes)"
# The window is disabled under its box; the sink and the boxes tell what goes
# on until the third chain's start (24 s after Run) has surely passed.
wait_for 40 eval '[ -n "$(segments_since "$box_at")" ]' || fail "nothing sounded while the box stood"
peek boxes | grep -q "broken.wav" || fail "the box went away by itself"
past_third_chain() { awk -v now="$(recorded)" -v run="$run_at" 'BEGIN { exit !(now - run > 27) }'; }
wait_for 60 past_third_chain
# Close the boxes and stop; a chain may draw the broken file again until the
# run has stopped, so until then every new box is closed too.
stopped=
for _ in $(seq 10); do
    while peek press-box; do sleep 0.3; done
    if label_is run; then
        peek boxes >/dev/null || { stopped=yes; break; }
    else
        press 44 14
    fi
    sleep 0.5
done
[ -n "$stopped" ] || fail "could not close the boxes and stop"
# A chain's start is logged once its file is loaded, after its box when it
# has one, so the lines may come in another order: each chain once.
log=$(log_text)
chains=$(echo "$log" | sed -n 's/^Started voice \([0-9]\) file: .*/\1/p' | sort | tr -d '\n')
[ "$chains" = 012 ] || fail "chain starts in the log: '$chains', not 0, 1 and 2 once each: $log"
close_program
echo "wine-e2e: three chains started; with the broken file's box standing, another voice started and was heard"

# --- The window closed while a box stands over it: the box belongs to the
# window and goes with it, and the program ends with status 0, no process left.
mv "$home/while awake/tone.wav" "$session/tone.wav"
start_from_shortcut
press 44 14
wait_for 30 eval 'peek boxes | grep -q "broken.wav"' || fail "no box for the broken file"
owner=$(peek box-owner)
[ "$owner" = "$title" ] || fail "the broken file's box belongs to '$owner', not to the window"
close_program
# Tallomir's processes in this prefix: other tests' Wine runs beside.
ours_left() {
    local pid
    for pid in $(pgrep -f 'tallomir\.exe'); do
        grep -qzx "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
    done
    return 0
}
left=$(ours_left)
[ -z "$left" ] || fail "a Tallomir process is left: $left"
mv "$session/tone.wav" "$home/while awake/tone.wav"
echo "wine-e2e: the window closed while its box stood; the program ended with status 0, no process left"

# --- Asleep: one voice at a time. The template is chosen in its list as a
# user does: open it, go to the top, down so many, Enter.
choose_template() {
    local downs
    for downs in 0 1 2 3; do
        press 262 37
        wait_for 10 peek droplist || return 1
        xdotool key Home
        for _ in $(seq "$downs"); do xdotool key Down; done
        xdotool key Return
        wait_for 10 eval '! peek droplist' || return 1
        peek texts "$title" | grep -qx "$1" && return 0
    done
    return 1
}
rm -rf "$home/while asleep"
mkdir "$home/while asleep"
sox -n -r 44100 -c 2 -b 16 "$home/while asleep/hush.wav" synth 2 sine 441 vol 0.5
start_from_shortcut
choose_template "while asleep" || fail "could not choose the template 'while asleep'"
run_at=$(recorded)
press 44 14
wait_for 60 past_third_chain
stopped_at=$(recorded)
press 44 14
wait_for 10 label_is run || fail "Stop did not turn the button back into run"
log=$(log_text)
chains=$(echo "$log" | sed -n 's/^Started voice \([0-9]\) file: .*/\1/p' | tr -d '\n')
[ "$chains" = 0 ] || fail "asleep, chain starts in the log: '$chains', not only 0: $log"
# The voices that ended before Stop (the one it cut is shorter).
voices=$(segments_since "$run_at" | awk -v s="$stopped_at" '$2 < s')
[ "$(echo "$voices" | wc -l)" -ge 2 ] || fail "asleep, fewer than two voices heard in 27 s: $voices"
# Two voices at once would sound as one longer stretch.
echo "$voices" | awk '{ if ($3 < 1.95 || $3 > 2.05) exit 1 }' ||
    fail "asleep, not one two-second voice at a time: $voices"
close_program
echo "wine-e2e: asleep, $(echo "$voices" | wc -l) voices heard one at a time, one chain"

# --- Uninstall: the program goes, the voices home stays.
uninstaller=$(winepath -w "$program_dir/uninstall.exe")
echo "my own" >"$program_dir/demo/while awake/my-own.txt"
wine "$uninstaller" /S /CurrentUser || fail "the uninstaller failed"
wait_for 30 eval '[ ! -e "$program_dir/tallomir.exe" ] && [ ! -e "$lnk" ]' ||
    fail "after uninstalling: $(ls "$program_dir" 2>&1), shortcut $(ls "$lnk" 2>&1)"
# The uninstaller runs on from a copy of itself: its own file goes last.
wait_for 30 eval '[ ! -e "$program_dir/uninstall.exe" ]' || fail "the uninstaller is left"
[ -d "$program_dir" ] || fail "the uninstaller removed the install folder with the user's files in it"
(cd "$program_dir" && find . | LC_ALL=C sort) >"$session/left.txt"
printf '%s\n' . ./demo "./demo/while awake" "./demo/while awake/my-own.txt" ./demo/notes.txt | LC_ALL=C sort | diff - "$session/left.txt" >&2 ||
    fail "the uninstaller left other than the user's files, or removed one of them"
[ -z "$(reg_value "$run_key" Tallomir)" ] || fail "the uninstaller left the start at login"
[ -z "$(reg_value "$uninstall_key" DisplayName)" ] || fail "the uninstaller left its entry"
echo "wine-e2e: uninstalled; the user's files in the install folder stay, the start at login is gone"
[ -f "$home/while awake/tone.wav" ] && [ -d "$home/while asleep" ] || fail "uninstalling touched the voices home"
echo "wine-e2e: uninstalled; the program and its shortcut are gone, the voices home stays"
