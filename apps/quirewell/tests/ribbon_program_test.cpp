// The real program under a display: the ribbon's tabs drawn by their own tab functions — their
// groups and controls as the window reports them, the widths that fit a 1,280-point window, the
// pressed look of toggles, the font boxes, scrolling a narrow body, contextual tabs and key tips —
// and screenshots of every tab in both themes and two languages.
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace ribbon_program_test {

using namespace quirewell::testing;

const std::vector<std::string> kStandardTabs = {"Home",     "Insert", "Draw", "Design",    "Layout", "References",
                                                "Mailings", "Review", "View", "Developer", "Zotero", "Help"};

Json ribbon(Program& p) { return inspect_after_frame(p)["ribbon"]; }

void choose(Program& p, const std::string& tab) {
    ASSERT_EQ(p.call("ui.tab", {{"tab", tab}})["ok"], true);
    frames(p, 3);
}

// Makes the window `points` wide by the interface's size, not by resizing the window (a resize
// under the test display can end the program with an X error): the window stays as many pixels
// wide and holds fewer or more points.
void width_in_points(Program& p, float points) {
    ASSERT_EQ(p.call("ui.interfaceSize", {{"percent", 100}})["ok"], true);
    frames(p, 3);
    const float pixels = inspect_after_frame(p)["window"][0].get<float>();
    ASSERT_EQ(p.call("ui.interfaceSize", {{"percent", 100 * pixels / points}})["ok"], true);
    frames(p, 4);
}

std::vector<std::string> groups_of(const Json& r) {
    std::vector<std::string> out;
    for (const Json& c : r["controls"])
        if (out.empty() || out.back() != c["group"]) out.push_back(c["group"]);
    return out;
}

Json control(const Json& r, const std::string& id, const std::string& label = "") {
    for (const Json& c : r["controls"])
        if (c["id"] == id && (label.empty() || c["label"] == label)) return c;
    return nullptr;
}

// A document of two words, all selected, with the Home tab chosen.
void words_selected(Program& p) {
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    ASSERT_EQ(run(p, "select.all")["ok"], true);
    choose(p, "Home");
}

void click_centre(Program& p, const Json& c) {
    const auto& rc = c["rect"];
    ASSERT_EQ(p.call("ui.click", {{"x", rc[0].get<float>() + rc[2].get<float>() / 2},
                                  {"y", rc[1].get<float>() + rc[3].get<float>() / 2}})["ok"],
              true);
}

void key(Program& p, const std::string& name, bool ctrl = false) {
    Json args{{"key", name}};
    if (ctrl) args["ctrl"] = true;
    ASSERT_EQ(p.call("ui.key", args)["ok"], true);
    frames(p);
}

// Types over a number box of the ribbon: a double click makes it a text field, the text is
// replaced and Enter takes the value.
void type_into(Program& p, const Json& box, const std::string& text) {
    ASSERT_TRUE(box.is_object()) << "no such box";
    const auto& rc = box["rect"];
    ASSERT_EQ(p.call("ui.click", {{"x", rc[0].get<float>() + rc[2].get<float>() / 2},
                                  {"y", rc[1].get<float>() + rc[3].get<float>() / 2},
                                  {"count", 2}})["ok"],
              true);
    frames(p, 3);
    key(p, "A", true);
    ASSERT_EQ(p.call("ui.text", {{"text", text}})["ok"], true);
    frames(p);
    key(p, "Enter");
    frames(p, 3);
}

// The controls of one group, in drawing order.
std::vector<Json> group_controls(const Json& r, const std::string& group) {
    std::vector<Json> out;
    for (const Json& c : r["controls"])
        if (c["group"] == group) out.push_back(c);
    return out;
}

// A picture of one pixel, 100 points square, at the start of the document, selected.
constexpr const char* kPixelPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";
Json pos(int off) { return Json{{"story", "body"}, {"path", {0}}, {"off", off}}; }
// `command` puts an object at the start of a one-paragraph document, and the object is selected.
void object_selected(Program& p, const std::string& command, const Json& args) {
    ASSERT_EQ(run(p, "document.setText", {{"text", "After the object."}})["ok"], true);
    ASSERT_EQ(p.call("caret.set", {{"pos", pos(0)}})["ok"], true);
    const Json made = run(p, command, args);
    ASSERT_EQ(made["ok"], true) << made.dump();
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(0)}, {"focus", pos(3)}})["ok"], true);
    frames(p, 3);
}
void picture_selected(Program& p) { object_selected(p, "insert.picture", {{"data", kPixelPng}, {"width", 100}}); }

// The picture at the start of the document as the model holds it.
Json first_picture(Program& p) {
    const Json para = run(p, "document.paragraph", {{"path", {0}}})["result"];
    Json found;
    std::function<void(const Json&)> look = [&](const Json& j) {
        if (!found.is_null()) return;
        if (j.is_object()) {
            if (j.contains("crop") && j.contains("media")) {
                found = j;
                return;
            }
            for (const auto& [k, v] : j.items()) look(v);
        } else if (j.is_array()) {
            for (const Json& v : j) look(v);
        }
    };
    look(para);
    return found;
}

// Every standard tab at 1,280 points: it opens unscrolled, its groups open however wide they are
// (what does not fit is scrolled to), no control reaches past the body's content or below it, and
// no group shows the same control twice.
TEST(RibbonProgram, EveryStandardTabAt1280PointsKeepsItsControlsInItsBody) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    width_in_points(p, 1280);
    for (const std::string& tab : kStandardTabs) {
        choose(p, tab);
        const Json r = ribbon(p);
        ASSERT_EQ(r["tab"], tab);
        EXPECT_FLOAT_EQ(r["scroll"].get<float>(), 0) << tab;
        const float content_right = 8 + r["content"].get<float>();
        std::set<std::pair<std::string, std::string>> seen;
        for (const Json& c : r["controls"]) {
            const auto& rc = c["rect"];
            EXPECT_LE(rc[0].get<float>() + rc[2].get<float>(), content_right) << tab << ": " << c.dump();
            EXPECT_NE(c["kind"], "foldedGroup") << tab << ": " << c.dump();
            EXPECT_LE(rc[1].get<float>() + rc[3].get<float>(), 38 + 30 + 94) << tab << ": " << c.dump();
            const std::string key = c["id"].get<std::string>() + "|" + c["label"].get<std::string>();
            EXPECT_TRUE(seen.insert({c["group"], key}).second) << tab << " repeats " << c.dump();
        }
        EXPECT_FALSE(r["controls"].empty()) << tab;
    }
}

// The tabs draw their own groups in their order; Help shows Help and Agents, not Home's groups.
TEST(RibbonProgram, TabsDrawTheirOwnGroups) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const std::map<std::string, std::vector<std::string>> want = {
        {"Home", {"Clipboard", "Font", "Paragraph", "Styles", "Editing", "Voice", "Editor"}},
        {"Insert", {"Pages", "Tables", "Illustrations", "Links", "Comments", "Header & Footer", "Text", "Symbols"}},
        {"Draw", {"Drawing Tools", "Convert", "Insert", "Replay"}},
        {"Design", {"Themes", "Document Formatting", "Page Background"}},
        {"Layout", {"Page Setup", "Paragraph", "Arrange"}},
        {"References",
         {"Table of Contents", "Footnotes", "Research", "Citations & Bibliography", "Captions", "Index",
          "Table of Authorities"}},
        {"Mailings", {"Create", "Start Mail Merge", "Write & Insert Fields", "Preview Results", "Finish"}},
        {"Review",
         {"Proofing", "Speech", "Accessibility", "Language", "Comments", "Tracking", "Changes", "Compare", "Protect",
          "Ink"}},
        {"View", {"Views", "Immersive", "Page Movement", "Show", "Zoom", "Dark Mode", "Window", "Macros", "Templates"}},
        {"Developer", {"Controls"}},
        {"Zotero", {"Citations", "Bibliography", "Document"}},
        {"Help", {"Help", "Agents"}},
    };
    for (const auto& [tab, groups] : want) {
        choose(p, tab);
        EXPECT_EQ(groups_of(ribbon(p)), groups) << tab;
    }
    // A few controls in the kinds the tabs give them.
    choose(p, "Home");
    Json r = ribbon(p);
    EXPECT_EQ(control(r, "edit.paste")["kind"], "largeMenu");
    EXPECT_EQ(control(r, "font")["kind"], "combo");
    EXPECT_EQ(control(r, "size")["kind"], "combo");
    EXPECT_EQ(control(r, "format.underline")["kind"], "split");
    EXPECT_EQ(control(r, "format.fontDialog")["kind"], "launcher");
    EXPECT_EQ(control(r, "tools.dictate")["kind"], "large");
    // A control whose command is not there is greyed, never a live button that fails.
    EXPECT_EQ(control(r, "tools.dictate")["enabled"], false);
    EXPECT_EQ(control(r, "format.bold")["enabled"], true);
    choose(p, "Help");
    r = ribbon(p);
    EXPECT_EQ(control(r, "ui.dialog", "Help")["kind"], "large");
    EXPECT_EQ(control(r, "ui.dialog", "Commands")["kind"], "large");
}

