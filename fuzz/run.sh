#!/usr/bin/env bash
# Runs the label reader's fuzz target for a bounded time on a copy of the seed
# corpus. Usage: fuzz/run.sh <build dir> <seconds>. Fails when it finds a crash.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 <build dir> <seconds>" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
target="$(cd "$1" && pwd)/fuzz/label_reader_fuzz"
seconds="$2"

work="$here/corpus-work"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$here"/corpus/* "$work/corpus/"

# The progress lines go to a log; on failure its end is shown with the crash report.
log="$work/fuzz.log"
if ! "$target" "$work/corpus" \
  -dict="$here/label.dict" \
  -max_total_time="$seconds" \
  -rss_limit_mb=2048 \
  -timeout=20 \
  -max_len=16384 \
  -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" >"$log" 2>&1; then
  tail -n 80 "$log" >&2
  echo "fuzzing found a problem; inputs are in $work/artifacts" >&2
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
echo "fuzzing ran ${seconds} s without finding a problem"
