// Footnotes and endnotes: note parts, the maps from note ids to parts, and note separators.
#include <algorithm>
#include <iterator>
#include <vector>

#include "docx/common/names.hpp"
#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

DocxResult<void> Reader::read_notes(std::string_view part_name, bool footnotes) {
    const bool foot = footnotes;
    const doc::para::NoteKind kind = foot ? doc::para::NoteKind::footnote : doc::para::NoteKind::endnote;
    const std::string* bytes = pkg.get(part_name);
    if (!bytes) return {};
    // Read a note at a time as the part is parsed: a note is held to the elements one block may
    // have, as the body's blocks are, and no tree of the whole part is made. A tree of a part
    // takes about four times its bytes beside the document (a part of 43.5 MB: 183 MiB more at
    // the peak), where reading it a note at a time holds one note's elements.
    xml::BlockStream::Options options;
    options.threading = xml::BlockStream::Options::Threading::never;
    xml::BlockStream stream(*bytes, std::move(options));
    Rels rels = pkg.rels(part_name);
    // A part that turns out unreadable is left out whole, as it was before any of it was read:
    // the parts its notes made go again. What the notes read before the fault added to the
    // document's other tables (revisions, pictures, carried parts, bookmarks) stays: parsing the
    // part through first to find a fault would cost every read 21 % more (973 M against 801 M
    // instructions for a document of 40,000 notes), for files that are damaged.
    auto map = foot ? footnote_ids : endnote_ids;
    auto seps = foot ? doc.footnoteSeparators : doc.endnoteSeparators;
    std::vector<std::uint32_t> before;
    before.reserve(doc.parts.size());
    for (const auto& [id, part] : doc.parts) before.push_back(id);
    auto unreadable = [&](const xml::XmlError& e) -> DocxResult<void> {
        for (auto it = doc.parts.begin(); it != doc.parts.end();)
            it = std::binary_search(before.begin(), before.end(), it->first) ? std::next(it) : doc.parts.erase(it);
        return std::unexpected(DocxError(e));
    };
    using Kind = xml::BlockStream::Item::Kind;
    if (auto root = stream.next(); !root) return unreadable(root.error());
    const std::string_view wanted = foot ? "w:footnote" : "w:endnote";
    while (true) {
        auto item = stream.next();
        if (!item) return unreadable(item.error());
        if (item->kind == Kind::done) break;
        if (item->kind != Kind::whole || item->element->name != wanted) continue;
        const El* note = item->element;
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
    (foot ? footnote_ids : endnote_ids) = std::move(map);
    (foot ? doc.footnoteSeparators : doc.endnoteSeparators) = std::move(seps);
    return {};
}

}  // namespace quirewell::docx::read
