/*
 * Builds a document from text and keeps its root-level tables consistent: part ids, shape ids,
 * media names, custom properties, sections and note settings. The body and each part hold lists of
 * shared blocks, so code here reads through const access and unshares a block just before changing
 * it. Section lookups all rest on one list computed afresh from the body, in which a section is
 * named by the index of its last block. Other stories are found by following part references out
 * of inline objects.
 */
#include "doc/model/document.hpp"

#include "doc/drawing/shape_look.hpp"
#include "doc/model/block.hpp"

#include <algorithm>
#include <deque>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "base/ascii.hpp"
#include "doc/edit/edit.hpp"
#include "doc/text/chars.hpp"

namespace quirewell::doc {

// Defined here, where the blocks they compare are complete.
bool Part::operator==(const Part&) const = default;
bool NoteSeparators::operator==(const NoteSeparators&) const = default;
bool Document::operator==(const Document&) const = default;

Document::Document() : styles(doc::styles::StyleSheet::builtin()) { body.push_back(para_block(para::Paragraph())); }
Document::Document(const Document&) = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(const Document&) = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

// Splits at each newline and drops carriage returns from the end of a piece, so "a\r\nb\n" gives
// three paragraphs: "a", "b" and an empty one. Empty text still gives one paragraph, because the
// piece is added before the loop tests for the end.
Document Document::from_text(std::string_view text) {
    Document d;
    Blocks blocks;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string_view piece = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        blocks.push_back(para_block(para::Paragraph::with_text(piece, {})));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    d.body = std::move(blocks);
    d.ensure_nonempty();
    return d;
}

// The new id is one above the largest in use, so gaps are left alone: parts 1 and 5 give 6. Only
// when the largest key is already the top 32-bit value does it search for a free id, and that
// search is the one way this can fail. An empty block list becomes one empty paragraph.
std::expected<std::uint32_t, DocError> Document::try_add_part(PartKind kind, Blocks blocks) {
    std::uint32_t id = 1;
    if (!parts.empty()) {
        // The map is ordered by key, so its last entry holds the largest id.
        const std::uint32_t m = parts.rbegin()->first;
        if (m != std::numeric_limits<std::uint32_t>::max()) {
            id = m + 1;
        } else {
            std::vector<std::uint32_t> ids;
            ids.reserve(parts.size());
            for (const auto& [k, _] : parts) ids.push_back(k);
            auto f = free_id(ids, 1);
            if (!f) return std::unexpected(DocError::msg("no free part id"));
            id = *f;
        }
    }
    if (blocks.empty()) blocks.push_back(para_block(para::Paragraph()));
    parts[id] = Part{kind, std::move(blocks), TextBody{}};
    return id;
}

// Folds the error of try_add_part into 0, so callers must test for 0 before using the result as an
// id.
std::uint32_t Document::add_part(PartKind kind, Blocks blocks) {
    return try_add_part(kind, std::move(blocks)).value_or(0);
}

// Takes the largest id found on shapes and on shapes directly inside groups, in the body and in
// every part, and adds one. With no shapes the result is 1. At the top 32-bit value it stays
// there, since adding one would wrap to 0.
std::uint32_t Document::next_shape_id() const {
    std::uint32_t m = 0;
    auto visit_blocks = [&](const Blocks& blocks) {
        for (const auto& b : blocks) {
            edit::each_para(*b, [&](const para::Paragraph& p) {
                for (const auto& o : p.objects) {
                    if (const auto* s = o.as<para::obj::Shape>()) {
                        m = std::max(m, s->extra.id);
                    } else if (const auto* g = o.as<para::obj::Group>()) {
                        for (const auto& c : g->children)
                            if (const auto* cs = c.obj.as<para::obj::Shape>()) m = std::max(m, cs->extra.id);
                    }
                }
            });
        }
    };
    visit_blocks(body);
    for (const auto& [_, part] : parts) visit_blocks(part.blocks);
    return m == std::numeric_limits<std::uint32_t>::max() ? m : m + 1;
}

// Bytes already stored give back the existing name, whatever extension is passed, so equal content
// is kept once.
std::string Document::add_media(std::vector<std::uint8_t> bytes, std::string_view ext) {
    for (const auto& [name, buf] : media)
        if (*buf == bytes) return name;
    // Counting starts after the number of entries, but names can have gaps: with only image2.png
    // stored, a new png tries image2.png, finds it taken and becomes image3.png.
    std::size_t n = media.size() + 1;
    std::string name;
    do {
        name = "image" + std::to_string(n++) + "." + std::string(ext);
    } while (media.count(name));
    media.emplace(name, Bytes(std::move(bytes)));
    return name;
}

// Names match without regard to ASCII case. A match keeps its place and its stored spelling, while
// its kind becomes lpwstr whatever it was before.
void Document::set_custom_prop(std::string_view name, std::string_view value) {
    for (auto& p : customProps) {
        if (base::ascii_iequal(p.name, name)) {
            p.kind = "lpwstr";
            p.value = std::string(value);
            return;
        }
    }
    customProps.push_back({std::string(name), "lpwstr", std::string(value)});
}

void Document::remove_custom_prop(std::string_view name) {
    std::erase_if(customProps, [&](const CustomProp& p) { return base::ascii_iequal(p.name, name); });
}

// Lists each section with the index of its last block, in body order. A paragraph carrying section
// properties ends its section; lastSection covers the rest. Ten blocks with breaks at 3 and 6 give
// 3, 6 and 9. The pointers lead into this document, so don't keep them across edits.
std::vector<std::pair<std::size_t, const section::SectionProps*>> Document::sections() const {
    std::vector<std::pair<std::size_t, const section::SectionProps*>> out;
    for (std::size_t i = 0; i < body.size(); ++i)
        if (const auto* p = body[i]->para(); p && p->section) out.emplace_back(i, p->section.get());
    out.emplace_back(body.empty() ? 0 : body.size() - 1, &lastSection);
    return out;
}

// The first section ending at or after the block contains it: with ends 3, 6 and 9, block 4 is in
// section 1.
std::size_t Document::section_index_of(std::size_t block) const {
    auto s = sections();
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].first >= block) return i;
    return 0;
}

