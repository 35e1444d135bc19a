// The values the status bar shows: word counts, the editing story, zoom percentages and the
// message's lifetime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "interface/a11y/access.hpp"
#include "interface/app.hpp"
#include "interface/canvas/read_page_bar.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/language_names.hpp"
#include "interface/chrome/language_names_internal.hpp"
#include "interface/chrome/status_bar.hpp"
#include "interface/chrome/status_bar_internal.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/widgets/widgets.hpp"
#include "proof/dictionaries.hpp"
#include "testing/testdata.hpp"
#include "toolkit_context.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::chrome::detail {
// Whether Previous and Next can move.
bool can_go_back(const ReadScroll& scroll);
bool can_go_on(const ReadScroll& scroll);
// The page target after Previous (`forward` false) or Next from the target, else from the page
// at the offset; pages are `page_width` points apart at `scale` pixels per point plus 18 pixels.
// None when that distance is not a usable number.
std::optional<std::size_t> step_target(const ReadScroll& scroll, float page_width, float scale, bool forward);
// "3 / 5", the current page no higher than the count (and 1).
std::string page_counter(std::size_t current, std::size_t count);
}  // namespace quirewell::interface::chrome::detail
namespace quirewell::interface::chrome {
using detail::can_go_back;
using detail::can_go_on;
using detail::page_counter;
using detail::step_target;
}  // namespace quirewell::interface::chrome

namespace quirewell::interface {
namespace {

doc::Pos at(uint64_t off, doc::StoryRef story = doc::StoryRef::Body()) { return doc::Pos{story, {0}, off}; }

// An outlet that listens, so that the status bar notes its items' names and bounds.
struct Listening final : a11y::Outlet {
    bool listening() const override { return true; }
    void publish(std::shared_ptr<const a11y::Snapshot>) override {}
};

// The text quads of one frame's status bar in a window `width` points wide: every vertex that
// samples the font atlas elsewhere than its white texel.
std::vector<ImDrawVert> status_bar_glyphs(ZuvaApp& app, float width) {
    std::vector<ImDrawVert> glyphs;
    frame_with(false, [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width, 600));
        ImGui::Begin("window", nullptr, ImGuiWindowFlags_NoDecoration);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int from = dl->VtxBuffer.Size;
        chrome::status_bar(app, theme::Tokens::get(), width, 600);
        const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
        for (int v = from; v < dl->VtxBuffer.Size; ++v)
            if (dl->VtxBuffer[v].uv.x != white.x || dl->VtxBuffer[v].uv.y != white.y)
                glyphs.push_back(dl->VtxBuffer[v]);
        ImGui::End();
    });
    return glyphs;
}

TEST(StatusBar, WordCountsOfTheDocumentAndOfTheSelection) {
    i18n::CURRENT = i18n::english();
    engine::Session s(doc::Document::from_text("one two three"));
    s.prefs.countNotes = false;
    chrome::WordCountCache cache;
    EXPECT_EQ(chrome::detail::words_text(s, cache), "3 words");
    s.selection = engine::Selection{at(4), at(13)};
    EXPECT_EQ(chrome::detail::words_text(s, cache), "2 of 3 words");
    // The total is counted again only when the edit counter (or the include choice) moves.
    s.doc = doc::Document::from_text("a b c d e");
    s.selection = engine::Selection::caret(at(0));
    EXPECT_EQ(chrome::detail::words_text(s, cache), "3 words");
    ++s.edit_generation;
    // The frame that shows the edit shows its total.
    EXPECT_EQ(chrome::detail::words_text(s, cache), "5 words");
    s.prefs.countNotes = true;
    s.doc = doc::Document::from_text("a b");
    EXPECT_EQ(chrome::detail::words_text(s, cache), "2 words") << "the include choice is part of the key";
    s.prefs.countNotes = false;
    // Counts over 999 have no separators.
    std::string many;
    for (int i = 0; i < 1200; ++i) many += "w ";
    s.doc = doc::Document::from_text(many);
    ++s.edit_generation;
    EXPECT_EQ(chrome::detail::words_text(s, cache), "1200 words");
    // One word is one word, in the document as in the selection's total; the catalogue of a
    // language that keeps the message as one text gives that text for every count.
    s.doc = doc::Document::from_text("alone");
    ++s.edit_generation;
    s.selection = engine::Selection::caret(at(0));
    EXPECT_EQ(chrome::detail::words_text(s, cache), "1 word");
    s.selection = engine::Selection{at(0), at(5)};
    EXPECT_EQ(chrome::detail::words_text(s, cache), "1 of 1 word");
    i18n::CURRENT = *i18n::Lang::from_code("de");
    s.selection = engine::Selection::caret(at(0));
    EXPECT_EQ(chrome::detail::words_text(s, cache), i18n::fmt(i18n::t("{words} words"), {{"words", "1"}}));
    EXPECT_NE(chrome::detail::words_text(s, cache), "{words} words");
    i18n::CURRENT = i18n::english();
}

