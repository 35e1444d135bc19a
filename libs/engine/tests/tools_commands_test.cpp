// The tool commands, run through the session as the control server runs them: versions,
// templates, view switches, extending the selection, quick parts, command search, similar
// formatting, fields and lines, header and footer navigation, cell margins and lists.
#include <filesystem>
#include <set>

#include "crypto/crypt.hpp"
#include "doc/model/block.hpp"
#include "doc/model/table.hpp"
#include "doc/styles/numbering.hpp"
#include "engine/cmd/records.hpp"
#include "engine/io/io.hpp"
#include "engine/io/save.hpp"
#include "engine/services.hpp"
#include "engine/session/view_state.hpp"
#include "engine/tests/command_fixture.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

namespace quirewell::engine {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Drives the commands by name against one session `s` and checks three things: the JSON reply, the
// document, and the session state such as selection, undo stack, `dirty` and `ui_requests`. `run`
// hands back the reply of a command that works, and `fails` hands back the error text of one that
// does not. GoogleTest builds the fixture anew for each test, but inside a test the steps build on
// one another, so their order matters. The spreadsheet test at the end makes its own session,
// because it needs a changed registry.
class ToolsCommands : public testing::CommandTest {};

// Saves 51 versions, v0 to v50, so exactly one has to go: v0, the oldest. That is why the list
// begins at v1 while its indexes still begin at 0.
TEST_F(ToolsCommands, VersionsKeepTheNewestFiftyAndRestoreUndoably) {
    load("first");
    run("file.versions", {{"save", "v0"}});
    // The edit falls between v0 and v1, so v1 and all later versions hold "changed first". Only
    // the dropped v0 held "first".
    run("text.insert", {{"text", "changed "}});
    for (int i = 1; i < 50; ++i) run("file.versions", {{"save", "v" + std::to_string(i)}});
    json list = run("file.versions", {{"save", "v50"}});
    ASSERT_EQ(list.size(), 50u);
    EXPECT_EQ(list[0]["label"], "v1");
    EXPECT_EQ(list[0]["index"], 0);
    EXPECT_EQ(list[49]["label"], "v50");
    // The date depends on the clock, so only its length is checked.
    EXPECT_EQ(list[0]["date"].get<std::string>().size(), 20u);

    // A fresh document: the versions stay, and restoring one brings the old content back.
    s.set_document(doc::Document::from_text("other"));
    // Cleared here so that the check of `dirty` below proves that the restore sets it, not the
    // work before.
    s.dirty = false;
    run("file.versions", {{"restore", 1.9}});  // index 1, "v2"
    EXPECT_EQ(para().text, "changed first");
    EXPECT_TRUE(s.dirty);
    // One undo takes back the whole restore, since it is a single step.
    run("edit.undo");
    EXPECT_EQ(para().text, "other");
    EXPECT_EQ(run("file.versions", {{"restore", -1}}).size(), 50u);  // ignored: only lists
    // The list has indexes 0 to 49, so 50 is the first one past the end. Unlike a negative index,
    // it is an error.
    EXPECT_EQ(fails("file.versions", {{"restore", 50}}), "bad parameters: no such version");
}

// The template of a document with a password is encrypted with it, as the document is: no one
// gets a readable copy without it. A PDF or a page's picture cannot be, and their replies are the
// exports' own.
TEST_F(ToolsCommands, ATemplateOfAnEncryptedDocumentIsEncryptedAndAPdfIsNot) {
    const fs::path dir = fs::path(::testing::TempDir()) / "qw_tools_template_password";
    // The folder has a fixed name, so files left by an earlier run could make the checks below
    // pass wrongly.
    fs::remove_all(dir);
    fs::create_directories(dir);
    load("Secret terms");
    run("file.encrypt", {{"password", "pw"}});
    // The path has no extension. The reply names the file really written, with `.dotx` added, and
    // the later steps read that file.
    const json saved = run("file.saveTemplate", {{"path", (dir / "sealed").string()}});
    EXPECT_EQ(saved, (json{{"path", (dir / "sealed.dotx").string()}}));
    const std::string bytes = quirewell::testing::file_bytes(dir / "sealed.dotx");
    EXPECT_TRUE(crypto::is_encrypted(bytes));
    // The text must not be found in the raw bytes. The document is opened with the password
    // further down to show that the text is there all the same.
    EXPECT_EQ(bytes.find("Secret terms"), std::string::npos);
    // Opening without a password has to fail, which the empty result shows.
    EXPECT_FALSE(io::open_path(dir / "sealed.dotx"));
    auto back = io::open_path_in(dir / "sealed.dotx", "pw", geom::Region{});
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_TRUE(back->encrypted);
    // Reads the body back as plain text, so the round trip covers the content as well as the
    // `encrypted` flag.
    EXPECT_EQ(back->document.story_text(doc::StoryRef::Body(), false), "Secret terms");

    // The PDF is never encrypted, and its reply is the export's own.
    const json pdf = run("file.exportPdf", {{"path", (dir / "sealed").string()}});
    EXPECT_EQ(pdf, (json{{"markup", false}, {"path", (dir / "sealed.pdf").string()}})) << pdf;
    EXPECT_FALSE(crypto::is_encrypted(quirewell::testing::file_bytes(dir / "sealed.pdf")));
    // The session still has its password here, so this shows that a picture export goes through
    // and that its reply gains no extra key.
    const json png = run("file.exportPng", {{"path", (dir / "page.png").string()}, {"scale", 0.5}});
    EXPECT_EQ(png.size(), 4u) << png;  // bytes, height, path, width

    // Without a password the template is a plain file.
    run("file.encrypt", {{"password", nullptr}});
    const json open = run("file.saveTemplate", {{"path", (dir / "open.dotx").string()}});
    EXPECT_EQ(open, (json{{"path", (dir / "open.dotx").string()}}));
    EXPECT_FALSE(crypto::is_encrypted(quirewell::testing::file_bytes(dir / "open.dotx")));
    EXPECT_TRUE(io::open_path(dir / "open.dotx"));
}

TEST_F(ToolsCommands, TemplatesSaveAsDotxAndOpenUntitledOnlyOverSavedWork) {
    const fs::path dir = fs::path(::testing::TempDir()) / "qw_tools_templates";
    fs::remove_all(dir);
    fs::create_directories(dir);
    load("template body");
    // The session gets a path of its own so that the check further down can show that saving a
    // template does not move the document to the template's path.
    s.path = "/somewhere/own.docx";
    json saved = run("file.saveTemplate", {{"path", (dir / "letter").string()}});
    EXPECT_EQ(saved["path"], (dir / "letter.dotx").string());
    EXPECT_TRUE(fs::exists(dir / "letter.dotx"));
    EXPECT_EQ(run("file.saveTemplate", {{"path", (dir / "b.dotx").string()}})["path"], (dir / "b.dotx").string());
    // The extension is compared with its case: `b.dotx` stays as it is, but `c.DOTX` does not
    // count as having it and becomes `c.DOTX.dotx`.
    EXPECT_EQ(run("file.saveTemplate", {{"path", (dir / "c.DOTX").string()}})["path"], (dir / "c.DOTX.dotx").string());
    EXPECT_EQ(*s.path, "/somewhere/own.docx");
    EXPECT_EQ(fails("file.saveTemplate"), "bad parameters: `path` (string) is required");

    // Unsaved work is never replaced without the caller saying so, and undo stays.
    load("unsaved work");
    run("text.insert", {{"text", "more "}});
    ASSERT_TRUE(s.dirty);
    // The refusal must come before anything is touched: the text and the undo stack are checked
    // right after it.
    EXPECT_EQ(fails("file.newFromTemplate", {{"path", (dir / "letter.dotx").string()}}),
              "the document has unsaved changes: save it first, or pass {\"discard\": true} to discard them");
    EXPECT_EQ(para().text, "more unsaved work");
    EXPECT_FALSE(s.undo_stack.empty());

    run("file.newFromTemplate", {{"path", (dir / "letter.dotx").string()}, {"discard", true}});
    EXPECT_EQ(para().text, "template body");
    // With no path the new document is untitled, so it is not tied to the template file it came
    // from. It also counts as unsaved from the start.
    EXPECT_FALSE(s.path);
    EXPECT_TRUE(s.dirty);
    // The undo steps belonged to the discarded document and would not fit the new one.
    EXPECT_TRUE(s.undo_stack.empty());
    // `fails` answers "(succeeded)" when the command did not fail, so this accepts any error text.
    // The message for a missing file is left open.
    EXPECT_NE(fails("file.newFromTemplate", {{"path", (dir / "missing.dotx").string()}, {"discard", true}}),
              "(succeeded)");
    // `discard` permits the replacement but does not empty the document first: when the template
    // cannot be opened, the current content stays.
    EXPECT_EQ(para().text, "template body");
    fs::remove_all(dir);
}

// A document made from a template is new: the template's author, dates, revision count and page
// picture are not its own, while what the template says of its contents stays; its first save
// gives it its own.
TEST_F(ToolsCommands, ADocumentFromATemplateIsNew) {
    quirewell::testing::TempFolder dir("qw_from_template_");
    // Headers.docx: by "jharrop", revision 2, made 2012-12-25, with a package thumbnail.
    const fs::path from = fs::path(quirewell::testing::testdata_dir()) / "docx" / "Headers.docx";
    auto opened = io::open_path(from.string());
    ASSERT_TRUE(opened) << opened.error().message();
    // The title and keywords describe the contents, so they are set here as the values that must
    // survive, in contrast to the author and the dates.
    opened->core.title = "Quarterly letter";
    opened->core.keywords = "letters";
    const fs::path tmpl = dir / "letter.dotx";
    ASSERT_TRUE(io::save_path_with(tmpl.string(), *opened, std::nullopt, SaveOptions{}));
    // Makes sure the template really holds the picture, or its absence from the saved file below
    // would prove nothing. The raw bytes can be searched because a zip package stores its entry
    // names uncompressed.
    ASSERT_NE(quirewell::testing::file_bytes(tmpl).find("docProps/thumbnail.emf"), std::string::npos);

    // Set before the command runs, because the new document takes its creator from the session's
    // author.
    s.author = "Ada Writer";
    run("file.newFromTemplate", {{"path", tmpl.string()}, {"discard", true}});
    EXPECT_EQ(s.doc.core.creator, "Ada Writer");
    EXPECT_EQ(s.doc.core.created, "");
    EXPECT_EQ(s.doc.core.modified, "");
    EXPECT_EQ(s.doc.core.lastModifiedBy, "");
    // Zero means not saved yet. The first save below turns it into 1, where carrying on from the
    // template's 2 would give 3.
    EXPECT_EQ(s.doc.core.revision, 0u);
    EXPECT_EQ(s.doc.core.title, "Quarterly letter");
    EXPECT_EQ(s.doc.core.keywords, "letters");

    const fs::path saved = dir / "mine.docx";
    run("file.save", {{"path", saved.string()}});
    const std::string bytes = quirewell::testing::file_bytes(saved);
    // Searches for the bare word, so the picture's name in the package and any uncompressed
    // mention of it would both be caught.
    EXPECT_EQ(bytes.find("thumbnail"), std::string::npos) << "the template's page picture";
    auto back = io::open_path(saved.string());
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->core.creator, "Ada Writer");
    EXPECT_EQ(back->core.revision, 1u);
    // The new date comes from the clock, so the test only rules out the year of the source file.
    EXPECT_NE(back->core.created.substr(0, 4), "2012");
    EXPECT_EQ(back->core.title, "Quarterly letter");
    EXPECT_FALSE(back->paragraph_count() == 0);
}

