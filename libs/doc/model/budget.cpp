#include "doc/model/budget.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "doc/props/char_props.hpp"
#include "doc/props/para_props.hpp"

namespace quirewell::doc::budget {

namespace {

// 1000000 as "1,000,000".
std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

using Tally = EditCounts::Tally;

std::string paragraphs_message() { return "too large to open: more than " + grouped(kMaxParagraphs) + " paragraphs"; }
std::string paragraph_text_message() {
    return "too large to open: a paragraph of more than " + grouped(kMaxParagraphText >> 20) + " MiB of text";
}
std::string text_message() { return "too large to open: more than " + grouped(kMaxText >> 20) + " MiB of text"; }

// What a string member writes: its value and the room of the element or attribute that holds it.
std::uint64_t named(const std::optional<std::string>& s) { return s ? 40 + s->size() : 0; }

// The bytes a run's formatting takes written out, at the most (the longest element of each kind
// of member; a font name written in two attributes).
std::uint64_t markup_of(const props::CharProps& p) {
    if (p.is_empty()) return 0;
    std::uint64_t n = 16;  // the element that holds them
    const auto set = [&n](std::uint64_t each, const auto&... members) {
        n += each * ((members.has_value() ? 1 : 0) + ...);
    };
    // Those written as an element with a value or more, as an attribute, and as a toggle.
    set(36, p.size, p.underline, p.underline_color, p.color, p.highlight, p.vert_align, p.spacing, p.scale, p.position,
        p.kern, p.size_cs, p.font_hint);
    set(26, p.bold, p.italic, p.strike, p.double_strike, p.caps, p.small_caps, p.hidden, p.outline, p.shadow, p.emboss,
        p.engrave, p.no_proof, p.rtl, p.cs, p.bold_cs, p.italic_cs);
    // Shading: two attributes or more.
    n += 72 * (p.shading ? 1 : 0);
    n += named(p.style) + named(p.font) + (p.font ? p.font->size() : 0) + named(p.font_cs) + named(p.font_ea) +
         named(p.lang) + named(p.lang_bidi) + named(p.lang_ea);
    if (p.border) n += 256;
    if (p.text_effects) n += 8192;
    // A link, an insertion or a deletion each wrap the run in an element of their own; a change
    // of formatting holds the formatting before it.
    if (p.link) n += 64 + named(p.link);
    if (p.ins) n += 256;
    if (p.del) n += 256;
    if (p.fmt_change) n += 256 + markup_of(p.fmt_change->old);
    return n;
}

std::uint64_t markup_of(const props::ParaProps& p) {
    static const props::ParaProps none{};
    if (p == none) return 0;
    std::uint64_t n = 16;
    const auto set = [&n](const auto&... members) { n += 40 * ((members.has_value() ? 1 : 0) + ...); };
    set(p.align, p.indentLeft, p.indentRight, p.indentFirst, p.indentLeftChars, p.indentRightChars, p.indentFirstChars,
        p.spaceBefore, p.spaceAfter, p.spaceBeforeAuto, p.spaceAfterAuto, p.spaceBeforeLines, p.spaceAfterLines,
        p.lineSpacing, p.contextualSpacing, p.mirrorIndents, p.keepNext, p.keepLines, p.pageBreakBefore, p.widowControl,
        p.outlineLevel, p.suppressHyphens, p.suppressLineNumbers, p.bidi, p.dropCap, p.kinsoku, p.zuvaWrap,
        p.overflowPunct, p.topLinePunct, p.autoSpaceDE, p.autoSpaceDN, p.snapToGrid);
    n += 72 * (p.shading ? 1 : 0);
    n += named(p.style) + (p.numbering ? 96 : 0);
    if (p.tabs) n += 32 + 64 * p.tabs->size();
    if (p.borders) n += 1024;
    if (p.frame) n += 512;
    if (p.numChange) n += 256;
    if (p.fmtChange) n += 256 + markup_of(p.fmtChange->old);
    return n;
}

}  // namespace

namespace detail {

// An estimate of the bytes the paragraph takes written as a word-processing document's XML, on
// the high side for every kind of formatting (each run's element and its formatting, the
// paragraph's properties, its objects at some kilobytes each), taken from the paragraph's counts
// and the formatting its runs share without reading its text, which is counted at twice its
// bytes (a text made mostly of tabs or breaks writes more).
std::uint64_t markup_estimate(const para::Paragraph& p) {
    // The paragraph's element, its properties and its mark's, each object at some kilobytes, a
    // section's properties, and the text, a few of its characters written as longer entities.
    std::uint64_t n = 64 + markup_of(*p.props) + markup_of(*p.mark) + 4096 * p.objects.size() + (p.section ? 4096 : 0) +
                      2 * std::uint64_t{p.text.size()};
    // A run's element and its text's, and its formatting, which runs share: the few kinds a
    // paragraph's runs take turns in are each looked at once.
    struct Seen {
        const props::CharProps* props = nullptr;
        std::uint64_t bytes = 0;
    };
    std::array<Seen, 8> seen{};
    for (const para::Run& run : p.runs) {
        const props::CharProps* props = &run.props.get();
        Seen& s = seen[(reinterpret_cast<std::uintptr_t>(props) >> 4) % seen.size()];
        if (s.props != props) s = {props, markup_of(*props)};
        n += 48 + s.bytes;
    }
    return n;
}

}  // namespace detail

using detail::markup_estimate;

namespace {

// Counts the paragraphs and text of blocks [from, to), tables' cells included; `too_long` is set
// when one of the paragraphs holds more text than a paragraph may.
void tally_blocks(const Blocks& blocks, std::size_t from, std::size_t to, Tally& t, bool& too_long);

void tally_block(const Block& block, Tally& t, bool& too_long) {
    if (const auto* p = block.para()) {
        ++t.paragraphs;
        t.text += p->text.size();
        t.markup += markup_estimate(*p);
        if (p->text.size() > kMaxParagraphText) too_long = true;
    } else if (const auto* table = block.table()) {
        t.markup += 2048;
        for (const auto& row : table->rows) {
            t.markup += 512;
            for (const auto& cell : row.cells) {
                t.markup += 1024;
                tally_blocks(cell.blocks, 0, cell.blocks.size(), t, too_long);
            }
        }
    }
}

void tally_blocks(const Blocks& blocks, std::size_t from, std::size_t to, Tally& t, bool& too_long) {
    if (from == 0 && to == blocks.size()) {
        blocks.for_each_chunk([&](std::span<const SharedBlock> chunk) {
            for (const SharedBlock& b : chunk) tally_block(*b, t, too_long);
        });
        return;
    }
    for (std::size_t i = from; i < to; ++i) tally_block(*blocks[i], t, too_long);
}

}  // namespace

bool Budget::block(const Block& block) {
    if (const auto* p = block.para()) return paragraph(p->text.size());
    if (const auto* t = block.table())
        for (const auto& row : t->rows)
            for (const auto& cell : row.cells)
                if (!blocks(cell.blocks)) return false;
    return true;
}

bool Budget::blocks(const Blocks& blocks, std::size_t from) {
    const std::size_t size = blocks.size();
    if (from >= size) return !over();
    // A reader counts the one block it has just added: the last, reached without looking for
    // the chunk that holds it.
    if (from + 1 == size) return block(*blocks.back()) && !over();
    // Else the chunks are read in order: no block is looked for by its index.
    bool ok = true;
    std::size_t at = 0;
    blocks.for_each_chunk([&](std::span<const SharedBlock> chunk) {
        const std::size_t end = at + chunk.size();
        for (std::size_t i = std::max(at, from); ok && i < end; ++i) {
            // Paragraphs, nearly every block, counted here; tables through their cells.
            const Block& b = *chunk[i - at];
            const auto* p = b.para();
            ok = p ? paragraph(p->text.size()) : block(b);
        }
        at = end;
    });
    return ok && !over();
}

bool Budget::over_limit() {
    if (!message_.empty()) return false;
    if (paragraphs_ > kMaxParagraphs)
        message_ = paragraphs_message();
    else if (open_text_ > kMaxParagraphText)
        message_ = paragraph_text_message();
    else if (text_ + open_text_ > kMaxText)
        message_ = text_message();
    return message_.empty();
}

bool Budget::line() {
    if (!message_.empty()) return false;
    if (++lines_ > kMaxLines) message_ = "too large to open: more than " + grouped(kMaxLines) + " lines";
    return message_.empty();
}

std::string over_budget(const Document& d) {
    Budget b;
    if (b.blocks(d.body))
        for (const auto& [id, part] : d.parts)
            if (!b.blocks(part.blocks)) break;
    return b.message();
}

std::string over_budget_or_complete(Document& d) {
    Budget b;
    bool ok = true;
    // The blocks lie apart in memory, long since written: each is asked for a few ahead.
    constexpr std::size_t kAhead = 16;
    std::as_const(d.body).for_each_chunk([&](std::span<const SharedBlock> chunk) {
        for (std::size_t i = 0; ok && i < chunk.size(); ++i) {
            if (i + kAhead < chunk.size()) __builtin_prefetch(&*chunk[i + kAhead]);
            const Block& block = *chunk[i];
            if (const auto* p = block.para()) {
                ok = b.paragraph(p->text.size());
            } else if (const auto* t = block.table()) {
                for (const auto& row : t->rows)
                    for (const auto& cell : row.cells)
                        if (ok) ok = b.blocks(cell.blocks);
            }
        }
    });
    if (ok && !b.over())
        for (const auto& [id, part] : d.parts)
            if (!b.blocks(part.blocks)) break;
    if (b.over()) return b.message();
    d.ensure_nonempty();
    return {};
}

std::string over_budget_or_complete(Document& d, Budget b) {
    if (!b.over())
        for (const auto& [id, part] : d.parts)
            if (!b.blocks(part.blocks)) break;
    if (b.over()) return b.message();
    d.ensure_nonempty();
    return {};
}

void EditCounts::count(const Document& d) {
    bool unused = false;
    tally_ = {};
    tally_blocks(d.body, 0, d.body.size(), tally_, unused);
    for (const auto& [id, part] : d.parts) tally_blocks(part.blocks, 0, part.blocks.size(), tally_, unused);
    body_ = d.body;
    parts_.clear();
    for (const auto& [id, part] : d.parts) parts_.emplace(id, part.blocks);
    markup_grew_ = false;
    counted_ = true;
}

std::string EditCounts::check(const Document& now, const Document& before) {
    bool unused = false;
    if (!counted_) count(before);
    bool too_long = false;  // a paragraph of the changed blocks
    Tally added, removed;
    const auto compare = [&](const Blocks& a, const Blocks* b) {
        if (!b) return tally_blocks(a, 0, a.size(), added, too_long);
        if (Blocks::same_chunks(a, *b)) return;
        const auto [first, end] = Blocks::changed(a, *b);
        tally_blocks(a, first, end, added, too_long);
        tally_blocks(*b, first, b->size() - (a.size() - end), removed, unused);
    };
    compare(now.body, &body_);
    for (const auto& [id, part] : now.parts) {
        const auto old = parts_.find(id);
        compare(part.blocks, old == parts_.end() ? nullptr : &old->second);
    }
    for (const auto& [id, blocks] : parts_)
        if (!now.parts.contains(id)) tally_blocks(blocks, 0, blocks.size(), removed, unused);
    const Tally total{tally_.paragraphs + added.paragraphs - removed.paragraphs,
                      tally_.text + added.text - removed.text, tally_.markup + added.markup - removed.markup};
    // Something added: the document is held to the limits, in the order opening names them.
    if (added.paragraphs > removed.paragraphs || added.text > removed.text) {
        if (total.paragraphs > kMaxParagraphs) return paragraphs_message();
        if (too_long) return paragraph_text_message();
        if (total.text > kMaxText) return text_message();
    }
    markup_grew_ = added.markup > removed.markup;
    tally_ = total;
    if (!Blocks::same_chunks(now.body, body_)) body_ = now.body;
    for (auto it = parts_.begin(); it != parts_.end();)
        it = now.parts.contains(it->first) ? std::next(it) : parts_.erase(it);
    for (const auto& [id, part] : now.parts)
        if (const auto old = parts_.find(id); old == parts_.end() || !Blocks::same_chunks(old->second, part.blocks))
            parts_.insert_or_assign(id, part.blocks);
    return {};
}

}  // namespace quirewell::doc::budget
