// Typing while changes are tracked: every edit of one author within one clock second shares one
// insertion record, and a new second starts a new one, also where the typing goes on from the
// author's own insertion. The change list shows one change per record and run of text.
#include <set>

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
    // Whether every insertion record holds one date: the clock did not tick while the test typed.
    bool one_second() const {
        for (const auto& r : s.doc.revisions)
            if (r.date != s.doc.revisions.front().date) return false;
        return true;
    }
};

TEST_F(TrackedTyping, KeysOfOneSecondAreOneChange) {
    type(" Hiring", false);
    if (!one_second()) GTEST_SKIP() << "the clock ticked between the keys";
    const auto list = inserts();
    ASSERT_EQ(list.size(), 1u) << run("review.changes").dump();
    EXPECT_EQ(list[0]["text"], " Hiring");
    EXPECT_EQ(list[0]["author"], s.author);

    // Accept This Change with the caret inside the word accepts all of it.
    caret(0, 9);
    run("review.accept");
    EXPECT_TRUE(inserts().empty());
    EXPECT_EQ(para().text, "Plans. Hiring");
}

// Typing on from one's own insertion in a later second starts a record of its own, and so a
// change of its own.
TEST_F(TrackedTyping, ANewSecondStartsANewChange) {
    type(" Hi");
    const auto list = inserts();
    ASSERT_EQ(list.size(), 3u) << run("review.changes").dump();
    EXPECT_EQ(list[0]["text"], " ");
    EXPECT_EQ(list[1]["text"], "H");
    EXPECT_EQ(list[2]["text"], "i");
    EXPECT_EQ(s.doc.revisions.size(), 3u);
}

// Enter in a later second marks the new paragraph mark with that second's record; the next line
// takes the record of its own second.
TEST_F(TrackedTyping, EnterInANewSecondTakesItsOwnRecord) {
    type("ab\rcd");
    ASSERT_EQ(s.doc.body.size(), 2u);
    const auto b = doc::para::props_of_byte(para(0), 7).ins;
    const auto mark = para(0).mark->ins;
    const auto c = doc::para::props_of_byte(para(1), 0).ins;
    ASSERT_TRUE(b && mark && c);
    EXPECT_NE(*mark, *b);
    EXPECT_NE(*c, *mark);
    EXPECT_EQ(s.doc.revisions[*mark].kind, doc::RevisionKind::insert);
    EXPECT_EQ(s.doc.revisions[*mark].author, s.author);
}

// Formatting switched on in the middle of an insertion of one second splits its runs, not the
// change.
TEST_F(TrackedTyping, FormattingInsideAnInsertionKeepsOneChange) {
    type("ab", false);
    run("format.bold", {{"value", true}});
    type("cd", false);
    if (!one_second()) GTEST_SKIP() << "the clock ticked between the keys";
    ASSERT_GE(para().runs.size(), 3u);
    // One revision holds all four letters; the change list names it run by run.
    std::set<std::uint32_t> held;
    const std::size_t from = para().text.find("abcd");
    ASSERT_NE(from, std::string::npos) << para().text;
    for (std::size_t at = from; at < from + 4; ++at) {
        const auto ins = doc::para::props_of_byte(para(), at).ins;
        ASSERT_TRUE(ins) << at;
        held.insert(*ins);
    }
    EXPECT_EQ(held.size(), 1u);
    std::string listed;
    for (const json& c : inserts()) listed += c["text"].get<std::string>();
    EXPECT_EQ(listed, "abcd");
}

// Another author's typing in the same second is a change of its own.
TEST_F(TrackedTyping, AnotherAuthorsTypingIsItsOwnChange) {
    type("ab", false);
    s.author = "Someone Else";
    type("cd", false);
    if (!one_second()) GTEST_SKIP() << "the clock ticked between the keys";
    const auto list = inserts();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["text"], "ab");
    EXPECT_EQ(list[1]["text"], "cd");
    EXPECT_EQ(list[1]["author"], "Someone Else");
}

}  // namespace
}  // namespace quirewell::engine
