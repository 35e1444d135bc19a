// The colour core: reading colour text, the HSL conversions, the recent list, the colour
// targets, the theme grid and the colour dialog's palettes.
#include <gtest/gtest.h>

#include <cfloat>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/widgets/color_grid.hpp"
#include "interface/widgets/color_grid_internal.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/colors_internal.hpp"
#include "interface/widgets/memory.hpp"
#include "token_sets.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface::colors::detail {
std::vector<widgets::SwatchCell> palette_cells(ImVec2 origin, const std::vector<doc::props::Rgb>& theme_colors);
ImGuiID recent_colors_id();
}  // namespace quirewell::interface::colors::detail

namespace quirewell::interface::widgets::detail {
std::vector<std::vector<doc::props::Rgb>> theme_grid(const std::vector<doc::props::Rgb>& theme_colors);
}  // namespace quirewell::interface::widgets::detail

namespace quirewell::interface {
namespace {

using colors::Rgb;
using nlohmann::json;

std::string hex(std::optional<Rgb> c) { return c ? c->hex() : "none"; }

TEST(Colors, ParseReadsTheTypedForms) {
    const std::pair<const char*, const char*> cases[] = {
        {"#abc", "AABBCC"},
        {"  0xFFc000 ", "FFC000"},
        {"##123456", "123456"},
        {"#0x1F2", "11FF22"},
        {"rgb(255, 0, 128)", "FF0080"},
        {"RGB 1 2 3", "010203"},
        {"1,2,3", "010203"},
        {"rgb((1,2,3))", "010203"},
        {"rgb(+1, +2, +3)", "010203"},
        {"", "none"},
        {"12345", "none"},
        {"#GG0000", "none"},
        {"rgba(1,2,3,4)", "none"},
        {"rgb(256,0,0)", "none"},
        {"rgb(-1,0,0)", "none"},
        {"rgb(1,2)", "none"},
        {"(1,2,3)", "none"},
        {"0x", "none"},
        {" #F00", "FF0000"},
        {"f00 ", "FF0000"},
        {"0xf00", "FF0000"},
        {"##0XFF0000", "FF0000"},
        {"123", "112233"},
        {"255,0,0", "FF0000"},
        {"Rgb( 255 ,0  0 )", "FF0000"},
        {"+10 0 0", "0A0000"},
        {"255\u00A00\u20030", "FF0000"},  // no-break and em spaces between the numbers
        {"255\u00A0,0,0", "FF0000"},
        {"-0 0 0", "none"},
        {"0255 000 +0010", "FF000A"},  // leading zeros count for nothing
        {"0256 0 0", "none"},
        {"00000000000000000001 0 0", "010000"},
        {"99999999999999999999 0 0", "none"},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(hex(colors::parse(text)), want) << '"' << text << '"';
}

TEST(Colors, HslBothWays) {
    EXPECT_EQ(colors::from_hsl(0, 1, 0.5f).hex(), "FF0000");
    EXPECT_EQ(colors::from_hsl(360, 1, 0.5f).hex(), "FF0000");
    EXPECT_EQ(colors::from_hsl(-360, 1, 0.5f).hex(), "FF0000");
    EXPECT_EQ(colors::from_hsl(-30, 1, 0.5f).hex(), "FF0080");
    EXPECT_EQ(colors::from_hsl(120, 1, 0.25f).hex(), "008000");
    EXPECT_EQ(colors::from_hsl(std::nanf(""), 1, 0.5f).hex(), "FF0000");

    auto red = colors::to_hsl(Rgb{255, 0, 0}, 77);
    EXPECT_FLOAT_EQ(red.hue, 0);
    EXPECT_FLOAT_EQ(red.sat, 1);
    EXPECT_FLOAT_EQ(red.lum, 0.5f);
    EXPECT_FLOAT_EQ(colors::to_hsl(Rgb{0, 0, 255}, 0).hue, 240);
    // A grey keeps the hue chosen before.
    colors::ColorsDialog d(colors::Target::cmd("format.color"), Rgb{0, 255, 0});
    d.set_rgb(Rgb{128, 128, 128});
    EXPECT_FLOAT_EQ(d.hue, 120);
    EXPECT_FLOAT_EQ(d.sat, 0);
    EXPECT_FLOAT_EQ(d.lum, 128.0f / 255.0f);
}

TEST(Colors, RecentListKeepsTenDistinctColours) {
    std::vector<std::string> list{"FF0000", "00FF00", "bogus"};
    colors::push_recent(list, "00ff00");
    EXPECT_EQ(list, (std::vector<std::string>{"00FF00", "FF0000", "bogus"}));
    colors::push_recent(list, "not a colour");
    EXPECT_EQ(list.size(), 3u);
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i) colors::push_recent(ten, Rgb{static_cast<uint8_t>(i), 0, 0}.hex());
    colors::push_recent(ten, "FFFFFF");
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten.front(), "FFFFFF");
    EXPECT_EQ(ten.back(), "010000");
    std::vector<std::string> stored{"00FF00", "#ff0000", "xyz"};
    colors::push_recent(stored, "FF0000");
    EXPECT_EQ(stored, (std::vector<std::string>{"FF0000", "00FF00", "xyz"})) << "the same colour in another form goes";
    auto shown = colors::recent({"FF0000", "ff0000", "xyz", "00F"});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].hex(), "0000FF");
}

