// The AutoCorrect dialog: the switches OK sends, the list changes that run at once and keep the
// switch edits, what the replacement list and the list buttons show for a typed text, the
// exception check and the Math AutoCorrect filter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "dialog_frames.hpp"
#include "doc/eq/math_symbols.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/tools/autocorrect.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/autocorrect.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/families.hpp"
#include "toolkit_context.hpp"

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs_review::detail {
// The replacement list as the options give it: (from, to, built in), by the lower-cased from.
using Replacements = std::vector<std::tuple<std::string, std::string, bool>>;
// The filter of the list: "Replace:" trimmed and lower-cased.
std::string replacement_filter(std::string_view from);
// The entries the list shows for a filter: those whose lower-cased from starts with it, at most
// 500 of them, by index.
std::vector<std::size_t> shown_replacements(const Replacements& list, std::string_view filter);
// What the list buttons know, comparing exactly: an entry's from is `from`, and one such entry
// also has `to` as its replacement.
struct ReplacementFacts {
    bool exists = false;
    bool same = false;
};
ReplacementFacts replacement_facts(const Replacements& list, std::string_view from, std::string_view to);
// Whether a typed exception, trimmed and lower-cased, is in the list.
bool exception_listed(const std::vector<std::string>& list, std::string_view typed);
// The keywords the Math AutoCorrect page shows for a filter: those whose name starts with the
// filter as typed, byte for byte (letter case counts).
std::vector<doc::math_symbols::SymbolEntry> shown_keywords(std::string_view filter);
}  // namespace quirewell::interface::dialogs_review::detail
namespace quirewell::interface::dialogs_review {
using detail::exception_listed;
using detail::replacement_facts;
using detail::replacement_filter;
using detail::Replacements;
using detail::shown_keywords;
using detail::shown_replacements;
}  // namespace quirewell::interface::dialogs_review

namespace quirewell::interface {
namespace {

using dialogs_review::AutoCorrectForm;
using nlohmann::json;

ZuvaApp autocorrect_app() {
    return ZuvaApp{std::make_unique<engine::Session>(doc::Document::from_text("text")), Services{}, nullptr};
}

AutoCorrectForm& open_autocorrect(ZuvaApp& app) {
    EXPECT_EQ(dialogs::open_named(app, "autoCorrect"), "autoCorrect");
    return *std::get<dialogs::Box<dialogs_review::AutoCorrectForm>>(app.dialog->get<dialogs::ReviewDialog>()->form);
}

// Two frames with Escape pressed in the first.
void autocorrect_escape(ZuvaApp& app) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = true;
    ImGui::NewFrame();
    dialogs::show(app);
    ImGui::Render();
    io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = false;
    frame_with(false, [&] { dialogs::show(app); });
}

TEST(AutoCorrectForm, OpensOnACopyAndOkSendsTheFourteenSwitches) {
    ToolkitContext toolkit;
    ZuvaApp app = autocorrect_app();
    app.session->prefs.autocorrect.ordinals = false;
    AutoCorrectForm& f = open_autocorrect(app);
    const json seen = app.dialog->to_json();
    EXPECT_EQ(seen["form"], "autoCorrect");
    EXPECT_EQ(seen["tab"], 0);
    EXPECT_EQ(seen["options"]["ordinals"], false);
    EXPECT_EQ(seen["showExceptions"], false);

    const json args = f.params();
    EXPECT_EQ(args.size(), 14u);
    EXPECT_FALSE(args.contains("enabled")) << "the master switch is not the dialog's";
    EXPECT_EQ(args["ordinals"], false);
    EXPECT_EQ(args["borderLines"], true) << "a page never opened is sent as well";

    // Edits wait for OK: Cancel (Escape) drops them, OK applies them.
    f.options.capDays = false;
    autocorrect_escape(app);
    EXPECT_FALSE(app.dialog);
    EXPECT_TRUE(app.session->prefs.autocorrect.capDays);
    open_autocorrect(app).options.capDays = false;
    click_with([&] { dialogs::show(app); }, "confirm");
    EXPECT_FALSE(app.dialog);
    EXPECT_FALSE(app.session->prefs.autocorrect.capDays);
    EXPECT_FALSE(app.session->prefs.autocorrect.ordinals);
}

TEST(AutoCorrectForm, ListChangesRunAtOnceAndKeepTheSwitchEdits) {
    ZuvaApp app = autocorrect_app();
    AutoCorrectForm& f = open_autocorrect(app);
    f.options.smartQuotes = false;  // not confirmed yet
    ASSERT_TRUE(dialogs_review::list_change(app, f, json{{"add", {{"from", "qwx"}, {"to", "quick wax"}}}}));
    const auto& entries = app.session->prefs.autocorrect.entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"qwx", "quick wax"}));
    EXPECT_EQ(f.options.entries, entries) << "the form's list comes from the session";
    EXPECT_FALSE(f.options.smartQuotes) << "the switch edit survives";
    EXPECT_TRUE(app.session->prefs.autocorrect.smartQuotes);

    ASSERT_TRUE(dialogs_review::list_change(app, f, json{{"addException", "  Qwz. "}}));
    EXPECT_TRUE(dialogs_review::exception_listed(f.options.exception_list(), "QWZ."));
    EXPECT_EQ(f.options.exceptions, app.session->prefs.autocorrect.exceptions);

    EXPECT_FALSE(dialogs_review::list_change(app, f, json{{"add", {{"from", "two\nlines"}, {"to", "x"}}}}));
    EXPECT_NE(f.message.find("one line"), std::string::npos) << f.message;
    EXPECT_FALSE(dialogs_review::list_change(app, f, json{{"delete", "nothing such"}}));
    EXPECT_NE(f.message.find("nothing such"), std::string::npos) << f.message;
    ASSERT_TRUE(dialogs_review::list_change(app, f, json{{"delete", "qwx"}}));
    EXPECT_EQ(f.message, "") << "a change that goes through clears the message";
    EXPECT_TRUE(f.options.entries.empty());
}

