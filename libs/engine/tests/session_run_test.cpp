// Session::run through a small registry of fake commands, so that each step of the command
// entry can be watched on its own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

// Inserts "text" at the caret of the body, never as a tracked change.
CmdResult insert_raw(Session& s, const Json& args) {
    std::string text = args.value("text", "x");
    auto p = s.doc.para_mut(s.selection.focus.story, s.selection.focus.path);
    if (!p) return std::unexpected(CmdError::from(p.error()));
    auto n = (*p)->insert_text(static_cast<std::size_t>(s.selection.focus.off), text, {});
    if (!n) return std::unexpected(CmdError::from(n.error()));
    s.selection.focus.off += *n;
    s.selection.anchor = s.selection.focus;
    return cmd::sel_result(s);
}
// Inserts "text" at the caret of the body, as a tracked insertion while changes are tracked.
CmdResult insert_handler(Session& s, const Json& args) {
    if (!s.doc.settings.trackChanges) return insert_raw(s, args);
    if (auto r = cmd::insert_text(s, args.value("text", "x"), false); !r) return std::unexpected(r.error());
    return cmd::sel_result(s);
}
// Changes the document, then fails.
CmdResult fail_handler(Session& s, const Json& args) {
    (void)insert_handler(s, args);
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    return std::unexpected(CmdError::plain("it went wrong"));
}
// Moves the caret to paragraph "block", offset "off".
CmdResult move_handler(Session& s, const Json& args) {
    s.selection = Selection::caret(doc::Pos::body(args.value("block", 0u), args.value("off", 0u)));
    return cmd::sel_result(s);
}
CmdResult undo_handler(Session& s, const Json&) { return Json(s.undo()); }
CmdResult redo_handler(Session& s, const Json&) { return Json(s.redo()); }
CmdResult noop_handler(Session& s, const Json&) { return cmd::sel_result(s); }
// Records what the handler saw.
std::optional<Selection> g_seen;
bool g_track_seen = false;
CmdResult seeing_handler(Session& s, const Json&) {
    g_seen = s.selection;
    g_track_seen = s.doc.settings.trackChanges;
    return cmd::sel_result(s);
}
// Records what the handler saw, then types an "x".
CmdResult seeing_change_handler(Session& s, const Json& args) {
    (void)seeing_handler(s, args);
    return insert_handler(s, args);
}
// Changes nothing, but says the document changed and lays it out anew on the way.
CmdResult bumping_handler(Session& s, const Json&) {
    ++s.edit_generation;
    s.dirty = true;
    return cmd::sel_result(s);
}
CmdResult bump_fail_handler(Session& s, const Json& args) {
    (void)bumping_handler(s, args);
    return std::unexpected(CmdError::plain("it went wrong"));
}
std::optional<std::string_view> refuse(const Session&) { return "no reason to run"; }
// Makes the first paragraph bold.
CmdResult bold_handler(Session& s, const Json&) {
    auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path{0});
    if (!p) return std::unexpected(CmdError::from(p.error()));
    if (auto r = (*p)->format(0, (*p)->text.size(), [](doc::props::CharProps& c) { c.bold = true; }); !r)
        return std::unexpected(CmdError::from(r.error()));
    return cmd::sel_result(s);
}

CommandSpec rec(std::string_view id, std::string_view title, Handler h, bool changes, EnabledTest test = always) {
    return CommandSpec{id, title, "", "", "{}", test, h, changes};
}