TEST_F(ToolsCommands, SwitchesAndViews) {
    EXPECT_TRUE(s.autosave) << "on in a new session";
    // Without a value the switch toggles, here from on to off. The next line toggles it back on.
    EXPECT_EQ(run("file.autosave"), (json{{"value", false}}));
    EXPECT_EQ(run("file.autosave", {{"value", "yes"}}), (json{{"value", true}}));  // not a bool: toggles
    // The switch is already on, so a toggle would answer false. The true shows that a real bool is
    // set as given.
    EXPECT_EQ(run("file.autosave", {{"value", true}}), (json{{"value", true}}));
    EXPECT_EQ(run("review.showMarkup"), (json{{"value", false}}));
    EXPECT_FALSE(s.view.showMarkup);
    EXPECT_EQ(run("view.immersive"), (json{{"value", true}}));
    // Side to side also changes the page layout and the fit. The vertical command has to put both
    // back, or the view would stay on multiple pages.
    EXPECT_EQ(run("view.sideToSide"), (json{{"pageMovement", "sideToSide"}}));
    EXPECT_TRUE(s.view.multiPage);
    EXPECT_EQ(s.view.fit, "multiplePages");
    EXPECT_EQ(run("view.vertical"), (json{{"pageMovement", "vertical"}}));
    EXPECT_FALSE(s.view.multiPage);
    EXPECT_EQ(s.view.fit, "");
    // Emptied so that the single request counted below can only come from `file.share`.
    s.ui_requests.clear();
    EXPECT_EQ(run("file.share")["hint"], "Save or export a copy (PDF, Dore document) to share it.");
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].get(), (json{{"open", "saveAs"}}));
    EXPECT_EQ(run("file.compatibility"), (json{{"issues", json::array()}}));
    // An empty document has no issues, and one opaque object in the text adds exactly one.
    edit_para(0).insert_object(0, doc::para::InlineObject(doc::para::obj::Opaque{}), {});
    EXPECT_EQ(run("file.compatibility")["issues"].size(), 1u);
}

