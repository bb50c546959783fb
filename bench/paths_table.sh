#!/usr/bin/env bash
# bench/paths_table.sh [build folder]: what a user waits for, each path
# against its goal at the largest size, printed as a Markdown table.
#
# Every program runs RUNS times (5) at each size on each CPU set, each run a
# fresh process started with the page cache dropped (as root; where that is
# not allowed the footer says so), as a freshly started machine would run
# it. A program reports its first operation and the median of its repeats
# (`--table`: "<path>\t<first s>\t<repeated s>"); a cell is the median over
# the runs of each, "first / repeated". Every path is judged by its first
# operation, the plan frame also by its repeated one: on a set of more than
# two CPUs against its goal, on one of two or fewer against 2.5 times it.
#
# The build folder is the optimised flavour's unless given:
#   b=$(scripts/configure optimised) && cmake --build $b -j3
#   POINTS=100000 RUNS=3 CPUS="0,1 0-5" bench/paths_table.sh $b
# POINTS (default "20000 100000") and RUNS change the sizes and the runs;
# CPUS, a list of CPU sets as taskset takes them (default: every CPU), the
# sets each run is pinned to; PROGRAMS, a list of program names, runs only
# those (their rows alone are filled in); DROP_CACHES=no keeps the page cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/optimised}
runs=${RUNS:-5}
read -r -a sizes <<<"${POINTS:-20000 100000}"
read -r -a cpu_sets <<<"${CPUS:-0-$(($(nproc --all) - 1))}"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# path | program | goal of the first operation at the largest size, seconds |
# goal of the repeated one (empty: none)
rows=$(cat <<'EOF'
plan view, whole frame|vesk_plan_view_bench|0.1|0.05
scroll by 16 px|vesk_plan_view_bench|0.005|
Zoom total|vesk_user_path_bench|0.1|
Zoom total, "Network" chosen|vesk_user_path_bench|0.1|
a zoom band, "Network" chosen|vesk_user_path_bench|0.1|
one mouse-wheel scroll step|vesk_user_path_bench|0.05|
tree: first open of the point category|vesk_tree_view_bench|0.1|
list: first show of the point list|vesk_list_view_bench|0.1|
open a document in a fresh process, painted|vesk_application_bench|1|
save|vesk_model_bench|0.5|
File > Import of the input file, direct read|vesk_inp_bench|1|
the server's `LoadFrom` of an input file|vesk_bench_load|3|
EOF
)

programs=${PROGRAMS:-$(cut -d'|' -f2 <<<"$rows" | sort -u)}
for program in $programs; do
  if [[ ! -x "$build/bin/$program" ]]; then
    echo "bench/paths_table.sh: $build/bin/$program is not built (cmake --build $build)" >&2
    exit 1
  fi
done

