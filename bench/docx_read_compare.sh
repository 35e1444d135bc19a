#!/usr/bin/env bash
# Reads documents with our reader (bench_docx_read) and with python-docx, paired: each run is a
# fresh process of each, ours then python-docx's, so that neither keeps anything from the run
# before and a load on the machine falls on both alike. Prints medians of wall and processor time
# (every thread of the process counted) for
#   - the read inside the process: ours reads the file into a document; python-docx's bare open
#     (docx.Document(path), its parse of the XML, the strictest measure) and its open followed by
#     reading every body paragraph's text;
#   - the whole process (start, loading the reader or importing python-docx, the read, the exit);
# and how many times faster ours is on each, and the page faults our read takes. Then our read's
# phases, timed alone.
#   bench/docx_read_compare.sh [BUILD_DIR] [FILE|short|pagesN ...]
# FILE defaults to bug65649.docx and `short`. `short` is a document python-docx writes itself,
# 50,000 short paragraphs and 125 small tables (bench/gen_docx_short.py); `pagesN` one of N pages
# (bench/gen_docx_pages.py, e.g. pages1000). Generated documents are kept in $QW_BENCH_CACHE
# (default /tmp/qw-docx-read-compare) for the next run. QW_RUNS sets the runs (default 7).
# Our reader parses a main part of 64 MiB or more on a thread of its own beside the rest of the read
# when it may run on more than one processor (and back on the reader's thread once the two threads keep
# landing on one processor, the others being busy, or the parse's processor keeps it waiting to
# run): give the figures for one core and for two, e.g.
#   taskset -c 0 bench/docx_read_compare.sh    taskset -c 0,1 bench/docx_read_compare.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target bench_docx_read >&2  # benchmarks are not in the default build
shift || true
[ $# -gt 0 ] || set -- "$root/testdata/docx/bug65649.docx" short
cache="${QW_BENCH_CACHE:-/tmp/qw-docx-read-compare}"
mkdir -p "$cache"
files=()
for f in "$@"; do
    case "$f" in
    short)
        out="$cache/short-50000-125.docx"
        [ -s "$out" ] || /usr/bin/python3 "$root/bench/gen_docx_short.py" 50000 125 "$out"
        files+=("$out")
        ;;
    pages[0-9]*)
        out="$cache/$f.docx"
        [ -s "$out" ] || /usr/bin/python3 "$root/bench/gen_docx_pages.py" "${f#pages}" "$out"
        files+=("$out")
        ;;
    *) files+=("$f") ;;
    esac
done
echo "processors this may run on: $(nproc)"
/usr/bin/python3 - "$build/bench/bench_docx_read" "${QW_RUNS:-7}" "${files[@]}" <<'PY'
import json, os, resource, statistics, subprocess, sys, time

bench, runs, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]

PEER = r'''
import sys, time
t0, c0 = time.perf_counter(), time.process_time()
import docx
t1, c1 = time.perf_counter(), time.process_time()
d = docx.Document(sys.argv[1])
t2, c2 = time.perf_counter(), time.process_time()
n = sum(len(p.text) for p in d.paragraphs)
t3, c3 = time.perf_counter(), time.process_time()
print(t2 - t1, c2 - c1, t3 - t1, c3 - c1, len(d.paragraphs), n)
'''


def timed(cmd, env=None):
    """Runs cmd; returns its output and its whole process's wall and processor time."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t = time.perf_counter()
    out = subprocess.run(cmd, env=env, check=True, capture_output=True, text=True).stdout
    wall = time.perf_counter() - t
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return out, wall, cpu


def ours(path):
    env = dict(os.environ, QW_DOCX_BENCH_FILE=path)
    out, wall, cpu = timed([bench, "--benchmark_filter=^ReadOnce", "--benchmark_format=json"], env)
    b = json.loads(out)["benchmarks"][0]
    if b.get("error_occurred"):
        return b.get("error_message")
    scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
    return dict(read_wall=b["real_time"] * scale, read_cpu=b["cpu_time"] * scale, proc_wall=wall,
                proc_cpu=cpu, paragraphs=int(b["paragraphs"]), faults=b.get("page_faults", 0),
                peak=b.get("peak_rss_mb", 0))


def peer(path):
    out, wall, cpu = timed(["/usr/bin/python3", "-c", PEER, path])
    ow, oc, tw, tc, paras, chars = out.split()
    return dict(open_wall=float(ow), open_cpu=float(oc), text_wall=float(tw), text_cpu=float(tc),
                proc_wall=wall, proc_cpu=cpu, paragraphs=int(paras))


def med(rows, key):
    return statistics.median(r[key] for r in rows)


for path in files:
    a, p = [], []
    for _ in range(runs):
        a.append(ours(path))
        if isinstance(a[-1], str):
            print(f"\n== {path}: our reader refuses it ({a[-1]})")
            break
        p.append(peer(path))
    if isinstance(a[-1], str):
        continue
    print(f"\n== {path} ({os.path.getsize(path) / 1024:.0f} KB; our paragraphs {a[0]['paragraphs']}, "
          f"python-docx's body paragraphs {p[0]['paragraphs']}); medians of {runs} paired runs")
    print(f"{'':34}{'wall ms':>10}{'cpu ms':>10}{'x wall':>9}{'x cpu':>8}")

    def line(name, wall, cpu, our_wall=None, our_cpu=None):
        x = f"{wall / our_wall:9.2f}{cpu / our_cpu:8.2f}" if our_wall else ""
        print(f"{name:34}{wall * 1e3:10.1f}{cpu * 1e3:10.1f}{x}")

    rw, rc = med(a, "read_wall"), med(a, "read_cpu")
    line("ours: read, in process", rw, rc)
    line("python-docx: bare open", med(p, "open_wall"), med(p, "open_cpu"), rw, rc)
    line("python-docx: open + every text", med(p, "text_wall"), med(p, "text_cpu"), rw, rc)
    pw, pc = med(a, "proc_wall"), med(a, "proc_cpu")
    line("ours: whole process", pw, pc)
    line("python-docx: whole process", med(p, "proc_wall"), med(p, "proc_cpu"), pw, pc)
    # A fresh process writes nearly every page of memory for the first time: a fault each.
    print(f"ours: page faults in the read, median {med(a, 'faults'):.0f}")
    # Memory in large pages takes one fault for each: the peak resident memory tells how much was
    # new to the process (the inflated main part's memory given back as it is read is what the
    # model's memory is then made of).
    print(f"ours: peak resident memory, median {med(a, 'peak'):.1f} MiB")
PY
echo
echo "== our read's phases, timed alone (${files[0]})"
QW_DOCX_BENCH_FILE="${files[0]}" "$build/bench/bench_docx_read" --benchmark_filter='^(OpenPackage|ParseBody|ParseStyles)$' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
