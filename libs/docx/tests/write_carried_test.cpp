// Carried parts written back: free names, copied part trees with their relationships, the font
// table, custom XML and unmodelled roots, the macro project, the edits of carried markup, and
// real files read, written and read again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "docx/common/container.hpp"
#include "docx/common/manifest.hpp"
#include "docx/read/read.hpp"
#include "docx/write/embed.hpp"
#include "docx/write/write.hpp"
#include "docx/write/writer.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"
#include "write_helpers.hpp"
#include "xml/strict.hpp"

namespace quirewell::docx::testing {
namespace write_carried_test {

using doc::Document;
namespace embed = write::embed;

// Copies the characters into a new vector, so the result does not depend on the life of the
// string. A literal passed in ends at its first zero byte, because it becomes a string_view by
// length of text.
doc::Bytes bytes_of(std::string_view s) { return doc::Bytes(std::vector<std::uint8_t>(s.begin(), s.end())); }

// The handle is dereferenced with no check, so it must hold a vector, though that vector may be
// empty.
std::string text_of(const doc::Bytes& b) { return std::string(b->begin(), b->end()); }

// A document carrying parts: name → (content type, bytes), and relationships of each part.
struct Carry {
    struct Part {
        std::string name;
        std::string type;
        std::string bytes;
        std::vector<Rel> rels;
    };
    std::vector<Part> parts;
    // Raw passthrough entries by key, for records such as the root lists. doc() stores them after
    // the parts, so a record under the same key as a part, or under the manifest key, replaces it.
    std::map<std::string, std::string> records;

    // Each part goes to two places: its type and relationships into the manifest, its bytes into
    // the passthrough map. Both halves are needed for a part to count as carried; the copy test
    // below adds bytes without a manifest entry to show that such a part is not available.
    Document doc() const {
        Document d;
        EmbeddedManifest m;
        for (const Part& p : parts) {
            m.parts[p.name] = EmbeddedPart{p.type, p.rels};
            d.passthrough[p.name] = bytes_of(p.bytes);
        }
        // With no parts the manifest key is left out altogether, so a default Carry gives a
        // document without any manifest rather than one with an empty manifest.
        if (!parts.empty()) d.passthrough[std::string(kEmbeddedPartsKey)] = bytes_of(m.to_bytes());
        for (const auto& [k, v] : records) d.passthrough[k] = bytes_of(v);
        return d;
    }
};

// The target is the full part name in the package, such as word/media/preview.emf. The writer
// turns it into a path relative to the owning part, so tests on written relationships expect
// another text, such as ../media/preview_2.emf.
Rel internal(std::string id, std::string type, std::string target) {
    return Rel{std::move(id), std::move(type), std::move(target), false};
}

const std::string kOle = kRelBase + "oleObject";
const std::string kImage = kRelBase + "image";
const std::string kCustomXml = kRelBase + "customXml";
const std::string kCustomXmlProps = kRelBase + "customXmlProps";

// ---- names ----------------------------------------------------------------------------------

TEST(EmbedNames, AllocKeepsFreeNamesAndNumbersTakenOnes) {
    Document d;
    embed::EmbedWriter e(d);
    // Takes bare file names, yet alloc compares whole paths: word/Media/IMAGE1.PNG below collides
    // with this entry and becomes IMAGE1_2.PNG, keeping its own letter case.
    e.reserve_media({"image1.png"});
    struct Case {
        std::string in, want;
    };
    // All rows run against one writer and each call takes the name it returns, so their order
    // matters: the second request for oleObject1.bin gets _2 only because the first row took the
    // name. Names of a reserved family all fall back to word/embeddings/part.xml, even x.xml.rels,
    // and are then numbered from _2 like any other taken name. In word/a.b/file the dot belongs to
    // the folder, so the number goes at the very end.
    const Case cases[] = {
        {"word/embeddings/oleObject1.bin", "word/embeddings/oleObject1.bin"},
        {"word/embeddings/oleObject1.bin", "word/embeddings/oleObject1_2.bin"},
        {"word/embeddings/oleObject1.bin", "word/embeddings/oleObject1_3.bin"},
        {"word/Media/IMAGE1.PNG", "word/Media/IMAGE1_2.PNG"},  // the media file holds the name in another case
        {"word/header1.xml", "word/embeddings/part.xml"},
        {"word/_rels/x.xml.rels", "word/embeddings/part_2.xml"},
        {"docProps/app.xml", "word/embeddings/part_3.xml"},
        {"docProps/thumbnail.jpeg", "docProps/thumbnail.jpeg"},
        {"word/a.b/file", "word/a.b/file"},
        {"word/a.b/file", "word/a.b/file_2"},
        {"word/x/.hidden", "word/x/.hidden"},
        {"word/x/.hidden", "word/x/.hidden_2"},    // a dot right after the slash starts no extension
        {"WORD/STYLES.XML", "WORD/STYLES_2.XML"},  // the writer's own parts are taken from the start
        {"[Content_Types].xml", "[Content_Types]_2.xml"},
    };
    for (const auto& c : cases) EXPECT_EQ(e.alloc(c.in), c.want) << c.in;
}

// Asks about the name alone, without a writer, so nothing here depends on what is already taken. A
// reserved name is replaced as a whole by alloc, while a name that is merely taken, such as that
// of the styles part, keeps its stem and gets a number.
TEST(EmbedNames, ReservedFamilies) {
    struct Case {
        const char* name;
        bool reserved;
    };
    // Near misses mark the edges of the rule: the letter case of docProps does not count, its
    // thumbnail is free only with a dot right after the word, and header and footer names count
    // only directly under word/ with the .xml extension. The text "rels" without a dot is an
    // ordinary name.
    const Case cases[] = {
        {".rels", true},
        {"a.rels", true},
        {"word/_rels/document.xml.rels", true},
        {"docprops/core.xml", true},
        {"docprops/thumbnail.jpeg", false},
        {"docprops/thumbnailx", true},
        {"_rels/x", true},
        {"word/header7.xml", true},
        {"word/footer.xml", true},
        {"word/headers/a.bin", false},
        {"word/header1.bin", false},
        {"rels", false},
        {"word/document.xml", false},
    };
    for (const auto& c : cases) EXPECT_EQ(embed::EmbedWriter::reserved(c.name), c.reserved) << c.name;
}

TEST(EmbedNames, FreshAndFreshSetShareOneNumber) {
    Document d;
    embed::EmbedWriter e(d);
    EXPECT_EQ(e.fresh("word/charts/chart", ".xml"), "word/charts/chart1.xml");
    EXPECT_EQ(e.fresh("word/charts/chart", ".xml"), "word/charts/chart2.xml");
    // Takes data1 so that the group below finds its first number blocked by one member only.
    EXPECT_EQ(e.alloc("word/diagrams/data1.xml"), "word/diagrams/data1.xml");
    std::vector<std::string_view> stems{"word/diagrams/data", "word/diagrams/layout", "word/diagrams/quickStyle",
                                        "word/diagrams/colors", "word/diagrams/drawing"};
    // The result follows the order of the stems, so set[0] is the data part and set[4] the
    // drawing. Number 1 fails because data1 is taken; 2 is free for all five stems and is used for
    // all of them, which also takes the five names.
    auto set = e.fresh_set(stems, ".xml");
    ASSERT_EQ(set.size(), 5u);
    EXPECT_EQ(set[0], "word/diagrams/data2.xml");
    EXPECT_EQ(set[1], "word/diagrams/layout2.xml");  // layout1 is free, yet the number is shared
    EXPECT_EQ(set[4], "word/diagrams/drawing2.xml");
    // The previous call took every name with number 2, so the group moves on to 3.
    EXPECT_EQ(e.fresh_set(stems, ".xml")[2], "word/diagrams/quickStyle3.xml");
    // Without stems there is nothing to number and the result is empty, so a caller must not index
    // into it blindly.
    EXPECT_TRUE(e.fresh_set({}, ".xml").empty());
}

// One taken name moves the whole group to the next number; a name taken in other letter case
// counts as taken.
TEST(EmbedNames, AGroupMovesWholeAndNamesCompareWithoutCase) {
    const std::vector<std::string_view> stems{"word/diagrams/data", "word/diagrams/layout", "word/diagrams/quickStyle",
                                              "word/diagrams/colors", "word/diagrams/drawing"};
    // The blocking name sits in the middle or near the end of the stem list, so checking only the
    // first stem would give number 1 and a clash further on.
    for (const char* taken :
         {"word/diagrams/colors1.xml", "WORD/Diagrams/Colors1.XML", "word/diagrams/quickstyle1.xml"}) {
        // A new writer for each spelling; names taken in an earlier round would otherwise push the
        // group past 2.
        Document d;
        embed::EmbedWriter e(d);
        e.alloc(taken);
        EXPECT_EQ(e.fresh_set(stems, ".xml"),
                  (std::vector<std::string>{"word/diagrams/data2.xml", "word/diagrams/layout2.xml",
                                            "word/diagrams/quickStyle2.xml", "word/diagrams/colors2.xml",
                                            "word/diagrams/drawing2.xml"}))
            << taken;
        EXPECT_EQ(e.fresh_set(stems, ".xml")[0], "word/diagrams/data3.xml") << "the group's names are taken";
    }
}

TEST(EmbedNames, RelatedMacroPartsAndBibliographyAreTakenFromTheStart) {
    Document d;
    // The record has one line per part: relationship type, part name and content type, split by
    // tabs. The line without a tab takes no name, but the two-field line still takes
    // word/Extra.BIN, although the macro tests below show that such a line writes no relationship.
    d.passthrough[std::string(embed::kVbaRelated)] =
        bytes_of("type\tword/vbaData.xml\tapplication/xml\r\nno tab here\nt\tword/Extra.BIN\n");
    // One bibliography source is enough to take customXml/item1.xml and customXml/itemProps1.xml,
    // so carried parts of those names must get new ones.
    d.sources.emplace_back();
    embed::EmbedWriter e(d);
    EXPECT_EQ(e.alloc("word/vbaData.xml"), "word/vbaData_2.xml");
    EXPECT_EQ(e.alloc("word/extra.bin"), "word/extra_2.bin");
    EXPECT_EQ(e.alloc("customXml/item1.xml"), "customXml/item1_2.xml");
    EXPECT_EQ(e.alloc("customXml/itemProps1.xml"), "customXml/itemProps1_2.xml");
    // This name is taken although the document carries no macro project, so an unrelated embedded
    // part can't end up in the project's place.
    EXPECT_EQ(e.alloc("word/vbaProject.bin"), "word/vbaProject_2.bin");
}

// ---- copying trees --------------------------------------------------------------------------

TEST(EmbedCopy, TreeWithItsRelationshipsUnderNewNames) {
    Carry c;
    // The two parts point at each other, so a copy that followed relationships without remembering
    // what it had copied would never end.
    c.parts = {
        {"word/embeddings/oleObject1.bin",
         "application/vnd.openxmlformats-officedocument.oleObject",
         "OLE",
         {internal("rA", kImage, "word/media/preview.emf"), Rel{"rX", kRelBase + "hyperlink", "http://e.com/", true},
          internal("rGone", kImage, "word/media/gone.png")}},
        {"word/media/preview.emf", "image/x-emf", "EMF", {internal("rBack", kOle, "word/embeddings/oleObject1.bin")}},
    };
    Document d = c.doc();
    // These bytes have no manifest entry, so the part is not available and the relationship rGone
    // that leads to it is dropped from the copy.
    d.passthrough["word/media/gone.png"] = bytes_of("not in the manifest");
    embed::EmbedWriter e(d);
    // Changes the writer's own manifest, not the document. A carried part without a recorded type
    // is written as application/octet-stream.
    e.manifest.parts["word/media/preview.emf"].content_type.clear();  // no type recorded
    // Takes the picture's name, so the copy has to be renamed and the relationship that leads to
    // it has to follow.
    e.reserve_media({"preview.emf"});
    EXPECT_TRUE(e.available("word/embeddings/oleObject1.bin"));
    EXPECT_FALSE(e.available("word/media/gone.png"));
    // Looking up a carried part is exact in letter case, unlike the check for taken names, which
    // ignores it.
    EXPECT_FALSE(e.available("WORD/EMBEDDINGS/OLEOBJECT1.BIN"));

    // The map goes from old names to new ones and decides what is shared: calls with the same map
    // reuse a copy, calls with another map make their own. The second list gathers the positions
    // of new copies in e.parts, so a caller can find them afterwards.
    embed::NameMap map;
    std::vector<std::size_t> copied;
    auto n = e.copy_tree("word/embeddings/oleObject1.bin", map, copied);
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, "word/embeddings/oleObject1.bin");
    ASSERT_EQ(e.parts.size(), 2u);
    // The object gets position 0 and the picture it needs gets 1, so the part asked for comes
    // before the parts it leads to.
    EXPECT_EQ(copied, (std::vector<std::size_t>{0, 1}));
    const auto& ole = e.parts[0];
    EXPECT_EQ(ole.bytes, "OLE");
    EXPECT_EQ(ole.content_type, "application/vnd.openxmlformats-officedocument.oleObject");
    // The ids rA and rX stay as they were, because the copied bytes refer to them and are not
    // changed here. Only the targets are rewritten.
    ASSERT_EQ(ole.rels.list.size(), 2u);  // the relationship to a part not carried is dropped
    EXPECT_EQ(ole.rels.list[0].id, "rA");
    EXPECT_EQ(ole.rels.list[0].target, "../media/preview_2.emf");
    EXPECT_EQ(ole.rels.list[1].id, "rX");
    EXPECT_TRUE(ole.rels.list[1].external);
    EXPECT_EQ(ole.rels.list[1].target, "http://e.com/");
    const auto& emf = e.parts[1];
    EXPECT_EQ(emf.name, "word/media/preview_2.emf");
    EXPECT_EQ(emf.content_type, "application/octet-stream");
    ASSERT_EQ(emf.rels.list.size(), 1u);
    // The link back leads to the copy of the object, relative to word/media. The cycle ends there,
    // since the object is already in the map.
    EXPECT_EQ(emf.rels.list[0].target, "../embeddings/oleObject1.bin");