// The effect name sits in brackets after the theme name. Running the command twice must not stack
// it as "Tolvane (Subtle) (Subtle)", and a new effect replaces only the bracketed part. Without a
// name the effect is Subtle.
TEST_F(ToolsCommands, ThemeEffectsReplaceTheirOwnPart) {
    run("design.effects");
    run("design.effects");
    EXPECT_EQ(s.doc.settings.themeName, "Tolvane (Subtle)");
    run("design.effects", {{"name", "Glow"}});
    EXPECT_EQ(s.doc.settings.themeName, "Tolvane (Glow)");
}

TEST_F(ToolsCommands, ExtendSelectionGrowsWordSentenceParagraphStory) {
    load("One two. Three four.\nSecond paragraph.");
    // Offset 10 lies inside "Three", which starts at 9. The steps are 9 to 15 for the word with
    // its trailing space, 9 to 20 for the sentence, then the paragraph with its break, then the
    // story.
    caret(0, 10);
    run("select.extend");
    EXPECT_EQ(s.selected_text(), "Three ");
    run("select.extend");
    EXPECT_EQ(s.selection.ordered().first.off, 9u);
    EXPECT_EQ(s.selection.ordered().second.off, 20u);
    run("select.extend");
    EXPECT_EQ(s.selection.ordered().first, doc::Pos::body(0, 0));
    EXPECT_EQ(s.selected_text(), "One two. Three four.\n");
    run("select.extend");
    EXPECT_TRUE(s.selects_whole_story());
    select(0, 2, 1, 3);  // across paragraphs: the whole story at once
    run("select.extend");
    EXPECT_TRUE(s.selects_whole_story());
}

