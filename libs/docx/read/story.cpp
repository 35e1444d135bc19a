// Story readers: block lists, paragraphs, runs and their inline content.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/clearing_break.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/text_util.hpp"
#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

using doc::Blocks;
using doc::para::Paragraph;
using namespace doc::para;
namespace utf8 = base::utf8;

namespace {
// Turns the XML of a story into blocks. Control runs from read_blocks through read_block to
// read_para, which borrows a paragraph builder and sends its content through read_inline, read_run
// and read_run_child. What these produce passes through emit_text and emit_obj, which put it into
// the paragraph or into the buffer of an open field. StoryCtx carries markers still waiting for a
// paragraph, and fields still open, from one paragraph to the next. In the text an object stands
// as the three bytes of U+FFFC, the nth of them for the nth object, so text, runs and objects must
// grow together.
constexpr std::string_view kObj = "\xEF\xBF\xBC";
// A numbering with this number names a level but no list; inherit_list fills in the list from the
// styles or drops the numbering.
constexpr std::uint32_t kLevelOnly = 4294967295u;

// Rejects a name by length before the long chains of comparisons in read_block and read_inline.
// The bounds are those of the names compared there: "w:p" has 3 bytes, "w:moveFromRangeStart" has
// 20. A longer name added to those chains needs a higher bound. The children of a run are not
// filtered this way, and some of their names are longer.
bool name_len_ok(std::string_view n) { return n.size() >= 3 && n.size() <= 20; }
}  // namespace

// ---- paragraph builder ----

void PB::push_run(std::size_t len, const CharProps& props) {
    // Extends the last run when the formatting is equal, so neighbouring pieces of like text make
    // one run. The caller must add the same number of bytes to the text, as the lengths of the
    // runs are the only record of where each one lies.
    if (!runs.empty() && runs.back().props == props) {
        runs.back().len += len;
        return;
    }
    runs.push_back(Run{len, props});
}

// As the overload above, but a new run is built from the holder itself, not from the record inside
// it.
void PB::push_run(std::size_t len, const doc::Cow<CharProps>& props) {
    if (!runs.empty() && runs.back().props == props) {
        runs.back().len += len;
        return;
    }
    runs.emplace_back(len, props);
}

void PB::take_runs(std::vector<doc::para::Run>& to) {
    // Appends to what the target already holds, so a caller that wants only these runs clears the
    // target first. The builder's list is left empty for the next paragraph.
    to.reserve(to.size() + runs.size());
    for (auto& r : runs) to.emplace_back(r.len, doc::Cow<CharProps>::take(r.props));
    runs.clear();
}

void PB::push_obj(InlineObject object, const CharProps& props) {
    // The three additions belong together: placeholder bytes, object, and a run over those bytes.
    // Leaving one out would shift the pairing of the objects that follow, or the runs after it.
    text += kObj;
    objects.push_back(std::move(object));
    push_run(kObj.size(), props);
}

// Gives the bytes from offset to offset + len new formatting without changing the text. The runs
// are rebuilt, split at the two edges and joined again where neighbours turn out equal.
void PB::restyle(std::size_t offset, std::size_t len, const CharProps& props) {
    std::vector<doc::para::Run> out;
    // The two edges of the range can add at most two runs.
    out.reserve(runs.size() + 2);
    auto push = [&](std::size_t n, const CharProps& p) {
        // Most runs lie wholly inside or outside the range and give pieces of length zero, which
        // must not become empty runs.
        if (n == 0) return;
        if (!out.empty() && out.back().props == p)
            out.back().len += n;
        else
            out.push_back(doc::para::Run{n, p});
    };
    std::size_t at = 0, end = offset + len;
    for (const doc::para::Run& r : runs) {
        std::size_t r_end = at + r.len;
        // Clamping the range to the run gives three pieces: before, inside and after. With offset
        // 4 and len 3, a run over 0 to 10 has a = 4 and b = 7 and is cut into 4, 3 and 3 bytes.
        // For the next run, over 10 to 15, both clamp to 10, so its 5 bytes keep their formatting.
        std::size_t a = std::clamp(offset, at, r_end), b = std::clamp(end, at, r_end);
        push(a - at, r.props);
        push(b - a, props);
        push(r_end - b, r.props);
        at = r_end;
    }
    runs = std::move(out);
}

// ---- small text rules ----

namespace story {

// Shortens to n characters, not bytes, so a character is not cut in half: the first character of
// "éa" is two bytes long.
std::string cut_chars(std::string_view text, std::size_t n) {
    std::size_t i = 0, count = 0;
    while (i < text.size() && count < n) {
        // At least one byte is taken each turn, so the loop ends even if decoding reports a length
        // of zero. The step may overshoot the end, hence the min below.
        i += std::max<std::size_t>(1, utf8::decode(text, i).len);
        ++count;
    }
    return std::string(text.substr(0, std::min(i, text.size())));
}

std::string clean_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    clean_text_into(out, text);
    return out;
}

namespace {

#if defined(__SSE2__)
// Whether the sixteen bytes at `p` are printable ASCII and well-formed two-byte characters only
// (none begun before them or ended after them).
inline bool plain_block(const char* p) {
    // The unaligned load lets the block start at any byte of the text.
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    // Bytes compare as signed: those of 0x80 and above are below every ASCII byte.
    const unsigned high = mask(x);
    // Bytes of 0x80 and above are negative here and so also compare below 0x20; masking them out
    // leaves the real control characters.
    const unsigned control = mask(_mm_cmplt_epi8(x, _mm_set1_epi8(0x20))) & ~high;
    if (control != 0) return false;
    if (high == 0) return true;
    // As signed bytes, the values below 0xC0 are exactly 0x80 to 0xBF, the continuation bytes.
    const unsigned cont = mask(_mm_cmplt_epi8(x, _mm_set1_epi8(static_cast<char>(0xC0))));
    // Leads are 0xC2 to 0xDF; 0xC0 and 0xC1 could only begin overlong forms. A lead at byte 3 sets
    // bit 0x08 and its continuation at byte 4 sets 0x10, so shifting the leads by one must give
    // the continuations. A lead in byte 15 has its continuation outside the block, and the block
    // is refused.
    const unsigned lead = mask(_mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(static_cast<char>(0xC1))),
                                             _mm_cmplt_epi8(x, _mm_set1_epi8(static_cast<char>(0xE0)))));
    // Every byte above ASCII a lead of two or its continuation, each lead followed by one
    // continuation and each continuation after a lead.
    return (lead | cont) == high && cont == ((lead << 1) & 0xFFFFu) && (lead & 0x8000u) == 0;
}
#endif

// Where the blocks of sixteen bytes from `i` (a character's start) on that are printable ASCII
// and well-formed two-byte characters only (none begun in a block and ended in the next) end:
// the text's end when the bytes after the last whole block are such, as the block of the last
// sixteen bytes shows.
[[gnu::always_inline]] inline std::size_t plain_blocks(std::string_view text, std::size_t i) {
#if defined(__SSE2__)
    const char* p = text.data();
    const std::size_t n = text.size();
    while (i + 16 <= n) {
        if (!plain_block(p + i)) return i;
        i += 16;
    }
    // The tail is tested with a block that overlaps bytes already passed: with n = 20 and i = 16
    // it covers bytes 4 to 19. If that block happens to begin inside a two-byte character the test
    // fails, and the caller goes through the tail byte by byte with the same result.
    if (i < n && n >= 16 && plain_block(p + n - 16)) return n;
#else
    (void)text;
#endif
    return i;
}

// Where the printable ASCII and well-formed two-byte characters (U+0080 to U+07FF: Latin,
// Greek, Cyrillic, Hebrew, Arabic) from `i` (a character's start) end: they stand as they are.
// Sixteen bytes of them at a time are passed over at once, the bytes of a block that is not one
// by one.
[[gnu::always_inline]] inline std::size_t unchanged_from(std::string_view text, std::size_t i) {
    std::size_t plain = i;
    for (;;) {
        plain = plain_blocks(text, plain);
        // After a refused block, at most about sixteen bytes are taken singly before whole blocks
        // are tried again, so one odd character does not slow down the rest of a long text.
        const std::size_t stop = std::min(text.size(), plain + 16);
        bool special = false;
        while (plain < stop) {
            const auto b = static_cast<unsigned char>(text[plain]);
            if (b >= 0x20 && b < 0x80) {
                ++plain;
            } else if (b >= 0xC2 && b <= 0xDF && plain + 1 < text.size() &&
                       (static_cast<unsigned char>(text[plain + 1]) & 0xC0) == 0x80) {
                // May step one byte past stop, but not past the text, since the second byte was
                // just checked to be there.
                plain += 2;
            } else {
                special = true;
                break;
            }
        }
        // Stops at the first byte that needs decoding. That includes control characters and
        // malformed bytes, but also the start of any character of three or four bytes.
        if (special || plain >= text.size()) return plain;
    }
}

}  // namespace

