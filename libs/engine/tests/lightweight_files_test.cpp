// Plain-text and RTF files through the file commands, and RTF from the clipboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/budget.hpp"
#include "engine/session.hpp"
#include "testing/files.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary folder and session, so files and session state from one test
// can't reach another.
class LightweightFiles : public ::testing::Test {
protected:
    std::string at(const char* name) const { return (folder / name).string(); }
    quirewell::testing::TempFolder folder{"qw_lightweight_"};
    // Two paragraphs, so the export test can check how the break between them is written and read
    // back.
    Session s{doc::Document::from_text("first\nsecond")};
};

TEST_F(LightweightFiles, OpensTextInItsEncodingAndRtfWithItsHeaders) {
    // The bytes are not valid UTF-8 (CF is followed by F0, which is no continuation byte), so the
    // reader has to find the single-byte Cyrillic encoding itself: CF must come out as U+041F.
    // Binary mode keeps the \r\n exactly as given.
    std::ofstream(at("cyr.txt"), std::ios::binary)
        << "\xCF\xF0\xE8\xE2\xE5\xF2, \xEA\xE0\xEA \xE4\xE5\xEB\xE0?\r\n\xDD\xF2\xEE \xF2\xE5\xEA\xF1\xF2.";
    auto r = s.run("file.open", json{{"path", at("cyr.txt")}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false),
              "\u041F\u0440\u0438\u0432\u0435\u0442, \u043A\u0430\u043A \u0434\u0435\u043B\u0430?\n"
              "\u042D\u0442\u043E \u0442\u0435\u043A\u0441\u0442.");
    EXPECT_EQ(s.doc.lastSection.pageW, 612);

    // The header group must land in a part of its own, leaving only "Body" in the main story.
    std::ofstream(at("head.rtf"), std::ios::binary) << "{\\rtf1 {\\header Top}{\\b Body}}";
    ASSERT_TRUE(s.run("file.open", json{{"path", at("head.rtf")}}));
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "Body");
    // Has to stop the test when unset, since the next line dereferences it.
    ASSERT_TRUE(s.doc.lastSection.headers.default_);
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Part(*s.doc.lastSection.headers.default_), false), "Top");
    EXPECT_EQ(s.path, at("head.rtf"));
}

TEST_F(LightweightFiles, SavingAsRtfOrTextIsAnExport) {
    // Gives the session a path of its own first, so the loop can show that an export leaves it
    // alone.
    ASSERT_TRUE(s.run("file.save", json{{"path", at("own.docx")}}));
    ASSERT_EQ(s.path, at("own.docx"));
    for (const char* name : {"copy.rtf", "copy.txt"}) {
        // Set on each pass, because the check below is that the export does not clear it.
        s.dirty = true;
        auto r = s.run("file.save", json{{"path", at(name)}});
        ASSERT_TRUE(r) << r.error().message();
        // The file keeps the main story only: the document is not saved in its own form.
        EXPECT_EQ(s.path, at("own.docx")) << name;
        EXPECT_TRUE(s.dirty) << name;
    }
    const std::string rtf = quirewell::testing::file_bytes(at("copy.rtf"));
    EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi")) << rtf.substr(0, 40);
    // CRLF stands between paragraphs, with nothing after the last one.
    EXPECT_EQ(quirewell::testing::file_bytes(at("copy.txt")), "first\r\nsecond");
    // A separate session, so the text compared can only have come from the file.
    Session back{doc::Document::from_text("")};
    ASSERT_TRUE(back.run("file.open", json{{"path", at("copy.rtf")}}));
    EXPECT_EQ(back.doc.story_text(doc::StoryRef::Body(), false), "first\nsecond");
}

TEST_F(LightweightFiles, PastedRtfKeepsItsFormatting) {
    s.set_document(doc::Document::from_text(""));
    // Both forms hold the same words, but only the RTF carries bold, so a bold first run shows
    // that it was the one used.
    auto r = s.run("edit.paste", json{{"text", "bold plain"}, {"rtf", "{\\rtf1 {\\b bold} plain}"}});
    ASSERT_TRUE(r) << r.error().message();
    const auto* p = s.doc.para(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->text, "bold plain");
    ASSERT_FALSE(p->runs.empty());
    EXPECT_EQ(p->runs[0].props->bold, true);
}

// The counts an edit is held to the limits by are made where a file is read, of its body and its
// other stories, and an edit goes on from them as from counts made at that edit.
TEST_F(LightweightFiles, AnOpenedFileIsCountedForItsFirstEditWhereItIsRead) {
    std::ofstream(at("head.rtf"), std::ios::binary) << "{\\rtf1 {\\header Top of the page}{\\b Body}\\par More}";
    ASSERT_TRUE(s.run("file.open", json{{"path", at("head.rtf")}}));
    // Without a part besides the body, the comparisons below would not cover the other stories.
    ASSERT_FALSE(s.doc.parts.empty());
    // Recounts the whole document from zero, as the reference for the counts the session carries
    // along.
    auto fresh = [](const doc::Document& d) {
        doc::budget::EditCounts counts;
        counts.count(d);
        return counts.markup();
    };
    // Rules out the equality below passing as 0 == 0.
    ASSERT_GT(fresh(s.doc), 0u);
    EXPECT_EQ(s.edit_counts.markup(), fresh(s.doc)) << "counted as opened";
    ASSERT_TRUE(s.run("text.insert", json{{"text", "typed"}}));
    EXPECT_EQ(s.edit_counts.markup(), fresh(s.doc)) << "and after an edit";
}

}  // namespace
