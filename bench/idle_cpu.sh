#!/usr/bin/env bash
# bench/idle_cpu.sh BUILD [RUNS]: whether the program rests after what a user
# does, under an X server with a window manager, as on a desktop.
#
# Each run starts a fresh X server (Xvfb, 1280x900), openbox and the program of
# BUILD on the bundled example's document (BUILD/examples/example.vsk, made by
# the target vesk-example-document), once with its document window as it
# opens and once maximised, and goes through what a user does at the keyboard:
# the File menu open, the File, Edit and View menus opened and closed, the
# settings open, Help > About shown and closed, File > Save As shown and
# cancelled, a new document with the example's input file imported (its
# window open, then Import and Done), that document closed (its save
# question answered No), the last document closed. After each step
# it prints the CPU time the program, the window manager and the X server
# took in 10 s of idle time, and how often the main window's title changed in
# 2 s; for Save As, how long its dialog took to show. A step that leaves the
# program above 0.3 s of CPU in its 10 s fails the script.
#
# Needs xvfb, openbox, xdotool and x11-utils (xprop) from Debian; no test
# needs them, so scripts/install-deps leaves them out. Not a test: nothing
# runs it in CI.
set -euo pipefail
build=$(cd "${1:?usage: bench/idle_cpu.sh BUILD [RUNS]}" && pwd)
runs=${2:-3}
program="$build/bin/vesk"
document="$build/examples/example.vsk"
input=$(cd "$(dirname "$0")/.." && pwd)/examples/example.inp
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "bench/idle_cpu.sh: $tool is missing" >&2; exit 2; }
done
[[ -x "$program" && -f "$document" ]] || {
  echo "bench/idle_cpu.sh: build vesk and vesk-example-document in $build first" >&2
  exit 2
}
work=$(mktemp -d)
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
started=()
stop_all() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  started=()
}
trap 'stop_all; rm -rf "$work"' EXIT

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hertz=$(getconf CLK_TCK)
limit_ticks=$((hertz * 3 / 10))
failed=0

# The main window: the visible window of the program's class with a title.
main_window() {
  local window
  for window in $(xdotool search --onlyvisible --class vesk 2>/dev/null); do
    [[ $(xprop -id "$window" _NET_WM_NAME) == *VESK* ]] && { echo "$window"; return; }
  done
}

# Waits up to 60 s for a visible window whose title matches; its waiting time
# in milliseconds.
wait_for_window() {
  local start=$(date +%s%N) end=$(( $(date +%s) + 60 ))
  until xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
    (( $(date +%s) > end )) && { echo "never"; return; }
    sleep 0.05
  done
  echo $(( ($(date +%s%N) - start) / 1000000 ))
}

keys() { xdotool key --delay 150 "$@"; sleep 0.5; }

rest() {
  local step=$1 note=${2:-} window program_pid=$3 wm_pid=$4 x_pid=$5
  sleep 1
  window=$(main_window)
  local titles
  titles=$(timeout 2 xprop -spy -id "$window" _NET_WM_NAME | wc -l) || true
  local p0 w0 x0 p1 w1 x1
  p0=$(ticks "$program_pid"); w0=$(ticks "$wm_pid"); x0=$(ticks "$x_pid")
  sleep 10
  p1=$(ticks "$program_pid"); w1=$(ticks "$wm_pid"); x1=$(ticks "$x_pid")
  local used=$((p1 - p0)) title
  (( used > limit_ticks )) && failed=1
  title=$(xprop -id "$window" _NET_WM_NAME | sed 's/^[^"]*//')
  printf '%-4s %-10s %-40s %6.2f s %6.2f s %6.2f s %5d  %s %s\n' "$run" "$mode" "$step" \
    "$(bc -l <<<"$used / $hertz")" "$(bc -l <<<"($w1 - $w0) / $hertz")" \
    "$(bc -l <<<"($x1 - $x0) / $hertz")" "$((titles - 1))" "$title" "$note"
}

printf '%-4s %-10s %-40s %8s %8s %8s %5s  %s\n' run window step program wm X titles "title at rest"
for run in $(seq 1 "$runs"); do
  for mode in as-opened maximised; do
    display=:$((90 + RANDOM % 100))
    export DISPLAY=$display
    Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
    x_pid=$!; started+=("$x_pid")
    sleep 1
    openbox >/dev/null 2>&1 &
    wm_pid=$!; started+=("$wm_pid")
    sleep 1
    rm -rf "$HOME/.config"
    "$program" "$document" >"$work/program.log" 2>&1 &
    program_pid=$!; started+=("$program_pid")
    [[ $(wait_for_window '^VESK') != never ]] || { echo "the program did not show" >&2; exit 1; }
    sleep 2
    window=$(main_window)
    xdotool windowactivate --sync "$window"
    pids=("$program_pid" "$wm_pid" "$x_pid")
    rest "opened" "" "${pids[@]}"
    if [[ $mode == maximised ]]; then
      # A double click on the document window's title bar, at the top left
      # of the MDI area, maximises it.
      xdotool mousemove --window "$window" 360 62 click --repeat 2 --delay 80 1
      sleep 1
      title=$(xprop -id "$window" _NET_WM_NAME)
      [[ $title == *'['* ]] || echo "the document window did not maximise: $title" >&2
      rest "document window maximised" "" "${pids[@]}"
    fi
    keys alt+f
    rest "the File menu open" "" "${pids[@]}"
    keys Escape Escape alt+e Escape Escape alt+v Escape Escape
    rest "menus opened and closed" "" "${pids[@]}"
    # View > Properties, the menu's last entry.
    keys alt+v Up Return
    wait_for_window 'Properties' >/dev/null
    rest "the settings open" "" "${pids[@]}"
    keys Escape
    keys alt+h a
    wait_for_window 'About' >/dev/null
    keys Escape
    rest "Help > About shown and closed" "" "${pids[@]}"
    keys alt+f a
    shown=$(wait_for_window 'Save')
    keys Escape
    rest "File > Save As shown and cancelled" "dialog after $shown ms" "${pids[@]}"
    keys ctrl+n alt+f i v
    wait_for_window 'Vorn|Import|Open' >/dev/null
    xdotool type --delay 20 "$input"
    keys Return
    sleep 2
    rest "the import window open" "" "${pids[@]}"
    keys alt+i
    sleep 3
    keys alt+d
    rest "an import into a new document, Done" "" "${pids[@]}"
    keys alt+f c
    sleep 1
    keys alt+n
    rest "that document closed, not saved" "" "${pids[@]}"
    keys alt+f c
    rest "the last document closed" "" "${pids[@]}"
    stop_all
  done
done
exit "$failed"
