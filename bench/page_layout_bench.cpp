// Page layout of whole documents: reading and laying out bug65649.docx (180 pages in the
// reference), the layout alone, the relayout through the session after one typed character in
// the middle of a generated 500-page document with tables, pictures and footnotes, keystrokes
// in the 600-page document of headings, lists and tables bench/gen_docx_pages.py writes, and
// caret and point queries on the first document. Peak memory is reported as a counter (max RSS, KiB).
// The peer figure for the first is `soffice --headless --convert-to pdf` on the same file,
// timed on the same machine by hand (the office suite is not installed here).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "docx/read/read.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/header_memo.hpp"
#include "layout/page/reuse.hpp"
#include "layout/para/face.hpp"
#include "layout/para/types.hpp"
#include "layout/table/memo.hpp"

namespace {

using namespace quirewell;

std::string file_bytes() {
    const char* p = std::getenv("QW_PAGE_BENCH_FILE");
    std::string path = p ? p : std::string(QW_BENCH_TESTDATA) + "/docx/bug65649.docx";
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double max_rss_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss);
}

void ReadAndLayOut(benchmark::State& state) {
    std::string bytes = file_bytes();
    std::size_t pages = 0;
    for (auto _ : state) {
        auto d = docx::read::read(bytes);
        if (!d) {
            state.SkipWithError("unreadable");
            return;
        }
        layout::LayoutCache cache;
        pages = layout::layout(*d, cache, {}).pages.size();
    }
    state.counters["pages"] = double(pages);
    state.counters["max_rss_kib"] = max_rss_kib();
}
BENCHMARK(ReadAndLayOut)->Unit(benchmark::kMillisecond);

// The bytes malloc hands out now, and the resident set now (KiB).
std::size_t heap_in_use() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

double rss_kib() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

template <class T>
std::size_t held(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}
template <class T>
std::size_t held(const layout::para::SideList<T>& v) {
    return v.empty() ? 0 : sizeof(std::vector<T>) + held(v.get());
}
template <class S>
std::size_t held(const layout::para::ChunkList<S>& v) {
    return v.bytes();
}
std::size_t held(const layout::para::LineList& v) { return v.heap_bytes(); }

// A cluster, a line and a paragraph layout as plain records: every member a value or a list of
// its own, offsets and counts in 64 bits, nothing shared between layouts.
struct PlainCluster {
    std::size_t start, end;
    float adv;
    layout::para::ClKind kind;
    std::uint32_t style, g0, g1;
    bool break_after;
    float obj_h, obj_d;
    bool dot;
};
struct PlainLine {
    float top, height, baseline;
    std::size_t c0, c1;
    std::vector<float> xs;
    std::vector<std::pair<std::size_t, doc::props::TabLeader>> leaders;
    layout::para::LineEnd end;
    std::size_t start, stop;
    float left, right;
    std::optional<std::tuple<std::uint32_t, std::uint32_t, float>> hyphen;
    bool beside;
    std::vector<layout::para::VisCl> vis;
    bool rtl;
};
// The rarely used lists and values of a plain layout record.
struct PlainRare {
    std::vector<std::pair<std::size_t, std::uint32_t>> notes;
    std::optional<std::tuple<std::size_t, std::uint8_t, float>> drop_cap;
    std::vector<std::uint32_t> hyph_after;
    std::vector<std::uint8_t> bidi_levels;
    float drop_cap_w;
    std::vector<std::pair<std::size_t, base::Shared<layout::math::MathLayout>>> maths;
    std::vector<layout::para::RubyLayout> rubies;
    std::vector<std::pair<std::size_t, doc::math::MathJc>> displays;
    std::vector<layout::para::ByteRange> left_out;
    std::vector<std::tuple<std::size_t, std::string, std::vector<layout::para::ByteRange>>> shown;
    std::vector<std::pair<std::size_t, layout::para::Enclosed>> enclosures;
};
struct PlainLayout {
    doc::resolve::ResolvedPara rp;
    std::vector<layout::para::StyleRun> styles;
    std::vector<layout::para::Glyph> glyphs;
    std::vector<PlainCluster> clusters;
    std::vector<PlainLine> lines;
    std::optional<layout::para::Label> label;
    float height;
    std::size_t text_len;
    bool has_page_fields;
    std::vector<std::tuple<std::size_t, std::size_t, bool>> issues;
    PlainRare rare;
};

