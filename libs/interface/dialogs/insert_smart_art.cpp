/*
 * Draws a picker for diagram layouts: categories on the left, a grid of tiles in the middle, and a
 * larger sketch with its description on the right. SmartArtForm holds the choice; shown() filters
 * the layout table by category, and picker_ui writes clicks back into the form. Tiles and the
 * large pane share preview(), which scales one set of relative coordinates to the rectangle it is
 * given. OK or a double click runs `insert.smartArt` with the layout's id, and picker_ui returns
 * true when the dialog should close.
 */
#include "interface/dialogs/insert_smart_art.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/dialogs/insert_smart_art_internal.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_smart_art {

// Steps their tests reach as well (declared again in them).
namespace detail {
// A tile's label: one line when it fits `width` or has no space, else two lines split at the
// space that makes the wider line narrowest (the first of equals).
std::vector<std::string> label_lines(std::string_view label, float width,
                                     const std::function<float(std::string_view)>& measure);
// The colour of a sketch's slot 0 to 4 under the scheme: the accent's palette entry (3 + n for
// Accent n; 4 + slot for Colorful), RGB 156082 when the palette has none.
doc::props::Rgb slot_color(SmartArtColors scheme, const std::vector<doc::props::Rgb>& palette, int slot);
}  // namespace detail
using detail::label_lines;
using detail::slot_color;

using Json = nlohmann::json;

// Table order is gallery order. The id goes into the command and the item marks, so it has to stay
// stable, while title and description are English texts translated at drawing. The category must
// be spelled as in kCategories.
const std::array<LayoutText, 8> kLayouts{{
    {SmartArtLayout::basicList, "basicList", "Basic List", "List", "Shows items of equal weight as blocks in rows."},
    {SmartArtLayout::process, "process", "Basic Process", "Process",
     "Shows steps in order, left to right, with arrows between them."},
    {SmartArtLayout::cycle, "cycle", "Basic Cycle", "Cycle", "Shows steps that repeat, around a circle."},
    {SmartArtLayout::hierarchy, "hierarchy", "Hierarchy", "Hierarchy",
     "Shows a tree: each item below the item it belongs to."},
    {SmartArtLayout::pyramid, "pyramid", "Basic Pyramid", "Pyramid",
     "Shows parts that build on each other, largest at the bottom."},
    {SmartArtLayout::radial, "radial", "Basic Radial", "Relationship",
     "Shows items around a central idea: the first item is the centre."},
    {SmartArtLayout::matrix, "matrix", "Basic Matrix", "Matrix", "Shows parts of a whole as quadrants."},
    {SmartArtLayout::venn, "venn", "Basic Venn", "Relationship", "Shows overlapping ideas as overlapping circles."},
}};
// Stored and compared in English, translated for display. shown() tests for "All" literally.
const std::array<const char*, 8> kCategories{"All",       "List",         "Process", "Cycle",
                                             "Hierarchy", "Relationship", "Matrix",  "Pyramid"};

// A layout outside the table gives the first entry, so callers can use the reference without a
// check. It points into the static table and stays valid.
const LayoutText& layout_text(SmartArtLayout layout) {
    for (const LayoutText& l : kLayouts)
        if (l.layout == layout) return l;
    return kLayouts.front();
}

// A category that matches no entry gives an empty list, which picker_ui checks before it takes the
// front.
std::vector<SmartArtLayout> SmartArtForm::shown() const {
    std::vector<SmartArtLayout> out;
    for (const LayoutText& l : kLayouts)
        if (category == "All" || category == l.category) out.push_back(l.layout);
    return out;
}

Json smart_art_json(const SmartArtForm& f) {
    return Json{{"category", f.category}, {"layout", std::string(layout_text(f.layout).id)}};
}

namespace {

// A width's place in the IEEE total order of floats: -NaN, -inf, ..., -0, +0, ..., +inf, +NaN.
std::int32_t total_order_key(float f) {
    const auto bits = std::bit_cast<std::int32_t>(f);
    // Read as integers, negative floats sort backwards, since a larger magnitude has larger bits.
    // Flipping all but the sign bit turns them round: -2.0 then comes below -1.0, as it should.
    return bits < 0 ? bits ^ std::numeric_limits<std::int32_t>::max() : bits;
}

}  // namespace

