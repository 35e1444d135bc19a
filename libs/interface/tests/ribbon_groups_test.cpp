// The groups of the ribbon's tabs as they are drawn: where a group's controls stand and what
// they paint, one frame of the real tab functions in a wide window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "engine/settings/ribbon.hpp"
#include "gallery_frames.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/options.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/ribbon/flow.hpp"
#include "interface/ribbon/ribbon.hpp"
#include "interface/ribbon/tabs.hpp"
#include "interface/ribbon/tabs_internal.hpp"
#include "interface/widgets/memory.hpp"
#include "tab_frames.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

using engine::Json;

class RibbonGroups : public TabFrames {};

// The alpha of every vertex the ribbon bar paints in `colour` (its straight RGB) within the box
// from (x0, y0) to (x1, y1), in one frame of the whole bar across 1280 points; the transparent
// rims that smooth the edges left out.
std::vector<int> alphas_in(ZuvaApp& app, theme::Rgba colour, float x0, float y0, float x1, float y1) {
    std::vector<int> out;
    const std::vector<ImDrawVert> drawn =
        drawn_vertices([&](ImDrawList*) { (void)ribbon::show(app, theme::Tokens::get(), 0, 1280); });
    const ImU32 rgb = colour.packed() & ~IM_COL32_A_MASK;
    for (const ImDrawVert& v : drawn)
        if ((v.col & ~IM_COL32_A_MASK) == rgb && (v.col & IM_COL32_A_MASK) != 0 && v.pos.x >= x0 && v.pos.x <= x1 &&
            v.pos.y >= y0 && v.pos.y <= y1)
            out.push_back(static_cast<int>((v.col >> IM_COL32_A_SHIFT) & 0xFF));
    return out;
}

// Without a document the tab row's buttons (Share's accent face here) and the body of the chosen
// tab (a group's title here) show faded by the toolkit's disabled opacity, though the kit draws
// them by hand; with a document, and for the Help tab's body, they show whole.
TEST_F(TabFrames, WithoutADocumentTheTabRowsButtonsAndTheBodyShowFaded) {
    const theme::Tokens& t = theme::Tokens::get();
    const int faded = static_cast<int>(255 * ImGui::GetStyle().DisabledAlpha + 0.5f);
    ASSERT_LT(faded, 255);
    auto check = [&](bool open, const char* tab, int share, int body) {
        SCOPED_TRACE(std::string(tab) + (open ? " open" : " closed"));
        app.closed_document.reset();
        if (!open) app.closed_document = app.session->document_generation;
        app.ui.tab = tab;
        const std::vector<int> face = alphas_in(app, t.accent, 1280 - 10 - 74, 3, 1280 - 10, 27);
        ASSERT_FALSE(face.empty()) << "the Share button's face";
        for (int a : face) EXPECT_EQ(a, share);
        const std::vector<int> titles = alphas_in(app, t.group_label, 0, 30 + 66, 1280, 30 + 94);
        ASSERT_FALSE(titles.empty()) << "the groups' titles";
        for (int a : titles) EXPECT_EQ(a, body);
    };
    check(true, "Home", 255, 255);
    check(false, "Home", faded, faded);
    check(false, "Help", faded, 255);
}

// The Table Styles group: the gallery, then one column with the Styles menu over Shading.
TEST_F(RibbonGroups, TheTableStylesGroupStacksItsStylesMenuOverShading) {
    ASSERT_TRUE(app.session->run("insert.table", Json{{"rows", 2}, {"cols", 2}}));
    frame("Table Design");
    std::vector<ZuvaApp::RibbonControl> group;
    for (const auto& c : frame("Table Design"))
        if (c.group == "Table Styles" && c.kind != "galleryTile") group.push_back(c);
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[0].kind, "smallMenu");
    EXPECT_EQ(group[0].id, "table.style");
    EXPECT_EQ(group[0].label, "Table Styles");
    EXPECT_EQ(group[0].rect.h, 22);
    EXPECT_EQ(group[1].kind, "split");
    EXPECT_EQ(group[1].id, "table.shading");
    EXPECT_EQ(group[1].rect.x, group[0].rect.x) << "one column";
    EXPECT_EQ(group[1].rect.y, group[0].rect.y + group[0].rect.h) << "Shading right under Styles";
}

// The table styles gallery is a scroll area at most 420 wide that scrolls sideways only: the
// built-in styles run past its right edge, and a sideways turn of the wheel over it brings the
// later tiles in. An upright turn leaves it where it is.
TEST_F(RibbonGroups, TheTableStylesGalleryScrollsSidewaysWithTheWheel) {
    ASSERT_TRUE(app.session->run("insert.table", Json{{"rows", 2}, {"cols", 2}}));
    auto tiles = [&](ImVec2 at) {
        std::vector<ScreenRect> out;
        for (const auto& c : frame("Table Design", at))
            if (c.group == "Table Styles" && c.kind == "galleryTile") out.push_back(c.rect);
        return out;
    };
    (void)tiles(ImVec2(-100, -100));  // the toolkit's grids take their widths in the first frame
    const std::vector<ScreenRect> before = tiles(ImVec2(-100, -100));
    ASSERT_GE(before.size(), 8u) << "more tiles than 420 points hold";
    const ImVec2 over(before[0].x + 10, before[0].y + 10);
    (void)tiles(over);
    ImGuiIO& io = ImGui::GetIO();
    const struct {
        float wheel_x, wheel_y;
        bool moves;
    } turns[] = {{0, -1, false}, {-1, 0, true}};
    // What shows of the first tile: the area clips it at its left edge once it scrolls.
    for (const auto& turn : turns) {
        const float shown = tiles(over)[0].w;
        io.MouseWheel = turn.wheel_y;
        io.MouseWheelH = turn.wheel_x;
        (void)tiles(over);
        io.MouseWheel = io.MouseWheelH = 0;
        const float now = tiles(over)[0].w;
        if (turn.moves)
            EXPECT_LT(now, shown) << "the first tile slides out, the later ones come in";
        else
            EXPECT_EQ(now, shown) << "an upright turn";
    }
}

