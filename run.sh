#!/usr/bin/env bash
# Installs what is missing, builds Quillbox and starts it.
set -euo pipefail
cd "$(dirname "$0")"
.ci/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBOX_GUI=ON >/dev/null
cmake --build build --target quillbox -j"$(nproc)"
exec ./build/quillbox