// A document whose whole text a command replaces (or which a file replaces) shows its new total in
// the frame that shows the new text, not the old total for a while.
TEST(StatusBar, ANewTextShowsItsTotalAtOnce) {
    i18n::CURRENT = i18n::english();
    engine::Session s(doc::Document::from_text(""));
    s.prefs.countNotes = false;
    chrome::WordCountCache cache;
    EXPECT_EQ(chrome::detail::words_text(s, cache), "0 words");
    ASSERT_TRUE(s.run("document.setText", nlohmann::json{{"text", "one two three\nfour"}}));
    EXPECT_EQ(chrome::detail::words_text(s, cache), "4 words");
    const std::string path = std::string(testing::testdata_dir()) + "/docx/bug65649.docx";
    ASSERT_TRUE(s.run("file.open", nlohmann::json{{"path", path}}));
    EXPECT_EQ(chrome::detail::words_text(s, cache),
              std::to_string(s.doc.story_zuva_count(doc::StoryRef::Body())) + " words");
    ASSERT_TRUE(s.run("document.setText", nlohmann::json{{"text", "five six"}}));
    EXPECT_EQ(chrome::detail::words_text(s, cache), "2 words");
}

// The status bar shows the total that opening the file counted, which the word count reports,
// with the notes and text boxes or without them: bug65649 has footnotes, which the include choice
// adds. Opening's reply and the file's information give the body's words either way.
TEST(StatusBar, TheWordTotalIsTheOneOpeningTheFileCounted) {
    i18n::CURRENT = i18n::english();
    const std::string path = std::string(testing::testdata_dir()) + "/docx/bug65649.docx";
    std::optional<uint64_t> counts[2];
    for (const bool include : {true, false}) {
        SCOPED_TRACE(include ? "with the notes" : "the body alone");
        engine::Session s(doc::Document::from_text(""));
        s.prefs.countNotes = include;
        auto opened = s.run("file.open", nlohmann::json{{"path", path}});
        ASSERT_TRUE(opened) << opened.error().message();
        EXPECT_EQ((*opened)["words"], s.doc.story_zuva_count(doc::StoryRef::Body())) << "the reply counts the body";
        ASSERT_TRUE(s.word_total);
        const uint64_t words = s.word_total->words;
        chrome::WordCountCache cache;
        EXPECT_EQ(chrome::detail::words_text(s, cache), std::to_string(words) + " words");
        auto info = s.run("file.info", nlohmann::json::object());
        ASSERT_TRUE(info);
        EXPECT_EQ((*info)["words"], s.doc.story_zuva_count(doc::StoryRef::Body()));
        auto count = s.run("review.zuvaCount", nlohmann::json::object());
        ASSERT_TRUE(count);
        EXPECT_EQ((*count)["words"], words);
        counts[include ? 0 : 1] = words;
        if (!include) {
            EXPECT_EQ((*info)["words"], words);
        }
    }
    EXPECT_GT(*counts[0], *counts[1]);
}

// The total that opening the file counted is the one shown, without counting the document a
// second time; the frame after an edit counts it once, on the interface thread.
TEST(StatusBar, TheTotalOpeningCountedIsShownWithoutCountingAgain) {
    i18n::CURRENT = i18n::english();
    const std::string path = std::string(testing::testdata_dir()) + "/docx/bug65649.docx";
    engine::Session s(doc::Document::from_text(""));
    s.prefs.countNotes = true;
    auto opened = s.run("file.open", nlohmann::json{{"path", path}});
    ASSERT_TRUE(opened) << opened.error().message();
    ASSERT_TRUE(s.word_total);
    int counts = 0;
    chrome::WordCountCache cache([&](const doc::Document& d, bool notes) -> uint64_t {
        ++counts;
        return (notes ? d.zuva_count_including_notes() : d.story_zuva_count(doc::StoryRef::Body()));
    });
    const uint64_t words = s.word_total->words;
    EXPECT_EQ(chrome::detail::words_text(s, cache), std::to_string(words) + " words");
    EXPECT_EQ(chrome::detail::words_text(s, cache), std::to_string(words) + " words");
    EXPECT_EQ(counts, 0);
    ASSERT_TRUE(s.run("text.insert", nlohmann::json{{"text", "extra words "}}));
    EXPECT_EQ(chrome::detail::words_text(s, cache), std::to_string(words + 2) + " words");
    EXPECT_EQ(chrome::detail::words_text(s, cache), std::to_string(words + 2) + " words");
    EXPECT_EQ(counts, 1);
}