Registry fake_registry() {
    return Registry({
        rec("text.insert", "Type Text", insert_handler, true),
        rec("x.insert", "Insert Text", insert_handler, true),
        rec("x.fail", "Failing", fail_handler, true),
        rec("x.guarded", "Guarded", noop_handler, true, refuse),
        rec("caret.move", "Move", move_handler, false),
        rec("x.look", "Look", seeing_handler, false),
        rec("x.change", "Change", seeing_change_handler, true),
        rec("x.noop", "Nothing", noop_handler, true),
        rec("x.bumping", "Bumping", bumping_handler, true),
        rec("x.untracked", "Untracked", insert_raw, true),
        rec("x.bumpFail", "Bumping Failure", bump_fail_handler, true),
        rec("review.rawComment", "Raw Comment", insert_raw, true),
        rec("edit.undo", "Undo", undo_handler, false),
        rec("edit.redo", "Redo", redo_handler, false),
        rec("edit.cut", "Cut", noop_handler, true),
        rec("edit.paste", "Paste", seeing_handler, true),
        rec("select.addObject", "Add Object", noop_handler, false),
        rec("select.range", "Select", move_handler, false),
        rec("tools.macros", "Macros", noop_handler, false),
        rec("x.unguarded", "Unguarded", insert_handler, true),
        rec("file.insert", "File Insert", insert_handler, true),
        // Protection and tracked formatting go by the id: the "x." ids only look like commands
        // they name.
        rec("x.format", "Format", insert_handler, true),
        rec("format.insert", "Format Insert", insert_handler, true),
        rec("para.style", "Style", insert_handler, true),
        rec("para.heading1", "Heading", insert_handler, true),
        rec("x.comment", "Comment", insert_handler, true),
        rec("review.insertComment", "Insert Comment", insert_handler, true),
        rec("x.locks", "Locks", insert_handler, true),
        rec("developer.properties", "Properties", insert_handler, true),
        rec("x.bold", "Bold", bold_handler, true),
        rec("x.boldUntracked", "Bold Untracked", bold_handler, true),
        rec("review.acceptAll", "Accept All", bold_handler, true),
    });
}

class RunTest : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("alpha\nbeta\ngamma\ndelta\nepsilon"), fake_registry()};

    std::string text(uint32_t block) const { return s.doc.para(doc::StoryRef::Body(), doc::Path{block})->text; }
    CmdResult run(std::string_view id, const json& args = json::object()) { return s.run(id, args); }
};

TEST_F(RunTest, UnknownCommandLeavesEverythingAlone) {
    s.message = "earlier";
    auto r = run("no.such");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), CmdError::Kind::UnknownCommand);
    EXPECT_EQ(r.error().message(), "unknown command `no.such`");
    EXPECT_EQ(s.message, "earlier");
}

TEST_F(RunTest, EnabledTestRefusesBeforeAnythingHappens) {
    s.join_previous = true;
    auto r = run("x.guarded");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not available: x.guarded: no reason to run");
    EXPECT_TRUE(s.undo_stack.empty());
    EXPECT_FALSE(s.repeat);
    EXPECT_FALSE(s.join_previous);  // the only change
    EXPECT_EQ(s.message, "");
}

TEST_F(RunTest, TypingMergesUntilTheCaretMoves) {
    ASSERT_TRUE(run("text.insert", {{"text", "a"}}));
    ASSERT_TRUE(run("text.insert", {{"text", "b"}}));
    ASSERT_EQ(s.undo_stack.size(), 1u);
    EXPECT_EQ(s.undo_stack[0]->name, "Typing");
    EXPECT_EQ(text(0), "abalpha");
    ASSERT_TRUE(run("caret.move", {{"block", 1}}));
    ASSERT_TRUE(run("text.insert", {{"text", "c"}}));
    EXPECT_EQ(s.undo_stack.size(), 2u);
    ASSERT_TRUE(run("x.insert", {{"text", "d"}}));
    ASSERT_EQ(s.undo_stack.size(), 3u);
    EXPECT_EQ(s.undo_stack[2]->name, "Insert Text");
    ASSERT_TRUE(run("text.insert", {{"text", "e"}}));
    EXPECT_EQ(s.undo_stack.size(), 4u);
    EXPECT_TRUE(s.dirty);
}

TEST_F(RunTest, TypingAfterUndoStartsANewStep) {
    ASSERT_TRUE(run("text.insert", {{"text", "a"}}));
    ASSERT_TRUE(run("edit.undo"));
    EXPECT_EQ(text(0), "alpha");
    EXPECT_TRUE(s.undo_stack.empty());
    ASSERT_EQ(s.redo_stack.size(), 1u);
    ASSERT_TRUE(run("text.insert", {{"text", "b"}}));
    EXPECT_EQ(s.undo_stack.size(), 1u);
    EXPECT_TRUE(s.redo_stack.empty());  // a new step drops the redo history
    ASSERT_TRUE(run("text.insert", {{"text", "c"}}));
    EXPECT_EQ(s.undo_stack.size(), 1u);
}

