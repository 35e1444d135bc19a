// Copy, cut and paste through the session's own clipboard and the pasteboard's text and HTML.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/budget.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/edit/clipboard_internal.hpp"
#include "engine/io/io.hpp"
#include "engine/session.hpp"
#include "formats/html/html.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

class Clipboard : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("")};
    void load(std::string_view text) {
        s.set_document(doc::Document::from_text(text));
        s.selection = Selection::caret(doc::Pos::body(0, 0));
    }
    std::string text(uint32_t block = 0) const {
        return s.doc.para(doc::StoryRef::Body(), doc::Path::top(block))->text;
    }
    void select(uint32_t b0, uint64_t o0, uint32_t b1, uint64_t o1) {
        s.selection = Selection{doc::Pos::body(b0, o0), doc::Pos::body(b1, o1)};
    }
    json run(std::string_view id, const json& args = json::object()) {
        auto r = s.run(id, args);
        EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
};

TEST_F(Clipboard, CopyAndPasteKeepFormatting) {
    load("hello world\nnext");
    {
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        ASSERT_TRUE((*p)->format(0, 5, [](doc::props::CharProps& c) { c.bold = true; }));
    }
    select(0, 0, 1, 2);
    const json copied = run("edit.copy");
    EXPECT_EQ(copied["text"], "hello world\nne");
    EXPECT_FALSE(copied.contains("html")) << "only a copy holding an equation also goes out as HTML";
    EXPECT_TRUE(s.undo_stack.empty());
    // A collapsed selection copies nothing and keeps the earlier copy.
    s.selection = Selection::caret(doc::Pos::body(1, 4));
    EXPECT_EQ(run("edit.copy").dump(), R"({"text":""})");
    EXPECT_EQ(s.clip_text, "hello world\nne");
    // The pasteboard still holds the copy's text (CR LF counts as LF): the formatted copy comes back.
    run("edit.paste", {{"text", "hello world\r\nne"}});
    ASSERT_EQ(s.doc.body.size(), 3u);
    EXPECT_EQ(text(1), "nexthello world");
    EXPECT_TRUE(s.doc.para(doc::StoryRef::Body(), doc::Path::top(1))->props_at(6).bold);
    EXPECT_EQ(text(2), "ne");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(2, 2)));
    // Without arguments the own copy is pasted too.
    load("x");
    run("edit.paste");
    EXPECT_EQ(text(0), "hello world");
}

TEST_F(Clipboard, PasteboardTextAndHtml) {
    load("ab");
    s.selection = Selection::caret(doc::Pos::body(0, 1));
    run("edit.paste", {{"text", "one\ntwo"}});
    EXPECT_EQ(text(0), "aone");
    EXPECT_EQ(text(1), "twob");
    // HTML goes in as its plain text; an own copy is ignored when HTML comes without text.
    load("");
    select(0, 0, 0, 0);
    s.clipboard = doc::edit::Fragment::from_text("own");
    s.clip_text = "own";
    run("edit.paste", {{"html", "<html><head><style>p{}</style></head><body><p>first &amp; best</p><p>second</p>"}});
    EXPECT_EQ(text(0), "first & best");
    EXPECT_EQ(text(1), "second");
    // HTML whose body is only white space falls through to the text.
    load("");
    run("edit.paste", {{"text", "plain"}, {"html", "   "}});
    EXPECT_EQ(text(0), "plain");
    Session empty{doc::Document::from_text("")};
    auto r = empty.run("edit.paste", json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "the clipboard is empty");
}

// A pasteboard past the reading budget changes nothing. HTML or RTF the readers refuse is passed
// over for the next source, so that alone they leave nothing to paste; the same content as plain
// text is refused by the document's own limit.
TEST_F(Clipboard, PastesPastTheReadingBudgetAreRefused) {
    auto repeated = [](std::string_view piece, std::size_t n) {
        std::string out;
        out.reserve(piece.size() * n);
        for (std::size_t i = 0; i < n; ++i) out += piece;
        return out;
    };
    const std::size_t n = doc::budget::kMaxParagraphs + 1;
    const std::string html = repeated("<p>a</p>", n), rtf = "{\\rtf1 " + repeated("a\\par ", n) + "}",
                      plain = repeated("a\n", n);
    const std::string empty = "the clipboard is empty",
                      too_many = "the document would be too large to open: more than 1,000,000 paragraphs";
    const std::pair<json, std::string> cases[] = {
        {{{"html", html}}, empty},
        {{{"rtf", rtf}}, empty},
        {{{"text", plain}}, too_many},
        {{{"html", html}, {"rtf", rtf}, {"text", plain}}, too_many},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args.dump().size());
        load("kept");
        auto r = s.run("edit.paste", args);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), message);
        EXPECT_EQ(s.doc.body.size(), 1u);
        EXPECT_EQ(text(0), "kept");
    }
}

