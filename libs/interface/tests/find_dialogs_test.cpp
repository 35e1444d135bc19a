// Find and Replace (its openings, the search arguments, the messages of its commands, the Special
// menu and the Go To page rule), Dore Count, Zoom, Custom Watermark and About, without a window.
#include <gtest/gtest.h>

#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/find.hpp"
#include "interface/dialogs/small_dialogs.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface::dialogs::detail {
// The arguments every command of the Find and Replace pages sends, rebuilt from the form.
Json search_args(const FindForm& f);
// The Go To target read by the page rule: {"page": n}, {"pageBy": n}, or none when the text is
// not a page expression ("12", "+2", "-1", "−1"; an empty text is one page forward).
std::optional<Json> page_target(std::string_view typed);
// What Go To, Next or Enter sends for the form's target: none when there is nothing to send
// (an empty bookmark name) or the page text is unreadable, in which case `hint` is set.
struct GoToRequest {
    std::optional<Json> args;
    bool hint = false;
};
GoToRequest goto_request(GoToWhat what, const std::string& target);
// The messages the command buttons leave, from a command's result.
std::string find_next_message(const Json& result);
std::string replace_all_message(const Json& result);
std::string highlight_message(const Json& result);
// The Special menu: (English name, code) for the field it writes into.
struct SpecialEntry {
    std::string_view name, code;
};
std::span<const SpecialEntry> special_entries(const FindExtra& extra);
// The bookmarks Go To offers: the document's in reading order, without the hidden ones ("_…").
std::vector<std::string> goto_bookmarks(const doc::Document& document);
}  // namespace quirewell::interface::dialogs::detail
namespace quirewell::interface::dialogs {
using detail::find_next_message;
using detail::goto_bookmarks;
using detail::goto_request;
using detail::GoToRequest;
using detail::highlight_message;
using detail::page_target;
using detail::replace_all_message;
using detail::search_args;
using detail::special_entries;
using detail::SpecialEntry;
}  // namespace quirewell::interface::dialogs

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs::detail {
// A row's value as shown: the member as compact JSON text, empty when missing.
std::string count_value(const Json& stats, std::string_view member);
// Whether the counts include text boxes and notes: true unless the statistics say false.
bool counts_text_boxes(const Json& stats);
// The zoom a view's factor opens with, in per cent.
float zoom_percent(float factor);
}  // namespace quirewell::interface::dialogs::detail
namespace quirewell::interface::dialogs {
using detail::count_value;
using detail::counts_text_boxes;
using detail::zoom_percent;
}  // namespace quirewell::interface::dialogs

