// Review and mailing dialogs: the Track Changes Options form, the read-aloud player's speed field
// and status, the Recipient List table and the Language dialog's choices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialog_clicks.hpp"

#include "doc/model/document.hpp"
#include "doc/text/unicode.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "engine/speech/read_aloud.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/language_dialog.hpp"
#include "interface/dialogs/recipient_list.hpp"
#include "interface/dialogs/track_options.hpp"
#include "interface/panes/read_aloud_player.hpp"
#include "layout/display/markup_options.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::read_aloud::detail {
// A speed typed into the slider's field: white space trimmed, trailing "×" and "x" removed,
// the rest read as a decimal number; none when it is not one.
std::optional<double> parse_speed(std::string_view text);
// The status text: "Sentence n / count" while playing, "Paused", else "Stopped" or "Finished".
std::string status_text(engine::speech::PlayState state, std::size_t index, std::size_t count);
}  // namespace quirewell::interface::read_aloud::detail
namespace quirewell::interface::read_aloud {
using detail::parse_speed;
using detail::status_text;
}  // namespace quirewell::interface::read_aloud

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs::detail {
// Each row's 1-based place in the merge under the form's filter and sort (none for a row left
// out); none at all when the form has no condition or sort field.
std::optional<std::vector<std::optional<std::size_t>>> merge_numbers(const RecipientListForm& form);
// The table's edits: a field appended with an empty cell in every row, an empty row appended,
// a field removed (never the last one) with its cell of every row, a row removed.
void add_field(RecipientListForm& form);
void add_row(RecipientListForm& form);
void remove_field(RecipientListForm& form, std::size_t index);
void remove_row(RecipientListForm& form, std::size_t index);
}  // namespace quirewell::interface::dialogs::detail
namespace quirewell::interface::dialogs {
using detail::add_field;
using detail::add_row;
using detail::merge_numbers;
using detail::remove_field;
using detail::remove_row;
}  // namespace quirewell::interface::dialogs

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs_lists::detail {
// The caption `choice` shows for a value: the first option with that value, else empty.
std::string_view caption_of(std::string_view value, std::span<const Option> options);
}  // namespace quirewell::interface::dialogs_lists::detail
namespace quirewell::interface::dialogs_lists {
using detail::caption_of;
}  // namespace quirewell::interface::dialogs_lists

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs_layout::detail {
// The rows the dialog lists, (tag, shown name) for every language of the table and, when `lang`
// is none of them (ASCII case aside), one more row (`lang`, `lang`) so that a tag read from the
// text stays in view; sorted by the lower-cased shown name.
std::vector<std::pair<std::string, std::string>> choices();
}  // namespace quirewell::interface::dialogs_layout::detail
namespace quirewell::interface::dialogs_layout {
using detail::choices;
}  // namespace quirewell::interface::dialogs_layout

