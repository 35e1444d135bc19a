// The Tabs dialog without a window: what its form reads from the caret paragraph, Set, Clear
// and Clear All on the working list, the arguments OK sends with the typed position, and a
// refused OK that closes the dialog with the reason in the status line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialog_clicks.hpp"
#include "dialog_frames.hpp"
#include "doc/keywords.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/tabs_dialog.hpp"
#include "toolkit_context.hpp"
#include "user_unit.hpp"

namespace quirewell::interface {
namespace tabs_dialog_test {
namespace {

using dialogs_para::TabsForm;
using doc::props::TabAlign;
using doc::props::TabLeader;
using doc::props::TabStop;
using nlohmann::json;

constexpr double kInch = 72;  // points per unit of the tests' unit, inches

ZuvaApp tabs_app() {
    return ZuvaApp{std::make_unique<engine::Session>(doc::Document::from_text("one\ttwo\tthree")), Services{}, nullptr};
}

// The tab stops of the first paragraph, in points.
std::vector<float> paragraph_stops(const ZuvaApp& app) {
    std::vector<float> out;
    const auto* p = app.session->doc.para(doc::StoryRef::Body(), doc::Path::top(0));
    if (p && p->props->tabs)
        for (const TabStop& s : *p->props->tabs) out.push_back(s.pos);
    return out;
}

std::vector<float> positions(const TabsForm& f) {
    std::vector<float> out;
    for (const TabStop& s : f.stops) out.push_back(s.pos);
    return out;
}

TEST(TabsForm, ReadsTheCaretParagraphsStopsAndTheDefault) {
    const UserUnit inches(geom::Unit::inches);
    ZuvaApp app = tabs_app();
    TabsForm empty = *TabsForm::read(app);
    EXPECT_TRUE(empty.stops.empty());
    EXPECT_FALSE(empty.selected);
    EXPECT_EQ(empty.defaultTab, 0.5f);
    ASSERT_TRUE(app.session->run(
        "para.tabs", json{{"set", {{{"pos", 144}, {"align", "right"}, {"leader", "dot"}}, {{"pos", 72}}}}}));
    TabsForm f = *TabsForm::read(app);
    EXPECT_EQ(positions(f), (std::vector<float>{72, 144}));
    EXPECT_EQ(f.selected, 0u);
    EXPECT_EQ(f.pos, 1.0f);
    EXPECT_EQ(f.align, TabAlign::left);
    const json seen = dialogs::json(f);
    EXPECT_EQ(seen["stops"][1], (json{{"pos", 144.0}, {"align", "right"}, {"leader", "dot"}}));
    EXPECT_EQ(seen["pos"], 1.0);
    EXPECT_EQ(seen["selected"], 0);
    EXPECT_EQ(f.params(), std::nullopt) << "nothing changed: no command";

    ASSERT_TRUE(dialogs::open_named(app, "tabs"));
    EXPECT_EQ(app.dialog->to_json()["dialog"], "tabs");
}

TEST(TabsForm, PositionsAreInTheUsersUnitAtEachConversion) {
    ZuvaApp app = tabs_app();
    ASSERT_TRUE(app.session->run("para.tabs", json{{"set", {{{"pos", 72}}}}}));
    const UserUnit centimeters(geom::Unit::centimeters);
    TabsForm f = *TabsForm::read(app);
    EXPECT_NEAR(f.pos, 2.54f, 1e-5);
    EXPECT_NEAR(f.defaultTab, 1.27f, 1e-5);
    f.selected.reset();
    f.pos = 5.08f;
    f.set();
    EXPECT_NEAR(positions(f).back(), 144, 1e-3);
    options::UNIT = geom::Unit::points;  // the unit changed while the dialog is open
    f.defaultTab = 18;
    const auto args = f.params();
    ASSERT_TRUE(args);
    EXPECT_EQ((*args)["default"], 18.0);
}

TEST(TabsForm, SetReplacesWithinHalfAPointAndKeepsTheListSorted) {
    const UserUnit inches(geom::Unit::inches);
    TabsForm f;
    f.pos = 2;
    f.set();
    f.pos = 1;
    f.set();
    EXPECT_EQ(positions(f), (std::vector<float>{72, 144}));
    EXPECT_EQ(f.selected, 0u);
    f.pos = 72.3f / kInch;  // 0.3 points off: replaces
    f.align = TabAlign::center;
    f.set();
    ASSERT_EQ(f.stops.size(), 2u);
    EXPECT_EQ(f.stops[0].align, TabAlign::center);
    f.pos = 72.9f / kInch;  // 0.6 points off: a stop of its own
    f.set();
    EXPECT_EQ(f.stops.size(), 3u);
    f.pos = std::numeric_limits<float>::infinity();
    f.set();
    EXPECT_EQ(f.stops.size(), 3u);

    TabsForm full;
    for (int i = 1; i <= 64; ++i) full.stops.push_back(TabStop{static_cast<float>(i * 9), TabAlign::left});
    full.pos = 9.0f / kInch;
    full.align = TabAlign::bar;
    full.set();  // a full list changes nothing, not even the stop at the position
    EXPECT_EQ(full.stops.size(), 64u);
    EXPECT_EQ(full.stops[0].align, TabAlign::left);
}

TEST(TabsForm, ClearMovesAStopToTheClearedListAndSetTakesItBack) {
    const UserUnit inches(geom::Unit::inches);
    ZuvaApp app = tabs_app();
    ASSERT_TRUE(app.session->run("para.tabs", json{{"set", {{{"pos", 36}}, {{"pos", 72}}, {{"pos", 108}}}}}));
    TabsForm f = *TabsForm::read(app);
    f.selected = 1;
    f.clear();
    EXPECT_EQ(positions(f), (std::vector<float>{36, 108}));
    EXPECT_EQ(f.cleared, (std::vector<float>{72}));
    EXPECT_FALSE(f.selected);
    EXPECT_EQ(f.params(), (json{{"clear", {72.0}}}));
    f.pos = 5;  // no stop there and nothing selected: only the selection goes
    f.clear();
    EXPECT_EQ(f.stops.size(), 2u);
    f.pos = 1;
    f.set();  // set again: out of the cleared list, and nothing to clear
    EXPECT_TRUE(f.cleared.empty());
    EXPECT_EQ(f.params(), std::nullopt);
}

// Clear All in the dialog moves every stop to the cleared list and leaves Clear and Clear All
// disabled; a stop Set afterwards is sent with it, and OK puts only that stop in the paragraph.
TEST(TabsDialog, ClearAllEmptiesTheListAndOkSendsItWithTheNewStops) {
    const UserUnit inches(geom::Unit::inches);
    ZuvaApp app = tabs_app();
    ASSERT_TRUE(app.session->run("para.tabs", json{{"set", {{{"pos", 36}}, {{"pos", 72}}, {{"pos", 108}}}}}));
    DialogClicks clicks(app);
    clicks.open("tabs");
    EXPECT_EQ(clicks.item("tabs.clearAll")["enabled"], true);
    clicks.click("tabs.clearAll");
    TabsForm* f = app.dialog->get<TabsForm>();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->stops.empty());
    EXPECT_EQ(f->cleared, (std::vector<float>{36, 72, 108}));
    EXPECT_TRUE(f->clearAll);
    EXPECT_FALSE(f->selected);
    EXPECT_EQ(f->params(), (json{{"clearAll", true}}));
    EXPECT_EQ(clicks.item("tabs.clear")["enabled"], false);
    EXPECT_EQ(clicks.item("tabs.clearAll")["enabled"], false);
    EXPECT_EQ(clicks.form()["form"]["clearAll"], true);
    f->pos = 1;
    clicks.click("tabs.set");
    f = app.dialog->get<TabsForm>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->params(),
              (json{{"clearAll", true}, {"set", {{{"pos", 72.0}, {"align", "left"}, {"leader", "none"}}}}}));
    clicks.click("confirm");
    EXPECT_FALSE(app.dialog);
    EXPECT_EQ(paragraph_stops(app), (std::vector<float>{72}));
}

// A click in the stop list selects the entry and copies its position, alignment and leader into
// the fields, so that the choices show the picked stop; Clear then clears it.
TEST(TabsDialog, ClickingAStopSelectsItAndShowsItsSettings) {
    const UserUnit inches(geom::Unit::inches);
    ZuvaApp app = tabs_app();
    ASSERT_TRUE(app.session->run(
        "para.tabs", json{{"set", {{{"pos", 72}}, {{"pos", 144}, {"align", "right"}, {"leader", "dot"}}}}}));
    DialogClicks clicks(app);
    clicks.open("tabs");
    clicks.click("tabs.stop.1");
    const TabsForm* f = app.dialog->get<TabsForm>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->selected, 1u);
    EXPECT_EQ(f->pos, 2) << "the picked stop's position, in inches";
    EXPECT_EQ(f->align, TabAlign::right);
    EXPECT_EQ(f->leader, TabLeader::dot);
    clicks.click("tabs.clear");
    EXPECT_EQ(positions(*app.dialog->get<TabsForm>()), (std::vector<float>{72})) << "the selected stop is cleared";
}

