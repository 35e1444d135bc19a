#include "formats/hub/flow.hpp"

#include <algorithm>
#include <cmath>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/eq/math.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/form_field.hpp"
#include "doc/styles/resolve.hpp"
#include "formats/hub/codecs.hpp"
#include "formats/hub/codecs_internal.hpp"

namespace quirewell::formats::model {

namespace props = doc::props;
namespace obj = doc::para::obj;

namespace {

bool is_space_only(std::string_view s) { return base::trim_white_space(s).empty(); }

std::optional<Rgb> highlight_rgb(props::Highlight h) {
    using H = props::Highlight;
    switch (h) {
    case H::yellow:
        return Rgb::from_u32(0xFFFF00);
    case H::brightGreen:
        return Rgb::from_u32(0x00FF00);
    case H::turquoise:
        return Rgb::from_u32(0x00FFFF);
    case H::pink:
        return Rgb::from_u32(0xFF00FF);
    case H::blue:
        return Rgb::from_u32(0x0000FF);
    case H::red:
        return Rgb::from_u32(0xFF0000);
    case H::darkBlue:
        return Rgb::from_u32(0x000080);
    case H::teal:
        return Rgb::from_u32(0x008080);
    case H::green:
        return Rgb::from_u32(0x008000);
    case H::violet:
        return Rgb::from_u32(0x800080);
    case H::darkRed:
        return Rgb::from_u32(0x800000);
    case H::darkYellow:
        return Rgb::from_u32(0x808000);
    case H::gray50:
        return Rgb::from_u32(0x808080);
    case H::gray25:
        return Rgb::from_u32(0xC0C0C0);
    case H::black:
        return Rgb::from_u32(0x000000);
    case H::white:
        return Rgb::from_u32(0xFFFFFF);
    case H::none:
        break;
    }
    return std::nullopt;
}

std::optional<RevMark> mark_of(const doc::Document& d, const std::optional<std::uint32_t>& index) {
    if (!index) return std::nullopt;
    if (*index < d.revisions.size()) {
        const auto& r = d.revisions[*index];
        return RevMark{r.author, r.date, *index};
    }
    return RevMark{};
}

Fmt fmt_of(const props::CharProps& c, ParaKind kind) {
    Fmt f;
    if (kind != ParaKind::Code && c.font) {
        if (is_mono(*c.font))
            f.code = true;
        else
            f.font = c.font;
    }
    f.link = c.link;
    f.size = c.size;
    if (c.color && c.color->rgb) f.color = c.color->rgb;
    if (c.highlight && *c.highlight != props::Highlight::none)
        f.background = highlight_rgb(*c.highlight);
    else
        f.background = c.shading;
    f.bold = c.bold.value_or(false);
    f.italic = c.italic.value_or(false);
    f.underline = c.underline && *c.underline != props::Underline::none && !c.link;
    f.strike = c.strike.value_or(false) || c.double_strike.value_or(false);
    f.superscript = c.vert_align == props::VertAlign::superscript;
    f.subscript = c.vert_align == props::VertAlign::subscript;
    f.small_caps = c.small_caps.value_or(false) && !c.caps.value_or(false);
    f.caps = c.caps.value_or(false);
    return f;
}

// The file-type word of picture bytes: by signature, then by the media name's extension.
std::string picture_word(const std::vector<std::uint8_t>& b, std::string_view name) {
    if (const std::string_view word = picture_format(b); !word.empty()) return std::string(word);
    // Metafiles by their headers, whatever their part is named (Word's strict files name them
    // ".bin"): an enhanced one's signature, a placeable Windows one's key or a Windows one's
    // header (memory or disk kind, header size 9 words).
    if (b.size() >= 44 && b[0] == 1 && b[1] == 0 && b[2] == 0 && b[3] == 0 && b[40] == ' ' && b[41] == 'E' &&
        b[42] == 'M' && b[43] == 'F')
        return "emf";
    if ((b.size() > 22 && b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A) ||
        (b.size() >= 18 && (b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0))
        return "wmf";
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && name.size() - dot - 1 <= 5) return base::ascii_lower(name.substr(dot + 1));
    return "png";
}

// How a walk over blocks goes: whether it keeps the revisions, and whether it is inside a note,
// whose own reference marks it does not follow (a note never holds a note), and whether page
// numbers and counts stay fields.
struct Walk {
    bool keep = false;
    bool in_note = false;
    bool page_fields = false;
    bool comments = false;  // comments' starts and ends are marks of the flow
    // The character formatting the style of the table around gives the cell's text, beneath
    // the paragraph's styles and the text's own; none outside a styled table.
    const props::CharProps* table_text = nullptr;
    // Likewise the paragraph look the table's style gives its paragraphs.
    const props::ParaProps* table_para = nullptr;
};

std::vector<FBlock> blocks_in(const doc::Document& d, const doc::Blocks& blocks, unsigned depth, Walk walk);

// Which parts of a table style's conditional formatting a cell takes: the heading and total
// rows, the first and last columns, and the row and column bands, as the table's look turns
// them on.
struct StyleParts {
    bool header = false, total = false, first_col = false, last_col = false, row_band = false, col_band = false;
};

StyleParts style_parts_of(const doc::table::Table& t, const doc::styles::TableStyleProps& st, std::size_t r,
                          std::size_t c, std::size_t span, std::size_t rows, std::size_t cols) {
    StyleParts f;
    const auto& look = t.props->look;
    f.header = r == 0 && look.headerRow;
    f.total = rows != 1 && look.totalRow && r + 1 == rows;
    f.first_col = c == 0 && look.firstColumn;
    f.last_col = cols > 1 && look.lastColumn && c + span >= cols;
    const std::size_t h = look.headerRow ? 1 : 0;
    const std::uint32_t band = std::clamp<std::uint32_t>(st.parts.bandSize.value_or(1), 1, 1000);
    f.row_band = look.bandedRows && !f.header && ((r > h ? r - h : 0) / band) % 2 == 0;
    const std::size_t fc = look.firstColumn ? 1 : 0;
    f.col_band = look.bandedColumns && !f.first_col && (c > fc ? c - fc : 0) % 2 == 0;
    return f;
}

// The character formatting a table style gives a cell's text: the whole table's, then the
// bands', the columns' and the heading or total row's laid over it.
props::CharProps style_text(const doc::styles::TableStyleProps& st, const StyleParts& f) {
    props::CharProps out = st.chr;
    const auto& p = st.parts;
    if (f.col_band) out.overlay(p.colBandChr);
    if (f.row_band) out.overlay(p.bandChr);
    if (f.first_col) out.overlay(p.firstColChr);
    if (f.last_col) out.overlay(p.lastColChr);
    if (f.header)
        out.overlay(p.headerChr);
    else if (f.total)
        out.overlay(p.totalChr);
    out.style.reset();
    return out;
}

// The fill a cell shows: its own, else the style's for the first part of it that gives one.
std::optional<props::Rgb> style_fill(const doc::styles::TableStyleProps& st, const doc::table::Cell& cell,
                                     const StyleParts& f) {
    if (cell.props->shading) return cell.props->shading;
    const auto& p = st.parts;
    if (f.header && p.headerFill) return p.headerFill;
    if (!f.header && f.total && p.totalFill) return p.totalFill;
    if (f.first_col && p.firstColFill) return p.firstColFill;
    if (!f.first_col && f.last_col && p.lastColFill) return p.lastColFill;
    if (f.row_band && p.bandFill) return p.bandFill;
    if (f.col_band && p.colBandFill) return p.colBandFill;
    return p.fill;
}

// The four edges a cell of a table without a style is drawn with: its own, else the table's
// outer or inner lines by where the cell stands.
props::Borders table_edges(const doc::table::Table& t, const doc::table::Cell& cell, std::size_t r, std::size_t rows,
                           std::size_t c, std::size_t span, std::size_t cols) {
    const props::Borders none;
    const props::Borders& tb = t.props->borders ? *t.props->borders : none;
    const props::Borders& own = cell.props->borders ? *cell.props->borders : none;
    const auto pick = [](const std::optional<props::Border>& a, const std::optional<props::Border>& b) {
        return a ? a : b;
    };
    props::Borders e;
    e.top = pick(own.top, r == 0 ? tb.top : tb.between);
    e.bottom = pick(own.bottom, r + 1 == rows ? tb.bottom : tb.between);
    e.left = pick(own.left, c == 0 ? tb.left : tb.inside_v);
    e.right = pick(own.right, c + span >= cols ? tb.right : tb.inside_v);
    if (t.props->bidiVisual) std::swap(e.left, e.right);
    return e;
}

// The four edges a cell of a styled table is drawn with: its own, else the style's conditional
// lines, else the table's (its own, else its style's) outer or inner lines by where the cell
// stands.
props::Borders style_edges(const doc::table::Table& t, const doc::styles::TableStyleProps& st,
                           const doc::table::Cell& cell, const StyleParts& f, std::size_t r, std::size_t rows,
                           std::size_t c, std::size_t span, std::size_t cols) {
    using Side = std::optional<props::Border> props::Borders::*;
    const auto level = [&](Side side) -> std::optional<props::Border> {
        if (t.props->borders && (*t.props->borders).*side) return (*t.props->borders).*side;
        if (st.parts.borders) return (*st.parts.borders).*side;
        return std::nullopt;
    };
    const bool first_row = r == 0, last_row = r + 1 == rows, first_col = c == 0, last_col = c + span >= cols;
    props::Borders cond;
    const auto apply_col = [&](const doc::Box<props::Borders>& b) {
        if (!b) return;
        if (auto e = first_row ? b->top : b->between) cond.top = e;
        if (auto e = last_row ? b->bottom : b->between) cond.bottom = e;
        if (b->left) cond.left = b->left;
        if (b->right) cond.right = b->right;
    };
    const auto apply_row = [&](const doc::Box<props::Borders>& b) {
        if (!b) return;
        if (b->top) cond.top = b->top;
        if (b->bottom) cond.bottom = b->bottom;
        if (b->left) cond.left = b->left;
        if (b->right) cond.right = b->right;
    };
    const auto& p = st.parts;
    if (f.col_band) apply_col(p.colBandBorders);
    if (f.row_band) apply_row(p.bandBorders);
    if (f.first_col) apply_col(p.firstColBorders);
    if (f.last_col) apply_col(p.lastColBorders);
    if (f.header) apply_row(p.headerBorders);
    if (f.total) apply_row(p.totalBorders);
    if (!first_col) cond.left.reset();
    if (!last_col) cond.right.reset();
    const auto& own = cell.props->borders;
    const auto pick = [](std::initializer_list<std::optional<props::Border>> l) -> std::optional<props::Border> {
        for (const auto& b : l)
            if (b) return b;
        return std::nullopt;
    };
    props::Borders e;
    e.top = pick({own ? own->top : std::nullopt, cond.top,
                  first_row ? level(&props::Borders::top) : level(&props::Borders::between)});
    e.bottom = pick({own ? own->bottom : std::nullopt, cond.bottom,
                     last_row ? level(&props::Borders::bottom) : level(&props::Borders::between)});
    e.left = pick({own ? own->left : std::nullopt, cond.left,
                   first_col ? level(&props::Borders::left) : level(&props::Borders::inside_v)});
    e.right = pick({own ? own->right : std::nullopt, cond.right,
                    last_col ? level(&props::Borders::right) : level(&props::Borders::inside_v)});
    if (f.total && (!p.totalBorders || !p.totalBorders->top) && p.totalBorderTop) e.top = p.totalBorderTop.optional();
    if (t.props->bidiVisual) std::swap(e.left, e.right);
    return e;
}

FTable flow_table(const doc::Document& d, const doc::table::Table& t, unsigned depth, Walk walk) {
    FTable out;
    // A table in a style of its own: each cell is written with the lines, fill and text
    // formatting the style gives it where it stands, so that writers without table styles keep
    // its look; a table without one neither takes nor hands on any.
    const std::optional<doc::styles::TableStyleProps> style =
        t.props->style ? d.styles.table_style(*t.props->style) : std::nullopt;
    walk.table_text = nullptr;
    walk.table_para = style ? &style->para : nullptr;
    std::size_t cols = t.grid.size();
    for (const auto& row : t.rows) {
        std::size_t n = 0;
        for (const auto& c : row.cells) n += clamped_span(c.props->span);
        cols = std::max(cols, n);
    }
    out.widths = t.grid;
    auto visible = [](const auto& borders) { return borders && borders->any_visible(); };
    bool any_border = visible(t.props->borders);
    // The cells' margins where a cell sets none: the table's, else its style's, else the
    // layout's own (no space above and below, 5.4 pt at the sides).
    std::array<float, 4> table_margins{0, 5.4f, 0, 5.4f};
    if (t.props->cellMargins)
        table_margins = *t.props->cellMargins;
    else if (t.props->style)
        if (const auto st = d.styles.table_style(*t.props->style); st && st->parts.cellMargins)
            table_margins = *st->parts.cellMargins;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const auto& row = t.rows[r];
        const bool header = row.props->header || (r == 0 && t.props->look.headerRow && t.rows.size() >= 2);
        std::vector<Cell> cells;
        std::uint32_t g = 0;
        for (const auto& c : row.cells) {
            Cell cell;
            std::optional<StyleParts> parts;
            props::CharProps text;
            Walk in_cell = walk;
            if (style) {
                parts = style_parts_of(t, *style, r, g, clamped_span(c.props->span), t.rows.size(), cols);
                text = style_text(*style, *parts);
                in_cell.table_text = &text;
            }
            cell.blocks = blocks_in(d, c.blocks, depth + 1, in_cell);
            // "Auto" space above a cell's first paragraph is none, as the layout has it.
            if (!c.blocks.empty() && !cell.blocks.empty())
                if (const auto* src = c.blocks.front()->para(); src && d.styles.resolve_para_in(*src->props).beforeAuto)
                    if (Para* first = cell.blocks.front().para()) {
                        first->space_before = 0.0f;
                        first->before_auto = false;
                    }
            cell.col_span = clamped_span(c.props->span);
            cell.covered = c.props->vmerge == props::VMerge::continue_;
            if (c.props->vmerge == props::VMerge::restart) {
                for (std::size_t n = r + 1; n < t.rows.size(); ++n) {
                    const auto& next = t.rows[n].cells;
                    const doc::table::Cell* covering = nullptr;
                    std::uint32_t sum = 0;
                    for (const auto& nc : next) {
                        sum += clamped_span(nc.props->span);
                        if (sum > g) {
                            covering = &nc;
                            break;
                        }
                    }
                    if (!covering || covering->props->vmerge != props::VMerge::continue_) break;
                    ++cell.row_span;
                }
            }
            if (!style && visible(t.props->borders))
                cell.borders = table_edges(t, c, r, t.rows.size(), g, clamped_span(c.props->span), cols);
            else if (c.props->borders)
                cell.borders = *c.props->borders;
            any_border = any_border || visible(c.props->borders);
            cell.shading = c.props->shading;
            if (parts) {
                cell.borders =
                    style_edges(t, *style, c, *parts, r, t.rows.size(), g, clamped_span(c.props->span), cols);
                cell.shading = style_fill(*style, c, *parts);
            }
            cell.margins = c.props->margins ? *c.props->margins : table_margins;
            cell.header = header;
            g += clamped_span(c.props->span);
            cells.push_back(std::move(cell));
        }
        out.rows.push_back(std::move(cells));
        std::optional<RowHeight> height;
        if (row.props->height && std::isfinite(*row.props->height) && *row.props->height > 0 &&
            row.props->heightRule != props::HeightRule::auto_)
            height = RowHeight{*row.props->height, row.props->heightRule == props::HeightRule::exact};
        out.heights.push_back(height);
    }
    if (std::none_of(out.heights.begin(), out.heights.end(), [](const auto& h) { return h.has_value(); }))
        out.heights.clear();
    std::uint32_t repeated = 0;
    while (repeated < t.rows.size() && t.rows[repeated].props->header) ++repeated;
    out.repeated_rows = repeated;
    if (t.props->style && t.props->look.headerRow)
        if (const auto st = d.styles.table_style(*t.props->style))
            out.first_row_bold = st->parts.headerChr->bold.value_or(false);
    out.borderless = !t.props->style && !any_border;
    out.cell_lines = !t.props->style;
    return out;
}

}  // namespace

