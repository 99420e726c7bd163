#!/usr/bin/env bash
# What a cold build costs: configures a clean build folder, builds everything with the compiler
# cache off (CCACHE_DISABLE=1), then touches one view's source and builds again. Prints
# "name value unit" lines:
#   compile_cpu       user+system CPU time of every compile, summed: each compile runs under
#                     tests/bench/compile-timer (the compiler launcher), which times it with bash's
#                     `time`
#   build_cpu         user+system CPU time of everything ninja ran (compiles, moc, rcc, links):
#                     bash's `time` around ninja, which counts every child ninja waited for
#   build_wall        wall time of the build at the given parallelism (jobs_* says which)
#   slowest_tu:OBJECT the ten slowest compiles by wall time, from .ninja_log (on a busy machine
#                     these grow with the load; the CPU figures do not)
#   touch_*           the same three for the rebuild after touching one view's source
#
#   tests/bench/build-time.sh [build folder] [jobs] [source to touch]
#
# Defaults: build-time/ beside this checkout's build/ (removed first), $(nproc) jobs,
# src/views/plan/PlanView.cpp. Extra CMake options go in CMAKE_FLAGS.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-time}
jobs=${2:-$(nproc)}
touched=${3:-src/views/plan/PlanView.cpp}
[ -f "$root/$touched" ] || { echo "build-time: $touched does not exist" >&2; exit 2; }
case "$build" in /*) ;; *) build=$PWD/$build ;; esac

export CCACHE_DISABLE=1
times=$(mktemp "${TMPDIR:-/tmp}/build-time.XXXXXX")
trap 'rm -f "$times" "$times.ninja"' EXIT
export QUORVEL_COMPILE_TIMES=$times

rm -rf "$build"
# shellcheck disable=SC2086 # CMAKE_FLAGS is a list of options
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER="$root/tests/bench/compile-timer" \
  ${CMAKE_FLAGS:-} >/dev/null

# Runs ninja; sets cpu (children's user+sys seconds) and wall (seconds).
run_ninja() {
  local TIMEFORMAT='%3R %3U %3S' report
  report=$({ time ninja -C "$build" -j "$jobs" >"$times.ninja" 2>&1; } 2>&1) || {
    tail -50 "$times.ninja" >&2
    echo "build-time: the build failed" >&2
    exit 1
  }
  read -r wall user sys <<<"$report"
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f", u + s }')
}
# Sum of the compile times recorded since the file was emptied.
compile_cpu() { awk '{ s += $1 + $2 } END { printf "%.1f", s }' "$times"; }
steps() { grep -c '^\[' "$times.ninja" || true; }

run_ninja
echo "jobs $jobs count"
echo "compile_cpu $(compile_cpu) s"
echo "compile_count $(wc -l <"$times") count"
echo "build_cpu $cpu s"
echo "build_wall $wall s"
echo "build_steps $(steps) count"
# .ninja_log: start and end in milliseconds, then mtime and output; the newest entry of each output.
awk -F'\t' 'NR > 1 && $4 ~ /\.o$/ { t[$4] = $2 - $1 } END { for (o in t) print t[o], o }' \
    "$build/.ninja_log" | sort -rn | awk 'NR <= 10' |
  awk '{ o = $2; sub(/^.*CMakeFiles\//, "", o); sub(/\.o$/, "", o);
         printf "slowest_tu:%s %.1f s\n", o, $1 / 1000 }'

: >"$times"
touch "$root/$touched"
run_ninja
echo "# touched $touched"
echo "touch_compile_cpu $(compile_cpu) s"
echo "touch_build_cpu $cpu s"
echo "touch_build_wall $wall s"
echo "touch_build_steps $(steps) count"
