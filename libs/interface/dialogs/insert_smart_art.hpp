#pragma once
// The Insert SmartArt page of the Insert family: the categories, a gallery of the eight layouts
// as tiles with schematic pictures, and the selected layout's picture and description; OK or a
// double-click inserts a diagram of the layout. The pictures are fixed sketches per layout, also
// fit for other galleries of layouts.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing/smart_art.hpp"
#include "doc/props/color.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_smart_art {

using doc::smart_art::SmartArtColors;
using doc::smart_art::SmartArtLayout;

struct SmartArtForm {
    std::string category = "All";
    SmartArtLayout layout = SmartArtLayout::basicList;

    // The layouts the gallery shows, in layout order: all for "All", else those of the category
    // (compared exactly).
    std::vector<SmartArtLayout> shown() const;
};

// "Accent 1" … "Accent 6", "Colorful", translated.
std::string colors_label(SmartArtColors scheme);
// Paints the layout's sketch into the rectangle (screen points); `line` is a packed colour.
void preview(ImDrawList* dl, float left, float top, float right, float bottom, SmartArtLayout layout,
             SmartArtColors scheme, const std::vector<doc::props::Rgb>& palette, uint32_t line);

// Draws the page with its buttons; true when the dialog closes.
bool picker_ui(dialogs::DialogContext& ctx, SmartArtForm& f);

}  // namespace quirewell::interface::dialogs_smart_art
