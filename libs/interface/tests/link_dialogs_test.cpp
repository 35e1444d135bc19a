// Insert Hyperlink, Bookmark, Search Commands, Icons and Paste Special without a window: what
// they open with, what they send and how they take a refusal. Commands whose family answers
// "not available" are replaced in the registry by handlers that keep the arguments they get.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <nlohmann/json.hpp>

#include "dialog_frames.hpp"
#include "docx/read/read.hpp"
#include "engine/cmd/insert/bookmarks.hpp"
#include "engine/cmd/records.hpp"
#include "engine/command.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/a11y/access.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/link.hpp"
#include "interface/dialogs/picker_dialogs.hpp"
#include "render/icon_lib/icon_lib.hpp"
#include "testing/zip_builder.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface::dialogs::detail {
// The left indent of a heading's row in the place list: 8 points, and 14 more for each level
// below the first, up to level 9 (`level` is the heading's JSON member: a missing value, or one
// that is not a non-negative integer, counts as level 1).
float heading_indent(const Json& level);
// Runs `link.targets` once: while `targets` is absent; a failure leaves it absent.
void fetch_targets(dialogs::DialogContext& ctx, LinkForm& f);
// Makes `target` (with its label) the pick; the text to display stays as it is.
void choose_place(LinkForm& f, Json target, std::string label);
// The arguments of `insert.link` for OK: the address and the text as typed, or the picked place
// with the text when it is not empty; none while a place is asked for and none is picked.
std::optional<Json> link_args(const LinkForm& f);
// OK: runs `insert.link`, whatever it answers; true when the dialog closes (false only while a
// place is asked for and none is picked).
bool apply_link(dialogs::DialogContext& ctx, const LinkForm& f);
enum class BookmarkAction { add, remove, go_to };
// Runs the action's command for the trimmed name; true when the dialog closes (Add, whatever the
// command answered). A deletion that succeeded empties the name and sets `deleted`.
bool apply_bookmark(dialogs::DialogContext& ctx, BookmarkForm& f, BookmarkAction action);
// The names the dialog lists: the body's bookmarks in reading order, without the hidden ones
// (a name beginning with "_") unless `hidden`, and unless `by_location` sorted by plain byte
// order, without folding letter case.
std::vector<std::string> bookmark_names(const doc::Document& d, bool by_location, bool hidden);
}  // namespace quirewell::interface::dialogs::detail
namespace quirewell::interface::dialogs {
using detail::apply_bookmark;
using detail::apply_link;
using detail::bookmark_names;
using detail::BookmarkAction;
using detail::choose_place;
using detail::fetch_targets;
using detail::heading_indent;
using detail::link_args;
}  // namespace quirewell::interface::dialogs

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs::detail {
// Whether every word of the query (split at white space) occurs in the command's title, ribbon
// place or id, in English or in the interface language, ignoring letter case; a blank query
// matches nothing.
bool command_matches(std::string_view query, const engine::CommandSpec& command);
// What the dialog lists: the matching commands in registry order, or while the query is blank
// the suggested ones the registry holds; at most 14.
std::vector<const engine::CommandSpec*> listed_commands(const engine::Registry& registry, std::string_view query);
// Until the first key press that is not a held key's repeat, or the first typed text, after the
// dialog opened: the text of this frame that the opening key typed is taken out of the frame.
void swallow_opening_text(DialogContext& ctx, CommandsForm& f);
// The shortcut a listed command shows: the chord that leads to it now (the user's own once its
// default chord went to another command); empty when none does.
std::string command_keys(const engine::Session& session, std::string_view id);
// The category whose English name is `name`, as the chips store it; none for all.
std::optional<uint8_t> icon_category(std::string_view name);
// Inserts the selected icon (its id as stored); true when the dialog closes, whatever the command
// answered. Nothing happens while no icon is selected.
bool insert_icon(DialogContext& ctx, const IconsForm& f);
// The label and the explanation of a paste form by its key; another key shows itself
// (translated) and the plain text explanation.
std::string paste_label(std::string_view key);
std::string paste_explanation(std::string_view key);
// The line shown when nothing can be pasted: the clipboard's reason as a sentence (its first
// letter in capitals and a full stop after it), or "The clipboard is empty." for an empty clipboard.
std::string paste_reason(std::string_view reason);
// OK: pastes the kept content in the chosen form; the dialog then closes whatever the command
// answered, and also when no form is offered.
void apply_paste(DialogContext& ctx, const PasteSpecialForm& f);
}  // namespace quirewell::interface::dialogs::detail
namespace quirewell::interface::dialogs {
using detail::apply_paste;
using detail::command_keys;
using detail::command_matches;
using detail::icon_category;
using detail::insert_icon;
using detail::listed_commands;
using detail::paste_explanation;
using detail::paste_label;
using detail::paste_reason;
using detail::swallow_opening_text;
}  // namespace quirewell::interface::dialogs

