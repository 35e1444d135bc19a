/*
 * Finds the objects a selection covers by searching paragraph text for the placeholder character
 * that stands for each object. `each_selected` walks a range and hands each object to a visitor;
 * `selected_all` collects the drawing objects through it, but handles a caret itself by looking at
 * the objects touching it. The two remaining helpers work only on the lists they are given.
 * Offsets count bytes of UTF-8 text.
 */
#include "engine/cmd/objects/selected.hpp"

#include <string_view>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/placed_objects.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::objects {

void each_selected(const Session& s, doc::FunctionRef<bool(const doc::Pos&, const doc::para::InlineObject&)> visit) {
    // U+FFFC in UTF-8, three bytes long.
    constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";
    const auto [a, b] = s.selection.ordered();
    // An empty range visits nothing, and neither does one whose ends lie in different stories.
    if (a == b || a.story != b.story) return;
    for (const doc::Path& path : s.doc.paths_between(a, b)) {
        const doc::para::Paragraph* para = s.doc.para(a.story, path);
        if (!para) continue;
        // Only the first and last paragraphs are cut at the selection's ends; those between are
        // searched whole.
        const std::size_t from = path == a.path ? static_cast<std::size_t>(a.off) : 0;
        const std::size_t to = path == b.path ? static_cast<std::size_t>(b.off) : para->text.size();
        for (std::size_t off = para->text.find(kPlaceholder, from); off != std::string::npos && off < to;
             off = para->text.find(kPlaceholder, off + kPlaceholder.size()))
            if (const doc::para::InlineObject* o = para->object_at(off); o && !visit(doc::Pos{a.story, path, off}, *o))
                return;
    }
}

std::vector<std::pair<doc::Pos, doc::para::InlineObject>> selected_all(const Session& s, std::size_t limit) {
    std::vector<std::pair<doc::Pos, doc::para::InlineObject>> out;
    // Needed because the visitor below adds an object before it compares the count with the limit.
    if (limit == 0) return out;
    const auto [a, b] = s.selection.ordered();
    if (a == b) {
        // A caret addresses the drawing object it touches: the one ending at it, else the one
        // starting at it.
        const doc::para::Paragraph* para = s.doc.para(a.story, a.path);
        if (!para) return out;
        // The 3 is the placeholder's byte length: with the caret at 6, an object at 3 ends there
        // and one at 6 starts there. The first match in the list wins.
        for (const auto& [off, o] : doc::para::placed_objects(*para))
            if ((off + 3 == a.off || off == a.off) && is_drawing(*o)) {
                out.emplace_back(doc::Pos{a.story, a.path, off}, *o);
                break;
            }
        return out;
    }
    each_selected(s, [&](const doc::Pos& at, const doc::para::InlineObject& o) {
        if (is_drawing(o)) out.emplace_back(at, o);
        return out.size() < limit;
    });
    return out;
}

// Takes the list by value so that the positions can be moved out of it.
std::vector<doc::Pos> shape_positions(std::vector<std::pair<doc::Pos, doc::para::InlineObject>> objects) {
    std::vector<doc::Pos> out;
    for (auto& [pos, object] : objects)
        if (object.as<doc::para::obj::Shape>()) out.push_back(std::move(pos));
    return out;
}

std::vector<doc::Pos> after_first(std::vector<doc::Pos> positions) {
    if (!positions.empty()) positions.erase(positions.begin());
    return positions;
}

}  // namespace quirewell::engine::cmd::objects
