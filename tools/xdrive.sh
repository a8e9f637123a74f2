# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarvenold developers
#
# tools/xdrive.sh, sourced by the tools that drive the real program in a real X server:
# a display of our own (Xvfb) with a window manager (openbox), a word list written as a
# workbook, the program started in a working folder, the file dialog, and keys and clicks
# sent with xdotool as a learner would. The caller sets `repo` and `work` (a temporary
# folder) and installs xvfb x11-utils x11-xserver-utils openbox xdotool xclip python3.
# With xdrive_scale set (1.5, 2, ...), the desktop runs at that scale, as GNOME and KDE set
# it under X11: the font DPI Xft.dpi is 96 times the factor, the screen grows by it, and
# clicks are given in the window's coordinates at 100%.
xdrive_scale=${xdrive_scale:-1}
scaled() { awk -v value="$1" -v factor="$xdrive_scale" 'BEGIN { printf "%d", value * factor + 0.5 }'; }

# Every process started here, in starting order; xdrive_stop [FROM] ends those from
# index FROM on (all by default), the latest first.
xdrive_pids=()
xdrive_stop() {
    local from=${1:-0} i
    for ((i = ${#xdrive_pids[@]} - 1; i >= from; i--)); do
        kill "${xdrive_pids[i]}" 2>/dev/null || true
        wait "${xdrive_pids[i]}" 2>/dev/null || true
    done
    xdrive_pids=("${xdrive_pids[@]:0:from}")
}

# wait_for SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds;
# fails when it has not within SECONDS.
wait_for() {
    local tenths=$(($1 * 10)) i
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# start_display: Xvfb on a free display number at the desktop's scale (its resources kept
# from one client to the next: -noreset), with openbox for title bars.
start_display() {
    local number
    for number in $(shuf -i 90-189 -n 20); do
        [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] || break
    done
    Xvfb ":$number" -screen 0 "$(scaled 1024)x$(scaled 640)x24" -nolisten tcp -noreset \
        >/dev/null 2>&1 &
    xdrive_pids+=($!)
    export DISPLAY=:$number
    wait_for 10 xdotool getmouselocation
    echo "Xft.dpi: $(scaled 96)" | xrdb -nocpp -merge -
    HOME=$work openbox >/dev/null 2>&1 &
    xdrive_pids+=($!)
    wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK
}

# write_word_list OUT.xlsx ENGLISH CHINESE [ENGLISH CHINESE...]: a word list as a learner
# would bring it.
write_word_list() {
    python3 - "$repo/bench" "$@" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from gen_xlsx import write_workbook
pairs = sys.argv[3:]
write_workbook(sys.argv[2], list(zip(pairs[0::2], pairs[1::2])))
PY
}

# start_program PROGRAM [ENV=VALUE...]: starts the program in $work and sets `window` to
# its window's id once the window is mapped.
start_program() {
    local program=$1
    shift
    [[ "$program" != */* ]] || program=$(realpath "$program")
    (cd "$work" && exec env "$@" "$program") >>"$work/program.log" 2>&1 &
    xdrive_pids+=($!)
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid $! --name '^Tarvenold[0-9.]*版$' |
        head -n 1) || true
    if [[ -z "$window" ]]; then
        echo "$program showed no window:" >&2
        cat "$work/program.log" >&2
        return 1
    fi
}

click() { # click WINDOW X Y, in the window's own coordinates at 100%
    xdotool mousemove --window "$1" "$(scaled "$2")" "$(scaled "$3")" click 1
    sleep 0.3
}
keys() { xdotool key --delay 60 "$@"; sleep 0.3; }

# import_workbook WINDOW PATH: "excel文件", then the file dialog: type the path until the
# dialog's file name field holds it (keys typed before the field has the focus are lost),
# confirm, and wait until the dialog has gone.
import_workbook() {
    click "$1" 60 30
    timeout 20 xdotool search --sync --onlyvisible --name '^选择excel文件$' >/dev/null
    local typed=
    for _ in 1 2 3 4 5; do
        keys ctrl+a
        xdotool type --delay 40 "$2"
        keys ctrl+a
        typed=$(xclip -o -selection primary 2>/dev/null || true)
        [[ "$typed" != "$2" ]] || break
    done
    keys Return
    wait_for 10 eval '! xdotool search --onlyvisible --name "^选择excel文件$"'
}

# The fields, in the window's own coordinates.
question_field=(250 105)
answer_field=(250 140)
result_box=(250 200)

# read_text WINDOW X Y: the whole text of the field at X Y, through the X selection
# (a click, Ctrl+A, then the primary selection); the field keeps the focus.
read_text() {
    click "$1" "$2" "$3"
    # An empty field selects nothing and leaves the last selection in place.
    printf '' | xclip -selection primary >/dev/null 2>&1
    keys ctrl+a
    xclip -o -selection primary 2>/dev/null || true
    keys End
}
