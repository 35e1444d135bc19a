// Repeating the last edit and macros: what the command entry remembers and records, and how
// recorded and defined steps run again.
#include "engine/tests/command_fixture.hpp"

namespace quirewell::engine {
namespace {

using nlohmann::json;

class Macros : public testing::CommandTest {};

TEST_F(Macros, RepeatRunsTheLastEditNeverUndoOrRedo) {
    EXPECT_EQ(fails("edit.repeat"), "nothing to repeat");
    load("");
    run("text.insert", {{"text", "ab"}});
    run("edit.undo");
    run("caret.right");
    run("view.immersive");
    run("edit.repeat");
    EXPECT_EQ(para().text, "ab");
    run("edit.repeat");
    EXPECT_EQ(para().text, "abab");
    // A command that fails after the checks is remembered all the same, and fails again.
    EXPECT_EQ(fails("para.setNumberingValue", {{"value", 2}}), "not in a numbered list");
    EXPECT_EQ(fails("edit.repeat"), "not in a numbered list");
}

TEST_F(Macros, RecordingTakesEditsCaretAndSelectionCommands) {
    load("");
    EXPECT_EQ(run("tools.recordMacro", {{"name", ""}}), (json{{"name", ""}, {"recording", true}}));
    run("text.insert", {{"text", "x"}});
    run("caret.left");
    run("view.immersive");  // neither recorded nor remembered
    run("edit.undo");
    EXPECT_EQ(run("tools.recordMacro", {{"name", "ignored"}}),
              (json{{"recording", false}, {"saved", ""}, {"steps", 2}}));
    EXPECT_EQ(run("tools.macros"), (json{{"",
                                          {{{"command", "text.insert"}, {"params", {{"text", "x"}}}},
                                           {{"command", "caret.left"}, {"params", json::object()}}}}}));
    run("tools.recordMacro");
    EXPECT_EQ(run("tools.recordMacro")["steps"], 0);
    EXPECT_EQ(run("tools.macros")["Macro1"], json::array());
}

TEST_F(Macros, DefineDropsMalformedStepsAndRunSkipsNestedMacros) {
    load("");
    run("tools.macros", json::parse(R"({"define": {"name": "m", "steps": [{"command": "edit.copy"}, 5,
                                           {"params": {"text": "x"}}]}})"));
    EXPECT_EQ(run("tools.macros")["m"], (json{{{"command", "edit.copy"}, {"params", json::object()}}}));
    run("tools.macros", {{"define", "just text"}});
    EXPECT_EQ(run("tools.macros")["Macro"], json::array());

    run("tools.macros", json::parse(R"({"define": {"name": "typing", "steps": [
        {"command": "text.insert", "params": {"text": "a"}},
        {"command": "tools.macros", "params": {"run": "typing"}},
        {"command": "text.insert", "params": {"text": "b"}}]}})"));
    run("tools.recordMacro", {{"name", "again"}});
    EXPECT_EQ(run("tools.macros", {{"run", "typing"}}), (json{{"ran", "typing"}, {"steps", 3}}));
    EXPECT_EQ(para().text, "ab");
    EXPECT_EQ(run("tools.recordMacro")["steps"], 2);  // the macro's steps, not the run

    // A failing step stops the run and keeps what ran.
    run("tools.macros", json::parse(R"({"define": {"name": "stops", "steps": [
        {"command": "text.insert", "params": {"text": "c"}},
        {"command": "no.such", "params": {}},
        {"command": "text.insert", "params": {"text": "d"}}]}})"));
    EXPECT_NE(fails("tools.macros", {{"run", "stops"}}), "(succeeded)");
    EXPECT_EQ(para().text, "abc");

    EXPECT_EQ(fails("tools.macros", {{"run", "typing"}, {"delete", "typing"}}), "bad parameters: no macro `typing`");
    EXPECT_FALSE(run("tools.macros").contains("typing"));
}

TEST_F(Macros, AtMostTenThousandStepsRun) {
    load("");
    json steps = json::array();
    for (int i = 0; i < 10'001; ++i) steps.push_back({{"command", "caret.right"}});
    run("tools.macros", {{"define", {{"name", "long"}, {"steps", steps}}}});
    run("tools.recordMacro", {{"name", "count"}});
    EXPECT_EQ(run("tools.macros", {{"run", "long"}})["steps"], 10'001);
    EXPECT_EQ(run("tools.recordMacro")["steps"], 10'000);
}

// A command's own password never stays in what the session keeps of a run: not in the repeat
// memory, not in a recording (where only the command's own member counts). A defined macro is
// the caller's own text and keeps every member, so that its steps run as written.
TEST_F(Macros, RunPasswordsAreNotKeptButDefinedStepsAre) {
    load("");
    run("tools.recordMacro", {{"name", "p"}});
    (void)s.run("file.protect", {{"mode", "readOnly"}, {"password", "top"}, {"deep", {{"password", "nested"}}}});
    run("tools.recordMacro");
    // The nested run of review.restrict is recorded and remembered as well, with "mode" alone.
    ASSERT_TRUE(s.repeat);
    EXPECT_EQ(s.repeat->second.get(), (json{{"mode", "readOnly"}}));
    EXPECT_EQ(run("tools.macros")["p"], json::parse(R"([{"command": "file.protect",
        "params": {"deep": {}, "mode": "readOnly"}},
        {"command": "review.restrict", "params": {"mode": "readOnly"}}])"));

    load("");
    run("tools.macros", json::parse(R"({"define": {"name": "d", "steps": [{"command": "review.restrict",
        "params": {"mode": "readOnly", "password": "a", "list": [{"password": "b", "x": 1}]}}]}})"));
    // The listing shows no password, at any depth.
    EXPECT_EQ(run("tools.macros")["d"][0]["params"], json::parse(R"({"mode": "readOnly", "list": [{"x": 1}]})"));
    // Run, the step protects with its password: lifting the protection needs it.
    run("tools.macros", {{"run", "d"}});
    EXPECT_EQ(s.doc.settings.protection, "readOnly");
    EXPECT_FALSE(s.doc.settings.protectHash.empty());
}

// Only commands whose ids begin with "caret." or "select." are recorded without changing the
// document: a copy is left out, a caret move and a selection are taken.
TEST(MacroRecording, CaretAndSelectionCommandsAreExactlyTheRecordedOnes) {
    Session s{doc::Document::from_text("one two")};
    ASSERT_TRUE(s.run("tools.recordMacro", json{{"name", "m"}}));
    ASSERT_TRUE(s.run("caret.right", json::object()));
    ASSERT_TRUE(s.run("select.all", json::object()));
    ASSERT_TRUE(s.run("edit.copy", json::object()));
    ASSERT_TRUE(s.recording);
    std::vector<std::string> ids;
    for (const auto& step : s.recording->second) ids.push_back(step.first);
    EXPECT_EQ(ids, (std::vector<std::string>{"caret.right", "select.all"}));
}

}  // namespace
}  // namespace quirewell::engine