    // The same map reuses the copies; a new map copies again under new names.
    EXPECT_EQ(e.copy_tree("word/embeddings/oleObject1.bin", map, copied), n);
    EXPECT_EQ(e.parts.size(), 2u);
    embed::NameMap other;
    // The copies made under the first map still hold their names, so this round gets
    // oleObject1_2.bin and, as _2 went to the first picture, preview_3.emf.
    EXPECT_EQ(e.copy_tree("word/embeddings/oleObject1.bin", other, copied), "word/embeddings/oleObject1_2.bin");
    EXPECT_EQ(e.parts.size(), 4u);
    EXPECT_EQ(e.parts[3].name, "word/media/preview_3.emf");
    // A name that is not carried gives no result, so callers must check the optional before using
    // it.
    EXPECT_FALSE(e.copy_tree("word/media/gone.png", other, copied));
}

TEST(EmbedCopy, TreeCostCountsBytesAndPartsUpTo4096) {
    Document d;
    // Each part is two bytes long, so the share of bytes and the share of parts can be told apart
    // in the totals below.
    for (int i = 0; i < 5000; ++i) d.passthrough["p/" + std::to_string(i)] = bytes_of("ab");
    embed::EmbedWriter e(d);
    // A chain longer than any manifest text holds, set up directly.
    for (int i = 0; i < 5000; ++i) {
        std::vector<Rel> rels;
        // The last part, p/4999, leads nowhere. That makes it a tree of one part for the second
        // check.
        if (i + 1 < 5000) rels.push_back(internal("r", kRelBase + "x", "p/" + std::to_string(i + 1)));
        e.manifest.parts["p/" + std::to_string(i)] = EmbeddedPart{"t", rels};
    }
    // A part costs its bytes plus 4096. The chain has 5000 parts, but the walk stops after 4096 of
    // them, so the total is 4096 * 4098 = 16,785,408.
    EXPECT_EQ(e.tree_cost({"p/0"}), 4096u * (2 + 4096));
    // The total is 2 + 4096 + 4096 = 8194. The two bytes are counted once although the name is
    // given twice, and three names do not cost three parts.
    EXPECT_EQ(e.tree_cost({"p/4999", "p/4999", "missing"}), (2 + 4096) + 4096u);
}

// ---- roots and the font table in the package ------------------------------------------------

TEST(WriteCarried, FontTableCustomXmlAndUnmodelledRoots) {
    Carry c;
    c.parts = {
        {"word/fontTable.xml",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml",
         "<w:fonts/>",
         {internal("rF1", kRelBase + "font", "word/fonts/font1.odttf")}},
        {"word/fonts/font1.odttf", "application/vnd.openxmlformats-officedocument.obfuscatedFont", "FONT", {}},
        {"customXml/item1.xml",
         "application/xml",
         "<data/>",
         {internal("rP", kCustomXmlProps, "customXml/itemProps1.xml")}},
        {"customXml/itemProps1.xml",
         "application/vnd.openxmlformats-officedocument.customXmlProperties+xml",
         "<ds:datastoreItem/>",
         {}},
        {"word/people.xml",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.people+xml",
         "<w15:people/>",
         {}},
        {"docProps/thumbnail.jpeg", "image/jpeg", "JPEG", {}},
    };
    // Each line holds a scope, a relationship type and a part name. D relates the part from the
    // main document and P from the package itself, so item1.xml is named for both and must still
    // be written once. The lower-case scope and the line with a fourth field must not add further
    // relationships, and the people line has a type that does not belong in this record.
    c.records[std::string(embed::kCustomXmlRoots)] = "D\t" + kCustomXml +
                                                     "\tcustomXml/item1.xml\n"
                                                     "P\t" +
                                                     kCustomXml +
                                                     "\tcustomXml/item1.xml\n"
                                                     "d\t" +
                                                     kCustomXml +
                                                     "\tcustomXml/item1.xml\n"
                                                     "D\t" +
                                                     kCustomXml +
                                                     "\tcustomXml/item1.xml\textra\n"
                                                     "D\t" +
                                                     kRelBase + "people\tword/people.xml\n";
    // The first line ends in a carriage return and a line feed. The return must not become part of
    // the name, or word/people.xml would not be found in the manifest and the part would be lost.
    c.records[std::string(embed::kUnmodelledRoots)] =
        "D\thttp://schemas.microsoft.com/office/2011/relationships/people\tword/people.xml\r\n"
        "P\thttp://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail\tdocProps/thumbnail.jpeg\n";
    Document d = c.doc();
    auto names = names_of(d);
    auto parts = parts_of(d);

    // Each carried part once, after the theme, each with its relationships part in front.
    auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    for (const char* n : {"word/fontTable.xml", "word/fonts/font1.odttf", "customXml/item1.xml",
                          "customXml/itemProps1.xml", "word/people.xml", "docProps/thumbnail.jpeg"}) {
        // Counting comes first for a reason: at() gives names.size() for a missing name, and that
        // alone would pass the check that the part comes after the theme.
        EXPECT_EQ(std::count(names.begin(), names.end(), n), 1) << n;
        EXPECT_GT(at(n), at("word/theme/theme1.xml")) << n;
    }
    // A difference of exactly one proves that the relationships part stands directly in front of
    // its owner, with no other entry between them.
    EXPECT_EQ(at("word/_rels/fontTable.xml.rels") + 1, at("word/fontTable.xml"));
    EXPECT_EQ(at("customXml/_rels/item1.xml.rels") + 1, at("customXml/item1.xml"));
    EXPECT_EQ(parts["word/fonts/font1.odttf"], "FONT");

    // Gives the type and target of each relationship in file order. The ids are left out, since
    // the writer numbers them itself and the checks care only about what is linked to what.
    auto rels_of = [&](const std::string& part) {
        auto x = parse_ns(parts[part]);
        EXPECT_TRUE(x.has_value()) << part;
        std::vector<std::pair<std::string, std::string>> out;
        if (x)
            for (const El* r : x->els())
                out.emplace_back(std::string(r->attr("Type").value_or("")),
                                 std::string(r->attr("Target").value_or("")));
        return out;
    };
    auto doc_rels = rels_of("word/_rels/document.xml.rels");
    // Returns a count rather than a yes or no, so that a comparison with 1 also fails when a
    // relationship is written twice.
    auto has = [](const auto& list, const std::string& type, const std::string& target) {
        return std::count(list.begin(), list.end(), std::pair{type, target});
    };
    // No record names the font table. It is related to the document because it is carried under
    // the fixed name word/fontTable.xml.
    EXPECT_EQ(has(doc_rels, kRelBase + "fontTable", "fontTable.xml"), 1);
    // Targets are relative to the folder of the owning part: seen from word/document.xml the item
    // is ../customXml/item1.xml, while the package relationships further down name it
    // customXml/item1.xml.
    EXPECT_EQ(has(doc_rels, kCustomXml, "../customXml/item1.xml"), 1);
    EXPECT_EQ(has(doc_rels, "http://schemas.microsoft.com/office/2011/relationships/people", "people.xml"), 1);
    EXPECT_EQ(has(doc_rels, kRelBase + "people", "people.xml"), 0);  // not a custom XML line
    auto pkg_rels = rels_of("_rels/.rels");
    EXPECT_EQ(has(pkg_rels, kCustomXml, "customXml/item1.xml"), 1);
    EXPECT_EQ(has(pkg_rels, "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail",
                  "docProps/thumbnail.jpeg"),
              1);
    EXPECT_EQ(has(rels_of("customXml/_rels/item1.xml.rels"), kCustomXmlProps, "itemProps1.xml"), 1);

    // Overrides carry the recorded content types.
    const std::string& types = parts["[Content_Types].xml"];
    // The type recorded in the manifest has to come out as it went in, since a wrong one would
    // make readers treat the font as another kind of part.
    EXPECT_NE(
        types.find(
            "PartName=\"/word/fonts/font1.odttf\" ContentType=\"application/vnd.openxmlformats-officedocument.obfuscatedFont\""),
        std::string::npos);

    // What we write reads back with the same carried parts.
    auto bytes = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(bytes);
    auto back = read::read(*bytes);
    ASSERT_TRUE(back);
    // Looking parts up by their old names works here because none of them clashes with a part of
    // the writer, so none was renamed.
    for (const auto& p : c.parts) {
        auto it = back->passthrough.find(p.name);
        ASSERT_NE(it, back->passthrough.end()) << p.name;
        EXPECT_EQ(text_of(it->second), p.bytes) << p.name;
    }
}

TEST(WriteCarried, BibliographyKeepsItsItemAndCarriedCustomXmlMovesAside) {
    Carry c;
    c.parts = {{"customXml/item1.xml", "application/xml", "<other/>", {}}};
    c.records[std::string(embed::kCustomXmlRoots)] = "P\t" + kCustomXml + "\tcustomXml/item1.xml\n";
    Document d = c.doc();
    // A source makes the writer produce its own customXml/item1.xml. That item keeps the plain
    // name, and the carried one becomes item1_2.xml.
    d.sources.emplace_back();
    d.sources.back().tag = "Tag1";
    auto parts = parts_of(d);
    EXPECT_EQ(parts["customXml/item1_2.xml"], "<other/>");
    EXPECT_NE(parts["customXml/item1.xml"].find("Sources"), std::string::npos);
    // The package relationship must follow the rename. With the old target it would lead to the
    // bibliography instead of the carried data.
    EXPECT_NE(parts["_rels/.rels"].find("Target=\"customXml/item1_2.xml\""), std::string::npos);
}

// ---- the macro project ----------------------------------------------------------------------

const std::string kVba = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
const std::string kVbaData = "http://schemas.microsoft.com/office/2006/relationships/wordVbaData";

// Builds a document whose related macro parts are described by the given record and not by the
// embedded-parts manifest. Besides the real project it carries bytes under names the writer must
// refuse, so that a line naming one of them is skipped because of the name and not because the
// bytes are absent.
Document macro_doc(const std::string& manifest) {
    Document d;
    d.passthrough["word/vbaProject.bin"] = bytes_of("VBA-PROJECT");
    d.passthrough["word/vbaData.xml"] = bytes_of("<wne:vbaSuppData/>");
    d.passthrough["word/a:b/x.bin"] = bytes_of("COLON");
    d.passthrough["word/styles.xml"] = bytes_of("carried styles");
    d.passthrough["word/Document.xml"] = bytes_of("carried main");
    d.passthrough["word/x.rels"] = bytes_of("rels");
    d.passthrough["word/vbaproject.bin"] = bytes_of("other case");
    d.passthrough[std::string(embed::kVbaRelated)] = bytes_of(manifest);
    return d;
}

TEST(WriteMacro, OnlyMacroFlavoursHoldTheProject) {
    Document d = macro_doc(kVbaData + "\tword/vbaData.xml\tapplication/vnd.ms-word.vbaData+xml\n");
    for (Flavor f : {Flavor::Document, Flavor::Template}) {
        // Starts watching again for each flavour, so that w[0] belongs to this flavour and its
        // name can be checked in the message.
        watch_warnings();
        auto names = names_of(d, f);
        EXPECT_EQ(std::count(names.begin(), names.end(), "word/vbaProject.bin"), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), "word/vbaData.xml"), 0);
        EXPECT_EQ(parts_of(d, f)["word/_rels/document.xml.rels"].find("vbaProject"), std::string::npos);
        auto w = warnings();
        // An assertion and not an expectation, because the next line reads the first warning and
        // there must be one.
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(w[0], std::string("quirewell_docx::write docx: ") + std::string(flavor_name(f)) +
                            " can't hold macros; the VBA project is left out");
    }
    for (Flavor f : {Flavor::MacroDocument, Flavor::MacroTemplate}) {
        auto names = names_of(d, f);
        auto parts = parts_of(d, f);
        auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
        // at() gives names.size() for a missing entry, so this proves that the project is there
        // before its position is compared with others.
        ASSERT_LT(at("word/vbaProject.bin"), static_cast<std::ptrdiff_t>(names.size()));
        // The order in the package is related parts, then the project's relationships, then the
        // project directly behind them, all before the document properties.
        EXPECT_LT(at("word/vbaData.xml"), at("word/_rels/vbaProject.bin.rels"));
        EXPECT_EQ(at("word/_rels/vbaProject.bin.rels") + 1, at("word/vbaProject.bin"));
        EXPECT_LT(at("word/vbaProject.bin"), at("docProps/core.xml"));
        EXPECT_EQ(parts["word/vbaProject.bin"], "VBA-PROJECT");
        EXPECT_NE(parts["word/_rels/document.xml.rels"].find("Type=\"" + kVba + "\" Target=\"vbaProject.bin\""),
                  std::string::npos);
        EXPECT_NE(parts["word/_rels/vbaProject.bin.rels"].find("Type=\"" + kVbaData + "\" Target=\"vbaData.xml\""),
                  std::string::npos);
        const std::string& types = parts["[Content_Types].xml"];
        EXPECT_NE(types.find("PartName=\"/word/vbaProject.bin\" ContentType=\"application/vnd.ms-office.vbaProject\""),
                  std::string::npos);
        EXPECT_NE(types.find("PartName=\"/word/vbaData.xml\" ContentType=\"application/vnd.ms-word.vbaData+xml\""),
                  std::string::npos);
    }
}

