// The DOCX writer: the package's entries, order, relationships and content types; the story,
// section, note, comment, style, numbering and settings parts; and round trips through our
// reader and through other programs.
#include <limits>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "doc/drawing/graphic.hpp"
#include "doc/drawing/smart_art.hpp"
#include "doc/eq/eq_field.hpp"
#include "doc/model/budget.hpp"
#include "docx/common/container.hpp"
#include "docx/common/kept_part.hpp"
#include "docx/common/names.hpp"
#include "docx/common/settings_merge.hpp"
#include "docx/forms/flat.hpp"
#include "docx/forms/wordml2003_write.hpp"
#include "docx/forms/xml_entry.hpp"
#include "docx/read/read.hpp"
#include "docx/write/part_rels.hpp"
#include "docx/write/sdt.hpp"
#include "docx/write/write.hpp"
#include "docx/write/writer.hpp"
#include "helpers.hpp"
#include "package_writers.hpp"
#include "read_helpers.hpp"
#include "testing/files.hpp"
#include "testing/office_suite.hpp"
#include "write_helpers.hpp"

namespace quirewell::doc::budget::detail {
// Redeclared by hand so that the estimate test at the end can call it directly. The parameter list
// has to match the definition exactly: a differing one would name another overload, which compiles
// here and fails only when the tests are linked.
std::uint64_t markup_estimate(const para::Paragraph& p);
}  // namespace quirewell::doc::budget::detail

namespace quirewell::docx::testing {
namespace write_test {

using doc::Document;
using doc::props::CharProps;
namespace para = doc::para;
namespace obj = doc::para::obj;

// The default properties leave the run with nothing set, and the writer prints such a run as a
// bare w:r with no w:rPr. Many expected strings below depend on that, so a default that set
// anything would break them together.
para::Paragraph text_para(std::string_view text, CharProps props = {}) {
    return para::Paragraph::with_text(text, props);
}

// A paragraph of text runs and objects: each item is a text (run) or an object.
struct Item {
    // These constructors are implicit on purpose: build_para takes nested brace lists, so an item
    // can be written as {"text"}, {"text", props} or {InlineObject(...), props}. The const char*
    // form lets a string literal match a constructor directly. Marking any of them explicit would
    // stop the brace lists from compiling.
    Item(std::string t, CharProps p = {}) : text(std::move(t)), props(std::move(p)) {}           // NOLINT
    Item(const char* t, CharProps p = {}) : text(t), props(std::move(p)) {}                      // NOLINT
    Item(para::InlineObject o, CharProps p = {}) : object(std::move(o)), props(std::move(p)) {}  // NOLINT
    std::string text;
    // When this is set the item is an object and its text is ignored. An unset object makes the
    // item a text run, even when the text is empty.
    std::optional<para::InlineObject> object;
    CharProps props;
};
// Keeps the paragraph's three lists in step: run lengths are UTF-8 byte counts that add up to the
// size of the text, and objects stand in the same order as their placeholders. For example {"a"},
// an object, {"b"} gives 5 bytes of text, runs of 1, 3 and 1 bytes, and one object.
para::Paragraph build_para(const std::vector<Item>& items) {
    para::Paragraph p;
    for (const Item& it : items) {
        if (it.object) {
            // These three bytes are U+FFFC, the object replacement character. The run pushed below
            // is 3 long for that reason; any other length would shift every later run against the
            // text.
            p.text += "\xEF\xBF\xBC";
            p.objects.push_back(*it.object);
            p.runs.push_back({3, it.props});
        } else {
            p.text += it.text;
            p.runs.push_back({it.text.size(), it.props});
        }
    }
    // Two neighbouring items with equal properties stay two runs here. Joining them is left to the
    // writer, as the tests of tabs, breaks and moves show.
    return p;
}

// Page borders are written measured from the page edge, the way the pages draw a side's space,
// so that another program puts them where we do; the space reads back unchanged.
TEST(WriteSections, PageBordersAreMeasuredFromThePageEdge) {
    // Within the format's 31 pt the space is written from the page edge; further from the edge
    // it is written from the text inside the 72 pt margins. Either way it reads back as it was.
    struct Case {
        // In points, measured from the page edge as the model holds it. At 50 pt the distance is
        // past the 31 pt limit, so it is turned round to count from the text: 72 pt of margin less
        // 50 leaves the 22 in the expected markup.
        float space;
        const char* written;
    } cases[] = {
        {24, R"(<w:pgBorders w:offsetFrom="page"><w:top w:val="double" w:sz="12" w:space="24")"},
        {50, R"(<w:pgBorders w:offsetFrom="text"><w:top w:val="double" w:sz="12" w:space="22")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        doc::props::Border side;
        side.style = doc::props::BorderStyle::double_;
        // Border widths are written in eighths of a point, so 1.5 pt comes out as w:sz 12.
        side.width = 1.5f;
        side.space = c.space;
        doc::props::Borders borders;
        // The same border on all four sides works with one expected number because the default
        // section has equal 72 pt margins. With unequal margins a space counted from the text
        // would differ from side to side.
        borders.top = borders.left = borders.bottom = borders.right = side;
        doc::section::SectionProps s;
        s.pageBorders = borders;
        W w;
        // Called directly on a writer, so only the section's properties are produced, with no
        // package around them. The round trip further down covers the rest of the way.
        write::sectpr_body(w, s);
        // The markup is taken from a temporary built from w, which leaves w with its text for the
        // failure message to print in the same way.
        EXPECT_NE(xml::W(w).take().find(c.written), std::string::npos) << xml::W(w).take();
        Document d;
        d.lastSection = s;
        const auto back = saved_and_reopened(d).lastSection.pageBorders;
        ASSERT_TRUE(back);
        // The loop goes over pointers to the optional sides, so each one is first checked to be
        // present and only then read. The space must be the original 24 or 50, not the number
        // written.
        for (const auto* read : {&back->top, &back->left, &back->bottom, &back->right}) {
            ASSERT_TRUE(*read);
            EXPECT_FLOAT_EQ((*read)->space, c.space);
        }
    }
}

// Sets only the four fields most tests need; parent, resolved state and durable id keep their
// defaults and are filled in afterwards where a test wants them. The part has to be an id returned
// by add_part for a comment part, since the comment's text lives there and not in this record.
doc::Comment comment_of(std::string author, std::string initials, std::string date, std::uint32_t part) {
    doc::Comment c;
    c.author = std::move(author);
    c.initials = std::move(initials);
    c.date = std::move(date);
    c.part = part;
    return c;
}

// The body is cleared first because a new Document already has a paragraph (CoreAndAppProperties
// counts one in a document it never fills). An empty list therefore gives a body with no blocks at
// all, which some tests use as a starting point.
Document body_doc(std::vector<para::Paragraph> paras) {
    Document d;
    d.body.clear();
    for (auto& p : paras) d.body.push_back(doc::para_block(std::move(p)));
    return d;
}

// The body of the main part, between <w:body> and the final section properties.
std::string body_of(const Document& d) {
    // Writes the whole package and cuts out the part of interest, so every test built on this
    // helper also runs the complete save path.
    auto parts = parts_of(d);
    const std::string& m = parts["word/document.xml"];
    auto a = m.find("<w:body>");
    // The search runs from the end because paragraphs that close a section carry a w:sectPr of
    // their own; a search from the front would cut the body at the first section break.
    auto b = m.rfind("<w:sectPr>");
    // With either mark missing the whole part is returned, so a failing comparison prints
    // everything that was written and not an empty string.
    if (a == std::string::npos || b == std::string::npos) return m;
    // The 8 is the length of "<w:body>".
    return m.substr(a + 8, b - a - 8);
}

// Gives one string per paragraph, going into table cells as well: the two-by-two table of
// rich_document yields four lines. Comparing these lists compares the text of two documents
// without looking at formatting.
std::vector<std::string> lines_of(const doc::Blocks& blocks) {
    std::vector<std::string> out;
    body_lines(blocks, out);
    return out;
}

// ---- package assembly ---------------------------------------------------------------------

TEST(WritePackage, PartRelationshipsShareAnIdPerTypeTargetAndMode) {
    // A relationship is looked up by type, target and mode together. The calls below change one of
    // the three at a time to show that each counts.
    write::PartRels rels;
    const std::string image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
    const std::string link = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
    EXPECT_EQ(rels.add(image, "media/image1.png"), "rId1");
    EXPECT_EQ(rels.add(link, "media/image1.png", true), "rId2") << "external: another relationship";
    EXPECT_EQ(rels.add(image, "media/image1.png"), "rId1") << "the same picture again";
    EXPECT_EQ(rels.add(link, "media/image1.png"), "rId3") << "internal with another type";
    EXPECT_EQ(rels.add(link, "media/image1.png", true), "rId2");
    // The id rId2 is already taken by the external link, so this call is ignored: the list stays
    // at three entries and rId2 keeps its first target. Overwriting it would redirect markup that
    // already names the id.
    rels.add_with_id("rId2", image, "media/other.png");
    ASSERT_EQ(rels.list.size(), 3u);
    EXPECT_EQ(rels.list[1].target, "media/image1.png") << "an id in the list already changes nothing";
    // The fourth distinct relationship gets rId4, which also shows that the ignored call above
    // used up no number. The ampersand in the target is escaped when the list is turned into XML.
    EXPECT_EQ(rels.add(image, "a&b"), "rId4");
    EXPECT_NE(rels.xml().find(R"(<Relationship Id="rId4" Type=")" + image + R"(" Target="a&amp;b"/>)"),
              std::string::npos);
}

// Pins the exact set and order of the entries. Anything that adds a part to a blank document, or
// moves one, has to be a deliberate change here too, since the numbers rId1 to rId3 below follow
// from the same order.
TEST(WritePackage, BlankDocumentHasTheFixedPartsInOrder) {
    Document d;
    EXPECT_EQ(names_of(d),
              (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                        "word/_rels/document.xml.rels", "word/styles.xml", "word/settings.xml",
                                        "word/theme/theme1.xml", "docProps/core.xml", "docProps/app.xml"}));
    // The written parts are put into a Package again so that its rels() can find the relationships
    // part belonging to each source and give the targets as full names inside the package, such as
    // "word/styles.xml".
    Package p;
    for (auto& [n, b] : parts_of(d)) p.parts[n] = b;
    Rels main = p.rels("word/document.xml");
    ASSERT_EQ(main.list.size(), 3u);
    EXPECT_EQ(main.list[0], (Rel{"rId1", std::string(names::rel_styles), "word/styles.xml", false}));
    EXPECT_EQ(main.list[1].id, "rId2");
    EXPECT_TRUE(rel_is(main.list[1].kind, names::rel_settings));
    EXPECT_TRUE(rel_is(main.list[2].kind, names::rel_theme));
    EXPECT_EQ(main.list[2].target, "word/theme/theme1.xml");
    // The empty name asks for the relationships of the package itself, the ones kept in
    // "_rels/.rels".
    Rels pkg = p.rels("");
    ASSERT_EQ(pkg.list.size(), 3u);
    EXPECT_EQ(pkg.list[0].target, "word/document.xml");
    EXPECT_EQ(pkg.list[1].target, "docProps/core.xml");
    EXPECT_EQ(pkg.list[2].target, "docProps/app.xml");

    const std::string& ct = p.parts["[Content_Types].xml"];
    std::vector<std::string> overrides;
    // Walks over each PartName attribute in turn. The 10 is the length of the text searched for,
    // so the value starts at at + 10 and runs to the next quotation mark; going on from at + 1
    // finds the following one.
    for (std::size_t at = ct.find("PartName=\""); at != std::string::npos; at = ct.find("PartName=\"", at + 1))
        overrides.push_back(ct.substr(at + 10, ct.find('"', at + 10) - at - 10));
    // The overrides come in the order of the parts. The relationship parts are missing from the
    // list because the Default entry for the extension "rels", checked next, already gives them
    // their type.
    EXPECT_EQ(overrides,
              (std::vector<std::string>{"/word/document.xml", "/word/styles.xml", "/word/settings.xml",
                                        "/word/theme/theme1.xml", "/docProps/core.xml", "/docProps/app.xml"}));
    EXPECT_NE(
        ct.find(
            R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>)"),
        std::string::npos);
    EXPECT_NE(
        ct.find(
            R"(PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml")"),
        std::string::npos);
}

TEST(WritePackage, FlavourChangesOnlyTheMainContentType) {
    Document d;
    // The ordinary document is the yardstick: each other flavour is written from the same model
    // and compared with it part by part, so any second difference shows up under the name of its
    // part.
    auto plain = parts_of(d, Flavor::Document);
    struct Case {
        Flavor flavor;
        const char* type;
    } cases[] = {
        {Flavor::MacroDocument, "application/vnd.ms-word.document.macroEnabled.main+xml"},
        {Flavor::Template, "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"},
        {Flavor::MacroTemplate, "application/vnd.ms-word.template.macroEnabledTemplate.main+xml"},
    };
    for (const Case& c : cases) {
        auto other = parts_of(d, c.flavor);
        for (auto& [n, b] : plain) {
            if (n == "[Content_Types].xml") {
                std::string want = b;
                std::string from = std::string(names::ct_main_document);
                // Only the main part's type is exchanged in the expected text. If the plain
                // package did not contain that type, find would return npos and replace would
                // throw, so the test cannot pass by comparing two unchanged strings.
                want.replace(want.find(from), from.size(), c.type);
                EXPECT_EQ(other[n], want);
            } else {
                EXPECT_EQ(other[n], b) << n;
            }
        }
    }
}

TEST(WritePackage, EveryXmlPartIsWellFormedAndStartsWithTheDeclaration) {
    // The document is given characters that need escaping, an empty paragraph, a comment, a custom
    // property and a list. These bring in the optional parts, so the loop sees more than the fixed
    // set of a blank document.
    Document d = body_doc({text_para("One & <two>"), text_para("")});
    d.comments[1] = comment_of("Ann", "A", "2024-01-01T00:00:00Z",
                               d.add_part(doc::PartKind::comment, {doc::para_block(text_para("note"))}));
    d.customProps.push_back({"Client", "lpwstr", "X"});
    doc::numbering::AbstractNum list;
    list.id = 1;
    list.levels.push_back(doc::numbering::Level{});
    d.numbering.abstracts.push_back(list);
    for (auto& [n, b] : parts_of(d)) {
        // The declaration and the newline after it are compared as a prefix, one byte longer than
        // the constant.
        EXPECT_EQ(b.substr(0, names::xml_declaration.size() + 1), std::string(names::xml_declaration) + "\n") << n;
        EXPECT_TRUE(parse_ns(b).has_value()) << n;
    }
}

TEST(WritePackage, PushPartPutsRelationshipsRightBeforeThePart) {
    PartList entries;
    write::Overrides overrides;
    write::PartRels rels;
    rels.add(names::rel_image, "media/a.png");
    // The relationships go in as an entry of their own just ahead of the part: "word/header1.xml"
    // gets "word/_rels/header1.xml.rels". The list is moved in, so rels is not used again
    // afterwards.
    write::push_part(entries, overrides, "word/header1.xml", "<x/>", "t", std::move(rels));
    // An empty list of relationships produces no entry. That is why three parts make five entries
    // and not six.
    write::push_part(entries, overrides, "customXml/item1.xml", "<y/>", "u", {});
    write::PartRels root_rels;
    root_rels.add("k", "t");
    // A part without a folder puts its relationships in "_rels/" at the top of the package, with
    // no leading slash.
    write::push_part(entries, overrides, "root.xml", "<z/>", "v", std::move(root_rels));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].first, "word/_rels/header1.xml.rels");
    EXPECT_EQ(entries[1].first, "word/header1.xml");
    EXPECT_EQ(entries[2].first, "customXml/item1.xml");
    EXPECT_EQ(entries[3].first, "_rels/root.xml.rels");
    // Names in the list of overrides start with a slash, while the entry names in the package do
    // not. Mixing up the two forms would leave a part without its type.
    EXPECT_EQ(overrides[0], (std::pair<std::string, std::string>{"/word/header1.xml", "t"}));
}

TEST(WritePackage, UnbalancedFieldsAreBalancedOnACopyOnly) {
    // The field start has no matching end, so the ranges of this paragraph do not balance. The
    // writer leaves the start out altogether and does not invent an end for it.
    Document d = body_doc({build_para({{"a"}, {para::InlineObject(obj::FieldStart{"PAGE", false})}, {"b"}})});
    ASSERT_TRUE(d.has_unbalanced_field_ranges());
    std::string body = body_of(d);
    EXPECT_EQ(body.find("fldChar"), std::string::npos);
    // Asked again after the save: the model must still hold the lone start, because balancing is
    // done on a copy and a save may not alter the document being edited.
    EXPECT_TRUE(d.has_unbalanced_field_ranges());
}

TEST(WritePackage, CustomPropertiesGetPartRelationshipAndOverride) {
    Document d;
    d.customProps.push_back({"Client", "lpwstr", "Acme"});
    // The custom properties come last in the package, after the core and app properties, and take
    // the next free package relationship: document, core and app use rId1 to rId3, so this one is
    // rId4.
    auto names = names_of(d);
    EXPECT_EQ(names.back(), "docProps/custom.xml");
    auto parts = parts_of(d);
    EXPECT_NE(
        parts["_rels/.rels"].find(
            R"(Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties" Target="docProps/custom.xml")"),
        std::string::npos);
    EXPECT_NE(
        parts["[Content_Types].xml"].find(
            R"(<Override PartName="/docProps/custom.xml" ContentType="application/vnd.openxmlformats-officedocument.custom-properties+xml"/>)"),
        std::string::npos);
    Document back = saved_and_reopened(d);
    // The comparison covers the whole entries: name, type word and value.
    EXPECT_EQ(back.customProps, d.customProps);
}

// Every spelling of an on/off value reads as what it says and comes back so: an explicit off of a
// style turns off what its base style turns on (a heading's keep-with-next), and the document
// defaults and settings keep theirs.
TEST(WritePackage, OnOffSpellingsInStylesAndSettingsSurviveSaving) {
    struct Case {
        const char* val;
        bool on;
    };
    // Three spellings for on and three for off. The spelling is used in three places of the
    // package built below: the child style, the paragraph defaults and the settings.
    for (const Case& c : {Case{"true", true}, Case{"on", true}, Case{"1", true}, Case{"false", false},
                          Case{"off", false}, Case{"0", false}}) {
        std::string v = c.val;
        // The base style turns keep-with-next on and the child repeats the property with the
        // spelling under test. An off value must therefore be stored as an explicit false: were it
        // dropped as if absent, the child would inherit true from its base.
        Pkg p{"<w:p><w:pPr><w:pStyle w:val=\"Child\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>",
              {{"rId1", "styles", "styles.xml"}, {"rId2", "settings", "settings.xml"}},
              {{"word/styles.xml",
                part_xml("w:styles", "<w:docDefaults><w:pPrDefault><w:pPr><w:suppressAutoHyphens w:val=\"" + v +
                                         "\"/></w:pPr></w:pPrDefault></w:docDefaults>"
                                         "<w:style w:type=\"paragraph\" w:styleId=\"Base\"><w:name w:val=\"Base\"/>"
                                         "<w:pPr><w:keepNext w:val=\"true\"/></w:pPr></w:style>"
                                         "<w:style w:type=\"paragraph\" w:styleId=\"Child\"><w:name w:val=\"Child\"/>"
                                         "<w:basedOn w:val=\"Base\"/><w:pPr><w:keepNext w:val=\"" +
                                         v + "\"/></w:pPr></w:style>")},
               {"word/settings.xml", part_xml("w:settings", "<w:autoHyphenation w:val=\"" + v + "\"/>")}}};
        auto read = read::read_opened(p.build());
        ASSERT_TRUE(read) << v;
        Document back = saved_and_reopened(*read);
        // The same checks run on the document as read and on the one saved and opened again. The
        // words added to each message tell a value lost in reading from one lost in writing.
        for (const Document* d : {&*read, &back}) {
            const char* when = d == &back ? " (saved)" : " (read)";
            const doc::styles::Style* base = d->styles.get("Base");
            const doc::styles::Style* child = d->styles.get("Child");
            ASSERT_TRUE(base && child) << v << when;
            EXPECT_EQ(base->para.keepNext, std::optional<bool>(true)) << v << when;
            // Compared with an engaged optional, not just with a truth value. An empty optional
            // would mean that the style says nothing, which differs from saying off.
            EXPECT_EQ(child->para.keepNext, std::optional<bool>(c.on)) << v << when;
            EXPECT_EQ(d->styles.defaultPara.suppressHyphens, std::optional<bool>(c.on)) << v << when;
            EXPECT_EQ(d->settings.autoHyphenation, c.on) << v << when;
        }
    }
}

// The revision count written is the model's: a count of none (0, or text that is no number) is
// not written, and a count the document gets on saving is written once.
TEST(WritePackage, RevisionCountIsTheModelsCount) {
    struct Case {
        const char* revision;
        std::uint32_t counted;  // the model's count before writing (a save numbers the next revision)
        const char* written;    // the cp:revision written, "" for none
    };
    // In the pair {"0", 1, "1"} the source has a count of none and the model counts 1 before the
    // write, so exactly that 1 must appear and the old 0 must not survive beside it.
    for (const Case& c : {Case{"0", 0, ""}, Case{" 0 ", 0, ""}, Case{"0", 1, "1"}, Case{"7", 7, "7"}, Case{"-3", 0, ""},
                          Case{"none", 0, ""}}) {
        Pkg p{
            "<w:p/>",
            {},
            {{"docProps/core.xml",
              R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties">)"
              R"(<cp:revision>)" +
                  std::string(c.revision) + "</cp:revision></cp:coreProperties>"}}};
        auto d = read::read_opened(p.build());
        ASSERT_TRUE(d) << c.revision;
        // Sets the model's count after reading, in place of whatever the reader made of the text.
        // For "-3" and "none" it is 0, and 0 means that no element is written.
        d->core.revision = c.counted;
        auto parts = parts_of(*d);
        const std::string& core = parts["docProps/core.xml"];
        std::size_t first = core.find("<cp:revision>");
        if (!*c.written) {
            EXPECT_EQ(first, std::string::npos) << c.revision << ": " << core;
            continue;
        }
        EXPECT_NE(core.find("<cp:revision>" + std::string(c.written) + "</cp:revision>"), std::string::npos)
            << c.revision << ": " << core;
        // Looks for a second element after the first one, since properties carried over from the
        // source could bring one of their own.
        EXPECT_EQ(core.find("<cp:revision>", first + 1), std::string::npos) << c.revision << ": " << core;
        // Read again, the count is the one written.
        Document back = saved_and_reopened(*d);
        EXPECT_EQ(back.core.revision, c.counted) << c.revision;
    }
}

