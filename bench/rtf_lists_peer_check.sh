#!/usr/bin/env bash
# Saves RTF files with lists as RTF with our writer (bench_formats_convert) and has an office
# suite write the text of both, the original and ours: says whether every line, list labels and
# bullets included, reads the same. The office suite is yours to install (libreoffice-writer-nogui);
# it is never part of setup or CI.
# The default files: testRTFListDesktop.rtf (a numbered list, a bulleted one, and a nested list
# whose decimal second level counts on across a bulleted list between its items) and
# testRTFVarious.rtf (a list whose labels are "1)", "2)", "3)"), and test_various.docx (the same
# lists as a word processor's DOCX file: its bullets are Symbol's, written with their font).
#   bench/rtf_lists_peer_check.sh [BUILD_DIR] [FILE.rtf|FILE.docx...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target bench_formats_convert >&2  # benchmarks are not in the default build
if [ $# -ge 2 ]; then
  files=("${@:2}")
else
  files=("$root/testdata/rtf/testRTFListDesktop.rtf" "$root/testdata/rtf/testRTFVarious.rtf"
         "$root/testdata/docx/test_various.docx")
fi
if ! command -v soffice > /dev/null; then
  echo "soffice is not installed: nothing to compare with" >&2
  exit 2
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/theirs" "$out/ours"
cp "${files[@]}" "$out/theirs/"
"$build/bench/bench_formats_convert" "$out/ours" rtf "${files[@]}"
for kind in theirs ours; do
  (cd "$out/$kind" && soffice -env:UserInstallation="file://$out/profile" --headless --convert-to txt:Text ./* \
    > /dev/null 2>&1)
done
status=0
for file in "${files[@]}"; do
  name="$(basename "${file%.*}")"
  if diff <(grep -v '^\s*$' "$out/theirs/$name.txt") <(grep -v '^\s*$' "$out/ours/$name.txt"); then
    echo "== $name: our RTF reads line for line as the file does"
  else
    echo "== $name: our RTF reads differently (above: < the file, > ours)"
    status=1
  fi
done
exit $status