std::vector<std::string> detail::label_lines(std::string_view label, float width,
                                             const std::function<float(std::string_view)>& measure) {
    // A label without a space is returned whole even when it is too wide; words are not broken.
    if (measure(label) <= width || label.find(' ') == std::string_view::npos) return {std::string(label)};
    std::size_t best = std::string_view::npos;
    float best_width = 0;
    // Tries each space in turn. At 10 units a letter or space, "One Two Three" gives 90 for the
    // first split and 70 for the second, so the lines become "One Two" and "Three".
    for (std::size_t sp = label.find(' '); sp != std::string_view::npos; sp = label.find(' ', sp + 1)) {
        const float wider = std::max(measure(label.substr(0, sp)), measure(label.substr(sp + 1)));
        // The npos test accepts the first candidate whatever its width, so the starting 0 is not
        // compared. The strict comparison keeps the earlier split on a tie, and the integer keys
        // give an order even for NaN.
        if (best == std::string_view::npos || total_order_key(wider) < total_order_key(best_width)) {
            best = sp;
            best_width = wider;
        }
    }
    // `best` is set here, because the early return has dealt with labels that have no space. The
    // space itself belongs to neither line.
    return {std::string(label.substr(0, best)), std::string(label.substr(best + 1))};
}

doc::props::Rgb detail::slot_color(SmartArtColors scheme, const std::vector<doc::props::Rgb>& palette, int slot) {
    // Accent schemes are numbered from 0, so Accent 2 reads entry 5 for each slot, while Colorful
    // reads entries 4 to 8 for slots 0 to 4. With a palette of six, Colorful slot 2 asks for entry
    // 6 and gets the fallback colour.
    const std::size_t at =
        scheme == SmartArtColors::colorful ? 4 + static_cast<std::size_t>(slot) : 4 + static_cast<std::size_t>(scheme);
    return at < palette.size() ? palette[at] : doc::props::Rgb{0x15, 0x60, 0x82};
}

std::string colors_label(SmartArtColors scheme) {
    // Tested first because the line below turns the scheme's number into an accent number, which
    // has no meaning for Colorful.
    if (scheme == SmartArtColors::colorful) return i18n::t("Colorful");
    return i18n::fmt(i18n::t("Accent {n}"), {{"n", std::to_string(static_cast<int>(scheme) + 1)}});
}

namespace {

ImU32 packed(doc::props::Rgb c, int alpha = 255) { return IM_COL32(c.r, c.g, c.b, alpha); }
// Each channel times `k`, rounded, with the alpha given.
ImU32 scaled(doc::props::Rgb c, float k, int alpha) {
    // Adding a half before floor rounds to nearest: 21 times 0.6 is 12.6 and gives 13. The factor
    // should lie between 0 and 1 so that the result fits a channel.
    auto ch = [&](std::uint8_t v) { return static_cast<int>(std::floor(k * static_cast<float>(v) + 0.5f)); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), alpha);
}

}  // namespace