// Bold and Italic show pressed on bold, italic text and not on plain text; the alignment buttons
// follow the paragraph.
TEST(RibbonProgram, TogglesFollowTheSelection) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    words_selected(p);
    Json r = ribbon(p);
    EXPECT_EQ(control(r, "format.bold")["checked"], false);
    EXPECT_EQ(control(r, "para.alignLeft")["checked"], true);
    ASSERT_EQ(run(p, "format.bold")["ok"], true);
    ASSERT_EQ(run(p, "format.italic")["ok"], true);
    ASSERT_EQ(run(p, "para.alignCenter")["ok"], true);
    frames(p);
    r = ribbon(p);
    EXPECT_EQ(control(r, "format.bold")["checked"], true);
    EXPECT_EQ(control(r, "format.italic")["checked"], true);
    EXPECT_EQ(control(r, "format.strikethrough")["checked"], false);
    EXPECT_EQ(control(r, "para.alignCenter")["checked"], true);
    EXPECT_EQ(control(r, "para.alignLeft")["checked"], false);
    // Clicking the pressed Bold takes the bold off.
    click_centre(p, control(r, "format.bold"));
    EXPECT_TRUE(until([&] { return run(p, "format.state")["result"]["bold"] == false; }));
}

// Typing a family into the font box and a size into the size box, each confirmed with Enter, sets
// the selection's font and size; the boxes then show them.
TEST(RibbonProgram, FontBoxesSetTheSelectionsFont) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    words_selected(p);
    Json r = ribbon(p);
    const std::string before = run(p, "format.state")["result"]["font"];
    EXPECT_EQ(control(r, "font")["label"], before);

    click_centre(p, control(r, "size"));
    frames(p);
    ASSERT_EQ(p.call("ui.key", {{"key", "a"}, {"ctrl", true}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", " 14 "}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "enter"}})["ok"], true);
    EXPECT_TRUE(until([&] { return run(p, "format.state")["result"]["size"] == 14; })) << run(p, "format.state").dump();
    EXPECT_TRUE(until([&] { return control(ribbon(p), "size")["label"] == "14"; }));

    r = ribbon(p);
    click_centre(p, control(r, "font"));
    frames(p);
    ASSERT_EQ(p.call("ui.key", {{"key", "a"}, {"ctrl", true}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "Nowhere Sans"}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "enter"}})["ok"], true);
    EXPECT_TRUE(until([&] { return run(p, "format.state")["result"]["font"] == "Nowhere Sans"; }))
        << "a family that is not installed is sent as typed: " << run(p, "format.state").dump();
}

// Only Enter applies what was typed into the font box or the size box: Tab out of a box leaves it
// and applies nothing, and the box shows the selection's value again.
TEST(RibbonProgram, TabOutOfTheFontBoxesAppliesNothing) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    words_selected(p);
    Json r = ribbon(p);
    const std::string font_before = run(p, "format.state")["result"]["font"];
    click_centre(p, control(r, "size"));
    frames(p);
    ASSERT_EQ(p.call("ui.key", {{"key", "a"}, {"ctrl", true}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "20"}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "Tab"}})["ok"], true);
    frames(p, 4);
    EXPECT_EQ(run(p, "format.state")["result"]["size"], 12) << "Tab is not Enter: the size stays";

    r = ribbon(p);
    click_centre(p, control(r, "font"));
    frames(p);
    ASSERT_EQ(p.call("ui.key", {{"key", "a"}, {"ctrl", true}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "Nowhere Sans"}})["ok"], true);
    frames(p);
    ASSERT_EQ(p.call("ui.key", {{"key", "Tab"}})["ok"], true);
    frames(p, 4);
    EXPECT_EQ(run(p, "format.state")["result"]["font"], font_before) << "Tab is not Enter: the font stays";
    EXPECT_EQ(run(p, "format.state")["result"]["size"], 12);
}

// A body wider than the window scrolls by its edge cues, 160 points a click; the wheel over it
// leaves it as it is. The body keeps one offset, which a narrower tab brings back to 0. (The
// interface at three times its size makes the window a third as many points wide; the inspection
// tells its width in points.)
TEST(RibbonProgram, TheEdgeCuesScrollANarrowBodyAndTheWheelDoesNot) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.interfaceSize", {{"percent", 300}})["ok"], true);
    choose(p, "Review");
    frames(p, 4);
    Json r = ribbon(p);
    const float width = inspect_after_frame(p)["window"][0].get<float>();
    ASSERT_GT(r["content"].get<float>(), width - 16) << "Review is wider than the window";
    EXPECT_FLOAT_EQ(r["scroll"].get<float>(), 0);
    const float body_y = 38 + 30 + 40;
    ASSERT_EQ(p.call("ui.wheel", {{"x", 200}, {"y", body_y}, {"dy", -3}, {"unit", "line"}})["ok"], true);
    frames(p, 4);
    EXPECT_FLOAT_EQ(ribbon(p)["scroll"].get<float>(), 0) << "the wheel does not scroll the body";
    ASSERT_EQ(p.call("ui.click", {{"x", width - 8 - 9}, {"y", body_y}})["ok"], true);
    EXPECT_TRUE(until([&] { return ribbon(p)["scroll"].get<float>() > 0; })) << "the right cue scrolled the body";
    const float max_offset = ribbon(p)["content"].get<float>() - (width - 16);
    EXPECT_FLOAT_EQ(ribbon(p)["scroll"].get<float>(), std::min(160.0f, max_offset));
    choose(p, "Help");
    EXPECT_FLOAT_EQ(ribbon(p)["scroll"].get<float>(), 0) << "Help fits: the offset comes back to 0";
    choose(p, "Review");
    EXPECT_FLOAT_EQ(ribbon(p)["scroll"].get<float>(), 0) << "one offset for the body, not one a tab";
}

// However narrow the window, a tab's groups stay open, each as wide as its content or its title
// needs: the body keeps its width and every control, and what does not fit is scrolled to.
TEST(RibbonProgram, NarrowWindowsKeepEveryGroupOpen) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    choose(p, "Home");
    const std::vector<std::string> home = {"Clipboard", "Font", "Paragraph", "Styles", "Editing", "Voice", "Editor"};
    std::optional<Json> wide;
    for (float points : {1600.0f, 1200.0f, 900.0f, 600.0f}) {
        width_in_points(p, points);
        frames(p, 3);
        const Json r = ribbon(p);
        for (const Json& c : r["controls"]) EXPECT_NE(c["kind"], "foldedGroup") << points << ": " << c.dump();
        EXPECT_EQ(groups_of(r), home) << "every group is there at " << points;
        if (!wide) {
            wide = r;
            continue;
        }
        EXPECT_FLOAT_EQ(r["content"].get<float>(), (*wide)["content"].get<float>()) << "as wide at " << points;
        // The same controls as wide, the gallery's tiles aside (as many show as the view holds).
        auto open = [](const Json& controls) {
            std::vector<std::pair<std::string, float>> out;
            for (const Json& c : controls)
                if (c["kind"] != "galleryTile") out.emplace_back(c["id"].dump(), c["rect"][2].get<float>());
            return out;
        };
        EXPECT_EQ(open(r["controls"]), open((*wide)["controls"])) << points;
        if (points <= 900) {
            EXPECT_GT(r["content"].get<float>(), points - 16) << "scrolls at " << points;
        }
    }
}

