// The file and document commands that the session carries out, through the full registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "engine/cmd/file/handlers.hpp"
#include "engine/cmd/records.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

// GoogleTest builds a new fixture object for each test, so preferences, the undo stack and queued
// interface requests start fresh. The two lines of text become body blocks 0 and 1, which the
// positions and paths in the tests below rely on.
class FileCommands : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("first\nsecond")};
};

TEST_F(FileCommands, PrintMarkupToggles) {
    struct Case {
        json args;
        bool before, after;
    };
    // A boolean `value` sets the preference, while anything else turns it over: no arguments, null
    // arguments and the number 1 all flip it. That is why 1 takes false to true just as an empty
    // object does, and null takes true to false.
    const Case cases[] = {{json::object(), false, true},
                          {json{{"value", false}}, false, false},
                          {json{{"value", 1}}, false, true},
                          {json(nullptr), true, false},
                          {json{{"value", true}}, true, true}};
    for (const auto& c : cases) {
        // The starting value is written straight into the preferences, so a case doesn't depend on
        // what the one before it left behind.
        s.prefs.printMarkup = c.before;
        auto r = s.run("file.printMarkup", c.args);
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, json({{"value", c.after}})) << c.args;
        EXPECT_EQ(s.prefs.printMarkup, c.after);
    }
    // Print markup is a preference and not part of the document, so five runs of the command leave
    // nothing to undo.
    EXPECT_TRUE(s.undo_stack.empty());
}

TEST_F(FileCommands, PrivacyOptions) {
    auto r = s.run("file.privacyOptions", json{{"removeDateTime", true}});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, json({{"removePersonalInfo", false}, {"removeDateTime", true}}));
    // Reading the options back gives the same object as the change did. The single undo step
    // counted next also shows that this read adds no step of its own.
    EXPECT_EQ(*s.run("file.privacy", json::object()), *r);
    ASSERT_EQ(s.undo_stack.size(), 1u);
    EXPECT_EQ(s.undo_stack[0]->name, "Privacy Options");
    // A null isn't a boolean, so the command is left with no option to set and refuses the call.
    // The `removeDateTime` set above must survive that refusal.
    auto bad = s.run("file.privacyOptions", json{{"removePersonalInfo", nullptr}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(),
              "bad parameters: give removePersonalInfo or removeDateTime (file.privacy reads them)");
    EXPECT_TRUE(s.doc.settings.removeDateTime);
}

TEST_F(FileCommands, PrintAndCloseQueueInterfaceRequests) {
    ASSERT_TRUE(s.run("file.print", json::object()));
    auto r = s.run("file.close", json{{"force", true}});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->contains("anchor"));
    // Printing and closing are left to the interface: the session queues one request per command,
    // in the order the commands ran. The `force` argument of the close doesn't appear in its
    // request.
    ASSERT_EQ(s.ui_requests.size(), 2u);
    EXPECT_EQ(s.ui_requests[0].get(), json({{"open", "print"}}));
    EXPECT_EQ(s.ui_requests[1].get(), json({{"close", true}}));
}

TEST_F(FileCommands, DocumentTextOfStories) {
    doc::table::Table t(2, 2, 200);
    // Puts a paragraph in place of a cell's first block. It relies on a new table giving its cells
    // a block at index 0 already.
    auto set = [&](std::size_t r, std::size_t c, const char* text) {
        t.rows[r].cells[c].blocks[0] = doc::para_block(doc::para::Paragraph::with_text(text, {}));
    };
    set(0, 0, "a");
    set(0, 1, "b");
    set(1, 0, "c");
    set(1, 1, "d\ne");
    // The table goes in at index 1, between "first" and "second", so the expected text shows how
    // it is joined to the paragraphs on both sides.
    s.doc.body.insert(s.doc.body.begin() + 1, doc::SharedBlock(doc::Block(std::move(t))));
    auto r = s.run("document.text", json::object());
    ASSERT_TRUE(r);
    // Cells of a row are joined by tabs and rows by line breaks. The break inside the last cell's
    // "d\ne" comes out as a space, since otherwise one table row would read as two lines.
    EXPECT_EQ((*r)["text"], "first\na\tb\nc\td e\nsecond");
    // A part that doesn't exist is not an error here: the command succeeds with an empty text.
    auto missing = s.run("document.text", json{{"story", {{"part", 9}}}});
    ASSERT_TRUE(missing);
    EXPECT_EQ((*missing)["text"], "");
}

