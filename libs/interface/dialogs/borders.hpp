#pragma once
// The Borders and Shading dialog: the borders of the paragraph at the caret (or a border around
// the selected text), the page border of the caret's section or of the whole document, and the
// shading of the paragraph or of the text. Each page is read when the dialog opens; OK runs one
// command for every page the user changed, as one undo step.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/props/border.hpp"
#include "doc/props/para_props.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/previews/border_preview.hpp"

namespace quirewell::interface::dialogs_para {

using dialogs::Json;

// The preset chosen under "Setting:".
enum class Setting : std::uint8_t { none, box, shadow, threeD, custom };

// The line settings of one page: a preset, the line's style, colour and width, and which sides
// carry it, in the order top, bottom, left, right, between.
struct LineForm {
    Setting setting = Setting::none;
    doc::props::BorderStyle style = doc::props::BorderStyle::single;
    std::string color;   // "RRGGBB"; empty (or anything unparsable) for the automatic colour
    float width = 0.5f;  // points
    std::array<bool, kSides> sides{};

    // The settings of a border set (none: no side). The first visible side gives the style,
    // colour and width; four equal outer sides read as a box, thinner top and left as a shadow,
    // thinner bottom and right as 3-D.
    static LineForm read(const std::optional<doc::props::Borders>& borders);
    // The "sides" argument of the border commands: one member per side that is on, each with its
    // effective width (the width kept to 0.25 .. 6 points, doubled to at most 6 for the bottom and
    // right sides of a shadow and the top and left sides of 3-D).
    nlohmann::json sides_param() const;

    bool operator==(const LineForm&) const = default;
};

struct BordersForm {
    std::uint8_t tab = 0;  // 0 Borders, 1 Page Border, 2 Shading (anything above shows Shading)
    LineForm para;
    bool toText = false;  // the border goes around the selected text instead of the paragraphs
    LineForm page;        // its between side stays off
    bool wholeDoc = true;
    std::string fill;  // "RRGGBB", empty for no colour
    bool fillToText = false;
    // The form as read, to find what changed (not serialised).
    std::shared_ptr<const BordersForm> initial;

    // The form of the paragraph at the caret and its section, showing page `tab` (kept to 2);
    // none when the caret is in no paragraph.
    static std::optional<BordersForm> read(const dialogs::DialogContext& ctx, std::uint8_t tab);
    // The commands for the pages that differ from the form as read, in the order borders, page
    // border, shading; none without the form as read.
    std::vector<std::pair<std::string, nlohmann::json>> commands() const;
    // Runs the commands as one undo step; a refused command does not stop the others.
    void apply(dialogs::DialogContext& ctx) const;
};

// The dialog's body for one frame; true when it closes.
bool borders(dialogs::DialogContext& ctx, BordersForm& f);
// The line settings of the Borders and Page Border pages: the presets, the style, colour and
// width, and the preview with the sides' buttons; `key` keeps each page's boxes apart. None
// switches every side off; Box, Shadow and 3-D switch the four outer sides on and between off;
// Custom switches the outer sides on only when no side is on. A side switched over from the
// preview or its button makes the preset custom while any side is on, none when none is.
void lines(dialogs::DialogContext& ctx, LineForm& line, const char* key, PreviewTarget target,
           std::optional<doc::props::Rgb> shading, const std::vector<doc::props::Rgb>& palette);
// The preview box of a line form over the target, shaded when `shading` is given; the side a
// click hit in this frame.
std::optional<std::size_t> preview(const LineForm& line, std::optional<doc::props::Rgb> shading, PreviewTarget target);

}  // namespace quirewell::interface::dialogs_para

namespace quirewell::interface::dialogs {

Json json(const dialogs_para::BordersForm& f);
bool draw(DialogContext& ctx, dialogs_para::BordersForm& f);

}  // namespace quirewell::interface::dialogs