namespace quirewell::interface::dialogs {
namespace {

// What the stand-in handlers were sent, and whether they succeed.
std::vector<std::pair<std::string, Json>> g_sent;
bool g_succeed = true;

constexpr const char* kStandIns[] = {"insert.link", "link.targets", "insert.bookmark", "insert.deleteBookmark",
                                     "insert.icon"};
template <int K>
engine::CmdResult stand_in(engine::Session&, const Json& args) {
    g_sent.emplace_back(kStandIns[K], args);
    if (!g_succeed) return std::unexpected(engine::CmdError::plain("refused by the test"));
    if (std::string_view(kStandIns[K]) == "link.targets")
        return Json{{"headings", {{{"block", 3}, {"level", 2}, {"text", "Methods"}}}}, {"bookmarks", {"Intro"}}};
    return Json::object();
}

engine::Registry recording_registry() {
    std::vector<engine::CommandSpec> records = engine::cmd::registry().records();
    const engine::Handler handlers[] = {stand_in<0>, stand_in<1>, stand_in<2>, stand_in<3>, stand_in<4>};
    for (int k = 0; k < 5; ++k)
        records.push_back(
            engine::CommandSpec{kStandIns[k], "Stand-in", "Insert", "", "{}", engine::always, handlers[k], k != 1});
    return engine::Registry(std::move(records));
}

doc::Document bookmarked() {
    auto d = docx::read::read(testing::bookmarks_package());
    EXPECT_TRUE(d) << d.error().message();
    return d ? std::move(*d) : doc::Document::from_text("");
}

struct Shell {
    explicit Shell(doc::Document d = doc::Document::from_text("words"), bool recording = true)
        : app(recording ? std::make_unique<engine::Session>(std::move(d), recording_registry())
                        : std::make_unique<engine::Session>(std::move(d)),
              Services{}, nullptr) {
        g_sent.clear();
        g_succeed = true;
    }
    ZuvaApp app;
};

template <class Form>
Form& opened(Shell& s, const char* name) {
    EXPECT_EQ(open_named(s.app, name), std::optional<std::string>(name));
    Form* f = s.app.dialog ? s.app.dialog->get<Form>() : nullptr;
    if (!f) throw std::runtime_error(std::string("no form for ") + name);
    return *f;
}

// ---- Insert Hyperlink ----

TEST(LinkDialog, OpensWithTheSecureSchemeAndTheSelectedText) {
    Shell s(doc::Document::from_text("see the report"));
    ASSERT_TRUE(s.app.run("select.all", Json::object()));
    opened<LinkForm>(s, "link");
    EXPECT_EQ(s.app.dialog->to_json(), (Json{{"dialog", "link"},
                                             {"url", "https://"},
                                             {"text", "see the report"},
                                             {"place", false},
                                             {"targets", nullptr},
                                             {"pick", nullptr}}));
}

TEST(LinkDialog, HeadingRowsAreIndentedByLevelUpToTheNinth) {
    const std::pair<Json, float> cases[] = {
        {Json(1), 8},  {Json(2), 22}, {Json(9), 120}, {Json(12), 120}, {Json(0), 8},
        {Json(-3), 8}, {Json(), 8},   {Json("2"), 8}, {Json(2.5), 8},  {Json::parse("18446744073709551615"), 120},
    };
    for (const auto& [level, indent] : cases) EXPECT_EQ(heading_indent(level), indent) << level.dump();
}

// A pick replaces the one before and leaves the text to display alone, empty or typed: with it
// empty, the link shows the place's own text (the command's choice).
TEST(LinkDialog, APickReplacesTheLastOneAndLeavesTheTextToDisplay) {
    LinkForm f;
    f.place = true;
    choose_place(f, Json{{"heading", 3}}, "Methods");
    EXPECT_EQ(f.text, "");
    choose_place(f, Json{{"heading", 7}}, "Results");
    EXPECT_EQ(f.text, "");
    ASSERT_TRUE(f.pick);
    EXPECT_EQ(f.pick->first, (Json{{"heading", 7}}));
    EXPECT_EQ(f.pick->second, "Results");
    EXPECT_EQ(link_args(f), (Json{{"heading", 7}})) << "no text: the command names the link";

    f.text = "see results";
    choose_place(f, Json{{"bookmark", "Intro"}}, "Intro");
    EXPECT_EQ(f.text, "see results") << "a typed text stays";
    EXPECT_EQ(f.pick->second, "Intro");
    EXPECT_EQ(link_args(f), (Json{{"bookmark", "Intro"}, {"text", "see results"}}));
}

TEST(LinkDialog, OkSendsTheAddressOrThePickedPlace) {
    struct Case {
        const char* what;
        LinkForm form;
        std::optional<Json> args;
    };
    LinkForm address;
    address.url = "https://example.org/a b?c=\"d\"";
    address.text = "example";
    LinkForm empty_address;
    empty_address.url.clear();
    LinkForm nothing_picked;
    nothing_picked.place = true;
    LinkForm heading;
    heading.place = true;
    heading.pick = std::pair<Json, std::string>(Json{{"heading", {{"story", "body"}, {"path", {4}}}}}, "Methods");
    LinkForm untitled = heading;
    untitled.text.clear();
    heading.text = "Methods";
    const Case cases[] = {
        {"the address as typed", address, Json{{"url", "https://example.org/a b?c=\"d\""}, {"text", "example"}}},
        {"an empty address", empty_address, Json{{"url", ""}, {"text", ""}}},
        {"no place picked", nothing_picked, std::nullopt},
        {"a heading with its text", heading,
         Json{{"heading", {{"story", "body"}, {"path", {4}}}}, {"text", "Methods"}}},
        {"a place without text", untitled, Json{{"heading", {{"story", "body"}, {"path", {4}}}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(link_args(c.form), c.args) << c.what;
}

TEST(LinkDialog, OkClosesWhateverTheCommandAnswered) {
    Shell s(doc::Document::from_text("words"), false);
    LinkForm& f = opened<LinkForm>(s, "link");
    EXPECT_FALSE(s.app.dialog->to_json().contains("message"));
    f.url = "https://example.org/" + std::string(4096, 'p');  // over 4096 bytes: refused
    f.text = "example";
    EXPECT_TRUE(apply_link(s.app, f));
    ASSERT_TRUE(s.app.status_message);
    EXPECT_EQ(*s.app.status_message, "bad parameters: bad url");

    Shell ok;
    LinkForm& g = opened<LinkForm>(ok, "link");
    g.text = "example";
    EXPECT_TRUE(apply_link(ok.app, g));
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0], (std::pair<std::string, Json>("insert.link", Json{{"url", "https://"}, {"text", "example"}})));

    // Nothing picked: nothing is sent and the dialog stays.
    g.place = true;
    EXPECT_FALSE(apply_link(ok.app, g));
    EXPECT_EQ(g_sent.size(), 1u);
}

TEST(LinkDialog, ThePlacesAreFetchedOnceAndAgainAfterAFailure) {
    Shell s;
    LinkForm f;
    g_succeed = false;
    fetch_targets(s.app, f);
    EXPECT_FALSE(f.targets);
    g_succeed = true;
    fetch_targets(s.app, f);
    ASSERT_TRUE(f.targets);
    EXPECT_EQ((*f.targets)["bookmarks"], Json::array({"Intro"}));
    fetch_targets(s.app, f);
    EXPECT_EQ(g_sent.size(), 2u) << "fetched places are kept";
    for (const auto& [id, args] : g_sent) EXPECT_EQ(args, Json::object()) << id;
}

// ---- Bookmark ----

TEST(BookmarkDialog, NamesThatCanBeAdded) {
    const std::pair<std::string, bool> cases[] = {
        {"Intro", true},
        {"_hidden", true},
        {"a1", true},
        {"Ünïcode", true},
        {"", false},
        {"two words", false},
        {"1st", false},
        {"tab\there", true},  // only the space counts as a space
        {std::string(40, 'x'), true},
        {std::string(41, 'x'), false},
        {"\xC3\xA9" + std::string(39, 'x'), false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(engine::cmd::insert::bookmark_name_ok(name), ok) << name;
}

TEST(BookmarkDialog, ListsByNameWithoutCaseOrByLocationAndHidesUnderscoreNames) {
    const doc::Document d = bookmarked();
    using V = std::vector<std::string>;
    EXPECT_EQ(bookmark_names(d, false, false), (V{"apple", "Bravo", "Chapter"})) << "letter case does not count";
    EXPECT_EQ(bookmark_names(d, true, false), (V{"Chapter", "apple", "Bravo"}));
    EXPECT_EQ(bookmark_names(d, true, true), (V{"Chapter", "apple", "Bravo", "_Later"}));
    EXPECT_EQ(bookmark_names(d, false, true), (V{"_Later", "apple", "Bravo", "Chapter"}));
    EXPECT_TRUE(bookmark_names(doc::Document::from_text("none"), false, false).empty());
}

// Names that differ only in letter case keep their document order when sorted by name.
TEST(BookmarkDialog, NamesDifferingOnlyInCaseKeepTheirDocumentOrder) {
    std::string body;
    int id = 0;
    for (const char* name : {"beta", "Alpha", "BETA", "alpha"}) {
        const std::string n = std::to_string(id++);
        body += "<w:p><w:bookmarkStart w:id=\"" + n + "\" w:name=\"" + name + "\"/><w:r><w:t>" + name +
                "</w:t></w:r><w:bookmarkEnd w:id=\"" + n + "\"/></w:p>";
    }
    auto d = docx::read::read(testing::package_with_body(body));
    ASSERT_TRUE(d) << d.error().message();
    using V = std::vector<std::string>;
    ASSERT_EQ(bookmark_names(*d, true, false), (V{"beta", "Alpha", "BETA", "alpha"}));
    EXPECT_EQ(bookmark_names(*d, false, false), (V{"Alpha", "alpha", "beta", "BETA"}));
}

TEST(BookmarkDialog, OpensWithTheInnermostBookmarkAroundTheCaret) {
    Shell s(bookmarked());
    const doc::Document& d = s.app.session->doc;
    auto at = [&](const char* name, bool end) {
        const auto range = engine::cmd::insert::bookmark_range(d, name);
        EXPECT_TRUE(range) << name;
        s.app.session->selection = engine::Selection::caret(end ? range->second : range->first);
        return bookmark_at_caret(s.app);
    };
    EXPECT_EQ(at("apple", false), "apple") << "inside Chapter and apple";
    EXPECT_EQ(at("apple", true), "apple") << "the end counts as inside";
    EXPECT_EQ(at("Bravo", true), "Bravo");
    EXPECT_EQ(at("_Later", false), "") << "a hidden bookmark is never proposed";
    at("Chapter", true);
    EXPECT_EQ(opened<BookmarkForm>(s, "bookmark").name, "Chapter");
    EXPECT_EQ(s.app.dialog->to_json(), (Json{{"dialog", "bookmark"},
                                             {"name", "Chapter"},
                                             {"by_location", false},
                                             {"hidden", false},
                                             {"deleted", false}}));
}

TEST(BookmarkDialog, TwoBookmarksOfOneNameEachCountFromTheirOwnStart) {
    // A file may mark two places with one name: the caret in the second is inside that one.
    auto read = docx::read::read(testing::package_with_body(
        R"(<w:p><w:bookmarkStart w:id="0" w:name="Twice"/><w:r><w:t>One</w:t></w:r><w:bookmarkEnd w:id="0"/></w:p>)"
        R"(<w:p><w:r><w:t>Two</w:t></w:r></w:p>)"
        R"(<w:p><w:bookmarkStart w:id="1" w:name="Twice"/><w:r><w:t>Three</w:t></w:r><w:bookmarkEnd w:id="1"/></w:p>)"));
    ASSERT_TRUE(read) << read.error().message();
    Shell s(std::move(*read));
    const doc::Document& d = s.app.session->doc;
    const auto marks = d.bookmarks(d.body);
    ASSERT_EQ(marks.size(), 2u);
    const auto second = engine::cmd::insert::bookmark_span(d, "Twice", marks[1].second);
    s.app.session->selection = engine::Selection::caret(second.second);
    EXPECT_EQ(bookmark_at_caret(s.app), "Twice");
    s.app.session->selection = engine::Selection::caret(doc::Pos::body(1, 1));  // in "Two", outside both
    EXPECT_EQ(bookmark_at_caret(s.app), "");
}

TEST(BookmarkDialog, AddDeleteAndGoToSendTheTrimmedName) {
    Shell s(bookmarked());
    BookmarkForm f;
    f.name = "  Intro  ";
    EXPECT_TRUE(apply_bookmark(s.app, f, BookmarkAction::add)) << "adding closes";
    f.name = " apple ";
    EXPECT_FALSE(apply_bookmark(s.app, f, BookmarkAction::remove));
    EXPECT_EQ(f.name, "");
    EXPECT_TRUE(f.deleted);
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[0], (std::pair<std::string, Json>("insert.bookmark", Json{{"name", "Intro"}})));
    EXPECT_EQ(g_sent[1], (std::pair<std::string, Json>("insert.deleteBookmark", Json{{"name", "apple"}})));

    // A refused deletion keeps the name and the button's caption.
    BookmarkForm refused;
    refused.name = "Bravo";
    g_succeed = false;
    EXPECT_FALSE(apply_bookmark(s.app, refused, BookmarkAction::remove));
    EXPECT_EQ(refused.name, "Bravo");
    EXPECT_FALSE(refused.deleted);
    // An Add that is refused closes the dialog all the same.
    EXPECT_TRUE(apply_bookmark(s.app, refused, BookmarkAction::add));

    // Go To is the engine's own: it selects the bookmark and the dialog stays, its result unread.
    refused.name = " Bravo";
    EXPECT_FALSE(apply_bookmark(s.app, refused, BookmarkAction::go_to));
    const auto range = engine::cmd::insert::bookmark_range(s.app.session->doc, "Bravo");
    EXPECT_EQ(s.app.session->selection.ordered(), *range);
    refused.name = "nowhere";
    EXPECT_FALSE(apply_bookmark(s.app, refused, BookmarkAction::go_to));
    EXPECT_EQ(refused.name, "nowhere");
}

// ---- frames ----

struct Frames {
    ToolkitContext toolkit;
    void frame(Shell& s, bool enter = false, bool escape = false, std::string_view typed = {}) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.KeysDown[io.KeyMap[ImGuiKey_Enter]] = enter;
        io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = escape;
        if (!typed.empty()) io.AddInputCharactersUTF8(std::string(typed).c_str());
        ImGui::NewFrame();
        show(s.app);
        ImGui::Render();
    }
};

TEST(BookmarkDialog, EnterAddsOnlyAValidName) {
    Frames frames;
    Shell s(bookmarked());
    opened<BookmarkForm>(s, "bookmark").name = "two words";
    frames.frame(s);
    frames.frame(s, true);
    EXPECT_TRUE(s.app.dialog) << "Enter does nothing for an invalid name";
    EXPECT_TRUE(g_sent.empty());
    frames.frame(s);
    s.app.dialog->get<BookmarkForm>()->name = "  Intro  ";
    frames.frame(s, true);
    EXPECT_FALSE(s.app.dialog);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].second, (Json{{"name", "Intro"}}));
}

TEST(BookmarkDialog, EscapeClosesAfterADeletion) {
    Frames frames;
    Shell s(bookmarked());
    opened<BookmarkForm>(s, "bookmark").deleted = true;
    frames.frame(s);
    frames.frame(s, false, true);
    EXPECT_FALSE(s.app.dialog);
    EXPECT_TRUE(g_sent.empty());
}

// A row of the list copies its name, exactly as listed, over whatever the name box held.
TEST(BookmarkDialog, ClickingARowPutsItsNameInTheBox) {
    DialogFrames frames;
    Shell s(bookmarked());
    opened<BookmarkForm>(s, "bookmark").name = "Chap";
    for (int i = 0; i < 3; ++i) frames(s.app);
    for (const char* row : {"Bravo", "apple"}) {
        frames.click(s.app, std::string("list.") + row);
        ASSERT_TRUE(s.app.dialog);
        EXPECT_EQ(s.app.dialog->get<BookmarkForm>()->name, row);
    }
    EXPECT_TRUE(g_sent.empty()) << "choosing a row sends nothing";
}

// A row is drawn chosen only while the name box holds its name byte for byte: none with the box
// empty, none for a name that differs in case alone.
TEST(BookmarkDialog, OnlyTheRowOfTheExactNameIsShownChosen) {
    struct Listening final : a11y::Outlet {
        bool listening() const override { return true; }
        void publish(std::shared_ptr<const a11y::Snapshot>) override {}
    };
    DialogFrames frames;
    Shell s(bookmarked());
    s.app.a11y = std::make_shared<a11y::State>();
    s.app.a11y->outlet = std::make_shared<Listening>();
    BookmarkForm& f = opened<BookmarkForm>(s, "bookmark");
    const auto chosen = [&](const std::string& name) {
        f.name = name;
        std::vector<std::string> rows;
        for (int i = 0; i < 2; ++i) {
            frames(s.app);
            rows.clear();
            for (const auto& [id, node] : a11y::noted())
                if (node.role == a11y::Role::list_item && node.selected) rows.push_back(node.label.value_or(""));
            a11y::end_frame(s.app);
        }
        return rows;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(chosen(""), V{});
    EXPECT_EQ(chosen("bravo"), V{}) << "case counts";
    EXPECT_EQ(chosen("Bravo "), V{}) << "so does a trailing space";
    EXPECT_EQ(chosen("Bravo"), V{"Bravo"});
}

// The name field is 240 points wide; beside the label, the field and the list, the column of
// buttons starts 18 points below the row's top, its buttons one below the other, each at least
// 90 points wide.
TEST(BookmarkDialog, TheNameFieldIsWiderThanTheListUnderItAndTheButtonsStandEighteenPointsDown) {
    Frames frames;
    Shell s(bookmarked());
    opened<BookmarkForm>(s, "bookmark");
    frames.frame(s);
    frames.frame(s);
    const Json r = drawn_items()["name"]["rect"], add = drawn_items()["add"]["rect"];
    const Json del = drawn_items()["delete"]["rect"], go = drawn_items()["goTo"]["rect"];
    ASSERT_TRUE(r.is_array() && add.is_array() && del.is_array() && go.is_array()) << drawn_items().dump();
    EXPECT_FLOAT_EQ(r[2].get<float>(), 240);
    // The row's top is the label "Bookmark name:", one text line above the field.
    const float row_top = r[1].get<float>() - ImGui::GetTextLineHeightWithSpacing();
    EXPECT_NEAR(add[1].get<float>(), row_top + 18, 0.5f);
    EXPECT_GT(del[1].get<float>(), add[1].get<float>());
    EXPECT_GT(go[1].get<float>(), del[1].get<float>());
    for (const Json& b : {add, del, go}) EXPECT_GE(b[2].get<float>(), 90);
}

// ---- Search Commands ----

const engine::CommandSpec& command(const ZuvaApp& app, std::string_view id) {
    const auto* c = app.session->registry->get(id);
    if (!c) throw std::runtime_error(std::string(id));
    return *c;
}

TEST(CommandSearch, EveryWordMustOccurInAnyOrder) {
    Shell s;
    const engine::CommandSpec& table = command(s.app, "insert.table");  // "Table", "Insert › Tables"
    const std::pair<const char*, bool> cases[] = {
        {"insert table", true}, {"TABLE insert", true},  {"  tab  ins ", true},
        {"insert.table", true}, {"insert chart", false}, {"", false},
        {"   ", false},         {"tables tables", true},
    };
    for (const auto& [query, matches] : cases) EXPECT_EQ(command_matches(query, table), matches) << query;
}

TEST(CommandSearch, TranslatedTitlesAndPlacesMatchInTheInterfaceLanguage) {
    Shell s;
    const engine::CommandSpec& table = command(s.app, "insert.table");
    EXPECT_FALSE(command_matches("TABELLE einf\xC3\x9Cgen", table));
    i18n::CURRENT = *i18n::Lang::from_code("de");
    EXPECT_TRUE(command_matches("TABELLE einf\xC3\x9Cgen", table)) << "Tabelle, Einfügen › Tabellen";
    EXPECT_TRUE(command_matches("tabellen insert", table)) << "the languages mix";
    i18n::CURRENT = i18n::english();
}

TEST(CommandSearch, TurkishCapitalsMatchTheirTurkishSmallLetters) {
    Shell s;
    const engine::CommandSpec& insert = command(s.app, "insert.table");
    EXPECT_FALSE(command_matches("\xC4\xB0NSERT", insert)) << "English: a dotted capital I is not i";
    i18n::CURRENT = *i18n::Lang::from_code("tr");
    EXPECT_EQ(i18n::lowercase("\xC4\xB0I"), "i\xC4\xB1");
    // The English title still matches: "İNSERT" lowered the Turkish way is "insert".
    EXPECT_TRUE(command_matches("\xC4\xB0NSERT", insert));
    i18n::CURRENT = i18n::english();
}

TEST(CommandSearch, ListsSuggestionsForABlankQueryAndAtMostFourteenMatches) {
    Shell s;
    auto ids = [&](std::string_view query) {
        std::vector<std::string_view> out;
        for (const auto* c : listed_commands(*s.app.session->registry, query)) out.push_back(c->id);
        return out;
    };
    using V = std::vector<std::string_view>;
    EXPECT_EQ(ids(""), (V{"review.spelling", "review.zuvaCount", "file.print"}));
    EXPECT_EQ(ids("  "), ids(""));
    EXPECT_EQ(ids("insert").size(), 14u);
    const V tables = ids("table properties");
    EXPECT_NE(std::find(tables.begin(), tables.end(), "table.properties"), tables.end());
    EXPECT_TRUE(ids("zzzz nothing").empty());

    std::vector<engine::CommandSpec> few = {command(s.app, "file.print"), command(s.app, "review.spelling")};
    const engine::Registry small(few);
    const auto listed = listed_commands(small, "");
    ASSERT_EQ(listed.size(), 2u) << "a suggestion the registry lacks is left out";
    EXPECT_EQ(listed[0]->id, "review.spelling");
}

TEST(CommandSearch, TheOpeningKeysTextIsDroppedButALaterKeysIsKept) {
    struct Case {
        const char* what;
        std::vector<InputEvent> events;
        const char* queued;  // the characters the toolkit holds
        const char* left;    // what stays of them
        bool still_armed;
    };
    auto key = [](bool alt, bool repeat = false) {
        InputEvent e;
        e.kind = InputEvent::Kind::key;
        e.pressed = true;
        e.repeat = repeat;
        e.key = 20;
        e.mods.alt = alt;
        return e;
    };
    auto text = [](const char* t) {
        InputEvent e;
        e.kind = InputEvent::Kind::text;
        e.text = t;
        return e;
    };
    const Case cases[] = {
        {"the opening chord's text alone", {text("q")}, "q", "", false},
        {"the opening key held down, then its text", {key(false, true), text("q")}, "q", "", false},
        {"a held chord with Alt, then its text", {key(true, true), text("\xC3\xA9")}, "\xC3\xA9", "", false},
        {"a new key press first", {key(false), text("q")}, "q", "q", false},
        {"a new press with Alt first (AltGr typing)", {key(true), text("\xC3\xA9")}, "\xC3\xA9", "\xC3\xA9", false},
        {"no input yet", {}, "", "", true},
        {"two texts: only the first goes", {text("ab"), text("c")}, "abc", "c", false},
    };
    Frames frames;
    for (const Case& c : cases) {
        Shell s;
        CommandsForm f;
        ImGui::NewFrame();
        ImGuiIO& io = ImGui::GetIO();
        io.InputQueueCharacters.resize(0);
        io.AddInputCharactersUTF8(c.queued);
        s.app.frame_events.assign(c.events.begin(), c.events.end());
        swallow_opening_text(s.app, f);
        std::string left;
        for (ImWchar w : io.InputQueueCharacters) {
            char buf[8];
            ImTextCharToUtf8(buf, w);
            left += buf;
        }
        EXPECT_EQ(left, c.left) << c.what;
        EXPECT_EQ(f.opened, c.still_armed) << c.what;
        ImGui::Render();
    }
}

TEST(CommandSearch, EnterRunsTheFirstListedCommandAndARefusalClosesAllTheSame) {
    Shell s(doc::Document::from_text("words"));
    {
        Frames frames;
        opened<CommandsForm>(s, "commands").query = "select all";
        frames.frame(s);
        frames.frame(s, true);
        EXPECT_FALSE(s.app.dialog);
        EXPECT_FALSE(s.app.session->selection.is_caret()) << "select.all ran";
    }
    Frames frames;
    opened<CommandsForm>(s, "commands").query = "insert link";
    g_succeed = false;
    frames.frame(s);
    frames.frame(s, true);
    EXPECT_FALSE(s.app.dialog) << "the command entry tells the refusal";
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0], (std::pair<std::string, Json>("insert.link", Json::object())));
}

TEST(CommandSearch, EnterWithNothingListedSearchesTheDocument) {
    Frames frames;
    Shell s(doc::Document::from_text("one qwzx two qwzx"));
    opened<CommandsForm>(s, "commands").query = "  qwzx ";
    frames.frame(s);
    frames.frame(s, true);
    EXPECT_FALSE(s.app.dialog);
    EXPECT_EQ(s.app.ui.navTab, "results");
    EXPECT_TRUE(s.app.session->view.navPane);
    EXPECT_EQ(s.app.session->find.matches.size(), 2u);
}

// A listed command shows the chord that runs it now: once the user gives its default chord to
// another command and it a chord of its own, the list shows that one.
TEST(CommandSearch, AListedCommandShowsTheKeyMapsChordAsItIsNow) {
    Shell s;
    engine::Session& session = *s.app.session;
    EXPECT_EQ(command_keys(session, "edit.copy"), "Ctrl+C");
    ASSERT_TRUE(session.keymap.assign(*session.registry, "edit.copy", "Mod+Alt+K"));
    ASSERT_TRUE(session.keymap.assign(*session.registry, "format.bold", "Mod+C"));
    EXPECT_EQ(command_keys(session, "edit.copy"), "Ctrl+Alt+K");
}

TEST(CommandSearch, TheTitleBarsSearchOpensIt) {
    Shell s;
    EXPECT_EQ(*s.app.run("tools.search", Json::object()), (Json{{"pending", "commands"}}));
    EXPECT_EQ(s.app.dialog->to_json(), (Json{{"dialog", "commands"}, {"query", ""}}));
}

// ---- Icons ----

TEST(IconsDialog, ACategoryIsChosenByItsEnglishNameTrimmedInAnyLetterCase) {
    struct Case {
        const char* name;
        std::optional<uint8_t> category;
    };
    for (const Case& c : {Case{"", std::nullopt}, Case{"Arrows", 0}, Case{"Weather", 5}, Case{"Transport", 9},
                          Case{"weather", 5}, Case{" Weather ", 5}, Case{"TRANSPORT", 9}, Case{"Arrow", std::nullopt},
                          Case{"Weathers", std::nullopt}, Case{"   ", std::nullopt}})
        EXPECT_EQ(icon_category(c.name), c.category) << '"' << c.name << '"';
}

// A chip narrows the grid to its category and "All" widens it again.
TEST(IconsDialog, TheChipsFilterTheGrid) {
    Shell s;
    DialogFrames frames;
    IconsForm& f = opened<IconsForm>(s, "icons");
    const auto cells = [] {
        const Json items = drawn_items();
        std::size_t n = 0;
        for (const auto& [key, value] : items.items()) n += key.starts_with("icon.");
        return n;
    };
    frames(s.app);
    frames(s.app);
    const std::size_t all = cells();
    EXPECT_EQ(all, render::icon_lib::ICONS.size());
    frames.click(s.app, "category.Weather");
    EXPECT_EQ(f.category, "Weather");
    const std::size_t weather = render::icon_lib::search("", render::icon_lib::Category::Weather).size();
    ASSERT_GT(weather, 0u);
    ASSERT_LT(weather, all);
    EXPECT_EQ(cells(), weather);
    frames.click(s.app, "category.");
    EXPECT_EQ(f.category, "");
    EXPECT_EQ(cells(), all);
    // A category in another letter case, with space around it, still filters the grid (no chip
    // is its own).
    f.category = " weather";
    frames(s.app);
    EXPECT_EQ(cells(), weather);
}

TEST(IconsDialog, InsertSendsTheStoredIdAndNothingWithoutOne) {
    Shell s;
    IconsForm& f = opened<IconsForm>(s, "icons");
    EXPECT_EQ(s.app.dialog->to_json(), (Json{{"dialog", "icons"}, {"query", ""}, {"category", ""}, {"selected", ""}}));
    EXPECT_FALSE(insert_icon(s.app, f));
    EXPECT_TRUE(g_sent.empty());
    f.selected = "mail ";
    g_succeed = false;
    EXPECT_TRUE(insert_icon(s.app, f)) << "a refusal closes the dialog all the same";
    g_succeed = true;
    EXPECT_TRUE(insert_icon(s.app, f));
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[1], (std::pair<std::string, Json>("insert.icon", Json{{"id", "mail "}})));
}

