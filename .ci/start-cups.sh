#!/usr/bin/env bash
# Starts the CUPS scheduler (unless it runs) and sets up the "Margins" queue the print
# tests use: a cups-pdf printer whose A4 printable area leaves 18 pt left and right and
# 36 pt top and bottom, like a real printer's. Its PDFs land in $QB_CUPS_PDF_DIR,
# whoever prints. Safe to run again. Needs root.
set -euo pipefail
queue=Margins
out_dir=/var/spool/cups-pdf/$queue
ppd_src=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
ppd=/etc/cups/ppd-templates/$queue.ppd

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

$SUDO mkdir -p "$(dirname "$ppd")" "$out_dir"
# Not sticky: the tests print under a user name of their own (anonymous to cups-pdf, so
# its PDFs belong to nobody), and whoever runs them takes their PDFs away.
$SUDO chmod 0777 "$out_dir"
sed 's|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: "18 36 577 806"|' "$ppd_src" | $SUDO tee "$ppd.new" >/dev/null
grep -q '^\*ImageableArea A4/A4: "18 36 577 806"' "$ppd.new" || { echo "start-cups: no A4 area in $ppd_src" >&2; exit 1; }
$SUDO mv "$ppd.new" "$ppd"

# cups-pdf reads cups-pdf-<queue>.conf for a URI cups-pdf:/<queue>: one fixed folder for
# every user, instead of ~/PDF from the password database.
printf 'Out %s\nAnonDirName %s\nGrp lpadmin\n' "$out_dir" "$out_dir" | $SUDO tee /etc/cups/cups-pdf-$queue.conf >/dev/null

$SUDO lpadmin -p "$queue" -v "cups-pdf:/$queue" -E -P "$ppd"
$SUDO cupsenable "$queue"
$SUDO cupsaccept "$queue"
echo "start-cups: queue $queue ready, PDFs in $out_dir"
