/*
 * Scans the whole story that holds the selection's start, then filters by start mark alone, so a
 * field that begins inside the selection and ends beyond it is taken whole.
 */
#include "engine/cmd/fields/selected.hpp"

#include "doc/model/document.hpp"
#include "engine/session/selection.hpp"

namespace quirewell::engine::cmd::fields {

std::vector<doc::fields::FieldRange> selected(const doc::Document& doc, const Selection& selection) {
    const auto [from, to] = selection.ordered();
    std::vector<doc::fields::FieldRange> out;
    if (from == to) return out;
    // A story that cannot be found gives no fields rather than an error.
    const doc::Blocks* blocks = doc.story_blocks(from.story);
    if (!blocks) return out;
    for (doc::fields::FieldRange& r : doc::fields::scan_story(from.story, *blocks).ranges)
        if (r.start >= from && r.start < to) out.push_back(std::move(r));
    return out;
}

}  // namespace quirewell::engine::cmd::fields