// ---- Paste Special ----

TEST(PasteSpecialDialog, KeepsOnlyTheContentStringsAndOffersWhatTheSessionCanPaste) {
    Shell s;
    auto form = [&](const Json& data) { return *paste_special(s.app, data)->get<PasteSpecialForm>(); };
    PasteSpecialForm f = form(Json{{"text", "plain"}, {"html", 5}, {"name", "pasteSpecial"}, {"formats", {"x"}}});
    EXPECT_EQ(f.data, (Json{{"text", "plain"}}));
    EXPECT_EQ(f.formats, (std::vector<std::string>{"text"}));
    EXPECT_EQ(f.choice, 0u);
    EXPECT_EQ(f.message, "");

    f = form(Json{{"html", "<p>a</p>"}, {"text", "a"}});
    EXPECT_EQ(f.formats, (std::vector<std::string>{"html", "text"}));

    f = form(Json("not an object"));
    EXPECT_EQ(f.data, Json::object());
    EXPECT_TRUE(f.formats.empty());
    EXPECT_EQ(f.message, "the clipboard is empty");
    EXPECT_EQ(Dialog(f).to_json(), (Json{{"dialog", "pasteSpecial"}, {"formats", Json::array()}, {"choice", 0}}));
}

TEST(PasteSpecialDialog, ThePasteCommandsRequestOpensItWithTheContent) {
    Shell s;
    const auto r = s.app.run("edit.pasteSpecial", Json{{"text", "from the board"}, {"rtf", ""}});
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_TRUE(s.app.dialog);
    const PasteSpecialForm* f = s.app.dialog->get<PasteSpecialForm>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->data, (Json{{"rtf", ""}, {"text", "from the board"}}));
    EXPECT_EQ(f->formats, (std::vector<std::string>{"text"}));
    EXPECT_EQ(s.app.dialog->to_json(), (Json{{"dialog", "pasteSpecial"}, {"formats", {"text"}}, {"choice", 0}}))
        << "the content is not shown to scripts";
}

