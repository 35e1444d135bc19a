#include "docbin/table.hpp"

#include <algorithm>
#include <cmath>

#include "doc/cow_pool.hpp"
#include "doc/model/block.hpp"
#include "docbin/fmt.hpp"

namespace quirewell::docbin::table {

namespace p = doc::props;

namespace {

std::optional<p::Rgb> colorref(ByteView o, std::size_t at) {
    if (o[at + 3] == 0xFF) return std::nullopt;
    return p::Rgb{o[at], o[at + 1], o[at + 2]};
}

p::BorderStyle brc_style(std::uint8_t t) {
    using S = p::BorderStyle;
    switch (t) {
    case 0:
        return S::none;
    case 2:
    case 21:
        return S::thick;
    case 3:
        return S::double_;
    case 4:
    case 5:
        return S::dotted;
    case 6:
    case 7:
        return S::dashed;
    case 8:
    case 9:
        return S::dotDash;
    case 10:
    case 24:
        return S::wave;
    case 17:
        return S::triple;
    default:
        return S::single;
    }
}

std::optional<p::Border> brc80(ByteView o, std::size_t at) {
    const std::uint8_t width = o[at], type = o[at + 1];
    if (type == 0 && width == 0) return std::nullopt;
    p::Border b;
    b.width = std::clamp(static_cast<float>(width) / 8.0f, 0.25f, 12.0f);
    b.style = brc_style(type);
    b.color = ico_color(o[at + 2]);
    b.space = static_cast<float>(o[at + 3] & 0x1F);
    return b;
}

void shd_records(RowInfo& r, ByteView o, std::uint8_t first, std::uint8_t last, bool raw) {
    for (std::size_t k = 0; 1 + 10 * k + 10 <= o.size(); ++k) {
        const std::size_t cell = first + k;
        if (cell > last) break;
        const std::size_t at = 1 + 10 * k;
        const std::uint16_t ipat = le16(o, at + 8);
        if (ipat == 0xFFFF) {
            if (!raw) r.shades.emplace_back(static_cast<std::uint8_t>(cell), std::nullopt);
            continue;
        }
        r.shades.emplace_back(static_cast<std::uint8_t>(cell), colorref(o, ipat == 1 ? at : at + 4));
    }
}

}  // namespace

RowInfo decode(ByteView grpprl) {
    RowInfo r;
    std::optional<std::int16_t> dxa_left, gap_half;
    for_each_sprm(grpprl, [&](const Sprm& s) {
        const ByteView o = s.operand;
        switch (s.opcode) {
        case 0x2416:
            r.in_table = o[0] != 0;
            break;
        case 0x2417:
            r.row_end = o[0] != 0;
            break;
        case 0x244B:
            r.inner_cell = o[0] != 0;
            break;
        case 0x244C:
            r.inner_row_end = o[0] != 0;
            break;
        case 0x3403:
        case 0x3466:
            r.cant_split = o[0] != 0;
            break;
        case 0x3404:
            r.header = o[0] != 0;
            break;
        case 0x5400:
        case 0x548A: {
            const std::uint16_t v = le16(o, 0);
            r.align = v == 1 ? p::Align::center : v == 2 ? p::Align::right : p::Align::left;
            break;
        }
        case 0x5624:
            if (o[1] > o[0]) r.merges.emplace_back(o[0], o[1]);
            break;
        case 0x6649: {
            const std::int32_t v = les32(o, 0);
            r.depth = v > 0 ? v : 0;
            break;
        }
        case 0x9407: {
            const std::int16_t v = les16(o, 0);
            if (v >= 0) {
                r.height = std::min(static_cast<float>(v) / 20.0f, 1584.0f);
                r.height_rule = p::HeightRule::atLeast;
            } else {
                r.height = std::min(-static_cast<float>(v) / 20.0f, 1584.0f);
                r.height_rule = p::HeightRule::exact;
            }
            break;
        }
        case 0x9601:
            dxa_left = les16(o, 0);
            break;
        case 0x9602:
            gap_half = les16(o, 0);
            break;
        case 0xD605: {
            p::Borders b;
            std::optional<p::Border>* sides[6] = {&b.top, &b.left, &b.bottom, &b.right, &b.between, &b.inside_v};
            for (std::size_t k = 0; k < 6; ++k)
                if (o.size() >= 5 + 4 * k) *sides[k] = brc80(o, 1 + 4 * k);
            r.borders = std::move(b);
            break;
        }
        case 0xD608: {
            r.bounds.clear();
            if (o.size() < 3 || o[2] == 0) break;
            const std::size_t n = o[2];
            for (std::size_t k = 0; k <= n; ++k) {
                if (o.size() < 5 + 2 * k) break;
                r.bounds.push_back(static_cast<float>(les16(o, 3 + 2 * k)) / 20.0f);
            }
            r.tcs.clear();
            for (std::size_t k = 0; k < n && k < 63; ++k) {
                const std::size_t at = 3 + 2 * (n + 1) + 20 * k;
                if (!fits(o, at, 20)) break;
                RowInfo::Tc tc;
                const std::uint16_t grf = le16(o, at);
                if (grf & 0x20) tc.vmerge = (grf & 0x40) ? p::VMerge::restart : p::VMerge::continue_;
                p::Borders b;
                std::optional<p::Border>* sides[4] = {&b.top, &b.left, &b.bottom, &b.right};
                for (std::size_t side = 0; side < 4; ++side)
                    if (le32(o, at + 4 + 4 * side) != 0xFFFFFFFF) *sides[side] = brc80(o, at + 4 + 4 * side);
                if (b.top || b.left || b.bottom || b.right) tc.borders = std::move(b);
                r.tcs.push_back(std::move(tc));
            }
            break;
        }
        case 0xD609: {
            for (std::size_t k = 0; 1 + 2 * k + 2 <= o.size() && k < 63; ++k) {
                const std::uint16_t v = le16(o, 1 + 2 * k);
                const std::uint32_t fore = v & 0x1F, back = (v >> 5) & 0x1F, ipat = v >> 10;
                if (fore == 31 && back == 31) continue;
                if (auto c = ico_color(ipat == 1 ? fore : back)) r.shades.emplace_back(static_cast<std::uint8_t>(k), c);
            }
            break;
        }
        case 0xD612:
        case 0xD670:
            shd_records(r, o, 0, 21, s.opcode == 0xD670);
            break;
        case 0xD616:
        case 0xD671:
            shd_records(r, o, 22, 43, s.opcode == 0xD671);
            break;
        case 0xD60C:
        case 0xD672:
            shd_records(r, o, 44, 62, s.opcode == 0xD672);
            break;
        case 0xD62B:
            if (o.size() < 3) break;
            if (o[2] == 3)
                r.vmerges.emplace_back(o[1], p::VMerge::restart);
            else if (o[2] == 1)
                r.vmerges.emplace_back(o[1], p::VMerge::continue_);
            break;
        case 0xD62C:
            if (o.size() < 4) break;
            for (std::size_t c = o[1]; c < o[2]; ++c)
                r.valigns.emplace_back(static_cast<std::uint8_t>(c), o[3] == 1   ? p::VAlign::center
                                                                     : o[3] == 2 ? p::VAlign::bottom
                                                                                 : p::VAlign::top);
            break;
        case 0xD62D: {
            if (o.size() < 13) break;
            const std::uint16_t ipat = le16(o, 11);
            if (ipat == 0xFFFF) break;
            const auto c = colorref(o, ipat == 1 ? 3 : 7);
            if (!c) break;
            for (std::size_t cell = o[1]; cell < std::min<std::size_t>(o[2], 63); ++cell)
                r.shades.emplace_back(static_cast<std::uint8_t>(cell), c);
            break;
        }
        case 0xD635: {
            if (o.size() < 6 || o[3] != 3) break;
            const float w = std::clamp(static_cast<float>(les16(o, 4)) / 20.0f, 0.0f, 1584.0f);
            for (std::size_t cell = o[1]; cell < std::min<std::size_t>(o[2], 63); ++cell)
                r.widths.emplace_back(static_cast<std::uint8_t>(cell), w);
            break;
        }
        default:
            break;
        }
    });
    if (dxa_left)
        r.indent = std::clamp(static_cast<float>(*dxa_left) / 20.0f - static_cast<float>(gap_half.value_or(0)) / 20.0f,
                              -1584.0f, 1584.0f);
    // Without a left indent of its own the row stands where its first cell boundary is: left
    // unset, a row the file sets in from the margin would be drawn at the margin.
    else if (!r.bounds.empty())
        r.indent = std::clamp(r.bounds.front(), -1584.0f, 1584.0f);
    return r;
}

namespace {

bool is_table_para(const RowInfo& r) { return r.in_table || r.row_end || r.cell_end; }

// Tables in cells deeper than this are read at this depth.
constexpr std::size_t kMaxDepth = 16;

bool empty_para(const doc::Block& b) {
    const auto* para = b.para();
    return para && para->text.empty();
}

// The records the tables read and their rows and cells share: with a record for each row and
// cell, Bug33519.doc's document holds 94 KiB against 73 KiB.
struct Pools {
    doc::SharePool<doc::Cow<p::TableProps>> tables;
    doc::SharePool<doc::Cow<p::RowProps>> rows;
    doc::SharePool<doc::Cow<p::CellProps>> cells;
};

// The table being assembled at one depth.
struct Assembly {
    std::vector<doc::table::Row> rows;
    std::vector<doc::table::Cell> cells;
    doc::Blocks pending;
    p::TableProps props;
    std::vector<float> grid;
    bool align_taken = false;
    bool indent_taken = false;