bool is_code_style(std::string_view id_or_name) {
    std::string s;
    for (char c : base::ascii_lower(id_or_name))
        if (c != ' ' && c != '-' && c != '_') s += c;
    return s == "code" || s == "sourcecode" || s == "plaintext" || s == "codeblock" ||
           s.find("preformatted") != std::string::npos;
}

bool is_mono(std::string_view font) {
    const std::string s = base::ascii_lower(font);
    for (std::string_view w : {"courier", "mono", "consolas", "menlo", "code"})
        if (s.find(w) != std::string::npos) return true;
    return s == "monaco";
}

Classified para_kind(const doc::Document& d, const doc::para::Paragraph& p) {
    Classified out;
    const auto resolved = d.styles.resolve_para_in(p.props.get());
    const std::string s = p.props->style.value_or("Normal");
    const auto chain = d.styles.chain(s);
    auto chain_has = [&](auto pred) { return std::any_of(chain.begin(), chain.end(), pred); };
    if (resolved.outlineLevel) {
        out.kind = ParaKind::Heading;
        out.level = static_cast<std::uint8_t>(std::min<int>(*resolved.outlineLevel + 1, 6));
    } else if (chain_has([](const auto* st) { return st->id == "Title"; })) {
        out.kind = ParaKind::Title;
    } else if (chain_has([](const auto* st) { return st->id == "Quote" || st->id == "IntenseQuote"; })) {
        out.kind = ParaKind::Quote;
    } else if (is_code_style(s) ||
               chain_has([](const auto* st) { return is_code_style(st->id) || is_code_style(st->name); })) {
        out.kind = ParaKind::Code;
    } else {
        using K = doc::para::ObjectKind;
        const bool marks_only = std::all_of(p.objects.begin(), p.objects.end(), [](const auto& o) {
            switch (o.kind()) {
            case K::fieldStart:
            case K::fieldEnd:
            case K::controlStart:
            case K::controlEnd:
            case K::bookmarkStart:
            case K::bookmarkEnd:
            case K::commentStart:
            case K::commentEnd:
            case K::permStart:
            case K::permEnd:
                return true;
            default:
                return false;
            }
        });
        const auto& b = resolved.borders;
        const bool bottom = b && b->bottom && b->bottom->style != props::BorderStyle::none && b->bottom->width > 0;
        if (marks_only && bottom && is_space_only(p.plain_text())) out.kind = ParaKind::Rule;
    }
    if (resolved.numbering) {
        const auto [num, level] = *resolved.numbering;
        if (d.numbering.num(num)) {
            // A level that shows no label (headings' outline numbering often has none) is no
            // list item: as one, every such heading was exported with a bullet it does not show.
            if (auto lv = d.numbering.level(num, level);
                lv && !(lv->format == doc::NumFormat::none && base::is_blank(lv->text))) {
                const bool ordered = lv->format != doc::NumFormat::bullet && lv->format != doc::NumFormat::none;
                out.list = ListMark{ordered, static_cast<std::uint8_t>(std::min<int>(level, 8)), 0, num};
            }
        }
    }
    return out;
}

