// Tracked moves through Session::run: a tracked cut of a sentence and its paste become one
// named move whose ends are accepted or rejected together, saved as DOCX moveFrom and moveTo
// and read back; and the small review switches (resolving a comment, markup, proofing).
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/review/moves.hpp"
#include "engine/session.hpp"
#include "engine/session/layout_entry.hpp"
#include "engine/session/view_state.hpp"
#include "python_peer.hpp"
#include "testing/tools.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

TEST(TrackedMoves, WhichCutsAreLargeEnough) {
    struct Case {
        const char* text;
        bool sized;
    };
    const Case cases[] = {
        {"Two words.", true},
        {"Two words", false},
        {"Word.", false},
        {"x", false},
        {"first line\nsecond", true},
        {"She said \"go now.\xE2\x80\x9D", true},
        {"Done here. \xC2\xA0 ", true},
        {"Wait for it\xE2\x80\xA6", true},
        {"Is it really?)'", true},
        {"Really?)'", false},
        {"   ", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(cmd::moves::move_sized(c.text), c.sized) << c.text;
}

class Moves : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("Keep this. Move me now. End here.\nSecond paragraph.")};

    void select(uint32_t b0, uint64_t a, uint32_t b1, uint64_t b) {
        s.selection = Selection{doc::Pos::body(b0, a), doc::Pos::body(b1, b)};
    }
    json run(const char* id, const json& args = json::object()) {
        auto r = s.run(id, args);
        EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
    std::string text() const { return s.doc.story_text(doc::StoryRef::Body(), false); }
    // The body text with every change accepted or rejected on a copy.
    std::string settled(const char* how) const {
        Session copy{s.doc};
        EXPECT_TRUE(copy.run(how, json::object()));
        return copy.doc.story_text(doc::StoryRef::Body(), false);
    }
    // Cuts "Move me now. " with tracking on and pastes it at the start of the second paragraph.
    void move_sentence() {
        s.doc.settings.trackChanges = true;
        select(0, 11, 0, 24);
        run("edit.cut");
        s.selection = Selection::caret(doc::Pos::body(1, 0));
        run("edit.paste");
    }
    std::vector<std::string> move_names() const {
        std::vector<std::string> out;
        for (const auto& r : s.doc.revisions)
            if (r.move_name) out.push_back(*r.move_name + (r.kind == doc::RevisionKind::delete_ ? " from" : " to"));
        return out;
    }
};

TEST_F(Moves, ACutAndItsPasteBecomeOneMove) {
    move_sentence();
    EXPECT_EQ(text(), "Keep this. Move me now. End here.\nMove me now. Second paragraph.");
    EXPECT_EQ(move_names(), (std::vector<std::string>{"move1 from", "move1 to"}));
    EXPECT_EQ(settled("review.acceptAll"), "Keep this. End here.\nMove me now. Second paragraph.");
    EXPECT_EQ(settled("review.rejectAll"), "Keep this. Move me now. End here.\nSecond paragraph.");

    // Accepting only the destination settles the source too.
    select(1, 2, 1, 2);
    run("review.accept");
    EXPECT_EQ(text(), "Keep this. End here.\nMove me now. Second paragraph.");
    EXPECT_TRUE(s.doc.revisions.empty() || settled("review.rejectAll") == text());
}

// A sentence in a symbol font: the clipboard text shows the characters the font draws, which are
// not the stored ones the paste brings; the move is recognised all the same.
TEST_F(Moves, ASymbolFontSentenceMovesToo) {
    auto& p = *doc::unshare(s.doc.body[0]).para();
    ASSERT_TRUE(p.format(11, 24, [](doc::props::CharProps& c) { c.font = "Symbol"; }));
    move_sentence();
    EXPECT_NE(s.clip_text, "Move me now. ") << "the clipboard text is not the stored text";
    EXPECT_EQ(move_names(), (std::vector<std::string>{"move1 from", "move1 to"}));
    EXPECT_EQ(settled("review.acceptAll"), "Keep this. End here.\nMove me now. Second paragraph.");
}

// The move names in a range: in a paragraph where the range is empty (a caret, or the end of the
// first paragraph where a selection into the next one begins) the run at that point counts.
TEST_F(Moves, AnEmptyRangeInAParagraphTakesTheRunItTouches) {
    move_sentence();
    const auto in_move = cmd::moves::names_in(s, doc::Pos::body(0, 24), doc::Pos::body(0, 24), std::nullopt);
    EXPECT_EQ(in_move, (std::set<std::string>{"move1"}));
    // From the end of the paragraph the moved text ends, into the next paragraph's start.
    s.set_document(doc::Document::from_text("Keep this. Move me now.\nSecond paragraph."));
    s.doc.settings.trackChanges = true;
    select(0, 11, 0, 23);
    run("edit.cut");
    s.selection = Selection::caret(doc::Pos::body(1, 0));
    run("edit.paste");
    ASSERT_EQ(move_names(), (std::vector<std::string>{"move1 from", "move1 to"}));
    const auto from_end = cmd::moves::names_in(s, doc::Pos::body(0, 23), doc::Pos::body(1, 0), std::nullopt);
    EXPECT_EQ(from_end, (std::set<std::string>{"move1"}));
}

TEST_F(Moves, RejectingTheSourceDropsTheDestination) {
    move_sentence();
    select(0, 13, 0, 13);
    run("review.reject");
    EXPECT_EQ(text(), "Keep this. Move me now. End here.\nSecond paragraph.");
}

TEST_F(Moves, OrdinaryCutsAndPastesStayPlainChanges) {
    struct Case {
        const char* what;
        void (*between)(Session&);
        bool tracking;
        uint64_t from, to;  // the cut in the first paragraph
    };
    const Case cases[] = {
        {"too short a cut", [](Session&) {}, true, 11, 15},
        {"another author pastes", [](Session& x) { x.author = "Someone Else"; }, true, 11, 24},
        {"another command in between",
         [](Session& x) {
             (void)x.run("text.insert", json{{"text", "x"}});
         },
         true, 11, 24},
        {"tracking off", [](Session&) {}, false, 11, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.set_document(doc::Document::from_text("Keep this. Move me now. End here.\nSecond paragraph."));
        s.author = "Velmarrow Dore User";
        s.doc.settings.trackChanges = c.tracking;
        select(0, c.from, 0, c.to);
        run("edit.cut");
        c.between(s);
        s.selection = Selection::caret(doc::Pos::body(1, 0));
        run("edit.paste");
        EXPECT_TRUE(move_names().empty());
    }
    // With "move1" and "move3" taken, the next move is "move2".
    s.set_document(doc::Document::from_text("Keep this. Move me now. End here.\nSecond paragraph."));
    s.doc.revisions = {{doc::RevisionKind::insert, "a", "", "move1"}, {doc::RevisionKind::insert, "a", "", "move3"}};
    move_sentence();
    EXPECT_EQ(move_names(), (std::vector<std::string>{"move1 to", "move3 to", "move2 from", "move2 to"}));
}

TEST_F(Moves, MovesSurviveDocxAndAnotherReaderSeesBothEnds) {
    move_sentence();
    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    Session reopened{std::move(*back)};
    EXPECT_EQ(reopened.doc.story_text(doc::StoryRef::Body(), false), text());
    std::vector<std::string> names;
    for (const auto& r : reopened.doc.revisions)
        if (r.move_name) names.push_back(*r.move_name);
    EXPECT_EQ(names.size(), 2u);
    ASSERT_TRUE(reopened.run("review.acceptAll", json::object()));
    EXPECT_EQ(reopened.doc.story_text(doc::StoryRef::Body(), false), settled("review.acceptAll"));

    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    const std::string script =
        "import docx,sys\n"
        "from docx.oxml.ns import qn\n"
        "b=docx.Document(sys.argv[1]).element.body\n"
        "for tag in ('w:moveFrom','w:moveTo'):\n"
        "    els=b.findall('.//'+qn(tag))\n"
        "    t=''.join(x.text or '' for e in els for x in e.iter(qn('w:t'), qn('w:delText')))\n"
        "    print(tag, len(els) > 0, t)\n"
        "names=sorted({e.get(qn('w:name')) for e in b.iter(qn('w:moveFromRangeStart'), "
        "qn('w:moveToRangeStart'))})\n"
        "print(names)\n";
    auto [status, out] =
        engine::testing::python_over(std::string_view(bytes->data(), bytes->size()), "moved.docx", script);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "w:moveFrom True Move me now. \nw:moveTo True Move me now. \n['move1']\n");
}

TEST(ReviewSwitches, ResolveCommentMarkupAndProofing) {
    Session s{doc::Document::from_text("alpha beta")};
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 5)};
    ASSERT_TRUE(s.run("review.newComment", json{{"text", "n"}}));
    s.selection = Selection::caret(doc::Pos::body(0, 4));
    ASSERT_TRUE(s.run("review.resolveComment", json{{"id", -1}}));  // no usable id: the one at the caret
    EXPECT_TRUE(s.doc.comments.at(0).resolved);
    ASSERT_TRUE(s.run("review.resolveComment", json::object()));
    EXPECT_FALSE(s.doc.comments.at(0).resolved);
    ASSERT_TRUE(s.run("review.resolveComment", json{{"id", 0.7}, {"value", false}}));
    EXPECT_FALSE(s.doc.comments.at(0).resolved);
    auto r = s.run("review.resolveComment", json{{"id", 4}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "bad parameters: no such comment");
    s.selection = Selection::caret(doc::Pos::body(1, 0));
    s.set_document(doc::Document::from_text("plain"));
    r = s.run("review.resolveComment", json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "bad parameters: `id` required");

    struct Markup {
        json args;
        bool shown;
    };
    s.view.showMarkup = true;
    for (const Markup& m :
         {Markup{{{"value", "original"}}, false}, Markup{{{"value", "all"}}, true},
          Markup{{{"value", "noMarkup"}}, false}, Markup{json::object(), true}, Markup{{{"value", true}}, false}}) {
        s.cached_layout = LayoutCacheEntry{};
        auto m2 = s.run("review.markup", m.args);
        ASSERT_TRUE(m2);
        EXPECT_EQ(*m2, json({{"showMarkup", m.shown}})) << m.args.dump();
        EXPECT_FALSE(s.cached_layout.has_value());
    }
    EXPECT_EQ(*s.run("review.proofing", json{{"value", false}}), json({{"value", false}}));
    EXPECT_EQ(*s.run("review.proofing", json{{"value", "x"}}), json({{"value", true}}));
    EXPECT_TRUE(s.view.proofing);
}

}  // namespace