// The Insert tab's Text group: two columns of small controls next to Text Box. A column's
// controls share their left edge and touch; the second column starts 1 after the widest.
TEST_F(RibbonGroups, StackedColumnsAlignLeftTouchAndFollowTheWidest) {
    frame("Insert");
    std::vector<ZuvaApp::RibbonControl> text;
    for (const auto& c : frame("Insert"))
        if (c.group == "Text") text.push_back(c);
    ASSERT_EQ(text.size(), 7u);
    EXPECT_EQ(text[0].id, "insert.textBox");
    float widest = 0;
    bool widths_differ = false;
    for (std::size_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(text[i].rect.x, text[1].rect.x) << text[i].label;
        if (i > 1) {
            EXPECT_EQ(text[i].rect.y, text[i - 1].rect.y + text[i - 1].rect.h) << text[i].label;
        }
        widths_differ = widths_differ || text[i].rect.w != text[1].rect.w;
        widest = std::max(widest, text[i].rect.x + text[i].rect.w);
    }
    EXPECT_TRUE(widths_differ) << "the column's controls are of different widths";
    EXPECT_EQ(text[1].rect.x, text[0].rect.x + text[0].rect.w + 1);
    EXPECT_EQ(text[1].rect.y, text[0].rect.y) << "the column starts at the top of the group";
    for (std::size_t i = 4; i <= 6; ++i) {
        EXPECT_EQ(text[i].rect.x, widest + 1) << text[i].label;
        if (i > 4) {
            EXPECT_EQ(text[i].rect.y, text[i - 1].rect.y + text[i - 1].rect.h) << text[i].label;
        }
    }
}

// The Chart Design tab of a selected chart: the three element menus, Edit Data, Change Chart
// Type, and the Size column with height over width, two rows of a 20-high label that touch.
TEST_F(RibbonGroups, TheChartDesignTabOffersItsMenusButtonsAndSizeBoxes) {
    auto pos = [](int off) { return Json{{"story", "body"}, {"path", {0}}, {"off", off}}; };
    ASSERT_TRUE(app.session->run("caret.set", Json{{"pos", pos(0)}}));
    ASSERT_TRUE(app.session->run("insert.chart", Json{{"type", "bar"}}));
    ASSERT_TRUE(app.session->run("select.range", Json{{"anchor", pos(0)}, {"focus", pos(3)}}));
    ASSERT_TRUE(app.session->run("picture.size", Json{{"width", 300}, {"height", 150}, {"lockAspect", false}}));
    frame("Chart Design");
    const std::vector<ZuvaApp::RibbonControl> shown = frame("Chart Design");
    struct Want {
        const char* group;
        const char* kind;
        const char* id;
        const char* label;
    };
    const Want want[] = {
        {"Chart Layouts", "largeMenu", "", "Chart Title"},    {"Chart Layouts", "largeMenu", "", "Legend"},
        {"Chart Layouts", "largeMenu", "", "Data Labels"},    {"Data", "large", "chart.editData", "Edit Data"},
        {"Type", "large", "chart.type", "Change Chart Type"},
    };
    ASSERT_GE(shown.size(), std::size(want) + 2);
    for (std::size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(shown[i].group, want[i].group) << i;
        EXPECT_EQ(shown[i].kind, want[i].kind) << i;
        EXPECT_EQ(shown[i].id, want[i].id) << i;
        EXPECT_EQ(shown[i].label, want[i].label) << i;
    }
    std::vector<ZuvaApp::RibbonControl> size;
    for (const auto& c : shown)
        if (c.group == "Size" && c.kind == "field") size.push_back(c);
    ASSERT_EQ(size.size(), 2u);
    EXPECT_EQ(size[0].label, "150.0 pt") << "height first";
    EXPECT_EQ(size[1].label, "300.0 pt");
    EXPECT_FLOAT_EQ(size[1].rect.y, size[0].rect.y + 20) << "height over width, the rows touching";
    EXPECT_EQ(size[0].rect.x, size[1].rect.x);
}

// The Size group of a selected shape: W then H in one row, 1 apart as the row's controls are,
// each label a 20-wide box before its field, and the Rotation row under them.
TEST_F(RibbonGroups, TheShapeSizeBoxesStandInOneRowOneApart) {
    auto pos = [](int off) { return Json{{"story", "body"}, {"path", {0}}, {"off", off}}; };
    auto fields_of = [&](const char* tab) {
        frame(tab);
        std::map<std::string, ScreenRect> fields;
        for (const auto& c : frame(tab))
            if (c.group == "Size" && c.kind == "field") fields[c.id] = c.rect;
        return fields;
    };
    ASSERT_TRUE(app.session->run("caret.set", Json{{"pos", pos(0)}}));
    ASSERT_TRUE(app.session->run("insert.shape", Json{{"kind", "ellipse"}, {"width", 120}, {"height", 80}}));
    ASSERT_TRUE(app.session->run("select.range", Json{{"anchor", pos(0)}, {"focus", pos(1)}}));
    std::map<std::string, ScreenRect> shape = fields_of("Shape Format");
    ASSERT_TRUE(shape.contains("##width") && shape.contains("##height") && shape.contains("##rotation"));
    const ScreenRect w = shape["##width"], h = shape["##height"], rotation = shape["##rotation"];
    EXPECT_FLOAT_EQ(h.y, w.y) << "one row";
    EXPECT_FLOAT_EQ(h.x - (w.x + w.w), 1 + 20 + 1) << "the field, 1, the H: box, 1";
    EXPECT_GT(rotation.y, w.y + w.h);
}

// The outline level texts of the Outlining tab: one to nine name their level, body text (10)
// and anything above it read "Body Text".
TEST(OutlineLevelLabel, NamesLevelsOneToNineAndBodyTextAbove) {
    const std::pair<int, const char*> cases[] = {
        {1, "Level 1"}, {8, "Level 8"}, {9, "Level 9"}, {10, "Body Text"}, {11, "Body Text"}};
    for (const auto& [level, text] : cases) EXPECT_EQ(ribbon::outlining::level_label(level), text) << level;
}

