#include "engine/cmd/review/comments.hpp"

#include <map>
#include <set>

#include "doc/model/block.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/placed_objects.hpp"

namespace quirewell::engine::cmd::review {

namespace {

// The comment markers of the main story in document order: (id, position, whether a start).
struct Marker {
    uint32_t id = 0;
    doc::Pos pos;
    bool start = false;
};

std::vector<Marker> markers(const doc::Document& d) {
    std::vector<Marker> out;
    for (const doc::Path& path : d.para_paths(doc::StoryRef::Body())) {
        const doc::para::Paragraph* p = d.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        for (const auto& [off, o] : placed_objects(*p)) {
            if (const auto* s = o->as<doc::para::obj::CommentStart>())
                out.push_back({s->id, doc::Pos{doc::StoryRef::Body(), path, off}, true});
            else if (const auto* e = o->as<doc::para::obj::CommentEnd>())
                out.push_back({e->id, doc::Pos{doc::StoryRef::Body(), path, off}, false});
        }
    }
    return out;
}

}  // namespace

std::vector<std::pair<uint32_t, std::optional<doc::Pos>>> comment_list(const doc::Document& d) {
    std::vector<std::pair<uint32_t, std::optional<doc::Pos>>> out;
    std::set<uint32_t> placed;
    // Every start mark of the body is listed, a stray one without a record and an id marked twice
    // included: Next and Previous Comment stop at each of them.
    for (const Marker& m : markers(d))
        if (m.start) {
            out.emplace_back(m.id, m.pos);
            placed.insert(m.id);
        }
    for (const auto& [id, comment] : d.comments)
        if (!placed.count(id)) out.emplace_back(id, std::nullopt);
    return out;
}

}  // namespace quirewell::engine::cmd::review