// What the status bar shows after typing, new paragraphs and undoing them, in a file with
// footnotes, is what a fresh count of the document gives, with the notes and without.
TEST(StatusBar, TheTotalAfterEditsAndUndoIsAFreshCount) {
    i18n::CURRENT = i18n::english();
    const std::string path = std::string(testing::testdata_dir()) + "/docx/bug65649.docx";
    for (const bool include : {true, false}) {
        SCOPED_TRACE(include ? "with the notes" : "the body alone");
        engine::Session s(doc::Document::from_text(""));
        s.prefs.countNotes = include;
        ASSERT_TRUE(s.run("file.open", nlohmann::json{{"path", path}}));
        chrome::WordCountCache cache;
        (void)chrome::detail::words_text(s, cache);
        const std::vector<std::pair<std::string, nlohmann::json>> steps = {
            {"text.insert", {{"text", "three new words "}}}, {"text.newParagraph", nlohmann::json::object()},
            {"text.insert", {{"text", "and two"}}},          {"text.backspace", nlohmann::json::object()},
            {"edit.undo", nlohmann::json::object()},         {"edit.undo", nlohmann::json::object()},
            {"edit.undo", nlohmann::json::object()},
        };
        for (const auto& [command, params] : steps) {
            SCOPED_TRACE(command);
            ASSERT_TRUE(s.run(command, params));
            EXPECT_EQ(chrome::detail::words_text(s, cache),
                      std::to_string((include ? s.doc.zuva_count_including_notes()
                                              : s.doc.story_zuva_count(doc::StoryRef::Body()))) +
                          " words");
        }
    }
}

TEST(StatusBar, HeaderAndFooterStoriesButNotNotesCommentsOrTextBoxes) {
    engine::Session s(doc::Document::from_text("body"));
    EXPECT_FALSE(chrome::detail::editing_header_footer(s));
    using K = doc::PartKind;
    for (const auto& [kind, shown] :
         {std::pair{K::header, true}, std::pair{K::footer, true}, std::pair{K::footnote, false},
          std::pair{K::endnote, false}, std::pair{K::comment, false}, std::pair{K::textBox, false}}) {
        const uint32_t id = s.doc.add_part(kind, {doc::para_block(doc::para::Paragraph::with_text("text", {}))});
        s.selection = engine::Selection::caret(at(1, doc::StoryRef::Part(id)));
        EXPECT_EQ(chrome::detail::editing_header_footer(s), shown) << static_cast<int>(kind);
    }
    s.selection = engine::Selection::caret(at(0, doc::StoryRef::Part(999)));
    EXPECT_TRUE(chrome::detail::editing_header_footer(s));
}

TEST(StatusBar, ZoomPercentagesAndReadModeSteps) {
    struct Case {
        float zoom;
        int pct;
    };
    for (const Case& c : {Case{1.0f, 100}, Case{1.125f, 113}, Case{0.625f, 63}, Case{5.0f, 500}, Case{0.1f, 10}})
        EXPECT_EQ(chrome::detail::zoom_percent(c.zoom), c.pct) << c.zoom;
    EXPECT_EQ(chrome::detail::read_zoom_in(145), 150);
    EXPECT_EQ(chrome::detail::read_zoom_in(150), 150);
    EXPECT_EQ(chrome::detail::read_zoom_out(80), 75);
    EXPECT_EQ(chrome::detail::read_zoom_out(75), 75);
}

TEST(StatusBar, MessageShowsForSixSeconds) {
    EXPECT_TRUE(chrome::message_shows(1000 + 5999, 1000));
    EXPECT_FALSE(chrome::message_shows(1000 + 6000, 1000));
}

