#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite headless:
#  0. the includes between the source folders (.ci/check-includes.py) and the message
#     catalogues (.ci/check-translations.sh),
#  1. unit and GUI tests (GUI tests under Xvfb with openbox), then the installed tree and the
#     Debian package (.ci/check-install.sh: as root it also installs and purges the package),
#  2. the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
#  3. each fuzz target (label reader, update answer, track-list readers, audio tags, picture decoding, MusicBrainz answers) for a bounded time (QUILLBOX_FUZZ_SECONDS each, 45 by default),
#  and beside 2 and 3, in the background: ./run.sh in a fresh minimal Debian 12 root
#  (.ci/check-fresh-setup.sh), its output shown at the end; its failure fails the run.
set -euo pipefail
cd "$(dirname "$0")"
fresh=""
fresh_log=""
# A run that stops early stops the fresh-root check too, and waits for its clean-up.
stop_fresh() {
  if [ -n "$fresh" ]; then
    kill -TERM "$fresh" 2>/dev/null || true
    wait "$fresh" 2>/dev/null || true
  fi
  [ -z "$fresh_log" ] || rm -f "$fresh_log"
}
trap stop_fresh EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
.ci/install-deps.sh --tests
.ci/check-includes.py
.ci/check-translations.sh
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBOX_GUI=ON -DQUILLBOX_TESTS=ON -DQUILLBOX_BENCH=ON \
  -DQUILLBOX_SANITIZE=OFF -DQUILLBOX_FUZZ=OFF >/dev/null
cmake --build build -j"$jobs"
# A real printer queue with margins for the print tests; without it they fail.
.ci/start-cups.sh
export QB_REQUIRE_CUPS=1
.ci/with-display.sh ctest --test-dir build --output-on-failure --no-tests=error
.ci/check-install.sh build

# Mostly downloads and a build with few tests of its own: it runs while the sanitizer and
# fuzz stages use the cores.
fresh_log="$(mktemp /tmp/qb-fresh-setup-XXXXXX.log)"
.ci/check-fresh-setup.sh >"$fresh_log" 2>&1 &
fresh=$!
echo "== fresh Debian 12 root for ./run.sh: started in the background"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLBOX_SANITIZE=ON -DQUILLBOX_GUI=OFF -DQUILLBOX_TESTS=ON \
  -DQUILLBOX_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs" --target unit_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure --no-tests=error

CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DQUILLBOX_FUZZ=ON -DQUILLBOX_GUI=OFF \
  -DQUILLBOX_TESTS=OFF -DQUILLBOX_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs"
fuzz/run.sh build-fuzz label_reader "${QUILLBOX_FUZZ_SECONDS:-45}"
fuzz/run.sh build-fuzz update_answer "${QUILLBOX_FUZZ_SECONDS:-45}"
fuzz/run.sh build-fuzz track_list "${QUILLBOX_FUZZ_SECONDS:-45}"
fuzz/run.sh build-fuzz audio_tags "${QUILLBOX_FUZZ_SECONDS:-45}"
fuzz/run.sh build-fuzz musicbrainz_answer "${QUILLBOX_FUZZ_SECONDS:-45}"
fuzz/run.sh build-fuzz picture_decode "${QUILLBOX_FUZZ_SECONDS:-45}"
fresh_code=0
wait "$fresh" || fresh_code=$?
fresh=""
echo "== fresh Debian 12 root for ./run.sh (.ci/check-fresh-setup.sh)"
cat "$fresh_log"
[ $fresh_code -eq 0 ] || { echo "the fresh-root check of ./run.sh failed" >&2; exit 1; }
echo "All test stages passed."
