#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite headless:
#  0. the includes between the source folders (.ci/check-includes.py) and the message
#     catalogues (.ci/check-translations.sh),
#  1. unit and GUI tests (GUI tests under Xvfb with openbox), then the installed tree and the
#     Debian package (.ci/check-install.sh: as root it also installs and purges the package),
#  2. the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
#  3. each fuzz target (label reader, update answer, track-list readers, audio tags, MusicBrainz answers) for a bounded time (QUILLBOX_FUZZ_SECONDS each, 45 by default).
set -euo pipefail
cd "$(dirname "$0")"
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
echo "All test stages passed."