namespace quirewell::interface {
namespace {

using dialogs_lists::TrackForm;
using nlohmann::json;

TEST(TrackOptionsForm, ReadsTheOptionsAndSendsThemBack) {
    const engine::Session session(doc::Document::from_text("text"));
    const TrackForm f = TrackForm::read(session);
    EXPECT_TRUE(f.comments && f.ink && f.insertionsDeletions && f.formatting && f.trackFormatting);
    EXPECT_EQ(f.balloons, "commentsAndFormatting");
    EXPECT_EQ(f.insertColor, "");  // by author
    EXPECT_EQ(f.changedLinesColor, "");
    // OK without a change sends all thirteen members, the automatic colours by their words.
    EXPECT_EQ(f.params(), json::parse(R"({"comments": true, "ink": true, "insertionsDeletions": true,
        "formatting": true, "balloons": "commentsAndFormatting", "commentDisplay": "margin",
        "insertMark": "underline", "insertColor": "byAuthor", "deleteMark": "strikethrough",
        "deleteColor": "byAuthor", "changedLines": "outside", "changedLinesColor": "auto",
        "trackFormatting": true})"));
}

// Every setting read from the session's markup options: the switches off, the other choices,
// a colour as six upper-case digits and the automatic colours empty; sending the form back leaves
// the options as they were.
TEST(TrackOptionsForm, ReadsEverySettingOfTheSession) {
    engine::Session session(doc::Document::from_text("text"));
    using namespace layout::display;
    MarkupOptions& m = session.prefs.markup;
    m.comments = m.ink = m.insertionsDeletions = m.formatting = m.trackFormatting = false;
    m.balloons = BalloonMode::inline_;
    m.commentDisplay = CommentDisplay::selected;
    m.insertMark = InsertMark::bold;
    m.insertColor = doc::props::Rgb{0xA1, 0xB2, 0xC3};
    m.deleteMark = DeleteMark::hash;
    m.deleteColor.reset();
    m.changedLines = ChangeBar::left;
    m.changedLinesColor.reset();
    const MarkupOptions before = m;
    const TrackForm f = TrackForm::read(session);
    EXPECT_FALSE(f.comments || f.ink || f.insertionsDeletions || f.formatting || f.trackFormatting);
    EXPECT_EQ(f.balloons, "inline");
    EXPECT_EQ(f.commentDisplay, "selected");
    EXPECT_EQ(f.insertMark, "bold");
    EXPECT_EQ(f.insertColor, "A1B2C3");
    EXPECT_EQ(f.deleteMark, "hash");
    EXPECT_EQ(f.deleteColor, "") << "by author";
    EXPECT_EQ(f.changedLines, "left");
    EXPECT_EQ(f.changedLinesColor, "") << "automatic";
    const json sent = f.params();
    EXPECT_EQ(sent["insertColor"], "A1B2C3");
    EXPECT_EQ(sent["deleteColor"], "byAuthor");
    EXPECT_EQ(sent["changedLinesColor"], "auto");
    ASSERT_TRUE(session.run("review.trackingOptions", sent));
    EXPECT_EQ(session.prefs.markup, before) << "the form sent back changes nothing";

    TrackForm odd = f;
    odd.insertMark = "wavy";
    EXPECT_EQ(odd.params()["insertMark"], "wavy") << "a mark outside the table is sent unchanged";
}

TEST(TrackOptionsForm, TheDialogValueListsTheFormsMembersByName) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("text")), Services{}, nullptr};
    ASSERT_TRUE(dialogs::open_named(app, "trackChangesOptions"));
    const json seen = app.dialog->to_json();
    EXPECT_EQ(seen["dialog"], "trackOptions");
    std::vector<std::string> names;
    for (const auto& [name, value] : seen["form"].items()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"balloons", "changedLines", "changedLinesColor", "commentDisplay",
                                               "comments", "deleteColor", "deleteMark", "formatting", "ink",
                                               "insertColor", "insertMark", "insertionsDeletions", "trackFormatting"}));
    const std::string text = seen.dump();
    EXPECT_LT(text.find("\"balloons\""), text.find("\"comments\"")) << "written out in the same order";
}

TEST(TrackOptionsForm, ChoiceCaptions) {
    const dialogs_lists::Option marks[] = {{"caret", "^"}, {"hash", "#"}, {"hidden", "Hidden"}};
    EXPECT_EQ(dialogs_lists::caption_of("hash", marks), "#");
    EXPECT_EQ(dialogs_lists::caption_of("Hash", marks), "");
    EXPECT_EQ(dialogs_lists::caption_of("", marks), "");
}

TEST(ReadAloudPlayer, TypedSpeeds) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1.5\u00D7", 1.5},     {"1.5 x", 1.5},         {"  2 ", 2.0},      {"1.5xx\u00D7", 1.5},
        {"1.5X", std::nullopt}, {"fast", std::nullopt}, {"", std::nullopt}, {"\u00D7", std::nullopt},
        {"0.75", 0.75},         {"1,5", std::nullopt},  {"1.1", 1.1},       {" 1.5 \u00D7 ", 1.5},
        {"+1.5", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(read_aloud::parse_speed(c.text), c.value) << c.text;
}

TEST(ReadAloudPlayer, StatusText) {
    i18n::CURRENT = i18n::english();
    using engine::speech::PlayState;
    EXPECT_EQ(read_aloud::status_text(PlayState::playing, 11, 12), "Sentence 12 / 12");
    EXPECT_EQ(read_aloud::status_text(PlayState::playing, 12, 12), "Sentence 12 / 12");
    EXPECT_EQ(read_aloud::status_text(PlayState::paused, 3, 12), "Paused");
    EXPECT_EQ(read_aloud::status_text(PlayState::stopped, 12, 12), "Finished");
    EXPECT_EQ(read_aloud::status_text(PlayState::stopped, 4, 12), "Stopped");
    EXPECT_EQ(read_aloud::status_text(PlayState::stopped, 0, 0), "Stopped");
}

}  // namespace
}  // namespace quirewell::interface