// The table tabs come with the caret in a table and go when it leaves; their groups are drawn.
TEST(RibbonProgram, TableTabsComeAndGoWithTheCaret) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Before"}})["ok"], true);
    ASSERT_EQ(run(p, "insert.table", {{"rows", 2}, {"cols", 2}})["ok"], true);
    frames(p);
    ASSERT_EQ(run(p, "document.selection")["result"]["focus"]["path"], Json::array({0, 0, 0, 0}))
        << "the new table holds the caret";
    Json r = ribbon(p);
    const Json tabs = r["tabs"];
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), "Table Design"), tabs.end()) << tabs.dump();
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), "Table Layout"), tabs.end()) << tabs.dump();
    choose(p, "Table Layout");
    EXPECT_EQ(groups_of(ribbon(p)),
              (std::vector<std::string>{"Table", "Draw", "Rows & Columns", "Merge", "Cell Size", "Alignment", "Data"}));
    // A row without a height of its own shows the height it is laid out at, not 0.
    const Json height = control(ribbon(p), "##rowHeight");
    ASSERT_TRUE(height.is_object());
    EXPECT_NE(height["label"], "0\"") << height.dump();
    EXPECT_NE(control(ribbon(p), "##columnWidth")["label"], "0\"");
    // A length typed with a unit of its own, in the unit shown or with a decimal comma.
    type_into(p, height, "2,54 cm");
    EXPECT_TRUE(until([&] { return control(ribbon(p), "##rowHeight")["label"] == "1\""; }))
        << control(ribbon(p), "##rowHeight").dump();
    // Tab takes a typed length too.
    const Json width = control(ribbon(p), "##columnWidth");
    ASSERT_EQ(p.call("ui.click", {{"x", width["rect"][0].get<float>() + 20},
                                  {"y", width["rect"][1].get<float>() + 8},
                                  {"count", 2}})["ok"],
              true);
    frames(p, 3);
    key(p, "A", true);
    ASSERT_EQ(p.call("ui.text", {{"text", "1.5"}})["ok"], true);
    frames(p);
    key(p, "Tab");
    EXPECT_TRUE(until([&] { return control(ribbon(p), "##columnWidth")["label"] == "1.5\""; }))
        << control(ribbon(p), "##columnWidth").dump();
    type_into(p, control(ribbon(p), "##rowHeight"), "72pt wide");
    EXPECT_EQ(control(ribbon(p), "##rowHeight")["label"], "1\"") << "text that is no length changes nothing";
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 0}}}})["ok"], true);
    frames(p);
    r = ribbon(p);
    EXPECT_EQ(r["tab"], "Home") << "the tab went with the table";
    EXPECT_EQ(std::find(r["tabs"].begin(), r["tabs"].end(), "Table Layout"), r["tabs"].end());
}

// The Layout tab's indent boxes show the paragraph's indents in the user's unit and send what is
// typed there back in points; the spacing boxes stay in points whatever the unit; the boxes
// follow the paragraph that holds the caret, in a table cell too. Align, Group and Rotate show
// icons only, named by their tips.
TEST(RibbonProgram, TheLayoutTabsIndentBoxesWorkInTheUsersUnit) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Indented"}})["ok"], true);
    ASSERT_EQ(run(p, "para.indents", {{"left", 36}, {"right", 27}})["ok"], true);
    ASSERT_EQ(run(p, "para.spacing", {{"before", 6}})["ok"], true);
    ASSERT_EQ(run(p, "file.options", {{"region", "en-US"}, {"units", "centimeters"}})["ok"], true);
    choose(p, "Layout");
    EXPECT_EQ(groups_of(ribbon(p)), (std::vector<std::string>{"Page Setup", "Paragraph", "Arrange"}));
    EXPECT_TRUE(until([&] { return control(ribbon(p), "##indentLeft")["label"] == "1.27 cm"; }))
        << control(ribbon(p), "##indentLeft").dump();
    EXPECT_EQ(control(ribbon(p), "##indentRight")["label"], "0.95 cm") << "at most two decimals";
    EXPECT_EQ(control(ribbon(p), "##spaceBefore")["label"], "6.000 pt");
    // A region that writes a decimal comma: every box shows it from the change on.
    ASSERT_EQ(run(p, "file.options", {{"region", "de-DE"}})["ok"], true);
    EXPECT_TRUE(until([&] { return control(ribbon(p), "##indentLeft")["label"] == "1,27 cm"; }))
        << control(ribbon(p), "##indentLeft").dump();
    EXPECT_EQ(control(ribbon(p), "##indentRight")["label"], "0,95 cm");
    EXPECT_EQ(control(ribbon(p), "##spaceBefore")["label"], "6,000 pt");
    ASSERT_EQ(run(p, "file.options", {{"region", "en-US"}})["ok"], true);
    // Icon-only buttons are 24 by 22 points (34 with a menu's arrow): no room for a caption.
    struct IconOnly {
        const char* id;
        const char* tip;
        float width;
    };
    for (const IconOnly& i : {IconOnly{"arrange.align", "Align", 24}, IconOnly{"arrange.group", "Group", 34},
                              IconOnly{"arrange.rotate", "Rotate", 34}}) {
        const Json c = control(ribbon(p), i.id);
        ASSERT_TRUE(c.is_object()) << i.id;
        EXPECT_EQ(c["label"], i.tip) << c.dump();
        EXPECT_EQ(c["rect"][2].get<float>(), i.width) << c.dump();
        EXPECT_EQ(c["rect"][3].get<float>(), 22) << c.dump();
    }

    // Typed in inches: 2" is 144 points; the box then shows it in inches.
    ASSERT_EQ(run(p, "file.options", {{"units", "inches"}})["ok"], true);
    frames(p, 2);
    EXPECT_TRUE(until([&] { return control(ribbon(p), "##indentLeft")["label"] == "0.5\""; }))
        << control(ribbon(p), "##indentLeft").dump();
    EXPECT_EQ(control(ribbon(p), "##spaceBefore")["label"], "6.000 pt") << "spacing stays in points";
    type_into(p, control(ribbon(p), "##indentLeft"), "2");
    EXPECT_TRUE(until([&] {
        return run(p, "document.paragraph", {{"path", {0}}})["result"]["resolved"]["indentLeft"] == 144.0;
    })) << run(p, "document.paragraph", {{"path", {0}}})["result"].dump();
    EXPECT_TRUE(until([&] { return control(ribbon(p), "##indentLeft")["label"] == "2\""; }))
        << control(ribbon(p), "##indentLeft").dump();
    type_into(p, control(ribbon(p), "##spaceBefore"), "12");
    EXPECT_TRUE(until([&] {
        return run(p, "document.paragraph", {{"path", {0}}})["result"]["resolved"]["spaceBefore"] == 12.0;
    })) << run(p, "document.paragraph", {{"path", {0}}})["result"].dump();

    // In a table cell the boxes show the cell paragraph's indents.
    ASSERT_EQ(run(p, "caret.docEnd")["ok"], true);
    ASSERT_EQ(run(p, "insert.table", {{"rows", 1}, {"cols", 2}})["ok"], true);
    ASSERT_EQ(run(p, "para.indents", {{"left", 18}})["ok"], true);
    choose(p, "Layout");
    EXPECT_TRUE(until([&] { return control(ribbon(p), "##indentLeft")["label"] == "0.25\""; }))
        << control(ribbon(p), "##indentLeft").dump();
}

// In a region that writes a decimal comma the length boxes show it, in the unit chosen and with
// at most two decimals, and still read a length typed with a point or with a unit of its own;
// the paragraph spacing boxes show the comma too.
TEST(RibbonProgram, LengthBoxesShowTheRegionsDecimalSeparator) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "file.options", {{"region", "de-DE"}, {"units", "centimeters"}})["ok"], true);
    ASSERT_EQ(run(p, "document.setText", {{"text", "Before"}})["ok"], true);
    ASSERT_EQ(run(p, "para.spacing", {{"before", 10.5}})["ok"], true);
    choose(p, "Layout");
    EXPECT_TRUE(until([&] { return control(ribbon(p), "##spaceBefore")["label"] == "10,500 pt"; }))
        << control(ribbon(p), "##spaceBefore").dump();
    ASSERT_EQ(run(p, "insert.table", {{"rows", 2}, {"cols", 2}})["ok"], true);
    ASSERT_EQ(run(p, "table.rowHeight", {{"height", 72}, {"rule", "exact"}})["ok"], true);
    frames(p);
    choose(p, "Table Layout");
    EXPECT_TRUE(until([&] { return control(ribbon(p), "##rowHeight")["label"] == "2,54 cm"; }))
        << control(ribbon(p), "##rowHeight").dump();
    type_into(p, control(ribbon(p), "##rowHeight"), "3.5");
    EXPECT_TRUE(until([&] { return control(ribbon(p), "##rowHeight")["label"] == "3,5 cm"; }))
        << control(ribbon(p), "##rowHeight").dump();
    type_into(p, control(ribbon(p), "##rowHeight"), "1 in");
    EXPECT_TRUE(until([&] { return control(ribbon(p), "##rowHeight")["label"] == "2,54 cm"; }))
        << control(ribbon(p), "##rowHeight").dump();
    type_into(p, control(ribbon(p), "##rowHeight"), "1,25");
    EXPECT_TRUE(until([&] { return control(ribbon(p), "##rowHeight")["label"] == "1,25 cm"; }))
        << control(ribbon(p), "##rowHeight").dump();
    Shots shots("ribbon-lengths");
    ASSERT_TRUE(shots.take(p, "comma"));
    if (std::getenv("QW_KEEP_SHOTS")) std::printf("shots in %s\n", shots.dir.c_str());
    // Back in a region of the decimal point the same box shows a point.
    ASSERT_EQ(run(p, "file.options", {{"region", "en-GB"}})["ok"], true);
    EXPECT_TRUE(until([&] { return control(ribbon(p), "##rowHeight")["label"] == "1.25 cm"; }))
        << control(ribbon(p), "##rowHeight").dump();
}

