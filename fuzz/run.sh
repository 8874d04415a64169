#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on a copy of its seed corpus.
# Usage: fuzz/run.sh <build dir> <target> <seconds>, e.g. fuzz/run.sh build-fuzz label_reader 45
# runs build-fuzz/fuzz/label_reader_fuzz on fuzz/corpus/label_reader/ with fuzz/label_reader.dict
# and the flags in fuzz/label_reader.options. Fails when it finds a crash.
# A line NAME=value of the options (e.g. ASAN_OPTIONS=...) goes to the target's environment,
# before what the caller's NAME holds, so the caller's settings win.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 <build dir> <target> <seconds>" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
name="$2"
program="$(cd "$1" && pwd)/fuzz/${name}_fuzz"
seconds="$3"
if [ ! -x "$program" ] || [ ! -d "$here/corpus/$name" ]; then
  echo "no fuzz target $name (want $program and $here/corpus/$name/)" >&2
  exit 2
fi

work="$here/corpus-work/$name"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$here/corpus/$name"/* "$work/corpus/"

flags=()
environment=()
if [ -f "$here/$name.dict" ]; then
  flags+=("-dict=$here/$name.dict")
fi
if [ -f "$here/$name.options" ]; then
  while read -r flag; do
    if [[ "$flag" =~ ^([A-Z_][A-Z0-9_]*)=(.*)$ ]]; then
      variable="${BASH_REMATCH[1]}"
      value="${BASH_REMATCH[2]}"
      environment+=("$variable=$value${!variable:+:${!variable}}")
    elif [ -n "$flag" ] && [ "${flag:0:1}" != "#" ]; then
      flags+=("$flag")
    fi
  done <"$here/$name.options"
fi

# The progress lines go to a log; on failure its end is shown with the crash report.
log="$work/fuzz.log"
if ! env "${environment[@]}" "$program" "$work/corpus" \
  -max_total_time="$seconds" \
  -rss_limit_mb=2048 \
  -timeout=20 \
  -print_final_stats=1 \
  "${flags[@]}" \
  -artifact_prefix="$work/artifacts/" >"$log" 2>&1; then
  tail -n 80 "$log" >&2
  echo "fuzzing $name found a problem; inputs are in $work/artifacts" >&2
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
echo "fuzzing $name ran ${seconds} s without finding a problem"
