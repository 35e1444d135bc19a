// The proofing language command and the markup (Track Changes) options.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "engine/cmd/review/tracking.hpp"
#include "engine/session/layout_entry.hpp"
#include "engine/settings/prefs.hpp"

namespace quirewell::engine {
namespace review_options_tests {

using nlohmann::json;

// Each test loads a small document, sends commands by name and checks the reply, the document and
// the session's preferences. Successive commands in one test act on the same session, so later
// expectations build on earlier ones.
class ProofingLanguage : public testing::CommandTest {};

TEST_F(ProofingLanguage, AppliesTagsToTheSelection) {
    // The selection 0 to 7 covers "Bonjour" alone. Offset 9 lies in "tout", so a tag there would
    // mean the command had spilled past the selection.
    load("Bonjour tout\nsecond");
    select(0, 0, 0, 7);
    run("review.language", {{"lang", "pl_pl"}});
    EXPECT_EQ(para(0).runs.at(0).props->lang, "pl-PL");
    EXPECT_EQ(para(0).props_at(9).lang, std::nullopt);
    run("review.language");  // no arguments: en-US
    EXPECT_EQ(para(0).runs.at(0).props->lang, "en-US");
    run("review.language", {{"noProof", true}});
    EXPECT_EQ(para(0).runs.at(0).props->no_proof, true);
    EXPECT_EQ(para(0).runs.at(0).props->lang, "en-US");  // left alone

    // A refused tag must leave the whole document equal to this copy, not just the selected run.
    const doc::Document before = s.doc;
    EXPECT_EQ(fails("review.language", {{"lang", "not a tag"}}),
              "bad parameters: `lang` must be a language tag such as pl-PL or en-US, not \"not a tag\"");
    EXPECT_EQ(s.doc, before);
}

TEST_F(ProofingLanguage, DetectionPreferenceAndDocumentDefault) {
    load("Texte");
    select(0, 0, 0, 5);
    // `detect` on its own changes the preference and gives the text no language: the en-US
    // fallback belongs to a call with no arguments at all.
    EXPECT_EQ(run("review.language", {{"detect", false}}), json({{"detect", false}}));
    EXPECT_FALSE(s.prefs.detectLanguage);
    EXPECT_EQ(para(0).runs.at(0).props->lang, std::nullopt);
    run("review.language", {{"detect", true}, {"noProof", true}});
    EXPECT_TRUE(s.prefs.detectLanguage);
    EXPECT_EQ(para(0).runs.at(0).props->no_proof, true);

    // The preference is true at this point, so finding it false afterwards shows that this failure
    // does not roll back `detect`. The tracking options, by contrast, are refused whole.
    EXPECT_EQ(fails("review.language", {{"default", true}, {"detect", false}}),
              "bad parameters: `default` needs `lang`");
    EXPECT_FALSE(s.prefs.detectLanguage);  // applied before the failure
    // With `default`, the tag reaches three places: the document's default character properties,
    // the Normal style and the selected run.
    run("review.language", {{"lang", "fr-FR"}, {"default", true}});
    EXPECT_EQ(s.doc.styles.defaultChr.lang, "fr-FR");
    const auto normal = std::find_if(s.doc.styles.styles.begin(), s.doc.styles.styles.end(),
                                     [](const auto& st) { return st.id == "Normal"; });
    ASSERT_NE(normal, s.doc.styles.styles.end());
    EXPECT_EQ(normal->chr.lang, "fr-FR");
    EXPECT_EQ(para(0).runs.at(0).props->lang, "fr-FR");
}

class TrackingOptions : public testing::CommandTest {};

TEST_F(TrackingOptions, ReadsChangesAndRefusesWholly) {
    const json defaults = run("review.trackingOptions");
    EXPECT_EQ(defaults, engine::cmd::review::tracking_json({}));
    EXPECT_EQ(defaults["insertColor"], "byAuthor");
    EXPECT_EQ(defaults["changedLinesColor"], "auto");
    EXPECT_EQ(defaults["balloons"], "commentsAndFormatting");

    // One call mixes good and bad values. The colour loses its "#" and is put in upper case, and
    // the string given for a boolean is skipped without stopping the other two keys.
    json r = run("review.trackingOptions", {{"insertColor", "#a1b2c3"}, {"comments", "no"}, {"deleteMark", "caret"}});
    EXPECT_EQ(r["insertColor"], "A1B2C3");
    EXPECT_EQ(r["comments"], true);  // not a boolean: ignored
    EXPECT_EQ(r["deleteMark"], "caret");
    EXPECT_EQ(run("review.trackingOptions", {{"insertColor", "byAuthor"}})["insertColor"], "byAuthor");

    struct Case {
        json args;
        const char* error;
    };
    // Names must match exactly, so a capital or a leading space is refused. "auto" suits
    // `changedLinesColor` but not `deleteColor`. Two cases pair a valid key with a bad one to show
    // that the valid one isn't applied either.
    const Case cases[] = {
        {{{"comments", false}, {"balloons", "Inline"}}, "`balloons`: revisions|inline|commentsAndFormatting"},
        {{{"commentDisplay", "side"}}, "`commentDisplay`: margin|selected"},
        {{{"insertMark", "wavy"}}, "unknown `insertMark`"},
        {{{"insertMark", "DoubleUnderline"}}, "unknown `insertMark`"},
        {{{"insertMark", " doubleUnderline"}}, "unknown `insertMark`"},
        {{{"insertMark", ""}}, "unknown `insertMark`"},
        {{{"deleteMark", "#"}}, "unknown `deleteMark`"},
        {{{"deleteMark", "Hash"}}, "unknown `deleteMark`"},
        {{{"changedLines", "left"}, {"changedLinesColor", "12345"}}, "`changedLinesColor`: \"auto\" or RRGGBB"},
        {{{"insertColor", "red"}}, "`insertColor`: \"byAuthor\" or RRGGBB"},
        {{{"deleteColor", "auto"}}, "`deleteColor`: \"byAuthor\" or RRGGBB"},
    };
    // `comments` is true here, so the first case would show up as a difference if its false were
    // kept despite the bad `balloons`.
    const json before = run("review.trackingOptions");
    for (const Case& c : cases) {
        EXPECT_EQ(fails("review.trackingOptions", c.args), std::string("bad parameters: ") + c.error) << c.args.dump();
        EXPECT_EQ(run("review.trackingOptions"), before) << c.args.dump();
    }
}

TEST_F(TrackingOptions, OnlyAChangeDropsTheLayout) {
    // An empty entry is enough, since the test looks only at whether a cached layout is present.
    s.cached_layout = LayoutCacheEntry{};
    run("review.trackingOptions", {{"changedLines", "outside"}});  // the value it has
    EXPECT_TRUE(s.cached_layout.has_value());
    run("review.trackingOptions", {{"changedLines", "right"}});
    EXPECT_EQ(s.prefs.markup.changedLines, layout::display::ChangeBar::right);
    EXPECT_FALSE(s.cached_layout.has_value());
    EXPECT_FALSE(s.dirty);  // no undo step: the document is untouched
    EXPECT_TRUE(s.undo_stack.empty());
}

}  // namespace review_options_tests
}  // namespace quirewell::engine