// Clicking a large button runs its command with its arguments: Help opens the About dialog.
TEST(RibbonProgram, ALargeButtonRunsItsCommand) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    choose(p, "Help");
    click_centre(p, control(ribbon(p), "ui.dialog", "Help"));
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["dialog"].value("dialog", "") == "about"; }))
        << inspect_after_frame(p)["dialog"].dump();
}

// The Design and Help tabs: their groups' controls in order, none checked, and the Help tab's
// buttons opening what they name.
TEST(RibbonProgram, DesignAndHelpTabsShowTheirGroupsControls) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Words"}})["ok"], true);
    struct Row {
        const char* group;
        const char* id;
        const char* kind;
        const char* label;
    };
    auto rows_of = [](const Json& r) {
        std::vector<std::string> out;
        for (const Json& c : r["controls"]) {
            if (c["kind"] == "galleryTile") continue;  // the style sets, drawn by their gallery
            EXPECT_EQ(c["checked"], false) << c.dump();
            out.push_back(c["group"].get<std::string>() + " " + c["id"].get<std::string>() + " " +
                          c["kind"].get<std::string>() + " " + c["label"].get<std::string>());
        }
        return out;
    };
    auto want = [](std::initializer_list<Row> rows) {
        std::vector<std::string> out;
        for (const Row& r : rows) out.push_back(std::string(r.group) + " " + r.id + " " + r.kind + " " + r.label);
        return out;
    };
    choose(p, "Design");
    const Json design = ribbon(p);
    EXPECT_EQ(rows_of(design), want({
                                   {"Themes", "design.themes", "largeMenu", "Themes"},
                                   {"Document Formatting", "design.themeColors", "smallMenu", "Theme Colors"},
                                   {"Document Formatting", "design.themeFonts", "smallMenu", "Theme Fonts"},
                                   {"Document Formatting", "design.paragraphSpacing", "smallMenu", "Paragraph Spacing"},
                                   {"Document Formatting", "design.effects", "small", "Effects"},
                                   {"Document Formatting", "design.setDefault", "small", "Set as Default"},
                                   {"Page Background", "design.watermark", "largeMenu", "Watermark"},
                                   {"Page Background", "design.pageColor", "largeMenu", "Page Color"},
                                   {"Page Background", "design.pageBorders", "large", "Page Borders"},
                               }));
    EXPECT_TRUE(control(design, "design.styleSet").is_object()) << "the style set gallery sits in its group";
    choose(p, "Help");
    const Json help = ribbon(p);
    EXPECT_EQ(rows_of(help), want({
                                 {"Help", "ui.dialog", "large", "Help"},
                                 {"Help", "ui.discord", "large", "Get support"},
                                 {"Agents", "ui.dialog", "large", "Commands"},
                             }));
    click_centre(p, control(help, "ui.dialog", "Commands"));
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["dialog"].value("dialog", "") == "commands"; }))
        << inspect_after_frame(p)["dialog"].dump();
}

// Key tips reach the controls of the new layout: Home's code, then Bold's, makes the text bold.
TEST(RibbonProgram, KeyTipsReachTheTabsControls) {
    REQUIRE_DISPLAY();
    START_ALONE(own);
    Program& p = own.program;
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    ASSERT_EQ(run(p, "select.all")["ok"], true);
    pages_hold_keys(p);
    ASSERT_EQ(p.call("ui.key", {{"key", "F10"}})["ok"], true);
    until([&] { return inspect_after_frame(p)["keytips"]["phase"] == "tabs"; });
    ASSERT_EQ(p.call("ui.key", {{"key", "H"}})["ok"], true);
    Json k;
    until([&] { return (k = inspect_after_frame(p)["keytips"])["phase"] == "controls"; });
    std::string bold, paste;
    for (const Json& t : k["targets"]) {
        if (t["id"] == "format.bold") bold = t["code"];
        if (t["label"] == "Paste") paste = t["code"];
    }
    ASSERT_FALSE(bold.empty()) << k.dump();
    auto badge_for = [&](const std::string& code) {
        for (const Json& b : k["badges"])
            if (b["code"] == code) return true;
        return false;
    };
    EXPECT_TRUE(badge_for(bold)) << "Bold drew its badge";
    if (!paste.empty()) {
        EXPECT_TRUE(badge_for(paste)) << "the Paste menu button drew its badge";
    }
    for (char c : bold) ASSERT_EQ(p.call("ui.key", {{"key", std::string(1, c)}})["ok"], true);
    EXPECT_TRUE(until([&] { return run(p, "format.state")["result"]["bold"] == true; }));
}

