// RTF footnotes and endnotes read at their marks into notes of their own, with their text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "formats/rtf/rtf.hpp"
#include "formats/text/txt.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

namespace quirewell::formats::rtf {
namespace {

// The defaulted equality compares all three fields, so one EXPECT_EQ on a list of these checks
// position, kind, text and order together.
struct NoteSeen {
    std::string before;  // the body text before the mark
    doc::PartKind kind;
    std::string text;  // the note's paragraphs' text, joined by "/"
    bool operator==(const NoteSeen&) const = default;
};

// Only the mark is cut from the front, so a space after it stays: a note of "Foot" and "Second"
// gives " Foot/Second". Paragraphs that are empty before any text has been gathered add no "/".
std::string part_text(const doc::Document& d, std::uint32_t id) {
    std::string out;
    for (const auto& b : d.parts.at(id).blocks)
        if (const auto* p = b->para()) {
            std::string t = p->plain_text();
            // The note's own mark opens its first paragraph.
            if (out.empty() && t.starts_with("\uFFFC")) t.erase(0, std::string("\uFFFC").size());
            out += (out.empty() ? "" : "/") + t;
        }
    return out;
}

// Walks only the paragraphs that stand directly in the body; a block that is no paragraph, and
// whatever it holds, is skipped.
std::vector<NoteSeen> notes_of(const doc::Document& d) {
    std::vector<NoteSeen> out;
    for (const auto& b : d.body) {
        const auto* p = b->para();
        if (!p) continue;
        std::size_t object = 0;
        for (std::size_t i = 0; i < p->text.size(); ++i) {
            // The object character takes three bytes in UTF-8, hence the 3. The nth such character
            // stands for the nth entry of the paragraph's objects, so the counter must advance for
            // objects that are not notes too, or later marks would be paired with the wrong
            // object.
            if (p->text.compare(i, 3, "\uFFFC") != 0) continue;
            const auto* ref = object < p->objects.size() ? p->objects[object].as<doc::para::obj::NoteRef>() : nullptr;
            ++object;
            if (!ref) continue;
            out.push_back({p->text.substr(0, i), d.parts.at(ref->id).kind, part_text(d, ref->id)});
        }
    }
    return out;
}

TEST(RtfNotes, TheVariousFilesFootnoteIsReadAtItsMark) {
    const auto path = std::filesystem::path(testing::testdata_dir()) / "rtf" / "testRTFVarious.rtf";
    auto d = import(testing::file_bytes(path));
    ASSERT_TRUE(d);
    const std::vector<NoteSeen> want = {{"Footnote appears here", doc::PartKind::footnote, " This is a footnote."}};
    EXPECT_EQ(notes_of(*d), want);
    // The text export leaves the note out, its mark with it.
    const std::string text = txt::export_(*d);
    EXPECT_TRUE(text.starts_with("Footnote appears here\r\n")) << text.substr(0, 60);
}

// A note without \chftn is also expected with a leading space: the blank in "\pard End" merely
// ends the control word, yet the text wanted is " End". For the table cell, the empty list says
// only that no body paragraph holds a note mark; the exported text shows that "Foot" stays out of
// the cell.
TEST(RtfNotes, NotesOfTheBodyAndOfTablesAreReadOthersPassedOver) {
    struct Case {
        const char* name;
        const char* rtf;
        std::vector<NoteSeen> notes;
        const char* text;
    } cases[] = {
        {"a footnote and an endnote",
         R"({\rtf1\ansi A{\super\chftn}{\footnote\pard\plain{\super\chftn} Foot\par Second}B{\super\chftn}{\footnote\ftnalt\pard End}C\par})",
         {{"A", doc::PartKind::footnote, " Foot/Second"}, {"A\uFFFCB", doc::PartKind::endnote, " End"}},
         "ABC"},
        {"the note's formatting ends with it",
         R"({\rtf1\ansi A{\footnote\pard\b Foot}B\par})",
         {{"A", doc::PartKind::footnote, " Foot"}},
         "AB"},
        {"a note in a table cell",
         R"({\rtf1\ansi\trowd\cellx2000\intbl A{\footnote\pard Foot}\cell\row\pard B\par})",
         {},
         "A\r\nB"},
        {"a note in a header is passed over", R"({\rtf1\ansi{\header\pard H{\footnote\pard Foot}\par}A\par})", {}, "A"},
    };
    for (const Case& c : cases) {
        auto d = import(c.rtf);
        ASSERT_TRUE(d) << c.name;
        EXPECT_EQ(notes_of(*d), c.notes) << c.name;
        EXPECT_EQ(txt::export_(*d), c.text) << c.name;
    }
}

// What the writer writes, the reader reads back: the notes keep their kinds and texts.
TEST(RtfNotes, WrittenNotesReadBack) {
    auto d = import(R"({\rtf1\ansi A{\footnote\pard Foot}B{\footnote\ftnalt\pard End}\par})");
    ASSERT_TRUE(d);
    auto again = import(export_(*d));
    ASSERT_TRUE(again);
    EXPECT_EQ(notes_of(*again), notes_of(*d));
    // Two empty lists would also be equal, so the count proves that both notes came through.
    EXPECT_EQ(notes_of(*again).size(), 2u);
}

}  // namespace
}  // namespace quirewell::formats::rtf
