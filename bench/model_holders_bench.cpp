// What the document model's holders save: the bytes its paragraphs, runs, tables and cells take
// as they are held (property records shared between holders, border sets and frames held apart;
// run and object lists as the vectors hold them, room included) against the same content held as
// plain values in each holder (every record its own, lists of just their items, borders and
// frames in their records). Counted over the generated 5,000-page
// document and bug65649.docx (182 pages); heap blocks are counted as the allocator rounds them
// (the request and its 8-byte header rounded up to 16, at least 32).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

#include "doc/edit/edit.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docx/read/read.hpp"
#include "five_hundred_pages.hpp"

namespace {

using namespace quirewell;
using namespace quirewell::doc;

std::size_t heap(std::size_t request) {
    if (request == 0) return 0;
    const std::size_t chunk = (request + 8 + 15) / 16 * 16;
    return chunk < 32 ? 32 : chunk;
}

struct Tally {
    std::size_t paragraphs = 0, runs = 0, cells = 0, tables = 0;
    // Property records: one per holder held plainly; each distinct shared record once as held.
    std::size_t props_plain = 0, props_held = 0;
    // Run and object lists, and the block a table sits in.
    std::size_t lists_plain = 0, lists_held = 0;
    std::size_t blocks_plain = 0, blocks_held = 0;
    // Border sets and frames inside the paragraph records, and border sets inside the cell records.
    std::size_t apart_plain = 0, apart_held = 0;
    std::size_t cell_borders_plain = 0, cell_borders_held = 0;
    std::unordered_set<const void*> seen;

    template <class T>
    void record(const Cow<T>& c, std::size_t plain_size, std::size_t held_extra) {
        props_plain += plain_size;
        props_held += sizeof(Cow<T>);
        if (seen.insert(&*c).second) props_held += heap(sizeof(T) + 16) + held_extra;
    }

    void para(const para::Paragraph& p) {
        ++paragraphs;
        runs += p.runs.size();
        const auto& pp = *p.props;
        // Held plainly: the border set and frame in the record, no separate blocks.
        const std::size_t para_plain = sizeof(props::ParaProps) - sizeof(pp.borders) - sizeof(pp.frame) +
                                       sizeof(std::optional<props::Borders>) + sizeof(std::optional<props::TextFrame>);
        const std::size_t para_apart =
            (pp.borders ? heap(sizeof(props::Borders)) : 0) + (pp.frame ? heap(sizeof(props::TextFrame)) : 0);
        if (seen.find(&pp) == seen.end()) {
            apart_plain += para_plain - sizeof(props::ParaProps);
            apart_held += para_apart;
        }
        record(p.props, para_plain, para_apart);
        record(p.mark, sizeof(props::CharProps), 0);
        for (const auto& r : p.runs) record(r.props, sizeof(props::CharProps), 0);
        // The runs' own bytes (length and record) less the record handle counted above.
        const std::size_t n = p.runs.size();
        lists_plain += sizeof(std::vector<para::Run>) + heap(n * sizeof(para::Run));
        lists_held += sizeof(p.runs) + heap(p.runs.capacity() * sizeof(para::Run));
        const std::size_t k = p.objects.size();
        lists_plain += sizeof(std::vector<para::InlineObject>) + heap(k * sizeof(para::InlineObject));
        lists_held += sizeof(p.objects) + heap(p.objects.capacity() * sizeof(para::InlineObject));
    }

    void blocks(const Blocks& list) {
        for (const auto& b : list) {
            blocks_plain += heap(sizeof(std::variant<para::Paragraph, table::Table>) + 16);
            blocks_held += heap(sizeof(Block) + 16);
            if (const auto* p = b->para()) {
                para(*p);
                continue;
            }
            const table::Table& t = *b->table();
            ++tables;
            record(t.props, sizeof(props::TableProps), 0);
            for (const auto& row : t.rows) {
                record(row.props, sizeof(props::RowProps), 0);
                for (const auto& cell : row.cells) {
                    ++cells;
                    const auto& cp = *cell.props;
                    const std::size_t cell_plain =
                        sizeof(props::CellProps) - sizeof(cp.borders) + sizeof(std::optional<props::Borders>);
                    if (seen.find(&cp) == seen.end()) {
                        cell_borders_plain += cell_plain - sizeof(props::CellProps);
                        if (cp.borders) cell_borders_held += heap(sizeof(props::Borders));
                    }
                    record(cell.props, cell_plain, 0);
                    blocks(cell.blocks);
                }
            }
        }
    }
};

void count(benchmark::State& state, const Document& d, double pages) {
    Tally t;
    for (auto _ : state) {
        t = Tally{};
        t.blocks(d.body);
        for (const auto& [id, part] : d.parts) t.blocks(part.blocks);
        benchmark::DoNotOptimize(t.props_held);
    }
    const auto per_page = [&](std::size_t bytes) { return static_cast<double>(bytes) / 1024.0 / pages; };
    state.counters["paragraphs"] = static_cast<double>(t.paragraphs);
    state.counters["runs"] = static_cast<double>(t.runs);
    state.counters["cells"] = static_cast<double>(t.cells);
    state.counters["plain_props_kib_page"] = per_page(t.props_plain);
    state.counters["held_props_kib_page"] = per_page(t.props_held);
    state.counters["plain_lists_kib_page"] = per_page(t.lists_plain);
    state.counters["held_lists_kib_page"] = per_page(t.lists_held);
    state.counters["plain_blocks_kib_page"] = per_page(t.blocks_plain);
    state.counters["held_blocks_kib_page"] = per_page(t.blocks_held);
    state.counters["plain_apart_kib_page"] = per_page(t.apart_plain);
    state.counters["held_apart_kib_page"] = per_page(t.apart_held);
    state.counters["plain_cell_borders_kib_page"] = per_page(t.cell_borders_plain);
    state.counters["held_cell_borders_kib_page"] = per_page(t.cell_borders_held);
}

void generated(benchmark::State& state) {
    static const Document d = bench::five_thousand_pages();
    count(state, d, 5000);
}
BENCHMARK(generated)->Unit(benchmark::kMillisecond)->Iterations(1);

void bug65649(benchmark::State& state) {
    static const auto d = [] {
        std::ifstream in(std::string(QW_BENCH_TESTDATA) + "/docx/bug65649.docx", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return docx::read::read(bytes);
    }();
    if (!d) {
        state.SkipWithError("bug65649.docx did not read");
        return;
    }
    count(state, *d, 182);
}
BENCHMARK(bug65649)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