// An edit that would take the document past a limit of the reading budget is refused with the
// limit's message, as opening the saved file would be; the document and its history stay as they
// were. An edit that reaches a limit exactly is made.
TEST_F(Clipboard, AnEditPastTheReadingBudgetIsRefusedAndTakesNothing) {
    const std::size_t most = doc::budget::kMaxParagraphText;
    const std::string paragraph = "too large to open: a paragraph of more than 4 MiB of text";
    // A file of one line of 3,000,000 letters, and a paragraph of 50,000 words to replace (a
    // replacement of all replaces at most 100,000 at a time).
    const std::string long_file = quirewell::testing::temp_file(std::string(3'000'000, 'a'), ".txt");
    std::string words;
    while (words.size() < 150'000) words += "bb ";
    struct Case {
        const char* name;
        std::string before;  // the document's text, one paragraph a line; an "x" is typed at its end
        const char* id;
        json args;
        std::string refused;  // the limit named; empty when the edit is made
    };
    const Case cases[] = {
        {"a paste that makes the paragraph too long",
         std::string(2'000'000, 'b'),
         "edit.paste",
         {{"text", std::string(3'000'000, 'a')}},
         paragraph},
        {"a paste that fills the paragraph exactly",
         std::string(most - 3'000'001, 'b'),
         "edit.paste",
         {{"text", std::string(3'000'000, 'a')}},
         ""},
        {"a letter typed at the end of the longest paragraph",
         std::string(most - 1, 'b'),
         "text.insert",
         {{"text", "a"}},
         paragraph},
        {"a paragraph past the most paragraphs", std::string(doc::budget::kMaxParagraphs - 1, '\n'),
         "text.newParagraph", json::object(), "too large to open: more than 1,000,000 paragraphs"},
        {"text from a file that makes the paragraph too long",
         std::string(2'000'000, 'b'),
         "insert.textFromFile",
         {{"path", long_file}},
         paragraph},
        {"a replacement of every word that makes the paragraph too long",
         words,
         "edit.replaceAll",
         {{"text", "bb"}, {"with", std::string(90, 'b')}},
         paragraph},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.before);
        const auto last = static_cast<uint32_t>(s.doc.body.size() - 1);
        s.selection = Selection::caret(doc::Pos::body(last, text(last).size()));
        run("text.insert", {{"text", "x"}});  // a step of history to keep
        run("caret.left");
        const doc::Document before = s.doc;
        const std::size_t steps = s.undo_stack.size();
        const auto newest = s.undo_stack.back();
        auto r = s.run(c.id, c.args);
        if (c.refused.empty()) {
            EXPECT_TRUE(r) << r.error().message();
            EXPECT_EQ(text(last).size(), most);
            continue;
        }
        ASSERT_FALSE(r) << r->dump() << " size " << text(last).size() << " paragraphs " << s.doc.body.size();
        EXPECT_EQ(r.error().message(), "the document would be " + c.refused);
        EXPECT_EQ(s.message, r.error().message());
        EXPECT_TRUE(s.doc == before);
        EXPECT_EQ(s.undo_stack.size(), steps);
        EXPECT_EQ(s.undo_stack.back(), newest);
        EXPECT_TRUE(s.redo_stack.empty());
    }
}

// What another window or program receives: a copy goes out as its text, and a copy holding an
// equation (also in a table cell) as HTML too, which the session keeps until the next copy. A
// copy of text, formatted or not, comes back into another document with its spaces and tabs
// exactly as they were.
TEST_F(Clipboard, OnlyACopyHoldingAnEquationAlsoGoesOutAsHtml) {
    load("Area ");
    run("caret.docEnd");
    run("insert.equation", {{"linear", "x^2"}, {"edit", false}});
    run("text.insert", {{"text", " here"}});
    s.selection = Selection{s.doc.start_of(doc::StoryRef::Body()), s.doc.end_of(doc::StoryRef::Body())};
    json copied = run("edit.copy");
    ASSERT_TRUE(copied.contains("html")) << copied.dump();
    EXPECT_NE(copied["html"].get<std::string>().find("<math"), std::string::npos) << copied["html"];
    EXPECT_EQ(s.clip_html, copied["html"]);
    s.selection = Selection::caret(doc::Pos::body(0, 1));
    EXPECT_EQ(run("edit.copy").dump(), R"({"text":""})");
    EXPECT_EQ(s.clip_html, copied["html"]) << "kept until the next copy";
    select(0, 0, 0, 4);
    EXPECT_EQ(run("edit.copy").dump(), R"({"text":"Area"})");
    EXPECT_TRUE(s.clip_html.empty());

    load("");
    run("insert.table", {{"rows", 1}, {"cols", 2}});
    run("insert.equation", {{"linear", "y"}, {"edit", false}});
    s.selection = Selection{s.doc.start_of(doc::StoryRef::Body()), s.doc.end_of(doc::StoryRef::Body())};
    EXPECT_TRUE(run("edit.copy").contains("html")) << "an equation in a table cell";

    for (const char* plain : {"two  spaces\tand a tab", " around ", "a < b & c"}) {
        SCOPED_TRACE(plain);
        load(plain);
        {
            auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
            ASSERT_TRUE((*p)->format(0, 2, [](doc::props::CharProps& c) { c.bold = true; }));
        }
        s.selection = Selection{s.doc.start_of(doc::StoryRef::Body()), s.doc.end_of(doc::StoryRef::Body())};
        const json copy = run("edit.copy");
        EXPECT_EQ(copy.dump(), json({{"text", plain}}).dump());
        Session into{doc::Document::from_text("")};
        ASSERT_TRUE(into.run("edit.paste", copy));
        EXPECT_EQ(into.doc.body[0]->para()->text, plain);
    }
}

// Notes in the HTML of a copy (as the HTML writer gives it with the document the copy came from)
// that another document pastes come back as the page shows them: each reference the number it
// shows, and the notes' words as the paragraphs of the list after the text; no note is made.
TEST_F(Clipboard, NotesInPastedHtmlComeBackAsTheListThePageShows) {
    load("Alpha has a note. Beta has another.");
    s.selection = Selection::caret(doc::Pos::body(0, 10));
    run("references.footnote", {{"text", "Foot words."}});
    s.selection = Selection::caret(doc::Pos::body(0, 38));
    run("references.endnote", {{"text", "End words."}});
    s.selection = Selection{s.doc.start_of(doc::StoryRef::Body()), s.doc.end_of(doc::StoryRef::Body())};
    json copied = run("edit.copy");
    ASSERT_FALSE(copied.contains("html"));
    copied["html"] = formats::html::export_fragment(cmd::paste::clip_source_of(s.doc, *s.clipboard));

    for (const char* command : {"edit.paste", "edit.pasteMerge"}) {
        SCOPED_TRACE(command);
        Session other{doc::Document::from_text("Other.")};
        other.selection = Selection::caret(doc::Pos::body(0, 6));
        auto pasted = other.run(command, {{"text", copied["text"]}, {"html", copied["html"]}});
        ASSERT_TRUE(pasted) << pasted.error().message();
        std::vector<std::string> texts;
        for (const auto& b : other.doc.body) {
            const auto* p = b->para();
            ASSERT_TRUE(p);
            for (const auto& o : p->objects) EXPECT_FALSE(o.as<doc::para::obj::NoteRef>()) << p->text;
            texts.push_back(p->plain_text());
        }
        // The rule above the list is a paragraph of no text.
        EXPECT_EQ(texts, (std::vector<std::string>{"Other.Alpha has 1a note. Beta has another.2", "", "Foot words.",
                                                   "End words."}));
        for (const auto& [id, part] : other.doc.parts)
            EXPECT_TRUE(part.kind != doc::PartKind::footnote && part.kind != doc::PartKind::endnote) << id;
    }
}