// The Rotation box shows a turned shape's angle as the box reads what is typed into it, whatever
// the region's decimal separator: the text opened for typing reads back as the same angle.
TEST_F(RibbonGroups, TheRotationBoxShowsTheAngleAsTypingReadsIt) {
    auto pos = [](int off) { return Json{{"story", "body"}, {"path", {0}}, {"off", off}}; };
    ASSERT_TRUE(app.session->run("caret.set", Json{{"pos", pos(0)}}));
    ASSERT_TRUE(app.session->run("insert.shape", Json{{"kind", "ellipse"}, {"width", 120}, {"height", 80}}));
    ASSERT_TRUE(app.session->run("select.range", Json{{"anchor", pos(0)}, {"focus", pos(1)}}));
    ASSERT_TRUE(app.session->run("arrange.rotation", Json{{"degrees", 12.5}}));
    for (const char32_t separator : {U'.', U','}) {
        SCOPED_TRACE(separator == U'.' ? "point" : "comma");
        options::DECIMAL = separator;
        frame("Shape Format");
        std::optional<std::string> shown;
        for (const auto& c : frame("Shape Format"))
            if (c.id == "##rotation") shown = c.label;
        ASSERT_TRUE(shown.has_value());
        const std::string suffix = "\u00B0";
        ASSERT_TRUE(shown->ends_with(suffix)) << *shown;
        const std::string number = shown->substr(0, shown->size() - suffix.size());
        char* end = nullptr;
        const double read = std::strtod(number.c_str(), &end);
        EXPECT_EQ(*end, '\0') << number;
        EXPECT_DOUBLE_EQ(read, 12.5) << number;
    }
}

// The Rotation field shows an object's angle within one turn: -90 degrees as 270, 720 as 0, a
// whole turn backwards as 0 (not "-0"), an angle that is no number as 0.
TEST(RotationField, ShowsTheAngleWithinOneTurn) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> cases[] = {{-90, 270}, {720, 0},        {359.5f, 359.5f},   {360, 0}, {-360, 0},
                                             {30, 30},   {-0.5f, 359.5f}, {std::nanf(""), 0}, {inf, 0}, {-inf, 0}};
    for (const auto& [turned, shown] : cases) {
        const float got = ribbon::tabs::shown_rotation(turned);
        EXPECT_EQ(got, shown) << turned;
        EXPECT_FALSE(std::signbit(got)) << turned;
    }
}

// Of the Home tab's colour splits only Font Color shows the colour its click applies: the
// highlight and the paragraph shading splits carry no colour bar.
TEST_F(RibbonGroups, OnlyTheFontColorSplitShowsAColourBar) {
    frame("Home");
    const std::vector<ZuvaApp::RibbonControl> drawn = frame("Home");
    // Whether a vertex in `rgb` lies inside the control of `id` in the frame just drawn.
    auto painted = [&](std::string_view id, ImU32 rgb) {
        const auto c = std::find_if(drawn.begin(), drawn.end(), [&](const auto& d) { return d.id == id; });
        EXPECT_NE(c, drawn.end()) << id;
        if (c == drawn.end()) return false;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                if (v.col == rgb && v.pos.x >= c->rect.x && v.pos.x <= c->rect.x + c->rect.w && v.pos.y >= c->rect.y &&
                    v.pos.y <= c->rect.y + c->rect.h)
                    return true;
        return false;
    };
    EXPECT_EQ(app.canvas.last_font_color, "C00000");
    EXPECT_TRUE(painted("format.color", IM_COL32(0xC0, 0x00, 0x00, 0xFF)));
    EXPECT_EQ(app.canvas.last_shading, "FFF2CC");
    EXPECT_FALSE(painted("para.shading", IM_COL32(0xFF, 0xF2, 0xCC, 0xFF)));
    EXPECT_FALSE(painted("format.highlight", IM_COL32(0xFF, 0xFF, 0x00, 0xFF)));
}

// The Font Color bar shows a remembered colour of six hexadecimal digits (spaces and '#' before
// them allowed) and nothing for any other text, which its click still sends unchanged.
TEST_F(RibbonGroups, TheFontColorBarShowsOnlySixHexadecimalDigits) {
    struct Case {
        const char* remembered;
        std::optional<ImU32> bar;
    };
    const Case cases[] = {
        {"1E90FF", IM_COL32(0x1E, 0x90, 0xFF, 0xFF)},
        {" #00aa11", IM_COL32(0x00, 0xAA, 0x11, 0xFF)},
        {"F00", std::nullopt},
        {"0x1E90FF", std::nullopt},
        {"rgb(30, 144, 255)", std::nullopt},
        {"red", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered);
        app.canvas.last_font_color = c.remembered;
        frame("Home");
        const std::vector<ZuvaApp::RibbonControl> drawn = frame("Home");
        const auto split =
            std::find_if(drawn.begin(), drawn.end(), [](const auto& d) { return d.id == "format.color"; });
        ASSERT_NE(split, drawn.end());
        // Every opaque vertex where the bar goes in a colour neither the theme's nor the icon's own
        // (its red stripe, which a bar covers).
        std::vector<ImU32> own{IM_COL32(0xD1, 0x3B, 0x3B, 0xFF)};
        const theme::Tokens& t = theme::Tokens::get();
        for (theme::Rgba token : {t.text, t.icon, t.hover, t.pressed, t.accent_soft, t.accent, t.panel, t.border})
            own.push_back(token.packed());
        std::vector<ImU32> bars;
        const ImDrawData* data = ImGui::GetDrawData();
        const ScreenRect r = split->rect;
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                if ((v.col >> IM_COL32_A_SHIFT) == 0xFF && v.pos.x >= r.x + 4 && v.pos.x <= r.x + 24 - 4 &&
                    v.pos.y >= r.y + r.h - 5 && v.pos.y <= r.y + r.h - 2 &&
                    std::find(own.begin(), own.end(), v.col) == own.end())
                    bars.push_back(v.col);
        if (c.bar) {
            ASSERT_FALSE(bars.empty());
            for (ImU32 col : bars) EXPECT_EQ(col, *c.bar);
        } else {
            for (ImU32 col : bars) ADD_FAILURE() << "a bar in " << std::hex << col;
        }
    }
}