// The Picture Format tab: its groups, the Group menu under Rotate and Align, and the Size group's
// three rows. A crop side sends all four sides, clamped to 45 %; Reset sends four zeros; the
// Alt box sets the alternative text when it lets go of the keyboard; W stops at 4 points and
// the rotation box turns the picture.
TEST(RibbonProgram, PictureFormatCropAltTextAndRotation) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    picture_selected(p);
    Json r = ribbon(p);
    ASSERT_NE(std::find(r["tabs"].begin(), r["tabs"].end(), "Picture Format"), r["tabs"].end()) << r["tabs"].dump();
    choose(p, "Picture Format");
    r = ribbon(p);
    EXPECT_EQ(groups_of(r), (std::vector<std::string>{"Adjust", "Picture Styles", "Accessibility", "Arrange", "Size"}));
    std::vector<std::string> arrange, size;
    for (const Json& c : group_controls(r, "Arrange"))
        arrange.push_back(c["kind"].get<std::string>() + " " + c["id"].get<std::string>());
    for (const Json& c : group_controls(r, "Size"))
        size.push_back(c["kind"].get<std::string>() + " " + c["id"].get<std::string>());
    EXPECT_EQ(arrange,
              (std::vector<std::string>{"large arrange.position", "largeMenu arrange.wrapText",
                                        "smallMenu arrange.rotate", "small arrange.align", "smallMenu arrange.group"}));
    EXPECT_EQ(size, (std::vector<std::string>{"field ##width", "field ##height", "field ##rotation", "small ui.crop",
                                              "field ##crop", "field ##crop", "field ##crop", "field ##crop",
                                              "button picture.crop", "text picture.altText"}));
    const std::vector<Json> controls = group_controls(r, "Size");
    // The three rows stay inside the group's 66-point content band.
    const float top = controls.front()["rect"][1].get<float>();
    for (const Json& c : controls)
        EXPECT_LE(c["rect"][1].get<float>() + c["rect"][3].get<float>(), top + 66) << c.dump();
    auto crop = [&] { return first_picture(p)["crop"]; };
    auto near = [](const Json& got, std::vector<double> want) {
        if (!got.is_array() || got.size() != 4) return false;
        for (int i = 0; i < 4; ++i)
            if (std::abs(got[i].get<double>() - want[i]) > 1e-4) return false;
        return true;
    };

    type_into(p, controls[4], "60");
    EXPECT_TRUE(until([&] { return near(crop(), {0.45, 0, 0, 0}); })) << crop().dump();
    type_into(p, group_controls(ribbon(p), "Size")[5], "10");
    EXPECT_TRUE(until([&] {
        return near(crop(), {0.45, 0.10, 0, 0});
    })) << "the other sides are kept: "
        << crop().dump();
    click_centre(p, group_controls(ribbon(p), "Size")[8]);
    EXPECT_TRUE(until([&] { return near(crop(), {0, 0, 0, 0}); })) << crop().dump();
    type_into(p, group_controls(ribbon(p), "Size")[6], "-5");
    EXPECT_TRUE(near(crop(), {0, 0, 0, 0})) << crop().dump();

    click_centre(p, group_controls(ribbon(p), "Size")[9]);
    frames(p, 3);
    ASSERT_EQ(p.call("ui.text", {{"text", "A red square"}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(first_picture(p)["alt"], "") << "nothing is sent while the box is being typed in";
    key(p, "Enter");
    EXPECT_TRUE(until([&] { return first_picture(p)["alt"] == "A red square"; })) << first_picture(p).dump();
    EXPECT_EQ(group_controls(ribbon(p), "Size")[9]["label"], "A red square");

    type_into(p, group_controls(ribbon(p), "Size")[0], "3");
    EXPECT_TRUE(until([&] { return first_picture(p)["w"] == 4; })) << first_picture(p).dump();
    type_into(p, group_controls(ribbon(p), "Size")[2], "30");
    EXPECT_TRUE(until([&] { return first_picture(p)["float"]["rot"] == 30; })) << first_picture(p).dump();
}

// The rows "kind id label" of one group; a control's label is its tooltip where it has one.
std::vector<std::string> rows_in(const Json& r, const std::string& group) {
    std::vector<std::string> out;
    for (const Json& c : group_controls(r, group))
        out.push_back(c["kind"].get<std::string>() + " " + c["id"].get<std::string>() + " " +
                      c["label"].get<std::string>());
    return out;
}

// The Picture Format tab's Adjust and Picture Styles groups and the Shape Format tab's Shape
// Styles, ZuvaArt Styles and Text groups hold their controls in order, each with its command and
// tooltip; none of them is checked.
TEST(RibbonProgram, PictureAndShapeFormatGroupsHoldTheirControls) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    width_in_points(p, 1600);
    picture_selected(p);
    choose(p, "Picture Format");
    Json r = ribbon(p);
    using Rows = std::vector<std::string>;
    EXPECT_EQ(rows_in(r, "Adjust"),
              (Rows{"largeMenu picture.corrections Brightness, contrast and sharpness",
                    "largeMenu picture.color Saturation and recolor",
                    "largeMenu picture.iconColor Recolor a one-color picture, such as an icon",
                    "largeMenu picture.transparency Picture transparency", "small ui.changePicture Change Picture",
                    "small picture.reset Reset Picture"}));
    EXPECT_EQ(rows_in(r, "Picture Styles"),
              (Rows{"largeMenu picture.style Frames and effects", "largeMenu picture.border Picture border"}));
    EXPECT_EQ(rows_in(r, "Accessibility"), (Rows{"large view.altTextPane Alt Text"}));
    for (const Json& c : r["controls"]) EXPECT_EQ(c["checked"], false) << c.dump();

    object_selected(p, "insert.textBox", {{"width", 120}, {"height", 60}});
    choose(p, "Shape Format");
    r = ribbon(p);
    EXPECT_EQ(rows_in(r, "Shape Styles"),
              (Rows{"smallMenu shape.fill Shape Fill", "smallMenu shape.outline Shape Outline",
                    "smallMenu shape.effects Shadow, glow and soft edges"}));
    EXPECT_EQ(rows_in(r, "ZuvaArt Styles"), (Rows{"largeMenu  ZuvaArt Styles", "smallMenu  Text Fill",
                                                  "smallMenu  Text Outline", "smallMenu  Text Effects"}));
    EXPECT_EQ(rows_in(r, "Text"),
              (Rows{"smallMenu  Text Direction", "smallMenu  Align Text", "small ui.linkTextBox Create Link"}));
    EXPECT_EQ(rows_in(r, "Accessibility"), (Rows{"large view.altTextPane Alt Text"}));
    for (const Json& c : r["controls"]) EXPECT_EQ(c["checked"], false) << c.dump();
    // While a link is being picked, Create Link shows pressed.
    ASSERT_EQ(p.call("ui.linkTextBox")["ok"], true);
    frames(p, 3);
    EXPECT_EQ(control(ribbon(p), "ui.linkTextBox")["checked"], true);
}

// A paragraph of two pictures, a green one before a single-pixel one, at offsets 0 and 3 of the
// text "Two pictures".
void two_pictures(Program& p) {
    constexpr const char* kGreenPng =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC";
    ASSERT_EQ(run(p, "document.setText", {{"text", "Two pictures"}})["ok"], true);
    for (const char* png : {kGreenPng, kPixelPng}) {
        ASSERT_EQ(p.call("caret.set", {{"pos", pos(0)}})["ok"], true);
        ASSERT_EQ(run(p, "insert.picture", {{"data", png}, {"width", 100}})["ok"], true);
    }
}

// The alternative texts of the first paragraph's pictures in document order.
std::vector<std::string> picture_alts(Program& p) {
    std::vector<std::string> out;
    std::function<void(const Json&)> look = [&](const Json& j) {
        if (j.is_object() && j.contains("crop") && j.contains("media")) {
            out.push_back(j.value("alt", ""));
        } else if (j.is_object() || j.is_array()) {
            for (const Json& v : j) look(v);
        }
    };
    look(run(p, "document.paragraph", {{"path", {0}}})["result"]);
    return out;
}

// A draft typed in the Alt box belongs to the picture it was typed for: selecting another picture
// before the box lets go of the keyboard sets no alternative text on either.
TEST(RibbonProgram, AnAltTextDraftIsNotGivenToAnotherPicture) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_NO_FATAL_FAILURE(two_pictures(p));
    auto alts = [&] { return picture_alts(p); };
    ASSERT_EQ(alts().size(), 2u);
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(0)}, {"focus", pos(3)}})["ok"], true);
    choose(p, "Picture Format");
    click_centre(p, control(ribbon(p), "picture.altText"));
    frames(p, 3);
    ASSERT_EQ(p.call("ui.text", {{"text", "First"}})["ok"], true);
    frames(p, 3);
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(3)}, {"focus", pos(6)}})["ok"], true);
    frames(p, 3);
    key(p, "Enter");
    frames(p, 3);
    EXPECT_EQ(alts(), (std::vector<std::string>{"", ""}));

    // Typed and left for the picture it shows, the text is set on that picture alone.
    click_centre(p, control(ribbon(p), "picture.altText"));
    frames(p, 3);
    key(p, "A", true);
    ASSERT_EQ(p.call("ui.text", {{"text", "Second"}})["ok"], true);
    frames(p, 3);
    key(p, "Enter");
    EXPECT_TRUE(until([&] { return alts() == std::vector<std::string>{"", "Second"}; })) << alts()[1];
}

// The Alt box keeps the keyboard while another picture is selected and shows that picture's text:
// what is typed there is all the second picture gets, and the first one's unsent draft is gone
// when it is selected again.
TEST(RibbonProgram, AnAltTextBoxSwitchedToAnotherPictureStartsFromItsText) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_NO_FATAL_FAILURE(two_pictures(p));
    auto alts = [&] { return picture_alts(p); };
    auto first = [&] { ASSERT_EQ(run(p, "select.range", {{"anchor", pos(0)}, {"focus", pos(3)}})["ok"], true); };
    auto second = [&] { ASSERT_EQ(run(p, "select.range", {{"anchor", pos(3)}, {"focus", pos(6)}})["ok"], true); };
    auto box = [&] { return control(ribbon(p), "picture.altText"); };
    second();
    ASSERT_EQ(run(p, "picture.altText", {{"text", "Second"}})["ok"], true);
    ASSERT_EQ(alts(), (std::vector<std::string>{"", "Second"}));

    first();
    choose(p, "Picture Format");
    click_centre(p, box());
    frames(p, 3);
    ASSERT_EQ(p.call("ui.text", {{"text", "One"}})["ok"], true);
    frames(p, 3);
    ASSERT_EQ(box()["label"], "One");
    second();
    frames(p, 3);
    EXPECT_EQ(box()["label"], "Second");
    ASSERT_EQ(p.call("ui.text", {{"text", " two"}})["ok"], true);
    frames(p, 3);
    key(p, "Enter");
    EXPECT_TRUE(until([&] { return alts() == std::vector<std::string>{"", "Second two"}; })) << alts()[1];

    first();
    frames(p, 3);
    EXPECT_EQ(box()["label"], "");
    click_centre(p, box());
    frames(p, 3);
    key(p, "Enter");
    frames(p, 3);
    EXPECT_EQ(alts(), (std::vector<std::string>{"", "Second two"}));
}

