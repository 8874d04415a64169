#!/usr/bin/env bash
# Starts the CUPS scheduler (unless it runs) and sets up the queues the print tests use,
# cups-pdf printers with the printable areas of real printers:
#   "Margins": A4 leaves 18 pt left and right, 36 pt top and bottom;
#   "Narrow":  A4 from 12 pt across and 24 pt down, US Letter from 14 pt across and
#              20 pt down (a common laser printer; narrower than GTK's own page setup).
# Their PDFs land in /var/spool/cups-pdf/<queue>, whoever prints. Safe to run again.
# Needs root.
set -euo pipefail
ppd_src=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

running() { LC_ALL=C lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; }
if ! running; then
  $SUDO mkdir -p /run/cups
  $SUDO cupsd
  for _ in $(seq 50); do
    running && break
    sleep 0.1
  done
  running || { echo "start-cups: cupsd did not come up" >&2; exit 1; }
fi

# make_queue NAME A4_AREA [LETTER_AREA]: areas as the PPD writes them, "left bottom right top"
# in points from the paper's bottom-left corner.
make_queue() {
  local queue=$1 a4=$2 letter=${3:-}
  local out_dir=/var/spool/cups-pdf/$queue
  local ppd=/etc/cups/ppd-templates/$queue.ppd
  $SUDO mkdir -p "$(dirname "$ppd")" "$out_dir"
  # Not sticky: the tests print under a user name of their own (anonymous to cups-pdf, so
  # its PDFs belong to nobody), and whoever runs them takes their PDFs away.
  $SUDO chmod 0777 "$out_dir"
  local edit="s|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: \"$a4\"|"
  [ -z "$letter" ] || edit="$edit;s|^\*ImageableArea Letter/US Letter: .*|*ImageableArea Letter/US Letter: \"$letter\"|"
  sed "$edit" "$ppd_src" | $SUDO tee "$ppd.new" >/dev/null
  grep -q "^\*ImageableArea A4/A4: \"$a4\"" "$ppd.new" || { echo "start-cups: no A4 area in $ppd_src" >&2; exit 1; }
  if [ -n "$letter" ]; then
    grep -q "^\*ImageableArea Letter/US Letter: \"$letter\"" "$ppd.new" ||
      { echo "start-cups: no Letter area in $ppd_src" >&2; exit 1; }
  fi
  $SUDO mv "$ppd.new" "$ppd"

  # cups-pdf reads cups-pdf-<queue>.conf for a URI cups-pdf:/<queue>: one fixed folder for
  # every user, instead of ~/PDF from the password database.
  printf 'Out %s\nAnonDirName %s\nGrp lpadmin\n' "$out_dir" "$out_dir" | $SUDO tee /etc/cups/cups-pdf-$queue.conf >/dev/null

  $SUDO lpadmin -p "$queue" -v "cups-pdf:/$queue" -E -P "$ppd"
  $SUDO cupsenable "$queue"
  $SUDO cupsaccept "$queue"
  echo "start-cups: queue $queue ready, PDFs in $out_dir"
}

make_queue Margins "18 36 577 806"
make_queue Narrow "12 24 583 818" "14 20 598 772"
