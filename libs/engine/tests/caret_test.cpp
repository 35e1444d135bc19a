// Caret moves and selection by units through Session::run, with a stand-in page layout whose
// every body paragraph is one line, two lines a page, ten points a character.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

// The tests' expected numbers follow from these two: offset 5 lies at x = 50, and a y of 20 or
// more hits the second line of a page.
constexpr float kCharWidth = 10, kLineHeight = 20;

// One line a paragraph, two lines a page.
Services line_layout(std::shared_ptr<int>& calls) {
    Services sv;
    static int token = 0;
    // The aliasing constructor with an empty owner gives a non-null pointer that owns nothing and
    // deletes nothing. It points at an int, not a real layout, so no callback may read through it;
    // the ones set up here ignore that argument.
    auto laid = std::shared_ptr<const layout::DocLayout>(std::shared_ptr<int>(),
                                                         reinterpret_cast<const layout::DocLayout*>(&token));
    auto& l = sv.layout;
    l.new_cache = [] {
        return std::shared_ptr<layout::LayoutCache>(std::shared_ptr<int>(),
                                                    reinterpret_cast<layout::LayoutCache*>(&token));
    };
    // The counter is captured by value, so the lambda shares its ownership. Tests read it to prove
    // whether a command asked for a layout.
    l.lay_out = [laid, calls](const doc::Document&, layout::LayoutCache&, const LayoutOptions&) {
        ++*calls;
        return laid;
    };
    return sv;
}

// Runs commands on a session whose layout answers are computed from the live document. Block n is
// on page n / 2, line n % 2, so block 3 is the second line of page 1.
class Caret : public ::testing::Test {
protected:
    // Must stay declared before `s`: members are initialised in declaration order, and the
    // session's initialiser passes this counter on.
    std::shared_ptr<int> lays = std::make_shared<int>(0);
    Session s{doc::Document::from_text(""), line_layout(lays)};

