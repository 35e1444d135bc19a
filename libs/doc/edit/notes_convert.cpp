// Turning footnotes into endnotes and back.
#include <algorithm>
#include <set>

#include "doc/edit/edit.hpp"
#include "doc/model/document.hpp"

namespace quirewell::doc {

// Gathers the ids of the note parts to convert, then flips the kind of those parts and of the
// references to them in the body and in other parts, swapping the matching style names along the
// way. The ids are collected before anything changes, so with both flags set a footnote that has
// become an endnote is not picked up again and turned back. Ids stay as they are, which keeps
// references and parts paired. The result counts converted parts, not references.
std::size_t Document::convert_notes(bool foot_to_end, bool end_to_foot) {
    std::set<std::uint32_t> S;
    for (const auto& [id, part] : parts)
        if ((foot_to_end && part.kind == PartKind::footnote) || (end_to_foot && part.kind == PartKind::endnote))
            S.insert(id);
    if (S.empty()) return 0;
    auto swap_style = [](std::optional<std::string>& s) {
        if (!s) return;
        if (*s == "FootnoteText")
            *s = "EndnoteText";
        else if (*s == "EndnoteText")
            *s = "FootnoteText";
        else if (*s == "FootnoteReference")
            *s = "EndnoteReference";
        else if (*s == "EndnoteReference")
            *s = "FootnoteReference";
    };
    auto refers = [&](const para::Paragraph& p) {
        return std::any_of(p.objects.begin(), p.objects.end(), [&](const para::InlineObject& o) {
            const auto* n = o.as<para::obj::NoteRef>();
            return n && S.count(n->id);
        });
    };
    auto convert = [&](para::Paragraph& p, bool note) {
        if (!note && !refers(p)) return;
        std::vector<std::size_t> offsets;
        auto offs = p.object_offsets();
        for (std::size_t k = 0; k < p.objects.size(); ++k) {
            auto* n = p.objects[k].as<para::obj::NoteRef>();
            if (!n || !S.count(n->id)) continue;
            n->kind = n->kind == para::NoteKind::footnote ? para::NoteKind::endnote : para::NoteKind::footnote;
            if (k < offs.size()) offsets.push_back(offs[k]);
        }
        std::size_t s = 0;
        for (auto& r : p.runs) {
            // Offsets and run lengths measure the same text: with runs of length 5 and 3, a
            // reference at offset 5 belongs to the second run, which covers 5 to 7.
            for (auto o : offsets)
                if (o >= s && o < s + r.len) {
                    swap_style(r.props.mut().style);
                    // One swap per run, since a second reference in the same run would swap the
                    // name back.
                    break;
                }
            s += r.len;
        }
        if (note) {
            swap_style(p.props.mut().style);
            swap_style(p.mark.mut().style);
        }
        p.touch();
    };
    auto block_refers = [&](const Block& b) {
        bool any = false;
        edit::each_para(b, [&](const para::Paragraph& p) { any = any || refers(p); });
        return any;
    };
    // Looks before unsharing, so that blocks without a converted reference are not taken for
    // writing.
    for (auto& b : body)
        if (block_refers(*b)) edit::each_para_mut(unshare(b), [&](para::Paragraph& p) { convert(p, false); });
    for (auto& [id, part] : parts) {
        if (S.count(id)) {
            part.kind = part.kind == PartKind::footnote ? PartKind::endnote : PartKind::footnote;
            for (auto& b : part.blocks) edit::each_para_mut(unshare(b), [&](para::Paragraph& p) { convert(p, true); });
        } else {
            for (auto& b : part.blocks)
                if (block_refers(*b)) edit::each_para_mut(unshare(b), [&](para::Paragraph& p) { convert(p, false); });
        }
    }
    return S.size();
}

}  // namespace quirewell::doc