// True means that cleaning would give back the same bytes. False does not mean that it would
// change them: a Chinese character, for instance, ends the scan although clean_text_into copies it
// as it is.
bool clean_as_written(std::string_view text) { return unchanged_from(text, 0) == text.size(); }

// Appends the cleaned text to what is already there. Long plain stretches are copied in one go;
// only the character that stopped the scan is decoded, and then the scan resumes.
void clean_text_into(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t plain = unchanged_from(text, i);
        if (plain > i) {
            out.append(text.substr(i, plain - i));
            i = plain;
            continue;
        }
        auto d = utf8::decode(text, i);
        std::size_t len = std::max<std::size_t>(1, d.len);
        char32_t c = d.cp;
        // A tab is kept, while a line feed and a carriage return each become a space, so "a\r\nb"
        // gives two spaces. Other control characters are dropped, as is U+FFFC: left in the text,
        // it would be taken for the placeholder of an object and upset the pairing.
        if (c == 0x09)
            out += '\t';
        else if (c == 0x0A || c == 0x0D)
            out += ' ';
        else if (c < 0x20 || c == 0xFFFC) {
        } else if (d.cp == 0xFFFD && len == 1) {
            // The length of 1 tells a malformed byte from a U+FFFD that was really written, which
            // is three bytes long. One input byte becomes three here, so the output can be longer
            // than the input.
            utf8::append(out, 0xFFFD);
        } else
            out.append(text.substr(i, len));
        i += len;
    }
}

// Makes a one-line placeholder text: control characters, DEL and the range up to U+009F become a
// space each, and white space is trimmed at both ends. Inner spaces are not collapsed.
std::string placeholder_of(std::string_view text) {
    std::string out;
    std::size_t count = 0;
    // The limit counts characters of the input before trimming, so the result may hold fewer than
    // 1024.
    for (std::size_t i = 0; i < text.size() && count < 1024;) {
        auto d = utf8::decode(text, i);
        std::size_t len = std::max<std::size_t>(1, d.len);
        if (d.cp < 0x20 || (d.cp >= 0x7F && d.cp <= 0x9F))
            out += ' ';
        else
            out.append(text.substr(i, len));
        i += len;
        ++count;
    }
    // Trim white space at both ends.
    std::size_t b = 0;
    while (b < out.size()) {
        auto d = utf8::decode(out, b);
        if (!is_unicode_space(d.cp)) break;
        b += std::max<std::size_t>(1, d.len);
    }
    std::size_t e = out.size();
    while (e > b) {
        // Steps back by whole characters, so that a space of several bytes is recognized at the
        // end too.
        std::size_t p = utf8::prev_boundary(out, e);
        if (!is_unicode_space(utf8::decode(out, p).cp)) break;
        e = p;
    }
    return out.substr(b, e - b);
}

// An absent attribute means off. Once present, any value but the three listed means on, the empty
// string included, and the comparison is case-sensitive.
bool on_off_attr(const El& el, std::string_view name) {
    auto v = el.attr(name);
    if (!v) return false;
    return !(*v == "0" || *v == "off" || *v == "false");
}

// Finds the paragraph in which a story's content ends, descending into the last cell of the last
// row when the last block is a table. Gives null for an empty list, a table without rows or cells,
// a block of another kind, or nesting beyond the budget.
Paragraph* last_para_mut(Blocks& blocks, int depth) {
    Blocks* list = &blocks;
    // From depth 0 up to 25 lists are entered, and at least one is looked at however deep the
    // caller is.
    int budget = std::max(1, 25 - depth);
    for (int i = 0; i < budget; ++i) {
        if (list->empty()) return nullptr;
        // Blocks can be shared, so each one on the way down is made this list's own before a
        // mutable pointer into it is handed out.
        doc::Block& b = doc::unshare(list->back());
        if (auto* p = b.para()) return p;
        auto* t = b.table();
        if (!t || t->rows.empty() || t->rows.back().cells.empty()) return nullptr;
        list = &t->rows.back().cells.back().blocks;
    }
    return nullptr;
}

// Gathers the children of one name, looking through content controls and custom XML wrappers. The
// wrappers list holds controls that have been opened but have no element yet to stand on, and it
// is passed on through the recursion.
void collect(Reader& r, const El& el, std::string_view name, std::vector<Collected>& out,
             std::vector<doc::control::ContentControl>& wrappers, int depth) {
    if (depth >= limits::kMaxControlDepth) return;
    for (const El* c : el.elements()) collect_child(r, *c, name, out, wrappers, depth);
}

void collect_child(Reader& r, const El& child, std::string_view name, std::vector<Collected>& out,
                   std::vector<doc::control::ContentControl>& wrappers, int depth) {
    const El* c = &child;
    if (c->name == name) {
        // The controls opened since the last match are attached to the element where they begin.
        // The moved-from list is cleared because it is used again at once.
        out.push_back(Collected{c, std::move(wrappers), 0});
        wrappers.clear();
    } else if (is(c->name, "w:sdt")) {
        const El* content = c->child("w:sdtContent");
        if (!content) return;
        auto control = r.read_control(c->child("w:sdtPr"), true);
        if (const El* end = c->child("w:sdtEndPr")) {
            std::string xml = end->to_xml();
            // End properties that are too long are left out whole, since a cut piece would not be
            // well-formed XML; the control itself is kept.
            if (xml.size() <= 65536) control.endPrXml = std::move(xml);
        }
        std::size_t before = out.size();
        wrappers.push_back(std::move(control));
        collect(r, *content, name, out, wrappers, depth + 1);
        // The control ends after the last element found inside it. For a control around rows r1
        // and r2, r1 carries the control and r2 gets close = 1. With two nested controls around a
        // single row, that row carries both and its close becomes 2.
        if (out.size() > before) {
            auto& close = out.back().close;
            if (close < 4294967295u) ++close;
        } else if (!wrappers.empty()) {
            // Nothing inside took the control, so it is still the last one waiting. Left there, it
            // would be attached to the next element after it.
            wrappers.pop_back();
        }
    } else if (is(c->name, "w:customXml")) {
        collect(r, *c, name, out, wrappers, depth + 1);
    }
}

}  // namespace story

// ---- blocks ----

void Reader::read_blocks(StoryCtx& ctx, const El& el, const Rels& rels, Blocks& out, int depth) {
    // Reads the element children in order, appending to the same list however deep the wrappers
    // go. It ends quietly at the depth limit or when the budget of the stories is used up, and
    // keeps what has been read by then.
    if (depth > limits::kMaxTreeDepth) return;
    for (const Node& node : el.nodes) {
        if (stories_budget.over()) return;
        const El* c = node.el();
        if (!c) continue;
        // Remembered so that only new paragraphs are counted. One that joins the drop cap before
        // it replaces the last block and leaves the size as it was, so nothing is counted for it.
        const std::size_t before = out.size();
        read_block(ctx, *c, rels, out, depth);
        // Only paragraphs: a table's are counted as its cells are read.
        for (auto it = out.begin() + static_cast<std::ptrdiff_t>(std::min(before, out.size())); it != out.end(); ++it)
            if (const Paragraph* p = (*it)->para()) stories_budget.paragraph(p->text.size());
    }
}

// Chooses by name and appends to the list. An element of another name is skipped together with its
// content.
void Reader::read_block(StoryCtx& ctx, const El& block, const Rels& rels, Blocks& out, int depth) {
    const El* c = &block;
    if (!name_len_ok(c->name)) return;
    std::string_view n = c->name;
    if (is(n, "w:p")) {
        push_para(out, doc::para_block(read_para(ctx, *c, rels, depth)));
    } else if (is(n, "w:tbl")) {
        if (depth < limits::kMaxTableDepth) {
            if (auto t = read_table(ctx, *c, rels, depth)) out.push_back(doc::SharedBlock(doc::Block(std::move(*t))));
        } else {
            // Tables nested too deeply are flattened into one unformatted paragraph, which keeps
            // their words.
            out.push_back(doc::para_block(Paragraph::with_text(story::clean_text(c->deep_text()), {})));
        }
    } else if (is(n, "w:sdt")) {
        read_block_sdt(ctx, *c, rels, out, depth);
    } else if (is(n, "w:ins") || is(n, "w:moveTo") || is(n, "w:smartTag") || is(n, "w:customXml")) {
        // These wrappers are transparent: their children are read as if they stood in the parent.
        // The greater depth counts the wrappers against the tree limit.
        read_blocks(ctx, *c, rels, out, depth + 1);
    } else if (is(n, "mc:AlternateContent")) {
        if (const El* branch = story::children_of_choice(*c)) read_blocks(ctx, *branch, rels, out, depth + 1);
    } else if (is(n, "w:bookmarkStart") || is(n, "w:bookmarkEnd") || is(n, "w:commentRangeStart") ||
               is(n, "w:commentRangeEnd") || is(n, "w:permStart") || is(n, "w:permEnd")) {
        // Between blocks there is no paragraph to hold a marker, so it waits. The next read_para
        // puts it at its start; if none follows in the story, flush_pending puts it at the end of
        // the last paragraph.
        if (auto m = marker(*c)) ctx.pending.push_back(std::move(*m));
    } else if (is(n, "w:moveFromRangeStart") || is(n, "w:moveFromRangeEnd") || is(n, "w:moveToRangeStart") ||
               is(n, "w:moveToRangeEnd")) {
        move_range(*c);
    }
}