// The shapes are given in units of R from the centre, with y growing downwards, and stay within
// 0.5 either way, so they fit the square inside the margin at any size. Later shapes cover earlier
// ones, so the order of the draw calls matters.
void preview(ImDrawList* dl, float left, float top, float right, float bottom, SmartArtLayout layout,
             SmartArtColors scheme, const std::vector<doc::props::Rgb>& palette, uint32_t line) {
    // A rectangle with its edges reversed counts as empty instead of giving negative sizes.
    const float w = std::max(0.0f, right - left), h = std::max(0.0f, bottom - top);
    const float margin = 0.08f * std::min(w, h);
    // Comes to 0.84 of the shorter side: a 68 by 62 tile sketch has R of about 52, and the longer
    // side just gets more empty space.
    const float R = std::min(w - 2 * margin, h - 2 * margin);
    const ImVec2 C(left + w / 2, top + h / 2);
    auto at = [&](float a, float b) { return ImVec2(C.x + a * R, C.y + b * R); };
    auto slot = [&](int k) { return slot_color(scheme, palette, k); };
    // Takes both x values and then both y values, not two corners. The rounding is in pixels and
    // does not scale with R.
    auto box = [&](float x0, float x1, float y0, float y1, int k, float rounding) {
        dl->AddRectFilled(at(x0, y0), at(x1, y1), packed(slot(k)), rounding);
    };
    auto stroke = [&](float a0, float b0, float a1, float b1) { dl->AddLine(at(a0, b0), at(a1, b1), line, 1.0f); };
    // Because y grows downwards, angles run clockwise and -90 points to the top.
    auto polar = [&](float radius, float degrees) {
        const float rad = degrees * std::numbers::pi_v<float> / 180.0f;
        return std::pair<float, float>(radius * std::cos(rad), radius * std::sin(rad));
    };
    switch (layout) {
    case SmartArtLayout::basicList:
        // Three blocks above two. The second row starts 0.175 further right, half the 0.35 step
        // between blocks, which centres it.
        box(-0.5f, -0.2f, -0.32f, -0.05f, 0, 0);
        box(-0.15f, 0.15f, -0.32f, -0.05f, 1, 0);
        box(0.2f, 0.5f, -0.32f, -0.05f, 2, 0);
        box(-0.325f, -0.025f, 0.05f, 0.32f, 3, 0);
        box(0.025f, 0.325f, 0.05f, 0.32f, 4, 0);
        break;
    case SmartArtLayout::process:
        for (int i = 0; i < 3; ++i) {
            // Boxes are 0.26 wide at a step of 0.37, so the three reach exactly from -0.5 to 0.5.
            // The arrow lies in the gap after its box, and the last box has none.
            const float x = 0.37f * static_cast<float>(i);
            box(x - 0.5f, x - 0.24f, -0.14f, 0.14f, i, 3);
            if (i < 2)
                dl->AddTriangleFilled(at(x - 0.215f, -0.05f), at(x - 0.155f, 0), at(x - 0.215f, 0.05f),
                                      scaled(slot(i), 0.6f, 153));
        }
        break;
    case SmartArtLayout::cycle: {
        // The ring is drawn first so that the discs, 72 degrees apart, cover it where they sit.
        dl->AddCircle(C, 0.34f * R, line, 48, 1.0f);
        const float angles[5] = {-90, -18, 54, 126, 198};
        for (int k = 0; k < 5; ++k) {
            const auto [a, b] = polar(0.34f, angles[k]);
            dl->AddCircleFilled(at(a, b), 0.12f * R, packed(slot(k)), 24);
        }
        break;
    }
    case SmartArtLayout::hierarchy:
        // Connectors start at the parent's lower edge (-0.2), branch at -0.05 and end at the
        // children's upper edge (0.1). Moving a box means moving these ends too.
        stroke(0, -0.2f, 0, -0.05f);
        stroke(-0.33f, -0.05f, 0.33f, -0.05f);
        stroke(-0.33f, -0.05f, -0.33f, 0.1f);
        stroke(0, -0.05f, 0, 0.1f);
        stroke(0.33f, -0.05f, 0.33f, 0.1f);
        box(-0.17f, 0.17f, -0.42f, -0.2f, 0, 3);
        box(-0.48f, -0.18f, 0.1f, 0.32f, 1, 3);
        box(-0.15f, 0.15f, 0.1f, 0.32f, 2, 3);
        box(0.18f, 0.48f, 0.1f, 0.32f, 3, 3);
        break;
    case SmartArtLayout::pyramid: {
        // The top part is a triangle stored in a row of four, so its last point is filler that the
        // count of 3 below skips. Neighbouring parts share their edge points, which leaves the
        // sides straight.
        const ImVec2 parts[3][4] = {
            {at(0, -0.45f), at(0.16f, -0.13f), at(-0.16f, -0.13f), at(-0.16f, -0.13f)},
            {at(-0.16f, -0.13f), at(0.16f, -0.13f), at(0.305f, 0.16f), at(-0.305f, 0.16f)},
            {at(-0.305f, 0.16f), at(0.305f, 0.16f), at(0.45f, 0.45f), at(-0.45f, 0.45f)},
        };
        for (int k = 0; k < 3; ++k) {
            const int n = k == 0 ? 3 : 4;
            dl->AddConvexPolyFilled(parts[k], n, packed(slot(k)));
            dl->AddPolyline(parts[k], n, IM_COL32_WHITE, ImDrawFlags_Closed, 1.0f);
        }
        break;
    }
    case SmartArtLayout::radial: {
        const float ends[4][2] = {{0, -0.36f}, {0.36f, 0}, {0, 0.36f}, {-0.36f, 0}};
        // The spokes run from centre to centre, and the discs drawn afterwards hide their ends.
        // Slot 0 is the middle and slots 1 to 4 the items around it.
        for (const auto& e : ends) stroke(0, 0, e[0], e[1]);
        dl->AddCircleFilled(C, 0.17f * R, packed(slot(0)), 32);
        for (int k = 0; k < 4; ++k) dl->AddCircleFilled(at(ends[k][0], ends[k][1]), 0.12f * R, packed(slot(k + 1)), 24);
        break;
    }
    case SmartArtLayout::matrix:
        box(-0.47f, -0.03f, -0.47f, -0.03f, 0, 3);
        box(0.03f, 0.47f, -0.47f, -0.03f, 1, 3);
        box(-0.47f, -0.03f, 0.03f, 0.47f, 2, 3);
        box(0.03f, 0.47f, 0.03f, 0.47f, 3, 3);
        break;
    case SmartArtLayout::venn: {
        const float angles[3] = {-90, 30, 150};
        for (int k = 0; k < 3; ++k) {
            const auto [a, b] = polar(0.15f, angles[k]);
            // Half-transparent fills let the overlaps show; the solid outline keeps each circle
            // readable. The centres are about 0.26 apart with a radius of 0.3, so all three
            // overlap.
            dl->AddCircleFilled(at(a, b), 0.3f * R, scaled(slot(k), 0.5f, 128), 40);
            dl->AddCircle(at(a, b), 0.3f * R, packed(slot(k)), 40, 1.0f);
        }
        break;
    }
    }
}

