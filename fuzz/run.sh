#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on a copy of its seed corpus.
# Usage: fuzz/run.sh <build dir> <target> <seconds>. Fails when it finds a crash.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 <build dir> <target> <seconds>" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
name="$2"
target="$(cd "$1" && pwd)/fuzz/$name"
seconds="$3"

# Each target's seed corpus and dictionary.
case "$name" in
  label_reader_fuzz) corpus="$here/corpus"; dict="$here/label.dict" ;;
  track_list_fuzz) corpus="$here/corpus_tracks"; dict="$here/tracks.dict" ;;
  *) echo "unknown fuzz target: $name" >&2; exit 2 ;;
esac

work="$here/corpus-work/$name"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$corpus"/* "$work/corpus/"

# The progress lines go to a log; on failure its end is shown with the crash report.
log="$work/fuzz.log"
if ! "$target" "$work/corpus" \
  -dict="$dict" \
  -max_total_time="$seconds" \
  -rss_limit_mb=2048 \
  -timeout=20 \
  -max_len=16384 \
  -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" >"$log" 2>&1; then
  tail -n 80 "$log" >&2
  echo "fuzzing $name found a problem; inputs are in $work/artifacts" >&2
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
echo "fuzzing $name ran ${seconds} s without finding a problem"
