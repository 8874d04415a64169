#!/usr/bin/env bash
# Runs a command with a fresh Xvfb display and openbox as window manager
# (so windows and dialogs take the focus as on a desktop).
set -euo pipefail
if [ -z "${QB_INNER:-}" ]; then
  export QB_INNER=1
  exec xvfb-run -a -s '-screen 0 1600x1200x24' "$0" "$@"
fi
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
sleep 0.5
"$@"