// Text copied from the start of a note's story leaves the note's own mark behind: pasted into the
// body it is the text, with no new note; a copy of body text holding a reference still brings a
// note of its own.
TEST_F(Clipboard, TextCopiedFromANoteLeavesItsOwnMarkBehind) {
    namespace obj = doc::para::obj;
    auto references = [&] {
        std::size_t n = 0;
        for (const auto& b : s.doc.body)
            for (const auto& o : b->para()->objects) n += o.as<obj::NoteRef>() != nullptr;
        return n;
    };
    auto notes = [&] {
        std::size_t n = 0;
        for (const auto& [id, part] : s.doc.parts)
            n += part.kind == doc::PartKind::footnote || part.kind == doc::PartKind::endnote;
        return n;
    };
    struct Case {
        const char* command;
        bool from_note;
    };
    for (const Case c : {Case{"references.footnote", true}, Case{"references.endnote", true},
                         Case{"references.footnote", false}, Case{"references.endnote", false}}) {
        SCOPED_TRACE(std::string(c.command) + (c.from_note ? " from the note" : " from the body"));
        load("Alpha beta.");
        s.selection = Selection::caret(doc::Pos::body(0, 5));
        const json made = run(c.command, {{"text", "Foot words."}});
        const doc::StoryRef note = doc::StoryRef::Part(made["id"].get<uint32_t>());
        auto note_text = [&] { return s.doc.para(note, doc::Path::top(0))->text; };
        ASSERT_EQ(note_text(), "\uFFFC Foot words.");
        if (c.from_note)
            s.selection = Selection{doc::Pos{note, doc::Path::top(0), 0}, doc::Pos{note, doc::Path::top(0), 8}};
        else
            select(0, 0, 0, 11);  // "Alpha", the reference and " be"
        const json copied = run("edit.copy");
        const uint64_t end = text().size();
        s.selection = Selection::caret(doc::Pos::body(0, end));
        run("edit.paste");
        EXPECT_EQ(note_text(), "\uFFFC Foot words.") << "the note is as it was";
        if (c.from_note) {
            EXPECT_EQ(copied["text"], " Foot");
            EXPECT_EQ(text(), "Alpha\uFFFC beta. Foot");
            EXPECT_EQ(references(), 1u);
            EXPECT_EQ(notes(), 1u) << "no new note";
        } else {
            EXPECT_EQ(text(), "Alpha\uFFFC beta.Alpha\uFFFC be");
            EXPECT_EQ(references(), 2u);
            EXPECT_EQ(notes(), 2u) << "the pasted reference has a note of its own";
        }
    }
}

// A note's own mark can't be deleted from inside the note: cutting, deleting or typing over a
// selection that begins at the head of the note's text takes the text and leaves the mark, with
// changes tracked or not; the cut text pastes as text, with no second note.
TEST_F(Clipboard, DeletingFromTheHeadOfANoteKeepsItsOwnMark) {
    namespace obj = doc::para::obj;
    struct Case {
        const char* note;
        const char* command;
        json args;
        bool tracked;
        const char* left;  // the note's text after the command (tracked: its text not marked deleted)
        uint64_t from = 0, to = 8;
    };
    const Case cases[] = {
        {"references.footnote", "edit.cut", json::object(), false, "\uFFFC words."},
        {"references.endnote", "edit.cut", json::object(), false, "\uFFFC words."},
        {"references.footnote", "text.delete", json::object(), false, "\uFFFC words."},
        {"references.footnote", "text.insert", {{"text", "X"}}, false, "\uFFFCX words."},
        {"references.footnote", "edit.cut", json::object(), true, "\uFFFC words."},
        {"references.endnote", "text.delete", json::object(), true, "\uFFFC words."},
        // Backspace just after the mark, with nothing selected, leaves it too.
        {"references.footnote", "text.backspace", json::object(), false, "\uFFFC Foot words.", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.note) + " " + c.command + (c.tracked ? " tracked" : ""));
        load("Alpha beta.");
        s.selection = Selection::caret(doc::Pos::body(0, 5));
        const json made = run(c.note, {{"text", "Foot words."}});
        const uint32_t id = made["id"].get<uint32_t>();
        const doc::StoryRef note = doc::StoryRef::Part(id);
        const doc::para::Paragraph* head = s.doc.para(note, doc::Path::top(0));
        ASSERT_EQ(head->text, "\uFFFC Foot words.");
        s.doc.settings.trackChanges = c.tracked;
        s.selection = Selection{doc::Pos{note, doc::Path::top(0), c.from}, doc::Pos{note, doc::Path::top(0), c.to}};
        run(c.command, c.args);
        head = s.doc.para(note, doc::Path::top(0));
        ASSERT_NE(head, nullptr);
        const auto* mark = head->object_at(0) ? head->object_at(0)->as<obj::NoteRef>() : nullptr;
        ASSERT_NE(mark, nullptr) << "the note's own mark is gone: " << head->text;
        EXPECT_EQ(mark->id, id);
        std::string kept;
        std::size_t off = 0;
        for (const auto& r : head->runs) {
            if (!r.props->del) kept += head->text.substr(off, r.len);
            off += r.len;
        }
        EXPECT_EQ(kept, c.left);
        EXPECT_FALSE(head->runs.front().props->del) << "the mark is marked deleted";
        if (!c.tracked) {
            const std::size_t typed = c.args.contains("text") ? 1 : 0;
            EXPECT_EQ(s.selection, Selection::caret(doc::Pos{note, doc::Path::top(0), 3 + typed}))
                << "the caret stands after the mark";
        }
        if (std::string_view(c.command) == "edit.cut") {
            s.doc.settings.trackChanges = false;
            s.selection = Selection::caret(doc::Pos::body(0, text().size()));
            run("edit.paste");
            EXPECT_EQ(text(), "Alpha\uFFFC beta. Foot");
            std::size_t notes = 0;
            for (const auto& [pid, part] : s.doc.parts)
                notes += part.kind == doc::PartKind::footnote || part.kind == doc::PartKind::endnote;
            EXPECT_EQ(notes, 1u) << "no second note";
        }
    }
}

