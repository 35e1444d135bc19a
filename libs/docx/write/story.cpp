// Block lists, tables and paragraphs as WordprocessingML story content.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <variant>

#include <fmt/format.h>

#include "base/white_space.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/names.hpp"
#include "docx/write/sdt.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

using doc::props::CharProps;
using doc::props::ParaProps;
namespace para = doc::para;

namespace {

// Text of a run. In a run with a font, the characters of a symbol font's private range (U+F000 to
// U+F0FF, where symbol fonts keep their glyphs) and the C1 controls (U+0080 to U+009F, which symbol
// references give for the same glyphs) are written as symbols of that font, as they are read, so
// that other programs look them up in the font rather than as text (written as text, the office
// suite draws equation-1.docx's symbol references as empty boxes).
void text_and_symbols(W& w, std::string_view el, std::string_view text, const std::optional<std::string>& font) {
    // The cast matters where char is signed: without it, a byte such as 0xEF would compare as a
    // negative number and no symbol would be found.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The length of the symbol's UTF-8 form at `i` and its code point, or 0.
    auto symbol_at = [&](std::size_t i) -> std::pair<std::size_t, unsigned> {
        // A w:sym element has to name its font, so without one the characters stay ordinary text.
        if (!font || font->empty()) return {0, 0};
        // U+F000 to U+F0FF are encoded as EF 80 80 to EF 83 BF, so the mask lets the second byte
        // be 80 to 83. For example, EF 82 B7 gives 0xF000 | 2 << 6 | 0x37 = 0xF0B7.
        if (i + 2 < text.size() && byte(i) == 0xEF && (byte(i + 1) & 0xFC) == 0x80)
            return {3, 0xF000u | ((byte(i + 1) & 0x03u) << 6) | (byte(i + 2) & 0x3Fu)};
        // In a two-byte form led by C2 the second byte equals the code point, so C2 95 is U+0095.
        // C2 A0, the no-break space, is past the range and stays text.
        if (i + 1 < text.size() && byte(i) == 0xC2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F)
            return {2, byte(i + 1)};
        return {0, 0};
    };
    // Everything before `start` has been written; the bytes from `start` to `i` are plain text
    // waiting to be written as one element.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto [length, code] = symbol_at(i);
        if (length == 0) {
            // Moving one byte at a time is enough: continuation bytes lie between 80 and BF, so
            // none of them can be taken for the lead bytes EF or C2.
            ++i;
            continue;
        }
        if (i > start) w.leaf(el, {{"xml:space", "preserve"}}, text.substr(start, i - start));
        w.empty("w:sym", {{"w:font", *font}, {"w:char", fmt::format("{:04X}", code)}});
        i += length;
        start = i;
    }
    // Writes the text after the last symbol. Empty text reaches no write at all, which
    // `para_inner` relies on for the empty piece `cut` makes when a placeholder has no object.
    if (start < text.size()) w.leaf(el, {{"xml:space", "preserve"}}, text.substr(start));
}

// Caps both the number of grid columns and the span a single cell adds to its row's width in
// `table`.
constexpr std::uint32_t kMaxGridCols = 63;
constexpr std::string_view kControlClose = "</w:sdtContent></w:sdt>";
// Leaves w:sdt and w:sdtContent open; `blocks` ends them with `kControlClose` after the last block
// of the contents span.
constexpr std::string_view kTocOpen =
    "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/>"
    "</w:docPartObj></w:sdtPr><w:sdtContent>";

// One decoded character: its scalar value and byte length; an invalid byte reads as itself.
std::pair<char32_t, std::size_t> decode(std::string_view s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length: 110 means 2, 1110 means 3 and 11110 means 4. A
    // stray continuation byte matches none of these and counts as one byte. The caller must pass
    // an `i` inside the string.
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the string falls back to a single byte, so the loop below
    // does not read past the end.
    if (i + n > s.size()) n = 1;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    // Each continuation byte adds six bits. For E2 80 91 the value goes from 2 to 0x80 and then to
    // 0x2011, the no-break hyphen that `cut` looks for.
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return {c, n};
}

