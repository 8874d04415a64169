#!/usr/bin/env bash
# Proves the README's first command on a fresh machine. Makes a new minimal Debian 12 root
# (debootstrap --variant=minbase) from the Debian mirror this machine's apt sources name,
# installs only git and ca-certificates in it, clones this checkout's HEAD into it and runs
# `./run.sh` there as root with a bare environment (LANGUAGE=de), on a private X display
# (Xvfb) whose socket is bound into the root. Passes when the main window appears, the
# program speaks German (its Card View, opened with F8, is "Kartenansicht"; both windows are
# found from outside the root), the build holds every message catalogue and the tag reader,
# and no test package was installed. Whatever it started is stopped by process id and every
# mount is undone before the root is removed, also when it fails or is stopped.
# Needs root (it asks sudo otherwise), debootstrap, Xvfb and xdotool (.ci/install-deps.sh --tests)
# and the mirror; where the mirror cannot be reached it fails and says so.
# QB_FRESH_WINDOW_SECONDS bounds the wait for the window (900 by default); the downloads have
# bounds of their own.
# Usage: .ci/check-fresh-setup.sh
set -euo pipefail
[ "$(id -u)" -eq 0 ] || exec sudo "$0" "$@"
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
suite=bookworm
window_seconds="${QB_FRESH_WINDOW_SECONDS:-900}"
bare_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

fail() { echo "check-fresh-setup: $*" >&2; exit 1; }
stage() { echo "== $* (at ${SECONDS}s)"; }

for tool in debootstrap Xvfb xdotool chroot setsid; do
  command -v "$tool" >/dev/null || fail "$tool is missing (.ci/install-deps.sh --tests)"
done

# "URI SUITE COMPONENT..." for every deb source of apt, one-line (.list) and deb822 (.sources).
apt_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" {
           i = 2
           if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
           line = $i; for (j = i + 1; j <= NF && $j !~ /^#/; j++) line = line " " $j
           print line
         }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'function flush(   n, m, i, j, u, s) {
           if (f["types"] ~ /(^| )deb( |$)/ && tolower(f["enabled"]) != "no") {
             n = split(f["uris"], u, " "); m = split(f["suites"], s, " ")
             for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print u[i], s[j], f["components"]
           }
           delete f
         }
         /^#/ { next }
         /^[ \t]*$/ { flush(); next }
         /^[ \t]/ { f[key] = f[key] " " $0; next }
         { key = tolower(substr($0, 1, index($0, ":") - 1)); f[key] = substr($0, index($0, ":") + 1) }
         END { flush() }' "$f" | tr -s ' \t' '  ' | sed 's/^ //'
  done
}
mirror="$(apt_sources | awk -v s="$suite" '$2 == s && $1 !~ /^cdrom:/ {
                                            for (i = 3; i <= NF; i++) if ($i == "main") { print $1; exit }
                                          }')"
[ -n "$mirror" ] ||
  fail "no apt source of this machine names Debian's $suite main (/etc/apt/sources.list, /etc/apt/sources.list.d/)"

work="$(mktemp -d /var/tmp/qb-fresh-XXXXXX)"
work="$(cd "$work" && pwd -P)"
root="$work/root"
current=""   # the process group of the step that runs
xvfb=""

