#!/usr/bin/env bash
# Checks the message catalogues of po/:
#  - po/quillbox.pot holds exactly the texts the sources mark for translation today,
#  - each language of po/LINGUAS compiles with msgfmt --check (the same format specifiers as
#    the English text, a valid header), every text translated and none fuzzy,
#  - and translates every text of the template (msgcmp).
set -euo pipefail
cd "$(dirname "$0")/.."
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
status=0

po/update-pot.sh "$tmp/fresh.pot"
msgids() { msgcat --no-wrap --sort-output "$1" | grep -E '^msgid(_plural)? ' ; }
if ! diff <(msgids po/quillbox.pot) <(msgids "$tmp/fresh.pot") >"$tmp/diff"; then
  echo "check-translations: po/quillbox.pot is not current (run po/update-pot.sh):" >&2
  cat "$tmp/diff" >&2
  status=1
fi

for lang in $(cat po/LINGUAS); do
  po="po/$lang.po"
  if ! stats="$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$po" 2>&1)"; then
    echo "check-translations: $po: $stats" >&2
    status=1
    continue
  fi
  echo "$po: $stats"
  if grep -qE 'fuzzy|untranslated|warning' <<<"$stats"; then
    echo "check-translations: $po is not complete" >&2
    status=1
  fi
  if ! msgcmp "$po" "$tmp/fresh.pot" 2>"$tmp/cmp"; then
    echo "check-translations: $po lacks texts of the sources:" >&2
    cat "$tmp/cmp" >&2
    status=1
  fi
done
exit $status