// Copies other than the clipboard's leave a note's own mark behind too: a Quick Part saved from
// the head of a note inserts the text and no second note.
TEST_F(Clipboard, AQuickPartFromANoteLeavesItsOwnMarkBehind) {
    load("Alpha beta.");
    s.selection = Selection::caret(doc::Pos::body(0, 5));
    const json made = run("references.footnote", {{"text", "Foot words."}});
    const doc::StoryRef note = doc::StoryRef::Part(made["id"].get<uint32_t>());
    s.selection = Selection{doc::Pos{note, doc::Path::top(0), 0}, doc::Pos{note, doc::Path::top(0), 8}};
    run("insert.quickParts", {{"save", "foot"}});
    s.selection = Selection::caret(doc::Pos::body(0, text().size()));
    run("insert.quickParts", {{"insert", "foot"}});
    EXPECT_EQ(text(), "Alpha\uFFFC beta. Foot");
    std::size_t notes = 0;
    for (const auto& [id, part] : s.doc.parts) notes += part.kind == doc::PartKind::footnote;
    EXPECT_EQ(notes, 1u) << "no second note";
}

TEST_F(Clipboard, ClipboardHtmlFragment) {
    using cmd::paste::html_fragment;
    std::string h = "Version:0.9\r\nStartHTML:0000000000\r\nStartFragment:0000000105\r\nEndFragment:0000000150\r\n";
    h += std::string(105 - h.size(), ' ');
    h += std::string(45, 'x') + "<tail>";
    EXPECT_EQ(html_fragment(h), std::string(45, 'x'));
    std::string beyond = "Version:0.9\r\nStartFragment:10\r\nEndFragment:9999\r\n<b>x</b>";
    EXPECT_EQ(html_fragment(beyond), "<b>x</b>");
    EXPECT_EQ(html_fragment("<i>raw</i>"), "<i>raw</i>");
    EXPECT_EQ(html_fragment("Version:1 no tags"), "");
}

// The header's two numbers: digits with leading zeros or one "+", white space around them, up to
// the line's end or the text's end. A number that does not read leaves the markup from its first
// tag.
TEST_F(Clipboard, ClipboardHtmlFragmentOffsets) {
    using cmd::paste::html_fragment;
    const std::string body = std::string(200, ' ') + "<a>FRAG</a>";
    // "#" in a form stands for the offset; both offsets have three digits.
    auto fill = [](std::string_view form, std::size_t n) {
        std::string out(form);
        if (const auto at = out.find('#'); at != std::string::npos) out.replace(at, 1, std::to_string(n));
        return out;
    };
    auto text_with = [&](std::string_view start, std::string_view end) {
        const std::size_t frag =
            ("Version:0.9\r\nStartFragment:" + fill(start, 100) + "\r\n").size() + body.find("FRAG");
        return "Version:0.9\r\nStartFragment:" + fill(start, frag) + "\r\n" + body +
               "EndFragment:" + fill(end, frag + 4);
    };
    const struct {
        const char* start;
        const char* end;
        bool read;
    } cases[] = {
        {"#", "#", true},
        {"000000#", "#", true},
        {"+#", " # ", true},  // the end's number at the very end of the text
        {"-#", "#", false},
        {"", "#", false},  // the key followed directly by the line break
        {"+", "#", false},
        {"#x", "#", false},
        {"99999999999999999999", "#", false},
    };
    for (const auto& c : cases) {
        const std::string text = text_with(c.start, c.end);
        const std::string_view got = html_fragment(text);
        if (c.read)
            EXPECT_EQ(got, "FRAG") << c.start << " / " << c.end;
        else
            EXPECT_EQ(got, std::string_view(text).substr(text.find('<'))) << c.start << " / " << c.end;
    }
}

TEST_F(Clipboard, Cut) {
    load("hello world");
    EXPECT_EQ(s.run("edit.cut", json::object()).error().message(), "not available: edit.cut: nothing is selected");
    select(0, 0, 0, 6);
    EXPECT_EQ(run("edit.cut").dump(), R"({"text":"hello "})");
    EXPECT_EQ(text(), "world");
    run("edit.paste");
    EXPECT_EQ(text(), "hello world");
    // While changes are tracked the cut text stays, marked deleted.
    load("hello world");
    s.doc.settings.trackChanges = true;
    select(0, 0, 0, 6);
    run("edit.cut");
    EXPECT_EQ(text(), "hello world");
    EXPECT_TRUE(s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->props_at(1).del);
}

TEST_F(Clipboard, TrackedPasteMarksTheInsertion) {
    load("abcd");
    s.doc.settings.trackChanges = true;
    s.selection = Selection::caret(doc::Pos::body(0, 2));
    run("edit.paste", {{"text", "x\ny"}});
    ASSERT_EQ(s.doc.body.size(), 2u);
    EXPECT_EQ(text(0), "abx");
    const auto& first = *s.doc.para(doc::StoryRef::Body(), doc::Path::top(0));
    const auto& second = *s.doc.para(doc::StoryRef::Body(), doc::Path::top(1));
    ASSERT_TRUE(first.props_at(3).ins);
    EXPECT_EQ(first.mark->ins, first.props_at(3).ins);
    EXPECT_TRUE(second.props_at(1).ins);
    EXPECT_FALSE(first.props_at(1).ins);
}