TEST(AutoCorrectList, TheTypedTextFiltersAndDecidesTheButtons) {
    const dialogs_review::Replacements list = {{"(c)", "\xC2\xA9", true},
                                               {"Teh", "The", false},
                                               {"teh", "the", true},
                                               {"tehr", "there", false},
                                               {"the", "the", false}};
    EXPECT_EQ(dialogs_review::replacement_filter("  TEh "), "teh");
    EXPECT_EQ(dialogs_review::shown_replacements(list, "teh"), (std::vector<std::size_t>{1, 2, 3}))
        << "letter case does not count in the filter";
    EXPECT_EQ(dialogs_review::shown_replacements(list, dialogs_review::replacement_filter("   ")).size(), 5u)
        << "spaces alone do not filter";
    struct Case {
        const char* from;
        const char* to;
        bool exists, same;
    };
    const Case cases[] = {
        {"teh", "the", true, true},    {"teh", "then", true, false}, {"TEH", "the", false, false},
        {"teh ", "the", false, false}, {"zzz", "", false, false},
    };
    for (const Case& c : cases) {
        const auto facts = dialogs_review::replacement_facts(list, c.from, c.to);
        EXPECT_EQ(facts.exists, c.exists) << c.from << " → " << c.to;
        EXPECT_EQ(facts.same, c.same) << c.from << " → " << c.to;
    }

    dialogs_review::Replacements many;
    for (int i = 0; i < 700; ++i) many.emplace_back("w" + std::to_string(i), "x", false);
    EXPECT_EQ(dialogs_review::shown_replacements(many, "").size(), 500u) << "at most 500 rows";
    EXPECT_EQ(dialogs_review::shown_replacements(many, "w69").size(), 11u);
}

TEST(AutoCorrectList, ListButtonsFollowTheTypedPair) {
    ToolkitContext toolkit;
    ZuvaApp app = autocorrect_app();
    ASSERT_TRUE(app.session->run("tools.autocorrect", json{{"add", {{"from", "qwx"}, {"to", "quick wax"}}}}));
    AutoCorrectForm& f = open_autocorrect(app);
    struct Case {
        const char* from;
        const char* to;
        bool add, remove;
    };
    const Case cases[] = {
        {"qwx", "quick wax", false, true},  // the same pair: nothing to add
        {"qwx", "quick wick", true, true},  // Replace
        {"qwy", "", true, false},           // Add
        {"   ", "x", false, false},         // blank
    };
    for (const Case& c : cases) {
        f.from = c.from;
        f.to = c.to;
        frame_with(false, [&] { dialogs::show(app); });
        const json items = dialogs::drawn_items();
        EXPECT_EQ(items["autoCorrect.add"]["enabled"], c.add) << c.from << " → " << c.to;
        EXPECT_EQ(items["autoCorrect.delete"]["enabled"], c.remove) << c.from << " → " << c.to;
    }
    f.showExceptions = true;
    f.exception = "  E.G. ";
    ASSERT_TRUE(app.session->run("tools.autocorrect", json{{"addException", "e.g."}}));
    f.options = app.session->prefs.autocorrect;
    frame_with(false, [&] { dialogs::show(app); });
    const json items = dialogs::drawn_items();
    EXPECT_EQ(items["autoCorrect.addException"]["enabled"], false) << "listed once trimmed and lower-cased";
    EXPECT_EQ(items["autoCorrect.deleteException"]["enabled"], true);
}

TEST(AutoCorrectMath, TheFilterIsAPrefixAsTypedAndCountsLetterCase) {
    EXPECT_EQ(dialogs_review::shown_keywords("").size(), 325u);
    const auto alpha = dialogs_review::shown_keywords("alpha");
    ASSERT_EQ(alpha.size(), 1u);
    EXPECT_EQ(alpha[0].ch, U'\u03B1');
    // Compared byte for byte: a backslash or a space typed before the name matches no keyword.
    EXPECT_TRUE(dialogs_review::shown_keywords("\\alpha").empty());
    EXPECT_TRUE(dialogs_review::shown_keywords(" alpha").empty());
    const auto gamma = dialogs_review::shown_keywords("G");
    ASSERT_EQ(gamma.size(), 1u);
    EXPECT_EQ(gamma[0].name, "Gamma");
    std::vector<std::string_view> names;
    for (const auto& e : dialogs_review::shown_keywords("A")) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string_view>{"Alpha", "Angstrom"}));
}

}  // namespace
}  // namespace quirewell::interface
