#!/usr/bin/env bash
# Reads one document with our reader (bench_docx_read) and with python-docx, each in its own
# process, and prints the time and the peak resident memory of both.
#   bench/docx_read_compare.sh [BUILD_DIR] [FILE]
# Documents of a chosen length come from bench/gen_docx_pages.py (e.g. 10, 100, 1,000, 5,000 pages).
# When it may run on more than one processor, our reader parses the main part's body on a thread
# of its own beside the rest of the read: run it on two cores at least (e.g.
# `taskset -c 12,13 bench/docx_read_compare.sh`), or its figures are those of a one-thread read.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
file="${2:-$root/testdata/docx/bug65649.docx}"
echo "== our reader: $file"
echo "   (it parses the body on a second thread when it may run on more than one processor: $(nproc) here)"
# The whole read alone in its process, so that its peak is its own; then the phases.
QW_DOCX_BENCH_FILE="$file" "$build/bench/bench_docx_read" --benchmark_filter='^ReadLargeDocument$' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
QW_DOCX_BENCH_FILE="$file" "$build/bench/bench_docx_read" --benchmark_filter='^(OpenPackage|ParseBody|ParseStyles)$' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
echo "== python-docx: $file"
/usr/bin/python3 - "$file" <<'PY'
import resource, sys, time
import docx
path = sys.argv[1]
times = []
for _ in range(5):
    t = time.perf_counter()
    d = docx.Document(path)
    times.append(time.perf_counter() - t)
times.sort()
print(f"median {times[2]*1000:.1f} ms, min {times[0]*1000:.1f} ms, "
      f"peak rss {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss/1024:.1f} MB, paragraphs {len(d.paragraphs)}")
PY