// Appends a paragraph, or merges it into a lone drop cap just before it. Returns the paragraph
// added, or null when it was merged and the list has no new block.
const Paragraph* Reader::push_para(Blocks& out, doc::SharedBlock&& made) {
    // Read only, unless it is joined: the block is the one added.
    const Paragraph& added = *std::as_const(made)->para();
    // A drop cap standing alone joins the paragraph that follows it.
    if (!out.empty() && !added.props->dropCap) {
        const doc::Block& last = *std::as_const(out).back();
        const Paragraph* lp = last.para();
        // A joined paragraph still has its drop cap property, so by itself it looks like one more
        // lone letter. "O" and "nce" make "Once"; without this test a short result like that would
        // also swallow the paragraph after it. List, size and block address must all match what
        // was noted at the last join.
        const bool joined_before =
            drop_cap_joined.list == &out && drop_cap_joined.size == out.size() && drop_cap_joined.block == &last;
        // Only a short paragraph, of at most 16 bytes, counts as a lone letter. One that ends a
        // section is left alone, because merging would move or lose the section's end.
        if (lp && lp->props->dropCap && !lp->section && lp->text.size() <= 16 && !joined_before) {
            Paragraph& p = *doc::unshare(made).para();
            // Copied before the pop, since the pointer to the letter's paragraph is not valid
            // afterwards.
            Paragraph joined = *lp;
            out.pop_back();
            // Saved first, as the next step replaces the letter's properties with those of the
            // text; only the drop cap setting survives from the letter.
            auto drop = joined.props->dropCap;
            joined.props = p.props;
            joined.props.mut().dropCap = drop;
            // Other programs store the letter at the size they drew it, already several lines
            // tall, and lowered to the last line it spans. Layout sizes and places the letter
            // from the size of the text it starts, so the letter takes the text's size and shift.
            // (The first run of text, past any marker that opens the paragraph.)
            const Run* first = nullptr;
            std::size_t at = 0;
            for (const auto& run : p.runs) {
                // The three bytes of the placeholder serve as a set here, so a run made up only of
                // placeholders is passed over.
                if (std::string_view(p.text).substr(at, run.len).find_first_not_of("\xEF\xBF\xBC") !=
                    std::string::npos) {
                    first = &run;
                    break;
                }
                at += run.len;
            }
            // Without any text, as when the paragraph holds only objects, the first run sets the
            // size.
            if (!first && !p.runs.empty()) first = &p.runs.front();
            if (first) {
                const doc::props::CharProps& text = *first->props;
                for (auto& run : joined.runs) {
                    const doc::props::CharProps& letter = *run.props;
                    // An equal record is left alone, since asking for a mutable one could copy a
                    // shared record for nothing.
                    if (letter.size == text.size && letter.size_cs == text.size_cs && letter.position == text.position)
                        continue;
                    auto& m = run.props.mut();
                    m.size = text.size;
                    m.size_cs = text.size_cs;
                    m.position = text.position;
                }
            }
            joined.append(std::move(p));
            out.push_back(doc::para_block(std::move(joined)));
            // Noted after the push, so that size and address are those the next call will see.
            drop_cap_joined = {&out, out.size(), &*std::as_const(out.back())};
            ++paras_joined;
            return nullptr;
        }
    }
    out.push_back(std::move(made));
    return &added;
}

// Each story starts with its own context, so open fields and waiting markers do not leak from one
// into another. The flush comes last because markers may stand after the final paragraph.
doc::Blocks Reader::read_story(const El& el, const Rels& rels, std::uint32_t box_depth, bool header) {
    StoryCtx ctx;
    ctx.box_depth = box_depth;
    ctx.header = header;
    Blocks out;
    read_blocks(ctx, el, rels, out, 0);
    flush_pending(ctx, out);
    return out;
}

// Hangs markers that found no following paragraph on the end of the last one. Without any
// paragraph to take them they are dropped, since the waiting list has already been emptied.
void Reader::flush_pending(StoryCtx& ctx, Blocks& blocks) {
    if (ctx.pending.empty()) return;
    auto pending = std::exchange(ctx.pending, {});
    Paragraph* p = story::last_para_mut(blocks, 0);
    if (!p) return;
    for (auto& obj : pending) {
        // The marker takes the formatting of the text before it, so that it does not bring a
        // foreign format to the end of the paragraph.
        CharProps props = p->runs.empty() ? CharProps{} : *p->runs.back().props;
        p->text += kObj;
        p->objects.push_back(std::move(obj));
        p->runs.push_back(Run{3, std::move(props)});
    }
    p->normalize();
}

// Completes a numbering that has only a level. Just the list number is taken from the style, and
// the paragraph's own level stays. If no style in the chain names a list, the numbering is
// removed, as a level alone has nothing to count in.
void Reader::inherit_list(doc::props::ParaProps& p) const {
    if (!p.numbering || p.numbering->num != kLevelOnly) return;
    // A paragraph that names no style is looked up as "Normal".
    auto chain = doc.styles.chain(p.style ? *p.style : std::string("Normal"));
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->para.numbering && (*it)->para.numbering->num != kLevelOnly) {
            p.numbering->num = (*it)->para.numbering->num;
            return;
        }
    p.numbering.reset();
}

// Builds one paragraph. The order matters: waiting markers come first in the text, then properties
// and content are read, then fields left open are settled, and only then are the moves of the
// paragraph mark resolved, because they depend on ranges met in the content.
Paragraph Reader::read_para(StoryCtx& ctx, const El& el, const Rels& rels, int depth) {
    Paragraph para;
    LentParaBuilder lent(para_builders, para_builders_used);
    PB& pb = lent.pb;
    // A paragraph mark may take its name from a move range closed earlier in the same paragraph;
    // clearing these keeps a name from an earlier paragraph out.
    for (auto& last : moves.last) last.reset();
    if (!ctx.pending.empty())
        for (auto& obj : std::exchange(ctx.pending, {})) pb.push_obj(std::move(obj), {});

    const El* ppr = el.child("w:pPr");
    // The children of the properties and of the mark's properties that are looked at, each the
    // first of its name (the last for the mark's moves), found in one walk.
    const El* mark_rpr = nullptr;
    const El* ppr_change = nullptr;
    const El* num_pr = nullptr;
    const El* sect_pr = nullptr;
    if (ppr)
        for (const El* c : ppr->elements()) {
            const std::string_view cn = c->name;
            if (is(cn, "w:rPr")) {
                if (!mark_rpr) mark_rpr = c;
            } else if (is(cn, "w:pPrChange")) {
                if (!ppr_change) ppr_change = c;
            } else if (is(cn, "w:numPr")) {
                if (!num_pr) num_pr = c;
            } else if (is(cn, "w:sectPr")) {
                if (!sect_pr) sect_pr = c;
            }
        }
    const El* mark_ins = nullptr;
    const El* mark_del = nullptr;
    const El* mark_change = nullptr;
    const El* mark_move_from = nullptr;
    const El* mark_move_to = nullptr;
    if (mark_rpr)
        for (const El* c : mark_rpr->elements()) {
            const std::string_view cn = c->name;
            if (is(cn, "w:ins")) {
                if (!mark_ins) mark_ins = c;
            } else if (is(cn, "w:del")) {
                if (!mark_del) mark_del = c;
            } else if (is(cn, "w:rPrChange")) {
                if (!mark_change) mark_change = c;
            } else if (is(cn, "w:moveTo")) {
                mark_move_to = c;
            } else if (is(cn, "w:moveFrom")) {
                mark_move_from = c;
            }
        }

    if (ppr) {
        auto [pp, mark] = memo.ppr(pc, *ppr);
        // The remembered records are shared: written only where something changes.
        if (pp->numbering && pp->numbering->num == kLevelOnly) inherit_list(pp.mut());
        para.props = std::move(pp);
        para.mark = std::move(mark);
        // These revisions are registered per paragraph, outside the remembered properties, because
        // their numbers belong to this document's list of revisions.
        if (mark_ins) para.mark.mut().ins = revision_named(doc::RevisionKind::insert, *mark_ins, {});
        if (mark_del) para.mark.mut().del = revision_named(doc::RevisionKind::delete_, *mark_del, {});
        if (mark_change) para.mark.mut().fmt_change = rpr_change_of(*mark_change);
        if (const El* change = ppr_change) {
            doc::props::ParaProps old;
            // Without an inner w:pPr the earlier state is the default one. Otherwise its list is
            // inherited in the same way as for the current properties, so that the two can be
            // compared.
            if (const El* old_ppr = change->child("w:pPr")) {
                old = pc.ppr(*old_ppr).first;
                inherit_list(old);
                old = old.formatting();
            }
            auto rev = revision_named(doc::RevisionKind::format, *change, {});
            para.props.mut().fmtChange = doc::props::PropChange<doc::props::ParaProps>{rev, std::move(old)};
        }
        // Tested again because inherit_list may have removed the numbering, and a numbering change
        // without a numbering has nothing to belong to.
        if (para.props->numbering && num_pr)
            if (const El* nc = num_pr->child("w:numberingChange")) {
                std::string original = story::cut_chars(nc->attr("w:original").value_or(""), 256);
                auto rev = revision_named(doc::RevisionKind::format, *nc, {});
                para.props.mut().numChange = doc::props::NumChange{rev, std::move(original)};
            }
        if (sect_pr) para.section = read_section(*sect_pr, rels);
    }

    // The properties hold no inline content.
    if (depth < limits::kMaxTreeDepth) {
        // Content directly in a paragraph starts without a link or a tracked change. One constant
        // context serves, since wrappers change a copy and not the original.
        static const RunCtx none;
        for (const El* c : el.elements())
            if (c != ppr) read_inline(ctx, pb, *c, rels, none, depth + 1);
    }
    // A field may run on into the next paragraph. What it has buffered belongs to this one and
    // must be written before the builder is handed over.
    if (!ctx.fields.empty()) flush_fields(ctx, pb);

    // Replaces an insertion or deletion set above from w:ins or w:del: a move is recorded in the
    // same places, but with the name of its range.
    if (mark_move_from) para.mark.mut().del = move_revision(MoveDir::from, *mark_move_from, true);
    if (mark_move_to) para.mark.mut().ins = move_revision(MoveDir::to, *mark_move_to, true);

    finish_para(pb, para);
    return para;
}

