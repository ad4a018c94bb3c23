#!/usr/bin/env bash
# Start-up benchmark (run by hand, not a test): starts merchant under a private Xvfb several
# times and reports the median time from process start to the first visible frame of the
# welcome screen, and the memory in use (resident set) at that moment, beside the same figures
# for the smallest Qt Widgets program that opens a maximised window, built in the same run.
# Goals: at most 1.5 times the time and 1.5 times the memory of the empty program (medians).
#
#   bash benchmarks/startup_benchmark.sh [runs]      (BUILD_DIR=build by default)
#
# The programs are started in turn, one start of each per round, so that a change in the
# machine's load falls on all of them alike.
#
# On a machine busy with other work, REALTIME=1 (as root) runs the X server and each start at a
# real-time priority above that work, so that the figures come closer to an idle machine's.
# COMPARE=<path of another merchant> adds that program (with its own data/ folder beside it) to
# the rounds: an earlier build, say.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
build=${BUILD_DIR:-build}

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} >/dev/null
fi
cmake --build "$build" --target merchant empty_maximised_window >/dev/null

source benchmarks/private_xvfb.sh
priority=()
if [ "${REALTIME:-0}" = 1 ]; then
  chrt -f -p 40 "$xvfb_pid"
  priority=(chrt -f 40)
fi

# One start: prints "<ms from start to first frame> <resident kB>". The preference folder is
# kept from one start to the next, as on a merchant's computer (the warm-up start makes it).
mkdir -p "$work/config"
measure() {
  local program=$1 start line frame rss
  start=$(date +%s%N)
  line=$(cd "$work" && DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" \
           MERCHANT_FIRST_FRAME_PROBE=exit "${priority[@]}" "$program" 2>&1 >/dev/null | grep '^first-frame' || true)
  if [ -z "$line" ]; then echo "no first frame reported by $program" >&2; exit 1; fi
  frame=$(sed -E 's/.*epoch_ns=([0-9]+).*/\1/' <<<"$line")
  rss=$(sed -E 's/.*rss_kb=([0-9-]+).*/\1/' <<<"$line")
  echo "$(( (frame - start) / 1000000 )) $rss"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
range() { sort -n | awk 'NR == 1 { low = $1 } { high = $1 } END { print low "-" high }'; }

names=("empty maximised window" "merchant (welcome screen)")
programs=("$(realpath "$build/benchmarks/empty_maximised_window")" "$(realpath "$build/host/merchant")")
if [ -n "${COMPARE:-}" ]; then
  names+=("compared: $COMPARE")
  programs+=("$(realpath "$COMPARE")")
fi
declare -a times rsses ms kb
for i in "${!programs[@]}"; do measure "${programs[$i]}" >/dev/null; done # warm the file cache
for _ in $(seq "$runs"); do
  for i in "${!programs[@]}"; do
    read -r start_ms start_kb < <(measure "${programs[$i]}")
    times[$i]+="$start_ms"$'\n'
    rsses[$i]+="$start_kb"$'\n'
  done
done

printf '%-28s %12s %12s %14s\n' "program ($runs runs)" "median" "range" "memory"
for i in "${!programs[@]}"; do
  ms[$i]=$(printf '%s' "${times[$i]}" | median)
  kb[$i]=$(printf '%s' "${rsses[$i]}" | median)
  printf '%-28s %9s ms %12s %11s kB\n' "${names[$i]}" "${ms[$i]}" "$(printf '%s' "${times[$i]}" | range)" "${kb[$i]}"
done
printf '\nfigure, baseline, goal (load average %s):\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
awk -v m="${ms[1]}" -v e="${ms[0]}" -v mk="${kb[1]}" -v ek="${kb[0]}" 'BEGIN {
  printf "  first frame %d ms, baseline the empty window %d ms: %.2f x, goal at most 1.5 x: %s\n", m, e, m / e, (m <= 1.5 * e) ? "met" : "not met"
  printf "  memory at the first frame %d kB, baseline the empty window %d kB: %.2f x, goal at most 1.5 x: %s\n", mk, ek, mk / ek, (mk <= 1.5 * ek) ? "met" : "not met" }'
if [ -n "${COMPARE:-}" ]; then
  awk -v m="${ms[2]}" -v e="${ms[0]}" 'BEGIN { printf "  compared program: first frame %.2f x the empty window\n", m / e }'
fi