    void SetUp() override {
        auto& l = s.services.layout;
        // The callbacks keep a pointer to the session rather than a copy of the document, so they
        // see each later load and edit. This holds because the session is a fixture member and
        // stays in place for the whole test.
        const Session* self = &s;
        auto len = [self](uint32_t block) {
            const auto* p = self->doc.para(doc::StoryRef::Body(), doc::Path::top(block));
            return p ? p->text.size() : 0;
        };
        // Rounds up, so an odd last paragraph gets a page of its own: three blocks make (3 + 1) /
        // 2 = 2 pages.
        l.page_count = [self](const layout::DocLayout&) { return (self->doc.body.size() + 1) / 2; };
        // A path of one step is a top-level paragraph. Positions inside a table have longer paths
        // and get no box. For block 3, offset 4, the box is on page 1 at x = 40, y = 20.
        l.caret_on = [](const layout::DocLayout&, const doc::Pos& p, std::size_t) -> std::optional<CaretBox> {
            if (p.path.size() != 1) return std::nullopt;
            return CaretBox{p.path.last() / 2, static_cast<float>(p.off) * kCharWidth,
                            (p.path.last() % 2) * kLineHeight, 1, kLineHeight};
        };
        l.hit = [self, len](const layout::DocLayout&, std::size_t page, doc::StoryRef story, float x,
                            float y) -> std::optional<doc::Pos> {
            // Page 1 with x = 15 and y = 5 gives block 2, offset 1. An x beyond the text is held
            // to the paragraph's length, while a block beyond the document gives no position.
            const uint32_t block = static_cast<uint32_t>(page * 2 + (y >= kLineHeight ? 1 : 0));
            if (!story.is_body() || block >= self->doc.body.size()) return std::nullopt;
            return doc::Pos::body(block, std::min<std::size_t>(static_cast<std::size_t>(x / kCharWidth), len(block)));
        };
        l.line_bounds = [len](const layout::DocLayout&, const doc::Pos& p,
                              std::size_t) -> std::optional<std::pair<doc::Pos, doc::Pos>> {
            if (p.path.size() != 1) return std::nullopt;
            return std::pair{doc::Pos::body(p.path.last(), 0), doc::Pos::body(p.path.last(), len(p.path.last()))};
        };
        l.line_span = [len](const layout::DocLayout&, const doc::Pos& p, std::size_t) -> std::optional<LineSpan> {
            if (p.path.size() != 1) return std::nullopt;
            return LineSpan{0, len(p.path.last()), true};
        };
        l.vertical = [self, len](const layout::DocLayout&, const doc::Pos& p, std::optional<float> goal, int dir,
                                 std::size_t) -> std::optional<std::pair<doc::Pos, float>> {
            // Signed arithmetic lets a step up from block 0 become -1, which the range check then
            // turns into "no line there".
            const int64_t block = static_cast<int64_t>(p.path.last()) + dir;
            if (p.path.size() != 1 || block < 0 || block >= static_cast<int64_t>(self->doc.body.size()))
                return std::nullopt;
            // The x that was aimed at is returned with the position, even if the line is too short
            // for it. From offset 5 into a two-character line the caret lands at 2, but 50 comes
            // back for the next step.
            const float x = goal.value_or(static_cast<float>(p.off) * kCharWidth);
            const auto b = static_cast<uint32_t>(block);
            return std::pair{doc::Pos::body(b, std::min<std::size_t>(static_cast<std::size_t>(x / kCharWidth), len(b))),
                             x};
        };
    }
    void load(std::string_view text) {
        // The selection is set after the document so that it points into the new text, at its
        // start.
        s.set_document(doc::Document::from_text(text));
        s.selection = Selection::caret(doc::Pos::body(0, 0));
    }
    void caret(uint32_t block, uint64_t off) { s.selection = Selection::caret(doc::Pos::body(block, off)); }
    doc::Pos focus() const { return s.selection.focus; }
    // Also checks that the focus offset in the command's reply agrees with the session. A failed
    // ASSERT leaves only this helper, so the calling test goes on.
    void run(std::string_view id, const json& args = json::object()) {
        auto r = s.run(id, args);
        ASSERT_TRUE(r) << id << ": " << r.error().message();
        EXPECT_EQ((*r)["focus"]["off"], s.selection.focus.off);
    }
};

TEST_F(Caret, LeftAndRight) {
    load("ab\ncd");
    caret(0, 2);
    run("caret.right");
    EXPECT_EQ(focus(), doc::Pos::body(1, 0));
    run("caret.left");
    EXPECT_EQ(focus(), doc::Pos::body(0, 2));
    // At either end of the document the move succeeds and leaves the caret where it is.
    caret(0, 0);
    run("caret.left");
    EXPECT_EQ(focus(), doc::Pos::body(0, 0));
    caret(1, 2);
    run("caret.right");
    EXPECT_EQ(focus(), doc::Pos::body(1, 2));
    // Extend keeps the anchor; only the JSON true counts.
    caret(0, 1);
    run("caret.right", {{"extend", true}});
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 1), doc::Pos::body(0, 2)}));
    // The number 1 does not count as extend, so this is a plain Right on the selection 1 to 2,
    // which collapses it.
    run("caret.right", {{"extend", 1}});
    EXPECT_TRUE(s.selection.is_caret());
    // A selection collapses to its start (Left) or end (Right) without moving further.
    s.selection = Selection{doc::Pos::body(0, 2), doc::Pos::body(0, 0)};
    s.typing_props = doc::props::CharProps{};
    run("caret.left");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 0)));
    EXPECT_TRUE(s.typing_props);  // the collapse keeps them
    s.selection = Selection{doc::Pos::body(0, 2), doc::Pos::body(0, 0)};
    run("caret.right");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 2)));
    // Caret moves and collapses leave nothing to undo.
    EXPECT_FALSE(s.undo_stack.size());
    EXPECT_EQ(*lays, 0);  // logical moves never lay the document out
}

