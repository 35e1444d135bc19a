/*
 * Shrinks over-wide inline pictures to the narrowest text width of the document's sections. Each
 * body block is first searched read-only, tables recursively, and only a block with a picture to
 * fit is unshared and has its paragraphs rewritten. Both passes rest on the same width test, so
 * they agree on what to change.
 */
#include "engine/io/fit_pictures.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/model/block.hpp"
#include "engine/cmd/edit/adopt.hpp"
#include "engine/io/io_internal.hpp"
#include "engine/limits.hpp"

namespace quirewell::engine::io {
namespace {

constexpr std::size_t kMaxDepth = limits::kFitPictureDepth;

// An infinite or NaN width is left alone, since scaling by it would spoil the height.
bool too_wide(const doc::para::InlineObject& o, float limit) {
    const auto* img = o.as<doc::para::obj::Image>();
    return img && img->float_.wrap == doc::para::Wrap::inline_ && std::isfinite(img->w) && img->w > limit;
}

// Whether some paragraph of the block holds a picture to fit (read only, so shared blocks
// without one stay shared).
bool needs_fit(const doc::Block& block, std::size_t depth, float limit) {
    if (depth > kMaxDepth) return false;
    if (const auto* p = block.para())
        return std::any_of(p->objects.begin(), p->objects.end(), [&](const auto& o) { return too_wide(o, limit); });
    if (const auto* t = block.table())
        for (const auto& row : t->rows)
            for (const auto& cell : row.cells)
                for (const auto& shared : cell.blocks)
                    if (needs_fit(*shared, depth + 1, limit)) return true;
    return false;
}

}  // namespace

float picture_width_limit(const doc::Document& d) {
    float limit = std::numeric_limits<float>::infinity();
    for (const auto& [block, section] : d.sections()) {
        // A 612 pt page with 72 pt margins and no gutter gives 468; margins that use up the whole
        // page give 18 here and 36 after the clamp.
        const float width =
            std::max(18.0f, section->pageW - section->marginLeft - section->marginRight - section->gutter);
        limit = std::min(limit, width);
    }
    return std::clamp(limit, 36.0f, 4000.0f);
}

bool fit_inline_pictures(doc::para::Paragraph& p, float limit) {
    bool changed = false;
    for (auto& o : p.objects)
        if (too_wide(o, limit)) {
            auto* img = o.as<doc::para::obj::Image>();
            // The height goes first because it needs the old width: 600 by 300 under a limit of
            // 450 becomes 450 by 225.
            img->h = std::max(1.0f, img->h * limit / img->w);
            img->w = limit;
            changed = true;
        }
    if (changed) p.touch();
    return changed;
}

void fit_pictures(doc::Document& d) {
    const float limit = picture_width_limit(d);
    const std::size_t n = d.body.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Asked through a const view, so that looking at a block does not copy it.
        if (!needs_fit(*std::as_const(d.body)[i], 0, limit)) continue;
        cmd::paste::each_para(doc::unshare(d.body[i]), 0,
                              [&](doc::para::Paragraph& p) { fit_inline_pictures(p, limit); });
    }
}

}  // namespace quirewell::engine::io
