#!/usr/bin/env bash
# Saves a document as RTF and as OpenDocument text with our writers (bench_formats_convert) and
# has an office suite lay out the document and both files: prints, page by page, the text of
# each PDF (pdftotext, blank lines left out), and says whether the pages of our files show what
# the pages of the document show. The office suite is yours to install (libreoffice-writer-nogui);
# it is never part of setup or CI.
# The default files: Headers.docx (sections, headers and footers of every kind) and
# PageFields.docx (three pages whose footer reads "Page N of 3" from its page fields) and
# PageFormsOffice.docx (page fields with number forms of their own, "Page iii of C", two side by
# side, one that is a link's text) and ChapterDateOffice.docx (a header with the name of the
# page's chapter and a fixed date; the office suite shows the chapter field's last text for the
# DOCX and RTF files and fills it in page by page for OpenDocument: there each page's header
# names the heading on it) and SectionStarts.docx (sections that start on an odd page, an even
# page and in the next column, with the page number in the footer: the office suite lays out
# the DOCX file's next-column start as a new page, so our files are checked for what the starts
# give: in RTF "Two" on page 3 and "Three" on page 4; OpenDocument page layouts are written for
# every page and its sections start on a page of their own, so there "Two" is on page 2, "Three"
# on page 3, and the next column's "Five" on the page after "Four", as the office suite lays out
# the DOCX file)
# and HeaderChanges.docx (a header with a tracked insertion and deletion, which the office suite
# shows with the deleted text: a header written as if accepted loses "gone").
#   bench/sections_peer_check.sh [BUILD_DIR] [FILE.docx...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target bench_formats_convert >&2  # benchmarks are not in the default build
if [ $# -ge 2 ]; then
  files=("${@:2}")
else
  files=("$root/testdata/docx/Headers.docx" "$root/testdata/docx/PageFields.docx"
         "$root/testdata/docx/PageFormsOffice.docx" "$root/testdata/docx/ChapterDateOffice.docx"
         "$root/testdata/docx/SectionStarts.docx" "$root/testdata/docx/HeaderChanges.docx")
fi
if ! command -v soffice > /dev/null; then
  echo "soffice is not installed: nothing to compare with" >&2
  exit 2
fi
status=0
for file in "${files[@]}"; do
  out="$(mktemp -d)"
  name="$(basename "${file%.*}")"
  mkdir -p "$out/docx" "$out/rtf" "$out/odt"
  cp "$file" "$out/docx/"
  "$build/bench/bench_formats_convert" "$out/rtf" rtf "$file"
  "$build/bench/bench_formats_convert" "$out/odt" odt "$file"
  pages_of() {  # PDF → one line per page: its text on one line
    local pdf="$1" n
    n="$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')"
    for ((i = 1; i <= n; i++)); do
      printf '%d: %s\n' "$i" "$(pdftotext -f "$i" -l "$i" -layout "$pdf" - | grep -v '^\s*$' | sed 's/^ *//; s/  */ /g' | paste -sd '|')"
    done
  }
  reads_like() {  # WHAT PATTERN...: whether a page of $kind matches each pattern (grep)
    local what="$1" pattern ok=yes
    for pattern in "${@:2}"; do
      if ! grep -q "$pattern" "$out/$kind.pages"; then
        echo "-- $kind: no page reads like \"$pattern\""
        ok=no
        status=1
      fi
    done
    if [ "$ok" = yes ]; then echo "-- $kind: $what"; fi
  }
  echo "==== $name"
  for kind in docx rtf odt; do
    (cd "$out/$kind" && soffice -env:UserInstallation="file://$out/profile" --headless --convert-to pdf ./*."$kind" > /dev/null 2>&1)
    pages_of "$out/$kind/$name.pdf" > "$out/$kind.pages"
    echo "== $kind: $(wc -l < "$out/$kind.pages") pages"
    cat "$out/$kind.pages"
    if [ "$name" = ChapterDateOffice ] && [ "$kind" = odt ]; then
      reads_like "each page's header names the chapter on it" \
        "^1: Chapter: Alpha dated 05 March 2024|Alpha|" "^2: Chapter: Beta dated 05 March 2024|Beta|"
    elif [ "$name" = SectionStarts ] && [ "$kind" = rtf ]; then
      reads_like "the sections start on the pages they start on" "^2: Two|Page 3$" "^3: Three|Page 4$"
    elif [ "$name" = SectionStarts ] && [ "$kind" = odt ]; then
      reads_like "the sections start on next pages" \
        "^2: Two|Page 2$" "^3: Three|Page 3$" "^4: Four, first column|Page 4$" "^5: Five, next column|Page 5$"
    elif [ "$kind" != docx ]; then
      if diff -q "$out/docx.pages" "$out/$kind.pages" > /dev/null; then
        echo "-- $kind: every page shows what the document's page shows"
      else
        echo "-- $kind: pages differ from the document's:"
        diff "$out/docx.pages" "$out/$kind.pages" || true
        status=1
      fi
      if [ "$name" = PageFields ]; then  # each page's footer gives its own number
        for i in 1 2 3; do
          if ! grep -q "^$i: .*Page $i of 3" "$out/$kind.pages"; then
            echo "-- $kind: page $i does not read \"Page $i of 3\""
            status=1
          fi
        done
      fi
    fi
  done
  rm -rf "$out"
done
exit $status