TEST_F(Clipboard, PasteText) {
    load("");
    run("edit.pasteText", {{"text", "one\r\ntwo\nthree"}});
    ASSERT_EQ(s.doc.body.size(), 3u);
    EXPECT_EQ(text(2), "three");
    EXPECT_EQ(s.run("edit.pasteText", {{"text", ""}}).error().message(), "the clipboard is empty");
    Session fresh{doc::Document::from_text("")};
    EXPECT_EQ(fresh.run("edit.pasteText", json::object()).error().message(), "the clipboard is empty");
}

// What the references of a document's body name, read through the document: each note
// reference's kind and note text, each comment anchor's comment text, each picture's bytes and
// each numbered paragraph's label format and template, in reading order.
std::vector<std::string> references_in(const doc::Document& d) {
    namespace obj = doc::para::obj;
    std::vector<std::string> out;
    auto part_text = [&](std::uint32_t id) { return d.story_text(doc::StoryRef::Part(id), false); };
    for (const auto& b : d.body)
        doc::edit::each_para(*b, [&](const doc::para::Paragraph& p) {
            if (p.props->numbering && p.props->numbering->num != 0) {
                auto level = d.numbering.level(p.props->numbering->num, p.props->numbering->level);
                out.push_back(level ? "list " + std::to_string(int(level->format)) + " " + level->text : "list none");
            }
            for (const auto& o : p.objects) {
                if (const auto* n = o.as<obj::NoteRef>()) {
                    auto it = d.parts.find(n->id);
                    const bool note = it != d.parts.end() && (it->second.kind == doc::PartKind::footnote ||
                                                              it->second.kind == doc::PartKind::endnote);
                    out.push_back(note ? "note " + std::to_string(int(it->second.kind)) + " " + part_text(n->id)
                                       : "note nowhere");
                } else if (const auto* c = o.as<obj::CommentStart>()) {
                    auto it = d.comments.find(c->id);
                    out.push_back(it == d.comments.end()
                                      ? "comment nowhere"
                                      : "comment " + it->second.author + " " + part_text(it->second.part));
                } else if (const auto* img = o.as<obj::Image>()) {
                    auto it = d.media.find(img->media);
                    out.push_back(it == d.media.end() ? "picture nowhere"
                                                      : "picture " + std::to_string(it->second->size()) + " bytes");
                }
            }
        });
    return out;
}

// The notes the body's references show, in reading order, as "id:text".
std::vector<std::string> shown_notes(const doc::Document& d) {
    std::vector<std::string> out;
    for (const auto& b : d.body)
        doc::edit::each_para(*b, [&](const doc::para::Paragraph& p) {
            for (const auto& o : p.objects)
                if (const auto* n = o.as<doc::para::obj::NoteRef>())
                    out.push_back(std::to_string(n->id) + ":" + d.story_text(doc::StoryRef::Part(n->id), false));
        });
    return out;
}

// A note reference copied and pasted in its own document gets a note of its own with the same
// text (two references to one note were numbered alike and showed it once); cut and pasted, it
// keeps its note.
TEST_F(Clipboard, APastedCopyOfANoteReferenceGetsANoteOfItsOwn) {
    auto source = io::open_path(std::filesystem::path(quirewell::testing::testdata_dir()) / "docx" / "ftEdNote.docx");
    ASSERT_TRUE(source);
    s.set_document(*source);
    const std::vector<std::string> before = shown_notes(s.doc);
    ASSERT_EQ(before.size(), 4u);
    const std::size_t parts = s.doc.parts.size();
    const uint64_t second_len = s.doc.para(doc::StoryRef::Body(), doc::Path::top(1))->text.size();
    select(1, 0, 1, second_len);
    run("edit.copy");
    s.selection = Selection::caret(s.doc.end_of(doc::StoryRef::Body()));
    run("edit.paste");
    std::vector<std::string> after = shown_notes(s.doc);
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 4), before);
    const std::string copied = before[2].substr(before[2].find(':'));
    EXPECT_EQ(after[4].substr(after[4].find(':')), copied) << "the same text";
    EXPECT_NE(after[4], before[2]) << "in a note of its own";
    // whose own mark shows its number.
    const uint32_t copy = static_cast<uint32_t>(std::stoul(after[4]));
    std::vector<uint32_t> marks;
    for (const auto& b : s.doc.parts.at(copy).blocks)
        doc::edit::each_para(*b, [&](const doc::para::Paragraph& p) {
            for (const auto& o : p.objects)
                if (const auto* n = o.as<doc::para::obj::NoteRef>()) marks.push_back(n->id);
        });
    EXPECT_EQ(marks, std::vector<uint32_t>{copy});
    EXPECT_EQ(s.doc.parts.size(), parts + 1);
    run("edit.undo");
    EXPECT_EQ(shown_notes(s.doc), before);
    EXPECT_EQ(s.doc.parts.size(), parts);
    // Cut and put back elsewhere, the reference keeps its note.
    select(1, 0, 1, second_len);
    run("edit.cut");
    s.selection = Selection::caret(s.doc.end_of(doc::StoryRef::Body()));
    run("edit.paste");
    after = shown_notes(s.doc);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after.back(), before[2]);
    EXPECT_EQ(s.doc.parts.size(), parts);
}

// The comments the body's anchors name, in reading order, as "id:author:text" (from their starts).
std::vector<std::string> anchored_comments(const doc::Document& d) {
    std::vector<std::string> out;
    for (const auto& b : d.body)
        doc::edit::each_para(*b, [&](const doc::para::Paragraph& p) {
            for (const auto& o : p.objects)
                if (const auto* c = o.as<doc::para::obj::CommentStart>()) {
                    auto it = d.comments.find(c->id);
                    out.push_back(
                        std::to_string(c->id) + ":" +
                        (it == d.comments.end()
                             ? std::string("nowhere")
                             : it->second.author + ":" + d.story_text(doc::StoryRef::Part(it->second.part), false)));
                }
        });
    return out;
}