TEST_F(FileCommands, SetTextKeepsTheRestOfTheDocumentAndUndoes) {
    s.doc.add_part(doc::PartKind::header, {doc::para_block(doc::para::Paragraph::with_text("head", {}))});
    // The caret stands in the second paragraph, away from the start, so that both the move to the
    // start after the replacement and the return to this place after the undo can be seen.
    s.selection = Selection::caret(doc::Pos::body(1, 3));
    auto r = s.run("document.setText", json{{"text", "x\ny\nz"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "x\ny\nz");
    EXPECT_EQ(s.doc.parts.size(), 1u);
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 0)));
    // An empty text still leaves one block, an empty paragraph, so the body has a place for the
    // caret.
    ASSERT_TRUE(s.run("document.setText", json{{"text", ""}}));
    EXPECT_EQ(s.doc.body.size(), 1u);
    ASSERT_EQ(s.undo_stack.size(), 2u);
    EXPECT_EQ(s.undo_stack[1]->name, "Replace Document Text");
    // Two replacements made two steps, so two undos are needed: the first brings back the three
    // lines, the second the original text. The selection is restored along with the text.
    s.undo();
    s.undo();
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "first\nsecond");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(1, 3)));
    auto bad = s.run("document.setText", json{{"text", 5}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "bad parameters: `text` (string) is required");
}

TEST_F(FileCommands, ExportPdfWritesAPdfBesideTheNameItWasGiven) {
    const std::string dir = ::testing::TempDir() + "qw_export_pdf";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    struct Case {
        json args;
        std::string path;
        bool markup;
    };
    s.prefs.printMarkup = true;
    // A name that ends in .pdf in any letter case is kept, and another one gets .pdf added, so
    // "out.pdf.txt" becomes "out.pdf.txt.pdf". A `markup` that isn't a boolean, such as "no",
    // falls back to the preference, which is true here. A `format` argument doesn't change what is
    // written.
    const Case cases[] = {
        {json{{"path", dir + "/out.PDF"}}, dir + "/out.PDF", true},
        {json{{"path", dir + "/out"}, {"markup", "no"}}, dir + "/out.pdf", true},
        {json{{"path", dir + "/out.pdf.txt"}, {"markup", false}}, dir + "/out.pdf.txt.pdf", false},
        {json{{"path", dir + "/a"}, {"format", "wordml2003"}}, dir + "/a.pdf", true},
    };
    for (const auto& c : cases) {
        auto r = s.run("file.exportPdf", c.args);
        // The streamed message is evaluated only when the assertion fails, so `error()` is not
        // called on a successful result.
        ASSERT_TRUE(r) << c.args << r.error().message();
        EXPECT_EQ(*r, json({{"markup", c.markup}, {"path", c.path}}));
        // The file is opened under the path of the reply, which proves it was written there. If it
        // were missing, `head` would keep its zero bytes and the comparison would fail.
        std::ifstream in(c.path, std::ios::binary);
        std::string head(8, '\0');
        in.read(head.data(), 8);
        EXPECT_EQ(head, "%PDF-1.7") << c.path;
    }
    // An export doesn't make the PDF the session's own file, so a later save can't be aimed at it
    // by accident.
    EXPECT_FALSE(s.path);
    // The missing folder is not created. The system's error comes back with the full path in front
    // of it.
    auto denied = s.run("file.exportPdf", json{{"path", dir + "/missing/x.pdf"}});
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().message(), dir + "/missing/x.pdf: No such file or directory (os error 2)");
    EXPECT_EQ(s.run("file.exportPdf", json::object()).error().message(), "bad parameters: `path` (string) is required");
    std::filesystem::remove_all(dir);
}

TEST_F(FileCommands, EnabledTestsOfTheRegistry) {
    // The refusals here come from a command's own test of whether it is available, which is made
    // before its arguments matter: `table.merge` gets none and still answers about the cursor. The
    // message is built from the command's id and the reason.
    auto r = s.run("table.merge", json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not available: table.merge: the cursor isn't in a table");
    EXPECT_EQ(s.run("edit.cut", json::object()).error().message(), "not available: edit.cut: nothing is selected");
    EXPECT_EQ(s.run("edit.undoTo", json{{"count", 1}}).error().message(),
              "not available: edit.undoTo: there is nothing to undo");
    EXPECT_EQ(s.run("outline.expand", json::object()).error().message(),
              "not available: outline.expand: only in Outline view");
    EXPECT_EQ(s.run("mailings.preview", json::object()).error().message(),
              "not available: mailings.preview: select recipients first");
    EXPECT_EQ(s.run("equation.exit", json::object()).error().message(),
              "not available: equation.exit: not editing an equation");
    auto box = s.doc.add_part(doc::PartKind::textBox, {});
    // The caret is placed in the text box part directly. The next two refusals depend on the kind
    // of story the caret is in, not on the body.
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Part(box), doc::Path{0}, 0});
    EXPECT_EQ(s.run("insert.textBox", json::object()).error().message(),
              "not available: insert.textBox: text boxes can't go inside a text box");
    EXPECT_EQ(s.run("insert.canvas", json::object()).error().message(),
              "not available: insert.canvas: a drawing canvas can't go inside a text box");
}

}  // namespace

