// Footnotes and endnotes through Session::run: inserting a note, its custom mark, the note
// options of the document and of sections, converting notes, stepping to the next reference
// and listing the notes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"

namespace quirewell::engine::testing {
namespace {

using nlohmann::json;
namespace obj = doc::para::obj;

class Notes : public CommandTest {
protected:
    const doc::para::Paragraph& note_para(std::uint32_t id) const {
        return *s.doc.para(doc::StoryRef::Part(id), doc::Path::top(0));
    }
    const obj::NoteRef* ref_at(const doc::para::Paragraph& p, std::size_t off) const {
        const auto* o = p.object_at(off);
        return o ? o->as<obj::NoteRef>() : nullptr;
    }
};

TEST_F(Notes, AFootnoteIsAMarkInTheTextAndAStoryThatBeginsWithIt) {
    load("Hello world");
    caret(0, 5);
    const json r = run("references.footnote");
    const auto id = r["id"].get<std::uint32_t>();
    ASSERT_EQ(s.doc.parts.at(id).kind, doc::PartKind::footnote);
    const doc::para::Paragraph& n = note_para(id);
    EXPECT_EQ(*n.props->style, "FootnoteText");
    EXPECT_EQ(n.text, "\uFFFC ");
    const obj::NoteRef* in_note = ref_at(n, 0);
    ASSERT_TRUE(in_note);
    EXPECT_EQ(in_note->id, id);
    EXPECT_EQ(in_note->custom, "");
    EXPECT_EQ(n.props_at(0).style, "FootnoteReference");
    const obj::NoteRef* in_text = ref_at(para(0), 5);
    ASSERT_TRUE(in_text);
    EXPECT_EQ(*in_text, *in_note);
    EXPECT_EQ(para(0).props_at(8).style, "FootnoteReference");
    EXPECT_EQ(s.selection.focus, (doc::Pos{doc::StoryRef::Part(id), doc::Path::top(0), n.text.size()}));

    // An endnote with text and a mark cleaned of spaces and control characters, cut to ten.
    load("Hello world");
    select(0, 0, 0, 6);
    const auto end_id =
        run("references.endnote", {{"text", "See"}, {"mark", "  \aABCDEFGHIJKLMNO  "}})["id"].get<std::uint32_t>();
    EXPECT_EQ(s.doc.parts.at(end_id).kind, doc::PartKind::endnote);
    EXPECT_EQ(note_para(end_id).text, "\uFFFC See");
    EXPECT_EQ(*note_para(end_id).props->style, "EndnoteText");
    EXPECT_EQ(ref_at(note_para(end_id), 0)->custom, "ABCDEFGHIJ");
    EXPECT_EQ(para(0).text, "\uFFFCworld") << "the selection goes first";
    EXPECT_EQ(para(0).props_at(0).style, "EndnoteReference");

    load("Text");
    const auto blank = run("references.footnote", {{"mark", " \t "}})["id"].get<std::uint32_t>();
    EXPECT_EQ(ref_at(note_para(blank), 0)->custom, "") << "only white space: numbered";
}

// A note's text shows only under a mark in the main text: in a header, a footer, a text box, a
// comment or another note both kinds are refused and nothing changes; in a table cell of the
// main text a note goes in.
TEST_F(Notes, ANoteGoesOnlyInTheMainText) {
    for (const doc::PartKind kind : {doc::PartKind::header, doc::PartKind::footer, doc::PartKind::textBox,
                                     doc::PartKind::comment, doc::PartKind::footnote, doc::PartKind::endnote}) {
        load("Body text");
        const auto id = s.doc.try_add_part(kind, {});
        ASSERT_TRUE(id);
        s.selection = Selection::caret(doc::Pos{doc::StoryRef::Part(*id), doc::Path::top(0), 0});
        const doc::Document before = s.doc;
        EXPECT_EQ(fails("references.footnote"), "a footnote goes in the main text") << doc::keyword(kind);
        EXPECT_EQ(fails("references.endnote"), "an endnote goes in the main text") << doc::keyword(kind);
        EXPECT_EQ(s.doc, before) << doc::keyword(kind);
        // A selection that reaches out of the part is refused too.
        s.selection = Selection{doc::Pos::body(0, 2), doc::Pos{doc::StoryRef::Part(*id), doc::Path::top(0), 0}};
        EXPECT_EQ(fails("references.footnote"), "a footnote goes in the main text") << doc::keyword(kind);
    }
    load("Before");
    run("insert.table", {{"rows", 1}, {"cols", 2}});
    ASSERT_EQ(s.selection.focus.path.size(), 4u) << "the caret is in the table";
    const auto id = run("references.footnote")["id"].get<std::uint32_t>();
    EXPECT_EQ(s.doc.parts.at(id).kind, doc::PartKind::footnote);
}

// Text typed right after a note mark takes the formatting of the run before the caret, the
// mark's own reference style; the paragraph Enter starts there goes on with the formatting of the
// text before the mark.
TEST_F(Notes, TextAndAParagraphStartedAfterAMarkTakeTheMarksFormatting) {
    // A bold paragraph that ends with a footnote mark.
    const auto bold_with_mark = [&] {
        load("Bold words");
        select(0, 0, 0, 10);
        run("format.bold");
        caret(0, 10);
        run("references.footnote");
        caret(0, 13);
    };
    bold_with_mark();
    run("text.insert", {{"text", " more"}});
    EXPECT_EQ(para(0).text, "Bold words\uFFFC more");
    EXPECT_EQ(para(0).props_at(18).style, "FootnoteReference") << "typed on after the mark";
    EXPECT_EQ(para(0).props_at(13).style, "FootnoteReference") << "the mark keeps its own";
    EXPECT_EQ(para(0).props_at(5).style, std::nullopt);

    // Enter after the mark: the new paragraph goes on with the run before the caret, the mark's,
    // as it would after any other run.
    bold_with_mark();
    run("text.newParagraph");
    EXPECT_EQ(para(1).mark->style, "FootnoteReference") << "the new paragraph's mark is the mark run's";
    run("text.insert", {{"text", "Next"}});
    EXPECT_EQ(para(1).text, "Next");
    EXPECT_EQ(para(1).props_at(4).style, "FootnoteReference");

    // After two marks in a row, and after a mark that opens the paragraph, the mark before the
    // caret gives the formatting.
    load("Plain");
    caret(0, 5);
    run("references.endnote");
    caret(0, 8);
    run("references.footnote");
    caret(0, 11);
    run("text.insert", {{"text", "x"}});
    EXPECT_EQ(para(0).props_at(12).style, "FootnoteReference");
    load("");
    run("references.footnote");
    caret(0, 3);
    run("text.insert", {{"text", "y"}});
    EXPECT_EQ(para(0).props_at(4).style, "FootnoteReference");
}

TEST_F(Notes, ConvertingStepsAndListing) {
    load("One two three");
    caret(0, 3);
    const auto a = run("references.footnote", {{"text", "first"}})["id"].get<std::uint32_t>();
    caret(0, 11);
    const auto b = run("references.endnote", {{"text", "second"}})["id"].get<std::uint32_t>();

    EXPECT_EQ(run("references.notes"),
              json::parse(R"([{"id":)" + std::to_string(a) + R"(,"kind":"footnote","text":" first"},{"id":)" +
                          std::to_string(b) + R"(,"kind":"endnote","text":" second"}])"));

    // Next reference after the caret, wrapping from the last to the first.
    caret(0, 0);
    run("references.nextFootnote");
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 3));
    run("references.nextFootnote");
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 11));
    run("references.nextFootnote");
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 3));
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Part(a), doc::Path::top(0), 0});
    run("references.nextFootnote");
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 3)) << "from a note: the first reference";

    EXPECT_EQ(fails("references.convertNotes"), "bad parameters: `to` (string) is required");
    EXPECT_EQ(fails("references.convertNotes", {{"to", "Swap"}}),
              "bad parameters: unknown `to` \"Swap\"; use endnote, footnote or swap");
    EXPECT_EQ(run("references.convertNotes", {{"to", "swap"}}), json({{"converted", 2}}));
    EXPECT_EQ(s.doc.parts.at(a).kind, doc::PartKind::endnote);
    EXPECT_EQ(s.doc.parts.at(b).kind, doc::PartKind::footnote);
    run("references.convertNotes", {{"to", "swap"}});
    EXPECT_EQ(s.doc.parts.at(a).kind, doc::PartKind::footnote);
    EXPECT_EQ(run("references.convertNotes", {{"to", "endnotes"}}), json({{"converted", 1}}));

    load("No notes");
    EXPECT_EQ(run("references.notes"), json::array());
    run("references.nextFootnote");
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 0));
}

