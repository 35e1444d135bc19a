// Parts carried for a later save, and bibliography sources.
#include <gtest/gtest.h>

#include "docx/common/source_type.hpp"
#include "docx/read/read.hpp"
#include "docx/read/reader.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"
#include "testing/zip_builder.hpp"

namespace quirewell::docx::testing {
namespace {

// Gives a carried entry as text. A missing key yields "<absent>" and not an empty string, so a
// comparison can tell an entry that was not written from one that is empty, and no caller has to
// check for the key first.
std::string text_of(const doc::Document& d, const std::string& key) {
    auto it = d.passthrough.find(key);
    if (it == d.passthrough.end()) return "<absent>";
    return std::string(it->second->begin(), it->second->end());
}

const std::string kCustomXml = kRelBase + "customXml";
const std::string kChart = kRelBase + "chart";
const std::string kPackage = kRelBase + "package";

TEST(ReadCarried, FontTableAndUnmodelledRootsWithManifest) {
    // Stands before the read, so that warnings() further down gives what the read logged.
    watch_warnings();
    // The font table's relationships cover the cases apart: r1 and r2 share one font, r3 is
    // external, r4 names a part that is not in the package, and r5 names the content types. In the
    // body, rLink is quoted by the hyperlink, which keeps linked.xml out of the roots expected
    // below.
    Pkg p{
        R"(<w:p><w:hyperlink r:id="rLink"><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>)",
        {{"rF", "fontTable", "fontTable.xml"},
         {"rW", "webSettings", "webSettings.xml"},
         {"rP", "http://schemas.microsoft.com/office/2011/relationships/people", "people.xml"},
         {"rLink", "http://example.com/custom/unknownKind", "linked.xml"}},
        {{"word/fontTable.xml",
          R"(<w:fonts xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:font w:name="Times"><w:family w:val="roman"/></w:font></w:fonts)"},
         {"word/_rels/fontTable.xml.rels", rel_xml({{"r1", kRelBase + "font", "fonts/font1.odttf"},
                                                    {"r2", kRelBase + "font", "fonts/font1.odttf"},
                                                    {"r3", kRelBase + "hyperlink", "http://example.com/", "External"},
                                                    {"r4", kRelBase + "font", "fonts/gone.odttf"},
                                                    {"r5", kRelBase + "font", "../[Content_Types].xml"}})},
         {"word/fonts/font1.odttf", "FONT"},
         {"word/webSettings.xml", "<w:webSettings/>"},
         {"word/people.xml", "<w15:people/>"},
         {"word/linked.xml", "<x/>"}}};
    Package pkg = p.build();
    // The assignment replaces the whole root relationships part, so the main document has to be
    // named again beside the thumbnail; without rId1 nothing would lead to word/document.xml.
    pkg.parts["_rels/.rels"] =
        rel_xml({{"rId1", kOfficeDoc, "word/document.xml"},
                 {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail",
                  "docProps/thumbnail.jpeg"}});
    pkg.parts["docProps/thumbnail.jpeg"] = "JPEG";
    auto d = read::read_opened(pkg);
    ASSERT_TRUE(d);
    // The font table is not well-formed, yet it is carried with the font it relates to.
    EXPECT_NE(d->settings.romanFonts, std::vector<std::string>{"Times"});
    EXPECT_EQ(text_of(*d, "word/fonts/font1.odttf"), "FONT");
    // A root line starts with P when the package itself holds the relationship and with D when the
    // main part does. The font table is carried but is no root, and linked.xml is absent because
    // the body quotes rLink.
    EXPECT_EQ(
        text_of(*d, "quirewell:unmodelled.roots"),
        "P\thttp://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail\tdocProps/thumbnail.jpeg\n"
        "D\t" +
            kRelBase +
            "webSettings\tword/webSettings.xml\n"
            "D\thttp://schemas.microsoft.com/office/2011/relationships/people\tword/people.xml\n");
    EXPECT_EQ(text_of(*d, "quirewell:customXml.roots"), "<absent>");
    // Targets are written as full part names: "fonts/font1.odttf", seen from word/fontTable.xml,
    // becomes word/fonts/font1.odttf. r1 and r2 each keep an R line while the font has one P line.
    // r4 and r5 leave no line at all, and r3 keeps its address with the mark E.
    EXPECT_EQ(text_of(*d, "quirewell:embedded.parts"),
              "P\tdocProps/thumbnail.jpeg\tapplication/octet-stream\n"
              "P\tword/fontTable.xml\tapplication/xml\n"
              "P\tword/fonts/font1.odttf\tapplication/octet-stream\n"
              "P\tword/people.xml\tapplication/xml\n"
              "P\tword/webSettings.xml\tapplication/xml\n"
              "R\tword/fontTable.xml\tr1\t" +
                  kRelBase +
                  "font\tword/fonts/font1.odttf\tI\n"
                  "R\tword/fontTable.xml\tr2\t" +
                  kRelBase +
                  "font\tword/fonts/font1.odttf\tI\n"
                  "R\tword/fontTable.xml\tr3\t" +
                  kRelBase + "hyperlink\thttp://example.com/\tE\n");
    auto w = warnings();
    // One warning for r4, whose part is missing, and one for r5, whose target is refused by name.
    // Neither stops the other relationships from being carried.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], "quirewell_docx::read::embed docx: part word/fonts/gone.odttf of an embedded object is missing");
    EXPECT_EQ(w[1],
              "quirewell_docx::read::embed docx: not carrying part \"[Content_Types].xml\" for an embedded object");
}

// A part of a kind the model does not hold is a root of its own unless the main part names its
// relationship id in quotes: the whole id, wherever it stands. Past the first eight relationships
// the main part is looked at in another way, so more than eight are read here.
TEST(ReadCarried, UnmodelledPartsReferredByTheMainPartAreNoRoots) {
    // Each id in the table below meets this text in its own way. rId20 and Q stand in the run's
    // text without quotes, Z stands there in quotes, and rId200 is bare in the text but quoted in
    // an attribute. "x9" holds x and 9 as mere pieces, just as "rId2" holds rId.
    const std::string body =
        R"(<w:p><w:hyperlink r:id="rId2"><w:r><w:t>rId20 Q "Z" rId200</w:t></w:r></w:hyperlink>)"
        R"(<w:pPr><w:pStyle w:val="abcdef"/></w:pPr></w:p><w:p w:rsidR="rId200"/><w:p w:rsidR="x9"/>)";
    struct Case {
        std::string id;
        bool root;
    };
    // The flag says whether the part is expected as a root, which is the reverse of being referred
    // to: abcdef is quoted as a style name, not as a relationship id, and still counts as a
    // reference. Ten entries take the list past eight.
    const std::vector<Case> cases = {{"rId2", false},   {"rId20", true}, {"abcdef", false}, {"Q", true},
                                     {"rId200", false}, {"x", true},     {"Z", false},      {"9", true},
                                     {"x9", false},     {"rId", true}};
    std::vector<std::vector<std::string>> rels;
    std::vector<std::pair<std::string, std::string>> parts;
    std::string roots;
    // Each case gets a target of its own, so a wrong answer shows up as one line too many or too
    // few. The expected lines follow the order of the relationships.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string target = "extra" + std::to_string(i) + ".xml";
        rels.push_back({cases[i].id, "http://example.com/custom/unknownKind", target});
        parts.emplace_back("word/" + target, "<x/>");
        if (cases[i].root) roots += "D\thttp://example.com/custom/unknownKind\tword/" + target + "\n";
    }
    Pkg p{body, rels, parts};
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    EXPECT_EQ(text_of(*d, "quirewell:unmodelled.roots"), roots);
}

// The same when the read owns a package of a large main part, which it gives back as it reads the
// body, and large relationship and styles parts, which it inflates later than the rest: the
// search for references sees the whole main part, and the relationships are there to be read.
TEST(ReadCarried, UnmodelledRootsOfALargePackageReadAsTheyOpen) {
    // Quotes rId2 but not rId3, so of the two parts of unknown kind a.xml is referred to and b.xml
    // is left as the one root.
    const std::string referring = R"(<w:p w:rsidR="rId2"><w:r><w:t>x</w:t></w:r></w:p>)";
    // Memory is given back a large page at a time: the reference stands in the second, given back
    // well before the end.
    std::string before, after;
    // The two loops give about 2.87 MB before the reference and 2.39 MB after it, 5,257,780 bytes
    // together. That is only some 15,000 bytes above the 5 MiB asserted below, so neither count
    // can be lowered much.
    for (int i = 0; i < 60000; ++i) before += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
    for (int i = 0; i < 50000; ++i) after += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
    std::string styles = "<w:styles" + std::string(kNs) + ">";
    for (int i = 0; i < 3000; ++i)
        styles += R"(<w:style w:type="paragraph" w:styleId="S)" + std::to_string(i) + R"("><w:name w:val="s)" +
                  std::to_string(i) + R"("/><w:rPr><w:b/></w:rPr></w:style>)";
    styles += "</w:styles>";
    struct Case {
        const char* what;
        bool large_body, large_rels;
    };
    // Runs both sizes on and off in all four combinations, so a failure can be pinned to the large
    // body, the large relationships or the two together.
    for (const Case& c : {Case{"small", false, false}, Case{"large body", true, false},
                          Case{"large relationships", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<std::string>> rels = {{"rId1", "styles", "styles.xml"},
                                                      {"rId2", "http://example.com/custom/unknownKind", "a.xml"},
                                                      {"rId3", "http://example.com/custom/unknownKind", "b.xml"}};
        if (c.large_rels)
            for (int i = 0; i < 2500; ++i)
                rels.push_back(
                    {"rLink" + std::to_string(i), "hyperlink", "http://example.com/" + std::to_string(i), "E"});
        Pkg p{c.large_body ? before + referring + after : referring,
              rels,
              {{"word/a.xml", "<x/>"}, {"word/b.xml", "<y/>"}, {"word/styles.xml", styles}}};
        const Package built = p.build();
        if (c.large_body) {
            // The sizes are asserted so that a case cannot quietly turn into a small one, for
            // example after a change to the generated text, and go on passing without testing what
            // its name says.
            ASSERT_GE(built.get("word/document.xml")->size(), std::size_t(5) << 20);
        }
        if (c.large_rels) {
            ASSERT_GE(built.get("word/_rels/document.xml.rels")->size(), std::size_t(128) << 10);
        }
        // The parts are zipped again and go through read::read, which has to open the package
        // itself; read_opened would be handed parts that are already inflated.
        auto zipped = zip::zip_entries(zip::PartList(built.parts.begin(), built.parts.end()));
        ASSERT_TRUE(zipped);
        auto d = read::read(*zipped);
        ASSERT_TRUE(d) << d.error().message();
        EXPECT_EQ(text_of(*d, "quirewell:unmodelled.roots"), "D\thttp://example.com/custom/unknownKind\tword/b.xml\n");
        // 60,000 paragraphs before the reference, the referring one, and 50,000 after it make
        // 110,001 blocks, so no paragraph is lost or doubled while the body is given back.
        EXPECT_EQ(d->body.size(), c.large_body ? 110001u : 1u);
        // S2999 is the last of the 3,000 styles, so finding it with its bold set shows that the
        // styles part was read to its end.
        ASSERT_NE(d->styles.find("S2999"), nullptr);
        EXPECT_EQ(d->styles.find("S2999")->chr.bold, true);
    }
}

// The search for references a piece at a time finds what a search of the whole text finds,
// however the text is cut: a reference across two pieces, at the text's very start and end, in
// pieces of one byte.
TEST(ReadCarried, ReferencesSearchedPieceByPieceAreThoseOfTheWholeText) {
    const std::string unknown = "http://example.com/custom/unknownKind";
    // The answer has one flag for each relationship in list order, including those that cannot
    // count, so the six entries here line up with the six values in want.
    Rels rels;
    for (const auto& [id, kind] : std::vector<std::pair<std::string, std::string>>{
             {"rA", unknown}, {"rB", unknown}, {"rS", kRelBase + "styles"}, {"rC", unknown}, {"rD", unknown}})
        rels.list.push_back({id, kind, "word/x.xml", false});
    rels.list.push_back({"rE", unknown, "http://example.com/", true});
    // rA begins the text and rD ends it; rS is of a kind the model reads and rE external, so that
    // neither counts; rC stands nowhere quoted.
    const std::string text = R"("rA" <w:p r:id="rB"/> r:id="rS" "rE" rC" "rD")";
    const std::vector<bool> want = {true, true, false, false, true, false};
    // A quoted id such as "rA" takes four bytes with its quotes, so pieces of one, two or three
    // bytes cut through every reference. The last size hands over the text in one go.
    for (std::size_t piece :
         {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(5), std::size_t(16), text.size()}) {
        // A fresh search is made for each size, because found() reflects all the pieces given so
        // far and earlier matches would hide a miss.
        read::Reader::ReferenceSearch search(rels);
        ASSERT_TRUE(search.by_pieces());
        // The pieces follow one another without a gap or an overlap, each as a half-open range
        // from at, and std::min shortens the last one to the end of the text. The whole text is
        // passed along with each range.
        for (std::size_t at = 0; at < text.size(); at += piece)
            search.search(text, at, std::min(text.size(), at + piece));
        EXPECT_EQ(search.found(), want) << piece;
    }
    // Many relationships are searched for at once over the whole text instead.
    for (int i = 0; i < 8; ++i) rels.list.push_back({"rM" + std::to_string(i), unknown, "word/x.xml", false});
    EXPECT_FALSE(read::Reader::ReferenceSearch(rels).by_pieces());
}