enum class PieceKind : std::uint8_t { text, tab, br, noBreakHyphen, softHyphen, object };

// A stretch of ordinary text from one run, or one special character. `obj` and `props` point into
// the paragraph that was cut, so the paragraph has to outlive its pieces and stay unchanged
// meanwhile.
struct Piece {
    PieceKind kind = PieceKind::text;
    std::string text;
    std::string_view br_type;  // "page", "column" or empty
    const para::InlineObject* obj = nullptr;
    // Byte position in the paragraph's text, set for special characters and left 0 for text.
    // `para_inner` looks it up in the list of inline controls to decide whether a marker is
    // written.
    std::size_t offset = 0;
    const CharProps* props = nullptr;
};

// Splits the paragraph's text at run borders and at characters that need an element of their own.
// Runs store only a length, so their positions come from adding the lengths up in order.
std::vector<Piece> cut(const para::Paragraph& p) {
    std::vector<Piece> out;
    std::size_t start = 0;
    // Objects carry no position here: the n-th U+FFFC in the text stands for the n-th entry of
    // `p.objects`, so this count must advance for each placeholder passed, written or not.
    std::size_t next_obj = 0;
    const std::string& text = p.text;
    for (const para::Run& run : p.runs) {
        std::size_t begin = start;
        // Advanced before the checks, so that a run skipped below still shifts the runs after it
        // to their right place.
        start += run.len;
        if (run.len == 0) continue;
        // A run is skipped if it reaches past the text, if its end wraps around, or if either edge
        // falls inside a character. The later tests depend on the earlier ones having ruled out
        // positions beyond the text.
        if (begin + run.len > text.size() || begin + run.len < begin || !p.is_boundary(begin) ||
            !p.is_boundary(begin + run.len)) {
            // The objects in a skipped run are skipped with it.
            std::size_t end = std::min(text.size(), begin + std::min(run.len, text.size()));
            // Without this count, the placeholders of the following runs would be paired with the
            // objects of the skipped one.
            for (std::size_t i = begin; i < end; ++i)
                if (text.compare(i, 3, "\xEF\xBF\xBC") == 0) ++next_obj;
            continue;
        }
        std::string acc;
        // Emits the text gathered so far. It has to run before a special piece is added, to keep
        // the pieces in text order, and at the end of the run, so that no piece mixes the
        // properties of two runs.
        auto flush = [&] {
            if (!acc.empty()) out.push_back({PieceKind::text, std::move(acc), {}, nullptr, 0, &*run.props});
            acc.clear();
        };
        std::size_t i = begin;
        std::size_t end = begin + run.len;
        while (i < end) {
            auto [c, n] = decode(text, i);
            Piece special{PieceKind::text, {}, {}, nullptr, i, &*run.props};
            bool is_special = true;
            switch (c) {
            case 0x09:
                special.kind = PieceKind::tab;
                break;
            case 0x0A:
                special.kind = PieceKind::br;
                break;
            case 0x0C:
                special.kind = PieceKind::br;
                special.br_type = "page";
                break;
            case 0x0E:
                special.kind = PieceKind::br;
                special.br_type = "column";
                break;
            case 0xAD:
                special.kind = PieceKind::softHyphen;
                break;
            case 0x2011:
                special.kind = PieceKind::noBreakHyphen;
                break;
            case 0xFFFC:
                // A placeholder beyond the last object becomes a piece without text, so the
                // character disappears from the output instead of showing up as U+FFFC.
                if (next_obj < p.objects.size()) {
                    special.kind = PieceKind::object;
                    special.obj = &p.objects[next_obj++];
                } else {
                    special.kind = PieceKind::text;  // an empty text piece
                }
                break;
            default:
                is_special = false;
            }
            if (is_special) {
                flush();
                out.push_back(std::move(special));
            } else {
                // Copies the source bytes rather than encoding `c` again, so a byte that `decode`
                // could not interpret passes through unchanged.
                acc.append(text, i, n);
            }
            i += n;
        }
        flush();
    }
    return out;
}