TEST(WritePackage, CoreAndAppProperties) {
    Document d;
    d.core.title = "Report & more";
    d.core.creator = "Ann";
    d.core.lastModifiedBy = "Bob";
    d.core.revision = 12;
    d.core.created = "2024-01-02T03:04:05Z";
    // Carried application properties are kept as lines of name, tab and value. Company and
    // Template come out again, while the page count is left out and the line without a tab is
    // passed over.
    std::string kept = "Company\tAcme\nPages\t3\nTemplate\tNormal.dotm\nno tab line\n";
    d.passthrough["quirewell:app.kept"] = doc::Bytes(std::vector<std::uint8_t>(kept.begin(), kept.end()));
    auto parts = parts_of(d);
    const std::string& core = parts["docProps/core.xml"];
    EXPECT_NE(core.find("<dc:title>Report &amp; more</dc:title><dc:creator>Ann</dc:creator>"
                        "<cp:lastModifiedBy>Bob</cp:lastModifiedBy><cp:revision>12</cp:revision>"
                        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-01-02T03:04:05Z</dcterms:created>"),
              std::string::npos)
        << core;
    // The counts belong to the document being written and not to the carried lines: this one has
    // no words and one paragraph. The carried Company and Template follow them.
    const std::string& app = parts["docProps/app.xml"];
    EXPECT_NE(
        app.find("<Application>Velmarrow Dore</Application><Words>0</Words><Paragraphs>1</Paragraphs>"
                 "<DocSecurity>0</DocSecurity><Company>Acme</Company><Template>Normal.dotm</Template></Properties>"),
        std::string::npos)
        << app;

    // With this switch the creator, the last editor and the company disappear from the properties,
    // while the template name stays, as the last check shows. The model keeps its values; only the
    // written parts leave them out.
    d.settings.removePersonalInfo = true;
    parts = parts_of(d);
    EXPECT_EQ(parts["docProps/core.xml"].find("dc:creator"), std::string::npos);
    EXPECT_EQ(parts["docProps/core.xml"].find("lastModifiedBy"), std::string::npos);
    EXPECT_EQ(parts["docProps/app.xml"].find("Company"), std::string::npos);
    EXPECT_NE(parts["docProps/app.xml"].find("<Template>Normal.dotm</Template>"), std::string::npos);
}

TEST(WritePackage, ThemeTakesColoursAndFontsFromSettings) {
    Document d;
    // Colours are taken by position, the first for dk1, the second for lt1 and the third for dk2.
    // The list stops at three, so from lt2 on the writer's own defaults are used, E8E8E8 for lt2.
    d.settings.themeColors = {{1, 2, 3}, {255, 255, 255}, {0xAB, 0xCD, 0xEF}};
    // An empty name does not go out as an empty attribute: the writer puts its default theme name
    // there.
    d.settings.themeName = "";
    d.settings.majorFont = "A&B";
    std::string t = parts_of(d)["word/theme/theme1.xml"];
    EXPECT_NE(t.find(R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Tolvane">)"),
              std::string::npos);
    EXPECT_NE(t.find(R"(<a:dk1><a:srgbClr val="010203"/></a:dk1>)"), std::string::npos);
    EXPECT_NE(t.find(R"(<a:dk2><a:srgbClr val="ABCDEF"/></a:dk2><a:lt2><a:srgbClr val="E8E8E8"/></a:lt2>)"),
              std::string::npos);
    EXPECT_NE(t.find(R"(<a:latin typeface="A&amp;B"/>)"), std::string::npos);
    Document back = saved_and_reopened(d);
    // Position 2 of the list read back is dk2 again, so reading fills the list in the order in
    // which writing uses it.
    EXPECT_EQ(back.settings.themeColors.at(2), (doc::props::Rgb{0xAB, 0xCD, 0xEF}));
}

// ---- media ----------------------------------------------------------------------------------

doc::Bytes bytes_of(std::string_view s) { return doc::Bytes(std::vector<std::uint8_t>(s.begin(), s.end())); }

TEST(WriteMedia, NamesAreSafeTypedAndDistinct) {
    // The eight bytes of the PNG signature. Nothing more is needed, since the kind of a picture is
    // recognised from its first bytes here.
    const std::string png = "\x89PNG\r\n\x1A\n";
    std::string emf(44, 'x');
    // A metafile of this kind has the mark " EMF" at offset 40, so the sample is made just long
    // enough, 44 bytes, to hold it there.
    emf.replace(40, 4, " EMF");
    struct Case {
        const char* name;
        std::string bytes;
        const char* file;
    } cases[] = {
        {"photo.PNG", png, "photo.PNG"},
        {"my photo \xC3\xA9.jpg", "\xFF\xD8\xFF", "myphoto.jpg"},
        {"noext", png, "noext.png"},
        {"x.dat", "GIF89a", "x.dat.gif"},
        {".hidden.png", png, "hidden.png.png"},
        {"\xC3\xA9", "????", "image_2.bin"},
        {"\xC3\xA8", "????", "image.bin"},
        {"A.png", png, "A.png"},
        {"a.png", png, "a_2.png"},
        {"bm", "BMx", "bm.bmp"},
        {"xml4", "<?xm", "xml4.bin"},
        {"meta", emf, "meta.emf"},
        // Only the first 80 kept characters count: here they end inside the extension.
        {"long name with seventy-eight letters aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.png", png,
         "longnamewithseventy-eightlettersaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.p.png"},
    };
    Document d;
    // Numbering of clashes follows the order of the media keys and not the order of the cases: the
    // key with bytes C3 A8 comes before C3 A9 and so gets "image.bin", leaving "image_2.bin" for
    // the other. Names are compared without regard to case, so "a.png" after "A.png" becomes
    // "a_2.png".
    for (const Case& c : cases) d.media[c.name] = bytes_of(c.bytes);
    write::Writer w(d);
    // Fills media_files for every entry, used or not, without writing anything. In a full save
    // only the pictures that are referred to become parts, as the page background test shows.
    w.assign_media();
    for (const Case& c : cases) EXPECT_EQ(w.media_files[c.name], c.file) << c.name;
    // The type is found from the extension whatever its case, and a bare extension works as well
    // as a file name. An unknown extension falls back to the general binary type.
    EXPECT_EQ(write::content_type_for("a.JPE"), "image/jpeg");
    EXPECT_EQ(write::content_type_for("svg"), "image/svg+xml");
    EXPECT_EQ(write::content_type_for("a.txt"), "application/octet-stream");
}

TEST(WriteMedia, PageBackgroundWritesItsPictureOnce) {
    Document d;
    d.media["bg.png"] = bytes_of("\x89PNG\r\n\x1A\nrest");
    // No part of the document refers to this picture, so it must not become a part even though the
    // model holds it.
    d.media["unused.png"] = bytes_of("\x89PNG\r\n\x1A\n");
    d.settings.pagePicture = doc::PagePicture{"bg.png", "", ""};
    d.settings.pageColor = doc::props::Rgb{255, 0, 0};
    auto parts = parts_of(d);
    const std::string& m = parts["word/document.xml"];
    // The page colour is the background's own; the picture's element carries only its id and mode.
    EXPECT_NE(m.find("<w:background w:color=\"FF0000\"><v:background id=\"_x0000_s1025\" o:bwmode=\"white\">"
                     "<v:fill r:id=\"rId1\"/></v:background></w:background><w:body>"),
              std::string::npos)
        << m;
    // The picture is present once under its own name, and the unused one is absent.
    EXPECT_EQ(parts.count("word/media/bg.png"), 1u);
    EXPECT_EQ(parts.count("word/media/unused.png"), 0u);
    EXPECT_NE(
        parts["[Content_Types].xml"].find(
            R"(<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>)"),
        std::string::npos);
    // Without this setting a reader program may keep the background in the file and yet not show
    // it, so it goes along with the background.
    EXPECT_NE(parts["word/settings.xml"].find("<w:displayBackgroundShape/>"), std::string::npos);

    // The picture named here is not among the media. The writer falls back to the plain colour
    // with no picture element inside and no dangling relationship id.
    d.settings.pagePicture->media = "missing.png";
    std::string without = parts_of(d)["word/document.xml"];
    EXPECT_NE(without.find("<w:background w:color=\"FF0000\"></w:background><w:body>"), std::string::npos);
    Document back = saved_and_reopened(d);
    EXPECT_EQ(back.settings.pageColor, d.settings.pageColor);
}

// ---- relationships and bibliography ---------------------------------------------------------

TEST(WriteRels, IdsByFirstAdditionAndCopiedIds) {
    write::PartRels r;
    EXPECT_EQ(r.add(names::rel_image, "media/a.png"), "rId1");
    // The same target as external and, further down, as internal gives two relationships, since
    // the mode is part of what is looked up.
    EXPECT_EQ(r.add(names::rel_hyperlink, "a&b", true), "rId2");
    EXPECT_EQ(r.add(names::rel_image, "media/a.png"), "rId1");
    EXPECT_EQ(r.add(names::rel_hyperlink, "a&b", false), "rId3");
    r.add_with_id("rId3", "other", "x");
    // A free id is taken over as given, even though it leaves a gap after rId3. The call before it
    // had no effect because rId3 was in use, so the list ends up with four entries.
    r.add_with_id("rId9", "t", "y", true);
    ASSERT_EQ(r.list.size(), 4u);
    EXPECT_EQ(r.list[3].id, "rId9");
    // The mode attribute is written for the external link only; internal is what its absence
    // means.
    std::string xml = r.xml();
    EXPECT_NE(
        xml.find(
            R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="a&amp;b" TargetMode="External"/>)"),
        std::string::npos);
    EXPECT_NE(
        xml.find(
            R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="a&amp;b"/>)"),
        std::string::npos);
    // An empty list still makes a well-formed part with its root element. Leaving out the part
    // altogether is the business of push_part.
    EXPECT_EQ(
        write::PartRels().xml(),
        std::string(names::xml_declaration) +
            "\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"></Relationships>");
}

TEST(WriteBibliography, SourcesAsCustomXml) {
    Document d;
    // With no sources there is no custom XML item at all.
    EXPECT_EQ(parts_of(d).count("customXml/item1.xml"), 0u);
    doc::Source s;
    s.tag = "Ada01";
    // The kind is matched without regard to case, so this becomes JournalArticle. The second
    // source's "poem" is not a known kind and is written as Book.
    s.kind = "JOURNAL";
    // Semicolons part the persons and a comma parts the family name from the given names. Of "Ada
    // Augusta King" the first word is the first name and the rest the middle name; "Babbage" has
    // no comma and so has a family name only.
    s.author = "Lovelace, Ada Augusta King; Babbage";
    s.title = "Notes & more";
    // A date in three numeric pieces is written as separate year, month and day, and also whole.
    // The second source's "May 2024" does not split that way, so the whole text goes into the
    // year.
    s.accessed = "2024-05-06";
    s.doi = "10.1/x";
    doc::Source t;
    t.kind = "poem";
    // There is nothing but separators and space here, which leaves an empty list of names and not
    // a person with an empty name.
    t.author = "; ;";
    t.accessed = "May 2024";
    d.sources = {s, t};
    // The outer spaces are trimmed for the style's name. For the style sheet's file name the inner
    // space goes too, which gives "Chicago16th.XSL".
    d.settings.bibStyle = " Chicago 16th ";
    auto names = names_of(d);
    // The last three entries are the item with its relationships ahead of it, then the properties
    // part those relationships point to.
    EXPECT_EQ(names[names.size() - 3], "customXml/_rels/item1.xml.rels");
    EXPECT_EQ(names[names.size() - 2], "customXml/item1.xml");
    EXPECT_EQ(names.back(), "customXml/itemProps1.xml");
    auto parts = parts_of(d);
    const std::string& x = parts["customXml/item1.xml"];
    EXPECT_NE(x.find(R"(<b:Sources SelectedStyle="\Chicago16th.XSL" StyleName="Chicago 16th")"), std::string::npos)
        << x;
    // Elements are compared in one piece, so their order is checked as well. The DOI is written
    // twice, under its own element and as the standard number.
    EXPECT_NE(
        x.find(
            "<b:Source><b:Tag>Ada01</b:Tag><b:SourceType>JournalArticle</b:SourceType><b:Author><b:Author><b:NameList>"
            "<b:Person><b:Last>Lovelace</b:Last><b:First>Ada</b:First><b:Middle>Augusta King</b:Middle></b:Person>"
            "<b:Person><b:Last>Babbage</b:Last></b:Person></b:NameList></b:Author></b:Author><b:Title>Notes &amp; more</b:Title>"
            "<b:YearAccessed>2024</b:YearAccessed><b:MonthAccessed>05</b:MonthAccessed><b:DayAccessed>06</b:DayAccessed>"
            "<b:Accessed>2024-05-06</b:Accessed><b:DOI>10.1/x</b:DOI><b:StandardNumber>10.1/x</b:StandardNumber></b:Source>"),
        std::string::npos)
        << x;
    EXPECT_NE(
        x.find(
            "<b:Tag></b:Tag><b:SourceType>Book</b:SourceType><b:Author><b:Author><b:NameList></b:NameList></b:Author></b:Author>"
            "<b:YearAccessed>May 2024</b:YearAccessed><b:Accessed>May 2024</b:Accessed>"),
        std::string::npos);
    // Related from the main document, as real packages relate their custom XML items.
    EXPECT_NE(
        parts["word/_rels/document.xml.rels"].find(
            R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml" Target="../customXml/item1.xml")"),
        std::string::npos);
    // The item must not be related from the package too; the main document is its only source.
    EXPECT_EQ(parts["_rels/.rels"].find("customXml"), std::string::npos);
    EXPECT_NE(parts["customXml/_rels/item1.xml.rels"].find(R"(Target="itemProps1.xml")"), std::string::npos);
    EXPECT_TRUE(parse_ns(parts["customXml/itemProps1.xml"]).has_value());
    // Typed as the package standard types custom XML data, and as real packages type it.
    const std::string& types = parts["[Content_Types].xml"];
    EXPECT_NE(types.find(R"(<Override PartName="/customXml/item1.xml" ContentType="application/xml"/>)"),
              std::string::npos)
        << types;
    EXPECT_NE(
        types.find(
            R"(<Override PartName="/customXml/itemProps1.xml" ContentType="application/vnd.openxmlformats-officedocument.customXmlProperties+xml"/>)"),
        std::string::npos)
        << types;
}

// The office suite keeps the bibliography sources of a package saved here when it saves it again:
// it finds custom XML data where the format has it, related from the main document. (Related
// from the package instead, the item is dropped by its save.)
TEST(WritePeers, TheOfficeSuiteKeepsTheBibliographySourcesOfOurSave) {
    QW_NEED_TOOL(quirewell::testing::have_program("soffice"), "soffice");
    Document d = read_body("<w:p><w:r><w:t>Cited</w:t></w:r></w:p>");
    doc::Source s;
    s.tag = "Ada01";
    s.kind = "book";
    s.author = "Lovelace, Ada";
    s.title = "Notes";
    d.sources = {s};
    auto bytes = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(bytes.has_value());
    // The process id in the name keeps test runs going at the same time out of each other's
    // folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qw-docx-sources-" + std::to_string(::getpid()));
    // Creates the parent folder along with "again". The second folder is needed because the
    // converted document has the same name as the one put in.
    std::filesystem::create_directories(dir / "again");
    // The stream is a temporary, so it is closed at the end of this statement and the bytes are on
    // disk before the converter starts.
    std::ofstream(dir / "ours.docx", std::ios::binary) << *bytes;
    const std::string failed = quirewell::testing::office_convert({dir, "docx", {"ours.docx"}, {}, "again"});
    // Read into memory before the folder is removed. The folder goes before any assertion is made,
    // so a failing test leaves nothing behind.
    const std::string again = quirewell::testing::file_bytes(dir / "again" / "ours.docx");
    std::filesystem::remove_all(dir);
    ASSERT_EQ(failed, "");
    auto p = Package::open(again);
    ASSERT_TRUE(p.has_value());
    bool kept = false;
    // Every part is searched for the tag, since the office suite is free to give the item another
    // name or number when it saves.
    for (const auto& [name, part] : p->parts) kept = kept || part.find("<b:Tag>Ada01</b:Tag>") != std::string::npos;
    EXPECT_TRUE(kept);
    // And our reader finds them in the package the office suite wrote.
    auto back = read::read(again);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    ASSERT_EQ(back->sources.size(), 1u);
    EXPECT_EQ(back->sources[0].title, "Notes");
}

// The style name and the pieces of an access date are trimmed of every kind of white space too.
TEST(WriteBibliography, StyleAndAccessDateTrimUnicodeWhiteSpace) {
    Document d;
    doc::Source s;
    s.tag = "T";
    s.accessed = "\u30002024\u00A0-\u20035\u3000";
    d.sources = {s};
    d.settings.bibStyle = "\u3000Chicago\u00A0";
    const std::string x = parts_of(d)["customXml/item1.xml"];
    EXPECT_NE(x.find(R"(<b:Sources SelectedStyle="\Chicago.XSL" StyleName="Chicago")"), std::string::npos) << x;
    // The month stays "5" without a leading zero, and no day element is written because the date
    // has only two pieces.
    EXPECT_NE(x.find("<b:YearAccessed>2024</b:YearAccessed><b:MonthAccessed>5</b:MonthAccessed><b:Accessed>" +
                     s.accessed + "</b:Accessed>"),
              std::string::npos)
        << x;
}

// Each name of a list is trimmed of every kind of white space, the no-break and ideographic
// spaces and the line and paragraph separators included; pieces that are white space only drop out.
TEST(WriteBibliography, NameListTrimsUnicodeWhiteSpace) {
    const struct {
        std::string_view text;
        std::string_view want;
    } cases[] = {
        {" Lovelace ;; Babbage ;",
         "<b:Person><b:Last>Lovelace</b:Last></b:Person><b:Person><b:Last>Babbage</b:Last></b:Person>"},
        {"\u00A0Lovelace\u00A0", "<b:Person><b:Last>Lovelace</b:Last></b:Person>"},
        {"\u3000Lovelace, Ada\u2028; \u2029Babbage\u202F",
         "<b:Person><b:Last>Lovelace</b:Last><b:First>Ada</b:First></b:Person>"
         "<b:Person><b:Last>Babbage</b:Last></b:Person>"},
        {"Lovelace;\u00A0\u2003\u0085;Babbage",
         "<b:Person><b:Last>Lovelace</b:Last></b:Person><b:Person><b:Last>Babbage</b:Last></b:Person>"},
        // Characters outside the white-space set stay: a zero-width space is not white space.
        {"\u200BLovelace", "<b:Person><b:Last>\u200BLovelace</b:Last></b:Person>"},
        // The names either side of the comma likewise, and the given names are split at it.
        {"Lovelace\u00A0,\u3000Ada\u2003Augusta\u00A0King\u2028",
         "<b:Person><b:Last>Lovelace</b:Last><b:First>Ada</b:First><b:Middle>Augusta King</b:Middle></b:Person>"},
    };
    for (const auto& c : cases) {
        // A new writer for each case, since the expected text is the whole output and must not
        // include the list before it.
        W w;
        write::write_name_list(w, c.text);
        EXPECT_EQ(xml::W(w).take(), "<b:NameList>" + std::string(c.want) + "</b:NameList>") << c.text;
    }
}

// ---- story writer ---------------------------------------------------------------------------

TEST(WriteStory, RunsTabsBreaksAndMerging) {
    // All three items have the same empty properties, so they come out as a single run. Inside it
    // a tab, a line feed and a form feed become elements, and so do U+00AD and U+2011. The literal
    // is broken before "e" because a hex escape swallows every hex digit that follows it.
    Document d = body_doc({build_para({{"a\tb"},
                                       {"\nc\x0C"},
                                       {"d\xC2\xAD"
                                        "e\xE2\x80\x91"}})});
    EXPECT_EQ(body_of(d),
              "<w:p><w:r><w:t xml:space=\"preserve\">a</w:t><w:tab/><w:t xml:space=\"preserve\">b</w:t><w:br/>"
              "<w:t xml:space=\"preserve\">c</w:t><w:br w:type=\"page\"/><w:t xml:space=\"preserve\">d</w:t>"
              "<w:softHyphen/><w:t xml:space=\"preserve\">e</w:t><w:noBreakHyphen/></w:r></w:p>");
}

// Characters of a symbol font's range go back as symbol references of the run's font, and read
// back as the same text; without a font they stay text.
TEST(WriteStory, SymbolCharactersOfAFontAreSymbols) {
    // The run with the font contains U+F02D and U+0081 between plain letters; each of the two
    // becomes a w:sym element with its code in four hex digits. The second run has the same U+F02D
    // but names no font, so there is nothing a symbol element could refer to.
    CharProps symbol;
    symbol.font = "Symbol";
    Document d = body_doc({build_para({{"a\xEF\x80\xAD"
                                        "b\xC2\x81",
                                        symbol},
                                       {"\xEF\x80\xAD"}})});
    std::string body = body_of(d);
    EXPECT_NE(body.find("<w:t xml:space=\"preserve\">a</w:t><w:sym w:font=\"Symbol\" w:char=\"F02D\"/>"
                        "<w:t xml:space=\"preserve\">b</w:t><w:sym w:font=\"Symbol\" w:char=\"0081\"/></w:r>"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("<w:r><w:t xml:space=\"preserve\">\xEF\x80\xAD</w:t></w:r>"), std::string::npos) << body;
    auto saved = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    auto back = read::read(*saved);
    ASSERT_TRUE(back.has_value());
    // Compares whole bodies, so the symbol elements must join up with their neighbours again into
    // the same text and the same runs.
    EXPECT_EQ(back->body, d.body);
}

// Picture bullets keep their picture, size and the levels that show them: the level's own text is
// a symbol-font fallback that draws as a wrong glyph in place of the picture.
TEST(WriteNumbering, PictureBulletsRoundTrip) {
    // The document has two picture bullets. The checks first make sure that the reader found them
    // and a level that shows one, so the round trip below is not a comparison of two empty lists.
    auto d = read::read(read_fixture("docx/bullet-picture.docx"));
    ASSERT_TRUE(d.has_value());
    ASSERT_EQ(d->numbering.picBullets.size(), 2u);
    EXPECT_EQ(d->numbering.picBullets[1].id, 1u);
    EXPECT_FLOAT_EQ(d->numbering.picBullets[1].width, 11.25f);
    EXPECT_TRUE(d->media.contains(d->numbering.picBullets[1].media));
    bool shown = false;
    for (const auto& a : d->numbering.abstracts)
        for (const auto& l : a.levels)
            if (l.picBullet == std::optional<std::uint32_t>(1)) {
                // placeholder
                shown = true;
                EXPECT_EQ(l.text, "\uF06C");
            }
    EXPECT_TRUE(shown);
    auto saved = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    auto back = read::read(*saved);
    ASSERT_TRUE(back.has_value());
    // The comparison takes in the names of the pictures too, which is why the loop below can look
    // up the same name in both documents.
    EXPECT_EQ(back->numbering, d->numbering);
    for (const auto& b : back->numbering.picBullets)
        EXPECT_EQ(*back->media.at(b.media), *d->media.at(b.media)) << b.media;
}

TEST(WriteStory, ParagraphPropertiesOnlyWhenNeeded) {
    para::Paragraph p = text_para("x");
    // The section is present though every value in it is the default. Its presence alone is what
    // makes this paragraph end a section and need a w:pPr.
    p.section = doc::section::SectionProps{};
    Document d = body_doc({text_para("plain"), std::move(p)});
    std::string body = body_of(d);
    // With the start position 0, rfind succeeds only at the very beginning, so this asks whether
    // the body starts with the plain paragraph.
    EXPECT_EQ(body.rfind("<w:p><w:r><w:t xml:space=\"preserve\">plain</w:t></w:r></w:p>", 0), 0u) << body;
    EXPECT_NE(body.find("<w:p><w:pPr><w:sectPr><w:type w:val=\"nextPage\"/>"), std::string::npos) << body;
}

TEST(WriteStory, TablesGridAndTrailingParagraph) {
    doc::table::Table t;
    // The grid has three columns of 100 pt, 2000 twips each, while the row below spans 1 + 2 + 1 =
    // 4 columns. The writer adds the missing fourth column at 1440 twips, so that no cell reaches
    // past the grid.
    t.grid = {100, 100, 100};
    doc::table::Row row;
    for (std::uint32_t span : {1u, 2u, 1u}) {
        // The properties are shared between copies, and mut() gives a private set to change; this
        // is how tests alter properties everywhere.
        doc::table::Cell c = doc::table::Cell::empty();
        c.props.mut().span = span;
        row.cells.push_back(std::move(c));
    }
    t.rows.push_back(row);
    t.rows.push_back(doc::table::Row{});  // no cells: left out
    Document d;
    d.body = {doc::SharedBlock(doc::Block(std::move(t)))};
    std::string body = body_of(d);
    EXPECT_NE(body.find("<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/>"
                        "<w:gridCol w:w=\"1440\"/></w:tblGrid>"),
              std::string::npos)
        << body;
    std::size_t rows = 0;
    for (std::size_t at = body.find("<w:tr>"); at != std::string::npos; at = body.find("<w:tr>", at + 1)) ++rows;
    EXPECT_EQ(rows, 1u);
    // The last 14 characters are the table's end tag and an empty paragraph, 8 and 6 long. The
    // paragraph is added because the body would otherwise end in a table.
    EXPECT_EQ(body.substr(body.size() - 14), "</w:tbl><w:p/>");

    doc::table::Table wide;
    doc::table::Row big;
    // One row of 100 cells and no grid at all: the columns are counted from the cells and cut off
    // at 63.
    for (int i = 0; i < 100; ++i) big.cells.push_back(doc::table::Cell::empty());
    wide.rows.push_back(big);
    d.body = {doc::SharedBlock(doc::Block(std::move(wide)))};
    body = body_of(d);
    std::size_t cols = 0;
    for (std::size_t at = body.find("<w:gridCol "); at != std::string::npos; at = body.find("<w:gridCol ", at + 1))
        ++cols;
    EXPECT_EQ(cols, 63u);
}

TEST(WriteStory, DeepNestingIsCutToOneEmptyParagraph) {
    doc::Blocks inner = {doc::para_block(text_para("deep"))};
    // Each turn wraps the blocks so far into a new table of one cell, which puts the word thirty
    // tables deep, past the depth the writer follows.
    for (int i = 0; i < 30; ++i) {
        doc::table::Table t;
        doc::table::Row r;
        doc::table::Cell c;
        c.blocks = inner;
        r.cells.push_back(c);
        t.rows.push_back(r);
        inner = {doc::SharedBlock(doc::Block(std::move(t)))};
    }
    Document d;
    d.body = inner;
    std::string body = body_of(d);
    // Whatever lies below the limit is given up, its text included. What matters then is that the
    // markup above it is still closed properly, which the next check asks.
    EXPECT_EQ(body.find("deep"), std::string::npos);
    EXPECT_TRUE(parse_ns(parts_of(d)["word/document.xml"]).has_value());
}

// Three paragraphs with a drop cap go in and four come out. "Hello" is split into "H" and "ello";
// "H" has nothing left over to split off; "\tHi" starts with a tab and not a letter and stays
// whole. That makes 2 + 1 + 1.
TEST(WriteStory, DropCapSplitsTheFirstLetter) {
    para::Paragraph p = text_para("Hello");
    p.props.mut().dropCap = 3;
    para::Paragraph one = text_para("H");
    one.props.mut().dropCap = 3;
    para::Paragraph tab = text_para("\tHi");
    tab.props.mut().dropCap = 3;
    Document d = body_doc({p, one, tab});
    std::string body = body_of(d);
    EXPECT_NE(
        body.find("<w:t xml:space=\"preserve\">H</w:t></w:r></w:p><w:p><w:r><w:t xml:space=\"preserve\">ello</w:t>"),
        std::string::npos)
        << body;
    std::size_t paras = 0;
    for (std::size_t at = body.find("<w:p>"); at != std::string::npos; at = body.find("<w:p>", at + 1)) ++paras;
    EXPECT_EQ(paras, 4u);
}

// The model holds a drop-cap letter at the size of its text (the reader takes it so, and layout
// draws it from that); the frame another program reads holds the letter at the size it is drawn.
TEST(WriteStory, ADropCapLetterIsWrittenAtTheSizeItIsDrawn) {
    // In this document the letter stands in a frame paragraph of its own. The reader joins it with
    // the text after it, so block 0 is one paragraph with a drop cap of three lines whose first
    // run has the size of the text.
    const std::string file = read_fixture("layout/drop-cap-letter-frame.docx");
    auto d = read::read(file);
    ASSERT_TRUE(d) << d.error().message();
    const auto& joined = *d->body.at(0)->para();
    ASSERT_EQ(joined.props->dropCap, 3);
    ASSERT_EQ(joined.runs.front().props->size, 12.0f);
    const std::string body = body_of(*d);
    // Three lines of 12-point text: the letter drawn at 53 points (written in half-points).
    const std::size_t letter = body.find("<w:t xml:space=\"preserve\">O</w:t>");
    ASSERT_NE(letter, std::string::npos) << body;
    // Goes back from the letter to the start of its run, so that the size is looked for in this
    // run's own properties and not in a neighbour's.
    const std::size_t run = body.rfind("<w:r>", letter);
    ASSERT_NE(run, std::string::npos);
    const std::string letter_run = body.substr(run, letter - run);
    EXPECT_NE(letter_run.find(R"(<w:sz w:val="106"/>)"), std::string::npos) << letter_run;
    EXPECT_NE(letter_run.find(R"(<w:szCs w:val="106"/>)"), std::string::npos) << letter_run;
    // The text after it stays at its own size, and reading the file again gives the model back.
    EXPECT_NE(body.find(R"(<w:sz w:val="24"/><w:szCs w:val="24"/></w:rPr><w:t xml:space="preserve">nce upon)"),
              std::string::npos);
    // The written letter is 53 pt, yet the model read back must say 12 again. If the reader took
    // over the drawn size, the letter would grow with every save.
    const Document back = saved_and_reopened(*d);
    const auto& again = *back.body.at(0)->para();
    EXPECT_EQ(again.props->dropCap, 3);
    ASSERT_FALSE(again.runs.empty());
    EXPECT_EQ(again.runs.front().props->size, 12.0f);
    EXPECT_EQ(again.text, joined.text);
}

TEST(WriteStory, HyperlinksShareOneRelationship) {
    // The first two runs differ in bold but have the same link, so they end up as two runs inside
    // one w:hyperlink element with one relationship. The space without a link closes that element.
    CharProps ext;
    ext.link = "https://example.com/?a=1&b=2";
    CharProps ext_bold = ext;
    ext_bold.bold = true;
    CharProps internal;
    // A link that starts with "#" points into the document. It is written as an anchor without the
    // "#" and needs no relationship.
    internal.link = "#Intro";
    Document d = body_doc({build_para({{"one", ext}, {"two", ext_bold}, {" ", {}}, {"three", internal}})});
    auto parts = parts_of(d);
    const std::string& m = parts["word/document.xml"];
    EXPECT_NE(
        m.find("<w:hyperlink r:id=\"rId1\" w:history=\"1\"><w:r><w:t xml:space=\"preserve\">one</w:t></w:r><w:r>"),
        std::string::npos)
        << m;
    EXPECT_NE(m.find("<w:hyperlink w:anchor=\"Intro\" w:history=\"1\">"), std::string::npos);
    const std::string& rels = parts["word/_rels/document.xml.rels"];
    EXPECT_NE(rels.find(R"(Target="https://example.com/?a=1&amp;b=2" TargetMode="External")"), std::string::npos);
    Document back = saved_and_reopened(d);
    const auto& bp = *back.body.at(0)->para();
    ASSERT_FALSE(bp.runs.empty());
    EXPECT_EQ(bp.runs.front().props->link, ext.link);
    EXPECT_EQ(bp.runs.back().props->link, internal.link);
}

TEST(WriteStory, FieldsBookmarksAndRevisionIds) {
    // Bookmark ids are handed out by name at first use: "b1" gets 0 and "b2" gets 1, and the
    // second start of "b1" gets 0 once more. The field's instruction is brought to one space at
    // either side, its tab in the result becomes an element, and the first flag locks the field.
    Document d = body_doc({build_para({{para::InlineObject(obj::BookmarkStart{"b1"})},
                                       {para::InlineObject(obj::Field{"  PAGE ", "3\t4", true, false, ""})},
                                       {para::InlineObject(obj::BookmarkEnd{"b1"})},
                                       {para::InlineObject(obj::BookmarkStart{"b2"})},
                                       {para::InlineObject(obj::BookmarkStart{"b1"})}})});
    std::string body = body_of(d);
    EXPECT_NE(
        body.find(
            "<w:bookmarkStart w:id=\"0\" w:name=\"b1\"/><w:r><w:fldChar w:fldCharType=\"begin\" w:fldLock=\"1\"/></w:r>"
            "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
            "<w:r><w:t xml:space=\"preserve\">3</w:t><w:tab/><w:t xml:space=\"preserve\">4</w:t></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:bookmarkEnd w:id=\"0\"/>"
            "<w:bookmarkStart w:id=\"1\" w:name=\"b2\"/><w:bookmarkStart w:id=\"0\" w:name=\"b1\"/>"),
        std::string::npos)
        << body;

    Document r = body_doc({});
    // Runs name their revisions by position in this list: 0 is Ann's insertion, 1 a deletion with
    // neither author nor date, 2 a formatting change.
    r.revisions = {{doc::RevisionKind::insert, "Ann", "2024-01-01T00:00:00Z", std::nullopt},
                   {doc::RevisionKind::delete_, "", "", std::nullopt},
                   {doc::RevisionKind::format, "Cy", "", std::nullopt}};
    CharProps ins;
    ins.ins = 0;
    CharProps both = ins;
    both.del = 1;
    CharProps fmt_ins;
    // Position 2 is a formatting revision, so it cannot make an insertion and the run gets no
    // w:ins. The deletion at position 7 still counts as a deletion, because the run would
    // otherwise come back as live text.
    fmt_ins.ins = 2;
    fmt_ins.del = 7;  // past the end: a plain deletion by an unknown author
    r.body = {doc::para_block(build_para({{"a", ins}, {"b", both}, {"c", fmt_ins}}))};
    body = body_of(r);
    // For the run that is both inserted and deleted, the insertion is the outer element. Each
    // element written gets a new id, so the same insertion appears as 1 and then as 2, and deleted
    // text is written as w:delText.
    EXPECT_EQ(
        body,
        "<w:p><w:ins w:id=\"1\" w:author=\"Ann\" w:date=\"2024-01-01T00:00:00Z\"><w:r><w:t xml:space=\"preserve\">a</w:t></w:r></w:ins>"
        "<w:ins w:id=\"2\" w:author=\"Ann\" w:date=\"2024-01-01T00:00:00Z\"><w:del w:id=\"3\" w:author=\"Unknown\"><w:r>"
        "<w:delText xml:space=\"preserve\">b</w:delText></w:r></w:del></w:ins>"
        "<w:del w:id=\"4\" w:author=\"Unknown\"><w:r><w:delText xml:space=\"preserve\">c</w:delText></w:r></w:del></w:p>");
    // Removing personal information and dates affects the revisions in the body as well as the
    // property parts: neither the name nor any w:date may be left.
    r.settings.removePersonalInfo = true;
    r.settings.removeDateTime = true;
    body = body_of(r);
    EXPECT_EQ(body.find("Ann"), std::string::npos);
    EXPECT_EQ(body.find("w:date"), std::string::npos);
    // Nothing is compared here; it only has to be possible to save and open a document whose body
    // has no blocks.
    Document back = saved_and_reopened(body_doc({}));
    (void)back;
}

// A paragraph mark's own insertion or deletion is written for a revision of the document that is
// not a formatting one; an index past the end of the revisions writes none, so an unformatted mark
// then needs no properties at all.
TEST(WriteStory, ParagraphMarkRevisionsNeedARevisionOfTheDocument) {
    // Both values are positions in the revisions set up inside the loop: 0 is Ann's insertion, 1
    // Cy's formatting change, 2 Bo's deletion. In the last case the deletion at 9 is dropped while
    // the insertion at 0 is still written.
    struct Case {
        std::optional<std::uint32_t> ins, del;
        const char* body;
    } cases[] = {
        {0, std::nullopt, "<w:p><w:pPr><w:rPr><w:ins w:id=\"1\" w:author=\"Ann\"/></w:rPr></w:pPr></w:p>"},
        {std::nullopt, 2, "<w:p><w:pPr><w:rPr><w:del w:id=\"1\" w:author=\"Bo\"/></w:rPr></w:pPr></w:p>"},
        {1, std::nullopt, "<w:p></w:p>"},  // a formatting revision
        {7, std::nullopt, "<w:p></w:p>"},  // past the end of the revisions
        {0, 9, "<w:p><w:pPr><w:rPr><w:ins w:id=\"1\" w:author=\"Ann\"/></w:rPr></w:pPr></w:p>"},
    };
    for (const Case& c : cases) {
        para::Paragraph p;
        p.mark.mut().ins = c.ins;
        p.mark.mut().del = c.del;
        Document d = body_doc({std::move(p)});
        d.revisions = {{doc::RevisionKind::insert, "Ann", "", std::nullopt},
                       {doc::RevisionKind::format, "Cy", "", std::nullopt},
                       {doc::RevisionKind::delete_, "Bo", "", std::nullopt}};
        // The 99 in the message merely stands for a value that is not set.
        EXPECT_EQ(body_of(d), c.body) << c.ins.value_or(99) << " " << c.del.value_or(99);
    }
}

// A field's tracked formatting change goes with every run the field is written as, and reads back
// with the field.
TEST(WriteStory, FieldsKeepTheirTrackedFormattingChange) {
    {
        Document d = body_doc({});
        d.revisions = {{doc::RevisionKind::format, "Ann", "2024-01-01T00:00:00Z", std::nullopt}};
        CharProps old;
        old.bold = true;
        CharProps props;
        props.italic = true;
        // The change names revision 0 and holds the properties from before it: the run was bold
        // and is now italic as well as changed. Both sets must survive the way through the file.
        props.fmt_change = doc::props::PropChange<CharProps>{0, old};
        obj::Field field{"HYPERLINK \"http://a/\"", "site", false, false, ""};
        d.body = {doc::para_block(build_para({{para::InlineObject(field), props}}))};
        std::string body = body_of(d);
        // A complex field with a result takes five runs, and all of them belong to the tracked
        // run. Were the change on only some of them, reading the field back would find runs whose
        // properties disagree.
        std::size_t runs = 5;  // begin, instruction, separator, result, end
        std::size_t changes = 0;
        for (std::size_t at = body.find("<w:rPrChange "); at != std::string::npos;
             at = body.find("<w:rPrChange ", at + 1))
            ++changes;
        EXPECT_EQ(changes, runs) << body;
        Document back = saved_and_reopened(d);
        const auto& p = *back.body.at(0)->para();
        ASSERT_EQ(p.objects.size(), 1u);
        ASSERT_TRUE(p.objects[0].is<obj::Field>());
        // The five runs have to come back as one object in one run, still carrying the change.
        ASSERT_EQ(p.runs.size(), 1u);
        ASSERT_TRUE(p.runs[0].props->fmt_change);
        EXPECT_EQ(p.runs[0].props->fmt_change->old.bold, std::optional<bool>(true));
        EXPECT_EQ(p.runs[0].props->italic, std::optional<bool>(true));
    }
}

TEST(WriteStory, EnclosedCharacterFieldIsSplitIntoSixRuns) {
    // At 10 pt the enclosed text is drawn at 7 pt, which is the w:sz of 14 half-points looked for
    // below.
    CharProps ten;
    ten.size = 10;
    Document d = body_doc(
        {build_para({{para::InlineObject(obj::Field{"eq \\o\\ac(\xE2\x97\x8B,1)", "", false, false, ""}), ten}})});
    std::string body = body_of(d);
    std::vector<std::string> instr;
    for (std::size_t at = body.find("<w:instrText xml:space=\"preserve\">"); at != std::string::npos;
         at = body.find("<w:instrText xml:space=\"preserve\">", at + 1)) {
        // The 34 is the length of the start tag being searched for, so the instruction's text
        // begins right after it.
        std::size_t from = at + 34;
        instr.push_back(body.substr(from, body.find("</w:instrText>", from) - from));
    }
    // The instruction is cut into four pieces, so that the enclosed "1" has a run of its own with
    // its own size. Together with the begin and end marks this makes the six runs; there is no
    // separator, as the field has no result.
    EXPECT_EQ(instr, (std::vector<std::string>{" eq \\o\\ac(\xE2\x97\x8B", ",", "1", ")"})) << body;
    EXPECT_NE(body.find("<w:sz w:val=\"14\"/>"), std::string::npos) << body;
    EXPECT_EQ(body.find("separate"), std::string::npos);
    Document back = saved_and_reopened(d);
    const obj::Field* f = nullptr;
    for (const auto& o : back.body.at(0)->para()->objects)
        if (const auto* x = o.as<obj::Field>()) f = x;
    ASSERT_NE(f, nullptr);
    // The two instructions are compared after parsing, since the pieces come back joined and may
    // differ from the original in spaces.
    EXPECT_EQ(doc::eq::Enclosure::parse(f->instr), doc::eq::Enclosure::parse("eq \\o\\ac(\xE2\x97\x8B,1)"));
}

// The enclosed text is drawn at 0.7 of the base size, at least 1 pt: a base size that is not a
// number counts as 0 and is limited to 1 pt.
TEST(WriteStory, EnclosedCharacterSizesFromTheBaseSize) {
    // (base size in points, the enclosed text's size in half-points)
    const std::pair<float, int> cases[] = {{10.0f, 14}, {3.0f, 4}, {std::numeric_limits<float>::quiet_NaN(), 2}};
    for (const auto& c : cases) {
        CharProps props;
        props.size = c.first;
        const std::string text_size = "<w:sz w:val=\"" + std::to_string(c.second) + "\"/>";
        Document d = body_doc({build_para(
            {{para::InlineObject(obj::Field{"eq \\o\\ac(\xE2\x97\x8B,1)", "", false, false, ""}), props}})});
        std::string body = body_of(d);
        // Finds the run that holds the enclosed character and looks for the size only there; the
        // other runs of the field have the base size.
        const std::size_t inner = body.find(">1</w:instrText>");
        ASSERT_NE(inner, std::string::npos) << body;
        const std::size_t run = body.rfind("<w:r>", inner);
        EXPECT_NE(body.substr(run, inner - run).find(text_size), std::string::npos) << c.first << ": " << body;
    }
}

// A phonetic guide's sizes fall back and are limited before they are written in half-points;
// the guide text takes the guide's size and its own formatting over the run's.
TEST(WriteStory, PhoneticGuideSizesAndLanguage) {
    struct Case {
        // All in points; a base_size of 0 means that none is given. The limits show in the cases:
        // 5000 is cut to 1584 pt, written as 3168, a raise of -3 becomes 0, and a size of 0.25 is
        // lifted to 1 pt, written as 2.
        float size, raise, base_size;
        // Used for the base text when base_size is 0: 12 pt gives 24. With neither of them the
        // base counts as 10.5 pt, written as 21.
        std::optional<float> run_size;
        std::string lang;
        std::string ruby_pr;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the second case 6.25 pt is 12.5 half-points and 9.75 pt is 19.5, and both are rounded up,
    // to 13 and 20. An empty language is written as Japanese.
    const Case cases[] = {
        {nan, nan, 0, std::nullopt, "",
         R"(<w:rubyAlign w:val="center"/><w:hps w:val="10"/><w:hpsRaise w:val="0"/><w:hpsBaseText w:val="21"/><w:lid w:val="ja-JP"/>)"},
        {6.25f, 9.75f, 0, 12.0f, "zh-CN",
         R"(<w:rubyAlign w:val="center"/><w:hps w:val="13"/><w:hpsRaise w:val="20"/><w:hpsBaseText w:val="24"/><w:lid w:val="zh-CN"/>)"},
        {5000, -3, 2000, 12.0f, "",
         R"(<w:rubyAlign w:val="center"/><w:hps w:val="3168"/><w:hpsRaise w:val="0"/><w:hpsBaseText w:val="3168"/><w:lid w:val="ja-JP"/>)"},
        {0.25f, 2000, 11, std::nullopt, "",
         R"(<w:rubyAlign w:val="center"/><w:hps w:val="2"/><w:hpsRaise w:val="3168"/><w:hpsBaseText w:val="22"/><w:lid w:val="ja-JP"/>)"},
    };
    for (const Case& c : cases) {
        obj::Ruby r;
        r.base = "漢";
        r.ruby = "かん";
        r.size = c.size;
        r.raise = c.raise;
        r.base_size = c.base_size;
        r.lang = c.lang;
        CharProps guide;
        guide.bold = true;
        // Formatting of the guide text alone. The expected markup finds the bold inside w:rt,
        // where it is laid over the properties of the run that holds the guide.
        r.props = guide;
        CharProps run;
        run.size = c.run_size;
        Document d = body_doc({build_para({{para::InlineObject(std::move(r)), run}})});
        std::string body = body_of(d);
        EXPECT_NE(body.find("<w:ruby><w:rubyPr>" + c.ruby_pr + "</w:rubyPr><w:rt><w:r><w:rPr><w:b/>"),
                  std::string::npos)
            << body;
        EXPECT_NE(body.find("<w:t xml:space=\"preserve\">かん</w:t></w:r></w:rt><w:rubyBase><w:r>"), std::string::npos)
            << body;
    }
}

TEST(WriteStory, MovesAreBracketedByRangesAndKeepText) {
    Document d = body_doc({});
    // The fourth value gives the deletion a name, which makes it the source half of a move. The
    // writer then uses w:moveFrom in place of w:del.
    d.revisions = {{doc::RevisionKind::delete_, "Ann", "", std::string("m1")}};
    CharProps moved;
    moved.del = 0;
    para::Paragraph p = build_para({{"x", moved}, {"y", moved}});
    // Two runs with equal properties are set here by hand. They are written as one w:r with two
    // w:t elements, inside a single w:moveFrom.
    p.runs = {{1, moved}, {1, moved}};
    d.body = {doc::para_block(p), doc::para_block(text_para("z"))};
    std::string body = body_of(d);
    // The range takes id 1 and the move inside it id 2, and the end of the range has to repeat the
    // 1. The text stays in w:t, unlike that of a plain deletion, and the range closes in this
    // paragraph because the next one is not moved.
    EXPECT_NE(
        body.find(
            "<w:p><w:moveFromRangeStart w:id=\"1\" w:name=\"m1\" w:author=\"Ann\"/>"
            "<w:moveFrom w:id=\"2\" w:author=\"Ann\"><w:r><w:t xml:space=\"preserve\">x</w:t><w:t xml:space=\"preserve\">y</w:t></w:r></w:moveFrom>"
            "<w:moveFromRangeEnd w:id=\"1\"/></w:p>"),
        std::string::npos)
        << body;
}

TEST(WriteStory, CommentMarksAndPermissionRanges) {
    Document d = body_doc({});
    std::uint32_t part = d.add_part(doc::PartKind::comment, {doc::para_block(text_para("c"))});
    d.comments[5] = comment_of("Ann", "", "", part);
    // The reference mark is given the character style with this name, whatever its id; here the id
    // is "AnnRef". A sheet without such a style gets "CommentReference", as the test of replies
    // shows.
    d.styles.styles.push_back(
        {.id = "AnnRef", .name = "Annotation Reference", .kind = doc::styles::StyleKind::character});
    // The end mark for comment 9 has no comment behind it and must leave no trace, neither a range
    // end nor a reference. The editing permission keeps its id 3 at both ends.
    d.body = {doc::para_block(build_para({{para::InlineObject(obj::CommentStart{5})},
                                          {"t"},
                                          {para::InlineObject(obj::CommentEnd{5})},
                                          {para::InlineObject(obj::CommentEnd{9})},
                                          {para::InlineObject(obj::PermStart{3, "everyone", ""})},
                                          {para::InlineObject(obj::PermEnd{3})}}))};
    std::string body = body_of(d);
    EXPECT_EQ(
        body,
        "<w:p><w:commentRangeStart w:id=\"5\"/><w:r><w:t xml:space=\"preserve\">t</w:t></w:r>"
        "<w:commentRangeEnd w:id=\"5\"/><w:r><w:rPr><w:rStyle w:val=\"AnnRef\"/></w:rPr><w:commentReference w:id=\"5\"/></w:r>"
        "<w:permStart w:id=\"3\" w:edGrp=\"everyone\"/><w:permEnd w:id=\"3\"/></w:p>");
}

TEST(WriteStory, ContentsFieldIsWrappedAndSpreadOverItsParagraphs) {
    auto styled = [](std::string_view text, std::string style) {
        para::Paragraph p = text_para(text);
        p.props.mut().style = std::move(style);
        return p;
    };
    // In the model the contents field stands in a paragraph of its own with an empty result, and
    // its entries are the following paragraphs in TOC styles. The first paragraph in another
    // style, "After", ends the list.
    Document d = body_doc({build_para({{para::InlineObject(obj::Field{"toc \\o \"1-3\"", "", false, false, ""})}}),
                           styled("One", "TOC1"), styled("Two", "TOC2"), styled("After", "Normal")});
    std::string body = body_of(d);
    auto open = body.find("<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/>");
    ASSERT_EQ(open, 0u) << body;
    auto begin = body.find("<w:fldChar w:fldCharType=\"begin\"/>");
    auto one = body.find(">One<");
    auto end = body.find("<w:fldChar w:fldCharType=\"end\"/>");
    auto two = body.find(">Two<");
    auto close = body.find("</w:sdtContent></w:sdt>");
    // The order shows the spread: the field begins before the first entry and ends after the last,
    // and the control around it closes before the ordinary text. With the end left in the first
    // paragraph, another program would not see the entries as the field's result.
    EXPECT_TRUE(begin < one && two < end && end < close && close < body.find(">After<")) << body;
}

// ---- content controls -----------------------------------------------------------------------

doc::control::ContentControl control_of(std::string tag, bool block) {
    // Only the tag and the level are set, so the opening markup has just a w:tag between the
    // property tags, as the expected strings below have it.
    doc::control::ContentControl c;
    c.tag = std::move(tag);
    c.block = block;
    return c;
}

para::InlineObject start_of(const doc::control::ContentControl& c) {
    obj::ControlStart s;
    s.control = c;
    return s;
}

TEST(WriteControls, BlockOrRunLevelByFlagAndPosition) {
    // The content is the same both times and fills its paragraph. With the flag set the control
    // goes around the w:p, without it inside; a control in the middle of a paragraph could only go
    // inside.
    for (bool block : {true, false}) {
        Document d = body_doc(
            {build_para({{start_of(control_of("t", block))}, {"inside"}, {para::InlineObject(obj::ControlEnd{})}})});
        std::string body = body_of(d);
        std::string open = "<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>";
        std::string para = "<w:r><w:t xml:space=\"preserve\">inside</w:t></w:r>";
        if (block)
            EXPECT_EQ(body, open + "<w:p>" + para + "</w:p></w:sdtContent></w:sdt>");
        else
            EXPECT_EQ(body, "<w:p>" + open + para + "</w:sdtContent></w:sdt></w:p>");
    }
    // Across paragraphs: around both, whole; an end without a start writes nothing.
    Document d = body_doc({build_para({{"a"}, {start_of(control_of("x", false))}, {"b"}}),
                           build_para({{"c"}, {para::InlineObject(obj::ControlEnd{})}}),
                           build_para({{"d"}, {para::InlineObject(obj::ControlEnd{})}})});
    // This control is not flagged as a block, but it ends in another paragraph, and an element
    // inside one w:p cannot reach into the next. So it is put around both paragraphs whole, which
    // takes in the "a" before its start as well.
    std::string body = body_of(d);
    EXPECT_EQ(body.find("<w:sdt>"), 0u) << body;
    EXPECT_LT(body.find("</w:sdtContent></w:sdt>"), body.find(">d<"));
    EXPECT_GT(body.find("</w:sdtContent></w:sdt>"), body.find(">c<"));
    // The second end mark has no start to match. A second closing tag for it would break the
    // nesting of the whole part.
    EXPECT_EQ(body.find("</w:sdtContent>", body.find("</w:sdtContent>") + 1), std::string::npos);
}

TEST(WriteControls, TableRowAndCellWrappers) {
    doc::table::Table t;
    doc::table::Row row;
    doc::table::Cell cell = doc::table::Cell::empty();
    cell.controls.open = {control_of("cell", true)};
    // The number of controls that end after this cell, not an index. The same holds for the count
    // on the table further down.
    cell.controls.close = 1;
    row.cells.push_back(cell);
    row.controls.open = {control_of("row", true)};  // never closed: closed after the table's last row
    t.rows.push_back(row);
    t.controls.open = {control_of("table", true)};
    t.controls.close = 1;
    Document d;
    d.body = {doc::SharedBlock(doc::Block(std::move(t)))};
    std::string body = body_of(d);
    auto at = [&](std::string_view s) { return body.find(s); };
    EXPECT_LT(at("w:val=\"table\""), at("<w:tbl>"));
    EXPECT_LT(at("w:val=\"row\""), at("<w:tr>"));
    EXPECT_LT(at("w:val=\"cell\""), at("<w:tc>"));
    // Shows where each level closes: the cell's control inside the w:tr, the row's after the w:tr
    // but before the table ends, and the table's after the w:tbl. The row's has no close count, so
    // it is closed at the end of the rows to keep the nesting right.
    EXPECT_NE(
        body.find("</w:tc></w:sdtContent></w:sdt></w:tr></w:sdtContent></w:sdt></w:tbl></w:sdtContent></w:sdt><w:p/>"),
        std::string::npos)
        << body;
    EXPECT_TRUE(parse_ns(parts_of(d)["word/document.xml"]).has_value());
}

TEST(WriteControls, OpeningElement) {
    doc::control::ContentControl c;
    c.id = -5;
    c.title = "T & U";
    c.lock = doc::control::ControlLock::contentLocked;
    c.placeholder = "DefaultPlaceholder";
    c.temporary = true;
    c.showingPlaceholder = true;
    c.kind = doc::control::ControlKind::text;
    // Kept elements are put back at their place in the order: the tab index goes before the kind,
    // and the unknown label after it. The third one, from a newer vocabulary, is left out.
    c.extra = {"<w:labelx/>", "<w:tabIndex w:val=\"2\"/>", "<w16sdtdh:storeItemChecksum/>"};
    // The end properties stand between the closed w:sdtPr and the content, so they are not part of
    // the properties themselves.
    c.endPrXml = "<w:sdtEndPr/>";
    W w;
    write::sdt::open(w, c);
    EXPECT_EQ(xml::W(w).take(),
              "<w:sdt><w:sdtPr><w:alias w:val=\"T &amp; U\"/><w:id w:val=\"-5\"/><w:lock w:val=\"contentLocked\"/>"
              "<w:placeholder><w:docPart w:val=\"DefaultPlaceholder\"/></w:placeholder><w:temporary/><w:showingPlcHdr/>"
              "<w:tabIndex w:val=\"2\"/><w:text/><w:labelx/></w:sdtPr><w:sdtEndPr/><w:sdtContent>");
}

// The control of the last start mark in the body's paragraphs.
const doc::control::ContentControl* last_control(const Document& d) {
    // Only paragraphs directly in the body are searched, not those in tables. The result points
    // into the document passed in, so that document must be kept alive while it is used; null
    // means that no start mark was found.
    const doc::control::ContentControl* got = nullptr;
    for (const auto& b : d.body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* s = o.as<obj::ControlStart>()) got = s->control.get();
    return got;
}

TEST(WriteControls, KindSettingsMarkup) {
    using K = doc::control::ControlKind;
    // Opens a control that has nothing but its kind and cuts off the fixed text before and after
    // it. This works only as long as no other property is written for an otherwise empty control.
    auto kind_xml = [](const K& k) {
        doc::control::ContentControl c;
        c.kind = k;
        W w;
        write::sdt::open(w, c);
        std::string s = xml::W(w).take();
        const std::string head = "<w:sdt><w:sdtPr>", tail = "</w:sdtPr><w:sdtContent>";
        return s.substr(head.size(), s.size() - head.size() - tail.size());
    };
    K box = K::checkBox;
    auto& b = std::get<K::CheckBox>(box.v);
    b.checked = true;
    // The letter's code is 41 in hex and is written with four digits. No font is set for the
    // checked state, so its font attribute is missing, while the unchecked state shows its default
    // character with the font given here.
    b.checkedChar = U'A';
    b.uncheckedFont = "Wingdings";
    EXPECT_EQ(kind_xml(box), R"(<w14:checkbox><w14:checked w14:val="1"/><w14:checkedState w14:val="0041"/>)"
                             R"(<w14:uncheckedState w14:val="2610" w14:font="Wingdings"/></w14:checkbox>)");
    // An item without a value is written with its display text as the value, so "Two" stands in
    // both attributes.
    K list = K::ComboBox{{.items = {{"One", "1"}, {"Two", ""}}, .lastValue = "1"}};
    EXPECT_EQ(kind_xml(list), R"(<w:comboBox w:lastValue="1"><w:listItem w:displayText="One" w:value="1"/>)"
                              R"(<w:listItem w:displayText="Two" w:value="Two"/></w:comboBox>)");
    K date = K::date;
    std::get<K::Date>(date.v).format = "d MMMM yyyy";
    std::get<K::Date>(date.v).calendar = "gregorian";
    EXPECT_EQ(kind_xml(date), R"(<w:date><w:dateFormat w:val="d MMMM yyyy"/><w:calendar w:val="gregorian"/></w:date>)");
    K text = K::Text{.multiLine = true};
    EXPECT_EQ(kind_xml(text), R"(<w:text w:multiLine="1"/>)");
    K gallery = K::Type::gallery;
    std::get<K::Gallery>(gallery.v).gallery = "Cover Pages";
    std::get<K::Gallery>(gallery.v).unique = true;
    EXPECT_EQ(kind_xml(gallery),
              R"(<w:docPartObj><w:docPartGallery w:val="Cover Pages"/><w:docPartUnique/></w:docPartObj>)");
    K section = K::RepeatingSection{.title = "Item", .noInsertDelete = true};
    EXPECT_EQ(kind_xml(section), R"(<w15:repeatingSection><w15:sectionTitle w:val="Item"/>)"
                                 R"(<w15:doNotAllowInsertDeleteSection/></w15:repeatingSection>)");
}

TEST(WriteControls, KindSettingsRoundTrip) {
    using K = doc::control::ControlKind;
    std::vector<K> kinds;
    // The checked character lies beyond U+FFFF, so this also covers a code that needs more than
    // four hex digits on its way out and back.
    kinds.push_back(K::CheckBox{true, U'\U0001F5F9', "Segoe UI Symbol", U'\u2610', "MS Gothic"});
    kinds.push_back(K::DropDown{{.items = {{"Red", "r"}, {"Green", "g"}}, .lastValue = "g"}});
    kinds.push_back(K::Date{"2024-05-06T00:00:00Z", "M/d/yyyy", "en-US", "gregorian", "dateTime"});
    kinds.push_back(K::Gallery{true, "Quick Parts", "General", false});
    kinds.push_back(K::RepeatingSection{.title = "Entry"});
    for (const K& k : kinds) {
        doc::control::ContentControl c = control_of("k", false);
        c.kind = k;
        Document d = body_doc({build_para({{start_of(c)}, {"x"}, {para::InlineObject(obj::ControlEnd{})}})});
        Document back = saved_and_reopened(d);
        const doc::control::ContentControl* got = last_control(back);
        ASSERT_NE(got, nullptr);
        // Compares the kind with all its settings; the keyword of the kind tells in the message
        // which of the five failed.
        EXPECT_EQ(got->kind, k) << doc::keyword(k.type());
    }
}

TEST(WriteControls, RoundTripKeepsTheControl) {
    // The control is a block one around a whole paragraph. Its marks must not turn into text or
    // into a paragraph of their own, which the single line expected below makes sure of.
    doc::control::ContentControl c = control_of("kept", true);
    c.title = "Title";
    Document d = body_doc({build_para({{start_of(c)}, {"text"}, {para::InlineObject(obj::ControlEnd{})}})});
    Document back = saved_and_reopened(d);
    EXPECT_EQ(lines_of(back.body), std::vector<std::string>{"text"});
    const doc::control::ContentControl* got = last_control(back);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->tag, "kept");
    EXPECT_EQ(got->title, "Title");
}

// The property elements of every content control below an element, in document order.
void control_properties(const El& el, std::vector<std::string>& out) {
    // Does not descend into a w:sdtPr it has found, but does go into everything else, including a
    // control's content. Nested controls are therefore listed after the one that holds them.
    for (const El* child : el.els()) {
        if (child->name == "w:sdtPr")
            out.push_back(child->to_xml());
        else
            control_properties(*child, out);
    }
}
std::vector<std::string> control_properties(const std::string& part) {
    std::vector<std::string> out;
    // A part that does not parse gives an empty list, so in the comparison below it shows up as
    // missing controls.
    auto root = parse_ns(part);
    if (root) control_properties(*root, out);
    return out;
}

// Real files' check boxes, combo boxes, dates, galleries, repeating sections, placeholders and
// data bindings come back as they were written, element for element (a Strict file's in the
// Transitional vocabulary; headers may change their part names, so the parts are taken together).
TEST(WriteControls, EveryControlOfRealFilesComesBack) {
    auto all_controls = [](const auto& parts) {
        std::vector<std::string> out;
        for (const auto& [name, data] : parts)
            if (name.starts_with("word/") && name.ends_with(".xml"))
                for (std::string& c : control_properties(data)) out.push_back(std::move(c));
        // Sorted because the parts may have other names after the save and be visited in another
        // order; only the collection as a whole can be compared.
        std::sort(out.begin(), out.end());
        return out;
    };
    for (const char* file : {"test_2006ml.docx", "Strict01.docx"}) {
        const std::string bytes = read_fixture(std::string("docx/") + file);
        auto d = read::read(bytes);
        ASSERT_TRUE(d.has_value()) << file;
        auto original = Package::open(bytes);
        ASSERT_TRUE(original.has_value()) << file;
        std::vector<std::string> before = all_controls(original->parts);
        // The original side is adjusted to the one difference allowed, so that everything else can
        // be compared character for character.
        for (std::string& c : before) {
            // A list item without a display text shows its value, and is written with it.
            const std::string bare = "<w:listItem w:value=\"Choose an item.\"/>";
            if (auto at = c.find(bare); at != std::string::npos)
                c.replace(at, bare.size(),
                          "<w:listItem w:displayText=\"Choose an item.\" w:value=\"Choose an item.\"/>");
        }
        // Sorted again, since the texts changed above may now belong at another place.
        std::sort(before.begin(), before.end());
        // Makes sure that there is a fair number of controls to compare; two empty lists would
        // otherwise count as equal.
        EXPECT_GT(before.size(), 10u) << file;
        EXPECT_EQ(all_controls(parts_of(*d)), before) << file;
    }
}

// ---- sections -------------------------------------------------------------------------------

TEST(WriteSections, DefaultLetterPage) {
    // Lengths are written in twips, twenty to the point: a page of 612 by 792 pt gives 12240 by
    // 15840, margins of 72 pt give 1440, and the header and footer distance of 36 pt gives 720.
    Document d;
    std::string m = parts_of(d)["word/document.xml"];
    EXPECT_NE(m.find("<w:sectPr><w:type w:val=\"nextPage\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
                     "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
                     "w:footer=\"720\" w:gutter=\"0\"/><w:cols w:space=\"720\" w:num=\"1\"/></w:sectPr></w:body>"),
              std::string::npos)
        << m;
}

// Note options set for the whole document go into every section as well as the settings, since
// the office suite reads the numbering format and restart of notes from the sections only; a
// section's own options stay its own, and every section reads back with the options it showed.
TEST(WriteSections, DocumentNoteOptionsAreWrittenIntoEverySection) {
    using doc::section::NotePos;
    using doc::section::NoteRestart;
    Document d;
    d.settings.footnoteFormat = doc::NumFormat{doc::NumFormat::lowerRoman};
    d.settings.footnotePr.numRestart = NoteRestart::eachPage;
    d.settings.footnotePr.numStart = 3;
    d.settings.footnotePr.pos = NotePos::beneathText;
    d.settings.endnoteFormat = doc::NumFormat{doc::NumFormat::upperLetter};
    d.settings.endnotePr.numRestart = NoteRestart::eachSect;
    // The first section numbers its footnotes in decimal itself; the last one has no options.
    para::Paragraph first = text_para("one");
    first.section = doc::section::SectionProps{};
    // Only the format is the section's own. Position, start and restart are not set here, so they
    // come from the document's options, and the expected markup for this section mixes the two.
    first.section->footnotePr.numFmt = doc::NumFormat{doc::NumFormat::decimal};
    d.body.clear();
    d.body.push_back(doc::para_block(std::move(first)));
    d.body.push_back(doc::para_block(text_para("two")));
    // Collects the options in effect for each section, footnotes and endnotes, before anything is
    // written. This is what a reader of the document sees, and the comparison after the round trip
    // is made on it.
    std::vector<std::pair<doc::NoteOptions, doc::NoteOptions>> shown;
    for (const auto& [block, sect] : d.sections())
        shown.emplace_back(d.note_options(*sect, false), d.note_options(*sect, true));
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(shown[0].first.format.value, doc::NumFormat::decimal);

    const std::string xml = parts_of(d)["word/document.xml"];
    // In the schema's order: position, format, start, restart; and before the section's type.
    const std::string own =
        R"(<w:footnotePr><w:pos w:val="beneathText"/><w:numFmt w:val="decimal"/><w:numStart w:val="3"/>)"
        R"(<w:numRestart w:val="eachPage"/></w:footnotePr>)";
    // The last section has no options of its own and gets all of the document's, so it differs
    // from the first only in the format.
    const std::string documents =
        R"(<w:footnotePr><w:pos w:val="beneathText"/><w:numFmt w:val="lowerRoman"/><w:numStart w:val="3"/>)"
        R"(<w:numRestart w:val="eachPage"/></w:footnotePr>)";
    const std::string endnotes =
        R"(<w:endnotePr><w:numFmt w:val="upperLetter"/><w:numRestart w:val="eachSect"/></w:endnotePr><w:type )";
    const std::size_t a = xml.find(own), b = xml.find(documents);
    ASSERT_NE(a, std::string::npos) << xml;
    ASSERT_NE(b, std::string::npos) << xml;
    EXPECT_LT(a, b);
    // Searching for the joined strings checks three things at once: the endnote options follow the
    // footnote options directly, they are the same in both sections, and the section's type comes
    // right after.
    EXPECT_NE(xml.find(own + endnotes), std::string::npos) << xml;
    EXPECT_NE(xml.find(documents + endnotes), std::string::npos) << xml;

    const Document back = saved_and_reopened(d);
    std::vector<std::pair<doc::NoteOptions, doc::NoteOptions>> read;
    for (const auto& [block, sect] : back.sections())
        read.emplace_back(back.note_options(*sect, false), back.note_options(*sect, true));
    // The sections read back carry explicit options where the original had none, so the raw
    // properties would not be equal. The options in effect are, and that is what counts.
    EXPECT_EQ(read, shown);
    EXPECT_EQ(back.settings.footnoteFormat.value, doc::NumFormat::lowerRoman);
    EXPECT_EQ(back.settings.footnotePr.numRestart, NoteRestart::eachPage);
}

TEST(WriteSections, NumberingColumnsGridAndNotes) {
    doc::section::SectionProps s;
    s.lineNumbers = doc::section::LineNumbering{0, 1, 0, doc::section::LineNumberRestart::continuous};
    s.pageNumStart = 4;
    s.pageNumFormat = doc::NumFormat{doc::NumFormat::upperRoman};
    s.columns.count = 3;
    // Three columns but only two widths. An incomplete list cannot be used, so the columns are
    // written as equal ones without any w:col; the third width added further down changes that.
    s.columns.widths = {{100, 10}, {100, 10}};
    s.valign = doc::section::PageVAlign::justify;
    s.titlePage = true;
    s.textDirection = doc::props::TextDirection::down;
    s.docGrid = doc::section::DocGrid{};
    // A start of 0 is raised to 1 when written.
    s.footnotePr.numStart = 0;
    s.footnotePr.pos = doc::section::NotePos::beneathText;
    W w;
    write::sectpr_body(w, s);
    // The whole output is compared, so a new element or a changed order will show here. Three
    // values have other names in the format: justify is "both", down is "tbRl", and the default
    // grid is written as a line pitch of 360 twips alone.
    EXPECT_EQ(
        xml::W(w).take(),
        "<w:footnotePr><w:pos w:val=\"beneathText\"/><w:numStart w:val=\"1\"/></w:footnotePr>"
        "<w:type w:val=\"nextPage\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
        "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>"
        "<w:lnNumType w:countBy=\"1\" w:start=\"0\" w:restart=\"continuous\"/>"
        "<w:pgNumType w:fmt=\"upperRoman\" w:start=\"4\"/><w:cols w:space=\"720\" w:num=\"3\"/>"
        "<w:vAlign w:val=\"both\"/><w:titlePg/><w:textDirection w:val=\"tbRl\"/><w:docGrid w:linePitch=\"360\"/>");
    // Now every column has a width, so each gets its own w:col: 100, 100 and 50 pt become 2000,
    // 2000 and 1000 twips, with 10 pt of space written as 200.
    s.columns.widths.push_back({50, 0});
    W w2;
    write::sectpr_body(w2, s);
    EXPECT_NE(xml::W(w2).take().find(
                  "<w:cols w:space=\"720\" w:num=\"3\" w:equalWidth=\"0\"><w:col w:w=\"2000\" w:space=\"200\"/>"
                  "<w:col w:w=\"2000\" w:space=\"200\"/><w:col w:w=\"1000\" w:space=\"0\"/></w:cols>"),
              std::string::npos);
}

TEST(WriteSections, HeadersAndFootersArePartsOncePerReference) {
    Document d;
    std::uint32_t h = d.add_part(doc::PartKind::header, {doc::para_block(text_para("Head"))});
    std::uint32_t f = d.add_part(doc::PartKind::footer, {doc::para_block(text_para("Foot"))});
    para::Paragraph first = text_para("section one");
    first.section = doc::section::SectionProps{};
    first.section->headers.default_ = h;
    first.section->footers.default_ = f;
    d.body = {doc::para_block(first), doc::para_block(text_para("section two"))};
    // The last section refers to the same header part as the first. It must be written once, under
    // one relationship, with two references to it.
    d.lastSection.headers.default_ = h;
    d.lastSection.headers.first = 4242;  // no such part: left out
    auto names = names_of(d);
    EXPECT_EQ(std::count(names.begin(), names.end(), "word/header1.xml"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "word/footer1.xml"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "word/header2.xml"), 0);
    auto parts = parts_of(d);
    const std::string& m = parts["word/document.xml"];
    std::size_t refs = 0;
    for (std::size_t at = m.find("<w:headerReference w:type=\"default\" r:id=\"rId1\"/>"); at != std::string::npos;
         at = m.find("<w:headerReference w:type=\"default\" r:id=\"rId1\"/>", at + 1))
        ++refs;
    // Both sections name rId1. A second relationship for the same header would leave only one
    // match here.
    EXPECT_EQ(refs, 2u);
    EXPECT_EQ(m.find("w:type=\"first\""), std::string::npos);

    // After reading, the parts may have other ids than before, so the header and footer are
    // followed from the section to their text and the ids themselves are not compared.
    Document back = saved_and_reopened(d);
    ASSERT_EQ(back.body.size(), 2u);
    const auto& sec = back.body[0]->para()->section;
    ASSERT_TRUE(sec);
    ASSERT_TRUE(sec->headers.default_);
    EXPECT_EQ(lines_of(back.parts.at(*sec->headers.default_).blocks), std::vector<std::string>{"Head"});
    ASSERT_TRUE(sec->footers.default_);
    EXPECT_EQ(lines_of(back.parts.at(*sec->footers.default_).blocks), std::vector<std::string>{"Foot"});
}

// ---- notes ----------------------------------------------------------------------------------

TEST(WriteNotes, BuiltInSeparatorsAndOrderOfFirstReference) {
    Document d;
    std::uint32_t a = d.add_part(doc::PartKind::footnote, {doc::para_block(text_para("note A"))});
    std::uint32_t b = d.add_part(doc::PartKind::footnote, {doc::para_block(text_para("note B"))});
    // The second note added is the first one referred to, so it is written first with id 1 and the
    // other gets 2. The third reference repeats note B and must not make another note. Ids -1 and
    // 0 belong to the two separators.
    d.body = {doc::para_block(build_para({{"x"},
                                          {para::InlineObject(obj::NoteRef{para::NoteKind::footnote, b, ""})},
                                          {"y"},
                                          {para::InlineObject(obj::NoteRef{para::NoteKind::footnote, a, ""})},
                                          {para::InlineObject(obj::NoteRef{para::NoteKind::footnote, b, ""})}}))};
    auto parts = parts_of(d);
    const std::string& m = parts["word/document.xml"];
    EXPECT_NE(m.find("<w:footnoteReference w:id=\"1\"/></w:r>"), std::string::npos) << m;
    const std::string& fn = parts["word/footnotes.xml"];
    EXPECT_NE(
        fn.find("<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" "
                "w:lineRule=\"auto\"/></w:pPr><w:r><w:separator/></w:r></w:p></w:footnote>"
                "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\">"),
        std::string::npos);
    EXPECT_LT(fn.find("note B"), fn.find("note A"));
    // The note's own number is put in front of its first paragraph when it is written; the model's
    // text does not contain it, as the text read back shows.
    EXPECT_NE(
        fn.find(
            "<w:footnote w:id=\"1\"><w:p><w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteRef/></w:r>"),
        std::string::npos)
        << fn;
    // Only footnotes are used, so no endnotes part may appear.
    EXPECT_EQ(parts.count("word/endnotes.xml"), 0u);
    EXPECT_NE(parts["word/settings.xml"].find(
                  "<w:footnotePr><w:footnote w:id=\"-1\"/><w:footnote w:id=\"0\"/></w:footnotePr>"),
              std::string::npos);

    // Follows each reference to its note's text. The repeated "note B" at the end shows that two
    // references still lead to one and the same text.
    Document back = saved_and_reopened(d);
    std::vector<std::string> texts;
    const auto& p = *back.body.at(0)->para();
    for (const auto& o : p.objects)
        if (const auto* r = o.as<obj::NoteRef>()) texts.push_back(lines_of(back.parts.at(r->id).blocks).at(0));
    EXPECT_EQ(texts, (std::vector<std::string>{"note B", "note A", "note B"}));
}

TEST(WriteNotes, ContinuationNoticeMovesTheBase) {
    Document d;
    std::uint32_t a = d.add_part(doc::PartKind::endnote, {doc::para_block(text_para("E"))});
    // The list of blocks is empty but it is set, which differs from having no notice. It takes id
    // 1 and is written with an empty paragraph, so the first real note moves up to id 2.
    d.endnoteSeparators.continuationNotice = doc::Blocks{};
    d.body = {doc::para_block(build_para({{para::InlineObject(obj::NoteRef{para::NoteKind::endnote, a, "*"})}}))};
    auto parts = parts_of(d);
    // A mark of the author's own goes into the text after the reference, and the attribute says
    // that it does, so that other programs do not add an automatic number.
    EXPECT_NE(parts["word/document.xml"].find(
                  "<w:endnoteReference w:customMarkFollows=\"1\" w:id=\"2\"/><w:t xml:space=\"preserve\">*</w:t>"),
              std::string::npos);
    const std::string& en = parts["word/endnotes.xml"];
    EXPECT_NE(en.find("<w:endnote w:type=\"continuationNotice\" w:id=\"1\"><w:p/></w:endnote><w:endnote w:id=\"2\">"),
              std::string::npos)
        << en;
    EXPECT_NE(parts["word/settings.xml"].find(
                  "<w:endnote w:id=\"-1\"/><w:endnote w:id=\"0\"/><w:endnote w:id=\"1\"/></w:endnotePr>"),
              std::string::npos);
}

// ---- comments -------------------------------------------------------------------------------

TEST(WriteComments, FourPartsWithParagraphAndDurableIds) {
    Document d;
    // The part is made first and filled afterwards, so comment 2 can have a part with no blocks in
    // it. Only comment 3 is resolved.
    auto add = [&](std::uint32_t id, doc::Blocks blocks, std::optional<std::string> durable,
                   std::optional<std::uint32_t> parent = std::nullopt) {
        std::uint32_t part = d.add_part(doc::PartKind::comment, {});
        d.parts[part].blocks = std::move(blocks);
        d.comments[id] = doc::Comment{"", "", "2024-05-01T10:00:00Z", parent, id == 3, part, durable, std::nullopt};
    };
    // All three durable ids are the same number, 0xABC, in different spelling. The first comment
    // keeps it, written as eight upper-case digits; comment 3 cannot have it too and gets a new
    // one, 10000001.
    add(1, {doc::para_block(text_para("first"))}, "abc");
    add(2, {}, "00000ABC");
    add(3, {doc::para_block(text_para("third"))}, "00000abc", 1);
    auto names = names_of(d);
    auto at = [&](std::string_view n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("word/comments.xml"), at("word/commentsExtended.xml"));
    EXPECT_LT(at("word/commentsExtended.xml"), at("word/commentsIds.xml"));
    EXPECT_LT(at("word/commentsIds.xml"), at("word/commentsExtensible.xml"));
    EXPECT_LT(at("word/commentsExtensible.xml"), at("word/styles.xml"));

    // Comment 2 has no paragraph to hang an id on, so it is missing from the extended parts, yet
    // the third comment's paragraph is still numbered 10000003. An empty author is written as
    // "Unknown".
    auto parts = parts_of(d);
    const std::string& c = parts["word/comments.xml"];
    EXPECT_NE(c.find("<w:comment w:id=\"1\" w:author=\"Unknown\" w:date=\"2024-05-01T10:00:00Z\">"
                     "<w:p w14:paraId=\"10000001\" w14:textId=\"77777777\">"),
              std::string::npos)
        << c;
    EXPECT_NE(c.find("<w:p w14:paraId=\"10000003\" w14:textId=\"77777777\">"), std::string::npos);
    // The extended part's root declares its two namespaces and nothing else.
    EXPECT_NE(parts["word/commentsExtended.xml"].find(
                  "<w15:commentsEx xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\" "
                  "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
                  "<w15:commentEx w15:paraId=\"10000001\" w15:done=\"0\"/><w15:commentEx w15:paraId=\"10000003\" "
                  "w15:paraIdParent=\"10000001\" w15:done=\"1\"/>"),
              std::string::npos)
        << parts["word/commentsExtended.xml"];
    const std::string& ids = parts["word/commentsIds.xml"];
    EXPECT_NE(ids.find("<w16cid:commentId w16cid:paraId=\"10000001\" w16cid:durableId=\"00000ABC\"/>"
                       "<w16cid:commentId w16cid:paraId=\"10000003\" w16cid:durableId=\"10000001\"/>"),
              std::string::npos)
        << ids;
    EXPECT_NE(parts["word/commentsExtensible.xml"].find(
                  "<w16cex:commentExtensible w16cex:durableId=\"00000ABC\" w16cex:dateUtc=\"2024-05-01T10:00:00Z\"/>"),
              std::string::npos);

    Document back = saved_and_reopened(d);
    // The comment without any paragraph must not get lost, even though two of the four parts do
    // not mention it.
    ASSERT_EQ(back.comments.size(), 3u);
    EXPECT_EQ(lines_of(back.parts.at(back.comments.at(1).part).blocks), std::vector<std::string>{"first"});
    EXPECT_EQ(back.comments.at(3).parent, std::optional<std::uint32_t>(1));
    EXPECT_TRUE(back.comments.at(3).resolved);
}

TEST(WriteComments, AStoryEndingInADropCapKeepsItsParagraphId) {
    // The paragraph is written as its letter and the rest: the rest ends the comment's story.
    Document d;
    para::Paragraph p = text_para("Dropped");
    // The drop cap turns the one paragraph into two when written, "D" and "ropped", so there is a
    // choice of which of them carries the id.
    p.props.mut().dropCap = 2;
    std::uint32_t part = d.add_part(doc::PartKind::comment, {doc::para_block(p)});
    d.comments[4] = comment_of("Ann", "", "", part);
    d.comments[4].resolved = true;
    auto parts = parts_of(d);
    const std::string& c = parts["word/comments.xml"];
    EXPECT_NE(c.find("<w:p w14:paraId=\"10000001\" w14:textId=\"77777777\"><w:r><w:t xml:space=\"preserve\">ropped"),
              std::string::npos)
        << c;
    // The extended part finds its comment by the id of the last paragraph. An id on the letter's
    // paragraph instead would lose the resolved state for a reader that looks at the last one.
    EXPECT_NE(parts["word/commentsExtended.xml"].find("<w15:commentEx w15:paraId=\"10000001\" w15:done=\"1\"/>"),
              std::string::npos);
    Document back = saved_and_reopened(d);
    ASSERT_EQ(back.comments.size(), 1u);
    EXPECT_TRUE(back.comments.begin()->second.resolved);
}

TEST(WriteComments, RepliesWithoutMarksAreMarkedBesideTheirThread) {
    // Replies made here have no marks; other programs drop a comment whose reference is not in
    // the text, so each gets its range and reference beside those of the comment it answers.
    Document d;
    auto add = [&](std::uint32_t id, std::optional<std::uint32_t> parent) {
        // The text names the comment's own number, while the parent is filled in afterwards; an
        // empty parent makes it the start of a thread.
        std::uint32_t part = d.add_part(doc::PartKind::comment, {doc::para_block(text_para("c" + std::to_string(id)))});
        d.comments[id] = comment_of("Ann", "", "", part);
        d.comments[id].parent = parent;
    };
    add(0, std::nullopt);
    add(1, 0);             // a reply
    add(2, 1);             // a reply to the reply
    add(3, std::nullopt);  // a comment that lost its marks: nothing to stand beside
    add(4, 3);
    add(6, 9);  // answers a comment that is gone
    add(7, 0);  // a reply read with marks of its own keeps them
    d.body = {doc::para_block(build_para({{"See "},
                                          {para::InlineObject(obj::CommentStart{0})},
                                          {"this"},
                                          {para::InlineObject(obj::CommentEnd{0})},
                                          {" and "},
                                          {para::InlineObject(obj::CommentStart{7})},
                                          {"that"},
                                          {para::InlineObject(obj::CommentEnd{7})}}))};
    const std::string body = body_of(d);
    // The expected end of one comment: the end of its range and right after it the run with the
    // reference. The style is the default one, since this document's sheet has no style to
    // override it.
    auto ref = [](int id) {
        return "<w:commentRangeEnd w:id=\"" + std::to_string(id) +
               "\"/><w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr><w:commentReference w:id=\"" +
               std::to_string(id) + "\"/></w:r>";
    };
    // Comments 1 and 2 start right after 0, around the same word, and their ends follow in the
    // same order. Comment 2 gets there through its parent 1, which has no marks of its own either.
    EXPECT_NE(body.find("<w:commentRangeStart w:id=\"0\"/><w:commentRangeStart w:id=\"1\"/><w:commentRangeStart "
                        "w:id=\"2\"/><w:r><w:t xml:space=\"preserve\">this</w:t></w:r>" +
                        ref(0) + ref(1) + ref(2) + "<w:r><w:t xml:space=\"preserve\"> and </w:t></w:r>"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("<w:commentRangeStart w:id=\"7\"/><w:r><w:t xml:space=\"preserve\">that</w:t></w:r>" + ref(7)),
              std::string::npos)
        << body;
    // None of these has a marked comment to stand beside: 3 lost its marks, 4 answers 3, and the
    // comment that 6 answers does not exist.
    for (const char* lost : {"w:id=\"3\"", "w:id=\"4\"", "w:id=\"6\""})
        EXPECT_EQ(body.find(lost), std::string::npos) << lost;

    Document back = saved_and_reopened(d);
    // All seven comments come back, even the three without any marks in the text, because they are
    // still written to the comments part.
    ASSERT_EQ(back.comments.size(), 7u);
    EXPECT_EQ(back.comments.at(2).parent, std::optional<std::uint32_t>(1));
    EXPECT_EQ(back.comments.at(1).parent, std::optional<std::uint32_t>(0));
    // Saved again, the marks the replies now have are written once.
    const std::string again = body_of(back);
    // The first and the last match being the same place means that the mark occurs no more than
    // once. Duplicates would appear here if the writer added marks to replies that now have them.
    EXPECT_EQ(again.find("<w:commentRangeStart w:id=\"1\"/>"), again.rfind("<w:commentRangeStart w:id=\"1\"/>"));
    EXPECT_NE(again.find(ref(2)), std::string::npos) << again;
}

TEST(WriteComments, DurableIdRule) {
    // An id may have at most eight characters with the sign counted, must be hexadecimal, and must
    // lie between 1 and 7FFFFFFE. "+7ffffffe" is a valid number and still fails, being nine
    // characters long.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"1", true},         {"+1", true},         {"7ffffffe", true}, {"+7ffffffe", false},
                 {"7FFFFFFF", false}, {"0", false},         {"", false},        {"+", false},
                 {"-1", false},       {"123456789", false}, {"abcdefg", false}, {"00000001", true}};
    for (const Case& c : cases) EXPECT_EQ(write::durable_id_ok(c.text), c.ok) << c.text;
}

TEST(WriteComments, PersonalInformationRemoved) {
    Document d;
    std::uint32_t part = d.add_part(doc::PartKind::comment, {doc::para_block(text_para("x"))});
    d.comments[0] = comment_of("Ann", "", "2024-05-01T10:00:00Z", part);
    d.settings.removePersonalInfo = true;
    // The author becomes the neutral "Author" with the initial "A", since the attribute itself is
    // still expected. The date is simply left out, in the comments part and in the extensible part
    // alike.
    d.settings.removeDateTime = true;
    auto parts = parts_of(d);
    EXPECT_NE(parts["word/comments.xml"].find("<w:comment w:id=\"0\" w:author=\"Author\" w:initials=\"A\">"),
              std::string::npos);
    EXPECT_EQ(parts["word/commentsExtensible.xml"].find("dateUtc"), std::string::npos);
}

// ---- styles and numbering -------------------------------------------------------------------

TEST(WriteStyles, NamesDefaultsAndTableRegions) {
    // Built-in names are written in the lower-case spelling of the format, however the model
    // spells them. Headings count only from 1 to 9, so "Heading 10" is a name like any other and
    // is left alone, as is "My Style".
    struct Case {
        const char* display;
        const char* written;
    } names[] = {{"Caption", "caption"},     {"CAPTION", "caption"},         {"Heading 1", "heading 1"},
                 {"heading 1", "heading 1"}, {"Heading 10", "Heading 10"},   {"TOC 3", "toc 3"},
                 {"Index 2", "index 2"},     {"TOA Heading", "toa heading"}, {"My Style", "My Style"}};
    for (const Case& c : names) EXPECT_EQ(write::ooxml_style_name(c.display), c.written) << c.display;

    doc::styles::StyleSheet sheet = doc::styles::StyleSheet::empty();
    // The flag tells whether paragraph defaults existed at all. With it off, the defaults contain
    // only the run part and no empty paragraph part.
    sheet.defaultParaPresent = false;
    EXPECT_NE(write::styles_xml(sheet).find(
                  "<w:docDefaults><w:rPrDefault><w:rPr></w:rPr></w:rPrDefault></w:docDefaults></w:styles>"),
              std::string::npos);
    sheet.styles.push_back({.id = "Normal", .name = "Normal", .builtin = true});
    // This style has no name, so the name is taken from its id and then spelled as a built-in one,
    // "caption". Being hidden gives it both w:semiHidden and w:unhideWhenUsed.
    sheet.styles.push_back({.id = "Caption", .basedOn = "Normal", .hidden = true, .builtin = true});
    sheet.styles.push_back({.id = "Quote", .name = "Quote", .builtin = true});
    // Not marked as built-in, which is what gives the written style the w:customStyle attribute.
    doc::styles::Style table{.id = "Grid", .name = "Grid", .kind = doc::styles::StyleKind::table};
    table.table = doc::styles::TableStyleParts{};
    // A band of 0 rows is written as 1.
    table.table->bandSize = 0;
    // The parts of a table style become conditional regions: the header's fill goes to the first
    // row and the total's border to the last.
    table.table->totalBorderTop = doc::props::Border{};
    table.table->headerFill = doc::props::Rgb{0x12, 0x34, 0x56};
    sheet.styles.push_back(table);
    std::string xml = write::styles_xml(sheet);
    EXPECT_NE(
        xml.find(
            "<w:style w:type=\"paragraph\" w:styleId=\"Normal\" w:default=\"1\"><w:name w:val=\"Normal\"/></w:style>"),
        std::string::npos);
    EXPECT_NE(
        xml.find(
            "<w:style w:type=\"paragraph\" w:styleId=\"Caption\"><w:name w:val=\"caption\"/><w:basedOn w:val=\"Normal\"/>"
            "<w:semiHidden/><w:unhideWhenUsed/></w:style>"),
        std::string::npos);
    // A style that is not hidden is written without either mark.
    EXPECT_NE(xml.find("<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:name w:val=\"Quote\"/></w:style>"),
              std::string::npos)
        << xml;
    EXPECT_NE(
        xml.find(
            "<w:style w:type=\"table\" w:styleId=\"Grid\" w:customStyle=\"1\"><w:name w:val=\"Grid\"/>"
            "<w:tblPr><w:tblStyleRowBandSize w:val=\"1\"/></w:tblPr>"
            "<w:tblStylePr w:type=\"firstRow\"><w:tcPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"123456\"/></w:tcPr></w:tblStylePr>"
            "<w:tblStylePr w:type=\"lastRow\"><w:tcPr><w:tcBorders>"),
        std::string::npos)
        << xml;

    // "Normal" was marked as the default only because no paragraph style claimed to be. Once
    // another one does, the mark must leave "Normal", or the sheet would have two defaults.
    sheet.styles.mut()[1].default_ = true;
    EXPECT_EQ(write::styles_xml(sheet).find("w:styleId=\"Normal\" w:default=\"1\""), std::string::npos);
}

// A style may name a list level without any list (the Subtitle style of the template python-docx
// writes with does): it numbers nothing, so it is a style without numbering and goes back as one.
// A level whose base has a list (this real file's "НС1") takes that list, and goes back with both.
TEST(WriteStyles, ALoneListLevelIsNoNumbering) {
    struct Case {
        const char* file;
        const char* style;
        std::optional<doc::props::NumRef> numbering;
        const char* written;  // in the saved style; none: no list reference at all
    } cases[] = {
        {"layout/continuous-break-then-table-50-lines.docx", "Subtitle", std::nullopt, nullptr},
        {"docx/bug65649.docx", "1", doc::props::NumRef{20, 1},
         "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"20\"/></w:numPr>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto read = read::read(read_fixture(c.file));
        ASSERT_TRUE(read);
        const Document& first = *read;
        const Document back = saved_and_reopened(first);
        // The style is checked in the document as read and after the round trip, so a level that
        // vanishes or gains a list only in the save is noticed too.
        for (const Document* d : {&first, &back}) {
            const doc::styles::Style* st = d->styles.get(c.style);
            ASSERT_TRUE(st);
            EXPECT_EQ(st->para.numbering, c.numbering);
        }
        const std::string xml = write::styles_xml(read->styles);
        const std::size_t at = xml.find("w:styleId=\"" + std::string(c.style) + "\"");
        ASSERT_NE(at, std::string::npos);
        // Cuts out this one style up to its end tag. A search through the whole sheet would find
        // the numbering of other styles.
        const std::string style = xml.substr(at, xml.find("</w:style>", at) - at);
        if (c.written)
            EXPECT_NE(style.find(c.written), std::string::npos) << style;
        else
            EXPECT_EQ(style.find("w:numPr"), std::string::npos) << style;
    }
    // Made in the program: a list with its level, and none.
    doc::styles::StyleSheet sheet = doc::styles::StyleSheet::empty();
    doc::styles::Style listed{.id = "Listed", .name = "Listed", .builtin = true};
    // The list comes first and the level second: list 7, level 3. In the markup they appear the
    // other way round, level before list.
    listed.para.numbering = doc::props::NumRef{7, 3};
    sheet.styles.push_back(listed);
    sheet.styles.push_back({.id = "Plain", .name = "Plain", .builtin = true});
    const std::string out = write::styles_xml(sheet);
    EXPECT_NE(out.find("w:styleId=\"Listed\"><w:name w:val=\"Listed\"/><w:pPr><w:numPr><w:ilvl w:val=\"3\"/>"
                       "<w:numId w:val=\"7\"/></w:numPr></w:pPr></w:style>"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("w:styleId=\"Plain\"><w:name w:val=\"Plain\"/></w:style>"), std::string::npos) << out;
}

TEST(WriteStyles, RoundTripKeepsTheSheet) {
    Document d;
    // The document's default sheet stays in place, and one style with three flags set is added to
    // it. The loop then compares every style of the sheet, not just the added one.
    d.styles.styles.push_back({.id = "Flags", .name = "Flags", .quick = true, .hidden = true, .locked = true});
    Document back = saved_and_reopened(d);
    ASSERT_EQ(back.styles.styles.size(), d.styles.styles.size());
    for (std::size_t i = 0; i < d.styles.styles.size(); ++i) {
        const auto& a = d.styles.styles[i];
        const auto& b = back.styles.styles[i];
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.kind, a.kind) << a.id;
        EXPECT_EQ(b.basedOn, a.basedOn) << a.id;
        EXPECT_EQ(b.next, a.next) << a.id;
        EXPECT_EQ(b.hidden, a.hidden) << a.id;
        EXPECT_EQ(b.quick, a.quick) << a.id;
        EXPECT_EQ(b.locked, a.locked) << a.id;
    }
}

TEST(WriteNumbering, LevelsInstancesAndOverrides) {
    doc::numbering::Numbering n;
    doc::numbering::AbstractNum a;
    a.id = 3;
    a.nsid = "1A2B3C4D";
    // Twelve levels, of which the format takes nine; levels 9 to 11 must not be written. Each of
    // the first five is special in some way, and the rest are plain.
    for (int i = 0; i < 12; ++i) {
        doc::numbering::Level l;
        l.text = "%" + std::to_string(i + 1) + ".";
        l.indent = 36.0f * static_cast<float>(i + 1);
        // A negative hanging indent is a first line moved inwards. Level 1 therefore has
        // w:firstLine 360 and no w:hanging.
        l.hanging = i == 1 ? -18.0f : 18.0f;
        l.format = doc::NumFormat{i == 0 ? doc::NumFormat::upperRoman : doc::NumFormat::decimal};
        // Level 2 does not restart, which is written as w:lvlRestart 0. Level 3 restarts after a
        // given level, written as 1. The others write no such element, since restarting after any
        // higher level is the rule.
        l.restart = i != 2;
        l.restartAfter = i == 3 ? std::optional<std::uint8_t>(1) : std::nullopt;
        l.suffix = i == 4 ? doc::numbering::LevelSuffix::space : doc::numbering::LevelSuffix::tab;
        // At 2000 pt the tab lies beyond the limit and is cut to 1584 pt, the 31680 twips expected
        // below.
        l.tab = i == 0 ? std::optional<float>(2000.0f) : std::nullopt;
        a.levels.push_back(l);
    }
    n.abstracts.push_back(a);
    // The copy has the same nsid as the first list. It may be written only once, as the id is
    // meant to tell lists apart. With a single level left, the copy is also marked as a
    // single-level list.
    doc::numbering::AbstractNum twin = a;
    twin.id = 4;
    twin.levels.resize(1);
    n.abstracts.push_back(twin);
    // List 7 is based on abstract list 3. The start override for level 12 is moved to the last
    // level, 8, with the value 5; the next one, also for level 8, is then dropped as the level is
    // taken. Level 1 gets a whole level of its own.
    doc::numbering::Num num{7, 3, {{12, 5}, {8, 9}}, {{1, a.levels[0]}}};
    n.nums.push_back(num);
    std::string xml = write::numbering_xml(n);
    std::size_t nsids = 0;
    for (std::size_t at = xml.find("<w:nsid "); at != std::string::npos; at = xml.find("<w:nsid ", at + 1)) ++nsids;
    EXPECT_EQ(nsids, 1u);
    EXPECT_NE(
        xml.find(
            "<w:abstractNum w:abstractNumId=\"3\"><w:nsid w:val=\"1A2B3C4D\"/><w:multiLevelType w:val=\"multilevel\"/>"
            "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"upperRoman\"/><w:lvlText w:val=\"%1.\"/>"
            "<w:lvlJc w:val=\"left\"/><w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"31680\"/></w:tabs>"
            "<w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"),
        std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<w:ind w:left=\"1440\" w:firstLine=\"360\"/>"), std::string::npos);
    EXPECT_NE(
        xml.find("<w:lvl w:ilvl=\"2\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlRestart w:val=\"0\"/>"),
        std::string::npos);
    EXPECT_NE(xml.find("<w:lvlRestart w:val=\"1\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<w:suff w:val=\"space\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<w:lvl w:ilvl=\"5\">"), std::string::npos);
    EXPECT_EQ(xml.find("<w:lvl w:ilvl=\"9\">"), std::string::npos);
    EXPECT_NE(xml.find("<w:abstractNum w:abstractNumId=\"4\"><w:multiLevelType w:val=\"singleLevel\"/>"),
              std::string::npos);
    EXPECT_NE(
        xml.find("<w:num w:numId=\"7\"><w:abstractNumId w:val=\"3\"/><w:lvlOverride w:ilvl=\"1\"><w:lvl w:ilvl=\"1\">"),
        std::string::npos);
    EXPECT_NE(xml.find("<w:lvlOverride w:ilvl=\"8\"><w:startOverride w:val=\"5\"/></w:lvlOverride></w:num>"),
              std::string::npos);

    Document d;
    d.numbering = n;
    Document back = saved_and_reopened(d);
    ASSERT_EQ(back.numbering.abstracts.size(), 2u);
    // Nine levels come back from the twelve put in. The comparison below uses the first nine of
    // the original, including the negative hanging indent, which has to return with its sign.
    ASSERT_EQ(back.numbering.abstracts[0].levels.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        const auto& want = a.levels[i];
        const auto& got = back.numbering.abstracts[0].levels[i];
        EXPECT_EQ(got.text, want.text) << i;
        EXPECT_EQ(got.format.value, want.format.value) << i;
        EXPECT_FLOAT_EQ(got.indent, want.indent) << i;
        EXPECT_FLOAT_EQ(got.hanging, want.hanging) << i;
        EXPECT_EQ(got.suffix, want.suffix) << i;
    }
    ASSERT_EQ(back.numbering.nums.size(), 1u);
    EXPECT_EQ(back.numbering.nums[0].abstractId, 3u);
}

TEST(WriteNumbering, LevelLengthsAreLimitedAndNotANumberIsZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A length of 20,000 pt would be 400,000 twips and is cut to 288,000, the same on the negative
    // side. Infinity and values that are no number count as 0 and are not cut to the limit.
    struct Case {
        float indent, hanging;
        const char* ind;
    };
    const Case cases[] = {
        {20'000.0f, 18.0f, "<w:ind w:left=\"288000\" w:hanging=\"360\"/>"},
        {-20'000.0f, 0.0f, "<w:ind w:left=\"-288000\" w:hanging=\"0\"/>"},
        {inf, -18.0f, "<w:ind w:left=\"0\" w:firstLine=\"360\"/>"},
        {-inf, inf, "<w:ind w:left=\"0\" w:hanging=\"0\"/>"},
        {nan, nan, "<w:ind w:left=\"0\" w:hanging=\"0\"/>"},
    };
    for (const Case& c : cases) {
        doc::numbering::Level l;
        l.indent = c.indent;
        l.hanging = c.hanging;
        W w;
        // Writes level 0 alone, without a list around it.
        write::write_level(w, 0, l);
        EXPECT_NE(xml::W(w).take().find(c.ind), std::string::npos)
            << c.indent << " " << c.hanging << ": " << xml::W(w).take();
    }
}

// ---- settings -------------------------------------------------------------------------------

TEST(WriteSettings, DefaultsAndClamps) {
    Document d;
    std::string s = write::settings_xml(d, false, false).first;
    auto root = s.find("<w:settings ");
    // Cuts off the declaration and the root's start tag, so that the expected text lists just the
    // children of a document with default settings.
    auto kids = s.substr(s.find('>', root) + 1);
    EXPECT_EQ(
        kids,
        "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"720\"/><w:characterSpacingControl w:val=\"doNotCompress\"/>"
        "<w:footnotePr></w:footnotePr><w:endnotePr></w:endnotePr><w:compat><w:compatSetting w:name=\"compatibilityMode\" "
        "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat></w:settings>");
    // The percentage is cut to 500. Fitting the page width is called "bestFit" in the format.
    d.settings.zoom = doc::Zoom{900, doc::ZoomFit::pageWidth};
    // 0.2 pt would be 4 twips, and the tab distance is raised to the minimum of 20, one point.
    d.settings.defaultTab = 0.2f;
    d.settings.hyphenationZone = 18.5f;
    // Older modes are raised to 11, the lowest that is written.
    d.settings.compatMode = 9;
    // There is no kind of editing protection, but formatting is protected, so the element is still
    // written, without saying which edits are allowed.
    d.settings.protection = "none";
    d.settings.protectFormatting = true;
    // Only known attributes are written, in a fixed order of their own: the algorithm comes before
    // the hash although it is listed last here, and "w:other" is dropped.
    d.settings.protectHash = {{"w:hashValue", "abc"}, {"w:other", "x"}, {"w:algorithmName", "SHA-512"}};
    d.settings.attachedTemplate = "   ";
    auto [xml, rels] = write::settings_xml(d, false, false);
    EXPECT_NE(xml.find("<w:zoom w:val=\"bestFit\" w:percent=\"500\"/>"), std::string::npos);
    EXPECT_NE(
        xml.find(
            "<w:documentProtection w:formatting=\"1\" w:enforcement=\"1\" w:algorithmName=\"SHA-512\" w:hashValue=\"abc\"/>"),
        std::string::npos);
    EXPECT_NE(xml.find("<w:defaultTabStop w:val=\"20\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<w:hyphenationZone w:val=\"370\"/>"), std::string::npos);
    EXPECT_NE(xml.find("w:val=\"11\"/></w:compat>"), std::string::npos);
    EXPECT_EQ(xml.find("attachedTemplate"), std::string::npos);
    EXPECT_TRUE(rels.empty());
}

// The attached template is trimmed of every white-space character before it is related; a
// template of white space only is not written.
TEST(WriteSettings, AttachedTemplateIsTrimmedOfAllWhiteSpace) {
    struct Case {
        std::string text;
        std::optional<std::string> target;
    };
    // The spaces around the name are a no-break, an ideographic and an em space along with plain
    // ones. The third literal is split because the "f" that follows would be read as one more
    // digit of the hex escape.
    const Case cases[] = {
        {"   ", std::nullopt},
        {"\xC2\xA0\xE3\x80\x80\t", std::nullopt},
        {" \xC2\xA0"
         "file:///t/Letter.dotx\xE2\x80\x83\n",
         "file:///t/Letter.dotx"},
        {"Normal.dotm", "Normal.dotm"},
    };
    for (const Case& c : cases) {
        Document d;
        d.settings.attachedTemplate = c.text;
        auto [xml, rels] = write::settings_xml(d, false, false);
        if (!c.target) {
            EXPECT_EQ(xml.find("w:attachedTemplate"), std::string::npos) << c.text;
            EXPECT_TRUE(rels.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(rels.list.size(), 1u) << c.text;
        EXPECT_EQ(rels.list[0].target, *c.target);
        // The template lies outside the package, so the relationship has to be marked external, or
        // a reader would look for a part with that name.
        EXPECT_TRUE(rels.list[0].external);
        EXPECT_NE(xml.find("<w:attachedTemplate r:id=\"" + rels.list[0].id + "\"/>"), std::string::npos) << xml;
    }
}

TEST(WriteSettings, RoundTrip) {
    // Most values differ from the defaults, so a setting that is not written or not read comes
    // back as something else and is noticed.
    Document d;
    d.settings.trackChanges = true;
    d.settings.evenOddHeaders = true;
    d.settings.mirrorMargins = true;
    d.settings.defaultTab = 18;
    d.settings.hyphenateCaps = false;
    d.settings.compatMode = 14;
    d.settings.endnoteFormat = doc::NumFormat{doc::NumFormat::decimal};
    d.settings.zoom = doc::Zoom{150, std::nullopt};
    Document back = saved_and_reopened(d);
    EXPECT_TRUE(back.settings.trackChanges);
    EXPECT_TRUE(back.settings.evenOddHeaders);
    EXPECT_TRUE(back.settings.mirrorMargins);
    EXPECT_FLOAT_EQ(back.settings.defaultTab, 18);
    EXPECT_FALSE(back.settings.hyphenateCaps);
    EXPECT_EQ(back.settings.compatMode, 14u);
    EXPECT_EQ(back.settings.endnoteFormat.value, doc::NumFormat::decimal);
    EXPECT_EQ(back.settings.zoom, d.settings.zoom);
}

// A settings child's name runs from "<" to the first white space, "/" or ">".
TEST(WriteSettings, ChildNamesEndAtWhiteSpaceOrTheTagsEnd) {
    struct Case {
        std::string child, name;
    };
    // The name ends at a no-break space or a line separator too, while the two bytes of an
    // accented letter stay in it. The scan therefore has to look at whole characters, not at
    // single bytes.
    const Case cases[] = {
        {"<w:zoom w:percent=\"100\"/>", "w:zoom"}, {"<w:trackRevisions/>", "w:trackRevisions"},
        {"<w:rsids></w:rsids>", "w:rsids"},        {"<w:view\tw:val=\"web\"/>", "w:view"},
        {"<w:view\r\nw:val=\"web\"/>", "w:view"},  {"<w:view\xC2\xA0/>", "w:view"},
        {"<w:view\xE2\x80\xA8/>", "w:view"},       {"<w:vi\xC3\xA9w/>", "w:vi\xC3\xA9w"},
    };
    for (const Case& c : cases) {
        const auto scan = settings_merge::children("<w:settings>" + c.child + "</w:settings>");
        ASSERT_TRUE(scan) << c.child;
        ASSERT_EQ(scan->list.size(), 1u) << c.child;
        EXPECT_EQ(scan->list[0].name, c.name) << c.child;
    }
}

TEST(WriteSettings, MergeKeepsWhatTheModelDoesNotHold) {
    const std::string head = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                             "\n<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                             "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    // Mixes three sorts of children: some that the model holds, such as tracking and the tab
    // distance, some it knows nothing of, such as the view and the rsids, and the mail merge,
    // which names a relationship.
    std::string kept =
        head +
        "<w:view w:val=\"web\"/><!-- note --><w:trackRevisions/><w:defaultTabStop w:val=\"100\"/>"
        "<w:mailMerge><w:dataSource r:id=\"rId9\"/></w:mailMerge>"
        "<w:compat><w:useFELayout/><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"u\" w:val=\"14\"/></w:compat>"
        "<w:rsids><w:rsidRoot w:val=\"00AB\"/></w:rsids><m:mathPr><m:old/></m:mathPr></w:settings>";
    // True because of the view, the rsids and other children that the model has no place for. The
    // second part contains nothing beyond what a save writes anyway, so it would not be worth
    // carrying.
    EXPECT_TRUE(settings_merge::has_unowned(kept));
    EXPECT_FALSE(settings_merge::has_unowned(head +
                                             "<w:zoom w:percent=\"100\"/><w:compat><w:compatSetting "
                                             "w:name=\"compatibilityMode\" w:val=\"15\"/></w:compat></w:settings>"));
    std::string fresh = head +
                        "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"708\"/>"
                        "<w:characterSpacingControl w:val=\"doNotCompress\"/><w:footnotePr></w:footnotePr>"
                        "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"u\" w:val=\"15\"/></w:compat>"
                        "<m:mathPr><m:new/></m:mathPr></w:settings>";
    // The rule child by child: what the model holds comes from the fresh part (tab distance 708),
    // what it does not hold comes from the kept one (view, rsids). Tracking is the model's and is
    // missing from the fresh part, so it goes.
    auto merged = settings_merge::merge(kept, fresh);
    ASSERT_TRUE(merged.has_value());
    // The compatibility element is merged from within: the old layout switch stays while the mode
    // becomes 15. The math properties stay as they were read, and the XML comment, the mail merge
    // and the fresh zoom do not appear.
    EXPECT_EQ(
        *merged,
        head +
            "<w:view w:val=\"web\"/><w:defaultTabStop w:val=\"708\"/>"
            "<w:characterSpacingControl w:val=\"doNotCompress\"/><w:footnotePr></w:footnotePr>"
            "<w:compat><w:useFELayout/><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"u\" w:val=\"15\"/></w:compat>"
            "<w:rsids><w:rsidRoot w:val=\"00AB\"/></w:rsids><m:mathPr><m:old/></m:mathPr></w:settings>");

    // The punctuation choice of the part read stays (SmartArt, mailmerge and other East Asian files
    // compress punctuation), and alone is worth keeping the part for.
    std::string compress = head +
                           "<w:defaultTabStop w:val=\"100\"/><w:characterSpacingControl "
                           "w:val=\"compressPunctuation\"/></w:settings>";
    EXPECT_TRUE(settings_merge::has_unowned(compress));
    auto compressed = settings_merge::merge(compress, fresh);
    ASSERT_TRUE(compressed.has_value());
    EXPECT_NE(compressed->find("<w:characterSpacingControl w:val=\"compressPunctuation\"/>"), std::string::npos);
    EXPECT_EQ(compressed->find("doNotCompress"), std::string::npos);

    // A kept root that does not declare a prefix the fresh part uses: no merge. Whatever it binds
    // the prefixes to, in either quotes, it merges and its root start tag is the result's (a part
    // of a Strict package keeps its Strict namespaces).
    std::string no_m = "<w:settings xmlns:w=\"x\"><w:view/></w:settings>";
    // The fresh part uses the prefix m, and this root does not declare it. Putting the two
    // together would give markup that cannot be parsed.
    EXPECT_FALSE(settings_merge::merge(no_m, fresh).has_value());
    const std::string main_ns = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    const std::string math_ns = "http://schemas.openxmlformats.org/officeDocument/2006/math";
    const std::string body = merged->substr(head.size());
    std::string other = kept;
    other.replace(other.find(main_ns), main_ns.size(), "urn:other");
    std::string single = kept;
    // The 68 is the length of the whole declaration: 9 characters up to the first quotation mark,
    // 58 of the name and the closing mark.
    single.replace(single.find("xmlns:m=\""), 68, "xmlns:m='" + math_ns + "'");
    std::string strict = kept;
    strict.replace(strict.find(main_ns), main_ns.size(), "http://purl.oclc.org/ooxml/wordprocessingml/main");
    strict.replace(strict.find(math_ns), math_ns.size(), "http://purl.oclc.org/ooxml/officeDocument/math");
    for (const std::string& root : {other, single, strict}) {
        // The search for ">" starts at the root element, because the XML declaration ahead of it
        // ends in one too.
        const std::string root_head = root.substr(0, root.find('>', root.find("<w:settings")) + 1);
        auto as_merged = settings_merge::merge(root, fresh);
        ASSERT_TRUE(as_merged.has_value()) << root_head;
        EXPECT_EQ(*as_merged, root_head + body) << root_head;
    }
    // Each of these cannot be taken apart into whole children: a root without content, a child
    // that is not closed, character data, and an end tag without a start. The answer is no list at
    // all and not a partial one.
    for (const char* broken : {"<w:settings/>", "<w:settings><w:a></w:settings>",
                               "<w:settings><![CDATA[x]]></w:settings>", "<w:settings></w:b></w:settings>"})
        EXPECT_FALSE(settings_merge::children(broken).has_value()) << broken;
    // An empty compat element opens up to take the mode rather than failing the whole merge.
    EXPECT_EQ(settings_merge::merge_compat("<w:compat />",
                                           "<w:compat><w:compatSetting w:name=\"compatibilityMode\"/></w:compat>"),
              "<w:compat><w:compatSetting w:name=\"compatibilityMode\"/></w:compat>");
    EXPECT_FALSE(settings_merge::merge_compat("<w:compat>",
                                              "<w:compat><w:compatSetting w:name=\"compatibilityMode\"/></w:compat>"));

    // Through a save: the carried part comes back with its extra elements.
    Document d;
    // The settings part as it was read travels with the document under this key, and the save
    // merges the fresh part into it.
    d.passthrough["quirewell:settings.orig"] = doc::Bytes(std::vector<std::uint8_t>(kept.begin(), kept.end()));
    std::string written = parts_of(d)["word/settings.xml"];
    EXPECT_NE(written.find("<w:view w:val=\"web\"/>"), std::string::npos);
    // The carried part has tracking switched on, but the model does not, and the model decides.
    EXPECT_EQ(written.find("trackRevisions"), std::string::npos);
    EXPECT_EQ(written.find("mailMerge"), std::string::npos);
    EXPECT_TRUE(parse_ns(written).has_value());
}

// A kept element that names a relationship is dropped: the relationship it names belongs to the
// package the part was read from. What names none stays, even with "r:id" in a value.
TEST(WriteSettings, KeptElementsNeverNameARelationship) {
    const std::string kept =
        "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<w:view w:val=\"web\"/>"
        "<w:mailMerge><w:dataSource r:id=\"rId2\"/><w:odso><w:recipientData r:id=\"rId1\"/></w:odso></w:mailMerge>"
        "<w:docVars><w:docVar w:name=\"src\" w:val=\"x\"/><w:docVar w:name=\"n\" w:val=\"r:id\"/></w:docVars>"
        "</w:settings>";
    // Goes through a whole save, so the relationships written beside the settings can be looked at
    // as well as the part itself.
    Document d;
    d.passthrough["quirewell:settings.orig"] = doc::Bytes(std::vector<std::uint8_t>(kept.begin(), kept.end()));
    auto parts = parts_of(d);
    const std::string& written = parts["word/settings.xml"];
    EXPECT_NE(written.find("<w:view w:val=\"web\"/>"), std::string::npos) << written;
    EXPECT_NE(written.find("<w:docVar w:name=\"n\" w:val=\"r:id\"/>"), std::string::npos) << written;
    EXPECT_EQ(written.find("w:mailMerge"), std::string::npos) << written;
    // The search includes the equals sign, so it matches the attribute and not the value "r:id"
    // that has just been checked to be kept.
    EXPECT_EQ(written.find("r:id="), std::string::npos) << written;
    EXPECT_FALSE(parts.count("word/_rels/settings.xml.rels") &&
                 parts["word/_rels/settings.xml.rels"].find("mailMergeSource") != std::string::npos);
}

// ---- round trips ----------------------------------------------------------------------------

Document rich_document() {
    // Shared by the round trip, the tests with other programs and the single-file forms. Several
    // of them list its texts word for word, so a change here needs a change there. Blocks 0 to 4
    // are the title, the paragraph with marks, the table, the section's end and the last
    // paragraph.
    Document d;
    std::uint32_t note = d.add_part(doc::PartKind::footnote, {doc::para_block(text_para("A footnote."))});
    std::uint32_t comment = d.add_part(doc::PartKind::comment, {doc::para_block(text_para("Remark"))});
    d.comments[0] = comment_of("Ann", "AN", "", comment);
    doc::table::Table t;
    t.grid = {100, 200};
    doc::table::Row r;
    for (const char* s : {"cell 1", "cell 2"}) {
        doc::table::Cell c;
        c.blocks = {doc::para_block(text_para(s))};
        r.cells.push_back(c);
    }
    // The same row twice, which is why the texts of its cells appear twice in every list of lines.
    t.rows = {r, r};
    para::Paragraph sect = text_para("End of section one");
    sect.section = doc::section::SectionProps{};
    sect.section->landscape = true;
    // The page is given already turned, 792 wide and 612 high, together with the landscape flag.
    // The writer has to keep both and not turn the page a second time.
    sect.section->pageW = 792;
    sect.section->pageH = 612;
    d.body = {doc::para_block(text_para("Title line")),
              doc::para_block(build_para({{"With a note"},
                                          {para::InlineObject(obj::NoteRef{para::NoteKind::footnote, note, ""})},
                                          {" and "},
                                          {para::InlineObject(obj::CommentStart{0})},
                                          {"a comment"},
                                          {para::InlineObject(obj::CommentEnd{0})}})),
              doc::SharedBlock(doc::Block(t)), doc::para_block(sect),
              doc::para_block(text_para("Tab\there & <there>"))};
    // Set on the last section only, so a mix-up between the two sections would show in the margins
    // read back.
    d.lastSection.marginLeft = 90;
    return d;
}

TEST(WriteRoundTrip, TextTablesNotesCommentsAndSections) {
    Document d = rich_document();
    Document back = saved_and_reopened(d);
    EXPECT_EQ(lines_of(back.body),
              (std::vector<std::string>{"Title line", "With a note and a comment", "cell 1", "cell 2", "cell 1",
                                        "cell 2", "End of section one", "Tab\there & <there>"}));
    ASSERT_TRUE(back.body.at(2)->is_table());
    const auto& t = *back.body[2]->table();
    EXPECT_EQ(t.rows.size(), 2u);
    ASSERT_EQ(t.grid.size(), 2u);
    EXPECT_FLOAT_EQ(t.grid[1], 200);
    const auto& sect = back.body.at(3)->para()->section;
    ASSERT_TRUE(sect);
    EXPECT_TRUE(sect->landscape);
    EXPECT_FLOAT_EQ(sect->pageW, 792);
    EXPECT_FLOAT_EQ(back.lastSection.marginLeft, 90);
    ASSERT_EQ(back.comments.size(), 1u);
    EXPECT_EQ(back.comments.begin()->second.author, "Ann");
    EXPECT_EQ(back.comments.begin()->second.initials, "AN");
    // Looks up the note through the reference in the text, since the id of its part may differ
    // after reading.
    const auto& p = *back.body.at(1)->para();
    const obj::NoteRef* ref = nullptr;
    for (const auto& o : p.objects)
        if (const auto* r = o.as<obj::NoteRef>()) ref = r;
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(lines_of(back.parts.at(ref->id).blocks), std::vector<std::string>{"A footnote."});
}

TEST(WriteRoundTrip, WritingTwiceGivesTheSameBytes) {
    Document d = rich_document();
    auto a = write::write_as(d, Flavor::Document);
    auto b = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(a && b);
    // Equal bytes mean that nothing in the package depends on the moment of writing or on an order
    // that changes between saves.
    EXPECT_EQ(*a, *b);
}

// ---- real files and other programs ----------------------------------------------------------

const char* const kCorpus[] = {
    "Comment002.docx",
    "ComplexNumberedLists.docx",
    "DiffFirstPageHeadFoot.docx",
    "FieldCodes.docx",
    "Headers.docx",
    "MERGEFIELD.docx",
    "SmartArt.docx",
    "Strict01.docx",
    "TestTableColumns.docx",
    "Tika-792.docx",
    "VariousPictures.docx",
    "arabic_align.docx",
    "bib-chernigovka_17459.docx",
    "bug65649.docx",
    "bullet-picture.docx",
    "delins.docx",
    "drawing.docx",
    "endnote_section_restart.docx",
    "equation-1.docx",
    "equation.docx",
    "ftEdNote.docx",
    "mailmerge.docx",
    "testComment.docx",
    "testWPSAttachment.docx",
    "test_2006ml.docx",
    "test_EMFAndAttachments.docx",
    "test_charts.docx",
    "test_text_box.docx",
    "test_various.docx",
    "text_direction_tbRl.docx",
    "toc.docx",
    "watermark_chinese.docx",
};

// One test for each document of the list above, so a failure names its document and does not stop
// the others.
class Resave : public ::testing::TestWithParam<const char*> {};

TEST_P(Resave, KeepsTheBodyText) {
    std::string file = GetParam();
    auto doc = read::read(read_fixture("docx/" + file));
    ASSERT_TRUE(doc.has_value()) << file;
    std::vector<std::string> before = lines_of(doc->body);
    Document back = saved_and_reopened(*doc);
    std::vector<std::string> after = lines_of(back.body);
    while (!before.empty() && before.back().empty()) before.pop_back();
    while (!after.empty() && after.back().empty()) after.pop_back();
    // Trailing empty lines are dropped on both sides before this, as the writer may add an empty
    // paragraph at the end, for example after a table.
    EXPECT_EQ(after, before) << file;

    // Taking off the five characters of ".docx" gives the name of the text expected. It is a
    // second yardstick: the comparison above would also hold if the reader lost the same text both
    // times.
    std::string expected = read_fixture("docx/" + file.substr(0, file.size() - 5) + ".expected.txt");
    std::vector<std::string> want;
    std::istringstream in(expected);
    for (std::string line; std::getline(in, line);) want.push_back(line);
    std::vector<std::string> got;
    // The stored text has one line for each paragraph, so tabs, breaks and the like inside a
    // paragraph must be escaped before the two can be compared.
    for (auto& l : after) got.push_back(escape_line(l));
    while (!want.empty() && want.back().empty()) want.pop_back();
    EXPECT_EQ(got, want) << file;

    // Every XML part of the re-saved package is well-formed; pictures, embedded objects and
    // carried binary parts are not XML.
    auto entries = write::write_parts(*doc, Flavor::Document);
    ASSERT_TRUE(entries.has_value());
    for (const auto& [name, data] : *entries) {
        if (!is_xml_entry(name)) continue;
        EXPECT_TRUE(parse_ns(data).has_value()) << file << ": " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Docx, Resave, ::testing::ValuesIn(kCorpus), [](const auto& info) {
    // GoogleTest accepts only letters, digits and underscores in the name of a test and needs each
    // name once. The extension is cut off and every other character becomes an underscore; a new
    // document must not end up with a name already taken.
    std::string n = info.param;
    n = n.substr(0, n.size() - 5);
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(WritePeers, OtherProgramsReadWhatWeWrite) {
    Document d = rich_document();
    auto bytes = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(bytes.has_value());
    // The outside programs need a real document on disk, so the bytes are written once here and
    // each block below reads the same copy.
    std::string path = temp_file(*bytes, ".docx");
    // Every outside program is tried on its own: one that is missing skips only its block, and the
    // rest of the test goes on.
    if (tool_present(have_program("unzip"), "unzip")) {
        auto [rc, out] = run("unzip -t -q '" + path + "'");
        EXPECT_EQ(rc, 0) << out;
    }
    if (tool_present(have_program("xmllint"), "xmllint")) {
        auto entries = write::write_parts(d, Flavor::Document);
        // The parts are written again and checked one at a time, so the message can name the one
        // that is not in order.
        for (auto& [name, data] : *entries) EXPECT_EQ(xmllint_complaint(data), "") << name;
    }
    // The library lists only the paragraphs directly in the body, so the cells of the table are
    // not among them. They are looked for in the next program's output.
    std::vector<std::string> want = {"Title line", "With a note and a comment", "End of section one",
                                     "Tab\there & <there>"};
    if (tool_present(python_has("docx"), "python3-docx")) {
        // The small program is passed on the command line with a real line break after the import,
        // since a for statement cannot follow a semicolon in Python.
        auto [rc, out] =
            run("/usr/bin/python3 -c 'import docx,sys\nfor p in docx.Document(sys.argv[1]).paragraphs: "
                "print(p.text)' '" +
                path + "'");
        EXPECT_EQ(rc, 0) << out;
        std::vector<std::string> got;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) got.push_back(line);
        EXPECT_EQ(got, want);
    }
    if (tool_present(have_program("pandoc"), "pandoc")) {
        auto [rc, out] = run("pandoc -f docx -t plain --wrap=none '" + path + "'");
        EXPECT_EQ(rc, 0) << out;
        // Only a few phrases are looked for, because the layout of the plain text, above all of
        // the table, is the other program's own choice.
        for (const char* s : {"Title line", "End of section one", "cell 2"})
            EXPECT_NE(out.find(s), std::string::npos) << out;
    }
}

// The office suite lays out what we write: the first page shows the first-page header and no
// footer, later pages the default header and the footer; controls, a link and a diagram (drawn
// from the drawing part we generate) show their texts, and a watermark and page colour leave
// the text readable.
TEST(WritePeers, TheOfficeSuitePrintsHeadersFootersControlsAndDiagrams) {
    QW_NEED_TOOL(quirewell::testing::have_program("soffice"), "soffice");
    QW_NEED_TOOL(quirewell::testing::have_program("pdftotext"), "pdftotext");
    Document d;
    auto blocks_of = [](std::string_view text) { return doc::Blocks{doc::para_block(text_para(text))}; };
    d.lastSection.headers.default_ = d.add_part(doc::PartKind::header, blocks_of("Running head"));
    d.lastSection.headers.first = d.add_part(doc::PartKind::header, blocks_of("Title head"));
    d.lastSection.footers.default_ = d.add_part(doc::PartKind::footer, blocks_of("Running foot"));
    // Without this flag the first page would show the default header, however well the first-page
    // header was written.
    d.lastSection.titlePage = true;
    d.settings.pageColor = doc::props::Rgb{0xFF, 0xF8, 0xE0};
    doc::Watermark mark;
    mark.text = "DRAFT";
    mark.font = "Calibri";
    mark.color = {0xC0, 0xC0, 0xC0};
    d.settings.watermark = mark;
    CharProps link;
    link.link = "https://example.com/?a=1&b=2";
    doc::smart_art::SmartArtSpec art;
    // The number after each text is its level, so "Beta" stands below "Alpha". All three must
    // appear on the printed page.
    art.items = {{"Alpha", 0}, {"Beta", 1}, {"Gamma", 0}};
    doc::graphic::Graphic g;
    g.kind = doc::graphic::GraphicKind::diagram;
    g.w = 300;
    g.h = 150;
    g.smartArt = base::Shared<doc::smart_art::SmartArtSpec>(art);
    obj::Graphic frame;
    frame.w = 300;
    frame.h = 150;
    frame.graphic = base::Shared<doc::graphic::Graphic>(g);
    d.body = {doc::para_block(text_para("Opening page")),
              doc::para_block(build_para(
                  {{start_of(control_of("block", true))}, {"Boxed words"}, {para::InlineObject(obj::ControlEnd{})}})),
              doc::para_block(build_para({{"Said "},
                                          {start_of(control_of("run", false))},
                                          {"inline"},
                                          {para::InlineObject(obj::ControlEnd{})},
                                          {" here"}})),
              doc::para_block(build_para({{"See "}, {"the site", link}})),
              doc::para_block(build_para({{para::InlineObject(frame)}})),
              doc::para_block(text_para("\fSecond page")),
              doc::para_block(text_para("\fThird page"))};
    auto bytes = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(bytes.has_value());

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qw-docx-peer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Written and closed in one statement, ready for the converter.
    std::ofstream(dir / "ours.docx", std::ios::binary) << *bytes;
    ASSERT_EQ(quirewell::testing::office_convert({dir, "pdf", {"ours.docx"}}), "");
    // Turns the printed pages into text that keeps the lines together, with a form feed after each
    // page. The loop below splits at those.
    auto [rc, out] = run("cd '" + dir.string() + "' && pdftotext -layout ours.pdf ours.txt");
    ASSERT_EQ(rc, 0) << out;
    std::vector<std::string> pages;
    {
        std::ifstream in(dir / "ours.txt", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream split(text);
        for (std::string page; std::getline(split, page, '\f');) pages.push_back(page);
    }
    std::filesystem::remove_all(dir);
    while (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
    // Three pages, from the two form feeds in the body. The trailing pages of nothing but spaces
    // have been dropped before, so a fourth one here would mean that text has run over.
    ASSERT_EQ(pages.size(), 3u);
    auto has = [&](std::size_t page, std::string_view s) { return pages[page].find(s) != std::string::npos; };
    for (const char* s :
         {"Title head", "Opening page", "Boxed words", "Said inline here", "See the site", "Alpha", "Beta", "Gamma"})
        EXPECT_TRUE(has(0, s)) << s << " on the first page:\n" << pages[0];
    // The first page has no footer since the section names only a default one, and the default
    // header must not appear there beside the other.
    EXPECT_FALSE(has(0, "Running head")) << pages[0];
    EXPECT_FALSE(has(0, "Running foot")) << pages[0];
    for (std::size_t page : {1u, 2u}) {
        EXPECT_TRUE(has(page, "Running head")) << pages[page];
        EXPECT_TRUE(has(page, "Running foot")) << pages[page];
        EXPECT_FALSE(has(page, "Title head")) << pages[page];
    }
    EXPECT_TRUE(has(1, "Second page")) << pages[1];
    EXPECT_TRUE(has(2, "Third page")) << pages[2];
}

// The office suite shows every comment we write, replies made here among them, with its
// resolved state.
TEST(WritePeers, TheOfficeSuiteShowsRepliesAndResolvedComments) {
    QW_NEED_TOOL(quirewell::testing::have_program("soffice"), "soffice");
    QW_NEED_TOOL(quirewell::testing::have_program("unzip"), "unzip");
    Document d;
    // Each comment has the same author and date, so only the text, the parent and the resolved
    // state can tell them apart in the output.
    auto add = [&](std::uint32_t id, const char* text, std::optional<std::uint32_t> parent, bool resolved) {
        std::uint32_t part = d.add_part(doc::PartKind::comment, {doc::para_block(text_para(text))});
        d.comments[id] = comment_of("Ann", "AN", "2024-05-01T10:00:00Z", part);
        d.comments[id].parent = parent;
        d.comments[id].resolved = resolved;
    };
    add(0, "Opening remark", std::nullopt, true);
    add(1, "First answer", 0, false);
    add(2, "Answer to the answer", 1, false);
    d.body = {doc::para_block(build_para({{"Text with "},
                                          {para::InlineObject(obj::CommentStart{0})},
                                          {"a comment"},
                                          {para::InlineObject(obj::CommentEnd{0})},
                                          {" on it."}}))};
    auto bytes = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(bytes.has_value());
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qw-docx-comments-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ours.docx", std::ios::binary) << *bytes;
    // The result is kept in a variable and checked after the folder is gone, as in the other tests
    // with the office suite.
    const std::string failed = quirewell::testing::office_convert({dir, "odt", {"ours.docx"}});
    // In the converted document every comment is an annotation element in the content part, which
    // is therefore all that has to be unpacked.
    auto [rc, out] = run("cd '" + dir.string() + "' && unzip -p ours.odt content.xml");
    std::filesystem::remove_all(dir);
    ASSERT_EQ(failed, "");
    ASSERT_EQ(rc, 0) << out;
    std::vector<std::string> shown;
    for (std::size_t at = out.find("<office:annotation "); at != std::string::npos;
         at = out.find("<office:annotation ", at + 1))
        shown.push_back(out.substr(at, out.find("</office:annotation>", at) - at));
    // Two of the three have no marks in the model. They arrive here only because the writer marked
    // them beside the first.
    ASSERT_EQ(shown.size(), 3u) << out;
    // Gives back the whole annotation with the text in it, or an empty string. Looking for an
    // attribute in the empty string fails, so a missing comment is reported as well.
    auto holding = [&](const char* text) {
        for (const std::string& a : shown)
            if (a.find(text) != std::string::npos) return a;
        return std::string();
    };
    EXPECT_NE(holding("Opening remark").find("loext:resolved=\"true\""), std::string::npos) << out;
    EXPECT_NE(holding("First answer").find("loext:resolved=\"false\""), std::string::npos) << out;
    // For the reply to a reply only its presence is asked, not its state.
    EXPECT_NE(holding("Answer to the answer"), "") << out;
}

// The "w:framePr" elements of a main part, in order.
std::vector<std::string> frame_marks(const std::string& xml) {
    // Each element is cut out up to and including its "/>", so the comparisons cover every
    // attribute and their order.
    std::vector<std::string> out;
    for (std::size_t at = xml.find("<w:framePr "); at != std::string::npos; at = xml.find("<w:framePr ", at + 1))
        out.push_back(xml.substr(at, xml.find("/>", at) + 2 - at));
    return out;
}

// Frames whose anchors the file left out are saved without them (other programs read an absent
// anchor their own way); an anchor the file gives, or a frame made here, is written.
TEST(WriteResave, FramesKeepTheirAnchorsLeftOut) {
    auto d = read::read(read_fixture("docx/FramesWithoutAnchors.docx"));
    ASSERT_TRUE(d.has_value()) << d.error().message();
    auto frames = frame_marks(parts_of(*d)["word/document.xml"]);
    ASSERT_EQ(frames.size(), 3u);
    // The first two frames gave only the horizontal anchor, so only that one may be written. The
    // third gave neither.
    for (std::size_t i : {0u, 1u})
        EXPECT_EQ(frames[i], R"(<w:framePr w:w="2880" w:h="2880" w:hRule="exact" w:wrap="around" w:hAnchor="page")"
                             R"( w:x="4320" w:y="7200"/>)");
    EXPECT_EQ(frames[2], R"(<w:framePr w:w="2160" w:wrap="around" w:x="5760" w:y="1440"/>)");
    // Saved and opened again, the frames are still the ones read.
    Document again = saved_and_reopened(*d);
    // Compares the markup after a second save with the first. If the reader turned an anchor left
    // out into a given one, it would show only here.
    EXPECT_EQ(frame_marks(parts_of(again)["word/document.xml"]), frames);

    for (const char* v : {"page", "text", "margin"}) {
        // The source has neither a wrap nor a horizontal place, and they are written as "auto" and
        // 0. Only the anchors are remembered as left out.
        Document given = read_body(std::string(R"(<w:p><w:pPr><w:framePr w:w="1440" w:vAnchor=")") + v +
                                   R"(" w:hAnchor=")" + v + R"(" w:y="100"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>)");
        auto written = frame_marks(parts_of(given)["word/document.xml"]);
        ASSERT_EQ(written.size(), 1u) << v;
        EXPECT_EQ(written[0], std::string(R"(<w:framePr w:w="1440" w:wrap="auto" w:vAnchor=")") + v +
                                  R"(" w:hAnchor=")" + v + R"(" w:x="0" w:y="100"/>)");
    }
    // An anchor changed from the one assumed for an absent one is written.
    Document changed = read_body(R"(<w:p><w:pPr><w:framePr w:w="1440"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>)");
    ASSERT_FALSE(changed.body.empty());
    auto& props = changed.body[0].make_mut().para()->props.mut();
    ASSERT_TRUE(props.frame);
    // The horizontal anchor is untouched and stays out of the markup, so the two anchors are
    // judged separately.
    props.frame->vAnchor = "margin";
    EXPECT_EQ(frame_marks(parts_of(changed)["word/document.xml"]),
              std::vector<std::string>{R"(<w:framePr w:w="1440" w:wrap="auto" w:vAnchor="margin" w:x="0" w:y="0"/>)"});
    // A frame made here, not read, names its anchors.
    Document made;
    doc::props::TextFrame f;
    // The width of 72 pt is written as 1440 twips. Nothing was read here, so both anchors are
    // written with the model's own value, the page.
    f.w = 72;
    doc::para::Paragraph para = text_para("made");
    para.props.mut().frame = f;
    made.body = {doc::para_block(para)};
    EXPECT_EQ(frame_marks(parts_of(made)["word/document.xml"]),
              std::vector<std::string>{
                  R"(<w:framePr w:w="1440" w:wrap="auto" w:vAnchor="page" w:hAnchor="page" w:x="0" w:y="0"/>)"});
}

// A frame placed in line with the text ("w:yAlign" "inline") stays so; saved as "w:y" 0 it would
// become a frame the office suite floats at the top of its anchor.
TEST(WriteResave, AnInlineFrameStaysInline) {
    Document d = read_body(
        R"(<w:p><w:pPr><w:framePr w:w="2160" w:wrap="around" w:vAnchor="text" w:x="5760" w:yAlign="inline"/></w:pPr>)"
        R"(<w:r><w:t>x</w:t></w:r></w:p>)");
    ASSERT_FALSE(d.body.empty());
    ASSERT_TRUE(d.body[0]->para()->props->frame);
    // The alignment is held as a word beside the offsets. When it is there it is written in place
    // of w:y, and the horizontal anchor, not given here, stays out.
    EXPECT_EQ(d.body[0]->para()->props->frame->yAlign, std::optional<std::string>("inline"));
    EXPECT_EQ(frame_marks(parts_of(d)["word/document.xml"]),
              std::vector<std::string>{
                  R"(<w:framePr w:w="2160" w:wrap="around" w:vAnchor="text" w:x="5760" w:yAlign="inline"/>)"});
}

// A floating table names both its anchors when saved, those its file left out as read.
TEST(WriteResave, FloatingTablesNameBothAnchors) {
    auto d = read::read(read_fixture("docx/TablesWithoutAnchors.docx"));
    ASSERT_TRUE(d.has_value()) << d.error().message();
    std::string xml = parts_of(*d)["word/document.xml"];
    std::vector<std::string> tables;
    // The same way of cutting out elements as for frames, with the elements that place floating
    // tables.
    for (std::size_t at = xml.find("<w:tblpPr "); at != std::string::npos; at = xml.find("<w:tblpPr ", at + 1))
        tables.push_back(xml.substr(at, xml.find("/>", at) + 2 - at));
    EXPECT_EQ(
        tables,
        (std::vector<std::string>{
            R"(<w:tblpPr w:leftFromText="180" w:rightFromText="180" w:topFromText="0")"
            R"( w:bottomFromText="0" w:vertAnchor="text" w:horzAnchor="text" w:tblpX="2880" w:tblpY="2880"/>)",
            R"(<w:tblpPr w:leftFromText="180" w:rightFromText="180" w:topFromText="0")"
            R"( w:bottomFromText="0" w:vertAnchor="page" w:horzAnchor="text" w:tblpX="5760" w:tblpY="10080"/>)"}));
}

// The office suite places the frames of a re-saved document where it places them in the
// document as read.
TEST(WritePeers, TheOfficeSuitePlacesResavedFramesAsTheOriginals) {
    QW_NEED_TOOL(quirewell::testing::have_program("soffice"), "soffice");
    QW_NEED_TOOL(quirewell::testing::have_program("pdftotext"), "pdftotext");
    struct Case {
        const char* file;
        const char* words;  // the first word of each frame, as a pattern of grep -E
    };
    // Further documents can be added to this list, each with a pattern for its frames; the number
    // of corners expected below holds for two frames in each.
    for (const Case& c : {Case{"FramesWithoutAnchors.docx", "Framed|Margin"}}) {
        const std::string original = read_fixture(std::string("docx/") + c.file);
        auto d = read::read(original);
        ASSERT_TRUE(d.has_value()) << d.error().message();
        auto bytes = write::write_as(*d, Flavor::Document);
        ASSERT_TRUE(bytes.has_value());
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("qw-docx-frame-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "theirs.docx", std::ios::binary) << original;
        std::ofstream(dir / "ours.docx", std::ios::binary) << *bytes;
        // The program lists each word on a line of its own with its box, so this keeps the first
        // words of the frames and nothing else.
        const std::string pick = std::string(" | grep -E '>(") + c.words + ")<'";
        const std::string failed = quirewell::testing::office_convert({dir, "pdf", {"theirs.docx", "ours.docx"}});
        // The original is listed before the saved one, so the first half of the lines belongs to
        // it. A pattern that matches nothing makes grep fail, and with that the whole command.
        auto [rc, out] = run("cd '" + dir.string() + "' && pdftotext -bbox theirs.pdf -" + pick +
                             " && pdftotext -bbox ours.pdf -" + pick);
        std::filesystem::remove_all(dir);
        ASSERT_EQ(failed, "") << c.file;
        ASSERT_EQ(rc, 0) << c.file << ": " << out;
        // The top left corner of each first word, in the original and in ours; fonts and line
        // heights may differ (the originals have no styles part), an object measured from another
        // edge lands an inch or more away.
        auto number = [&](std::size_t at, const char* key) { return std::stod(out.substr(out.find(key, at) + 6)); };
        std::vector<std::pair<double, double>> corners;
        for (std::size_t at = out.find("<word "); at != std::string::npos; at = out.find("<word ", at + 1))
            corners.emplace_back(number(at, "xMin=\""), number(at, "yMin=\""));
        // Two frames in each of the two documents. With any other number the pairing i and i + 2
        // below would compare the wrong words.
        ASSERT_EQ(corners.size(), 4u) << c.file << ": " << out;
        for (std::size_t i : {0u, 1u}) {
            // The 24 pt allowed are a third of an inch, enough for other fonts, but far from the
            // distance between one anchor and the next.
            EXPECT_NEAR(corners[i + 2].first, corners[i].first, 24.0) << c.file << ": " << out;
            EXPECT_NEAR(corners[i + 2].second, corners[i].second, 24.0) << c.file << ": " << out;
        }
    }
}

// A paragraph framed in line with the text ("w:yAlign" "inline") stays in the text's flow in the
// office suite once saved here, as in the file read: saved as "w:y" 0 instead, it would float
// beside the text at its anchor, 216 pt to the right.
TEST(WritePeers, TheOfficeSuiteKeepsAResavedInlineFrameInTheText) {
    QW_NEED_TOOL(quirewell::testing::have_program("soffice"), "soffice");
    QW_NEED_TOOL(quirewell::testing::have_program("pdftotext"), "pdftotext");
    std::string body;
    // Text before and after the frame gives the paragraph a place in the flow, and the words
    // differ from the one searched for.
    for (int i = 0; i < 12; ++i) body += "<w:p><w:r><w:t>Before</w:t></w:r></w:p>";
    // The 5760 twips are 288 pt from the page's edge. Less the 72 pt margin, that is 216 pt to the
    // right of where the paragraph starts in the text, well beyond the tolerance below.
    body += R"(<w:p><w:pPr><w:framePr w:w="2160" w:wrap="around" w:vAnchor="text" w:hAnchor="page" w:x="5760" )"
            R"(w:yAlign="inline"/></w:pPr><w:r><w:t>Framed</w:t></w:r></w:p>)";
    for (int i = 0; i < 12; ++i) body += "<w:p><w:r><w:t>After</w:t></w:r></w:p>";
    const std::string original = quirewell::testing::package_with_body(body);
    auto d = read::read(original);
    ASSERT_TRUE(d.has_value()) << d.error().message();
    auto bytes = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(bytes.has_value());
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qw-docx-inline-frame-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "theirs.docx", std::ios::binary) << original;
    std::ofstream(dir / "ours.docx", std::ios::binary) << *bytes;
    const std::string failed = quirewell::testing::office_convert({dir, "pdf", {"theirs.docx", "ours.docx"}});
    auto [rc, out] = run("cd '" + dir.string() +
                         "' && pdftotext -bbox theirs.pdf - | grep '>Framed<' &&"
                         " pdftotext -bbox ours.pdf - | grep '>Framed<'");
    std::filesystem::remove_all(dir);
    ASSERT_EQ(failed, "");
    ASSERT_EQ(rc, 0) << out;
    auto number = [&](std::size_t at, const char* key) { return std::stod(out.substr(out.find(key, at) + 6)); };
    // The first line is from the original and the second from the saved document, in the order of
    // the two commands.
    const std::size_t first = out.find("<word "), second = out.find("<word ", first + 1);
    ASSERT_NE(second, std::string::npos) << out;
    // In the text it starts at the left margin; floating, at its offset from the page's edge. (Its
    // height differs: the package saved here has a styles part, which gives paragraphs space.)
    EXPECT_NEAR(number(second, "xMin=\""), number(first, "xMin=\""), 24.0) << out;
}

// The office suite shows the results of simple fields that a save writes as complex fields: merge
// fields in the body and page numbers in the footers read as they did in the files they came from.
TEST(WritePeers, TheOfficeSuiteShowsResavedSimpleFieldsAsTheOriginals) {
    QW_NEED_TOOL(quirewell::testing::have_program("soffice"), "soffice");
    QW_NEED_TOOL(quirewell::testing::have_program("pdftotext"), "pdftotext");
    for (const char* file : {"MERGEFIELD.docx", "PageFields.docx"}) {
        SCOPED_TRACE(file);
        const std::string original = read_fixture(std::string("docx/") + file);
        auto d = read::read(original);
        ASSERT_TRUE(d.has_value()) << d.error().message();
        auto bytes = write::write_as(*d, Flavor::Document);
        ASSERT_TRUE(bytes.has_value());
        ASSERT_EQ(bytes->find("w:fldSimple"), std::string::npos);
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("qw-docx-simple-fields-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "theirs.docx", std::ios::binary) << original;
        std::ofstream(dir / "ours.docx", std::ios::binary) << *bytes;
        const std::string failed = quirewell::testing::office_convert({dir, "pdf", {"theirs.docx", "ours.docx"}});
        auto [rc, out] =
            run("cd '" + dir.string() + "' && pdftotext theirs.pdf theirs.txt && pdftotext ours.pdf ours.txt");
        // Called for both texts before the folder is removed; the lambda only holds on to the
        // folder's path.
        auto text_of = [&](const char* name) {
            std::ifstream in(dir / name, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        const std::string theirs = text_of("theirs.txt"), ours = text_of("ours.txt");
        std::filesystem::remove_all(dir);
        ASSERT_EQ(failed, "");
        ASSERT_EQ(rc, 0) << out;
        // Two empty texts would be equal too, so the original has to show something.
        EXPECT_FALSE(theirs.empty());
        // The complete text of all pages is compared, line breaks included, so a result that is
        // lost, doubled or worked out differently is noticed.
        EXPECT_EQ(ours, theirs);
    }
}

// A run whose only colour is a solid text fill keeps it in the text effects alone: the office
// suite, which does not take text effects, shows the saved run in the colour it shows the file
// read in (the automatic one), not in a plain colour the run was never given.
TEST(WritePeers, ASolidTextFillDrawsInTheOfficeSuiteAsTheFileRead) {
    QW_NEED_TOOL(quirewell::testing::have_program("soffice"), "soffice");
    QW_NEED_TOOL(quirewell::testing::have_program("unzip"), "unzip");
    // The text fill is the only formatting of the run; there is no w:color beside it. A writer
    // that added a plain colour for the fill would change what programs without text effects show.
    const std::string original = quirewell::testing::package_with_body(
        R"(<w:p><w:r><w:rPr><w14:textFill xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml">)"
        R"(<w14:solidFill><w14:srgbClr w14:val="C01020"/></w14:solidFill></w14:textFill></w:rPr>)"
        R"(<w:t>Filled</w:t></w:r></w:p>)");
    auto d = read::read(original);
    ASSERT_TRUE(d.has_value()) << d.error().message();
    auto bytes = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(bytes.has_value());
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qw-docx-text-fill-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ours.docx", std::ios::binary) << *bytes;
    std::ofstream(dir / "theirs.docx", std::ios::binary) << original;
    const std::string failed = quirewell::testing::office_convert({dir, "odt", {"ours.docx", "theirs.docx"}});
    // Both parts are read, since the colour of a run may be defined in either of them.
    auto [rc, ours] = run("cd '" + dir.string() + "' && unzip -p ours.odt content.xml styles.xml");
    auto [rc2, theirs] = run("cd '" + dir.string() + "' && unzip -p theirs.odt content.xml styles.xml");
    std::filesystem::remove_all(dir);
    ASSERT_EQ(failed, "");
    ASSERT_EQ(rc, 0) << ours;
    ASSERT_EQ(rc2, 0) << theirs;
    const std::string red = "fo:color=\"#c01020\"";
    // Compares the two documents with each other and does not demand that the colour be absent.
    // Should the office suite come to show such fills one day, it would do so in both.
    EXPECT_EQ(ours.find(red) != std::string::npos, theirs.find(red) != std::string::npos) << ours;
}

}  // namespace write_test
}  // namespace quirewell::docx::testing

// ---- the single-file XML forms --------------------------------------------------------------

namespace quirewell::docx::testing {
namespace write_test {

TEST(WriteSingleFile, FlatPackageCarriesTheSameParts) {
    Document d = rich_document();
    auto flat_bytes = flat::write(d);
    ASSERT_TRUE(flat_bytes.has_value());
    // Matched at position 0: the declaration and the line that names the program come before
    // anything else.
    EXPECT_EQ(flat_bytes->rfind(
                  std::string(names::xml_declaration) + "\n" + std::string(names::mso_application_pi) + "\n", 0),
              0u);
    auto entries = write::write_parts(d, Flavor::Document);
    ASSERT_TRUE(entries.has_value());
    // The flat form is made from the very parts that the package has, so the two forms cannot
    // drift apart.
    EXPECT_EQ(*flat_bytes, flat::detail::write_package(*entries));
    for (const auto& [name, data] : *entries) {
        // The list of content types has no place in the flat form, where each part states its own
        // type.
        if (name != "[Content_Types].xml") {
            EXPECT_NE(flat_bytes->find("pkg:name=\"/" + name + "\""), std::string::npos) << name;
        }
    }
    auto back = read_xml(*flat_bytes);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    // Compared with the document read back from the package, not with the model, so that both
    // forms go through a reader once.
    EXPECT_EQ(lines_of(back->body), lines_of(saved_and_reopened(d).body));
}

TEST(WriteSingleFile, Xml2003DocumentReadsBack) {
    Document d = rich_document();
    // The spaces around the title are trimmed on writing, as the element checked below shows.
    d.core.title = "  Report ";
    auto bytes = wordml2003_write::write(d);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
    // The 99 is the length of the two opening lines together with their line breaks.
    EXPECT_EQ(bytes->substr(0, 99),
              std::string(names::xml_declaration) + "\n" + std::string(names::mso_application_pi) + "\n");
    EXPECT_NE(bytes->find("<o:Title>Report</o:Title>"), std::string::npos);
    auto back = read_xml(*bytes);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    std::vector<std::string> got = lines_of(back->body);
    // Asks for a selection of lines and not for the whole list, so this form may differ from the
    // package in the others.
    for (const char* s : {"Title line", "cell 2", "End of section one", "Tab\there & <there>"})
        EXPECT_NE(std::find(got.begin(), got.end(), s), got.end()) << s;
}

}  // namespace write_test
}  // namespace quirewell::docx::testing

namespace quirewell::docx::testing {
namespace write_test {

// The estimate of a paragraph's XML that edits are held to is on the high side of what the
// writer makes of the paragraph, whatever formatting its runs and itself carry; for runs
// formatted one by one, the case that comes near a part's limit, it is not many times more.
TEST(WriteStory, TheEstimateOfAParagraphsXmlIsNoLessThanWhatIsWritten) {
    // Sets nearly everything a run can have, so the estimate is held against a very long list of
    // run properties.
    CharProps rich;
    rich.style = "Emphasis";
    rich.font = "Bookman Old Style Semibold";
    rich.font_ea = "MS Mincho";
    rich.font_cs = "Arial Unicode MS";
    rich.font_hint = doc::props::FontHint::eastAsia;
    rich.bold = rich.italic = rich.strike = rich.small_caps = rich.outline = rich.no_proof = true;
    // Properties switched off explicitly are written too, so they need room in the estimate just
    // like the others.
    rich.bold_cs = rich.italic_cs = rich.caps = rich.emboss = rich.hidden = false;
    rich.color = doc::props::TextColor::of(doc::props::Rgb{0x1F, 0x4E, 0x79});
    rich.spacing = -1.5f;
    rich.scale = 150;
    rich.kern = 14;
    rich.position = -3;
    rich.size = 10.5f;
    rich.size_cs = 12;
    rich.highlight = doc::props::Highlight::darkYellow;
    rich.underline = doc::props::Underline::dotDotDash;
    rich.underline_color = doc::props::Rgb{255, 0, 0};
    rich.shading = doc::props::Rgb{255, 255, 0};
    rich.border = doc::props::Border{doc::props::BorderStyle::single, 0.5f, doc::props::Rgb{0, 0, 0x0F}, 1};
    rich.vert_align = doc::props::VertAlign::superscript;
    rich.lang = "en-GB";
    rich.lang_bidi = "ar-SA";
    rich.lang_ea = "ja-JP";
    rich.rtl = true;
    CharProps linked;
    linked.style = "Hyperlink";
    linked.link = "https://example.com/a/page/of/the/site#part";
    CharProps tracked = rich;
    tracked.ins = 0;
    tracked.del = 1;
    // The change carries a complete set of old properties, which puts the long list into the run a
    // second time.
    tracked.fmt_change = doc::props::PropChange<CharProps>{2, rich};
    para::Paragraph styled = text_para("a paragraph of its own look");
    auto& pp = styled.props.mut();
    pp.style = "Heading1";
    pp.align = doc::props::Align::center;
    pp.indentLeft = 36;
    pp.indentFirst = -18;
    pp.spaceBefore = 12;
    pp.spaceAfter = 6;
    pp.lineSpacing = doc::props::LineSpacing{doc::props::LineSpacing::Rule::atLeast, 14};
    pp.keepNext = pp.widowControl = true;
    pp.numbering = doc::props::NumRef{1, 2};
    pp.tabs = std::vector<doc::props::TabStop>(
        3, doc::props::TabStop{72, doc::props::TabAlign::decimal, doc::props::TabLeader::dot});
    pp.shading = doc::props::Rgb{0xEE, 0xEE, 0xEE};
    styled.mark = rich;
    std::vector<Item> one_by_one;
    // Formatted and plain runs take turns, one letter each. Neighbours with equal properties would
    // be joined by the writer, and the markup for each letter would be far smaller.
    for (int i = 0; i < 40; ++i)
        one_by_one.emplace_back(std::string(1, char('a' + i % 26)), i % 2 ? rich : CharProps{});
    struct Case {
        const char* what;
        para::Paragraph p;
        // The estimate may be this many times the written size and no more. The formatted runs
        // have the tightest bound, 2; the short or unusual paragraphs are allowed 3 or 4.
        double at_most;  // times what is written
    };
    // The escaped case matters for the lower bound: one character such as "&" can take five in the
    // markup, so an estimate that counted plain characters would come out too small.
    const Case cases[] = {
        {"plain", text_para("a paragraph of plain words"), 3},
        {"escaped", text_para("<&>\"'<&>\"'"), 4},
        {"formatted one by one", build_para(one_by_one), 2},
        {"linked and tracked", build_para({{"link", linked}, {"gone", tracked}, {"kept"}}), 4},
        {"paragraph properties", styled, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Twenty copies of the paragraph, matched by the factor of 20 below.
        Document d = body_doc(std::vector<para::Paragraph>(20, c.p));
        // The tracked runs refer to positions 0, 1 and 2, so all three kinds have to exist here.
        // With a position past the end, less would be written and the comparison would be easier
        // to pass.
        d.revisions = {{doc::RevisionKind::insert, "Ann Other", "2024-01-01T00:00:00Z", std::nullopt},
                       {doc::RevisionKind::delete_, "Ann Other", "2024-01-01T00:00:00Z", std::nullopt},
                       {doc::RevisionKind::format, "Ann Other", "2024-01-01T00:00:00Z", std::nullopt}};
        const std::size_t written = body_of(d).size();
        const std::uint64_t estimate = 20 * doc::budget::detail::markup_estimate(c.p);
        // The lower bound is the one that edits depend on: an estimate below the written size
        // would let a paragraph through that is larger than allowed.
        EXPECT_GE(estimate, written);
        // The upper bound keeps the estimate useful, since one that is many times too high would
        // turn away edits that fit.
        EXPECT_LE(double(estimate), c.at_most * double(written));
    }
}

}  // namespace write_test
}  // namespace quirewell::docx::testing