// Large parts that only relationships the model does not read name are carried byte for byte
// when the read owns the package; one that another relationship has the body read is read as it
// stands; one that proves over the limits fails the read as it would have failed the opening.
TEST(ReadCarried, LargeCarriedPartsOfAnOwnedPackage) {
    const std::string effects_kind = "http://schemas.microsoft.com/office/2007/relationships/stylesWithEffects";
    std::string effects = "<w:styles" + std::string(kNs) + ">";
    // The loop runs until the text passes 300 KiB and not for a fixed number of styles, so the
    // part stays large if the markup of one style changes.
    for (int i = 0; effects.size() < (300u << 10); ++i)
        effects += R"(<w:style w:type="paragraph" w:styleId="E)" + std::to_string(i) + R"("/>)";
    effects += "</w:styles>";
    std::string header;
    // A paragraph with a four-digit number takes 38 bytes, so 200 KiB needs at least 5,390 of
    // them. The check for more than 5,000 header blocks further down rests on this.
    for (int i = 0; header.size() < (200u << 10); ++i)
        header += "<w:p><w:r><w:t>h" + std::to_string(i) + "</w:t></w:r></w:p>";
    header = part_xml("w:hdr", header);
    // Two relationships lead to header1.xml: rH, by which the section has it read as a header, and
    // rX of a kind the reader does not know. The body quotes rH alone, so the targets of rE and rX
    // are both roots.
    Pkg p{R"(<w:p><w:r><w:t>x</w:t></w:r></w:p><w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)",
          {{"rE", effects_kind, "stylesWithEffects.xml"},
           {"rH", "header", "header1.xml"},
           {"rX", "http://example.com/custom/unknownKind", "header1.xml"}},
          {{"word/stylesWithEffects.xml", effects}, {"word/header1.xml", header}}};
    const Package built = p.build();
    auto zipped = zip::zip_entries(zip::PartList(built.parts.begin(), built.parts.end()));
    ASSERT_TRUE(zipped);
    auto d = read::read(*zipped);
    ASSERT_TRUE(d) << d.error().message();
    // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of hundreds of KiB.
    EXPECT_TRUE(text_of(*d, "word/stylesWithEffects.xml") == effects);
    EXPECT_TRUE(text_of(*d, "word/header1.xml") == header);
    // The header's blocks are counted over all parts of the document because the key it is stored
    // under is not fixed here. The same header is thus both read into the model and carried byte
    // for byte.
    std::size_t header_blocks = 0;
    for (const auto& [id, part] : d->parts) header_blocks += part.blocks.size();
    EXPECT_GT(header_blocks, 5000u);
    EXPECT_EQ(text_of(*d, "quirewell:unmodelled.roots"),
              "D\t" + effects_kind +
                  "\tword/stylesWithEffects.xml\nD\thttp://example.com/custom/unknownKind\tword/header1.xml\n");

    // The same part expanding past what a part may, while it declares 2 MiB.
    std::vector<quirewell::testing::ZipItem> items;
    // Copies the package without the styles part, whose place the oversized entry takes under the
    // same name.
    for (const auto& [name, bytes] : built.parts)
        if (name != "word/stylesWithEffects.xml") items.emplace_back(name, bytes);
    std::uint32_t crc = 0;
    quirewell::testing::ZipItem bomb{"word/stylesWithEffects.xml", ""};
    // The deflate stream expands to 300 MiB while the entry declares 2 MiB, so the excess cannot
    // be seen from the declared size and comes to light only as the part is inflated.
    bomb.payload = quirewell::testing::deflated_zeros(300ull << 20, &crc);
    bomb.crc = crc;
    bomb.declared_size = 2u << 20;
    items.push_back(bomb);
    auto refused = read::read(quirewell::testing::build_zip(items));
    ASSERT_FALSE(refused);
    // The message names the part, so the failure can be traced to the carried entry although no
    // model code reads it.
    EXPECT_EQ(refused.error().message(),
              "limit exceeded: part word/stylesWithEffects.xml decompresses past the size limit");
}