TEST_F(ToolsCommands, QuickPartsShareOneStoreInByteOrder) {
    load("Hello world");
    EXPECT_EQ(fails("insert.quickParts", {{"save", "x"}}), "bad parameters: select the content to save");
    select(0, 0, 0, 5);
    // Saved through `insert.autoText` but listed, inserted and deleted through either command,
    // which shows that both use one store.
    EXPECT_EQ(run("insert.autoText", {{"save", "greet"}}), (json{{"parts", {"greet"}}}));
    run("insert.quickParts", {{"save", "Zed"}});
    run("insert.quickParts", {{"save", "apple"}});
    // Byte order puts capitals before small letters, so "Zed" comes ahead of "apple".
    EXPECT_EQ(run("insert.quickParts"), (json{{"parts", {"Zed", "apple", "greet"}}}));
    caret(0, 11);
    run("insert.quickParts", {{"insert", "greet"}});
    EXPECT_EQ(para().text, "Hello worldHello");
    // The caret ends after the inserted text: 11 plus the 5 characters of "Hello".
    EXPECT_EQ(s.selection.focus.off, 16u);
    run("insert.autoText", {{"delete", "apple"}});
    EXPECT_EQ(fails("insert.autoText", {{"insert", "apple"}}), "bad parameters: no Quick Part `apple`");
    // Names are matched with their case, so "Greet" does not find "greet".
    EXPECT_EQ(fails("insert.autoText", {{"insert", "Greet"}}), "bad parameters: no Quick Part `Greet`");
    // Saving and inserting one name over a selection puts a copy of it in its place.
    select(0, 0, 0, 5);
    run("insert.quickParts", {{"save", "h"}, {"insert", "h"}});
    EXPECT_EQ(para().text, "Hello worldHello");
    EXPECT_EQ(s.selection.focus.off, 5u);
}