namespace quirewell::interface {
namespace find_dialogs_test {
namespace {

using Json = nlohmann::json;
using namespace dialogs;

struct Shell {
    explicit Shell(std::string_view text = "alpha beta alpha gamma alpha")
        : app{std::make_unique<engine::Session>(doc::Document::from_text(text)), Services{}, nullptr} {}
    ZuvaApp app;
    Json open(std::string_view name) {
        app.dialog = Dialog::open(name, app);
        return app.dialog ? app.dialog->to_json() : Json(nullptr);
    }
};

TEST(FindDialog, OpensOnThePageNamedWithTheRememberedSearch) {
    Shell s;
    struct Case {
        const char* name;
        const char* tab;
    };
    for (const Case c : {Case{"find", "find"}, Case{"replace", "replace"}, Case{"goto", "goTo"}}) {
        const Json j = s.open(c.name);
        ASSERT_TRUE(s.app.dialog) << c.name;
        EXPECT_EQ(s.app.dialog->name(), c.name);
        EXPECT_EQ(s.app.dialog->title(), "Find and Replace");
        EXPECT_EQ(j["tab"], c.tab);
    }
    EXPECT_EQ(s.open("find"), Json::parse(R"({"dialog": "find", "query": "", "replace": "", "match_case": false,
        "whole_zuva": false, "regex": false, "extra": {"wildcards": false, "prefix": false, "suffix": false,
        "ignorePunct": false, "ignoreSpace": false, "more": false, "toReplace": false}, "tab": "find",
        "goto_what": "page", "goto_target": "", "message": "", "focus": true})"));
    for (const char* wrong : {"Goto", "FIND", ""}) EXPECT_EQ(s.open(wrong), nullptr) << wrong;

    // A search remembers its text, replacement and options; the next opening shows them.
    ASSERT_TRUE(s.app.run("edit.findNext", Json{{"text", "gamma"}, {"with", "delta"}, {"matchCase", true}}));
    s.app.session->selection = engine::Selection::caret(s.app.session->selection.focus);
    Json j = s.open("replace");
    EXPECT_EQ(j["query"], "gamma");
    EXPECT_EQ(j["replace"], "delta");
    EXPECT_EQ(j["match_case"], true);
    EXPECT_EQ(j["extra"]["more"], false) << "match case does not open the further options";

    // Regular expressions alone keep them closed; wildcards open them.
    ASSERT_TRUE(s.app.run("edit.advancedFind", Json{{"text", "gamma"}, {"regex", true}}));
    EXPECT_EQ(s.open("find")["extra"]["more"], false);
    ASSERT_TRUE(s.app.run("edit.advancedFind", Json{{"text", "gamma"}, {"regex", false}, {"wildcards", true}}));
    j = s.open("find");
    EXPECT_EQ(j["extra"]["more"], true);
    EXPECT_EQ(j["extra"]["wildcards"], true);

    // Selected text wins over the remembered text.
    ASSERT_TRUE(s.app.run("edit.findNext", Json{{"text", "beta"}, {"wildcards", false}}));
    EXPECT_EQ(s.open("find")["query"], "beta");

    // A selection that holds no text, only a bookmark's marks, shows its own empty text: the last
    // search text is for a collapsed selection alone.
    const doc::Pos start{doc::StoryRef::Body(), doc::Path::top(0), 0};
    s.app.session->selection = engine::Selection::caret(start);
    ASSERT_TRUE(s.app.run("insert.bookmark", Json{{"name", "here"}}));
    const doc::para::Paragraph* para = s.app.session->doc.para(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_TRUE(para);
    const std::size_t text_at = para->text.find("alpha");
    ASSERT_GT(text_at, 0u) << "the marks stand before the text";
    s.app.session->selection = engine::Selection{start, doc::Pos{doc::StoryRef::Body(), doc::Path::top(0), text_at}};
    ASSERT_EQ(s.app.session->selected_text(), "");
    EXPECT_EQ(s.open("find")["query"], "");
    s.app.session->selection = engine::Selection::caret(start);
    EXPECT_EQ(s.open("find")["query"], "beta");
}

TEST(FindDialog, SearchArgumentsCarryEveryFlagAsItStands) {
    FindForm f;
    f.query = " a b ";
    f.replace = "x";
    f.match_case = f.whole_zuva = true;
    f.extra.wildcards = f.extra.prefix = f.extra.ignoreSpace = true;
    EXPECT_EQ(search_args(f), Json::parse(R"({"text": " a b ", "with": "x", "matchCase": true, "wholeZuva": true,
        "regex": false, "wildcards": true, "matchPrefix": true, "matchSuffix": false, "ignorePunct": false,
        "ignoreSpace": true})"));
}

TEST(FindDialog, CommandMessages) {
    i18n::CURRENT = i18n::english();
    EXPECT_EQ(find_next_message(Json{{"index", 0}, {"count", 3}}), "Match 1 of 3");
    EXPECT_EQ(find_next_message(Json{{"index", 2}, {"count", 3}}), "Match 3 of 3");
    EXPECT_EQ(find_next_message(Json{{"index", -4}, {"count", 3}}), "Match 1 of 3");
    EXPECT_EQ(find_next_message(Json{{"index", 1.5}}), "Match 1 of null");
    EXPECT_EQ(find_next_message(Json::array()), "Match 1 of null");
    EXPECT_EQ(find_next_message(Json{{"index", std::numeric_limits<uint64_t>::max()}, {"count", 1}}),
              "Match 18446744073709551616 of 1");
    EXPECT_EQ(replace_all_message(Json{{"replaced", 5}}), "All done. We made 5 replacements.");
    EXPECT_EQ(replace_all_message(Json::object()), "All done. We made null replacements.");
    EXPECT_EQ(highlight_message(Json{{"count", 4}}), "4 items highlighted");
    EXPECT_EQ(highlight_message(Json{{"count", 1}}), "1 items highlighted");
    EXPECT_EQ(highlight_message(Json{{"count", 0}}), "0 items highlighted");
}

// Find Next's and Replace All's messages are put together from fixed English pieces in every
// interface language; the highlight message is looked up in the catalogue.
TEST(FindDialog, TheMatchAndReplacementMessagesStayEnglishInEveryLanguage) {
    for (const char* lang : {"de", "ru", "ja"}) {
        SCOPED_TRACE(lang);
        i18n::CURRENT = *i18n::Lang::from_code(lang);
        EXPECT_EQ(find_next_message(Json{{"index", 1}, {"count", 7}}), "Match 2 of 7");
        EXPECT_EQ(replace_all_message(Json{{"replaced", 1}}), "All done. We made 1 replacements.");
        EXPECT_EQ(replace_all_message(Json{{"replaced", 21}}), "All done. We made 21 replacements.");
    }
    i18n::CURRENT = *i18n::Lang::from_code("de");
    EXPECT_EQ(highlight_message(Json{{"count", 4}}), "4 Elemente hervorgehoben");
    i18n::CURRENT = i18n::english();
}

TEST(FindDialog, SpecialMenuListsFollowTheFieldAndWildcards) {
    struct Case {
        bool wildcards, to_replace;
        std::size_t size;
        const char* first;
        const char* paragraph_mark;
    };
    for (const Case c : {Case{false, false, 19, "^p", "^p"}, Case{true, false, 23, "?", "^13"},
                         Case{false, true, 15, "^p", "^p"}, Case{true, true, 16, "\\1", "^p"}}) {
        FindExtra e;
        e.wildcards = c.wildcards;
        e.toReplace = c.to_replace;
        const auto list = special_entries(e);
        ASSERT_EQ(list.size(), c.size) << c.wildcards << c.to_replace;
        EXPECT_EQ(list.front().code, c.first);
        for (const SpecialEntry& entry : list) {
            if (entry.name == "Paragraph Mark") {
                EXPECT_EQ(entry.code, c.paragraph_mark);
            }
        }
    }
}

TEST(GoToPage, PageRule) {
    struct Case {
        const char* typed;
        Json args;  // null: unreadable
    };
    const Case cases[] = {
        {" 5 ", {{"page", 5}}},
        {"12", {{"page", 12}}},
        {"", {{"pageBy", 1}}},
        {" \t", {{"pageBy", 1}}},
        {"12\u00A0", {{"page", 12}}},
        {"\u3000\u22122\u2003", {{"pageBy", -2}}},
        {"\u3000", {{"pageBy", 1}}},
        {"0", nullptr},
        {"abc", nullptr},
        {"1 2", nullptr},
        {"\u22123", {{"pageBy", -3}}},
        {"-2", {{"pageBy", -2}}},
        {"-0", {{"pageBy", 0}}},
        {"+0", {{"pageBy", 0}}},
        {"+2", {{"pageBy", 2}}},
        {"++3", {{"pageBy", 3}}},
        {"+-0", {{"pageBy", 0}}},
        {"++", nullptr},
        {"+++3", nullptr},
        {"+-3", nullptr},
        {"+", nullptr},
        {"-", nullptr},
        {"+ 2", nullptr},
        {"--2", nullptr},
        {"18446744073709551615", {{"page", std::numeric_limits<uint64_t>::max()}}},
        {"18446744073709551616", nullptr},
        {"-9223372036854775807", {{"pageBy", -std::numeric_limits<int64_t>::max()}}},
        {"+9223372036854775807", {{"pageBy", std::numeric_limits<int64_t>::max()}}},
        {"-9223372036854775808", {{"pageBy", std::numeric_limits<int64_t>::min()}}},
        {"++9223372036854775807", {{"pageBy", std::numeric_limits<int64_t>::max()}}},
        {"+-9223372036854775808", nullptr},
        {"-+2", nullptr},
        {"-9223372036854775809", nullptr},
        {"+9223372036854775808", nullptr},
    };
    for (const Case& c : cases) {
        const auto got = page_target(c.typed);
        EXPECT_EQ(got ? *got : Json(nullptr), c.args) << "«" << c.typed << "»";
    }
}

TEST(GoToPage, RequestsForBookmarksAndUnreadablePages) {
    GoToRequest r = goto_request(GoToWhat::bookmark, "");
    EXPECT_FALSE(r.args);
    EXPECT_FALSE(r.hint) << "an empty bookmark name does nothing";
    r = goto_request(GoToWhat::bookmark, " Intro ");
    EXPECT_EQ(r.args, std::optional<Json>(Json{{"bookmark", " Intro "}}));
    r = goto_request(GoToWhat::page, "abc");
    EXPECT_FALSE(r.args);
    EXPECT_TRUE(r.hint);
    r = goto_request(GoToWhat::page, "\u22121");
    EXPECT_EQ(r.args, std::optional<Json>(Json{{"pageBy", -1}}));
}

TEST(GoToPage, HiddenBookmarksAreNotOffered) {
    doc::Document d = doc::Document::from_text("one");
    doc::para::Paragraph* p = doc::unshare(d.body[0]).para();
    ASSERT_NE(p, nullptr);
    for (const char* name : {"_GoBack", "Intro", "", "_Toc1", "End"})
        ASSERT_TRUE(p->insert_object(p->text.size(), doc::para::obj::BookmarkStart{name}, {}));
    EXPECT_EQ(goto_bookmarks(d), (std::vector<std::string>{"Intro", "", "End"}));
    EXPECT_TRUE(goto_bookmarks(doc::Document::from_text("none")).empty());
}

TEST(CountDialog, ShowsTheCountsAndTheOption) {
    Shell s;
    const Json j = s.open("zuvaCount");
    ASSERT_TRUE(s.app.dialog);
    EXPECT_EQ(s.app.dialog->title(), "Dore Count");
    EXPECT_EQ(j["stats"], *s.app.session->run("review.zuvaCount", Json::object()));
    EXPECT_EQ(count_value(j["stats"], "words"), "5");
    EXPECT_TRUE(counts_text_boxes(j["stats"]));
    // A failed count shows six empty values with the option ticked: only statistics that say
    // false clear it.
    for (const CountRow& row : kCountRows) EXPECT_EQ(count_value(Json(), row.member), "") << row.member;
    EXPECT_TRUE(counts_text_boxes(Json()));
    EXPECT_TRUE(counts_text_boxes(Json::array()));
    EXPECT_TRUE(counts_text_boxes(Json{{"words", 3}}));
    EXPECT_TRUE(counts_text_boxes(Json{{"includeTextBoxes", "no"}}));
    EXPECT_TRUE(counts_text_boxes(Json{{"includeTextBoxes", nullptr}}));
    EXPECT_TRUE(counts_text_boxes(Json{{"includeTextBoxes", true}}));
    EXPECT_FALSE(counts_text_boxes(Json{{"includeTextBoxes", false}}));
    EXPECT_EQ(count_value(Json{{"words", 1234567}}, "words"), "1234567");
    EXPECT_EQ(count_value(Json{{"words", 3}}, "lines"), "");
}

TEST(ZoomDialog, OpensWithTheViewsZoom) {
    EXPECT_EQ(zoom_percent(0.125f), 13);
    EXPECT_EQ(zoom_percent(0.5f), 50);
    EXPECT_EQ(zoom_percent(1.0f), 100);
    Shell s;
    ASSERT_TRUE(s.app.run("view.zoom", Json{{"value", 150}}));
    EXPECT_EQ(s.open("zoom"), (Json{{"dialog", "zoom"}, {"percent", 150.0}}));
    // The percentage is a 32-bit number, widened exactly.
    EXPECT_EQ(dialogs::json(ZoomForm{0.1f})["percent"].get<double>(), 0.10000000149011612);
}

TEST(WatermarkDialog, OpensWithConfidentialDiagonal) {
    Shell s;
    EXPECT_EQ(s.open("watermark"), (Json{{"dialog", "watermark"}, {"text", "CONFIDENTIAL"}, {"diagonal", true}}));
    EXPECT_EQ(s.app.dialog->title(), "Custom Watermark");
}

TEST(AboutDialog, OpensOnThePageItsNameNames) {
    struct Case {
        const char* name;
        int tab;
    };
    const Case cases[] = {{"about", 0}, {"contributors", 1}, {"models", 2}};
    Shell s;
    for (const Case& c : cases) {
        EXPECT_EQ(s.open(c.name), (Json{{"dialog", "about"}, {"tab", c.tab}})) << c.name;
        EXPECT_EQ(s.app.dialog->name(), "about");
    }
    // Through ui.dialog only the name counts: a further member asks for no page.
    EXPECT_EQ(*s.app.run("ui.dialog", Json{{"name", "about"}, {"tab", "contributors"}}), (Json{{"dialog", "about"}}));
    ASSERT_TRUE(s.app.dialog);
    EXPECT_EQ(s.app.inspect()["dialog"], (Json{{"dialog", "about"}, {"tab", 0}}));
    EXPECT_EQ(*s.app.run("ui.dialog", Json{{"name", "contributors"}}), (Json{{"dialog", "about"}}));
    EXPECT_EQ(s.app.inspect()["dialog"], (Json{{"dialog", "about"}, {"tab", 1}}));
    EXPECT_TRUE(s.app.modal_open());
    EXPECT_EQ(*s.app.run("ui.dialog", Json{{"name", "nothing"}}), (Json{{"dialog", nullptr}}));
    EXPECT_FALSE(s.app.modal_open());
}

// The About page's links: hovering one shows nothing more, a click opens its address.
TEST(AboutDialog, ALinkOpensItsAddressAndShowsNoTooltip) {
    Shell s;
    ToolkitContext toolkit;
    AboutForm form;
    auto frame = [&](ImVec2 at, bool down) {
        ImGui::GetIO().MousePos = at;
        ImGui::GetIO().MouseDown[0] = down;
        frame_in_window("about", 800, 600, [&] { (void)draw(s.app, form); });
    };
    frame(ImVec2(-1, -1), false);
    for (const char* key : {"link.0", "link.1", "link.2"}) {
        const Json r = drawn_items()[key]["rect"];
        ASSERT_TRUE(r.is_array()) << key << " in " << drawn_items().dump();
        const ImVec2 at(r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2);
        s.app.canvas.pending_link.reset();
        for (int i = 0; i < 3; ++i) frame(at, false);
        const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        EXPECT_FALSE(tip && tip->Active) << key;
        frame(at, true);
        frame(at, false);
        ASSERT_TRUE(s.app.canvas.pending_link) << key;
        EXPECT_TRUE(s.app.canvas.pending_link->starts_with("https://")) << *s.app.canvas.pending_link;
    }
}

}  // namespace
}  // namespace find_dialogs_test
}  // namespace quirewell::interface
