// The equation commands through Session::run: inserting equations from linear text, LaTeX,
// built-in equations and gallery structures; typing with build-up and autocorrect; moving and
// deleting with the math caret; conversion, display, justification and numbering; undo; and
// equations kept through a DOCX file.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "command_fixture.hpp"
#include "doc/eq/math_linear.hpp"
#include "doc/model/block.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/equation/templates.hpp"
#include "engine/math_gallery.hpp"
#include "python_peer.hpp"
#include "testing/tools.hpp"

namespace quirewell::engine {
namespace {

using doc::math::MNode;
using doc::math::MRun;
using doc::math::Row;
using doc::para::obj::Equation;
using nlohmann::json;
namespace eqcmd = cmd::equation;

// Runs the equation commands on a session, then reads the document, the math caret, the undo stack
// and the returned JSON. A typical test loads text, places the caret and inserts an equation;
// unless edit is false, s.math is then set and holds the equation's place in the document (at) and
// the position inside it (caret). edited() follows s.math, so it needs editing under way, while
// eq_at() finds an equation by its offset in either case. An equation has both a node tree and a
// linear text, and trees are checked against parse() of an expected text. Paragraph offsets count
// bytes, three for a placeholder.
class EquationCommands : public testing::CommandTest {
protected:
    // The equation whose placeholder is at the offset of the first paragraph.
    const Equation* eq_at(uint64_t off, uint32_t block = 0) const {
        const doc::para::InlineObject* o = para(block).object_at(static_cast<std::size_t>(off));
        return o ? o->as<Equation>() : nullptr;
    }
    // When nothing is being edited, or s.math leads to no equation, this records a failure and
    // hands out an empty static equation, so callers can read the result without a null check.
    const Equation& edited() const {
        const Equation* e = s.math ? eq_at(s.math->at.off, s.math->at.path.last()) : nullptr;
        EXPECT_NE(e, nullptr);
        static const Equation none;
        return e ? *e : none;
    }
    // Types the text one character at a time, as the keyboard sends it.
    void type(std::string_view text) {
        // Steps by whole code points, so "≤" goes out as one three-byte text and not as three
        // broken ones. The step is at least one byte, so a decoded length of zero can't keep the
        // loop in place.
        for (std::size_t i = 0; i < text.size();) {
            const auto d = base::utf8::decode(text, i);
            run("equation.type", json{{"text", base::utf8::encode(d.cp)}});
            i += d.len ? d.len : 1;
        }
    }
    // A new empty equation in an empty document, being edited.
    void start_empty() {
        load("");
        run("insert.equation");
    }
    // The name of the newest step, or an empty text when there is none, since back() may not be
    // called on an empty stack.
    std::string undo_name() const { return s.undo_stack.empty() ? std::string() : s.undo_stack.back()->name; }
};

// Gives the expected tree of a linear text. Comparing trees lets different sources meet: LaTeX
// \frac{a}{b} and linear a/b must both equal parse("a/b").
Row parse(std::string_view linear) { return doc::math_linear::parse(linear); }

// Null when the top row has no node i or when that node is of another kind, so a non-null result
// confirms both. The pointer leads into e and must not be kept across a command that changes the
// equation.
template <class T>
const T* top(const Equation& e, std::size_t i = 0) {
    return i < e.math.nodes.size() ? std::get_if<T>(&e.math.nodes[i].v) : nullptr;
}

// ---- the equation at the caret, editing, reading and replacing ----

TEST_F(EquationCommands, InsertingIntoAnEmptyParagraphMakesAnEmptyDisplayEquationBeingEdited) {
    load("");
    const json r = run("insert.equation");
    // The paragraph holds nothing else, so the equation becomes a display one. The empty path
    // means the caret is in the equation's top row.
    EXPECT_EQ(r, json::parse(R"({"display": true, "editing": true, "linear": "",
                                 "pos": {"off": 0, "path": []}})"));
    ASSERT_NE(eq_at(0), nullptr);
    EXPECT_TRUE(eq_at(0)->math.nodes.empty());
    EXPECT_EQ(s.math->at, doc::Pos::body(0, 0));
    EXPECT_EQ(undo_name(), "Equation");
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(para().text, "");
}

TEST_F(EquationCommands, InsertingOverSelectedTextTurnsTheTextIntoAnInlineEquation) {
    load("let x^2 be");
    // Bytes 4 to 7 hold "x^2". The selected text becomes the equation's source, and the text
    // around it makes the equation inline.
    select(0, 4, 0, 7);
    const json r = run("insert.equation");
    EXPECT_EQ(r["display"], false);
    EXPECT_EQ(r["linear"], "x^2");
    EXPECT_EQ(para().text, "let " + std::string(testing::kObjectChar) + " be");
    ASSERT_NE(eq_at(4), nullptr);
    EXPECT_EQ(eq_at(4)->math.nodes, parse("x^2"));
    ASSERT_NE(top<doc::math::Script>(*eq_at(4)), nullptr);
}

TEST_F(EquationCommands, ANewEquationIsATrackedInsertionWhileChangesAreTracked) {
    load("alpha beta");
    s.doc.settings.trackChanges = true;
    // Bytes 6 to 10 hold "beta". Rejecting all changes later has to do two things: take the
    // equation out and bring the replaced word back.
    select(0, 6, 0, 10);
    run("insert.equation");
    ASSERT_NE(eq_at(6), nullptr);
    EXPECT_EQ(eq_at(6)->linear, "beta");
    run("review.rejectAll");
    EXPECT_EQ(para().text, "alpha beta");
}

TEST_F(EquationCommands, InsertingFromEachSource) {
    struct Case {
        json args;
        std::string linear;
    } cases[] = {
        {{{"linear", "a/b"}}, "a/b"},
        {{{"latex", "\\frac{a}{b}"}}, "a/b"},
        {{{"builtin", "euler"}}, "e^(iπ)+1=0"},
        {{{"id", "frac.stacked"}}, "⬚/⬚"},
        // The first member present decides: the template, then the built-in equation, then LaTeX.
        {{{"id", "rad.sqrt"}, {"linear", "q"}}, "√⬚"},
        {{{"latex", "x^{2}"}, {"linear", "q"}}, "x^2"},
    };
    // Loading afresh for each case keeps the new equation at offset 0.
    for (const Case& c : cases) {
        load("");
        run("insert.equation", c.args);
        ASSERT_NE(eq_at(0), nullptr) << c.args.dump();
        EXPECT_EQ(eq_at(0)->math.nodes, parse(c.linear)) << c.args.dump();
    }
}

TEST_F(EquationCommands, InsertingRefusesUnknownNamesExactly) {
    // A name that isn't found is refused even when a usable linear or latex text stands beside it:
    // there is no falling back to the next source. Case matters too, since "pythagoras" is a known
    // name and "Pythagoras" isn't.
    for (const json& args : {json{{"builtin", "Pythagoras"}}, json{{"id", "Frac.stacked"}},
                             json{{"id", "nope"}, {"linear", "x"}}, json{{"builtin", "nope"}, {"latex", "x"}}}) {
        load("");
        EXPECT_EQ(fails("insert.equation", args), "bad parameters: unknown equation") << args.dump();
        EXPECT_EQ(para().text, "");
        // A refused insertion leaves neither text nor an undo step behind.
        EXPECT_TRUE(s.undo_stack.empty());
    }
}

TEST_F(EquationCommands, InsertingWithoutEditingLeavesTheCaretAfterTheEquation) {
    load("");
    const json r = run("insert.equation", json{{"builtin", "pythagoras"}, {"edit", false}});
    EXPECT_FALSE(s.math);
    // The placeholder fills bytes 0 to 3, so 3 is the position right after it.
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 3)));
    EXPECT_EQ(r["focus"]["off"], 3);
    EXPECT_EQ(eq_at(0)->linear, "a^2+b^2=c^2");
    EXPECT_TRUE(eq_at(0)->display);

    load("");
    // An explicit display value wins over the display form an empty paragraph would give.
    run("insert.equation", json{{"display", false}});
    EXPECT_FALSE(eq_at(0)->display);
}