TEST(WriteMacro, ManifestLinesThatDoNotFitAreSkipped) {
    // A line needs exactly three fields and a carried part under word/ whose name is neither
    // reserved nor already in the package. The bad lines use the type "t", so any of them that got
    // through would show up as an extra "t" relationship.
    std::string m;
    m += kVbaData + "\tword/vbaData.xml\tapplication/xml\n";
    m += "second\tword/vbaData.xml\tapplication/xml\n";       // same part: second relationship only
    m += kVbaData + "\tword/vbaData.xml\tapplication/xml\n";  // same type and part: same relationship
    m += "t\tword/a:b/x.bin\tapplication/octet-stream\r\n";   // colon before the first slash
    m += "t\tword/document.xml\tapplication/xml\n";           // reserved
    m += "t\tword/Document.xml\tapplication/xml\n";           // reserved in any case
    m += "t\tword/vbaproject.bin\tapplication/xml\n";         // the project itself in another case
    m += "t\tword/x.rels\tapplication/xml\n";                 // a relationships part
    m += "t\tword/styles.xml\tapplication/xml\n";             // already an entry of the package
    m += "t\tword/vbaData.xml\n";                             // two fields
    m += "t\tword/vbaData.xml\tapplication/xml\textra\n";     // four fields
    m += "t\tword/missing.bin\tapplication/xml\n";            // not carried
    m += "t\tWord/vbaData.xml\tapplication/xml\n";            // not under "word/" as written
    m += "t\tword/\tapplication/xml\n";                       // nothing after the folder
    Document d = macro_doc(m);
    auto parts = parts_of(d, Flavor::MacroDocument);
    auto rels = parse_ns(parts["word/_rels/vbaProject.bin.rels"]);
    ASSERT_TRUE(rels);
    std::vector<std::pair<std::string, std::string>> got;
    for (const El* r : rels->els())
        got.emplace_back(std::string(r->attr("Type").value_or("")), std::string(r->attr("Target").value_or("")));
    // The list is in record order, and the repeated first line adds nothing. The leading ./ in the
    // last target is needed because a relative reference with a colon in its first segment would
    // be read as a URI scheme, here "a".
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {kVbaData, "vbaData.xml"}, {"second", "vbaData.xml"}, {"t", "./a:b/x.bin"}}));
    EXPECT_EQ(parts["word/a:b/x.bin"], "COLON");
    // The carried styles must not replace the ones the writer makes, so the part is present but
    // holds other bytes.
    EXPECT_NE(parts["word/styles.xml"], "carried styles");
    EXPECT_FALSE(parts.contains("word/Document.xml"));
    EXPECT_FALSE(parts.contains("word/x.rels"));
    EXPECT_FALSE(parts.contains("word/vbaproject.bin"));
}

