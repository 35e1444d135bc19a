/*
 * Picks up the character and paragraph properties at the selection's start into the session's
 * `painter` slot, then lays them over a later selection or the word at the caret. A toggle and a
 * plain copy both fill the slot through painter_pick. paste_format needs a filled slot and empties
 * it afterwards unless `painter_sticky` is set.
 */
#include "engine/cmd/edit/painter.hpp"
#include "doc/model/block.hpp"
#include "doc/model/run_at.hpp"

#include <nlohmann/json.hpp>

#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::edit {

void painter_pick(Session& s) {
    const doc::Pos start = s.selection.ordered().first;
    const doc::para::Paragraph* p = s.doc.para(start.story, start.path);
    // Even without a paragraph the slot is filled, with default properties, so the painter counts
    // as on.
    if (!p) {
        s.painter.emplace();
        return;
    }
    // The run after the offset (at a run boundary the following one); the mark at the end.
    s.painter.emplace(doc::para::props_of_byte(*p, static_cast<std::size_t>(start.off)), p->props);
}

CmdResult painter(Session& s, const Json& args) {
    // A filled slot means the painter is on, so a second call switches it off, whatever `sticky`
    // says.
    if (s.painter) {
        s.painter.reset();
        return Json{{"active", false}};
    }
    painter_pick(s);
    // Only a boolean true makes it sticky; a missing value or a number such as 1 means one use.
    auto it = args.is_object() ? args.find("sticky") : args.end();
    s.painter_sticky = args.is_object() && it != args.end() && it->is_boolean() && it->get<bool>();
    return Json{{"active", true}};
}

CmdResult copy_format(Session& s, const Json&) {
    painter_pick(s);
    return sel_result(s);
}

CmdResult paste_format(Session& s, const Json&) {
    if (!s.painter) return std::unexpected(CmdError::plain("no formatting copied"));
    const auto [chars, para] = *s.painter;
    const auto [start, end] = s.selection.ordered();
    auto paint = [&](doc::props::CharProps& c) {
        c = c.cleared();
        c.overlay(chars);
    };
    auto set_para = [&](doc::props::ParaProps& p) { p = para; };
    if (start != end) {
        if (auto r = s.doc.format_range(start, end, paint); !r) return std::unexpected(CmdError::from(r.error()));
        // A selection inside one paragraph that starts past its beginning paints characters only:
        // offsets 3 to 8 leave the paragraph's properties alone, 0 to 8 replace them too.
        if (!(start.story == end.story && start.path == end.path && start.off != 0))
            if (auto r = s.doc.format_paragraphs(start, end, set_para); !r)
                return std::unexpected(CmdError::from(r.error()));
    } else if (const doc::para::Paragraph* p = s.doc.para(start.story, start.path)) {
        const auto word = p->zuva_at(static_cast<std::size_t>(start.off));
        doc::Pos a = start, b = start;
        a.off = word.start;
        b.off = word.end;
        // An empty word range still paints the mark of an empty paragraph.
        auto keep_link = [&](doc::props::CharProps& c) {
            // The word's own link is put back after painting, so painting at the caret does not
            // change where it leads.
            auto link = c.link;
            paint(c);
            c.link = std::move(link);
        };
        if (auto r = s.doc.format_range(a, b, keep_link); !r) return std::unexpected(CmdError::from(r.error()));
        if (auto r = s.doc.format_paragraphs(start, start, set_para); !r)
            return std::unexpected(CmdError::from(r.error()));
    }
    if (!s.painter_sticky) s.painter.reset();
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::edit