TEST_F(EquationCommands, TheEquationAtTheCaretIsBesideItOrExactlySelected) {
    load("ab");
    caret(0, 1);
    run("insert.equation", json{{"linear", "x"}, {"edit", false}});  // "a", equation, "b"
    // The placeholder covers bytes 1 to 4. A caret at either edge counts, and so does a selection
    // of exactly that range in either direction. A caret at 0 or 5 is one byte too far out, and 0
    // to 5 takes in the letters as well.
    for (auto [anchor, focus, found] : {std::tuple{4, 4, true},
                                        {1, 1, true},
                                        {1, 4, true},
                                        {4, 1, true},
                                        {0, 0, false},
                                        {0, 5, false},
                                        {5, 5, false}}) {
        select(0, anchor, 0, focus);
        auto r = s.run("equation.get", json::object());
        ASSERT_EQ(r.has_value(), found) << anchor << " " << focus;
        if (found) {
            EXPECT_EQ((*r)["at"]["off"], 1);
        } else {
            EXPECT_EQ(r.error().message(), "not available: equation.get: no equation at the caret");
        }
    }
}

TEST_F(EquationCommands, GetDescribesWithoutChanging) {
    load("");
    run("insert.equation", json{{"linear", "a/b"}, {"edit", false}});
    // An equation read from a format that keeps only its linear text.
    Equation& e = *edit_para(0).object_at_mut(0)->as<Equation>();
    e.math.nodes.clear();
    // With its nodes gone, the equation has only "a/b" left to derive the LaTeX from. Comparing
    // with this copy afterwards shows that the command doesn't store what it works out.
    const doc::Document before = s.doc;
    const json r = run("equation.get");
    // pos is null because the equation is only beside the caret and not being edited.
    EXPECT_EQ(r, json::parse(R"({"at": {"off": 0, "path": [0], "story": "body"}, "display": true,
                                 "editing": false, "latex": "\\frac{a}{b}", "linear": "a/b",
                                 "linearForm": false, "pos": null})"));
    EXPECT_EQ(s.doc, before);
}

TEST_F(EquationCommands, EditPlacesTheCaretClampedOrAtTheEnd) {
    load("");
    run("insert.equation", json{{"linear", "ab/c"}, {"edit", false}});
    // Each pair in a path is a node index and a slot of that node: {0, 0} is the first slot of the
    // first node, here the numerator "ab". Offset 99 is cut back to its length, 2.
    run("equation.edit", json{{"pos", {{"path", {{0, 0}}}, {"off", 99}}}});
    EXPECT_EQ(s.math->caret, (doc::math_edit::MathPos{{{0, 0}}, 2}));  // the end of the numerator
    // While an equation is edited, the document's own caret rests at the start of its placeholder.
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 0)));
    // A path that isn't an array, or a missing offset as in the next call, sends the caret to the
    // end of the top row. That is 1 here, because a fraction counts as one position however much
    // it holds.
    run("equation.edit", json{{"pos", {{"path", "x"}, {"off", 0}}}});
    EXPECT_EQ(s.math->caret, (doc::math_edit::MathPos{{}, 1}));
    run("equation.edit", json{{"pos", {{"path", json::array()}}}});
    EXPECT_EQ(s.math->caret, (doc::math_edit::MathPos{{}, 1}));
}

TEST_F(EquationCommands, ExitGoesAfterTheEquationUnlessBeforeIsTrue) {
    load("");
    run("insert.equation", json{{"linear", "x"}, {"edit", false}});
    // Only the boolean true leaves on the near side, at 0. The text "yes" is not taken as true
    // and, like no argument at all, leaves at 3.
    for (auto [args, off] : {std::pair{json{{"before", true}}, 0}, {json{{"before", "yes"}}, 3}, {json::object(), 3}}) {
        caret(0, 0);
        run("equation.edit");
        run("equation.exit", args);
        EXPECT_FALSE(s.math);
        EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, off))) << args.dump();
    }
    EXPECT_EQ(fails("equation.exit"), "not available: equation.exit: not editing an equation");
}