// Only some groups carry a dialog launcher in their corner, each running its dialog's command;
// a tab name the ribbon does not know draws Home.
TEST_F(RibbonGroups, TheStandardTabsCarryTheirDialogLaunchers) {
    using Launchers = std::vector<std::pair<std::string, std::string>>;  // group, command
    const Launchers home = {{"Clipboard", "edit.clipboardPane"},
                            {"Font", "format.fontDialog"},
                            {"Paragraph", "para.dialog"},
                            {"Styles", "styles.pane"}};
    const std::pair<const char*, Launchers> tabs[] = {
        {"Home", home},
        {"Insert", {}},
        {"Draw", {}},
        {"Design", {}},
        {"Layout", {{"Page Setup", "layout.pageSetup"}, {"Paragraph", "para.dialog"}}},
        {"References", {{"Footnotes", "references.noteOptions"}}},
        {"Mailings", {}},
        {"Review", {{"Tracking", "review.trackingOptions"}}},
        {"View", {}},
        {"Developer", {}},
        {"Zotero", {}},
        {"Help", {}},
        {"No Such Tab", home},
    };
    auto groups_and_launchers = [&](const char* tab) {
        frame(tab);
        std::vector<std::string> groups;
        Launchers launchers;
        for (const auto& c : frame(tab)) {
            if (groups.empty() || groups.back() != c.group) groups.push_back(c.group);
            if (c.kind == "launcher") launchers.emplace_back(c.group, c.id);
        }
        return std::pair(groups, launchers);
    };
    for (const auto& [tab, launchers] : tabs) EXPECT_EQ(groups_and_launchers(tab).second, launchers) << tab;
    EXPECT_EQ(groups_and_launchers("No Such Tab").first, groups_and_launchers("Home").first);
}

// With the eraser in hand no pen of the gallery is marked, even one that matches the pen's
// settings exactly; with the pen in hand that one is, and the Pen button itself is not.
TEST_F(RibbonGroups, TheDrawTabMarksTheGalleryPenOnlyWhileAPenToolIsInHand) {
    engine::cmd::draw::DrawState& d = app.session->view.draw;
    d.pens = {engine::cmd::draw::CustomPen{doc::freeform::InkTool::highlighter, {0x10, 0x20, 0x30}, 3.0f},
              engine::cmd::draw::CustomPen{doc::freeform::InkTool::pen, d.pen.color, d.pen.width + 0.005f}};
    auto checked = [&](std::string_view kind, std::string_view id) {
        std::vector<bool> out;
        for (const auto& c : frame("Draw"))
            if (c.group == "Drawing Tools" && c.kind == kind && c.id == id) out.push_back(c.checked);
        return out;
    };
    d.mode = engine::cmd::draw::DrawMode{engine::cmd::draw::DrawMode::eraser};
    EXPECT_EQ(checked("pen", "draw.pen"), std::vector<bool>{false});
    EXPECT_EQ(checked("large", "draw.eraser"), std::vector<bool>{true});
    d.mode = engine::cmd::draw::DrawMode::with(doc::freeform::InkTool::pen);
    EXPECT_EQ(checked("pen", "draw.pen"), std::vector<bool>{true});
    EXPECT_EQ(checked("large", "draw.pen"), std::vector<bool>{false});
    d.pen.width += 0.02f;  // no longer within a hundredth of a point
    EXPECT_EQ(checked("pen", "draw.pen"), std::vector<bool>{false});
    EXPECT_EQ(checked("large", "draw.pen"), std::vector<bool>{true});
}

// The paragraph spacing boxes show points with three decimals, also when the unit is inches.
TEST_F(RibbonGroups, TheSpacingBoxesShowPointsWithThreeDecimals) {
    ASSERT_TRUE(app.session->run("para.spacing", Json{{"before", 10.5}, {"after", 0}}));
    for (const char* units : {"points", "inches"}) {
        ASSERT_TRUE(app.session->run("file.options", Json{{"units", units}}));
        frame("Layout");
        std::vector<std::string> shown;
        for (const auto& c : frame("Layout"))
            if (c.id == "##spaceBefore" || c.id == "##spaceAfter") shown.push_back(c.label);
        EXPECT_EQ(shown, (std::vector<std::string>{"10.500 pt", "0.000 pt"})) << units;
    }
}

// Table Style Options is a grid of two columns and three rows, filled row by row, the body's 2 × 2
// item spacing between its cells: Header Row, Total Row, Banded Rows on the left, the columns'
// boxes beside them.
TEST_F(RibbonGroups, TheTableStyleOptionsStandInAGridOfTwoColumns) {
    ASSERT_TRUE(app.session->run("insert.table", Json{{"rows", 2}, {"cols", 2}}));
    frame("Table Design");
    std::vector<ZuvaApp::RibbonControl> boxes;
    for (const auto& c : frame("Table Design"))
        if (c.group == "Table Style Options") boxes.push_back(c);
    ASSERT_EQ(boxes.size(), 6u);
    const char* labels[] = {"Header Row", "First Column", "Total Row", "Last Column", "Banded Rows", "Banded Columns"};
    float left_right = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(boxes[i].kind, "check");
        EXPECT_EQ(boxes[i].label, labels[i]);
        if (i % 2 == 0) left_right = std::max(left_right, boxes[i].rect.x + boxes[i].rect.w);
        if (i >= 2) {
            EXPECT_FLOAT_EQ(boxes[i].rect.x, boxes[i - 2].rect.x) << labels[i];
            EXPECT_FLOAT_EQ(boxes[i].rect.y, boxes[i - 2].rect.y + boxes[i - 2].rect.h + 2) << labels[i];
        }
    }
    for (std::size_t i = 0; i < 6; i += 2) EXPECT_FLOAT_EQ(boxes[i + 1].rect.y, boxes[i].rect.y) << "one row";
    // The toolkit's table starts its columns on whole points.
    EXPECT_NEAR(boxes[1].rect.x, left_right + 2, 0.5f);
}