// Moves the finished content out of the builder and pools the formatting records. Normalizing
// comes before pooling, so that only the runs that remain are shared.
void Reader::finish_para(PB& pb, Paragraph& para) {
    // Copies at their size: the builder keeps its room for the next paragraph. A paragraph of
    // one run holds it in its own record.
    para.text = pb.text;
    // take_runs appends, so anything already there would stand before the new runs.
    para.runs.clear();
    pb.take_runs(para.runs);
    if (!pb.objects.empty() || !para.objects.empty()) para.objects = std::move(pb.objects);
    para.normalize();
    for (auto& r : para.runs) char_pool.share(r.props);
    char_pool.share(para.mark);
    para_pool.share(para.props);
    // Raised once any paragraph has this style and not lowered here.
    if (const auto& style = para.props->style; style && *style == contents_heading_style) contents_heading = true;
}

// Makes a paragraph block without objects. With `one` set, a single record formats the first
// one_len bytes and the builder's runs are ignored; otherwise the runs come from the builder.
doc::SharedBlock Reader::plain_block(std::string_view text, PB& pb, const doc::Cow<CharProps>* one, std::size_t one_len,
                                     const doc::Cow<doc::props::ParaProps>& props, const doc::Cow<CharProps>& mark) {
    // The records shared in the order `finish_para` shares them (runs, mark, properties); the
    // runs before they are joined, which gives the same: equal runs take one record. Holders are
    // made in their place and their records traded (swap) or taken (Cow::take), never moved: a
    // Cow moved from takes a holder of the default record, which is counted.
    if (!one) {
        for (auto& r : pb.runs) char_pool.share(r.props);
        return plain_block_of(text, pb, nullptr, 0, props, mark);
    }
    doc::Cow<CharProps> run = char_pool.pooled_copy(*one);
    return plain_block_of(text, pb, &run, one_len, props, mark);
}

doc::SharedBlock Reader::plain_block_of(std::string_view text, PB& pb, doc::Cow<CharProps>* one, std::size_t one_len,
                                        const doc::Cow<doc::props::ParaProps>& props, const doc::Cow<CharProps>& mark) {
    // Mark and properties are pooled here in that order, after the runs, which the caller has
    // pooled already.
    doc::Cow<CharProps> m = char_pool.pooled_copy(mark);
    doc::Cow<doc::props::ParaProps> p = para_pool.pooled_copy(props);
    doc::SharedBlock made = doc::SharedBlock::make(std::in_place);
    Paragraph& para = *doc::unshare(made).para();
    para.text = text;
    swap(para.props, p);
    swap(para.mark, m);
    // The record is taken out of `one`, so the caller must not count on it afterwards. The
    // builder's runs are likewise gone after take_runs.
    if (one)
        para.runs.emplace_back(one_len, doc::Cow<CharProps>::take(*one));
    else
        pb.take_runs(para.runs);
    // One run over the whole text is as normalizing leaves it.
    if (!one || one_len != text.size() || text.empty()) para.normalize();
    if (const auto& style = para.props->style; style && *style == contents_heading_style) contents_heading = true;
    return made;
}

// ---- inline content ----

doc::Cow<CharProps> Reader::run_props(const El& rpr, const RunCtx& run) {
    // Combines the remembered formatting of the element with what depends on where it stands: its
    // tracked formatting change and the link, insertion and deletion of the context.
    return run_props_in(memo.rpr_shared(pc, rpr), rpr_change(rpr), run);
}

doc::Cow<CharProps> Reader::run_props_in(doc::Cow<CharProps> p, doc::Box<doc::props::PropChange<CharProps>> change,
                                         const RunCtx& run) {
    // Most runs change nothing and go on sharing the remembered record. When something does
    // differ, all four values are set, empty ones too, so that the result depends on this run's
    // context alone.
    if (change || run_changes(*p, run)) {
        CharProps& m = p.mut();
        m.link = run.link;
        m.ins = run.ins;
        m.del = run.del;
        m.fmt_change = std::move(change);
    }
    return p;
}

CharProps Reader::run_props_none(const RunCtx& run) const {
    CharProps p;
    p.link = run.link;
    p.ins = run.ins;
    p.del = run.del;
    return p;
}

void Reader::pool_plain_props() {
    char_pool.share(plain_props);
    plain_pooled = true;
}

doc::Cow<CharProps> Reader::run_props_none_shared(const RunCtx& run) const {
    // Outside links and tracked changes this is the default formatting, so no record has to be
    // built.
    if (!run.link && !run.ins && !run.del) return {};
    return run_props_none(run);
}

void Reader::read_inline_children(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const RunCtx& run, int depth) {
    if (depth > limits::kMaxTreeDepth) return;
    for (const El* c : el.elements()) read_inline(ctx, pb, *c, rels, run, depth);
}