// What the same layouts would hold as plain records, beside what holds those parts now (`held`),
// by the part each packed, boxed or shared form stands for: clusters, glyphs, lines with their
// edges and lists, style runs (a list and a resolved character record for each run of each
// layout), the resolved paragraph record of each layout, its label, its proofing marks, its
// rarely used lists and values (their elements left out: the same either way), and the rest of
// the record.
struct PlainBytes {
    std::size_t clusters = 0, glyphs = 0, lines = 0, styles = 0, para_records = 0, labels = 0, issues = 0, rare = 0,
                rest = 0;
    std::size_t held_chars = 0, held_para_records = 0, held_labels = 0, held_issues = 0, held_rare = 0, held_rest = 0;
    std::unordered_set<const doc::resolve::ResolvedChar*> chars;
    std::unordered_set<const doc::resolve::ResolvedPara*> paras;

    void add(const layout::para::ParaLayout& pl) {
        using namespace layout::para;
        clusters += pl.clusters.size() * sizeof(PlainCluster);
        glyphs += pl.glyphs.size() * sizeof(Glyph);
        lines += pl.lines.size() * sizeof(PlainLine);
        for (std::size_t i = 0; i < pl.lines.size(); ++i) {
            const Line& l = pl.lines[i];
            lines += l.xs.size() * sizeof(float) + l.extras().leaders.size() * sizeof(l.extras().leaders[0]) +
                     l.extras().vis.size() * sizeof(VisCl);
        }
        styles += pl.styles.size() * (sizeof(StyleRun) + sizeof(doc::resolve::ResolvedChar));
        for (const StyleRun& r : pl.styles)
            if (chars.insert(&*r.rc).second) held_chars += sizeof(doc::resolve::ResolvedChar);
        const std::size_t rp_heap = pl.rp->tabs.capacity() * sizeof(pl.rp->tabs[0]) + pl.rp->style.capacity();
        para_records += sizeof(doc::resolve::ResolvedPara) + rp_heap;
        held_para_records += sizeof(pl.rp);
        if (paras.insert(&*pl.rp).second) held_para_records += sizeof(doc::resolve::ResolvedPara) + rp_heap;
        labels += sizeof(std::optional<Label>);
        held_labels += sizeof(pl.label);
        if (pl.label) {
            const std::size_t heap = pl.label->text.capacity() + pl.label->glyphs.size() * sizeof(Glyph) +
                                     pl.label->runs.size() * sizeof(LabelRun);
            labels += heap;
            held_labels += heap;
        }
        issues += sizeof(std::vector<int>) + pl.issues.size() * sizeof(std::tuple<std::size_t, std::size_t, bool>);
        held_issues += sizeof(MarkList) + pl.issues.heap_bytes();
        rare += sizeof(PlainRare);
        held_rare += sizeof(void*) + (pl.has_extras() ? sizeof(ParaExtras) : 0);
        rest += sizeof(PlainLayout) - sizeof(doc::resolve::ResolvedPara) - sizeof(std::optional<Label>) -
                sizeof(PlainRare) - sizeof(std::vector<int>);
        held_rest += sizeof(ParaLayout) - sizeof(pl.rp) - sizeof(pl.label) - sizeof(MarkList) - sizeof(void*);
    }
};

// What the laid-out paragraphs hold, by part (each layout counted once however many pieces
// show it).
struct ParaBytes {
    std::size_t layouts = 0, clusters = 0, glyphs = 0, lines = 0, line_lists = 0, styles = 0, record = 0, other = 0;
    std::unordered_set<const layout::para::ParaLayout*> seen;
    std::unordered_set<const doc::resolve::ResolvedPara*> records;
    std::unordered_set<const layout::para::StyleRun*> style_lists;  // each shared list once
    PlainBytes plain;

    void add(const layout::para::ParaLayout& pl) {
        if (!seen.insert(&pl).second) return;
        ++layouts;
        plain.add(pl);
        clusters += held(pl.clusters);
        glyphs += held(pl.glyphs);
        lines += held(pl.lines);
        for (const auto& l : pl.lines) line_lists += l.xs.heap_bytes() + l.extras_bytes();
        if (style_lists.insert(pl.styles.data()).second) styles += pl.styles.heap_bytes();
        record += sizeof(pl);
        if (records.insert(&*pl.rp).second) record += sizeof(*pl.rp) + held(pl.rp->tabs) + pl.rp->style.capacity();
        other +=
            pl.bytes() - sizeof(pl) - held(pl.clusters) - held(pl.glyphs) - held(pl.lines) - pl.styles.heap_bytes();
        for (const auto& l : pl.lines) other -= l.xs.heap_bytes() + l.extras_bytes();
    }
    std::size_t total() const { return clusters + glyphs + lines + line_lists + styles + record + other; }
};