// A quick part goes in as a paste does. A note reference in it brings a note of its own each
// time (two marks naming one note show one number twice, and deleting either loses the note's
// text for the other); while changes are tracked it is an insertion Reject All takes out; and
// text saved from the start of a note leaves the note's own mark behind.
TEST_F(ToolsCommands, QuickPartsGoInAsAPasteDoes) {
    // Collects the note ids of the first paragraph's marks, skipping other objects. It reads the
    // paragraph afresh on each call, so it can be used again after `load`.
    auto note_refs = [&] {
        std::vector<uint32_t> ids;
        for (const auto& o : para().objects)
            if (const auto* ref = o.as<doc::para::obj::NoteRef>()) ids.push_back(ref->id);
        return ids;
    };
    load("Hello world");
    caret(0, 5);
    run("references.footnote", {{"text", "the note"}});
    // The footnote's mark stands at offset 5 as an object character. Its whole length is added,
    // because the selection has to end behind the character for the mark to be saved.
    select(0, 0, 0, 5 + testing::kObjectChar.size());
    run("insert.quickParts", {{"save", "q"}});
    caret(0, para().text.size());
    run("insert.quickParts", {{"insert", "q"}});
    run("insert.quickParts", {{"insert", "q"}});
    const std::vector<uint32_t> ids = note_refs();
    ASSERT_EQ(ids.size(), 3u);
    // A set drops duplicates, so three ids left in it means that the original and both copies name
    // different notes.
    EXPECT_EQ(std::set<uint32_t>(ids.begin(), ids.end()).size(), 3u) << "each mark names a note of its own";
    for (uint32_t id : ids) {
        // Asserted first because `at` throws for an id that is not there.
        ASSERT_TRUE(s.doc.parts.contains(id)) << id;
        EXPECT_EQ(s.doc.parts.at(id).kind, doc::PartKind::footnote) << id;
        EXPECT_NE(s.doc.story_text(doc::StoryRef::Part(id), false).find("the note"), std::string::npos) << id;
    }

    load("Hello world");
    select(0, 0, 0, 5);
    run("insert.quickParts", {{"save", "h"}});
    // Turned on after the part is saved, so the insertion is the only tracked change and Reject
    // All must bring back exactly the loaded text.
    s.doc.settings.trackChanges = true;
    caret(0, 11);
    run("insert.quickParts", {{"insert", "h"}});
    EXPECT_EQ(para().text, "Hello worldHello");
    run("review.rejectAll");
    EXPECT_EQ(para().text, "Hello world");

    load("Hello world");
    caret(0, 5);
    const auto note = run("references.footnote", {{"text", "the note"}})["id"].get<uint32_t>();
    const doc::StoryRef story = doc::StoryRef::Part(note);
    // Selects the note's story from its very start, so that the note's own mark is part of what is
    // saved.
    s.selection = Selection{s.doc.start_of(story), s.doc.end_of(story)};
    run("insert.quickParts", {{"save", "n"}});
    caret(0, para().text.size());
    run("insert.quickParts", {{"insert", "n"}});
    // Still only the one reference made above: the inserted text brought neither the note's mark
    // nor a new note.
    EXPECT_EQ(note_refs(), std::vector<uint32_t>{note}) << "no second mark for the note";
    EXPECT_TRUE(para().text.ends_with("world the note")) << para().text;
}

TEST_F(ToolsCommands, CommandSearchFindsByEveryWordInRegistryOrder) {
    auto ids = [&](const json& r) {
        std::vector<std::string> out;
        for (const auto& m : r["matches"]) out.push_back(m["id"]);
        return out;
    };
    const json repeat{
        {"id", "edit.repeat"}, {"label", "Repeat"}, {"location", "Quick Access Toolbar"}, {"shortcut", "F4"}};
    // The query is in capitals and still finds "Repeat". The whole entry is compared, so a match
    // holds exactly these four keys.
    const json found = run("tools.search", {{"query", "REPEAT"}})["matches"];
    EXPECT_NE(std::find(found.begin(), found.end(), repeat), found.end());
    // The two spaces between the words must not count as an empty word or as part of the text.
    const json quick = run("tools.search", {{"query", "quick  access"}});
    for (const auto& m : quick["matches"]) EXPECT_EQ(m["location"], "Quick Access Toolbar");
    EXPECT_NE(ids(run("tools.search", {{"query", "ali layout"}})),
              std::vector<std::string>{});  // inside words: "Table Layout › Alignment"
    EXPECT_EQ(ids(run("tools.search", {{"query", "insert"}})).size(), 50u);
    // The sign "›" in a location can be searched like a word. The result is in registry order,
    // which is not alphabetical: `layout` comes before `hf`.
    const auto tools = ids(run("tools.search", {{"query", "› navigation header"}}));
    EXPECT_EQ(tools, (std::vector<std::string>{"layout.linkToPrevious", "hf.next", "hf.previous"}));

    s.ui_requests.clear();
    // A query of blanks only, the no-break space among them, finds nothing and opens nothing. That
    // differs from giving no query at all, which asks the UI for the command list.
    EXPECT_EQ(run("tools.search", {{"query", " \u00A0 "}}), (json{{"matches", json::array()}}));
    EXPECT_TRUE(s.ui_requests.empty());
    EXPECT_EQ(run("tools.search", json::array()), (json{{"matches", json::array()}}));
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].get(), (json{{"open", "commands"}}));
}

TEST_F(ToolsCommands, SelectSimilarSpansFirstToLastMatchingRun) {
    load("plain bold plain\nbold again");
    select(0, 6, 0, 10);
    run("format.bold");
    select(1, 0, 1, 4);
    run("format.bold");
    caret(1, 2);
    // The runs are "bold" in each paragraph. The selection is one range from the start of the
    // first to the end of the last, so it also covers the plain text between them.
    EXPECT_EQ(run("select.similar"), (json{{"runs", 2}}));
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(0, 6));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(1, 4));
    caret(0, 6);  // at a run's end: the next run is the reference
    EXPECT_EQ(run("select.similar"), (json{{"runs", 2}}));
    caret(0, 16);  // at the end: the paragraph mark, plain here
    // The plain runs are "plain ", " plain" and " again", which makes three.
    EXPECT_EQ(run("select.similar")["runs"], 3);
}