TEST_F(RunTest, FailureRollsBackTheDocumentAndItsHistory) {
    ASSERT_TRUE(run("x.insert", {{"text", "a"}}));
    ASSERT_TRUE(run("caret.move", {{"block", 2}, {"off", 3}}));
    ASSERT_TRUE(run("edit.undo"));
    ASSERT_TRUE(run("edit.redo"));
    ASSERT_TRUE(run("edit.undo"));
    const doc::Document before = s.doc;
    const Selection sel = s.selection;
    const auto undo = s.undo_stack;
    const auto redo = s.redo_stack;
    const uint64_t gen = s.edit_generation;
    auto r = run("x.fail", {{"text", "zzz"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "it went wrong");
    EXPECT_EQ(s.message, "it went wrong");
    EXPECT_EQ(s.doc, before);
    EXPECT_TRUE(base::Shared<doc::Block>::ptr_eq(s.doc.body[0], before.body[0]));
    EXPECT_EQ(s.selection, sel);
    EXPECT_EQ(s.undo_stack, undo);
    EXPECT_EQ(s.redo_stack, redo);
    EXPECT_EQ(s.dropped_steps, 0u);
    EXPECT_EQ(s.edit_generation, gen);
    // The repeat memory keeps the failed command.
    ASSERT_TRUE(s.repeat);
    EXPECT_EQ(s.repeat->first, "x.fail");
}

TEST_F(RunTest, AtMost500Steps) {
    for (int i = 0; i < 501; ++i) {
        ASSERT_TRUE(run("x.insert", {{"text", std::to_string(i % 10)}}));
    }
    EXPECT_EQ(s.undo_stack.size(), 500u);
    EXPECT_EQ(s.dropped_steps, 1u);
    // The oldest remaining step is the second one taken: its document holds the first insertion.
    EXPECT_EQ(s.undo_stack.front()->document.para(doc::StoryRef::Body(), doc::Path{0})->text, "0alpha");
}

// The command's own "password" member is dropped from what is recorded and repeated; members of
// nested objects stay as given, whatever their names.
TEST_F(RunTest, TheCommandsPasswordIsNeverRemembered) {
    s.recording = std::make_pair(std::string("m"), Steps{});
    json args = {{"password", "top"},
                 {"keep", 1},
                 {"nested", {{"password", "deep"}, {"other", {"a", {{"password", "x"}, {"b", 2}}}}}}};
    ASSERT_TRUE(run("x.change", args));
    ASSERT_EQ(s.recording->second.size(), 1u);
    const json& recorded = s.recording->second[0].second.get();
    EXPECT_EQ(recorded, json::parse(R"({"keep": 1, "nested": {"password": "deep",
        "other": ["a", {"password": "x", "b": 2}]}})"));
    EXPECT_EQ(s.repeat->second.get(), recorded);
    EXPECT_EQ(recorded.dump().find("top"), std::string::npos);
}

TEST_F(RunTest, MacroRecordingTakesChangesAndSelectionCommands) {
    s.recording = std::make_pair(std::string("m"), Steps{});
    ASSERT_TRUE(run("x.insert"));
    ASSERT_TRUE(run("caret.move"));
    ASSERT_TRUE(run("select.range"));
    ASSERT_TRUE(run("x.look"));
    ASSERT_TRUE(run("edit.undo"));
    ASSERT_TRUE(run("tools.macros"));
    std::vector<std::string> ids;
    for (const auto& [id, a] : s.recording->second) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::string>{"x.insert", "caret.move", "select.range"}));
}

TEST_F(RunTest, TrackedChangesProtectionSwitchesTrackingOn) {
    s.doc.settings.protection = "trackedChanges";
    ASSERT_TRUE(run("x.look"));
    EXPECT_FALSE(g_track_seen);  // only for commands that change the document
    ASSERT_TRUE(run("x.change"));
    EXPECT_TRUE(g_track_seen);
    s.doc.settings.trackChanges = false;
    ASSERT_FALSE(run("x.fail"));
    EXPECT_TRUE(s.doc.settings.trackChanges);  // made before the rollback snapshot
}