namespace {

constexpr float kTile = 96, kTileLabelSize = 10.5f;

// One tile of the gallery; gives (clicked, double-clicked).
std::pair<bool, bool> layout_tile(const LayoutText& l, bool selected, const std::vector<doc::props::Rgb>& palette) {
    const theme::Tokens& t = theme::Tokens::get();
    // Read before the button, which moves the cursor on; all the drawing below is placed from this
    // corner.
    const ImVec2 o = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton(("##smart_art_" + std::string(l.id)).c_str(), ImVec2(kTile, kTile));
    const bool hovered = ImGui::IsItemHovered();
    // ImGui reports a double click wherever the mouse is, so the hover test ties it to this tile.
    const bool twice = hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    const std::string label = i18n::t(l.title);
    if (hovered) widgets::tooltip("%s", label.c_str());
    dialogs::mark_item("smartArt." + std::string(l.id));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 e(o.x + kTile, o.y + kTile);
    dl->AddRectFilled(o, e, (selected ? t.accent_soft : hovered ? t.hover : t.field).packed(), 4);
    dl->AddRect(ImVec2(o.x + 0.5f, o.y + 0.5f), ImVec2(e.x - 0.5f, e.y - 0.5f),
                (selected ? t.accent : t.border).packed(), 4, 0, 1);
    // The sketch is 68 wide with 14 on either side, which makes up the 96 of the tile, and it ends
    // 30 above the lower edge to leave room for two label lines.
    preview(dl, o.x + 14, o.y + 4, o.x + 14 + 68, o.y + 4 + 62, l.layout, SmartArtColors::accent1, palette,
            t.text_muted.packed());
    // Pushed before label_lines runs, because CalcTextSize measures in the current font; another
    // font would split the label at the wrong width.
    fonts::push(fonts::Family::proportional, kTileLabelSize);
    const std::vector<std::string> lines = label_lines(
        label, kTile - 6, [](std::string_view s) { return ImGui::CalcTextSize(s.data(), s.data() + s.size()).x; });
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Counts from the bottom: a single line is centred 11 above the tile's edge, and with two
        // lines the upper one sits at 23.5.
        const float centre_y = e.y - 11 - 12.5f * static_cast<float>(lines.size() - 1 - i);
        const ImVec2 size = ImGui::CalcTextSize(lines[i].c_str());
        dl->AddText(ImVec2(o.x + (kTile - size.x) / 2, centre_y - size.y / 2), t.text.packed(), lines[i].c_str());
    }
    fonts::pop();
    return {clicked, twice};
}

}  // namespace

