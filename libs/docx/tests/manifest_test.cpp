/*
 * Checks the text form of EmbeddedManifest in both directions: to_bytes writes one tab-separated
 * line per part and then one per relationship, and parse rebuilds the same value. Neither
 * direction reports an error; writing leaves out what a line cannot hold, and parsing drops lines
 * it cannot use. The expected strings therefore pin down both the order of lines and what quietly
 * disappears.
 */
#include "docx/common/manifest.hpp"

#include <gtest/gtest.h>

#include <fmt/core.h>

#include "helpers.hpp"

using namespace quirewell::docx;

namespace {

TEST(EmbeddedManifest, WritesPartLinesThenRelationshipLines) {
    // The parts are filled in the opposite order to the expected text: a.bin is added second yet
    // written first. P lines come before R lines because parse drops a relationship whose part it
    // has not met.
    EmbeddedManifest m;
    m.parts["customXml/item1.xml"] = {"application/xml",
                                      {{"rId1", "http://t/customXmlProps", "customXml/itemProps1.xml", false}}};
    m.parts["a.bin"] = {"application/octet-stream", {{"rId9", "http://t/hyperlink", "http://example.com/", true}}};
    EXPECT_EQ(m.to_bytes(),
              "P\ta.bin\tapplication/octet-stream\n"
              "P\tcustomXml/item1.xml\tapplication/xml\n"
              "R\ta.bin\trId9\thttp://t/hyperlink\thttp://example.com/\tE\n"
              "R\tcustomXml/item1.xml\trId1\thttp://t/customXmlProps\tcustomXml/itemProps1.xml\tI\n");
    EXPECT_EQ(EmbeddedManifest::parse(m.to_bytes()), m);
    EXPECT_EQ(EmbeddedManifest().to_bytes(), "");
}

TEST(EmbeddedManifest, TextsThatCannotStandOnOneLineAreLeftOut) {
    EmbeddedManifest m;
    // The line feed in the type would split the record, so this part gets no P line, though its
    // relationship is still written.
    m.parts["bad/type.xml"] = {"application/xml\nx", {{"rId1", "t", "x.xml", false}}};
    m.parts["ok.xml"] = {"application/xml",
                         {{"rId1", "t", "x.xml", false}, {"", "t", "y.xml", false}, {"rId3", "t\tz", "y.xml", false}}};
    std::string text = m.to_bytes();
    EXPECT_EQ(text, "P\tok.xml\tapplication/xml\nR\tbad/type.xml\trId1\tt\tx.xml\tI\nR\tok.xml\trId1\tt\tx.xml\tI\n");
    // The part without its line loses its relationships on reading.
    EmbeddedManifest back = EmbeddedManifest::parse(text);
    EXPECT_EQ(back.parts.size(), 1u);
    EXPECT_EQ(back.parts.at("ok.xml").rels.size(), 1u);
}

TEST(EmbeddedManifest, ParsingIgnoresWhatItCannotUse) {
    std::string text =
        "R\tlate.xml\trId1\tt\tx.xml\tI\n"  // before its part line
        "P\tlate.xml\ttype\n"
        "P\tlate.xml\tsecond\n"  // a part named again keeps its first line
        "P\tfour\tfields\there\n"
        "R\tlate.xml\trId2\tt\tx.xml\n"             // five fields
        "R\tlate.xml\trId3\tt\tmedia/x.png\te\r\n"  // "e" is internal; CR LF line end
        "R\tlate.xml\trId3\tt\tother.xml\tE\n"      // repeated id
        "p\tlower.xml\ttype\n"
        "\n"
        "R\tlate.xml\trId4\tt\thttp://y\tE";  // last line without a line feed
    EmbeddedManifest m = EmbeddedManifest::parse(text);
    ASSERT_EQ(m.parts.size(), 1u);
    const EmbeddedPart& p = m.parts.at("late.xml");
    EXPECT_EQ(p.content_type, "type");
    // The first rId3 stays, so its target is media/x.png and not other.xml. rId4 is read although
    // the text ends without a line feed.
    std::vector<Rel> want = {{"rId3", "t", "media/x.png", false}, {"rId4", "t", "http://y", true}};
    EXPECT_EQ(p.rels, want);
}

TEST(EmbeddedManifest, Limits) {
    std::string text;
    // Both loops run one past a limit: p4096 is the 4097th part and rId1024 the 1025th
    // relationship of p0000.
    for (int i = 0; i < 4097; ++i) text += fmt::format("P\tp{:04}\tt\n", i);
    for (int i = 0; i < 1025; ++i) text += fmt::format("R\tp0000\trId{}\tt\tx.xml\tI\n", i);
    EmbeddedManifest m = EmbeddedManifest::parse(text);
    EXPECT_EQ(m.parts.size(), 4096u);
    EXPECT_FALSE(m.parts.contains("p4096"));
    EXPECT_EQ(m.parts.at("p0000").rels.size(), 1024u);
}

TEST(EmbeddedManifest, NamesThatCouldEscapeThePackageAreDropped) {
    std::string text =
        "P\t../../etc/passwd\tt\n"
        "P\tword\\media\\a.png\tt\n"
        "P\t/abs.xml\tt\n"
        "P\tword/ok.xml\tt\n"
        "R\tword/ok.xml\trId1\tt\t../up.xml\tI\n"
        "R\tword/ok.xml\trId2\tt\t../up.html\tE\n";
    EmbeddedManifest m = EmbeddedManifest::parse(text);
    ASSERT_EQ(m.parts.size(), 1u);
    // An internal target may not climb out with "..", while the same form in an external target is
    // kept unchanged.
    std::vector<Rel> want = {{"rId2", "t", "../up.html", true}};
    EXPECT_EQ(m.parts.at("word/ok.xml").rels, want);
}

TEST(EmbeddedManifest, InvalidUtf8IsReplaced) {
    // The byte FF cannot occur in UTF-8; EF BF BD is the encoding of the replacement character
    // U+FFFD.
    EmbeddedManifest m = EmbeddedManifest::parse("P\tx\xFF.bin\tt\n");
    EXPECT_TRUE(m.parts.contains("x\xEF\xBF\xBD.bin"));
}

}  // namespace