    void flush_cell() {
        doc::table::Cell c;
        c.props.mut().span = 1;
        // A cell ends with a paragraph, after a table in it too.
        if (pending.empty() || pending.back()->table()) pending.push_back(doc::para_block(doc::para::Paragraph()));
        c.blocks = std::move(pending);
        pending = doc::Blocks();
        cells.push_back(std::move(c));
    }

    // The left and right edge of each cell of the rows built so far, where the row's layout
    // gives them; empty for a row without one.
    std::vector<std::vector<std::pair<float, float>>> edges;

    doc::table::Row build_row(std::vector<doc::table::Cell> cs, const RowInfo& info) {
        std::vector<std::pair<float, float>> row_edges;
        if (info.bounds.size() == cs.size() + 1)
            for (std::size_t i = 0; i < cs.size(); ++i) row_edges.emplace_back(info.bounds[i], info.bounds[i + 1]);
        for (std::size_t i = 0; i < cs.size(); ++i) {
            auto& cp = cs[i].props.mut();
            auto first = [&](const auto& list) -> const auto* {
                for (const auto& e : list)
                    if (e.first == i) return &e;
                return static_cast<decltype(&list.front())>(nullptr);
            };
            if (const auto* e = first(info.vmerges))
                cp.vmerge = e->second;
            else if (i < info.tcs.size())
                cp.vmerge = info.tcs[i].vmerge;
            if (i < info.tcs.size() && info.tcs[i].borders) cp.borders = *info.tcs[i].borders;
            if (const auto* e = first(info.widths)) cp.width = e->second;
            if (const auto* e = first(info.valigns)) cp.valign = e->second;
            for (auto it = info.shades.rbegin(); it != info.shades.rend(); ++it)
                if (it->first == i) {
                    cp.shading = it->second;
                    break;
                }
        }
        std::size_t applied = 0;
        for (const auto& [first, limit] : info.merges) {
            if (applied++ >= 63) break;
            const std::size_t lim = std::min<std::size_t>(limit, cs.size());
            if (lim < std::size_t{first} + 2) continue;
            auto& keep = cs[first];
            keep.props.mut().span = static_cast<std::uint32_t>(std::min<std::size_t>(lim - first, 63));
            for (std::size_t k = std::size_t{first} + 1; k < lim; ++k)
                for (const auto& b : cs[k].blocks)
                    if (!empty_para(*b)) keep.blocks.push_back(b);
            cs.erase(cs.begin() + first + 1, cs.begin() + static_cast<std::ptrdiff_t>(lim));
            if (!row_edges.empty()) {
                row_edges[first].second = row_edges[lim - 1].second;
                row_edges.erase(row_edges.begin() + first + 1, row_edges.begin() + static_cast<std::ptrdiff_t>(lim));
            }
            if (keep.blocks.size() >= 2 && empty_para(*keep.blocks.front())) keep.blocks.erase(keep.blocks.begin());
        }
        // A cell that names no width of its own is as wide as its place in the row's cell layout:
        // the file keeps the widths the table was last drawn at there, not in preferred widths.
        // Left unset, the cells shrink to their words (PageSpecificHeadFoot.doc's header table).
        if (row_edges.size() == cs.size())
            for (std::size_t i = 0; i < cs.size(); ++i)
                if (!cs[i].props->width)
                    cs[i].props.mut().width = std::max(0.0f, row_edges[i].second - row_edges[i].first);
        edges.push_back(std::move(row_edges));
        doc::table::Row row;
        row.cells = std::move(cs);
        auto& rp = row.props.mut();
        rp.height = info.height;
        rp.heightRule = info.height_rule;
        rp.header = info.header;
        rp.cantSplit = info.cant_split;
        return row;
    }