# Mount points at or under the root, the last mounted first.
mounts_in_root() {
  awk -v r="$root" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo | tac
}
# Processes whose root directory is the new root.
processes_in_root() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}
cleanup() {
  local code=$? pids m left _
  trap - EXIT INT TERM HUP
  set +e
  [ -z "$current" ] || kill -TERM -- "-$current" 2>/dev/null
  for _ in $(seq 50); do
    pids="$(processes_in_root)"
    [ -n "$pids" ] || break
    kill -TERM $pids 2>/dev/null
    sleep 0.1
  done
  pids="$(processes_in_root)"
  [ -z "$pids" ] || { kill -KILL $pids 2>/dev/null; sleep 0.5; }
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  for _ in 1 2 3; do
    for m in $(mounts_in_root); do
      umount "$m" 2>/dev/null || umount -l "$m"
    done
  done
  left="$(mounts_in_root)"
  if [ -n "$left" ]; then
    echo "check-fresh-setup: still mounted, so $work stays: $left" >&2
    code=1
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$code"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Runs a step in a process group of its own, waiting so that a signal stops it at once.
step() {
  setsid "$@" &
  current=$!
  local code=0
  wait "$current" || code=$?
  current=""
  return "$code"
}
# Runs a command inside the root, as root with a bare environment.
inside() {
  step chroot "$root" /usr/bin/env -i PATH="$bare_path" HOME=/root "$@" </dev/null
}

stage "debootstrap --variant=minbase $suite from $mirror"
if ! step timeout 900 debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
  tail -n 20 "$work/debootstrap.log" >&2
  fail "debootstrap could not make a $suite root from $mirror (the mirror this machine's apt sources name)"
fi
debootstrap_s=$SECONDS

stage "git and ca-certificates"
inside timeout 300 apt-get update -qq || fail "apt-get update in the new root failed"
inside timeout 600 env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git ca-certificates \
  >"$work/apt.log" 2>&1 || { tail -n 20 "$work/apt.log" >&2; fail "installing git and ca-certificates failed"; }

stage "clone $(git -C "$repo" rev-parse --short HEAD)"
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
  echo "check-fresh-setup: uncommitted changes of $repo are not in the clone"
git -C "$repo" bundle create "$root/root/quillbox.bundle" HEAD 2>/dev/null
inside git clone -q -c advice.detachedHead=false /root/quillbox.bundle /root/quillbox
rm "$root/root/quillbox.bundle"

stage "a private X display"
Xvfb -displayfd 3 -nolisten tcp -nolisten local -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
  sleep 0.1
done
display="$(tr -d '\n' <"$work/display")"
[ -n "$display" ] || fail "Xvfb named no display"
export DISPLAY=":$display"
# Only this display's socket, read-only, and the root's own /proc.
mkdir -p "$root/tmp/.X11-unix"
touch "$root/tmp/.X11-unix/X$display"
mount --bind "/tmp/.X11-unix/X$display" "$root/tmp/.X11-unix/X$display"
mount -o remount,bind,ro "$root/tmp/.X11-unix/X$display"
mount -t proc proc "$root/proc"

stage "./run.sh in the new root"
start=$SECONDS
setsid chroot "$root" /usr/bin/env -i PATH="$bare_path" HOME=/root DISPLAY="$DISPLAY" LANGUAGE=de \
  /bin/bash -c 'cd /root/quillbox && ./run.sh' </dev/null >"$work/run.log" 2>&1 &
current=$!

# Waits up to $2 seconds for a visible window named exactly $1 while ./run.sh runs; its id
# goes to $window.
window=""
await_window() {
  local deadline=$((SECONDS + $2))
  while :; do
    window="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)" || true
    [ -z "$window" ] || return 0
    kill -0 "$current" 2>/dev/null || { tail -n 60 "$work/run.log" >&2; fail "./run.sh ended with no \"$1\" window"; }
    [ $SECONDS -lt "$deadline" ] || { tail -n 60 "$work/run.log" >&2; fail "no \"$1\" window after $2 s"; }
    sleep 1
  done
}
await_window Quillbox "$window_seconds"
window_s=$((SECONDS - start))
stage "main window up after ${window_s}s of ./run.sh"

timeout 20 xdotool windowfocus --sync "$window" key F8 || fail "could not press F8 in the main window"
await_window Kartenansicht 30

build="$root/root/quillbox/build"
languages=($(cat "$root/root/quillbox/po/LINGUAS"))
for lang in "${languages[@]}"; do
  [ -s "$build/locale/$lang/LC_MESSAGES/quillbox.mo" ] || fail "the build has no $lang catalogue"
done
[ -x "$build/quillbox-tags" ] || fail "the build has no quillbox-tags beside the program"
[ -x "$build/quillbox-pictures" ] || fail "the build has no quillbox-pictures beside the program"
for p in libgtest-dev libgmock-dev libbenchmark-dev; do
  ! chroot "$root" dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    fail "./run.sh installed the test package $p"
done
echo "Fresh set-up passed: debootstrap ${debootstrap_s}s, ./run.sh to the main window ${window_s}s," \
  "catalogues ${languages[*]}, German texts (${SECONDS}s in all)."
