#!/usr/bin/env bash
# Counts the instructions one read of a document takes (valgrind's callgrind, counting inside the
# reader's entry and inside the body's parse on its own thread), a figure that stays put on a
# loaded machine where times do not. Both are counted because the share of the parse each thread
# takes varies from run to run: under valgrind the two threads take turns on one processor, and
# the parse comes back to the reader's thread after a number of batches that varies.
#   bench/docx_read_instructions.sh [BUILD_DIR] [FILE] [OUT]
# The bench reads the document once (ReadOnce, its one iteration): the figure printed is that
# read's. OUT keeps the profile for callgrind_annotate.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target bench_docx_read >&2  # benchmarks are not in the default build
file="${2:-$root/testdata/docx/bug65649.docx}"
out="${3:-$(mktemp /tmp/docx_read.callgrind.XXXXXX)}"
QW_DOCX_BENCH_FILE="$file" valgrind --tool=callgrind --callgrind-out-file="$out" \
    "--toggle-collect=quirewell::docx::read::read(*" \
    "--toggle-collect=quirewell::xml::BlockStream::State::run(*" \
    "$build/bench/bench_docx_read" --benchmark_filter='^ReadOnce' \
    >/dev/null 2>&1
total=$(callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
echo "$file: $total instructions a read (profile: $out)"
