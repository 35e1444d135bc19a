/*
 * Checks the plain text format both ways: bytes are recognised as text, decoded to UTF-8 and split
 * into paragraphs, and documents are written out as lines parted by CR LF. The unqualified import
 * and export_ are this format's own functions and work on a document directly, while
 * formats::import picks a reader by file extension and may give no reader or an error. The code
 * page cases compare sample files with their UTF-8 twins. The export tests build documents in
 * memory and compare the whole output, so a changed separator or label fails them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/numbering.hpp"
#include "formats/html/reader.hpp"
#include "formats/hub/dispatch.hpp"
#include "formats/tests/numbered_lists.hpp"
#include "formats/text/txt.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

namespace quirewell::formats::txt {
namespace {

// Takes ints so that zero bytes and values above 0x7F can be listed as they are; a string made
// from a plain literal would end at its first zero.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int x : b) s += static_cast<char>(x);
    return s;
}

// After a UTF-16 mark an odd last byte is dropped: FF FE 41 gives nothing. Without a mark 41 00 42
// 00 is still read as UTF-16, while the three bytes 41 00 42 stay single characters, the zero
// kept. FF FE 00 D8 holds a lone surrogate, and the broken sequence E2 82 costs one U+FFFD without
// swallowing the b after it.
TEST(TextDecode, MarksAndUtf16) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {bytes({0xEF, 0xBB, 0xBF}), ""},
        {bytes({0xFF, 0xFE}), ""},
        {bytes({0xFF, 0xFE, 0x41}), ""},
        {bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}), "A"},
        {bytes({0xFE, 0xFF, 0x00, 0x41}), "A"},
        {bytes({0xFF, 0xFE, 0x00, 0xD8}), "\uFFFD"},
        {bytes({0x41, 0x00, 0x42, 0x00}), "AB"},
        {bytes({0x41, 0x00, 0x42}), std::string("A\0B", 3)},
        {bytes({0xEF, 0xBB, 0xBF, 0x61, 0xE2, 0x82, 0x62}),
         "a\uFFFD"
         "b"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.in), c.out) << ::testing::PrintToString(c.in);
}

TEST(TextDecode, LegacyGuesses) {
    // Invalid as UTF-8, so read as windows-1252: 0x80 is the euro sign, and 0x81, which has no
    // character there, comes out as the control U+0081.
    EXPECT_EQ(decode(bytes({'a', 0x80, 0x81, 'b'})), "a\u20AC\u0081b");
    // The first megabyte is plain ASCII: the invalid byte later does not count, windows-1252 throughout.
    std::string big(2000000, 'a');
    big[1500000] = static_cast<char>(0xE9);
    const std::string out = decode(big);
    // The one byte E9 grows to the two bytes C3 A9, hence 2,000,001; all before it is ASCII, so
    // the letter still starts at 1,500,000.
    EXPECT_EQ(out.size(), 2000001u);
    EXPECT_EQ(out.substr(1500000, 2), "\u00E9");
    // Cyrillic in windows-1251 is recognised as such.
    const std::string cyr =
        "\xCF\xF0\xE8\xE2\xE5\xF2, \xEA\xE0\xEA \xE4\xE5\xEB\xE0? \xDD\xF2\xEE \xEF\xF0\xEE\xF1\xF2\xEE\xE9 "
        "\xF2\xE5\xEA\xF1\xF2 \xED\xE0 \xF0\xF3\xF1\xF1\xEA\xEE\xEC \xFF\xE7\xFB\xEA\xE5.";
    // Six Cyrillic letters of two bytes each in UTF-8 make the 12 bytes compared.
    EXPECT_EQ(decode(cyr).substr(0, 12), "\u041F\u0440\u0438\u0432\u0435\u0442");
}

// Splits at line feeds and drops them. A closing line feed adds no empty line, but blank lines
// inside stay: "a\n\nb" gives "a", "", "b". When no line feed is left, the minimum with the size
// takes the rest and ends the loop.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t nl = std::min(text.find('\n', at), text.size());
        out.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    return out;
}

// The paragraphs' texts of an imported document.
std::vector<std::string> paragraphs(const Imported& d) {
    std::vector<std::string> out;
    // No reader or a failed read gives an empty list, so the caller's comparison fails instead of
    // a missing document being dereferenced.
    if (!d || !*d) return out;
    for (const auto& b : (**d).body)
        if (const auto* p = b->para()) out.push_back(p->text);
    return out;
}

// Text in a Cyrillic or Greek code page and nothing saying which: paragraphs of prose, and a
// line or a few words each (in capitals, among Latin words), come out as written, through the
// plain text reader and the HTML reader; text of other code pages still reads in its own.
TEST(TextDecode, CyrillicAndGreekCodePagesAreToldApart) {
    const struct {
        const char* text;
        const char* encoding;
    } cases[] = {
        {"ru-prose", "koi8-r"},        {"ru-prose", "windows-1251"},  {"ru-prose", "iso-8859-5"},
        {"ru-prose", "cp866"},         {"el-prose", "windows-1253"},  {"el-prose", "iso-8859-7"},
        {"ru-short", "koi8-r"},        {"ru-short", "windows-1251"},  {"ru-short", "iso-8859-5"},
        {"ru-short", "cp866"},         {"el-short", "windows-1253"},  {"el-short", "iso-8859-7"},
        {"uk-short", "windows-1251"},  {"uk-short", "koi8-u"},        {"bg-short", "windows-1251"},
        {"bg-short", "iso-8859-5"},    {"others", "windows-1252"},    {"others-ce", "windows-1250"},
        {"others-tr", "windows-1254"}, {"others-he", "windows-1255"}, {"others-ar", "windows-1256"},
        {"ru-table", "cp866"},
    };
    const std::filesystem::path dir = std::filesystem::path(testing::testdata_dir()) / "txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + c.encoding);
        // Each case names a pair of files, such as ru-prose.koi8-r.txt and ru-prose.utf-8.txt. The
        // local name hides the bytes() helper inside this loop.
        const std::string bytes = testing::file_bytes(dir / (std::string(c.text) + "." + c.encoding + ".txt"));
        const std::string expected = testing::file_bytes(dir / (std::string(c.text) + ".utf-8.txt"));
        ASSERT_FALSE(bytes.empty());
        const std::string_view name = c.text;
        // Prose and the table are decoded as whole files; the "short" and "others" samples go on
        // to the line by line check below, where one line has to be enough to tell the encoding.
        if (!name.ends_with("short") && !name.starts_with("others")) {
            EXPECT_EQ(decode(bytes), expected);
            EXPECT_EQ(html::decode("<pre>" + bytes + "</pre>"), "<pre>" + expected + "</pre>");
            std::vector<std::string> lines = lines_of(expected);
            // Blank lines are taken out on both sides, so this compares the texts and their order
            // but not how many empty paragraphs the reader made.
            std::erase(lines, "");
            auto read = paragraphs(formats::import("txt", bytes));
            std::erase(read, "");
            EXPECT_EQ(read, lines);
            if (!name.ends_with("prose")) continue;
            // One paragraph in HTML, its line ends and blank lines shown as spaces.
            std::string joined;
            for (const std::string& l : lines)
                if (!l.empty()) joined += (joined.empty() ? "" : " ") + l;
            EXPECT_EQ(paragraphs(formats::import("html", "<html><body><p>" + bytes + "</p></body></html>")),
                      std::vector<std::string>{joined});
            continue;
        }
        const auto want = lines_of(expected), got = lines_of(bytes);
        // Lines are paired by index, so the loop may run only when both files have the same number
        // of them.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(decode(got[i]), want[i]);
            EXPECT_EQ(html::decode("<p>" + got[i] + "</p>"), "<p>" + want[i] + "</p>");
        }
    }
}

TEST(TextDecode, Labels) {
    EXPECT_EQ(decode_as("h\xC3\xA9", "  utf-8 "), "h\u00E9");
    // An unknown label gives no result even though the bytes carry a mark; with a known label the
    // mark wins, so the same bytes labelled utf-8 still read as UTF-16.
    EXPECT_FALSE(decode_as(bytes({0xFF, 0xFE, 0x41, 0x00}), "no-such"));
    EXPECT_EQ(decode_as(bytes({0xFF, 0xFE, 0x41, 0x00}), "utf-8"), "A");
    EXPECT_EQ(decode_as("\x82\xA0", "shift_jis"), "\u3042");
    EXPECT_EQ(decode_as("\xE9", "latin1"), "\u00E9");
    // With the encoding named, the odd last byte becomes U+FFFD, unlike in decode(), which drops
    // it after a mark.
    EXPECT_EQ(decode_as(bytes({0x41, 0x00, 0x42}), "utf-16le"), "A\uFFFD");
}

TEST(TextSniff, ControlsAndSignatures) {
    EXPECT_TRUE(is_text(""));
    EXPECT_FALSE(is_text("%PDF-1.7 plain"));
    // The limit on control characters from both sides: one in 100 bytes is still text, one in 99
    // is not.
    std::string hundred(100, 'a');
    hundred[5] = 7;
    EXPECT_TRUE(is_text(hundred));
    EXPECT_FALSE(is_text(hundred.substr(0, 99)));
    EXPECT_FALSE(is_text(std::string("abc\0def", 7)));
    // The bytes 1A and 1B do not count as controls here: two in five would be far over the share
    // tested above. The zeros in the next line pass because they fall where UTF-16 puts them.
    EXPECT_TRUE(is_text(bytes({0x1A, 0x1B, 0x80, 0xFF, 'a'})));
    EXPECT_TRUE(is_text(bytes({'h', 0, 'i', 0})));
}

TEST(TextImport, LineEndsAndControls) {
    // CR LF, a lone CR and a lone LF each end one line, and the last leaves an empty paragraph: a,
    // b, c and "" make four.
    doc::Document d = import(bytes({0x61, 0x0D, 0x0A, 0x62, 0x0D, 0x63, 0x0A}));
    ASSERT_EQ(d.body.size(), 4u);
    EXPECT_EQ(d.body[0]->para()->text, "a");
    EXPECT_EQ(d.body[2]->para()->text, "c");
    EXPECT_EQ(d.body[3]->para()->text, "");
    // Tab and form feed stay; 0B, 7F, U+0085 and U+FFFC go. U+FFFC marks an object's place in a
    // paragraph's text, as in the notes test below, and a text file has no object to go with it.
    doc::Document e = import("x\t\x0C\x0B\x7F\xC2\x85\xEF\xBF\xBCy");
    EXPECT_EQ(e.body[0]->para()->text, "x\t\x0Cy");
}

doc::Document doc_of(std::vector<doc::SharedBlock> blocks) {
    doc::Document d;
    d.body = doc::Blocks(std::move(blocks));
    return d;
}

doc::SharedBlock para(std::string_view text) { return doc::para_block(doc::para::Paragraph::with_text(text, {})); }

TEST(TextExport, ParagraphsTablesAndLists) {
    EXPECT_EQ(export_(doc::Document()), "");
    // A closing page break leaves an empty paragraph behind it.
    EXPECT_EQ(export_(doc_of({para("a"), para("b\nc\x0C")})), "a\r\nb\r\nc\r\n");
    doc::table::Table t(2, 2, 200);
    const char* digits[] = {"1", "2", "3", "4"};
    // Fills the cells row by row: i = 2 lands in row 1, cell 0. The last cell is then given two
    // paragraphs, which have to share one line and so are joined by a space.
    for (int i = 0; i < 4; ++i) t.rows[i / 2].cells[i % 2].blocks = doc::Blocks({para(digits[i])});
    t.rows[1].cells[1].blocks = doc::Blocks({para("x"), para("y")});
    EXPECT_EQ(export_(doc_of({doc::SharedBlock::make(t), para("")})), "1\t2\r\n3\tx y\r\n");

    doc::Document d;
    auto num = d.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::number}), std::nullopt);
    ASSERT_TRUE(num);
    auto item = [&](std::string_view text, std::uint8_t level) {
        auto p = doc::para::Paragraph::with_text(text, {});
        p.props.mut().numbering = doc::props::NumRef{*num, level};
        return doc::para_block(std::move(p));
    };
    // No item stands at level 1, yet b is still indented by its level, with two tabs, and labelled
    // in that level's style.
    d.body = doc::Blocks({item("a", 0), item("b", 2), para("p"), item("c", 0)});
    // A list is numbered afresh after any paragraph that is no list item, whatever the document
    // numbers its items.
    EXPECT_EQ(export_(d), "1.\ta\r\n\t\ti.\tb\r\np\r\n1.\tc");
}

// Each item is labelled by its kind and level alone: the document's own labels ("1)", a list
// restarted or starting at 10) are not written.
TEST(TextExport, ListLabelsComeFromTheLevelAndKind) {
    using numbered_lists::item;
    doc::Document d;
    const auto lists = numbered_lists::add_to(d);
    // The items come from three lists, but no other paragraph parts them, so the count runs on:
    // again is 3 and ten is 4.
    d.body = doc::Blocks({item("one", lists.list), item("two", lists.list), item("again", lists.again),
                          item("ten", lists.ten), item("nested", lists.ten, 1), item("deeper", lists.ten, 2)});
    EXPECT_EQ(export_(d), "1.\tone\r\n2.\ttwo\r\n3.\tagain\r\n4.\tten\r\n\ta.\tnested\r\n\t\ti.\tdeeper");
}

// Notes are no part of the main text: neither their texts nor their reference marks are written.
TEST(TextExport, NotesLeaveNoMark) {
    doc::Document d;
    for (auto [id, kind] : {std::pair{7u, doc::PartKind::footnote}, std::pair{8u, doc::PartKind::endnote}}) {
        doc::Part note;
        note.kind = kind;
        note.blocks = doc::Blocks({para("Note words")});
        d.parts[id] = std::move(note);
    }
    auto p = doc::para::Paragraph::with_text("", {});
    // The two U+FFFC marks pair in order with the two objects below, whose numbers 7 and 8 are the
    // keys of the parts above. The text is set first because the run takes its length from it.
    p.text = "Main text\uFFFC and more\uFFFC";
    p.runs = {{p.text.size(), {}}};
    p.objects = {doc::para::obj::NoteRef{doc::para::NoteKind::footnote, 7, {}},
                 doc::para::obj::NoteRef{doc::para::NoteKind::endnote, 8, "*"}};
    d.body = doc::Blocks({doc::para_block(std::move(p))});
    EXPECT_EQ(export_(d), "Main text and more");
}

}  // namespace
}  // namespace quirewell::formats::txt