TEST(Colors, TargetsFillTheirArguments) {
    auto font = colors::target_for("format.color");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->remember, 1);
    EXPECT_EQ(font->command("C00000")->second, json({{"color", "C00000"}}));
    EXPECT_EQ(colors::target_for("para.shading")->remember, 2);
    EXPECT_EQ(colors::target_for("design.pageColor")->remember, 0);
    EXPECT_EQ(colors::target_for("shape.effects")->command("FF0000")->second,
              json({{"glow", {{"color", "FF0000"}, {"size", 8}}}}));
    EXPECT_FALSE(colors::target_for("format.bold"));
    // A pointer that finds nothing sets "color".
    auto odd = colors::Target::at("x.y", json{{"a", 1}}, "/b/c");
    EXPECT_EQ(odd.command("010203")->second, json({{"a", 1}, {"color", "010203"}}));
}

TEST(Colors, ThemeGridTintsAndShades) {
    auto cols = widgets::detail::theme_grid(doc::Settings{}.themeColors);
    ASSERT_EQ(cols.size(), 10u);
    EXPECT_EQ(cols[0][0].hex(), "FFFFFF");  // light 1 first
    EXPECT_EQ(cols[1][0].hex(), "000000");  // then dark 1
    EXPECT_EQ(cols[1][1].hex(), "CCCCCC");  // black lightened by 0.8
    EXPECT_EQ(cols[0][4].hex(), "BFBFBF");  // white darkened by a quarter
    EXPECT_EQ(cols[0][5].hex(), "7F7F7F");
    EXPECT_EQ(widgets::detail::theme_grid({Rgb{0, 0, 0}}).size(), 1u);  // only dark 1 is given
}

