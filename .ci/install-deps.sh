#!/usr/bin/env bash
# Installs, with apt-get, whatever is missing of the packages Quillbox needs.
#   .ci/install-deps.sh           what building and running the program needs (./run.sh)
#   .ci/install-deps.sh --tests   that and the test tools, and the German locale of the
#                                 save tests (./test.sh and so CI)
# One package per line, in the list it belongs to.
set -euo pipefail

# Building and running the program.
packages=(
  build-essential
  cmake
  pkg-config
  libwxgtk3.2-dev
  libgtk-3-dev
  libtinyxml2-dev
  libjpeg62-turbo-dev
  libtag1-dev
  libcups2-dev
  libqpdf-dev             # the print-shop PDF's trim and bleed boxes
  libcurl4-openssl-dev    # the update check and the album look-up
  nlohmann-json3-dev      # reads the album look-up's answers
  librsvg2-bin            # renders the icons from their SVG at build time
  gettext                 # compiles the message catalogues
  appstream               # how to translate the metainfo (its ITS rules)
  shared-mime-info        # how to translate the MIME type's comment (its ITS rules)
  fonts-liberation        # the label's default faces
  fonts-noto-cjk          # the Japanese texts
  wx3.2-i18n              # the framework's own texts in every language (its wxstd catalogue)
)

# The tests, benchmarks, fuzzing and the install and package checks.
test_packages=(
  python3
  ghostscript             # the print-shop export's CMYK step
  libssl-dev              # the update tests make certificates and serve TLS
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libturbojpeg0-dev       # the decoder benchmark
  sox
  libsox-fmt-all
  clang
  libclang-rt-14-dev
  xvfb
  xauth
  openbox
  dbus                    # the accessibility test reads the tree over D-Bus (AT-SPI)
  libglib2.0-bin          # gio and gdbus: labels opened over the session bus as the desktop does
  at-spi2-core
  gir1.2-atspi-2.0
  python3-gi
  wmctrl
  libxtst-dev
  poppler-utils
  cups
  cups-bsd
  printer-driver-cups-pdf
  desktop-file-utils
  libxml2-utils
  man-db
  dpkg-dev
  lintian
  locales
  debootstrap             # the fresh-machine check of ./run.sh (.ci/check-fresh-setup.sh)
  xdotool                 # finds the program's windows from outside that root
)

tests=0
case "${1:-}" in
  "") ;;
  --tests) tests=1 ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
[ $tests -eq 0 ] || packages+=("${test_packages[@]}")

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
# Root-only systems (a minimal Debian set up without a user) have no sudo.
need_root() {
  [ -z "$SUDO" ] || command -v sudo >/dev/null ||
    { echo "install-deps: $1 needs root: run this as root, or install sudo" >&2; exit 1; }
}
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  need_root "installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The save tests run once under a German locale.
if [ $tests -eq 1 ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  need_root "generating the de_DE.UTF-8 locale"
  $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
