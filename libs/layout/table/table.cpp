/*
 * Turns a table of the document into rows of placed items. Column widths come first: the grid or
 * an even split, scaled to a requested width, then adjusted by the content measures that
 * column_content gathers row by row. layout_table then makes two passes over the rows: the first
 * lays out cell contents and finds heights, the second, once vertical merges have settled those
 * heights, places fills, text, rules and cell records. The context carries list counters, equation
 * numbers and a memo of rows from earlier passes, so rows must be visited top to bottom and
 * measuring must leave the counters as it found them. measure_table_columns and autofit_widths
 * form a separate path that needs just the document and a width.
 */
#include "layout/table/table.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "layout/limits.hpp"
#include "layout/page/pass.hpp"
#include "layout/page/records_internal.hpp"
#include "layout/table/memo.hpp"

namespace quirewell::layout::table {

// Walks the clusters once, tracking the widest unbreakable run and the widest whole line. Spaces
// wait in `pending` and join the line when something follows them, so trailing spaces add no
// width. Two clusters of 5, a space of 3 and two more of 5 give a run of 10 and a line of 23.
std::pair<float, float> para_content(const para::ParaLayout& pl) {
    float run = 0, line = 0, pending = 0, widest_run = 0, widest_line = 0;
    // Keeps a NaN sum from replacing a good maximum.
    auto mx = [](float a, float b) { return std::isnan(b) ? a : std::max(a, b); };
    for (const auto& c : pl.clusters) {
        // NaN is tested first because clamp would pass it through. An infinite advance ends up as
        // 100000.
        float w = std::isnan(c.adv) ? 0.0f : std::clamp(c.adv, 0.0f, 100000.0f);
        if (c.kind.is_break()) {
            widest_run = mx(widest_run, run);
            widest_line = mx(widest_line, line);
            // Clearing `pending` here keeps spaces before a forced break from being charged to the
            // next line.
            run = line = pending = 0;
        } else if (c.kind == para::ClKind::Space) {
            widest_run = mx(widest_run, run);
            pending += w;
            run = 0;
        } else {
            run += w;
            line += pending + w;
            pending = 0;
            // A permitted break ends the run but not the line: the minimum may split here, while
            // the maximum assumes the text stays together.
            if (c.break_after) {
                widest_run = mx(widest_run, run);
                run = 0;
            }
        }
    }
    // Negative indents count as zero, so they can't make a column narrower than its text. The
    // first-line indent is added to both figures, whichever line turned out widest.
    float indents =
        std::max(pl.rp->indentLeft, 0.0f) + std::max(pl.rp->indentRight, 0.0f) + std::max(pl.rp->indentFirst, 0.0f);
    return {mx(widest_run, run) + indents, mx(widest_line, line) + indents};
}
namespace {

using doc::props::Border;
using doc::props::Borders;
using doc::props::BorderStyle;
using doc::styles::TableStyleProps;
using doc::table::Table;

// The order is top, left, bottom, right, as in the other margin arrays here: entries 1 and 3 go
// into widths, 0 and 2 into heights.
constexpr std::array<float, 4> kDefaultMargins{0, 5.4f, 0, 5.4f};

// Column positions throughout are sums of this capped figure, so counting, flags, measures and
// layout agree on where a cell starts. A cell asking for 100 columns takes 63 in each of them.
std::size_t span_of(const doc::table::Cell& c) { return std::min<std::size_t>(c.props->columns(), 63); }

// Replaces NaN and both infinities, so that one bad number doesn't spread into heights and
// rectangles.
float fin(float v, float dflt = 0) { return std::isfinite(v) ? v : dflt; }

// The level a numbering reference names: list 0 and a missing list or level give none.
std::optional<doc::numbering::Level> level_of(const doc::Document& d, const std::optional<doc::props::NumRef>& ref) {
    if (!ref || ref->num == 0) return std::nullopt;
    return d.numbering.level(ref->num, ref->level);
}

// A border can be set and still not draw. Such a border takes no room in the row, yet it still
// overrides weaker borders in cell_edges.
bool draws(const std::optional<Border>& b) { return b && b->style != BorderStyle::none && b->width > 0; }

// The table-style conditions that hold for one cell. bits() packs them with the header lowest, so
// header plus first column is 1 + 4 = 5; the numbers serve as keys for kept rows and for the text
// layers in layout_table.
struct Flags {
    bool header = false, total = false, first_col = false, last_col = false, row_band = false, col_band = false;
    std::uint32_t bits() const {
        return header | total << 1 | first_col << 2 | last_col << 3 | row_band << 4 | col_band << 5;
    }
};

// `r` and `c` are the cell's row and first grid column, `s` its span, `R` and `C` the table's
// size. Without a style no flag is set, so the look options alone have no effect.
Flags flags_of(const Table& t, const std::optional<TableStyleProps>& style, std::size_t r, std::size_t c, std::size_t s,
               std::size_t R, std::size_t C) {
    Flags f;
    if (!style) return f;
    const auto& look = t.props->look;
    f.header = r == 0 && look.headerRow;
    // The row of a one-row table can be a header but not a total, so the two flags don't meet on
    // one cell.
    f.total = R != 1 && look.totalRow && r + 1 == R;
    f.first_col = c == 0 && look.firstColumn;
    // The test uses the cell's far side, so a merged cell that reaches the last column counts. In
    // a one-column table the column can be first but not last.
    f.last_col = C > 1 && look.lastColumn && c + s >= C;
    std::size_t h = look.headerRow ? 1 : 0;
    // The lower bound of 1 keeps the division below from dividing by zero.
    std::uint32_t band = std::clamp<std::uint32_t>(style->parts.bandSize.value_or(1), 1, 1000);
    // Bands are counted from the first row under the header. With a header and a band size of 2,
    // rows 1 and 2 are banded, 3 and 4 are not, 5 and 6 are again.
    f.row_band = look.bandedRows && !f.header && ((r > h ? r - h : 0) / band) % 2 == 0;
    std::size_t fc = look.firstColumn ? 1 : 0;
    // Column bands are one column wide whatever the band size, and a spanning cell goes by the
    // column it starts in.
    f.col_band = look.bandedColumns && !f.first_col && (c > fc ? c - fc : 0) % 2 == 0;
    return f;
}

// The conditional formatting flags a table style gives anything to (`all`: a flag whose parts
// are all unset changes no cell's text, edges or fill, and the first column's holds back the
// last column's fill).
struct UsedFlags {
    std::uint32_t all = 0;
};

// Masking out flags with nothing behind them lets more kept rows be reused. If the style has no
// band parts, a row inserted higher up flips the banding of the rows below without changing their
// stored flags. A new conditional part read by cell_text, cell_edges or cell_fill has to be
// counted here too, or stale rows would be taken over.
UsedFlags flags_used(const std::optional<TableStyleProps>& style) {
    if (!style) return {};
    const auto& p = style->parts;
    auto set = [](const doc::props::CharProps& c) { return !(c == doc::props::CharProps{}); };
    Flags text;
    text.header = set(p.headerChr);
    text.total = set(p.totalChr);
    text.first_col = set(p.firstColChr);
    text.last_col = set(p.lastColChr);
    text.row_band = set(p.bandChr);
    text.col_band = set(p.colBandChr);
    Flags all = text;
    all.header = all.header || p.headerBorders || p.headerFill;
    all.total = all.total || p.totalBorders || p.totalFill || p.totalBorderTop;
    all.first_col = all.first_col || p.firstColBorders || p.firstColFill || p.lastColFill;
    all.last_col = all.last_col || p.lastColBorders || p.lastColFill;
    all.row_band = all.row_band || p.bandBorders || p.bandFill;
    all.col_band = all.col_band || p.colBandBorders || p.colBandFill;
    return {all.bits()};
}

// The text properties the style gives a cell.
para::CellText cell_text(const TableStyleProps& st, const Flags& f) {
    // The overlay order sets precedence: the base text first, then column band, row band, first
    // column, last column, and the header or total row on top. Unlike cell_fill, where the first
    // column is asked before the last, the last column is applied over the first here.
    para::CellText out;
    out.para = st.para;
    out.chr = st.chr;
    const auto& p = st.parts;
    if (f.col_band) out.chr.overlay(p.colBandChr);
    if (f.row_band) out.chr.overlay(p.bandChr);
    if (f.first_col) out.chr.overlay(p.firstColChr);
    if (f.last_col) out.chr.overlay(p.lastColChr);
    if (f.header)
        out.chr.overlay(p.headerChr);
    else if (f.total)
        out.chr.overlay(p.totalChr);
    return out;
}

// The first set found is taken whole: sides are not mixed between the table, its style and the
// defaults.
std::array<float, 4> table_margins(const Table& t, const std::optional<TableStyleProps>& style) {
    if (t.props->cellMargins) return *t.props->cellMargins;
    if (style && style->parts.cellMargins) return *style->parts.cellMargins;
    return kDefaultMargins;
}

// Edges: top, left, bottom, right.
struct Edges {
    std::optional<Border> top, left, bottom, right;
};

// An edge of the table-level border set: the table's own, else its style's.
std::optional<Border> table_edge(const Table& t, const std::optional<TableStyleProps>& style,
                                 std::optional<Border> Borders::*member) {
    // The fallback works side by side: a table that sets just its top border still takes its left
    // one from the style.
    if (t.props->borders && (*t.props->borders).*member) return (*t.props->borders).*member;
    if (style && style->parts.borders) return (*style->parts.borders).*member;
    return std::nullopt;
}

// Resolves the four sides from three layers, strongest first: the cell's own borders, those of the
// style's conditional parts, then the table-level set, where inner sides use `between` and
// `inside_v` instead of the outer borders. The result is in visual order, already swapped for a
// right-to-left table.
Edges cell_edges(const Table& t, const std::optional<TableStyleProps>& style, const doc::table::Cell& cell,
                 const Flags& f, std::size_t r, std::size_t R, std::size_t c, std::size_t s, std::size_t C) {
    auto level = [&](std::optional<Border> Borders::*member) { return table_edge(t, style, member); };
    bool first_row = r == 0, last_row = r + 1 == R, first_col = c == 0, last_col = c + s >= C;
    Edges cond;
    // A column part is a block running down the table: its top and bottom belong to the first and
    // last rows, and its `between` border separates the rows inside.
    auto apply_col = [&](const doc::Box<Borders>& b) {
        if (!b) return;
        if (auto e = first_row ? b->top : b->between) cond.top = e;
        if (auto e = last_row ? b->bottom : b->between) cond.bottom = e;
        if (b->left) cond.left = b->left;
        if (b->right) cond.right = b->right;
    };
    // A row part gives its own top and bottom to each cell in it. In both helpers an unset side
    // leaves what an earlier part put there.
    auto apply_row = [&](const doc::Box<Borders>& b) {
        if (!b) return;
        if (b->top) cond.top = b->top;
        if (b->bottom) cond.bottom = b->bottom;
        if (b->left) cond.left = b->left;
        if (b->right) cond.right = b->right;
    };
    if (style) {
        const auto& p = style->parts;
        // Parts applied later replace sides set by earlier ones, so the header and total rows win
        // over columns, and columns over bands.
        if (f.col_band) apply_col(p.colBandBorders);
        if (f.row_band) apply_row(p.bandBorders);
        if (f.first_col) apply_col(p.firstColBorders);
        if (f.last_col) apply_col(p.lastColBorders);
        if (f.header) apply_row(p.headerBorders);
        if (f.total) apply_row(p.totalBorders);
    }
    // Side borders of conditional parts hold at the table's outer edges only. Inside, the side
    // falls back to the cell's own border or the table's `inside_v`.
    if (!first_col) cond.left.reset();
    if (!last_col) cond.right.reset();
    const auto& own = cell.props->borders;
    Edges e;
    // The first border that is set wins, even one whose style is none: that is how a cell switches
    // off a line the table would draw.
    auto pick = [](std::initializer_list<std::optional<Border>> l) -> std::optional<Border> {
        for (const auto& b : l)
            if (b) return b;
        return std::nullopt;
    };
    e.top =
        pick({own ? own->top : std::nullopt, cond.top, first_row ? level(&Borders::top) : level(&Borders::between)});
    e.bottom = pick(
        {own ? own->bottom : std::nullopt, cond.bottom, last_row ? level(&Borders::bottom) : level(&Borders::between)});
    e.left = pick(
        {own ? own->left : std::nullopt, cond.left, first_col ? level(&Borders::left) : level(&Borders::inside_v)});
    e.right = pick(
        {own ? own->right : std::nullopt, cond.right, last_col ? level(&Borders::right) : level(&Borders::inside_v)});
    // The total row's separate top border replaces whatever was picked, the cell's own included,
    // unless the total part's border set has a top itself.
    if (style && f.total && (!style->parts.totalBorders || !style->parts.totalBorders->top) &&
        style->parts.totalBorderTop)
        e.top = style->parts.totalBorderTop.optional();
    // The sides were resolved in column order. Right-to-left tables mirror their columns in
    // layout_table, so the swap must come after the resolving, to match the mirrored boxes.
    if (t.props->bidiVisual) std::swap(e.left, e.right);
    return e;
}

// The first fill found wins, from the cell's own shading down to the style's general fill. A part
// that applies but has no fill lets the search go on.
std::optional<doc::props::Rgb> cell_fill(const std::optional<TableStyleProps>& style, const doc::table::Cell& cell,
                                         const Flags& f) {
    if (cell.props->shading) return cell.props->shading;
    if (!style) return std::nullopt;
    const auto& p = style->parts;
    if (f.header && p.headerFill) return p.headerFill;
    if (!f.header && f.total && p.totalFill) return p.totalFill;
    if (f.first_col && p.firstColFill) return p.firstColFill;
    // A cell across the full width is both first and last column. It doesn't take the last
    // column's fill, even when the first column has none.
    if (!f.first_col && f.last_col && p.lastColFill) return p.lastColFill;
    if (f.row_band && p.bandFill) return p.bandFill;
    if (f.col_band && p.colBandFill) return p.colBandFill;
    return p.fill;
}

// (min, max) content widths per grid column, margins included; none when no cell has content.
// A cell over several columns: its first column, its span and its (minimum, maximum).
struct Spanning {
    std::size_t c, span;
    std::pair<float, float> p;
};

// Spreads what spanning cells need beyond their columns equally over those columns; with
// `floor_max` a column's maximum stays at least its minimum.
void spread_spans(std::vector<std::pair<float, float>>& cols, const std::vector<Spanning>& spans, bool floor_max) {
    // Spans are handled in order, each seeing the widths earlier ones raised. Columns (10, 20) and
    // (10, 30) under a span needing (50, 40) lack 30 of minimum and no maximum, so each minimum
    // rises by 15: (25, 20) and (25, 30), or (25, 25) and (25, 30) with `floor_max`.
    for (const auto& sp : spans) {
        std::size_t end = std::min(cols.size(), sp.c + sp.span);
        // A cell starting beyond the columns is dropped, which also keeps the divisor `n` at 1 or
        // more.
        if (sp.c >= end) continue;
        float smin = 0, smax = 0;
        for (std::size_t i = sp.c; i < end; ++i) {
            smin += cols[i].first;
            smax += cols[i].second;
        }
        float n = float(end - sp.c);
        float emin = std::max(sp.p.first - smin, 0.0f) / n, emax = std::max(sp.p.second - smax, 0.0f) / n;
        for (std::size_t i = sp.c; i < end; ++i) {
            cols[i].first += emin;
            // Without `floor_max` a maximum may stay below its minimum, so the caller has to take
            // the larger of the two before using it.
            cols[i].second = floor_max ? std::max(cols[i].second + emax, cols[i].first) : cols[i].second + emax;
        }
    }
}

// Whether a table nested in a cell asks for its grid's width there: it has no usable width in
// points of its own but asks for one, or for a percentage. Widths of its cells alone ask for
// nothing: a table pasted into a cell (its grid the page's width) would then widen its column and,
// laid out no narrower than its grid, run past the outer table's edge into the margin, and a table
// laid over columns it spans (its grid theirs) would push the columns it covers out of line with
// the rows around it.
bool asks_for_its_grid(const Table& t) {
    if (t.props->width && std::isfinite(*t.props->width)) return false;
    // A width that is set but not finite gets this far and counts as asking, since there is no
    // usable number to take instead.
    return t.props->width || t.props->widthPct;
}

// The measures of the cells of row `r` that are not covered by a vertical merge.
std::vector<CellMeasure> measure_row(Ctx& ctx, doc::StoryRef story, const Table& t,
                                     const std::optional<TableStyleProps>& style, std::size_t r, std::size_t R,
                                     std::size_t C, std::size_t depth, bool& content);

// Gathers what a row's measures depend on besides the row and its flags. A kept measure is reused
// only under an equal environment, so a further setting that measuring comes to depend on must be
// added here, or rows measured under its old value would be taken as current.
MeasureEnv measure_env(const Ctx& ctx, doc::StoryRef story, const Table& t, std::size_t C, std::size_t depth) {
    const auto& st = ctx.doc.settings;
    return MeasureEnv{ctx.cache.fingerprint,
                      ctx.opt,
                      t.props,
                      C,
                      depth,
                      story,
                      ctx.grid,
                      ctx.deleted_hidden,
                      !ctx.budget.open.empty(),
                      std::uint32_t(st.compatMode),
                      st.allowSpaceOfSameStyleInTable,
                      st.sumParagraphSpacing};
}

// The paragraph layouts and measures looked up in the cache so far.
std::uint64_t lookups(const Ctx& ctx) { return ctx.cache.hits + ctx.cache.misses; }

// A row's count of lookups as its kept entry holds it.
std::uint32_t row_lookups(std::uint64_t n) { return std::uint32_t(std::min<std::uint64_t>(n, 0xFFFF'FFFFu)); }

// Whether a row laid out now is kept for later passes (none is for a cache of one layout).
bool kept_for_later(const Ctx& ctx, const doc::table::Row& row) { return !ctx.cache.one_layout && keepable(row); }

// The memo is made at first use and belongs to the cache, which is how rows survive from one pass
// to the next.
RowMemo& memo_of(Ctx& ctx) {
    if (!ctx.cache.table_rows) ctx.cache.table_rows = std::make_unique<RowMemo>();
    return *ctx.cache.table_rows;
}

// Each cell's conditional formatting flags, those the style gives nothing to left out.
std::vector<std::uint32_t> row_flags(const Table& t, const std::optional<TableStyleProps>& style, const UsedFlags& used,
                                     std::size_t r, std::size_t R, std::size_t C) {
    std::vector<std::uint32_t> out;
    out.reserve(t.rows[r].cells.size());
    std::size_t c = 0;
    for (const auto& cell : t.rows[r].cells) {
        std::size_t s = span_of(cell);
        // Flags are worked out for vertically merged cells too, so the list has one entry per cell
        // and `c` stays in step with the grid.
        out.push_back(flags_of(t, style, r, c, s, R, C).bits() & used.all);
        c += s;
    }
    return out;
}

// `story` is what the kept row measures are known by beside the table (the row memo, whose
// figures memo.hpp gives): the same rows in another story measure apart.
std::optional<std::vector<std::pair<float, float>>> column_content(Ctx& ctx, doc::StoryRef story, const Table& t,
                                                                   const std::optional<TableStyleProps>& style,
                                                                   std::size_t depth) {
    // Takes each row's measures from the memo when they were made under the same environment, and
    // from measure_row otherwise. Cells of one column raise that column directly; spanning cells
    // wait until the end. The result is nothing when no cell had content, which tells layout_table
    // to leave its widths alone.
    std::size_t C = grid_columns(t), R = t.rows.size();
    std::vector<std::pair<float, float>> cols(C, {0, 0});
    std::vector<Spanning> spans;
    bool content = false;
    RowMemo& memo = memo_of(ctx);
    const auto env = memo.intern(measure_env(ctx, story, t, C, depth));
    const UsedFlags used = flags_used(style);
    auto add = [&](const CellMeasure& cm) {
        if (cm.span == 1 && cm.col < C) {
            cols[cm.col].first = std::max(cols[cm.col].first, cm.p.first);
            cols[cm.col].second = std::max(cols[cm.col].second, cm.p.second);
        } else {
            spans.push_back({cm.col, cm.span, cm.p});
        }
    };
    for (std::size_t r = 0; r < R; ++r) {
        const auto flags = row_flags(t, style, used, r, R, C);
        RowEntry* e = memo.find(t.rows[r], flags);
        // An entry can exist with measures from another environment. It is then measured again and
        // refreshed in place instead of being added twice.
        if (!e || !RowMemo::same(e->measured, env)) {
            bool any = false;
            const std::uint64_t looked = lookups(ctx);
            auto m = measure_row(ctx, story, t, style, r, R, C, depth, any);
            if (!e && kept_for_later(ctx, t.rows[r])) e = &memo.put(t.rows[r], flags);
            // Measures are stored by position, so the counts must match. measure_row leaves out
            // cells continued from above, so its list can be shorter than the row.
            if (e && e->cells.size() != m.size()) {
                e->measured = base::Shared<MeasureEnv>::none();  // not one measure a cell: not kept
                e = nullptr;
            }
            if (!e) {
                // Measures that are not kept still count towards the columns; they are simply
                // taken again next time.
                for (const auto& cm : m) add(cm);
                content = content || any;
                continue;
            }
            for (std::size_t k = 0; k < m.size(); ++k) e->cells[k].measure = m[k];
            e->content = any;
            e->measured = env;
            e->measure_lookups = row_lookups(lookups(ctx) - looked);
        } else {
            // The measures taken over count as found in the cache.
            ctx.cache.hits += e->measure_lookups;
        }
        memo.touch(*e);
        for (const auto& kc : e->cells) add(kc.measure);
        content = content || e->content;
    }
    // Spans come last because they spread only what the finished single columns lack.
    spread_spans(cols, spans, false);
    if (!content) return std::nullopt;
    return cols;
}

std::vector<CellMeasure> measure_row(Ctx& ctx, doc::StoryRef story, const Table& t,
                                     const std::optional<TableStyleProps>& style, std::size_t r, std::size_t R,
                                     std::size_t C, std::size_t depth, bool& content) {
    // Measures a row without knowing column widths. Continued cells are skipped but still move `c`
    // on, so the cells after them keep their grid positions.
    auto tm = table_margins(t, style);
    std::vector<CellMeasure> out;
    std::size_t c = 0;
    for (const auto& cell : t.rows[r].cells) {
        std::size_t s = span_of(cell);
        if (cell.props->vmerge == doc::props::VMerge::continue_) {
            c += s;
            continue;
        }
        std::optional<para::CellText> layer;
        if (style) layer = cell_text(*style, flags_of(t, style, r, c, s, R, C));
        std::pair<float, float> P{0, 0};
        for (const auto& blk : cell.blocks) {
            std::pair<float, float> q{0, 0};
            if (const auto* p = blk->para()) {
                // A list paragraph is measured with its level (its indents) and no label text.
                std::optional<para::LabelIn> blank;
                std::optional<doc::props::NumRef> ref = p->props->numbering;
                if (!ref) ref = ctx.resolved(*p).numbering;
                if (auto level = level_of(ctx.doc, ref)) blank = para::LabelIn{std::string(), std::move(*level)};
                // At a width of 100000 lines have practically no reason to wrap, and para_content
                // reads the widths from the clusters, not from the lines.
                q = ctx.para_measured(*p, layer ? &*layer : nullptr, blank ? &*blank : nullptr, 100000, para_content);
            } else if (const auto* nt = blk->table(); nt && depth < limits::kMeasuredTableDepth) {
                // The nested table asks for its preferred width: its own, else its grid's when it
                // asks for a width; a table that is not fixed also for its content.
                float W = 0;
                if (nt->props->width && std::isfinite(*nt->props->width))
                    W = *nt->props->width;
                else if (asks_for_its_grid(*nt))
                    for (float g : nt->grid)
                        if (std::isfinite(g)) W += std::max(g, 0.0f);
                W = std::clamp(W, 0.0f, 100000.0f);
                q = {W, W};
                // A fixed table with a usable width is taken at its word. Others are also measured
                // one level deeper and the larger figures win: a width of 100 over columns summing
                // to (120, 150) asks for (120, 150). Tables nested beyond the depth limit ask for
                // nothing, which ends the recursion.
                if (!(W > 0 && nt->props->fixed)) {
                    std::optional<TableStyleProps> ns;
                    if (nt->props->style) ns = ctx.doc.styles.table_style(*nt->props->style);
                    if (auto m = column_content(ctx, story, *nt, ns, depth + 1)) {
                        std::pair<float, float> sum{0, 0};
                        for (auto [a, b] : *m) {
                            sum.first += a;
                            sum.second += b;
                        }
                        q = {std::max(q.first, sum.first), std::max(q.second, sum.second)};
                    }
                }
            }
            // Blocks are stacked, so the cell needs the widest of them, not their sum.
            P.first = std::max(P.first, q.first);
            P.second = std::max(P.second, q.second);
        }
        // Tested before the margins are added, so that a table of empty cells does not count as
        // having content.
        if (P.second > 0) content = true;
        auto m = cell.props->margins ? *cell.props->margins : tm;
        P.first += m[1] + m[3];
        P.second += m[1] + m[3];
        // A column past the 32-bit range stays past every grid's columns.
        out.push_back({std::uint32_t(std::min<std::size_t>(c, 0xFFFF'FFFFu)), std::uint32_t(s), P});
        c += s;
    }
    return out;
}

// A cell whose text runs down or up: laid out upright at a length, then turned into the cell.
// The list and equation numbers are kept from before its first layout, so that laying it out
// again at another length numbers it the same way.
struct Turned {
    TextDirection dir = TextDirection::down;
    // The length runs along the text, which is the cell's vertical direction after turning. The
    // thickness is the height of the stacked lines, which becomes horizontal room.
    float length = 0;
    float thickness = 0;
    float top = 0;  // the content's top offset in the row
    doc::numbering::Counters counters;
    std::uint32_t eq = 0;
    std::vector<std::uint32_t> path;
    // Borrowed pointers: the blocks belong to the document and the layer to the list of texts in
    // layout_table, so a Turned must not outlive that call.
    const doc::Blocks* blocks = nullptr;
    const para::CellText* layer = nullptr;  // the table's, for its flags
};

// Labels laid out in a kept row stay right only if the counters on reaching it equal those it was
// first laid out with.
bool same_list_counters(const doc::numbering::Counters& a, const doc::numbering::Counters& b) {
    return a.counts == b.counts && a.started == b.started;
}

// One cell with a width of its own is enough to make layout_table respect the grid and widen
// columns only where content doesn't fit.
bool any_cell_width(const Table& t) {
    for (const auto& r : t.rows)
        for (const auto& c : r.cells)
            if (c.props->width || c.props->widthPct) return true;
    return false;
}

}  // namespace

// Rows may be wider than the declared grid: a grid of 2 with a row spanning 1 + 2 gives 3, and
// layout_table then divides the width evenly because the grid no longer matches. A table with
// neither grid nor cells gives 0.
std::size_t grid_columns(const Table& t) {
    std::size_t c = t.grid.size();
    for (const auto& r : t.rows) {
        std::size_t sum = 0;
        for (const auto& cell : r.cells) sum += span_of(cell);
        c = std::max(c, sum);
    }
    return c;
}

// Positions outside the table are allowed and get the table's margins, so first_cell_left_margin
// works on an empty table.
std::array<float, 4> cell_margins(const Ctx& ctx, const Table& t, std::size_t row, std::size_t cell) {
    if (row < t.rows.size() && cell < t.rows[row].cells.size() && t.rows[row].cells[cell].props->margins)
        return *t.rows[row].cells[cell].props->margins;
    std::optional<TableStyleProps> style;
    if (t.props->style) style = ctx.doc.styles.table_style(*t.props->style);
    return table_margins(t, style);
}

float first_cell_left_margin(const Ctx& ctx, const Table& t) { return cell_margins(ctx, t, 0, 0)[1]; }

std::optional<doc::numbering::Level> list_level(const doc::Document& d, const doc::para::Paragraph& p) {
    // Numbering set on the paragraph wins over what its styles resolve to.
    std::optional<doc::props::NumRef> ref = p.props->numbering;
    if (!ref) ref = d.styles.resolve_para_in(*p.props).numbering;
    return level_of(d, ref);
}

// `available` is the width offered and `path` the table's place in the document. The context's
// counters must stand where the table begins; on return they have moved past its rows, including
// rows taken from the memo.
TableLayout layout_table(Ctx& ctx, doc::StoryRef story, const Table& t, const doc::Path& path, float available,
                         std::size_t depth) {
    TableLayout out;
    std::optional<TableStyleProps> style;
    if (t.props->style) style = ctx.doc.styles.table_style(*t.props->style);
    // `N` is at least 1, so a table without columns still has one width and nothing below divides
    // by zero.
    std::size_t C = grid_columns(t), N = std::max<std::size_t>(C, 1), R = t.rows.size();
    // Column widths.
    std::vector<float> w(N);
    if (t.grid.size() == N) {
        // A grid that matches is used with a floor of 4 for each column; an entry that is not
        // finite becomes 72.
        for (std::size_t i = 0; i < N; ++i) w[i] = std::isfinite(t.grid[i]) ? std::max(t.grid[i], 4.0f) : 72.0f;
    } else {
        for (auto& x : w) x = available / float(N);
    }
    auto sum = [&] {
        float s = 0;
        for (float x : w) s += x;
        return s;
    };
    float S = sum();
    std::optional<float> target;
    // A percentage wins over a width in points and is capped at ten times the available width.
    // Fifty percent of 400 gives 200.
    if (t.props->widthPct && *t.props->widthPct > 0)
        target = std::min(*t.props->widthPct / 100.0f, 10.0f) * available;
    else if (t.props->width && *t.props->width > 0)
        target = *t.props->width;
    if (target) {
        // Scaling keeps the proportions: columns of 100 and 300 with a target of 200 become 50 and
        // 150.
        for (auto& x : w) x *= *target / std::max(S, 1.0f);
        S = *target;
    }
    float T = S;
    bool done = false;
    // Moderate overhang is accepted. With 400 available a table of 550 keeps its width for now,
    // while one of 700 is scaled to 400. A fixed table keeps its width and skips the fit to
    // content.
    if (S > 1.5f * available && !t.props->fixed) {
        for (auto& x : w) x *= available / std::max(S, 1.0f);
        T = available;
    } else if (t.props->fixed) {
        done = true;
    }
    if (!done) {
        // Measuring goes through the same context as layout. Restoring the numbers afterwards
        // keeps an item from being counted once for its measure and again for its layout.
        std::uint32_t saved_eq = ctx.eq;
        auto saved_counters = ctx.counters;
        auto m = column_content(ctx, story, t, style, depth);
        ctx.eq = saved_eq;
        ctx.counters = std::move(saved_counters);
        if (m) {
            // The size check skips a table without grid columns, whose measures are empty while
            // `N` is 1.
            if (std::isfinite(available) && m->size() == N) {
                if (!t.props->width && !t.props->widthPct && !any_cell_width(t)) {
                    float smin = 0, smax = 0;
                    for (auto [a, b] : *m) {
                        smin += a;
                        smax += std::max(a, b);
                    }
                    // `f` is how far columns go from minimum to maximum. Sums of 100 and 300 with
                    // 200 available give 0.5, so a column measuring (40, 120) gets 80. When even
                    // the minimums don't fit, or the sums nearly coincide, it is 0, which also
                    // avoids dividing by almost nothing.
                    float f = available >= smax                            ? 1.0f
                              : (smin >= available || smax - smin < 0.01f) ? 0.0f
                                                                           : (available - smin) / (smax - smin);
                    for (std::size_t i = 0; i < N; ++i) {
                        auto [a, b] = (*m)[i];
                        w[i] = std::max(a + (std::max(a, b) - a) * f, 4.0f);
                    }
                } else {
                    // `D` is what narrow columns lack and `U` what the others can spare above
                    // their minimums. Widths 50 and 150 with minimums 80 and 50 give 30 and 100,
                    // so the second column gives up 30 percent of its surplus: 80 and 120, with
                    // the total still 200.
                    float D = 0, U = 0;
                    for (std::size_t i = 0; i < N; ++i) {
                        D += std::max((*m)[i].first - w[i], 0.0f);
                        U += std::max(w[i] - (*m)[i].first, 0.0f);
                    }
                    if (D >= 0.01f) {
                        float f = std::min(D / std::max(U, 0.01f), 1.0f);
                        for (std::size_t i = 0; i < N; ++i) {
                            float mn = (*m)[i].first;
                            w[i] = w[i] < mn ? mn : w[i] - (w[i] - mn) * f;
                        }
                    }
                }
            }
            // Raised minimums may make the table wider than planned. It is scaled back once it
            // exceeds both the available width and its planned one, even if columns then fall
            // below their minimums.
            float cap = std::isnan(T) ? available : std::max(available, T);
            float s2 = sum();
            if (s2 > cap && s2 > 0)
                for (auto& x : w) x *= cap / s2;
            T = sum();
        }
    }
    // Column boundaries measured from the table's start edge. The table's width is read back from
    // the last one, so cell edges and the total agree.
    std::vector<float> xs(N + 1, 0);
    for (std::size_t i = 0; i < N; ++i) xs[i + 1] = xs[i] + w[i];
    T = xs[N];
    out.width = T;
    // Left edge.
    auto tm = table_margins(t, style);
    float x = t.props->indent.value_or(0);
    // From mode 15 on the indent places the table's edge, moved in by half the left border: a
    // border of 1 shifts it by 0.5, and the shift is at most 6. Earlier modes move the table out
    // by the first cell's margin, so its text, not its edge, sits at the indent.
    if (ctx.doc.settings.compatMode >= 15) {
        std::optional<Border> left;
        if (!t.rows.empty() && !t.rows[0].cells.empty() && t.rows[0].cells[0].props->borders &&
            t.rows[0].cells[0].props->borders->left)
            left = t.rows[0].cells[0].props->borders->left;
        else if (t.props->borders && t.props->borders->left)
            left = t.props->borders->left;
        else if (style && style->parts.borders)
            left = style->parts.borders->left;
        if (draws(left)) x += std::min(left->width, 12.0f) / 2;
    } else {
        x -= first_cell_left_margin(ctx, t);
    }
    using doc::props::Align;
    Align al = t.props->align.value_or(Align::left);
    // Centring and right alignment replace the indent worked out above. A left-aligned
    // right-to-left table measures it from the far side: 400 available, a width of 300 and an
    // indent of 10 give 90.
    if (al == Align::center)
        x = (available - T) * 0.5f;
    else if (al == Align::right)
        x = t.props->bidiVisual ? 0.0f : available - T;
    else if (t.props->bidiVisual)
        x = available - T - x;
    out.x = fin(x);
    // Rows, first pass.
    struct CellBox {
        std::vector<Placed> items;
        Edges edges;
        std::optional<doc::props::Rgb> fill;
        std::size_t col = 0, span = 1;
        doc::props::VMerge vmerge = doc::props::VMerge::none;
        doc::props::VAlign valign = doc::props::VAlign::top;
        // `left` and `width` are positions in the table; `need` is the row height that would hold
        // the content with margins and border room. `content_bottom` leaves the bottom margin and
        // border room out.
        float left = 0, width = 0, need = 0, content_bottom = 0, top_inset = 0, bottom_inset = 0;
        float start_margin = 0, end_margin = 0, allowance = 0;
        std::optional<Turned> turned;
    };
    std::vector<std::vector<CellBox>> boxes(R);
    std::vector<float> heights(R, 0), bottoms(R, 0);
    // The rows kept from earlier passes, and what a row laid out now needs to be kept.
    struct Fresh {
        // The state on entering the row. `looked` starts as the lookup count and is turned into
        // the row's own share once its cells are laid out.
        std::vector<std::uint32_t> flags;
        doc::numbering::Counters before;
        std::uint64_t labels = 0;
        std::optional<std::pair<doc::numbering::Counters, doc::numbering::Counters>> numbering;
        std::uint64_t looked = 0;
    };
    // A row is either taken over (`kept`), laid out now and stored (`fresh`), or laid out now
    // without being stored, when neither is set.
    std::vector<std::optional<base::Shared<RowLayout>>> kept(R);
    std::vector<std::optional<Fresh>> fresh(R);
    RowMemo& memo = memo_of(ctx);
    // The boundaries are part of the environment, so a change of one column's width makes kept
    // layouts unusable even where measures still hold.
    const auto env = memo.intern(LayoutEnv{measure_env(ctx, story, t, C, depth), xs});
    const UsedFlags used = flags_used(style);
    // The style's text of each combination of the six flags, built when a cell first has it.
    std::vector<std::pair<std::uint32_t, para::CellText>> texts;
    auto text_of = [&](const Flags& f) -> const para::CellText* {
        if (!style) return nullptr;
        const std::uint32_t bits = f.bits();
        for (const auto& [b, text] : texts)
            if (b == bits) return &text;
        texts.reserve(64);  // at most 64 combinations: the pointers handed out stay valid
        return &texts.emplace_back(bits, cell_text(*style, f)).second;
    };
    // Rows must be taken in order: list counters left by one row are where the next one starts.
    for (std::size_t r = 0; r < R; ++r) {
        const auto& row = t.rows[r];
        auto flags = row_flags(t, style, used, r, R, C);
        // The first and last row tests matter because cell_edges chooses outer or inner borders by
        // them and the last row adds room for its bottom border. A row without labels has no
        // stored numbering and fits any counter state.
        if (RowEntry* e = memo.find(row, flags);
            e && e->layout.has_value() && RowMemo::same(e->laid, env) && e->first == (r == 0) &&
            e->last == (r + 1 == R) && (!e->numbering || same_list_counters(e->numbering->first, ctx.counters))) {
            // The row is not laid out again, so its effect on the counters has to be applied by
            // hand or later items would repeat numbers.
            if (e->numbering) ctx.counters = e->numbering->second;
            // The same row can now stand at another index or in a table that has moved, so the
            // places it records are rewritten.
            if (!(e->layout->table == path) || e->layout->row != r)
                repath(e->layout.make_mut(), path, std::uint32_t(r));
            memo.touch(*e);
            ctx.cache.hits += e->lookups;  // its paragraphs' layouts come from the cache
            kept[r] = e->layout;
            // `boxes[r]` stays empty for such a row: covered() stops at it and the merge step
            // leaves its height unchanged.
            heights[r] = e->layout->height;
            bottoms[r] = e->layout->bottom;
            continue;
        }
        if (kept_for_later(ctx, row)) {
            fresh[r].emplace();
            fresh[r]->flags = std::move(flags);
            fresh[r]->before = ctx.counters;
            fresh[r]->labels = ctx.labels;
            fresh[r]->looked = lookups(ctx);
        }
        // The largest top and bottom margins in the row apply to its cells alike, so text in
        // neighbouring cells starts level unless their top borders differ.
        float mt = 0, mb = 0;
        for (std::size_t k = 0; k < row.cells.size(); ++k) {
            auto m = row.cells[k].props->margins ? *row.cells[k].props->margins : tm;
            mt = std::max(mt, fin(m[0]));
            mb = std::max(mb, fin(m[2]));
        }
        std::size_t c = 0;
        float allowance_max = 0;
        for (std::size_t k = 0; k < row.cells.size(); ++k) {
            const auto& cell = row.cells[k];
            CellBox cb;
            cb.span = span_of(cell);
            cb.col = c;
            cb.vmerge = cell.props->vmerge;
            cb.valign = cell.props->valign;
            float lx = c <= N ? xs[std::min(c, N)] : T;
            float rx = xs[std::min(c + cb.span, N)];
            auto m = cell.props->margins ? *cell.props->margins : tm;
            float ms = m[1], me = m[3];
            // Mirrors the cell for a right-to-left table: with a width of 300, columns 0 to 100
            // become 200 to 300. The margins swap with it.
            if (t.props->bidiVisual) {
                float l2 = std::max(T - rx, 0.0f), r2 = std::max(T - lx, 0.0f);
                lx = l2;
                rx = r2;
                std::swap(ms, me);
            }
            Flags f = flags_of(t, style, r, c, cb.span, R, C);
            const para::CellText* lay = text_of(f);
            cb.edges = cell_edges(t, style, cell, f, r, R, c, cb.span, C);
            cb.fill = cell_fill(style, cell, f);
            cb.left = lx;
            cb.width = rx - lx;
            // The floor of 4 leaves a usable line width when margins take up the whole cell.
            float tw = std::max(cb.width - ms - me, 4.0f);
            // Each row makes room for its top border, and only the last row for its bottom one;
            // the line between two rows is paid for by the lower row.
            cb.top_inset = draws(cb.edges.top) ? std::min(cb.edges.top->width, 12.0f) : 0.0f;
            cb.bottom_inset = draws(cb.edges.bottom) && r + 1 == R ? std::min(cb.edges.bottom->width, 12.0f) : 0.0f;
            float allowance = mt + mb + cb.top_inset + cb.bottom_inset;
            allowance_max = std::max(allowance_max, allowance);
            float content = 0;
            cb.start_margin = ms;
            cb.end_margin = me;
            cb.allowance = allowance;
            // A continued cell lays out nothing, since its content belongs to the cell that
            // started the merge, but its margins still count towards the row height.
            if (cb.vmerge != doc::props::VMerge::continue_) {
                std::vector<std::uint32_t> cpath = path.ix;
                cpath.push_back(std::uint32_t(r));
                cpath.push_back(std::uint32_t(k));
                if (cell.props->textDirection == TextDirection::horizontal) {
                    Boxed box = layout_box(ctx, story, cell.blocks, cpath, tw, depth, lay);
                    for (auto& it : box.items) it.translate(lx + ms, mt + cb.top_inset);
                    // A hidden mark after the cell's text takes no room when its paragraph is empty.
                    const auto* last = cell.blocks.empty() ? nullptr : cell.blocks.back()->para();
                    const bool mark_hidden = cell.props->hideMark && last && last->text.empty();
                    // With a hidden mark the height stops at the top of the last, empty paragraph.
                    // A float reaching lower still holds the cell open.
                    content = std::max(mark_hidden ? box.last_top : box.height, box.float_bottom);
                    cb.items = std::move(box.items);
                } else {
                    Turned tu;
                    tu.dir = cell.props->textDirection;
                    tu.counters = ctx.counters;
                    tu.eq = ctx.eq;
                    tu.top = mt + cb.top_inset;
                    tu.path = std::move(cpath);
                    tu.blocks = &cell.blocks;
                    tu.layer = lay;
                    const auto& rp = row.props;
                    // An exact row height fixes the text length in advance. Height 100 with
                    // margins 2 above and 3 below and no borders gives 100 + 3 - 5 = 98, the same
                    // figure the second pass computes.
                    if (rp->heightRule == doc::props::HeightRule::exact && rp->height && *rp->height > 0) {
                        tu.length = std::clamp(fin(*rp->height + mb - allowance), 4.0f, 1584.0f);
                    } else {
                        // Otherwise a trial layout at 648 finds the longest line. The counters are
                        // put back so the real layout numbers the same items alike, and the extra
                        // half point keeps that line from wrapping at its own length.
                        Boxed probe = layout_box(ctx, story, cell.blocks, tu.path, 648, depth, lay);
                        ctx.counters = tu.counters;
                        ctx.eq = tu.eq;
                        tu.length = std::clamp(longest_line(probe.items) + 0.5f, 4.0f, 648.0f);
                    }
                    Boxed box = layout_box(ctx, story, cell.blocks, tu.path, tu.length, depth, lay);
                    tu.thickness = std::max(box.height, box.float_bottom);
                    cb.items = std::move(box.items);
                    // Turned text takes up height by its line length, not by the number of its
                    // lines.
                    content = tu.length;
                    cb.turned = std::move(tu);
                }
            }
            cb.need = content + allowance;
            cb.content_bottom = cb.need - mb - cb.bottom_inset;
            bottoms[r] = std::max(bottoms[r], mb + cb.bottom_inset);
            boxes[r].push_back(std::move(cb));
            c += span_of(cell);
        }
        float h = 0;
        // The cell that starts a merge doesn't stretch its own row, because its content may run on
        // into the rows below. The merge step adds what is still lacking.
        for (const auto& cb : boxes[r])
            if (cb.vmerge != doc::props::VMerge::restart) h = std::max(h, cb.need);
        const auto& rp = row.props;
        if (rp->height && *rp->height > 0) {
            // An exact height ignores content, while a minimum height excludes margins and border
            // room: 30 with an allowance of 4 gives at least 34.
            if (rp->heightRule == doc::props::HeightRule::exact)
                h = *rp->height + mb;
            else
                h = std::max(h, *rp->height + allowance_max);
        }
        // A row whose cells are each continued or end in an empty paragraph with a hidden mark may
        // shrink below the usual floor of 4.
        bool hidden_row = !row.cells.empty() && std::all_of(row.cells.begin(), row.cells.end(), [](const auto& cl) {
            if (cl.props->vmerge == doc::props::VMerge::continue_) return true;
            if (!cl.props->hideMark || cl.props->textDirection != TextDirection::horizontal || cl.blocks.empty())
                return false;
            const auto* p = cl.blocks.back()->para();
            return p && p->text.empty();
        });
        if (!hidden_row) h = std::max(h, 4.0f);
        heights[r] = fin(h);
        if (Fresh* f = fresh[r] ? &*fresh[r] : nullptr) {
            f->looked = lookups(ctx) - f->looked;
            // Counters are stored only if the row produced labels. Without them its layout doesn't
            // depend on the numbering, and it can be reused wherever the counters stand.
            if (ctx.labels != f->labels) f->numbering.emplace(std::move(f->before), ctx.counters);
        }
    }
    // Vertical merges.
    auto covered = [&](std::size_t r, std::size_t col) {
        // Gives one past the last row of the merge. Cells are matched by starting column alone, so
        // a continuation starting elsewhere, or a row without one, ends it.
        std::size_t end = r + 1;
        while (end < R && std::any_of(boxes[end].begin(), boxes[end].end(), [&](const CellBox& b) {
                   return b.col == col && b.vmerge == doc::props::VMerge::continue_;
               }))
            ++end;
        return end;
    };
    for (std::size_t r = 0; r < R; ++r)
        for (const auto& cb : boxes[r]) {
            if (cb.vmerge != doc::props::VMerge::restart) continue;
            std::size_t end = covered(r, cb.col);
            float sumh = 0;
            for (std::size_t q = r; q < end; ++q) sumh += heights[q];
            // The missing height goes to the last row of the merge: rows of 20 and 20 under a cell
            // needing 55 become 20 and 35. Later merges already see the raised height.
            if (sumh < cb.need) heights[end - 1] += cb.need - sumh;
        }
    // Rows, second pass.
    out.rows.reserve(R);
    // Heights are final from here on, so alignment, fills and borders can be placed.
    for (std::size_t r = 0; r < R; ++r) {
        if (kept[r]) {
            out.rows.push_back(std::move(*kept[r]));
            continue;
        }
        RowLayout rl;
        rl.height = heights[r];
        rl.bottom = bottoms[r];
        rl.story = story;
        rl.row = std::uint32_t(r);
        rl.table = path;
        const auto& rp = t.rows[r].props;
        bool exact = rp->height && *rp->height > 0 && rp->heightRule == doc::props::HeightRule::exact;
        for (std::size_t k = 0; k < boxes[r].size(); ++k) {
            CellBox& cb = boxes[r][k];
            bool cont = cb.vmerge == doc::props::VMerge::continue_;
            // For the cell that starts a merge `H` is the height of the whole merge; for others,
            // continued ones included, it is the row's.
            float H = heights[r];
            bool merged_below = false;
            if (cb.vmerge == doc::props::VMerge::restart || cont) {
                std::size_t end = covered(r, cb.col);
                merged_below = end > r + 1;
                if (cb.vmerge == doc::props::VMerge::restart)
                    for (std::size_t q = r + 1; q < end; ++q) H += heights[q];
            }
            CellPart part;
            part.movable = !cont && !cb.turned;
            // `start` and `end` bracket the cell's items in the row's list, so whatever belongs to
            // the cell must be pushed between the two.
            part.start = std::uint32_t(rl.items.size());
            if (!cont && cb.fill)
                rl.items.push_back(
                    placed::Fill{{fin(cb.left), 0, std::max(fin(cb.width), 0.0f), std::max(fin(H), 0.0f)}, *cb.fill});
            // Spare height moves the content down. When content is taller than the cell the offset
            // is held at 0, so it starts at the top and overflows below.
            float off = 0;
            if (cb.valign == doc::props::VAlign::center)
                off = (H - cb.need) * 0.5f;
            else if (cb.valign == doc::props::VAlign::bottom)
                off = H - cb.need;
            off = std::max(fin(off), 0.0f);
            if (cb.turned) {
                Turned& tu = *cb.turned;
                // The row or merge may have grown since the first pass, so the text is laid out
                // again at the final length. It starts from the counters saved before its first
                // layout, and the current ones return afterwards, so numbering elsewhere is not
                // disturbed.
                float len = std::clamp(fin(H - cb.allowance), 4.0f, 1584.0f);
                if (std::abs(len - tu.length) > 0.01f) {
                    auto after = std::pair(ctx.counters, ctx.eq);
                    ctx.counters = tu.counters;
                    ctx.eq = tu.eq;
                    Boxed box = layout_box(ctx, story, *tu.blocks, tu.path, len, depth, tu.layer);
                    ctx.counters = std::move(after.first);
                    ctx.eq = after.second;
                    tu.length = len;
                    tu.thickness = std::max(box.height, box.float_bottom);
                    cb.items = std::move(box.items);
                }
                float room = std::max(fin(cb.width - cb.start_margin - cb.end_margin), 0.0f);
                // Turned text is stacked sideways, so vertical alignment acts across the cell's
                // width.
                float shift = cb.valign == doc::props::VAlign::center   ? (room - tu.thickness) * 0.5f
                              : cb.valign == doc::props::VAlign::bottom ? room - tu.thickness
                                                                        : 0.0f;
                shift = std::max(fin(shift), 0.0f);
                // Text running down begins at the top right and stacks its lines leftwards; text
                // running up begins at the bottom left and stacks them rightwards.
                float ox = tu.dir == TextDirection::down ? cb.left + cb.start_margin + room - shift
                                                         : cb.left + cb.start_margin + shift;
                float oy = tu.dir == TextDirection::down ? tu.top : tu.top + tu.length;
                for (auto& it : cb.items) {
                    it.turn(tu.dir, ox, oy);
                    rl.items.push_back(std::move(it));
                }
            } else {
                for (auto& it : cb.items) {
                    it.translate(0, off);
                    rl.items.push_back(std::move(it));
                }
            }
            // Horizontal rules reach out by half of each side border, so the corners are filled.
            float hl = draws(cb.edges.left) ? cb.edges.left->width / 2 : 0.0f;
            float hr = draws(cb.edges.right) ? cb.edges.right->width / 2 : 0.0f;
            float h = heights[r];
            // Lines inside a vertical merge are left out: a continued cell draws no top, and a
            // cell continued below draws no bottom. Side rules are drawn per row, with the row's
            // own height.
            if (draws(cb.edges.top) && !cont)
                rl.items.push_back(placed::Rule{cb.left - hl, 0, cb.left + cb.width + hr, 0, *cb.edges.top});
            if (draws(cb.edges.bottom) && !merged_below)
                rl.items.push_back(placed::Rule{cb.left - hl, h, cb.left + cb.width + hr, h, *cb.edges.bottom});
            if (draws(cb.edges.left)) rl.items.push_back(placed::Rule{cb.left, 0, cb.left, h, *cb.edges.left});
            if (draws(cb.edges.right))
                rl.items.push_back(placed::Rule{cb.left + cb.width, 0, cb.left + cb.width, h, *cb.edges.right});
            placed::Cell ci;
            ci.rect = {fin(cb.left), 0, std::max(fin(cb.width), 0.0f), std::max(fin(cont ? h : H), 0.0f)};
            ci.covered = cont;
            ci.table = path;
            ci.row = r;
            ci.cell = k;
            ci.story = story;
            // Clipping is needed only where an exact height cuts content off. Other rows have
            // grown to fit.
            ci.clip = exact && cb.need > H + 0.01f;
            rl.items.push_back(std::move(ci));
            part.bottom = cb.content_bottom + off;
            part.end = std::uint32_t(rl.items.size());
            rl.parts.push_back(part);
        }
        Fresh* f = fresh[r] ? &*fresh[r] : nullptr;
        // The memo keeps the row for later passes, without the room its lists grew.
        rl.items.shrink_to_fit();
        rl.parts.shrink_to_fit();
        base::Shared<RowLayout> laid(std::move(rl));
        if (f) {
            // Stored under the masked flags that the first pass searches with. The fields set here
            // are the ones its reuse test reads, so the two must change together.
            RowEntry& e = memo.put(t.rows[r], f->flags);
            e.laid = env;
            e.first = r == 0;
            e.last = r + 1 == R;
            e.numbering = std::move(f->numbering);
            e.layout = laid;
            e.lookups = row_lookups(f->looked);
            memo.touch(e);
        }
        out.rows.push_back(std::move(laid));
    }
    return out;
}

namespace {

// The command measure of one paragraph: its longest unbreakable run and its widest line.
std::pair<float, float> paragraph_measure(const doc::Document& d, const doc::para::Paragraph& p,
                                          const para::CellText* layer) {
    // Lays the paragraph out on its own, without the shared context. Runs are taken from the
    // clusters and line widths from the finished lines.
    para::ParaEnv env;
    env.doc = &d;
    // Wide enough that ordinary text breaks only where a break is forced.
    env.width = 15840;
    FieldCtx fields;
    env.ctx = &fields;
    env.cell = layer ? &*layer : nullptr;
    para::ParaLayout pl = para::layout_para(p, env);
    float run = 0, widest_run = 0;
    for (const auto& c : pl.clusters) {
        bool text = c.kind.tag == para::ClKind::Text || c.kind.tag == para::ClKind::Object;
        // A marker is passed over without ending the run around it; other clusters that are
        // neither text nor objects end it.
        if (c.kind.tag == para::ClKind::Marker) continue;
        if (!text) {
            run = 0;
            continue;
        }
        // The comparison also turns away negative and NaN advances.
        if (c.adv > 0) run += c.adv;
        widest_run = std::max(widest_run, run);
        if (c.break_after) run = 0;
    }
    float widest_line = 0;
    for (const auto& l : pl.lines) {
        // With these starting values a line without inked clusters leaves `hi` below `lo` and adds
        // nothing.
        float lo = std::numeric_limits<float>::infinity(), hi = -std::numeric_limits<float>::infinity();
        // Each cluster's stretch, as `spans` gives it, from the line's edges made once.
        const std::vector<float> xs = l.extras().vis.empty() ? l.xs.all(pl.clusters, l.c0) : std::vector<float>{};
        for (std::size_t k = l.c0; k < l.c1 && k < pl.clusters.size(); ++k) {
            auto tag = pl.clusters[k].kind.tag;
            bool inked =
                !(tag == para::ClKind::Space || tag == para::ClKind::LineBreak || tag == para::ClKind::PageBreak ||
                  tag == para::ClKind::ColumnBreak || tag == para::ClKind::Marker);
            std::vector<std::pair<float, float>> spans;
            if (!l.extras().vis.empty())
                spans = l.spans(pl.clusters, k, k + 1);
            else if (k - l.c0 < xs.size())
                spans = {{xs[k - l.c0], xs[std::min(k + 1 - l.c0, xs.size() - 1)]}};
            for (auto [a, b] : spans) {
                // Every cluster can move the left end but only inked ones the right end. A space
                // at 0 to 3, text to 10 and a space to 13 measure 10: leading space counts,
                // trailing space does not.
                lo = std::min(lo, a);
                if (inked) hi = std::max(hi, b);
            }
        }
        if (hi > lo) widest_line = std::max(widest_line, hi - lo + (l.hyphen() ? l.hyphen()->width : 0.0f));
    }
    if (!std::isfinite(widest_run)) widest_run = 0;
    // The line is never reported narrower than the longest run, even if the paragraph still
    // wrapped inside it.
    widest_line = std::max(std::isfinite(widest_line) ? widest_line : 0.0f, widest_run);
    float indents =
        std::max(pl.rp->indentLeft, 0.0f) + std::max(pl.rp->indentRight, 0.0f) + std::max(pl.rp->indentFirst, 0.0f);
    return {widest_run + indents, widest_line + indents};
}

}  // namespace

std::vector<std::pair<float, float>> measure_table_columns(const doc::Document& d, const Table& t) {
    // Follows the same scheme as column_content but keeps nothing in a memo and takes a nested
    // table at the width of its grid instead of measuring inside it. It returns between 1 and 63
    // columns.
    std::optional<TableStyleProps> style;
    if (t.props->style) style = d.styles.table_style(*t.props->style);
    auto tm = table_margins(t, style);
    float margins = std::max(tm[1], 0.0f) + std::max(tm[3], 0.0f);
    std::size_t C = std::clamp<std::size_t>(grid_columns(t), 1, 63), R = t.rows.size();
    std::vector<std::pair<float, float>> cols(C, {0, 0});
    std::vector<Spanning> spans;
    // Paragraph layouts left: measuring ends at the first paragraph reached without one, and the
    // cell holding it gives nothing.
    int budget = 4000;
    bool stopped = false;
    for (std::size_t r = 0; r < R && !stopped; ++r) {
        std::size_t c = 0;
        for (const auto& cell : t.rows[r].cells) {
            std::size_t s = span_of(cell);
            // Empty, continued and turned cells are not measured and ask for this 12 plus their
            // margins.
            std::pair<float, float> P{12, 12};
            bool measured = cell.props->vmerge != doc::props::VMerge::continue_ && !cell.blocks.empty() &&
                            cell.props->textDirection == TextDirection::horizontal;
            if (measured) {
                std::optional<para::CellText> layer;
                if (style) layer = cell_text(*style, flags_of(t, style, r, c, s, R, C));
                for (const auto& blk : cell.blocks) {
                    std::pair<float, float> q{0, 0};
                    if (const auto* p = blk->para()) {
                        if (budget <= 0) {
                            stopped = true;
                            break;
                        }
                        --budget;
                        q = paragraph_measure(d, *p, layer ? &*layer : nullptr);
                    } else if (const auto* nt = blk->table()) {
                        float S = 0;
                        for (float g : nt->grid)
                            if (std::isfinite(g)) S += std::clamp(g, 0.0f, 1584.0f);
                        q = {S, S};
                    }
                    P.first = std::max(P.first, q.first);
                    P.second = std::max(P.second, q.second);
                }
            }
            // Leaves before the unfinished cell is added; what was gathered from earlier cells is
            // still used.
            if (stopped) break;
            auto m = cell.props->margins ? *cell.props->margins : tm;
            float own = std::max(m[1], 0.0f) + std::max(m[3], 0.0f);
            P = {std::min(P.first + own, 1584.0f), std::min(P.second + own, 1584.0f)};
            if (s == 1) {
                if (c < C) {
                    cols[c].first = std::max(cols[c].first, P.first);
                    cols[c].second = std::max(cols[c].second, P.second);
                }
            } else {
                spans.push_back({c, s, P});
            }
            c += s;
        }
    }
    // Flooring the maximum here keeps each pair in order, which the final loop then also ensures
    // for untouched columns.
    spread_spans(cols, spans, true);
    for (auto& [lo, hi] : cols) {
        // Columns that no cell reached get room too: with the default margins the floor is 10.8 +
        // 12 = 22.8.
        lo = std::max(lo, margins + 12);
        hi = std::max(hi, lo);
    }
    return cols;
}

// Gives each column a share between its minimum and maximum. Measures (20, 60) and (30, 90) with
// 100 available lie halfway between the sums 50 and 150, so the widths are 40 and 60.
std::vector<float> autofit_widths(const std::vector<std::pair<float, float>>& measures, float available) {
    auto clean = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1584.0f) : 0.0f; };
    float room = clean(available);
    std::vector<float> out;
    if (measures.empty()) return out;
    float smin = 0, smax = 0;
    std::vector<std::pair<float, float>> m;
    for (auto [a, b] : measures) {
        a = clean(a);
        // Raising the maximum to the minimum keeps `b - a` from going negative below.
        b = std::max(clean(b), a);
        m.emplace_back(a, b);
        smin += a;
        smax += b;
    }
    for (auto [a, b] : m) {
        // With ample room columns stop at their maximum and the rest stays unused. With too little
        // they stay at their minimum and the total exceeds the room.
        if (room >= smax)
            out.push_back(b);
        else if (smin >= room || smin >= smax)
            out.push_back(a);
        else
            out.push_back(a + (b - a) * ((room - smin) / (smax - smin)));
    }
    return out;
}

}  // namespace quirewell::layout::table