// The Cell Size boxes are a column of two rows, Height over Width, each a label box 48 × 18 and
// a drag box 72 × 18, a row followed by a 2-point gap.
TEST_F(RibbonGroups, TheCellSizeBoxesAreTwoRowsOfEighteenTwoApart) {
    ASSERT_TRUE(app.session->run("insert.table", Json{{"rows", 2}, {"cols", 2}}));
    frame("Table Layout");
    std::map<std::string, ScreenRect> fields;
    for (const auto& c : frame("Table Layout"))
        if (c.kind == "field") fields[c.id] = c.rect;
    ASSERT_TRUE(fields.contains("##rowHeight") && fields.contains("##columnWidth"));
    const ScreenRect height = fields["##rowHeight"], width = fields["##columnWidth"];
    for (const ScreenRect& r : {height, width}) {
        EXPECT_FLOAT_EQ(r.w, 72);
        EXPECT_FLOAT_EQ(r.h, 18);
    }
    EXPECT_FLOAT_EQ(width.x, height.x);
    EXPECT_FLOAT_EQ(width.y - height.y, 18 + 2);
}

// The Cell Size boxes hold 0.02 to 22 inches, whatever the unit shown: dragging the height box far
// to the right stops at 1584 points in points, inches and millimetres alike.
TEST_F(RibbonGroups, TheCellSizeBoxesHoldTwentyTwoInchesAtMost) {
    ASSERT_TRUE(app.session->run("insert.table", Json{{"rows", 2}, {"cols", 2}}));
    auto row_height = [&]() -> std::optional<float> {
        for (const auto& b : app.session->doc.body)
            if (const auto* t = b->table()) return t->rows.at(0).props->height;
        return std::nullopt;
    };
    for (const auto& [unit, most] :
         {std::pair{geom::Unit(geom::Unit::points), 1584.0f}, std::pair{geom::Unit(geom::Unit::inches), 1584.0f},
          std::pair{geom::Unit(geom::Unit::millimeters), 1584.0f}}) {
        SCOPED_TRACE(std::string(unit.name()));
        ASSERT_TRUE(app.run("file.options", Json{{"units", std::string(unit.name())}}));
        frame("Table Layout");
        std::optional<ScreenRect> box;
        for (const auto& c : frame("Table Layout"))
            if (c.kind == "field" && c.id == "##rowHeight") box = c.rect;
        ASSERT_TRUE(box);
        ImVec2 at(box->x + box->w / 2, box->y + box->h / 2);
        frame("Table Layout", at, true);
        for (int i = 0; i < 40; ++i) {
            at.x += 4000;
            frame("Table Layout", at, true);
        }
        frame("Table Layout", at, false);
        const auto height = row_height();
        ASSERT_TRUE(height);
        EXPECT_NEAR(*height, most, 0.01f);
    }
}

// The ribbon's length boxes show the unit and the decimal separator a command of the window chose
// just before: a 72-point row height and left indent are 2,54 cm in Germany, 1" in inches.
TEST_F(RibbonGroups, TheLengthBoxesShowTheUnitAndSeparatorChosenLast) {
    ASSERT_TRUE(app.session->run("insert.table", Json{{"rows", 2}, {"cols", 2}}));
    ASSERT_TRUE(app.session->run("para.indents", Json{{"left", 72}}));
    ASSERT_TRUE(app.session->run("table.rowHeight", Json{{"height", 72}, {"rule", "exact"}}));
    auto shown = [&](const char* tab, const char* id) {
        std::optional<std::string> text;
        for (const auto& c : frame(tab))
            if (c.kind == "field" && c.id == id) text = c.label;
        return text;
    };
    struct Case {
        Json args;
        const char* shown;
    };
    for (const Case& c : {Case{{{"region", "de-DE"}}, "2,54 cm"}, Case{{{"units", "inches"}}, "1\""},
                          Case{{{"region", "en-US"}, {"units", "centimeters"}}, "2.54 cm"}}) {
        ASSERT_TRUE(app.run("file.options", c.args));
        EXPECT_EQ(shown("Table Layout", "##rowHeight"), c.shown) << c.args.dump();
        EXPECT_EQ(shown("Layout", "##indentLeft"), c.shown) << c.args.dump();
    }
}

// The Layout tab's Paragraph body is a grid of four columns 4 apart, its rows 20 high and 1.5
// apart: the captions, the indent fields, 8 further on the spacing captions and the spacing
// fields, each field 64 × 20.
TEST_F(RibbonGroups, TheLayoutParagraphFieldsStandInAGridOfFourColumns) {
    frame("Layout");
    std::map<std::string, ScreenRect> fields;
    for (const auto& c : frame("Layout"))
        if (c.kind == "field") fields[c.id] = c.rect;
    ASSERT_EQ(fields.size(), 4u);
    const ScreenRect left = fields["##indentLeft"], right = fields["##indentRight"];
    const ScreenRect before = fields["##spaceBefore"], after = fields["##spaceAfter"];
    EXPECT_FLOAT_EQ(right.y - left.y, 20 + 1.5f);
    EXPECT_FLOAT_EQ(before.y, left.y) << "one row";
    EXPECT_FLOAT_EQ(after.y, right.y);
    EXPECT_FLOAT_EQ(left.y, 4 + 20 + 1.5f) << "under the caption row";
    for (const ScreenRect& r : {left, right, before, after}) {
        EXPECT_FLOAT_EQ(r.w, 64);
        EXPECT_FLOAT_EQ(r.h, 20);
    }
    auto widest = [](std::initializer_list<std::pair<const char*, fonts::Family>> texts) {
        float w = 0;
        for (const auto& [text, family] : texts) {
            fonts::push(family, 11.5f);
            w = std::max(w, ImGui::CalcTextSize(text).x);
            fonts::pop();
        }
        return w;
    };
    float spacing = 0;
    frame_with(false, [&] {
        spacing = widest({{"Spacing", fonts::Family::semibold},
                          {"Before:", fonts::Family::proportional},
                          {"After:", fonts::Family::proportional}});
    });
    EXPECT_FLOAT_EQ(before.x - (left.x + 64), 4 + 8 + spacing + 4);
}