// The grid's rows stand apart by the layout's own spacing, one swatch high plus that spacing;
// with no theme colours the theme block is only its caption and the 4 px gap.
TEST(Colors, GridRowsKeepTheLayoutsSpacing) {
    ToolkitContext ctx;
    struct Drawn {
        std::vector<float> tops;  // the top of each row's first swatch
        float spacing = 0, after = 0, caption = 0;
    };
    auto draw = [](const std::vector<Rgb>& theme) {
        Drawn d;
        frame_in_window("grid", 400, 400, [&] {
            d.spacing = ImGui::GetStyle().ItemSpacing.y;
            d.caption = ImGui::GetTextLineHeight();
            const ImVec2 origin = ImGui::GetCursorScreenPos();
            (void)widgets::color_grid(theme);
            d.after = ImGui::GetCursorScreenPos().y;
            float last_x = 1e9f;
            ImVec2 end;
            for (const widgets::SwatchCell& cell : widgets::color_grid_cells(origin, theme, &end)) {
                if (cell.min.x < last_x) d.tops.push_back(cell.min.y);
                last_x = cell.min.x;
            }
            EXPECT_EQ(end.y, d.after) << "the cells end where the grid does";
        });
        return d;
    };
    const Drawn full = draw(doc::Settings{}.themeColors);
    ASSERT_EQ(full.tops.size(), 7u) << "six theme rows and the standard row";
    for (std::size_t r = 1; r < 6; ++r)
        EXPECT_FLOAT_EQ(full.tops[r] - full.tops[r - 1], 15 + full.spacing) << "row " << r;
    EXPECT_FLOAT_EQ(full.after - full.tops[6], 15 + full.spacing) << "after the standard row";
    // After the last theme row its spacing and 4 px, the caption and its spacing.
    EXPECT_NEAR(full.tops[6] - full.tops[5], 15 + full.spacing + 4 + full.caption + full.spacing, 1.0f);
    // Without theme colours: from the theme caption to the standard caption as with no rows.
    const Drawn none = draw({});
    ASSERT_EQ(none.tops.size(), 1u);
    EXPECT_FLOAT_EQ(full.tops[6] - none.tops[0], 6 * (15 + full.spacing))
        << "the standard row moves up by the six missing rows";
}

// The cells told for the drawn grid and palette are where the swatches are: a click at each
// cell's centre picks that cell's colour, with and without theme colours and recent colours.
TEST(Colors, TheCellsToldAreWhereTheSwatchesAreDrawn) {
    ToolkitContext ctx;
    struct Case {
        std::vector<Rgb> theme;
        std::vector<std::string> recent;
        bool whole_palette;
        std::size_t cells;
    };
    const std::vector<Rgb> ten = doc::Settings{}.themeColors;
    const std::vector<Rgb> three(ten.begin(), ten.begin() + 3);
    for (const Case& c : {Case{ten, {}, false, 70}, Case{three, {}, false, 28}, Case{{}, {}, false, 10},
                          Case{ten, {"FF0000", "00FF00"}, true, 72}, Case{{}, {"123456"}, true, 11}}) {
        colors::publish_recent(c.recent);
        // Draws once and gives what was picked, with the pointer at `at` pressed or released.
        std::vector<widgets::SwatchCell> cells;
        auto draw = [&](ImVec2 at, bool down) {
            ImGuiIO& io = ImGui::GetIO();
            io.MousePos = at;
            io.MouseDown[0] = down;
            std::optional<std::string> picked;
            frame_in_window("palette", 400, 500, [&] {
                const ImVec2 origin = ImGui::GetCursorScreenPos();
                if (c.whole_palette) {
                    const colors::PaletteResult r = colors::palette(c.theme);
                    if (r.kind == colors::Pick::colour) picked = r.text;
                    cells = colors::detail::palette_cells(origin, c.theme);
                } else {
                    picked = widgets::color_grid(c.theme);
                    cells = widgets::color_grid_cells(origin, c.theme);
                }
            });
            return picked;
        };
        (void)draw(ImVec2(-100, -100), false);
        ASSERT_EQ(cells.size(), c.cells);
        const std::vector<widgets::SwatchCell> told = cells;
        for (const widgets::SwatchCell& cell : told) {
            const ImVec2 centre(cell.min.x + 7.5f, cell.min.y + 7.5f);
            (void)draw(centre, false);
            (void)draw(centre, true);
            EXPECT_EQ(draw(centre, false), cell.rgb.hex()) << "the cell at " << cell.min.x << ", " << cell.min.y;
        }
        (void)draw(ImVec2(-100, -100), false);
    }
    memory::forget();
}

// Heights of the text lines in the body and in the small text style, and the spacing between
// lines, measured in a window at the screen's origin that this begins.
struct TextLines {
    float spacing = 0, small = 0, plain = 0;
};
TextLines begin_measured_window(const char* name) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 400));
    ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration);
    TextLines lines;
    lines.spacing = ImGui::GetStyle().ItemSpacing.y;
    lines.plain = ImGui::GetTextLineHeight();
    fonts::push(fonts::Family::proportional, theme::controls().small_text.points);
    lines.small = ImGui::GetTextLineHeight();
    fonts::pop();
    return lines;
}