TEST(WriteMacro, OnlyTheFirst64LinesCount) {
    std::string m;
    // None of these lines leads to a part, yet each one uses up a place. The valid line after them
    // is the 65th and is ignored.
    for (int i = 0; i < 64; ++i) m += "t" + std::to_string(i) + "\tword/missing.bin\tx\n";
    m += kVbaData + "\tword/vbaData.xml\tapplication/xml\n";
    auto parts = parts_of(macro_doc(m), Flavor::MacroDocument);
    // The limit affects only related parts. The project is still written, and with no relationship
    // left it gets no relationships part at all.
    EXPECT_TRUE(parts.contains("word/vbaProject.bin"));
    EXPECT_FALSE(parts.contains("word/vbaData.xml"));
    EXPECT_FALSE(parts.contains("word/_rels/vbaProject.bin.rels"));
}

// A macro project read from a Strict package recorded its related parts under Strict relationship
// types; the package written is Transitional, where a reader looks for them under the Transitional
// type and would find none. Types of other vocabularies stay as they were.
TEST(WriteMacro, StrictRelationshipTypesAreWrittenTransitional) {
    std::string m =
        "http://purl.oclc.org/ooxml/officeDocument/relationships/customXml\tword/vbaData.xml\tapplication/xml\n";
    // A second line with a type from another vocabulary, on another part, shows that only the
    // Strict form is rewritten and that the order of lines is kept.
    m += kVbaData + "\tword/a:b/x.bin\tapplication/octet-stream\n";
    auto parts = parts_of(macro_doc(m), Flavor::MacroDocument);
    auto rels = parse_ns(parts["word/_rels/vbaProject.bin.rels"]);
    ASSERT_TRUE(rels);
    std::vector<std::string> types;
    for (const El* r : rels->els()) types.emplace_back(r->attr("Type").value_or(""));
    EXPECT_EQ(types, (std::vector<std::string>{
                         "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml", kVbaData}));
}

TEST(WriteMacro, EmptyOrAbsentProjectWritesNothing) {
    Document d = macro_doc("");
    // Replaces the project with zero bytes, which counts as having none. That is why the plain
    // flavour gives no warning here, although it warns for the same document with real bytes.
    d.passthrough["word/vbaProject.bin"] = bytes_of("");
    watch_warnings();
    auto names = names_of(d, Flavor::Document);
    EXPECT_TRUE(warnings().empty());
    EXPECT_EQ(std::count(names.begin(), names.end(), "word/vbaProject.bin"), 0);
    // The fourth entry is still the relationships part of the main document, so nothing of the
    // macro project was put in front of it.
    EXPECT_EQ(names[3], "word/_rels/document.xml.rels");
}

}  // namespace write_carried_test
}  // namespace quirewell::docx::testing

// ---- edits of carried markup ----------------------------------------------------------------