// That grid is a toolkit table of four columns and three rows: its second column
// starts at the indent fields and its fourth at the spacing fields, each of its rows 20 high with
// 1.5 below it.
TEST_F(RibbonGroups, TheLayoutParagraphGridIsTheToolkitsTable) {
    frame("Layout");
    std::map<std::string, ScreenRect> fields;
    for (const auto& c : frame("Layout"))
        if (c.kind == "field") fields[c.id] = c.rect;
    const ScreenRect left = fields["##indentLeft"], before = fields["##spaceBefore"];
    const ImGuiTable* grid = nullptr;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (int i = 0; i < g.Tables.GetMapSize(); ++i)
        if (const ImGuiTable* t = g.Tables.TryGetMapData(i); t && t->OuterRect.Contains(ImVec2(left.x + 1, left.y + 1)))
            grid = t;
    ASSERT_TRUE(grid) << "no table holds the fields";
    EXPECT_EQ(grid->ColumnsCount, 4);
    EXPECT_EQ(grid->CurrentRow + 1, 3) << "rows drawn";
    EXPECT_FLOAT_EQ(grid->Columns[1].WorkMinX, left.x);
    EXPECT_FLOAT_EQ(grid->Columns[3].WorkMinX, before.x);
    EXPECT_FLOAT_EQ(grid->OuterRect.GetHeight(), 3 * (20 + 1.5f));
}

// The toolkit table that holds the point (x, y) after the last frame, if any.
const ImGuiTable* table_at(float x, float y) {
    const ImGuiTable* found = nullptr;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (int i = 0; i < g.Tables.GetMapSize(); ++i)
        if (const ImGuiTable* t = g.Tables.TryGetMapData(i); t && t->OuterRect.Contains(ImVec2(x, y))) found = t;
    return found;
}

// The table tabs' grids are toolkit tables filled row by row: Table Style Options two columns
// of check boxes in three rows, the Alignment buttons three columns in three rows. Each holds
// all of its group's controls of that kind, in reading order.
TEST_F(RibbonGroups, TheTableTabsGridsAreTheToolkitsTables) {
    ASSERT_TRUE(app.session->run("insert.table", Json{{"rows", 2}, {"cols", 2}}));
    const struct {
        const char *tab, *group, *kind;
        int columns;
    } grids[] = {{"Table Design", "Table Style Options", "check", 2}, {"Table Layout", "Alignment", "small", 3}};
    for (const auto& c : grids) {
        SCOPED_TRACE(c.group);
        frame(c.tab);
        std::vector<ScreenRect> cells;
        for (const auto& control : frame(c.tab))
            if (control.group == c.group && control.kind == c.kind) cells.push_back(control.rect);
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(3 * c.columns));
        const ImGuiTable* grid = table_at(cells[0].x + 1, cells[0].y + 1);
        ASSERT_TRUE(grid) << "no table holds the controls";
        EXPECT_EQ(grid->ColumnsCount, c.columns);
        EXPECT_EQ(grid->CurrentRow + 1, 3) << "rows drawn";
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const ImVec2 centre(cells[i].x + cells[i].w / 2, cells[i].y + cells[i].h / 2);
            EXPECT_TRUE(grid->OuterRect.Contains(centre)) << i;
            const int column = static_cast<int>(i) % c.columns;
            EXPECT_FLOAT_EQ(cells[i].x, grid->Columns[column].WorkMinX) << i;
            if (column > 0) {
                EXPECT_FLOAT_EQ(cells[i].y, cells[i - 1].y) << i << " shares its row";
            }
        }
    }
}

// A group's dialog launcher stands in the title band, its centre 6 left of the group's right edge
// and 75 below the group's top; hovered it gets a 15 × 15 background, clicked it runs its command
// once. The separator after a group runs from 4 to 80 below the top.
TEST_F(RibbonGroups, TheDialogLauncherSitsInTheCornerOfItsGroupsTitleBand) {
    frame("Home");
    const std::vector<ZuvaApp::RibbonControl> drawn = frame("Home");
    std::vector<std::string> groups;
    for (const auto& c : drawn)
        if (groups.empty() || groups.back() != c.group) groups.push_back(c.group);
    const float top = 4;
    std::optional<ScreenRect> clipboard;
    int launchers = 0;
    const ImU32 separator = theme::Tokens::get().border.packed();
    // The separator lines from 4 to 80 below the top, left to right: the vertices of each lie
    // within a few pixels across, and the middle of them is half a pixel past the line's x (the
    // toolkit draws a line over the pixel column that starts at its x).
    struct Line {
        float x0 = 1e9f, x1 = -1e9f;
        bool starts = false, ends = false;
    };
    std::vector<Line> lines;
    std::vector<std::pair<float, float>> ends_of;  // x, y of each vertex at an end
    const ImDrawData* drawn_data = ImGui::GetDrawData();
    for (int l = 0; l < drawn_data->CmdListsCount; ++l)
        for (const ImDrawVert& v : drawn_data->CmdLists[l]->VtxBuffer)
            if (v.col == separator && v.pos.y >= top + 4 && v.pos.y <= top + 80.75f)
                ends_of.emplace_back(v.pos.x, v.pos.y);
    std::sort(ends_of.begin(), ends_of.end());
    for (const auto& [x, y] : ends_of) {
        if (lines.empty() || x > lines.back().x1 + 3) lines.emplace_back();
        Line& line = lines.back();
        line.x0 = std::min(line.x0, x), line.x1 = std::max(line.x1, x);
        line.starts = line.starts || y < top + 4.75f;
        line.ends = line.ends || y >= top + 80;
    }
    std::vector<float> separators;
    for (const Line& line : lines)
        if (line.starts && line.ends) separators.push_back((line.x0 + line.x1) / 2 - 0.5f);
    ASSERT_GE(separators.size(), groups.size()) << "a separator after every group";
    // The room after a group: the row's item spacing, 5 px, the separator and 6 px.
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::string& group = groups[g];
        const float right = separators[g] - 5 - spacing;
        for (const auto& c : drawn) {
            if (c.group != group) continue;
            EXPECT_LE(c.rect.x + c.rect.w, right + 0.01f) << group << " " << c.id;
            if (g > 0) {
                EXPECT_GE(c.rect.x, separators[g - 1] + 6) << group << " " << c.id;
            }
            if (c.kind != "launcher") continue;
            ++launchers;
            EXPECT_FLOAT_EQ(c.rect.w, 11) << group;
            EXPECT_FLOAT_EQ(c.rect.h, 11) << group;
            EXPECT_FLOAT_EQ(c.rect.x + c.rect.w / 2, right - 6) << group;
            EXPECT_FLOAT_EQ(c.rect.y + c.rect.h / 2, top + 75) << group;
            if (group == "Clipboard") clipboard = c.rect;
        }
    }
    EXPECT_EQ(launchers, 4);
    ASSERT_TRUE(clipboard);

    const ImVec2 at(clipboard->x + 5, clipboard->y + 5);
    frame("Home", at);
    const ImU32 hover = theme::Tokens::get().hover.packed();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
            if (v.col == hover && std::abs(v.pos.x - at.x) < 12 && std::abs(v.pos.y - at.y) < 12) {
                x0 = std::min(x0, v.pos.x), y0 = std::min(y0, v.pos.y);
                x1 = std::max(x1, v.pos.x), y1 = std::max(y1, v.pos.y);
            }
    // (the filled shape's opaque vertices lie half a pixel inside its edge)
    EXPECT_NEAR(x0, clipboard->x - 2, 0.5f);
    EXPECT_NEAR(y0, clipboard->y - 2, 0.5f);
    EXPECT_NEAR(x1, clipboard->x + 13, 0.5f);
    EXPECT_NEAR(y1, clipboard->y + 13, 0.5f);

    const bool shown = app.session->view.clipboardPane;
    app.canvas.focus_request = false;
    frame("Home", at, true);
    frame("Home", at);
    EXPECT_NE(app.session->view.clipboardPane, shown) << "the click ran the launcher's command";
    EXPECT_FALSE(app.canvas.focus_request) << "the launcher only runs its command";
    frame("Home", at);
    EXPECT_NE(app.session->view.clipboardPane, shown) << "once";
}

