// The field commands: which fields the selection designates, locking, showing codes, replacing
// fields by their text and jumping from field to field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/control/content_control.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/controls/guard.hpp"
#include "engine/cmd/fields/fields.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;
namespace obj = doc::para::obj;

namespace {

class FieldCommands : public engine::testing::CommandTest {
protected:
    // Paragraph 0: "A" DATE(19 December, bold) " and " AUTHOR " x"; paragraph 1: "see "
    // REF{ "outer " PAGE{ "7" } } " end". Offsets: the DATE field at 1, AUTHOR at 9;
    // in paragraph 1 the REF start at 4, the PAGE start at 13, its end at 17, the REF end at 20.
    void SetUp() override {
        load("A and  x\nsee outer 7 end");
        s.doc.core.creator = "Ann";
        auto& p0 = edit_para(0);
        ASSERT_TRUE(p0.insert_object(6, obj::Field{"AUTHOR", "", false, false, ""}, {}));
        doc::props::CharProps bold;
        bold.bold = true;
        ASSERT_TRUE(p0.insert_object(1, obj::Field{"DATE", "19 December", false, false, ""}, bold));
        auto& p1 = edit_para(1);
        ASSERT_TRUE(p1.insert_object(11, obj::FieldEnd{}, {}));  // after "7": REF end
        ASSERT_TRUE(p1.insert_object(11, obj::FieldEnd{}, {}));  // PAGE end
        ASSERT_TRUE(p1.insert_object(10, obj::FieldStart{"PAGE", false}, {}));
        ASSERT_TRUE(p1.insert_object(4, obj::FieldStart{"REF mark", false}, {}));
        ASSERT_EQ(para(0).text, "A\xEF\xBF\xBC and \xEF\xBF\xBC x");
        ASSERT_EQ(para(1).text,
                  "see \xEF\xBF\xBCouter \xEF\xBF\xBC"
                  "7\xEF\xBF\xBC\xEF\xBF\xBC end");
    }
    std::vector<std::string> instrs() const {
        std::vector<std::string> out;
        for (const auto& f : cmd::fields::selected(s)) out.push_back(f.instr);
        return out;
    }
};

TEST_F(FieldCommands, TheSelectionDesignatesFields) {
    const auto fields = cmd::fields::story_fields(s.doc, doc::StoryRef::Body());
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0].instr, "DATE");
    EXPECT_EQ(fields[2].instr, "REF mark");
    EXPECT_EQ(fields[2].pos, (doc::Pos::body(1, 4)));
    ASSERT_TRUE(fields[2].end);
    EXPECT_EQ(*fields[2].end, (doc::Pos::body(1, 20)));
    EXPECT_FALSE(fields[0].end) << "a simple field has no end";
    struct Case {
        const char* what;
        std::array<uint32_t, 4> sel;
        std::vector<std::string> fields;
    } cases[] = {
        {"a selection takes the fields starting inside it", {0, 0, 1, 5}, {"DATE", "AUTHOR", "REF mark"}},
        {"a selection holding no start falls back to its start", {0, 4, 0, 6}, {"DATE"}},
        {"a caret on a simple field", {0, 1, 0, 1}, {"DATE"}},
        {"a caret directly behind one", {0, 12, 0, 12}, {"AUTHOR"}},
        {"a caret in a complex field's result", {1, 8, 1, 8}, {"REF mark"}},
        {"a caret in the nested field: the inner one", {1, 16, 1, 16}, {"PAGE"}},
        {"a caret away from every field", {0, 6, 0, 6}, {}},
        {"a caret at a complex field's start mark is outside it", {1, 4, 1, 4}, {}},
        {"a caret at its end mark is inside it", {1, 20, 1, 20}, {"REF mark"}},
        {"a caret at the paragraph start looks behind it for nothing", {0, 0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        select(c.sel[0], c.sel[1], c.sel[2], c.sel[3]);
        EXPECT_EQ(instrs(), c.fields) << c.what;
    }
}

TEST_F(FieldCommands, UnlinkLeavesTheShownTextInTheFieldsFormatting) {
    select(0, 0, 1, 0);
    EXPECT_EQ(run("fields.unlink"), (json{{"fields", 2}}));
    EXPECT_EQ(para(0).text, "A19 December and Ann x");
    EXPECT_TRUE(para(0).objects.empty());
    EXPECT_EQ(para(0).props_at(2).bold, true);
    EXPECT_FALSE(para(0).props_at(15).bold);
    // A complex field keeps its result and loses its marks and instruction; the nested one goes too.
    caret(1, 8);
    EXPECT_EQ(run("fields.unlink"), (json{{"fields", 1}}));
    EXPECT_EQ(para(1).text,
              "see outer \xEF\xBF\xBC"
              "7\xEF\xBF\xBC end");
    select(1, 0, 1, 17);
    run("fields.unlink");
    EXPECT_EQ(para(1).text, "see outer 7 end");
    EXPECT_EQ(fails("fields.unlink"), "there is no field in the selection");
}

TEST_F(FieldCommands, AControlLockedAgainstEditingKeepsItsField) {
    // "ab" [control: AUTHOR field] "ef", the control's contents locked.
    auto& p = edit_para(0);
    p = doc::para::Paragraph::with_text("abef", {});
    ASSERT_TRUE(p.insert_object(2, obj::ControlEnd{}, {}));
    ASSERT_TRUE(p.insert_object(2, obj::Field{"AUTHOR", "", false, false, ""}, {}));
    obj::ControlStart start;
    start.control = doc::control::ContentControl(doc::control::ControlKind::richText);
    start.control->lock = doc::control::ControlLock::contentLocked;
    ASSERT_TRUE(p.insert_object(2, std::move(start), {}));
    const std::string before = para(0).text;
    select(0, 0, 0, before.size());
    EXPECT_EQ(fails("fields.unlink"), std::string(cmd::controls::kNoEdit));
    EXPECT_EQ(para(0).text, before);
}

TEST_F(FieldCommands, LockingAndShowingCodes) {
    caret(1, 8);
    EXPECT_EQ(run("fields.lock"), (json{{"fields", 1}, {"locked", true}}));
    auto listed = run("fields.selected");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["locked"], true);
    EXPECT_EQ(listed[0]["range"], true);
    EXPECT_EQ(listed[0]["instr"], "REF mark");
    // Codes show for simple fields only.
    EXPECT_EQ(fails("fields.toggleCode"), "there is no field in the selection");
    select(0, 0, 0, 13);
    EXPECT_EQ(run("fields.toggleCode"), (json{{"fields", 2}}));
    EXPECT_TRUE(para(0).objects[0].as<obj::Field>()->code);
    ASSERT_TRUE(cmd::fields::show_results(s));
    EXPECT_FALSE(para(0).objects[1].as<obj::Field>()->code);
    run("fields.lock");
    EXPECT_TRUE(para(0).objects[0].as<obj::Field>()->locked);
    EXPECT_TRUE(para(0).objects[1].as<obj::Field>()->locked);
    EXPECT_EQ(run("fields.unlock"), (json{{"fields", 2}, {"locked", false}}));
    EXPECT_FALSE(para(0).objects[0].as<obj::Field>()->locked);
    caret(0, 6);
    EXPECT_EQ(fails("fields.lock"), "there is no field in the selection");
}