TEST_F(ToolsCommands, DocumentPropertyFieldsAndSignatureLines) {
    load("abc");
    s.doc.core.description = "notes";
    s.doc.core.creator = "Ann";
    // Selects "b", so the field has to replace it, leaving one object character between "a" and
    // "c".
    select(0, 1, 0, 2);
    run("insert.docProperty", {{"name", "Comments"}});
    EXPECT_EQ(para().text, "a\uFFFCc");
    const auto* f = para().objects.at(0).as<doc::para::obj::Field>();
    ASSERT_TRUE(f);
    // "Comments" takes its value from `core.description` and has a DOCPROPERTY instruction with
    // the name in small letters. Author and title have field types of their own.
    EXPECT_EQ(f->instr, "DOCPROPERTY comments");
    EXPECT_EQ(f->result, "notes");
    run("insert.docProperty", {{"name", "Author"}});
    EXPECT_EQ(para().objects.at(1).as<doc::para::obj::Field>()->instr, "AUTHOR");
    EXPECT_EQ(para().objects.at(1).as<doc::para::obj::Field>()->result, "Ann");
    run("insert.docProperty", {{"name", "TITLE"}});
    EXPECT_EQ(para().objects.at(2).as<doc::para::obj::Field>()->instr, "TITLE");
    EXPECT_EQ(fails("insert.docProperty", {{"name", "Colour"}}), "bad parameters: unknown property");

    // The line is "X " and 30 underscores, 32 characters; the signer and the title follow on
    // lines of their own when given, the last joining the text after the caret.
    const std::string line = "X " + std::string(30, '_');
    ASSERT_EQ(line.size(), 32u);
    // One case: the arguments and the text of each paragraph expected after inserting between "a"
    // and "b".
    struct Signature {
        json args;
        std::vector<std::string> texts;
    };
    // In the last case an empty signer and a title that is a number count as not given, so the
    // result equals the first case.
    const Signature signatures[] = {
        {json::object(), {"a" + line + "b"}},
        {{{"signer", "Ann"}}, {"a" + line, "Annb"}},
        {{{"title", "CEO"}}, {"a" + line, "CEOb"}},
        {{{"signer", "Ann"}, {"title", "CEO"}}, {"a" + line, "Ann", "CEOb"}},
        {{{"signer", ""}, {"title", 7}}, {"a" + line + "b"}},
    };
    for (const Signature& c : signatures) {
        SCOPED_TRACE(c.args.dump());
        load("ab");
        caret(0, 1);
        run("insert.signatureLine", c.args);
        const auto n = static_cast<uint32_t>(c.texts.size());
        ASSERT_EQ(s.doc.body.size(), n);
        for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(para(i).text, c.texts[i]);
        // Starts at 1 because the first paragraph was there before. Only the added ones must have
        // the style.
        for (uint32_t i = 1; i < n; ++i) EXPECT_EQ(para(i).props->style, "NoSpacing");
        // The caret stands just before the final "b". In the first case the text is 34 characters
        // long, so the offset is 33.
        EXPECT_EQ(s.selection.focus, doc::Pos::body(n - 1, c.texts.back().size() - 1));
    }
}

TEST_F(ToolsCommands, HeaderFooterNavigationLinksAndDistances) {
    load("body");
    const uint32_t h =
        s.doc.add_part(doc::PartKind::header, doc::Blocks{doc::para_block(doc::para::Paragraph::with_text("H", {}))});
    const uint32_t f =
        s.doc.add_part(doc::PartKind::footer, doc::Blocks{doc::para_block(doc::para::Paragraph::with_text("F", {}))});
    const uint32_t note =
        s.doc.add_part(doc::PartKind::footnote, doc::Blocks{doc::para_block(doc::para::Paragraph::with_text("N", {}))});
    // The header is the default one and the footer the first-page one, so the walk has to find
    // parts in different slots.
    s.doc.lastSection.headers.default_ = h;
    s.doc.lastSection.footers.first = f;
    EXPECT_EQ(fails("hf.next"), "not available: edit a header or footer first");
    s.selection = Selection::caret(s.doc.start_of(doc::StoryRef::Part(note)));
    run("hf.next");  // not in the list: from the first entry to the second
    EXPECT_EQ(s.selection.focus.story, doc::StoryRef::Part(f));
    // The list has two entries, the header and then the footer. Next from the footer wraps to the
    // header, and Previous from the header wraps back to the footer.
    run("hf.next");
    EXPECT_EQ(s.selection.focus.story, doc::StoryRef::Part(h));
    run("hf.previous");
    EXPECT_EQ(s.selection.focus.story, doc::StoryRef::Part(f));

    // 500 is cut to the limit of 300, and a footer that is not a number leaves the distance at 36.
    // Below, a negative distance becomes 0.
    EXPECT_EQ(run("hf.position", {{"header", 500}, {"footer", "x"}}), (json{{"footer", 36.0}, {"header", 300.0}}));
    EXPECT_EQ(run("hf.position", {{"header", -4}})["header"], 0.0);
    // With `footer` set only the footers are cleared and the header stays. Without it the headers
    // are cleared.
    EXPECT_EQ(run("layout.linkToPrevious", {{"footer", true}}), (json{{"linked", true}}));
    EXPECT_FALSE(s.doc.lastSection.footers.first);
    EXPECT_EQ(s.doc.lastSection.headers.default_, h);
    run("layout.linkToPrevious");
    EXPECT_EQ(s.doc.lastSection.headers, doc::section::HeaderSet{});
}

