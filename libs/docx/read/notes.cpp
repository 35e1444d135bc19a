// Footnotes and endnotes: note parts, the maps from note ids to parts, and note separators.
#include "docx/common/names.hpp"
#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

void Reader::read_notes(doc::para::NoteKind kind) {
    bool foot = kind == doc::para::NoteKind::footnote;
    auto name = part_of_type(foot ? "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes"
                                  : "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes");
    if (!name) return;
    auto parsed = pkg.tree(*name, names::extension_element);
    if (!parsed) return warn_unreadable(foot ? "footnotes" : "endnotes", parsed.error());
    if (!*parsed) return;
    Rels rels = pkg.rels(*name);
    auto& map = foot ? footnote_ids : endnote_ids;
    auto& seps = foot ? doc.footnoteSeparators : doc.endnoteSeparators;
    for (const El* note : (*parsed)->children(foot ? "w:footnote" : "w:endnote")) {
        auto type = note->attr("w:type");
        if (!type || *type == "normal") {
            auto id = units::int_(note->attr("w:id").value_or(""));
            if (!id) continue;
            if (doc.parts.size() >= 50000) break;
            std::uint32_t part = doc.add_part(foot ? doc::PartKind::footnote : doc::PartKind::endnote, {});
            note_kind = kind;
            note_id = part;
            doc::Blocks blocks = read_story(*note, rels);
            note_kind.reset();
            note_id = 0;
            if (part != 0 && !blocks.empty()) doc.parts[part].blocks = std::move(blocks);
            map[*id] = part;
            continue;
        }
        std::optional<doc::Blocks>* slot = nullptr;
        if (*type == "separator")
            slot = &seps.separator;
        else if (*type == "continuationSeparator")
            slot = &seps.continuationSeparator;
        else if (*type == "continuationNotice")
            slot = &seps.continuationNotice;
        if (!slot || *slot) continue;
        reading_separators = true;
        doc::Blocks blocks = read_story(*note, rels);
        reading_separators = false;
        if (blocks.empty()) blocks.push_back(doc::para_block(doc::para::Paragraph()));
        *slot = std::move(blocks);
    }
}

}  // namespace quirewell::docx::read
