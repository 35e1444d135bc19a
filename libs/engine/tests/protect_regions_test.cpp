// Editable regions of a protected document: commands run inside the permission ranges of the
// user and the fillable content controls, and whatever a command changes outside them is rolled
// back by Session::run, for every command of the registry.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/control/content_control.hpp"
#include "doc/model/block.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/protect/check.hpp"
#include "engine/cmd/protect/regions.hpp"
#include "engine/cmd/protect/restrict.hpp"
#include "engine/cmd/records.hpp"
#include "engine/session.hpp"

// Which commands the protection check lets through without looking at the document.
namespace quirewell::engine::cmd::protect::detail {
bool always_allowed(std::string_view id);
bool comment_command(std::string_view id);
}  // namespace quirewell::engine::cmd::protect::detail

using namespace quirewell;
using namespace quirewell::engine;
using doc::control::ControlLock;
using nlohmann::json;

namespace {

const char* const kRolledBack = ": only the editable regions of this protected document can change";

doc::para::Paragraph& para_of(Session& s, uint32_t block) {
    return **s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(block));
}

// Puts a permission range around [from, to) of the paragraph: the start marker at `from`, the
// end marker after the text.
void put_range(Session& s, uint32_t block, std::size_t from, std::size_t to, std::string group, std::string editor = "",
               uint32_t id = 1) {
    auto& p = para_of(s, block);
    ASSERT_TRUE(p.insert_object(to, doc::para::obj::PermEnd{id}, {}));
    ASSERT_TRUE(p.insert_object(from, doc::para::obj::PermStart{id, std::move(group), std::move(editor)}, {}));
}

// Wraps [from, to) of the paragraph in a rich-text content control with the lock.
void put_control(Session& s, uint32_t block, std::size_t from, std::size_t to, ControlLock lock) {
    auto& p = para_of(s, block);
    ASSERT_TRUE(p.insert_object(to, doc::para::obj::ControlEnd{}, {}));
    doc::control::ContentControl c(doc::control::ControlKind::richText);
    c.lock = lock;
    doc::para::obj::ControlStart st;
    st.control = std::move(c);
    ASSERT_TRUE(p.insert_object(from, std::move(st), {}));
}

std::string body_text(const Session& s) { return s.doc.story_text(doc::StoryRef::Body(), false); }

// "keep this" / "edit here" / "and this", the middle line's text an everyone range, read only.
void read_only_with_range(Session& s) {
    s.set_document(doc::Document::from_text("keep this\nedit here\nand this"));
    put_range(s, 1, 0, 9, "everyone");
    s.doc.settings.protection = "readOnly";
}

