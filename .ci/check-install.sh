#!/usr/bin/env bash
# Checks what `cmake --install` and `cpack -G DEB` make of a configured and built tree:
#  1. install into a DESTDIR under a non-default prefix and check every file there
#     (desktop entry, AppStream metainfo, MIME package, icons, man page), and that
#     the installed program starts on a display and leaves with exit code 0;
#     Then install into a prefix of its own and open two labels with `gio open` on a
#     private session bus: the bus starts the program, the second label goes to it;
#  2. build the Debian package and check its name, fields, files, dependencies and lintian;
#  3. as root, with the package not already installed: install it with apt-get, check the
#     installed files, purge it and check nothing is left.
#     QB_CHECK_APT=0 skips this step.
# Usage: .ci/check-install.sh BUILD_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d /tmp/qb-install-check-XXXXXX)"
trap 'rm -rf "$work"' EXIT

fail() { echo "check-install: $*" >&2; exit 1; }
stage() { echo "== $* (at ${SECONDS}s)"; }
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
app_id=example.corvantis.Quillbox
icon_sizes=(16 24 32 48 64 128 256)
label_icon=application-x-quillbox-label
languages=($(cat "$(dirname "$0")/../po/LINGUAS"))

# Every installed file, relative to the prefix.
expected_files() {
  echo bin/quillbox
  echo libexec/quillbox/quillbox-tags
  echo libexec/quillbox/quillbox-pictures
  echo "share/applications/$app_id.desktop"
  echo "share/metainfo/$app_id.metainfo.xml"
  echo share/mime/packages/quillbox.xml
  for s in "${icon_sizes[@]}"; do
    echo "share/icons/hicolor/${s}x${s}/apps/quillbox.png"
    echo "share/icons/hicolor/${s}x${s}/mimetypes/$label_icon.png"
  done
  echo share/icons/hicolor/scalable/apps/quillbox.svg
  echo "share/icons/hicolor/scalable/mimetypes/$label_icon.svg"
  echo "share/dbus-1/services/$app_id.service"
  echo share/man/man1/quillbox.1.gz
  echo share/doc/quillbox/copyright
  echo share/doc/quillbox/changelog.gz
  for l in "${languages[@]}"; do
    echo "share/locale/$l/LC_MESSAGES/quillbox.mo"
  done
}

# Checks the data files of an installed tree at $1 (a prefix).
check_tree() {
  local root="$1"
  while read -r f; do
    [ -f "$root/$f" ] || fail "missing $root/$f"
  done < <(expected_files)

  # The tag reader answers a path it cannot open with a refusal record.
  [ "$(printf '/nonexistent.mp3\0' | "$root/libexec/quillbox/quillbox-tags" | od -An -c | tr -d ' ')" = 'S\tm\n' ] ||
    fail "$root/libexec/quillbox/quillbox-tags does not answer"
  # So does the picture reader, and it decodes a picture, held at the size asked for.
  [ "$(printf 'path=/nonexistent.png\0target=10x10\0\0' | "$root/libexec/quillbox/quillbox-pictures" | od -An -c | tr -d ' ')" = 'F\to\n' ] ||
    fail "$root/libexec/quillbox/quillbox-pictures does not answer"
  printf 'P6\n40 20\n255\n' >"$work/picture.ppm"
  head -c 2400 /dev/zero >>"$work/picture.ppm"
  [ "$(printf 'path=%s\0target=20x10\0\0' "$work/picture.ppm" | "$root/libexec/quillbox/quillbox-pictures" | head -n 1 | od -An -c | tr -d ' ')" = 'P\t20\t10\t0\t-\n' ] ||
    fail "$root/libexec/quillbox/quillbox-pictures does not decode a picture"

  desktop-file-validate "$root/share/applications/$app_id.desktop"
  grep -q '^Exec=quillbox$' "$root/share/applications/$app_id.desktop" ||
    fail "the desktop entry must start the program without file arguments"
  # Files reach the program over the session bus, which starts it by its service file.
  grep -qx 'MimeType=application/x-quillbox-label;' "$root/share/applications/$app_id.desktop" ||
    fail "the desktop entry does not open labels"
  grep -qx 'DBusActivatable=true' "$root/share/applications/$app_id.desktop" ||
    fail "the desktop entry is not D-Bus activatable"
  grep -qx "Name=$app_id" "$root/share/dbus-1/services/$app_id.service" ||
    fail "the D-Bus service has another name"

  appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml"
  grep -q "<release version=\"$version\"" "$root/share/metainfo/$app_id.metainfo.xml" ||
    fail "metainfo lacks the release $version"

  # The MIME package: well-formed, and the MIME database built from it maps *.lbl to
  # the label type with its name and icon.
  xmllint --noout "$root/share/mime/packages/quillbox.xml"
  mkdir -p "$work/mime/packages"
  cp "$root/share/mime/packages/quillbox.xml" "$work/mime/packages/"
  update-mime-database "$work/mime" >/dev/null 2>&1 || fail "update-mime-database rejects the MIME package"
  grep -q ':application/x-quillbox-label:\*\.lbl$' "$work/mime/globs2" || fail "*.lbl is not a label in globs2"
  grep -qx "application/x-quillbox-label:$label_icon" "$work/mime/icons" || fail "the label type has no icon"
  grep -qx 'application/x-quillbox-label:x-office-document' "$work/mime/generic-icons" ||
    fail "the label type has no generic icon"
  grep -q '<comment>Quillbox cassette label</comment>' "$work/mime/application/x-quillbox-label.xml" ||
    fail "the label type has no name"
  # Every language of the catalogues speaks in the desktop entry, the MIME type and the
  # metainfo too.
  for l in "${languages[@]}"; do
    grep -q "^Comment\[$l\]=" "$root/share/applications/$app_id.desktop" || fail "the desktop entry has no $l comment"
    grep -q "<comment xml:lang=\"$l\">" "$work/mime/application/x-quillbox-label.xml" ||
      fail "the label type has no $l name"
    grep -q "<summary xml:lang=\"$l\">" "$root/share/metainfo/$app_id.metainfo.xml" || fail "the metainfo has no $l summary"
  done
  rm -rf "$work/mime"

  # Both icons at every size, rendered from their SVG and sharp at 16 px; the MIME
  # package and the desktop entry name icons that are installed.
  "$here/check-icons.py" "$root" || fail "the installed icons are wrong"

  # The man page renders without groff warnings and names the settings file.
  local page warnings
  page="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$root/share/man/man1/quillbox.1.gz")"
  grep -q '~/.Cassette' <<<"$page" || fail "man page lacks ~/.Cassette"
  grep -q "Quillbox $version" <<<"$page" || fail "man page lacks the version $version"
  for word in ENVIRONMENT LANGUAGE https_proxy CURL_CA_BUNDLE XDG_STATE_HOME "Export as PDF" "Print Sheet" \
    "Recover Labels" "Import Track List"; do
    tr -s ' \n' '  ' <<<"$page" | grep -q "$word" || fail "man page lacks $word"
  done
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/share/man/man1/quillbox.1.gz" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man page warnings: $warnings"
}

