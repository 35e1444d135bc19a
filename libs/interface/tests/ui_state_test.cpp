#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/session/view_state.hpp"
#include "engine/settings/keymap.hpp"
#include "engine/settings/prefs.hpp"
#include "engine/settings/ribbon.hpp"
#include "interface/ui_state.hpp"

namespace quirewell::interface {
namespace detail {
// The reader of one member (in the settings' own source).
std::expected<void, UiError> read_member(UiState& s, std::string_view name, const Json& v);
}  // namespace detail
namespace {

using detail::read_member;

using Json = nlohmann::json;

UiState read(const char* text) {
    auto s = UiState::from_json(text);
    EXPECT_TRUE(s.has_value()) << text;
    return s ? *s : UiState{};
}

TEST(UiState, EmptyObjectGivesTheDefaultsAndWritesAllMembers) {
    UiState s = read("{}");
    auto o = s.serialize();
    ASSERT_EQ(o.size(), 34u);
    EXPECT_EQ(o.begin().key(), "tab");
    EXPECT_EQ((--o.end()).key(), "dictionary");
    EXPECT_TRUE(o["window"].is_null());
    EXPECT_EQ(o["uiScale"], "auto");
    EXPECT_EQ(o["ribbon"], OrderedJson::object());
    EXPECT_EQ(o["theme"], "light");
    EXPECT_EQ(o["recentCount"], 12);
    EXPECT_FALSE(o.contains("dark"));
    EXPECT_FALSE(o.contains("interfaceSize"));
}

TEST(UiState, NotAnObjectGivesNothing) {
    for (const char* text : {"[]", "42", "not json", ""}) EXPECT_FALSE(UiState::from_json(text)) << text;
}

TEST(UiState, MembersReadAsTheFileSays) {
    struct Case {
        const char* text;
        const char* member;
        Json want;
    };
    const Case cases[] = {
        {R"({"uiScale": 125})", "uiScale", 125},
        {R"({"uiScale": 99.5})", "uiScale", 100},
        {R"({"uiScale": 12})", "uiScale", 50},
        {R"({"uiScale": 49.5})", "uiScale", 50},
        {R"({"uiScale": 300.4})", "uiScale", 300},
        {R"({"uiScale": -20})", "uiScale", 50},
        {R"({"uiScale": null})", "uiScale", "auto"},
        {R"({"uiScale": 1000})", "uiScale", 300},
        {R"({"uiScale": "125"})", "uiScale", "auto"},
        {R"({"uiScale": true})", "uiScale", "auto"},
        {R"({"theme": " Dark "})", "theme", "dark"},
        {R"({"theme": "blue"})", "theme", "light"},
        {R"({"theme": 1, "tab": "Insert"})", "tab", "Insert"},
        {R"({"animations": "OFF"})", "animations", "off"},
        {R"({"animations": "sometimes"})", "animations", "system"},
        // Codes lose white space of every kind around them; a word that is no code keeps the default.
        {"{\"theme\": \"\u2003DARK\u00a0\"}", "theme", "dark"},
        {R"({"theme": "lightx", "animations": "off"})", "theme", "light"},
        {R"({"theme": "lightx", "animations": "off"})", "animations", "off"},
        {"{\"animations\": \"\u3000On\\n\"}", "animations", "on"},
        {R"({"animations": "system", "theme": "darkish"})", "theme", "light"},
        {R"({"recentCount": -1})", "recentCount", 12},
        {R"({"recentCount": 2.5})", "recentCount", 12},
        {R"({"readAloudRate": 2})", "readAloudRate", 2.0},
        {R"({"readAloudRate": "fast"})", "readAloudRate", 1.0},
        {R"({"window": {"width": 1200, "height": "800"}})", "window", nullptr},
        {R"({"window": {"position": [10]}})", "window", nullptr},
        // Every member left out takes its default, a width or height 0.
        {R"({"window": {"width": 1200}})", "window",
         Json{{"position", nullptr}, {"width", 1200}, {"height", 0}, {"maximized", false}, {"monitor", nullptr}}},
        {R"({"window": {"height": 800, "maximized": true}})", "window",
         Json{{"position", nullptr}, {"width", 0}, {"height", 800}, {"maximized", true}, {"monitor", nullptr}}},
        {R"({"window": {}})", "window",
         Json{{"position", nullptr}, {"width", 0}, {"height", 0}, {"maximized", false}, {"monitor", nullptr}}},
        {R"({"window": {"width": 1200, "height": 800}})", "window",
         Json{{"position", nullptr}, {"width", 1200}, {"height", 800}, {"maximized", false}, {"monitor", nullptr}}},
        {R"({"window": {"width": 1200, "height": 800, "maximized": true}})", "window",
         Json{{"position", nullptr}, {"width", 1200}, {"height", 800}, {"maximized", true}, {"monitor", nullptr}}},
        // The array form gives the members by position in the written order.
        {R"({"window": [null, 1200, 800]})", "window",
         Json{{"position", nullptr}, {"width", 1200}, {"height", 800}, {"maximized", false}, {"monitor", nullptr}}},
        {R"({"window": [[10, 20], 1200, 800, true, [1920, 1080]]})", "window",
         Json{
             {"position", {10, 20}}, {"width", 1200}, {"height", 800}, {"maximized", true}, {"monitor", {1920, 1080}}}},
        {R"({"window": [null, 1200]})", "window",
         Json{{"position", nullptr}, {"width", 1200}, {"height", 0}, {"maximized", false}, {"monitor", nullptr}}},
        {R"({"window": [null, 1200, 800, false, null, 1]})", "window", nullptr},
        {R"({"window": [null, "1200", 800]})", "window", nullptr},
        {R"({"recentSymbols": [["Ω", "Symbol"]]})", "recentSymbols", Json::array({{{"ch", "Ω"}, {"font", "Symbol"}}})},
        {R"({"recentSymbols": [{"ch": "Ω"}, 5]})", "recentSymbols", Json::array()},
        {R"({"inkPens": "none"})", "inkPens", Json::array()},
        {R"({"keyboard": ["Mod+K", "font.bold"]})", "keyboard",
         Json{{"assigned", Json::object()}, {"removed", Json::array()}}},
        {R"({"keyboard": "none"})", "keyboard", Json{{"assigned", Json::object()}, {"removed", Json::array()}}},
        {R"({"ribbon": {"qat": []}})", "ribbon", Json{{"qat", Json::array()}}},
        {R"({"ribbon": 7})", "ribbon", Json::object()},
        {R"({"recent": ["a", 1]})", "recent", Json::array()},
    };
    for (const auto& c : cases) {
        UiState s = read(c.text);
        Json got = Json::parse(s.serialize().dump());
        EXPECT_EQ(got[c.member], c.want) << c.text;
    }
}

// An older file named the measurement unit `units`: a unit other than inches carries over, while
// inches (the old default) leaves the unit to the region.
TEST(UiState, AnOlderUnitsMemberBecomesTheMeasurementUnit) {
    const Json regional = Json::parse(read("{}").serialize().dump())["editing"]["measurementUnits"];
    auto unit = [](const char* text) {
        return Json::parse(read(text).serialize().dump())["editing"]["measurementUnits"];
    };
    EXPECT_EQ(unit(R"({"editing": {"units": "centimeters"}})"), "centimeters");
    EXPECT_EQ(unit(R"({"editing": {"units": "inches"}})"), regional);
    EXPECT_EQ(unit(R"({"editing": {"units": "centimeters", "measurementUnits": "points"}})"), "points");
}

// The record reader itself takes a theme or animation code it does not know as the default
// appearance, rather than refusing the record.
TEST(UiState, UnknownAppearanceCodesReadAsTheirDefaults) {
    for (const auto& [name, code, want] :
         {std::tuple{"theme", "blue", Appearance::light}, std::tuple{"theme", "Darkish", Appearance::light}}) {
        UiState s;
        s.theme = Appearance::dark;
        ASSERT_TRUE(read_member(s, name, Json(code))) << code;
        EXPECT_EQ(s.theme, want) << code;
    }
    UiState s;
    s.animations = Animations::off;
    ASSERT_TRUE(read_member(s, "animations", Json("sometimes")));
    EXPECT_EQ(s.animations, Animations::system);
    auto whole = UiState::from_value(Json{{"theme", "blue"}, {"animations", "never"}, {"tab", "Insert"}});
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->tab, "Insert");
    EXPECT_FALSE(read_member(s, "theme", Json(1)));
}

TEST(UiState, AnInterfaceSizeThatIsNotFiniteIsAuto) {
    for (const double d : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
        UiState s;
        s.uiScale.percent = 150;
        ASSERT_TRUE(read_member(s, "uiScale", Json(d)));
        EXPECT_FALSE(s.uiScale.percent) << d;
    }
}

TEST(UiState, OlderMembersAreReadButNeverWritten) {
    UiState s = read(R"({"dark": true, "interfaceSize": 125})");
    ASSERT_TRUE(s.dark.has_value());
    EXPECT_TRUE(*s.dark);
    ASSERT_TRUE(s.interfaceSize.has_value());
    EXPECT_EQ(s.interfaceSize->get(), 125);
    UiState bad = read(R"({"dark": "yes", "theme": "dark"})");
    EXPECT_FALSE(bad.dark.has_value());
    EXPECT_EQ(bad.theme, Appearance::dark);
    auto written = Json::parse(s.to_file_text());
    EXPECT_FALSE(written.contains("dark"));
    EXPECT_FALSE(written.contains("zoom"));
}

// Unreadable saved entries are skipped and the next readable ones take their place, up to the
// gallery's 24 pens.
TEST(UiState, InkPensKeepTheFirstTwentyFourReadableOnes) {
    Json pens = Json::array();
    pens.push_back("not a pen");
    for (int i = 0; i < 30; ++i) pens.push_back({{"kind", "pen"}, {"color", "FF0000"}, {"width", i}});
    pens.insert(pens.begin() + 5, Json{{"kind", "brush"}});
    UiState s = *UiState::from_json(Json{{"inkPens", pens}}.dump());
    ASSERT_EQ(s.inkPens.size(), 24u);
    EXPECT_EQ(s.inkPens[0].get()["width"], 0.25);  // held to the narrowest pen
    EXPECT_EQ(s.inkPens[4].get()["width"], 4);
    EXPECT_EQ(s.inkPens[23].get()["width"], 23);
    pens.erase(pens.begin() + 5);
    pens.erase(pens.begin());
    s = *UiState::from_json(Json{{"inkPens", pens}}.dump());
    ASSERT_EQ(s.inkPens.size(), 24u);
    EXPECT_EQ(s.inkPens[23].get()["width"], 23);
    EXPECT_TRUE(UiState::from_json(R"({"inkPens": {"kind": "pen"}})")->inkPens.empty());
}

// A saved pen reads as the Draw tab's add-pen command reads one: the kind's defaults stand in
// for missing members, and a kind or colour that does not read drops the pen.
TEST(UiState, InkPensReadAsTheGalleryReadsThem) {
    const struct {
        Json pen;
        Json want;  // null: dropped
    } cases[] = {
        {Json{{"kind", "pen"}, {"color", "ff0000"}, {"width", 2}},
         Json{{"kind", "pen"}, {"color", "FF0000"}, {"width", 2}}},
        {Json{{"kind", "Pencil"}}, Json{{"kind", "pencil"}, {"color", "595959"}, {"width", 1}}},
        {Json::object(), Json{{"kind", "pen"}, {"color", "000000"}, {"width", 1.5}}},
        {Json{{"kind", "highlighter"}, {"width", 500}},
         Json{{"kind", "highlighter"}, {"color", "FFFF00"}, {"width", 72}}},
        {Json{{"kind", "crayon"}, {"color", "FF0000"}, {"width", 1}}, nullptr},
        {Json{{"kind", "pen"}, {"color", "red"}, {"width", 1}}, nullptr},
        {Json::array({"pen", "FF0000", 1}), nullptr},
    };
    for (const auto& c : cases) {
        const UiState s = *UiState::from_json(Json{{"inkPens", Json::array({c.pen})}}.dump());
        const Json got = Json::parse(s.serialize().dump())["inkPens"];
        EXPECT_EQ(got, c.want.is_null() ? Json::array() : Json::array({c.want})) << c.pen.dump();
    }
}

TEST(UiState, FileTextReadsBackToTheSameSettings) {
    UiState s;
    s.tab = "Review";
    s.theme = Appearance::dark;
    s.uiScale.percent = 150;
    s.window = WindowGeometry{std::array<float, 2>{10, 20}, 1200, 800, true, std::array<float, 2>{1920, 1080}};
    s.recentColors = {"C00000"};
    s.language = "de";
    s.recentCount = 7;
    std::string text = s.to_file_text();
    EXPECT_EQ(text.substr(0, 4), "{\n  ");
    EXPECT_NE(text.back(), '\n');
    UiState back = *UiState::from_json(text);
    EXPECT_EQ(back.serialize(), s.serialize());
}

TEST(UiState, BadMemberInsideEditingCostsOnlyThatMember) {
    UiState s = read(R"({"editing": {"overtype": true, "countNotes": "no"}, "tab": "View"})");
    EXPECT_TRUE(s.editing->overtype);
    EXPECT_TRUE(s.editing->countNotes);
    EXPECT_EQ(s.tab, "View");
}

// Editing preferences stored as an array of their members in order are taken or refused whole;
// an "autocorrect" member of the wrong kind costs the whole AutoCorrect record, never the rest.
TEST(UiState, EditingAsAnArrayIsTakenOrRefusedWhole) {
    UiState taken = read(R"({"editing": [false, {"comments": false}, true], "tab": "View"})");
    EXPECT_FALSE(taken.editing->countNotes);
    EXPECT_FALSE(taken.editing->markup.comments);
    EXPECT_TRUE(taken.editing->printMarkup);
    UiState refused = read(R"({"editing": [false, {"comments": false}, "yes"], "tab": "View"})");
    EXPECT_TRUE(refused.editing->countNotes);
    EXPECT_TRUE(refused.editing->markup.comments);
    EXPECT_FALSE(refused.editing->printMarkup);
    EXPECT_EQ(refused.tab, "View");
    UiState autocorrect =
        read(R"({"editing": {"overtype": true, "autocorrect": {"enabled": "no", "entries": [["teh", "the"]]}}})");
    EXPECT_TRUE(autocorrect.editing->overtype);
    EXPECT_TRUE(autocorrect.editing->autocorrect.enabled);
    EXPECT_TRUE(autocorrect.editing->autocorrect.entries.empty());
}

}  // namespace
}  // namespace quirewell::interface