// Under the grid, 4 points of space and the "Recent Colors" label in the toolkit's small text
// style, then the row of recent swatches.
TEST(Colors, TheRecentColoursLabelIsSmallText) {
    ToolkitContext ctx;
    std::vector<float> tops;  // the top of every swatch, the grid's and the recent row's
    TextLines lines;
    colors::publish_recent({"FF0000"});
    frame_with(false, [&] {
        lines = begin_measured_window("palette");
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        (void)colors::palette({});
        for (const widgets::SwatchCell& cell : colors::detail::palette_cells(origin, {})) tops.push_back(cell.min.y);
        ImGui::End();
    });
    ASSERT_EQ(tops.size(), 11u) << "the standard row and one recent colour";
    const float small = lines.small, spacing = lines.spacing;
    ASSERT_NE(small, lines.plain) << "the two styles can be told apart";
    // The standard row, its spacing, the 4 points and their spacing, the label and its spacing
    // (the toolkit puts each line on a whole pixel).
    EXPECT_NEAR(tops[10] - tops[0], 15 + spacing + 4 + spacing + small + spacing, 1.0f);
    memory::forget();
}

// A swatch is outlined in the strong border colour, and in the accent colour with a tooltip of
// its "#" code while the pointer is over it.
TEST(Colors, SwatchOutlineAndTooltip) {
    ToolkitContext ctx;
    const theme::Tokens& t = theme::Tokens::get();
    struct Seen {
        bool border = false, accent = false;
        std::optional<float> tip;
    };
    auto frame = [](ImVec2 mouse) {
        Seen seen;
        ImGui::GetIO().MousePos = mouse;
        frame_with(false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(200, 100));
            ImGui::Begin("swatches", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
            ImGui::SetCursorScreenPos(ImVec2(20, 20));
            (void)widgets::swatch("##s", Rgb{0xFF, 0, 0});
            ImGui::End();
            // The tooltip window is as wide as its one line of text.
            for (ImGuiWindow* w : GImGui->Windows)
                if (std::string_view(w->Name).starts_with("##Tooltip") && w->Active) seen.tip = w->ContentSize.x;
        });
        const theme::Tokens& t = theme::Tokens::get();
        const ImDrawData* d = ImGui::GetDrawData();
        for (int l = 0; l < d->CmdListsCount; ++l)
            for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer) {
                seen.border |= v.col == t.border_strong.packed();
                seen.accent |= v.col == t.accent.packed();
            }
        return seen;
    };
    ASSERT_NE(t.border_strong.packed(), t.border.packed());
    const Seen away = frame(ImVec2(300, 300));
    EXPECT_TRUE(away.border);
    EXPECT_FALSE(away.accent);
    EXPECT_FALSE(away.tip);
    (void)frame(ImVec2(27, 27));  // the window under the pointer is found
    (void)frame(ImVec2(27, 27));  // the tooltip's first frame only measures it
    const Seen over = frame(ImVec2(27, 27));
    EXPECT_TRUE(over.accent);
    EXPECT_FALSE(over.border);
    ASSERT_TRUE(over.tip);
    EXPECT_FLOAT_EQ(*over.tip, ImGui::CalcTextSize("#FF0000").x);
}

TEST(Colors, HoneycombAndGreys) {
    auto cells = colors::honeycomb();
    ASSERT_EQ(cells.size(), 127u);
    auto at = [&](int q, int r) {
        for (const auto& c : cells)
            if (c.q == q && c.r == r) return c.rgb.hex();
        return std::string("missing");
    };
    EXPECT_EQ(at(0, 0), "FFFFFF");
    EXPECT_EQ(at(4, 0), "FF0000");
    EXPECT_EQ(at(6, 0), "800000");
    EXPECT_EQ(cells.front().r, -6);
    auto g = colors::greys();
    EXPECT_EQ(g[0].hex(), "FFFFFF");
    EXPECT_EQ(g[7].hex(), "808080");
    EXPECT_EQ(g[14].hex(), "000000");
}

