#!/usr/bin/env bash
# Exports one document to PDF with our program's export (bench_pdf, one iteration in its own
# process) and with an office suite's headless conversion, and prints the wall time, the peak
# resident memory and the size of the PDF of both (on a busy machine the processor time is the
# figure to compare). Then, in the same run, the export of the open document inside the program
# (bench_program under xvfb-run: File › Export › PDF through the File view, and a script's
# file.exportPdf) beside the library's layout and export of a document read once (LayOutExport),
# each the median of five. QW_BENCH_PROGRAM names another build's program to measure instead
# (for before/after pairs). The office suite is yours to install
# (libreoffice-writer-nogui); it is never part of setup or CI.
#   bench/pdf_export_compare.sh [BUILD_DIR] [FILE]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target bench_pdf >&2  # benchmarks are not in the default build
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
QW_PDF_BENCH_FILE="$file" "$build/bench/bench_pdf" --benchmark_filter='^LayOutExport' --benchmark_min_time=0 \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2> /dev/null | grep '_median' || true
if command -v xvfb-run > /dev/null; then
  QW_PDF_BENCH_FILE="$file" xvfb-run -a -s "-screen 0 1920x1200x24" "$build/bench/bench_program" \
    --benchmark_filter='ExportPdf' 2> /dev/null | grep '^BM_' || true
else
  echo "program: xvfb-run is not installed"
fi
if command -v soffice > /dev/null; then
  measure office soffice --headless --convert-to pdf --outdir "$out" "$file"
  ls -l "$out"/*.pdf | awk '{print "office pdf bytes: " $5}'
else
  echo "office: soffice is not installed"
fi