TEST_F(EquationCommands, SetReplacesTheContentAndBuildsItUp) {
    start_empty();
    // Starting from linear form makes the next check meaningful: set has to clear the linear flag
    // as well as replace the content.
    run("equation.convert", json{{"to", "linear"}});
    ASSERT_TRUE(edited().math.linear);
    const json r = run("equation.set", json{{"latex", "\\sqrt{x}"}});
    EXPECT_FALSE(edited().math.linear);
    EXPECT_EQ(edited().math.nodes, parse("√x"));
    // The whole root is one node, so the end of the top row is 1.
    EXPECT_EQ(r["pos"], json::parse(R"({"off": 1, "path": []})"));
    EXPECT_EQ(undo_name(), "Set Equation");

    const doc::Document before = s.doc;
    EXPECT_EQ(fails("equation.set"), "bad parameters: give linear or latex");
    // The unknown id decides before the linear text is looked at, so this is refused although "x"
    // alone would do.
    EXPECT_EQ(fails("equation.set", json{{"id", "no.such"}, {"linear", "x"}}), "bad parameters: give linear or latex");
    EXPECT_EQ(s.doc, before);
}

TEST_F(EquationCommands, AnotherDocumentEndsTheEditing) {
    load("");
    run("insert.equation", json{{"linear", "x"}});
    // The copy has an equation where s.math points, so the old position would still lead to one.
    // Editing must end because the document was replaced, not because the place became invalid.
    doc::Document other = s.doc;  // an equation at the same place
    s.set_document(std::move(other));
    EXPECT_FALSE(s.math);
}

// ---- typing, moving and deleting ----

TEST_F(EquationCommands, TypingBuildsUpAtSpacesTabsAndRelations) {
    struct Case {
        const char* typed;
        const char* linear;  // of the equation afterwards
        // The count tells a built structure from plain text where the linear text can't: "a/b+" is
        // still one run, while "a/b=" is a fraction followed by a run with the equals sign.
        std::size_t nodes;   // top-level nodes
    } cases[] = {
        {"a/b ", "a/b", 1},     // the space builds the fraction and is swallowed
        {"a/b  ", "a/b ", 2},   // a second space has nothing to build: it stays
        {"a/b\t", "a/b\t", 2},  // the tab builds and is then inserted
        {"a/b=", "a/b=", 2},    // so does a relation
        {"a/b≤", "a/b≤", 2},    // and a relation beyond ASCII
        {"a/b+", "a/b+", 1},    // a plus sign builds nothing: still one run
        {"a/b→", "a/b→", 2},    // an arrow builds
        {"a/b∉", "a/b∉", 2},    // a negated relation builds
        {"a/b∊", "a/b∊", 1},    // the small element sign is no trigger
        {"\\alpha ", "α", 1},   // autocorrect of a keyword at a space
        {"x\\le ", "x≤", 1},    // the keyword becomes its symbol, the space goes
    };
    for (const Case& c : cases) {
        start_empty();
        type(c.typed);
        EXPECT_EQ(edited().linear, c.linear) << c.typed;
        EXPECT_EQ(edited().math.nodes.size(), c.nodes) << c.typed;
    }
    start_empty();
    type("a/b ");
    ASSERT_NE(top<doc::math::Frac>(edited()), nullptr);
    // The caret stands behind the fraction in the top row, ready for more typing, and not inside
    // the denominator.
    EXPECT_EQ(s.math->caret, (doc::math_edit::MathPos{{}, 1}));
}

TEST_F(EquationCommands, TypedTextMergesIntoOneTypingStep) {
    start_empty();
    // Counted after start_empty, whose insertion has a step of its own. The four characters arrive
    // as four commands, yet they add one step, and undoing it takes back the text and the build-up
    // together.
    const std::size_t steps = s.undo_stack.size();
    type("a/b ");
    EXPECT_EQ(s.undo_stack.size(), steps + 1);
    EXPECT_EQ(undo_name(), "Typing");
    ASSERT_TRUE(s.undo());
    EXPECT_TRUE(eq_at(0)->math.nodes.empty());
}

TEST_F(EquationCommands, NormalTextBuildsNothing) {
    start_empty();
    EXPECT_EQ(run("equation.normalText"), (json{{"normalText", true}}));
    type("a/b ");
    // The same keys make a fraction in ordinary math text. Here they stay one run, marked nor,
    // with the final space kept.
    ASSERT_EQ(edited().math.nodes.size(), 1u);
    const auto* r = top<MRun>(edited());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->text, "a/b ");
    EXPECT_TRUE(r->nor);
    // Without a value the command flips the state, so true becomes false. With a value it sets the
    // state, and asking again for false leaves it false.
    EXPECT_EQ(run("equation.normalText"), (json{{"normalText", false}}));
    EXPECT_EQ(run("equation.normalText", json{{"value", false}}), (json{{"normalText", false}}));
}