bool is_control_marker(const para::InlineObject& o) {
    return o.is<para::obj::ControlStart>() || o.is<para::obj::ControlEnd>();
}

}  // namespace

// ---- block lists ----------------------------------------------------------------------------

void Writer::blocks(W& w, const doc::Blocks& list, PartRels& rels, bool top_level, std::size_t depth) {
    // Tables nest through `blocks`, `table` and `blocks` again, one depth further each time. At
    // the limit the content is replaced by one empty paragraph, which bounds the recursion and
    // still gives the enclosing cell the paragraph it needs.
    if (depth >= limits::kMaxWriteBlockDepth) {
        w.empty("w:p");
        return;
    }
    sdt::Plan plan = sdt::plan(list);
    // The contents wrapper around the contents block of the body, unless a content control
    // already holds that block.
    std::optional<std::pair<std::size_t, std::size_t>> span;
    if (top_level) span = toc_span(list);
    if (span) {
        // Counts the controls open when the span's first block is written: those opened up to and
        // including that block, less those closed before it. If a control opens at block 2 and
        // closes after block 5, a span starting at block 3 finds one open and gets no wrapper.
        std::int64_t open = 0;
        for (std::size_t i = 0; i <= span->first; ++i) {
            open += static_cast<std::int64_t>(plan.opens[i].size());
            if (i < span->first) open -= plan.closes[i];
        }
        if (open > 0) span.reset();
    }
    // Its first and last block, read once (the loop below only compares with them).
    const bool wrapped = span.has_value();
    const std::size_t span_first = wrapped ? span->first : 0, span_last = wrapped ? span->second : 0;
    bool field_pending = false;

    for (std::size_t i = 0; i < list.size(); ++i) {
        const doc::Block& block = *list[i];
        for (const doc::control::ContentControl* c : plan.opens[i]) sdt::open(w, *c);
        if (wrapped) {
            if (i == span_first) {
                w.raw(kTocOpen);
                toc_start = true;
            }
            // `field_pending` turns true only after the first block has been written and has left
            // its field in `pending_toc`. The next block then writes the field's begin and the
            // last one its end; a span of one block sets neither flag.
            toc_begin_next = i == span_first + 1 && field_pending;
            toc_end_here = i == span_last && field_pending;
        }
        const para::Paragraph* p = block.para();
        if (p) {
            // Handed over through a member that `para_inner` takes and clears, so it has to be set
            // again before each paragraph.
            inline_controls = plan.inline_in(i);
            para(w, *p, rels, top_level, depth);
        } else if (const doc::table::Table* t = block.table()) {
            table(w, *t, rels, depth);
        }
        if (wrapped) {
            if (i == span_first) {
                toc_start = false;
                field_pending = pending_toc.has_value();
            }
            // The contents wrapper is closed before the controls that end at this block, since it
            // was opened inside them.
            if (i == span_last) w.raw(kControlClose);
        }
        for (std::uint32_t k = 0; k < plan.closes[i]; ++k) w.raw(kControlClose);
    }
    // `para_inner` lowers these flags itself, but a block that writes no paragraph would leave
    // them up for whichever paragraph comes next.
    if (wrapped) {
        toc_begin_next = false;
        toc_end_here = false;
    }
    if (depth == 0) move_ranges(w, {});
    // A cell or story has to end in a paragraph, so one is added after a closing table and in an
    // empty list. If no outermost paragraph has taken the pending run by then, it goes into this
    // one.
    if (list.empty() || list.back()->is_table()) {
        if (depth == 0 && pending_run) {
            w.open("w:p").raw(*pending_run).close("w:p");
            pending_run.reset();
        } else {
            w.empty("w:p");
        }
    }
}