// Reads one element at paragraph level. The context is inherited downwards: a wrapper changes a
// copy and passes that on, so its link or revision ends with the wrapper and siblings are not
// touched.
void Reader::read_inline(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const RunCtx& run, int depth) {
    std::string_view n = el.name;
    if (!name_len_ok(n)) return;
    auto recurse = [&](const RunCtx& inner) {
        // Content below the depth limit is left out, while its wrapper still counts as read.
        if (depth + 1 > limits::kMaxTreeDepth) return;
        for (const El* c : el.elements()) read_inline(ctx, pb, *c, rels, inner, depth + 1);
    };
    if (is(n, "w:r")) {
        read_run(ctx, pb, el, rels, run, depth);
    } else if (is(n, "w:br") || is(n, "w:cr")) {
        // A break standing directly in the paragraph, not in a run, is read by the same code as
        // one inside a run. The empty note is only there to satisfy the call, as a break cannot
        // start one.
        const doc::Cow<CharProps> props = run_props_none_shared(run);
        std::optional<PendingNote> none;
        read_run_child(ctx, pb, el, props, rels, none, depth);
    } else if (is(n, "w:ins")) {
        RunCtx inner = run;
        inner.ins = revision_named(doc::RevisionKind::insert, el, {});
        recurse(inner);
    } else if (is(n, "w:moveTo")) {
        RunCtx inner = run;
        // Inside the text only a range that is still open gives the move its name, hence false for
        // the mark.
        inner.ins = move_revision(MoveDir::to, el, false);
        recurse(inner);
    } else if (is(n, "w:del")) {
        RunCtx inner = run;
        inner.del = revision_named(doc::RevisionKind::delete_, el, {});
        recurse(inner);
    } else if (is(n, "w:moveFrom")) {
        RunCtx inner = run;
        inner.del = move_revision(MoveDir::from, el, false);
        recurse(inner);
    } else if (is(n, "w:dir") || is(n, "w:bdo") || is(n, "w:smartTag") || is(n, "w:customXml")) {
        recurse(run);
    } else if (is(n, "w:hyperlink")) {
        RunCtx inner = run;
        std::optional<std::string> target;
        if (auto id = el.attr("r:id"))
            if (const Rel* rel = rels.by_id(*id)) {
                if (auto t = base::trim_white_space(rel->target); !t.empty()) target = std::string(t);
            }
        auto anchor = el.attr("w:anchor");
        // Target and anchor are joined: "a.htm" and "top" give "a.htm#top", and an anchor alone
        // gives "#top", a place in this document. With neither, a link inherited from outside
        // stays in force.
        if (anchor && !anchor->empty())
            inner.link = target.value_or("") + "#" + std::string(*anchor);
        else if (target)
            inner.link = target;
        recurse(inner);
    } else if (is(n, "w:fldSimple")) {
        read_simple_field(ctx, pb, el, rels, run, depth);
    } else if (is(n, "w:sdt")) {
        read_inline_sdt(ctx, pb, el, rels, run, depth);
    } else if (is(n, "m:oMath")) {
        if (auto eq = read_math(el, false, std::nullopt)) {
            CharProps props = run_props_none(run);
            if (lifted_color) props.color = doc::props::TextColor::of(*lifted_color);
            emit_obj(ctx, pb, std::move(*eq), props);
        }
    } else if (is(n, "m:oMathPara")) {
        // The justification belongs to the whole group and is handed to each equation in it.
        std::optional<doc::math::MathJc> jc = math::para_jc(el);
        for (const El* m : el.children("m:oMath"))
            if (auto eq = read_math(*m, true, jc)) {
                CharProps props = run_props_none(run);
                if (lifted_color) props.color = doc::props::TextColor::of(*lifted_color);
                emit_obj(ctx, pb, std::move(*eq), props);
            }
    } else if (is(n, "w:bookmarkStart") || is(n, "w:bookmarkEnd") || is(n, "w:commentRangeStart") ||
               is(n, "w:commentRangeEnd") || is(n, "w:permStart") || is(n, "w:permEnd")) {
        // Goes straight into the paragraph, past the field buffers. A marker inside a field is
        // therefore not lost when the field collapses; it then stands before the field's object,
        // which is written only at the field's end.
        if (auto m = marker(el)) pb.push_obj(std::move(*m), run_props_none(run));
    } else if (is(n, "w:moveFromRangeStart") || is(n, "w:moveFromRangeEnd") || is(n, "w:moveToRangeStart") ||
               is(n, "w:moveToRangeEnd")) {
        move_range(el);
    } else if (is(n, "mc:AlternateContent")) {
        // Ink and extended charts are recognized from the whole alternate element. Only if neither
        // fits is a single branch read as ordinary content, so the alternatives do not all appear.
        auto obj = read_ink_alternate(ctx.box_depth, ctx.header, el, rels);
        if (!obj) obj = read_chartex_alternate(ctx.box_depth, el, rels);
        if (obj) {
            emit_obj(ctx, pb, std::move(*obj), run_props_none(run));
            return;
        }
        if (const El* branch = story::children_of_choice(el))
            read_inline_children(ctx, pb, *branch, rels, run, depth + 1);
    }
}

// Settles the formatting of the run once and hands it to each child. It also carries a note
// reference from child to child, because the custom mark of a note comes as text after the
// reference.
void Reader::read_run(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const RunCtx& run, int depth) {
    const El* rpr = el.child("w:rPr");
    // A run without properties in a plain context, as most are, takes the pooled record of the
    // default formatting: neither made nor copied here, and found at once when its paragraph's
    // runs are shared.
    std::optional<doc::Cow<CharProps>> own;
    if (rpr)
        own.emplace(run_props(*rpr, run));
    else if (run.link || run.ins || run.del)
        own.emplace(run_props_none(run));
    const doc::Cow<CharProps>& props = own ? *own : plain_run_props();
    std::optional<PendingNote> note;
    // Saved and put back, because content inside a run can hold runs of its own, and the outer run
    // must be current again after them. An alternate element set outside does not apply inside
    // this run.
    const El* outer_run = std::exchange(run_el, &el);
    const El* outer_alternate = std::exchange(alternate_el, nullptr);
    for (const El* c : el.elements()) read_run_child(ctx, pb, *c, props, rels, note, depth + 1);
    run_el = outer_run;
    alternate_el = outer_alternate;
    // A reference at the very end of a run has no later child to write it out.
    if (note) {
        emit_obj(ctx, pb, obj::NoteRef{note->kind, note->id, note->custom.value_or("")}, props);
    }
}

