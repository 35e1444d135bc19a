// The colour dialog's two tabs in the real program: a click on a hexagon of the palette or of the
// grey row picks its colour and a click between hexagons picks nothing, the pick is marked on
// the hexagon that has it, and on the Custom tab a drag over the colour field and the lightness
// bar makes the new colour, which the hex field shows.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "window_shots.hpp"

namespace colour_dialog_tabs_program_test {

using namespace quirewell::testing;

struct Spot {
    float x = 0, y = 0;
};

// The middle of the pixels of exactly that colour inside the box, in pixels.
std::optional<Spot> middle_of(const Picture& pic, uint32_t colour, int x0, int y0, int x1, int y1) {
    double sx = 0, sy = 0;
    long n = 0;
    for (int y = std::max(0, y0); y < std::min(pic.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(pic.width, x1); ++x)
            if (pic.at(x, y) == colour) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n == 0) return std::nullopt;
    return Spot{float(sx / double(n)) + 0.5f, float(sy / double(n)) + 0.5f};
}

// Whether the pixels of a box around a spot (in points) are the same in both pictures.
bool same_around(const Picture& a, const Picture& b, Spot at, float scale, float reach) {
    const int x0 = int(std::floor((at.x - reach) * scale)), x1 = int(std::ceil((at.x + reach) * scale));
    const int y0 = int(std::floor((at.y - reach) * scale)), y1 = int(std::ceil((at.y + reach) * scale));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

Json form(Program& p) { return inspect_now(p)["dialog"]["form"]; }

TEST(ColourDialogTabsProgram, PicksMarksAndTheCustomField) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("colour-tabs");
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "colors"}})["result"], (Json{{"dialog", "colors"}}));
    const Json ui = inspect_after_frame(p);
    ASSERT_EQ(ui["dialog"]["form"]["rgb"], "000000");
    const auto first = shots.take(p, "standard-black");
    ASSERT_TRUE(first);
    const float scale = float(first->width) / ui["window"][0].get<float>();

    // The pure red hexagon is the fourth to the right of the white centre.
    constexpr float kStep = 19.052559f;
    const auto red = middle_of(*first, 0xFF0000, 0, 0, first->width, first->height);
    ASSERT_TRUE(red) << "no pure red hexagon on the screen";
    const Spot centre{red->x / scale - 4 * kStep, red->y / scale};
    EXPECT_EQ(first->at(int(centre.x * scale), int(centre.y * scale)), 0xFFFFFFu) << "the white centre";
    // The grey row's middle hexagon, 808080, below the palette.
    const auto mid_grey = middle_of(*first, 0x808080, int((centre.x - 8) * scale), int((centre.y + 111) * scale),
                                    int((centre.x + 8) * scale), int((centre.y + 160) * scale));
    ASSERT_TRUE(mid_grey) << "no grey row under the palette";
    const Spot grey{centre.x, mid_grey->y / scale};

    auto click = [&](Spot at) {
        ASSERT_EQ(p.call("ui.click", {{"x", at.x}, {"y", at.y}})["ok"], true);
        frames(p);
    };
    struct Pick {
        const char* what;
        Spot at;
        const char* rgb;
    };
    const Pick picks[] = {
        {"the outer ring at the right", {centre.x + 6 * kStep, centre.y}, "800000"},
        {"between three hexagons, 11 points from each centre", {centre.x + kStep / 2, centre.y + 5.5f}, "800000"},
        {"9 points from a centre", {centre.x + 4 * kStep + 9, centre.y}, "FF0000"},
        {"the middle grey", grey, "808080"},
        {"the last grey", {grey.x + 7 * kStep, grey.y}, "000000"},
        {"the centre", centre, "FFFFFF"},
    };
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.what);
        click(pick.at);
        EXPECT_EQ(form(p)["rgb"], pick.rgb);
    }
    // White is marked on the first grey, not on the palette's centre; 000000 (the start) is
    // marked on the last grey, which the picture of black showed.
    const auto white = shots.take(p, "standard-white");
    ASSERT_TRUE(white);
    const Spot first_grey{grey.x - 7 * kStep, grey.y};
    const Spot last_grey{grey.x + 7 * kStep, grey.y};
    EXPECT_TRUE(same_around(*first, *white, centre, scale, 13)) << "no mark at the centre";
    EXPECT_FALSE(same_around(*first, *white, first_grey, scale, 13)) << "the mark on the first grey";
    EXPECT_FALSE(same_around(*first, *white, last_grey, scale, 13)) << "the last grey's mark went";
    const Spot outer{centre.x + 6 * kStep, centre.y};
    EXPECT_TRUE(same_around(*first, *white, outer, scale, 9)) << "an unmarked hexagon stays as it was";

    // The Custom tab: the colour field lies where the palette's area begins, the lightness bar
    // beside it; the row of the field, the bar and 8 points (280 + 6 + 16 + 6 + 8) stands in the
    // middle of the 330-point column.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "colors"}, {"tab", "custom"}})["ok"], true);
    frames(p);
    ASSERT_EQ(form(p)["tab"], "custom");
    ASSERT_EQ(form(p)["rgb"], "000000") << "a new dialog starts from black";
    // The dialog is as tall as its tab and stands in the middle of the window: the preview beside
    // the column (black over the start) tells how far the tab moved it.
    const auto custom = shots.take(p, "custom-black");
    ASSERT_TRUE(custom);
    auto preview_of = [&](const Picture& pic) {
        return middle_of(pic, 0x000000, int((centre.x + 170) * scale), 0, int((centre.x + 320) * scale), pic.height);
    };
    const auto before = preview_of(*first), after = preview_of(*custom);
    ASSERT_TRUE(before && after) << "no preview beside the column";
    EXPECT_NEAR(after->x, before->x, 0.01f) << "the column is as wide on both tabs";
    const Spot field{centre.x - 165 + 7, centre.y - 111 + (after->y - before->y) / scale};  // its top left corner
    {
        const int mid = int((field.y + 85) * scale);
        const uint32_t inside = custom->at(int((field.x + 3) * scale), mid);
        const uint32_t left_of = custom->at(int((field.x - 4) * scale), mid);
        EXPECT_NE(inside, left_of) << "the field begins 7 points into the column";
        EXPECT_EQ(left_of, custom->at(int((centre.x - 164) * scale), mid))
            << "nothing between the column's edge and it";
    }
    auto drag = [&](Spot from, Spot to) {
        ASSERT_EQ(p.call("ui.drag", {{"x", from.x}, {"y", from.y}, {"toX", to.x}, {"toY", to.y}})["ok"], true);
        frames(p);
    };
    // From black the lightness becomes 0.5; past the left and top edges: hue 0, saturation 1.
    drag({field.x + 140, field.y + 85}, {field.x - 40, field.y - 40});
    EXPECT_EQ(form(p)["rgb"], "FF0000");
    EXPECT_EQ(form(p)["hex"], "FF0000");
    // Past the bottom: saturation 0, a grey of lightness 0.5.
    drag({field.x + 140, field.y + 85}, {field.x + 140, field.y + 260});
    EXPECT_EQ(form(p)["rgb"], "808080");
    // The lightness bar: its top is white, its bottom black, its middle the field's colour.
    drag({field.x + 70, field.y + 85}, {field.x + 70, field.y + 20});  // back to a colour
    const std::string coloured = form(p)["rgb"];
    EXPECT_NE(coloured, "808080");
    const float bar = field.x + 280 + 6 + 8;
    drag({bar, field.y + 85}, {bar, field.y - 30});
    EXPECT_EQ(form(p)["rgb"], "FFFFFF");
    drag({bar, field.y + 85}, {bar, field.y + 400});
    EXPECT_EQ(form(p)["rgb"], "000000");
    drag({bar, field.y + 150}, {bar, field.y + 85});
    EXPECT_EQ(form(p)["rgb"], coloured) << "the hue and saturation were kept";
    ASSERT_TRUE(shots.take(p, "custom"));
    p.call("ui.key", {{"key", "Escape"}});
    frames(p);
    EXPECT_EQ(inspect_now(p)["dialog"], nullptr);
}