void Writer::table(W& w, const doc::table::Table& t, PartRels& rels, std::size_t depth) {
    // Rows without cells are left out, as a w:tr needs at least one cell. A table with no other
    // rows writes nothing.
    std::vector<const doc::table::Row*> rows;
    for (const auto& r : t.rows)
        if (!r.cells.empty()) rows.push_back(&r);
    if (rows.empty()) return;

    w.open("w:tbl");
    std::optional<ChangeAttrs> change;
    if (t.props->fmtChange) change = change_attrs(t.props->fmtChange->rev);
    hooks::tblpr(w, t.props, change);

    // The column count is the larger of the stored grid and the widest row, kept between 1 and the
    // cap. With a grid of 2 and a row whose cells span 1 and 3, it is 4. Row widths are summed in
    // 64 bits so that a long row cannot overflow before the cap is applied.
    std::uint32_t cols = static_cast<std::uint32_t>(std::min<std::size_t>(t.grid.size(), kMaxGridCols));
    for (const auto& r : t.rows) {
        std::uint64_t width = 0;
        for (const auto& c : r.cells) width += std::min(c.props->columns(), kMaxGridCols);
        cols = static_cast<std::uint32_t>(std::max<std::uint64_t>(cols, std::min<std::uint64_t>(width, kMaxGridCols)));
    }
    cols = std::clamp<std::uint32_t>(cols, 1, kMaxGridCols);
    w.open("w:tblGrid");
    for (std::uint32_t k = 0; k < cols; ++k) {
        // Columns that rows need beyond the stored grid get this default width.
        float v = 72;
        if (k < t.grid.size()) {
            v = t.grid[k];
            // NaN needs its own test because it compares false with everything, so `v < 0` would
            // let it through.
            if (std::isnan(v) || v < 0) v = 0;
        }
        w.empty("w:gridCol", {{"w:w", twips_text(v, 0, 14'400)}});
    }
    w.close("w:tblGrid");

    // Counts the row-level controls still open. `cell_open` does the same within one row, and the
    // two together keep the control tags balanced whatever the stored counts say.
    std::uint32_t row_open = 0;
    for (const doc::table::Row* row : rows) {
        for (const auto& c : row->controls.open) sdt::open(w, c);
        row_open += static_cast<std::uint32_t>(row->controls.open.size());
        w.open("w:tr");
        std::optional<ChangeAttrs> row_ins, row_del, row_change;
        if (row->props->ins) row_ins = change_attrs(*row->props->ins);
        if (row->props->del) row_del = change_attrs(*row->props->del);
        if (row->props->fmtChange) row_change = change_attrs(row->props->fmtChange->rev);
        hooks::trpr(w, row->props, row_change, row_ins, row_del);
        std::uint32_t cell_open = 0;
        for (const auto& cell : row->cells) {
            for (const auto& c : cell.controls.open) sdt::open(w, c);
            cell_open += static_cast<std::uint32_t>(cell.controls.open.size());
            w.open("w:tc").open("w:tcPr");
            hooks::tcpr_inner(w, cell.props);
            if (cell.props->fmtChange) {
                hooks::open_change(w, "w:tcPrChange", change_attrs(cell.props->fmtChange->rev));
                w.open("w:tcPr");
                hooks::tcpr_inner(w, cell.props->fmtChange->old);
                w.close("w:tcPr").close("w:tcPrChange");
            }
            w.close("w:tcPr");
            // Cell content is never top level, so it gets neither section properties nor a
            // contents wrapper. The greater depth also keeps a header's pending run out of cells.
            blocks(w, cell.blocks, rels, false, depth + 1);
            w.close("w:tc");
            // Closes no more controls than are open: a cell that asks for 3 with 1 open gets one
            // closing tag.
            for (std::uint32_t k = std::min(cell.controls.close, cell_open); k > 0; --k, --cell_open)
                w.raw(kControlClose);
        }
        // Controls that no cell closed end here, because an element opened inside the row has to
        // be closed before w:tr is.
        for (; cell_open > 0; --cell_open) w.raw(kControlClose);
        w.close("w:tr");
        for (std::uint32_t k = std::min(row->controls.close, row_open); k > 0; --k, --row_open) w.raw(kControlClose);
    }
    for (; row_open > 0; --row_open) w.raw(kControlClose);
    w.close("w:tbl");
}

// ---- paragraphs -----------------------------------------------------------------------------

void Writer::drop_cap_letter_sizes(para::Paragraph& letter, std::uint32_t lines) const {
    const std::optional<std::string_view> style =
        letter.props->style ? std::optional<std::string_view>(*letter.props->style) : std::nullopt;
    // WordprocessingML stores font sizes in half points, so 58.3 becomes round(116.6) / 2 = 58.5.
    auto half = [](float v) { return static_cast<float>(std::round(static_cast<double>(v) * 2) / 2); };
    auto drawn = [&](float size) {
        if (!std::isfinite(size)) size = 11;
        return half(doc::props::drop_cap_letter_size(std::clamp(size, 1.0f, 1638.0f), lines));
    };
    for (auto& run : letter.runs) {
        // The size is resolved through the paragraph style first, so a letter that inherits its
        // size is scaled as well. The result is then set on the run itself, for ordinary and
        // complex scripts.
        const auto resolved = doc.styles.resolve_char_in(style, nullptr, *run.props);
        auto& m = run.props.mut();
        m.size = drawn(resolved.size);
        m.size_cs = drawn(resolved.sizeCs);
    }
}

// Writes a paragraph with a drop cap as two: its first character in a frame, then the rest. One
// that cannot be split goes to `para_inner` whole, which drops the drop-cap setting.
void Writer::para(W& w, const para::Paragraph& p, PartRels& rels, bool top_level, std::size_t depth) {
    bool drop = p.props->dropCap && *p.props->dropCap != 0;
    if (drop && !p.text.empty()) {
        auto [c, n] = decode(p.text, 0);
        // The letter must be a visible character with text after it. A tab, a break or an object
        // placeholder in first place, or a paragraph of one character, rules out the split.
        bool splittable = n < p.text.size() && c != 0x09 && c != 0x0A && c != 0x0C && c != 0x0E && c != 0xFFFC;
        if (splittable) {
            para::Paragraph letter = p;
            auto rest = letter.split_off(n);
            if (rest) {
                // Taken out first because `para_inner` empties the member, and the offsets are
                // still needed for the second part.
                std::vector<std::size_t> controls = std::move(inline_controls);
                // Section properties end a section, so they may appear once, on the later of the
                // two paragraphs.
                letter.section = nullptr;
                // The model holds the letter at the size of the text it starts; the frame holds
                // it at the size it is drawn, as the programs that read the frame expect.
                drop_cap_letter_sizes(letter, *p.props->dropCap);
                inline_controls.clear();
                para_inner(w, letter, rels, false, depth, true);
                rest->props.mut().dropCap.reset();
                rest->section = p.section;
                inline_controls.clear();
                for (std::size_t off : controls)
                    if (off >= n) inline_controls.push_back(off - n);
                // A comment's story that ends in this paragraph ends in its second part.
                const bool ends_comment = para_ids.contains(&p);
                if (ends_comment) {
                    std::string id = para_ids.at(&p);
                    para_ids.emplace(&*rest, std::move(id));
                }
                para_inner(w, *rest, rels, top_level, depth, false);
                // The map is keyed by address and `rest` is a local object, so an entry left
                // behind could match an unrelated paragraph placed at the same address later.
                if (ends_comment) para_ids.erase(&*rest);
                return;
            }
        }
    }
    para_inner(w, p, rels, top_level, depth, false);
}

void Writer::para_inner(W& w, const para::Paragraph& p, PartRels& rels, bool top_level, std::size_t depth,
                        bool drop_cap_letter) {
    // 1. The paragraph with its id when a comment's story ends in it.
    if (auto it = para_ids.find(&p); it != para_ids.end())
        w.open("w:p", {{"w14:paraId", it->second}, {"w14:textId", "77777777"}});
    else
        w.open("w:p");

    para_style = p.props->style;
    // 2. Paragraph properties.
    ParaProps props = p.props;
    if (!drop_cap_letter) props.dropCap.reset();
    // The mark's own insertion or deletion is written only for a revision the document has, and
    // not for a formatting revision.
    auto mark_rev = [&](std::optional<std::uint32_t> rev) {
        // The range check has to come before the lookup, since `rev` is used as an index into
        // `doc.revisions`.
        return rev && in_range(*rev) && doc.revisions[*rev].kind != doc::RevisionKind::format;
    };
    bool mark_ins = mark_rev(p.mark->ins);
    bool mark_del = mark_rev(p.mark->del);
    bool mark_rpr = !p.mark->formatting().is_empty() || mark_ins || mark_del || p.mark->fmt_change.has_value();
    bool sect = top_level && p.section;
    // w:pPr is written only if it would have content. Inside it the schema fixes the order: the
    // properties, then the mark's w:rPr, w:sectPr and last w:pPrChange.
    if (sect || !(props == ParaProps{}) || mark_rpr) {
        w.open("w:pPr");
        std::optional<ChangeAttrs> num_change;
        if (props.numChange) {
            num_change = change_attrs(props.numChange->rev);
            num_change->emplace_back("w:original", props.numChange->original);
        }
        hooks::ppr_inner(w, props, drop_cap_letter, num_change);
        if (mark_rpr) {
            w.open("w:rPr");
            auto mark_el = [&](std::uint32_t rev, bool insertion) {
                // A revision with a move name is one half of a move, so it is written as w:moveTo
                // or w:moveFrom instead of a plain insertion or deletion.
                bool moved = doc.revisions[rev].move_name.has_value();
                std::string_view name = insertion ? (moved ? "w:moveTo" : "w:ins") : (moved ? "w:moveFrom" : "w:del");
                RevAttrs a = rev_attrs(rev);
                if (a.date)
                    w.empty(name, {{"w:id", a.id}, {"w:author", a.author}, {"w:date", *a.date}});
                else
                    w.empty(name, {{"w:id", a.id}, {"w:author", a.author}});
            };
            // The revision elements come before the mark's formatting and w:rPrChange after it, as
            // the schema orders them.
            if (mark_ins) mark_el(*p.mark->ins, true);
            if (mark_del) mark_el(*p.mark->del, false);
            hooks::rpr_inner(w, p.mark);
            if (p.mark->fmt_change) rpr_change(w, *p.mark->fmt_change);
            w.close("w:rPr");
        }
        if (sect) sectpr(w, *p.section, rels);
        if (props.fmtChange) {
            hooks::open_change(w, "w:pPrChange", change_attrs(props.fmtChange->rev));
            w.open("w:pPr");
            hooks::ppr_inner(w, props.fmtChange->old, false, std::nullopt);
            w.close("w:pPr").close("w:pPrChange");
        }
        w.close("w:pPr");
    }

    // 3. A note's own reference mark, unless the paragraph holds the reference object itself.
    if (note_mark && current_note) {
        bool own_ref = std::any_of(p.objects.begin(), p.objects.end(), [&](const para::InlineObject& o) {
            const auto* r = o.as<para::obj::NoteRef>();
            return r && r->kind == current_note->kind && r->id == current_note->id;
        });
        if (!own_ref) {
            w.open("w:r").open("w:rPr").val("w:vertAlign", "superscript").close("w:rPr");
            w.empty(*note_mark).close("w:r");
            // Cleared once written, so that later paragraphs of the same note do not repeat the
            // mark.
            note_mark.reset();
        }
    }

    // 4. The pending run of a header.
    if (depth == 0 && pending_run) {
        w.raw(*pending_run);
        pending_run.reset();
    }

    // 5. The begin of a contents field taken out of the paragraph before.
    if (toc_begin_next) {
        toc_begin_next = false;
        if (pending_toc) {
            // The field is moved out and the member cleared before anything is written. It keeps
            // the properties of the run it came from, so its revision wrapper is opened and closed
            // around it here.
            PendingToc toc = std::move(*pending_toc);
            pending_toc.reset();
            rev_open(w, toc.props);
            field_start(w, toc.instr, toc.locked, {}, toc.props);
            rev_close(w, toc.props);
        }
    }

    // 6.
    bool end_here = toc_end_here;
    toc_end_here = false;
    std::vector<std::size_t> controls = std::move(inline_controls);
    inline_controls.clear();

    // 7, 8. The pieces, grouped into runs, hyperlinks around them.
    std::vector<Piece> pieces = cut(p);
    // The target, tip and frame of the hyperlink open.
    std::optional<std::string> open_link;
    auto close_link = [&] {
        if (open_link) {
            w.close("w:hyperlink");
            open_link.reset();
        }
    };
    std::size_t i = 0;
    while (i < pieces.size()) {
        const Piece& piece = pieces[i];
        if (piece.kind == PieceKind::object && is_control_marker(*piece.obj)) {
            // The search needs the offsets in ascending order. A marker whose offset is not listed
            // is passed over and produces no output.
            if (std::binary_search(controls.begin(), controls.end(), piece.offset)) {
                // A hyperlink is closed before a control starts or ends, because the two elements
                // could otherwise overlap. The next linked piece opens it again.
                close_link();
                if (const auto* start = piece.obj->as<para::obj::ControlStart>())
                    sdt::open(w, start->control ? *start->control : doc::control::ContentControl{});
                else
                    w.raw(kControlClose);
            }
            ++i;
            continue;
        }
        const CharProps& rp = *piece.props;
        if (!rp.link) {
            // Neighbouring pieces with the same target share one w:hyperlink, even if their other
            // properties differ; a piece without a link or with another target ends it.
            close_link();
        } else if (open_link != *rp.link) {
            close_link();
            const std::string& link = *rp.link;
            Attrs a;
            // A target such as "#intro" points into the document and becomes the anchor "intro".
            // Other targets are stored as a relationship and referred to by its id.
            if (!link.empty() && link.front() == '#')
                a.emplace_back("w:anchor", link.substr(1));
            else
                a.emplace_back("r:id", rels.add(names::rel_hyperlink, link, true));
            a.emplace_back("w:history", "1");
            w.open("w:hyperlink", a);
            open_link = link;
        }
        if (piece.kind == PieceKind::object) {
            object(w, *piece.obj, rp, rels, depth);
            ++i;
            continue;
        }
        // A run group: this piece and the following ones up to an object or other properties.
        std::size_t j = i + 1;
        // Comparing the pointers first settles pieces of the same run cheaply; the full comparison
        // also joins neighbouring runs with equal properties into one w:r.
        while (j < pieces.size() && pieces[j].kind != PieceKind::object &&
               (pieces[j].props == piece.props || *pieces[j].props == rp))
            ++j;
        move_ranges(w, moves_of(rp));
        rev_open(w, rp);
        w.open("w:r");
        // w:rPr is opened by hand here because w:rPrChange has to sit inside it, after the current
        // properties.
        if (rp.fmt_change) {
            w.open("w:rPr");
            hooks::rpr_inner(w, rp);
            rpr_change(w, *rp.fmt_change);
            w.close("w:rPr");
        } else {
            hooks::rpr(w, rp);
        }
        // Text inside a deletion has to be w:delText, as w:t is not allowed there.
        std::string_view text_el = deleted_text(rp) ? "w:delText" : "w:t";
        for (std::size_t k = i; k < j; ++k) {
            const Piece& q = pieces[k];
            switch (q.kind) {
            case PieceKind::text:
                text_and_symbols(w, text_el, q.text, rp.font);
                break;
            case PieceKind::tab:
                w.empty("w:tab");
                break;
            case PieceKind::br:
                if (q.br_type.empty())
                    w.empty("w:br");
                else
                    w.empty("w:br", {{"w:type", q.br_type}});
                break;
            case PieceKind::noBreakHyphen:
                w.empty("w:noBreakHyphen");
                break;
            case PieceKind::softHyphen:
                w.empty("w:softHyphen");
                break;
            // Objects do not reach this loop: they are written on their own above, and a group
            // stops before the next one.
            case PieceKind::object:
                break;
            }
        }
        w.close("w:r");
        rev_close(w, rp);
        i = j;
    }
    close_link();

    // 10, 11.
    if (end_here) w.raw("<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
    move_ranges(w, moves_of(p.mark));
    w.close("w:p");
}

}  // namespace quirewell::docx::write
