#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/command.hpp"
#include "engine/session.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/icons_internal.hpp"
#include "interface/ribbon/reading_toolbar.hpp"
#include "interface/ribbon/reading_toolbar_internal.hpp"
#include "interface/ribbon/ribbon.hpp"
#include "interface/ribbon/ribbon_internal.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/font_boxes.hpp"

namespace quirewell::interface::widgets::font_boxes::detail {
std::optional<double> read_size(std::string_view typed);
}  // namespace quirewell::interface::widgets::font_boxes::detail

namespace quirewell::interface {
namespace {

using ribbon::detail::TabItem;

std::vector<std::string> names(const std::vector<TabItem>& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(t.name);
    return out;
}

TEST(FontLists, HiddenFamiliesGoAptosIsOfferedAndTheOrderIgnoresCaseButKeepsBoth) {
    using widgets::font_boxes::offered_families;
    EXPECT_EQ(offered_families({"Zeta", ".Hidden", "arial", "Arial", "Beta", "Arial", "\u00C9cole"}),
              (std::vector<std::string>{"Aptos", "Aptos Display", "arial", "Arial", "Beta", "Zeta", "\u00C9cole"}))
        << "stable by the lower-case bytes, exact repeats dropped";
    const auto with = offered_families({"Aptos", "Calibri"});
    EXPECT_EQ(std::count(with.begin(), with.end(), "Aptos"), 1);
    EXPECT_EQ(with, (std::vector<std::string>{"Aptos", "Aptos Display", "Calibri"}));
    EXPECT_EQ(offered_families({"\u00C9cole", "\u00E9cole", "Ecole"}).back(), "\u00E9cole")
        << "\u00C9 and \u00E9 share one lower-case form and keep their order";
}

// The Asian font boxes list East Asian families under their names in the interface language:
// the look-up of the stored name ignores case, a later name of the same family wins, hidden
// families go, and the list is sorted like the Latin one (no Aptos added).
TEST(FontLists, EastAsianFamiliesShowTheirLocalisedNamesSorted) {
    using widgets::font_boxes::offered_east_asian;
    using V = std::vector<std::string>;
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        V names;
        Pairs localized;
        V offered;
    };
    const Case cases[] = {
        {{"SimSun", "MS Mincho", ".Hidden CJK"}, {}, {"MS Mincho", "SimSun"}},
        {{"SimSun", "MS Mincho"}, {{"simsun", "\u5B8B\u4F53"}}, {"MS Mincho", "\u5B8B\u4F53"}},
        {{"Zen", "Noto Sans CJK"}, {{"ZEN", "b-first"}, {"zen", "a-later"}}, {"a-later", "Noto Sans CJK"}},
        {{"B", "b", "A"}, {{"A", "b"}}, {"B", "b"}},
    };
    for (const Case& c : cases) {
        V got = offered_east_asian(c.names, c.localized);
        EXPECT_EQ(got, c.offered) << c.names.front();
    }
}

TEST(Ribbon, TabListFollowsTheLayout) {
    auto tabs = engine::ribbon::default_tabs();
    tabs[1].hidden = true;  // Insert
    tabs.push_back(engine::TabEntry{"Mine", true, false, {}});
    auto list = ribbon::detail::tab_list(tabs, {"Table Design", "Outlining", "Mine"});
    EXPECT_EQ(names(list), (std::vector<std::string>{"File", "Outlining", "Home", "Draw", "Design", "Layout",
                                                     "References", "Mailings", "Review", "View", "Developer", "Zotero",
                                                     "Help", "Mine", "Table Design"}));
    EXPECT_TRUE(list[13].custom);
    EXPECT_FALSE(list[14].custom);
}

TEST(Ribbon, ChosenTabFallsBack) {
    auto list = ribbon::detail::tab_list(engine::ribbon::default_tabs(), {});
    EXPECT_EQ(ribbon::detail::chosen_tab(list, "Review"), "Review");
    EXPECT_EQ(ribbon::detail::chosen_tab(list, "Table Design"), "Home");
    EXPECT_EQ(ribbon::detail::chosen_tab(list, "review"), "Home") << "names compare byte for byte";
    auto tabs = engine::ribbon::default_tabs();
    tabs[0].hidden = true;
    EXPECT_EQ(ribbon::detail::chosen_tab(ribbon::detail::tab_list(tabs, {}), "Table Layout"), "Insert");
    for (auto& t : tabs) t.hidden = true;
    EXPECT_EQ(ribbon::detail::chosen_tab(ribbon::detail::tab_list(tabs, {}), "View"), "Home");
}

// Every label 30 wide: each header takes 50.
std::vector<ribbon::detail::TabWidth> widths_of(const std::vector<TabItem>& list, const std::string& current) {
    return ribbon::detail::tab_widths(list, std::vector<std::string>(list.size(), "x"), current,
                                      [](const std::string&) { return 30.0f; });
}

TEST(Ribbon, TabWidthsAddTheirPaddingAndMarkTheTabsThatStay) {
    const std::vector<TabItem> list = {
        {"File"}, {"Home"}, {"Equation"}, {"Outlining"}, {"Table Design", true}, {"Shape Format"}, {"SmartArt Design"}};
    const std::vector<std::string> labels = {"File", "Accueil", "Équation", "Mode Plan", "Table Design", "", "S"};
    const auto widths = ribbon::detail::tab_widths(list, labels, "Home",
                                                   [](const std::string& l) { return static_cast<float>(l.size()); });
    using W = ribbon::detail::TabWidth;
    // The shown label is measured (the translated one): its width + 18 + 2. File and the
    // current tab stay; so do the built-in contextual tabs, but not a custom tab that has the
    // name of one, and not Outlining.
    EXPECT_EQ(widths,
              (std::vector<W>{{24, true}, {27, true}, {29, true}, {29, false}, {32, false}, {20, true}, {21, true}}));
    EXPECT_EQ(ribbon::detail::tab_widths(list, labels, "Outlining", [](const std::string&) { return 0.0f; })[3],
              (W{20, true}));
}

TEST(Ribbon, NarrowRowsHideTabsFromTheEnd) {
    std::vector<TabItem> list = {{"File"}, {"Home"}, {"Insert"}, {"Review"}, {"View"}, {"Table Design"}};
    EXPECT_EQ(ribbon::detail::hidden_tabs(widths_of(list, "Home"), 300), std::vector<bool>(6, false));
    // 300 wide, 26 for the overflow button: View and Review go, the contextual tab stays.
    EXPECT_EQ(ribbon::detail::hidden_tabs(widths_of(list, "Home"), 260),
              (std::vector<bool>{false, false, false, true, true, false}));
    // The current tab stays however narrow the row.
    EXPECT_EQ(ribbon::detail::hidden_tabs(widths_of(list, "View"), 100),
              (std::vector<bool>{false, true, true, true, false, false}));
}

TEST(Ribbon, LongButtonLabelsBreakAtTheSpaceNearestTheMiddle) {
    struct Case {
        const char* label;
        const char* lines;
    };
    const Case cases[] = {
        {"Insert Table", "Insert\nTable"},             // 12 characters, target 6: the space after "Insert"
        {"Page Break", "Page Break"},                  // 10 characters stay on one line
        {"Text Highlight", "Text\nHighlight"},         // spaces only at 4: the one there is
        {"Spelling&Grammar", "Spelling&Grammar"},      // no space
        {"abcdef  ghij", "abcdef\nghij"},              // the second line loses its leading space
        {"abcd ef ghij", "abcd ef\nghij"},             // 12, target 6: spaces at 4 and 7 are 2 and 1 away
        {"abcde fghijk", "abcde\nfghijk"},             // at 5 is 1 away
        {"abcd efgh ijkl", "abcd efgh\nijkl"},         // 14, target 7: 4 is 3 away, 9 is 2 away
        {"abc defg hij", "abc defg\nhij"},             // 12, target 6: 3 and 8 are 3 and 2 away
        {"abcde f ghijk", "abcde\nf ghijk"},           // 13, target 6: 5 and 7 both 1 away: the earlier
        {"abcd  efghi", "abcd \nefghi"},               // 11, target 5: the second space; the first stays behind
        {"abcde \u00A0\u3000fghij", "abcde\nfghij"},   // other white space after the break goes too
        {"abcde\u00A0fghijkl", "abcde\u00A0fghijkl"},  // a no-break space is no place to break
        {"\u00C9tats-Unis d\u2019Am", "\u00C9tats-Unis\nd\u2019Am"},
        {"\u00C9b\u00E8ne \u00E9t\u00E9", "\u00C9b\u00E8ne \u00E9t\u00E9"},  // 9 characters in 13 bytes
    };
    for (const Case& c : cases) EXPECT_EQ(ribbon::two_lines(c.label), c.lines) << c.label;
}

TEST(Ribbon, EdgeCuesScrollByStepsWithinTheContent) {
    // Groups 300 points wider than the view.
    float o = 0;
    o = ribbon::detail::cue_offset(o, 1300, 1000, +1);
    EXPECT_EQ(o, 160);
    o = ribbon::detail::cue_offset(o, 1300, 1000, +1);
    EXPECT_EQ(o, 300);
    o = ribbon::detail::cue_offset(o, 1300, 1000, -1);
    o = ribbon::detail::cue_offset(o, 1300, 1000, -1);
    EXPECT_EQ(o, 0);
    EXPECT_EQ(ribbon::detail::cue_offset(0, 500, 1000, +1), 0);
}

// The contextual tabs follow the caret and the view: the two table tabs in a table, Outlining in
// the Outline view, none in a plain paragraph.
TEST(Ribbon, ContextualTabsFollowTheCaretAndTheView) {
    engine::Session session{doc::Document{}};
    ASSERT_TRUE(session.run("document.setText", engine::Json{{"text", "Words"}}));
    EXPECT_EQ(ribbon::contextual_tabs(session), std::vector<std::string>{});
    EXPECT_FALSE(ribbon::has_picture_selected(session));
    EXPECT_FALSE(ribbon::has_shape_selected(session));
    ASSERT_TRUE(session.run("insert.table", engine::Json{{"rows", 2}, {"cols", 2}}));
    session.selection = engine::Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0});
    EXPECT_EQ(ribbon::contextual_tabs(session), (std::vector<std::string>{"Table Design", "Table Layout"}));
    session.view.mode = engine::ViewMode::outline;
    EXPECT_EQ(ribbon::contextual_tabs(session),
              (std::vector<std::string>{"Table Design", "Table Layout", "Outlining"}));
}