// Opened from a dialog's colour field, the colour dialog lies over that dialog and takes Enter
// and Escape for itself: Escape drops it and leaves the field as it was, Enter gives the field
// the new colour; the dialog under it stays open both times and answers its keys again after.
TEST(ColourDialogTabsProgram, OverADialogItTakesEnterAndEscapeForItself) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("text.insert", {{"text", "Words"}})["ok"], true);
    ASSERT_EQ(open_dialog_by_name(p, "font"), (Json{{"dialog", "font"}}));
    auto more_colours = [&] {
        click_dialog_item(p, "color");
        click_dialog_item(p, "moreColors");
        const Json d = inspect_now(p)["dialog"];
        ASSERT_EQ(d["dialog"], "colors") << d.dump();
        EXPECT_EQ(d["form"]["target"], nullptr) << "the field's own dialog";
    };
    more_colours();
    press_key(p, "Escape");
    frames(p, 2);
    Json d = inspect_now(p)["dialog"];
    ASSERT_EQ(d["dialog"], "font") << d.dump();
    EXPECT_EQ(d["color"], "auto");
    EXPECT_EQ(inspect_now(p)["ui"]["recentColors"], Json::array());

    more_colours();
    press_key(p, "Enter");
    frames(p, 2);
    d = inspect_now(p)["dialog"];
    ASSERT_EQ(d["dialog"], "font") << d.dump();
    EXPECT_EQ(d["color"], "000000") << "no starting colour: black";
    EXPECT_EQ(inspect_now(p)["ui"]["recentColors"], Json::array({"000000"}));

    press_key(p, "Escape");
    frames(p, 2);
    EXPECT_EQ(inspect_now(p)["dialog"], nullptr) << "the dialog under it answers Escape again";
}

// A document of selected words, in the given colour when one is given, with the Home tab shown.
void selected_words_on_home(Program& p, const char* colour = nullptr) {
    ASSERT_EQ(p.call("document.setText", {{"text", "Coloured words"}})["ok"], true);
    ASSERT_EQ(run(p, "select.all")["ok"], true);
    if (colour) {
        ASSERT_EQ(run(p, "format.color", {{"color", colour}})["ok"], true);
    }
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Home"}})["ok"], true);
}