TEST(ReadCarried, NothingCarriedWritesNoKeys) {
    auto d = read::read_opened(Pkg{"<w:p/>"}.build());
    ASSERT_TRUE(d);
    // The keys must be missing altogether, not present with empty text, which is why the map is
    // asked directly.
    for (const char* key : {"quirewell:embedded.parts", "quirewell:customXml.roots", "quirewell:unmodelled.roots"})
        EXPECT_FALSE(d->passthrough.count(key)) << key;
}

TEST(ReadCarried, RelationshipsPerPartAreBounded) {
    watch_warnings();
    std::vector<std::vector<std::string>> rels;
    // 1,030 relationships are six more than a part may keep. They are external, so no missing
    // target can add a warning of its own to the single one expected.
    for (int i = 0; i < 1030; ++i)
        rels.push_back({"r" + std::to_string(i), kRelBase + "hyperlink", "http://x/" + std::to_string(i), "External"});
    Pkg p{"<w:p/>",
          {{"rF", "fontTable", "fontTable.xml"}},
          {{"word/fontTable.xml", "<w:fonts/>"}, {"word/_rels/fontTable.xml.rels", rel_xml(rels)}}};
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    auto manifest = EmbeddedManifest::parse(text_of(*d, "quirewell:embedded.parts"));
    // Asserted before the lookup below, since operator[] on a map would insert an empty part and
    // hide that the font table was not carried.
    ASSERT_TRUE(manifest.parts.count("word/fontTable.xml"));
    EXPECT_EQ(manifest.parts["word/fontTable.xml"].rels.size(), 1024u);
    auto w = warnings();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("docx: part word/fontTable.xml has more than 1024 relationships; the rest are dropped"),
              std::string::npos);
}