// The preview's column: "New" over the 64 by 72 swatch over "Current", the labels in the small
// text style and each item in the column's horizontal middle.
TEST(ColorsDialog, ThePreviewLabelsAreSmallTextCentredOnTheSwatch) {
    ToolkitContext ctx;
    const colors::ColorsDialog d(colors::Target::cmd("format.color"), std::nullopt);
    TextLines lines;
    float left = 0, top = 0, bottom = 0;
    ImRect current;
    frame_with(false, [&] {
        lines = begin_measured_window("preview");
        left = ImGui::GetCursorScreenPos().x;
        top = ImGui::GetCursorScreenPos().y;
        colors::preview(d, light_tokens());
        current = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        bottom = ImGui::GetCursorScreenPos().y;
        ImGui::End();
    });
    const float small = lines.small, spacing = lines.spacing;
    ASSERT_NE(small, lines.plain) << "the two styles can be told apart";
    EXPECT_NEAR(current.GetHeight(), small, 0.01f) << "\"Current\" is small text";
    EXPECT_LT(current.GetWidth(), 64.0f);
    EXPECT_NEAR(current.GetCenter().x, left + 32, 0.5f) << "\"Current\" is centred under the swatch";
    // Both labels small: the column is the two label lines, the swatch and the spacing between.
    EXPECT_NEAR(bottom - top, small + spacing + 72 + spacing + small + spacing, 1.0f);
}

TEST(Colors, DialogReadsTypedText) {
    colors::ColorsDialog d(colors::Target::cmd("format.color"), std::nullopt);
    EXPECT_EQ(d.rgb.hex(), "000000");
    EXPECT_EQ(d.hex, "000000");
    d.hex = "abc";
    EXPECT_TRUE(d.set_text(d.hex));
    EXPECT_EQ(d.rgb.hex(), "AABBCC");
    EXPECT_EQ(d.hex, "abc");
    EXPECT_FALSE(d.set_text("xyz"));
    EXPECT_EQ(d.rgb.hex(), "AABBCC");
}

}  // namespace
}  // namespace quirewell::interface

namespace quirewell::interface {
namespace {

// Frames of the colour dialog alone, Escape held down in the second.
void escape_colour_dialog(ZuvaApp& app) {
    ImGuiIO& io = ImGui::GetIO();
    frame_with(false, [&] { colors::show(app); });
    io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = true;
    frame_with(false, [&] { colors::show(app); });
    io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = false;
    frame_with(false, [&] { colors::show(app); });
}

// OK is the kit's primary button: filled with the accent, and still with the accent while the
// pointer is over it.
TEST(ColorsDialog, OkIsThePrimaryButtonAndKeepsItsFillWhenHovered) {
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("text")), Services{}, nullptr};
    app.colors = std::make_unique<colors::ColorsDialog>(colors::Target::cmd("format.color"), std::nullopt);
    const theme::Tokens& t = theme::Tokens::get();
    // The solid fills of the dialog's window in a colour, as the rectangle they cover.
    auto fills = [&](ImU32 colour) {
        ImRect box(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        const ImGuiWindow* w = ImGui::FindWindowByName("quirewell.colorsDialog");
        if (!w) return box;
        for (const ImDrawVert& v : w->DrawList->VtxBuffer)
            if (v.col == colour && v.uv.x == w->DrawList->_Data->TexUvWhitePixel.x &&
                v.uv.y == w->DrawList->_Data->TexUvWhitePixel.y)
                box.Add(v.pos);
        return box;
    };
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(-100, -100);
    for (int i = 0; i < 3; ++i) frame_with(false, [&] { colors::show(app); });
    const ImRect ok = fills(t.accent.packed());
    ASSERT_LT(ok.Min.x, ok.Max.x) << "an accent-filled button";
    EXPECT_GT(ok.GetWidth(), 20.0f);
    io.MousePos = ok.GetCenter();
    for (int i = 0; i < 3; ++i) frame_with(false, [&] { colors::show(app); });
    ASSERT_TRUE(app.colors) << "hovering closes nothing";
    const ImRect hovered = fills(t.accent.packed());
    EXPECT_TRUE(hovered.Contains(ok.GetCenter())) << "the accent fill stays under the pointer";
    const ImRect strong = fills(t.accent_strong.packed());
    EXPECT_FALSE(strong.Min.x < strong.Max.x && strong.Contains(ok.GetCenter())) << "no other fill while hovered";
}

// A colour dialog opened for a command gives the keyboard back to the pages when it closes, but
// not while a document dialog stays open under it: that dialog keeps it.
TEST(ColorsDialog, ClosingGivesThePagesTheKeyboardOnlyWithNoDialogUnderIt) {
    for (const bool dialog_under : {false, true}) {
        SCOPED_TRACE(dialog_under ? "over the Paragraph dialog" : "alone");
        ToolkitContext toolkit;
        ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("text")), Services{}, nullptr};
        if (dialog_under) {
            ASSERT_TRUE(dialogs::open_named(app, "paragraph"));
        }
        app.colors = std::make_unique<colors::ColorsDialog>(colors::Target::cmd("format.color"), std::nullopt);
        app.canvas.focus_request = false;
        escape_colour_dialog(app);
        EXPECT_FALSE(app.colors) << "Escape closed it";
        EXPECT_EQ(app.canvas.focus_request, !dialog_under);
        EXPECT_EQ(static_cast<bool>(app.dialog), dialog_under);
    }
}