TEST(TabsForm, ReadsAtMostSixtyFourStopsAndNeverAClearStop) {
    const UserUnit inches(geom::Unit::inches);
    doc::Document d = doc::Document::from_text("one\ttwo");
    std::vector<TabStop> stops;
    stops.push_back(TabStop{10, TabAlign::clear});
    for (int i = 1; i <= 70; ++i) stops.push_back(TabStop{static_cast<float>(i * 6)});
    (*d.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->props.mut().tabs = stops;
    ZuvaApp app{std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr};
    const TabsForm f = *TabsForm::read(app);
    ASSERT_EQ(f.stops.size(), 64u);
    EXPECT_EQ(f.stops.front().pos, 6);
    EXPECT_EQ(f.stops.back().pos, 64 * 6) << "the first 64 kept stops";
    EXPECT_EQ(f.initialStops, f.stops);
}

TEST(TabsForm, OkSetsChangedStopsAndClearsOnlyPlacesLeftByHalfAPointOrMore) {
    const UserUnit inches(geom::Unit::inches);
    struct Case {
        const char* what;
        TabStop now;  // the starting stop at 72 pt as the form ends up holding it
        bool set, clear;
    };
    const Case cases[] = {
        {"unchanged", TabStop{72, TabAlign::left, TabLeader::none}, false, false},
        {"moved by 0.3 pt", TabStop{72.3f, TabAlign::left, TabLeader::none}, true, false},
        {"moved by 0.6 pt", TabStop{72.6f, TabAlign::left, TabLeader::none}, true, true},
        {"another leader", TabStop{72, TabAlign::left, TabLeader::dot}, true, false},
        {"another alignment", TabStop{72, TabAlign::right, TabLeader::none}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TabsForm f;
        f.initialStops = {TabStop{72, TabAlign::left, TabLeader::none}, TabStop{144}};
        f.stops = {c.now, TabStop{144}};
        const auto args = f.params();
        const json sent = args ? *args : json::object();
        EXPECT_EQ(sent.contains("set"), c.set);
        if (c.set) {
            EXPECT_EQ(sent["set"], (json{{{"pos", c.now.pos},
                                          {"align", doc::keyword(c.now.align)},
                                          {"leader", doc::keyword(c.now.leader)}}}));
        }
        EXPECT_EQ(sent.contains("clear"), c.clear);
        if (c.clear) {
            EXPECT_EQ(sent["clear"], (json{72.0}));
        }
    }
}

// OK in the dialog sets the typed position as Set would, only while no stop is selected, and
// never a position that is not positive or was cleared.
TEST(TabsDialog, OkSetsATypedPositionOnlyWhenNothingIsSelected) {
    const UserUnit inches(geom::Unit::inches);
    struct Case {
        const char* what;
        float typed;  // inches
        bool select_first;
        bool clear_first;
        std::vector<float> stops;  // the paragraph's after OK
    };
    const Case cases[] = {
        {"a new position", 2, false, false, {144}},    {"nothing typed", 0, false, false, {}},
        {"a negative position", -1, false, false, {}}, {"a stop selected", 2, true, false, {72}},
        {"a cleared position", 1, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZuvaApp app = tabs_app();
        DialogClicks clicks(app);
        clicks.open("tabs");
        TabsForm* f = app.dialog->get<TabsForm>();
        ASSERT_TRUE(f);
        if (c.select_first || c.clear_first) f->stops = {TabStop{72}};
        if (c.select_first) f->selected = 0;
        if (c.clear_first) {
            f->selected = 0;
            f->clear();
        }
        f->pos = c.typed;
        clicks.click("confirm");
        EXPECT_FALSE(app.dialog);
        EXPECT_EQ(paragraph_stops(app), c.stops);
    }
}

TEST(TabsForm, TheDefaultIntervalIsSentInPointsAndANonFiniteOneAsNull) {
    const UserUnit inches(geom::Unit::inches);
    TabsForm f;
    f.defaultTab = f.initialDefaultTab = 0.5f;
    f.defaultTab = 1;
    EXPECT_EQ(f.params(), (json{{"default", 72.0}}));
    f.defaultTab = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(f.params(), std::nullopt) << "no number differs from the interval read";
    f.defaultTab = 3e38f;  // finite in the unit, not in points
    EXPECT_EQ(f.params(), (json{{"default", nullptr}}));
}

TEST(TabsDialog, ARefusedCommandIsToldInTheStatusLineAndNothingChanges) {
    const UserUnit inches(geom::Unit::inches);
    ZuvaApp app = tabs_app();
    DialogClicks clicks(app);
    clicks.open("tabs");
    ASSERT_TRUE(app.session->run("review.restrict", json{{"mode", "readOnly"}}));
    app.dialog->get<TabsForm>()->pos = 2;
    clicks.click("confirm");
    EXPECT_FALSE(app.dialog) << "the dialog closes whatever the command answers";
    ASSERT_TRUE(app.status_message);
    EXPECT_NE(app.status_message->find("protected"), std::string::npos) << *app.status_message;
    EXPECT_TRUE(paragraph_stops(app).empty()) << "the refused stop is not in the document";
    ASSERT_TRUE(app.session->run("review.restrict", json{{"stop", true}}));
    clicks.open("tabs");
    app.dialog->get<TabsForm>()->pos = 2;
    clicks.click("confirm");
    EXPECT_EQ(paragraph_stops(app), (std::vector<float>{144}));
}

// "Tab stops to be cleared:" is followed by one label on one line, however many positions it
// lists; the "; " and ", " joins follow the decimal separator.
TEST(TabsDialog, TheClearedPositionsAreOneLabel) {
    DialogFrames frames;
    ZuvaApp app = tabs_app();
    ASSERT_TRUE(dialogs::open_named(app, "tabs"));
    TabsForm* f = app.dialog->get<TabsForm>();
    ASSERT_TRUE(f);
    for (int i = 1; i <= 12; ++i) f->cleared.push_back(36.0f * static_cast<float>(i));
    frames(app);
    frames(app);
    const json label = frames.item("tabs.cleared")["rect"];
    ASSERT_TRUE(label.is_array()) << dialogs::drawn_items().dump();
    EXPECT_LT(label[3].get<float>(), 1.5f * ImGui::GetTextLineHeight()) << "a single line";
    EXPECT_GT(label[2].get<float>(), 300) << "twelve lengths side by side";
}

// The right column leaves 8 points between the default tab field and "Tab stops to be
// cleared:", and the cleared positions under it are drawn in the weak text colour.
TEST(TabsDialog, TheClearedListStandsEightPointsBelowTheDefaultInWeakText) {
    const ToolkitContext toolkit;
    ZuvaApp app = tabs_app();
    std::optional<TabsForm> f = TabsForm::read(app);
    ASSERT_TRUE(f);
    f->cleared = {36, 72};
    const std::vector<ImDrawVert> verts = drawn_vertices([&](ImDrawList*) { (void)dialogs_para::tabs(app, *f); });
    const json field = dialogs::drawn_items()["tabs.default"]["rect"],
               label = dialogs::drawn_items()["tabs.cleared"]["rect"];
    ASSERT_TRUE(field.is_array() && label.is_array()) << dialogs::drawn_items().dump();
    // Under the field: the 8 points on top of the toolkit's spacing, then the caption line and
    // the spacing after it.
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    EXPECT_FLOAT_EQ(label[1].get<float>() - (field[1].get<float>() + field[3].get<float>()),
                    8 + 2 * spacing + ImGui::GetTextLineHeight());
    const ImU32 weak = ImGui::GetColorU32(ImGuiCol_TextDisabled);
    std::size_t inside = 0, in_weak = 0;
    for (const ImDrawVert& v : verts)
        if (v.pos.x >= label[0].get<float>() && v.pos.x <= label[0].get<float>() + label[2].get<float>() &&
            v.pos.y >= label[1].get<float>() && v.pos.y <= label[1].get<float>() + label[3].get<float>()) {
            ++inside;
            in_weak += v.col == weak;
        }
    EXPECT_GT(inside, 0u);
    EXPECT_EQ(in_weak, inside);
}

}  // namespace
}  // namespace tabs_dialog_test
}  // namespace quirewell::interface
