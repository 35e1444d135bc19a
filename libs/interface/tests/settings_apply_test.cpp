// Stored settings put into a running window and gathered again for saving: what the session
// and the view own goes there, and the snapshot written back holds their live values.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/ui_state.hpp"
#include "proof/dictionaries.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace settings_apply_tests {

using Json = nlohmann::json;

// The interface language in force gives the session its editing language: the language's own
// tag where it has one, none where it has not, each time the language changes.
TEST(SettingsApplied, TheInterfaceLanguageSetsTheEditingLanguage) {
    struct Step {
        const char* language;
        std::optional<std::string> editing;
    };
    const std::vector<Step> steps = {{"pl", "pl-PL"}, {"de", std::nullopt}, {"PT-BR", "pt-BR"},
                                     {"tr", "tr-TR"}, {"it", "it-IT"},      {"en", std::nullopt}};
    ToolkitContext toolkit;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr);
    for (const Step& step : steps) {
        app.ui.language = step.language;
        frame_with(false, [&] { app.logic(); });
        EXPECT_EQ(app.session->editing_language, step.editing) << step.language;
    }
    i18n::CURRENT = i18n::english();
}

// An interface size stored in the older form is kept as it was written and becomes a fixed
// percentage of the display's pixels in the next frame: the stored value times the display's
// scale, rounded and kept within 50 and 300.
TEST(SettingsApplied, AnOlderInterfaceSizeBecomesAPercentageOfTheDisplaysScale) {
    struct Case {
        double stored;
        float native;
        int percent;
    };
    ToolkitContext toolkit;
    for (const Case& c : {Case{150, 2.0f, 300}, Case{200, 2.0f, 300}, Case{20, 1.0f, 50}, Case{125, 1.0f, 125},
                          Case{112.5, 1.0f, 113}, Case{80, 1.5f, 120}}) {
        SCOPED_TRACE(c.stored);
        ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr);
        app.apply_prefs(*UiState::from_json(Json{{"interfaceSize", c.stored}}.dump()));
        EXPECT_EQ(app.legacy_scale, std::optional<double>(c.stored));
        app.native_scale = c.native;
        frame_with(false, [&] { app.logic(); });
        EXPECT_EQ(app.ui.uiScale.percent, std::optional<std::uint16_t>(c.percent));
        EXPECT_FALSE(app.legacy_scale);
    }
    i18n::CURRENT = i18n::english();
}

TEST(SettingsApplied, StoredSettingsReachTheSessionAndComeBackLive) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    app.session->author = "Kept Author";
    const Json stored = {
        {"backstage", true},
        {"dark", true},
        {"darkPage", true},
        {"author", "   "},
        {"initials", "ABCDEFGHIJK"},
        {"inkPens", Json::array({Json{{"kind", "pen"}, {"color", "FF0000"}, {"width", 2}},
                                 Json{{"kind", "highlighter"}, {"color", "00FF00"}, {"width", 10}}})},
    };
    auto loaded = UiState::from_json(stored.dump());
    ASSERT_TRUE(loaded);
    app.apply_prefs(*loaded);

    EXPECT_FALSE(app.ui.backstage) << "the File view never opens from stored settings";
    EXPECT_EQ(app.ui.theme, Appearance::dark);
    EXPECT_TRUE(app.session->view.darkMode) << "the dark page is the view's";
    EXPECT_EQ(app.session->author, "Kept Author") << "a blank author keeps the session's";
    EXPECT_EQ(app.session->initials, "ABCDEFGHI");
    ASSERT_EQ(app.session->view.draw.pens.size(), 2u) << "the pens are the Draw tab's";
    EXPECT_EQ(app.session->view.draw.pens[1].width, 10.0f);

    // Changed during the run, saved as they are at its end.
    app.session->view.darkMode = false;
    app.session->view.draw.pens.pop_back();
    const Json saved = Json::parse(app.prefs().to_file_text());
    EXPECT_EQ(saved["darkPage"], false);
    ASSERT_EQ(saved["inkPens"].size(), 1u);
    EXPECT_EQ(saved["inkPens"][0]["color"], "FF0000");
    EXPECT_EQ(saved["theme"], "dark");
    EXPECT_FALSE(saved.contains("dark"));
    EXPECT_EQ(saved["author"], "Kept Author");

    // The snapshot reads back to the same pens and page.
    ZuvaApp again(std::make_unique<engine::Session>(doc::Document::from_text("next")), Services{}, nullptr);
    again.apply_prefs(*UiState::from_json(saved.dump()));
    EXPECT_FALSE(again.session->view.darkMode);
    EXPECT_EQ(again.session->view.draw.pens, app.session->view.draw.pens);
}

