#include "engine/cmd/insert/bookmarks.hpp"
#include "doc/model/block.hpp"
#include "doc/model/placed_objects.hpp"

namespace quirewell::engine::cmd::insert {

std::optional<std::pair<doc::Pos, doc::Pos>> bookmark_range(const doc::Document& d, std::string_view name) {
    std::vector<doc::Path> paths;
    doc::Path prefix;
    doc::walk(d.body, prefix, paths, 0);
    std::optional<doc::Pos> start;
    for (const auto& path : paths) {
        const doc::para::Paragraph* p = d.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        for (const auto& [off, o] : placed_objects(*p)) {
            if (!start) {
                if (const auto* b = o->as<doc::para::obj::BookmarkStart>(); b && b->name == name)
                    start = doc::Pos{doc::StoryRef::Body(), path, off + 3};
            } else if (const auto* e = o->as<doc::para::obj::BookmarkEnd>(); e && e->name == name) {
                const doc::Pos end{doc::StoryRef::Body(), path, off};
                return std::pair{*start, std::max(*start, end)};
            }
        }
    }
    if (start) return std::pair{*start, *start};
    return std::nullopt;
}

}  // namespace quirewell::engine::cmd::insert
