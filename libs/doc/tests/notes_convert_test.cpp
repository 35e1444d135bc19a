#include <gtest/gtest.h>

#include "edit_fixtures.hpp"

// The file's helpers and tests keep to a namespace of their own, so that it can share a
// unit with the other test files.
namespace notes_convert_test {

using namespace quirewell::doc;
using namespace quirewell::doc::testing;
using para::NoteKind;

namespace {

props::CharProps styled(const char* style) {
    props::CharProps c;
    c.style = style;
    return c;
}

// "see" then a reference to the note in a run of the given style.
SharedBlock referring(std::uint32_t id, NoteKind kind, const char* run_style) {
    para::Paragraph p = para::Paragraph::with_text("see", {});
    (void)p.insert_object(3, note_ref(id, kind), styled(run_style));
    return para_block(std::move(p));
}

SharedBlock note_text(const char* text, const char* style) {
    para::Paragraph p = para::Paragraph::with_text(text, {});
    p.props.mut().style = style;
    p.mark.mut().style = style == std::string("FootnoteText") ? "FootnoteReference" : "EndnoteReference";
    return para_block(std::move(p));
}

// Footnotes 1 and 2, endnote 3, each referred to from the body; a header that refers to
// footnote 2 and holds another paragraph.
Document notes_document() {
    Document d =
        doc_of({referring(1, NoteKind::footnote, "FootnoteReference"), referring(2, NoteKind::footnote, "Emphasis"),
                referring(3, NoteKind::endnote, "EndnoteReference"), pb("plain")});
    d.parts[1] = Part{PartKind::footnote, {note_text("one", "FootnoteText")}, {}};
    d.parts[2] = Part{
        PartKind::footnote, {note_text("two", "FootnoteText"), table_of({{note_text("cell", "FootnoteText")}})}, {}};
    d.parts[3] = Part{PartKind::endnote, {note_text("three", "EndnoteText")}, {}};
    d.parts[4] = Part{PartKind::header, {referring(2, NoteKind::footnote, "FootnoteReference"), pb("header")}, {}};
    return d;
}

const para::obj::NoteRef& ref_in(const Block& b) {
    for (const auto& o : b.para()->objects)
        if (const auto* n = o.as<para::obj::NoteRef>()) return *n;
    throw std::logic_error("no note reference");
}

}  // namespace

TEST(ConvertNotes, FootnotesToEndnotes) {
    Document d = notes_document();
    const Document before = d;
    EXPECT_EQ(d.convert_notes(true, false), 2u);
    EXPECT_EQ(d.parts.at(1).kind, PartKind::endnote);
    EXPECT_EQ(d.parts.at(2).kind, PartKind::endnote);
    EXPECT_EQ(d.parts.at(3).kind, PartKind::endnote);
    EXPECT_EQ(d.parts.at(4).kind, PartKind::header);
    // The notes' own paragraphs, in tables too.
    EXPECT_EQ(d.parts.at(1).blocks[0]->para()->props->style, "EndnoteText");
    EXPECT_EQ(d.parts.at(1).blocks[0]->para()->mark->style, "EndnoteReference");
    EXPECT_EQ(d.parts.at(2).blocks[1]->table()->rows[0].cells[0].blocks[0]->para()->props->style, "EndnoteText");
    // The references and their runs.
    EXPECT_EQ(ref_in(*d.body[0]).kind, NoteKind::endnote);
    EXPECT_EQ(d.body[0]->para()->runs.back().props->style, "EndnoteReference");
    EXPECT_EQ(d.body[0]->para()->runs.front().props->style, std::nullopt);
    EXPECT_EQ(ref_in(*d.body[1]).kind, NoteKind::endnote);
    EXPECT_EQ(d.body[1]->para()->runs.back().props->style, "Emphasis");
    // Endnote 3 and its reference stay; so do blocks without references.
    EXPECT_EQ(ref_in(*d.body[2]).kind, NoteKind::endnote);
    EXPECT_EQ(d.body[2]->para()->runs.back().props->style, "EndnoteReference");
    EXPECT_TRUE(SharedBlock::ptr_eq(d.body[2], before.body[2]));
    EXPECT_TRUE(SharedBlock::ptr_eq(d.body[3], before.body[3]));
    EXPECT_EQ(d.parts.at(3), before.parts.at(3));
    // A header's reference converts; its other paragraph keeps its stamp and its block.
    EXPECT_EQ(ref_in(*d.parts.at(4).blocks[0]).kind, NoteKind::endnote);
    EXPECT_TRUE(SharedBlock::ptr_eq(d.parts.at(4).blocks[1], before.parts.at(4).blocks[1]));
    EXPECT_NE(d.body[0]->para()->rev, before.body[0]->para()->rev);
    // Ids never change.
    EXPECT_EQ(ref_in(*d.body[1]).id, 2u);
}

TEST(ConvertNotes, BothWaysSwaps) {
    Document d = notes_document();
    EXPECT_EQ(d.convert_notes(true, true), 3u);
    EXPECT_EQ(d.parts.at(1).kind, PartKind::endnote);
    EXPECT_EQ(d.parts.at(2).kind, PartKind::endnote);
    EXPECT_EQ(d.parts.at(3).kind, PartKind::footnote);
    EXPECT_EQ(d.parts.at(3).blocks[0]->para()->props->style, "FootnoteText");
    EXPECT_EQ(ref_in(*d.body[2]).kind, NoteKind::footnote);
    EXPECT_EQ(d.body[2]->para()->runs.back().props->style, "FootnoteReference");
}

TEST(ConvertNotes, NothingToConvert) {
    Document d = notes_document();
    const Document before = d;
    EXPECT_EQ(d.convert_notes(false, false), 0u);
    for (std::size_t i = 0; i < d.body.size(); ++i) EXPECT_TRUE(SharedBlock::ptr_eq(d.body[i], before.body[i]));
    Document plain = Document::from_text("no notes");
    const Document same = plain;
    EXPECT_EQ(plain.convert_notes(true, true), 0u);
    EXPECT_TRUE(SharedBlock::ptr_eq(plain.body[0], same.body[0]));
}

}  // namespace notes_convert_test
