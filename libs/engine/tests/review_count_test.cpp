// The word count dialog's figures: the whole document or the selection, the notes and text
// boxes by the remembered choice, and the characters, paragraphs and lines of the counted text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/document.hpp"
#include "engine/layout_service.hpp"
#include "engine/settings/prefs.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

// Laid out by the real page layout, for the pages and lines.
class Count : public engine::testing::CommandTest {
protected:
    void SetUp() override { s.services.layout = page_layout_service(); }
};

TEST_F(Count, FiguresOfSmallDocuments) {
    struct Case {
        const char* text;
        int words, characters, with_spaces, paragraphs, lines;
    };
    const Case cases[] = {
        {"", 0, 0, 0, 0, 1},
        {"a b\n\nc", 3, 3, 4, 2, 3},
        // A tab and a no-break space are spaces.
        {"x\ty z\xC2\xA0w", 4, 4, 7, 1, 1},
        {"well-known -- ... \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2, 18, 21, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        load(c.text);
        auto r = run("review.zuvaCount");
        EXPECT_EQ(r["pages"], 1);
        EXPECT_EQ(r["words"], c.words);
        EXPECT_EQ(r["characters"], c.characters);
        EXPECT_EQ(r["charactersWithSpaces"], c.with_spaces);
        EXPECT_EQ(r["paragraphs"], c.paragraphs);
        EXPECT_EQ(r["lines"], c.lines);
        EXPECT_EQ(r["includeTextBoxes"], true);
        EXPECT_TRUE(s.undo_stack.empty());
    }
}

TEST_F(Count, TheSelectionCountsItsTextAndTheLinesStayTheDocuments) {
    load("one two three\nfour");
    select(0, 4, 0, 7);
    auto r = run("review.zuvaCount");
    EXPECT_EQ(r["words"], 1);
    EXPECT_EQ(r["characters"], 3);
    EXPECT_EQ(r["paragraphs"], 1);
    EXPECT_EQ(r["lines"], 2);
    EXPECT_EQ(r["pages"], 1);
}

// Numbered paragraphs' labels are words of the document, not of the text selected; a selected
// picture is no selected text, so the whole document is counted.
TEST_F(Count, ListLabelsCountForTheDocumentAndASelectedPictureCountsNothingApart) {
    load("alpha beta\ngamma");
    select(0, 0, 1, 5);
    run("para.numbering");
    const auto whole_doc = [&] {
        caret(0, 0);
        return run("review.zuvaCount");
    };
    EXPECT_EQ(whole_doc()["words"], 5) << "three words and the labels 1. and 2.";
    select(0, 0, 1, 5);
    auto r = run("review.zuvaCount");
    EXPECT_EQ(r["words"], 3);
    EXPECT_EQ(r["characters"], 14);

    ASSERT_TRUE(s.doc.insert_object(doc::Pos::body(1, 5), doc::para::InlineObject(doc::para::obj::Image{}), {}));
    select(1, 5, 1, 8);
    r = run("review.zuvaCount");
    EXPECT_EQ(r["words"], whole_doc()["words"]);
    select(1, 5, 1, 8);
    EXPECT_EQ(run("review.zuvaCount")["paragraphs"], 2);
}

// The notes count by the remembered choice, the same as the document's count everywhere else.
TEST_F(Count, FootnotesCountWhileTheChoiceIsOn) {
    load("body words");
    doc::para::obj::NoteRef note;
    note.id = 1;
    ASSERT_TRUE(s.doc.insert_object(doc::Pos::body(0, 4), doc::para::InlineObject(note), {}));
    s.doc.parts[1] = doc::Part{doc::PartKind::footnote, doc::Document::from_text("a note here").body, {}};
    auto r = run("review.zuvaCount");
    EXPECT_EQ(r["words"], 5);
    EXPECT_EQ(r["words"], s.doc.zuva_count_including_notes());
    EXPECT_EQ(r["paragraphs"], 2);
    r = run("review.zuvaCount", {{"includeTextBoxes", false}});
    EXPECT_EQ(r["words"], 2);
    EXPECT_EQ(r["includeTextBoxes"], false);
    EXPECT_FALSE(s.prefs.countNotes);
    EXPECT_EQ(run("review.zuvaCount")["words"], 2);                                 // remembered
    EXPECT_EQ(run("review.zuvaCount", {{"includeTextBoxes", "yes"}})["words"], 2);  // not a boolean
    EXPECT_EQ(run("review.zuvaCount", {{"includeTextBoxes", true}})["words"], 5);
}

}  // namespace