// What the pages' item lists hold (each shared list counted once), with the paragraph layouts
// their pieces show.
struct PageBytes {
    std::size_t lists = 0, items = 0, paths = 0, count = 0;
    std::unordered_set<const void*> seen;

    void add(const std::vector<layout::Placed>& items_, ParaBytes& paras) {
        if (!seen.insert(&items_).second) return;
        items += held(items_);
        count += items_.size();
        for (const auto& it : items_) {
            if (const auto* l = it.get<layout::placed::Lines>()) {
                paths += held(l->path.ix);
                paras.add(*l->para);
            } else if (const auto* c = it.get<layout::placed::Clip>()) {
                add(c->items, paras);
            } else if (const auto* im = it.get<layout::placed::Image>()) {
                paths += held(im->path.ix) + im->media->capacity();
            } else if (const auto* g = it.get<layout::placed::Graphic>()) {
                paths += held(g->path.ix);
            } else if (const auto* o = it.get<layout::placed::Object>()) {
                paths += held(o->path.ix);
            } else if (const auto* ce = it.get<layout::placed::Cell>()) {
                paths += held(ce->table.ix);
            }
        }
    }
    void add(const std::vector<layout::Page>& pages, ParaBytes& paras) {
        lists += held(pages);
        for (const auto& p : pages) {
            add(p.items.get(), paras);
            add(p.header_items.get(), paras);
            add(p.footer_items.get(), paras);
        }
    }
    std::size_t total() const { return lists + items + paths; }
};