// The Shape Format tab's Text group shows Break Link instead of Create Link while the selected
// text box continues into another, and clicking it breaks the link; the Size group holds W and
// H in one row and Rotation under them.
TEST(RibbonProgram, ShapeFormatBreaksATextBoxLinkAndTurnsTheShape) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "One\nTwo"}})["ok"], true);
    auto at = [](int para, int off) { return Json{{"story", "body"}, {"path", {para}}, {"off", off}}; };
    for (int para : {0, 1}) {
        ASSERT_EQ(p.call("caret.set", {{"pos", at(para, 0)}})["ok"], true);
        const Json box = run(p, "insert.textBox", {{"width", 120}, {"height", 60}});
        ASSERT_EQ(box["ok"], true) << box.dump();
    }
    ASSERT_EQ(run(p, "select.range", {{"anchor", at(0, 0)}, {"focus", at(0, 3)}})["ok"], true);
    frames(p, 3);
    Json r = ribbon(p);
    ASSERT_NE(std::find(r["tabs"].begin(), r["tabs"].end(), "Shape Format"), r["tabs"].end()) << r["tabs"].dump();
    choose(p, "Shape Format");
    r = ribbon(p);
    EXPECT_TRUE(control(r, "ui.linkTextBox").is_object()) << "an unlinked box offers Create Link";
    EXPECT_TRUE(control(r, "shape.breakLink").is_null());
    const Json linked = run(p, "shape.link", {{"target", at(1, 0)}});
    ASSERT_EQ(linked["ok"], true) << linked.dump();
    ASSERT_EQ(run(p, "select.range", {{"anchor", at(0, 0)}, {"focus", at(0, 3)}})["ok"], true);
    frames(p, 3);
    r = ribbon(p);
    const Json unlink = control(r, "shape.breakLink");
    ASSERT_TRUE(unlink.is_object()) << r["controls"].dump();
    EXPECT_EQ(unlink["group"], "Text");
    EXPECT_EQ(unlink["kind"], "small");
    EXPECT_EQ(unlink["enabled"], true);
    EXPECT_TRUE(control(r, "ui.linkTextBox").is_null()) << "no Create Link beside Break Link";
    click_centre(p, unlink);
    EXPECT_TRUE(until([&] { return control(ribbon(p), "ui.linkTextBox").is_object(); })) << "the link is broken";

    const std::vector<Json> size = group_controls(ribbon(p), "Size");
    ASSERT_EQ(size.size(), 3u);
    EXPECT_EQ(size[0]["id"], "##width");
    EXPECT_EQ(size[1]["id"], "##height");
    EXPECT_EQ(size[2]["id"], "##rotation");
    EXPECT_EQ(size[0]["rect"][1], size[1]["rect"][1]) << "W and H share a row";
    EXPECT_GT(size[2]["rect"][1].get<float>(), size[0]["rect"][1].get<float>()) << "Rotation is under them";
    type_into(p, size[2], "45");
    EXPECT_TRUE(until([&] {
        const Json para = run(p, "document.paragraph", {{"path", {0}}})["result"];
        return para.dump().find("\"rot\":45") != std::string::npos;
    })) << run(p, "document.paragraph", {{"path", {0}}}).dump();
}

// The Shape Format tab's groups in their order, with the Drawing Canvas group only while a
// drawing canvas alone is selected (not for an ordinary group); its Size boxes show the first
// selected object's size and change one side only, never below 4 points.
TEST(RibbonProgram, ShapeFormatGroupsAndTheSizeOfTheFirstObject) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    width_in_points(p, 1600);
    ASSERT_EQ(run(p, "document.setText", {{"text", "Shapes"}})["ok"], true);
    auto at = [](int off) { return Json{{"story", "body"}, {"path", {0}}, {"off", off}}; };
    for (int i : {0, 1}) {
        ASSERT_EQ(p.call("caret.set", {{"pos", at(3 * i)}})["ok"], true);
        ASSERT_EQ(run(p, "insert.shape", {{"kind", "rectangle"}, {"width", 72 + 28 * i}, {"height", 36}})["ok"], true);
        ASSERT_EQ(run(p, "arrange.wrap", {{"wrap", "square"}})["ok"], true);
        ASSERT_EQ(run(p, "arrange.position", {{"x", 50 + 200 * i}, {"y", 100}})["ok"], true);
    }
    // Both selected from the end backwards: the first in document order speaks.
    ASSERT_EQ(run(p, "select.range", {{"anchor", at(6)}, {"focus", at(0)}})["ok"], true);
    frames(p, 3);
    choose(p, "Shape Format");
    Json r = ribbon(p);
    const std::vector<std::string> plain{"Shape Styles", "Accessibility", "ZuvaArt Styles", "Text", "Arrange", "Size"};
    EXPECT_EQ(groups_of(r), plain);
    EXPECT_EQ(control(r, "##width")["label"], "72.0 pt") << r["controls"].dump();
    EXPECT_EQ(control(r, "##height")["label"], "36.0 pt");
    EXPECT_EQ(control(r, "view.altTextPane")["group"], "Accessibility");

    // Grouped, the two are one ordinary group, which is no shape: no Shape Format tab.
    ASSERT_EQ(run(p, "select.range", {{"anchor", at(3)}, {"focus", at(6)}})["ok"], true);
    ASSERT_EQ(run(p, "select.addObject", {{"pos", at(0)}})["ok"], true);
    ASSERT_EQ(run(p, "arrange.group")["ok"], true);
    ASSERT_EQ(run(p, "select.range", {{"anchor", at(0)}, {"focus", at(3)}})["ok"], true);
    frames(p, 3);
    r = ribbon(p);
    EXPECT_EQ(std::find(r["tabs"].begin(), r["tabs"].end(), "Shape Format"), r["tabs"].end()) << r["tabs"].dump();

    // A drawing canvas with a shape after it: the canvas's size, but no Drawing Canvas group.
    ASSERT_EQ(run(p, "document.setText", {{"text", "Canvas"}})["ok"], true);
    ASSERT_EQ(p.call("caret.set", {{"pos", at(6)}})["ok"], true);
    ASSERT_EQ(run(p, "insert.canvas", {{"width", 300}, {"height", 100}})["ok"], true);
    ASSERT_EQ(p.call("caret.set", {{"pos", at(9)}})["ok"], true);
    ASSERT_EQ(run(p, "insert.shape", {{"kind", "rectangle"}, {"width", 72}, {"height", 36}})["ok"], true);
    ASSERT_EQ(run(p, "select.range", {{"anchor", at(6)}, {"focus", at(12)}})["ok"], true);
    frames(p, 3);
    choose(p, "Shape Format");
    r = ribbon(p);
    EXPECT_EQ(groups_of(r), plain) << "two objects";
    EXPECT_EQ(control(r, "##width")["label"], "300.0 pt") << "the canvas comes first";

    // Text before the canvas in the selection: the canvas is the only object inside it, but the
    // selection does not cover it alone.
    ASSERT_EQ(run(p, "select.range", {{"anchor", at(3)}, {"focus", at(9)}})["ok"], true);
    frames(p, 3);
    r = ribbon(p);
    EXPECT_EQ(groups_of(r), plain) << "text and a canvas";
    EXPECT_EQ(control(r, "##width")["label"], "300.0 pt");

    // The drawing canvas alone: its group stands between Accessibility and ZuvaArt Styles.
    ASSERT_EQ(run(p, "select.range", {{"anchor", at(6)}, {"focus", at(9)}})["ok"], true);
    frames(p, 3);
    r = ribbon(p);
    EXPECT_EQ(groups_of(r), (std::vector<std::string>{"Shape Styles", "Accessibility", "Drawing Canvas",
                                                      "ZuvaArt Styles", "Text", "Arrange", "Size"}));
    const std::vector<Json> canvas = group_controls(r, "Drawing Canvas");
    ASSERT_EQ(canvas.size(), 1u);
    EXPECT_EQ(canvas[0]["kind"], "largeMenu");
    EXPECT_EQ(canvas[0]["enabled"], true);

    // W alone changes: the height stays (no aspect kept); below 4 points it stops at 4.
    auto canvas_size = [&] {
        const Json objects = run(p, "document.paragraph", {{"path", {0}}})["result"]["paragraph"]["objects"];
        return objects.size() != 2 ? Json() : Json::array({objects[0]["w"], objects[0]["h"]});
    };
    type_into(p, control(r, "##width"), "150");
    EXPECT_TRUE(until([&] { return canvas_size() == Json::array({150, 100}); })) << canvas_size().dump();
    type_into(p, control(ribbon(p), "##height"), "3");
    EXPECT_TRUE(until([&] { return canvas_size() == Json::array({150, 4}); })) << canvas_size().dump();
}