TEST(ReadCarried, EmbeddedObjectsCarryWhatTheyReferTo) {
    // Drives the reader's own methods without a full read, so the package and the relationship
    // list are filled by hand. Targets in this list are already full part names, while those in
    // the charts' relationship parts are relative: "../embeddings/book.xlsx" seen from word/charts
    // is word/embeddings/book.xlsx.
    ReaderFixture f;
    f.pkg = Pkg{"<w:p/>"}.build();
    f.pkg.parts["word/charts/chart1.xml"] = "<c:chartSpace/>";
    f.pkg.parts["word/charts/chart2.xml"] = "<c:chartSpace/>";
    f.pkg.parts["word/charts/_rels/chart1.xml.rels"] = rel_xml({{"rW", kPackage, "../embeddings/book.xlsx"}});
    f.pkg.parts["word/charts/_rels/chart2.xml.rels"] = rel_xml({{"rW", kPackage, "../embeddings/book.xlsx"}});
    f.pkg.parts["word/embeddings/book.xlsx"] = "XLSX";
    f.rels.list = {{"rC1", kChart, "word/charts/chart1.xml", false},
                   {"rC2", kChart, "word/charts/chart2.xml", false},
                   {"rX", kChart, "word/charts/missing.xml", false},
                   {"rE", kRelBase + "hyperlink", "http://example.com/", true}};
    auto chart = [](const std::string& id) {
        El c("c:chart", {{"r:id", id}});
        return c;
    };
    // The last argument lists further ids to keep beside those in the element. Of the three, only
    // rC2 adds a reference: rE is external and rNone has no relationship, and here neither makes
    // the call fail.
    auto one = f.r.keep_embedded(chart("rC1"), f.rels, {"rE", "rNone", "rC2"});
    ASSERT_TRUE(one);
    ASSERT_EQ((*one)->refs.size(), 2u);
    EXPECT_EQ((*one)->refs[0], (doc::graphic::EmbeddedRef{"rC1", kChart, "word/charts/chart1.xml", false}));
    EXPECT_EQ((*one)->refs[1].id, "rC2");
    EXPECT_NE((*one)->xml.find("<c:chart "), std::string::npos);
    // The namespace is declared in the kept text itself, so the fragment can be parsed without the
    // document it came from.
    EXPECT_NE((*one)->xml.find("xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""),
              std::string::npos);
    // The workbook both charts relate to is carried once, and each chart lists it.
    EXPECT_EQ(f.r.carried.size(), 3u);
    EXPECT_EQ(f.r.carried.at("word/charts/chart1.xml").rels.at(0).target, "word/embeddings/book.xlsx");
    EXPECT_EQ(f.r.carried.at("word/charts/chart2.xml").rels.at(0).target, "word/embeddings/book.xlsx");

    // An id that stands in the object itself is treated more strictly than one in the extra list:
    // with no relationship for it, or with its part missing from the package, the whole object is
    // not kept.
    EXPECT_FALSE(f.r.keep_embedded(chart("rNone"), f.rels));
    EXPECT_FALSE(f.r.keep_embedded(chart("rX"), f.rels));
    El many("c:chart");
    // One object may refer to 64 relationships. With 65 it is refused as a whole and not cut
    // short; once the last node is removed it is kept, although the relationship list still holds
    // 65 entries, so the limit counts what the object uses.
    for (int i = 0; i < 65; ++i) many.nodes.emplace_back(El("c:x", {{"r:id", "rE" + std::to_string(i)}}));
    f.rels.list.clear();
    for (int i = 0; i < 65; ++i)
        f.rels.list.push_back({"rE" + std::to_string(i), kRelBase + "hyperlink", "http://x", true});
    EXPECT_FALSE(f.r.keep_embedded(many, f.rels));
    many.nodes.pop_back();
    EXPECT_TRUE(f.r.keep_embedded(many, f.rels));
}

TEST(ReadCarried, PartNamesThatCannotStandInTheManifestAreRefused) {
    watch_warnings();
    ReaderFixture f;
    f.pkg = Pkg{"<w:p/>"}.build();
    // The part is present in the package, so the refusal comes from its name: a tab inside it
    // would split the manifest line into too many fields. The next name differs from the main
    // part's in letter case alone, and the third is a relationships part; both are refused as
    // well.
    f.pkg.parts["word/a\tb.xml"] = "<x/>";
    EXPECT_FALSE(f.r.keep_part("word/a\tb.xml"));
    EXPECT_FALSE(f.r.keep_part("word/document.XML"));
    EXPECT_FALSE(f.r.keep_part("word/_rels/document.xml.rels"));
    auto w = warnings();
    ASSERT_EQ(w.size(), 3u);
    // The tab is written as a backslash and a t in the log, which keeps the message on one
    // readable line.
    EXPECT_EQ(w[0], "quirewell_docx::read::embed docx: not carrying part \"word/a\\tb.xml\" for an embedded object");
    EXPECT_TRUE(f.r.carried.empty());
}

// ---- bibliography sources ----

std::string sources_xml(const std::string& style, const std::string& sources) {
    return R"(<b:Sources xmlns:b="http://schemas.openxmlformats.org/officeDocument/2006/bibliography" SelectedStyle="\APA.XSL" StyleName=")" +
           style + R"(">)" + sources + "</b:Sources>";
}
// Last is written even when it is empty, which lets person("") stand for a contributor without a
// name; First and Middle are left out when empty.
std::string person(const std::string& last, const std::string& first = "", const std::string& middle = "") {
    std::string s = "<b:Person><b:Last>" + last + "</b:Last>";
    if (!first.empty()) s += "<b:First>" + first + "</b:First>";
    if (!middle.empty()) s += "<b:Middle>" + middle + "</b:Middle>";
    return s + "</b:Person>";
}