bool picker_ui(dialogs::DialogContext& ctx, SmartArtForm& f) {
    const std::vector<doc::props::Rgb>& palette = ctx.session.doc.settings.themeColors;
    std::optional<SmartArtLayout> chosen;
    const float height = 3 * kTile + 2 * 8 + 8;

    // Categories.
    ImGui::BeginGroup();
    for (const char* category : kCategories) {
        if (widgets::selectable(i18n::t(category).c_str(), f.category == category, 0, ImVec2(120, 0))) {
            f.category = category;
            // A layout the category does not show gives way to the first one it shows.
            const std::vector<SmartArtLayout> shown = f.shown();
            if (!shown.empty() && std::find(shown.begin(), shown.end(), f.layout) == shown.end())
                f.layout = shown.front();
        }
        dialogs::mark_item(std::string("smartArt.category.") + category);
    }
    ImGui::Dummy(ImVec2(120, 0));
    ImGui::EndGroup();
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();

    // The gallery.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 8));
    // The width is three tiles and two gaps, 3 * 96 + 2 * 8 = 304, so it relies on the item
    // spacing of 8 pushed above. A wider tile or gap needs a new width here.
    if (ImGui::BeginChild("smart_art_layouts", ImVec2(304, height), false)) {
        const std::vector<SmartArtLayout> shown = f.shown();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (i % 3 != 0) ImGui::SameLine();
            const auto [clicked, twice] = layout_tile(layout_text(shown[i]), f.layout == shown[i], palette);
            if (clicked) f.layout = shown[i];
            // Kept apart from the click because the two come in different frames: ImGui counts a
            // double click on the press, while the button reports its click on the release.
            if (twice) chosen = shown[i];
        }
    }
    // Must run even when BeginChild returned false, so it stands outside the condition.
    ImGui::EndChild();
    dialogs::mark_item("smartArt.layouts");
    ImGui::PopStyleVar();
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();

    // The selected layout.
    ImGui::BeginGroup();
    {
        const theme::Tokens& t = theme::Tokens::get();
        const LayoutText& l = layout_text(f.layout);
        const ImVec2 o = ImGui::GetCursorScreenPos();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(o, ImVec2(o.x + 200, o.y + 150), t.field.packed(), 4);
        dl->AddRect(o, ImVec2(o.x + 200, o.y + 150), t.border.packed(), 4);
        preview(dl, o.x + 10, o.y + 10, o.x + 190, o.y + 140, l.layout, SmartArtColors::accent1, palette,
                t.text_muted.packed());
        ImGui::Dummy(ImVec2(200, 150));
        dialogs::mark_item("smartArt.preview");
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 6 - ImGui::GetStyle().ItemSpacing.y);  // 6 points below it
        fonts::push(fonts::Family::semibold, 13);
        ImGui::TextUnformatted(i18n::t(l.title).c_str());
        fonts::pop();
        dialogs::mark_item("smartArt.name");
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 200);
        ImGui::TextWrapped("%s", i18n::t(l.description).c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::EndGroup();

    const auto [ok, cancel] = dialogs_insert::buttons(ctx, "OK", "Cancel", true);
    std::optional<SmartArtLayout> apply = chosen;
    // A double click takes precedence over OK; OK inserts the selected layout.
    if (ok && !apply) apply = f.layout;
    // With nothing to insert, only Cancel closes the dialog.
    if (!apply) return cancel;
    // A failure keeps the dialog open, whatever else fired in the frame; the status line tells why.
    return ctx.run("insert.smartArt", Json{{"layout", std::string(layout_text(*apply).id)}}).has_value();
}

}  // namespace quirewell::interface::dialogs_smart_art
