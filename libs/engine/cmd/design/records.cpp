// The command records of the `design` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/design/design.hpp"

namespace quirewell::engine::cmd::design {

// Returns a fresh vector by value, with one record for each handler declared in design.hpp that
// takes a session and JSON arguments. `set_fonts` and `set_accent` have none, because they take
// typed values and return no result.
std::vector<CommandSpec> specs() {
    // The fields are filled by position and several neighbours are strings, so two swapped strings
    // would still compile. The argument shapes are plain text that the compiler can't compare with
    // the handlers, so a key added to a handler must be added here by hand. In that text a `?`
    // after a key marks it as optional. The last flag is false for `design.setDefault` and
    // `design.themes` and true for the others.
    return {
        {"design.theme", "Themes", "Design › Document Formatting", "", R"~({"name": string})~", always, theme, true},
        {"design.themeFonts", "Fonts", "Design › Document Formatting", "", R"~({"heading": string, "body"?: string})~",
         always, theme_fonts, true},
        {"design.themeColors", "Colors", "Design › Document Formatting", "", R"~({})~", always, theme_colors, true},
        {"design.styleSet", "Style Set", "Design › Document Formatting", "",
         R"~({"name": "default|basic|lines|shaded|casual|centered|minimalist|title"})~", always, style_set, true},
        {"design.paragraphSpacing", "Paragraph Spacing", "Design › Document Formatting", "",
         R"~({"value": "default|none|compact|tight|open|relaxed|double"})~", always, para_spacing, true},
        {"design.watermark", "Watermark", "Design › Page Background", "",
         R"~({"text"?: string, "remove"?: bool, "diagonal"?: bool, "color"?: "RRGGBB"})~", always, watermark, true},
        {"design.pageColor", "Page Color", "Design › Page Background", "", R"~({"color": "RRGGBB" | null})~", always,
         page_color, true},
        {"design.pageBorders", "Page Borders", "Design › Page Background", "",
         R"~({"kind"?: "box|none", "width"?: pt, "color"?: "RRGGBB", "style"?: "single|double|dotted|dashed|thick|triple|dotDash|wave", "sides"?: {"top"|"left"|"bottom"|"right": {"style"?, "width"?: pt, "color"?: "RRGGBB"} | null} (exactly these sides, instead of `kind`), "applyTo"?: "section|document"})~",
         always, page_borders, true},
        {"design.setDefault", "Set as Default", "Design › Document Formatting", "", R"~({})~", always, set_default,
         false},
        {"design.themes", "Theme List", "Design › Document Formatting", "", R"~({})~", always, themes, false},
    };
}

}  // namespace quirewell::engine::cmd::design
