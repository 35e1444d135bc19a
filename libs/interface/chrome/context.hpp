#pragma once
// What the status bar reaches of the window: the ribbon's context (the proofing-language menu it
// opens is the ribbon's), the editing session, the canvas's state (the zoom the pages were last
// drawn at), the document's word total and the items it last drew, and the status line's message.
// The interface root holds one and hands it to the status bar.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "interface/error.hpp"
#include "interface/forward.hpp"
#include "interface/geometry.hpp"
#include "interface/ribbon/context.hpp"

namespace quirewell::interface {

namespace canvas {
struct CanvasState;
}

namespace chrome {

class WordCountCache;

// One item the status bar drew: the text it shows (a button's name where it shows an icon),
// where, and whether it stands in the right-hand group.
struct StatusBarItem {
    std::string text;
    ScreenRect rect;
    bool right = false;
};

struct StatusBarContext {
    ribbon::RibbonContext& ribbon;
    engine::Session& session;
    const canvas::CanvasState& canvas;
    WordCountCache& word_count;  // the document's word total
    // The page and word items as last drawn, for scripts.
    std::string& page_item;
    std::string& words_item;
    // Every item of the last frame, in the order drawn.
    std::vector<StatusBarItem>& drawn;
    // The status line's message and when it was shown.
    const std::optional<std::string>& status_message;
    const double& status_time_ms;

    operator ribbon::RibbonContext&() { return ribbon; }

    std::expected<nlohmann::json, UiError> run(std::string_view id, const nlohmann::json& params) {
        return ribbon.run(id, params);
    }
    bool document_open() const { return ribbon.document_open(); }
};

}  // namespace chrome

}  // namespace quirewell::interface