// In a later section's header, Link to Previous, the distances and the page settings work on
// that section: the first section keeps its own header and settings.
TEST_F(ToolsCommands, LinkToPreviousInAHeaderWorksOnTheHeadersSection) {
    load("one\ntwo");
    const auto part = [&](doc::PartKind kind, const char* text) {
        return s.doc.add_part(kind, doc::Blocks{doc::para_block(doc::para::Paragraph::with_text(text, {}))});
    };
    const uint32_t first = part(doc::PartKind::header, "First section");
    const uint32_t second = part(doc::PartKind::header, "Second section");
    const uint32_t footer = part(doc::PartKind::footer, "Second footer");
    // A section's settings sit on its last paragraph, so putting these on "one" makes it the first
    // section. "two" falls under `lastSection`.
    doc::section::SectionProps ends_first;
    ends_first.headers.default_ = first;
    (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->section = ends_first;
    s.doc.lastSection.headers.default_ = second;
    s.doc.lastSection.footers.default_ = footer;

    s.selection = Selection::caret(s.doc.start_of(doc::StoryRef::Part(footer)));
    // The caret is in the second section's footer, and that alone tells the command which section
    // to change.
    run("hf.position", {{"footer", 20}});
    EXPECT_EQ(s.doc.lastSection.footer, 20.0f);
    s.selection = Selection::caret(s.doc.start_of(doc::StoryRef::Part(second)));
    run("layout.linkToPrevious");
    EXPECT_EQ(s.doc.lastSection.headers, doc::section::HeaderSet{});
    EXPECT_EQ(s.doc.lastSection.footers.default_, footer);
    const auto& kept = s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->section;
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->headers.default_, first) << "the first section keeps its header";
    // `footer` is the distance and `footers` the set of parts. The 20 given above must not have
    // reached the first section.
    EXPECT_EQ(kept->footer, ends_first.footer);

    // So do the page settings of the Header & Footer tab.
    s.selection = Selection::caret(s.doc.start_of(doc::StoryRef::Part(footer)));
    run("layout.differentFirstPage", {{"value", true}});
    EXPECT_TRUE(s.doc.lastSection.titlePage);
    EXPECT_FALSE(s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->section->titlePage);
    run("layout.pageNumberFormat", {{"format", "lowerRoman"}});
    EXPECT_EQ(s.doc.lastSection.pageNumFormat, doc::NumFormat::lowerRoman);
    EXPECT_EQ(s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->section->pageNumFormat, ends_first.pageNumFormat);
}

TEST_F(ToolsCommands, CellMarginsInTablesOnly) {
    EXPECT_EQ(fails("table.cellMargins"), "not available: not in a table");
    s.doc.body.insert(s.doc.body.begin(), doc::SharedBlock::make(doc::table::Table(2, 2, 200)));
    // The path reads block 0, row 1, cell 1, block 0, so the caret is in the last cell of the
    // table.
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{0, 1, 1, 0}, 0});
    // Takes the revision of a paragraph in another cell than the caret's. The margins apply to the
    // whole table, so paragraphs away from the caret must be marked as changed too.
    const uint64_t stamp = s.doc.para(doc::StoryRef::Body(), doc::Path{0, 0, 0, 0})->rev;
    run("table.cellMargins");
    EXPECT_EQ(s.doc.table(doc::StoryRef::Body(), doc::Path{0})->props->cellMargins,
              (std::array<float, 4>{0, 5.4f, 0, 5.4f}));
    EXPECT_NE(s.doc.para(doc::StoryRef::Body(), doc::Path{0, 0, 0, 0})->rev, stamp);
    // The order is top, left, bottom, right, as the result shows: 3 comes first, and 200 is cut to
    // 144 in second place. Sides that are not given keep their values.
    run("table.cellMargins", {{"left", 200}, {"top", 3}});
    EXPECT_EQ(s.doc.table(doc::StoryRef::Body(), doc::Path{0})->props->cellMargins,
              (std::array<float, 4>{3, 144, 0, 5.4f}));
}