# Drops the page cache when asked and allowed: true when it did.
drop_caches() {
  [[ ${DROP_CACHES:-yes} != no ]] || return 1
  sync
  { echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null
}
dropped=yes
if drop_caches; then
  # The programs that make their input first drop it again before they
  # measure in a process of their own.
  export VESK_BENCH_DROP_CACHES=1
else
  dropped=no
fi

lines=$(mktemp)
loads=$(mktemp)
trap 'rm -f "$lines" "$loads"' EXIT
for cpus in "${cpu_sets[@]}"; do
  for points in "${sizes[@]}"; do
    for program in $programs; do
      for ((run = 1; run <= runs; run++)); do
        echo "CPUs $cpus, $points points: $program, run $run of $runs" >&2
        [[ $dropped == no ]] || drop_caches || dropped=no
        cut -d' ' -f1 /proc/loadavg >>"$loads"
        taskset -c "$cpus" "$build/bin/$program" --points "$points" --table 2>/dev/null |
          awk -v cpus="$cpus" -v points="$points" -F'\t' 'NF == 3 { print cpus "\t" points "\t" $0 }' >>"$lines" ||
          echo "bench/paths_table.sh: $program --points $points on CPUs $cpus failed" >&2
        cut -d' ' -f1 /proc/loadavg >>"$loads"
      done
    done
  done
done

largest=${sizes[-1]}
awk -F'\t' -v sets="${cpu_sets[*]}" -v sizes="${sizes[*]}" -v largest="$largest" -v rows="$rows" '
  function median(list,    values, n, i, j, t) {
    n = split(list, values, " ")
    if (n == 0) return ""
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && values[j - 1] + 0 > values[j] + 0; j--) { t = values[j]; values[j] = values[j - 1]; values[j - 1] = t }
    return values[int((n + 1) / 2)]
  }
  function shown(seconds) { return seconds == "" ? "-" : seconds < 1 ? sprintf("%.0f ms", seconds * 1000) : sprintf("%.2f s", seconds) }
  function grouped(n) { return n >= 1000 ? sprintf("%d,%03d", n / 1000, n % 1000) : n }
  # The number of CPUs of a set such as "0,1" or "0-5,7".
  function cpu_count(set,    parts, n, i, ends, count) {
    n = split(set, parts, ",")
    for (i = 1; i <= n; i++) count += split(parts[i], ends, "-") == 2 ? ends[2] - ends[1] + 1 : 1
    return count
  }
  function cell(set, size, path,    key) {
    key = set SUBSEP size SUBSEP path
    return shown(median(first[key])) " / " shown(median(repeated[key]))
  }
  # "yes", "no" or "not measured" for the path on the set at the largest size.
  function judged(set, path, goal_first, goal_repeated,    key, f, r, allowance) {
    key = set SUBSEP largest SUBSEP path
    f = median(first[key]); r = median(repeated[key])
    if (f == "") return "not measured"
    allowance = cpu_count(set) <= 2 ? 2.5 : 1
    if (f > goal_first * allowance) return "no"
    if (goal_repeated != "" && r > goal_repeated * allowance) return "no (repeated)"
    return "yes"
  }
  { key = $1 SUBSEP $2 SUBSEP $3; first[key] = first[key] " " $4; repeated[key] = repeated[key] " " $5; seen[$3] = 1 }
  END {
    set_count = split(sets, set, " ")
    size_count = split(sizes, size, " ")
    header = "| path | goal at " grouped(largest) ", first / repeated |"; rule = "|---|---|"
    for (c = 1; c <= set_count; c++) {
      for (s = 1; s <= size_count; s++) { header = header " CPUs " set[c] ", " grouped(size[s]) " |"; rule = rule "---|" }
      header = header " met on " set[c] (cpu_count(set[c]) <= 2 ? " (2.5 x goal)" : "") " |"; rule = rule "---|"
    }
    print header; print rule
    n = split(rows, row, "\n")
    for (r = 1; r <= n; r++) {
      split(row[r], field, "|")
      line = "| " field[1] " | " shown(field[3]) (field[4] == "" ? "" : " / " shown(field[4])) " |"
      for (c = 1; c <= set_count; c++) {
        for (s = 1; s <= size_count; s++) line = line " " cell(set[c], size[s], field[1]) " |"
        line = line " " judged(set[c], field[1], field[3], field[4]) " |"
      }
      print line
      listed[field[1]] = 1
    }
    # The other paths the programs measured (the rest of the user path).
    for (path in seen) {
      if (path in listed) continue
      line = "| " path " | |"
      for (c = 1; c <= set_count; c++) {
        for (s = 1; s <= size_count; s++) line = line " " cell(set[c], size[s], path) " |"
        line = line " |"
      }
      print line
    }
  }' "$lines"
echo
if [[ $dropped == yes ]]; then
  caches="the page cache dropped before every run and again before each measuring process"
else
  caches="the page cache NOT dropped (not root, or DROP_CACHES=no)"
fi
echo "Median of $runs fresh processes a cell, first / repeated; $caches;" \
  "load average (1 minute) from $(sort -n "$loads" | head -1) to $(sort -n "$loads" | tail -1)" \
  "on $(nproc --all) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'))."
