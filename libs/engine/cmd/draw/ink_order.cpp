#include "engine/cmd/draw/ink_order.hpp"

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::draw {

uint32_t next_order(const Session& s) {
    const doc::Document& d = s.doc;
    std::optional<uint32_t> largest;
    for (const auto& path : d.para_paths(doc::StoryRef::Body())) {
        const auto* p = d.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        for (const auto& o : p->objects) {
            const auto* shape = o.as<doc::para::obj::Shape>();
            if (!shape || !shape->freeform) continue;
            const doc::freeform::Freeform& f = **shape->freeform;
            if (f.ink && f.order) largest = std::max(largest.value_or(0), *f.order);
        }
    }
    if (!largest) return 1;
    return *largest == UINT32_MAX ? UINT32_MAX : *largest + 1;
}

nlohmann::json replay_entry(const PlacedStroke& s) {
    static constexpr std::string_view kTools[] = {"pen", "pencil", "highlighter"};
    nlohmann::json tool = nullptr;
    if (s.tool) tool = kTools[static_cast<std::size_t>(*s.tool)];
    return {{"order", s.order ? nlohmann::json(*s.order) : nlohmann::json(nullptr)},
            {"page", s.page},
            {"points", s.points},
            {"pos", pos_json(s.pos)},
            {"tool", tool}};
}

}  // namespace quirewell::engine::cmd::draw
