// The menus of the Layout tab's Page Setup group: text direction, margins, orientation, paper
// size, columns, breaks, line numbers and hyphenation, ticked from the caret's section.
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/props/section_props.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/session.hpp"
#include "geom/units.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/options.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/widgets/measure.hpp"

namespace quirewell::interface::ribbon {

using engine::Json;

namespace {

// Draws the Page Setup menus from the state of the current frame and hands every pick on as a
// command. Most fillers with ticks read the section at the caret first and compare it with the
// value each item would send; text direction and hyphenation get their state from the caller
// instead. The choice tables pair an English label, which is the translation key, with the word
// the command receives. Nothing is stored or changed here, so a tick moves when a later frame
// reads the changed document. Entries that need more input run "ui.dialog" with the dialog's name.
struct Choice {
    const char* label;
    const char* value;
};

// Each value does two jobs: it is compared with the key `margins_preset_at` finds and is sent as
// "preset". A changed word must therefore fit both, or the item loses its tick or its command
// argument.
constexpr Choice kMargins[] = {
    {"Normal  1\" all", "normal"}, {"Narrow  0.5\" all", "narrow"},       {"Moderate", "moderate"}, {"Wide", "wide"},
    {"Mirrored", "mirrored"},      {"Office 2003 Default", "office2003"},
};
constexpr Choice kBreaks[] = {{"Page", "page"}, {"Column", "column"}, {"Text Wrapping", "textWrapping"}};
constexpr Choice kSectionBreaks[] = {
    {"Next Page", "nextPage"}, {"Continuous", "continuous"}, {"Even Page", "evenPage"}, {"Odd Page", "oddPage"}};
constexpr Choice kLineNumbers[] = {{"None", "none"},
                                   {"Continuous", "continuous"},
                                   {"Restart Each Page", "restartPage"},
                                   {"Restart Each Section", "restartSection"}};

// An empty key matches nothing, so a section that fits no preset leaves its items unticked.
bool is(std::optional<std::string_view> key, std::string_view want) { return key && *key == want; }

}  // namespace

// The enum names differ from the words sent: `horizontal` goes with "lrTb", `down` with "tbRl" and
// `up` with "btLr". Each tick and its argument must stay paired this way.
void text_direction_items(ribbon::RibbonContext& ctx, doc::props::TextDirection now) {
    using doc::props::TextDirection;
    mi_check(ctx, "Horizontal", now == TextDirection::horizontal, "layout.textDirection", Json{{"value", "lrTb"}});
    mi_check(ctx, "Rotate all text 90\u00B0", now == TextDirection::down, "layout.textDirection",
             Json{{"value", "tbRl"}});
    mi_check(ctx, "Rotate all text 270\u00B0", now == TextDirection::up, "layout.textDirection",
             Json{{"value", "btLr"}});
}

void margins_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    const auto preset = engine::cmd::page::margins_preset_at(ctx.session);
    // Mirroring is a setting of the whole document, while the preset is read from the session on
    // its own.
    const bool mirrored = ctx.session.doc.settings.mirrorMargins;
    for (const Choice& c : kMargins) {
        // Mirrored can be ticked beside another row: with the preset "normal" and mirroring on,
        // both are. The `string_view` makes this a comparison of text; two `const char*` would
        // compare addresses.
        const bool on = is(preset, c.value) || (mirrored && std::string_view(c.value) == "mirrored");
        mi_check(ctx, c.label, on, "layout.margins", Json{{"preset", c.value}});
    }
    // `mi_text` shows its label as given, so it is translated here, whereas `mi_check` above takes
    // the English one.
    mi_text(ctx, i18n::t("Custom Margins\u2026"), "ui.dialog", Json{{"name", "pageSetup"}});
}

void orientation_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // Both ticks come from one flag, so exactly one of the two items is ticked.
    const bool landscape = engine::cmd::page::sect(ctx.session).landscape;
    mi_check(ctx, "Portrait", !landscape, "layout.orientation", Json{{"value", "portrait"}});
    mi_check(ctx, "Landscape", landscape, "layout.orientation", Json{{"value", "landscape"}});
}