// A document-changing command is an edit whether or not its handler changed anything: it takes
// its undo step (the redo history and the typing run end), the document becomes unsaved, the
// focus is an edit position and the picks go.
TEST_F(RunTest, ACommandThatChangesNothingIsStillAnEdit) {
    for (const char* id : {"x.noop", "x.bumping"}) {
        SCOPED_TRACE(id);
        s.set_document(doc::Document::from_text("alpha\nbeta"));
        ASSERT_TRUE(run("x.insert", {{"text", "a"}}));
        ASSERT_TRUE(run("text.insert", {{"text", "b"}}));
        ASSERT_TRUE(run("edit.undo"));
        ASSERT_TRUE(run("text.insert", {{"text", "c"}}));
        ASSERT_TRUE(run("caret.move", {{"block", 1}, {"off", 2}}));
        s.dirty = false;
        s.picks = {doc::Pos::body(1, 0)};
        const auto undo = s.undo_stack;
        const uint64_t generation = s.edit_generation;
        ASSERT_TRUE(run(id));
        ASSERT_EQ(s.undo_stack.size(), undo.size() + 1);
        EXPECT_EQ(s.undo_stack.back()->name, std::string_view(id) == "x.noop" ? "Nothing" : "Bumping");
        EXPECT_EQ(s.undo_stack.back()->document, s.doc);
        EXPECT_TRUE(s.redo_stack.empty());
        EXPECT_TRUE(s.dirty);
        EXPECT_EQ(s.go_back_list.back(), doc::Pos::body(1, 2));
        EXPECT_EQ(s.go_back_list.size(), 2u);
        EXPECT_TRUE(s.picks.empty());
        EXPECT_EQ(s.edit_generation, std::string_view(id) == "x.noop" ? generation + 1 : generation + 2);
        EXPECT_FALSE(s.typing_run);
        // Typing after it opens a step of its own; one undo takes back the command's step alone.
        ASSERT_TRUE(run("text.insert", {{"text", "d"}}));
        EXPECT_EQ(s.undo_stack.size(), undo.size() + 2);
        ASSERT_TRUE(run("edit.undo"));
        ASSERT_TRUE(run("edit.undo"));
        EXPECT_EQ(text(0), "acalpha");
        EXPECT_EQ(s.undo_stack.size(), undo.size());
    }
    // A failure after the handler marked the document changed leaves it clean.
    s.dirty = false;
    const uint64_t generation = s.edit_generation;
    ASSERT_FALSE(run("x.bumpFail"));
    EXPECT_FALSE(s.dirty);
    EXPECT_EQ(s.edit_generation, generation + 2);
}

