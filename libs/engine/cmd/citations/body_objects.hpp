#pragma once
// The inline objects of the main text in reading order, table cells included, with their
// positions: what generated lists and indexes are made from.
#include "doc/function_ref.hpp"
#include "doc/model/document.hpp"

namespace quirewell::engine::cmd::citations {

// Visits every object of every body paragraph in reading order until the visitor answers false.
inline void for_each_body_object(const doc::Document& d,
                                 doc::FunctionRef<bool(const doc::Pos&, const doc::para::InlineObject&)> visit) {
    for (const doc::Path& path : d.para_paths(doc::StoryRef::Body())) {
        const doc::para::Paragraph* p = d.para(doc::StoryRef::Body(), path);
        if (!p || p->objects.empty()) continue;
        for (std::size_t off : p->object_offsets())
            if (const auto* o = p->object_at(off))
                if (!visit(doc::Pos{doc::StoryRef::Body(), path, off}, *o)) return;
    }
}

}  // namespace quirewell::engine::cmd::citations