TEST_F(EquationCommands, TypingTakesAtMostTenThousandCharacters) {
    start_empty();
    // One character more than the limit: the text is cut to the first 10,000 and the command still
    // succeeds.
    run("equation.type", json{{"text", std::string(10'001, 'x')}});
    EXPECT_EQ(edited().linear.size(), 10'000u);
    EXPECT_EQ(fails("equation.type", json{{"text", 5}}), "bad parameters: `text` (string) is required");
}

TEST_F(EquationCommands, TypingInLinearFormIsLiteral) {
    start_empty();
    run("equation.convert", json{{"to", "linear"}});
    run("equation.type", json{{"text", "a/b "}});
    ASSERT_EQ(edited().math.nodes.size(), 1u);
    // In linear form neither the slash nor the space builds anything; everything typed stays in a
    // single literal run, space included.
    EXPECT_TRUE(top<MRun>(edited())->lit);
    EXPECT_EQ(edited().linear, "a/b ");
}

TEST_F(EquationCommands, MovingLeavesAtTheEndsAndRefusesUnknownDirections) {
    load("");
    run("insert.equation", json{{"linear", "x"}});  // the caret after the x
    // Direction names are matched with their case, so "Left" is refused where "left" works.
    EXPECT_EQ(fails("equation.move", json{{"dir", "Left"}}), "bad parameters: unknown direction Left");
    // There is nothing above a plain x, so the caret stays where it is and editing goes on. Only
    // moving past an end leaves the equation.
    run("equation.move", json{{"dir", "up"}});
    EXPECT_EQ(s.math->caret, (doc::math_edit::MathPos{{}, 1}));
    // A missing direction means right. The caret is already at the last position, 1, so this step
    // leaves and lands behind the placeholder at 3.
    run("equation.move");  // right, past the end
    EXPECT_FALSE(s.math);
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 3)));

    run("equation.edit", json{{"pos", {{"path", json::array()}, {"off", 0}}}});
    const json r = run("equation.move", json{{"dir", "left"}});
    EXPECT_FALSE(s.math);
    // Leaving to the left puts the document caret in front of the placeholder.
    EXPECT_EQ(r["focus"]["off"], 0);
}

TEST_F(EquationCommands, MovingThroughAStructure) {
    load("");
    run("insert.equation", json{{"id", "frac.stacked"}});
    EXPECT_EQ(s.math->caret, (doc::math_edit::MathPos{{{0, 0}}, 0}));  // in the empty numerator
    run("equation.move", json{{"dir", "down"}});
    // Down goes from the numerator, slot 0, to the denominator, slot 1, of the same fraction.
    EXPECT_EQ(s.math->caret, (doc::math_edit::MathPos{{{0, 1}}, 0}));
    run("equation.move", json{{"dir", "prev"}});
    EXPECT_EQ(s.math->caret, (doc::math_edit::MathPos{{{0, 0}}, 0}));
    run("equation.move", json{{"dir", "end"}});  // the numerator is empty: on to the end of the equation
    EXPECT_EQ(s.math->caret, (doc::math_edit::MathPos{{}, 1}));
    EXPECT_TRUE(s.undo_stack.size() == 1u);  // moving changed nothing
}

TEST_F(EquationCommands, MovingBuildsUpPendingTextAsItsOwnUndoStep) {
    start_empty();
    type("a/b");
    // A move that builds up changes the document, so the generation must rise as it does for an
    // edit; a plain move has nothing to count.
    const uint64_t generation = s.edit_generation;
    run("equation.move", json{{"dir", "left"}});
    ASSERT_NE(top<doc::math::Frac>(edited()), nullptr);
    EXPECT_EQ(undo_name(), "Build Up");
    EXPECT_GT(s.edit_generation, generation);
    EXPECT_TRUE(s.math);
    // Undo takes back the build-up alone. The typed a/b is still there, again as one plain run,
    // because typing has its own step.
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(eq_at(0)->linear, "a/b");
    ASSERT_EQ(eq_at(0)->math.nodes.size(), 1u);
    EXPECT_NE(top<MRun>(*eq_at(0)), nullptr);

    // Nothing to build: no step.
    start_empty();
    type("ab");
    const std::size_t steps = s.undo_stack.size();
    run("equation.move", json{{"dir", "left"}});
    EXPECT_EQ(s.undo_stack.size(), steps);
}

TEST_F(EquationCommands, MovingBuildsUpOnlyWhereTheProtectionAllowsChanges) {
    // An equation holding a keyword not yet replaced, as a file may bring it.
    const auto pending = [&](const char* protection) {
        load("");
        run("insert.equation", json{{"linear", "x"}, {"edit", false}});
        // The tree is replaced directly, without a command. The protection goes on only after the
        // insertion, so that it bears on the move alone, and the history is cleared so that any
        // step found later comes from the move. Entering the equation comes last and puts the
        // caret at the end of the new text.
        edit_para(0).object_at_mut(0)->as<Equation>()->math.nodes = {MNode{MRun("\\alpha")}};
        s.doc.settings.protection = protection;
        s.reset_history();
        run("equation.edit");
    };
    pending("readOnly");
    const doc::Document before = s.doc;
    run("equation.move", json{{"dir", "left"}});
    EXPECT_EQ(s.doc, before);
    EXPECT_TRUE(s.undo_stack.empty());
    // The caret starts behind the six characters of \alpha and goes one to the left, to 5. With
    // the keyword still unreplaced, the move is an ordinary one.
    EXPECT_EQ(s.math->caret, (doc::math_edit::MathPos{{}, 5}));  // it moved all the same

    // This protection permits changes, so the same move now replaces the keyword and records a
    // step.
    pending("trackedChanges");
    run("equation.move", json{{"dir", "left"}});
    EXPECT_EQ(eq_at(0)->linear, "α");
    EXPECT_EQ(undo_name(), "Build Up");
}

TEST_F(EquationCommands, DeletingRemovesCharactersThenTheEmptyEquation) {
    load("ab");
    caret(0, 1);
    // The caret ends up behind the y, so the backspace below removes y and leaves "x".
    run("insert.equation", json{{"linear", "xy"}});
    run("equation.backspace");
    EXPECT_EQ(edited().linear, "x");
    // Delete works forwards, so the caret must first go in front of the x.
    run("equation.move", json{{"dir", "home"}});
    run("equation.delete");
    EXPECT_TRUE(edited().math.nodes.empty());
    EXPECT_EQ(undo_name(), "Delete in Equation");
    // With no character left, one more backspace removes the equation itself and ends the editing.
    // The document caret lands at 1, between a and b, where the placeholder was.
    const json r = run("equation.backspace");
    EXPECT_FALSE(s.math);
    EXPECT_EQ(para().text, "ab");
    EXPECT_EQ(r["focus"]["off"], 1);
    ASSERT_TRUE(s.undo());
    EXPECT_NE(eq_at(1), nullptr);
}

TEST_F(EquationCommands, EnterBuildsUpThenLeavesWithANewParagraph) {
    start_empty();
    type("a/b");
    // The first Enter finds text to build, so it builds it and stays. The second finds nothing
    // pending, so it leaves and opens a new paragraph, with the caret at its start.
    run("equation.enter");
    ASSERT_NE(top<doc::math::Frac>(edited()), nullptr);
    EXPECT_TRUE(s.math);
    const json r = run("equation.enter");
    EXPECT_FALSE(s.math);
    EXPECT_EQ(s.doc.body.size(), 2u);
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(1, 0)));
    EXPECT_EQ(r["focus"]["path"], json::array({1}));

    // A number mark wraps the equation into an equation array.
    start_empty();
    type("E=mc^2#(1)");
    run("equation.enter");
    ASSERT_NE(top<doc::math::EqArr>(edited()), nullptr);

    // In linear form Enter always leaves.
    start_empty();
    run("equation.convert", json{{"to", "linear"}});
    // This text could be built into a fraction, as above. In linear form it isn't, and one Enter
    // is enough to leave.
    type("a/b");
    run("equation.enter");
    EXPECT_FALSE(s.math);
    EXPECT_EQ(s.doc.body.size(), 2u);
}