TEST_F(ToolsCommands, NewNumberFormatsAndNumberingValuesSplitTheList) {
    load("a\nb\nc\nd");
    EXPECT_EQ(fails("para.setNumberingValue", {{"value", 3}}), "not in a numbered list");
    select(0, 0, 3, 1);
    // Puts all four paragraphs in one list. The misspelt format falls back to decimal, while the
    // text and the start still apply.
    run("para.defineNumber", {{"format", "upperRomn"}, {"text", "(%1)"}, {"start", 4}});
    const auto ref = para(0).props->numbering;
    ASSERT_TRUE(ref);
    EXPECT_EQ(para(0).props->style, "ListParagraph");
    const auto level = s.doc.numbering.level(ref->num, 0);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->format, doc::NumFormat::decimal);  // a misspelt keyword
    EXPECT_EQ(level->text, "(%1)");
    EXPECT_EQ(level->start, 4u);

    caret(2);
    // Splits the list at the caret: "a" and "b" keep the old number, while "c" and "d" move to a
    // new one whose level 0 starts at the value, cut to 100,000.
    run("para.setNumberingValue", {{"value", 1'000'000}});
    const uint32_t fresh = para(2).props->numbering->num;
    EXPECT_NE(fresh, ref->num);
    EXPECT_EQ(para(1).props->numbering->num, ref->num);
    EXPECT_EQ(para(3).props->numbering->num, fresh);
    const doc::numbering::Num* num = s.doc.numbering.num(fresh);
    ASSERT_TRUE(num);
    EXPECT_EQ(num->startOverrides, (std::vector<std::pair<uint8_t, uint32_t>>{{0, 100'000}}));
    caret(0);
    // Zero is a valid value and is stored as an override of its own, not taken as missing.
    run("para.setNumberingValue", {{"value", 0}});
    EXPECT_EQ(s.doc.numbering.num(para(0).props->numbering->num)->startOverrides[0].second, 0u);
}

// insert.spreadsheet fills the table that insert.table makes; a stand-in for insert.table that
// puts a table of the asked size at the caret keeps this test to the filling.
TEST(ToolsSpreadsheet, FillsTheNewTableFromDelimitedText) {
    // Works on a copy of the records, so the shared registry keeps the real `insert.table` for the
    // other tests.
    std::vector<CommandSpec> records = cmd::registry().records();
    for (CommandSpec& c : records)
        if (c.id == "insert.table")
            c.handler = [](Session& s, const Json& args) -> CmdResult {
                auto t = doc::table::Table(args["rows"].get<std::size_t>(), args["cols"].get<std::size_t>(), 300);
                s.doc.body.insert(s.doc.body.begin(), doc::SharedBlock::make(std::move(t)));
                // Leaves the caret in the first cell of the new table, which goes in as block 0.
                // The paths used by `cell` depend on that.
                s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{0, 0, 0, 0}, 0});
                return Json{{"style", args["style"]}};
            };
    Session s(doc::Document::from_text(""), Registry(std::move(records)));
    // Returns a copy of the text, so the result stays valid when the document changes.
    auto cell = [&](uint32_t r, uint32_t c) { return s.doc.para(doc::StoryRef::Body(), doc::Path{0, r, c, 0})->text; };
    ASSERT_TRUE(s.run("insert.spreadsheet", Json::object()));
    const auto* t = s.doc.table(doc::StoryRef::Body(), doc::Path{0});
    ASSERT_TRUE(t);
    ASSERT_EQ(t->rows.size(), 3u);
    EXPECT_EQ(t->rows[0].cells.size(), 3u);
    // Without data the table gets a 3 by 3 sample. Four cells are joined into one string, so one
    // check covers the corners of the header row, the middle and the last cell.
    EXPECT_EQ(cell(0, 0) + cell(0, 2) + cell(1, 1) + cell(2, 2), "AC26");

    s.set_document(doc::Document::from_text(""));
    std::string wide;
    // Builds "0;1;...;99", so each field's text equals its column index and a shifted column would
    // show at once.
    for (int i = 0; i < 100; ++i) wide += (i ? ";" : "") + std::to_string(i);
    ASSERT_TRUE(s.run("insert.spreadsheet", Json{{"csv", wide + "\nx;y"}}));
    // Fetched again because `set_document` replaced the document that the old pointer led into.
    t = s.doc.table(doc::StoryRef::Body(), doc::Path{0});
    EXPECT_EQ(t->rows.size(), 2u);
    // The 100 fields are cut to 63 columns, so the last one kept is column 62 with the text "62".
    // The short second row still fills its first two cells.
    EXPECT_EQ(t->rows[0].cells.size(), 63u);
    EXPECT_EQ(cell(0, 62) + cell(1, 1), "62y");
}

}  // namespace
}  // namespace quirewell::engine
