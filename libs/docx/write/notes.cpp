// The footnotes and endnotes parts: separators, then every referenced note in order of first
// reference.
#include "docx/common/names.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

namespace para = doc::para;

// Returns nullopt when no note of this kind was referenced and no separator is set, and
// write_parts then files no part and adds no relationship. The id lists are filled while other
// stories are written, so this has to run after the body, headers and footers.
std::optional<std::pair<std::string, PartRels>> notes_xml(Writer& writer, const doc::Document& d, para::NoteKind kind) {
    bool foot = kind == para::NoteKind::footnote;
    const doc::NoteSeparators& seps = foot ? d.footnoteSeparators : d.endnoteSeparators;
    const std::vector<std::uint32_t>& ids = foot ? writer.footnote_ids : writer.endnote_ids;
    if (ids.empty() && seps.is_empty()) return std::nullopt;

    std::string_view root = foot ? "w:footnotes" : "w:endnotes";
    std::string_view note = foot ? "w:footnote" : "w:endnote";
    PartRels rels;
    W w;
    declaration(w);
    w.open(root, body_ns());

    struct Sep {
        // Three states matter here: no record falls back to the built-in separator, a record with
        // no blocks gives an empty paragraph, and any other record is written as stored.
        const std::optional<doc::Blocks>* record;
        std::string_view type;
        std::string_view id;
        std::string_view builtin;  // the element of the built-in separator, empty for none
    };
    const Sep list[] = {{&seps.separator, "separator", "-1", "w:separator"},
                        {&seps.continuationSeparator, "continuationSeparator", "0", "w:continuationSeparator"},
                        {&seps.continuationNotice, "continuationNotice", "1", ""}};
    for (const Sep& s : list) {
        if (*s.record) {
            w.open(note, {{"w:type", s.type}, {"w:id", s.id}});
            // A note element must hold at least one block, so an empty record still gets a
            // paragraph.
            if ((*s.record)->empty())
                w.empty("w:p");
            else
                writer.blocks(w, **s.record, rels, false, 0);
            w.close(note);
        } else if (!s.builtin.empty()) {
            w.open(note, {{"w:type", s.type}, {"w:id", s.id}});
            w.open("w:p").open("w:pPr");
            w.empty("w:spacing", {{"w:after", "0"}, {"w:line", "240"}, {"w:lineRule", "auto"}});
            w.close("w:pPr").open("w:r").empty(s.builtin).close("w:r").close("w:p");
            w.close(note);
        }
    }

    std::uint32_t base = writer.note_base(kind);
    static const doc::Blocks none;
    // The list grows while notes are written when a note refers to another one.
    for (std::size_t n = 0; n < (foot ? writer.footnote_ids : writer.endnote_ids).size(); ++n) {
        // Copied out by value, because writing the blocks below can append to this vector and move
        // its storage.
        std::uint32_t part = (foot ? writer.footnote_ids : writer.endnote_ids)[n];
        // The id follows from the position in the list: with a base of 2, the third note (n = 2)
        // gets id 4.
        w.open(note, {{"w:id", std::to_string(n + base)}});
        auto it = d.parts.find(part);
        // An id without a part still writes its note, with no blocks, so the numbers of later
        // notes do not shift.
        const doc::Blocks& story = it != d.parts.end() ? it->second.blocks : none;
        writer.current_note = NoteContext{kind, part};
        writer.note_mark = std::string(foot ? "w:footnoteRef" : "w:endnoteRef");
        writer.blocks(w, story, rels, false, 0);
        writer.current_note.reset();
        writer.note_mark.reset();
        w.close(note);
    }
    w.close(root);
    return std::pair<std::string, PartRels>{w.take(), std::move(rels)};
}

}  // namespace quirewell::docx::write