TEST_F(EquationCommands, EditingCommandsNeedAnEquationBeingEdited) {
    load("text");
    // The arguments serve all of these commands at once: text for typing, action for changing a
    // structure. With them present, the only reason left to refuse is that nothing is being
    // edited.
    for (const char* id : {"equation.type", "equation.move", "equation.backspace", "equation.delete", "equation.enter",
                           "equation.structureActions", "equation.structure"})
        EXPECT_EQ(fails(id, json{{"text", "x"}, {"action", "remove"}}),
                  std::string("not available: ") + id + ": not editing an equation");
    // These commands accept an equation beside the caret without editing, so their message names
    // the caret instead.
    for (const char* id :
         {"equation.edit", "equation.get", "equation.set", "equation.display", "equation.justify", "equation.number"})
        EXPECT_EQ(fails(id), std::string("not available: ") + id + ": no equation at the caret");
    // For convert, the message comes without the command's id. With all set it needs no equation
    // at the caret and succeeds even when there is none to convert.
    EXPECT_EQ(fails("equation.convert"), "not available: no equation at the caret");
    EXPECT_EQ(run("equation.convert", json{{"all", true}}), (json{{"converted", 0}}));
}

// ---- structures, symbols and the gallery ----

TEST_F(EquationCommands, StructuresGoIntoTheEditedEquation) {
    start_empty();
    // The typed run becomes node 0 and the fraction node 1, so the path [1, 0] in the answer is
    // the numerator of the second node.
    type("x+");
    const json r = run("equation.insertStructure", json{{"id", "frac.stacked"}});
    ASSERT_EQ(edited().math.nodes.size(), 2u);
    ASSERT_NE(top<doc::math::Frac>(edited(), 1), nullptr);
    EXPECT_EQ(r["pos"], json::parse(R"({"off": 0, "path": [[1, 0]]})"));
    EXPECT_EQ(undo_name(), "Insert Structure");
    EXPECT_EQ(fails("equation.insertStructure", json{{"id", "no.such"}}),
              "bad parameters: give an id, linear or latex");
    EXPECT_EQ(fails("equation.insertStructure"), "bad parameters: give an id, linear or latex");

    // The two refused calls left the caret in the empty numerator, so both symbols go there and
    // not to the end of the equation. In the linear text the still empty denominator is written as
    // ().
    run("equation.insertSymbol", json{{"char", "αβ"}});
    EXPECT_EQ(edited().linear, "x+αβ/()");
    EXPECT_EQ(fails("equation.insertSymbol"), "bad parameters: `char` (string) is required");
}

TEST_F(EquationCommands, TemplatesSetTheLimitPlacementOfTheirOperators) {
    struct Case {
        const char* id;
        // The placement the template must give its operator, whatever is usual for that operator:
        // the list has sums with subSup and integrals with undOvr.
        std::optional<doc::math::LimLoc> lim;
    } cases[] = {
        {"int.limits", doc::math::LimLoc::subSup},        {"int.stacked", doc::math::LimLoc::undOvr},
        {"nary.sumLimits", doc::math::LimLoc::undOvr},    {"nary.sumScripts", doc::math::LimLoc::subSup},
        {"nary.binomial", doc::math::LimLoc::undOvr},     {"nary.sumSub", doc::math::LimLoc::subSup},
        {"int.volumeStacked", doc::math::LimLoc::undOvr},
    };
    for (const Case& c : cases) {
        load("");
        run("equation.insertStructure", json{{"id", c.id}});  // nothing edited: a new equation
        ASSERT_TRUE(s.math) << c.id;
        const auto* nary = top<doc::math::Nary>(edited());
        ASSERT_NE(nary, nullptr) << c.id;
        EXPECT_EQ(nary->lim_loc, c.lim) << c.id;
    }
    // Without a placement the reader's own stands.
    load("");
    run("equation.insertStructure", json{{"id", "nary.sum"}});
    // Compares with what the reader makes of the same text, so the test doesn't fix a default of
    // its own.
    const Row plain = parse("∑▒⬚");
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(top<doc::math::Nary>(edited())->lim_loc, std::get<doc::math::Nary>(plain[0].v).lim_loc);
}

TEST_F(EquationCommands, ASymbolWithNothingEditedStartsANewEquation) {
    load("");
    const json r = run("equation.insertSymbol", json{{"char", "α"}});
    // The new equation is open for editing, so the next character can follow the symbol at once.
    EXPECT_EQ(r["editing"], true);
    EXPECT_EQ(r["linear"], "α");
}

TEST_F(EquationCommands, StructureActionsAndChanges) {
    load("");
    run("insert.equation", json{{"linear", "a/b"}, {"edit", false}});
    // Puts the caret behind the a in the numerator, since the actions offered depend on the
    // structure around the caret.
    run("equation.edit", json{{"pos", {{"path", {{0, 0}}}, {"off", 1}}}});
    const json list = run("equation.structureActions")["actions"];
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0], json::parse(R"({"action": "frac.skewed", "label": "Change to Skewed Fraction", "level": 0})"));

    // No level is given, so the action applies at the level it is offered for, here the fraction
    // at level 0.
    run("equation.structure", json{{"action", "frac.skewed"}});
    EXPECT_EQ(top<doc::math::Frac>(edited())->kind, doc::math::FracKind::skewed);
    EXPECT_EQ(undo_name(), "Change Structure");

    const doc::Document before = s.doc;
    // This action isn't offered inside a fraction. Naming a level doesn't force it, and the answer
    // is the same either way.
    EXPECT_EQ(fails("equation.structure", json{{"action", "rad.toggleDegree"}}),
              "bad parameters: rad.toggleDegree doesn't apply here");
    EXPECT_EQ(fails("equation.structure", json{{"action", "rad.toggleDegree"}, {"level", 0}}),
              "bad parameters: rad.toggleDegree doesn't apply here");
    EXPECT_EQ(fails("equation.structure"), "bad parameters: `action` (string) is required");
    EXPECT_EQ(s.doc, before);

    run("equation.structure", json{{"action", "remove"}, {"level", -1}});  // no usable level: the offered one
    // Removing the fraction keeps what its slots held, in order: the a and the b end up side by
    // side.
    EXPECT_EQ(edited().linear, "ab");
}