TEST(ReadSources, FieldsContributorsAndDuplicates) {
    // The seven sources differ in where names stand: the first nests Author inside Author, the
    // second has the name list directly, and the fifth has its Editor outside Author. The third
    // repeats the title and author of the second, and the last has nothing but a year.
    const std::string first =
        "<b:Source><b:Tag>Doe24</b:Tag><b:SourceType>journalArticle</b:SourceType><b:Title>T</b:Title>"
        "<b:Author><b:Author><b:NameList>" +
        person("Doe", "Jane", "Q") + person("Roe", "Rick") + person("") +
        "</b:NameList></b:Author><b:Editor><b:NameList>" + person("Ed") +
        "</b:NameList></b:Editor></b:Author>"
        "<b:YearAccessed>2024</b:YearAccessed><b:MonthAccessed>5</b:MonthAccessed><b:DayAccessed>7</b:DayAccessed>"
        "<b:StandardNumber>ISBN 1</b:StandardNumber><b:JournalName>J</b:JournalName></b:Source>"
        "<b:Source><b:SourceType>Book</b:SourceType><b:Title>U</b:Title><b:Author><b:NameList>" +
        person("Solo") +
        "</b:NameList></b:Author><b:YearAccessed>2024</b:YearAccessed><b:MonthAccessed>5</b:MonthAccessed></b:Source>"
        "<b:Source><b:Title>U</b:Title><b:Author><b:NameList>" +
        person("Solo") +
        "</b:NameList></b:Author></b:Source>"
        "<b:Source><b:Title>V</b:Title></b:Source>"
        "<b:Source><b:Title>V</b:Title><b:Editor><b:NameList>" +
        person("E") +
        "</b:NameList></b:Editor></b:Source>"
        "<b:Source><b:Title>W</b:Title><b:Author><b:Corporate>Acme</b:Corporate></b:Author><b:Year>1999</b:Year></b:Source>"
        "<b:Source><b:Year>2000</b:Year></b:Source>";
    const std::string style(100, 's');
    // Only item1.xml has a relationship, yet item3.xml is read too, so bibliography parts are also
    // found by their names. item17.xml is not looked at: its source Never is missing from the
    // result.
    Pkg p{"<w:p/>",
          {{"rX", kCustomXml, "../customXml/item1.xml"}},
          {{"customXml/item1.xml", sources_xml(style, first)},
           {"customXml/item3.xml",
            sources_xml("Other",
                        "<b:Source><b:Tag>Doe24</b:Tag><b:Title>again</b:Title></b:Source>"
                        "<b:Source><b:Tag>Late</b:Tag><b:SourceType> Misc </b:SourceType></b:Source>")},
           {"customXml/item17.xml", sources_xml("", "<b:Source><b:Tag>Never</b:Tag></b:Source>")}}};
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    // The style comes from the first part and is cut from 100 to 64 characters; "Other" in
    // item3.xml does not replace it.
    EXPECT_EQ(d->settings.bibStyle, std::string(64, 's'));
    // Five of the seven sources in item1.xml remain, as the repeated U and the one with just a
    // year are dropped. From item3.xml only Late is added, because the tag Doe24 is already taken.
    // The two named V both stay, since one has an editor.
    ASSERT_EQ(d->sources.size(), 6u);
    const auto& a = d->sources[0];
    EXPECT_EQ(a.tag, "Doe24");
    EXPECT_EQ(a.kind, "article");  // a known name matches with its first letter in either case
    // Names are joined with "; ", a middle name follows the first after a space, and the person
    // with an empty last name leaves no stray separator.
    EXPECT_EQ(a.author, "Doe, Jane Q; Roe, Rick");
    EXPECT_EQ(a.editor, "Ed");
    EXPECT_EQ(a.accessed, "2024-5-7");
    EXPECT_EQ(a.doi, "ISBN 1");
    EXPECT_EQ(a.journal, "J");
    EXPECT_EQ(d->sources[1].author, "Solo");
    EXPECT_EQ(d->sources[1].kind, "book");
    // Month and day are not padded with zeros, and a missing day shortens the date instead of
    // leaving a trailing dash.
    EXPECT_EQ(d->sources[1].accessed, "2024-5");
    EXPECT_EQ(d->sources[2].title, "V");
    EXPECT_EQ(d->sources[3].editor, "E");
    EXPECT_EQ(d->sources[4].title, "W");
    // A corporate author is not taken as a name, and the year of publication does not find its way
    // into the access date.
    EXPECT_EQ(d->sources[4].author, "");
    EXPECT_EQ(d->sources[4].accessed, "");
    EXPECT_EQ(d->sources[5].tag, "Late");
    // The spaces around Misc are trimmed before the name is matched.
    EXPECT_EQ(d->sources[5].kind, "other");
    // Bibliography parts are written again from the sources; nothing of them is carried.
    EXPECT_EQ(text_of(*d, "quirewell:customXml.roots"), "<absent>");
}