TEST(StatusBar, LanguageNames) {
    struct Case {
        const char* tag;  // nullptr: none
        const char* name;
    };
    const Case cases[] = {
        {nullptr, "English (United States)"},
        {"hr-HR", "Croatian"},
        {"DE-de", "German (Germany)"},
        {"es-AR", "Spanish (Argentina)"},
        {"es-419", "Spanish (419)"},
        {"de_AT", "German (Austria)"},
        {"sr-Latn-ME", "Serbian (Montenegro)"},
        {"zh-Hant-HK", "Chinese (Hong Kong SAR)"},
        {"xx-US", "xx-US"},
        {"en", "English (United States)"},
        {"en-Latn", "en-Latn"},
        {"ru", "Russian"},
        {"pt", "Portuguese (Brazil)"},
        {"bg", "bg"},
        {"eng", "eng"},
        {"pol", "Polish"},
        {"hr", "Croatian"},
        {"en-ZZ", "English (ZZ)"},
        {"sr-Latn", "sr-Latn"},
        {"zh-Hant-TW", "Chinese (Taiwan)"},
        {"de_CH", "German (Switzerland)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ribbon::language_name(c.tag ? std::optional<std::string_view>(c.tag) : std::nullopt), c.name)
            << (c.tag ? c.tag : "none");
}

TEST(StatusBar, ProofingLanguageMenuTicksAndEntries) {
    using A = ribbon::MenuEntry::Action;
    struct Case {
        const char* state;  // format.state's answer; nullptr when it failed
        bool collapsed;
        std::optional<std::string> caret;
        const char* extra;                // the ticked row above the common ones, or nullptr
        std::vector<std::string> ticked;  // common rows ticked
    };
    const Case cases[] = {
        {R"({"lang": "de-AT"})", false, std::nullopt, "German (Austria)", {}},
        {R"({"lang": null})", true, std::string("EN-us"), nullptr, {"English (United States)"}},
        {R"({"lang": "pt"})", true, std::nullopt, nullptr, {"Portuguese (Brazil)"}},
        {R"({"lang": "ru"})", true, std::nullopt, nullptr, {"Russian"}},
        {R"({"lang": "en"})", true, std::nullopt, nullptr, {"English (United States)"}},
        {R"({"lang": "HR-hr"})", false, std::nullopt, nullptr, {"Croatian"}},
        {R"({"lang": null})", false, std::string("pl-PL"), nullptr, {}},                  // a range of mixed languages
        {R"({"lang": null})", true, std::nullopt, nullptr, {"English (United States)"}},  // nothing sets one
        {R"({"lang": 7})", true, std::nullopt, nullptr, {}},
        {R"({})", true, std::nullopt, nullptr, {}},
        {nullptr, true, std::string("pl-PL"), nullptr, {}},
        {R"({"lang": "xx-YY"})", true, std::nullopt, "xx-YY", {}},
    };
    for (const Case& c : cases) {
        const nlohmann::json state = c.state ? nlohmann::json::parse(c.state) : nlohmann::json();
        const auto menu = ribbon::menu_state(c.state ? &state : nullptr, c.collapsed, c.caret);
        const auto entries = ribbon::menu_entries(menu);
        const std::size_t first = c.extra ? 1 : 0;
        ASSERT_EQ(entries.size(), first + 11) << (c.state ? c.state : "failed");
        if (c.extra) {
            EXPECT_EQ(entries[0].label, c.extra);
            EXPECT_TRUE(entries[0].ticked);
            EXPECT_EQ(entries[0].language, menu.current);
        }
        std::vector<std::string> ticked;
        for (std::size_t i = first; i < first + 8; ++i)
            if (entries[i].ticked) ticked.push_back(entries[i].label);
        EXPECT_EQ(ticked, c.ticked) << (c.state ? c.state : "failed");
        EXPECT_EQ(entries[first].language, "en-US");
        EXPECT_EQ(entries[first + 7].language, "ru-RU");
    }
    // The switch and the two dialogs close the menu, each after a separator where the Part puts one.
    const auto entries = ribbon::menu_entries(ribbon::menu_state(nullptr, true, std::nullopt));
    ASSERT_EQ(entries.size(), 11u);
    EXPECT_EQ(entries[8].label, "Do Not Check Spelling or Grammar");
    EXPECT_EQ(entries[8].action, A::switch_no_proof);
    EXPECT_TRUE(entries[8].separator_before);
    EXPECT_FALSE(entries[8].ticked);
    EXPECT_EQ(entries[9].action, A::choose_language);
    EXPECT_TRUE(entries[9].separator_before);
    EXPECT_EQ(entries[10].action, A::preferences);
    const nlohmann::json off = nlohmann::json::parse(R"({"lang": "en-GB", "noProof": true})");
    const auto checked = ribbon::menu_entries(ribbon::menu_state(&off, false, std::nullopt));
    EXPECT_TRUE(checked[8].ticked);
    EXPECT_TRUE(checked[1].ticked);
    EXPECT_FALSE(checked[0].ticked) << "en-GB does not tick en-US";
}

// The eight ticks by themselves: the tag ignoring ASCII case, a bare primary subtag only for the
// six rows that take one, the display name exactly; every row tested, none twice.
TEST(StatusBar, CommonLanguageTicks) {
    using Ticks = std::array<bool, 8>;
    const struct {
        std::string_view tag;
        std::optional<std::string> name;
        Ticks want;
    } cases[] = {
        {"", std::nullopt, Ticks{}},
        {"EN-gb", std::nullopt, Ticks{false, true}},
        {"en", std::nullopt, Ticks{true}},
        {"ru", std::nullopt, Ticks{}},
        {"ru", std::string("Russian"), Ticks{false, false, false, false, false, false, false, true}},
        {"pt", std::nullopt, Ticks{false, false, false, true}},
        {"xx-YY", std::string("Croatian"), Ticks{false, false, false, false, false, true}},
        {"xx-YY", std::string("croatian"), Ticks{}},
        {"en-US", std::string("Polish"), Ticks{true, false, true}},
    };
    for (const auto& c : cases) {
        // The display name is asked for once, before the rows are tested, and never for no tag.
        int asked = 0;
        const auto name_of = [&](std::string_view tag) {
            ++asked;
            EXPECT_EQ(tag, c.tag);
            return c.name.value_or(std::string(tag));
        };
        EXPECT_EQ(ribbon::language_checks(c.tag, name_of), c.want) << c.tag;
        EXPECT_EQ(asked, c.tag.empty() ? 0 : 1) << c.tag;
    }
}

TEST(StatusBar, CaretLanguageAndItsMissingDictionary) {
    i18n::CURRENT = i18n::english();
    engine::Session s(doc::Document::from_text("tekst"));
    doc::props::CharProps polish;
    polish.lang = "pl-PL";
    s.typing_props = polish;
    EXPECT_EQ(ribbon::caret_lang_tag(s), std::optional<std::string>("pl-PL"));
    EXPECT_EQ(ribbon::caret_language(s), "Polish");
    ::setenv("QUIREWELL_DICTIONARIES", "/nonexistent", 1);
    if (!proof::hunspell::find(proof::dictionary_tags(proof::ProofLang::Polish))) {
        EXPECT_EQ(proof::missing_dictionary("pl-PL"), std::optional<std::string>("pl_PL"));
    }
    EXPECT_EQ(proof::missing_dictionary("ru-RU"), std::nullopt);
    EXPECT_EQ(proof::missing_dictionary(std::nullopt), std::nullopt);
    ::unsetenv("QUIREWELL_DICTIONARIES");
}

TEST(ReadPageBar, StepsFromTheTargetThenFromTheOffset) {
    // Pages 400 points wide at 1 pixel a point: 418 pixels from one page's start to the next.
    chrome::ReadScroll scroll{0, 418 * 4, 5, std::nullopt};
    EXPECT_FALSE(chrome::can_go_back(scroll));
    EXPECT_TRUE(chrome::can_go_on(scroll));
    EXPECT_EQ(chrome::step_target(scroll, 400, 1, false), std::optional<std::size_t>(0));
    scroll.offset = 418 * 2;
    scroll.target = chrome::step_target(scroll, 400, 1, true);
    EXPECT_EQ(scroll.target, std::optional<std::size_t>(3));
    // A second click before the canvas has scrolled steps on from the target.
    scroll.target = chrome::step_target(scroll, 400, 1, true);
    EXPECT_EQ(scroll.target, std::optional<std::size_t>(4));
    EXPECT_EQ(chrome::step_target(scroll, 400, 1, true), std::optional<std::size_t>(4));  // the last page
    scroll = {418 * 4, 418 * 4, 5, std::nullopt};
    EXPECT_FALSE(chrome::can_go_on(scroll));
    EXPECT_EQ(chrome::step_target(scroll, 400, 1, true), std::optional<std::size_t>(4));
    // A distance that is not a usable number changes nothing.
    EXPECT_EQ(chrome::step_target(scroll, NAN, 1, true), std::nullopt);
    EXPECT_EQ(chrome::step_target(scroll, -18, 1, true), std::nullopt);
    EXPECT_EQ(chrome::page_counter(7, 5), "5 / 5");
    EXPECT_EQ(chrome::page_counter(1, 0), "1 / 0");
    EXPECT_EQ(chrome::page_counter(2, 5), "2 / 5");
}

// Spaced text: the spacing goes between each two characters, none for an empty text or a single
// character, and each glyph is drawn that much further right than the one before.
TEST(SpacedText, WidthsAndGlyphPlaces) {
    ToolkitContext toolkit;
    frame_with(false, [] {
        ImGui::Begin("spaced");
        const float a = widgets::spaced_text_width("a", 0), b = widgets::spaced_text_width("b", 0);
        EXPECT_EQ(widgets::spaced_text_width("", 3), 0);
        EXPECT_FLOAT_EQ(widgets::spaced_text_width("a", 3), a);
        EXPECT_FLOAT_EQ(widgets::spaced_text_width("ab", 0), a + b);
        EXPECT_FLOAT_EQ(widgets::spaced_text_width("aba", 0.5f), 2 * a + b + 1);
        EXPECT_NEAR(widgets::spaced_text_width("Page 1 of 2", 0), ImGui::CalcTextSize("Page 1 of 2").x, 1);
        // The left edges of the glyph quads, with no spacing and with 5 points of it.
        auto lefts = [](float spacing) {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            const int from = dl->VtxBuffer.Size;
            widgets::spaced_text(dl, ImVec2(100, 100), IM_COL32_WHITE, "abc", spacing);
            std::vector<float> x;
            for (int v = from; v < dl->VtxBuffer.Size; v += 4) x.push_back(dl->VtxBuffer[v].pos.x);
            return x;
        };
        const std::vector<float> tight = lefts(0), spaced = lefts(5);
        ASSERT_EQ(tight.size(), 3u);
        ASSERT_EQ(spaced.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(spaced[i] - tight[i], 5.0f * i, 1) << i;
        ImGui::End();
    });
}

// Each text item of the status bar is as wide as its text with 0.198 points between the letters,
// plus one point, and 16.5 points tall; screen readers get the same rectangles.
TEST(StatusBar, ItemsAreTheirSpacedTextsWide) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("three short words")), Services{}, nullptr);
    app.session->doc.settings.trackChanges = true;
    app.a11y = std::make_shared<a11y::State>();
    app.a11y->outlet = std::make_shared<Listening>();
    std::vector<std::pair<std::string, a11y::Bounds>> items;
    std::vector<ImDrawVert> glyphs;  // the text quads the status bar drew in the last frame
    for (int i = 0; i < 2; ++i) {
        glyphs = status_bar_glyphs(app, 800);
        items.clear();
        for (const auto& [id, node] : a11y::noted())
            if (node.role == a11y::Role::button && node.label && node.bounds)
                items.emplace_back(*node.label, *node.bounds);
        a11y::end_frame(app);
    }
    std::size_t checked = 0;
    frame_with(false, [&] {
        fonts::push(fonts::Family::proportional, 11.0f);
        for (const auto& [text, b] : items) {
            if (text != "Track Changes: On" && text != "3 words" && !text.ends_with('%')) continue;
            ++checked;
            EXPECT_NEAR(b.x1 - b.x0, widgets::spaced_text_width(text, 0.198f) + 1, 0.01) << text;
            EXPECT_NEAR(b.y1 - b.y0, 16.5, 0.01) << text;
            // The text stands at the item's top-left corner: its highest glyph top is the item's
            // top plus that glyph's own offset in the font.
            const float scale = ImGui::GetFontSize() / ImGui::GetFont()->FontSize;
            float glyph_top = 1e9f;
            for (char c : text)
                if (const ImFontGlyph* g = ImGui::GetFont()->FindGlyph(static_cast<ImWchar>(c)); g && g->Visible)
                    glyph_top = std::min(glyph_top, g->Y0 * scale);
            float drawn_top = 1e9f;
            for (const ImDrawVert& v : glyphs)
                if (v.pos.x >= b.x0 - 0.5f && v.pos.x <= b.x1 + 0.5f && v.pos.y >= b.y0 - 8 && v.pos.y <= b.y1 + 8)
                    drawn_top = std::min(drawn_top, v.pos.y);
            EXPECT_NEAR(drawn_top, std::floor(b.y0) + glyph_top, 0.01) << text;
        }
        fonts::pop();
    });
    EXPECT_EQ(checked, 3u);
}