namespace quirewell::docx::testing {
namespace write_carried_test {

// The wrapper element declares the namespaces, so fragments can use prefixes without declaring
// them. The returned root is that wrapper, and the fragment is its child. When the parse fails the
// test is marked as failed and an empty element comes back, so the caller can go on without an
// invalid access.
El parse_xml(const std::string& xml) {
    auto x = parse_ns(std::string("<x") + kNs + ">" + xml + "</x>");
    EXPECT_TRUE(x.has_value()) << xml;
    return x ? std::move(*x) : El();
}

TEST(EmbedEdit, RelationshipIdsAreCollectedOnceAndRewritten) {
    El tree = parse_xml(R"(<w:object><v:shape><v:imagedata r:id="rId5" o:relid="rId8"/></v:shape>)"
                        R"(<o:OLEObject r:id="rId6"/><v:x r:pict="rId5" o:relId="rIdA" id="rIdC"/>)"
                        R"(<w:r><v:y r:id="rId7"/></w:r></w:object>)");
    // Added by hand to cover odd names. An attribute counts when its name begins with exactly
    // "r:", even with nothing after it, so rIdD is found while "ro:id" and "R:id" are not.
    tree.nodes.emplace_back(El("v:z", {{"ro:id", "rIdB"}, {"r:", "rIdD"}, {"R:id", "rIdE"}}));
    std::vector<std::string> values;
    embed::rel_attr_values(tree, values);
    // Values come in document order and without repeats: rId5 is used by r:id and again by r:pict
    // but is listed once. Of the attributes without the r prefix only o:relid counts, in that
    // exact letter case, so rIdA and the plain id are missing.
    EXPECT_EQ(values, (std::vector<std::string>{"rId5", "rId8", "rId6", "rId7", "rIdD"}));

    // Rewrites every place where a mapped id is used, r:pict included, and leaves ids without a
    // mapping as they are.
    embed::set_rel_ids(tree, {{"rId5", "rId12"}, {"rId8", "rId13"}});
    std::string xml = tree.to_xml();
    EXPECT_EQ(xml.find("\"rId5\""), std::string::npos) << xml;
    EXPECT_NE(xml.find(R"(r:id="rId12" o:relid="rId13")"), std::string::npos) << xml;
    EXPECT_NE(xml.find(R"(r:pict="rId12")"), std::string::npos) << xml;
    EXPECT_NE(xml.find(R"(r:id="rId6")"), std::string::npos) << xml;
    EXPECT_NE(xml.find(R"(r:id="rId7")"), std::string::npos) << xml;
}

TEST(EmbedEdit, TreesDeeperThan256LevelsAreCut) {
    El root("a");
    El* at = &root;
    for (int i = 0; i < 300; ++i) {
        at->nodes.emplace_back(El("b", {{"r:id", "rId" + std::to_string(i)}}));
        // Steps down into the child just added. Each element gets a single child, so the list that
        // holds it does not grow again and the pointer stays valid.
        at = at->nodes.back().el();
    }
    std::vector<std::string> values;
    embed::rel_attr_values(root, values);
    // The root is level 0 and has no id, and the element on level n carries the id n - 1. The last
    // one reached, on level 256, is therefore rId255, and the 44 below it are not visited.
    EXPECT_EQ(values.size(), 256u);  // depths 1 to 256
    EXPECT_EQ(values.back(), "rId255");
}

TEST(EmbedEdit, PatchRelIdsInSerialisedParts) {
    std::unordered_map<std::string, std::string> ids{{"rId6", "rId3"}, {"rId7", "rId1"}};
    struct Case {
        std::string in, want;
    };
    // The patch works on text and not on a parsed tree. It looks for relId=" in that letter case
    // and with a double quote, whatever stands before it, so xrelId matches while RelId and the
    // single-quoted form do not. A value without a closing quote runs to the end of the text. A
    // byte that is not valid UTF-8 passes through unchanged.
    const Case cases[] = {
        {R"(<a relId="rId6"/><b relId="rId9"/>)", R"(<a relId="rId3"/><b relId="rId9"/>)"},
        {R"(<dsp:dataModelExt xmlns:dsp="x" relId="rId6" minVer="y"/>)",
         R"(<dsp:dataModelExt xmlns:dsp="x" relId="rId3" minVer="y"/>)"},
        {R"(<a relId="rId9)", R"(<a relId="rId9)"},  // unterminated, not mapped
        {R"(<a relId="rId7)", R"(<a relId="rId1)"},  // unterminated, mapped
        {R"(<a RelId="rId6" r:relId='rId6'/>)", R"(<a RelId="rId6" r:relId='rId6'/>)"},
        {R"(<a xrelId="rId6"/>)", R"(<a xrelId="rId3"/>)"},  // the element and prefix around do not count
        {"relId", "relId"},
        {"", ""},
        {"relId=\"\xFF\"", "relId=\"\xFF\""},
    };
    for (const auto& c : cases) EXPECT_EQ(embed::patch_rel_ids(c.in, ids), c.want) << c.in;
}

TEST(EmbedEdit, SizeAttributesAndSingleAttributes) {
    struct Case {
        float w, h;
        const char* cx;
        const char* cy;
    };
    // Sizes are points and the attributes are EMU, 12,700 to a point, so 0.5 pt gives 6350.
    // Negative values and not-a-number become 0, and sizes stop at 14,400 pt, which is why 20,000
    // gives 14,400 * 12,700 = 182,880,000.
    const Case cases[] = {
        {100, 0.5f, "1270000", "6350"},
        {-5, 1, "0", "12700"},
        {20'000, std::nanf(""), "182880000", "0"},
        {0.00004f, 14'400, "1", "182880000"},  // 0.508 EMU rounds to 1
    };
    for (const auto& c : cases) {
        El ext("wp:extent", {{"cx", "1"}, {"x", "7"}, {"cy", "2"}});
        embed::set_size_attrs(ext, c.w, c.h);
        // The comparison includes the order, so the two values must be replaced in place with the
        // unrelated x still between them.
        EXPECT_EQ(ext.attrs, (Attrs{{"cx", c.cx}, {"x", "7"}, {"cy", c.cy}})) << c.w << " x " << c.h;
    }
    El bare("a:off", {{"x", "1"}});
    // Only attributes already present are changed. An element without cx and cy, such as this
    // offset, does not gain them.
    embed::set_size_attrs(bare, 10, 10);
    EXPECT_EQ(bare.attrs, (Attrs{{"x", "1"}}));

    // An existing attribute is replaced at its first occurrence only, and an empty value is stored
    // in it. For a missing attribute a value is appended at the end, but an empty one adds
    // nothing, so title does not appear.
    El el("v:shape", {{"alt", "old"}, {"id", "s"}, {"alt", "second"}});
    embed::set_attr(el, "alt", "new");
    embed::set_attr(el, "title", "");
    embed::set_attr(el, "o:title", "T");
    embed::set_attr(el, "id", "");
    EXPECT_EQ(el.attrs, (Attrs{{"alt", "new"}, {"id", ""}, {"alt", "second"}, {"o:title", "T"}}));
}

TEST(EmbedEdit, PointTexts) {
    struct Case {
        float v;
        const char* want;
    };
    // At least two decimals are kept, as 0.25 shows, while 0.004 rounds to 0, and no trailing
    // zeros are written. Values are held between -14,400 and 14,400, and infinity or not-a-number
    // gives 0, so the text is always usable as a length.
    const Case cases[] = {
        {12.5f, "12.5"}, {12, "12"},           {100, "100"},    {0.004f, "0"},   {15'000, "14400"}, {-15'000, "-14400"},
        {45.5f, "45.5"}, {std::nanf(""), "0"}, {INFINITY, "0"}, {0.25f, "0.25"}, {-3.1f, "-3.1"},   {10.0f, "10"},
    };
    for (const auto& c : cases) EXPECT_EQ(embed::pt(c.v), c.want) << c.v;
}

TEST(EmbedEdit, VmlStyleRebuiltForTheFrame) {
    struct Case {
        const char* name;
        std::string style;
        float x, y, rot;
        bool flipH, flipV;
        float w, h;
        std::string want;
    };
    // Declarations that the frame decides are removed and written anew at the end, in the order
    // margins, width, height, rotation, flip; the others keep their place and spelling. Margins
    // are replaced only when the position is absolute, so an inline shape keeps margin-left:3pt.
    // Names match in any letter case and with spaces around them. A rotation of -90 becomes 270,
    // and a full turn or not-a-number writes none.
    const Case cases[] = {
        {"absolute", "position:absolute;margin-left:10pt;margin-top:5pt;width:100pt;height:50pt;z-index:2", 12, 6, 0,
         false, false, 200, 80, "position:absolute;z-index:2;margin-left:12pt;margin-top:6pt;width:200pt;height:80pt"},
        {"not absolute", "margin-left:3pt;width:10pt", 12, 6, 0, false, false, 10, 5,
         "margin-left:3pt;width:10pt;height:5pt"},
        {"capitals, spaces and empty declarations", " POSITION : Absolute ;;left:1pt; TOP:2pt ;rotation:45;flip:x;", 0,
         0, -90, true, true, 1, 2,
         "POSITION : Absolute;margin-left:0pt;margin-top:0pt;width:1pt;height:2pt;rotation:270;flip:x y"},
        {"full turn", "width:1pt", 0, 0, 360, false, true, 1, 1, "width:1pt;height:1pt;flip:y"},
        {"not a number", "visibility:hidden", 0, 0, std::nanf(""), true, false, -5, std::nanf(""),
         "visibility:hidden;width:0pt;height:0pt;flip:x"},
        {"fractional rotation", "", 0, 0, 45.3f, false, false, 1.25f, 2, "width:1.25pt;height:2pt;rotation:45.3"},
        {"declaration without colon kept", "odd;position:static", 1, 1, 0, false, false, 1, 1,
         "odd;position:static;width:1pt;height:1pt"},
    };
    for (const auto& c : cases) {
        doc::para::Float f;
        f.x = c.x;
        f.y = c.y;
        f.rot = c.rot;
        f.flipH = c.flipH;
        f.flipV = c.flipV;
        EXPECT_EQ(embed::vml_style_with(c.style, f, c.w, c.h), c.want) << c.name;
    }
}

}  // namespace write_carried_test
}  // namespace quirewell::docx::testing

// ---- embedded objects -----------------------------------------------------------------------

namespace quirewell::docx::testing {
namespace write_carried_test {

using write::PartRels;

// The parser needs these declarations to resolve the prefixes. They do not come back when a tree
// is turned into text, so expected strings in the tests below have none.
const std::string kObjNs =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// The picture id comes before the object id in document order, which attr_values relies on to give
// them as a pair in that order. The style holds the original size of 10 by 5 pt that the resize
// tests look for.
std::string ole_markup(const std::string& picture_id, const std::string& object_id) {
    return "<w:object" + kObjNs +
           R"(><v:shape id="_x0000_i1025" style="width:10pt;height:5pt">)"
           R"(<v:imagedata r:id=")" +
           picture_id +
           R"(" o:title=""/></v:shape>)"
           R"(<o:OLEObject Type="Embed" ProgID="Package" ShapeID="_x0000_i1025" DrawAspect="Content" ObjectID="_1" r:id=")" +
           object_id + R"("/></w:object>)";
}