// Opens the drop-down of a Home tab colour split button by its arrow, the button's right end,
// and gives the open menu's inspection (null when none opened).
Json open_drop_down(Program& p, const std::string& command) {
    Json button;
    const Json ui = inspect_now(p);
    for (const Json& control : ui["ribbon"]["controls"])
        if (control["id"] == command) button = control;
    if (!button.is_object()) {
        ADD_FAILURE() << "no " << command << " button on the Home tab";
        return nullptr;
    }
    const Json& r = button["rect"];
    EXPECT_EQ(p.call("ui.click", {{"x", r[0].get<float>() + r[2].get<float>() - 5},
                                  {"y", r[1].get<float>() + r[3].get<float>() / 2}})["ok"],
              true);
    return inspect_now(p)["menu"];
}

// "More Colors…" at the foot of a command's colour drop-down opens the colour dialog for that
// command: the font colour's on the selected text's colour (none for an automatic colour, and
// the new colour black), every other command's with no current colour.
TEST(ColourDialogTabsProgram, MoreColoursStartsFromTheSelectedTextsColour) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    selected_words_on_home(p);
    struct Case {
        const char* text_colour;
        const char* command;
        Json current;
        const char* start;
    } cases[] = {{"FF0000", "format.color", "FF0000", "FF0000"},
                 {"auto", "format.color", nullptr, "000000"},
                 {"00B050", "para.shading", nullptr, "000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " over " + c.text_colour);
        ASSERT_EQ(run(p, "format.color", {{"color", c.text_colour}})["ok"], true);
        const Json menu = open_drop_down(p, c.command);
        ASSERT_TRUE(menu.is_object()) << "the drop-down did not open";
        Json more;
        for (const Json& item : menu["items"])
            if (item["label"] == "More Colors\u2026") more = item;
        ASSERT_TRUE(more.is_object()) << menu.dump();
        const Json& m = more["rect"];
        ASSERT_EQ(
            p.call("ui.click", {{"x", m[0].get<float>() + 40}, {"y", m[1].get<float>() + m[3].get<float>() / 2}})["ok"],
            true);
        const Json d = inspect_now(p)["dialog"];
        ASSERT_EQ(d["dialog"], "colors") << d.dump();
        EXPECT_EQ(d["form"]["target"], c.command);
        EXPECT_EQ(d["form"]["current"], c.current);
        EXPECT_EQ(d["form"]["rgb"], c.start);
        EXPECT_EQ(inspect_now(p)["menu"], nullptr) << "the drop-down closed";
        press_key(p, "Escape");
        frames(p, 2);
        ASSERT_EQ(inspect_now(p)["dialog"], nullptr);
    }
}

// "More Colors…" of a dialog's colour field opens the colour dialog on the field's colour, and a
// colour confirmed there shows at once in the recent row of every colour drop-down.
TEST(ColourDialogTabsProgram, AFieldsColourJoinsTheRecentRowOfTheDropDowns) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    selected_words_on_home(p, "7030A0");
    // The swatches of the font colour drop-down, in their order.
    auto swatches = [&] {
        frames(p);
        std::vector<std::string> cells;
        const Json menu = open_drop_down(p, "format.color");
        if (!menu.is_object()) return cells;
        for (const Json& item : menu["items"])
            if (item["kind"] == "cell") cells.push_back(item["label"]);
        press_key(p, "Escape");
        frames(p, 2);
        EXPECT_EQ(inspect_now(p)["menu"], nullptr);
        return cells;
    };
    const auto before = swatches();
    ASSERT_EQ(before.size(), 70u) << "the grid and the standard colours, no recent colour yet";

    ASSERT_EQ(open_dialog_by_name(p, "font"), (Json{{"dialog", "font"}}));
    ASSERT_EQ(inspect_now(p)["dialog"]["color"], "7030A0");
    click_dialog_item(p, "color");
    click_dialog_item(p, "moreColors");
    Json d = inspect_now(p)["dialog"];
    ASSERT_EQ(d["dialog"], "colors") << d.dump();
    EXPECT_EQ(d["form"]["target"], nullptr) << "opened for the field";
    EXPECT_EQ(d["form"]["current"], "7030A0") << "the field's colour";
    EXPECT_EQ(d["form"]["rgb"], "7030A0");
    press_key(p, "Enter");
    frames(p, 2);
    d = inspect_now(p)["dialog"];
    ASSERT_EQ(d["dialog"], "font") << d.dump();
    EXPECT_EQ(d["color"], "7030A0");
    EXPECT_EQ(inspect_now(p)["ui"]["recentColors"], Json::array({"7030A0"}));
    press_key(p, "Escape");
    frames(p, 2);
    ASSERT_EQ(inspect_now(p)["dialog"], nullptr);

    const auto after = swatches();
    ASSERT_EQ(after.size(), 71u) << "one recent colour";
    EXPECT_EQ(after.back(), "7030A0");
}

}  // namespace colour_dialog_tabs_program_test