// A note whose mark goes (deleted, or its tracked insertion rejected) is no longer listed; its
// story stays for undo, which brings the note back into the list.
TEST_F(Notes, NotesWhoseMarkIsGoneAreNotListed) {
    struct Case {
        const char* name;
        bool tracked;
        const char* then;  // the command that takes the second note's mark out
    } cases[] = {
        {"deleted", false, "text.delete"},
        {"inserted while tracking, rejected", true, "review.rejectAll"},
        {"inserted while tracking, the one change rejected", true, "review.reject"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load("One two three");
        caret(0, 3);
        const auto kept = run("references.footnote", {{"text", "kept"}})["id"].get<std::uint32_t>();
        run("review.trackChanges", {{"value", c.tracked}});
        const std::size_t at = para(0).text.size();
        caret(0, at);
        run("references.endnote", {{"text", "gone"}});
        ASSERT_EQ(run("references.notes").size(), 2u);
        run("review.trackChanges", {{"value", false}});
        select(0, at, 0, at + engine::testing::kObjectChar.size());
        run(c.then);
        const json listed = run("references.notes");
        ASSERT_EQ(listed.size(), 1u) << listed.dump();
        EXPECT_EQ(listed[0]["id"], kept);
        s.undo();
        EXPECT_EQ(run("references.notes").size(), 2u) << "undo brings the note back";
    }
}

TEST_F(Notes, OptionsRefuseBadValuesAndChangeNothing) {
    load("Text");
    const doc::Document before = s.doc;
    const std::pair<json, const char*> cases[] = {
        {{{"kind", "endnote"}, {"numRestart", "eachPage"}}, "bad parameters: endnotes can't start again on each page"},
        {{{"pos", "docEnd"}}, "bad parameters: `pos` \"docEnd\" doesn't apply here; use pageBottom or beneathText"},
        {{{"kind", "endnote"}, {"pos", "pageBottom"}},
         "bad parameters: `pos` \"pageBottom\" doesn't apply here; use sectEnd or docEnd"},
        {{{"kind", "side"}}, "bad parameters: unknown `kind` \"side\"; use footnote or endnote"},
        {{{"numRestart", "daily"}},
         "bad parameters: unknown `numRestart` \"daily\"; use continuous, eachSect or eachPage"},
        {{{"numFmt", "Roman"}}, "bad parameters: unknown number format \"Roman\""},
        {{{"endnoteFormat", "x"}, {"numStart", 3}}, "bad parameters: unknown number format \"x\""},
        {{{"scope", "page"}, {"numStart", 3}}, "bad parameters: unknown `scope` \"page\"; use document or section"},
    };
    for (const auto& [args, message] : cases) {
        EXPECT_EQ(fails("references.noteOptions", args), message) << args.dump();
        EXPECT_EQ(s.doc, before) << args.dump();
    }
}

TEST_F(Notes, OptionsForTheDocumentAndForSections) {
    // Two sections: the first ends with paragraph 0.
    load("First\nSecond");
    edit_para(0).section = doc::section::SectionProps{};
    edit_para(0).section->footnotePr.numFmt = doc::NumFormat::upperLetter;

    const json shown = run("references.noteOptions");
    EXPECT_EQ(shown["footnote"],
              json({{"pos", "pageBottom"}, {"numFmt", "upperLetter"}, {"numStart", 1}, {"numRestart", "continuous"}}));
    EXPECT_EQ(shown["endnote"]["pos"], "docEnd");
    EXPECT_EQ(shown["footnoteFormat"], "decimal");
    EXPECT_EQ(shown["endnoteFormat"], "lowerRoman");

    // numStart: rounded half away from zero and clamped; a string is ignored.
    const std::pair<json, std::uint32_t> starts[] = {{0, 1}, {40000, 32767}, {2.5, 3}, {"7", 3}};
    for (const auto& [value, expected] : starts) {
        run("references.noteOptions", {{"numStart", value}});
        EXPECT_EQ(s.doc.settings.footnotePr.numStart, expected) << value.dump();
    }

    // Document scope: the document format, and the sections' own formats go.
    const json r = run("references.noteOptions", {{"kind", "footnote"}, {"numFmt", "lowerRoman"}});
    EXPECT_EQ(s.doc.settings.footnoteFormat, doc::NumFormat::lowerRoman);
    EXPECT_FALSE(para(0).section->footnotePr.numFmt);
    EXPECT_EQ(r["footnote"]["numFmt"], "lowerRoman");
    EXPECT_EQ(r["footnoteFormat"], "lowerRoman");

    // Section scope: only the sections the selection touches.
    caret(1, 0);
    run("references.noteOptions",
        {{"kind", "endnote"}, {"pos", "sectEnd"}, {"numRestart", "eachSect"}, {"scope", "section"}});
    EXPECT_FALSE(para(0).section->endnotePr.pos);
    EXPECT_EQ(s.doc.lastSection.endnotePr.pos, doc::section::NotePos::sectEnd);
    EXPECT_EQ(s.doc.lastSection.endnotePr.numRestart, doc::section::NoteRestart::eachSect);
    EXPECT_FALSE(s.doc.settings.endnotePr.pos);

    // The two document formats win over a document-scope numFmt.
    run("references.noteOptions", {{"numFmt", "upperRoman"}, {"footnoteFormat", "chicago"}});
    EXPECT_EQ(s.doc.settings.footnoteFormat, doc::NumFormat::chicago);
}

}  // namespace
}  // namespace quirewell::engine::testing