namespace quirewell::interface {
namespace {

TEST(RecipientListForm, TableChecks) {
    using dialogs::recipient_table;
    using Rows = std::vector<std::vector<std::string>>;
    struct Case {
        std::vector<std::string> fields;
        Rows rows;
        const char* error;  // nullptr: accepted
    };
    const Case cases[] = {
        {{}, {{"a"}}, "Add at least one field."},
        {{"Name", "   "}, {{"a", "b"}}, "Every field needs a name."},
        {{" City", "city"}, {{"a", "b"}}, "Field names must be different."},
        {{"Name"}, {{"  "}, {""}}, "Type at least one recipient."},
        {{" Name ", "City"}, {{"  ", " "}, {" Ann ", ""}}, nullptr},
    };
    for (const Case& c : cases) {
        const auto r = recipient_table(c.fields, c.rows);
        if (c.error) {
            EXPECT_EQ(r ? std::string() : r.error(), c.error);
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, json::parse(R"({"fields": ["Name", "City"], "rows": [[" Ann ", ""]]})"));
    }
}

TEST(RecipientListForm, EditsKeepRowsAsLongAsTheFields) {
    dialogs::RecipientListForm f;
    f.fields = {"A", "B", "C"};
    f.rows = {{"1", "2", "3"}, {"4", "5", "6"}};
    dialogs::remove_field(f, 1);
    EXPECT_EQ(f.fields, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(f.rows[1], (std::vector<std::string>{"4", "6"}));
    dialogs::add_field(f);
    dialogs::add_row(f);
    EXPECT_EQ(f.rows[0].size(), 3u);
    EXPECT_EQ(f.rows[2], (std::vector<std::string>(3)));
    f.fields = {"only"};
    f.rows = {{"x"}};
    dialogs::remove_field(f, 0);  // the last field stays
    EXPECT_EQ(f.fields.size(), 1u);
    dialogs::remove_row(f, 0);
    dialogs::remove_row(f, 0);
    EXPECT_TRUE(f.rows.empty());
}

TEST(RecipientListForm, MergeNumbersFollowTheFilterAndSort) {
    dialogs::RecipientListForm f;
    f.fields = {"Name", "Amount"};
    f.rows = {{"Ann", "30"}, {"Bob", "5"}, {"Cy", "20"}};
    EXPECT_FALSE(dialogs::merge_numbers(f));
    f.filter.rules.push_back({"Amount", engine::cmd::mailings::FilterOp::greater, "10", false});
    f.filter.sort[0] = {"Amount", false};
    const auto numbers = dialogs::merge_numbers(f);
    ASSERT_TRUE(numbers);
    EXPECT_EQ(*numbers, (std::vector<std::optional<std::size_t>>{2, std::nullopt, 1}));
}

TEST(LanguageDialogForm, ChoicesSortByTheirUnicodeLowerCaseInEveryLanguage) {
    std::vector<std::string> unsorted;
    for (const i18n::LangInfo& lang : i18n::LANGUAGES) {
        i18n::CURRENT = lang;
        const auto rows = dialogs_layout::choices();
        for (std::size_t i = 1; i < rows.size(); ++i)
            if (doc::unicode::to_lower(rows[i].second) < doc::unicode::to_lower(rows[i - 1].second))
                unsorted.push_back(std::string(lang.code) + ": " + rows[i - 1].second + " > " + rows[i].second);
    }
    i18n::CURRENT = i18n::english();
    EXPECT_TRUE(unsorted.empty()) << unsorted.front();
}

TEST(LanguageDialogForm, ChoicesAndNames) {
    i18n::CURRENT = i18n::english();
    EXPECT_EQ(dialogs_layout::language_name("EN-us"), "English (United States)");
    EXPECT_EQ(dialogs_layout::language_name("xx-YY"), "xx-YY");
    const auto rows = dialogs_layout::choices();
    ASSERT_EQ(rows.size(), 29u) << "the table's languages";
    std::vector<std::string> names;
    for (const auto& [tag, name] : rows) names.push_back(name);
    const std::vector<std::string> first(names.begin(), names.begin() + 6);
    EXPECT_EQ(first, (std::vector<std::string>{"Arabic", "Chinese (Simplified)", "Chinese (Traditional)", "Czech",
                                               "Danish", "Dutch"}));
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"Swedish", "Turkish", "Ukrainian"}));
    const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("English (United Kingdom)"), at("English (United States)"));
    // A tag the table lacks adds no row; the dialog keeps the tag until a row is clicked.
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("x")), Services{}, nullptr};
    DialogClicks clicks(app);
    clicks.open("language");
    std::get<dialogs_layout::LanguageForm>(app.dialog->get<dialogs::LayoutDialog>()->form).lang = "XX-yy";
    clicks.settle();
    std::size_t drawn = 0;
    const json items = dialogs::drawn_items();
    for (auto it = items.begin(); it != items.end(); ++it) drawn += it.key().starts_with("language.row.");
    EXPECT_EQ(drawn, 29u) << dialogs::drawn_items().dump();
    EXPECT_FALSE(dialogs::drawn_items().contains("language.row.XX-yy"));
    EXPECT_EQ(clicks.form()["lang"], "XX-yy");
    clicks.click("language.row.ar-SA");
    EXPECT_EQ(clicks.form()["lang"], "ar-SA");
    const dialogs_layout::LanguageForm form{"pl-PL", true, false};
    EXPECT_EQ(form.params(), json({{"lang", "pl-PL"}, {"noProof", true}, {"detect", false}}));
}

}  // namespace
}  // namespace quirewell::interface
