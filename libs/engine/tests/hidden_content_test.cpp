// The document inspector: what it finds before anything goes, and hidden text removed with or
// without its paragraph mark, with the notes whose only reference it held.
#include "engine/cmd/tools/hidden_content.hpp"
#include "doc/model/block.hpp"
#include "engine/tests/command_fixture.hpp"

namespace quirewell::engine {
namespace {

using nlohmann::json;

// Runs the file.inspect command on small documents and checks both its JSON answer and the
// document left behind. Each test loads text, changes it directly through the document model, runs
// the command and then reads the same session document again. Called bare, the command just
// reports; the names listed under "remove" decide what is taken out. Hiding a paragraph's mark as
// well as its text is what lets the whole paragraph go.
class DocumentInspector : public testing::CommandTest {
protected:
    void hide(uint32_t block, bool mark = true) {
        auto& p = edit_para(block);
        p.format(0, p.text.size(), [](doc::props::CharProps& c) { c.hidden = true; });
        if (mark) p.mark.mut().hidden = true;
    }
};

TEST_F(DocumentInspector, ReportsWithoutArgumentsAndChangesNothing) {
    load("seen\nsecret\nlast");
    hide(1);
    // Bytes 1 to 3 of "last" are "as": a hidden stretch inside a paragraph whose mark stays
    // visible. It is reported separately from the whole paragraph "secret", which gives the
    // hiddenCount of 2.
    edit_para(2).format(1, 3, [](doc::props::CharProps& c) { c.hidden = true; });
    s.doc.core.creator = "Ann";
    s.doc.add_part(doc::PartKind::header, doc::Blocks{doc::para_block(doc::para::Paragraph::with_text("H", {}))});
    // A full copy taken before the run, so the last comparison catches a change anywhere in the
    // document, not just in the text.
    const doc::Document before = s.doc;
    json r = run("file.inspect");
    EXPECT_EQ(r["removed"], json::array());
    EXPECT_EQ(r["residual"], json::array());
    EXPECT_EQ(r["removedNotes"], json::array());
    const json& f = r["found"];
    EXPECT_EQ(f["properties"], true);
    EXPECT_EQ(f["headers"], 1);
    EXPECT_EQ(f["hiddenCount"], 2);
    EXPECT_EQ(f["hidden"], (json{{{"story", "body"}, {"text", "secret"}}, {{"story", "body"}, {"text", "as"}}}));
    EXPECT_EQ(f["truncated"], false);
    EXPECT_EQ(s.doc, before);
}

TEST_F(DocumentInspector, HiddenParagraphsGoWithTheirMarksExceptTheLast) {
    load("seen\nsecret\nmore\nalso hidden");
    hide(1);
    hide(3);
    s.doc.core.creator = "Ann";
    s.doc.core.title = "Kept";
    s.doc.core.revision = 7;
    // The list mixes an unknown name, a number and a repeated name. The strings come back in
    // "removed" in the order given, repeats and the unknown name included, while the 5 is dropped
    // without failing the command.
    json r = run("file.inspect", {{"remove", {"nothing", 5, "hidden", "properties", "hidden"}}});
    EXPECT_EQ(r["removed"], (json{"nothing", "hidden", "properties", "hidden"}));
    EXPECT_EQ(s.doc.body.size(), 3u);
    EXPECT_EQ(para(0).text, "seen");
    EXPECT_EQ(para(1).text, "more");
    EXPECT_EQ(para(2).text, "");  // the last paragraph keeps its mark
    EXPECT_EQ(r["residual"], json::array());
    // Clearing the properties is selective: the title survives, while the creator becomes empty
    // and the revision goes back to 0.
    EXPECT_EQ(s.doc.core.title, "Kept");
    EXPECT_EQ(s.doc.core.creator, "");
    EXPECT_EQ(s.doc.core.revision, 0u);
}

TEST_F(DocumentInspector, AHiddenNoteReferenceTakesItsNoteAlong) {
    load("text");
    const uint32_t note = s.doc.add_part(
        doc::PartKind::footnote, doc::Blocks{doc::para_block(doc::para::Paragraph::with_text("  the note  ", {}))});
    doc::para::obj::NoteRef ref;
    ref.id = note;
    ASSERT_TRUE(edit_para(0).insert_object(4, doc::para::InlineObject(ref), {}));
    // The reference's placeholder character takes three bytes in UTF-8, so the object inserted at
    // offset 4 covers 4 to 7.
    edit_para(0).format(4, 7, [](doc::props::CharProps& c) { c.hidden = true; });
    json r = run("file.inspect", {{"remove", {"hidden"}}});
    EXPECT_EQ(r["removedNotes"], (json{{{"kind", "footnote"}, {"part", note}, {"text", "the note"}}}));
    EXPECT_FALSE(s.doc.parts.contains(note));
    EXPECT_EQ(para().text, "text");
}

// Removing headers and footers takes them out of every section, a footer the later sections
// inherit from the first included.
TEST_F(DocumentInspector, HeadersAndFootersGoFromEverySection) {
    load("first\nsecond");
    const auto part = [&](doc::PartKind kind, const char* text) {
        return s.doc.add_part(kind, doc::Blocks{doc::para_block(doc::para::Paragraph::with_text(text, {}))});
    };
    doc::section::SectionProps first;
    first.headers.default_ = part(doc::PartKind::header, "H");
    first.footers.default_ = part(doc::PartKind::footer, "F");
    // A section held by paragraph 0 ends there, so the document has two sections. The second sets
    // no header or footer of its own.
    edit_para(0).section = first;
    json r = run("file.inspect", {{"remove", {"headers"}}});
    EXPECT_EQ(r["removed"], (json{"headers"}));
    const auto sections = s.doc.sections();
    ASSERT_EQ(sections.size(), 2u);
    for (const auto& [block, sec] : sections) {
        EXPECT_EQ(sec->headers, doc::section::HeaderSet{}) << block;
        EXPECT_EQ(sec->footers, doc::section::HeaderSet{}) << block;
    }
}

}  // namespace
}  // namespace quirewell::engine