doc::graphic::Embedded embedded_of(std::string xml, std::vector<doc::graphic::EmbeddedRef> refs) {
    doc::graphic::Embedded e;
    e.xml = std::move(xml);
    e.refs = std::move(refs);
    return e;
}

// Each part is three bytes long and leads to no other, so copying one costs 3 + 4096 in the budget
// checks.
Carry ole_parts() {
    Carry c;
    c.parts = {
        {"word/embeddings/oleObject1.bin", "application/vnd.openxmlformats-officedocument.oleObject", "OLE", {}},
        {"word/media/image1.emf", "image/x-emf", "EMF", {}},
    };
    return c;
}

// Parts are copied and relationships added in the order of these entries, so the picture comes
// first and the object second in the results. Targets are full part names, as in the manifest.
const std::vector<doc::graphic::EmbeddedRef> kOleRefs = {
    {"rId1", kRelBase + "image", "word/media/image1.emf", false},
    {"rId2", kRelBase + "oleObject", "word/embeddings/oleObject1.bin", false},
};

// Fills rId1 to rId6, so relationships added later begin at rId7 and differ from the ids the
// markup was read with. The targets differ from one another, which gives each its own entry.
PartRels six_rels() {
    PartRels rels;
    for (int i = 0; i < 6; ++i) rels.add(kRelBase + "hyperlink", "http://e.com/" + std::to_string(i), true);
    return rels;
}

// Walks the tree with its own stack instead of recursion. Children are pushed in reverse, so the
// first one is taken next and the values come out in document order, including repeats.
std::vector<std::string> attr_values(const El& tree, std::string_view name) {
    std::vector<std::string> out;
    std::vector<const El*> stack{&tree};
    while (!stack.empty()) {
        const El* e = stack.back();
        stack.pop_back();
        for (const auto& [n, v] : e->attrs)
            if (n == name) out.push_back(v);
        for (auto it = e->nodes.rbegin(); it != e->nodes.rend(); ++it)
            if (const El* c = it->el()) stack.push_back(c);
    }
    return out;
}

TEST(WriteEmbedded, OleObjectGetsItsPartsAndNewIds) {
    Document d = ole_parts().doc();
    write::Writer wr(d);
    PartRels rels = six_rels();
    auto tree = wr.embedded_tree(embedded_of(ole_markup("rId1", "rId2"), kOleRefs), rels);
    ASSERT_TRUE(tree);
    EXPECT_EQ(attr_values(*tree, "r:id"), (std::vector<std::string>{"rId7", "rId8"}));
    ASSERT_EQ(rels.list.size(), 8u);
    EXPECT_EQ(rels.list[6].target, "media/image1.emf");
    EXPECT_EQ(rels.list[7].target, "embeddings/oleObject1.bin");
    EXPECT_FALSE(rels.list[7].external);
    ASSERT_EQ(wr.embed.parts.size(), 2u);
    EXPECT_EQ(wr.embed.parts[0].name, "word/media/image1.emf");
    EXPECT_EQ(wr.embed.parts[1].name, "word/embeddings/oleObject1.bin");
    // Every markup handled is charged by its length in bytes against one budget for the whole
    // document, 128 MiB at the start.
    EXPECT_EQ(wr.embed.markup_budget, 134'217'728u - ole_markup("rId1", "rId2").size());

    // A second object with the same parts gets copies of its own while the budget lasts.
    PartRels rels2;
    auto second = wr.embedded_tree(embedded_of(ole_markup("rId1", "rId2"), kOleRefs), rels2);
    ASSERT_TRUE(second);
    ASSERT_EQ(wr.embed.parts.size(), 4u);
    EXPECT_EQ(wr.embed.parts[2].name, "word/media/image1_2.emf");
    EXPECT_EQ(wr.embed.parts[3].name, "word/embeddings/oleObject1_2.bin");
    EXPECT_EQ(rels2.list[1].target, "embeddings/oleObject1_2.bin");
    // The first use of a part is not charged. Only the second object's copies are, with 3 + 4096
    // for each of the two, so 8198 are gone from the 256 MiB.
    EXPECT_EQ(wr.embed.copy_budget, 268'435'456u - (3 + 4096) - (3 + 4096));

    // Once the budget is spent, later objects share the first copies.
    wr.embed.copy_budget = 100;
    // Another set of copies would cost 8198, more than the 100 left. The third object therefore
    // points at the parts of the first, and the budget is not touched.
    PartRels rels3;
    auto third = wr.embedded_tree(embedded_of(ole_markup("rId1", "rId2"), kOleRefs), rels3);
    ASSERT_TRUE(third);
    EXPECT_EQ(wr.embed.parts.size(), 4u);
    EXPECT_EQ(rels3.list[1].target, "embeddings/oleObject1.bin");
    EXPECT_EQ(wr.embed.copy_budget, 100u);
}