    // Rows whose cells stand at other places than the first row's: the grid becomes the
    // columns between all the rows' cell edges, and each cell spans the columns between its own
    // edges, taking its width from them unless the row gave it one. On the first row's grid alone
    // the other rows' cells would fall into columns that are not theirs (table-merges.doc).
    void align_rows() {
        std::vector<float> xs;
        bool differ = false;
        for (const auto& re : edges) {
            if (re.empty()) continue;
            for (const auto& [l, r] : re) {
                xs.push_back(l);
                xs.push_back(r);
            }
            if (!edges.empty() && !edges.front().empty() && re != edges.front()) differ = true;
        }
        if (!differ) return;
        std::sort(xs.begin(), xs.end());
        std::vector<float> cuts;
        for (float x : xs)
            if (cuts.empty() || x - cuts.back() > 0.5f) cuts.push_back(x);
        if (cuts.size() < 2 || cuts.size() > 64) return;
        auto column = [&](float x) {
            return static_cast<std::size_t>(
                std::min_element(cuts.begin(), cuts.end(),
                                 [&](float a, float b) { return std::fabs(a - x) < std::fabs(b - x); }) -
                cuts.begin());
        };
        for (std::size_t r = 0; r < rows.size() && r < edges.size(); ++r) {
            auto& cells = rows[r].cells;
            if (edges[r].size() != cells.size()) continue;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const auto [l, rt] = edges[r][c];
                const std::size_t a = column(l), b = column(rt);
                cells[c].props.mut().span = static_cast<std::uint32_t>(std::max<std::size_t>(b > a ? b - a : 1, 1));
                if (!cells[c].props->width) cells[c].props.mut().width = std::max(0.0f, rt - l);
            }
        }
        grid.clear();
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) grid.push_back(cuts[k + 1] - cuts[k]);
    }