// While the protection tracks every change, a change the command doesn't track is refused after
// the handler and taken back; a tracked one stays.
TEST_F(RunTest, TrackedChangesProtectionRefusesAnUntrackedChange) {
    s.doc.settings.protection = "trackedChanges";
    const doc::Document before = s.doc;
    auto r = run("x.untracked", {{"text", "raw"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not available: x.untracked: only tracked changes are allowed in this document");
    EXPECT_EQ(text(0), "alpha");
    EXPECT_TRUE(s.undo_stack.empty());
    EXPECT_FALSE(s.dirty);
    ASSERT_TRUE(run("x.insert", {{"text", "kept"}}));
    EXPECT_EQ(text(0), "keptalpha");
    EXPECT_EQ(s.undo_stack.size(), 1u);
    // Comments are no tracked change, and the protection lets reviewers add them.
    ASSERT_TRUE(run("review.rawComment", {{"text", "note "}}));
    EXPECT_EQ(text(0), "keptnote alpha");
}

// The file commands pass a protected document, by their id.
TEST_F(RunTest, TheFileCommandsPassAProtectedDocument) {
    s.doc.settings.protection = "readOnly";
    ASSERT_TRUE(run("file.insert", {{"text", "a"}}));
    EXPECT_EQ(text(0), "aalpha");
    for (const char* id : {"x.insert", "x.unguarded"}) {
        SCOPED_TRACE(id);
        auto r = run(id, {{"text", "b"}});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), std::string("not available: ") + id + ": the document is protected (read only)");
    }
    EXPECT_EQ(text(0), "aalpha");
    EXPECT_EQ(s.undo_stack.size(), 1u);
}

// Formatting protection, comments-only protection and the locks of content controls, by the
// command's id and the style it names: a refused command changes nothing.
TEST_F(RunTest, ProtectionReadsTheIdsAndTheStyle) {
    doc::styles::Style locked;
    locked.id = "Heading1";
    locked.name = "heading 1";
    locked.locked = true;
    s.doc.styles.styles.push_back(locked);
    struct Case {
        const char* mode;
        bool formatting;  // formatting limited to the document's styles
        const char* id;
        json args;
        const char* refusal;  // after "not available: <id>"; nullptr: it runs
    };
    const json typed = {{"text", "a"}};
    const Case cases[] = {
        {"trackedChanges", true, "format.insert", typed, ": formatting is limited to the document's styles"},
        {"trackedChanges", false, "format.insert", typed, nullptr},
        {"trackedChanges", true, "x.format", typed, nullptr},
        {"trackedChanges", true, "para.style", {{"text", "a"}, {"style", "Quote"}}, nullptr},
        {"trackedChanges",
         true,
         "para.style",
         {{"text", "a"}, {"style", "HEADING 1"}},
         ": the style \"HEADING 1\" is locked in this document"},
        {"trackedChanges", true, "para.style", typed, ": formatting is limited to the document's styles"},
        {"trackedChanges", true, "para.heading1", typed, ": the style \"Heading1\" is locked in this document"},
        {"trackedChanges", false, "para.heading1", typed, nullptr},
        {"comments", false, "review.insertComment", typed, nullptr},
        {"comments", false, "x.comment", typed, ": only comments are allowed in this document"},
        {"comments", true, "format.insert", typed, ": formatting is limited to the document's styles"},
        {"trackedChanges",
         false,
         "developer.properties",
         {{"text", "a"}, {"lockDelete", true}},
         ": stop protection before changing a content control's locks"},
        {"trackedChanges", false, "developer.properties", typed, nullptr},
        {"trackedChanges", false, "x.locks", {{"text", "a"}, {"lockEdit", true}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.formatting) + " " + c.id + " " + c.args.dump());
        s.doc.settings.protection = c.mode;
        s.doc.settings.protectFormatting = c.formatting;
        s.selection = Selection::caret(doc::Pos::body(0, 0));
        const std::string before = text(0);
        auto r = run(c.id, c.args);
        if (c.refusal) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message(), std::string("not available: ") + c.id + c.refusal);
            EXPECT_EQ(text(0), before);
        } else {
            ASSERT_TRUE(r) << r.error().message();
            EXPECT_EQ(text(0), "a" + before);
        }
    }
}

// Accepting or rejecting (and undo, redo, comparing and the file commands) leaves the formatting
// it changes unrecorded while formatting is tracked; any other command's change is recorded.
TEST_F(RunTest, UntrackedFormatLeavesNoFormattingRecord) {
    for (const char* id : {"x.bold", "x.boldUntracked", "review.acceptAll"}) {
        SCOPED_TRACE(id);
        s.set_document(doc::Document::from_text("alpha"));
        s.doc.settings.trackChanges = true;
        s.prefs.markup.trackFormatting = true;
        ASSERT_TRUE(run(id));
        const auto& run0 = s.doc.para(doc::StoryRef::Body(), doc::Path{0})->runs[0];
        EXPECT_TRUE(run0.props->bold.value_or(false));
        EXPECT_EQ(run0.props->fmt_change.has_value(), std::string_view(id) != "review.acceptAll");
    }
}