// Memory per laid-out page of the file QW_PAGE_BENCH_FILE names (bug65649.docx by default;
// `python3 bench/gen_docx_pages.py 1000 /tmp/p1000.docx` writes a larger one), in KiB per page:
// the heap the document model takes after reading, the heap the layout adds and how that splits
// into the paragraph layouts (clusters, glyphs, line records and their per-line lists, style
// runs with each list counted once however many layouts share it, the layout's own record with
// the resolved paragraph records it holds, and the rest), the page records (`pr_items` the item
// lists, `pr_paths` the paths they hold; `items` counts the items) and what is left (the layout cache's tables, the flow's checkpoints, memos, fonts); and
// the resident set after reading and after laying out. `one_layout:1` lays out with a cache that
// serves that layout only, as an export does; `proofing:1` marks the words the dictionary lacks,
// as the window does.
void MemoryPerPage(benchmark::State& state) {
    std::string bytes = file_bytes();
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t h0 = heap_in_use();
        const double r0 = rss_kib();
        auto d = docx::read::read(bytes);
        if (!d) {
            state.SkipWithError("unreadable");
            return;
        }
        const std::size_t h1 = heap_in_use();
        const double r1 = rss_kib();
        auto cache = std::make_unique<layout::LayoutCache>();
        cache->one_layout = state.range(0) != 0;
        layout::LayoutOptions options;
        options.proofing = state.range(1) != 0;
        auto laid = layout::layout(*d, *cache, options);
        const std::size_t h2 = heap_in_use();
        const double r2 = rss_kib();
        ParaBytes paras;
        PageBytes pages;
        pages.add(laid.pages, paras);
        for (const auto& [key, pl] : cache->paragraphs) paras.add(*pl);
        const double n = double(std::max<std::size_t>(laid.pages.size(), 1));
        auto per_page = [&](double b) { return b / n / 1024.0; };
        auto& c = state.counters;
        c["pages"] = double(laid.pages.size());
        c["para_layouts"] = double(paras.layouts);
        c["para_records"] = double(paras.records.size());
        c["model_kib"] = per_page(double(h1 - h0));
        c["layout_kib"] = per_page(double(h2 - h1));
        c["para_kib"] = per_page(double(paras.total()));
        c["p_clusters"] = per_page(double(paras.clusters));
        c["p_glyphs"] = per_page(double(paras.glyphs));
        c["p_lines"] = per_page(double(paras.lines));
        c["p_line_lists"] = per_page(double(paras.line_lists));
        c["p_styles"] = per_page(double(paras.styles));
        c["p_record"] = per_page(double(paras.record));
        c["p_other"] = per_page(double(paras.other));
        // The plain records' parts beside what holds those parts now.
        const PlainBytes& pb = paras.plain;
        for (auto [name, v] :
             std::initializer_list<std::pair<const char*, std::size_t>>{{"plain_clusters", pb.clusters},
                                                                        {"plain_glyphs", pb.glyphs},
                                                                        {"plain_lines", pb.lines},
                                                                        {"plain_styles", pb.styles},
                                                                        {"held_char_records", pb.held_chars},
                                                                        {"plain_para_records", pb.para_records},
                                                                        {"held_para_records", pb.held_para_records},
                                                                        {"plain_labels", pb.labels},
                                                                        {"held_labels", pb.held_labels},
                                                                        {"plain_issues", pb.issues},
                                                                        {"held_issues", pb.held_issues},
                                                                        {"plain_rare", pb.rare},
                                                                        {"held_rare", pb.held_rare},
                                                                        {"plain_rest", pb.rest},
                                                                        {"held_rest", pb.held_rest}})
            c[name] = per_page(double(v));
        c["page_records_kib"] = per_page(double(pages.total()));
        c["pr_items"] = per_page(double(pages.lists + pages.items));
        c["pr_paths"] = per_page(double(pages.paths));
        c["items"] = double(pages.count);
        c["rest_kib"] = per_page(double(h2 - h1) - double(paras.total()) - double(pages.total()));
        c["r_words"] = per_page(double(layout::fontsvc::word_cache_stats().bytes));  // the shaped-word cache
        // What the cache's records of the pass hold beyond the paragraph layouts, each let go
        // in turn: the flow's record, the kept table rows, the headers and footers, the page
        // lists' memo, and the tables of layouts, sizes and outlines.
        auto let_go = [&](const char* name, auto&& drop) {
            const std::size_t before = heap_in_use();
            drop();
            c[name] = per_page(double(before) - double(heap_in_use()));
        };
        // The flow's record by part: the placements by body block, the checkpoints by page, its
        // copy of the pages, and the rest (the body it read, the basis).
        if (cache->flow) {
            let_go("r_f_placed", [&] { cache->flow->placed = {}; });
            // Of the checkpoints: the open pages' items they hold apart from the pages, and the
            // cache keys of their stretches; `r_f_checkpoints` is the rest.
            let_go("r_f_ck_open", [&] {
                for (auto& cp : cache->flow->checkpoints)
                    if (cp.open) cp.open->items = std::vector<layout::Placed>();
            });
            let_go("r_f_ck_keys", [&] {
                for (auto& cp : cache->flow->checkpoints) cp.keys = {};
            });
            let_go("r_f_checkpoints", [&] { std::vector<layout::Checkpoint>().swap(cache->flow->checkpoints); });
            let_go("r_f_pages", [&] { std::vector<layout::Page>().swap(cache->flow->pages); });
        }
        let_go("r_flow", [&] { cache->flow.reset(); });
        let_go("r_rows", [&] { cache->table_rows.reset(); });
        let_go("r_headers", [&] { cache->headers.reset(); });
        let_go("r_page_memo", [&] { cache->page_memo.reset(); });
        let_go("r_tables", [&] { cache->clear(); });
        c["rss_read_kib"] = (r1 - r0) / n;
        c["rss_layout_kib"] = (r2 - r1) / n;
        c["max_rss_kib"] = max_rss_kib() / n;
        laid = {};
        cache.reset();
    }
}
BENCHMARK(MemoryPerPage)
    ->ArgNames({"one_layout", "proofing"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void LayOutOnly(benchmark::State& state) {
    auto d = docx::read::read(file_bytes());
    if (!d) {
        state.SkipWithError("unreadable");
        return;
    }
    // Freeing the cache and the laid-out pages afterwards is not part of laying out.
    for (auto _ : state) {
        auto cache = std::make_unique<layout::LayoutCache>();
        auto laid = layout::layout(*d, *cache, {});
        benchmark::DoNotOptimize(laid.pages.size());
        state.PauseTiming();
        state.counters["paragraphs"] = double(d->paragraph_count());
        state.counters["laid_out"] = double(cache->misses);
        cache.reset();
        laid = {};
        state.ResumeTiming();
    }
}
BENCHMARK(LayOutOnly)->Unit(benchmark::kMillisecond);

// About 500 pages: paragraphs, a small table every 20 paragraphs, a picture and a footnote
// every 50; with `furnished`, a header (a line with the title and a small table) and a footer
// ("Page n of m") on every page.
doc::Document generated(bool furnished = false) {
    doc::Document d;
    d.body.clear();
    std::vector<std::uint8_t> png;  // no bytes: the picture keeps its stated size
    for (int i = 0; i < 12000; ++i) {
        auto p = doc::para::Paragraph::with_text(
            "Paragraph " + std::to_string(i) + " of the generated document, with enough words to fill a line or two.",
            {});
        if (i % 50 == 0) {
            doc::para::obj::NoteRef ref;
            ref.id =
                d.add_part(doc::PartKind::footnote, {doc::para_block(doc::para::Paragraph::with_text("A note.", {}))});
            (void)p.insert_object(p.text.size(), ref, {});
            doc::para::obj::Image im;
            im.w = 120;
            im.h = 60;
            (void)p.insert_object(0, im, {});
        }
        d.body.push_back(doc::para_block(std::move(p)));
        if (i % 20 == 10) d.body.push_back(doc::SharedBlock(doc::Block(doc::table::Table(2, 3, 468))));
    }
    if (furnished) {
        auto field = [](doc::para::Paragraph& p, const char* instr) {
            doc::para::obj::Field f;
            f.instr = instr;
            (void)p.insert_object(p.text.size(), f, {});
        };
        d.core.title = "The generated document";
        auto title = doc::para::Paragraph::with_text("Report: ", {});
        field(title, "TITLE");
        doc::table::Table t(1, 3, 468);
        for (auto& c : t.rows[0].cells) c.blocks = {doc::para_block(doc::para::Paragraph::with_text("Cell text", {}))};
        d.lastSection.headers.default_ = d.add_part(
            doc::PartKind::header, {doc::para_block(std::move(title)), doc::SharedBlock(doc::Block(std::move(t))),
                                    doc::para_block(doc::para::Paragraph())});
        auto page = doc::para::Paragraph::with_text("Page ", {});
        field(page, "PAGE");
        (void)page.insert_text(page.text.size(), " of ", {});
        field(page, "NUMPAGES");
        d.lastSection.footers.default_ = d.add_part(doc::PartKind::footer, {doc::para_block(std::move(page))});
    }
    return d;
}

// What the flow's checkpoints hold in a document of about 1,000 pages whose endnotes are
// collected at its end, one referred to from every page (range(0) endnotes; 0: none), in KiB per
// page and MiB in all: a checkpoint stands at every page and knows the endnotes still to place.
void EndnoteCheckpoints(benchmark::State& state) {
    const int notes = int(state.range(0));
    doc::Document d;
    d.body.clear();
    std::string text;
    for (int l = 0; l < 44; ++l) text += "A line of the page.\n";
    for (int i = 0; i < 1000; ++i) {
        auto p = doc::para::Paragraph::with_text(text + "Page " + std::to_string(i + 1) + ".", {});
        if (i < notes) {
            doc::para::obj::NoteRef ref;
            ref.kind = doc::para::NoteKind::endnote;
            ref.id = d.add_part(doc::PartKind::endnote,
                                {doc::para_block(doc::para::Paragraph::with_text("An endnote.", {}))});
            (void)p.insert_object(p.text.size(), ref, {});
        }
        d.body.push_back(doc::para_block(std::move(p)));
    }
    for (auto _ : state) {
        auto cache = std::make_unique<layout::LayoutCache>();
        auto laid = layout::layout(d, *cache, layout::LayoutOptions{});
        const double pages = double(std::max<std::size_t>(laid.pages.size(), 1));
        malloc_trim(0);
        const std::size_t before = heap_in_use();
        if (cache->flow) std::vector<layout::Checkpoint>().swap(cache->flow->checkpoints);
        const double held = double(before) - double(heap_in_use());
        state.counters["pages"] = pages;
        state.counters["checkpoints_kib_page"] = held / pages / 1024.0;
        state.counters["checkpoints_mib"] = held / 1024.0 / 1024.0;
    }
}
BENCHMARK(EndnoteCheckpoints)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// range(0) = 1: the document has a header and a footer.
void RelayoutAfterTyping(benchmark::State& state) {
    engine::Services svc;
    svc.layout = engine::page_layout_service();
    engine::Session s{generated(state.range(0) != 0), engine::Registry{}, std::move(svc)};
    auto first = s.layout();
    std::size_t middle = s.doc.body.size() / 2;
    while (!s.doc.body[middle]->para()) ++middle;
    for (auto _ : state) {
        state.PauseTiming();
        (void)s.doc.insert_text(doc::Pos::body(std::uint32_t(middle), 0), "x", {});
        ++s.edit_generation;
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.layout());
    }
    state.counters["pages"] = double(first ? first->pages.size() : 0);
}
BENCHMARK(RelayoutAfterTyping)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// The document bench/gen_docx_pages.py writes for 600 pages (headings, paragraphs of mixed runs,
// list items and a table on every other page), or the file QW_BENCH_MIXED_DOCX names.
std::string mixed_bytes() {
    static const std::string bytes = [] {
        std::string path;
        if (const char* given = std::getenv("QW_BENCH_MIXED_DOCX"); given && *given) {
            path = given;
        } else {
            path = "/tmp/qw-page-layout-bench-" + std::to_string(::getpid()) + ".docx";
            const std::string command = "/usr/bin/python3 '" QW_BENCH_SOURCE "/gen_docx_pages.py' 600 '" + path + "'";
            if (std::system(command.c_str()) != 0) return std::string();
        }
        std::ifstream in(path, std::ios::binary);
        std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!std::getenv("QW_BENCH_MIXED_DOCX")) std::remove(path.c_str());
        return out;
    }();
    return bytes;
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// Types `text` at the start of body block `block` of the generated 600-page document through the
// session, as the window runs it, once an iteration with the layout that shows it; gives each
// keystroke's milliseconds (none when the document could not be read or typing failed) and sets
// the "pages" counter.
std::vector<double> typing_times(benchmark::State& state, std::uint32_t block, const std::string& text) {
    auto d = docx::read::read(mixed_bytes());
    if (!d) {
        state.SkipWithError("the generated document could not be read (python3-docx)");
        return {};
    }
    engine::Services svc;
    svc.layout = engine::page_layout_service();
    engine::Session s{std::move(*d), std::move(svc)};
    auto first = s.layout();
    state.counters["pages"] = double(first ? first->pages.size() : 0);
    s.selection = engine::Selection::caret(doc::Pos::body(block, 0));
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!s.run("text.insert", engine::Json{{"text", text}})) {
            state.SkipWithError("typing failed");
            return {};
        }
        benchmark::DoNotOptimize(s.layout());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return ms;
}