TEST_F(EquationCommands, TheGalleryListsEveryTemplateWithItsTexts) {
    const json g = run("equation.gallery");
    // These totals are exact, so adding or removing a gallery entry means changing them here,
    // together with the two counts of 222 below.
    ASSERT_EQ(g["structures"].size(), 11u);
    EXPECT_EQ(g["symbols"].size(), 8u);
    EXPECT_EQ(g["builtins"].size(), 14u);
    EXPECT_EQ(g["structures"][4]["label"], "Large Operator");
    EXPECT_EQ(g["structures"][8]["label"], "Limit and Log");
    std::size_t count = 0;
    // Collects the distinct ids. When the set is as large as the count, no id occurs twice, so a
    // lookup by id can mean only one template.
    std::set<std::string> ids;
    for (const json& gallery : g["structures"])
        for (const json& section : gallery["sections"])
            for (const json& t : section["templates"]) {
                ++count;
                ids.insert(t["id"].get<std::string>());
                EXPECT_FALSE(t["label"].get<std::string>().empty()) << t["id"];
                EXPECT_FALSE(t["linear"].get<std::string>().empty()) << t["id"];
                // Every template's text must give the reader at least one node.
                EXPECT_FALSE(parse(t["linear"].get<std::string>()).empty()) << t["id"];
            }
    EXPECT_EQ(count, 222u);
    EXPECT_EQ(ids.size(), 222u);
    EXPECT_EQ(g["structures"][0]["sections"][0]["templates"][0],
              json::parse(R"({"id": "frac.stacked", "label": "Stacked Fraction", "linear": "⬚/⬚"})"));
}

TEST(EquationTemplates, LookupIsExact) {
    // The two ids differ only in case and belong to different templates, so a lookup that ignored
    // case would return the wrong one.
    ASSERT_NE(math_gallery::template_("frac.dydx"), nullptr);
    ASSERT_NE(math_gallery::template_("frac.DyDx"), nullptr);
    EXPECT_EQ(math_gallery::template_("frac.dydx")->label, "Differential");
    EXPECT_EQ(math_gallery::template_("frac.DyDx")->label, "Change in y over change in x");
    EXPECT_NE(math_gallery::template_("op.leftArrowBelow")->linear,
              math_gallery::template_("op.LeftArrowBelow")->linear);
    // Other case, a leading space, an empty id and the name of a gallery all find nothing.
    for (const char* id : {"FRAC.STACKED", " frac.stacked", "", "fraction", "Fraction"})
        EXPECT_EQ(math_gallery::template_(id), nullptr) << id;
    using doc::math::LimLoc;
    struct Case {
        const char* id;
        const char* label;
        const char* linear;
        // The linear text doesn't settle the placement: nary.coprodLower and nary.sumSub share the
        // form _⬚▒⬚ after the operator, yet one is undOvr and the other subSup. An empty value
        // means the template sets none.
        std::optional<LimLoc> lim;
    } cases[] = {
        {"int.surfaceLimits", "Surface Integral with Limits", "∯_⬚^⬚▒⬚", LimLoc::subSup},
        {"int.volumeStacked", "Volume Integral with Stacked Limits", "∰_⬚^⬚▒⬚", LimLoc::undOvr},
        {"nary.coprodLower", "Coproduct with Lower Limit", "∐_⬚▒⬚", LimLoc::undOvr},
        {"nary.sumSub", "Summation with Subscript Limit", "∑_⬚▒⬚", LimLoc::subSup},
        {"nary.binomial", "Summation over binomials", "∑_k▒〖(n¦k)〗", LimLoc::undOvr},
        {"fn.acsch", "Inverse Hyperbolic Cosecant Function", "csch^(−1)\u2061⬚", std::nullopt},
        {"mat.2x3", "2×3 Empty Matrix", "■(⬚&⬚&⬚@⬚&⬚&⬚)", std::nullopt},
        {"nary.unionScripts", "Union with Subscript-Superscript Limits", "⋃_⬚^⬚▒⬚", LimLoc::subSup},
        {"nary.sqcup", "Square Union", "⨆▒⬚", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto* t = math_gallery::template_(c.id);
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_EQ(t->label, c.label);
        EXPECT_EQ(t->linear, c.linear);
        EXPECT_EQ(t->lim, c.lim) << c.id;
    }
}

// ---- conversion, input format, display, justification, numbering ----

TEST_F(EquationCommands, ConvertingBetweenLinearAndBuiltUp) {
    load("");
    run("insert.equation", json{{"linear", "a/b"}});
    // The target is accepted with a capital letter here, unlike a direction in equation.move.
    const json r = run("equation.convert", json{{"to", "Linear"}});
    ASSERT_TRUE(edited().math.linear);
    ASSERT_EQ(edited().math.nodes.size(), 1u);
    // The converted equation is a single literal run, so its slash is plain text and not a
    // fraction waiting to be built.
    EXPECT_TRUE(top<MRun>(edited())->lit);
    EXPECT_EQ(edited().linear, "a/b");
    EXPECT_EQ(r["pos"]["off"], 3);  // the end of the linear text
    EXPECT_EQ(undo_name(), "Convert");

    run("equation.convert", json{{"to", "professional"}});
    EXPECT_FALSE(edited().math.linear);
    EXPECT_EQ(edited().math.nodes, parse("a/b"));
    const Row built = edited().math.nodes;
    run("equation.convert", json{{"to", "professional"}});  // already built up: unchanged
    EXPECT_EQ(edited().math.nodes, built);
}

TEST_F(EquationCommands, ConversionFollowsTheInputFormat) {
    load("");
    run("insert.equation", json{{"linear", "a/b"}});
    // The format is recognised in any case here and reported in lower case. It governs both
    // directions of conversion: how the linear form is written, and how it is read when built up
    // again.
    EXPECT_EQ(run("equation.inputFormat", json{{"format", "LaTeX"}}), (json{{"format", "latex"}}));
    run("equation.convert", json{{"to", "linear"}});
    EXPECT_EQ(edited().linear, "\\frac{a}{b}");
    EXPECT_EQ(top<MRun>(edited())->text, "\\frac{a}{b}");
    run("equation.convert", json{{"to", "professional"}});
    EXPECT_EQ(edited().math.nodes, parse("a/b"));

    run("equation.convert", json{{"to", "linear"}});
    // An unknown format isn't refused; it selects unicode. The equation is still holding LaTeX
    // text from the conversion just before, which the change of format doesn't rewrite.
    EXPECT_EQ(run("equation.inputFormat", json{{"format", "tex"}}), (json{{"format", "unicode"}}));
    EXPECT_EQ(run("equation.inputFormat"), (json{{"format", "unicode"}}));
    run("equation.convert", json{{"to", "professional"}});
    EXPECT_EQ(edited().math.nodes, parse("\\frac{a}{b}"));  // the same text read as linear notation
}

TEST_F(EquationCommands, ConvertingAllCountsEveryEquation) {
    load("one\ntwo");
    // Each insertion leaves the caret behind its equation, so y follows x directly and the
    // placeholders stand at 0 and 3.
    run("insert.equation", json{{"linear", "x"}, {"edit", false}});
    run("insert.equation", json{{"linear", "y"}, {"edit", false}});
    caret(1, 0);
    run("insert.equation", json{{"linear", "z"}});
    // Converts z alone first. The conversion of all still answers 3, so an equation already in
    // linear form is counted too.
    run("equation.convert", json{{"to", "linear"}});
    EXPECT_EQ(run("equation.convert", json{{"to", "linear"}, {"all", true}}), (json{{"converted", 3}}));
    // Converting all puts the caret at the start of the edited equation, while converting a single
    // one puts it at the end.
    EXPECT_EQ(s.math->caret, (doc::math_edit::MathPos{{}, 0}));
    for (const Equation* e : {eq_at(0), eq_at(3), eq_at(0, 1)}) {
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->math.linear);
    }
    EXPECT_EQ(undo_name(), "Convert");
    // One step covers all the equations of the command, so a single undo gives the first one its
    // built-up form again.
    ASSERT_TRUE(s.undo());
    EXPECT_FALSE(eq_at(0)->math.linear);
}

