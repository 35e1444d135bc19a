// The menus of the Home tab: Paste, Change Case, Underline, Text Effects and Typography,
// Bullets, Numbering, Multilevel List, Line and Paragraph Spacing, Shading, Borders, Find and
// Select. None carries a tick: the group's buttons show the formatting in force.
#include <charconv>
#include <string>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/canvas/mini_toolbar.hpp"
#include "interface/canvas/mini_toolbar_internal.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/effects.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/colors_internal.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::ribbon {

using engine::Json;

// The labels of the line-spacing items, which their tests reach as well (declared again in them).
namespace detail {
// Each value in its shortest decimal form.
std::vector<std::string> line_spacing_labels();
}  // namespace detail
using detail::line_spacing_labels;

namespace {

// One menu item of a command that takes a single named setting: the label is translated, the value
// is sent as it stands.
struct HomeChoice {
    const char* label;
    const char* value;
};

// Draws one item per entry, all running the same command and differing in one argument. With the
// member "mode", the entry "UPPERCASE" runs format.changeCase with {"mode": "upper"}. The values
// are the command's vocabulary, so they must not be translated or reworded along with the labels.
void choices(ribbon::RibbonContext& ctx, std::string_view id, const char* member,
             std::initializer_list<HomeChoice> list) {
    for (const HomeChoice& c : list) mi_text(ctx, i18n::t(c.label), id, Json{{member, c.value}});
}

// The one source for both the labels and the values sent. Add or reorder spacings here and the
// menu follows.
constexpr double kLineSpacings[] = {1.0, 1.15, 1.5, 2.0, 2.5, 3.0};

// The arrowhead bullet is not drawn from a font but painted over its blank cell in the text
// colour, as two filled triangles about the cell's centre.
void paint_arrowhead(const ImVec2& min, const ImVec2& max) {
    // For a cell from (0, 0) to (32, 32) the centre is (16, 16). The upper triangle is (12, 11),
    // (21, 16), (14.5, 16) and the lower one mirrors it down to (12, 21). They meet along the
    // middle line, with the tip at the right and a notch at the left.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImU32 ink = theme::Tokens::get().text.packed();
    const float cx = (min.x + max.x) / 2, cy = (min.y + max.y) / 2;
    dl->AddTriangleFilled(ImVec2(cx - 4, cy - 5), ImVec2(cx + 5, cy), ImVec2(cx - 1.5f, cy), ink);
    dl->AddTriangleFilled(ImVec2(cx - 1.5f, cy), ImVec2(cx + 5, cy), ImVec2(cx - 4, cy + 5), ink);
}

}  // namespace

std::vector<std::string> detail::line_spacing_labels() {
    std::vector<std::string> out;
    for (double v : kLineSpacings) {
        char text[32];
        // Without a precision, to_chars writes the fewest digits that read back as the same
        // number, whatever the locale: 1.0 gives "1" and 1.15 gives "1.15". It adds no terminating
        // zero, hence the string built from the start and end pointers.
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        out.emplace_back(text, end);
    }
    return out;
}

// The items hold no logic of their own. mi_text looks up the shortcut, greys the item when the
// command is unknown or refused, and on a click runs it and closes the popup. The labels have to
// be translated before they are passed in.
void paste_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("Paste"), "edit.paste", Json::object());
    mi_text(ctx, i18n::t("Keep Text Only"), "edit.pasteText", Json::object());
    mi_text(ctx, i18n::t("Merge Formatting"), "edit.pasteMerge", Json::object());
    mi_text(ctx, i18n::t("Paste Special\u2026"), "edit.pasteSpecial", Json::object());
}

void change_case_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    choices(ctx, "format.changeCase", "mode",
            {{"Sentence case.", "sentence"},
             {"lowercase", "lower"},
             {"UPPERCASE", "upper"},
             {"Capitalize Each Dore", "title"},
             {"tOGGLE cASE", "toggle"}});
}

void underline_items(ribbon::RibbonContext& ctx) {
    menus::min_width(180);
    choices(ctx, "format.underline", "style",
            {{"Single", "single"},
             {"Double", "double"},
             {"Thick", "thick"},
             {"Dotted", "dotted"},
             {"Dashed", "dash"},
             {"Dot-dash", "dotDash"},
             {"Wave", "wave"},
             {"Words only", "words"}});
}