TEST_F(FieldCommands, NextAndPreviousSelectWholeFieldsAndWrap) {
    auto sel = [&] {
        auto [a, b] = s.selection.ordered();
        return std::array<uint64_t, 4>{a.path.ix[0], a.off, b.path.ix[0], b.off};
    };
    caret(0, 1);
    run("fields.next");
    EXPECT_EQ(sel(), (std::array<uint64_t, 4>{0, 1, 0, 4}));  // the field at the caret
    run("fields.next");
    EXPECT_EQ(sel(), (std::array<uint64_t, 4>{0, 9, 0, 12}));
    run("fields.next");
    EXPECT_EQ(sel(), (std::array<uint64_t, 4>{1, 4, 1, 23}));  // both marks of the outer field
    run("fields.next");
    run("fields.next");
    EXPECT_EQ(sel(), (std::array<uint64_t, 4>{0, 1, 0, 4}));  // wrapped round
    run("fields.previous");
    EXPECT_EQ(sel(), (std::array<uint64_t, 4>{1, 13, 1, 20}));  // before the first: the last
    caret(1, 8);
    run("fields.previous");
    EXPECT_EQ(sel(), (std::array<uint64_t, 4>{1, 4, 1, 23}));
    load("no fields here");
    EXPECT_EQ(fails("fields.next"), "the document has no fields");
}

TEST_F(FieldCommands, SetCodeGivesTheFirstSelectedFieldItsInstruction) {
    caret(0, 6);  // no field here: the argument is looked at first
    struct Case {
        json args;
        std::string error;
    } refused[] = {
        {json::object(), "bad parameters: `code` (string) is required"},
        {json{{"code", 5}}, "bad parameters: `code` (string) is required"},
        {json{{"code", " \t "}}, "bad parameters: bad field code"},
        {json{{"code", std::string(4097, 'x')}}, "bad parameters: bad field code"},
        {json{{"code", "REF \xEF\xBF\xBC"}}, "bad parameters: bad field code"},
        {json{{"code", "PAGE"}}, "there is no field in the selection"},
    };
    for (const auto& c : refused) EXPECT_EQ(fails("fields.setCode", c.args), c.error) << c.args.dump();

    select(0, 0, 1, 20);  // DATE, AUTHOR, REF and PAGE: the first is DATE
    EXPECT_EQ(run("fields.setCode", json{{"code", "  TIME \\@ \"HH:mm\"\n"}}), (json{{"instr", "TIME \\@ \"HH:mm\""}}));
    EXPECT_EQ(para(0).objects[0].as<obj::Field>()->instr, "TIME \\@ \"HH:mm\"");
    EXPECT_EQ(para(0).objects[1].as<obj::Field>()->instr, "AUTHOR");
    caret(1, 16);  // inside the nested complex field: its start mark takes the code
    const std::string longest(4096, 'x');
    EXPECT_EQ(run("fields.setCode", json{{"code", longest}}), (json{{"instr", longest}}));
    EXPECT_EQ(para(1).objects[1].as<obj::FieldStart>()->instr, longest);
    EXPECT_EQ(para(1).objects[0].as<obj::FieldStart>()->instr, "REF mark");
}

TEST_F(FieldCommands, FieldCodesViewSwitch) {
    const std::size_t steps = s.undo_stack.size();
    EXPECT_EQ(run("view.fieldCodes", json{{"value", true}}), (json{{"value", true}}));
    EXPECT_EQ(run("view.fieldCodes", json{{"value", true}}), (json{{"value", true}}));
    EXPECT_EQ(run("view.fieldCodes"), (json{{"value", false}}));
    EXPECT_EQ(run("view.fieldCodes", json{{"value", "yes"}}), (json{{"value", true}}));
    EXPECT_EQ(s.undo_stack.size(), steps);
}

}  // namespace