# Starts the program at $1 under a fresh display with a private home, waits for its
# main window, closes it as the window manager's close button does, and expects exit
# code 0 and the recent-file list written on the way out.
check_starts() {
  local program="$1" home="$work/home"
  mkdir -p "$home"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    QB_PROGRAM="$program" timeout 90 "$here/with-display.sh" bash -c '
      "$QB_PROGRAM" >"$HOME/out.log" 2>&1 &
      pid=$!
      for _ in $(seq 1 300); do
        wmctrl -l 2>/dev/null | grep -q " Quillbox$" && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
      done
      wmctrl -l | grep -q " Quillbox$" || { echo "no Quillbox window"; cat "$HOME/out.log"; exit 1; }
      wmctrl -F -c Quillbox
      code=0
      wait $pid || code=$?
      [ $code -eq 0 ] || { echo "exit code $code"; cat "$HOME/out.log"; }
      exit $code'
  grep -q '^\[history\]' "$home/.Cassette" || fail "no recent-file list written at exit"
  rm -rf "$home"
}

# Installs into a real prefix (the D-Bus service file names the program there), then on
# a private session bus that finds the prefix through XDG_DATA_DIRS: `gio open a.lbl`
# has the bus start Quillbox with a.lbl open, `gio open b.lbl` gives b.lbl to that same
# program as a second tab. Both end up in its recent files, written when it leaves.
check_activation() {
  local prefix="$work/prefix" home="$work/home-activation"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  local service="$prefix/share/dbus-1/services/$app_id.service"
  grep -qx "Exec=$prefix/bin/quillbox" "$service" || fail "the D-Bus service does not start $prefix/bin/quillbox"
  update-mime-database "$prefix/share/mime" >/dev/null 2>&1
  update-desktop-database "$prefix/share/applications"
  mkdir -p "$home/tapes"
  for name in a b; do
    printf '<?xml version="1.0" encoding="utf-8"?>\n<label><title><left>Side %s</left></title></label>\n' "$name" \
      >"$home/tapes/$name.lbl"
  done
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state" \
    XDG_DATA_DIRS="$prefix/share:/usr/local/share:/usr/share" PATH="$prefix/bin:$PATH" QB_PREFIX="$prefix" \
    timeout 120 "$here/with-display.sh" dbus-run-session -- bash -c '
      set -u
      owner() { gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
                  --method org.freedesktop.DBus.GetConnectionUnixProcessID '"$app_id"' 2>/dev/null |
                sed -n "s/^(uint32 \([0-9]*\),)$/\1/p"; }
      title() { wmctrl -l 2>/dev/null | grep -o "Quillbox - \[.*\]$" || true; }
      wait_title() {
        for _ in $(seq 1 300); do [ "$(title)" = "$1" ] && return 0; sleep 0.1; done
        echo "no window titled \"$1\" (have: $(wmctrl -l 2>/dev/null))"; return 1
      }
      cd "$HOME/tapes"
      gio mime application/x-quillbox-label | head -1 | grep -q ": '"$app_id"'\.desktop$" ||
        { echo "the label type does not open with Quillbox"; gio mime application/x-quillbox-label; exit 1; }
      gio open a.lbl || exit 1
      wait_title "Quillbox - [a.lbl]" || exit 1
      first="$(owner)"
      [ -n "$first" ] && [ "$(readlink "/proc/$first/exe")" = "$QB_PREFIX/bin/quillbox" ] ||
        { echo "the bus name is not held by the installed program"; exit 1; }
      gio open b.lbl || exit 1
      wait_title "Quillbox - [b.lbl]" || exit 1
      [ "$(owner)" = "$first" ] || { echo "b.lbl went to another program"; exit 1; }
      [ "$(wmctrl -l | grep -c " Quillbox")" -eq 1 ] || { echo "more than one main window:"; wmctrl -l; exit 1; }
      wmctrl -F -c "Quillbox - [b.lbl]"
      for _ in $(seq 1 300); do kill -0 "$first" 2>/dev/null || exit 0; sleep 0.1; done
      echo "Quillbox did not leave"; exit 1' || fail "D-Bus activation failed"
  grep -qx "file1=$home/tapes/b.lbl" "$home/.Cassette" && grep -qx "file2=$home/tapes/a.lbl" "$home/.Cassette" ||
    fail "the two labels were not opened by one program: $(cat "$home/.Cassette")"
  rm -rf "$home" "$prefix"
}

