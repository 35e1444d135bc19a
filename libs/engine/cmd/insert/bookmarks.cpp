#include "engine/cmd/insert/bookmarks.hpp"
#include "doc/model/block.hpp"

namespace quirewell::engine::cmd::insert {

std::optional<std::pair<doc::Pos, doc::Pos>> bookmark_range(const doc::Document& d, std::string_view name) {
    std::vector<doc::Path> paths;
    doc::Path prefix;
    doc::walk(d.body, prefix, paths, 0);
    std::optional<doc::Pos> start;
    for (const auto& path : paths) {
        const doc::para::Paragraph* p = d.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        std::size_t k = 0;
        for (std::size_t off : p->object_offsets()) {
            if (k >= p->objects.size()) break;
            const auto& o = p->objects[k++];
            if (!start) {
                if (const auto* b = o.as<doc::para::obj::BookmarkStart>(); b && b->name == name)
                    start = doc::Pos{doc::StoryRef::Body(), path, off + 3};
            } else if (const auto* e = o.as<doc::para::obj::BookmarkEnd>(); e && e->name == name) {
                const doc::Pos end{doc::StoryRef::Body(), path, off};
                return std::pair{*start, std::max(*start, end)};
            }
        }
    }
    if (start) return std::pair{*start, *start};
    return std::nullopt;
}

}  // namespace quirewell::engine::cmd::insert