// Pointing at an item shows its hover text: the window's own words, the chord as the window
// writes it everywhere.
TEST(StatusBar, ItemsShowTheirHoverTexts) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("three short words")), Services{}, nullptr);
    app.session->prefs.overtype = true;
    app.a11y = std::make_shared<a11y::State>();
    app.a11y->outlet = std::make_shared<Listening>();
    auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 600));
        ImGui::Begin("window", nullptr, ImGuiWindowFlags_NoDecoration);
        chrome::status_bar(app, theme::Tokens::get(), 800, 600);
        ImGui::End();
    };
    std::vector<std::pair<std::string, a11y::Bounds>> items;
    for (int i = 0; i < 2; ++i) {
        frame_with(false, draw);
        items.clear();
        for (const auto& [id, node] : a11y::noted())
            if (node.role == a11y::Role::button && node.label && node.bounds)
                items.emplace_back(*node.label, *node.bounds);
        a11y::end_frame(app);
    }
    const std::pair<const char*, const char*> cases[] = {
        {"Page 1 of ", "Go To (\u2318\u2325G)"},
        {"Overtype", "Click to switch back to inserting"},
        {"English (United States)", "Language"},
    };
    for (const auto& [item, hover] : cases) {
        const auto it =
            std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.first.starts_with(item); });
        ASSERT_NE(it, items.end()) << item;
        const a11y::Bounds& b = it->second;
        ImGui::GetIO().MousePos = ImVec2((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
        for (int i = 0; i < 3; ++i) {
            frame_with(false, draw);
            a11y::end_frame(app);
        }
        const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        ASSERT_TRUE(tip && tip->Active) << item;
        float expected = 0;
        frame_with(false, [&] {
            fonts::push(fonts::Family::proportional, 11.0f);
            expected = ImGui::CalcTextSize(hover).x;
            fonts::pop();
        });
        EXPECT_NEAR(tip->ContentSize.x, expected, 0.5) << item;
    }
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
}