void text_effects_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // A copy, so the galleries below keep the same colours through this pass even if a choice made
    // in one of them changes the document's settings.
    const std::vector<doc::props::Rgb> theme_colors = ctx.session.doc.settings.themeColors;
    wordart_menus::style_gallery(ctx, "format.textEffects");
    menus::separator(ctx);
    menus::submenu(ctx, "Text Fill", [&] { wordart_menus::fill_menu(ctx, theme_colors); });
    // Read before the sub-menu because its body needs the value. The bodies capture by reference,
    // which holds since submenu calls them before it returns, and then only while the sub-menu is
    // open.
    const auto outline = wordart_menus::current_outline(ctx);
    menus::submenu(ctx, "Text Outline", [&] { wordart_menus::outline_menu(ctx, theme_colors, outline); });
    wordart_menus::effects_menu(ctx, theme_colors, false);
    menus::separator(ctx);
    mi_text(ctx, i18n::t("Outline"), "format.outline", Json::object());
    mi_text(ctx, i18n::t("Shadow"), "format.shadow", Json::object());
    mi_text(ctx, i18n::t("Small Caps"), "format.smallCaps", Json::object());
    mi_text(ctx, i18n::t("All Caps"), "format.allCaps", Json::object());
    mi_text(ctx, i18n::t("Double Strikethrough"), "format.doubleStrikethrough", Json::object());
}

void highlight_items(ribbon::RibbonContext& ctx) {
    menus::min_width(180);
    // The swatches are named by their bare index, "0" to "15", so this scope keeps those names
    // apart from other items of the popup.
    ImGui::PushID("hl");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3, 3));
    for (int i = 0; i < 16; ++i) {
        const mini_toolbar::Highlight& h = mini_toolbar::kHighlights[i];
        const Json args{{"color", h.value}};
        const menus::Area a = menus::area(std::to_string(i).c_str(), 18, 18);
        if (a11y::noting()) a11y::note_item({.role = a11y::Role::button, .name = h.label});
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // The colour is packed as 0xRRGGBB: the shift by 16 takes red, the one by 8 green, and the
        // low byte is blue. 0xFFFF00 becomes 255, 255, 0, drawn opaque.
        dl->AddRectFilled(a.min, a.max, IM_COL32(h.rgb >> 16, (h.rgb >> 8) & 0xFF, h.rgb & 0xFF, 255), 2);
        // The swatches go by their English names.
        if (a.hovered) widgets::tooltip("%.*s", static_cast<int>(h.label.size()), h.label.data());
        menus::note(ctx, "cell", h.label, "format.highlight", args, false, true);
        if (a.clicked) {
            // Remembered before the command runs and whatever its outcome, so the button's main
            // part has this colour next time.
            ctx.canvas.last_highlight = std::string(h.value);
            mi_choose(ctx, "format.highlight", args);
        }
        // Five swatches to a row: the line breaks after indexes 4, 9 and 14. Index 15 stands alone
        // in the fourth row, and its own test keeps the "No Color" item from being drawn beside
        // it.
        if (i % 5 != 4 && i != 15) ImGui::SameLine();
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
    // Choosing no colour leaves the remembered one for the button's main part.
    mi_text(ctx, i18n::t("No Color"), "format.highlight", Json{{"color", "none"}});
}

void font_color_items(ribbon::RibbonContext& ctx) {
    menus::min_width(180);
    mi_text(ctx, i18n::t("Automatic"), "format.color", Json{{"color", "auto"}});
    // The palette is drawn only when a target exists for the command; otherwise the menu ends with
    // "Automatic".
    if (auto target = colors::target_for("format.color"))
        colors::menu(ctx, ctx.session.doc.settings.themeColors, *target);
}