section::SectionProps& Document::section_mut(std::size_t block) {
    auto s = sections();
    // Starts at the final section, so a block index past the end of the body selects lastSection.
    std::size_t chosen = s.size() - 1;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].first >= block) {
            chosen = i;
            break;
        }
    }
    if (chosen == s.size() - 1) return lastSection;
    // Just the index from the list is used here, because the section pointer it holds was read
    // before unsharing and may belong to a copy that others still share.
    auto* p = unshare(body[s[chosen].first]).para();
    if (p && p->section) return *p->section;
    return lastSection;
}

// Each setting is resolved separately: the section's own value, then the document's, then a
// default.
NoteOptions Document::note_options(const section::SectionProps& sec, bool endnotes) const {
    const section::NoteProps& own = endnotes ? sec.endnotePr : sec.footnotePr;
    const section::NoteProps& doc = endnotes ? settings.endnotePr : settings.footnotePr;
    NoteOptions o;
    auto pos = own.pos ? own.pos : doc.pos;
    using section::NotePos;
    if (endnotes) {
        // Endnotes and footnotes accept different positions. The check comes after the fallback,
        // so a section value that doesn't suit the note kind gives the default, not the document's
        // value.
        o.pos = pos && (*pos == NotePos::sectEnd || *pos == NotePos::docEnd) ? *pos : NotePos::docEnd;
    } else {
        o.pos = pos && (*pos == NotePos::pageBottom || *pos == NotePos::beneathText) ? *pos : NotePos::pageBottom;
    }
    o.format = own.numFmt ? *own.numFmt : (endnotes ? settings.endnoteFormat : settings.footnoteFormat);
    std::uint32_t start = own.numStart ? *own.numStart : doc.numStart.value_or(1);
    // Keeps the start in 1 to 32767: 0 becomes 1 and 40000 becomes 32767.
    o.start = std::clamp<std::uint32_t>(start, 1, 32767);
    o.restart = own.numRestart ? *own.numRestart : doc.numRestart.value_or(section::NoteRestart::continuous);
    return o;
}

// Breadth-first search in which the result doubles as the work queue. The roots come first,
// followed by parts in the order they are discovered. A reference counts only if the part exists
// and its kind is among those the reference accepts.
std::vector<StoryRef> Document::reachable(const std::vector<StoryRef>& roots,
                                          FunctionRef<PartRefs(const para::InlineObject&)> refs) const {
    std::vector<StoryRef> out = roots;
    std::set<StoryRef> seen(roots.begin(), roots.end());
    // Must loop by index: the body appends to the vector, which can reallocate and would
    // invalidate iterators.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Blocks* blocks = story_blocks(out[i]);
        if (!blocks) continue;
        for (const auto& b : *blocks) {
            edit::each_para(*b, [&](const para::Paragraph& p) {
                for (const auto& o : p.objects) {
                    for (const auto& [id, kinds] : refs(o)) {
                        auto it = parts.find(id);
                        if (it == parts.end()) continue;
                        if (std::find(kinds.begin(), kinds.end(), it->second.kind) == kinds.end()) continue;
                        StoryRef s = StoryRef::Part(id);
                        // Queuing a story only on its first sighting ends the search even when
                        // parts refer to each other in a cycle.
                        if (seen.insert(s).second) out.push_back(s);
                    }
                }
            });
        }
    }
    return out;
}

namespace {

// An empty cell list, or one ending with a table, gets an empty paragraph.
bool to_fill(const Blocks& blocks) { return blocks.empty() || blocks.back()->is_table(); }

}  // namespace

void Document::ensure_nonempty() {
    // Reading through a const reference picks the const accessors of the list.
    const Blocks& blocks = body;
    if (blocks.empty() || blocks.back()->is_table()) body.push_back(para_block(para::Paragraph()));
    // The body is read a chunk at a time, and only the tables with a cell to fill are copied.
    std::vector<std::size_t> tables;
    // Body index of the current chunk's first block: after a chunk of 3, item 1 of the next chunk
    // is block 4.
    std::size_t at = 0;
    blocks.for_each_chunk([&](std::span<const SharedBlock> chunk) {
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            const auto* t = chunk[i]->table();
            if (t && std::any_of(t->rows.begin(), t->rows.end(), [](const table::Row& r) {
                    return std::any_of(r.cells.begin(), r.cells.end(),
                                       [](const table::Cell& c) { return to_fill(c.blocks); });
                }))
                tables.push_back(at + i);
        }
        at += chunk.size();
    });
    // Changes wait until the traversal is over, so no block is replaced while its chunk is being
    // read. The saved indices stay valid because this loop neither adds nor removes body blocks.
    for (const std::size_t i : tables)
        for (auto& r : unshare(body[i]).table()->rows)
            for (auto& c : r.cells)
                if (to_fill(c.blocks)) c.blocks.push_back(para_block(para::Paragraph()));
    for (auto& [_, part] : parts)
        if (part.blocks.empty()) part.blocks.push_back(para_block(para::Paragraph()));
}

}  // namespace quirewell::doc
