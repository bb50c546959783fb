#!/usr/bin/env bash
# bench/paths_table.sh [build folder]: what a user waits for at 20,000 and
# 100,000 points, each path against its goal, printed as a Markdown table.
#
# Every program runs RUNS times (5) at each size, each run a fresh process
# that reports its first operation and the median of its repeats
# (`--table`: "<path>\t<first s>\t<repeated s>"); a cell is the median over
# the runs of each, "first / repeated". A path done once in a session (the
# first open of a category, an open, an import) is held to its goal by the
# first figure, the others by the repeated one. The load average is read
# before and after every run and its range printed under the table.
#
# The build folder is the optimised flavour's unless given:
#   b=$(scripts/configure optimised) && cmake --build $b
#   bench/paths_table.sh $b
# POINTS (default "20000 100000") and RUNS change the sizes and the runs;
# PROGRAMS, a list of program names, runs only those (their rows alone are
# filled in).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/optimised}
runs=${RUNS:-5}
read -r -a sizes <<<"${POINTS:-20000 100000}"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# path | program | goal at the largest size, seconds | judged by (first, repeated)
rows=$(cat <<'EOF'
plan view, whole frame|vesk_plan_view_bench|0.05|repeated
scroll by 16 px|vesk_plan_view_bench|0.005|repeated
Zoom total|vesk_user_path_bench|0.1|repeated
one mouse-wheel scroll step|vesk_user_path_bench|0.05|repeated
tree: first open of the point category|vesk_tree_view_bench|0.1|first
list: first show of the point list|vesk_list_view_bench|0.1|first
open a document in a fresh process, painted|vesk_application_bench|1|first
save|vesk_model_bench|0.5|repeated
File > Import of the input file, direct read|vesk_inp_bench|1|first
the server's `LoadFrom` of an input file|vesk_bench_load|3|first
EOF
)

programs=${PROGRAMS:-$(cut -d'|' -f2 <<<"$rows" | sort -u)}
for program in $programs; do
  if [[ ! -x "$build/bin/$program" ]]; then
    echo "bench/paths_table.sh: $build/bin/$program is not built (cmake --build $build)" >&2
    exit 1
  fi
done

lines=$(mktemp)
loads=$(mktemp)
trap 'rm -f "$lines" "$loads"' EXIT
for points in "${sizes[@]}"; do
  for program in $programs; do
    for ((run = 1; run <= runs; run++)); do
      echo "$points points: $program, run $run of $runs" >&2
      cut -d' ' -f1 /proc/loadavg >>"$loads"
      "$build/bin/$program" --points "$points" --table 2>/dev/null |
        awk -v points="$points" -F'\t' 'NF == 3 { print points "\t" $0 }' >>"$lines" ||
        echo "bench/paths_table.sh: $program --points $points failed" >&2
      cut -d' ' -f1 /proc/loadavg >>"$loads"
    done
  done
done

largest=${sizes[-1]}
awk -F'\t' -v sizes="${sizes[*]}" -v largest="$largest" -v rows="$rows" '
  function median(list,    values, n, i, j, t) {
    n = split(list, values, " ")
    if (n == 0) return ""
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && values[j - 1] + 0 > values[j] + 0; j--) { t = values[j]; values[j] = values[j - 1]; values[j - 1] = t }
    return values[int((n + 1) / 2)]
  }
  function shown(seconds) { return seconds == "" ? "not measured" : seconds < 1 ? sprintf("%.0f ms", seconds * 1000) : sprintf("%.2f s", seconds) }
  function grouped(n) { return n >= 1000 ? sprintf("%d,%03d", n / 1000, n % 1000) : n }
  { first[$1 SUBSEP $2] = first[$1 SUBSEP $2] " " $3; repeated[$1 SUBSEP $2] = repeated[$1 SUBSEP $2] " " $4 }
  END {
    count = split(sizes, size, " ")
    header = "| path |"; rule = "|---|"
    for (s = 1; s <= count; s++) { header = header " " grouped(size[s]) " points, first / repeated |"; rule = rule "---|" }
    print header " goal at " grouped(largest) " | met |"
    print rule "---|---|"
    n = split(rows, row, "\n")
    for (r = 1; r <= n; r++) {
      split(row[r], field, "|")
      line = "| " field[1] " |"
      for (s = 1; s <= count; s++) {
        key = size[s] SUBSEP field[1]
        line = line " " shown(median(first[key])) " / " shown(median(repeated[key])) " |"
      }
      judged = median(field[4] == "first" ? first[largest SUBSEP field[1]] : repeated[largest SUBSEP field[1]])
      met = judged == "" ? "not measured" : judged <= field[3] + 0 ? "yes (" field[4] ")" : "no (" field[4] ")"
      print line " " shown(field[3]) " | " met " |"
      listed[field[1]] = 1
    }
    # The other paths the programs measured (the rest of the user path).
    for (key in first) {
      split(key, part, SUBSEP)
      if (!(part[2] in listed) && part[1] == largest) others[part[2]] = 1
    }
    for (path in others) {
      line = "| " path " |"
      for (s = 1; s <= count; s++) {
        key = size[s] SUBSEP path
        line = line " " shown(median(first[key])) " / " shown(median(repeated[key])) " |"
      }
      extra = extra line " | |\n"
    }
    if (extra != "") printf "%s", extra
  }' "$lines"
echo
echo "Median of $runs fresh processes a cell; load average (1 minute) from $(sort -n "$loads" | head -1) to $(sort -n "$loads" | tail -1) on $(nproc) CPUs."