// No two controls of a tab body overlap.
void expect_no_overlaps(const Json& r, const std::string& what) {
    const Json& cs = r["controls"];
    for (std::size_t i = 0; i < cs.size(); ++i)
        for (std::size_t j = i + 1; j < cs.size(); ++j) {
            const auto &a = cs[i]["rect"], &b = cs[j]["rect"];
            const float ax = a[0], ay = a[1], aw = a[2], ah = a[3], bx = b[0], by = b[1], bw = b[2], bh = b[3];
            const bool apart =
                ax + aw <= bx + 0.5f || bx + bw <= ax + 0.5f || ay + ah <= by + 0.5f || by + bh <= ay + 0.5f;
            EXPECT_TRUE(apart) << what << ": " << cs[i].dump() << " overlaps " << cs[j].dump();
        }
}

// Screenshots of the contextual tabs of the named contexts (a picture, a text box, a table, a
// chart, a SmartArt graphic, an equation being edited), light and dark, English and German, at
// 1,600 and 900 points; their controls never overlap and at 1,600 points every tab fits.
void contextual_shots(const std::vector<std::string>& which) {
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("ribbon-contextual-" + which.front());
    auto at = [](int para, int off) { return Json{{"story", "body"}, {"path", {para}}, {"off", off}}; };
    struct Context {
        std::string name;
        std::vector<std::string> tabs;
        std::function<void()> make;
    };
    const std::vector<Context> contexts = {
        {"picture", {"Picture Format"}, [&] { picture_selected(p); }},
        {"textBox",
         {"Shape Format"},
         [&] {
             object_selected(p, "insert.textBox", {{"width", 120}, {"height", 60}});
         }},
        {"table",
         {"Table Design", "Table Layout"},
         [&] {
             ASSERT_EQ(run(p, "document.setText", {{"text", "Before"}})["ok"], true);
             ASSERT_EQ(run(p, "insert.table", {{"rows", 2}, {"cols", 2}})["ok"], true);
         }},
        {"chart",
         {"Chart Design"},
         [&] {
             object_selected(p, "insert.chart", {{"type", "column"}});
         }},
        {"smartArt",
         {"SmartArt Design"},
         [&] {
             object_selected(p, "insert.smartArt", {{"layout", "process"}});
         }},
        {"equation",
         {"Equation"},
         [&] {
             ASSERT_EQ(run(p, "document.setText", {{"text", "Sum "}})["ok"], true);
             ASSERT_EQ(p.call("caret.set", {{"pos", at(0, 4)}})["ok"], true);
             ASSERT_EQ(run(p, "insert.equation", {{"linear", "a^2+b^2"}})["ok"], true);
         }},
    };
    for (const Context& c : contexts) {
        if (std::find(which.begin(), which.end(), c.name) == which.end()) continue;
        ASSERT_EQ(p.call("ui.language", {{"value", "en"}})["ok"], true);
        ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
        width_in_points(p, 1600);
        c.make();
        frames(p, 3);
        for (const std::string& tab : c.tabs) {
            const Json tabs = ribbon(p)["tabs"];
            ASSERT_NE(std::find(tabs.begin(), tabs.end(), tab), tabs.end()) << c.name << ": " << tabs.dump();
        }
        struct Look {
            float width;
            const char* language;
            const char* theme;
        };
        for (const Look& look : {Look{1600, "en", "light"}, Look{1600, "en", "dark"}, Look{1600, "de", "light"},
                                 Look{1600, "de", "dark"}, Look{900, "en", "light"}, Look{900, "de", "dark"}}) {
            ASSERT_EQ(p.call("ui.language", {{"value", look.language}})["ok"], true);
            ASSERT_EQ(p.call("ui.theme", {{"value", look.theme}})["ok"], true);
            width_in_points(p, look.width);
            for (const std::string& tab : c.tabs) {
                choose(p, tab);
                const Json r = ribbon(p);
                ASSERT_EQ(r["tab"], tab) << c.name;
                const std::string what = c.name + " " + tab + " " + look.language + " " + look.theme + " " +
                                         std::to_string(static_cast<int>(look.width));
                EXPECT_FALSE(r["controls"].empty()) << what;
                expect_no_overlaps(r, what);
                if (look.width == 1600) {
                    EXPECT_LE(r["content"].get<float>(), look.width - 16) << what;
                }
                ASSERT_TRUE(shots.take(p, std::string(look.language) + "-" + look.theme + "-" +
                                              std::to_string(static_cast<int>(look.width)) + "-" + tab));
            }
        }
    }
    if (std::getenv("QW_KEEP_SHOTS")) std::printf("shots in %s\n", shots.dir.c_str());
}

TEST(RibbonProgram, ScreenshotsOfTheObjectTabs) {
    REQUIRE_DISPLAY();
    contextual_shots({"picture", "textBox", "chart"});
}

TEST(RibbonProgram, ScreenshotsOfTheTableSmartArtAndEquationTabs) {
    REQUIRE_DISPLAY();
    contextual_shots({"table", "smartArt", "equation"});
}

// The user's own groups: after the tab's own groups on a built-in tab, the whole body of a tab of
// the user's; up to three commands as large buttons in their order, four or more as columns of
// at most three small buttons.
TEST(RibbonProgram, CustomGroupsFollowTheTabsOwnGroups) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    auto customize = [&](const Json& args) {
        const Json r = run(p, "tools.customizeRibbon", args);
        ASSERT_EQ(r["ok"], true) << args.dump() << " " << r.dump();
    };
    customize({{"newGroup", {{"tab", "Home"}, {"name", "Mine"}}}});
    for (const char* id : {"format.bold", "edit.copy", "insert.table"})
        customize({{"add", {{"tab", "Home"}, {"group", "Mine"}, {"command", id}}}});
    choose(p, "Home");
    // Wide enough for Home's own groups beside its style gallery and the user's group unfolded
    // (a resize before the first frame fails in the window system).
    ASSERT_EQ(p.call("ui.resize", {{"width", 1900}, {"height", 1000}})["ok"], true);
    frames(p, 3);
    Json r = ribbon(p);
    std::vector<std::string> groups = groups_of(r);
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups.back(), "Mine") << "the user's group follows Home's own";
    EXPECT_EQ(groups.front(), "Clipboard");
    auto mine = [&] {
        std::vector<std::string> out;
        for (const Json& c : group_controls(ribbon(p), "Mine"))
            out.push_back(c["kind"].get<std::string>() + " " + c["id"].get<std::string>());
        return out;
    };
    EXPECT_EQ(mine(), (std::vector<std::string>{"large format.bold", "large edit.copy", "large insert.table"}));
    customize({{"add", {{"tab", "Home"}, {"group", "Mine"}, {"command", "edit.paste"}}}});
    frames(p, 3);
    EXPECT_EQ(mine(), (std::vector<std::string>{"small format.bold", "small edit.copy", "small insert.table",
                                                "small edit.paste"}));
    const std::vector<Json> four = group_controls(ribbon(p), "Mine");
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[0]["rect"][0], four[2]["rect"][0]) << "the first three make one column";
    EXPECT_GT(four[3]["rect"][0].get<float>(), four[0]["rect"][0].get<float>()) << "the fourth starts the next";
    EXPECT_GT(four[1]["rect"][1].get<float>(), four[0]["rect"][1].get<float>());

    customize({{"newTab", {{"name", "Own Tab"}}}});
    customize({{"newGroup", {{"tab", "Own Tab"}, {"name", "Tools"}}}});
    customize({{"add", {{"tab", "Own Tab"}, {"group", "Tools"}, {"command", "format.italic"}}}});
    choose(p, "Own Tab");
    r = ribbon(p);
    EXPECT_EQ(r["tab"], "Own Tab");
    EXPECT_EQ(groups_of(r), (std::vector<std::string>{"Tools"})) << "a tab of the user's shows only its groups";
    click_centre(p, control(r, "format.italic"));
    frames(p, 3);
    EXPECT_EQ(control(ribbon(p), "format.italic")["kind"], "large");
}

