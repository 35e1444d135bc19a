#!/usr/bin/env bash
# The program beside the office suite's headless process, each figure with the other's and their
# ratio: the resident memory idle with a blank document (bench_program's IdleResidentMemory, with
# its parts; the suite's `soffice --headless` started on a private profile and left alone until its
# resident memory stays put), and a document (FILE, bug65649 by default; bench/gen_docx_pages.py
# makes long ones) turned into a PDF from start to quit (StartOpenExportQuit, the median of five;
# the suite's `--convert-to pdf` on the same profile, warmed by one run that is not counted, the
# median of three), its wall time and the most either held resident. QW_BENCH_PROGRAM names
# another build's program to measure instead (for before/after pairs). The suite is installed by
# setup for the peer tests; a machine without it prints ours alone.
#   bench/program_compare.sh [BUILD_DIR] [FILE]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target bench_program >&2  # benchmarks are not in the default build
file="$(realpath "${2:-$root/testdata/docx/bug65649.docx}")"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
echo "== $file"

QW_PDF_BENCH_FILE="$file" xvfb-run -a -s "-screen 0 1920x1200x24" "$build/bench/bench_program" \
  --benchmark_filter='^BM_(IdleResidentMemory|StartOpenExportQuit)' --benchmark_format=json \
  > "$out/ours.json" 2> "$out/ours.err" || true
# name counter: one line each, from the benchmark's JSON
python3 - "$out/ours.json" > "$out/ours.txt" <<'EOF'
import json, sys
for b in json.load(open(sys.argv[1])).get("benchmarks", []):
    name = b["name"].split("/")[0].removeprefix("BM_")
    for k, v in b.items():
        if isinstance(v, (int, float)) and k.endswith(("_mib", "_ms", "_running")):
            print(name, k, v)
EOF
ours() { awk -v n="$1" -v k="$2" '$1 == n && $2 == k { print $3 }' "$out/ours.txt"; }
idle="$(ours IdleResidentMemory rss_mib)"
if [ -z "$idle" ]; then
  echo "ours: the benchmark gave no figures" >&2
  cat "$out/ours.err" >&2
  exit 1
fi
echo "ours idle: $(awk '$1 == "IdleResidentMemory" { printf "%s %.1f  ", $2, $3 }' "$out/ours.txt")"
echo "ours start+open+export+quit: $(awk '$1 == "StartOpenExportQuit" { printf "%s %.1f  ", $2, $3 }' "$out/ours.txt")"

if ! command -v soffice > /dev/null; then
  echo "office: soffice is not installed"
  exit 0
fi
profile="file://$out/office-profile"
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2> /dev/null || echo 0; }
# The suite idle: its process (soffice.bin, the child of the launcher started here) once its
# resident memory has stayed within 1 MiB for two seconds (thirty at most). The first start makes
# the profile and is not counted.
office_idle() {
  soffice "-env:UserInstallation=$profile" --headless --norestore --nologo > /dev/null 2>&1 &
  local launcher=$! child="" last=0 steady=0 now
  for _ in $(seq 1 60); do
    sleep 0.5
    [ -n "$child" ] || child="$(pgrep -P "$launcher" | head -n 1 || true)"
    [ -n "$child" ] || continue
    now="$(rss_kib "$child")"
    if [ "$now" -gt 0 ] && [ $((now > last ? now - last : last - now)) -lt 1024 ]; then
      steady=$((steady + 1))
    else
      steady=0
    fi
    last="$now"
    [ "$steady" -lt 4 ] || break
  done
  [ -z "$child" ] || kill "$child" 2> /dev/null || true
  kill "$launcher" 2> /dev/null || true
  wait "$launcher" 2> /dev/null || true
  echo "$last"
}
office_idle > /dev/null
office_idle_kib="$(office_idle)"
# The suite's conversion, warmed once; wall seconds and peak KiB of each counted run.
convert=(soffice "-env:UserInstallation=$profile" --headless --convert-to pdf --outdir "$out" "$file")
"${convert[@]}" > /dev/null 2>&1 || true
for run in 1 2 3; do
  /usr/bin/time -f "%e %M" -o "$out/office-$run.time" "${convert[@]}" > /dev/null 2>&1 || true
done
read -r office_s office_peak_kib < <(cat "$out"/office-[123].time | sort -n | sed -n 2p)

whole="$(ours StartOpenExportQuit whole_ms)"
peak="$(ours StartOpenExportQuit peak_mib)"
awk -v ours="$idle" -v office="$office_idle_kib" 'BEGIN {
  printf "idle resident: ours %.1f MiB, office %.1f MiB; ours/office %.2f\n", ours, office / 1024, ours * 1024 / office }'
awk -v ours="$whole" -v office="$office_s" -v op="$office_peak_kib" -v pk="$peak" 'BEGIN {
  printf "start+open+export+quit: ours %.0f ms, office %.0f ms; office/ours %.1f× wall\n", ours, office * 1000, office * 1000 / ours
  printf "peak resident on the way: ours %.1f MiB, office %.1f MiB; ours/office %.2f\n", pk, op / 1024, pk * 1024 / op }'