namespace quirewell::interface {
namespace {

// The written text of ui.json, piece by piece: layout, left-out members, numbers and strings.
TEST(UiStateFile, WrittenFormOfTheSettings) {
    UiState s;
    std::string text = s.to_file_text();
    EXPECT_NE(text.find("\n  \"ribbon\": {},\n"), std::string::npos) << "an uncustomised ribbon on one line";
    EXPECT_NE(text.find("\n  \"window\": null,\n"), std::string::npos);
    EXPECT_NE(text.find("\"keyboard\": {\n    \"assigned\": {},\n    \"removed\": []\n  }"), std::string::npos);
    EXPECT_NE(text.find("\"readAloudRate\": 1.0,"), std::string::npos) << text.substr(0, 2000);

    s.ribbon.make_mut().qat = std::vector<std::string>{};
    s.ribbon.make_mut().tabs = {engine::TabEntry{"Home", false, false, {}}};
    s.keyboard.make_mut().assigned = {{"Mod+Shift+K", "font.bold"}, {"Alt+K", "font.italic"}};
    s.window = WindowGeometry{std::nullopt, 800, 600, false, std::nullopt};
    s.readAloudRate = std::numeric_limits<float>::quiet_NaN();
    s.author = "Ann \"Q\"\nZo\u00eb";
    s.editing.make_mut().markup.insertColor = doc::props::Rgb{255, 0, 0};
    s.inkPens = {engine::JsonBox(Json{{"kind", "pen"}, {"color", "FF0000"}, {"width", 0.35}}),
                 engine::JsonBox(Json{{"width", 2.5}, {"kind", "highlighter"}, {"color", "00FF00"}})};
    text = s.to_file_text();
    EXPECT_NE(text.find("\"ribbon\": {\n    \"tabs\": [\n      {\n        \"name\": \"Home\"\n      }\n    ],\n"
                        "    \"qat\": []\n  },"),
              std::string::npos)
        << "a plain tab writes only its name";
    EXPECT_NE(
        text.find("\"assigned\": {\n      \"Alt+K\": \"font.italic\",\n      \"Mod+Shift+K\": \"font.bold\"\n    }"),
        std::string::npos)
        << "chords in byte order";
    EXPECT_NE(text.find("\"window\": {\n    \"position\": null,\n    \"width\": 800.0,\n    \"height\": 600.0,"),
              std::string::npos);
    EXPECT_NE(text.find("\"readAloudRate\": null,"), std::string::npos);
    EXPECT_NE(text.find("\"author\": \"Ann \\\"Q\\\"\\nZo\u00eb\","), std::string::npos);
    EXPECT_NE(text.find("\"insertColor\": [\n        255,\n        0,\n        0\n      ],"), std::string::npos);
    EXPECT_NE(
        text.find(
            "{\n      \"color\": \"FF0000\",\n      \"kind\": \"pen\",\n      \"width\": 0.3499999940395355\n    }"),
        std::string::npos)
        << "a pen's width is its 32-bit value";
    EXPECT_NE(text.find("\"width\": 2.5\n"), std::string::npos);
    EXPECT_NE(text.back(), '\n');
}

// The file writes each 32-bit float of the settings as the shortest text that reads back to it,
// a whole one with ".0"; the inspection shows the same floats widened to 64 bits. Read back, the
// file gives the same floats.
TEST(UiStateFile, FloatsAreWrittenAsTheirShortestText) {
    UiState s;
    s.readAloudRate = 1.1f;
    s.window = WindowGeometry{std::array<float, 2>{0.1f, -33.3f}, 1440.5f, 900.0f, false,
                              std::array<float, 2>{2560.0f, 1.0e20f}};
    const std::string text = s.to_file_text();
    for (const char* want :
         {"\"readAloudRate\": 1.1,", "\"position\": [\n      0.1,\n      -33.3\n    ],", "\"width\": 1440.5,",
          "\"height\": 900.0,", "\"monitor\": [\n      2560.0,\n      1e+20\n    ]"})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in " << text.substr(0, 900);
    const auto back = UiState::from_json(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->readAloudRate, 1.1f);
    EXPECT_EQ(back->window, s.window);
    EXPECT_EQ(s.serialize()["readAloudRate"], static_cast<double>(1.1f)) << "widened where it is shown";
}

}  // namespace
}  // namespace quirewell::interface