// A left-to-right paragraph that holds a right-to-left character anywhere steps in screen order on
// every line, also on a line without such a character, as the layout answers; one without any
// steps through the text and never asks the layout.
TEST_F(Caret, AParagraphHoldingRightToLeftTextStepsVisuallyOnEveryLine) {
    std::vector<std::pair<doc::Pos, bool>> asked;
    s.services.layout.visual_step = [&](const layout::DocLayout&, const doc::Pos& p, bool leftward, std::size_t) {
        asked.emplace_back(p, leftward);
        VisualStep v;
        v.kind = VisualStep::Kind::offset;
        // Offset 7 is an answer that stepping through the text from 2 could not give, so reaching
        // it proves that the layout was used. The limit keeps it inside the shorter texts further
        // down.
        v.off = std::min<std::size_t>(7, s.doc.para(p.story, p.path)->text.size());
        return v;
    };
    load("abc def \xD7\xA9\nplain text");  // a Hebrew letter at the end of the first paragraph
    caret(0, 2);
    run("caret.right");
    EXPECT_EQ(focus(), doc::Pos::body(0, 7)) << "the layout's answer, not the next character";
    run("caret.left", {{"extend", true}});
    // The stub answers 7 again, so the extended selection is empty. What matters is that the
    // second request was recorded as leftward.
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 7), doc::Pos::body(0, 7)}));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::pair(doc::Pos::body(0, 2), false));
    EXPECT_EQ(asked[1], std::pair(doc::Pos::body(0, 7), true));
    // Only the characters of the right-to-left blocks count: an Arabic presentation form does,
    // a Latin letter with a diacritic does not.
    for (const auto& [text, visual] :
         {std::pair{"ab\uFE8Dc", true}, std::pair{"ab\u00E9c", false}, std::pair{"ab\U00010900c", true}}) {
        SCOPED_TRACE(text);
        asked.clear();
        load(text);
        caret(0, 0);
        run("caret.right");
        EXPECT_EQ(asked.size(), visual ? 1u : 0u);
    }
    load("abc\nplain text");
    caret(1, 2);
    asked.clear();
    run("caret.right");
    EXPECT_EQ(focus(), doc::Pos::body(1, 3));
    EXPECT_TRUE(asked.empty());
}

// A paragraph of some two hundred lines whose last word is Hebrew, laid out by the page layout:
// it steps in screen order on every line, which far from that word is one character through the
// text, and on the word's line Right goes back through the word. The paragraph is laid out once
// for the first move; one without right-to-left text is not laid out for a move.
TEST(CaretOnThePageLayout, RightToLeftTextAtTheParagraphsEndStepsTheParagraphInScreenOrder) {
    // Four letters of two bytes each, so the caret positions within the word are 0, 2, 4, 6 and 8
    // bytes from its start.
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    std::string text;
    while (text.size() < 20000) text += "the quick brown fox jumps over the lazy dog ";
    text += hebrew;
    Services services;
    services.layout = page_layout_service();
    auto lays = std::make_shared<int>(0);
    // The init-capture copies the real function before the assignment replaces it, so the wrapper
    // calls the original and not itself. The wrapping has to come before the services are moved
    // into the session.
    services.layout.lay_out = [lay_out = services.layout.lay_out, lays](const doc::Document& d, layout::LayoutCache& c,
                                                                        const LayoutOptions& o) {
        ++*lays;
        return lay_out(d, c, o);
    };
    Session s(doc::Document::from_text(text), std::move(services));
    // Places the caret anew for each press, so the results do not build on one another. It uses
    // EXPECT because an ASSERT cannot be used in a lambda that returns a value.
    auto press = [&](const char* id, uint64_t from) {
        s.selection = Selection::caret(doc::Pos::body(0, from));
        EXPECT_TRUE(s.run(id, json::object()));
        return s.selection.focus.off;
    };
    for (uint64_t at : {uint64_t{1}, uint64_t{10'000}, uint64_t{19'000}}) {
        EXPECT_EQ(press("caret.right", at), at + 1);
        EXPECT_EQ(press("caret.left", at), at - 1);
    }
    // Six moves share one layout, since moving the caret does not change the document.
    EXPECT_EQ(*lays, 1);
    // The phrase is 44 bytes long and is repeated 455 times, so the word starts at byte 20020. In
    // right-to-left text Right lowers the offset: from 4 bytes into the word to 2, while Left goes
    // to 6.
    const uint64_t word = text.size() - hebrew.size();
    EXPECT_EQ(press("caret.right", word + 4), word + 2) << "between the first two letters, on their right";
    EXPECT_EQ(press("caret.left", word + 4), word + 6);
    EXPECT_EQ(press("caret.right", 1), 2u);
    EXPECT_EQ(*lays, 1);

    s.set_document(doc::Document::from_text("plain text only"));
    EXPECT_EQ(press("caret.right", 3), 4u);
    EXPECT_EQ(press("caret.left", 3), 2u);
    EXPECT_EQ(*lays, 1) << "nothing to reorder: no layout";
}