namespace {

// The file module's records, in the registry's order, with the default chords the key map is
// seeded with, the titles and places the interface shows, and whether each one takes an undo step.
TEST(FileRecords, OrderChordsAndUndoSteps) {
    struct Row {
        std::string_view id, title, place, shortcut;
        bool changes;
    };
    const Row rows[] = {
        {"file.rename", "Rename Document", "File › Info", "", false},
        {"file.new", "New", "File", "Mod+N", false},
        {"file.open", "Open", "File", "Mod+O / Mod+F12", false},
        {"file.save", "Save", "File", "Mod+S / Shift+F12", false},
        {"file.saveAs", "Save As", "File", "F12 / Mod+Shift+S", false},
        {"file.encrypt", "Encrypt with Password", "File › Info › Protect Document", "", false},
        {"file.exportPdf", "Export PDF", "File › Export", "", false},
        {"file.exportPng", "Export Page as PNG", "File › Export", "", false},
        {"file.printMarkup", "Print Markup", "File › Print", "", false},
        {"file.printPdf", "Print to PDF", "File › Print", "", false},
        {"file.print", "Print", "File", "Mod+P / Mod+Shift+F12 / Mod+F2", false},
        {"file.close", "Close", "File", "Mod+W / Mod+F4", false},
        {"file.properties", "Properties", "File › Info", "", true},
        {"file.info", "Info", "File", "", false},
        {"file.setAuthor", "User Name", "File › Options › General", "", false},
        {"file.privacyOptions", "Privacy Options", "File › Options › Save", "", true},
        {"file.privacy", "Privacy Settings", "File › Options › Save", "", false},
        {"document.inspect", "Inspect Document", "Agents", "", false},
        {"document.text", "Document Text", "Agents", "", false},
        {"document.paragraph", "Paragraph Details", "Agents", "", false},
        {"document.selection", "Selection", "Agents", "", false},
        {"document.layout", "Layout Summary", "Agents", "", false},
        {"document.setText", "Replace Document Text", "Agents", "", true},
    };
    const std::vector<CommandSpec> records = cmd::file::specs();
    // The sizes must agree before the loop starts, because it indexes `rows` by the records' count
    // and would run past the array if a record were added without a row.
    ASSERT_EQ(records.size(), std::size(rows));
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(records[i].id, rows[i].id);
        EXPECT_EQ(records[i].title, rows[i].title);
        EXPECT_EQ(records[i].location, rows[i].place);
        EXPECT_EQ(records[i].shortcut, rows[i].shortcut);
        EXPECT_EQ(records[i].changes, rows[i].changes);
        // `enabled` is compared by address, so a record passes only with the shared `always`
        // function itself, not with another one that happens to return true.
        EXPECT_EQ(records[i].enabled, &always) << "never refused as unavailable";
    }

    // A change of the properties or of the privacy options is an undo step of its own name; a
    // change of the author is none.
    Session s{doc::Document::from_text("words")};
    ASSERT_TRUE(s.run("file.properties", json{{"title", "A title"}}));
    ASSERT_TRUE(s.run("file.privacyOptions", json{{"removeDateTime", true}}));
    ASSERT_TRUE(s.run("file.setAuthor", json{{"name", "Ann Author"}}));
    ASSERT_EQ(s.undo_stack.size(), 2u);
    EXPECT_EQ(s.undo_stack[0]->name, "Properties");
    EXPECT_EQ(s.undo_stack[1]->name, "Privacy Options");
    EXPECT_TRUE(s.dirty);
}

// Protection never stops a file command: a read-only document takes new properties and privacy
// options, each as an undo step, while its text stays as it is.
TEST(FileCommandTable, FileCommandsRunOnAProtectedDocumentAndItsTextStays) {
    const std::pair<const char*, json> files[] = {
        {"file.properties", json{{"title", "A title"}}},
        {"file.privacyOptions", json{{"removeDateTime", true}}},
    };
    for (const auto& [id, args] : files) {
        SCOPED_TRACE(id);
        // Each command gets a document and session of its own, so the one undo step counted below
        // can only come from that command.
        doc::Document d = doc::Document::from_text("words");
        d.settings.protection = "readOnly";
        Session s{std::move(d)};
        const auto r = s.run(id, args);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        EXPECT_EQ(s.undo_stack.size(), 1u);
        EXPECT_TRUE(s.dirty);
    }
    doc::Document d = doc::Document::from_text("words");
    d.settings.protection = "readOnly";
    Session s{std::move(d)};
    ASSERT_TRUE(s.run("file.properties", json{{"title", "A title"}}));
    EXPECT_EQ(s.doc.core.title, "A title");
    ASSERT_TRUE(s.run("file.privacyOptions", json{{"removeDateTime", true}}));
    EXPECT_TRUE(s.doc.settings.removeDateTime);

    // A copy of the whole document is compared after the refusal, so a change in any member that
    // takes part in the comparison would be noticed, not just one in the text.
    const doc::Document before = s.doc;
    const std::size_t steps = s.undo_stack.size();
    const auto r = s.run("document.setText", json{{"text", "other"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not available: document.setText: the document is protected (read only)");
    EXPECT_TRUE(s.doc == before);
    EXPECT_EQ(s.undo_stack.size(), steps);
}

}  // namespace
