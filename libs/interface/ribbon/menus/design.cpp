// The menus of the Design tab: the built-in themes and their colours and fonts, paragraph
// spacing, the style sets, watermarks and the page colour.
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/widgets/colors.hpp"

namespace quirewell::interface::ribbon {

using engine::Json;

namespace {

// One row serves three menus: `name` is both the key of the translated label and the argument
// sent, while `heading` and `body` are read only by the fonts menu, which sends them instead of
// the name.
struct BuiltinTheme {
    const char* name;
    const char* heading;
    const char* body;
};
constexpr BuiltinTheme kThemes[] = {
    {"Tolvane", "Aptos Display", "Aptos"},           {"Studio", "Georgia", "Georgia"},
    {"Gallery", "Helvetica Neue", "Helvetica Neue"}, {"Atelier", "Palatino", "Palatino"},
    {"Darkroom", "Futura", "Avenir Next"},           {"Sketchbook", "Gill Sans", "Gill Sans"},
};
constexpr const char* kWatermarks[] = {"DRAFT", "CONFIDENTIAL", "DO NOT COPY", "SAMPLE", "ASAP", "URGENT"};
// `label` goes to the translator and `value` to the command, so a label can be reworded without
// changing what is sent: "No Paragraph Space" sends "none".
struct Spacing {
    const char* label;
    const char* value;
};
constexpr Spacing kSpacings[] = {
    {"Default", "default"}, {"No Paragraph Space", "none"}, {"Compact", "compact"}, {"Tight", "tight"},
    {"Open", "open"},       {"Relaxed", "relaxed"},         {"Double", "double"}};

}  // namespace

void themes_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // The argument is the untranslated name, so the command gets "Studio" whatever language the
    // menu shows.
    for (const BuiltinTheme& t : kThemes) mi_text(ctx, i18n::t(t.name), "design.theme", Json{{"name", t.name}});
}

void theme_colors_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    for (const BuiltinTheme& t : kThemes) mi_text(ctx, i18n::t(t.name), "design.themeColors", Json{{"name", t.name}});
}

void theme_fonts_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // Only the theme's name is translated; the font names follow as they are, so the Darkroom row
    // ends in ": Futura / Avenir Next" and sends those two fonts.
    for (const BuiltinTheme& t : kThemes)
        mi_text(ctx, i18n::t(t.name) + ": " + t.heading + " / " + t.body, "design.themeFonts",
                Json{{"heading", t.heading}, {"body", t.body}});
}

void paragraph_spacing_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    for (const Spacing& s : kSpacings)
        mi_text(ctx, i18n::t(s.label), "design.paragraphSpacing", Json{{"value", s.value}});
}

void watermark_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // The table's own text is sent, not its translation, so a translated menu still sends "DRAFT".
    for (const char* text : kWatermarks) mi_text(ctx, i18n::t(text), "design.watermark", Json{{"text", text}});
    menus::separator(ctx);
    // This row asks for a dialog by name and carries no watermark text; the removal below goes
    // back to the watermark command, with a flag in place of text.
    mi_text(ctx, i18n::t("Custom Watermark\u2026"), "ui.dialog", Json{{"name", "watermark"}});
    mi_text(ctx, i18n::t("Remove Watermark"), "design.watermark", Json{{"remove", true}});
}

void page_color_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // No colour is sent as an explicit null under the same key a colour would use.
    mi_text(ctx, i18n::t("No Color"), "design.pageColor", Json{{"color", nullptr}});
    colors::menu(ctx, ctx.session.doc.settings.themeColors, colors::Target::cmd("design.pageColor"));
}

}  // namespace quirewell::interface::ribbon
