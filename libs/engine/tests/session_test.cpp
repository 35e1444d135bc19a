/*
 * Exercises an editing session through its public state: undo and redo history, replacing and
 * saving the document, selections and typing properties, and the reading and writing of
 * preferences. Tests build a small document, move it into a `Session`, change it directly or
 * through `run`, and then compare document, stacks and counters with what stood before. In the
 * undo tests a checkpoint comes before its edit, because a step holds the state to go back to.
 * Several tests compare addresses rather than contents, since sharing between a step and the live
 * document is the very thing they check. The preference tests go from JSON text to records and
 * back, and pin error messages word for word.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <utility>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/inline_object.hpp"
#include "docx/read/read.hpp"
#include "engine/session.hpp"
#include "engine/session/history_internal.hpp"
#include "engine/session/password.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/prefs.hpp"
#include "engine/settings/prefs_internal.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

// The markup options' form in the preferences file, which a saved file shows only among the rest.
namespace quirewell::engine::detail {
// Declared here by hand, so the signature has to follow the definition. A changed parameter type
// would show up when linking, but a changed return type might not.
OrderedJson markup_json(const MarkupOptions& m);
// The preferences of a JSON text, duplicate members refused.
std::expected<session::Prefs, CmdError> prefs_from_text(std::string_view text);
}  // namespace quirewell::engine::detail

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

// Many tests count on these exact texts: blocks 0, 1 and 2 are 3, 3 and 5 bytes long, so
// `Pos::body(2, 5)` is the end of the body.
doc::Document three_paras() { return doc::Document::from_text("one\ntwo\nthree"); }

// The session gets a default-constructed registry. Tests that call `run` instead use the
// one-argument constructor or pass a registry of their own.
Session bare(doc::Document d = three_paras()) { return Session(std::move(d), Registry{}); }

TEST(Undo, StepsShareBlocksAndExchangeStates) {
    Session s = bare();
    // This extra handle keeps the block alive for the whole test, so a later equal pointer means
    // this very block and not a new one that landed at the same address.
    auto original = s.doc.body[1];
    // The step must be taken before the edit. From here the step and the live document share block
    // 1, which is why the write that follows has to give the document a block of its own and leave
    // the step's alone.
    s.checkpoint("Edit");
    (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path{1}))->text = "changed";
    EXPECT_FALSE(base::Shared<doc::Block>::ptr_eq(s.doc.body[1], original));
    EXPECT_TRUE(base::Shared<doc::Block>::ptr_eq(s.undo_stack[0]->document.body[1], original));
    // Kept so that redo can be checked for handing back the same edited block, not a rebuilt one
    // with equal text. Undo and redo swap whole states between the document and the stacks.
    auto edited = s.doc.body[1];
    ASSERT_TRUE(s.undo());
    EXPECT_TRUE(base::Shared<doc::Block>::ptr_eq(s.doc.body[1], original));
    ASSERT_TRUE(s.redo());
    EXPECT_TRUE(base::Shared<doc::Block>::ptr_eq(s.doc.body[1], edited));
    // The one undone step has been redone, so nothing is left. A redo with no step reports false
    // and is no error.
    EXPECT_FALSE(s.redo());
    EXPECT_TRUE(s.dirty);
}

// A step holds the document's list definitions and its kept style markup, not copies of them
// (a document with many lists would otherwise cost every keystroke's step their whole size),
// and a change after the step leaves the step's own as they were.
TEST(Undo, StepsShareListDefinitionsAndKeptStyleMarkup) {
    doc::Document d = three_paras();
    // The document needs a real list definition here: comparing the data pointers of two empty
    // lists would prove nothing about sharing.
    ASSERT_TRUE(d.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::number}), {}));
    d.styles.latentStyles = std::string(4096, 'x');
    Session s = bare(std::move(d));
    s.checkpoint("Edit");
    const doc::Document& step = s.undo_stack[0]->document;
    // The comparisons read through a const reference because mutable access to shared lists can
    // detach them, as the write further down does. Going through plain `s.doc` could itself break
    // the sharing being measured.
    const doc::Document& now = std::as_const(s.doc);
    EXPECT_EQ(step.numbering.abstracts.data(), now.numbering.abstracts.data());
    EXPECT_EQ(step.numbering.nums.data(), now.numbering.nums.data());
    ASSERT_TRUE(step.styles.latentStyles && now.styles.latentStyles);
    const std::string& kept = *step.styles.latentStyles;
    const std::string& current = *now.styles.latentStyles;
    EXPECT_EQ(kept.data(), current.data());

    // Copied by value before the write, so that the step's text is compared with something the
    // write cannot reach.
    const std::string before = step.numbering.abstracts[0].levels[0].text;
    // Mutable access gives the live document its own copy of the definitions. Only that list is
    // detached; the `nums` pointer, checked last, still matches the step's.
    s.doc.numbering.abstracts[0].levels[0].text = "(%1)";
    EXPECT_NE(step.numbering.abstracts.data(), now.numbering.abstracts.data());
    EXPECT_EQ(step.numbering.abstracts[0].levels[0].text, before);
    EXPECT_EQ(now.numbering.abstracts[0].levels[0].text, "(%1)");
    EXPECT_EQ(step.numbering.nums.data(), now.numbering.nums.data()) << "the instances are still one list";
}

// A typing run lets consecutive "Typing" checkpoints share one step: the second call adds nothing
// and the stack stays at 1. Any other name ends the run, so after "Bold" (2) the next "Typing"
// opens a third step instead of joining the first.
TEST(Undo, TypingCheckpointsJoin) {
    Session s = bare();
    s.checkpoint("Typing");
    s.checkpoint("Typing");
    EXPECT_EQ(s.undo_stack.size(), 1u);
    EXPECT_TRUE(s.typing_run);
    s.checkpoint("Bold");
    EXPECT_EQ(s.undo_stack.size(), 2u);
    EXPECT_FALSE(s.typing_run);
    s.checkpoint("Typing");
    EXPECT_EQ(s.undo_stack.size(), 3u);
    // A step pushed directly with its own document and selection ends the run just as a named
    // checkpoint does; otherwise the next typed letter would join a step that is no longer the
    // newest.
    s.push_undo("AutoFormat", s.doc, s.selection);
    EXPECT_FALSE(s.typing_run);
    EXPECT_EQ(s.undo_stack.back()->name, "AutoFormat");
    // Undo must not bring a typing run back to life either, or typing after it would go into the
    // history without a step.
    s.undo();
    EXPECT_FALSE(s.typing_run);
}

TEST(Undo, UndoStopsAtAChangeOfProtection) {
    Session s = bare();
    s.checkpoint("A");  // taken before the protection was set
    s.doc.settings.protection = "comments";
    s.checkpoint("B");
    s.checkpoint("C");
    // Three steps are asked for and two are taken. C and B were recorded under "comments" like the
    // current document, while A was recorded without protection, so the walk stops there and
    // leaves A on the stack.
    EXPECT_EQ(s.undo_steps(3), 2u);
    EXPECT_EQ(s.undo_stack.size(), 1u);
    s.doc.settings.protection.reset();
    EXPECT_EQ(s.undo_steps(3), 1u);  // unprotected: no check
    // The kind of protection is the same on both sides here and only the hash differs. That alone
    // counts as a change of protection, so not one step is undone.
    Session t = bare();
    t.doc.settings.protection = "forms";
    t.doc.settings.protectHash = {{"alg", "1"}};
    t.checkpoint("X");
    t.doc.settings.protectHash = {{"alg", "2"}};
    EXPECT_EQ(t.undo_steps(1), 0u);
}

TEST(Undo, CancelledPreviewLeavesTheHistoryAsItWas) {
    Session s = bare();
    for (int i = 0; i < 499; ++i) s.checkpoint("S" + std::to_string(i));
    auto before = s.undo_stack;
    // Taken with 499 steps on the stack, one short of the limit of 500, so the first preview
    // checkpoint still fits and the next ones push old steps out.
    EditSnapshot snap = s.edit_snapshot();
    for (int i = 0; i < 5; ++i) s.checkpoint("P" + std::to_string(i));
    // 499 + 5 = 504 steps against a limit of 500, so the four oldest are gone from the live stack.
    // The restore has to bring them back from the snapshot and set this count back to 0.
    EXPECT_EQ(s.dropped_steps, 4u);
    // Set after the snapshot, so the restore must clear it again: the snapshot covers the picks as
    // well as the history.
    s.picks = {doc::Pos::body(0, 0)};
    s.restore(snap);
    EXPECT_EQ(s.undo_stack, before);
    EXPECT_EQ(s.dropped_steps, 0u);
    EXPECT_TRUE(s.picks.empty());
}

TEST(Undo, CancelledPreviewAtTheLimitKeepsEveryStep) {
    Session s = bare();
    for (int i = 0; i < 500; ++i) s.checkpoint("S" + std::to_string(i));
    auto before = s.undo_stack;
    EditSnapshot snap = s.edit_snapshot();
    // With the stack already full, each of these twelve checkpoints drops one old step, S0 to S11.
    // The live stack then no longer holds them, so only the snapshot can supply them.
    for (int i = 0; i < 12; ++i) s.checkpoint("P" + std::to_string(i));
    EXPECT_EQ(s.dropped_steps, 12u);
    s.restore(snap);
    EXPECT_EQ(s.undo_stack, before);  // all 500, in order, none of them lost
    EXPECT_EQ(s.dropped_steps, 0u);
}

TEST(Undo, RestoreBringsBackDocumentAndRedo) {
    Session s = bare();
    s.checkpoint("A");
    // Leaves the undo stack empty and one step on the redo stack, which is the state the snapshot
    // records and the checks below expect back.
    s.undo();
    EditSnapshot snap = s.edit_snapshot();
    // A new step after an undo discards what could be redone, so the restore has to bring the redo
    // stack back and not merely cut the undo stack short.
    s.checkpoint("B");
    (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path{0}))->text = "x";
    s.dirty = true;
    // The generation is read after the edit because the restore does not put it back. It must move
    // on past this value, so whoever compares generations sees the restored document as changed.
    uint64_t gen = s.edit_generation;
    s.restore(snap);
    EXPECT_EQ(s.doc.para(doc::StoryRef::Body(), doc::Path{0})->text, "one");
    EXPECT_EQ(s.redo_stack.size(), 1u);
    EXPECT_TRUE(s.undo_stack.empty());
    EXPECT_GT(s.edit_generation, gen);
}

// Forty edits of one paragraph of 256 KiB, each its own step (typing, deleting, replacing a
// selection, bold): the steps hold what each edit changed, not copies of the paragraph, and undoing
// and redoing them gives back each state whole, its runs included, again after a new edit.
TEST(Undo, StepsOfALongParagraphHoldWhatTheirEditsChanged) {
    // The phrase is 44 bytes long, so the loop stops at 5958 repeats, 262152 bytes, just over 256
    // KiB.
    std::string text;
    while (text.size() < 256 * 1024) text += "the quick brown fox jumps over the lazy dog ";
    // This constructor is used because the edits go through command ids such as `text.insert`,
    // which have to be registered.
    Session s{doc::Document::from_text(text)};
    // Returns a copy on purpose: the recorded states must not follow the live paragraph as it is
    // edited.
    auto paragraph = [&] { return *s.doc.para(doc::StoryRef::Body(), doc::Path{0}); };
    auto pos = [](std::size_t off) { return json{{"story", "body"}, {"path", {0}}, {"off", off}}; };
    auto run = [&](std::string_view id, const json& args = json::object()) {
        auto r = s.run(id, args);
        ASSERT_TRUE(r) << id << ": " << r.error().message();
    };
    // `states[i]` is the paragraph after `i` edits, so `states[0]` is the untouched text and the
    // list ends with 41 entries for 40 steps.
    std::vector<doc::para::Paragraph> states{paragraph()};
    for (std::size_t i = 0; i < 40; ++i) {
        // Places lie 6000 bytes apart, from 1000 to 235000, so the edits do not overlap (the
        // widest replaces 300 bytes) and the last one is still inside the text.
        const std::size_t at = 1000 + i * 6000;
        run("caret.set", {{"pos", pos(at)}});
        switch (i % 4) {
        case 0:
            run("text.insert", {{"text", "typed"}});
            break;
        case 1:
            run("text.backspace");
            break;
        case 2:
            run("select.range", {{"anchor", pos(at)}, {"focus", pos(at + 300)}});
            run("text.insert", {{"text", "Z"}});
            break;
        case 3:
            run("select.range", {{"anchor", pos(at)}, {"focus", pos(at + 20)}});
            run("format.bold");
            break;
        }
        states.push_back(paragraph());
    }
    ASSERT_EQ(s.undo_stack.size(), 40u);
    // The bound is a tenth of forty full copies: 40 * 262152 / 10 is 1048608 bytes, the size of
    // four paragraphs. Steps that each kept the whole text would exceed it ten times over.
    EXPECT_LT(history::history_bytes(s), 40 * text.size() / 10);

    // The decrement happens in the condition, so the body sees 39 down to 0: the first undo takes
    // back edit 40 and must give `states[39]`.
    for (std::size_t i = 40; i-- > 0;) {
        ASSERT_TRUE(s.undo());
        EXPECT_TRUE(paragraph() == states[i]) << "undone to state " << i;
    }
    for (std::size_t i = 1; i <= 40; ++i) {
        ASSERT_TRUE(s.redo());
        EXPECT_TRUE(paragraph() == states[i]) << "redone to state " << i;
    }
    EXPECT_FALSE(s.redo());
    // Twenty undos from state 40 reach state 20. The new edit is made there, so undoing it must
    // give state 20 again although the steps that led on from it have been discarded.
    for (std::size_t i = 0; i < 20; ++i) ASSERT_TRUE(s.undo());
    run("caret.set", {{"pos", pos(10)}});
    run("text.insert", {{"text", "new"}});
    EXPECT_TRUE(s.redo_stack.empty());
    ASSERT_TRUE(s.undo());
    EXPECT_TRUE(paragraph() == states[20]);
    // Runs the history dry. If the branch at state 20 had damaged the differences of the older
    // steps, the first state would not come back whole.
    while (s.undo()) {}
    EXPECT_TRUE(paragraph() == states[0]);
}

// A step taken back unused (an edit that was not allowed after all) leaves the step under it the
// newest, whole again: undoing it gives back the long paragraph as it was.
TEST(Undo, DroppingTheNewestStepsLeavesTheOneUnderThemWhole) {
    // Long enough that the older step is kept as differences once a newer one is pushed, which the
    // check on `diffs` below confirms before the drop is tried.
    const std::string text(8192, 'a');
    Session s = bare(doc::Document::from_text(text));
    s.checkpoint("A");
    ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path{0}))->insert_text(10, "typed", {}));
    s.checkpoint("B");
    // Step A was whole while it was the newest. Checkpoint B made it a set of differences, which
    // only mean something as long as B's document is there to apply them to.
    ASSERT_FALSE(s.undo_stack[0]->diffs.empty()) << "held against the newest step";
    // Before B goes, A must be rebuilt from it. Dropping B alone would leave A with differences
    // against a document that is no longer in the history.
    history::drop_newest_steps(s, 1);
    ASSERT_EQ(s.undo_stack.size(), 1u);
    EXPECT_TRUE(s.undo_stack[0]->diffs.empty());
    ASSERT_TRUE(s.undo());
    // The typed text is gone: A was taken before the insertion, so its paragraph is the original
    // 8192 letters.
    EXPECT_EQ(s.doc.para(doc::StoryRef::Body(), doc::Path{0})->text, text);
}

// Over its byte bound the history drops its oldest steps, never the newest, and undo goes on
// working with those it kept. Each step replaces a stretch of a paragraph: of one of 3 MiB in the
// body (a step then holds the text it replaced) or of one of 192 KiB in a table cell (a step then
// holds the whole paragraph).
TEST(Undo, HistoryDropsItsOldestStepsOverItsByteBound) {
    // `length` is the size of the paragraph and `replaced` the stretch each step changes, both in
    // bytes. `fewest` and `most` bracket the number of steps that may survive, because bookkeeping
    // beyond the text also counts towards the bound.
    struct Case {
        bool in_table;
        std::size_t length, replaced, fewest, most;
    };
    // Against the bound of 1 MiB, steps of 64 KiB of replaced text come to at most 16, hence 10 to
    // 20. Steps holding a whole paragraph of 192 KiB come to about 5, hence 3 to 8.
    for (const Case& c : {Case{false, 3 << 20, 64 << 10, 10, 20}, Case{true, 192 << 10, 1 << 10, 3, 8}}) {
        SCOPED_TRACE(c.in_table ? "in a table cell" : "in the body");
        std::string text;
        while (text.size() < c.length) text += "the quick brown fox jumps over the lazy dog ";
        doc::Document d = doc::Document::from_text(text);
        doc::Path path{0};
        // The long paragraph goes into the cell before `d.body` is overwritten, since it is taken
        // from there. The path then needs four parts to reach it inside the table instead of one.
        if (c.in_table) {
            doc::table::Table t;
            t.grid = {100};
            t.rows.resize(1);
            t.rows[0].cells.push_back(doc::table::Cell::empty());
            t.rows[0].cells[0].blocks = {d.body[0]};
            d.body = {doc::SharedBlock::make(std::move(t)), doc::para_block(doc::para::Paragraph())};
            path = doc::Path{0, 0, 0, 0};
        }
        Session s = bare(std::move(d));
        // Set before the first checkpoint, so the bound applies to every step of the loop.
        s.max_history_bytes = 1 << 20;
        // The text's length and hash: forty copies of megabytes would weigh on the test.
        auto paragraph = [&] {
            // Asks for the paragraph again at each call, because an edit or undo may have put
            // another block in its place.
            const std::string& now = s.doc.para(doc::StoryRef::Body(), path)->text;
            return std::pair(now.size(), std::hash<std::string>{}(now));
        };
        std::vector<std::pair<std::size_t, std::size_t>> states{paragraph()};
        for (std::size_t i = 0; i < 40; ++i) {
            s.checkpoint("Replace");
            doc::para::Paragraph* p = *s.doc.para_mut(doc::StoryRef::Body(), path);
            // The stretches start 1000 bytes apart, the last at 39100, and end within even the
            // shorter paragraph. Deleting and inserting the same number of bytes keeps the length
            // constant, and the letter changes at each step, so neighbouring states differ in hash
            // though not in size.
            const std::size_t at = 100 + i * 1000;
            ASSERT_TRUE(p->delete_(at, at + c.replaced));
            ASSERT_TRUE(p->insert_text(at, std::string(c.replaced, char('a' + i % 26)), {}));
            states.push_back(paragraph());
        }
        const std::size_t kept = s.undo_stack.size();
        EXPECT_GE(kept, c.fewest);
        EXPECT_LE(kept, c.most);
        // Each of the 40 checkpoints is either still on the stack or counted as dropped, so the
        // two numbers must add up to 40.
        EXPECT_EQ(s.dropped_steps, 40 - kept);
        EXPECT_LE(history::history_bytes(s), s.max_history_bytes);
        // Walks back over the kept steps only. With 16 kept, for example, it goes through states
        // 39 down to 24, and the undo after the loop must find nothing more.
        for (std::size_t i = 40; i-- > 40 - kept;) {
            ASSERT_TRUE(s.undo());
            EXPECT_EQ(paragraph(), states[i]);
        }
        EXPECT_FALSE(s.undo());

        // With a bound of one byte no step can fit. The newest is exempt all the same, so the last
        // edit can still be undone: B stays and A goes.
        s.max_history_bytes = 1;
        s.checkpoint("A");
        s.checkpoint("B");
        EXPECT_EQ(s.undo_stack.size(), 1u) << "the newest step stays";
    }
}

// Gives each piece of session state a value of its own first, so that a member which the
// replacement forgot to reset would show.
TEST(Lifecycle, SetDocumentResetsTheSession) {
    Session s = bare();
    s.password = Password("secret");
    s.checkpoint("A");
    s.picks = {doc::Pos::body(0, 0)};
    s.go_back_list = {doc::Pos::body(1, 0)};
    s.display_name = "Shown";
    // The path is the exception among the members set here: replacing the content keeps the file
    // the session belongs to, while the display name is cleared.
    s.path = "/tmp/kept.docx";
    s.column_mode = true;
    s.view.outline.collapsed = {{1, 2}};
    s.dirty = true;
    uint64_t docgen = s.document_generation, gen = s.edit_generation;
    s.set_document(doc::Document::from_text("new"));
    EXPECT_FALSE(s.password);
    EXPECT_TRUE(s.undo_stack.empty());
    EXPECT_TRUE(s.picks.empty());
    EXPECT_TRUE(s.go_back_list.empty());
    EXPECT_FALSE(s.display_name);
    EXPECT_EQ(s.path, "/tmp/kept.docx");
    EXPECT_FALSE(s.column_mode);
    EXPECT_TRUE(s.view.outline.collapsed.empty());
    EXPECT_FALSE(s.dirty);
    // The document generation moves by exactly one for each replacement. The edit generation is
    // only required to grow, since a replacement may raise it more than once.
    EXPECT_EQ(s.document_generation, docgen + 1);
    EXPECT_GT(s.edit_generation, gen);
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 0)));
    EXPECT_EQ(s.citation_style, "APA");
}

// A document-changing command that fails leaves the document as saved as it was, also when its
// handler marked it changed before failing.
TEST(Lifecycle, AFailedCommandLeavesTheDocumentAsSavedAsItWas) {
    // Does the worst a failing handler can do: it replaces the document and sets `dirty` before it
    // returns an error. `run` must therefore take back both, and not rely on handlers to fail
    // before touching anything.
    const auto marks_then_fails = [](Session& s, const Json&) -> CmdResult {
        s.doc = doc::Document::from_text("half done");
        s.dirty = true;
        return std::unexpected(CmdError::plain("refused"));
    };
    Session s(three_paras(),
              Registry({CommandSpec{"test.fail", "Fail", "", "", "{}", always, marks_then_fails, true}}));
    ASSERT_FALSE(s.dirty);
    auto r = s.run("test.fail", json::object());
    ASSERT_FALSE(r);
    // The error's text also reaches `message`, besides being returned to the caller.
    EXPECT_EQ(s.message, "refused");
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "one\ntwo\nthree");
    EXPECT_FALSE(s.dirty) << "the document put back is the saved one";
}

// Typing right after the document is replaced goes to the new document's start, also when an
// equation of the former one was being edited: that equation's place means nothing in the new one.
TEST(Lifecycle, TypingAfterTheDocumentIsReplacedMidEquationStartsAtTheTop) {
    Session s(doc::Document::from_text("first\nsecond paragraph"));
    // Block 1, offset 4 exists in the new document too, inside "bravo". A leftover equation would
    // therefore still point at a valid place and draw the typed letter there, so checking its
    // range could not replace clearing it.
    s.math = MathEdit{doc::Pos::body(1, 4), {}};
    s.set_document(doc::Document::from_text("alpha\nbravo charlie"));
    ASSERT_TRUE(s.run("text.insert", json{{"text", "X"}}));
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "Xalpha\nbravo charlie");
    EXPECT_FALSE(s.math);
}

// The strings that carried passwords in a command's arguments are zeroed in place at any depth,
// over their whole buffers; every other member stays.
TEST(Lifecycle, PasswordsInArgumentsAreWipedWhereTheyAre) {
    // The passwords are long enough to lie in buffers of their own in common string
    // implementations. The other members are decoys: a password that is null or a number has no
    // text to wipe, and "password" as a value is not a member name.
    json args = {{"password", std::string(40, 'p')},
                 {"path", "/tmp/a.docx"},
                 {"steps", {{{"password", std::string(30, 'q')}}, {{"other", "password"}}}},
                 {"inner", {{"password", nullptr}, {"x", {{"password", 7}}}}}};
    // References and data pointers are taken once the tree is complete, because adding members or
    // elements later could move the strings they refer to.
    std::string& top = args["password"].get_ref<std::string&>();
    std::string& deep = args["steps"][0]["password"].get_ref<std::string&>();
    const char* top_data = top.data();
    const char* deep_data = deep.data();
    const std::size_t top_cap = top.capacity(), deep_cap = deep.capacity();
    EXPECT_TRUE(wipe_passwords(args));
    // An assertion and not an expectation, since the loops below read through the old pointers.
    // Had the strings been given new buffers, the old ones would have been released with the
    // passwords in them and reading them would be invalid.
    ASSERT_EQ(top.data(), top_data);
    ASSERT_EQ(deep.data(), deep_data);
    for (std::size_t i = 0; i < top_cap; ++i) ASSERT_EQ(top_data[i], '\0') << i;
    for (std::size_t i = 0; i < deep_cap; ++i) ASSERT_EQ(deep_data[i], '\0') << i;
    EXPECT_EQ(args, json::parse(R"({"password": "", "path": "/tmp/a.docx", "steps": [{"password": ""},
        {"other": "password"}], "inner": {"password": null, "x": {"password": 7}}})"));
    // The return value tells whether there was anything to wipe, so arguments without a password
    // give false.
    json none = {{"path", "/tmp/a.docx"}, {"list", {1, 2}}};
    EXPECT_FALSE(wipe_passwords(none));
    // Unlike the wipe, this returns a value with the password members left out altogether. The
    // bare string "password" in the array stays, because only member names count.
    EXPECT_EQ(without_passwords(json::array({{{"password", "a"}, {"b", 1}}, "password"})),
              json::parse(R"([{"b": 1}, "password"])"));
}

TEST(Lifecycle, PasswordsAreWipedOverTheirWholeBuffer) {
    // Shrinking a string leaves the old characters in its buffer: after the resize, most of the
    // 100 letters lie beyond `size()`. A wipe that went by size would clear ten bytes and leave
    // those.
    std::string s(100, 'k');
    s.resize(10);
    const char* data = s.data();
    std::size_t cap = s.capacity();
    wipe_string(s);
    EXPECT_EQ(s.data(), data);  // the buffer is still ours, and zero throughout
    for (std::size_t i = 0; i < cap; ++i) ASSERT_EQ(data[i], '\0') << i;
    Password p("hunter2");
    // Moving must empty the source explicitly. A moved-from string has unspecified content, and a
    // short one such as this may be copied out of its inline buffer and remain behind.
    Password q = std::move(p);
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(q.view(), "hunter2");
    q.wipe();
    EXPECT_TRUE(q.empty());
}

TEST(Lifecycle, InitialsUnitsAndRegion) {
    Session s = bare();
    // Initials of nothing but blanks count as unset, so they are derived from the author's name:
    // the first letter of each word with its case kept, which gives the small "d" in the middle.
    s.initials = "   ";
    s.author = "Ada del Lovelace";
    EXPECT_EQ(s.user_initials(), "AdL");
    // Initials that are set win over the name, with the blanks around them trimmed.
    s.initials = " JD ";
    EXPECT_EQ(s.user_initials(), "JD");
    s.initials.clear();
    s.author = "Velmarrow Dore User";
    EXPECT_EQ(s.user_initials(), "VDU");

    struct Case {
        const char* region;
        geom::Unit unit;
    };
    // The region decides the unit as long as no unit is chosen in the preferences; here the first
    // half of the cases covers one region of each system.
    for (const Case& c : {Case{"en-GB", geom::Unit::centimeters}, Case{"en-US", geom::Unit::inches},
                          Case{"my-MM", geom::Unit::inches}, Case{"pl-PL", geom::Unit::centimeters}}) {
        s.prefs.region = c.region;
        EXPECT_EQ(s.units(), c.unit) << c.region;
    }
    // An explicit unit overrides the region, which is still "pl-PL" from the loop and would give
    // centimetres.
    s.prefs.measurementUnits = geom::Unit::picas;
    EXPECT_EQ(s.units(), geom::Unit::picas);
    s.prefs.region = "de-DE";
    doc::Document blank = s.blank_document();
    // The region picks the paper: A4 is 210 mm wide, 210 / 25.4 * 72 = 595.28 points. The unit
    // chosen above plays no part in it.
    EXPECT_NEAR(blank.lastSection.pageW, 595.28f, 0.01f);
    s.prefs.region.reset();
    EXPECT_EQ(s.region(), geom::Region{});
    // Without a region the paper is US Letter, 8.5 inches or 612 points wide.
    EXPECT_EQ(s.blank_document().lastSection.pageW, 612.0f);
}

TEST(Lifecycle, SaveStampsZoomAndProperties) {
    Session s = bare();
    struct Case {
        float zoom;
        const char* fit;
        std::optional<doc::Zoom> want;
    };
    // The zoom is stored in whole percent between 10 and 500: 0.05 would be 5 and becomes 10, 7.0
    // would be 700 and becomes 500, 1.234 is rounded to 123, and NaN counts as 100. Plain 100
    // percent stores nothing, but 100 with a page fit is stored for the sake of the fit.
    // "multiplePages" has no stored counterpart, so only the percentage remains.
    const Case cases[] = {{1.0f, "", std::nullopt},
                          {0.05f, "", doc::Zoom{10, std::nullopt}},
                          {7.0f, "", doc::Zoom{500, std::nullopt}},
                          {1.0f, "pageWidth", doc::Zoom{100, doc::ZoomFit::pageWidth}},
                          {1.234f, "multiplePages", doc::Zoom{123, std::nullopt}},
                          {NAN, "onePage", doc::Zoom{100, doc::ZoomFit::onePage}}};
    for (const auto& c : cases) {
        s.view.zoom = c.zoom;
        s.view.fit = c.fit;
        s.stamp_save();
        EXPECT_EQ(s.doc.settings.zoom, c.want) << c.zoom << " " << c.fit;
    }
    EXPECT_EQ(s.doc.core.lastModifiedBy, "Velmarrow Dore User");
    EXPECT_EQ(s.doc.core.created, s.doc.core.modified);
    // All cases share one session and each stamps one save, so the revision stands at six. Adding
    // a case to the table changes this number.
    EXPECT_EQ(s.doc.core.revision, 6u);
    // At the largest value the counter stays put instead of wrapping to 0, which would make a
    // much-saved document look new.
    s.doc.core.revision = UINT32_MAX;
    s.stamp_save();
    EXPECT_EQ(s.doc.core.revision, UINT32_MAX);
}

TEST(Lifecycle, EditingLanguageOnAnUntouchedDocument) {
    // An empty document without a path counts as untouched, and only then does the editing
    // language also become the document's default language.
    Session s = bare(doc::Document{});
    uint64_t gen = s.edit_generation;
    // The tag is normalised first: the underscore becomes a hyphen and the region is put in
    // capitals.
    s.set_editing_language("de_de");
    EXPECT_EQ(s.editing_language, "de-DE");
    EXPECT_EQ(s.doc.styles.defaultChr.lang, "de-DE");
    // The document's styles changed along with the session's setting, so the edit generation has
    // to move as well.
    EXPECT_GT(s.edit_generation, gen);
    // Text that is no language tag clears the editing language and returns the untouched
    // document's default to "en-US", instead of leaving the previous German in force.
    s.set_editing_language("not a tag!");
    EXPECT_EQ(s.editing_language, std::nullopt);
    EXPECT_EQ(s.doc.styles.defaultChr.lang, "en-US");
    // Having a path is enough to make the document count as a saved one; its content is still
    // empty.
    s.path = "/x.docx";
    s.set_editing_language("fr-FR");
    EXPECT_EQ(s.editing_language, "fr-FR");
    EXPECT_EQ(s.doc.styles.defaultChr.lang, "en-US");  // a saved document keeps its language
}

TEST(Selection, OrderAcrossStories) {
    // The anchor is in another part at block 0 and the focus in the body at block 5. The story is
    // compared before the path, so the body comes first despite its higher block number.
    Selection sel{doc::Pos{doc::StoryRef::Part(3), doc::Path{0}, 0}, doc::Pos::body(5, 2)};
    auto [a, b] = sel.ordered();
    EXPECT_EQ(a, sel.focus);
    EXPECT_EQ(b, sel.anchor);
    // The anchor lies inside the table at block 1 and the focus at block 1 itself, so one path is
    // the beginning of the other and the shorter one sorts first.
    Selection nested{doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0}, doc::Pos::body(1, 0)};
    EXPECT_EQ(nested.ordered().first, nested.focus);  // a prefix comes first
}

TEST(Selection, CellsOfARange) {
    doc::table::Table t(1, 1, 100);
    t.rows[0].cells.clear();
    // Spans of 2, 1 and 1 make cell indexes and grid columns differ: cell 0 covers columns 0 and
    // 1, cell 1 covers column 2 and cell 2 covers column 3.
    for (uint32_t span : {2u, 1u, 1u}) {
        doc::table::Cell c = doc::table::Cell::empty();
        c.props.mut().span = span;
        t.rows[0].cells.push_back(std::move(c));
    }
    // Grid columns 0-1, 2, 3. A range over columns 2 to 3 in row 0.
    CellRange r{doc::StoryRef::Body(), doc::Path{0}, 0, 5, 2, 3, false};
    // The result holds pairs of row and cell index, not grid columns: columns 2 and 3 are cells 1
    // and 2. The range names rows 0 to 5 while the table has one, and rows past the end are left
    // out.
    EXPECT_EQ(r.cells(t), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {0, 2}}));
    // Column 1 is the second half of the wide cell. Touching a part of a cell is enough to include
    // it, so columns 1 to 2 give cells 0 and 1.
    CellRange wide{doc::StoryRef::Body(), doc::Path{0}, 0, 0, 1, 2, false};
    EXPECT_EQ(wide.cells(t), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}, {0, 1}}));
}

TEST(Selection, TypingPropertiesAroundLinks) {
    doc::Document d;
    auto& p = *d.para_mut(doc::StoryRef::Body(), doc::Path{0}).value();
    doc::props::CharProps plain;
    plain.bold = true;
    doc::props::CharProps link;
    link.link = "https://example.org/";
    link.style = "Hyperlink";
    // "see " fills offsets 0 to 4 and the link "here" 4 to 8, which makes 6 the middle of the
    // link, 8 its end and 4 its start.
    ASSERT_TRUE(p.insert_text(0, "see ", plain));
    ASSERT_TRUE(p.insert_text(4, "here", link));
    Session s = bare(std::move(d));
    auto at = [&](uint64_t off) {
        s.selection = Selection::caret(doc::Pos::body(0, off));
        return s.typing_props_at();
    };
    EXPECT_EQ(at(6).link, "https://example.org/");  // inside the link: it continues
    EXPECT_EQ(at(6).style, "Hyperlink");
    // At the end of a link typing leaves it, so the address is dropped, and so is the "Hyperlink"
    // style, since plain text would otherwise go on looking like a link.
    auto end = at(8);  // at its end
    EXPECT_FALSE(end.link);
    EXPECT_FALSE(end.style);
    auto start = at(4);  // before it: the run before the caret
    EXPECT_EQ(start.bold, true);
    EXPECT_FALSE(start.link);
    // Properties set explicitly for the next typed text win over those derived from the position,
    // even inside the link.
    s.typing_props = plain;
    EXPECT_EQ(at(6), plain);
}

// Range markers (bookmarks, comment ranges, permissions) stand in their own runs without a
// look: the text next to them gives typing its formatting, the text before the caret first, at a
// paragraph's start the text after them; a paragraph of markers only gives its mark's.
TEST(Selection, TypingPropertiesPassOverRangeMarkers) {
    using doc::para::InlineObject;
    doc::props::CharProps italic, bold, none;
    italic.italic = true;
    bold.bold = true;
    doc::Document d;
    d.body = doc::Blocks({doc::para_block(doc::para::Paragraph{}), doc::para_block(doc::para::Paragraph{}),
                          doc::para_block(doc::para::Paragraph{})});
    // 0: [bookmark start][bookmark end]Title — 1: ab[comment start]cd — 2: [permission start] only.
    auto& title = *d.para_mut(doc::StoryRef::Body(), doc::Path{0}).value();
    // The text goes in first and the markers are then inserted at offset 0 in reverse: the end
    // marker, then the start marker in front of it.
    ASSERT_TRUE(title.insert_text(0, "Title", bold));
    ASSERT_TRUE(title.insert_object(0, InlineObject(doc::para::obj::BookmarkEnd{"_GoBack"}), none));
    ASSERT_TRUE(title.insert_object(0, InlineObject(doc::para::obj::BookmarkStart{"_GoBack"}), none));
    auto& mixed = *d.para_mut(doc::StoryRef::Body(), doc::Path{1}).value();
    ASSERT_TRUE(mixed.insert_text(0, "ab", italic));
    ASSERT_TRUE(mixed.insert_text(2, "cd", bold));
    ASSERT_TRUE(mixed.insert_object(2, InlineObject(doc::para::obj::CommentStart{7}), none));
    auto& alone = *d.para_mut(doc::StoryRef::Body(), doc::Path{2}).value();
    // The paragraph mark is the only place in this paragraph with formatting, so bold can come
    // from nowhere else in its case.
    alone.mark.mut() = bold;
    ASSERT_TRUE(alone.insert_object(0, InlineObject(doc::para::obj::PermStart{}), none));
    ASSERT_EQ(title.runs.size(), 2u) << "the markers keep a run of their own";
    Session s = bare(std::move(d));
    // Offsets count bytes, and a marker's placeholder character takes three in UTF-8. In block 0
    // the markers therefore end at 3 and 6 and the title starts at 6. In block 1 "ab" ends at 2,
    // the comment marker at 5, and "cd" runs from 5 to 7.
    const struct {
        std::uint32_t block;
        std::uint64_t off;
        doc::props::CharProps want;
    } cases[] = {
        {0, 0, bold},    // the paragraph's start, before its markers
        {0, 3, bold},    // between them
        {0, 6, bold},    // after them: the title's first letter
        {0, 8, bold},    // inside the title
        {1, 1, italic},  // plain text
        {1, 5, italic},  // after the comment's mark: the text before it
        {1, 6, bold},    // inside the text after it
        {2, 3, bold},    // markers only: the paragraph mark
    };
    for (const auto& c : cases) {
        s.selection = Selection::caret(doc::Pos::body(c.block, c.off));
        EXPECT_EQ(s.typing_props_at(), c.want) << "block " << c.block << " offset " << c.off;
    }
}

// Typed at the start of a title the office suite bookmarked as its last edit, the text takes the
// title's look (bug65649.docx's first paragraph: a bookmark, then 14-point bold Times New Roman).
TEST(Selection, TextTypedBeforeATitlesBookmarkTakesTheTitlesLook) {
    const auto file = std::filesystem::path(quirewell::testing::testdata_dir()) / "docx" / "bug65649.docx";
    auto read = docx::read::read(quirewell::testing::file_bytes(file));
    ASSERT_TRUE(read) << read.error().message();
    Session s(std::move(*read));
    const doc::para::Paragraph& before = *s.doc.para(doc::StoryRef::Body(), doc::Path{0});
    // These three bytes are U+FFFC, the object replacement character, which stands in the text for
    // an inline object such as a bookmark.
    ASSERT_TRUE(before.text.starts_with("\xEF\xBF\xBC")) << "the file's bookmark opens the paragraph";
    // Copied out before the edit, because `before` refers into the live document and the insertion
    // may replace or regroup what it points to.
    const doc::props::CharProps title = before.runs.back().props.get();
    ASSERT_EQ(title.bold, true);
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    ASSERT_TRUE(s.run("text.insert", json{{"text", "Hello "}}));
    // The paragraph is looked up again after the command instead of reusing `before`, which may no
    // longer refer to the current block.
    const doc::para::Paragraph& after = *s.doc.para(doc::StoryRef::Body(), doc::Path{0});
    // "Hello " takes six bytes from the paragraph's start, so offset 3 lies within the typed text
    // and ahead of the bookmark.
    EXPECT_EQ(after.props_at(3), title) << "the typed text";
}

TEST(Selection, GoBackWalksBackAndWraps) {
    Session s = bare();
    s.go_back_list = {doc::Pos::body(0, 1), doc::Pos::body(1, 1), doc::Pos::body(2, 1)};
    // The caret already stands at the newest place in the list. Going there would not move it, so
    // the first step back has to skip to the one before.
    s.selection = Selection::caret(doc::Pos::body(2, 1));
    std::vector<uint32_t> blocks;
    for (int i = 0; i < 3; ++i) {
        auto p = s.go_back();
        ASSERT_TRUE(p);
        blocks.push_back(p->path.last());
        // The caret must follow each answer, as the next place is worked out from where the
        // selection stands. The blocks visited are 1, then 0, then round to 2.
        s.selection = Selection::caret(*p);
    }
    EXPECT_EQ(blocks, (std::vector<uint32_t>{1, 0, 2}));
    s.go_back_list.clear();
    EXPECT_FALSE(s.go_back());
}

TEST(Selection, TextOfSelectionsAndColumnBlocks) {
    Session s = bare();
    // The anchor lies after the focus, yet the text comes out in document order: "ne" from offset
    // 1, all of "two", and "thr" up to offset 3.
    s.selection = Selection{doc::Pos::body(2, 3), doc::Pos::body(0, 1)};
    EXPECT_EQ(s.selected_text(), "ne\ntwo\nthr");
    // The block records the selection it was made with and holds only while that stays the current
    // one. Its first segment runs backwards, from 2 to 0, and must still read "on".
    s.column_block =
        ColumnBlock{s.selection,
                    {{doc::Pos::body(0, 2), doc::Pos::body(0, 0)}, {doc::Pos::body(1, 0), doc::Pos::body(1, 2)}},
                    std::nullopt,
                    0,
                    10};
    EXPECT_EQ(s.selected_text(), "on\ntw");
    s.selection = Selection::caret(doc::Pos::body(0, 0));  // the block lapses
    EXPECT_EQ(s.selected_text(), "");
    EXPECT_FALSE(s.column_segments());
}

TEST(Selection, WholeStoryAndClamp) {
    Session s = bare();
    // The whole body is selected from its end to its start, so the answer must not depend on
    // direction. Moving the anchor from 5 to 4 leaves out the last letter, which is enough to make
    // it false.
    s.selection = Selection{doc::Pos::body(2, 5), doc::Pos::body(0, 0)};
    EXPECT_TRUE(s.selects_whole_story());
    s.selection.anchor.off = 4;
    EXPECT_FALSE(s.selects_whole_story());
    s.math = MathEdit{doc::Pos::body(0, 0), {}};
    s.clamp_selection();
    EXPECT_FALSE(s.math);  // no equation there
}

TEST(Prefs, RevisionColoursReadAsTextOrAByteTriple) {
    const std::string forms = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";
    struct Case {
        const char* value;
        std::optional<doc::props::Rgb> colour;  // what reads, when it reads
        std::string error;
    };
    const doc::props::Rgb blue{0, 112, 192};
    // All the readable forms give the same colour, 0x70 being 112 and 0xC0 being 192: letter case,
    // the hash sign and blanks around the text make no difference. An array is refused at its
    // fourth element whatever that is, so five elements, one of them a string, are also reported
    // as length 4. Numbers written as floating point are refused even when they are whole, as
    // `1e2` is.
    const Case cases[] = {
        {"[0, 112, 192]", blue, ""},
        {R"("#0070C0")", blue, ""},
        {R"("0070c0")", blue, ""},
        {R"("  0070C0 ")", blue, ""},
        {R"("0070C")", std::nullopt, "invalid value: string \"0070C\", expected " + forms},
        {R"("blue")", std::nullopt, "invalid value: string \"blue\", expected " + forms},
        {"[]", std::nullopt, "invalid length 0, expected " + forms},
        {"[0, 112]", std::nullopt, "invalid length 2, expected " + forms},
        {"[0, 112, 192, 0]", std::nullopt, "invalid length 4, expected " + forms},
        {R"([0, 112, 192, "x", 5])", std::nullopt, "invalid length 4, expected " + forms},
        {"[0, 112, 300]", std::nullopt, "invalid value: integer `300`, expected u8"},
        {"[0, -1, 192]", std::nullopt, "invalid value: integer `-1`, expected u8"},
        {"[0, 112.0, 192]", std::nullopt, "invalid type: floating point `112.0`, expected u8"},
        {"[0, 1e2, 192]", std::nullopt, "invalid type: floating point `100.0`, expected u8"},
        // The first element that fails is the one reported, before a missing one.
        {R"([0, "7"])", std::nullopt, "invalid type: string \"7\", expected u8"},
        {R"({"r": 0})", std::nullopt, "invalid type: map, expected " + forms},
        {"true", std::nullopt, "invalid type: boolean `true`, expected " + forms},
        {"7", std::nullopt, "invalid type: integer `7`, expected " + forms},
    };
    for (const Case& c : cases) {
        // The value is spliced in as raw JSON, so that cases such as `112.0` and `1e2` reach the
        // reader as they are written.
        const std::string text = std::string(R"({"markup": {"changedLinesColor": )") + c.value + "}}";
        auto p = detail::prefs_from_text(text);
        if (c.colour) {
            ASSERT_TRUE(p) << c.value << ": " << p.error().message();
            EXPECT_EQ(p->markup.changedLinesColor, c.colour) << c.value;
        } else {
            ASSERT_FALSE(p) << c.value;
            EXPECT_EQ(p.error().message(), c.error) << c.value;
        }
    }
    // Null leaves the colour unset (the marks then take their automatic colour).
    auto none = detail::prefs_from_text(R"({"markup": {"insertColor": null}})");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->markup.insertColor);
}

TEST(Prefs, ReadingAndWriting) {
    // Names only a few members, plus one that does not exist. The unknown one is skipped, and the
    // members left out keep their defaults inside nested records too, as `smartQuotes` shows.
    auto p = detail::prefs_from_text(R"({"overtype": true, "region": "pl-PL", "unknown": [1],
                                  "markup": {"comments": false, "deleteMark": "hidden", "insertColor": [1, 2, 3]},
                                  "autocorrect": {"dashes": false}})");
    ASSERT_TRUE(p) << p.error().message();
    EXPECT_TRUE(p->overtype);
    EXPECT_EQ(p->region, "pl-PL");
    EXPECT_FALSE(p->markup.comments);
    EXPECT_EQ(p->markup.deleteMark, DeleteMark::hidden);
    EXPECT_EQ(p->markup.insertColor, (doc::props::Rgb{1, 2, 3}));
    EXPECT_FALSE(p->autocorrect.dashes);
    EXPECT_TRUE(p->autocorrect.smartQuotes);
    EXPECT_TRUE(p->countNotes);
    // Every colour member reads the byte triple, the hexadecimal text or null.
    auto triples = detail::prefs_from_text(R"({"markup": {"insertColor": [161, 178, 195], "deleteColor": [10, 11, 12],
                                                   "changedLinesColor": null}})");
    ASSERT_TRUE(triples) << triples.error().message();
    EXPECT_EQ(triples->markup.insertColor, (doc::props::Rgb{0xA1, 0xB2, 0xC3}));
    EXPECT_EQ(triples->markup.deleteColor, (doc::props::Rgb{10, 11, 12}));
    EXPECT_FALSE(triples->markup.changedLinesColor);
    for (const char* member : {"insertColor", "deleteColor", "changedLinesColor"}) {
        auto hex = detail::prefs_from_text(std::string(R"({"markup": {")") + member + R"(": "#a1B2c3"}})");
        ASSERT_TRUE(hex) << member << ": " << hex.error().message();
        const layout::display::MarkupOptions& m = hex->markup;
        // Picks the member under its own name, so a reader that stored one colour in another's
        // place would be caught. The text mixes small and capital digits deliberately.
        const auto& read = std::string_view(member) == "insertColor"   ? m.insertColor
                           : std::string_view(member) == "deleteColor" ? m.deleteColor
                                                                       : m.changedLinesColor;
        EXPECT_EQ(read, (doc::props::Rgb{0xA1, 0xB2, 0xC3})) << member;
    }

    struct Bad {
        const char* text;
        const char* error;
    };
    // Pins the exact message for each kind of refusal: repeated members, wrong types, unknown
    // names, objects that do not name exactly one variant, and arrays that are too long. The marks
    // have 4 members and the markup options 13, so 5 and 14 elements are the first lengths
    // refused.
    const Bad bad[] = {
        {R"({"overtype": true, "overtype": false})", "duplicate field `overtype`"},
        {R"({"markup": {"ink": true, "ink": true}})", "duplicate field `ink`"},
        {R"({"countNotes": "yes"})", "invalid type for field `countNotes`: expected a boolean"},
        // The unit, like the display records, refuses with the JSON reader's texts.
        {R"({"measurementUnits": "furlongs"})",
         "unknown variant `furlongs`, expected one of `inches`, `centimeters`, `millimeters`, `points`, `picas`"},
        {R"({"measurementUnits": "Points"})",
         "unknown variant `Points`, expected one of `inches`, `centimeters`, `millimeters`, `points`, `picas`"},
        {R"({"measurementUnits": {"points": 1}})", "invalid type: integer `1`, expected unit"},
        {R"({"measurementUnits": {"points": null, "picas": null}})",
         "invalid value: map, expected map with a single key"},
        {R"({"measurementUnits": 3})", "invalid type: integer `3`, expected string or map"},
        {R"({"measurementUnits": [true]})", "invalid type: sequence, expected string or map"},
        // The two display records refuse with the JSON reader's texts.
        {R"({"marks": [true, true, true, true, true]})", "invalid length 5, expected fewer elements in array"},
        {R"({"markup": [true, true, true, true, "revisions", "margin", "underline", null, "strikethrough", null,
                       "outside", null, true, false]})",
         "invalid length 14, expected fewer elements in array"},
        {R"({"marks": "tabs"})", R"(invalid type: string "tabs", expected struct FormattingMarks)"},
        {R"({"markup": 3})", "invalid type: integer `3`, expected struct MarkupOptions"},
        {R"({"markup": [true, true, true, true, "sideways"]})",
         "unknown variant `sideways`, expected one of `revisions`, `inline`, `commentsAndFormatting`"},
        {R"({"markup": {"insertMark": "DoubleUnderline"}})",
         "unknown variant `DoubleUnderline`, expected one of `underline`, `doubleUnderline`, `bold`, `italic`, "
         "`strikethrough`, `colorOnly`, `none`"},
        {R"({"markup": {"commentDisplay": "side"}})", "unknown variant `side`, expected `margin` or `selected`"},
        {R"({"markup": {"insertMark": 3}})", "invalid type: integer `3`, expected string or map"},
        {R"({"markup": {"insertMark": {"bold": 1}}})", "invalid type: integer `1`, expected unit"},
        {R"({"markup": {"deleteMark": {}}})", "invalid value: map, expected map with a single key"},
        {R"({"markup": {"deleteMark": {"bold": null, "italic": null}}})",
         "invalid value: map, expected map with a single key"},
        {R"({"markup": {"insertColor": "red"}})",
         "invalid value: string \"red\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"markup": {"deleteColor": [1, 2, 256]}})", "invalid value: integer `256`, expected u8"},
        {R"({"markup": {"deleteColor": [1, 2]}})", "invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
    };
    for (const auto& b : bad) {
        auto r = detail::prefs_from_text(b.text);
        ASSERT_FALSE(r) << b.text;
        EXPECT_EQ(r.error().message(), b.error);
    }
    // A broken AutoCorrect record falls back to the defaults without failing the preferences.
    auto lenient = detail::prefs_from_text(R"({"autocorrect": {"dashes": "no"}, "overtype": true})");
    ASSERT_TRUE(lenient);
    // One bad switch resets the whole AutoCorrect record, not just that switch, while the
    // preferences around it are still read.
    EXPECT_EQ(lenient->autocorrect, cmd::tools::AutoCorrectPrefs{});

    // A unit also comes as an object whose one member names it and holds null.
    auto unit_object = detail::prefs_from_text(R"({"measurementUnits": {"points": null}})");
    ASSERT_TRUE(unit_object) << unit_object.error().message();
    EXPECT_EQ(unit_object->measurementUnits, geom::Unit(geom::Unit::points));

    // The display records also come as arrays of their members in order, the rest defaulted.
    auto arrays =
        detail::prefs_from_text(R"({"marks": [true, false, true], "markup": [false, true, true, true, "revisions",
                                       {"selected": null}, "doubleUnderline", [9, 8, 7]]})");
    ASSERT_TRUE(arrays) << arrays.error().message();
    // Three of the four marks are given and the last takes its default, false. The markup array
    // likewise stops after eight of its 13 members.
    EXPECT_EQ(arrays->marks, (FormattingMarks{true, false, true, false}));
    EXPECT_FALSE(arrays->markup.comments);
    EXPECT_EQ(arrays->markup.balloons, BalloonMode::revisions);
    EXPECT_EQ(arrays->markup.commentDisplay, CommentDisplay::selected);
    EXPECT_EQ(arrays->markup.insertMark, InsertMark::doubleUnderline);
    EXPECT_EQ(arrays->markup.insertColor, (doc::props::Rgb{9, 8, 7}));
    // The ninth member is the first one the array leaves out, so from here on the defaults apply.
    EXPECT_EQ(arrays->markup.deleteMark, DeleteMark::strikethrough);
    EXPECT_TRUE(arrays->markup.trackFormatting);

    // The preferences themselves, and the AutoCorrect record, come as arrays too: three members
    // set the first three, seventeen are too many; an AutoCorrect array that does not read is
    // the default record.
    auto short_array = detail::prefs_from_text(R"([false, {"comments": false}, true])");
    ASSERT_TRUE(short_array) << short_array.error().message();
    // Position decides the member: `countNotes` comes first, then `markup`, then `printMarkup`.
    // Inserting a member anywhere but at the end would change what a stored array means.
    EXPECT_FALSE(short_array->countNotes);
    EXPECT_FALSE(short_array->markup.comments);
    EXPECT_TRUE(short_array->printMarkup);
    EXPECT_TRUE(short_array->detectLanguage);
    EXPECT_EQ(short_array->autocorrect, cmd::tools::AutoCorrectPrefs{});
    const auto defaults = session::Prefs{}.to_json();
    json as_array = json::array();
    // The members are gathered in the order they are written. Each value is dumped and parsed
    // again to turn the ordered JSON into the plain kind that `from_value` is given here.
    for (const auto& [name, value] : defaults.items()) as_array.push_back(json::parse(value.dump()));
    ASSERT_EQ(as_array.size(), 16u);
    auto whole = session::Prefs::from_value(as_array);
    ASSERT_TRUE(whole) << whole.error().message();
    EXPECT_EQ(*whole, session::Prefs{});
    // One element more than there are members must be an error and not be ignored, even though the
    // first sixteen are valid.
    as_array.push_back(true);
    EXPECT_EQ(session::Prefs::from_value(as_array).error().message(),
              "invalid length 17, expected fewer elements in array");
    auto autocorrect = detail::prefs_from_text(R"({"autocorrect": [false, true, false]})");
    ASSERT_TRUE(autocorrect) << autocorrect.error().message();
    EXPECT_FALSE(autocorrect->autocorrect.enabled);
    EXPECT_TRUE(autocorrect->autocorrect.replaceText);
    EXPECT_FALSE(autocorrect->autocorrect.twoInitialCaps);
    EXPECT_TRUE(autocorrect->autocorrect.capSentences);
    // As an array the record is 15 switches followed by the list of replacement pairs as the
    // sixteenth element.
    json listed = json::array();
    for (int i = 0; i < 15; ++i) listed.push_back(true);
    listed.push_back(json::array({json::array({"teh", "the"})}));
    EXPECT_EQ(cmd::tools::lenient_autocorrect(listed).entries,
              (std::vector<std::pair<std::string, std::string>>{{"teh", "the"}}));
    // A single element of the wrong type loses everything, the replacement pair included: the
    // result is the default record and not a partly read one.
    listed[0] = "on";
    EXPECT_EQ(cmd::tools::lenient_autocorrect(listed), cmd::tools::AutoCorrectPrefs{});

    session::Prefs d;
    auto written = d.to_json();
    EXPECT_EQ(written.size(), 16u);
    // Shows that members are written in declaration order; sorted by name, "autocorrect" would
    // come first.
    EXPECT_EQ(written.begin().key(), "countNotes");
    // An unset unit is written as null instead of being left out, which keeps the count at 16 and
    // still reads back as unset.
    EXPECT_TRUE(written["measurementUnits"].is_null());
    auto back = detail::prefs_from_text(written.dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, d);
}

// Each AutoCorrect switch is a member of its own, written and read under its name in record
// order; a record stored with one switch off reads back with that one alone off.
TEST(Prefs, AutoCorrectSwitchesByName) {
    // The order matters as much as the names, because the written keys are compared with this list
    // position by position.
    const std::vector<std::string> names{"enabled", "replaceText", "twoInitialCaps", "capSentences", "capCells",
                                         "capDays", "capsLock",    "smartQuotes",    "fractions",    "ordinals",
                                         "dashes",  "links",       "bullets",        "numbering",    "borderLines"};
    const cmd::tools::AutoCorrectPrefs on;
    const OrderedJson written = on.to_json();
    std::vector<std::string> keys;
    for (const auto& [k, v] : written.items()) keys.push_back(k);
    // The record may write more than the switches, such as its replacement pairs, so only the
    // first 15 keys are compared. This assertion keeps the range below from running past the end.
    ASSERT_GE(keys.size(), names.size());
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 15), names);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Starts afresh from the full record for each name, so that a switch turned off in one
        // round does not stay off in the next.
        Json stored = Json::parse(written.dump());
        stored[name] = false;
        const cmd::tools::AutoCorrectPrefs read = cmd::tools::lenient_autocorrect(stored);
        // Checks all 15 switches each time: the one named must be off and the others on, which
        // would expose two names bound to the same switch.
        for (const std::string& other : names)
            EXPECT_EQ(*cmd::tools::autocorrect_switch(read, other), other != name) << other;
    }
    // Names must match in full: the beginning of "smartQuotes" finds nothing, and the lookup
    // answers with a null pointer that callers have to check.
    EXPECT_EQ(cmd::tools::autocorrect_switch(on, "smart"), nullptr);
}

TEST(Prefs, MarkAndMarkupRecords) {
    // Members by exact name, unknown ones skipped, the rest defaulted one by one; an enumeration
    // by its name or as an object whose one member names it and holds null.
    struct Good {
        const char* markup;
        MarkupOptions want;
    };
    // Each expected record is the default with one member changed, so comparing whole records also
    // proves that the members left out were defaulted.
    MarkupOptions caret;
    caret.deleteMark = DeleteMark::caret;
    MarkupOptions bold;
    bold.insertMark = InsertMark::bold;
    MarkupOptions no_comments;
    no_comments.comments = false;
    const Good good[] = {
        {"{}", MarkupOptions{}},
        {R"({"deleteMark": "caret", "colour": 5})", caret},
        {R"({"insertMark": {"bold": null}})", bold},
        {"[false, true]", no_comments},
        {"[]", MarkupOptions{}},
    };
    for (const Good& g : good) {
        auto p = detail::prefs_from_text(std::string(R"({"markup": )") + g.markup + "}");
        ASSERT_TRUE(p) << g.markup << ": " << p.error().message();
        EXPECT_EQ(p->markup, g.want) << g.markup;
    }
    // Variant names are matched with their case, so "Bold" is refused although "bold" reads. Null
    // is accepted for a colour but not for a switch, hence the refusal of `{"tabs": null}`.
    for (const char* bad : {R"({"markup": {"insertMark": {"bold": 1}}})", R"({"markup": {"insertMark": 3}})",
                            R"({"markup": {"insertMark": "Bold"}})", R"({"markup": {"insertMark": {}}})",
                            R"({"markup": {"insertMark": {"bold": null, "italic": null}}})",
                            R"({"markup": [true, true, true, true, "inline", "margin", "underline", null,
                                           "strikethrough", null, "outside", null, true, true]})",
                            R"({"markup": true})", R"({"marks": {"tabs": 1}})", R"({"marks": {"tabs": null}})"})
        EXPECT_FALSE(detail::prefs_from_text(bad)) << bad;
    // Exactly as many elements as the record has members, one fewer than the array refused above.
    // The last is false, against its default, to show that the thirteenth position is really read.
    auto thirteen =
        detail::prefs_from_text(R"({"markup": [true, true, true, true, "inline", "margin", "underline", null,
                                                    "strikethrough", null, "none", null, false]})");
    ASSERT_TRUE(thirteen) << thirteen.error().message();
    EXPECT_EQ(thirteen->markup.balloons, BalloonMode::inline_);
    EXPECT_EQ(thirteen->markup.changedLines, ChangeBar::none);
    EXPECT_FALSE(thirteen->markup.trackFormatting);

    // Written with every member, in declaration order; a colour as [r, g, b].
    MarkupOptions red;
    red.insertColor = doc::props::Rgb{255, 0, 0};
    // The text is compared as a whole, so a member added, renamed or moved in the record changes
    // this result. Unset colours are written as null and not left out.
    EXPECT_EQ(detail::markup_json(red).dump(),
              R"({"comments":true,"ink":true,"insertionsDeletions":true,"formatting":true,)"
              R"("balloons":"commentsAndFormatting","commentDisplay":"margin","insertMark":"underline",)"
              R"("insertColor":[255,0,0],"deleteMark":"strikethrough","deleteColor":null,"changedLines":"outside",)"
              R"("changedLinesColor":null,"trackFormatting":true})");
    EXPECT_EQ(marks_json(FormattingMarks{true, false, true, false}).dump(),
              R"({"tabs":true,"spaces":false,"paragraphs":true,"hidden":false})");
}

}  // namespace
