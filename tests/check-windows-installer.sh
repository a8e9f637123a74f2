#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarvenold developers
#
# check-windows-installer.sh SETUP.exe: the Windows installer in a fresh Wine prefix, as a
# learner's new machine: installed silently for all users (Program Files) and for the
# learner alone (/CurrentUser), each time with its files, Start-menu shortcut and "Apps &
# features" entry; the installed program started from its shortcut in an X server (Xvfb),
# where "导出" appends its block to data.txt in the learner's Documents folder (the
# shortcut's working folder); then uninstalled silently, after which nothing it installed
# is left, and the learner's data.txt still is.
set -euo pipefail
setup=$(realpath "$1")
wine=/usr/lib/wine/wine64
[[ -x "$wine" ]] || wine=$(command -v wine64 || true)
for tool in "$wine" wineserver Xvfb xdotool strings; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done

work=$(mktemp -d)
# Wine links the Documents folder to the home folder: a home of its own.
mkdir "$work/home"
export HOME=$work/home
export WINEPREFIX=$work/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
xvfb_pid=
cleanup() {
    wineserver -k 2>/dev/null || true
    [[ -z "$xvfb_pid" ]] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

display=:$((200 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x640x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display

# Without 32-bit Wine, wineboot says it cannot start syswow64's rundll32.exe: harmless.
"$wine" wineboot --init >/dev/null 2>&1 || true
wineserver --wait
drive_c=$WINEPREFIX/drive_c
user=$(id -un)
documents=$drive_c/users/$user/Documents
mkdir -p "$documents"
printf 'an earlier block\r\n\r\n\r\n' >"$documents/data.txt"
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvenold'

# The .lnk stores its working folder as a UTF-16 string of its own.
shortcut_works_in() { strings -a -el "$1" | grep -qxF "$2"; }
registered() { "$wine" reg query "$1\\$key" /v DisplayName >/dev/null 2>&1; }

# try_mode MODE INSTALL_DIR START_MENU HIVE WORKING_FOLDER
try_mode() {
    local mode=$1 dir=$2 start_menu=$3 hive=$4 working=$5
    echo "== install for $mode"
    "$wine" "$setup" /S "/$mode"
    wineserver --wait
    check "$mode: the program and its DLLs are in $dir" \
        test -f "$dir/tarvenold.exe" -a -f "$dir/Qt5Widgets.dll" -a -f "$dir/platforms/qwindows.dll" \
        -a -f "$dir/libstdc++-6.dll" -a -f "$dir/uninstall.exe"
    check "$mode: Start-menu shortcut" test -f "$start_menu/Tarvenold.lnk"
    check "$mode: the shortcut starts in $working" shortcut_works_in "$start_menu/Tarvenold.lnk" "$working"
    check "$mode: entry in Apps & features ($hive)" registered "$hive"

    # Started as the Start menu starts it, from / (not from Documents); 导出 at 115,270.
    local window blocks
    blocks=$(grep -c '^[0-9-]* [0-9:.]*'$'\r''$' "$documents/data.txt" || true)
    (cd / && exec "$wine" start "$("$wine" winepath -w "$start_menu/Tarvenold.lnk")") \
        >/dev/null 2>&1
    window=$(timeout 60 xdotool search --sync --name '^Tarvenold[0-9.]*版$' | head -n 1) || true
    check "$mode: the installed program shows its window" test -n "$window"
    if [[ -n "$window" ]]; then
        sleep 2
        xdotool mousemove --window "$window" 115 270 click 1
        sleep 2
    fi
    check "$mode: 导出 appends to data.txt in Documents, with Windows line ends" \
        test "$(grep -c '^[0-9-]* [0-9:.]*'$'\r''$' "$documents/data.txt" || true)" = $((blocks + 1))
    wineserver --kill 2>/dev/null || true
    wineserver --wait

    echo "== uninstall for $mode"
    "$wine" "$("$wine" winepath -w "$dir")\\uninstall.exe" /S "/$mode"
    wineserver --wait
    check "$mode: nothing installed is left" test ! -e "$dir"
    check "$mode: no shortcut is left" test ! -e "$start_menu/Tarvenold.lnk"
    check "$mode: no entry is left in Apps & features" eval "! registered $hive"
    check "$mode: the learner's data.txt stays" \
        grep -q "an earlier block" "$documents/data.txt"
}

try_mode AllUsers "$drive_c/Program Files/Tarvenold" \
    "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" HKLM '%USERPROFILE%\Documents'
try_mode CurrentUser "$drive_c/users/$user/AppData/Local/Programs/Tarvenold" \
    "$drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" HKCU \
    'C:\users\'"$user"'\Documents'

[[ $failures -eq 0 ]] || { echo "$failures checks failed"; exit 1; }
echo "the installer installs, starts and uninstalls cleanly"