// The SmartArt Design tab's Add Shape, Promote and Demote act on the item chosen in the text
// pane; with none chosen they send {} and the command takes the last item.
TEST(RibbonProgram, SmartArtButtonsActOnTheTextPanesItem) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    object_selected(p, "insert.smartArt", {{"layout", "basicList"}, {"items", {"One", "Two", "Three"}}});
    ASSERT_EQ(run(p, "smartArt.textPane", {{"value", true}})["ok"], true);
    frames(p, 3);
    choose(p, "SmartArt Design");
    auto levels = [&] {
        std::vector<int> out;
        const Json para = run(p, "document.paragraph", {{"path", {0}}})["result"]["paragraph"];
        for (const Json& o : para["objects"])
            if (o.contains("graphic") && o["graphic"].contains("smartArt"))
                for (const Json& i : o["graphic"]["smartArt"]["items"]) out.push_back(i.value("level", 0));
        return out;
    };
    ASSERT_EQ(levels(), (std::vector<int>{0, 0, 0}));
    // Choose "Two" in the text pane, then Demote on the ribbon.
    Json pane;
    const Json shown = p.call("ui.inspect")["result"]["panes"];
    for (const Json& e : shown)
        if (e["id"] == "smart_art_pane") pane = e;
    ASSERT_TRUE(pane.is_object()) << shown.dump();
    const Json row = pane["rows"][1];
    ASSERT_EQ(p.call("ui.click", {{"x", row[0].get<float>() + row[2].get<float>() / 2},
                                  {"y", row[1].get<float>() + row[3].get<float>() / 2}})["ok"],
              true);
    frames(p, 3);
    click_centre(p, control(ribbon(p), "smartArt.demote"));
    EXPECT_TRUE(until([&] {
        return levels() == std::vector<int>{0, 1, 0};
    })) << "the chosen item went down: "
        << ::testing::PrintToString(levels());
}

// The SmartArt Design tab's Layouts group: eight tiles, four a row, the graphic's layout marked;
// a click on another tile changes the layout, one on the current tile sends nothing.
TEST(RibbonProgram, SmartArtLayoutTilesChangeTheLayout) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    object_selected(p, "insert.smartArt", {{"layout", "basicList"}, {"items", {"One", "Two"}}});
    choose(p, "SmartArt Design");
    auto layout = [&] {
        const Json para = run(p, "document.paragraph", {{"path", {0}}})["result"]["paragraph"];
        for (const Json& o : para["objects"])
            if (o.contains("graphic") && o["graphic"].contains("smartArt"))
                return o["graphic"]["smartArt"].value("layout", std::string());
        return std::string();
    };
    auto tiles = [&] {
        std::vector<Json> out;
        const Json r = ribbon(p);
        for (const Json& c : r["controls"])
            if (c["id"] == "smartArt.layout") out.push_back(c);
        return out;
    };
    ASSERT_EQ(layout(), "basicList");
    std::vector<Json> all = tiles();
    ASSERT_EQ(all.size(), 8u);
    const char* names[] = {"Basic List",    "Basic Process", "Basic Cycle",  "Hierarchy",
                           "Basic Pyramid", "Basic Radial",  "Basic Matrix", "Basic Venn"};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(all[i]["label"], names[i]);
        EXPECT_EQ(all[i]["kind"], "galleryTile");
        EXPECT_EQ(all[i]["checked"], i == 0) << names[i];
        EXPECT_NEAR(all[i]["rect"][2].get<float>(), 46, 0.5) << names[i];
        EXPECT_NEAR(all[i]["rect"][3].get<float>(), 31, 0.5) << names[i];
    }
    EXPECT_NEAR(all[1]["rect"][0].get<float>() - all[0]["rect"][0].get<float>(), 48, 0.5) << "2 apart";
    EXPECT_NEAR(all[4]["rect"][1].get<float>() - all[0]["rect"][1].get<float>(), 33, 0.5) << "second row";
    EXPECT_EQ(all[4]["rect"][0], all[0]["rect"][0]);

    // The current layout's tile does nothing: no undo step is taken.
    auto undo_steps = [&] { return run(p, "edit.undoHistory")["result"]["undo"].size(); };
    const std::size_t steps = undo_steps();
    click_centre(p, all[0]);
    frames(p, 3);
    EXPECT_EQ(layout(), "basicList");
    EXPECT_EQ(undo_steps(), steps);

    click_centre(p, all[2]);
    EXPECT_TRUE(until([&] { return layout() == "cycle"; })) << layout();
    all = tiles();
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[2]["checked"], true);
    EXPECT_EQ(all[0]["checked"], false);
}

// Screenshots of every tab, light and dark, English and German, at 1,280 points, and every tab
// at 900 in both themes: kept with QW_KEEP_SHOTS for looking at.
TEST(RibbonProgram, ScreenshotsOfEveryTab) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("ribbon-tabs");
    width_in_points(p, 1280);
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    for (const char* language : {"en", "de"}) {
        ASSERT_EQ(p.call("ui.language", {{"value", language}})["ok"], true);
        for (const char* theme : {"light", "dark"}) {
            ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
            for (const std::string& tab : kStandardTabs) {
                choose(p, tab);
                ASSERT_TRUE(shots.take(p, std::string(language) + "-" + theme + "-" + tab));
                expect_no_overlaps(ribbon(p), std::string(language) + " " + tab + " at 1,280 points");
            }
        }
    }
    // Every tab at 900 points, light and dark: the groups stay open and scroll, nothing overlaps.
    width_in_points(p, 900);
    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        for (const std::string& tab : kStandardTabs) {
            choose(p, tab);
            expect_no_overlaps(ribbon(p), tab + " at 900 points");
            ASSERT_TRUE(shots.take(p, std::string("narrow-") + theme + "-" + tab));
        }
    }
}

}  // namespace ribbon_program_test

namespace ribbon_program_test {

// The Cell Size boxes of Table Layout: in inches a row 36 points high shows 0.5, a typed 1 sends
// 72 points, the box holds its value within 0.02 to 22 units, and one drag of the width box
// across many frames is one undo step.
TEST(RibbonProgram, CellSizeBoxesShowTheUnitAndADragIsOneUndoStep) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "file.options", {{"region", "en-US"}, {"units", "inches"}})["ok"], true);
    ASSERT_EQ(run(p, "insert.table", {{"rows", 2}, {"cols", 2}})["ok"], true);
    ASSERT_EQ(run(p, "table.rowHeight", {{"height", 36}, {"rule", "exact"}})["ok"], true);
    frames(p);
    choose(p, "Table Layout");
    const auto label = [&](const char* id) { return control(ribbon(p), id)["label"]; };
    EXPECT_TRUE(until([&] { return label("##rowHeight") == "0.5\""; })) << label("##rowHeight");
    type_into(p, control(ribbon(p), "##rowHeight"), "1");
    EXPECT_TRUE(until([&] { return label("##rowHeight") == "1\""; })) << label("##rowHeight");
    // The pages show the first row 72 points high.
    const auto row_height = [&] {
        const Json now = inspect_after_frame(p);
        const Json rows = now["tables"].empty() ? Json() : now["tables"][0]["rows"];
        if (!rows.is_array() || rows.empty()) return 0.0f;
        return (rows[0][1].get<float>() - rows[0][0].get<float>()) / now["scale"].get<float>();
    };
    EXPECT_TRUE(until([&] { return std::abs(row_height() - 72) < 1; })) << row_height();
    type_into(p, control(ribbon(p), "##rowHeight"), "30");
    EXPECT_TRUE(until([&] { return label("##rowHeight") == "22\""; })) << label("##rowHeight");
    type_into(p, control(ribbon(p), "##rowHeight"), "0.001");
    EXPECT_TRUE(until([&] { return label("##rowHeight") == "0.02\""; })) << label("##rowHeight");

    // A drag over the width box: many frames, one step.
    const auto depth = [&] { return run(p, "edit.undoHistory")["result"]["depth"].get<int>(); };
    const std::string width_before = label("##columnWidth").get<std::string>();
    const int before = depth();
    const Json box = control(ribbon(p), "##columnWidth");
    ASSERT_TRUE(box.is_object());
    const float x = box["rect"][0].get<float>() + box["rect"][2].get<float>() / 2;
    const float y = box["rect"][1].get<float>() + box["rect"][3].get<float>() / 2;
    ASSERT_EQ(p.call("ui.drag", {{"x", x}, {"y", y}, {"toX", x + 60}, {"toY", y}, {"steps", 20}})["ok"], true);
    EXPECT_TRUE(until([&] { return label("##columnWidth") != width_before; })) << label("##columnWidth");
    frames(p, 3);
    EXPECT_EQ(depth(), before + 1) << "the drag's changes make one step";
    ASSERT_EQ(run(p, "edit.undo")["ok"], true);
    EXPECT_TRUE(until([&] { return label("##columnWidth") == width_before; }))
        << label("##columnWidth") << ", was " << width_before;
}

}  // namespace ribbon_program_test