TEST_F(Caret, LeftStepsOverAnObjectAndIntoTables) {
    load("ab\nz");
    // The object takes three bytes, so the paragraph is now five long: "a" at 0, the object from 1
    // to 4, "b" at 4. Left from 4 must cross it in one step and not stop inside the character.
    ASSERT_TRUE(s.doc.insert_object(doc::Pos::body(0, 1), doc::para::InlineObject{}, {}));
    caret(0, 4);
    run("caret.left");
    EXPECT_EQ(focus(), doc::Pos::body(0, 1));
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(doc::table::Table(1, 2, 100))));
    // The second cell of the only row. Both cells are empty, so each Left leaves a paragraph:
    // first into the first cell, then to the end of the paragraph before the table, offset 5.
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 1, 0}, 0});
    run("caret.left");
    EXPECT_EQ(focus(), (doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0}));
    run("caret.left");
    EXPECT_EQ(focus(), doc::Pos::body(0, 5));
}

TEST_F(Caret, LeftRightAndParagraphStepsPassCellsCoveredByAMerge) {
    load("a\nz");
    // The right column merged down over both rows: its second cell is covered and shows nothing.
    doc::table::Table t(2, 2, 100);
    // `restart` opens the merged cell and `continue_` marks the one it covers. The covered cell
    // still exists in the model at row 1, column 1, so moves have to skip it on purpose.
    t.rows[0].cells[1].props.mut().vmerge = doc::props::VMerge::restart;
    t.rows[1].cells[1].props.mut().vmerge = doc::props::VMerge::continue_;
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(std::move(t))));
    const auto cell = [](uint32_t r, uint32_t c) { return doc::Pos{doc::StoryRef::Body(), doc::Path{1, r, c, 0}, 0}; };
    s.selection = Selection::caret(cell(1, 0));
    run("caret.right");
    EXPECT_EQ(focus(), doc::Pos::body(2, 0)) << "from the last open cell to the paragraph after the table";
    run("caret.left");
    EXPECT_EQ(focus(), cell(1, 0));
    // The paragraph moves need the same skipping in both directions; otherwise the caret could
    // land in a cell that is not displayed.
    run("caret.paraDown");
    EXPECT_EQ(focus(), doc::Pos::body(2, 0));
    run("caret.paraUp");
    EXPECT_EQ(focus(), cell(1, 0));
    s.selection = Selection::caret(cell(0, 1));
    run("caret.right");
    EXPECT_EQ(focus(), cell(1, 0)) << "an open cell after the merged one is still reached";
}