// Keystrokes in the generated 600-page document: a typed character and the layout that shows
// it, 200 in a row at the start of the first paragraph of text (range(0) = 0) or of one half-way
// through (1), with the median, the 99th percentile and the slowest keystroke.
void TypingInMixedDocument(benchmark::State& state) {
    // Each page of the generator holds 11 or 12 body blocks (the table on every other one).
    const auto block = std::uint32_t(state.range(0) == 0 ? 1 : 300 * 23 / 2 + 1);
    const std::vector<double> ms = typing_times(state, block, "x");
    if (ms.empty()) return;
    state.counters["key_ms_p50"] = percentile(ms, 0.5);
    state.counters["key_ms_p99"] = percentile(ms, 0.99);
    state.counters["key_ms_max"] = percentile(ms, 1.0);
}
BENCHMARK(TypingInMixedDocument)->ArgName("middle")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);

// Words typed at the start of the generated 600-page document's first paragraph of text, about
// a line's worth a keystroke, and the layout that shows them. Every fourth or fifth keystroke the
// lines added fill the room left at the foot of the first page, every later page break moves and
// all the pages after are placed again: the slowest keystrokes of TypingInMixedDocument, one in
// five here (key_ms_p90 is one of them; key_ms_p50 a keystroke that moves no page break).
void TypingThatMovesEveryPageBreak(benchmark::State& state) {
    // About a line of the body text's width, so that each insertion adds one.
    const std::vector<double> ms = typing_times(
        state, 1, "Lengthened by one more line of words typed in, so that the page breaks after it move. ");
    if (ms.empty()) return;
    state.counters["key_ms_p50"] = percentile(ms, 0.5);
    state.counters["key_ms_p90"] = percentile(ms, 0.9);
    state.counters["key_ms_max"] = percentile(ms, 1.0);
}
BENCHMARK(TypingThatMovesEveryPageBreak)->Unit(benchmark::kMillisecond)->Iterations(40);