stage "install into a DESTDIR"
prefix=/opt/quillbox-check
DESTDIR="$work/root" cmake --install "$build" --prefix "$prefix" >/dev/null
check_tree "$work/root$prefix"
unexpected="$(cd "$work/root$prefix" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(expected_files | sort))"
[ -z "$unexpected" ] || fail "unexpected installed files: $unexpected"
stage "start the installed program"
check_starts "$work/root$prefix/bin/quillbox"

stage "open labels from the file manager (D-Bus activation)"
check_activation

stage "Debian package"
arch="$(dpkg --print-architecture)"
deb="$build/quillbox_${version}_${arch}.deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || fail "cpack made no $deb"
[ "$(dpkg-deb -f "$deb" Package)" = quillbox ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "wrong package version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "wrong architecture"
depends="$(dpkg-deb -f "$deb" Depends)"
grep -q 'libwxgtk3\.2' <<<"$depends" || fail "Depends lacks the wxWidgets GTK library: $depends"
grep -q 'fonts-liberation' <<<"$depends" || fail "Depends lacks fonts-liberation: $depends"
grep -q 'libcurl4' <<<"$depends" || fail "Depends lacks libcurl (the update check): $depends"
diff <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort) <(expected_files | sort) ||
  fail "the package's file list differs"
# Built with Debian's hardening: relocations bound at start, fortified functions.
mkdir -p "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
grep -q 'BIND_NOW' <<<"$(readelf -d "$work/deb/usr/bin/quillbox")" || fail "the program is not linked with -z now"
grep -q '_chk@' <<<"$(nm -D "$work/deb/usr/bin/quillbox")" || fail "the program uses no fortified functions"
rm -rf "$work/deb"
stage "lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

if [ "${QB_CHECK_APT:-1}" != 0 ] && [ "$(id -u)" -eq 0 ] && ! dpkg -s quillbox >/dev/null 2>&1; then
  stage "install and purge the package"
  cp "$deb" "$work/"
  DEBIAN_FRONTEND=noninteractive apt-get install -o DPkg::Lock::Timeout=300 -y -qq --no-install-recommends "$work/$(basename "$deb")" >/dev/null
  check_tree /usr
  check_starts /usr/bin/quillbox
  grep -q ':application/x-quillbox-label:\*\.lbl$' /usr/share/mime/globs2 || fail "the system MIME database lacks *.lbl"
  DEBIAN_FRONTEND=noninteractive apt-get remove -o DPkg::Lock::Timeout=300 --purge -y -qq quillbox >/dev/null
  ! dpkg -s quillbox >/dev/null 2>&1 || fail "quillbox still known to dpkg after the purge"
  while read -r f; do
    [ ! -e "/usr/$f" ] || fail "/usr/$f left behind"
  done < <(expected_files)
  [ ! -e /usr/share/doc/quillbox ] || fail "/usr/share/doc/quillbox left behind"
  ! grep -q 'x-quillbox-label' /usr/share/mime/globs2 || fail "the MIME database still knows the label type"
fi
echo "Install checks passed (${SECONDS}s)."