namespace {

// A space above or below a paragraph: the 14 points that "auto" spacing (as pages from the web
// have it) shows where the paragraph, else its style, asks for it, else the space it sets.
std::optional<float> auto_or(const std::optional<bool>& own_auto, const std::optional<bool>& styled_auto,
                             const std::optional<float>& space) {
    if (own_auto.value_or(styled_auto.value_or(false))) return 14.0f;
    return space;
}

// Whether the writers that start from the flow give paragraphs of the style a look of their own:
// the body text's, a heading's, the title's, a quotation's or code's.
bool kind_style(const doc::styles::Style& st) {
    const std::string_view id = st.id;
    if (id == "Normal" || id == "Title" || id == "Quote" || id == "IntenseQuote") return true;
    if (id.starts_with("Heading") && id.size() > 7 && id[7] >= '1' && id[7] <= '9') return true;
    return is_code_style(id) || is_code_style(st.name);
}

// The character formatting a paragraph's style gives its text beyond the style the writers know
// the paragraph by: that of the styles of its chain below the nearest kind's style (a style of the
// user's based on Normal or on a heading, say), so that their text keeps its look.
props::CharProps style_chr(const doc::Document& d, const doc::para::Paragraph& p) {
    props::CharProps out;
    if (!p.props->style) return out;
    const auto chain = d.styles.chain(*p.props->style);
    std::size_t from = chain.size();
    while (from > 0 && chain[from - 1]->kind == doc::styles::StyleKind::paragraph && !kind_style(*chain[from - 1]))
        --from;
    for (std::size_t i = from; i < chain.size(); ++i) out.overlay(chain[i]->chr);
    out.style.reset();
    return out;
}

// Likewise the spacing, indents and alignment such styles give the paragraph.
props::ParaProps style_para(const doc::Document& d, const doc::para::Paragraph& p) {
    props::ParaProps out;
    if (!p.props->style) return out;
    const auto chain = d.styles.chain(*p.props->style);
    std::size_t from = chain.size();
    while (from > 0 && chain[from - 1]->kind == doc::styles::StyleKind::paragraph && !kind_style(*chain[from - 1]))
        --from;
    for (std::size_t i = from; i < chain.size(); ++i) out.overlay(chain[i]->para);
    return out;
}

// A style of the user's that the writers keeping styles write as a style: a paragraph style
// other than the kinds' and the contents', or a character style that is no paragraph style's
// partner and none of those the text's links and notes are shown with.
bool user_style(const doc::styles::Style& st) {
    const std::string_view id = st.id;
    if (st.kind == doc::styles::StyleKind::paragraph)
        return !kind_style(st) && !id.starts_with("TOC") && id != "Caption" &&
               !(id.size() > 5 && id.starts_with("toc "));
    if (st.kind != doc::styles::StyleKind::character || st.linked) return false;
    return id != "Hyperlink" && id != "FollowedHyperlink" && id != "DefaultParagraphFont" && !id.ends_with("Reference");
}

// The name a style of the user's is known by in the flow.
std::string user_style_name(const doc::styles::Style& st) { return st.name.empty() ? st.id : st.name; }

std::vector<Para> paras_in(const doc::Document& d, const doc::para::Paragraph& p, Walk walk) {
    const bool keep = walk.keep;
    std::vector<Para> out;
    const Classified cls = para_kind(d, p);
    const props::CharProps from_style = style_chr(d, p);
    Para cur;
    if (p.props->style && (cls.kind == ParaKind::Normal || cls.kind == ParaKind::Rule))
        if (const auto* st = d.styles.get(*p.props->style); st && user_style(*st)) cur.style = user_style_name(*st);
    cur.kind = cls.kind;
    cur.level = cls.level;
    cur.list = cls.list;
    cur.page_break_before = p.props->pageBreakBefore.value_or(false);
    // The spacing, indents and alignment the paragraph sets itself, else those a style of the
    // user's gives it, for the writers that keep them.
    const props::ParaProps from_style_para = style_para(d, p);
    const auto own_or_style = [](const auto& own, const auto& styled) { return own ? own : styled; };
    cur.align = own_or_style(p.props->align, from_style_para.align);
    cur.before_auto = p.props->spaceBeforeAuto.value_or(from_style_para.spaceBeforeAuto.value_or(false));
    cur.after_auto = p.props->spaceAfterAuto.value_or(from_style_para.spaceAfterAuto.value_or(false));
    cur.space_before = auto_or(p.props->spaceBeforeAuto, from_style_para.spaceBeforeAuto,
                               own_or_style(p.props->spaceBefore, from_style_para.spaceBefore));
    cur.space_after = auto_or(p.props->spaceAfterAuto, from_style_para.spaceAfterAuto,
                              own_or_style(p.props->spaceAfter, from_style_para.spaceAfter));
    // A list item's indents are its level's, not its style's.
    const props::ParaProps no_indents;
    const props::ParaProps& style_indents = cls.list ? no_indents : from_style_para;
    cur.indent_left = own_or_style(p.props->indentLeft, style_indents.indentLeft);
    cur.indent_right = own_or_style(p.props->indentRight, style_indents.indentRight);
    cur.indent_first = own_or_style(p.props->indentFirst, style_indents.indentFirst);
    cur.line_spacing = own_or_style(p.props->lineSpacing, from_style_para.lineSpacing);
    // In a styled table, the spacing, line spacing and alignment its style gives where neither
    // the paragraph nor its styles set them.
    if (walk.table_para) {
        const auto plain = d.styles.resolve_para_in(*p.props);
        const auto in_table = d.styles.resolve_para_in(*p.props, walk.table_para);
        if (!cur.space_before && in_table.spaceBefore != plain.spaceBefore) cur.space_before = in_table.spaceBefore;
        if (!cur.space_after && in_table.spaceAfter != plain.spaceAfter) cur.space_after = in_table.spaceAfter;
        if (!cur.line_spacing && !(in_table.lineSpacing == plain.lineSpacing)) cur.line_spacing = in_table.lineSpacing;
        if (!cur.align && in_table.align != plain.align) cur.align = in_table.align;
    }
    cur.contextual = d.styles.resolve_para_in(*p.props).contextualSpacing;
    cur.tabs = p.props->tabs;
    if (p.props->borders && p.props->borders->any_visible()) cur.borders = *p.props->borders;
    // A table of contents: its title paragraph holds the table's field, and its entries are in
    // the contents styles, whose indents they keep.
    for (const auto& o : p.objects)
        if (const auto* f = o.as<obj::Field>(); f && is_contents_instr(f->instr)) {
            cur.toc = f->instr;
            break;
        }
    if (const std::string& st = p.props->style.value_or("");
        st.size() == 4 && st.starts_with("TOC") && st[3] >= '1' && st[3] <= '9') {
        cur.toc_level = static_cast<std::uint8_t>(st[3] - '0');
        if (!cur.indent_left) cur.indent_left = d.styles.resolve_para_in(p.props.get()).indentLeft;
    }
    const bool heading_bold =
        cls.kind == ParaKind::Heading && d.styles.resolve_char_in(p.props->style, nullptr, props::CharProps{}).bold;
    std::size_t offset = 0;
    std::size_t next_object = 0;
    const std::string& text = p.text;
    for (const auto& run : p.runs) {
        const std::size_t start = offset;
        const std::size_t end = offset + run.len;
        offset = end;
        if (end < start || end > text.size() || !base::utf8::is_boundary(text, start) ||
            !base::utf8::is_boundary(text, end))
            continue;
        const props::CharProps& own = run.props.get();
        const bool hidden = own.hidden.value_or(false);
        const bool deleted = own.del.has_value();
        const bool dropped_text = hidden || (deleted && !keep);
        props::CharProps eff = walk.table_text ? *walk.table_text : props::CharProps{};
        eff.overlay(from_style);
        if (own.style)
            for (const auto* st : d.styles.chain(*own.style))
                if (st->kind == doc::styles::StyleKind::character) eff.overlay(st->chr);
        eff.overlay(own);
        Fmt fmt = fmt_of(eff, cur.kind);
        if (own.style)
            if (const auto* st = d.styles.get(*own.style); st && user_style(*st)) fmt.style = user_style_name(*st);
        // Small capitals and capitals from any style of the text's, the kinds' styles included.
        const auto look = d.styles.resolve_char_in(p.props->style, walk.table_text, own);
        fmt.small_caps = look.smallCaps && !look.caps;
        fmt.caps = look.caps;
        // Text a bold heading style shows in normal weight says so.
        fmt.not_bold = heading_bold && !fmt.bold && !d.styles.resolve_char_in(p.props->style, nullptr, own).bold;
        if (keep) {
            fmt.ins = mark_of(d, own.ins);
            fmt.del = mark_of(d, own.del);
        }
        std::string pending;
        auto push = [&] {
            if (!dropped_text) cur.push_text(pending, fmt);
            pending.clear();
        };
        for (std::size_t i = start; i < end;) {
            const auto dc = base::utf8::decode(text, i);
            const std::size_t at = i;
            i += dc.len;
            if (dc.cp == 0x0C) {
                if (hidden || deleted) continue;
                push();
                Para next;
                next.kind = cur.kind;
                next.level = cur.level;
                next.style = cur.style;
                next.align = cur.align;
                next.page_break_before = true;
                if (!cur.inlines.empty()) {
                    out.push_back(std::move(cur));
                } else {
                    next.list = cur.list;
                }
                cur = std::move(next);
                continue;
            }
            if (dc.cp == 0xFFFC) {
                const std::size_t index = next_object++;
                if (index >= p.objects.size() || hidden) continue;
                const auto& o = p.objects[index];
                // With the revisions kept, a note in deleted text stays with its deletion, and so
                // does the text that a field, a ruby or a kept object shows there.
                if (deleted &&
                    !(keep && (o.as<obj::NoteRef>() || o.as<obj::Field>() || o.as<obj::Ruby>() || o.as<obj::Opaque>())))
                    continue;
                if (const auto* img = o.as<obj::Image>()) {
                    if (img->float_.hidden) continue;
                    push();
                    auto m = d.media.find(img->media);
                    if (m != d.media.end()) {
                        Img im;
                        im.data = m->second;
                        im.alt = img->alt;
                        im.width = img->w;
                        im.height = img->h;
                        im.crop = kept_crop(img->crop);
                        im.format = picture_word(*m->second, img->media);
                        cur.inlines.emplace_back(std::move(im));
                    } else {
                        pending += img->alt;
                    }
                } else if (const auto* g = o.as<obj::Graphic>()) {
                    if (g->float_.hidden) continue;
                    push();
                    if (!is_space_only(g->alt)) cur.inlines.emplace_back(Graphic{g->alt});
                } else if (const auto* f = o.as<obj::Field>()) {
                    // A form field shows what it holds: a check box its box, a drop-down its
                    // chosen entry. Writers that keep fields keep a check box as one.
                    const auto form = f->form.empty() ? std::nullopt : doc::form::read(*f);
                    if (form && form->kind == doc::form::FormKind::checkBox && walk.page_fields) {
                        push();
                        if (dropped_text) continue;
                        Fmt ff = fmt;
                        ff.field = FieldKind::check_box;
                        ff.form = f->form;
                        cur.inlines.emplace_back(Text{doc::form::shown(*f, *form), std::move(ff)});
                        continue;
                    }
                    if (form) {
                        pending += doc::form::shown(*f, *form);
                        continue;
                    }
                    const FieldKind kind = walk.page_fields ? field_kind(f->instr) : FieldKind::none;
                    if (kind == FieldKind::none) {
                        pending += f->result;
                        continue;
                    }
                    // A page-numbering field stays a field of its own, showing its last number.
                    push();
                    if (dropped_text) continue;
                    Fmt ff = fmt;
                    ff.field = kind;
                    ff.field_num = field_num(f->instr);
                    ff.field_locked = f->locked;
                    const bool numbered =
                        kind == FieldKind::page || kind == FieldKind::pages || kind == FieldKind::section_pages;
                    if (!numbered) ff.field_code = f->instr;
                    cur.inlines.emplace_back(
                        Text{f->result.empty() && numbered ? std::string("1") : f->result, std::move(ff)});
                } else if (const auto* bm = o.as<obj::BookmarkStart>()) {
                    if (bm->name == "_GoBack") continue;
                    push();
                    // A bookmark marks the text up to its end, in this paragraph or a later one;
                    // the blocks are settled once walked (a start never ended is a place).
                    cur.inlines.emplace_back(Bookmark{bm->name, Bookmark::Edge::start});
                } else if (const auto* be = o.as<obj::BookmarkEnd>()) {
                    push();
                    // One that marks nothing is a place.
                    auto* last = cur.inlines.empty() ? nullptr : std::get_if<Bookmark>(&cur.inlines.back());
                    if (last && last->name == be->name && last->edge == Bookmark::Edge::start)
                        last->edge = Bookmark::Edge::point;
                    else
                        cur.inlines.emplace_back(Bookmark{be->name, Bookmark::Edge::end});
                } else if (const auto* eq = o.as<obj::Equation>()) {
                    push();
                    Equation e;
                    e.display = eq->display;
                    if (!eq->linear.empty())
                        e.linear = eq->linear;
                    else
                        doc::math::lin_arg(eq->math.nodes, e.linear);
                    cur.inlines.emplace_back(std::move(e));
                } else if (const auto* nr = o.as<obj::NoteRef>()) {
                    auto part = d.parts.find(nr->id);
                    if (part == d.parts.end() ||
                        (part->second.kind != doc::PartKind::footnote && part->second.kind != doc::PartKind::endnote))
                        continue;
                    if (walk.in_note) continue;
                    push();
                    Note note;
                    note.endnote = part->second.kind == doc::PartKind::endnote;
                    note.mark = nr->custom;
                    note.ins = fmt.ins;
                    note.del = fmt.del;
                    // A note's text as paragraphs: its tables read row by row, cell by cell.
                    std::vector<FBlock> blocks =
                        blocks_in(d, part->second.blocks, 8, Walk{keep, true, walk.page_fields});
                    for (FBlock& fb : blocks)
                        if (Para* np = fb.para()) note.paras.push_back(std::move(*np));
                    cur.inlines.emplace_back(std::move(note));
                } else if (const auto* cs = o.as<obj::CommentStart>()) {
                    if (!walk.comments || walk.in_note) continue;
                    auto c = d.comments.find(cs->id);
                    if (c == d.comments.end()) continue;
                    auto part = d.parts.find(c->second.part);
                    push();
                    CommentMark m;
                    m.id = cs->id;
                    m.author = c->second.author;
                    m.date = c->second.date;
                    if (part != d.parts.end())
                        for (FBlock& fb : blocks_in(d, part->second.blocks, 8, Walk{keep, true, walk.page_fields}))
                            if (Para* cp = fb.para()) m.paras.push_back(std::move(*cp));
                    cur.inlines.emplace_back(std::move(m));
                } else if (const auto* ce = o.as<obj::CommentEnd>()) {
                    if (!walk.comments || walk.in_note || !d.comments.count(ce->id)) continue;
                    push();
                    CommentMark m;
                    m.id = ce->id;
                    m.end = true;
                    cur.inlines.emplace_back(std::move(m));
                } else if (const auto* rb = o.as<obj::Ruby>()) {
                    pending += rb->base;
                } else if (const auto* op = o.as<obj::Opaque>()) {
                    pending += op->text;
                }
                (void)at;
                continue;
            }
            pending.append(text, at, dc.len);
        }
        push();
    }
    if (keep) {
        const props::CharProps& mark = p.mark.get();
        if (auto m = mark_of(d, mark.ins)) cur.ins = std::move(*m);
        if (auto m = mark_of(d, mark.del)) cur.del = std::move(*m);
    }
    // The section break goes with the paragraph's last piece, where the section ends.
    if (p.section) cur.section = *p.section;
    out.push_back(std::move(cur));
    return out;
}

std::vector<FBlock> blocks_in(const doc::Document& d, const doc::Blocks& blocks, unsigned depth, Walk walk) {
    std::vector<FBlock> out;
    const doc::para::Paragraph* before = nullptr;  // the paragraph of the block before
    for (const auto& shared : blocks) {
        const doc::Block& b = *shared;
        if (const auto* p = b.para()) {
            // A contents field that starts in its first entry, as other programs write it: the
            // contents heading just before it is the table's title, else that entry holds it.
            std::optional<std::string> range_toc;
            for (const auto& o : p->objects)
                if (const auto* f = o.as<obj::FieldStart>(); f && is_contents_instr(f->instr)) {
                    range_toc = f->instr;
                    break;
                }
            const std::size_t first = out.size();
            for (Para& fp : paras_in(d, *p, walk)) out.emplace_back(std::move(fp));
            if (range_toc && first < out.size()) {
                Para* title = first > 0 ? out[first - 1].para() : nullptr;
                const bool heading = before && before->props->style == std::optional<std::string>("TOCHeading");
                if (title && heading && !title->toc && title->toc_level == 0)
                    title->toc = *range_toc;
                else if (Para* entry = out[first].para(); entry && !entry->toc)
                    entry->toc = *range_toc;
            }
            before = p;
        } else if (const auto* t = b.table()) {
            before = nullptr;
            if (depth < 8) {
                out.emplace_back(flow_table(d, *t, depth, walk));
            } else {
                for (const auto& row : t->rows)
                    for (const auto& c : row.cells)
                        for (FBlock& fb : blocks_in(d, c.blocks, 8, walk)) out.push_back(std::move(fb));
            }
        }
    }
    return out;
}

}  // namespace