// Reads one child of a run. A waiting note is dealt with before the child itself, so the note
// keeps its place in front of whatever follows it.
void Reader::read_run_child(StoryCtx& ctx, PB& pb, const El& el, const doc::Cow<CharProps>& props, const Rels& rels,
                            std::optional<PendingNote>& note, int depth) {
    if (depth > limits::kMaxTreeDepth) return;
    std::string_view n = el.name;
    if (is(n, "w:rPr")) return;
    if (note) {
        // Text after a reference with a custom mark is the mark, not paragraph text: a reference
        // followed by "*" gives a note marked "*" and no asterisk in the paragraph. Several text
        // children in a row add up; the first child of another kind ends the mark.
        if (note->custom && is(n, "w:t")) {
            *note->custom += story::clean_text(el.text());
            return;
        }
        emit_obj(ctx, pb, obj::NoteRef{note->kind, note->id, note->custom.value_or("")}, props);
        note.reset();
    }
    if (is(n, "w:t") || is(n, "w:delText")) {
        // Text of one piece outside fields goes into the paragraph's text as it is cleaned.
        if (ctx.fields.empty() && el.nodes.size() == 1 && el.nodes.front().is_text()) {
            // The run's length is the growth of the text, because cleaning can remove characters
            // or make them longer. If nothing is left, no run is made. With a field open this
            // shortcut is barred, as the text may belong in the field's buffer.
            const std::size_t at = pb.text.size();
            story::clean_text_into(pb.text, el.nodes.front().chars);
            if (pb.text.size() > at) pb.push_run(pb.text.size() - at, props);
            return;
        }
        emit_text(ctx, pb, story::clean_text(el.text()), props);
    } else if (is(n, "w:tab") || is(n, "w:ptab")) {
        emit_text(ctx, pb, "\t", props);
    } else if (is(n, "w:br")) {
        auto type = el.attr("w:type");
        // A line break that clears floating objects is kept with the side it clears: read as a
        // plain line break, the line after it is drawn beside the floating picture, not below it.
        if (!type || type == std::optional<std::string_view>("textWrapping"))
            if (auto clear = doc::para::break_clear_from_ooxml(el.attr("w:clear")))
                return emit_obj(ctx, pb, doc::para::clearing_break_object(*clear), props);
        // These control characters stand for breaks in the paragraph's text. They cannot come from
        // ordinary text, where clean_text turns a line feed into a space and drops the other two.
        emit_text(ctx, pb,
                  type == std::optional<std::string_view>("page")     ? "\x0C"
                  : type == std::optional<std::string_view>("column") ? "\x0E"
                                                                      : "\n",
                  props);
    } else if (is(n, "w:cr")) {
        emit_text(ctx, pb, "\n", props);
    } else if (is(n, "w:softHyphen")) {
        emit_text(ctx, pb, "\u00AD", props);
    } else if (is(n, "w:noBreakHyphen")) {
        emit_text(ctx, pb, "\u2011", props);
    } else if (is(n, "w:sym")) {
        auto chr = el.attr("w:char");
        if (!chr) return;
        std::string_view s = base::trim_white_space(*chr);
        // One "+" may stand before the digits; a negative number is no character.
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return;
        std::uint32_t v = 0;
        // The digits are hexadecimal and must fill the whole value: "F0A7" gives 0xF0A7, while
        // "F0G" and an empty value are ignored, and so is a number too large for 32 bits.
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
        if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return;
        // Keeps out control characters, surrogates and numbers beyond Unicode, which have no place
        // in UTF-8 text, and U+FFFC, which would pass for an object.
        if (v < 0x20 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF) || v == 0xFFFC) return;
        CharProps sp = *props;
        if (auto f = el.attr("w:font"); f && !f->empty()) sp.font = std::string(*f);
        emit_text(ctx, pb, utf8::encode(v), sp);
    } else if (is(n, "w:pgNum")) {
        emit_obj(ctx, pb, obj::Field{"PAGE", "", false, false, ""}, props);
    } else if (is(n, "w:fldChar")) {
        auto type = el.attr("w:fldCharType").value_or("");
        if (type == "begin") {
            std::string form;
            if (const El* ff = el.child("w:ffData")) {
                form = ff->to_xml();
                // Form data that is too long is dropped whole; the field itself is kept and then
                // counts as one without a form.
                if (form.size() > 65536) form.clear();
            }
            // The instruction is still empty here and is filled by the w:instrText pieces that
            // follow.
            begin_field(ctx, props, "", story::on_off_attr(el, "w:fldLock"), std::move(form));
        } else if (type == "separate") {
            separate_field(ctx, pb);
        } else if (type == "end") {
            end_field(ctx, pb);
        }
    } else if (is(n, "w:instrText") || is(n, "w:delInstrText")) {
        field_instr(ctx, el, props);
    } else if (is(n, "w:drawing")) {
        if (auto o = read_drawing(ctx.box_depth, el, rels)) {
            // Must come before the move below, which hands the object over.
            keep_source(*o, el, rels);
            emit_obj(ctx, pb, std::move(*o), props);
        }
    } else if (is(n, "w:pict")) {
        for (auto& o : read_pict(ctx, el, rels)) emit_obj(ctx, pb, std::move(o), props);
    } else if (is(n, "w:object")) {
        if (auto o = read_object(ctx.box_depth, ctx.header, el, rels)) emit_obj(ctx, pb, std::move(*o), props);
    } else if (is(n, "w:contentPart")) {
        if (auto o = read_ink_content_part(el, rels)) emit_obj(ctx, pb, std::move(*o), props);
    } else if (is(n, "w:ruby")) {
        read_ruby(ctx, pb, el, props);
    } else if (is(n, "w:footnoteReference") || is(n, "w:endnoteReference")) {
        bool foot = is(n, "w:footnoteReference");
        auto id = units::int_(el.attr("w:id").value_or(""));
        if (!id) return;
        auto& map = foot ? footnote_ids : endnote_ids;
        // The file's note ids are translated to the document's own. A reference to a note that is
        // not in the map leaves nothing behind.
        auto it = map.find(*id);
        if (it == map.end()) return;
        PendingNote pn{it->second, foot ? NoteKind::footnote : NoteKind::endnote, std::nullopt};
        // An empty string, as opposed to no value, says that a custom mark is expected and lets
        // the next text child fill it.
        if (story::on_off_attr(el, "w:customMarkFollows")) pn.custom = std::string();
        note = pn;
    } else if (is(n, "w:footnoteRef") || is(n, "w:endnoteRef")) {
        NoteKind kind = is(n, "w:footnoteRef") ? NoteKind::footnote : NoteKind::endnote;
        // This is the number shown inside a note itself, so it counts only while a note of the
        // same kind is being read.
        if (note_kind && *note_kind == kind) note = PendingNote{note_id, kind, std::nullopt};
    } else if (is(n, "w:commentReference")) {
        comment_reference(pb, el, props);
    } else if (is(n, "w:separator") || is(n, "w:continuationSeparator")) {
        // Separator marks have a meaning only in the special separator notes; met in other stories
        // they are dropped.
        if (reading_separators)
            emit_obj(ctx, pb, InlineObject::note_separator(is(n, "w:continuationSeparator")), props);
    } else if (is(n, "mc:AlternateContent")) {
        auto obj = read_ink_alternate(ctx.box_depth, ctx.header, el, rels);
        if (!obj) obj = read_chartex_alternate(ctx.box_depth, el, rels);
        if (obj) {
            emit_obj(ctx, pb, std::move(*obj), props);
            return;
        }
        const El* branch = story::children_of_choice(el);
        if (!branch) return;
        // A shape with the drawing older readers show in its place keeps both.
        auto kids = branch->els();
        if (branch->name == "mc:Choice" && kids.size() == 1 && kids[0]->name == "w:drawing") {
            if (auto o = read_drawing(ctx.box_depth, *kids[0], rels)) {
                // The whole alternate element is recorded as the source, not just the drawing, so
                // the fallback is kept along with it.
                keep_source(*o, el, rels);
                emit_obj(ctx, pb, std::move(*o), props);
            }
            return;
        }
        // A lone drawing of the branch is kept with the alternate content around it.
        const El* outer_alternate = std::exchange(alternate_el, kids.size() == 1 ? &el : nullptr);
        // The waiting note is passed on, so a custom mark may continue inside the branch.
        for (const El* c : kids) read_run_child(ctx, pb, *c, props, rels, note, depth + 1);
        alternate_el = outer_alternate;
    }
}

// ---- field router and fields ----

namespace {

// Whether the innermost field lies in the instruction of its parent.
bool in_parent_instr(const std::vector<FieldState>& fields) {
    // The outermost field has no parent. Otherwise the parent must still be collecting its
    // instruction, neither split from its result nor turned into a range or flushed.
    if (fields.size() < 2) return false;
    const FieldState& parent = fields[fields.size() - 2];
    return !parent.flushed && !parent.range && !parent.separated;
}

// A field's buffered result, straight into the paragraph.
void push_items(PB& pb, std::vector<std::pair<FieldState::Item, CharProps>> items) {
    // Writes past the routing of emit_text and emit_obj. That is needed while fields are being
    // flushed, when the routing could send the items back into a buffer.
    for (auto& [item, props] : items) {
        if (auto* t = std::get_if<std::string>(&item)) {
            if (t->empty()) continue;
            pb.text += *t;
            pb.push_run(t->size(), props);
        } else {
            pb.push_obj(std::move(std::get<InlineObject>(item)), props);
        }
    }
}

}  // namespace

namespace story {
// Tells the fields whose result stays in the paragraphs, between a start and an end mark, from
// those that collapse into one object. Case and leading white space do not matter.
bool is_range_instr(std::string_view instr) {
    const std::string_view rest = base::trim_white_space_start(instr);
    // A prefix is enough here, whatever follows it, while "toc" below must be the whole first
    // word: "TOC \o" matches and "TOCX" does not.
    if (rest.size() >= 5 && ascii_iequals(rest.substr(0, 5), "addin")) return true;
    std::size_t e = 0;
    while (e < rest.size()) {
        const auto d = utf8::decode(rest, e);
        if (base::is_white_space(d.cp)) break;
        e += std::max<std::size_t>(1, d.len);
    }
    return ascii_iequals(rest.substr(0, e), "toc");
}
}  // namespace story

// Decides where text belongs, searching from the innermost field outwards, and returns true when
// the paragraph must not get it. Range fields are looked through, because their result is ordinary
// content. A flushed field ends the search, and the text goes to the paragraph. A field past its
// separator buffers the text; one still in its instruction swallows it.
bool Reader::text_to_field(StoryCtx& ctx, std::string_view text, const CharProps& props) {
    for (auto it = ctx.fields.rbegin(); it != ctx.fields.rend(); ++it) {
        if (it->range) continue;
        if (it->flushed) break;
        if (it->separated) {
            // Past 100000 items the text is dropped, but still reported as taken, so that it does
            // not spill into the paragraph.
            if (it->items.size() < 100000) it->items.emplace_back(std::string(text), props);
        }
        return true;
    }
    return false;
}

void Reader::emit_text(StoryCtx& ctx, PB& pb, std::string_view text, const CharProps& props) {
    if (text.empty() || text_to_field(ctx, text, props)) return;
    pb.text += text;
    pb.push_run(text.size(), props);
}

void Reader::emit_text(StoryCtx& ctx, PB& pb, std::string_view text, const doc::Cow<CharProps>& props) {
    if (text.empty() || text_to_field(ctx, text, props)) return;
    pb.text += text;
    pb.push_run(text.size(), props);
}

// Follows the same routing as text_to_field; the two must stay alike, or text and objects of one
// result would part ways. An object met inside an instruction is discarded.
void Reader::emit_obj(StoryCtx& ctx, PB& pb, InlineObject object, const CharProps& props) {
    for (auto it = ctx.fields.rbegin(); it != ctx.fields.rend(); ++it) {
        if (it->range) continue;
        if (it->flushed) break;
        if (it->separated) {
            if (it->items.size() < 100000) it->items.emplace_back(std::move(object), props);
        }
        return;
    }
    pb.push_obj(std::move(object), props);
}