// The Read Mode toolbar's menu buttons name the setting in force.
TEST(ReadingToolbar, MenuButtonsNameTheSettingInForce) {
    i18n::CURRENT = i18n::english();
    const std::pair<std::optional<float>, const char*> widths[] = {
        {std::nullopt, "Column width: Auto"}, {180.0f, "Column width: Narrow"}, {180.5f, "Column width: Medium"},
        {240.0f, "Column width: Medium"},     {350.0f, "Column width: Wide"},   {351.0f, "Column width: Page"}};
    for (const auto& [w, text] : widths) EXPECT_EQ(ribbon::detail::reading_column_text(w), text);
    const std::pair<float, const char*> sizes[] = {{1.25f, "Text size: 125%"},  {0.995f, "Text size: 100%"},
                                                   {1.004f, "Text size: 100%"}, {0.75f, "Text size: 75%"},
                                                   {NAN, "Text size: 0%"},      {1e12f, "Text size: 4294967295%"}};
    for (const auto& [f, text] : sizes) EXPECT_EQ(ribbon::detail::reading_size_text(f), text) << f;
    const std::pair<std::optional<float>, const char*> spacings[] = {{std::nullopt, "Line spacing: Document"},
                                                                     {2.0f, "Line spacing: 2\u00D7"},
                                                                     {1.5f, "Line spacing: 1.5\u00D7"},
                                                                     {1.25f, "Line spacing: 1.25\u00D7"}};
    for (const auto& [m, text] : spacings) EXPECT_EQ(ribbon::detail::reading_spacing_text(m), text);
}