std::vector<Para> flow_paras_in(const doc::Document& d, const doc::para::Paragraph& p, bool keep, bool page_fields) {
    auto out = paras_in(d, p, Walk{keep, false, page_fields});
    settle_bookmarks(out);
    return out;
}

std::vector<FBlock> flow_blocks(const doc::Document& d, const doc::Blocks& blocks, unsigned depth, bool keep,
                                bool page_fields, bool comments) {
    auto out = blocks_in(d, blocks, depth, Walk{keep, false, page_fields, comments});
    settle_bookmarks(out);
    return out;
}

namespace {

// Gives every list item the number and the label the document labels it with, counting in reading order as
// the layout does, so that restarts and start values reach the writers.
void number_items(const doc::Document& d, std::vector<FBlock>& blocks, doc::numbering::Counters& counters) {
    for (FBlock& b : blocks) {
        if (Para* p = b.para()) {
            if (!p->list || p->list->num == 0) continue;
            auto label = counters.next_label(d.numbering, p->list->num, p->list->level);
            if (!label) continue;
            p->list_label = std::move(label->text);
            if (auto values = counters.values(d.numbering, p->list->num))
                p->list->number = (*values)[std::min<std::size_t>(p->list->level, 8)];
        } else if (FTable* t = b.table()) {
            for (auto& row : t->rows)
                for (Cell& c : row) number_items(d, c.blocks, counters);
        }
    }
}

}  // namespace