TEST_F(EquationCommands, DisplayAndJustification) {
    load("text ");
    caret(0, 5);
    // Text stands before the equation, so it starts inline.
    run("insert.equation", json{{"linear", "x"}});
    EXPECT_FALSE(edited().display);
    // Without a value the command toggles. Setting true on an equation that is already a display
    // one leaves it so.
    EXPECT_EQ(run("equation.display")["display"], true);
    EXPECT_EQ(run("equation.display", json{{"value", true}})["display"], true);
    EXPECT_EQ(run("equation.display", json{{"value", false}})["display"], false);
    EXPECT_EQ(undo_name(), "Change to Display");

    struct Case {
        json jc;
        doc::math::MathJc want;
    } cases[] = {{"right", doc::math::MathJc::right},
                 {"Left", doc::math::MathJc::centerGroup},
                 {"left", doc::math::MathJc::left},
                 {"center", doc::math::MathJc::center},
                 {7, doc::math::MathJc::centerGroup}};
    for (const Case& c : cases) {
        // Going back to inline first shows that justifying turns the equation into a display one
        // by itself. "Left" with a capital and the number 7 aren't refused: both end as
        // centerGroup.
        run("equation.display", json{{"value", false}});
        run("equation.justify", json{{"jc", c.jc}});
        EXPECT_EQ(edited().math.jc, c.want) << c.jc.dump();
        EXPECT_TRUE(edited().display);
    }
}

TEST_F(EquationCommands, NumberingAddsAndRemovesTheMark) {
    load("text ");
    caret(0, 5);
    run("insert.equation", json{{"linear", "E=mc^2"}});
    const Row original = edited().math.nodes;
    // Without a value this toggles, and here it adds a number: the content becomes the first row
    // of an equation array that carries the mark, and the inline equation turns into a display
    // one.
    const json r = run("equation.number");
    ASSERT_NE(top<doc::math::EqArr>(edited()), nullptr);
    EXPECT_TRUE(doc::math::has_number_mark(top<doc::math::EqArr>(edited())->rows.at(0)));
    EXPECT_TRUE(edited().display);
    EXPECT_EQ(r["pos"], json::parse(R"({"off": 0, "path": []})"));
    EXPECT_EQ(undo_name(), "Equation Number");

    const Row numbered = edited().math.nodes;
    run("equation.number", json{{"value", true}});  // already numbered: unchanged
    EXPECT_EQ(edited().math.nodes, numbered);
    // No value again, but now the equation is numbered, so the toggle removes the mark and the
    // array, and the tree equals the first one again. Asking for false after that changes nothing.
    run("equation.number");
    EXPECT_EQ(edited().math.nodes, original);
    run("equation.number", json{{"value", false}});
    EXPECT_EQ(edited().math.nodes, original);

    // A number with its text: removing it keeps what stands before the mark.
    run("equation.set", json{{"linear", "a=b#(3)"}});
    ASSERT_NE(top<doc::math::EqArr>(edited()), nullptr);
    run("equation.number", json{{"value", false}});
    EXPECT_EQ(edited().linear, "a=b");
}