TEST_F(Caret, WordsParagraphsAndStory) {
    load("one two  three\nfour");
    // The words start at 0, 4 and 9. From inside "two" and from the start of "three" the move goes
    // back to 4, so the two spaces are passed together with the word before them.
    caret(0, 5);
    run("caret.zuvaLeft");
    EXPECT_EQ(focus().off, 4u);
    caret(0, 9);  // after the spaces following "two"
    run("caret.zuvaLeft");
    EXPECT_EQ(focus().off, 4u);
    caret(0, 0);
    run("caret.zuvaRight");
    EXPECT_EQ(focus().off, 4u);
    // At a paragraph's end the word move crosses into the next paragraph, and going left from
    // there returns to that end, offset 14.
    caret(0, 14);
    run("caret.zuvaRight");
    EXPECT_EQ(focus(), doc::Pos::body(1, 0));
    run("caret.zuvaLeft");
    EXPECT_EQ(focus(), doc::Pos::body(0, 14));
    // The first move up only reaches the start of the caret's own paragraph; from a start it goes
    // on to the previous one. Down in the last paragraph has no next start and goes to its end.
    caret(1, 2);
    run("caret.paraUp");
    EXPECT_EQ(focus(), doc::Pos::body(1, 0));
    run("caret.paraUp");
    EXPECT_EQ(focus(), doc::Pos::body(0, 0));
    caret(1, 1);
    run("caret.paraDown");
    EXPECT_EQ(focus(), doc::Pos::body(1, 4));
    run("caret.docStart", {{"extend", true}});
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(1, 4), doc::Pos::body(0, 0)}));
    run("caret.docEnd");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(1, 4)));
}

TEST_F(Caret, WordMovesTurnRoundInARightToLeftParagraph) {
    // Only the paragraph's direction property is changed below; the letters stay Latin. So the
    // turn depends on the property and not on the characters, unlike the one-character steps.
    load("one two\nthree four");
    (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->props.mut().bidi = true;
    struct Case {
        const char* id;
        uint32_t block;
        uint64_t from, to;
    };
    const Case cases[] = {
        {"caret.zuvaRight", 0, 5, 4},  // right to left: Dore Right goes back to the word's start
        {"caret.zuvaLeft", 0, 0, 4},   // and Dore Left on to the next word's end
        {"caret.zuvaRight", 1, 0, 6},  // left to right: as the words run
        {"caret.zuvaLeft", 1, 8, 6},
    };
    for (const auto& c : cases) {
        caret(c.block, c.from);
        run(c.id);
        EXPECT_EQ(focus(), doc::Pos::body(c.block, c.to)) << c.id << " from " << c.from << " in " << c.block;
    }
}

TEST_F(Caret, LinesThroughTheLayout) {
    load("abcdef\nab\nabcdefgh\nx");
    caret(0, 3);
    run("caret.end");
    EXPECT_EQ(focus().off, 6u);
    run("caret.home");
    EXPECT_EQ(focus().off, 0u);
    // Down keeps the first column through a shorter line.
    caret(0, 5);
    run("caret.down");
    EXPECT_EQ(focus(), doc::Pos::body(1, 2));
    run("caret.down");
    EXPECT_EQ(focus(), doc::Pos::body(2, 5));
    // Block 2 is the first line of page 1, so the remembered page has to follow the caret across
    // the page break.
    EXPECT_EQ(s.caret_page, 1u);
    ASSERT_TRUE(s.goal_x);
    EXPECT_FLOAT_EQ(*s.goal_x, 50);
    // Up on the first line goes to the story's start and keeps the remembered x.
    caret(0, 3);
    // Set by hand to show that the fallback keeps it. The layout has no line above block 0, so the
    // command itself picks the story's start.
    s.goal_x = 30;
    run("caret.up");
    EXPECT_EQ(focus(), doc::Pos::body(0, 0));
    EXPECT_FLOAT_EQ(*s.goal_x, 30);
    caret(3, 1);
    run("caret.down");
    EXPECT_EQ(focus(), doc::Pos::body(3, 1));  // the story's end
}

TEST_F(Caret, PagesThroughTheLayout) {
    load("abcdef\nab\nabcdefgh\nxy");
    // The caret's point is x = 40, y = 0 on page 0. The same point on page 1 hits block 2 at
    // offset 4.
    caret(0, 4);
    run("caret.pageDown");
    EXPECT_EQ(focus(), doc::Pos::body(2, 4));
    EXPECT_EQ(s.caret_page, 1u);
    run("caret.pageDown");  // the last page: lands at the caret's own point
    EXPECT_EQ(focus(), doc::Pos::body(2, 4));
    run("caret.pageUp", {{"extend", true}});
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(2, 4), doc::Pos::body(0, 4)}));
    // There is no page before page 0, so the focus stays, but without extend the selection still
    // collapses to it.
    run("caret.pageUp");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 4)));
}

