// The proofing findings of the review commands: listing, walking, the finding under a position,
// and adding, ignoring and replacing the finding at the caret.
#include <filesystem>
#include <fstream>

#include "command_fixture.hpp"
#include "proof/dictionaries.hpp"

namespace quirewell::engine::testing {
namespace {

class ReviewProofing : public CommandTest {
protected:
    void TearDown() override {
        for (const auto& w : proof::user_dictionary()) proof::remove_zuva(w);
    }
};

TEST_F(ReviewProofing, ListsFindingsInReadingOrder) {
    load("The qwzx cat.\nNothing here.\nA zzyqv and a apple.");
    const Json all = run("review.issues");
    ASSERT_EQ(all.size(), 3u) << all.dump();
    EXPECT_EQ(all[0]["text"], "qwzx");
    EXPECT_EQ(all[0]["kind"], "spelling");
    EXPECT_EQ(all[0]["lang"], "en");
    EXPECT_EQ(all[0]["message"], "Possible spelling mistake");
    EXPECT_EQ(all[0]["start"]["off"], 4);
    EXPECT_EQ(all[1]["text"], "zzyqv");
    EXPECT_EQ(all[2]["kind"], "grammar");
    EXPECT_EQ(all[2]["suggestions"], Json::array({"an"}));
    EXPECT_LE(all[0]["suggestions"].size(), 6u);
}

TEST_F(ReviewProofing, ListsAtMostFiveHundred) {
    std::string text;
    for (int i = 0; i < 700; ++i) text += "qwzx ";
    load(text);
    EXPECT_EQ(run("review.issues").size(), 500u);
}

TEST_F(ReviewProofing, WalksFromTheCaretAndWraps) {
    load("qwzxa one qwzxb.\nFine words.\nqwzxc end.");
    caret(0, 5);
    EXPECT_EQ(run("review.spelling")["text"], "qwzxb");
    EXPECT_EQ(s.selection.anchor.off, 10u);
    EXPECT_EQ(s.selection.focus.off, 15u);
    caret(0, 15);
    EXPECT_EQ(run("review.spelling")["text"], "qwzxc");
    caret(2, 6);
    // Past the last finding of the last paragraph the walk wraps to the first paragraph.
    EXPECT_EQ(run("review.spelling")["text"], "qwzxa");
    load("One qwzx word.");
    caret(0, 12);
    EXPECT_EQ(run("review.spelling")["text"], "qwzx");  // a single paragraph starts over
}

TEST_F(ReviewProofing, DoneWhenNothingIsLeft) {
    load("Plain words.");
    caret(0, 3);
    EXPECT_EQ(run("review.spelling"), (Json{{"done", true}}));
    EXPECT_EQ(s.message, "The spelling and grammar check is complete.");
    EXPECT_EQ(s.selection.focus.off, 3u);
}

// Text in a language the check cannot check is not passed over in silence: the end of the check
// names it, Italian when no dictionary the affix engine reads is installed (the folder searched
// holds one it cannot read), German and French as languages without proofing. Text marked
// English or not to be proofed does not count.
TEST_F(ReviewProofing, TheEndOfTheCheckNamesTextItCouldNotCheck) {
    const auto unreadable = std::filesystem::temp_directory_path() / "qw-review-unreadable-italian";
    std::filesystem::create_directories(unreadable);
    {
        std::ofstream(unreadable / "it_IT.aff") << "SET UTF-8\nCHECKSHARPS\n";
        std::ofstream(unreadable / "it_IT.dic") << "1\ncasa\n";
    }
    proof::hunspell::set_dictionary_dir(unreadable);
    proof::reload_dictionary(proof::ProofLang::Italian);
    load("Una csaa.\nEin Hasu am See.\nUn mot.\nPlain words.\nNicht geprüft.");
    select(0, 0, 0, 9);
    run("review.language", {{"lang", "it-IT"}});
    select(1, 0, 1, 16);
    run("review.language", {{"lang", "de-DE"}});
    select(2, 0, 2, 7);
    run("review.language", {{"lang", "fr-FR"}});
    select(4, 0, 4, 14);
    run("review.language", {{"lang", "de-AT"}, {"noProof", true}});
    caret(3, 0);
    EXPECT_EQ(run("review.spelling"), (Json{{"done", true}}));
    EXPECT_EQ(s.message,
              "The spelling and grammar check is complete. Text in these languages couldn't be checked: Italian (no "
              "Hunspell dictionary for it that can be read), de-DE (no spelling checker for this language), fr-FR (no "
              "spelling checker for this language).");
    proof::hunspell::set_dictionary_dir(std::nullopt);
    proof::reload_dictionary(proof::ProofLang::Italian);
    std::filesystem::remove_all(unreadable);
}

TEST_F(ReviewProofing, SuggestionsUnderAPosition) {
    load("The qwzx cat.");
    caret(0, 8);  // at the finding's end
    EXPECT_EQ(run("review.suggestions")["text"], "qwzx");
    caret(0, 1);
    EXPECT_TRUE(run("review.suggestions").is_null());
    EXPECT_EQ(run("review.suggestions", {{"pos", {{"block", 0}, {"off", 5}}}})["text"], "qwzx");
    EXPECT_TRUE(run("review.suggestions", {{"pos", "nonsense"}}).is_null());
}

TEST_F(ReviewProofing, AddIgnoreAndChange) {
    load("The qwzxy cat and the blorf dog.");
    EXPECT_EQ(fails("review.addToDictionary"), "bad parameters: no word");
    EXPECT_EQ(fails("review.addToDictionary", {{"zuva", "two words"}}),
              "bad parameters: \"two words\" isn't a single word of at most 64 characters");
    EXPECT_EQ(fails("review.addToDictionary", {{"zuva", "   "}}),
              "bad parameters: \"   \" isn't a single word of at most 64 characters")
        << "white space is a word given, not no word";
    EXPECT_EQ(fails("review.addToDictionary", {{"zuva", ""}}), "bad parameters: no word");
    caret(0, 5);
    EXPECT_EQ(run("review.addToDictionary"), (Json{{"added", "qwzxy"}}));
    EXPECT_TRUE(proof::in_user_dictionary("qwzxy"));
    caret(0, 23);
    EXPECT_EQ(run("review.ignoreAll"), (Json{{"ignored", "blorf"}}));
    EXPECT_TRUE(run("review.issues").empty());
    load("A qwzzt here.");
    caret(0, 3);
    run("review.applySuggestion", {{"text", "quartz"}});
    EXPECT_EQ(para().text, "A quartz here.");
    EXPECT_EQ(fails("review.applySuggestion"), "bad parameters: `text` (string) is required");
}

}  // namespace
}  // namespace quirewell::engine::testing