    void finish_row(const RowInfo& info) {
        rows.push_back(build_row(std::move(cells), info));
        cells.clear();
    }

    // The table, once its last cell is closed; none when it has no rows. Its rows and cells of
    // alike properties share the pools' records.
    std::optional<doc::SharedBlock> flush_table(Pools& pools) {
        if (!cells.empty() || !pending.empty()) {
            flush_cell();
            auto row = build_row(std::move(cells), RowInfo{});
            cells.clear();
            for (std::size_t j = 0; j < row.cells.size(); ++j) {
                auto& cp = row.cells[j].props;
                if (!cp->width && cp->span <= 1 && j < grid.size()) cp.mut().width = grid[j];
            }
            rows.push_back(std::move(row));
        }
        if (rows.empty()) return std::nullopt;
        align_rows();
        for (auto& row : rows) {
            pools.rows.share(row.props);
            for (auto& cell : row.cells) pools.cells.share(cell.props);
        }
        doc::table::Table t;
        t.props = pools.tables.share_value(props);
        t.grid = grid;
        t.rows = std::move(rows);
        return doc::SharedBlock::make(doc::Block(std::move(t)));
    }
};

// The tables open at each depth: [0] the outermost, [1] a table in one of its cells, … A table
// inside a cell stays a table there: replaced by its cells' paragraphs, its rows and cells would
// be lost on the page and in every save (test_2006ml.doc).
struct Nesting {
    doc::Blocks out;
    std::vector<Assembly> open;
    Pools pools;