namespace quirewell::interface {
namespace {

// The view and the editing preferences as JSON values: every member always written, a float
// that is not a number as null, names of the editing members matched exactly.
TEST(ViewAndPrefsValues, MembersAndOddValues) {
    engine::session::ViewState view;
    view.zoom = std::numeric_limits<float>::quiet_NaN();
    const Json v = Json::parse(view.to_json().dump());
    EXPECT_EQ(v.size(), 32u);
    EXPECT_TRUE(v["zoom"].is_null());
    EXPECT_EQ(v.begin().key(), "accessibilityPane");
    EXPECT_EQ((--v.end()).key(), "zoom");

    engine::session::Prefs prefs;
    OrderedJson p = prefs.to_json();
    EXPECT_EQ(p.size(), 16u);
    EXPECT_TRUE(p["measurementUnits"].is_null());
    prefs.measurementUnits = geom::Unit::centimeters;
    EXPECT_EQ(prefs.to_json()["measurementUnits"], "centimeters");

    const UiState s = options::lenient(Json{{"editing", {{"Overtype", true}, {"foo", 1}, {"countNotes", false}}}});
    EXPECT_FALSE(s.editing->overtype);
    EXPECT_FALSE(s.editing->countNotes);
}

// One level laid over the object a path leads to: each member is judged against what the earlier
// ones left, a refused one keeps the value before it, and a path to no object changes nothing.
TEST(LenientSettings, OverlayMergesTheObjectAtItsPath) {
    const Json defaults = Json::parse(UiState{}.serialize().dump());
    std::vector<std::string> path{"editing"};
    Json root = defaults;
    options::overlay(root, path, Json{{"countNotes", false}, {"measurementUnits", "furlongs"}, {"overtype", true}}, 1);
    EXPECT_EQ(path, std::vector<std::string>{"editing"}) << "the path is given back as it came";
    EXPECT_EQ(root["editing"]["countNotes"], false);
    EXPECT_EQ(root["editing"]["overtype"], true);
    EXPECT_EQ(root["editing"]["measurementUnits"], defaults["editing"]["measurementUnits"]);
    EXPECT_EQ(root["theme"], defaults["theme"]) << "nothing outside the path changes";

    struct Case {
        std::vector<std::string> path;
        Json stored;
    };
    const Case unchanged[] = {
        {{"window"}, Json{{"width", 900}}},          // null in the defaults: no object there
        {{"nothing"}, Json{{"countNotes", false}}},  // no such member
        {{}, Json::array({1, 2})},                   // a stored value that is no object
        {{}, Json::object()},
        {{}, Json{{"theme", 5}, {"recent", nullptr}}},  // both refused
    };
    for (const Case& c : unchanged) {
        Json r = defaults;
        std::vector<std::string> p = c.path;
        options::overlay(r, p, c.stored, static_cast<int>(p.size()));
        EXPECT_EQ(r, defaults) << c.stored.dump();
    }
}

}  // namespace
}  // namespace quirewell::interface
