/*
 * Numbers new ink by scanning the body's paragraphs, tables' contents included only as far as
 * para_paths lists them, for the largest order in use.
 */
#include "engine/cmd/draw/ink_order.hpp"

#include <algorithm>
#include <optional>

#include "doc/drawing/freeform.hpp"
#include "doc/model/block.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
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
            // A stroke without an order is passed over, so it neither raises the result nor counts
            // as 0.
            if (f.ink && f.order) largest = std::max(largest.value_or(0), *f.order);
        }
    }
    if (!largest) return 1;
    // Orders 2 and 7 give 8; at the top value the number repeats instead of wrapping to 0.
    return *largest == UINT32_MAX ? UINT32_MAX : *largest + 1;
}

}  // namespace quirewell::engine::cmd::draw