namespace {

// The look a style of the user's gives: its chain's from below the nearest kind's style (for a
// paragraph style) or its character styles' (for a character style).
FStyle style_look(const doc::Document& d, const doc::styles::Style& st) {
    FStyle out;
    out.name = user_style_name(st);
    out.character = st.kind == doc::styles::StyleKind::character;
    const auto chain = d.styles.chain(st.id);
    std::size_t from = chain.size();
    while (from > 0 && chain[from - 1]->kind == st.kind && (out.character || !kind_style(*chain[from - 1]))) --from;
    props::ParaProps para;
    props::CharProps chr;
    for (std::size_t i = from; i < chain.size(); ++i) {
        para.overlay(chain[i]->para);
        chr.overlay(chain[i]->chr);
    }
    chr.style.reset();
    if (!out.character) {
        take_spacing(out, para);
        out.before_auto = para.spaceBeforeAuto.value_or(false);
        out.after_auto = para.spaceAfterAuto.value_or(false);
        out.space_before = auto_or(para.spaceBeforeAuto, std::nullopt, para.spaceBefore);
        out.space_after = auto_or(para.spaceAfterAuto, std::nullopt, para.spaceAfter);
        out.align = para.align;
    }
    out.fmt = fmt_of(chr, ParaKind::Normal);
    if (st.basedOn)
        if (const auto* base = d.styles.get(*st.basedOn); base && base->kind == st.kind && user_style(*base))
            out.base = user_style_name(*base);
    return out;
}

void style_names_in(const std::vector<FBlock>& blocks, std::vector<std::pair<std::string, bool>>& names,
                    unsigned depth) {
    auto note = [&](const std::string& name, bool character) {
        if (name.empty()) return;
        const std::pair<std::string, bool> key{name, character};
        if (std::find(names.begin(), names.end(), key) == names.end()) names.push_back(key);
    };
    for (const FBlock& b : blocks) {
        if (const Para* p = b.para()) {
            note(p->style, false);
            for (const Inline& in : p->inlines)
                if (const auto* t = std::get_if<Text>(&in)) note(t->fmt.style, true);
        } else if (const FTable* t = b.table(); t && depth < 64) {
            for (const auto& row : t->rows)
                for (const Cell& c : row) style_names_in(c.blocks, names, depth + 1);
        }
    }
}

}  // namespace

