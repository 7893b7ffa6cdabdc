#!/usr/bin/env bash
# Runs every fuzz program of a fuzz build for a bounded time, all at once, each in one process
# at low priority, then prints per target the inputs executed and the crashes found.
#   tools/fuzz.sh BUILD_DIR SECONDS
# Inputs go up to 1 MB from the start (-max_len, -len_control=0), so that deep or long files are
# tried, not only short ones.
# Each target starts from its seeds (tests/fuzz/corpus/<name>/) plus what earlier runs found
# (BUILD_DIR/fuzz-corpus/<name>/). Crashing inputs land in BUILD_DIR/fuzz-crashes/<name>/;
# add them to the seeds so that the replay test keeps them. Exits 1 when anything crashed.
set -u
build=${1:?usage: tools/fuzz.sh BUILD_DIR SECONDS}
duration=${2:?usage: tools/fuzz.sh BUILD_DIR SECONDS}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
programs=("$build"/tests/fuzz/fuzz_*)
[ -x "${programs[0]}" ] || { echo "fuzz.sh: no fuzz programs under $build/tests/fuzz" >&2; exit 2; }

# The targets write their input to scratch files: keep them in memory when possible.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

pids=()
for program in "${programs[@]}"; do
  name=$(basename "$program"); name=${name#fuzz_}
  mkdir -p "$build/fuzz-corpus/$name" "$build/fuzz-crashes/$name" "$build/fuzz-logs"
  dict=()
  case $name in
    scene | template | data_asset | check_assets) dict=(-dict="$source_dir/tests/fuzz/asset.dict") ;;
    environment) dict=(-dict="$source_dir/tests/fuzz/environment.dict") ;;
    command_line) dict=(-dict="$source_dir/tests/fuzz/command_line.dict") ;;
    *) dict=(-dict="$source_dir/tests/fuzz/json.dict") ;;
  esac
  nice -n 10 "$program" "${dict[@]}" -max_total_time="$duration" -timeout=20 -rss_limit_mb=2048 \
    -max_len=1048576 -len_control=0 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$name/" \
    "$build/fuzz-corpus/$name" "$source_dir/tests/fuzz/corpus/$name" \
    >"$build/fuzz-logs/$name.log" 2>&1 &
  pids+=($!)
done
trap 'kill "${pids[@]}" 2>/dev/null' INT TERM
wait "${pids[@]}"

status=0
printf '%-20s %14s %10s %8s\n' target executions exec/s crashes
for program in "${programs[@]}"; do
  name=$(basename "$program"); name=${name#fuzz_}
  log="$build/fuzz-logs/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  crashes=$(find "$build/fuzz-crashes/$name" -type f | wc -l)
  [ "$crashes" -eq 0 ] && [ -n "$runs" ] || status=1
  printf '%-20s %14s %10s %8s\n' "$name" "${runs:-?}" "${speed:-?}" "$crashes"
done
[ $status -eq 0 ] || echo "fuzz.sh: see $build/fuzz-logs/ and $build/fuzz-crashes/" >&2
exit $status