// Zoom In and Zoom Out are the small icon buttons, 18 points square.
TEST(StatusBar, TheZoomButtonsAreSmallIconButtons) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr);
    app.a11y = std::make_shared<a11y::State>();
    app.a11y->outlet = std::make_shared<Listening>();
    std::vector<std::pair<std::string, a11y::Bounds>> buttons;
    for (int i = 0; i < 2; ++i) {
        frame_with(false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(800, 600));
            ImGui::Begin("window", nullptr, ImGuiWindowFlags_NoDecoration);
            chrome::status_bar(app, theme::Tokens::get(), 800, 600);
            ImGui::End();
        });
        buttons.clear();
        for (const auto& [id, node] : a11y::noted())
            if (node.role == a11y::Role::button && node.label && node.bounds &&
                (*node.label == "Zoom In" || *node.label == "Zoom Out"))
                buttons.emplace_back(*node.label, *node.bounds);
        a11y::end_frame(app);
    }
    ASSERT_EQ(buttons.size(), 2u);
    for (const auto& [name, b] : buttons) {
        EXPECT_NEAR(b.x1 - b.x0, 18, 0.01) << name;
        EXPECT_NEAR(b.y1 - b.y0, 18, 0.01) << name;
    }
}

// A message too long for the status line is cut in its middle: its start and its end, where a
// failed save gives its reason, both show, and the whole stays within the room.
TEST(StatusBar, ALongMessageKeepsItsStartAndItsEnd) {
    ToolkitContext toolkit;
    ImGui::NewFrame();
    const std::string reason = ": File name too long (os error 36)";
    const std::string message =
        "Couldn't save Document1, so it is still open and nothing was lost: cannot resolve /tmp/" +
        std::string(300, 'y') + "\u00e9.docx" + reason;
    EXPECT_EQ(chrome::detail::fit_message("Saved", 500), "Saved");
    // The reason shows whole once two fifths of the room hold it; in less room the end is cut.
    const float reason_width = ImGui::CalcTextSize(reason.c_str()).x;
    for (float width : {200.0f, 2.6f * reason_width, 900.0f}) {
        const std::string shown = chrome::detail::fit_message(message, width);
        EXPECT_LE(ImGui::CalcTextSize(shown.c_str()).x, width + 0.5f) << width;
        EXPECT_EQ(shown.ends_with(reason), width >= 2.5f * reason_width) << width << ": " << shown;
        const std::size_t cut = shown.find("\u2026");
        ASSERT_NE(cut, std::string::npos) << shown;
        EXPECT_TRUE(message.starts_with(shown.substr(0, cut))) << shown;
        EXPECT_TRUE(message.ends_with(shown.substr(cut + 3))) << shown;
        EXPECT_TRUE(shown.starts_with("Couldn't")) << shown;
        EXPECT_TRUE(base::utf8::valid(shown)) << shown;
    }
    ImGui::EndFrame();
}