// A character typed at the first paragraph of text of the generated 600-page document, laid out
// through a cache that drops the layouts of the paragraphs gone after every pass (it does so
// once the layouts made since it last did hold a megabyte): range(0) = 1 drops them every
// keystroke, 0 never, so that the difference is what dropping costs.
void DroppingGoneLayouts(benchmark::State& state) {
    auto d = docx::read::read(mixed_bytes());
    if (!d) {
        state.SkipWithError("the generated document could not be read (python3-docx)");
        return;
    }
    layout::LayoutCache cache;
    (void)layout::layout(*d, cache, {});
    cache.gone_budget = state.range(0) != 0 ? 0 : std::numeric_limits<std::size_t>::max();
    for (auto _ : state) {
        state.PauseTiming();
        (void)d->insert_text(doc::Pos::body(1, 0), "x", {});
        state.ResumeTiming();
        benchmark::DoNotOptimize(layout::layout(*d, cache, {}));
    }
    state.counters["entries"] = double(cache.paragraphs.size() + cache.sizes.size());
}
BENCHMARK(DroppingGoneLayouts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(60);

// A character typed into the middle of one long paragraph (range(0) characters of words), and
// the relayout that follows.
void TypingInOneLongParagraph(benchmark::State& state) {
    engine::Services svc;
    svc.layout = engine::page_layout_service();
    std::string text;
    const auto want = std::size_t(state.range(0));
    text.reserve(want + 64);
    for (std::size_t i = 0; text.size() < want; ++i) text += (i % 7 == 0 ? "paragraph " : "words ");
    doc::Document d;
    d.body = {doc::para_block(doc::para::Paragraph::with_text(text, {}))};
    engine::Session s{std::move(d), engine::Registry{}, std::move(svc)};
    auto first = s.layout();
    std::size_t at = want / 2;
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        (void)s.doc.insert_text(doc::Pos::body(0, at), "x", {});
        ++at;
        ++s.edit_generation;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(s.layout());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["pages"] = double(first ? first->pages.size() : 0);
    // A keystroke that moves the line ends after it lays those lines out again, up to where
    // they meet the old ones: the median shows the usual keystroke, the slowest such a one.
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["fastest_ms"] = ms.front();
        state.counters["slowest_ms"] = ms.back();
    }
}
BENCHMARK(TypingInOneLongParagraph)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(5'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A character typed into an equation being edited, through the session as a key press runs it;
// range(0) = 1 also lays the document out again, as the frame that shows it does.
void TypingIntoAnEquation(benchmark::State& state) {
    engine::Services svc;
    svc.layout = engine::page_layout_service();
    engine::Session s{doc::Document::from_text("Text before the equation. "), std::move(svc)};
    s.selection = engine::Selection::caret(doc::Pos::body(0, 26));
    if (!s.run("insert.equation", engine::Json{{"linear", "(a+b)/(c+d)=x^2+"}, {"display", false}})) {
        state.SkipWithError("the equation could not be inserted");
        return;
    }
    (void)s.layout();
    const bool relayout = state.range(0) != 0;
    for (auto _ : state) {
        if (!s.run("equation.type", engine::Json{{"text", "y"}})) {
            state.SkipWithError("typing failed");
            return;
        }
        if (relayout) benchmark::DoNotOptimize(s.layout());
    }
}
BENCHMARK(TypingIntoAnEquation)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(400);

void CaretAndHitQueries(benchmark::State& state) {
    doc::Document d = generated();
    layout::LayoutCache cache;
    auto laid = layout::layout(d, cache, {});
    std::size_t n = d.body.size(), i = 0;
    for (auto _ : state) {
        std::uint32_t block = std::uint32_t((i * 7919) % n);
        auto c = layout::hit::caret_on(laid, doc::Pos::body(block, 0), 0);
        std::size_t page = c ? c->page : (i % laid.pages.size());
        benchmark::DoNotOptimize(layout::hit::hit(laid, page, doc::StoryRef::Body(), 200, 300));
        ++i;
    }
    state.counters["pages"] = double(laid.pages.size());
}
BENCHMARK(CaretAndHitQueries)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