// A font name committed in a font box goes to `format.font` as it was committed, blank text
// too: the command's refusal shows in the status line, and the document keeps its font. Either
// way the keyboard focus is asked back for the page.
TEST(FontBoxes, ACommittedNameGoesToTheFontCommandEvenWhenBlank) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
    ASSERT_TRUE(app.session->run("select.all", engine::Json::object()));
    app.canvas.focus_request = false;
    widgets::font_boxes::commit_font(app, "   ");
    ASSERT_TRUE(app.status_message.has_value()) << "the refusal is reported";
    EXPECT_NE(app.status_message->find("font name"), std::string::npos) << *app.status_message;
    EXPECT_TRUE(app.canvas.focus_request);
    app.status_message.reset();
    app.canvas.focus_request = false;
    widgets::font_boxes::commit_font(app, "Liberation Serif");
    EXPECT_FALSE(app.status_message.has_value()) << *app.status_message;
    EXPECT_EQ((*app.session->run("format.state", engine::Json(nullptr)))["font"], "Liberation Serif");
    EXPECT_TRUE(app.canvas.focus_request);
}

// A committed size runs `format.size` only when it reads as a number, and only then asks the
// keyboard focus back for the page; text that does not read changes nothing.
TEST(FontBoxes, OnlyASizeThatReadsRunsAndAsksTheFocusBack) {
    struct Case {
        const char* typed;
        bool runs;
        double size;  // the size at the selection afterwards
    };
    for (const Case& c :
         {Case{"abc", false, 11}, Case{"", false, 11}, Case{" 14 ", true, 14}, Case{"10.5", true, 10.5}}) {
        ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
        ASSERT_TRUE(app.session->run("select.all", engine::Json::object()));
        ASSERT_TRUE(app.session->run("format.size", engine::Json{{"size", 11}}));
        const std::size_t undo = app.session->undo_stack.size();
        app.canvas.focus_request = false;
        widgets::font_boxes::commit_size(app, c.typed);
        EXPECT_EQ(app.canvas.focus_request, c.runs) << c.typed;
        EXPECT_EQ(app.session->undo_stack.size() > undo, c.runs) << c.typed;
        EXPECT_EQ((*app.session->run("format.state", engine::Json(nullptr)))["size"].get<double>(), c.size) << c.typed;
    }
}