TEST(WriteEmbedded, MissingPartsLeaveTheObjectOut) {
    Document d = ole_parts().doc();
    write::Writer wr(d);
    struct Case {
        const char* name;
        std::vector<doc::graphic::EmbeddedRef> refs;
    };
    const Case cases[] = {
        {"no entry for an id", {kOleRefs[0]}},
        {"no entries at all", {}},
        {"internal target not carried",
         {kOleRefs[0], {"rId2", kRelBase + "oleObject", "word/embeddings/gone.bin", false}}},
    };
    // One writer serves all cases, so the expected budget is carried from one round to the next.
    std::uint64_t budget = wr.embed.markup_budget;
    for (const auto& c : cases) {
        watch_warnings();
        PartRels rels;
        std::string xml = ole_markup("rId1", "rId2");
        EXPECT_FALSE(wr.embedded_tree(embedded_of(xml, c.refs), rels)) << c.name;
        EXPECT_EQ(warnings(),
                  (std::vector<std::string>{
                      "quirewell_docx::write::embed docx: an embedded object's parts are missing; it is left out"}))
            << c.name;
        // The picture was available in two of the cases, yet neither a relationship nor a part
        // remains. An object is written with all its parts or not at all, so nothing is left
        // behind that no markup uses.
        EXPECT_TRUE(rels.empty()) << c.name;
        EXPECT_TRUE(wr.embed.parts.empty()) << c.name;
        // The markup is charged even though the object is left out, because the charge comes
        // before the parts are looked up.
        budget -= xml.size();
        EXPECT_EQ(wr.embed.markup_budget, budget) << c.name;
    }
    // A later entry of the same id can stand in for one that cannot be written.
    PartRels rels;
    auto tree = wr.embedded_tree(
        embedded_of(ole_markup("rId1", "rId2"),
                    {kOleRefs[0], {"rId2", kRelBase + "oleObject", "word/embeddings/gone.bin", false}, kOleRefs[1]}),
        rels);
    ASSERT_TRUE(tree);
    // These are new ids that only look like the old ones: the relationship list was empty, so
    // numbering starts at rId1. The entry that could not be written takes up no number.
    EXPECT_EQ(attr_values(*tree, "r:id"), (std::vector<std::string>{"rId1", "rId2"}));
    EXPECT_EQ(rels.list.size(), 2u);
}

// With a resize request the returned markup has the object's current size; without one it keeps
// the size it was read with.
TEST(WriteEmbedded, AResizeRequestBringsTheMarkupToTheObjectsSize) {
    Document d = ole_parts().doc();
    write::Writer wr(d);
    PartRels kept_rels, resized_rels;
    auto kept = wr.embedded_tree(embedded_of(ole_markup("rId1", "rId2"), kOleRefs), kept_rels);
    // The last two values of the request are width and height in points. The same object is used
    // without a request just before, so any difference in the result comes from the request.
    auto resized = wr.embedded_tree(embedded_of(ole_markup("rId1", "rId2"), kOleRefs), resized_rels,
                                    write::Writer::ResizeRequest{{}, "A chart", 72, 36});
    ASSERT_TRUE(kept);
    ASSERT_TRUE(resized);
    EXPECT_NE(kept->to_xml().find("width:10pt;height:5pt"), std::string::npos) << kept->to_xml();
    const std::string xml = resized->to_xml();
    EXPECT_NE(xml.find("width:72pt"), std::string::npos) << xml;
    EXPECT_NE(xml.find("height:36pt"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("width:10pt"), std::string::npos) << xml;
}

TEST(WriteEmbedded, UnusedLinkedAndNoRelationships) {
    Document d = ole_parts().doc();
    write::Writer wr(d);
    // No ids and no entries: the markup comes back as it is.
    PartRels none;
    auto plain = wr.embedded_tree(embedded_of("<w:object" + kObjNs + "><v:rect/></w:object>", {}), none);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->to_xml(), "<w:object><v:rect/></w:object>");
    EXPECT_TRUE(none.empty());

    // An entry the markup does not use is still copied and related; a linked one stays external.
    PartRels rels;
    auto tree = wr.embedded_tree(
        embedded_of(ole_markup("rId1", "rLink"),
                    {kOleRefs[0], {"rLink", kRelBase + "oleObject", "file:///C:/x.xlsx", true}, kOleRefs[1]}),
        rels);
    ASSERT_TRUE(tree);
    // The list follows the order of the entries: picture, link, unused object. The link gets a
    // relationship but no part, so only two parts are copied.
    ASSERT_EQ(rels.list.size(), 3u);
    EXPECT_TRUE(rels.list[1].external);
    EXPECT_EQ(rels.list[1].target, "file:///C:/x.xlsx");
    EXPECT_EQ(rels.list[2].target, "embeddings/oleObject1.bin");
    EXPECT_EQ(wr.embed.parts.size(), 2u);

    // Markup that does not parse is left out without a word.
    watch_warnings();
    // The same call with missing parts does warn, so an empty list of warnings is part of what
    // callers can rely on here.
    EXPECT_FALSE(wr.embedded_tree(embedded_of("<w:object", {}), rels));
    EXPECT_TRUE(warnings().empty());
}

TEST(WriteEmbedded, MarkupBudgetLeavesOutOnlyWhatNoLongerFits) {
    Document d;
    write::Writer wr(d);
    wr.embed.markup_budget = 10;
    PartRels rels;
    watch_warnings();
    // The markup is 15 bytes long and only 10 are left. A refusal for size charges nothing, unlike
    // one for missing parts, so the shorter object after it still fits and leaves 10 - 4 = 6.
    EXPECT_FALSE(wr.embedded_tree(embedded_of("<a><b/><c/></a>", {}), rels));
    EXPECT_EQ(warnings(),
              (std::vector<std::string>{
                  "quirewell_docx::write::embed docx: too much embedded-object markup; the rest is left out"}));
    EXPECT_EQ(wr.embed.markup_budget, 10u);
    EXPECT_TRUE(wr.embedded_tree(embedded_of("<a/>", {}), rels));
    EXPECT_EQ(wr.embed.markup_budget, 6u);
}

TEST(WriteEmbedded, DiagramDataFollowsTheRenumbering) {
    Carry c;
    c.parts = {
        {"word/diagrams/data1.xml",
         "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml",
         R"(<dgm:dataModel><dsp:dataModelExt relId="rId4" minVer="x"/></dgm:dataModel>)",
         {}},
        {"word/diagrams/drawing1.xml", "application/vnd.ms-office.drawingml.diagramDrawing+xml", "<dsp:drawing/>", {}},
    };
    Document d = c.doc();
    write::Writer wr(d);
    PartRels rels;
    // Seven relationships are in the list already, so the two entries below get rId8 and rId9.
    for (int i = 0; i < 7; ++i) rels.add(kRelBase + "hyperlink", "http://e.com/" + std::to_string(i), true);
    std::string xml = R"(<a:graphicData xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
                      R"(<dgm:relIds xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram")"
                      R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:dm="rId1"/>)"
                      R"(</a:graphicData>)";
    auto tree = wr.embedded_tree(
        embedded_of(xml, {{"rId1", kRelBase + "diagramData", "word/diagrams/data1.xml", false},
                          {"rId4", "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
                           "word/diagrams/drawing1.xml", false}}),
        rels);
    ASSERT_TRUE(tree);
    EXPECT_EQ(attr_values(*tree, "r:dm"), std::vector<std::string>{"rId8"});
    ASSERT_EQ(wr.embed.parts.size(), 2u);
    // The data part names the drawing by an id from the relationships of the part that shows the
    // diagram, not from its own. When rId4 becomes rId9 there, the bytes of the copied data part
    // have to change too, or the diagram would lose its drawing. The markup itself never uses
    // rId4.
    EXPECT_EQ(wr.embed.parts[0].bytes, R"(<dgm:dataModel><dsp:dataModelExt relId="rId9" minVer="x"/></dgm:dataModel>)");
    EXPECT_EQ(wr.embed.parts[1].bytes, "<dsp:drawing/>");
}

TEST(WriteEmbedded, ResizeRunsOnTheRenumberedTree) {
    Document d = ole_parts().doc();
    write::Writer wr(d);
    PartRels rels = six_rels();
    auto tree = wr.embedded_tree(embedded_of(ole_markup("rId1", "rId2"), kOleRefs), rels,
                                 write::Writer::ResizeRequest{{}, "", 20, 8});
    ASSERT_TRUE(tree);
    EXPECT_EQ(attr_values(*tree, "r:id"), (std::vector<std::string>{"rId7", "rId8"}));
    EXPECT_NE(tree->to_xml().find("width:20pt"), std::string::npos) << tree->to_xml();
}

}  // namespace write_carried_test
}  // namespace quirewell::docx::testing

// ---- real files -----------------------------------------------------------------------------