TEST_F(RunTest, GoBackPositions) {
    for (uint32_t b = 0; b < 5; ++b) {
        ASSERT_TRUE(run("caret.move", {{"block", b}}));
        ASSERT_TRUE(run("x.insert"));
    }
    ASSERT_EQ(s.go_back_list.size(), 4u);
    EXPECT_EQ(s.go_back_list.front().path, doc::Path{1});
    EXPECT_EQ(s.go_back_list.back().path, doc::Path{4});
    Session t{doc::Document::from_text("one\ntwo"), fake_registry()};
    ASSERT_TRUE(t.run("x.insert", {{"text", "ab"}}));
    ASSERT_TRUE(t.run("x.insert", {{"text", "c"}}));
    ASSERT_EQ(t.go_back_list.size(), 1u);
    EXPECT_EQ(t.go_back_list[0].off, 3u);
    EXPECT_EQ(t.go_back_cursor, 0u);
}

TEST_F(RunTest, PendingMoveLastsUntilThePaste) {
    s.pending_move = cmd::moves::PendingMove{{}, "", 0};
    ASSERT_TRUE(run("edit.cut"));
    ASSERT_TRUE(run("x.look"));
    ASSERT_TRUE(run("edit.paste"));
    EXPECT_TRUE(s.pending_move);
    ASSERT_TRUE(run("x.change"));
    EXPECT_FALSE(s.pending_move);
    s.pending_move = cmd::moves::PendingMove{{}, "", 0};
    ASSERT_TRUE(run("edit.undo"));
    EXPECT_FALSE(s.pending_move);
}

TEST_F(RunTest, PicksLastOnlyForObjectSelection) {
    s.picks = {doc::Pos::body(0, 0)};
    ASSERT_TRUE(run("select.addObject"));
    EXPECT_EQ(s.picks.size(), 1u);
    ASSERT_TRUE(run("x.look"));  // selection unchanged
    EXPECT_EQ(s.picks.size(), 1u);
    ASSERT_TRUE(run("caret.move", {{"block", 3}}));
    EXPECT_TRUE(s.picks.empty());
    s.picks = {doc::Pos::body(0, 0)};
    ASSERT_TRUE(run("x.change"));
    EXPECT_TRUE(s.picks.empty());
}

TEST_F(RunTest, PasteDuringEquationEditingLeavesTheEquationFirst) {
    s.math = MathEdit{doc::Pos::body(1, 2), {}};
    ASSERT_TRUE(run("edit.paste"));
    ASSERT_TRUE(g_seen);
    EXPECT_EQ(*g_seen, Selection::caret(doc::Pos::body(1, 5)));
    EXPECT_FALSE(s.math);
}

TEST_F(RunTest, JoinPreviousMergesIntoTheNewestStep) {
    ASSERT_TRUE(run("x.insert"));
    s.join_previous = true;
    ASSERT_TRUE(run("x.change"));
    EXPECT_EQ(s.undo_stack.size(), 1u);
    EXPECT_FALSE(s.join_previous);
    ASSERT_TRUE(run("x.change"));
    EXPECT_EQ(s.undo_stack.size(), 2u);
}

// A gesture whose first command changes nothing (a dialog's setting already so) opens its undo
// step with that command, and the commands joining it go into that step, not an older one.
TEST_F(RunTest, AGestureThatBeginsWithNoChangeIsOneStep) {
    ASSERT_TRUE(run("x.insert", {{"text", "a"}}));
    ASSERT_TRUE(run("x.noop"));
    s.join_previous = true;
    ASSERT_TRUE(run("x.insert", {{"text", "b"}}));
    s.join_previous = true;
    ASSERT_TRUE(run("x.insert", {{"text", "c"}}));
    s.join_previous = true;
    ASSERT_TRUE(run("x.noop"));  // joins: nothing to open
    s.join_previous = true;
    ASSERT_TRUE(run("x.insert", {{"text", "d"}}));
    ASSERT_EQ(s.undo_stack.size(), 2u);
    EXPECT_EQ(text(0), "abcdalpha");
    ASSERT_TRUE(run("edit.undo"));
    EXPECT_EQ(text(0), "aalpha");
}

TEST_F(RunTest, SelectionIsClampedAfterEveryCommand) {
    ASSERT_TRUE(run("caret.move", {{"block", 99}, {"off", 99}}));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(4, 7));  // end of "epsilon"
    EXPECT_EQ(s.selection.anchor, s.selection.focus);
}

}  // namespace