TEST(ReadSources, SourceKinds) {
    // A known name matches with its first letter in either case and otherwise only as spelled;
    // anything else is its own kind in lower case.
    const std::pair<const char*, const char*> cases[] = {{"", "book"},
                                                         {"  ", "book"},
                                                         {"Book", "book"},
                                                         {"book", "book"},
                                                         {"BookSection", "bookSection"},
                                                         {"bookSection", "bookSection"},
                                                         {"booksection", "booksection"},
                                                         {"Misc", "other"},
                                                         {"JournalArticle", "article"},
                                                         {"journalArticle", "article"},
                                                         {"journalarticle", "journalarticle"},
                                                         {"Journalarticle", "journalarticle"},
                                                         {"JOURNALARTICLE", "journalarticle"},
                                                         {"documentFromInternetSite", "website"},
                                                         {"DocumentFromInternetSite", "website"},
                                                         {"InternetSite", "website"},
                                                         {"internetsite", "internetsite"},
                                                         {"film", "film"},
                                                         {"FILM", "film"},
                                                         {" SoundRecording ", "soundrecording"},
                                                         {"ArticleInAPeriodical", "periodical"},
                                                         {"conferenceProceedings", "conference"},
                                                         {"article", "article"},
                                                         {"Article", "article"},
                                                         {"website", "website"},
                                                         {"Art", "art"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(write::from_source_type(in), out) << in;
}

TEST(ReadSources, CustomXmlOtherThanSourcesIsCarriedAndTooManySourcesWarn) {
    watch_warnings();
    std::string many;
    // The tags are all different, so none of the 10,005 sources drops out as a duplicate and the
    // limit alone accounts for the five that are missing.
    for (int i = 0; i < 10005; ++i) many += "<b:Source><b:Tag>t" + std::to_string(i) + "</b:Tag></b:Source>";
    Pkg p{"<w:p/>",
          {{"rX", kCustomXml, "../customXml/item1.xml"}, {"rY", kCustomXml, "../customXml/item2.xml"}},
          {{"customXml/item1.xml", sources_xml("", many)}, {"customXml/item2.xml", "<data xmlns=\"urn:x\"/>"}}};
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->sources.size(), 10000u);
    // Custom XML has its own list of roots, apart from the unmodelled ones. item1.xml is not in
    // it, although its relationship is of the same kind, because it was read as a bibliography.
    EXPECT_EQ(text_of(*d, "quirewell:customXml.roots"), "D\t" + kCustomXml + "\tcustomXml/item2.xml\n");
    EXPECT_EQ(text_of(*d, "customXml/item2.xml"), "<data xmlns=\"urn:x\"/>");
    auto w = warnings();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], "quirewell_docx::read docx: more than 10000 bibliography sources; the rest are dropped");
}

TEST(ReadSources, UnreadableCandidateIsLogged) {
    watch_warnings();
    // No relationship names the part and its text breaks off inside the start tag. It is still
    // tried because of its name, and the failure costs a warning but not the document.
    Pkg p{"<w:p/>", {}, {{"customXml/item2.xml", "<b:Sources"}}};
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    auto w = warnings();
    ASSERT_EQ(w.size(), 1u);
    // Only the start is compared, which leaves the parser free to add details of its own after it.
    EXPECT_TRUE(
        w[0].starts_with("quirewell_docx::read docx: ignoring unreadable customXml bibliography: malformed XML"))
        << w[0];
}

}  // namespace
}  // namespace quirewell::docx::testing
