// The Styles pane's list and names, and the Style Inspector's readable property lines.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include <imgui.h>

#include "doc/model/document.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/panes/pane_controls.hpp"
#include "interface/panes/panes_internal.hpp"
#include "interface/panes/style_panes.hpp"
#include "interface/tests/toolkit_context.hpp"

namespace quirewell::interface {
namespace styles_pane::detail {
// The Styles pane's list as the pane builds it.
struct Entry {
    std::string id;
    std::string display;
    bool character = false;
};
std::optional<std::string> display_name(const doc::Document& doc, std::string_view id);
std::vector<Entry> entries(const doc::Document& doc);
}  // namespace styles_pane::detail

namespace style_panes_test {
namespace {

using nlohmann::json;

TEST(StyleInspector, NumbersKeepAtMostTwoDecimals) {
    i18n::CURRENT = i18n::english();
    const std::pair<double, const char*> cases[] = {
        {12, "12"},
        {12.5, "12.5"},
        {1.25, "1.25"},
        {2.125, "2.12"},
        {2.375, "2.38"},
        {0.004, "0"},
        {100, "100"},
        {-3.5, "-3.5"},
        {std::numeric_limits<double>::infinity(), "0"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const auto& [x, text] : cases) EXPECT_EQ(panes::trim_num(x), text) << x;
}

TEST(StyleInspector, DescribesEachKindOfValue) {
    i18n::CURRENT = i18n::english();
    const struct {
        const char* prop;
        json value;
        const char* text;
    } cases[] = {
        {"size", 12, "Size: 12 pt"},
        {"bold", true, "Bold"},
        {"bold", false, "Not Bold"},
        {"italic", nullptr, "Italic"},
        {"scale", 90, "Scale: 90%"},
        {"outlineLevel", 0, "Outline level: Level 1"},
        {"outlineLevel", 8, "Outline level: Level 9"},
        {"outlineLevel", 9, "Outline level: Body Text"},
        {"outlineLevel", -1, "Outline level: Body Text"},
        {"outlineLevel", 2.0, "Outline level: Body Text"},
        {"dropCap", 3, "Drop cap: 3 lines"},
        {"dropCap", 1, "Drop cap: 1 lines"},
        {"align", "both", "Alignment: Left"},
        {"align", "center", "Alignment: Centered"},
        {"align", "distribute", "Alignment: Distributed"},
        {"color", "Auto", "Font color: Automatic"},
        {"color", {{"Rgb", {255, 0, 16}}}, "Font color: #FF0010"},
        {"color", json::object(), "Font color: "},
        {"shading", {300, -1}, "Shading: #FF0000"},
        {"shading", {1.5, 20}, "Shading: #001400"},
        {"underline", "doubleWave", "Underline: Double wave"},
        {"lineSpacing", {{"rule", "atLeast"}, {"value", 12}}, "Line spacing: At least 12 pt"},
        {"lineSpacing", {{"rule", "exactly"}, {"value", 13.25}}, "Line spacing: Exactly 13.25 pt"},
        {"lineSpacing", {{"rule", "auto"}, {"value", 1.15}}, "Line spacing: 1.15 lines"},
        {"lineSpacing", json::object(), "Line spacing: 1 lines"},
        {"lineSpacing", {{"value", 2}}, "Line spacing: 2 lines"},
        {"kerning", 8, "kerning: 8 pt"},
        {"borders", {{"top", nullptr}}, "Borders"},
        {"tabs", {1, 2}, "Tabs"},
    };
    for (const auto& c : cases) EXPECT_EQ(panes::describe(c.prop, c.value), c.text) << c.prop << " " << c.value;
}

TEST(StyleInspector, LongValuesKeepTheirFirst64Characters) {
    i18n::CURRENT = i18n::english();
    const std::string long_value(100, 'a');
    EXPECT_EQ(panes::describe("underline", long_value), "Underline: A" + std::string(63, 'a'));
    // Capitals count once each, though each becomes two characters.
    EXPECT_EQ(panes::describe("underline", "xY" + std::string(70, 'z')), "Underline: X y" + std::string(62, 'z'));
}

TEST(StyleInspector, ReadableValuesRaiseAndSplitEveryScriptsLetters) {
    i18n::CURRENT = i18n::english();
    EXPECT_EQ(panes::describe("underline",
                              "\xC3\xA9"
                              "bri\xC3\x89ma"),
              "Underline: \xC3\x89"
              "bri \xC3\xA9ma");  // ébriÉma
}

// Fonts, language tags, styles and links are names: they are shown as the document has them.
TEST(StyleInspector, NamesAreShownAsWritten) {
    i18n::CURRENT = i18n::english();
    struct Case {
        const char* prop;
        std::string value, text;
    };
    const Case cases[] = {
        {"font", "Times New Roman", "Font: Times New Roman"},
        {"fontEa", "MS Mincho", "fontEa: MS Mincho"},
        {"lang", "en-US", "Language: en-US"},
        {"langEa", "zh-CN", "langEa: zh-CN"},
        {"style", "TOCHeading", "Style: TOCHeading"},
        {"link", "https://example.com/A", "link: https://example.com/A"},
        {"font", std::string(70, 'F'), "Font: " + std::string(64, 'F')},
    };
    for (const Case& c : cases) EXPECT_EQ(panes::describe(c.prop, c.value), c.text) << c.prop;
}

// A direct-formatting list shows its first 64 entries; an entry without a text name is described
// with an empty one, an entry without a value as a null value.
TEST(StyleInspector, DirectListsKeepTheirFirst64Entries) {
    i18n::CURRENT = i18n::english();
    std::vector<json> entries(70, json{{"prop", "size"}, {"value", 12}});
    entries[0] = json{{"prop", 5}, {"value", 3}};
    entries[1] = json{{"prop", "bold"}};
    entries[63] = json{{"prop", "italic"}, {"value", false}};
    const auto lines = panes::describe_props(entries);
    ASSERT_EQ(lines.size(), 64u);
    EXPECT_EQ(lines[0], ": 3 pt");
    EXPECT_EQ(lines[1], "Bold");
    EXPECT_EQ(lines[2], "Size: 12 pt");
    EXPECT_EQ(lines[63], "Not Italic");
    EXPECT_EQ(panes::describe_props(std::vector<json>(3, json("x"))), (std::vector<std::string>(3, "")));
}

TEST(StyleInspector, LinesFollowTheInterfaceLanguage) {
    i18n::CURRENT = *i18n::Lang::from_code("de");
    EXPECT_EQ(panes::describe("bold", false), i18n::fmt(i18n::t("Not {name}"), {{"name", i18n::t("Bold")}}));
    EXPECT_NE(panes::describe("bold", false), "Not Bold");
    EXPECT_EQ(panes::describe("size", 10.5), i18n::t("Size") + ": " + i18n::fmt(i18n::t("{n} pt"), {{"n", "10.5"}}));
    i18n::CURRENT = i18n::english();
}

// The colours of the vertices a card row's clear button draws (its hover fill aside).
std::set<ImU32> clear_button_colours(bool enabled) {
    std::set<ImU32> out;
    for (const ImDrawVert& v : drawn_vertices([&](ImDrawList*) {
             (void)pane_controls::clear_button("##clear", enabled, theme::Tokens::get(), "Clear Paragraph Formatting");
         }))
        out.insert(v.col & ~IM_COL32_A_MASK);
    return out;
}

// The clear button's icon is drawn in the icon colour with the accent as its second colour, and
// in the disabled-text colour when the button is disabled; its eraser keeps the icon's own pink
// either way (the drawing has no part in the accent).
TEST(StyleInspector, TheClearButtonsIconShowsInTheButtonsColoursAndItsPinkEraser) {
    ToolkitContext toolkit;
    const theme::Tokens& t = theme::Tokens::get();
    auto rgb = [](theme::Rgba c) { return c.packed() & ~IM_COL32_A_MASK; };
    const ImU32 pink = IM_COL32(0xE8, 0x6F, 0xA0, 0);
    EXPECT_EQ(clear_button_colours(true), (std::set<ImU32>{rgb(t.icon), pink}));
    EXPECT_EQ(clear_button_colours(false), (std::set<ImU32>{rgb(t.text_disabled), pink}));
}

TEST(StyleNames, BuiltInNamesAndNumberedPatterns) {
    i18n::CURRENT = i18n::english();
    EXPECT_EQ(i18n::builtin_style_name("Heading 3"), "Heading 3");
    EXPECT_EQ(i18n::builtin_style_name("My Style"), "My Style");

    i18n::CURRENT = *i18n::Lang::from_code("de");
    // No entry translates "Heading 3" itself: the pattern does, with the number kept.
    EXPECT_EQ(i18n::builtin_style_name("Heading 3"), i18n::fmt(i18n::t("Heading {n}"), {{"n", "3"}}));
    EXPECT_EQ(i18n::builtin_style_name("TOC 12"), i18n::fmt(i18n::t("TOC {n}"), {{"n", "12"}}));
    EXPECT_EQ(i18n::builtin_style_name("Index 1"), i18n::fmt(i18n::t("Index {n}"), {{"n", "1"}}));
    EXPECT_NE(i18n::builtin_style_name("Heading 3"), "Heading 3");
    EXPECT_EQ(i18n::builtin_style_name("Normal"), i18n::t("Normal"));
    for (const char* plain : {"Heading x", "Heading ", "Heading 2a", "Heading3", "heading 3"})
        EXPECT_EQ(i18n::builtin_style_name(plain), plain) << plain;

    i18n::CURRENT = *i18n::Lang::from_code("tr");
    EXPECT_EQ(i18n::builtin_style_name("Heading 2"), "Başlık 2");
    i18n::CURRENT = i18n::english();
}

doc::styles::Style style(const char* id, const char* name, doc::styles::StyleKind kind, bool builtin = false) {
    doc::styles::Style s;
    s.id = id;
    s.name = name;
    s.kind = kind;
    s.builtin = builtin;
    return s;
}

TEST(StylesPane, ListsVisibleStylesByLowerCasedName) {
    i18n::CURRENT = i18n::english();
    using K = doc::styles::StyleKind;
    doc::Document d;
    std::vector<doc::styles::Style> list = {
        style("b2", "beta", K::paragraph),
        style("Hidden", "Aardvark", K::paragraph),
        style("Grid", "Table Grid", K::table, true),
        style("B1", "Beta", K::paragraph),
        style("N10", "Name 10", K::paragraph),
        style("N2", "Name 2", K::paragraph),
        style("Strong", "Strong", K::character, true),
        style("List", "List 1", K::numbering),
        style("Alpha", "Älpha", K::paragraph),
    };
    list[1].hidden = true;
    d.styles.styles = list;
    const std::vector<styles_pane::detail::Entry> entries = styles_pane::detail::entries(d);
    std::vector<std::string> ids;
    for (const auto& e : entries) ids.push_back(e.id);
    // "beta" and "Beta" lower-case alike and keep the sheet's order; "Name 10" before "Name 2";
    // "älpha" sorts by its bytes, after the ASCII letters.
    EXPECT_EQ(ids, (std::vector<std::string>{"b2", "B1", "List", "N10", "N2", "Strong", "Alpha"}));
    EXPECT_TRUE(entries[5].character);
    EXPECT_FALSE(entries[2].character);  // numbering styles count as paragraph-like

    EXPECT_EQ(styles_pane::detail::display_name(d, "Strong"), "Strong");
    EXPECT_EQ(styles_pane::detail::display_name(d, "strong"), std::nullopt);  // ids compare exactly

    i18n::CURRENT = *i18n::Lang::from_code("de");
    d.styles.styles = {style("Heading1", "Heading 1", K::paragraph, true), style("Own", "Heading 1", K::paragraph)};
    EXPECT_EQ(styles_pane::detail::display_name(d, "Heading1"), i18n::fmt(i18n::t("Heading {n}"), {{"n", "1"}}));
    EXPECT_EQ(styles_pane::detail::display_name(d, "Own"), "Heading 1");  // a user's style keeps its name
    i18n::CURRENT = i18n::english();
}

}  // namespace
}  // namespace style_panes_test
}  // namespace quirewell::interface
