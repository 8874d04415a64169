#!/usr/bin/env bash
# Extracts the translatable texts into po/quillbox.pot and merges them into each language's
# .po file (new texts arrive untranslated, for a translator to fill in).
#   po/update-pot.sh            update po/quillbox.pot and po/*.po
#   po/update-pot.sh OUT.pot    only write the template to OUT.pot (the test stage compares it)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
out="${1:-po/quillbox.pot}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Program texts: _() translates at once, wxTRANSLATE marks a text a table translates later.
git ls-files -- 'version/*.cpp' 'version/*.h' 'resources/*.cpp' 'resources/*.h' 'label/*.cpp' 'label/*.h' \
  'pictures/*.cpp' 'pictures/*.h' 'tracks/*.cpp' 'tracks/*.h' 'update/*.cpp' 'update/*.h' 'print/*.cpp' \
  'print/*.h' 'editor/*.cpp' 'editor/*.h' 'app/*.cpp' 'app/*.h' 'lookup/*.cpp' 'lookup/*.h' 'recovery/*.cpp' 'recovery/*.h' | sort >"$tmp/files"
xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=_ --keyword=wxTRANSLATE \
  --keyword=wxPLURAL:1,2 --flag=_:1:pass-c-format --flag=wxTRANSLATE:1:pass-c-format \
  --flag=Format:1:c-format --flag=Printf:1:c-format \
  --add-comments=TRANSLATORS: --sort-by-file --add-location=file --no-wrap --package-name=quillbox \
  --msgid-bugs-address=support@corvantis.example \
  --files-from="$tmp/files" -o "$tmp/program.pot"
# The desktop entry, the MIME type's comment and the AppStream metainfo.
xgettext --from-code=UTF-8 --language=Desktop --keyword= --keyword=Name --keyword=GenericName \
  --keyword=Comment --keyword=Keywords --add-location=file --no-wrap -o "$tmp/desktop.pot" \
  resources/desktop/example.corvantis.Quillbox.desktop
xgettext --from-code=UTF-8 --its=/usr/share/gettext/its/shared-mime-info.its --add-location=file --no-wrap -o "$tmp/mime.pot" \
  resources/desktop/quillbox-mime.xml
xgettext --from-code=UTF-8 --its=/usr/share/gettext/its/metainfo.its --add-location=file --no-wrap -o "$tmp/metainfo.pot" \
  resources/desktop/example.corvantis.Quillbox.metainfo.xml.in
msgcat --use-first --no-wrap --add-location=file --sort-by-file "$tmp/program.pot" "$tmp/desktop.pot" "$tmp/mime.pot" \
  "$tmp/metainfo.pot" | sed '/^"POT-Creation-Date: /d' >"$out"

if [ $# -eq 0 ]; then
  for lang in $(cat po/LINGUAS); do
    if [ -f "po/$lang.po" ]; then
      msgmerge --quiet --no-fuzzy-matching --update --backup=none --no-wrap --add-location=file --sort-by-file "po/$lang.po" "$out"
      msgattrib --no-obsolete --no-wrap --add-location=file --sort-by-file -o "po/$lang.po" "po/$lang.po"
    else
      msginit --no-translator --no-wrap --locale="$lang.UTF-8" -i "$out" -o "po/$lang.po"
    fi
  done
fi