void Reader::begin_field(StoryCtx& ctx, const CharProps& props, std::string instr, bool locked, std::string form) {
    // Beyond 32 open fields only a count is kept, which pairs each further beginning with its end.
    // The 33rd beginning sets overflow to 1, its end sets it back to 0, and the next end closes
    // the 32nd field.
    if (ctx.fields.size() >= 32 || ctx.overflow > 0) {
        ++ctx.overflow;
        return;
    }
    FieldState f;
    f.props = props;
    f.instr = std::move(instr);
    f.locked = locked;
    f.form = std::move(form);
    ctx.fields.push_back(std::move(f));
}

// Collects the instruction, which may be spread over many runs. Pieces after the separator or
// after a flush come too late and are ignored.
void Reader::field_instr(StoryCtx& ctx, const El& el, const CharProps& props) {
    if (ctx.fields.empty()) return;
    FieldState& f = ctx.fields.back();
    // The length is tested before the piece is added, so the last accepted piece may carry the
    // instruction beyond this number.
    if (f.separated || f.flushed || f.instr.size() > 2097151) return;
    // Notes where the piece starts and its font size, so it must come before the append: "EQ "
    // followed by "x" gives the offsets 0 and 3.
    if (f.sizes.size() < 64) f.sizes.emplace_back(f.instr.size(), props.size);
    // Remembers the formatting of the first piece and whether a later one differs. A field without
    // a result is shown with it only if it was uniform.
    if (!f.instr_props)
        f.instr_props = props;
    else if (*f.instr_props != props)
        f.instr_mixed = true;
    f.instr += el.text();
}

void Reader::separate_field(StoryCtx& ctx, PB& pb) {
    if (ctx.overflow > 0 || ctx.fields.empty()) return;
    FieldState& f = ctx.fields.back();
    if (f.range) return;
    // Set even for a flushed or nested field, since from here on its content is result and not
    // instruction.
    f.separated = true;
    if (in_parent_instr(ctx.fields) || f.flushed) return;
    if (story::is_range_instr(f.instr)) {
        // Must precede emit_obj: as a range the field is looked through, whereas a merely
        // separated field would buffer its own start mark.
        f.range = true;
        CharProps props = f.props;
        field_marks = true;
        emit_obj(ctx, pb, obj::FieldStart{std::string(base::trim_white_space(f.instr)), f.locked}, props);
    }
}

// Closes the innermost field and settles its form. A range gets its end mark, a flushed field has
// been written already, and a field in its parent's instruction gives up its text to that
// instruction. Anything else is either opened out between marks or collapsed into one object.
void Reader::end_field(StoryCtx& ctx, PB& pb) {
    if (ctx.overflow > 0) {
        --ctx.overflow;
        return;
    }
    if (ctx.fields.empty()) return;
    // Asked before the pop, because the answer looks at the last two fields.
    bool nested_in_instr = in_parent_instr(ctx.fields);
    // Taken off the stack first, so that whatever is written below goes to the enclosing field,
    // not back into this one.
    FieldState f = std::move(ctx.fields.back());
    ctx.fields.pop_back();
    if (f.range) {
        emit_obj(ctx, pb, obj::FieldEnd{}, f.props);
        return;
    }
    if (f.flushed) return;
    // A range field that has no separator still gets both marks, with nothing between them.
    if (!nested_in_instr && !f.separated && story::is_range_instr(f.instr)) {
        field_marks = true;
        emit_obj(ctx, pb, obj::FieldStart{std::string(base::trim_white_space(f.instr)), f.locked}, f.props);
        emit_obj(ctx, pb, obj::FieldEnd{}, f.props);
        return;
    }
    if (!nested_in_instr) {
        // A collapsed field keeps its result as plain text with one formatting. A result that
        // holds pictures or shapes, or tracked changes other than those of the field's beginning,
        // would lose them, so its items are written out between a start and an end mark.
        bool expand = false;
        for (const auto& [item, props] : f.items) {
            if (props.ins != f.props.ins || props.del != f.props.del) expand = true;
            if (auto* o = std::get_if<InlineObject>(&item)) {
                auto k = o->kind();
                if (k == ObjectKind::image || k == ObjectKind::graphic || k == ObjectKind::shape ||
                    k == ObjectKind::group)
                    expand = true;
            }
            if (expand) break;
        }
        if (expand) {
            field_marks = true;
            emit_obj(ctx, pb, obj::FieldStart{std::string(base::trim_white_space(f.instr)), f.locked}, f.props);
            for (auto& [item, props] : f.items) {
                if (auto* t = std::get_if<std::string>(&item))
                    emit_text(ctx, pb, *t, props);
                else
                    emit_obj(ctx, pb, std::move(std::get<InlineObject>(item)), props);
            }
            emit_obj(ctx, pb, obj::FieldEnd{}, f.props);
            return;
        }
    }
    // Collapse into one field object.
    std::string result;
    // Objects in the result are reduced to their plain text.
    for (const auto& [item, props] : f.items) {
        if (auto* t = std::get_if<std::string>(&item))
            result += *t;
        else
            result += std::get<InlineObject>(item).plain_text();
    }
    std::string instr;
    // An instruction recognized as an enclosed character is rewritten from what was recognized,
    // and its text stands in when the field has no result of its own.
    if (auto enc = story::enclosure(f)) {
        instr = enc->zuva_instr();
        if (enc->style == doc::eq::EncloseStyle::enlarge) instr += " \\* enlarge";
        if (result.empty()) result = enc->text;
    } else {
        instr = std::string(base::trim_white_space(f.instr));
    }
    obj::Field field{std::move(instr), std::move(result), f.locked, false, std::move(f.form)};
    if (!ctx.fields.empty()) {
        FieldState& parent = ctx.fields.back();
        if (!parent.flushed && !parent.separated && !parent.range) {
            // A field inside an instruction is replaced by its result: with "IF " collected so far
            // and a nested PAGE field showing 3, the parent's instruction becomes "IF 3". The
            // nested field does not survive as an object.
            parent.instr += field.result;
            return;
        }
    }
    // A result formatted as one (a link's colour and underline, a tracked formatting change)
    // shows the field with that formatting, which the run that began it need not have; with the
    // beginning run's formatting the link would lose its colour and underline on reading.
    // A field without a result takes on the formatting of its instruction, as its result would.
    const CharProps* shown = &f.props;
    CharProps with_instr;
    if (!f.items.empty() && std::all_of(f.items.begin(), f.items.end(),
                                        [&](const auto& item) { return item.second == f.items.front().second; })) {
        shown = &f.items.front().second;
    } else if (f.items.empty() && f.instr_props && !f.instr_mixed) {
        // Laid over the beginning run's formatting, so that what the instruction leaves open still
        // comes from there.
        with_instr = f.props.overlaid(f.instr_props->formatting());
        shown = &with_instr;
    }
    emit_obj(ctx, pb, std::move(field), *shown);
}

void Reader::flush_fields(StoryCtx& ctx, PB& pb) {
    // Goes from the outermost field inwards, since the choice for each one depends on what has
    // just become of the field around it.
    for (std::size_t i = 0; i < ctx.fields.size(); ++i) {
        FieldState& f = ctx.fields[i];
        if (f.flushed || f.range) continue;
        // A result that goes on past the paragraph end (an index, a bibliography) makes the field a
        // range, so that its end comes back where it was; the enclosing fields are flushed or ranges
        // by now unless this one lies in an instruction. Flushed, such a field would lose its end and
        // its later result paragraphs would stand as plain text outside it.
        bool in_result = i == 0 || ctx.fields[i - 1].flushed || ctx.fields[i - 1].range;
        // A field with form data is not made a range, as the start mark has no place for the form;
        // it goes on to be flushed as an object that carries it.
        if (f.separated && in_result && f.form.empty()) {
            f.range = true;
            field_marks = true;
            // Pushed directly, not through emit_obj: the enclosing fields are being settled in
            // this same loop, and the mark must land in this paragraph.
            pb.push_obj(obj::FieldStart{std::string(base::trim_white_space(f.instr)), f.locked}, f.props);
            push_items(pb, std::exchange(f.items, {}));
            continue;
        }
        // The field is written now without a result, and what it had buffered follows as ordinary
        // text. It stays on the stack so that its end finds its partner, but that end writes
        // nothing more.
        f.flushed = true;
        pb.push_obj(
            obj::Field{std::string(base::trim_white_space(f.instr)), "", f.locked, false, std::exchange(f.form, {})},
            f.props);
        push_items(pb, std::exchange(f.items, {}));
    }
}

