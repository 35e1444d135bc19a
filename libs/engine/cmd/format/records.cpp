// The command records of the `format` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/format/handlers.hpp"

namespace quirewell::engine::cmd::format {
namespace {

// A format: formatting protection limits it, and it runs on a column block as selected.
constexpr CmdFlag kFormats = CmdFlag::formatting | CmdFlag::block_format;

}  // namespace

// Each row is filled by position: id, label, ribbon place, shortcuts, argument shape, availability
// test, handler, a bool, flags and, for `format.charStyle`, an argument helper. The first five are
// all strings, so swapping two still compiles. Argument shapes are raw strings, which lets their
// quotes stand unescaped; keep a shape in step with what its handler reads. The bool is false only
// for `format.fontDialog` and `format.state`. Those two and `format.changeCase` leave out
// `CmdFlag::formatting`, so they do not use `kFormats`; case change, clear and reset add
// `CmdFlag::block_rows`.
std::vector<CommandSpec> specs() {
    return {
        {"format.bold", "Bold", "Home › Font", "Mod+B", R"~({"value"?: bool})~", always, bold, true, kFormats},
        {"format.italic", "Italic", "Home › Font", "Mod+I", R"~({"value"?: bool})~", always, italic, true, kFormats},
        {"format.underline", "Underline", "Home › Font", "Mod+U",
         R"~({"value"?: bool, "style"?: "single|double|thick|dotted|dash|dotDash|dotDotDash|wave|words"})~", always,
         underline, true, kFormats},
        {"format.doubleUnderline", "Double Underline", "Home › Font › Underline", "Mod+Shift+D", R"~({})~", always,
         double_underline, true, kFormats},
        {"format.zuvaUnderline", "Underline Words Only", "Home › Font › Underline", "Mod+Shift+W", R"~({})~", always,
         words_underline, true, kFormats},
        {"format.strikethrough", "Strikethrough", "Home › Font", "", R"~({"value"?: bool})~", always, strike, true,
         kFormats},
        {"format.border", "Character Border", "Home › Font", "", R"~({"value"?: bool})~", always, border, true,
         kFormats},
        {"format.doubleStrikethrough", "Double Strikethrough", "Home › Font › Font", "", R"~({})~", always,
         double_strike, true, kFormats},
        {"format.subscript", "Subscript", "Home › Font", "Mod+=", R"~({})~", always, subscript, true, kFormats},
        {"format.superscript", "Superscript", "Home › Font", "Mod+Shift+=", R"~({})~", always, superscript, true,
         kFormats},
        {"format.allCaps", "All Caps", "Home › Font › Font", "Mod+Shift+A", R"~({})~", always, all_caps, true,
         kFormats},
        {"format.smallCaps", "Small Caps", "Home › Font › Font", "Mod+Shift+K", R"~({})~", always, small_caps, true,
         kFormats},
        {"format.hidden", "Hidden", "Home › Font › Font", "Mod+Shift+H", R"~({})~", always, hidden, true, kFormats},
        {"format.outline", "Outline", "Home › Font › Text Effects", "", R"~({})~", always, outline, true, kFormats},
        {"format.shadow", "Shadow", "Home › Font › Text Effects", "", R"~({})~", always, shadow, true, kFormats},
        {"format.emboss", "Emboss", "Home › Font › Font", "", R"~({})~", always, emboss, true, kFormats},
        {"format.engrave", "Engrave", "Home › Font › Font", "", R"~({})~", always, engrave, true, kFormats},
        {"format.font", "Font", "Home › Font", "Mod+Shift+F", R"~({"name"?: string, "eastAsia"?: string})~", always,
         font, true, kFormats},
        {"format.size", "Font Size", "Home › Font", "Mod+Shift+P", R"~({"size": number})~", always, size, true,
         kFormats},
        {"format.growFont", "Increase Font Size", "Home › Font", "Mod+Shift+. / Mod+Shift+>", R"~({})~", always, grow,
         true, kFormats},
        {"format.shrinkFont", "Decrease Font Size", "Home › Font", "Mod+Shift+, / Mod+Shift+<", R"~({})~", always,
         shrink, true, kFormats},
        {"format.growFont1", "Grow Font 1 Point", "Home › Font", "Mod+]", R"~({})~", always, grow1, true, kFormats},
        {"format.shrinkFont1", "Shrink Font 1 Point", "Home › Font", "Mod+[", R"~({})~", always, shrink1, true,
         kFormats},
        {"format.color", "Font Color", "Home › Font", "", R"~({"color": "RRGGBB" | "auto"})~", always, color, true,
         kFormats},
        {"format.highlight", "Text Highlight Color", "Home › Font", "",
         R"~({"color": "yellow|brightGreen|turquoise|pink|blue|red|darkBlue|teal|green|violet|darkRed|darkYellow|gray50|gray25|black|none"})~",
         always, highlight, true, kFormats},
        {"format.shading", "Character Shading", "Home › Font", "", R"~({"color": "RRGGBB" | null})~", always, shading,
         true, kFormats},
        {"format.changeCase", "Change Case", "Home › Font", "Shift+F3",
         R"~({"mode"?: "sentence|lower|upper|title|toggle"})~", always, change_case, true,
         CmdFlag::block_format | CmdFlag::block_rows},
        {"format.clear", "Clear All Formatting", "Home › Font", "", R"~({})~", always, clear, true,
         kFormats | CmdFlag::block_rows},
        {"format.resetChar", "Reset Character Formatting", "Home › Font", "Ctrl+Space", R"~({})~", always, reset_char,
         true, kFormats | CmdFlag::block_rows},
        {"format.spacing", "Character Spacing", "Home › Font › Font › Advanced", "", R"~({"points": number})~", always,
         spacing, true, kFormats},
        {"format.scale", "Character Scale", "Home › Font › Font › Advanced", "", R"~({"percent": number})~", always,
         scale, true, kFormats},
        {"format.position", "Character Position", "Home › Font › Font › Advanced", "", R"~({"points": number})~",
         always, position, true, kFormats},
        {"format.charStyle", "Apply Character Style", "Home › Styles", "", R"~({"style": string})~", always, char_style,
         true, kFormats, style_argument},
        {"format.set", "Set Character Formatting", "Home › Font › Font", "", R"~({"props": CharProps})~", always, set,
         true, kFormats},
        {"format.fontDialog", "Font Dialog", "Home › Font", "Mod+D", R"~({})~", always, font_dialog, false,
         CmdFlag::block_format},
        {"format.enclose", "Enclose Characters", "Home › Font", "",
         R"~({"shape": "circle|square|triangle|diamond" | null, "style"?: "shrink|enlarge", "text"?: string})~", always,
         enclose, true, kFormats},
        {"format.state", "Formatting at Selection", "Home › Font", "", R"~({})~", always, state_cmd, false,
         CmdFlag::block_format},
    };
}

}  // namespace quirewell::engine::cmd::format