// One frame of a dialog colour field's drop-down in a window at the screen's origin, then the
// colour dialog step, as the shell runs them; the mouse at `mouse`, its button down or not.
// Gives the rectangle of the drop-down's last control, the "More Colors…" row.
ImRect field_frame(ZuvaApp& app, std::string& text, ImVec2 mouse, bool down, bool* closed = nullptr) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImRect more;
    frame_with(false, [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 500));
        ImGui::Begin("field", nullptr, ImGuiWindowFlags_NoDecoration);
        const bool close = colors::field_menu({}, 77, text);
        if (closed) *closed = close;
        more = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        ImGui::End();
        colors::show(app);
    });
    return more;
}

// "More Colors…" in a dialog colour field's drop-down: the call for the colour dialog carries the
// field and the colour read from its text, and the dialog step of the same frame takes it and
// opens the dialog for that field, dropping a dialog already open unapplied.
TEST(ColorsDialog, AFieldsCallOpensTheDialogForThatField) {
    const std::pair<const char*, const char*> cases[] = {
        {"00B050", "00B050"}, {" #0f0", "00FF00"}, {"rgb(1, 2, 3)", "010203"}, {"bogus", "none"}};
    for (const auto& [text, current] : cases) {
        SCOPED_TRACE(text);
        ToolkitContext toolkit;
        ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("text")), Services{}, nullptr};
        std::string field = text;
        const ImRect more = field_frame(app, field, ImVec2(-100, -100), false);
        ASSERT_GT(more.GetWidth(), 100.0f) << "the row is the drop-down's last control";
        bool closed = false;
        (void)field_frame(app, field, more.GetCenter(), false);
        (void)field_frame(app, field, more.GetCenter(), true);
        // The release clicks the row; the dialog step of this same frame takes the call, and
        // replaces a dialog opened meanwhile.
        app.colors = std::make_unique<colors::ColorsDialog>(colors::Target::cmd("para.shading"), Rgb{9, 9, 9});
        (void)field_frame(app, field, more.GetCenter(), false, &closed);
        EXPECT_TRUE(closed) << "the drop-down closes";
        EXPECT_EQ(field, text) << "the field keeps its text until a colour comes back";
        EXPECT_FALSE(colors::take<colors::FieldRequest>(colors::more_colors_request_id())) << "the call was taken";
        ASSERT_TRUE(app.colors) << "the dialog is open";
        ASSERT_TRUE(std::holds_alternative<colors::FieldId>(app.colors->target)) << "not the shading's dialog";
        EXPECT_EQ(std::get<colors::FieldId>(app.colors->target), 77u);
        EXPECT_EQ(hex(app.colors->current), current);
        EXPECT_EQ(app.colors->rgb.hex(), current == std::string("none") ? "000000" : current);
        EXPECT_TRUE(app.ui.recentColors.empty()) << "the dropped dialog was not applied";
        memory::forget();  // the context goes
    }
}

