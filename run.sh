#!/usr/bin/env bash
# Installs what is missing, builds Quillbox and starts it. Only what the program needs is
# configured and built (the program, its message catalogues, the tag reader), so nothing of
# the tests or benchmarks has to be installed for it.
set -euo pipefail
cd "$(dirname "$0")"
.ci/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBOX_GUI=ON -DQUILLBOX_TESTS=OFF -DQUILLBOX_BENCH=OFF \
  -DQUILLBOX_FUZZ=OFF -DQUILLBOX_SANITIZE=OFF >/dev/null
cmake --build build --target quillbox -j"$(nproc)"
exec ./build/quillbox