TEST(SettingsApplied, AnAuthorOfOnlyWhiteSpaceKeepsTheSessionsAuthor) {
    // Spaces of every kind count as blank, not only the ASCII ones.
    for (const char* blank : {"   ", "\t\v\f", "\u00A0", "\u3000 \u2003"}) {
        ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
        app.session->author = "Kept Author";
        app.apply_prefs(*UiState::from_json(Json{{"author", blank}}.dump()));
        EXPECT_EQ(app.session->author, "Kept Author") << blank;
    }
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    app.apply_prefs(*UiState::from_json(Json{{"author", " Ann \u3000"}}.dump()));
    EXPECT_EQ(app.session->author, " Ann \u3000") << "a real name is taken untrimmed";
}

// What the session owns after loading leaves the root's record: the record keeps the defaults
// there, and the older interface size counts only in the load that carries it.
TEST(SettingsApplied, WhatTheSessionTakesLeavesTheRecordAndAnOldSizeCountsOnce) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    app.apply_prefs(*UiState::from_json(Json{
        {"author", "Ann"},
        {"initials", "AB"},
        {"editing", {{"countNotes", false}}},
        {"keyboard", {{"Ctrl+Shift+K", "format.bold"}}},
        {"ribbon", {{"qat", Json::array({"file.save"})}}},
        {"interfaceSize", 125}}.dump()));
    EXPECT_EQ(app.session->author, "Ann");
    EXPECT_EQ(app.session->initials, "AB");
    EXPECT_FALSE(app.session->prefs.countNotes);
    EXPECT_EQ(app.session->ribbon.effective_qat(), std::vector<std::string>{"file.save"});
    ASSERT_TRUE(app.legacy_scale.has_value());
    const UiState defaults;
    EXPECT_EQ(app.ui.author, "");
    EXPECT_EQ(app.ui.initials, "");
    EXPECT_EQ(*app.ui.editing, *defaults.editing);
    EXPECT_EQ(*app.ui.keyboard, *defaults.keyboard);
    EXPECT_EQ(*app.ui.ribbon, *defaults.ribbon);
    // The live values still go into the saved settings.
    const Json saved = Json::parse(app.prefs().to_file_text());
    EXPECT_EQ(saved["author"], "Ann");
    EXPECT_EQ(saved["editing"]["countNotes"], false);

    app.apply_prefs(*UiState::from_json(Json{{"interfaceSize", 100.2}}.dump()));
    EXPECT_FALSE(app.legacy_scale.has_value()) << "a size within half a percent of 100 leaves none";
}

// The stored words join the user dictionary trimmed and in lower case; a word longer than 64
// characters, and every entry after the 10,000th, is left out. An older interface size counts
// only beside an automatic one.
TEST(SettingsApplied, StoredWordsAreTakenWithinTheirLimitsAndAnOldSizeOnlyBesideAnAutomaticOne) {
    const std::string longest(64, 'q'), too_long(65, 'w');
    Json words = Json::array({"  QwzTrimmed\t", longest, too_long, "\u00C9qwzAccent"});
    while (words.size() < 10000) words.push_back("");
    words.push_back("qwzbeyond");
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    app.apply_prefs(*UiState::from_json(Json{{"dictionary", words}}.dump()));
    const std::vector<std::string> now = proof::user_dictionary();
    auto has = [&](const std::string& w) { return std::find(now.begin(), now.end(), w) != now.end(); };
    EXPECT_TRUE(has("qwztrimmed"));
    EXPECT_TRUE(has(longest));
    EXPECT_TRUE(has("\u00E9qwzaccent")) << "lower-cased beyond ASCII";
    EXPECT_FALSE(has(too_long)) << "65 characters";
    EXPECT_FALSE(has("qwzbeyond")) << "the 10,001st entry";
    for (const std::string& w : {std::string("qwztrimmed"), longest, std::string("\u00E9qwzaccent")})
        proof::remove_zuva(w);

    ZuvaApp sized(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    sized.apply_prefs(*UiState::from_json(Json{{"interfaceSize", 125}, {"uiScale", 110}}.dump()));
    EXPECT_FALSE(sized.legacy_scale.has_value()) << "a fixed size stays";
    EXPECT_EQ(sized.ui.uiScale.percent, std::optional<std::uint16_t>(110));
}

}  // namespace settings_apply_tests
}  // namespace quirewell::interface