// The Home tab's Clipboard and Font groups: their controls in order, with the text of their
// tooltips (the Paste button's names its chord as the Mac writes it).
TEST_F(RibbonGroups, TheClipboardAndFontGroupsDrawTheirControls) {
    frame("Home");
    std::vector<std::string> controls;
    for (const auto& c : frame("Home"))
        if ((c.group == "Clipboard" || c.group == "Font") && c.kind != "launcher")
            controls.push_back(c.group + " | " + c.kind + " | " + c.id + (c.kind == "combo" ? "" : " | " + c.label));
    const std::vector<std::string> want = {
        "Clipboard | largeMenu | edit.paste | Paste (\u2318V)",
        "Clipboard | small | edit.cut | Cut",
        "Clipboard | small | edit.copy | Copy",
        "Clipboard | small | edit.formatPainter | Format Painter",
        "Font | combo | font",
        "Font | combo | size",
        "Font | small | format.growFont | Increase Font Size",
        "Font | small | format.shrinkFont | Decrease Font Size",
        "Font | smallMenu | format.changeCase | Change Case",
        "Font | small | format.clear | Clear All Formatting",
        "Font | small | format.phonetic | Phonetic Guide",
        "Font | small | format.bold | Bold",
        "Font | small | format.italic | Italic",
        "Font | split | format.underline | Underline",
        "Font | small | format.strikethrough | Strikethrough",
        "Font | small | format.subscript | Subscript",
        "Font | small | format.superscript | Superscript",
        "Font | small | format.border | Character Border",
        "Font | small | format.enclose | Enclose Characters",
        "Font | smallMenu |  | Text Effects and Typography",
        "Font | split | format.highlight | Text Highlight Color",
        "Font | split | format.color | Font Color",
    };
    EXPECT_EQ(controls, want);
}

// The References tab: its seven groups' controls in order (with the text of their tooltips),
// Insert Citation enabled though it runs nothing, and the style button naming the session's
// citation style.
TEST_F(RibbonGroups, TheReferencesTabDrawsItsGroupsControls) {
    auto drawn = [&] {
        frame("References");
        return frame("References");
    };
    std::vector<std::string> controls;
    for (const auto& c : drawn())
        if (c.kind != "launcher") controls.push_back(c.group + " | " + c.kind + " | " + c.id + " | " + c.label);
    const std::vector<std::string> want = {
        "Table of Contents | largeMenu | references.toc | Table of Contents",
        "Table of Contents | smallMenu | references.addText | Add Text",
        "Table of Contents | small | references.updateToc | Update Table",
        "Footnotes | large | references.footnote | Insert Footnote",
        "Footnotes | small | references.endnote | Insert Endnote",
        "Footnotes | small | references.nextFootnote | Next Footnote",
        "Footnotes | small | references.notes | Show Notes",
        "Research | large | references.researcher | Researcher",
        "Citations & Bibliography | largeMenu |  | Insert Citation",
        "Citations & Bibliography | small | references.sources | Manage Sources",
        "Citations & Bibliography | smallMenu | references.citationStyle | Citation Style",
        "Citations & Bibliography | small | references.bibliography | Bibliography",
        "Captions | large | references.caption | Insert Caption",
        "Captions | small | references.tableOfFigures | Insert Table of Figures",
        "Captions | small | references.updateFigures | Update Table of Figures",
        "Captions | small | insert.crossReference | Cross-reference",
        "Index | large | references.markEntry | Mark Entry",
        "Index | small | references.index | Insert Index",
        "Index | small | references.updateIndex | Update Index",
        "Table of Authorities | large | references.markCitation | Mark Citation",
        "Table of Authorities | small | references.tableOfAuthorities | Insert Table of Authorities",
        "Table of Authorities | small | references.updateAuthorities | Update Table",
    };
    EXPECT_EQ(controls, want);

    auto control = [&](std::string_view group, std::string_view label) {
        for (const auto& c : drawn())
            if (c.group == group && c.label == label) return c;
        ADD_FAILURE() << label;
        return ZuvaApp::RibbonControl{};
    };
    EXPECT_TRUE(control("Citations & Bibliography", "Insert Citation").enabled);
    const float apa = control("Citations & Bibliography", "Citation Style").rect.w;
    app.session->citation_style = "Chicago Manual of Style";
    EXPECT_GT(control("Citations & Bibliography", "Citation Style").rect.w, apa + 40) << "the label names the style";
}