namespace quirewell::docx::testing {
namespace write_carried_test {

// The carried parts a save must keep: the trees under the root lists and the font table, and
// the parts of the embedded objects shown in the body.
std::set<std::string> must_keep(const Document& d) {
    EmbeddedManifest m;
    // Without a manifest m stays empty, and then nothing is kept, since every name is looked up in
    // it below.
    if (auto it = d.passthrough.find(std::string(kEmbeddedPartsKey)); it != d.passthrough.end())
        m = EmbeddedManifest::parse(text_of(it->second));
    // The font table stands in none of the root lists, so it is added by name. In a document
    // without one it is dropped by the manifest check.
    std::vector<std::string> stack{"word/fontTable.xml"};
    for (const char* key : {"quirewell:customXml.roots", "quirewell:unmodelled.roots"})
        if (auto it = d.passthrough.find(key); it != d.passthrough.end()) {
            std::string text = text_of(it->second);
            std::size_t at = 0;
            while (at < text.size()) {
                std::size_t nl = text.find('\n', at);
                // For a last line without a line feed nl is npos, and substr stops at the end of
                // the text, so that line is read too.
                std::string line = text.substr(at, nl - at);
                // The part name is the last field. In a line without a tab rfind gives npos, and
                // adding 1 wraps to 0, so the whole line is taken as a name.
                stack.push_back(line.substr(line.rfind('\t') + 1));
                at = nl == std::string::npos ? text.size() : nl + 1;
            }
        }
    // Looks only at paragraphs directly in the body. Objects that sit deeper, in a table for
    // example, are not gathered here, and ole_count has the same limit.
    for (const auto& b : d.body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* image = o.as<doc::para::obj::Image>(); image && image->ole)
                    for (const auto& r : (*image->ole)->refs)
                        if (!r.external) stack.push_back(r.target);
    std::set<std::string> out;
    while (!stack.empty()) {
        std::string n = stack.back();
        stack.pop_back();
        auto part = m.parts.find(n);
        // The insertion comes last, so a name enters the result only when it has both a manifest
        // entry and bytes. A name already inserted is skipped, which ends the walk when parts
        // refer to each other.
        if (part == m.parts.end() || !d.passthrough.contains(n) || !out.insert(n).second) continue;
        for (const Rel& r : part->second.rels)
            if (!r.external) stack.push_back(r.target);
    }
    return out;
}

std::size_t ole_count(const Document& d) {
    std::size_t n = 0;
    for (const auto& b : d.body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* image = o.as<doc::para::obj::Image>(); image && image->ole) ++n;
    return n;
}

class ResaveCarried : public ::testing::TestWithParam<const char*> {};

TEST_P(ResaveCarried, KeepsItsCarriedParts) {
    std::string file = GetParam();
    auto first = read::read(read_fixture("docx/" + file));
    ASSERT_TRUE(first) << file;
    auto keep = must_keep(*first);
    auto bytes = write::write_as(*first, Flavor::Document);
    ASSERT_TRUE(bytes);
    auto back = read::read(*bytes);
    ASSERT_TRUE(back);
    // Every part kept comes back byte for byte (one read from a Strict package with the
    // Transitional forms of its namespaces); a part may have moved aside for one the writer makes
    // itself (the bibliography's custom XML item, a properties part of another kind).
    std::multiset<std::string> back_bytes;
    // Names can't be compared because a part may have been renamed, so the bytes are. A multiset
    // is needed because two parts can hold the same bytes.
    for (const std::string& name : must_keep(*back)) back_bytes.insert(text_of(back->passthrough.at(name)));
    for (const std::string& name : keep) {
        std::string kept = text_of(first->passthrough.at(name));
        // Without a converted text the original bytes are compared, so parts that have no Strict
        // forms must match exactly.
        if (auto transitional = xml::transitional_text(kept)) kept = std::move(*transitional);
        auto it = back_bytes.find(kept);
        EXPECT_NE(it, back_bytes.end()) << file << ": " << name;
        // Each match uses up one copy, so two parts with equal bytes need two copies after the
        // save. Whatever is left at the end was added by the save and fails the test.
        if (it != back_bytes.end()) back_bytes.erase(it);
    }
    EXPECT_TRUE(back_bytes.empty()) << file << ": " << back_bytes.size() << " parts more than before";
    EXPECT_EQ(ole_count(*back), ole_count(*first)) << file;

    std::string path = temp_file(*bytes, ".docx");
    expect_package_accepted(*first, *bytes, file);
    if (tool_present(python_has("docx"), "python3-docx")) {
        // The script is passed in single quotes with a real line break between its two statements,
        // and the path comes in as an argument. Loading the file is the whole check: an exception
        // in Python gives a non-zero exit code.
        auto [rc, out] = run("/usr/bin/python3 -c 'import docx,sys\ndocx.Document(sys.argv[1])' '" + path + "'");
        EXPECT_EQ(rc, 0) << file << ": " << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Docx, ResaveCarried,
                         ::testing::Values("test_EMFAndAttachments.docx", "testWPSAttachment.docx", "test_2006ml.docx",
                                           "equation-1.docx", "drawing.docx", "FieldCodes.docx", "Strict01.docx",
                                           "bib-chernigovka_17459.docx", "watermark_chinese.docx"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in the name
                             // of a parameterised case, so the five characters of .docx are cut
                             // off and the rest is replaced. The results must differ from each
                             // other, which matters when a file is added. The cast is needed
                             // because isalnum is undefined for negative values.
                             std::string n = info.param;
                             n = n.substr(0, n.size() - 5);
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// A real document made macro-enabled: the project and its related part are carried as bytes.
TEST(WriteMacro, RealDocumentKeepsItsProjectAsMacroEnabled) {
    auto pkg = Package::open(read_fixture("docx/toc.docx"));
    ASSERT_TRUE(pkg);
    std::string project("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    project += std::string(600, '\x01');
    // A reader finds the project through three places, and all are filled here: the parts
    // themselves, the relationships of the document and of the project, and the content types.
    pkg->parts["word/vbaProject.bin"] = project;
    pkg->parts["word/vbaData.xml"] =
        R"(<?xml version="1.0"?><wne:vbaSuppData xmlns:wne="http://schemas.microsoft.com/office/word/2006/wordml"/>)";
    pkg->parts["word/_rels/vbaProject.bin.rels"] = rel_xml({{"rId1", kVbaData, "vbaData.xml"}});
    std::string& rels = pkg->parts["word/_rels/document.xml.rels"];
    // Inserts in front of the closing tag. If the tag were not found, rfind would give npos and
    // insert would throw. The id rVba stays clear of the usual numbered ones.
    rels.insert(rels.rfind("</Relationships>"),
                "<Relationship Id=\"rVba\" Type=\"" + kVba + "\" Target=\"vbaProject.bin\"/>");
    std::string& types = pkg->parts["[Content_Types].xml"];
    types.insert(types.rfind("</Types>"),
                 R"(<Override PartName="/word/vbaProject.bin" ContentType="application/vnd.ms-office.vbaProject"/>)"
                 R"(<Override PartName="/word/vbaData.xml" ContentType="application/vnd.ms-word.vbaData+xml"/>)");
    // Reads the changed package directly, without packing it into a file first. The later reads go
    // through the written bytes.
    auto first = read::read_opened(*pkg);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->passthrough.contains("word/vbaProject.bin"));

    auto bytes = write::write_as(*first, Flavor::MacroDocument);
    ASSERT_TRUE(bytes);
    auto back = read::read(*bytes);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->passthrough.contains("word/vbaProject.bin"));
    EXPECT_EQ(text_of(back->passthrough.at("word/vbaProject.bin")), project);
    ASSERT_TRUE(back->passthrough.contains("word/vbaData.xml"));
    EXPECT_EQ(back->passthrough.at("word/vbaData.xml"), first->passthrough.at("word/vbaData.xml"));
    // The record of related parts must come back the same too, or a second save would lose
    // vbaData.xml even though its bytes are carried.
    EXPECT_EQ(back->passthrough.at("quirewell:vbaProject.related"),
              first->passthrough.at("quirewell:vbaProject.related"));
    std::string path = temp_file(*bytes, ".docm");
    if (tool_present(have_program("unzip"), "unzip")) {
        auto [rc, out] = run("unzip -t -q '" + path + "'");
        EXPECT_EQ(rc, 0) << out;
    }

    // Saved as a plain document the project is gone, and reading that back finds none.
    auto plain = write::write_as(*first, Flavor::Document);
    ASSERT_TRUE(plain);
    auto again = read::read(*plain);
    ASSERT_TRUE(again);
    // Both the project and the part that belongs to it must be gone. A related part left behind
    // would have no owner in the plain document.
    EXPECT_FALSE(again->passthrough.contains("word/vbaProject.bin"));
    EXPECT_FALSE(again->passthrough.contains("word/vbaData.xml"));
}

}  // namespace write_carried_test
}  // namespace quirewell::docx::testing
