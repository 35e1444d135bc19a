/*
 * Reads the selection and the arguments of a command to settle which story and paragraphs it works
 * on, and turns the selection into JSON.
 */
#include "engine/cmd/target.hpp"

#include <nlohmann/json.hpp>

#include "docjson/value.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd {

Json sel_result(const Session& s) {
    return Json{{"anchor", pos_json(s.selection.anchor)}, {"focus", pos_json(s.selection.focus)}};
}

doc::StoryRef story_param(const Session& s, const Json& args) {
    // A "story" object with a "body" member, or a value that doesn't convert, falls through to the
    // focus's story.
    if (args.is_object())
        if (auto it = args.find("story"); it != args.end() && !(it->is_object() && it->contains("body")))
            if (auto story = docjson::from_value<doc::StoryRef>(*it)) return *story;
    return s.selection.focus.story;
}

std::vector<doc::Path> selected_paths(const Session& s) {
    if (s.cell_range()) {
        // For a cell range with column segments, the path of each segment's start is taken;
        // otherwise the ordered selection is used.
        if (auto segs = s.column_segments()) {
            std::vector<doc::Path> out;
            for (const auto& [a, b] : *segs) out.push_back(a.path);
            return out;
        }
    }
    auto [start, end] = s.selection.ordered();
    return s.doc.para_paths_in(start, end);
}

}  // namespace quirewell::engine::cmd