    // Closes the tables deeper than `depth`, each into the cell that holds it, and opens
    // tables down to it.
    Assembly* at(std::size_t depth) {
        while (open.size() > depth) {
            std::optional<doc::SharedBlock> t = open.back().flush_table(pools);
            open.pop_back();
            if (t) (open.empty() ? out : open.back().pending).push_back(std::move(*t));
        }
        while (open.size() < depth) open.emplace_back();
        return depth ? &open.back() : nullptr;
    }
};

}  // namespace

doc::Blocks assemble(std::vector<ParaOut> paras) {
    Nesting nesting;
    for (auto& po : paras) {
        RowInfo& r = po.row;
        const std::size_t depth =
            is_table_para(r) ? std::clamp<std::size_t>(static_cast<std::size_t>(r.depth), 1, kMaxDepth) : 0;
        Assembly* level = nesting.at(depth);
        if (!level) {
            nesting.out.push_back(doc::para_block(std::move(po.para)));
            continue;
        }
        // A nested table's cells and rows end at paragraph marks that say so; the outermost
        // table's at cell marks.
        if (depth >= 2) {
            r.cell_end = r.inner_cell || r.inner_row_end;
            r.row_end = r.inner_row_end;
        }
        Assembly& a = *level;
        if (a.grid.empty() && r.bounds.size() >= 2)
            for (std::size_t k = 0; k + 1 < r.bounds.size() && k < 63; ++k)
                a.grid.push_back(std::max(0.0f, r.bounds[k + 1] - r.bounds[k]));
        if (!a.props.borders && r.borders) a.props.borders = *r.borders;
        if (!a.align_taken && r.align) {
            a.props.align = r.align;
            a.align_taken = true;
        }
        if (!a.indent_taken && r.indent) {
            a.props.indent = r.indent;
            a.indent_taken = true;
        }
        const bool empty = po.para.text.empty();
        if (!r.cell_end) {
            a.pending.push_back(doc::para_block(std::move(po.para)));
        } else if (!r.row_end) {
            // An empty cell mark ends a cell of other paragraphs without adding one of its own; in
            // a cell with nothing else it is the cell's paragraph, with its own properties (a fresh
            // paragraph in its place would lose the formatting the file gives the empty cell, and
            // test_numbered_list.doc's empty rows would stand taller than the office suite draws them).
            if (!empty || a.pending.empty() || a.pending.back()->table())
                a.pending.push_back(doc::para_block(std::move(po.para)));
            a.flush_cell();
        } else if (!empty) {
            a.pending.push_back(doc::para_block(std::move(po.para)));
            a.flush_cell();
            a.finish_row(r);
        } else {
            if (!(a.pending.empty() && !r.bounds.empty() && !a.cells.empty() && a.cells.size() + 1 >= r.bounds.size()))
                a.flush_cell();
            a.finish_row(r);
        }
    }
    nesting.at(0);
    return std::move(nesting.out);
}

}  // namespace quirewell::docbin::table