// OK in a colour dialog opened for a dialog colour field leaves the colour in the toolkit's
// memory under that field's own id; the field takes it once, and no other field sees it.
TEST(ColorsDialog, OkLeavesTheColourForItsFieldToTakeOnce) {
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("text")), Services{}, nullptr};
    colors::ColorsDialog d(colors::FieldId{77}, Rgb{0x12, 0x34, 0x56});
    d.set_rgb(Rgb{0xAB, 0x0C, 0xDE});
    colors::finish(app, d);
    EXPECT_EQ(app.ui.recentColors, std::vector<std::string>{"AB0CDE"});
    const std::optional<colors::FieldResult> kept = memory::get<colors::FieldResult>(77);
    ASSERT_TRUE(kept) << "kept under the field's id";
    EXPECT_EQ(kept->text, "AB0CDE");
    EXPECT_FALSE(memory::get<colors::FieldResult>(78));

    std::string other = "FF0000";
    colors::take_field(app, 78, other);
    EXPECT_EQ(other, "FF0000") << "another field takes nothing";
    std::string text = "FF0000";
    colors::take_field(app, 77, text);
    EXPECT_EQ(text, "AB0CDE");
    EXPECT_FALSE(memory::get<colors::FieldResult>(77)) << "taken";
    text = "00FF00";
    colors::take_field(app, 77, text);
    EXPECT_EQ(text, "00FF00") << "taken only once";

    // A command's dialog leaves nothing for a field.
    colors::ColorsDialog page(colors::Target::cmd("design.pageColor"), Rgb{1, 2, 3});
    colors::finish(app, page);
    EXPECT_FALSE(memory::get<colors::FieldResult>(77));
    memory::forget();
}

// The palettes show the recent colours from the copy of the shell's list that the dialog step
// keeps in the toolkit's memory each frame; OK keeps the new copy at once, so that a palette
// drawn after it in the same frame already shows the colour.
TEST(ColorsDialog, PalettesShowTheCopyOfTheRecentList) {
    ToolkitContext toolkit;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("text")), Services{}, nullptr};
    const auto recent_shown = [] {
        int swatches = 0;
        frame_in_window("palette", 400, 500, [&] {
            (void)colors::palette({});
            swatches = static_cast<int>(colors::detail::palette_cells(ImGui::GetCursorScreenPos(), {}).size());
        });
        return swatches - 10;  // past the standard colours
    };
    EXPECT_EQ(recent_shown(), 0) << "nothing published yet: no recent colours";
    app.ui.recentColors = {"FF0000", "bogus", "#00ff00", "ff0000"};
    EXPECT_EQ(recent_shown(), 0) << "the palette does not read the settings";
    frame_with(false, [&] { colors::show(app); });
    const std::optional<std::vector<std::string>> copy =
        memory::get<std::vector<std::string>>(colors::detail::recent_colors_id());
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, app.ui.recentColors) << "a copy of the list, unread entries and all";
    EXPECT_EQ(recent_shown(), 2);
    // The copy stays a copy: the settings change, the palette shows the old copy until the next step.
    app.ui.recentColors.clear();
    EXPECT_EQ(recent_shown(), 2);
    frame_with(false, [&] { colors::show(app); });
    EXPECT_EQ(recent_shown(), 0);

    colors::ColorsDialog d(colors::Target::cmd("design.pageColor"), Rgb{0x12, 0x34, 0x56});
    colors::finish(app, d);
    EXPECT_EQ(app.ui.recentColors, std::vector<std::string>{"123456"});
    EXPECT_EQ(recent_shown(), 1) << "shown before the next dialog step";
    memory::forget();
}

}  // namespace
}  // namespace quirewell::interface