std::vector<FStyle> user_styles(const doc::Document& d, const std::vector<FBlock>& blocks) {
    std::vector<std::pair<std::string, bool>> names;
    style_names_in(blocks, names, 0);
    std::vector<FStyle> out;
    // Each style after its bases, each once.
    auto add = [&](const doc::styles::Style* st) {
        std::vector<const doc::styles::Style*> line;
        while (st && line.size() < 32 && user_style(*st) &&
               std::none_of(out.begin(), out.end(),
                            [&](const FStyle& f) {
                                return f.name == user_style_name(*st) &&
                                       f.character == (st->kind == doc::styles::StyleKind::character);
                            }) &&
               std::find(line.begin(), line.end(), st) == line.end()) {
            line.push_back(st);
            const doc::styles::Style* base = st->basedOn ? d.styles.get(*st->basedOn) : nullptr;
            st = base && base->kind == st->kind ? base : nullptr;
        }
        for (auto it = line.rbegin(); it != line.rend(); ++it) out.push_back(style_look(d, **it));
    };
    for (const auto& [name, character] : names) {
        const auto kind = character ? doc::styles::StyleKind::character : doc::styles::StyleKind::paragraph;
        for (const auto& st : d.styles.styles.headers())
            if (st.kind == kind && user_style_name(st) == name) {
                add(&d.styles.styles.settled(st));
                break;
            }
    }
    return out;
}

