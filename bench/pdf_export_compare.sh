#!/usr/bin/env bash
# Exports one document to PDF with our program's export (bench_pdf, one iteration in its own
# process) and with an office suite's headless conversion, and prints the wall time, the peak
# resident memory and the size of the PDF of both (on a busy machine the processor time is the
# figure to compare). Then, in the same run, the export of the open document inside the program
# (bench_program under xvfb-run: File › Export › PDF through the File view, and a script's
# file.exportPdf) beside the library's layout and export of a document read once (LayOutExport),
# each the median of five. Last, the office suite on a private profile, warmed by one uncounted
# run, three times, each run paired with one of ours, and the pair whose suite run is the median
# given with both wall and processor times. QW_BENCH_PROGRAM names another build's program to
# measure instead (for before/after pairs). The office suite is installed by setup for the peer
# tests; a machine without it skips that part.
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
  # The suite on a profile of its own (never the user's), made and warmed by one run that is not
  # counted; then three runs, each followed by one of ours, so that both meet the same machine.
  office=(soffice "-env:UserInstallation=file://$out/office-profile" --headless --convert-to pdf --outdir "$out" "$file")
  "${office[@]}" > /dev/null 2>&1 || true
  for run in 1 2 3; do
    measure "office-$run" "${office[@]}"
    QW_PDF_BENCH_FILE="$file" measure "ours-$run" "$build/bench/bench_pdf" --benchmark_filter=ReadLayOutExport \
      --benchmark_min_time=0 --benchmark_repetitions=1
  done
  ls -l "$out"/*.pdf | awk '{print "office pdf bytes: " $5}'
  # The medians of the three pairs: wall and processor time (user + system, all threads), and the
  # suite's figure over ours.
  for who in office ours; do
    cat "$out/$who"-[123].time | grep -o '[0-9.]* s wall, [0-9.]* s user + [0-9.]* s system' |
      awk '{print $1, $4 + $8}' | sort -n | sed -n 2p > "$out/$who.median"
  done
  paste "$out/office.median" "$out/ours.median" | awk '{printf "median of 3 warm pairs: office %.2f s wall, %.2f s cpu; ours %.2f s wall, %.2f s cpu; office/ours %.1f× wall, %.1f× cpu\n", $1, $2, $3, $4, $1 / $3, $2 / $4}'
else
  echo "office: soffice is not installed"
fi