TEST(PasteSpecialDialog, TheReasonShowsAsASentence) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "The clipboard is empty."},
        {"the clipboard is empty", "The clipboard is empty."},
        {"nothing on the clipboard can be pasted here (it holds text/x-moz-url)",
         "Nothing on the clipboard can be pasted here (it holds text/x-moz-url)."},
        {"\xC3\x9F"
         "ad.",
         "SSad.."},
        {"3 items", "3 items."},
    };
    for (const auto& [reason, shown] : cases) EXPECT_EQ(paste_reason(reason), shown) << reason;
    EXPECT_EQ(paste_label("rtf"), "Rich Text Format (RTF)");
    EXPECT_EQ(paste_label("svg"), "svg");
    EXPECT_EQ(paste_explanation("svg"), "Drops all formatting and pastes plain text.");
}

TEST(PasteSpecialDialog, OkPastesTheChosenFormAndWithoutFormsJustCloses) {
    Shell s(doc::Document::from_text("end"));
    ASSERT_TRUE(s.app.run("select.all", Json::object()));
    PasteSpecialForm f =
        *paste_special(s.app, Json{{"text", "one\ntwo"}, {"html", "<b>bold</b>"}})->get<PasteSpecialForm>();
    ASSERT_EQ(f.formats, (std::vector<std::string>{"html", "text"}));
    f.choice = 1;
    apply_paste(s.app, f);
    EXPECT_EQ(s.app.session->doc.story_text(doc::StoryRef::Body(), false), "one\ntwo");

    PasteSpecialForm none;
    none.data = Json{{"text", "x"}};
    apply_paste(s.app, none);
    EXPECT_EQ(s.app.session->doc.story_text(doc::StoryRef::Body(), false), "one\ntwo") << "nothing pasted";
    EXPECT_FALSE(s.app.dialog && s.app.dialog->to_json().contains("error"));
}

}  // namespace
}  // namespace quirewell::interface::dialogs
