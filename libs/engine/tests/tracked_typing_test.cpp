// Typing while changes are tracked: text typed on from one's own insertion belongs to that
// insertion, whatever clock second each key falls in, so the change list shows one change per
// continuous insertion and accepting it takes the whole of it.
#include "doc/model/block.hpp"
#include "doc/model/run_at.hpp"
#include "engine/tests/command_fixture.hpp"

namespace quirewell::engine {
namespace {

using nlohmann::json;

class TrackedTyping : public testing::CommandTest {
protected:
    void SetUp() override {
        load("Plans.");
        s.doc.settings.trackChanges = true;
        caret(0, 6);
    }
    // Every existing revision is dated a second earlier than anything now being typed, as when
    // the clock ticks between two keys.
    void tick() {
        for (auto& r : s.doc.revisions) r.date = "2000-01-01T00:00:00Z";
    }
    void type(std::string_view t, bool ticking = true) {
        for (char c : t) {
            if (c == '\r')
                run("text.newParagraph");
            else
                run("text.insert", {{"text", std::string(1, c)}});
            if (ticking) tick();
        }
    }
    std::vector<json> inserts() {
        std::vector<json> out;
        for (const json& c : run("review.changes"))
            if (c["kind"] == "insert") out.push_back(c);
        return out;
    }
};

TEST_F(TrackedTyping, ASentenceTypedAcrossSecondsIsOneChange) {
    type(" Hiring is planned.");
    const auto list = inserts();
    ASSERT_EQ(list.size(), 1u) << run("review.changes").dump();
    EXPECT_EQ(list[0]["text"], " Hiring is planned.");
    EXPECT_EQ(list[0]["author"], s.author);

    // Accept This Change with the caret inside the word accepts all of it.
    caret(0, 11);
    run("review.accept");
    EXPECT_TRUE(inserts().empty());
    EXPECT_EQ(para().text, "Plans. Hiring is planned.");
}

TEST_F(TrackedTyping, EnterAndTheNextLineContinueTheInsertion) {
    type("ab\rcd");
    ASSERT_EQ(s.doc.body.size(), 2u);
    const auto rev = doc::para::props_of_byte(para(0), 6).ins;
    ASSERT_TRUE(rev);
    EXPECT_EQ(para(0).mark->ins, rev);
    EXPECT_EQ(doc::para::props_of_byte(para(1), 0).ins, rev);
    EXPECT_EQ(doc::para::props_of_byte(para(1), 1).ins, rev);
}

// Formatting switched on in the middle of an insertion splits its runs, not the change.
TEST_F(TrackedTyping, FormattingInsideAnInsertionKeepsOneChange) {
    type("ab");
    run("format.bold", {{"value", true}});
    type("cd");
    ASSERT_GE(para().runs.size(), 3u);
    const auto list = inserts();
    ASSERT_EQ(list.size(), 1u) << run("review.changes").dump();
    EXPECT_EQ(list[0]["text"], "abcd");
}

// Typing on from someone else's insertion, or away from the insertion in untracked text, is a
// change of its own.
TEST_F(TrackedTyping, OnlyOnesOwnAdjacentInsertionIsExtended) {
    type("ab");
    s.author = "Someone Else";
    type("cd");
    auto list = inserts();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["text"], "ab");
    EXPECT_EQ(list[1]["text"], "cd");

    // Typing at the paragraph's start, away from both insertions.
    caret(0, 0);
    type("x");
    list = inserts();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["text"], "x");
}

}  // namespace
}  // namespace quirewell::engine
