#pragma once
// The view settings of a session: zoom, view mode, panes, reading settings, the drawing tools
// and the outline view.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing/ink_tool.hpp"
#include "doc/model/position.hpp"
#include "doc/props/color.hpp"
#include "engine/forward.hpp"
#include "engine/session/view_mode.hpp"

namespace quirewell::engine {

struct OutlineView;

namespace cmd::outline {

// The outline view: collapsed headings (block index and text hash), the shown level and two switches.
struct OutlineState {
    std::vector<std::pair<std::size_t, uint64_t>> collapsed;
    uint8_t showLevel = 0;
    bool firstLineOnly = false;
    bool hideFormatting = false;
    OrderedJson to_json() const;
    // What layout takes of it: the collapsed indexes, the shown level and the two switches.
    OutlineView view() const;
    friend bool operator==(const OutlineState&, const OutlineState&) = default;
};

}  // namespace cmd::outline

namespace cmd::draw {

struct PenSettings {
    doc::props::Rgb color;
    float width = 1;
    friend bool operator==(const PenSettings&, const PenSettings&) = default;
};

// A pen the user added to the Draw tab.
struct CustomPen {
    doc::freeform::InkTool kind = doc::freeform::InkTool::pen;
    doc::props::Rgb color;
    float width = 1;
    friend bool operator==(const CustomPen&, const CustomPen&) = default;
};
// {"color": "RRGGBB" (upper-case digits), "kind": tool name, "width": pt or null when not finite}:
// the draw commands' results, the pen list of the Draw tab and the settings file.
OrderedJson custom_pen_json(const CustomPen& pen);

// The tool in use on the Draw tab: "select", "lasso", "eraser", or {"pen": tool name} while
// drawing with an ink tool.
struct DrawMode {
    enum Kind : uint8_t { select, lasso, eraser, pen };
    Kind kind = select;
    doc::freeform::InkTool tool = doc::freeform::InkTool::pen;  // for `pen`

    static DrawMode with(doc::freeform::InkTool tool) { return {pen, tool}; }
    OrderedJson to_json() const;
    friend bool operator==(const DrawMode& a, const DrawMode& b) {
        return a.kind == b.kind && (a.kind != pen || a.tool == b.tool);
    }
};

// The objects a lasso loop caught on a page, valid while the edit counter stays at `stamp`.
struct LassoSelection {
    std::vector<doc::Pos> positions;
    std::size_t page = 0;
    uint64_t stamp = 0;
    friend bool operator==(const LassoSelection&, const LassoSelection&) = default;
};

// The drawing tools of the Draw tab.
struct DrawState {
    DrawMode mode;
    PenSettings pen{{0, 0, 0}, 1.5f};
    PenSettings pencil{{0x59, 0x59, 0x59}, 1.0f};
    PenSettings highlighter{{0xFF, 0xFF, 0x00}, 12.0f};
    std::vector<CustomPen> pens;
    bool inkToShape = false;
    std::optional<LassoSelection> lasso;  // not part of the JSON form
    bool replay = false;                  // Ink Replay is on (not part of the JSON form)
    OrderedJson to_json() const;
    friend bool operator==(const DrawState&, const DrawState&) = default;
};

}  // namespace cmd::draw

namespace session {

struct ViewState {
    float zoom = 1.0f;
    ViewMode mode = ViewMode::print;
    bool readMode = false;
    bool focusMode = false;
    bool marks = false;
    bool ruler = true;
    bool gridlines = false;
    bool tableGridlines = true;
    bool navPane = false, stylesPane = false, styleInspector = false, commentsPane = false, clipboardPane = false,
         smartArtPane = false, accessibilityPane = false, altTextPane = false;
    bool multiPage = false;
    bool singleColumn = false;
    std::string fit;
    float webWidth = 800;
    bool darkMode = false;
    bool showMarkup = true;
    bool trackChangesPane = false;
    bool proofing = true;
    NumeralMode numeral = NumeralMode::arabic;
    bool hideInk = false;
    cmd::draw::DrawState draw;
    bool fieldCodes = false;
    bool hideWhiteSpace = false;
    cmd::outline::OutlineState outline;
    bool designMode = false;
    bool fullScreen = false;
    // Read mode, not part of the JSON form.
    std::optional<float> readColumnWidth;
    std::optional<float> readLineSpacing;
    std::pair<float, float> readColumnSize{300, 500};
    float readTextSize = 1.0f;

    // The JSON form, members in order.
    OrderedJson to_json() const;
    friend bool operator==(const ViewState&, const ViewState&) = default;
};

}  // namespace session
}  // namespace quirewell::engine