// The Focus button's label is status-bar text: 11 points with the items' tracking between its
// letters, 22 points in from the button's left edge.
TEST(StatusBar, TheFocusLabelIsSpacedAsTheItemsAre) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr);
    app.a11y = std::make_shared<a11y::State>();
    app.a11y->outlet = std::make_shared<Listening>();
    std::optional<a11y::Bounds> box;
    std::vector<ImDrawVert> glyphs;
    for (int i = 0; i < 2; ++i) {
        glyphs = status_bar_glyphs(app, 800);
        box.reset();
        for (const auto& [id, node] : a11y::noted())
            if (node.role == a11y::Role::button && node.label == "Focus" && node.bounds) box = *node.bounds;
        a11y::end_frame(app);
    }
    ASSERT_TRUE(box);
    float left = 1e9f, right = -1e9f;
    for (const ImDrawVert& v : glyphs)
        if (v.pos.x >= box->x0 + 20 && v.pos.x <= box->x1 && v.pos.y >= box->y0 && v.pos.y <= box->y1) {
            left = std::min(left, v.pos.x);
            right = std::max(right, v.pos.x);
        }
    // The same label drawn as an item's text at the origin.
    auto span = [&] {
        float a = 1e9f, b = -1e9f;
        frame_with(false, [&] {
            ImGui::Begin("measure");
            fonts::push(fonts::Family::proportional, 11.0f);
            ImDrawList* dl = ImGui::GetWindowDrawList();
            const int from = dl->VtxBuffer.Size;
            widgets::spaced_text(dl, ImVec2(0, 0), IM_COL32_WHITE, "Focus", 0.198f);
            for (int v = from; v < dl->VtxBuffer.Size; ++v) {
                a = std::min(a, dl->VtxBuffer[v].pos.x);
                b = std::max(b, dl->VtxBuffer[v].pos.x);
            }
            fonts::pop();
            ImGui::End();
        });
        return b - a;
    };
    EXPECT_NEAR(right - left, span(), 0.01f) << "four gaps of 0.198 points between the letters";
    EXPECT_GE(left, box->x0 + 21);  // the text starts on a whole point
    EXPECT_LT(left, box->x0 + 24);
}