std::string paper_label(std::string_view name, float w, float h) {
    const geom::Unit unit = options::UNIT;
    // The prefix includes its space: "Envelope " followed by a size is looked up for translation,
    // while a name without that prefix is shown unchanged.
    const std::string shown = name.starts_with("Envelope ") ? i18n::t(name) : std::string(name);
    // The pattern is translated before it is filled, so a language can reorder the three
    // placeholders. Its exact text, spaces included, is the lookup key.
    return i18n::fmt(i18n::t("{paper}   {width} \u00D7 {height}"), {{"paper", shown},
                                                                    {"width", unit.format_with(options::DECIMAL, w)},
                                                                    {"height", unit.format_with(options::DECIMAL, h)}});
}

void size_menu(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    const auto section = engine::cmd::page::sect(ctx.session);
    // The section's size is turned back into a paper name; when no name is found, no row is
    // ticked.
    const auto current = geom::paper_name(section.pageW, section.pageH);
    for (const geom::StandardPaper& paper : geom::standard_papers()) {
        // The label depends on language and unit, so the tick and the command both use the plain
        // `paper.name`.
        const std::string label = paper_label(paper.name, paper.w, paper.h);
        // The label is already translated: the check item's lookup finds nothing and keeps it.
        mi_check(ctx, label, current && *current == paper.name, "layout.size", Json{{"name", paper.name}});
    }
    menus::separator(ctx);
    mi_text(ctx, i18n::t("More Paper Sizes\u2026"), "ui.dialog", Json{{"name", "pageSetup"}});
}

void columns_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    const auto preset = engine::cmd::page::columns_preset_at(ctx.session);
    // The first three items are recognised by word but sent as a number: "two" ticks Two, which
    // sends a count of 2. Left and Right use the same word for both.
    mi_check(ctx, "One", is(preset, "one"), "layout.columns", Json{{"count", 1}});
    mi_check(ctx, "Two", is(preset, "two"), "layout.columns", Json{{"count", 2}});
    mi_check(ctx, "Three", is(preset, "three"), "layout.columns", Json{{"count", 3}});
    mi_check(ctx, "Left", is(preset, "left"), "layout.columns", Json{{"preset", "left"}});
    mi_check(ctx, "Right", is(preset, "right"), "layout.columns", Json{{"preset", "right"}});
    menus::separator(ctx);
    mi_text(ctx, i18n::t("More Columns\u2026"), "ui.dialog", Json{{"name", "columns"}});
}

void breaks_items(ribbon::RibbonContext& ctx) {
    menus::heading(ctx, "Page Breaks");
    for (const Choice& c : kBreaks) mi_text(ctx, i18n::t(c.label), "layout.break", Json{{"kind", c.value}});
    menus::heading(ctx, "Section Breaks");
    // Both lists run the same command and differ only in "kind", so a value must be unique across
    // the two tables.
    for (const Choice& c : kSectionBreaks) mi_text(ctx, i18n::t(c.label), "layout.break", Json{{"kind", c.value}});
}

void line_numbers_items(ribbon::RibbonContext& ctx) {
    for (const Choice& c : kLineNumbers) mi_text(ctx, i18n::t(c.label), "layout.lineNumbers", Json{{"value", c.value}});
    menus::separator(ctx);
    mi_text(ctx, i18n::t("Line Numbering Options\u2026"), "ui.dialog", Json{{"name", "lineNumbers"}});
}

void hyphenation_items(ribbon::RibbonContext& ctx, bool automatic) {
    // The mark belongs to the label, which is translated whole.
    mi_text(ctx, i18n::t(automatic ? "\u2713 Automatic" : "Automatic"), "layout.hyphenation", Json{{"value", true}});
    // The condition is the reverse of the one above, so one of the two labels carries the mark.
    // Marked and plain forms are separate translation keys; a new wording has to change in both.
    mi_text(ctx, i18n::t(automatic ? "None" : "\u2713 None"), "layout.hyphenation", Json{{"value", false}});
    mi_text(ctx, i18n::t("Manual\u2026"), "ui.dialog", Json{{"name", "manualHyphenation"}});
    menus::separator(ctx);
    mi_text(ctx, i18n::t("Hyphenation Options\u2026"), "ui.dialog", Json{{"name", "hyphenation"}});
}

}  // namespace quirewell::interface::ribbon