// A commented passage copied and pasted in its own document gets comments of its own, with the
// same authors and texts and the replies answering the copies (one comment anchored twice was
// saved as two ranges of one comment); cut and pasted, it keeps its comments.
TEST_F(Clipboard, APastedCopyOfACommentedPassageGetsCommentsOfItsOwn) {
    const std::filesystem::path dir = std::filesystem::path(quirewell::testing::testdata_dir()) / "docx";
    auto source = io::open_path(dir / "Comment002.docx");
    ASSERT_TRUE(source);
    s.set_document(*source);
    const std::vector<std::string> before = anchored_comments(s.doc);
    ASSERT_GE(before.size(), 2u);
    const std::size_t comments = s.doc.comments.size();
    const doc::Pos end = s.doc.end_of(doc::StoryRef::Body());
    s.selection = Selection{s.doc.start_of(doc::StoryRef::Body()), end};
    run("edit.copy");
    s.selection = Selection::caret(end);
    run("text.newParagraph");
    run("edit.paste");
    const std::vector<std::string> after = anchored_comments(s.doc);
    ASSERT_EQ(after.size(), 2 * before.size());
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before.size())),
              before);
    std::set<uint32_t> ids;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::string& copy = after[before.size() + i];
        EXPECT_EQ(copy.substr(copy.find(':')), before[i].substr(before[i].find(':'))) << "the same author and text";
        ids.insert(static_cast<uint32_t>(std::stoul(copy)));
    }
    EXPECT_EQ(s.doc.comments.size(), comments + ids.size());
    std::set<uint32_t> old_ids;
    for (const auto& b : before) old_ids.insert(static_cast<uint32_t>(std::stoul(b)));
    for (uint32_t id : ids) {
        EXPECT_FALSE(old_ids.contains(id)) << id << " is a comment of its own";
        if (const auto& parent = s.doc.comments.at(id).parent; parent && old_ids.contains(*parent)) {
            EXPECT_TRUE(ids.contains(*parent)) << "a copied reply answers the copied comment";
        }
    }
    run("edit.undo");
    run("edit.undo");
    EXPECT_EQ(anchored_comments(s.doc), before);
    // Cut and put back, the passage keeps its comments.
    load("");
    s.set_document(*io::open_path(dir / "testComment.docx"));
    const std::vector<std::string> one = anchored_comments(s.doc);
    ASSERT_EQ(one.size(), 1u);
    s.selection = Selection{s.doc.start_of(doc::StoryRef::Body()), s.doc.end_of(doc::StoryRef::Body())};
    run("edit.cut");
    run("edit.paste");
    EXPECT_EQ(anchored_comments(s.doc), one);
    EXPECT_EQ(s.doc.comments.size(), 1u);
}

// Where each bookmark of the body starts and ends, as "name@block:offset".
std::vector<std::string> bookmarks_in(const doc::Document& d) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < d.body.size(); ++i) {
        const auto* p = d.body[i]->para();
        if (!p) continue;
        const auto at = p->object_offsets();
        for (std::size_t k = 0; k < p->objects.size() && k < at.size(); ++k) {
            if (const auto* s = p->objects[k].as<doc::para::obj::BookmarkStart>())
                out.push_back(s->name + "@" + std::to_string(i) + ":" + std::to_string(at[k]));
            else if (const auto* e = p->objects[k].as<doc::para::obj::BookmarkEnd>())
                out.push_back("/" + e->name + "@" + std::to_string(i) + ":" + std::to_string(at[k]));
        }
    }
    return out;
}

// A bookmarked passage pasted again in its own document leaves the bookmark where it was: the
// copy comes without it. Cut and put back, the bookmark goes with the text.
TEST_F(Clipboard, APastedCopyLeavesABookmarkWhereItWas) {
    load("alpha beta");
    select(0, 0, 0, 5);
    run("insert.bookmark", {{"name", "bm"}});
    const std::vector<std::string> before = bookmarks_in(s.doc);
    ASSERT_EQ(before, (std::vector<std::string>{"bm@0:0", "/bm@0:8"}));
    const uint64_t len = s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->text.size();
    select(0, 0, 0, len);
    run("edit.copy");
    s.selection = Selection::caret(doc::Pos::body(0, len));
    run("text.newParagraph");
    run("edit.paste");
    EXPECT_EQ(text(1), "alpha beta");
    EXPECT_EQ(bookmarks_in(s.doc), before);
    // Cut from the first paragraph and pasted into the second, it moves.
    select(0, 0, 0, len);
    run("edit.cut");
    s.selection = Selection::caret(doc::Pos::body(1, 0));
    run("edit.paste");
    EXPECT_EQ(text(1), "\uFFFCalpha\uFFFC betaalpha beta");
    EXPECT_EQ(bookmarks_in(s.doc), (std::vector<std::string>{"bm@1:0", "/bm@1:8"}));
}

