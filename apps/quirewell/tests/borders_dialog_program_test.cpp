// The real program under a display: the Borders and Shading dialog opened from the Home tab's
// Borders menu, the Design tab's Page Borders button and by name, each page's controls as the
// window reports them, settings chosen by clicks on the presets, the style and width lists, the
// colour menu, the side buttons and the preview, confirmed into the document and checked in the
// DOCX saved afterwards; screenshots of every page in both themes.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "saved_docx.hpp"
#include "window_shots.hpp"

namespace borders_dialog_program {

using namespace quirewell::testing;

void click_at(Program& p, double x, double y) {
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
    frames(p, 3);
}

void click_rect(Program& p, const Json& r) {
    click_at(p, r[0].get<double>() + r[2].get<double>() / 2, r[1].get<double>() + r[3].get<double>() / 2);
}

Json items(Program& p) { return inspect_now(p)["dialogItems"]; }

// Every control each page must show, and those it must not.
void expect_controls(Program& p, std::initializer_list<const char*> shown, std::initializer_list<const char*> absent) {
    const Json all = items(p);
    for (const char* key : shown) EXPECT_TRUE(all.contains(key)) << key << " in " << all.dump();
    for (const char* key : absent) EXPECT_FALSE(all.contains(key)) << key << " in " << all.dump();
}

// Opens a list box of the dialog and clicks one of its entries.
void choose(Program& p, const std::string& box, const std::string& entry) {
    click_dialog_item(p, box);
    click_dialog_item(p, box + "." + entry);
}

// The centre of the first run of a colour in a screenshot.
std::optional<std::pair<int, int>> find_colour(const Picture& pic, uint32_t colour) {
    for (int y = 0; y + 3 < pic.height; ++y)
        for (int x = 0; x + 3 < pic.width; ++x)
            if (pic.at(x, y) == colour && pic.at(x + 3, y + 3) == colour) return std::pair{x + 4, y + 4};
    return std::nullopt;
}

// Opens a colour field of the dialog and picks the standard purple from its menu.
void pick_purple(Program& p, Shots& shots, const std::string& field) {
    click_dialog_item(p, field);
    ASSERT_EQ(p.call("ui.move", {{"x", 5}, {"y", 400}})["ok"], true);
    frames(p);
    const auto menu = shots.take(p, field + "-menu");
    ASSERT_TRUE(menu);
    const auto purple = find_colour(*menu, 0x7030A0);
    ASSERT_TRUE(purple) << "no purple swatch in the colour menu";
    click_at(p, purple->first, purple->second);
}

// The swatch left of a colour field's button `r` (screen points, one pixel each): the grey pixels
// of a line across it, darker than its outline, and how many pixels show `colour`.
struct Swatch {
    int grey = 0, coloured = 0;
    bool rising = false;  // the grey runs from the bottom left to the top right
};
Swatch swatch_left_of(const Picture& pic, const Json& r, uint32_t colour) {
    const int x0 = static_cast<int>(r[0].get<double>()) - 24, x1 = static_cast<int>(r[0].get<double>()) - 2;
    const int y0 = static_cast<int>(r[1].get<double>()), y1 = y0 + static_cast<int>(r[3].get<double>());
    Swatch out;
    std::optional<std::pair<int, int>> first, last;
    for (int x = std::max(x0, 0); x < x1 && x < pic.width; ++x)
        for (int y = std::max(y0, 0); y < y1 && y < pic.height; ++y) {
            const uint32_t c = pic.at(x, y);
            const int red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
            if (c == colour) ++out.coloured;
            if (std::abs(red - green) < 8 && std::abs(green - blue) < 8 && red < 180) {
                ++out.grey;
                if (!first) first = std::pair{x, y};
                last = std::pair{x, y};
            }
        }
    out.rising = first && last && last->first - first->first >= 10 && first->second - last->second >= 10;
    return out;
}

Json pos(int block, int off) { return Json{{"story", "body"}, {"path", {block}}, {"off", off}}; }

// Starts the program with two paragraphs, the caret in the first, the window wide enough for the
// Home tab's groups.
void start(Program& p) {
    ASSERT_EQ(run(p, "document.setText", {{"text", "First paragraph of the sample\nSecond paragraph"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", pos(0, 3)}})["ok"], true);
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Home"}})["ok"], true);
    frames(p, 2);
    ASSERT_EQ(p.call("ui.resize", {{"width", 1600}, {"height", 900}})["ok"], true);
    frames(p, 3);
}

Json find_control(Program& p, const std::string& id) {
    const Json ribbon = inspect_after_frame(p)["ribbon"];
    for (const Json& c : ribbon["controls"])
        if (c["id"] == id) return c;
    ADD_FAILURE() << "no ribbon control " << id << " in " << ribbon.dump();
    return nullptr;
}

TEST(BordersDialogProgram, BordersPageFromTheHomeMenuSetsAShadowThatIsSaved) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("borders-dialog");
    start(p);

    // Home › Borders › "Borders and Shading…".
    const Json borders = find_control(p, "para.borders");
    ASSERT_TRUE(borders.is_object());
    const Json& r = borders["rect"];
    click_at(p, r[0].get<double>() + 30, r[1].get<double>() + 11);
    Json menu = inspect_after_frame(p)["menu"];
    ASSERT_TRUE(menu.is_object()) << "the Borders menu";
    Json entry;
    for (const Json& i : menu["items"])
        if (i["label"] == "Borders and Shading\u2026") entry = i;
    ASSERT_TRUE(entry.is_object()) << menu.dump();
    click_rect(p, entry["rect"]);
    Json d = dialog_now(p);
    ASSERT_TRUE(d.is_object()) << "the menu item opens the dialog";
    EXPECT_EQ(d["dialog"], "borders");
    EXPECT_EQ(d["form"]["tab"], 0);
    EXPECT_EQ(d["form"]["para"]["setting"], "none");
    EXPECT_EQ(d["form"]["para"]["width"], 0.5);
    expect_controls(
        p, {"page0",          "page1",          "page2",     "setting.none", "setting.box",  "setting.shadow",
            "setting.threeD", "setting.custom", "style",     "color",        "width",        "preview",
            "side.top",       "side.bottom",    "side.left", "side.right",   "side.between", "applyTo.paragraph",
            "applyTo.text",   "confirm",        "cancel"},
        {"fill", "applyTo.document"});

    // The top edge of the preview's paragraph switches the top side on, then off again.
    const Json box = items(p)["preview"]["rect"];
    const double bx = box[0].get<double>(), by = box[1].get<double>();
    click_at(p, bx + 90, by + 21);
    d = dialog_now(p);
    EXPECT_EQ(d["form"]["para"]["sides"], (Json{true, false, false, false, false}));
    EXPECT_EQ(d["form"]["para"]["setting"], "custom");
    click_at(p, bx + 90, by + 21);
    EXPECT_EQ(dialog_now(p)["form"]["para"]["setting"], "none") << "the last side off";
    // Its middle is the line between paragraphs.
    click_at(p, bx + 90, by + 44);
    EXPECT_EQ(dialog_now(p)["form"]["para"]["sides"], (Json{false, false, false, false, true}));
    click_dialog_item(p, "side.between");
    EXPECT_EQ(dialog_now(p)["form"]["para"]["setting"], "none");

    // A double purple shadow of 1.5 points.
    click_dialog_item(p, "setting.shadow");
    choose(p, "style", "double");
    choose(p, "width", "1.5");
    pick_purple(p, shots, "color");
    d = dialog_now(p);
    EXPECT_EQ(d["form"]["para"], (Json{{"setting", "shadow"},
                                       {"style", "double"},
                                       {"color", "7030A0"},
                                       {"width", 1.5},
                                       {"sides", {true, true, true, true, false}}}))
        << d.dump();
    const auto shot = shots.take(p, "borders-page");
    ASSERT_TRUE(shot);
    expect_dialog_inside(inspect_now(p), *shot);
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());

    const Json para = run(p, "document.paragraph", {{"path", {0}}})["result"]["paragraph"];
    const Json set = para["props"]["borders"];
    EXPECT_EQ(set["top"]["width"], 1.5) << set.dump();
    EXPECT_EQ(set["bottom"]["width"], 3.0);
    EXPECT_EQ(set["right"]["style"], "double");
    EXPECT_EQ(set["left"]["color"], (Json{0x70, 0x30, 0xA0}));

    // Opened again, it reads the shadow back.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "borders"}})["ok"], true);
    d = dialog_now(p);
    EXPECT_EQ(d["form"]["para"]["setting"], "shadow");
    EXPECT_EQ(d["form"]["para"]["width"], 1.5);
    click_dialog_item(p, "cancel");

    const Json saved = saved_and_read(p, shots.dir, R"(
b = d.paragraphs[0]._p.pPr.find(qn('w:pBdr'))
out = {}
for side in ['top', 'left', 'bottom', 'right', 'between']:
    e = None if b is None else b.find(qn('w:' + side))
    out[side] = None if e is None else {'val': e.get(qn('w:val')), 'sz': e.get(qn('w:sz')), 'color': e.get(qn('w:color'))}
out['second'] = d.paragraphs[1]._p.pPr is not None and d.paragraphs[1]._p.pPr.find(qn('w:pBdr')) is not None
print(json.dumps(out))
)");
    EXPECT_EQ(saved["top"], (Json{{"val", "double"}, {"sz", "12"}, {"color", "7030A0"}})) << saved.dump();
    EXPECT_EQ(saved["left"]["sz"], "12");
    EXPECT_EQ(saved["bottom"]["sz"], "24") << "a shadow's bottom is twice as wide";
    EXPECT_EQ(saved["right"]["sz"], "24");
    EXPECT_EQ(saved["between"], nullptr);
    EXPECT_EQ(saved["second"], false) << "only the caret's paragraph";
}

TEST(BordersDialogProgram, PageBorderPageFromTheDesignTabAppliesToTheSection) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("page-border-dialog");
    start(p);
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Design"}})["ok"], true);
    frames(p, 3);
    const Json button = find_control(p, "design.pageBorders");
    ASSERT_TRUE(button.is_object());
    click_rect(p, button["rect"]);
    Json d = dialog_now(p);
    ASSERT_TRUE(d.is_object()) << "Page Borders opens the dialog";
    EXPECT_EQ(d["form"]["tab"], 1);
    EXPECT_EQ(d["form"]["wholeDoc"], true);
    expect_controls(p,
                    {"page0", "page1", "page2", "setting.box", "style", "color", "width", "preview", "side.top",
                     "side.right", "applyTo.document", "applyTo.section", "confirm", "cancel"},
                    {"side.between", "applyTo.paragraph", "fill"});

    // A click in the middle of the page picks no side.
    const Json box = items(p)["preview"]["rect"];
    click_at(p, box[0].get<double>() + 90, box[1].get<double>() + 60);
    EXPECT_EQ(dialog_now(p)["form"]["page"]["setting"], "none");

    click_dialog_item(p, "setting.box");
    choose(p, "style", "dashed");
    choose(p, "width", "3");
    click_dialog_item(p, "side.left");
    click_dialog_item(p, "applyTo.section");
    d = dialog_now(p);
    EXPECT_EQ(d["form"]["page"]["setting"], "custom");
    EXPECT_EQ(d["form"]["page"]["sides"], (Json{true, true, false, true, false}));
    EXPECT_EQ(d["form"]["wholeDoc"], false);
    ASSERT_TRUE(shots.take(p, "page-border-page"));
    // The other pages keep what they hold.
    click_dialog_item(p, "page0");
    EXPECT_EQ(dialog_now(p)["form"]["tab"], 0);
    click_dialog_item(p, "page1");
    EXPECT_EQ(dialog_now(p)["form"]["page"]["style"], "dashed");
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());

    const Json saved = saved_and_read(p, shots.dir, R"(
b = d.sections[-1]._sectPr.find(qn('w:pgBorders'))
out = {}
for side in ['top', 'left', 'bottom', 'right']:
    e = None if b is None else b.find(qn('w:' + side))
    out[side] = None if e is None else {'val': e.get(qn('w:val')), 'sz': e.get(qn('w:sz'))}
out['para'] = d.paragraphs[0]._p.pPr is not None and d.paragraphs[0]._p.pPr.find(qn('w:pBdr')) is not None
print(json.dumps(out))
)");
    EXPECT_EQ(saved["top"], (Json{{"val", "dashed"}, {"sz", "24"}})) << saved.dump();
    EXPECT_EQ(saved["right"], (Json{{"val", "dashed"}, {"sz", "24"}}));
    EXPECT_EQ(saved["bottom"]["val"], "dashed");
    EXPECT_EQ(saved["left"], nullptr) << "switched off";
    EXPECT_EQ(saved["para"], false) << "the paragraph keeps no border";
}

TEST(BordersDialogProgram, ShadingPageAndATextBorderAreSaved) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("shading-dialog");
    start(p);