Flow flow_of(const doc::Document& d, bool keep_revisions, bool page_fields, bool comments) {
    Flow f;
    f.blocks = flow_blocks(d, d.body, 0, keep_revisions, page_fields, comments);
    doc::numbering::Counters counters;
    number_items(d, f.blocks, counters);
    f.meta = Meta{d.core.title, d.core.creator, d.core.subject, d.core.keywords, d.core.description, d.core.created,
                  {},           d.core.category};
    for (const auto& p : d.customProps) f.meta.custom.push_back({p.name, p.kind, p.value});
    f.styles = user_styles(d, f.blocks);
    return f;
}

const std::vector<Inline>& equations_as_text(const std::vector<Inline>& inlines, std::vector<Inline>& storage) {
    if (std::none_of(inlines.begin(), inlines.end(),
                     [](const Inline& i) { return std::holds_alternative<Equation>(i); }))
        return inlines;
    Para p;
    for (const Inline& in : inlines) {
        if (const auto* e = std::get_if<Equation>(&in))
            p.push_text(e->linear, Fmt{});
        else if (const auto* t = std::get_if<Text>(&in))
            p.push_text(t->text, t->fmt);
        else
            p.inlines.push_back(in);
    }
    storage = std::move(p.inlines);
    return storage;
}

}  // namespace quirewell::formats::model