// One frame of the whole ribbon bar, 1280 points across, with the pointer at `at` and the given
// mouse button held or not.
void bar_frame(ZuvaApp& app, ImVec2 at, ImGuiMouseButton button, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.MousePos = at;
    io.MouseDown[button] = down;
    app.ribbon_controls.clear();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1280, 200));
    ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration);
    (void)ribbon::show(app, theme::Tokens::get(), 0, 1280);
    ImGui::End();
    ImGui::Render();
}

// With every tab hidden, Home stays chosen though hidden: its body draws no groups, yet a right
// click on it still opens the customisation menu, the way back to showing the tabs.
TEST_F(TabFrames, AHiddenChosenTabKeepsTheBodysMenu) {
    for (const auto& tab : engine::ribbon::default_tabs())
        ASSERT_TRUE(app.session->ribbon.set_hidden(tab.name, true)) << tab.name;
    app.ui.tab = "Home";
    auto bar = [&](bool right_down) { bar_frame(app, ImVec2(400, 60), ImGuiMouseButton_Right, right_down); };
    bar(false);
    EXPECT_EQ(app.ui.tab, "Home");
    EXPECT_TRUE(app.ribbon_controls.empty()) << "no groups";
    bar(true);
    bar(false);
    bar(false);
    EXPECT_TRUE(app.ribbon_controls.empty()) << "no groups";
    EXPECT_GT(GImGui->OpenPopupStack.Size, 0) << "the body's menu is open";
}

// The body draws the groups of the chosen tab by its name: "Equation" with the caret outside any
// equation and a name no tab has draw Home's groups; a built-in tab's own groups come before the
// user's groups added to it.
TEST_F(TabFrames, TheBodyDrawsHomeForOtherNamesAndTheUsersGroupsAfterTheTabsOwn) {
    auto groups = [&](const std::string& tab) {
        app.ui.tab = tab;
        bar_frame(app, ImVec2(-100, -100), ImGuiMouseButton_Left, false);
        std::vector<std::string> out;
        for (const auto& c : app.ribbon_controls)
            if (out.empty() || out.back() != c.group) out.push_back(c.group);
        return out;
    };
    const std::vector<std::string> home = groups("Home");
    ASSERT_GE(home.size(), 3u);
    EXPECT_EQ(home.front(), "Clipboard");
    for (const char* other : {"Equation", "Nonesuch"}) EXPECT_EQ(groups(other), home) << other;
    EXPECT_NE(groups("Insert"), home);
    ASSERT_TRUE(app.session->ribbon.new_group("Home", "Mine"));
    ASSERT_TRUE(app.session->ribbon.add(*app.session->registry, "Home", "Mine", "format.bold", std::nullopt));
    std::vector<std::string> with_mine = home;
    with_mine.push_back("Mine");
    EXPECT_EQ(groups("Home"), with_mine);
}

// Without a document the tab row does not react to the pointer but for the File tab's header:
// a click on Home leaves the chosen tab as it was, a click on File still opens the File view.
// With a document both react.
TEST_F(TabFrames, WithoutADocumentOnlyTheFileTabsHeaderTakesClicks) {
    auto bar = [&](ImVec2 at, bool down) { bar_frame(app, at, ImGuiMouseButton_Left, down); };
    auto click = [&](ImVec2 at) {
        bar(at, false);
        bar(at, true);
        bar(at, false);
    };
    // The headers' labels in the 12.5-point "medium" face, 18 wider, 2 apart from 8 on.
    float file = 0, home = 0;
    bar(ImVec2(-100, -100), false);
    ImGui::NewFrame();
    fonts::push(fonts::Family::medium, 12.5f);
    file = ImGui::CalcTextSize("File").x + 18;
    home = ImGui::CalcTextSize("Home").x + 18;
    fonts::pop();
    ImGui::EndFrame();
    const ImVec2 file_at(8 + file / 2, 15), home_at(8 + file + 2 + home / 2, 15);
    // The header clicked with a document open or not, and where the window is after it ("File
    // view", or the chosen tab), starting on Help.
    struct Case {
        bool open;
        const char* header;
        std::string_view after;
    };
    for (const Case& c : {Case{true, "Home", "Home"}, Case{false, "Home", "Help"}, Case{false, "File", "File view"},
                          Case{true, "File", "File view"}}) {
        SCOPED_TRACE(std::string(c.open ? "open, " : "closed, ") + c.header);
        app.closed_document.reset();
        if (!c.open) app.closed_document = app.session->document_generation;
        app.ui.tab = "Help";
        app.ui.backstage = false;
        click(std::string_view(c.header) == "File" ? file_at : home_at);
        EXPECT_EQ(app.ui.backstage, c.after == "File view");
        EXPECT_EQ(app.ui.tab, c.after == "File view" ? "Help" : c.after);
    }
}

// A double click on a tab's header folds the ribbon to its tab row, but not on File's.
TEST_F(TabFrames, ADoubleClickOnATabButFileCollapsesTheRibbon) {
    auto bar = [&](ImVec2 at, bool down) { bar_frame(app, at, ImGuiMouseButton_Left, down); };
    bar(ImVec2(-100, -100), false);
    ImGui::NewFrame();
    fonts::push(fonts::Family::medium, 12.5f);
    const float file = ImGui::CalcTextSize("File").x + 18, home = ImGui::CalcTextSize("Home").x + 18;
    fonts::pop();
    ImGui::EndFrame();
    const ImVec2 file_at(8 + file / 2, 15), home_at(8 + file + 2 + home / 2, 15);
    struct Case {
        const char* header;
        ImVec2 at;
        bool collapsed;
    };
    for (const Case& c : {Case{"File", file_at, false}, Case{"Home", home_at, true}}) {
        SCOPED_TRACE(c.header);
        app.ui.tab = "Home";
        app.ui.backstage = false;
        app.ui.ribbonCollapsed = false;
        bar(c.at, false);
        for (int i = 0; i < 2; ++i) {
            bar(c.at, true);
            bar(c.at, false);
        }
        EXPECT_EQ(app.ui.ribbonCollapsed, c.collapsed);
    }
}

}  // namespace
}  // namespace quirewell::interface