    // The Shading page by name: a purple fill for the paragraph.
    EXPECT_EQ(p.call("ui.dialog", {{"name", "shading"}})["result"], (Json{{"dialog", "borders"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["form"]["tab"], 2);
    EXPECT_EQ(d["form"]["fill"], "");
    expect_controls(
        p, {"page0", "page1", "page2", "fill", "preview", "applyTo.paragraph", "applyTo.text", "confirm", "cancel"},
        {"setting.none", "style", "side.top"});
    // No fill: the swatch is crossed out by a grey diagonal line and the button says "No Color".
    const auto blank = shots.take(p, "shading-no-fill");
    ASSERT_TRUE(blank);
    const Json fill_rect = items(p)["fill"]["rect"];
    const Swatch none = swatch_left_of(*blank, fill_rect, 0x7030A0);
    EXPECT_GE(none.grey, 10);
    EXPECT_TRUE(none.rising) << "a line from the bottom left to the top right";
    EXPECT_EQ(none.coloured, 0);
    EXPECT_EQ(find_colour(*blank, 0xB01E8F), std::nullopt) << "no stripes of a default colour";
    pick_purple(p, shots, "fill");
    EXPECT_EQ(dialog_now(p)["form"]["fill"], "7030A0");
    EXPECT_EQ(p.call("ui.inspect")["result"]["ui"]["recentColors"], Json::array())
        << "a palette pick in a dialog's field is no recent colour";
    const auto filled = shots.take(p, "shading-page");
    ASSERT_TRUE(filled);
    const Swatch purple = swatch_left_of(*filled, items(p)["fill"]["rect"], 0x7030A0);
    EXPECT_GE(purple.coloured, 100) << "the swatch filled with the colour";
    EXPECT_FALSE(purple.rising);
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());
    EXPECT_EQ(run(p, "document.paragraph", {{"path", {0}}})["result"]["paragraph"]["props"]["shading"],
              (Json{0x70, 0x30, 0xA0}));

    // A box around the selected text of the second paragraph.
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(1, 0)}, {"focus", pos(1, 6)}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "borders"}})["ok"], true);
    click_dialog_item(p, "applyTo.text");
    expect_controls(p, {"side.top", "side.right"}, {"side.between"});
    click_dialog_item(p, "setting.box");
    choose(p, "width", "0.75");
    ASSERT_TRUE(shots.take(p, "text-border"));
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());

    // Cancel changes nothing.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "pageBorders"}})["ok"], true);
    click_dialog_item(p, "setting.box");
    click_dialog_item(p, "cancel");
    EXPECT_TRUE(dialog_now(p).is_null());

    const Json saved = saved_and_read(p, shots.dir, R"(
shd = d.paragraphs[0]._p.pPr.find(qn('w:shd'))
runs = [r for r in d.paragraphs[1].runs]
bdr = [None if r._r.rPr is None or r._r.rPr.find(qn('w:bdr')) is None else
       {'val': r._r.rPr.find(qn('w:bdr')).get(qn('w:val')), 'sz': r._r.rPr.find(qn('w:bdr')).get(qn('w:sz'))}
       for r in runs]
print(json.dumps({'fill': None if shd is None else shd.get(qn('w:fill')), 'runs': [r.text for r in runs], 'bdr': bdr,
                  'pgBorders': d.sections[-1]._sectPr.find(qn('w:pgBorders')) is not None}))
)");
    EXPECT_EQ(saved["fill"], "7030A0") << saved.dump();
    ASSERT_EQ(saved["runs"].size(), 2u) << saved.dump();
    EXPECT_EQ(saved["runs"][0], "Second");
    EXPECT_EQ(saved["bdr"][0], (Json{{"val", "single"}, {"sz", "6"}}));
    EXPECT_EQ(saved["bdr"][1], nullptr) << "the rest of the paragraph has none";
    EXPECT_EQ(saved["pgBorders"], false) << "cancelled";

    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        for (const char* name : {"borders", "pageBorders", "shading"}) {
            ASSERT_EQ(p.call("ui.dialog", {{"name", name}})["ok"], true);
            const auto shot = shots.take(p, std::string(name) + "-" + theme);
            ASSERT_TRUE(shot);
            expect_dialog_inside(inspect_now(p), *shot);
            click_dialog_item(p, "cancel");
        }
    }
}

}  // namespace borders_dialog_program