TEST_F(Caret, WithoutALayoutTheLineMovesStay) {
    // This session gets no layout services, unlike the fixture's own. The commands still succeed
    // instead of reporting an error.
    Session bare{doc::Document::from_text("abc\ndef")};
    bare.selection = Selection::caret(doc::Pos::body(0, 1));
    for (const char* id : {"caret.home", "caret.end", "caret.pageDown", "caret.pageUp"}) {
        ASSERT_TRUE(bare.run(id, json::object()));
        EXPECT_EQ(bare.selection.focus, doc::Pos::body(0, 1)) << id;
    }
    // With no line to go to, Down takes the same fallback as on the last line, the story's end.
    ASSERT_TRUE(bare.run("caret.down", json::object()));
    EXPECT_EQ(bare.selection.focus, doc::Pos::body(1, 3));
}

TEST_F(Caret, SetCaret) {
    load("abc\ndefg\nhi");
    // An offset past the text is limited to the paragraph's length, here 4, instead of being
    // refused.
    run("caret.set", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 99}}}});
    EXPECT_EQ(focus(), doc::Pos::body(1, 4));
    // The page is cut to 1. The point then lies on that page's first line, block 2, and x = 15
    // falls in its second character, giving offset 1.
    run("caret.set", {{"page", 1.7}, {"x", 15}, {"y", 5}});
    EXPECT_EQ(focus(), doc::Pos::body(2, 1));
    EXPECT_EQ(s.caret_page, 1u);
    struct Failure {
        json args;
        const char* message;
    };
    // A `pos` that is present but malformed fails even if valid page coordinates are there too;
    // they are not used as a fallback. Arguments that are not an object count as missing.
    const Failure failures[] = {
        {{{"pos", "x"}, {"page", 0}, {"x", 1}, {"y", 1}}, "bad parameters: bad `pos`"},
        {{{"page", -1}, {"x", 1}, {"y", 1}}, "bad parameters: `pos` or `page`/`x`/`y` required"},
        {json::array(), "bad parameters: `pos` or `page`/`x`/`y` required"},
        {{{"page", 7}, {"x", 1}, {"y", 1}}, "bad parameters: no text on that page"},
    };
    for (const auto& f : failures) {
        const Selection before = s.selection;
        auto r = s.run("caret.set", f.args);
        ASSERT_FALSE(r) << f.args.dump();
        EXPECT_EQ(r.error().message(), f.message);
        EXPECT_EQ(s.selection, before);
    }
    // The last case failed only when looking for text, as page 7 would need block 14 of a
    // three-block document. The page number is kept, although the selection is not changed.
    EXPECT_EQ(s.caret_page, 7u);
}

TEST_F(Caret, SelectUnits) {
    load("the quick  brown. Fox ran.\nnext\n");
    // Offset 9 is just behind "quick". The unit taken is that word with both spaces after it, 4 to
    // 11.
    caret(0, 9);
    run("select.zuva");
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 4), doc::Pos::body(0, 11)}));
    caret(0, 20);
    run("select.sentence");
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 18), doc::Pos::body(0, 26)}));
    // A paragraph selection includes the paragraph's end, so its focus is at the start of the next
    // one. The empty last paragraph has no next one and gives a bare caret.
    caret(0, 3);
    run("select.paragraph");
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 0), doc::Pos::body(1, 0)}));
    caret(2, 0);
    run("select.paragraph");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(2, 0)));
    // `pos` takes precedence over the caret, which is still in the last paragraph.
    run("select.line", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 2}}}});
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(1, 0), doc::Pos::body(2, 0)}));
    caret(1, 3);
    // A malformed `pos` is no error here: the command uses the caret instead, in contrast to
    // `caret.set`.
    run("select.line", {{"pos", "x"}});
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(1, 0), doc::Pos::body(2, 0)}));
}

