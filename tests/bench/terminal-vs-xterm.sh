#!/usr/bin/env bash
# The embedded terminal beside xterm on four workloads: plain text, coloured compiler-like
# output, seq, and full-screen redraws. Each runs in a 120x40 terminal on an X server of its
# own (Xvfb), in our terminal drawing on the CPU ("raster") and through OpenGL ("gpu"), and in
# xterm, alternating, RUNS times (5 unless set). Prints "name value unit" lines: per workload
# the median wall time (start to the workload's end), CPU time and peak memory of the terminal
# process (the workload's own not counted), and ours/xterm ratios of the three.
#
#   tests/bench/terminal-vs-xterm.sh [build folder]     (make bench-terminal-vs-xterm)
#
# Sizes: PLAIN_MB (20), COLOUR_MB (10), SEQ_LINES (1000000), REDRAWS (2000).
set -euo pipefail
build=${1:-build}
harness=$build/bin/terminal-harness
runs=${RUNS:-5}
plain_mb=${PLAIN_MB:-20}
colour_mb=${COLOUR_MB:-10}
seq_lines=${SEQ_LINES:-1000000}
redraws=${REDRAWS:-2000}
for tool in Xvfb xterm awk; do
  command -v "$tool" >/dev/null || { echo "terminal-vs-xterm: $tool is not installed" >&2; exit 2; }
done
[ -x "$harness" ] || { echo "terminal-vs-xterm: $harness is not built" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/terminal-vs-xterm.XXXXXX")
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

# The workloads.
awk -v bytes=$((plain_mb * 1000000)) 'BEGIN {
  for (i = 0; n < bytes; i++) {
    line = sprintf("src/module%d/file%d.cpp: compiled object %d with flags -O2 -Wall -Wextra done", i % 37, i % 101, i)
    print line; n += length(line) + 1 } }' > "$work/plain.txt"
awk -v bytes=$((colour_mb * 1000000)) 'BEGIN {
  e = sprintf("%c", 27)
  for (i = 0; n < bytes; i++) {
    l = i % 900 + 10
    text = sprintf("%s[1msrc/parser/Node%d.cpp:%d:17: %s[1;31merror: %s[0m%s[1mexpected \x27;\x27 after expression%s[0m\n", e, i % 53, l, e, e, e, e) \
      sprintf("  %d |     auto value = compute(%s[32mitem%s[0m, index)\n", l, e, e) \
      sprintf("      |                                         %s[1;32m^%s[0m\n", e, e) \
      sprintf("%s[38;5;244m[%d%%]%s[0m Building CXX object %s[36mNode.o%s[0m", e, i % 100, e, e, e)
    print text; n += length(text) + 1 } }' > "$work/colour.txt"
head -c 4000 "$work/plain.txt" > "$work/screen.txt"
printf 'i=0\nwhile [ $i -lt %d ]; do printf "\\033[H\\033[2J"; head -c 4000 %s; i=$((i + 1)); done\n' \
  "$redraws" "$work/screen.txt" > "$work/redraw.sh"
workloads=(plain colour seq redraw)
command_of() {
  case $1 in
    plain) echo "cat $work/plain.txt" ;;
    colour) echo "cat $work/colour.txt" ;;
    seq) echo "seq 1 $seq_lines" ;;
    redraw) echo "sh $work/redraw.sh" ;;
  esac
}

# A display of our own.
display=
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "terminal-vs-xterm: no free X display" >&2; exit 1; }
Xvfb ":$display" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display"
unset WAYLAND_DISPLAY

now_ns() { date +%s%N; }
# Seconds between two nanosecond stamps.
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }

# One run: appends "wall cpu rss [last-frame]" (seconds, seconds, MB) to $work/<workload>.<terminal>.
run_ours() { # workload, raster|gpu
  local marker=$work/marker gpu=
  rm -f "$marker"
  [ "$2" = gpu ] && gpu=--gpu
  local start out
  start=$(now_ns)
  out=$(QT_QPA_PLATFORM=xcb "$harness" $gpu --columns 120 --rows 40 -- \
    sh -c "$(command_of "$1"); date +%s%N > $marker")
  local end cpu rss frame
  end=$(cat "$marker")
  cpu=$(awk '$1 == "cpu_ms" { printf "%.3f", $2 / 1000 }' <<<"$out")
  rss=$(awk '$1 == "peak_rss_kb" { printf "%.1f", $2 / 1024 }' <<<"$out")
  frame=$(awk '$1 == "last_frame_ms" { printf "%.3f", $2 / 1000 }' <<<"$out")
  echo "$(seconds "$start" "$end") $cpu $rss $frame" >> "$work/$1.$2"
}

run_xterm() { # workload
  local marker=$work/marker
  rm -f "$marker"
  local start pid
  start=$(now_ns)
  xterm -hold -geometry 120x40 -e sh -c "$(command_of "$1"); date +%s%N > $marker" &
  pid=$!
  for _ in $(seq 36000); do [ -s "$marker" ] && break; sleep 0.05; done
  [ -s "$marker" ] || { echo "terminal-vs-xterm: xterm did not finish $1" >&2; exit 1; }
  sleep 0.3 # what it read last is drawn
  local end ticks cpu rss
  end=$(cat "$marker")
  ticks=$(getconf CLK_TCK)
  # utime and stime, after the command in parentheses.
  cpu=$(sed 's/.*) //' "/proc/$pid/stat" | awk -v t="$ticks" '{ printf "%.3f", ($12 + $13) / t }')
  rss=$(awk '$1 == "VmHWM:" { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  echo "$(seconds "$start" "$end") $cpu $rss" >> "$work/$1.xterm"
}

for run in $(seq "$runs"); do
  for workload in "${workloads[@]}"; do
    run_ours "$workload" raster
    run_ours "$workload" gpu
    run_xterm "$workload"
  done
  echo "terminal-vs-xterm: run $run of $runs done" >&2
done

median() { # file, column
  awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "nan" }'; }

for workload in "${workloads[@]}"; do
  xwall=$(median "$work/$workload.xterm" 1)
  xcpu=$(median "$work/$workload.xterm" 2)
  xrss=$(median "$work/$workload.xterm" 3)
  echo "${workload}_wall_xterm $xwall s"
  echo "${workload}_cpu_xterm $xcpu s"
  echo "${workload}_rss_xterm $xrss MB"
  for kind in raster gpu; do
    wall=$(median "$work/$workload.$kind" 1)
    cpu=$(median "$work/$workload.$kind" 2)
    rss=$(median "$work/$workload.$kind" 3)
    echo "${workload}_wall_${kind} $wall s"
    echo "${workload}_last_frame_${kind} $(median "$work/$workload.$kind" 4) s"
    echo "${workload}_cpu_${kind} $cpu s"
    echo "${workload}_rss_${kind} $rss MB"
    echo "${workload}_wall_ratio_${kind} $(ratio "$wall" "$xwall") ours/xterm"
    echo "${workload}_cpu_ratio_${kind} $(ratio "$cpu" "$xcpu") ours/xterm"
    echo "${workload}_rss_ratio_${kind} $(ratio "$rss" "$xrss") ours/xterm"
  done
done