// A copy pasted after another document was opened brings along what it refers to: its lists,
// notes, comments and pictures, as the copied document had them, even where the new document has
// parts, lists or pictures of its own under the same numbers.
TEST_F(Clipboard, ACopyPastedIntoAnotherDocumentBringsWhatItRefersTo) {
    const std::filesystem::path dir = std::filesystem::path(quirewell::testing::testdata_dir()) / "docx";
    for (const char* from : {"ComplexNumberedLists.docx", "ftEdNote.docx", "Comment002.docx", "VariousPictures.docx"})
        for (const char* into : {"", "test_various.docx"}) {
            SCOPED_TRACE(std::string(from) + " into " + (*into ? into : "a blank document"));
            auto source = io::open_path(dir / from);
            ASSERT_TRUE(source);
            const std::vector<std::string> wanted = references_in(*source);
            ASSERT_FALSE(wanted.empty());
            s.set_document(*source);
            s.selection = Selection{s.doc.start_of(doc::StoryRef::Body()), s.doc.end_of(doc::StoryRef::Body())};
            run("edit.copy");
            // Pasted back where it came from, the copy keeps referring to the same notes and comments.
            const std::size_t parts = s.doc.parts.size();
            run("edit.paste");
            EXPECT_EQ(s.doc.parts.size(), parts);
            if (*into) {
                auto dest = io::open_path(dir / into);
                ASSERT_TRUE(dest);
                s.set_document(*dest);
            } else {
                s.set_document(doc::Document::from_text(""));
            }
            const std::vector<std::string> before = references_in(s.doc);
            s.selection = Selection::caret(s.doc.end_of(doc::StoryRef::Body()));
            run("edit.paste");
            std::vector<std::string> got = references_in(s.doc);
            ASSERT_GE(got.size(), before.size());
            // The destination's own references come first and stay as they were.
            EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(before.size())),
                      before);
            got.erase(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(before.size()));
            EXPECT_EQ(got, wanted);
        }
}

// Pasted RTF that holds footnotes brings them along under ids of this document: its references
// name the pasted notes, never a note or text box of this document that has the same number.
TEST_F(Clipboard, PastedMarkupBringsItsNotes) {
    load("own text");
    s.selection = Selection::caret(doc::Pos::body(0, 3));
    run("references.footnote", {{"text", "Own note."}});
    const std::vector<std::string> before = references_in(s.doc);
    ASSERT_EQ(before.size(), 1u);
    s.selection = Selection::caret(s.doc.end_of(doc::StoryRef::Body()));
    run("edit.paste",
        {{"text", "AB"},
         {"rtf", R"({\rtf1\ansi A{\super\chftn}{\footnote\pard\plain{\super\chftn} Pasted note.}B\par})"}});
    const std::vector<std::string> got = references_in(s.doc);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], before[0]);
    EXPECT_NE(got[1].find("Pasted note."), std::string::npos) << got[1];
    EXPECT_EQ(got[1].rfind("note ", 0), 0u) << got[1];
}

}  // namespace

namespace {

using namespace quirewell;
using namespace quirewell::engine;

// The text-box part each note reference of the body shows inside its note, in reading order
// (0 where the note shows none), with the note's id.
std::vector<std::pair<uint32_t, uint32_t>> boxes_in_notes(const doc::Document& d) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& b : d.body)
        doc::edit::each_para(*b, [&](const doc::para::Paragraph& p) {
            for (const auto& o : p.objects) {
                const auto* n = o.as<doc::para::obj::NoteRef>();
                if (!n) continue;
                uint32_t box = 0;
                if (auto it = d.parts.find(n->id); it != d.parts.end())
                    for (const auto& nb : it->second.blocks)
                        doc::edit::each_para(*nb, [&](const doc::para::Paragraph& q) {
                            for (const auto& shape : q.objects)
                                for (uint32_t id : shape.text_boxes()) box = box ? box : id;
                        });
                out.emplace_back(n->id, box);
            }
        });
    return out;
}

// A note copied with its reference and pasted again owns copies of the text boxes it shows:
// typing into the box of one copy leaves the box of the other copy and of the original as they
// were (all three showed one box part), for footnotes and endnotes alike, and for a copy pasted
// after another document was opened.
TEST_F(Clipboard, APastedNoteOwnsTheTextBoxesItShows) {
    for (const char* command : {"references.footnote", "references.endnote"})
        for (const bool elsewhere : {false, true}) {
            SCOPED_TRACE(std::string(command) + (elsewhere ? " into another document" : ""));
            load("alpha");
            s.selection = Selection::caret(doc::Pos::body(0, 5));
            run(command, {{"text", "note"}});
            run("insert.textBox", {{"text", "boxed"}});
            const auto original = boxes_in_notes(s.doc);
            ASSERT_EQ(original.size(), 1u);
            ASSERT_NE(original[0].second, 0u) << "the note shows a box";
            const doc::StoryRef box0 = doc::StoryRef::Part(original[0].second);
            ASSERT_EQ(s.doc.story_text(box0, false), "boxed");
            const uint64_t len = text().size();
            select(0, 0, 0, len);
            run("edit.copy");
            if (elsewhere) {
                s.set_document(doc::Document::from_text("other"));
                s.selection = Selection::caret(doc::Pos::body(0, 5));
            } else {
                s.selection = Selection::caret(doc::Pos::body(0, len));
            }
            run("text.newParagraph");
            run("edit.paste");
            run("text.newParagraph");
            run("edit.paste");
            const auto notes = boxes_in_notes(s.doc);
            ASSERT_EQ(notes.size(), elsewhere ? 2u : 3u);
            std::set<uint32_t> note_ids, box_ids;
            for (const auto& [note, box] : notes) {
                note_ids.insert(note);
                ASSERT_NE(box, 0u) << "note " << note << " shows its box";
                box_ids.insert(box);
                EXPECT_EQ(s.doc.parts.at(box).kind, doc::PartKind::textBox);
                EXPECT_EQ(s.doc.story_text(doc::StoryRef::Part(box), false), "boxed");
            }
            EXPECT_EQ(note_ids.size(), notes.size()) << "each reference has a note of its own";
            EXPECT_EQ(box_ids.size(), notes.size()) << "each note has a box of its own";
            // Typing into the box of the first pasted note changes only that box.
            const doc::StoryRef edited = doc::StoryRef::Part(notes[elsewhere ? 0 : 1].second);
            s.selection = Selection::caret(s.doc.end_of(edited));
            run("text.insert", {{"text", "!"}});
            EXPECT_NE(s.doc.story_text(edited, false), "boxed");
            for (const auto& [note, box] : notes) {
                if (doc::StoryRef::Part(box) != edited) {
                    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Part(box), false), "boxed") << "box of note " << note;
                }
            }
        }
}

