#!/usr/bin/env bash
# Exports one document to PDF with our program's export (bench_pdf, one iteration in its own
# process) and with an office suite's headless conversion, and prints the wall time, the peak
# resident memory and the size of the PDF of both (on a busy machine the processor time is the
# figure to compare). The office suite is yours to install
# (libreoffice-writer-nogui); it is never part of setup or CI.
#   bench/pdf_export_compare.sh [BUILD_DIR] [FILE]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
file="${2:-$root/testdata/docx/bug65649.docx}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
measure() {  # label, command…
  local label="$1"; shift
  /usr/bin/time -f "$label: %e s wall, %U s user + %S s system, %M KiB peak" "$@" > "$out/$label.log" 2> "$out/$label.time" || true
  tail -n 1 "$out/$label.time"
}
echo "== $file"
# Each stage in a process of its own: what layout and export add to reading.
for stage in Read ReadLayOut; do
  QW_PDF_BENCH_FILE="$file" measure "$stage" "$build/bench/bench_pdf" --benchmark_filter="^$stage\$" --benchmark_min_time=0 \
    --benchmark_repetitions=1
done
QW_PDF_BENCH_FILE="$file" measure ours "$build/bench/bench_pdf" --benchmark_filter=ReadLayOutExport --benchmark_min_time=0 --benchmark_repetitions=1 \
  --benchmark_counters_tabular=true
grep -o 'pdf_bytes=[^ ]*\|ReadLayOutExport *[0-9.]* ms' "$out/ours.log" | head -2 || true
grep 'ReadLayOutExport' "$out/ours.log" | head -1 || true
if command -v soffice > /dev/null; then
  measure office soffice --headless --convert-to pdf --outdir "$out" "$file"
  ls -l "$out"/*.pdf | awk '{print "office pdf bytes: " $5}'
else
  echo "office: soffice is not installed"
fi
