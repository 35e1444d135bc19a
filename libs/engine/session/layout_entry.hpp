#pragma once
// The session's last layout and the key it was made for (`Session::cached_layout`).
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "engine/services.hpp"
#include "engine/session/view_mode.hpp"
#include "layout/forward.hpp"

namespace quirewell::engine {

struct LayoutCacheEntry {
    uint64_t generation = 0;
    float width = 0;
    float read_height = 0;
    ViewMode mode = ViewMode::print;
    std::optional<float> read_line_spacing;
    std::shared_ptr<const layout::DocLayout> layout;
    bool proofing = false;
    std::optional<OutlineView> outline;
    std::pair<bool, bool> deletions{false, false};  // hidden, in balloons
    NumeralMode numeral = NumeralMode::arabic;
};

}  // namespace quirewell::engine