// The status message is status-bar text too: the items' letter spacing, at the top of an item's
// height; a long one is shortened to the room its spaced letters take.
TEST(StatusBar, TheStatusMessageIsSpacedAsTheItemsAre) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr);
    app.a11y = std::make_shared<a11y::State>();  // the controls' bounds are read from what it notes
    app.a11y->outlet = std::make_shared<Listening>();
    auto drawn = [&](const std::string& message, float width) {
        app.status(message);
        // The message is the text drawn in the strong accent colour.
        std::vector<ImDrawVert> glyphs = status_bar_glyphs(app, width);
        const ImU32 strong = theme::Tokens::get().accent_strong.packed();
        std::erase_if(glyphs, [&](const ImDrawVert& v) { return v.col != strong; });
        return glyphs;
    };
    auto span = [](const std::vector<ImDrawVert>& glyphs) {
        float a = 1e9f, b = -1e9f;
        for (const ImDrawVert& v : glyphs) {
            a = std::min(a, v.pos.x);
            b = std::max(b, v.pos.x);
        }
        return std::pair{a, b};
    };
    const std::string message = "Saved Report.docx";
    const auto [left, right] = span(drawn(message, 1200));
    float top = 1e9f;
    for (const ImDrawVert& v : drawn(message, 1200)) top = std::min(top, v.pos.y);
    float spaced = 0, glyph_top = 0, item_top = 0;
    frame_with(false, [&] {
        ImGui::Begin("measure");
        fonts::push(fonts::Family::proportional, 11.0f);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int from = dl->VtxBuffer.Size;
        widgets::spaced_text(dl, ImVec2(0, 0), IM_COL32_WHITE, message, 0.198f);
        float a = 1e9f, z = -1e9f;
        for (int v = from; v < dl->VtxBuffer.Size; ++v) {
            a = std::min(a, dl->VtxBuffer[v].pos.x);
            z = std::max(z, dl->VtxBuffer[v].pos.x);
        }
        spaced = z - a;
        ImFont* font = ImGui::GetFont();
        const float scale = ImGui::GetFontSize() / font->FontSize;
        glyph_top = 1e9f;
        for (char c : message)
            if (const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(c)); g && g->Visible)
                glyph_top = std::min(glyph_top, g->Y0 * scale);
        item_top = std::floor(600 - chrome::kStatusBarHeight + chrome::kStatusBarHeight * 0.5f - 16.5f * 0.5f);
        fonts::pop();
        ImGui::End();
    });
    EXPECT_NEAR(right - left, spaced, 0.01f) << "sixteen gaps of 0.198 points between the letters";
    EXPECT_NEAR(top, item_top + glyph_top, 0.01f) << "its top is an item's top";
    // In a narrow window the shortened message still ends before the zoom and view controls.
    const std::string long_message =
        "Couldn't save Document1, so it is still open and nothing was lost: " + std::string(200, 'y') +
        ": File name too long (os error 36)";
    const auto shown = drawn(long_message, 900);
    ASSERT_FALSE(shown.empty());
    const float end = span(shown).second;
    float controls = 1e9f;
    for (int i = 0; i < 2; ++i) {  // the second frame, once the first has been told to the outlet
        status_bar_glyphs(app, 900);
        for (const auto& [id, node] : a11y::noted())
            if (node.label == "Focus" && node.bounds) controls = node.bounds->x0;
        a11y::end_frame(app);
    }
    ASSERT_LT(controls, 1e9f);
    EXPECT_LT(end, controls);
    frame_with(false, [&] {
        fonts::push(fonts::Family::proportional, 11.0f);
        for (float width : {200.0f, 500.0f}) {
            const std::string fitted = chrome::detail::fit_message(long_message, width, 0.198f);
            EXPECT_LE(widgets::spaced_text_width(fitted, 0.198f), width) << width;
            EXPECT_GT(widgets::spaced_text_width(fitted, 0.198f), width - 12) << width << ": the room is used";
            const std::size_t cut = fitted.find("\u2026");
            ASSERT_NE(cut, std::string::npos) << fitted;
            EXPECT_TRUE(long_message.starts_with(fitted.substr(0, cut))) << fitted;
            EXPECT_TRUE(long_message.ends_with(fitted.substr(cut + 3))) << fitted;
        }
        fonts::pop();
    });
}
}  // namespace
}  // namespace quirewell::interface