TEST(ProtectRegions, TypingInsideTheRangeRunsAndOutsideIsRolledBack) {
    Session s{doc::Document()};
    read_only_with_range(s);
    s.selection = Selection::caret(doc::Pos::body(1, 3 + 4));  // after "edit"
    auto r = s.run("text.insert", json{{"text", "ed"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(body_text(s), "keep this\nedited here\nand this");
    ASSERT_EQ(s.undo_stack.size(), 1u);

    // Just before the range's start marker is outside.
    const doc::Document before = s.doc;
    s.selection = Selection::caret(doc::Pos::body(1, 0));
    r = s.run("text.insert", json{{"text", "x"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), std::string("not available: text.insert") + kRolledBack);
    EXPECT_EQ(s.doc, before);
    EXPECT_EQ(s.undo_stack.size(), 1u);

    // The paragraph's end lies outside the range: changing its properties is rolled back,
    // although the caret is inside.
    s.selection = Selection::caret(doc::Pos::body(1, 5));
    r = s.run("para.alignCenter", json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), std::string("not available: para.alignCenter") + kRolledBack);
    EXPECT_EQ(s.doc, before);
}

TEST(ProtectRegions, WhichRangesBelongToTheUser) {
    struct Case {
        const char* group;
        const char* editor;
        const char* author;
        bool applies;
    };
    const Case cases[] = {
        {"Everyone", "", "anyone", true},
        {"EVERYONE", "", "", true},
        {"everyones", "", "x", false},
        {"", " Ann Lee ", "Ann Lee", false},   // the editor is not trimmed
        {"", "ANN LEE", "  ann lee\t", true},  // the author name is, and case is ignored
        {"", "", "", false},                   // an empty editor is nobody
        {"", "Bob", "Ann Lee", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + "/" + c.editor + "/" + c.author);
        EXPECT_EQ(cmd::protect::applies_to(c.group, c.editor, c.author), c.applies);
        Session s{doc::Document::from_text("keep this\nedit here")};
        put_range(s, 1, 0, 9, c.group, c.editor);
        s.doc.settings.protection = "readOnly";
        s.author = c.author;
        s.selection = Selection::caret(doc::Pos::body(1, 4));
        auto r = s.run("text.insert", json{{"text", "x"}});
        if (c.applies)
            EXPECT_TRUE(r) << r.error().message();
        else
            EXPECT_EQ(r.error().message(), "not available: text.insert: the document is protected (read only)");
    }
}

TEST(ProtectRegions, CommentsModeAllowsCommentsAndTheUsersRanges) {
    Session s{doc::Document::from_text("keep this\nedit here")};
    s.doc.settings.protection = "comments";
    auto r = s.run("review.accept", json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not available: review.accept: only comments are allowed in this document");
    put_range(s, 1, 0, 9, "everyone");
    s.selection = Selection::caret(doc::Pos::body(1, 4));
    EXPECT_TRUE(s.run("text.insert", json{{"text", "x"}}));
    // Comment commands are never compared: a new comment changes the anchored text outside.
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 4)};
    auto c = s.run("review.newComment", json{{"text", "a note"}});
    ASSERT_TRUE(c) << c.error().message();
    EXPECT_EQ(s.doc.comments.size(), 1u);
}

TEST(ProtectRegions, FormsModeEditsOnlyTheFillableControls) {
    Session s{doc::Document::from_text("Name: here\nfixed")};
    s.doc.settings.protection = "forms";
    s.selection = Selection::caret(doc::Pos::body(0, 7));
    auto r = s.run("text.insert", json{{"text", "x"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not available: text.insert: the document is protected (read only)");

    put_control(s, 0, 6, 10, ControlLock::unlocked);  // "Name: ⟦here⟧"
    s.selection = Selection::caret(doc::Pos::body(0, 6 + 3 + 2));
    r = s.run("text.insert", json{{"text", "X"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(body_text(s), "Name: heXre\nfixed");

    s.selection = Selection::caret(doc::Pos::body(1, 2));
    r = s.run("text.insert", json{{"text", "X"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), std::string("not available: text.insert") + kRolledBack);

    // A content-locked control inside the fillable one: its text is outside again.
    Session n{doc::Document::from_text("abcdef")};
    n.doc.settings.protection = "forms";
    put_control(n, 0, 2, 4, ControlLock::contentLocked);               // ab⟦cd⟧ef
    put_control(n, 0, 0, 6 + 6, ControlLock::unlocked);                // ⟦ab⟦cd⟧ef⟧
    n.selection = Selection::caret(doc::Pos::body(0, 3 + 2 + 3 + 1));  // between c and d
    const doc::Document locked = n.doc;
    // Deleting "c" inside the content-locked control: refused by the control's own guard or
    // rolled back by the protection, either way nothing changes.
    n.selection = Selection{doc::Pos::body(0, 3 + 2 + 3), doc::Pos::body(0, 3 + 2 + 3 + 1)};
    r = n.run("format.bold", json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(n.doc, locked);
    n.selection = Selection::caret(doc::Pos::body(0, 3 + 1));  // between a and b
    EXPECT_TRUE(n.run("text.insert", json{{"text", "X"}}));
}

// Formatting in a protected form takes effect inside a field and is refused, with the document
// left as it was, everywhere else; the reason follows the command's id.
TEST(ProtectRegions, FormattingIsRefusedOnlyWhereTheProtectionWouldUndoIt) {
    const std::string fields = "only the editable regions of this protected document can change";
    struct Case {
        const char* what;
        const char* mode;  // none: unprotected
        bool limit;        // formatting limited to the styles
        std::uint32_t block;
        std::size_t from, to;
        const char* id;
        std::optional<std::string> reason;
    };
    const Case cases[] = {
        {"unprotected", nullptr, false, 0, 0, 4, "format.bold", std::nullopt},
        {"inside the field", "forms", false, 0, 9, 13, "format.bold", std::nullopt},
        {"caret inside the field", "forms", false, 0, 11, 11, "format.italic", std::nullopt},
        {"before the field", "forms", false, 0, 0, 4, "format.bold", fields},
        {"across the field's start", "forms", false, 0, 2, 11, "format.underline", fields},
        {"another paragraph", "forms", false, 1, 0, 5, "format.bold", fields},
        {"typing inside the field", "forms", false, 0, 11, 11, "text.insert", std::nullopt},
        {"typing outside the field", "forms", false, 1, 0, 5, "text.insert", fields},
        {"read only", "readOnly", false, 0, 9, 13, "format.bold", "the document is protected (read only)"},
        {"formatting limited", "forms", true, 0, 9, 13, "format.bold",
         "formatting is limited to the document's styles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s{doc::Document::from_text("Name: here\nfixed")};
        put_control(s, 0, 6, 10, ControlLock::unlocked);  // "Name: ⟦here⟧", its text at 9 to 13
        if (c.mode) s.doc.settings.protection = c.mode;
        s.doc.settings.protectFormatting = c.limit;
        s.selection = Selection{doc::Pos::body(c.block, c.from), doc::Pos::body(c.block, c.to)};
        const CommandSpec* command = s.registry->get(c.id);
        ASSERT_TRUE(command);
        const doc::Document before = s.doc;
        const auto r = s.run(c.id, std::string_view(c.id) == "text.insert" ? json{{"text", "x"}} : json::object());
        EXPECT_EQ(r.has_value(), !c.reason) << (r ? std::string() : r.error().message());
        if (c.reason) {
            EXPECT_EQ(r.error().message(), "not available: " + std::string(c.id) + ": " + *c.reason);
            EXPECT_EQ(s.doc, before);
        }
    }
}

// Filling in a form, Tab is a key like any other: inside a field it types a tab character into
// the field (over the selected text), in the fixed text the protection refuses it and nothing
// changes; Shift+Tab outside a list indents less, which the protection refuses as well.
TEST(ProtectRegions, TabInAFormTypesATabIntoAFieldAndIsRefusedOutside) {
    Session s{doc::Document::from_text("Name: ann\nLocked: x\nTown: oslo\nfixed")};
    put_control(s, 0, 6, 9, ControlLock::unlocked);       // Name: ⟦ann⟧
    put_control(s, 1, 8, 9, ControlLock::contentLocked);  // Locked: ⟦x⟧
    put_control(s, 2, 6, 10, ControlLock::unlocked);      // Town: ⟦oslo⟧
    s.doc.settings.protection = "forms";
    struct Step {
        const char* key;
        Selection at;
        bool done;
        const char* text;  // the body afterwards
    };
    const Step steps[] = {
        {"text.tab", Selection::caret(doc::Pos::body(3, 2)), false, "Name: ann\nLocked: x\nTown: oslo\nfixed"},
        {"text.tab", Selection::caret(doc::Pos::body(1, 8 + 3 + 1)), false, "Name: ann\nLocked: x\nTown: oslo\nfixed"},
        {"text.tab", Selection::caret(doc::Pos::body(0, 6 + 3 + 1)), true, "Name: a\tnn\nLocked: x\nTown: oslo\nfixed"},
        {"text.tab", Selection{doc::Pos::body(2, 6 + 3), doc::Pos::body(2, 6 + 3 + 4)}, true,
         "Name: a\tnn\nLocked: x\nTown: \t\nfixed"},
        {"text.backTab", Selection::caret(doc::Pos::body(3, 0)), false, "Name: a\tnn\nLocked: x\nTown: \t\nfixed"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.key) + " in paragraph " + std::to_string(step.at.focus.path.ix[0]));
        s.selection = step.at;
        auto r = s.run(step.key, json::object());
        EXPECT_EQ(r.has_value(), step.done) << (r ? std::string() : r.error().message());
        EXPECT_EQ(body_text(s), step.text);
    }
}

TEST(ProtectRegions, TablesInsideARangeMayGoButMarksOutsideStay) {
    doc::Document d = doc::Document::from_text("before\nafter");
    ASSERT_TRUE(d.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::table::Table(2, 2, 200)));
    Session s{std::move(d)};
    // The range runs from the end of "before" into "after"; the table lies inside it whole.
    auto& first = para_of(s, 0);
    ASSERT_TRUE(first.insert_object(6, doc::para::obj::PermStart{4, "everyone", ""}, {}));
    ASSERT_TRUE(para_of(s, 2).insert_object(0, doc::para::obj::PermEnd{4}, {}));
    s.doc.settings.protection = "readOnly";
    ASSERT_TRUE(s.doc.body[1]->is_table());
    // From just inside the range to just before its end: the table and a mark go.
    s.selection = Selection{doc::Pos::body(0, 9), doc::Pos::body(2, 0)};
    auto r = s.run("text.delete", json::object());
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ(s.doc.body.size(), 1u);
    EXPECT_EQ(body_text(s), "beforeafter");

    // Joining "before" with the next paragraph removes a mark outside the range.
    Session j{doc::Document::from_text("one\ntwo")};
    put_range(j, 1, 0, 3, "everyone");
    j.doc.settings.protection = "readOnly";
    j.selection = Selection::caret(doc::Pos::body(1, 0));
    r = j.run("text.backspace", json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(j.doc.body.size(), 2u);
}

// Styles, page setup and the shape of tables belong to no region: a read-only document with an
// editable range keeps them, while its text inside the range may still change.
TEST(ProtectRegions, StylesPageSetupAndTablesOutsideStay) {
    Session s{doc::Document::from_text("keep this\nedit here")};
    put_range(s, 1, 0, 9, "everyone");
    const json bold_normal = {{"style", "Normal"}, {"chr", {{"bold", true}}}};
    {
        Session open{s.doc};  // unprotected, the same command changes the style
        ASSERT_TRUE(open.run("styles.modify", bold_normal));
        EXPECT_NE(open.doc.styles, s.doc.styles);
    }
    s.doc.settings.protection = "readOnly";
    const doc::Document before = s.doc;
    s.selection = Selection::caret(doc::Pos::body(1, 5));
    auto r = s.run("styles.modify", bold_normal);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), std::string("not available: styles.modify") + kRolledBack);
    EXPECT_EQ(s.doc, before);

    doc::Document after = before;
    after.lastSection.pageW = before.lastSection.pageW + 72;
    EXPECT_FALSE(cmd::protect::outside_unchanged(before, after, "u")) << "the page size";

    // A table outside the range: its grid and row heights count, its cells' text is compared as
    // paragraphs are.
    doc::Document with_table = before;
    ASSERT_TRUE(with_table.insert_block(doc::StoryRef::Body(), doc::Path::top(0), doc::table::Table(1, 2, 200)));
    doc::Document wider = with_table;
    (*wider.table_mut(doc::StoryRef::Body(), doc::Path::top(0)))->grid[0] += 30;
    EXPECT_FALSE(cmd::protect::outside_unchanged(with_table, wider, "u")) << "a column width";
    doc::Document same = with_table;
    EXPECT_TRUE(cmd::protect::outside_unchanged(with_table, same, "u"));
    doc::Document typed = with_table;
    ASSERT_TRUE(typed.insert_text(doc::Pos{doc::StoryRef::Body(), doc::Path{0, 0, 1, 0}, 0}, "x", {}));
    EXPECT_FALSE(cmd::protect::outside_unchanged(with_table, typed, "u")) << "text in a cell";
}

// What lies outside: text pieces never span runs, the markers of the user's ranges are not
// content, the markers of other ranges are.
TEST(ProtectRegions, OutsidePiecesFollowTheMarkers) {
    Session s{doc::Document::from_text("ab\ncd")};
    put_range(s, 0, 1, 2, "everyone", "", 1);  // a⟦b⟧
    put_range(s, 1, 0, 1, "", "someone else", 2);
    using Kind = cmd::protect::Piece::Kind;
    const auto pieces = cmd::protect::outside(s.doc, std::string_view("me"));
    std::vector<std::pair<Kind, std::string>> got;
    for (const auto& p : pieces) got.emplace_back(p.kind, p.text);
    const std::vector<std::pair<Kind, std::string>> want = {
        {Kind::text, "a"},  {Kind::paragraphEnd, ""}, {Kind::object, ""},       {Kind::text, "c"},
        {Kind::object, ""}, {Kind::text, "d"},        {Kind::paragraphEnd, ""},
    };
    EXPECT_EQ(got, want);
    // The same document compared with itself, and after a change inside the range.
    doc::Document after = s.doc;
    ASSERT_TRUE(after.insert_text(doc::Pos::body(0, 4), "zz", {}));
    EXPECT_TRUE(cmd::protect::outside_unchanged(s.doc, after, "me"));
    ASSERT_TRUE(after.insert_text(doc::Pos::body(0, 0), "q", {}));
    EXPECT_FALSE(cmd::protect::outside_unchanged(s.doc, after, "me"));
}

// The comparison passes over the blocks both documents share; what it finds must be what the
// whole lists give, wherever in a long document the change lies and whatever it changes.
TEST(ProtectRegions, TheQuickComparisonAgreesWithTheWholeLists) {
    std::string text;
    for (int i = 0; i < 600; ++i) text += "paragraph " + std::to_string(i) + "\n";
    Session s{doc::Document::from_text(text)};
    put_range(s, 300, 0, 5, "everyone", "", 1);
    // A range opened in paragraph 10 and closed in paragraph 20.
    ASSERT_TRUE(para_of(s, 10).insert_object(0, doc::para::obj::PermStart{2, "everyone", ""}, {}));
    ASSERT_TRUE(para_of(s, 20).insert_object(0, doc::para::obj::PermEnd{2}, {}));
    struct Edit {
        const char* what;
        void (*apply)(doc::Document&);
    };
    const Edit edits[] = {
        {"text inside the first range", [](doc::Document& d) { (void)d.insert_text(doc::Pos::body(300, 5), "x", {}); }},
        {"text outside", [](doc::Document& d) { (void)d.insert_text(doc::Pos::body(500, 0), "x", {}); }},
        {"text in the spanning range", [](doc::Document& d) { (void)d.insert_text(doc::Pos::body(15, 2), "x", {}); }},
        {"the spanning range's end removed",
         [](doc::Document& d) { (void)(*d.para_mut(doc::StoryRef::Body(), doc::Path::top(20)))->delete_(0, 3); }},
        {"a paragraph inside the spanning range removed",
         [](doc::Document& d) { (void)d.remove_block(doc::StoryRef::Body(), doc::Path::top(15)); }},
        {"a paragraph outside removed",
         [](doc::Document& d) { (void)d.remove_block(doc::StoryRef::Body(), doc::Path::top(400)); }},
        {"nothing", [](doc::Document&) {}},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        doc::Document after = s.doc;
        e.apply(after);
        const bool whole =
            cmd::protect::outside(s.doc, std::string_view("u")) == cmd::protect::outside(after, std::string_view("u"));
        EXPECT_EQ(cmd::protect::outside_unchanged(s.doc, after, "u"), whole);
    }
}

doc::para::Paragraph& forms_case_para(doc::Document& d, uint32_t block) {
    return **d.para_mut(doc::StoryRef::Body(), doc::Path::top(block));
}

// The comparison of a forms document looks only at the blocks that changed when it can; it must
// agree with comparing everything outside the fillable controls, whatever the edit.
TEST(ProtectRegions, FormsComparisonOfChangedBlocksAgreesWithTheWholeDocument) {
    Session s{doc::Document::from_text("zero\none\ntwo\nthree\nfour\nfive")};
    // A fillable control from the start of "one" to the end of "three"; a locked one in "four".
    auto& three = para_of(s, 3);
    ASSERT_TRUE(three.insert_object(5, doc::para::obj::ControlEnd{}, {}));
    doc::para::obj::ControlStart start;
    start.control = doc::control::ContentControl(doc::control::ControlKind::richText);
    ASSERT_TRUE(para_of(s, 1).insert_object(0, std::move(start), {}));
    put_control(s, 4, 1, 3, ControlLock::contentLocked);
    s.doc.settings.protection = "forms";
    const doc::Document before = s.doc;

    struct Case {
        const char* what;
        void (*edit)(doc::Document&);
        bool unchanged;
    };
    const Case cases[] = {
        {"typing inside the control", [](doc::Document& d) { (void)d.insert_text(doc::Pos::body(2, 1), "x", {}); },
         true},
        {"typing before the control", [](doc::Document& d) { (void)d.insert_text(doc::Pos::body(0, 1), "x", {}); },
         false},
        {"typing after it", [](doc::Document& d) { (void)d.insert_text(doc::Pos::body(5, 1), "x", {}); }, false},
        {"a paragraph broken inside the control",
         [](doc::Document& d) { (void)d.split_paragraph(doc::Pos::body(2, 1)); }, true},
        {"typing next to the end marker, inside",
         [](doc::Document& d) { (void)d.insert_text(doc::Pos::body(3, 5), "x", {}); }, true},
        {"the end marker removed: the control no longer pairs",
         [](doc::Document& d) { (void)forms_case_para(d, 3).delete_(5, 8); }, false},
        {"the fillable control locked",
         [](doc::Document& d) {
             forms_case_para(d, 1).objects[0].as<doc::para::obj::ControlStart>()->control->lock =
                 ControlLock::contentLocked;
         },
         false},
        {"typing inside the locked control",
         [](doc::Document& d) { (void)d.insert_text(doc::Pos::body(4, 4), "x", {}); }, false},
        {"a paragraph outside removed",
         [](doc::Document& d) { (void)d.remove_block(doc::StoryRef::Body(), doc::Path::top(5)); }, false},
        {"a new start marker outside",
         [](doc::Document& d) {
             doc::para::obj::ControlStart more;
             more.control = doc::control::ContentControl(doc::control::ControlKind::richText);
             (void)forms_case_para(d, 0).insert_object(0, std::move(more), {});
         },
         false},
    };
    for (const Case& c : cases) {
        doc::Document after = before;
        c.edit(after);
        const bool whole = cmd::protect::outside(before, std::nullopt) == cmd::protect::outside(after, std::nullopt);
        EXPECT_EQ(whole, c.unchanged) << c.what;
        EXPECT_EQ(cmd::protect::outside_unchanged(before, after, "u"), whole) << c.what;
    }
}

// Every command that changes the document (but the comment commands of a comments-only
// document), over the paragraph outside the range and with a few common argument shapes: whatever it did, nothing outside the editable region has changed
// afterwards, and a command that was rolled back left no undo step.
TEST(ProtectRegions, NoCommandChangesWhatLiesOutsideTheRegions) {
    const Registry reg = cmd::registry();
    const json shapes[] = {json::object(),  {{"value", true}}, {{"value", false}},      {{"value", "x"}},
                           {{"text", "x"}}, {{"name", "x"}},   {{"style", "Heading1"}}, {{"all", true}},
                           {{"id", 1}},     {{"index", 0}}};
    std::size_t rolled_back = 0, ran = 0;
    for (const char* mode : {"readOnly", "comments", "forms"}) {
        for (const auto& r : reg.records()) {
            if (!r.changes || cmd::protect::detail::always_allowed(r.id)) continue;
            // Comments are what a comments-only document allows, anywhere.
            if (std::string_view(mode) == "comments" && cmd::protect::detail::comment_command(r.id)) continue;
            for (const json& args : shapes) {
                Session s{doc::Document::from_text("alpha beta\ngamma delta\nlast")};
                if (std::string_view(mode) == "forms")
                    put_control(s, 1, 0, 5, ControlLock::unlocked);
                else
                    put_range(s, 1, 0, 5, "everyone");
                s.doc.settings.protection = mode;
                s.selection = Selection{doc::Pos::body(0, 6), doc::Pos::body(0, 10)};
                const doc::Document before = s.doc;
                auto result = s.run(r.id, args);
                SCOPED_TRACE(std::string(mode) + " " + std::string(r.id) + " " + args.dump());
                const bool forms = std::string_view(mode) == "forms";
                const std::optional<std::string_view> user =
                    forms ? std::nullopt : std::optional<std::string_view>("u");
                EXPECT_TRUE(cmd::protect::outside(before, user) == cmd::protect::outside(s.doc, user));
                if (!result && result.error().message().ends_with(kRolledBack)) {
                    ++rolled_back;
                    EXPECT_EQ(s.doc, before);
                    EXPECT_TRUE(s.undo_stack.empty());
                } else if (result) {
                    ++ran;
                }
            }
        }
    }
    // The check did its work: many commands were stopped, and some ran.
    EXPECT_GT(rolled_back, 300u);
    EXPECT_GT(ran, 0u);
}

// The fillable regions of a form are gathered from the body and then from every part by its id,
// so a header's controls follow the body's wherever the header is anchored, and a part without
// controls adds nothing.
TEST(ProtectRegions, FormsRegionsComeFromTheBodyThenEachPartByItsId) {
    auto control_in = [](Session& s, doc::StoryRef story, std::size_t from, std::size_t to) {
        auto p = s.doc.para_mut(story, doc::Path::top(0));
        ASSERT_TRUE(p);
        ASSERT_TRUE((*p)->insert_object(to, doc::para::obj::ControlEnd{}, {}));
        doc::para::obj::ControlStart st;
        st.control = doc::control::ContentControl(doc::control::ControlKind::richText);
        ASSERT_TRUE((*p)->insert_object(from, std::move(st), {}));
    };
    Session s{doc::Document::from_text("Name: here")};
    const std::uint32_t plain = s.doc.add_part(doc::PartKind::footer, doc::Document::from_text("no fields").body);
    const std::uint32_t header = s.doc.add_part(doc::PartKind::header, doc::Document::from_text("Date: now").body);
    ASSERT_LT(plain, header);
    s.doc.settings.protection = "forms";
    auto next = [&](const doc::Pos& from) { return cmd::protect::next_region(s, from); };

    // Only the header holds a control: it is found from the body's start.
    control_in(s, doc::StoryRef::Part(header), 6, 9);  // "Date: ⟦now⟧"
    auto r = next(doc::Pos::body(0, 0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first.story, doc::StoryRef::Part(header));

    // With one in the body too, the body's comes first and the header's after it.
    control_in(s, doc::StoryRef::Body(), 6, 10);  // "Name: ⟦here⟧"
    r = next(doc::Pos::body(0, 0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first.story, doc::StoryRef::Body());
    r = next(r->first);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first.story, doc::StoryRef::Part(header));
    r = next(r->first);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first.story, doc::StoryRef::Body()) << "past the last part the search wraps to the body";
}

}  // namespace