// The first text box each comment's text shows, by comment id (0 for none).
std::map<uint32_t, uint32_t> boxes_in_comments(const doc::Document& d) {
    std::map<uint32_t, uint32_t> out;
    for (const auto& [id, c] : d.comments) {
        uint32_t box = 0;
        if (auto it = d.parts.find(c.part); it != d.parts.end())
            for (const auto& b : it->second.blocks)
                doc::edit::each_para(*b, [&](const doc::para::Paragraph& q) {
                    for (const auto& shape : q.objects)
                        for (uint32_t shown : shape.text_boxes()) box = box ? box : shown;
                });
        out.emplace(id, box);
    }
    return out;
}

// Likewise a commented passage pasted again: each copy of the comment shows a box of its own.
TEST_F(Clipboard, APastedCommentOwnsTheTextBoxesItShows) {
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "into another document" : "in its own document");
        load("alpha");
        select(0, 0, 0, 5);
        const json made = run("review.newComment", {{"text", "remark"}});
        s.selection = Selection::caret(s.doc.end_of(doc::StoryRef::Part(made["story"].get<uint32_t>())));
        run("insert.textBox", {{"text", "boxed"}});
        ASSERT_NE(boxes_in_comments(s.doc).at(made["id"].get<uint32_t>()), 0u);
        const uint64_t len = text().size();
        select(0, 0, 0, len);
        run("edit.copy");
        if (elsewhere) s.set_document(doc::Document::from_text("other"));
        s.selection = Selection::caret(s.doc.end_of(doc::StoryRef::Body()));
        for (int paste = 0; paste < 2; ++paste) {
            run("text.newParagraph");
            run("edit.paste");
        }
        const auto comments = boxes_in_comments(s.doc);
        ASSERT_EQ(comments.size(), elsewhere ? 2u : 3u);
        std::set<uint32_t> boxes;
        for (const auto& [id, box] : comments) {
            ASSERT_NE(box, 0u) << "comment " << id << " shows its box";
            EXPECT_EQ(s.doc.parts.at(box).kind, doc::PartKind::textBox);
            EXPECT_EQ(s.doc.story_text(doc::StoryRef::Part(box), false), "boxed");
            boxes.insert(box);
        }
        EXPECT_EQ(boxes.size(), comments.size()) << "each comment has a box of its own";
    }
}

// The note references in a text box shown by a shape.
std::vector<uint32_t> notes_in_box(const doc::Document& d, uint32_t box) {
    std::vector<uint32_t> out;
    for (const auto& b : d.parts.at(box).blocks)
        doc::edit::each_para(*b, [&](const doc::para::Paragraph& p) {
            for (const auto& o : p.objects)
                if (const auto* n = o.as<doc::para::obj::NoteRef>()) out.push_back(n->id);
        });
    return out;
}

// A shape whose text box holds a note reference, copied and pasted again: the pasted box refers
// to a note of its own with the same text (both boxes showed one note, numbered alike); cut and
// put back, the box keeps its note.
TEST_F(Clipboard, ANoteReferenceInAPastedTextBoxGetsANoteOfItsOwn) {
    namespace obj = doc::para::obj;
    doc::Document d = doc::Document::from_text("alpha");
    const uint32_t note = d.add_part(doc::PartKind::footnote, {});
    {
        auto text = doc::para::Paragraph::with_text(" said", {});
        ASSERT_TRUE(text.insert_object(0, obj::NoteRef{doc::para::NoteKind::footnote, note, ""}, {}));
        d.parts.at(note).blocks = {doc::para_block(std::move(text))};
    }
    const uint32_t box = d.add_part(doc::PartKind::textBox, {});
    {
        auto text = doc::para::Paragraph::with_text("in", {});
        ASSERT_TRUE(text.insert_object(2, obj::NoteRef{doc::para::NoteKind::footnote, note, ""}, {}));
        d.parts.at(box).blocks = {doc::para_block(std::move(text))};
    }
    obj::Shape shape;
    shape.story = box;
    shape.w = 100;
    shape.h = 50;
    ASSERT_TRUE(d.insert_object(doc::Pos::body(0, 5), doc::para::InlineObject(shape), {}));
    s.set_document(d);
    auto box_of = [&](uint32_t block) {
        const auto& p = *s.doc.para(doc::StoryRef::Body(), doc::Path::top(block));
        return p.objects.empty() ? 0u : p.objects[0].as<obj::Shape>()->story.value_or(0);
    };
    select(0, 0, 0, 8);
    run("edit.copy");
    s.selection = Selection::caret(doc::Pos::body(0, 8));
    run("text.newParagraph");
    run("edit.paste");
    const uint32_t pasted = box_of(1);
    ASSERT_NE(pasted, 0u);
    ASSERT_NE(pasted, box);
    EXPECT_EQ(notes_in_box(s.doc, box), std::vector<uint32_t>{note});
    const std::vector<uint32_t> its = notes_in_box(s.doc, pasted);
    ASSERT_EQ(its.size(), 1u);
    EXPECT_NE(its[0], note) << "a note of its own";
    ASSERT_TRUE(s.doc.parts.contains(its[0]));
    EXPECT_EQ(s.doc.parts.at(its[0]).kind, doc::PartKind::footnote);
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Part(its[0]), false), s.doc.story_text(doc::StoryRef::Part(note), false));
    // Cut and put back, the box's reference keeps the note.
    run("edit.undo");
    run("edit.undo");
    const std::size_t parts = s.doc.parts.size();
    select(0, 0, 0, 8);
    run("edit.cut");
    run("edit.paste");
    ASSERT_NE(box_of(0), 0u);
    EXPECT_EQ(notes_in_box(s.doc, box_of(0)), std::vector<uint32_t>{note});
    EXPECT_EQ(s.doc.parts.size(), parts);
}

}  // namespace