TEST_F(Caret, SelectAll) {
    load("a\nb");
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(doc::table::Table(1, 2, 100))));
    ASSERT_TRUE(s.doc.insert_text(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0}, "cell", {}));
    // From inside a table each call widens the selection by one level: the cell's text, the row,
    // then the whole story. Once the story is selected, a further call changes nothing.
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 2});
    s.column_mode = true;
    run("select.all");
    EXPECT_EQ(s.selection, (Selection{doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0},
                                      doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 4}}));
    run("select.all");  // the row, which is the whole one-row table
    EXPECT_EQ(s.selection, (Selection{doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0},
                                      doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 1, 0}, 0}}));
    run("select.all");
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 0), doc::Pos::body(2, 1)}));
    // Column mode was switched on before the first call and must be off once the whole story is
    // selected.
    EXPECT_FALSE(s.column_mode);
    run("select.all");
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 0), doc::Pos::body(2, 1)}));
    // With `whole` the same starting caret goes straight to the story, without the cell and row
    // levels.
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 2});
    run("select.all", {{"whole", true}});
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 0), doc::Pos::body(2, 1)}));
}

// Select Text matches the text as it reads: over comment-range and bookmark markers, which show
// nothing, the selection taking in the markers inside the match.
TEST_F(Caret, SelectTextLooksPastMarkersThatShowNothing) {
    load("say hello world twice, hello world");
    s.selection = Selection{doc::Pos::body(0, 7), doc::Pos::body(0, 13)};  // "lo wor"
    ASSERT_TRUE(s.run("review.newComment", {{"text", "note"}}));
    // The bookmark goes in before the comment's first letter, so its two markers push the
    // comment's markers six bytes further on.
    caret(0, 6);
    ASSERT_TRUE(s.run("insert.bookmark", {{"name", "here"}}));
    // "say he" [bookmark start, end] "l" [comment start] "lo wor" [comment end] "ld twice, …"
    const std::string t = s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->text;
    std::vector<std::size_t> markers;
    for (std::size_t at = t.find("\xEF\xBF\xBC"); at != std::string::npos; at = t.find("\xEF\xBF\xBC", at + 1))
        markers.push_back(at);
    ASSERT_EQ(markers, (std::vector<std::size_t>{6, 9, 13, 22}));
    struct Case {
        const char* text;
        uint64_t occurrence;
        std::size_t from, to;  // in the marked text
    };
    // The first "hello world" runs from 4 to 27: eleven letters and spaces plus four markers of
    // three bytes. Markers ahead of a match stay outside it, which is why "llo" starts at 12 and
    // not at 6.
    for (const Case& c : {Case{"hello world", 1, 4, 27}, Case{"hello world", 2, 35, 46}, Case{"llo", 1, 12, 18},
                          Case{"lo wor", 1, 16, 22}, Case{"lo", 2, 38, 40}, Case{"say", 1, 0, 3}}) {
        run("select.text", {{"text", c.text}, {"occurrence", c.occurrence}});
        EXPECT_EQ(s.selection.anchor.off, c.from) << c.text << " " << c.occurrence;
        EXPECT_EQ(s.selection.focus.off, c.to) << c.text << " " << c.occurrence;
    }
    // Reading past the markers must not make a match count twice; the text holds only two.
    EXPECT_EQ(s.run("select.text", {{"text", "hello world"}, {"occurrence", 3}}).error().message(),
              "`hello world` not found");
}