// Puts a simple field through the same steps as one made of separate field characters, so that
// ranges, nesting and collapsing behave alike. The whole instruction is known at the start, hence
// the separator follows at once.
void Reader::read_simple_field(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const RunCtx& run, int depth) {
    CharProps props = run_props_none(run);
    // The element has no formatting of its own, so the first run's properties, where given, stand
    // for the field.
    if (const El* r = el.child("w:r"))
        if (const El* rpr = r->child("w:rPr")) props = run_props(*rpr, run);
    begin_field(ctx, props, std::string(el.attr("w:instr").value_or("")), story::on_off_attr(el, "w:fldLock"), "");
    separate_field(ctx, pb);
    read_inline_children(ctx, pb, el, rels, run, depth + 1);
    end_field(ctx, pb);
}

// ---- revisions and moves ----

std::uint32_t Reader::revision_named(doc::RevisionKind kind, const El& el, std::optional<std::string> move_name) {
    // Shortened before the key is made, so that the key and the stored revision agree.
    std::string author = story::cut_chars(el.attr("w:author").value_or(""), 256);
    std::string date = story::cut_chars(el.attr("w:date").value_or(""), 64);
    auto key = std::make_tuple(kind, author, date, move_name);
    if (auto it = rev_index.find(key); it != rev_index.end()) return it->second;
    auto index = static_cast<std::uint32_t>(doc.revisions.size());
    doc.revisions.push_back(doc::Revision{kind, std::move(author), std::move(date), std::move(move_name)});
    rev_index.emplace(std::move(key), index);
    return index;
}

doc::Box<doc::props::PropChange<CharProps>> Reader::rpr_change(const El& rpr) {
    const El* change = rpr.child("w:rPrChange");
    if (!change) return {};
    return rpr_change_of(*change);
}

// Without an inner w:rPr the former formatting counts as the default one.
doc::Box<doc::props::PropChange<CharProps>> Reader::rpr_change_of(const El& change) {
    CharProps old;
    if (const El* inner = change.child("w:rPr")) old = pc.rpr(*inner).formatting();
    auto rev = revision_named(doc::RevisionKind::format, change, {});
    return doc::props::PropChange<CharProps>{rev, std::move(old)};
}

// Keeps track of open move ranges, separately for source and destination. It adds nothing to the
// text; the names are picked up by move_revision.
void Reader::move_range(const El& el) {
    std::string_view n = el.name;
    MoveDir dir;
    bool start;
    if (is(n, "w:moveFromRangeStart"))
        dir = MoveDir::from, start = true;
    else if (is(n, "w:moveFromRangeEnd"))
        dir = MoveDir::from, start = false;
    else if (is(n, "w:moveToRangeStart"))
        dir = MoveDir::to, start = true;
    else if (is(n, "w:moveToRangeEnd"))
        dir = MoveDir::to, start = false;
    else
        return;
    auto d = static_cast<std::size_t>(dir);
    std::string id = story::cut_chars(el.attr("w:id").value_or(""), 64);
    auto& open = moves.open[d];
    if (start) {
        std::string name = story::cut_chars(el.attr("w:name").value_or(""), 256);
        // A range that is not opened here has no entry, so its end finds no match and is ignored
        // too.
        if (name.empty() || open.size() >= 64) return;
        // When the table of names is full, new names are refused, but a known one is still let
        // through so that its record can be completed.
        if (moves.marks.size() >= 100000 && !moves.marks.count(name)) return;
        // One bit for each boundary seen: 1 and 2 for the start and end of the source, 4 and 8 for
        // those of the destination. A move with all four adds up to 15.
        moves.marks[name] |= dir == MoveDir::from ? 1 : 4;
        open.emplace_back(std::move(id), std::move(name));
    } else {
        // Ranges may overlap, so the match is by id and not simply the top entry; the search from
        // the back prefers the latest if an id is repeated.
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (it->first == id) {
                std::string name = it->second;
                // A reverse iterator's base lies one element further on, so the step is needed to
                // erase the entry that was matched. The name has been copied out before.
                open.erase(std::next(it).base());
                moves.marks[name] |= dir == MoveDir::from ? 2 : 8;
                moves.last[d] = std::move(name);
                return;
            }
    }
}

// A move is stored as a deletion at its source and an insertion at its destination, tied together
// by the range's name. The innermost open range gives it; a paragraph mark, which comes after the
// content, may also use the range closed last in its paragraph. Without either it is a revision
// without a name.
std::uint32_t Reader::move_revision(MoveDir dir, const El& el, bool for_mark) {
    auto d = static_cast<std::size_t>(dir);
    std::optional<std::string> name;
    if (!moves.open[d].empty())
        name = moves.open[d].back().second;
    else if (for_mark)
        name = moves.last[d];
    return revision_named(dir == MoveDir::from ? doc::RevisionKind::delete_ : doc::RevisionKind::insert, el,
                          std::move(name));
}

// ---- markers ----

std::optional<InlineObject> Reader::marker(const El& el) {
    // Turns a range marker into an object, translating the file's ids. Ends carry only an id, so
    // they depend on maps filled earlier, and an end without a known partner gives nothing.
    std::string id(el.attr("w:id").value_or(""));
    std::string_view n = el.name;
    if (is(n, "w:bookmarkStart")) {
        auto name = el.attr("w:name").value_or("");
        if (name.empty() || name.size() > 256) return std::nullopt;
        // If an id is used again, the later name replaces the earlier one for the ends that
        // follow.
        bookmarks[id] = std::string(name);
        return InlineObject(obj::BookmarkStart{std::string(name)});
    }
    if (is(n, "w:bookmarkEnd")) {
        auto it = bookmarks.find(id);
        if (it == bookmarks.end()) return std::nullopt;
        return InlineObject(obj::BookmarkEnd{it->second});
    }
    if (is(n, "w:commentRangeStart")) {
        auto it = comment_ids.find(id);
        if (it == comment_ids.end()) return std::nullopt;
        // Remembered, here and at the end marker, so that comment_reference can tell which parts
        // of the range were written.
        comment_starts.insert(it->second);
        return InlineObject(obj::CommentStart{it->second});
    }
    if (is(n, "w:commentRangeEnd")) {
        auto it = comment_ids.find(id);
        if (it == comment_ids.end()) return std::nullopt;
        comment_ends.insert(it->second);
        return InlineObject(obj::CommentEnd{it->second});
    }
    if (is(n, "w:permStart")) {
        if (perms.size() >= 100000) return std::nullopt;
        // Numbers run from 0 in the order in which ids are first met; an id met again keeps its
        // number.
        auto [it, fresh] = perms.try_emplace(id, static_cast<std::uint32_t>(perms.size()));
        auto group = el.attr("w:edGrp").value_or("");
        auto editor = el.attr("w:ed").value_or("");
        // Group and editor are judged on their own, so one that is too long does not cost the
        // other.
        bool g = !group.empty() && group.size() <= 256, e = !editor.empty() && editor.size() <= 256;
        if (!g && !e) return std::nullopt;
        return InlineObject(obj::PermStart{it->second, g ? std::string(group) : "", e ? std::string(editor) : ""});
    }
    if (is(n, "w:permEnd")) {
        auto it = perms.find(id);
        if (it == perms.end()) return std::nullopt;
        return InlineObject(obj::PermEnd{it->second});
    }
    return std::nullopt;
}

void Reader::comment_reference(PB& pb, const El& el, const CharProps& props) {
    auto it = comment_ids.find(el.attr("w:id").value_or(""));
    if (it == comment_ids.end()) return;
    // Success means that no end has been met yet for this comment, so the reference itself
    // supplies it. Registering it here also keeps a second reference from adding another end.
    if (comment_ends.insert(it->second).second) {
        // A comment that other programs wrote as a bare reference, without a range, is about
        // the point of its reference: it starts there too, or it would be shown nowhere. A
        // reply stands by its thread and needs no place of its own.
        const auto c = doc.comments.find(it->second);
        const bool root = c != doc.comments.end() && !c->second.parent;
        // If a start was already read, only the missing end is added. For a bare reference both
        // marks stand together at this point.
        if (root && comment_starts.insert(it->second).second) pb.push_obj(obj::CommentStart{it->second}, props);
        pb.push_obj(obj::CommentEnd{it->second}, props);
        return;
    }
    // The range ended earlier in this paragraph: the end, which is where the reference is
    // written, takes the reference run's formatting; without it a saved file would lose the
    // reference mark's own style, size and fonts.
    std::size_t offset = 0;
    for (const InlineObject& o : pb.objects) {
        // Objects and placeholders are walked in step: the nth object belongs to the nth
        // placeholder, so the offset found is that of the current object.
        offset = pb.text.find(kObj, offset);
        if (offset == std::string::npos) return;
        if (const auto* end = o.as<obj::CommentEnd>(); end && end->id == it->second) {
            // Only the three bytes of the end mark change their formatting; the text around it
            // keeps its own.
            pb.restyle(offset, kObj.size(), props);
            return;
        }
        offset += kObj.size();
    }
}

}  // namespace quirewell::docx::read