// An equation just turned into its linear form keeps its text through numbering: the answer,
// the document's text and its word count still hold it, and it reads back built up.
TEST_F(EquationCommands, NumberingAnEquationInLinearFormKeepsItsText) {
    load("text ");
    caret(0, 5);
    run("insert.equation", json{{"linear", "E=mc^2"}});
    run("equation.convert", json{{"to", "linear"}});
    // Counted after the conversion, so the comparison further down covers the effect of the
    // numbering alone.
    const std::size_t words = s.doc.story_zuva_count(doc::StoryRef::Body());
    const json r = run("equation.number", json{{"value", true}});
    EXPECT_EQ(r["linear"], edited().linear);
    EXPECT_NE(edited().linear.find("E=mc^2#"), std::string::npos) << edited().linear;
    // Numbering doesn't build the equation up. The mark is added as a # behind the text, and the
    // form stays linear.
    EXPECT_TRUE(edited().math.linear);
    EXPECT_NE(s.doc.story_text(doc::StoryRef::Body(), false).find("E=mc^2#"), std::string::npos);
    EXPECT_EQ(s.doc.story_zuva_count(doc::StoryRef::Body()), words);

    run("equation.convert", json{{"to", "professional"}});
    // Building up now reads the # from the text and makes the array, so the number added in linear
    // form isn't lost.
    ASSERT_NE(top<doc::math::EqArr>(edited()), nullptr);
    EXPECT_TRUE(doc::math::has_number_mark(top<doc::math::EqArr>(edited())->rows.at(0)));
    run("equation.convert", json{{"to", "linear"}});
    EXPECT_EQ(run("equation.number", json{{"value", false}})["linear"], "E=mc^2");
    // Asked for what it already has, the equation keeps its text as typed.
    run("equation.set", json{{"linear", "a  +b"}});
    run("equation.convert", json{{"to", "linear"}});
    // Taken after the conversion, with the spaces as they stand in the linear form. Removing a
    // number the equation doesn't have must return exactly this text, and not one written anew.
    const std::string typed = edited().linear;
    EXPECT_EQ(run("equation.number", json{{"value", false}})["linear"], typed);
}

// ---- undo and files ----

TEST_F(EquationCommands, EachChangingCommandIsOneUndoStep) {
    struct Case {
        const char* id;
        json args;
    } cases[] = {
        {"equation.type", {{"text", "a/b "}}},      {"equation.insertStructure", {{"id", "rad.sqrt"}}},
        {"equation.insertSymbol", {{"char", "π"}}}, {"equation.backspace", json::object()},
        {"equation.convert", {{"to", "linear"}}},   {"equation.display", json::object()},
        {"equation.justify", {{"jc", "left"}}},     {"equation.number", json::object()},
        {"equation.set", {{"linear", "q"}}},        {"equation.structure", {{"action", "remove"}}},
    };
    for (const Case& c : cases) {
        load("");
        run("insert.equation", json{{"linear", "x/y"}, {"edit", false}});
        // The caret goes into the denominator behind the y, where each command has something to
        // act on: a character for backspace and a fraction for remove.
        run("equation.edit", json{{"pos", {{"path", {{0, 1}}}, {"off", 1}}}});
        const doc::Document before = s.doc;
        // Recorded after the equation is opened, so the difference comes from the command under
        // test alone.
        const std::size_t steps = s.undo_stack.size();
        run(c.id, c.args);
        // Checked before the undo: a command that did nothing would otherwise pass the comparison
        // with the earlier document.
        EXPECT_NE(s.doc, before) << c.id;
        EXPECT_EQ(s.undo_stack.size(), steps + 1) << c.id;
        ASSERT_TRUE(s.undo()) << c.id;
        EXPECT_EQ(s.doc, before) << c.id;
    }
}

TEST_F(EquationCommands, EquationsSurviveADocxFile) {
    load("Inline ");
    caret(0, 7);
    // Not editing leaves the caret behind the equation, so the new paragraph begins there. The
    // equations below are inserted with editing on and need equation.exit first.
    run("insert.equation", json{{"linear", "a/b+√x"}, {"edit", false}});
    run("text.newParagraph");
    run("insert.equation", json{{"latex", "\\sum_{k=0}^{n} k^{2}"}});
    run("equation.justify", json{{"jc", "left"}});
    run("equation.exit");
    run("text.newParagraph");
    run("insert.equation", json{{"builtin", "quadratic"}});
    run("equation.exit");
    run("text.newParagraph");
    run("insert.equation", json{{"linear", "E=mc^2#(1)"}});
    run("equation.exit");

    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    std::vector<const Equation*> mine, theirs;
    // Gathers the equations in document order, so that the same index means the same equation in
    // both lists. The pointers lead into the documents, which must stay alive and unchanged until
    // the comparison is done.
    auto collect = [](const doc::Document& d, std::vector<const Equation*>& out) {
        for (const doc::Path& path : d.para_paths(doc::StoryRef::Body())) {
            const doc::para::Paragraph* p = d.para(doc::StoryRef::Body(), path);
            for (std::size_t off : p->object_offsets())
                if (const Equation* e = p->object_at(off)->as<Equation>()) out.push_back(e);
        }
    };
    collect(s.doc, mine);
    collect(*back, theirs);
    // Both sizes are asserted before the loop, which indexes the two lists up to 4.
    ASSERT_EQ(mine.size(), 4u);
    ASSERT_EQ(theirs.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(theirs[i]->math.nodes, mine[i]->math.nodes) << i;
        EXPECT_EQ(theirs[i]->display, mine[i]->display) << i;
        EXPECT_EQ(theirs[i]->math.jc, mine[i]->math.jc) << i;
        EXPECT_EQ(theirs[i]->linear, mine[i]->linear) << i;
    }

    // Stands after the comparison above, so that part has already run when the outside tool is
    // asked for.
    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    const std::string script =
        "import docx,sys\n"
        "b=docx.Document(sys.argv[1]).element.body\n"
        "M='{http://schemas.openxmlformats.org/officeDocument/2006/math}'\n"
        "print(len(b.findall('.//'+M+'oMath')), len(b.findall('.//'+M+'oMathPara')), len(b.findall('.//'+M+'f')))\n";
    auto [status, out] = testing::python_over(std::string_view(bytes->data(), bytes->size()), "math.docx", script);
    ASSERT_EQ(status, 0) << out;
    // Four equations in all. Three are display ones with an oMathPara around them, the first being
    // inline after its text. The two fractions are a/b and the one in the quadratic formula.
    EXPECT_EQ(out, "4 3 2\n");
}

}  // namespace
}  // namespace quirewell::engine