// The font size boxes read what the user typed as a decimal number with a point, trimmed; the
// words for infinity read too (the box then sends null), a comma or letters do not.
TEST(FontBoxes, TypedSizesAndShownSizes) {
    namespace boxes = widgets::font_boxes;
    struct Case {
        const char* typed;
        std::optional<double> read;
    };
    for (const Case& c : {Case{" 14 ", 14.0}, Case{"10.5", 10.5}, Case{"+9", 9.0}, Case{"abc", std::nullopt},
                          Case{"10,5", std::nullopt}, Case{"", std::nullopt}, Case{"12pt", std::nullopt}})
        EXPECT_EQ(boxes::detail::read_size(c.typed), c.read) << c.typed;
    const auto inf = boxes::detail::read_size("inf");
    ASSERT_TRUE(inf);
    EXPECT_TRUE(std::isinf(*inf));
    EXPECT_EQ(boxes::size_text(engine::Json{{"size", 11.0}}), "11");
    EXPECT_EQ(boxes::size_text(engine::Json{{"size", 10.5}}), "10.5");
    EXPECT_EQ(boxes::size_text(engine::Json{{"size", static_cast<double>(10.3f)}}), "10.3")
        << "a widened 32-bit size in its shortest form";
    EXPECT_EQ(boxes::size_text(engine::Json{{"size", nullptr}}), "") << "mixed sizes show an empty box";
    EXPECT_EQ(boxes::size_text(engine::Json(nullptr)), "");
    previews::Previews names(nullptr);
    EXPECT_EQ(boxes::font_text(names, engine::Json{{"font", "Aptos"}}), "Aptos");
    EXPECT_EQ(boxes::font_text(names, engine::Json{{"font", nullptr}}), "");
    EXPECT_EQ(boxes::sizes().size(), 17u);
}

TEST(Icons, CommandsFindTheirDrawings) {
    engine::Session session{doc::Document{}};
    size_t with_icon = 0;
    for (const auto& record : session.registry->records()) {
        if (icons::detail::known(widgets::command_icon(record.id))) ++with_icon;
    }
    EXPECT_GT(with_icon, 60u);
    EXPECT_EQ(widgets::command_icon("format.bold"), "bold");
    EXPECT_EQ(widgets::command_icon("format.color"), "fontcolor");
    EXPECT_FALSE(icons::detail::known(widgets::command_icon("format.noSuchThing")));
    auto all = icons::detail::names();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_FALSE(icons::detail::known("Bold")) << "names compare exactly";
}

// The tools of the table, chart, mailing, outline, text-box and picture tabs have drawings of
// their own: none of them shows the boxed initial of an unknown name.
TEST(Icons, TheRibbonsToolsHaveTheirOwnDrawings) {
    const std::string_view tools[] = {
        "addressBlock",    "autofit",         "borderPainter", "cellAlign",        "cellMargins",     "changeChartType",
        "charborder",      "chartData",       "closeOutline",  "colors",           "dataLabels",      "deleteTable",
        "distributeCols",  "distributeRows",  "docPrefs",      "documentTemplate", "editRecipients",  "effectsDesign",
        "enclose",         "finish",          "greetingLine",  "hideInk",          "highlightFields", "inkToMath",
        "inkToShape",      "interfaceTheme",  "legend",        "matchFields",      "mergeField",      "nextFootnote",
        "outlineBody",     "outlineCollapse", "outlineDemote", "outlineDown",      "outlineExpand",   "outlinePromote",
        "outlineTop",      "outlineUp",       "paraSpacing",   "pastCitation",     "position",        "recipients",
        "repeatHeader",    "replay",          "researcher",    "resetGraphic",     "rules",           "selectionPane",
        "setDefault",      "shapeEffects",    "showComments",  "showNotes",        "smartArtColors",  "splitTable",
        "textBoxLink",     "textBoxUnlink",   "textLtr",       "textPane",         "textRtl",         "transform",
        "unlinkCitations", "updateTable"};
    for (std::string_view name : tools) EXPECT_TRUE(icons::detail::known(name)) << name;
}

}  // namespace
}  // namespace quirewell::interface
