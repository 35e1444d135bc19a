// The reference manager's document calls answered against an editing session: field ids,
// insertion in the text and in notes, conversion, result text, the bibliography style,
// preferences, argument readers and the one undo step of a command.
#include <gtest/gtest.h>

#include "engine/session.hpp"
#include "engine/tests/command_fixture.hpp"
#include "zotero/bridge.hpp"

namespace quirewell::zotero::bridge {
namespace {

using J = nlohmann::json;

// Stands in for the application. alert answers with the buttons value it was given, so a test can
// read from the reply how the bridge passed that argument on.
struct RecordingHost : Host {
    std::vector<std::string> alerts;
    int activations = 0;
    std::int64_t alert(const std::string& text, std::int64_t, std::int64_t buttons) override {
        alerts.push_back(text);
        return buttons;
    }
    void activate() override { ++activations; }
};

// Sends calls straight to Bridge::handle, with no socket or frames between. One bridge serves the
// whole test, so field ids and the state of an open command carry over from call to call, as they
// do when the manager sends them.
class BridgeTest : public engine::testing::CommandTest {
protected:
    Bridge bridge;
    RecordingHost host;

    // args is the full argument list. In the document and field calls its first entry is the
    // document's number, so a field id is the second argument.
    Reply call(const std::string& method, J args = J::array()) {
        wire::Call c{method, {}};
        for (auto& a : args) c.args.push_back(a);
        return bridge.handle(s, host, c);
    }
    // A failed call is recorded as a test failure but doesn't stop the test: the caller gets a
    // null value and goes on. The error is read only when there is one, as error() on an answered
    // call is undefined.
    J ok(const std::string& method, J args = J::array()) {
        auto r = call(method, std::move(args));
        EXPECT_TRUE(r) << method << ": " << (r ? "" : r.error());
        return r ? *r : J();
    }
    // For a call that should fail. If it is answered after all, the reply comes back in brackets,
    // which matches no expected error and shows up in the failure message.
    std::string err(const std::string& method, J args = J::array()) {
        auto r = call(method, std::move(args));
        return r ? "(answered " + r->dump() + ")" : r.error();
    }
    std::string body_text() const { return s.doc.story_text(doc::StoryRef::Body(), false); }
};

TEST_F(BridgeTest, ACitationCommandFromStartToEnd) {
    load("Before after");
    caret(0, 7);
    // Taken after the load, so the difference at the end counts the steps of the command alone.
    const std::size_t undo_before = s.undo_stack.size();
    EXPECT_EQ(ok("Application_getActiveDocument", {3}), J::array({3, 1}));
    EXPECT_EQ(ok("Document_canInsertField", {1, "Field"}), J(true));
    J made = ok("Document_insertField", {1, "Field", 0});
    // The reply is the new field's id, its code, still empty, and the number of the note that
    // holds it, 0 for the text.
    EXPECT_EQ(made, J::array({1, "", 0}));
    EXPECT_EQ(ok("Field_setCode", {1, 1, "ITEM CSL_CITATION {\"id\":1}"}), J(nullptr));
    EXPECT_EQ(ok("Field_setText", {1, 1, "(Smith 2020)", false}), J(nullptr));
    // The fields come as three parallel arrays: ids, codes and note numbers.
    EXPECT_EQ(ok("Document_getFields", {1}),
              J::array({J::array({1}), J::array({"ITEM CSL_CITATION {\"id\":1}"}), J::array({0})}));
    EXPECT_EQ(ok("Field_getText", {1, 1}), J("(Smith 2020)"));
    EXPECT_EQ(ok("Document_complete", {1}), J(nullptr));
    EXPECT_EQ(s.undo_stack.size(), undo_before + 1) << "one undo step for the whole command";
    EXPECT_EQ(s.undo_stack.back()->name, "Zotero");

    const auto& p = para(0);
    EXPECT_EQ(p.plain_text().find("(Smith 2020)"), 7u);
    // The caret stands right after the new field.
    ASSERT_EQ(s.selection.focus.off, p.text.find("after"));
    const auto* start = p.object_at(7);
    ASSERT_TRUE(start && start->as<doc::para::obj::FieldStart>());
    // The code is stored with the prefix "ADDIN ZOTERO_", which the reply of Document_getFields
    // leaves off. The start mark stands at 7, where the caret was.
    EXPECT_EQ(start->as<doc::para::obj::FieldStart>()->instr, "ADDIN ZOTERO_ITEM CSL_CITATION {\"id\":1}");

    // Insertion, code and text were three calls, yet a single undo takes them all back.
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(body_text(), "Before after");
}

// An id belongs to a field for as long as the bridge can follow it. Deleting one field must not
// renumber the others, since the manager keeps using the ids it was given.
TEST_F(BridgeTest, IdsFollowTheDocument) {
    load("x");
    caret(0, 1);
    ok("Application_getActiveDocument");
    EXPECT_EQ(ok("Document_insertField", {1, "Field", 0})[0], J(1));
    EXPECT_EQ(ok("Document_insertField", {1, "Field", 0})[0], J(2)) << "the caret leaves the first field";
    EXPECT_EQ(ok("Document_getFields")[0], J::array({1, 2}));
    // The id may come as text as well as a number.
    EXPECT_EQ(ok("Field_delete", {1, "1"}), J(nullptr));
    EXPECT_EQ(ok("Document_getFields")[0], J::array({2})) << "the other field keeps its id";
    EXPECT_EQ(err("Field_delete", {1, 1}), "no field with id 1");
    EXPECT_EQ(err("Field_delete", {1, -1}), "Field_delete: bad field id");
    EXPECT_EQ(err("Field_delete", {1}), "Field_delete: missing argument 2");
    // Removed by other means: all ids are renewed.
    s.set_document(doc::Document::from_text("plain"));
    caret(0, 0);
    // Numbering goes on from 2 and doesn't restart, so an old id can't name a field of the new
    // document.
    EXPECT_EQ(ok("Document_insertField", {1, "Field", 0})[0], J(3));
}

// The last argument of an insertion or conversion picks the place: 0 is the text, 1 a footnote and
// 2 an endnote.
TEST_F(BridgeTest, FootnoteCitationsAndConversion) {
    load("Text here");
    caret(0, 4);
    ok("Application_getActiveDocument");
    J made = ok("Document_insertField", {1, "Field", 1});
    // The third entry is the note's number, which for the first footnote is 1.
    EXPECT_EQ(made[2], J(1)) << "in the new footnote";
    ASSERT_EQ(s.doc.parts.size(), 1u);
    EXPECT_EQ(s.doc.parts.begin()->second.kind, doc::PartKind::footnote);
    const auto id = made[0].get<std::uint64_t>();

    // A note holding only the citation, converted to the text: note and mark go.
    EXPECT_EQ(ok("Field_convert", {1, id, "Field", 0}), J(nullptr));
    EXPECT_TRUE(s.doc.parts.empty());
    EXPECT_EQ(ok("Document_getFields")[2], J::array({0}));
    // The field was given no text of its own, so the words it was inserted with move along with
    // it.
    EXPECT_NE(para(0).plain_text().find("{Citation}"), std::string::npos);

    // And back into an endnote, from the text.
    EXPECT_EQ(ok("Document_convert", {1, J::array({std::to_string(id)}), "Field", 2}), J(nullptr));
    ASSERT_EQ(s.doc.parts.size(), 1u);
    EXPECT_EQ(s.doc.parts.begin()->second.kind, doc::PartKind::endnote);
    EXPECT_EQ(ok("Document_getFields")[2], J::array({1}));
    EXPECT_EQ(err("Document_convert", {1, J::array({-1})}), "bad field id");
    // Spaces around the number and a plus sign are accepted. This is 2^64 - 1, the largest value
    // that fits, so the error is about an unknown field; one more no longer fits and is a bad id.
    EXPECT_EQ(err("Document_convert", {1, J::array({" +18446744073709551615 "})}),
              "no field with id 18446744073709551615")
        << "a text id may take the whole unsigned range";
    EXPECT_EQ(err("Document_convert", {1, J::array({"18446744073709551616"})}), "bad field id");
    EXPECT_EQ(err("Document_convert", {1, 5}), "field ids must be an array");
}

TEST_F(BridgeTest, PlaceholderLinksBecomeCitations) {
    // "12" is the placeholder of item 12, though its address starts like that of item 1; "1b"
    // is one placeholder of item 1 over two runs (the first bold), its link carrying parameters.
    load("see 12 and 1b end");
    // Changes the paragraph in place, outside any command, to set up links as an earlier step of
    // the manager would have left them.
    auto& p = *s.doc.body[0].make_mut().para();
    auto link = [&](std::size_t a, std::size_t b, std::string target, bool bold) {
        ASSERT_TRUE(p.format(a, b, [&](doc::props::CharProps& c) {
            c.link = target;
            if (bold) c.bold = true;
        }));
    };
    // Byte ranges in "see 12 and 1b end": 4 to 6 is "12", 11 to 12 is "1" and 12 to 13 is "b".
    link(4, 6, "https://www.zotero.org/?12", false);
    link(11, 12, "https://www.zotero.org/?1&uri=x", true);
    link(12, 13, "https://www.zotero.org/?1&uri=x", false);
    ok("Application_getActiveDocument");
    const std::size_t undo_before = s.undo_stack.size();

    // Asks for item 1 first although item 12 stands earlier in the text, so that the order of the
    // reply and the reading order differ. The ids are given once as a number and once as text.
    const J reply = ok("Document_convertPlaceholdersToFields", {1, J::array({1, "12"}), 0});
    ASSERT_EQ(reply.size(), 3u);
    ASSERT_EQ(reply[0].size(), 2u);
    EXPECT_EQ(reply[1], J::array({"", ""})) << "new fields have no code yet";
    EXPECT_EQ(reply[2], J::array({0, 0}));
    const J fields = ok("Document_getFields");
    EXPECT_EQ(fields[0], J::array({reply[0][1], reply[0][0]})) << "listed in reading order, answered as asked";
    // The two runs with the same link became one field.
    EXPECT_EQ(ok("Field_getText", {1, reply[0][0]}), J("1b"));
    EXPECT_EQ(ok("Field_getText", {1, reply[0][1]}), J("12"));
    EXPECT_EQ(s.undo_stack.size(), undo_before + 1) << "one undo step for the command";
    // The placeholders' text keeps its formatting but not the links.
    const auto& after = para(0);
    // A run knows its length but not its place, so the offset is summed up along the way. "12" is
    // a run of its own, so the run that reads "1" can only be the bold half of "1b".
    std::size_t off = 0;
    bool bold_one = false;
    for (const auto& run : after.runs) {
        EXPECT_FALSE(run.props->link) << "at " << off;
        if (after.text.substr(off, run.len) == "1") bold_one = run.props->bold == true;
        off += run.len;
    }
    EXPECT_TRUE(bold_one);
    // The conversion removed the link, so the same placeholder can't be converted twice.
    EXPECT_EQ(err("Document_convertPlaceholdersToFields", {1, J::array({1})}), "placeholder 1 was not found");
    EXPECT_EQ(err("Document_convertPlaceholdersToFields", {1, 5}), "placeholder ids must be an array");
}

TEST_F(BridgeTest, ACitationCannotGoIntoAHeader) {
    load("x");
    // This puts the caret into the new header, which the next line makes sure of.
    run("insert.header", J::object({{"preset", "blank"}}));
    ASSERT_FALSE(s.selection.focus.story.is_body());
    ok("Application_getActiveDocument");
    // Counted after the header was made, so that its own undo step isn't taken for one of the
    // failed insertion.
    const std::size_t undo_before = s.undo_stack.size();
    // Asking is answered with false, while trying is an error.
    EXPECT_EQ(ok("Document_canInsertField"), J(false));
    EXPECT_EQ(err("Document_insertField", {1, "Field", 0}),
              "a citation can't go here (only in the text, a footnote or an endnote)");
    EXPECT_EQ(s.undo_stack.size(), undo_before);
}

// Text lines of a bibliography field become paragraphs in the "Bibliography" style, which exists
// once the text is set. The newline at the end adds no further line to what Field_getText returns.
TEST_F(BridgeTest, BibliographyTextAndStyle) {
    load("");
    ok("Application_getActiveDocument");
    J made = ok("Document_insertField", {1, "Field", 0});
    const auto id = made[0];
    ok("Field_setCode", {1, id, "BIBL {} CSL_BIBLIOGRAPHY"});
    ok("Field_setText", {1, id, "Adams 2001.\nBaker 2002.\n", false});
    EXPECT_NE(s.doc.styles.get("Bibliography"), nullptr);
    for (std::uint32_t b = 0; b < 2; ++b)
        EXPECT_EQ(para(b).props->style, std::optional<std::string>("Bibliography")) << b;
    EXPECT_EQ(ok("Field_getText", {1, id}), J("Adams 2001.\nBaker 2002."));

    // The arguments are first-line indent, left indent, line spacing, space after and tab stops.
    // Lengths are twentieths of a point, so -360 gives -18, and line spacing is in 240ths of a
    // line, so 480 gives 2. A negative space after becomes 0. Four tab entries leave two stops,
    // and 36 stays before 0, so they aren't sorted by position.
    ok("Document_setBibliographyStyle", {1, -360, 360, 480, -100, J::array({720, "x", 1440.5, -20})});
    const auto* style = s.doc.styles.get("Bibliography");
    EXPECT_EQ(style->para.indentFirst, -18.0f);
    EXPECT_EQ(style->para.indentLeft, 18.0f);
    EXPECT_EQ(style->para.lineSpacing->value, 2.0f);
    EXPECT_EQ(style->para.spaceAfter, 0.0f);
    ASSERT_TRUE(style->para.tabs);
    ASSERT_EQ(style->para.tabs->size(), 2u);
    EXPECT_EQ((*style->para.tabs)[0].pos, 36.0f);
    EXPECT_EQ((*style->para.tabs)[1].pos, 0.0f);
    // Without the last argument the earlier tab stops are removed. The line spacing sent here is
    // 0, which comes out as single spacing.
    ok("Document_setBibliographyStyle", {1, 0, 0, 0, 240});
    EXPECT_FALSE(s.doc.styles.get("Bibliography")->para.tabs);
    EXPECT_EQ(s.doc.styles.get("Bibliography")->para.lineSpacing->value, 1.0f);
}

TEST_F(BridgeTest, RichTextKeepsEmphasisAndSafeLinksOnly) {
    load("");
    ok("Application_getActiveDocument");
    // The call has no flag for rich text, and the link's target uses a scheme that must not reach
    // the document.
    ok("Document_insertText", {1, "<b>Bold</b> <a href=\"javascript:alert(1)\">x</a>"});
    EXPECT_NE(body_text().find("Bold"), std::string::npos);
    for (const auto& run : para(0).runs) EXPECT_FALSE(run.props->link) << "only http, https, mailto and doi links stay";
}

// Two commands with different endings: one that inserts a field and one that merely selects it.
// What Document_complete does with the selection depends on whether the command inserted
// something.
TEST_F(BridgeTest, SelectionAfterTheCommand) {
    load("abcdef");
    select(0, 1, 0, 3);
    ok("Application_getActiveDocument");
    // Moves away from the selection held when the command opened, so a caret at the end can be
    // told from that selection being given back.
    caret(0, 6);
    J made = ok("Document_insertField", {1, "Field", 0});
    ok("Field_select", {1, made[0]});
    ok("Document_complete");
    EXPECT_TRUE(s.selection.is_caret()) << "after an insertion the caret follows the new field";

    ok("Application_getActiveDocument");
    // Taken after the opening call, as this is the state Document_complete must bring back.
    const auto before = s.selection;
    ok("Field_select", {1, made[0]});
    EXPECT_FALSE(s.selection.is_caret());
    ok("Document_complete");
    EXPECT_EQ(s.selection, before) << "a selection moved by Field_select is given back";
}

// A conversation that breaks off after the manager changed the document leaves the changes: one
// undo takes the whole command back, and the next command starts afresh.
TEST_F(BridgeTest, ABrokenConversationLeavesItsChangesForOneUndo) {
    load("Before after");
    caret(0, 7);
    const std::string text = body_text();
    const auto undo = s.undo_stack.size();
    ok("Application_getActiveDocument");
    ok("Document_insertField", {1, "Field", 0});
    ok("Field_setText", {1, 1, "(Doe 1999)", false});
    // No Document_complete: the manager went away.
    EXPECT_NE(body_text(), text);
    EXPECT_EQ(s.undo_stack.size(), undo + 1) << "one undo step for the command";
    // Opening again without a completion ends the earlier command's undo step, so the next change
    // can't join it.
    ok("Application_getActiveDocument");
    ok("Document_insertText", {1, "x"});
    EXPECT_EQ(s.undo_stack.size(), undo + 2) << "the next command takes its own step";
    // One undo for each of the two commands.
    ASSERT_TRUE(s.undo());
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(body_text(), text);
}

// Nested fields: a caret inside both belongs to the inner one, and a caret before both to neither.
TEST_F(BridgeTest, CursorInTheInnermostField) {
    load("abc");
    caret(0, 1);
    ok("Application_getActiveDocument");
    J outer = ok("Document_insertField", {1, "Field", 0});
    // Put the caret inside the outer field's result and insert a second field there.
    caret(0, 4);
    J inner = ok("Document_insertField", {1, "Field", 0});
    // An object mark takes three bytes in the paragraph's text. The outer start mark spans 1 to 4
    // and the inner one 4 to 7, so offset 7 is just inside the inner field.
    caret(0, 7);
    EXPECT_EQ(ok("Document_cursorInField")[0], inner[0]);
    caret(0, 0);
    EXPECT_EQ(ok("Document_cursorInField"), J(nullptr));
    (void)outer;
}

TEST_F(BridgeTest, PreferencesAndDocumentData) {
    load("x");
    ok("Application_getActiveDocument");
    const std::size_t undo_before = s.undo_stack.size();
    ok("Document_setDocumentData", {1, "<data/>"});
    EXPECT_EQ(ok("Document_getDocumentData"), J("<data/>"));
    EXPECT_EQ(s.undo_stack.size(), undo_before + 1);
    // A new command is needed for this check: within the first one a second change would join the
    // open undo step, and the count would stay the same either way.
    ok("Application_getActiveDocument");
    ok("Document_setDocumentData", {1, "<data/>"});
    EXPECT_EQ(s.undo_stack.size(), undo_before + 1) << "the same data changes nothing";
}

TEST_F(BridgeTest, MethodsAndArgumentReaders) {
    load("x");
    // Method names are matched with their letter case.
    EXPECT_EQ(err("document_getFields"), "Velmarrow Dore doesn't support document_getFields");
    // rfind with position 0 finds the text only at the start, so this compares the beginning of
    // the message and leaves the rest open.
    EXPECT_EQ(err("Document_importDocument").rfind("Velmarrow Dore doesn't support Zotero's document transfer", 0), 0u);
    // The second number of the reply counts the openings, as the next two calls show with 2 and 3.
    EXPECT_EQ(ok("Application_getActiveDocument", {5}), J::array({3, 1}));
    EXPECT_EQ(ok("Application_getActiveDocument", {-2}), J::array({1, 2}));
    EXPECT_EQ(ok("Application_getActiveDocument", {"2"}), J::array({3, 3}));
    EXPECT_EQ(ok("Document_displayAlert", {1, "Sure?", 0, 3}), J(3));
    // Left-out arguments count as 0, so the host returns 0 for the buttons.
    EXPECT_EQ(ok("Document_displayAlert", {1, "Hi"}), J(0));
    EXPECT_EQ(host.alerts, (std::vector<std::string>{"Sure?", "Hi"}));
    ok("Document_activate");
    EXPECT_EQ(host.activations, 1);

    // Fractions are cut toward zero, so -2.7 gives -2, and 1e300 is held at 10^12. A text must be
    // a whole number, so "1.5" is refused although the number 2.7 is accepted. The index passed to
    // arg_i64 starts at 0, while the error counts from 1.
    struct Case {
        J arg;
        std::expected<std::int64_t, std::string> want;
    } cases[] = {
        {true, 1},
        {false, 0},
        {2.7, 2},
        {-2.7, -2},
        {" +12 ", 12},
        {"-3", -3},
        {1e300, 1000000000000},
        {"1.5", std::unexpected(std::string("m: argument 2 is not a number"))},
        {nullptr, std::unexpected(std::string("m: argument 2 is not a number"))},
    };
    for (const auto& c : cases) EXPECT_EQ(arg_i64(wire::Call{"m", {0, c.arg}}, 1), c.want) << c.arg.dump();
    EXPECT_EQ(arg_str(wire::Call{"m", {0, 7}}, 1), "7");
    EXPECT_EQ(arg_str(wire::Call{"m", {0, nullptr}}, 1), "");
    // arg_bool takes no index: it reads the fourth argument, where Field_setText has its flag. The
    // text "true" counts as true, "yes" doesn't.
    EXPECT_EQ(arg_bool(wire::Call{"m", {0, 0, 0, "yes"}}), false);
    EXPECT_EQ(arg_bool(wire::Call{"m", {0, 0, 0, "true"}}), true);
    EXPECT_EQ(arg_bool(wire::Call{"m", {0, 0, 0, 1}}), true);
}

// Both ways of changing the document are tried, a field in the text and data in the custom
// properties. Each must fail with an error that names the protection and leave its part of the
// document as it was.
TEST_F(BridgeTest, AProtectedDocumentIsNotChangedByTheManager) {
    load("x");
    s.doc.settings.protection = "readOnly";
    ok("Application_getActiveDocument");
    EXPECT_NE(err("Document_insertField", {1, "Field", 0}).find("protected"), std::string::npos);
    EXPECT_NE(err("Document_setDocumentData", {1, "d"}).find("protected"), std::string::npos);
    EXPECT_EQ(body_text(), "x");
    EXPECT_TRUE(s.doc.customProps.empty());
    EXPECT_EQ(ok("Document_getFields"), J::array({J::array(), J::array(), J::array()})) << "reading is allowed";
}

}  // namespace
}  // namespace quirewell::zotero::bridge