TEST_F(Caret, SelectTextRangeAndCollapse) {
    load("banana");
    // The letter stands at 1, 3 and 5, and occurrences count from one, so the third is 5 to 6.
    run("select.text", {{"text", "a"}, {"occurrence", 3}});
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 5), doc::Pos::body(0, 6)}));
    // An occurrence below one is taken as the first.
    run("select.text", {{"text", "ana"}, {"occurrence", 0.5}});
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 1), doc::Pos::body(0, 4)}));
    EXPECT_EQ(s.run("select.text", {{"text", "a"}, {"occurrence", 4}}).error().message(), "`a` not found");
    // Matches do not overlap. The search goes on at 4, behind the first "ana", so the one that
    // starts at 3 is not found.
    EXPECT_EQ(s.run("select.text", {{"text", "ana"}, {"occurrence", 2}}).error().message(), "`ana` not found");
    EXPECT_EQ(s.run("select.text", {{"text", ""}}).error().message(), "bad parameters: `text` is empty");
    EXPECT_EQ(s.run("select.text", json::object()).error().message(), "bad parameters: `text` (string) is required");
    // The range is kept backwards as given, with the anchor at 5 and the focus at 2. Collapsing
    // then goes by document order: `end` gives 5, the default gives 2.
    run("select.range", {{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 5}}},
                         {"focus", {{"story", "body"}, {"path", {0}}, {"off", 2}}}});
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 5), doc::Pos::body(0, 2)}));
    EXPECT_EQ(s.run("select.range", {{"anchor", 1}}).error().message(), "bad parameters: bad `anchor`");
    run("select.collapse", {{"end", true}});
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 5)));
    s.selection = Selection{doc::Pos::body(0, 5), doc::Pos::body(0, 2)};
    run("select.collapse");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 2)));
}

TEST_F(Caret, DragByUnits) {
    load("the quick brown fox");
    auto pos = [](uint64_t off) { return json{{"story", "body"}, {"path", {0}}, {"off", off}}; };
    // `start` and `end` enclose the unit where the drag began, "quick" and its space. The pointer
    // at 17 is inside "fox", so the selection grows to that word's end, 19.
    run("select.dragUnit", {{"unit", "zuva"}, {"start", pos(4)}, {"end", pos(10)}, {"pos", pos(17)}});
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 4), doc::Pos::body(0, 19)}));
    // Dragging back past the first unit moves the anchor to its far side, 10, so "quick" stays
    // selected while the focus goes to 0.
    run("select.dragUnit", {{"unit", "zuva"}, {"start", pos(4)}, {"end", pos(10)}, {"pos", pos(1)}});
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 10), doc::Pos::body(0, 0)}));
    EXPECT_EQ(s.run("select.dragUnit", {{"unit", "word"}}).error().message(),
              "bad parameters: `unit` must be word, sentence, line, paragraph or document");
    EXPECT_EQ(s.run("select.dragUnit", {{"unit", "zuva"}, {"pos", pos(1)}}).error().message(),
              "bad parameters: bad `start`");
}

// A drag whose pointer has gone into another story than the unit it began on leaves the
// selection as it was; within the story the drag clears the remembered column and the pending
// typing properties, and the document unit selects the whole story.
TEST_F(Caret, DragByUnitsStaysInItsStory) {
    load("the quick brown fox");
    const uint32_t header =
        s.doc.add_part(doc::PartKind::header, {doc::para_block(doc::para::Paragraph::with_text("top", {}))});
    s.doc.lastSection.headers.default_ = header;
    auto pos = [](uint64_t off) { return json{{"story", "body"}, {"path", {0}}, {"off", off}}; };
    const Selection before{doc::Pos::body(0, 4), doc::Pos::body(0, 9)};
    s.selection = before;
    s.goal_x = 30.0f;
    // The pointer is in the header, but the unit lies in the body. A selection cannot be built
    // across the two, so the command succeeds and changes nothing.
    run("select.dragUnit", {{"unit", "zuva"},
                            {"start", pos(4)},
                            {"end", pos(10)},
                            {"pos", cmd::pos_json(doc::Pos{doc::StoryRef::Part(header), doc::Path::top(0), 1})}});
    EXPECT_EQ(s.selection, before);
    EXPECT_TRUE(s.goal_x.has_value()) << "a drag that changes nothing keeps the remembered column";
    // The same pointer offset would give a short range with smaller units; the document unit
    // ignores it and takes 0 to 19.
    run("select.dragUnit", {{"unit", "document"}, {"start", pos(4)}, {"end", pos(10)}, {"pos", pos(1)}});
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 19)}));
    EXPECT_FALSE(s.goal_x.has_value());
    EXPECT_FALSE(s.typing_props.has_value());
}

}  // namespace