void bullets_items(ribbon::RibbonContext& ctx) {
    menus::min_width(180);
    menus::heading(ctx, "Bullet Library");
    static constexpr const char* kBullets[] = {"\u2022", "\u25CB", "\u25AA", "\u25C6", "\u27A2", "\u2713", "\u2013"};
    // Taken once, before the first cell, as a fixed screen position. The width still available is
    // measured from the cursor, so it shrinks as the row fills.
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    for (std::size_t i = 0; i < std::size(kBullets); ++i) {
        const std::string ch = kBullets[i];
        const bool painted = ch == "\u27A2";
        if (i > 0) {
            ImGui::SameLine();
            // The cursor is first moved beside the last cell, and the move is taken back if 32
            // more points would pass the edge. In a region 200 wide with gaps of 8, cells start at
            // 0, 40, 80, 120 and 160; the sixth would end at 232 and goes to the next row.
            if (ImGui::GetCursorScreenPos().x + 32 > right) ImGui::NewLine();
        }
        // The character itself is sent as the kind, for the painted bullet too, whose cell has no
        // text. This argument also keeps the cells' toolkit names distinct.
        const Json args{{"kind", ch}};
        const bool clicked =
            menus::cell(ctx, painted ? std::string() : ch, 32, 32, 16, std::string(), "para.bullets", args);
        if (painted) {
            // The cell's button must still be the toolkit's last item here, as its rectangle is
            // where the arrowhead goes.
            paint_arrowhead(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            // The cell noted itself with an empty label because it was given no text. The entry it
            // has just added is the last one, so this has to come before anything else is noted.
            if (ctx.menu_seen.is_object()) ctx.menu_seen["items"].back()["label"] = ch;
        }
        if (clicked) mi_choose(ctx, "para.bullets", args);
    }
    mi_text(ctx, i18n::t("None"), "para.bullets", Json{{"off", true}});
}

// "outline" stands for I. II. III. here, while the multilevel menu sends the same word to another
// command for I. A. 1. a. "None" uses the same command as the kinds, with "off" in place of
// "kind".
void numbering_items(ribbon::RibbonContext& ctx) {
    menus::min_width(180);
    choices(ctx, "para.numbering", "kind",
            {{"1. 2. 3.", "numbered"},
             {"1) 2) 3)", "numberedParen"},
             {"I. II. III.", "outline"},
             {"A. B. C.", "upperLetter"},
             {"a) b) c)", "lowerLetter"},
             {"i. ii. iii.", "lowerRoman"}});
    menus::separator(ctx);
    mi_text(ctx, i18n::t("Restart at 1"), "para.restartNumbering", Json::object());
    mi_text(ctx, i18n::t("None"), "para.numbering", Json{{"off", true}});
}

// The levels are shown from 1 but sent from 0: "Change to Level 1" sends {"level": 0} and "Change
// to Level 5" sends {"level": 4}.
void multilevel_items(ribbon::RibbonContext& ctx) {
    menus::min_width(180);
    choices(ctx, "para.multilevel", "kind", {{"1. 1.1. 1.1.1.", "legal"}, {"I. A. 1. a.", "outline"}});
    menus::separator(ctx);
    mi_text(ctx, i18n::t("Define New Multilevel List\u2026"), "list.define", Json::object());
    menus::separator(ctx);
    // Each level's label is one text of the catalogue, number included.
    for (int n = 1; n <= 5; ++n)
        mi_text(ctx, i18n::t("Change to Level " + std::to_string(n)), "para.listLevel", Json{{"level", n - 1}});
}

void line_spacing_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // Built from kLineSpacings in its order, so one index serves both: labels[2] is "1.5" and goes
    // with the value 1.5. The number text also passes through the catalogue.
    const std::vector<std::string> labels = line_spacing_labels();
    for (std::size_t i = 0; i < labels.size(); ++i)
        mi_text(ctx, i18n::t(labels[i]), "para.lineSpacing", Json{{"value", kLineSpacings[i]}});
    menus::separator(ctx);
    mi_text(ctx, i18n::t("Add Space Before Paragraph"), "para.addSpaceBefore", Json::object());
    mi_text(ctx, i18n::t("Remove Space After Paragraph"), "para.removeSpaceAfter", Json::object());
    mi_text(ctx, i18n::t("Line Spacing Options\u2026"), "para.dialog", Json::object());
}

void shading_items(ribbon::RibbonContext& ctx) {
    menus::min_width(180);
    // Clearing is spelled differently by each colour command: shading takes a null colour,
    // highlighting the word "none", and the font colour "auto" for its automatic state.
    mi_text(ctx, i18n::t("No Color"), "para.shading", Json{{"color", nullptr}});
    colors::Target target = colors::Target::cmd("para.shading");
    // Has to be set before the palette is drawn, as the target is handed over in the next call.
    target.remember = 2;
    colors::menu(ctx, ctx.session.doc.settings.themeColors, target);
}

void borders_items(ribbon::RibbonContext& ctx) {
    menus::min_width(180);
    choices(ctx, "para.borders", "kind",
            {{"Bottom Border", "bottom"},
             {"Top Border", "top"},
             {"Left Border", "left"},
             {"Right Border", "right"},
             {"No Border", "none"},
             {"All Borders", "all"},
             {"Outside Borders", "outside"},
             {"Inside Borders", "inside"}});
    menus::separator(ctx);
    mi_text(ctx, i18n::t("Horizontal Line"), "insert.horizontalLine", Json::object());
    // The same command as the choices above, told apart from them by carrying no "kind".
    mi_text(ctx, i18n::t("Borders and Shading\u2026"), "para.borders", Json::object());
}

void find_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("Find"), "edit.find", Json::object());
    mi_text(ctx, i18n::t("Advanced Find\u2026"), "edit.advancedFind", Json::object());
    // Since the command's id starts with "ui.", mi_choose does not send the keyboard back to the
    // canvas, which would take it from the dialog.
    mi_text(ctx, i18n::t("Go To\u2026"), "ui.dialog", Json{{"name", "goto"}});
}

void select_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("Select All"), "select.all", Json::object());
    mi_text(ctx, i18n::t("Select Paragraph"), "select.paragraph", Json::object());
    mi_text(ctx, i18n::t("Select Sentence"), "select.sentence", Json::object());
}

}  // namespace quirewell::interface::ribbon
