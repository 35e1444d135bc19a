// SmartArt parts written from editable descriptions: the data part and its read-back, the
// definition parts, the layout of each family and the drawing part.
#include <gtest/gtest.h>

#include <cmath>

#include "charts/diagram/diagram.hpp"
#include "charts/smart_art/smart_art.hpp"
#include "charts/smart_art/smart_art_internal.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"
#include "xml/names.hpp"
#include "zip/package.hpp"

namespace quirewell::charts::smart_art::detail {
// The definition sits in another source file, so namespace, parameter and return type here must
// stay in step with it. The tests below read the first member as the layout's identifier and the
// second as its category.
std::pair<std::string, std::string_view> layout_id(SmartArtLayout layout);
}  // namespace quirewell::charts::smart_art::detail

namespace quirewell::charts::testing {
namespace {

using namespace smart_art;
using doc::smart_art::SmartArtItem;

// Fields not set here keep the defaults of SmartArtSpec. The items are stored as given, without
// sanitizing, so a test that needs a clean description has to check that itself.
SmartArtSpec make(SmartArtLayout layout, std::vector<SmartArtItem> items,
                  SmartArtColors colors = SmartArtColors::accent1) {
    SmartArtSpec s;
    s.layout = layout;
    s.colors = colors;
    s.items = std::move(items);
    return s;
}

// A function that returns a value cannot use ASSERT, so a parse failure is recorded with EXPECT
// and an empty element comes back. Tests that expect spec_of to refuse a part therefore still fail
// if their XML is not well-formed, which keeps broken XML from passing as a refusal.
El parsed_smart_art(const std::string& xml) {
    auto root = parse_ns(xml);
    EXPECT_TRUE(root) << xml.substr(0, 200);
    return root ? *root : El();
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int count(const std::string& hay, const std::string& needle) {
    int n = 0;
    for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}

// ---- data part --------------------------------------------------------------------------------

TEST(SmartArtData, DescriptionsComeBackUnchanged) {
    // Each level is exactly one deeper than the one before, 0 to 7, so this is the steepest
    // unbroken descent.
    std::vector<SmartArtItem> deep;
    for (std::uint8_t l = 0; l <= 7; ++l) deep.push_back({"level " + std::to_string(l), l});
    std::vector<SmartArtItem> hundred;
    // Levels run 0, 1, 2, 0, 1, 2 and so on, which never skips a level on the way down. One
    // hundred items is also the largest number a part may hold.
    for (int i = 0; i < 100; ++i) hundred.push_back({"n" + std::to_string(i), static_cast<std::uint8_t>(i % 3)});
    // The cases cover no items, empty texts, text outside ASCII, markup characters that need
    // escaping, deep nesting, and every layout and colour set at least once.
    const std::vector<SmartArtSpec> cases = {
        make(SmartArtLayout::basicList, {}),
        make(SmartArtLayout::basicList, {{"One", 0}, {"Two", 0}}),
        make(SmartArtLayout::process, {{"", 0}, {"", 1}, {"after empty", 0}}, SmartArtColors::accent2),
        make(SmartArtLayout::cycle, {{"Größe – 日本語 ✓", 0}, {"emoji 😀", 1}}, SmartArtColors::accent3),
        make(SmartArtLayout::hierarchy, deep, SmartArtColors::accent4),
        make(SmartArtLayout::pyramid, {{"a < b & c > \"d\" 'e'", 0}, {"]]> <!-- x -->", 0}}, SmartArtColors::accent5),
        make(SmartArtLayout::radial, {{"Goal", 0}, {"Plan", 1}, {"Sub", 2}, {"Ship", 1}}, SmartArtColors::accent6),
        make(SmartArtLayout::matrix, hundred, SmartArtColors::colorful),
        make(SmartArtLayout::venn, {{"A", 0}, {"B", 1}, {"C", 2}, {"D", 1}, {"E", 0}}),
    };
    for (const auto& art : cases) {
        // The description must already be in sanitized form. Otherwise a difference after reading
        // back could come from the sanitizing and not from the writer or the reader. The copy is
        // needed because the case itself is const.
        ASSERT_EQ(art, SmartArtSpec(art).sanitized());
        const std::string xml = data_xml(art, "rId7");
        auto back = spec_of(parsed_smart_art(xml));
        ASSERT_TRUE(back) << xml;
        // The relationship id passed to data_xml is not part of the description, so it plays no
        // role in this comparison.
        EXPECT_EQ(*back, art) << xml;
    }
}

TEST(SmartArtData, EmptyDescriptionHasOnlyTheDocumentPoint) {
    const std::string xml = data_xml(make(SmartArtLayout::basicList, {}), "rId3");
    EXPECT_TRUE(xml.starts_with(std::string(xml::names::xml_declaration) + "\n<dgm:dataModel "));
    // The space after the name keeps the enclosing dgm:ptLst element out of the count.
    EXPECT_EQ(count(xml, "<dgm:pt "), 1);
    EXPECT_NE(xml.find("<dgm:cxnLst></dgm:cxnLst>"), std::string::npos);
    EXPECT_NE(
        xml.find(
            R"(<dsp:dataModelExt xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram" relId="rId3" minVer="http://schemas.openxmlformats.org/drawingml/2006/diagram"/>)"),
        std::string::npos);
    EXPECT_NE(xml.find(R"(<a:ext uri="http://schemas.microsoft.com/office/drawing/2008/diagram">)"), std::string::npos);
    // The document point takes number zero of the identifier series; the items' identifiers start
    // at 1.
    EXPECT_NE(xml.find(R"(modelId="{5743A57A-0000-4000-8000-000000000000}" type="doc")"), std::string::npos);
}

TEST(SmartArtData, IdentifiersAndConnections) {
    // Each item owns four consecutive hexadecimal numbers, starting at 4 * index + 1. Item 2
    // therefore gets 9, A, B and C. In order they name the node, its connection, its parent
    // transition and its sibling transition, as the checks on the points and connections below
    // show.
    EXPECT_EQ(item_ids(2), (std::array<std::string, 4>{
                               "{5743A57A-0000-4000-8000-000000000009}", "{5743A57A-0000-4000-8000-00000000000A}",
                               "{5743A57A-0000-4000-8000-00000000000B}", "{5743A57A-0000-4000-8000-00000000000C}"}));
    EXPECT_EQ(
        colors_id(SmartArtColors::accent4),
        (std::pair<std::string, std::string>{"urn:microsoft.com/office/officeart/2005/8/colors/accent4_2", "accent4"}));
    EXPECT_EQ(colors_id(SmartArtColors::colorful),
              (std::pair<std::string, std::string>{"urn:microsoft.com/office/officeart/2005/8/colors/colorful1",
                                                   "colorful"}));
    EXPECT_EQ(smart_art::detail::layout_id(SmartArtLayout::venn).first,
              "urn:microsoft.com/office/officeart/2005/8/layout/venn1");
    EXPECT_EQ(smart_art::detail::layout_id(SmartArtLayout::venn).second, "relationship");

    // Items C and D are both children of B, the nearest item above them with a lower level, while
    // A and B hang from the document.
    const std::string xml =
        data_xml(make(SmartArtLayout::radial, {{"A", 0}, {"B", 0}, {"C", 1}, {"D", 1}}, SmartArtColors::colorful), "r");
    EXPECT_NE(
        xml.find(
            R"(<dgm:prSet loTypeId="urn:microsoft.com/office/officeart/2005/8/layout/radial1" loCatId="cycle" qsTypeId="urn:microsoft.com/office/officeart/2005/8/quickstyle/simple1" qsCatId="simple" csTypeId="urn:microsoft.com/office/officeart/2005/8/colors/colorful1" csCatId="colorful"/>)"),
        std::string::npos);
    const El root = parsed_smart_art(xml);
    const auto cxns = root.child("dgm:cxnLst")->children("dgm:cxn");
    // Each item has exactly one connection, the one from its parent, so connection i belongs to
    // item i.
    ASSERT_EQ(cxns.size(), 4u);
    // The second top item is the document's child 1; the first child of item B is its child 0.
    EXPECT_EQ(cxns[1]->attr("srcId"), "{5743A57A-0000-4000-8000-000000000000}");
    EXPECT_EQ(cxns[1]->attr("srcOrd"), "1");
    EXPECT_EQ(cxns[2]->attr("srcId"), item_ids(1)[0]);
    EXPECT_EQ(cxns[2]->attr("srcOrd"), "0");
    EXPECT_EQ(cxns[3]->attr("srcOrd"), "1");
    EXPECT_EQ(cxns[3]->attr("destId"), item_ids(3)[0]);
    EXPECT_EQ(cxns[3]->attr("parTransId"), item_ids(3)[2]);
    EXPECT_EQ(cxns[3]->attr("sibTransId"), item_ids(3)[3]);
    // Points: the document, then node, parent transition and sibling transition of each item.
    const auto pts = root.child("dgm:ptLst")->children("dgm:pt");
    // One document point plus three points for each of four items makes 13. Item 0 occupies
    // indexes 1 to 3, so index 2 is its parent transition and index 3 its sibling transition.
    ASSERT_EQ(pts.size(), 13u);
    EXPECT_EQ(pts[2]->attr("type"), "parTrans");
    // Transition points refer back to the connection by its identifier, the second of the item's
    // four.
    EXPECT_EQ(pts[2]->attr("cxnId"), item_ids(0)[1]);
    EXPECT_EQ(pts[3]->attr("type"), "sibTrans");
    EXPECT_EQ(pts[3]->attr("modelId"), item_ids(0)[3]);
}

TEST(SmartArtData, CharactersXmlCannotCarryAreDropped) {
    // A character XML cannot carry is not written, so the read-back lacks it.
    SmartArtSpec art = make(SmartArtLayout::basicList, {{"a\uFFFFb", 0}, {"\uFFFE", 1}});
    // Sanitizing keeps these two code points, so their loss below happens in the data part.
    ASSERT_EQ(art, SmartArtSpec(art).sanitized());
    auto back = spec_of(parsed_smart_art(data_xml(art, "r")));
    ASSERT_TRUE(back);
    // The second item loses its whole text but stays in the list at its level; dropping it would
    // change the structure of the tree.
    EXPECT_EQ(back->items, (std::vector<SmartArtItem>{{"ab", 0}, {"", 1}}));
}

// Only the first occurrence is replaced. A search text that is absent is reported, because an edit
// that changes nothing would leave the valid part in place and hide the reason for the later
// failure.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    auto p = s.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos) s.replace(p, from.size(), to);
    return s;
}

TEST(SmartArtData, PartsNotInOurFormAreNotEditable) {
    const SmartArtSpec art = make(SmartArtLayout::process, {{"One", 0}, {"Two", 1}});
    const std::string good = data_xml(art, "rId9");
    // The unedited part has to be readable first; without this, every refusal below could succeed
    // for an unrelated reason.
    ASSERT_TRUE(spec_of(parsed_smart_art(good)));
    // Each pair makes one change to the good part. The result must remain well-formed XML, since
    // the refusal has to come from spec_of and not from the parser.
    const std::vector<std::pair<std::string, std::string>> edits = {
        {"<a:t>One</a:t>", "<a:t> One </a:t>"},                          // text that cleaning changes
        {"<a:t>One</a:t>", "<a:t>" + std::string(300, 'x') + "</a:t>"},  // longer than a text may be
        {"<a:t>One</a:t>", "<a:t>   </a:t>"},                            // a text of spaces, cleaned away
        {"<dgm:bg/>", "<dgm:bg>\n  </dgm:bg>"},                          // white space the part does not write
        {"quickstyle/simple1", "quickstyle/simple3"},                    // another quick style
        {"layout/process1", "layout/process2"},                          // unknown layout
        {"colors/accent1_2", "colors/accent1_1"},                        // unknown colours
        {"{5743A57A-0000-4000-8000-000000000001}\"><dgm:prSet/>",
         "{5743A57A-0000-4000-8000-000000000001}\"><dgm:prSet phldrT=\"[Text]\"/>"},  // other attribute
        {"</dgm:ptLst>", "<dgm:pt modelId=\"p\" type=\"pres\"/></dgm:ptLst>"},        // presentation point
        {" relId=\"rId9\"", ""},                                                      // no drawing id
        {"<dgm:bg/>", ""},                                                            // missing element
        {"destOrd=\"0\"", "destOrd=\"1\""},
    };
    for (const auto& [from, to] : edits) EXPECT_FALSE(spec_of(parsed_smart_art(replaced(good, from, to)))) << to;
    // Connections to unknown nodes, and nodes without a level.
    EXPECT_FALSE(
        spec_of(parsed_smart_art(replaced(good, "destId=\"{5743A57A-0000-4000-8000-000000000005}\"", "destId=\"x\""))));
    // Number 1 is the node of item 0. It appears as a source only in the connection to "Two", so
    // the edit gives that item an unknown parent.
    EXPECT_FALSE(
        spec_of(parsed_smart_art(replaced(good, "srcId=\"{5743A57A-0000-4000-8000-000000000001}\"", "srcId=\"x\""))));
}

TEST(SmartArtData, AtMostOneHundredNodes) {
    std::vector<SmartArtItem> items(100, SmartArtItem{"x", 0});
    const std::string xml = data_xml(make(SmartArtLayout::basicList, items), "r");
    // Exactly 100 nodes must still be accepted, which fixes the limit at 100 and shows that the
    // refusal below is due to the extra point alone.
    ASSERT_TRUE(spec_of(parsed_smart_art(xml)));
    // A 101st node point is refused before the round trip.
    EXPECT_FALSE(spec_of(parsed_smart_art(replaced(xml, "</dgm:ptLst>", "<dgm:pt modelId=\"extra\"/></dgm:ptLst>"))));
}

TEST(SmartArtData, RealDataPartIsNotEditable) {
    // This part was not written by data_xml. A data part from a real document has to be refused,
    // so that it is not treated as one that can be rebuilt from a description.
    auto pkg = zip::Package::open(
        quirewell::testing::file_bytes(std::string(quirewell::testing::testdata_dir()) + "/docx/SmartArt.docx"));
    ASSERT_TRUE(pkg);
    for (const char* part : {"word/diagrams/data1.xml", "word/diagrams/data4.xml"}) {
        const std::string* xml = pkg->get(part);
        // A missing part gives a null pointer, which must stop the test before it is dereferenced.
        ASSERT_TRUE(xml);
        EXPECT_FALSE(spec_of(parsed_smart_art(*xml))) << part;
    }
}

TEST(SmartArtData, TreeEquality) {
    const El a = parsed_smart_art(R"(<x a="1" b="2"><y>t</y><z/></x>)");
    // Attribute order does not matter for equality. The cases that follow show that an attribute's
    // value, an extra attribute, text, white space inside an element and the number of children
    // all do.
    EXPECT_TRUE(same(a, parsed_smart_art(R"(<x b="2" a="1"><y>t</y><z/></x>)"), 0));
    EXPECT_FALSE(same(a, parsed_smart_art(R"(<x a="1" b="3"><y>t</y><z/></x>)"), 0));
    EXPECT_FALSE(same(a, parsed_smart_art(R"(<x a="1" b="2" c="3"><y>t</y><z/></x>)"), 0));
    EXPECT_FALSE(same(a, parsed_smart_art(R"(<x a="1" b="2"><y>u</y><z/></x>)"), 0));
    EXPECT_FALSE(same(a, parsed_smart_art(R"(<x a="1" b="2"><y>t</y><z> </z></x>)"), 0));
    EXPECT_FALSE(same(a, parsed_smart_art(R"(<x a="1" b="2"><y>t</y></x>)"), 0));
    EXPECT_FALSE(same(a, parsed_smart_art(R"(<x a="1" b="2"><y>t</y><z/><z/></x>)"), 0));
    // With 257 as the third argument even a tree compared with itself is unequal, while the calls
    // above pass 0. A false result therefore does not always mean that the trees differ.
    EXPECT_FALSE(same(a, a, 257));
}

// ---- every part is well-formed ------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> all_parts() {
    // Eight layouts with three parts each, seven colour parts, the quick style and an empty
    // drawing make 33 named parts. The name only serves to identify a failing part.
    std::vector<std::pair<std::string, std::string>> out;
    const SmartArtLayout layouts[] = {SmartArtLayout::basicList, SmartArtLayout::process, SmartArtLayout::cycle,
                                      SmartArtLayout::hierarchy, SmartArtLayout::pyramid, SmartArtLayout::radial,
                                      SmartArtLayout::matrix,    SmartArtLayout::venn};
    for (auto l : layouts) {
        auto art = SmartArtSpec::sample(l);
        // Markup characters, quotes and letters outside ASCII pass through the writers of both the
        // data and the drawing part, so missing escaping would show up as malformed XML.
        art.items.push_back({"<&> \"quoted\" ünïcødé", 1});
        // The name table is indexed by the enum's value, so it has to list the names in the enum's
        // order.
        const std::string name(doc::Keywords<SmartArtLayout>::names[static_cast<std::size_t>(l)]);
        out.emplace_back("data " + name, data_xml(art, "rId1"));
        out.emplace_back("layout " + name, layout_xml(l));
        out.emplace_back("drawing " + name, drawing_xml(art, 400, 300));
    }
    // The loop relies on the colour values running from 0 to 6. A further colour set is tested
    // only if this bound is raised.
    for (int c = 0; c <= 6; ++c) out.emplace_back("colors", colors_xml(static_cast<SmartArtColors>(c)));
    out.emplace_back("quick style", quick_style_xml());
    out.emplace_back("empty drawing", drawing_xml(SmartArtSpec{}, 400, 300));
    return out;
}

TEST(SmartArtParts, WellFormedAndReadable) {
    for (const auto& [what, xml] : all_parts()) {
        EXPECT_TRUE(xml.starts_with(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                    "\n"))
            << what;
        // The single line break is the one after the XML declaration; the rest of each part is
        // written on one line, without indentation.
        EXPECT_EQ(count(xml, "\n"), 1) << what;
        EXPECT_TRUE(parse_ns(xml)) << what;
        // A second, independent parser has to accept the part as well, since a shared mistake in
        // our own writer and reader would otherwise go unnoticed.
        EXPECT_EQ(quirewell::testing::xmllint_complaint(xml), "") << what;
    }
}

// ---- definition parts ----------------------------------------------------------------------------

TEST(SmartArtDefinitions, LayoutBodies) {
    const El pyramid = parsed_smart_art(layout_xml(SmartArtLayout::pyramid));
    EXPECT_EQ(pyramid.name, "dgm:layoutDef");
    EXPECT_EQ(pyramid.attr("uniqueId"), "urn:microsoft.com/office/officeart/2005/8/layout/pyramid1");
    const El* root = pyramid.child("dgm:layoutNode");
    ASSERT_TRUE(root);
    const auto params = root->child("dgm:alg")->children("dgm:param");
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0]->attr("type"), "linDir");
    EXPECT_EQ(params[0]->attr("val"), "fromT");
    EXPECT_EQ(root->children("dgm:forEach").size(), 1u);
    // The pyramid has one flat loop over its items. A nested loop would be the place for arrows
    // between items, as in process and cycle below.
    EXPECT_FALSE(pyramid.find("dgm:forEach")->find("dgm:forEach"));

    // Both layouts use the same loop body: first the item's own node, then an inner loop over the
    // sibling transition that follows it, which produces the arrow. The order matters because it
    // places each arrow after its item.
    for (auto l : {SmartArtLayout::process, SmartArtLayout::cycle}) {
        const El def = parsed_smart_art(layout_xml(l));
        const El* items = def.child("dgm:layoutNode")->child("dgm:forEach");
        ASSERT_TRUE(items);
        const auto els = items->els();
        ASSERT_EQ(els.size(), 2u);
        EXPECT_EQ(els[0]->attr("name"), "item");
        EXPECT_EQ(els[1]->name, "dgm:forEach");
        EXPECT_EQ(els[1]->attr("axis"), "followSib");
        EXPECT_EQ(els[1]->attr("ptType"), "sibTrans");
        EXPECT_EQ(els[1]->find("dgm:shape")->attr("type"), "rightArrow");
    }
    const std::string venn = layout_xml(SmartArtLayout::venn);
    EXPECT_NE(venn.find(R"(<dgm:layoutNode name="item" styleLbl="venn">)"), std::string::npos);
    const std::string hier = layout_xml(SmartArtLayout::hierarchy);
    // The loop refers back to the one named "branches" in place of a body of its own, so the
    // definition handles any depth without repeating itself for each level.
    EXPECT_NE(hier.find(R"(<dgm:forEach name="deeper" ref="branches"/>)"), std::string::npos);
    EXPECT_NE(hier.find(R"(<dgm:param type="connRout" val="bend"/>)"), std::string::npos);
    const std::string radial = layout_xml(SmartArtLayout::radial);
    EXPECT_NE(radial.find(R"(<dgm:param type="ctrShpMap" val="fNode"/>)"), std::string::npos);
    // The count of 1 restricts this loop to a single item, the one that goes in the centre.
    EXPECT_NE(radial.find(R"(<dgm:forEach name="middle" axis="ch" ptType="node" cnt="1">)"), std::string::npos);
    // The prefix has to be declared because the shape checked below uses an r: attribute;
    // undeclared, it would make the part invalid for a parser that handles namespaces.
    EXPECT_NE(radial.find(R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"),
              std::string::npos);
    EXPECT_NE(radial.find(R"(<dgm:shape r:blip=""><dgm:adjLst/></dgm:shape>)"), std::string::npos);
}

TEST(SmartArtDefinitions, StylesAndColours) {
    const std::string qs = quick_style_xml();
    EXPECT_NE(qs.find(R"(uniqueId="urn:microsoft.com/office/officeart/2005/8/quickstyle/simple1")"), std::string::npos);
    EXPECT_NE(qs.find(R"(<dgm:title val="Flat"/><dgm:desc val=""/>)"), std::string::npos);
    const El style = parsed_smart_art(qs);
    const auto labels = style.children("dgm:styleLbl");
    ASSERT_EQ(labels.size(), 3u);
    // Ordinary blocks carry light text, while the venn label, third in the list, uses dark text
    // because its circles are pale and translucent.
    EXPECT_EQ(labels[0]->find("a:fontRef")->child("a:schemeClr")->attr("val"), "lt1");
    EXPECT_EQ(labels[2]->attr("name"), "venn");
    EXPECT_EQ(labels[2]->find("a:fontRef")->child("a:schemeClr")->attr("val"), "tx1");

    const El colorful = parsed_smart_art(colors_xml(SmartArtColors::colorful));
    const El* fills = colorful.child("dgm:styleLbl")->child("dgm:fillClrLst");
    // With "cycle" the consumer moves through the six accents from item to item, so their order in
    // the list is the order of the colours.
    EXPECT_EQ(fills->attr("meth"), "cycle");
    EXPECT_EQ(fills->children("a:schemeClr").size(), 6u);
    EXPECT_EQ(fills->children("a:schemeClr")[5]->attr("val"), "accent6");
    const El accent = parsed_smart_art(colors_xml(SmartArtColors::accent5));
    EXPECT_EQ(accent.attr("uniqueId"), "urn:microsoft.com/office/officeart/2005/8/colors/accent5_2");
    EXPECT_EQ(accent.child("dgm:title")->attr("val"), "Accent 5");
    const El* one = accent.child("dgm:styleLbl")->child("dgm:fillClrLst");
    // A single accent needs only one entry, repeated for all items.
    EXPECT_EQ(one->attr("meth"), "repeat");
    ASSERT_EQ(one->children("a:schemeClr").size(), 1u);
    EXPECT_EQ(one->child("a:schemeClr")->attr("val"), "accent5");
    // The text colour stays dark for the third label whichever accent is chosen, in agreement with
    // the quick style.
    EXPECT_EQ(accent.children("dgm:styleLbl")[2]->child("dgm:txFillClrLst")->child("a:schemeClr")->attr("val"), "tx1");
}

// ---- layout ----------------------------------------------------------------------------------------

std::vector<SmartArtItem> tops(int n) {
    std::vector<SmartArtItem> out;
    for (int i = 0; i < n; ++i) out.push_back({"Item " + std::to_string(i + 1), 0});
    return out;
}

TEST(SmartArtLayoutTest, BasicListRows) {
    auto two = shapes(make(SmartArtLayout::basicList, tops(2)), 400, 300);
    ASSERT_EQ(two.size(), 2u);
    // Two blocks stack in slots of 300 / 2 = 150, and each takes 90 percent, so 135 high and 135 *
    // 1.5 = 202.5 wide. The gap is a tenth of the height, 13.5. The stack is 283.5 high, which
    // leaves 8.25 above it, and the second block starts at 8.25 + 135 + 13.5 = 156.75.
    // Horizontally (400 - 202.5) / 2 = 98.75.
    EXPECT_FLOAT_EQ(two[0].w, 202.5f);
    EXPECT_FLOAT_EQ(two[0].h, 135.0f);
    EXPECT_NEAR(two[0].x, 98.75f, 1e-3);
    EXPECT_NEAR(two[0].y, 8.25f, 1e-3);
    EXPECT_NEAR(two[1].y, 156.75f, 1e-3);
    EXPECT_EQ(two[0].prst, "rect");

    // Seven blocks in a wide box: the short last row is centred on its own.
    auto seven = shapes(make(SmartArtLayout::basicList, tops(7)), 1000, 300);
    ASSERT_EQ(seven.size(), 7u);
    // Four columns: a row of four, then a row of three.
    EXPECT_EQ(seven[3].y, seven[0].y);
    EXPECT_GT(seven[4].y, seven[0].y);
    // The left margin equals the right margin, which shows that the row is centred without fixing
    // the block size.
    EXPECT_NEAR(seven[0].x, 1000 - (seven[3].x + seven[3].w), 0.01);
    EXPECT_NEAR(seven[4].x, 1000 - (seven[6].x + seven[6].w), 0.01);
    EXPECT_GT(seven[4].x, seven[0].x);
}

TEST(SmartArtLayoutTest, Families) {
    auto pyr = shapes(make(SmartArtLayout::pyramid, tops(3)), 400, 300);
    ASSERT_EQ(pyr.size(), 3u);
    EXPECT_EQ(pyr[0].prst, "triangle");
    EXPECT_FLOAT_EQ(pyr[0].w, 130.0f);
    EXPECT_EQ(pyr[1].prst, "trapezoid");
    // The value is the inset of the slanted side in 100000ths of the shape's shorter side. With
    // tiers 100 high, each side moves out by 65, half the width of the 130 wide tip. All tiers
    // must share this slope for the edges to form straight lines.
    EXPECT_EQ(pyr[1].adj, 65000);
    EXPECT_EQ(pyr[2].adj, 65000);

    auto cyc = shapes(make(SmartArtLayout::cycle, tops(3)), 400, 300);
    ASSERT_EQ(cyc.size(), 6u);
    // The arrows come first in the list and the nodes after them, so nodes are painted over
    // arrows.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cyc[i].prst, "rightArrow");
    // Nodes 96 wide sit on a circle of radius 102. Neighbouring centres are 2 * 102 * sin 60 =
    // 176.67 apart, which leaves a gap of 80.67 between the circles, and the arrow takes 60
    // percent of it, 48.4.
    EXPECT_NEAR(cyc[0].w, 48.4, 0.01);
    // Angles are clockwise in degrees with y pointing down. The nodes lie at the top, lower right
    // and lower left, so the arrows point down right (60), left (180) and up right (300).
    EXPECT_NEAR(cyc[0].rot, 60, 0.01);
    EXPECT_NEAR(cyc[1].rot, 180, 0.01);
    EXPECT_NEAR(cyc[2].rot, 300, 0.01);
    EXPECT_NEAR(cyc[3].w, 96, 0.01);
    EXPECT_NEAR(cyc[3].x + 48, 200, 0.01);  // the first node on top
    EXPECT_NEAR(cyc[3].y + 48, 150 - 102, 0.01);
    // Crowded cycles lose their arrows.
    auto crowded = shapes(make(SmartArtLayout::cycle, tops(40)), 60, 60);
    EXPECT_EQ(crowded.size(), 40u);
    for (const auto& s : crowded) EXPECT_EQ(s.prst, "ellipse");

    auto one = shapes(make(SmartArtLayout::hierarchy, {{"Solo", 0}}), 400, 300);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].prst, "roundRect");
    auto pair = shapes(make(SmartArtLayout::hierarchy, {{"P", 0}, {"C", 1}}), 400, 300);
    ASSERT_EQ(pair.size(), 4u);  // two vertical lines, no bar, two nodes
    EXPECT_EQ(pair[0].prst, "line");
    // A vertical line has no width and a horizontal one no height, so code that uses shapes must
    // accept a zero extent.
    EXPECT_EQ(pair[0].w, 0);
    EXPECT_EQ(pair[1].w, 0);
    EXPECT_EQ(pair[3].paras, (std::vector<Para>{{"C", false}}));
    auto tree = shapes(make(SmartArtLayout::hierarchy, {{"P", 0}, {"A", 1}, {"B", 1}}), 400, 300);
    ASSERT_EQ(tree.size(), 7u);  // down, bar, two drops, three nodes
    EXPECT_GT(tree[1].w, 0);
    EXPECT_EQ(tree[1].h, 0);
    // Connectors use the first accent in a lighter tint, drawn before the nodes.
    EXPECT_EQ(tree[0].line, Paint::accent_of(1, 60000));
    EXPECT_FLOAT_EQ(tree[0].line_width, 1.5f);

    auto alone = shapes(make(SmartArtLayout::radial, {{"Goal", 0}}), 400, 300);
    ASSERT_EQ(alone.size(), 1u);
    // Without spokes the centre takes half of the shorter side, 300 / 2.
    EXPECT_FLOAT_EQ(alone[0].w, 150.0f);
    auto radial = shapes(make(SmartArtLayout::radial, {{"Goal", 0}, {"A", 1}, {"deep", 2}, {"B", 1}}), 400, 300);
    ASSERT_EQ(radial.size(), 5u);  // two spokes' lines, the centre, two spokes
    EXPECT_EQ(radial[2].paras, (std::vector<Para>{{"Goal", false}}));
    // Only the goal's direct children become spokes; deeper items are folded into their spoke as
    // bulleted lines.
    EXPECT_EQ(radial[3].paras, (std::vector<Para>{{"A", false}, {"\u2022 deep", true}}));

    auto venn2 = shapes(make(SmartArtLayout::venn, tops(2)), 400, 300);
    // Each circle yields three shapes: a translucent fill, an outline without fill and a text
    // label. All fills come first, then all outlines, then the labels, so no fill covers a
    // neighbour's outline or text.
    ASSERT_EQ(venn2.size(), 6u);
    EXPECT_LT(venn2[0].x, venn2[1].x);  // the first circle on the left
    EXPECT_NEAR(venn2[0].y, venn2[1].y, 0.001);
    EXPECT_EQ(venn2[0].alpha, 60000u);
    EXPECT_EQ(venn2[0].fill, Paint::accent_of(1, 40000));
    EXPECT_EQ(venn2[2].fill, Paint::no_fill());
    EXPECT_TRUE(venn2[4].dark_text);
    auto venn1 = shapes(make(SmartArtLayout::venn, tops(1)), 400, 300);
    ASSERT_EQ(venn1.size(), 3u);
    // A single circle fills the shorter side, and its label is centred on the middle of the frame.
    EXPECT_FLOAT_EQ(venn1[0].w, 300.0f);
    EXPECT_NEAR(venn1[2].x + venn1[2].w / 2, 200, 0.001);
    EXPECT_NEAR(venn1[2].y + venn1[2].h / 2, 150, 0.001);

    auto grid = shapes(make(SmartArtLayout::matrix, tops(5)), 300, 300);
    ASSERT_EQ(grid.size(), 5u);
    EXPECT_FLOAT_EQ(grid[0].w, 0.96f * 100);  // three columns of 100

    auto colourful = shapes(make(SmartArtLayout::process, tops(7), SmartArtColors::colorful), 700, 100);
    // Seven items need six arrows, and these take indexes 0 to 5, so item i is at 6 + i. Item 5
    // gets accent 6, and item 6 wraps round to accent 1.
    ASSERT_EQ(colourful.size(), 13u);
    EXPECT_EQ(colourful[6 + 5].fill, Paint::accent_of(6));
    EXPECT_EQ(colourful[6 + 6].fill, Paint::accent_of(1));
}

TEST(SmartArtLayoutTest, NothingToDraw) {
    const auto art = make(SmartArtLayout::basicList, tops(2));
    // A side shorter than 1, or one that is not finite, yields no shapes at all, as does a
    // description without items. Callers can rely on an empty list in place of degenerate or NaN
    // coordinates.
    EXPECT_TRUE(shapes(art, 0.5f, 300).empty());
    EXPECT_TRUE(shapes(art, 300, 0.9f).empty());
    EXPECT_TRUE(shapes(art, NAN, 300).empty());
    EXPECT_TRUE(shapes(art, 300, INFINITY).empty());
    EXPECT_TRUE(shapes(make(SmartArtLayout::venn, {}), 300, 300).empty());
}

TEST(SmartArtLayoutTest, ParagraphsWithDescendants) {
    const std::vector<SmartArtItem> items = {{"A", 0}, {"a1", 1}, {"a2", 2}, {"B", 0}, {"b1", 1}};
    // Descendants follow until the first item at the same or a higher level: from "A" the walk
    // stops at "B". Each descendant gets the same bullet whatever its depth.
    EXPECT_EQ(paras(items, 0, true), (std::vector<Para>{{"A", false}, {"\u2022 a1", true}, {"\u2022 a2", true}}));
    EXPECT_EQ(paras(items, 1, true), (std::vector<Para>{{"a1", false}, {"\u2022 a2", true}}));
    EXPECT_EQ(paras(items, 0, false), (std::vector<Para>{{"A", false}}));
    // An index past the end gives one empty paragraph, so the result holds at least one entry here
    // too.
    EXPECT_EQ(paras(items, 9, true), (std::vector<Para>{{"", false}}));
}

// ---- drawing part -----------------------------------------------------------------------------------

TEST(SmartArtDrawing, SingleBlock) {
    const std::string xml = drawing_xml(make(SmartArtLayout::basicList, {{"A", 0}}), 400, 300);
    const El root = parsed_smart_art(xml);
    const auto sps = root.find("dsp:spTree")->children("dsp:sp");
    ASSERT_EQ(sps.size(), 1u);
    const El& sp = *sps[0];
    // Shape numbers start at hexadecimal 10000, far above the 400 numbers that 100 items can use,
    // so the two series cannot collide.
    EXPECT_EQ(sp.attr("modelId"), "{5743A57A-0000-4000-8000-000000010000}");
    const El* xfrm = sp.child("dsp:spPr")->child("a:xfrm");
    // Rotation and mirroring are written only when they apply; a plain block has neither.
    EXPECT_TRUE(xfrm->attrs.empty());
    // Lengths are in EMU, 12700 to the point. The block is 90 percent of 400, so 360 wide, and 360
    // / 1.5 = 240 high. Centring gives x = 20 points (254000) and y = 30 points (381000).
    EXPECT_EQ(xfrm->child("a:off")->attr("x"), "254000");
    EXPECT_EQ(xfrm->child("a:off")->attr("y"), "381000");
    EXPECT_EQ(xfrm->child("a:ext")->attr("cx"), "4572000");
    EXPECT_EQ(xfrm->child("a:ext")->attr("cy"), "3048000");
    EXPECT_EQ(sp.find("a:prstGeom")->attr("prst"), "rect");
    EXPECT_NE(
        xml.find(
            R"(<a:solidFill><a:schemeClr val="accent1"/></a:solidFill><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln>)"),
        std::string::npos);
    const auto ps = sp.child("dsp:txBody")->children("a:p");
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0]->child("a:pPr")->attr("algn"), "ctr");
    // Font sizes are in hundredths of a point, so this is 24 points.
    EXPECT_EQ(ps[0]->find("a:rPr")->attr("sz"), "2400");
    const El* tx = sp.child("dsp:txXfrm");
    // The text box is inset by 6 percent on every side: 20 + 0.06 * 360 = 41.6 points, or 528320,
    // and 30 + 0.06 * 240 = 44.4 points, or 563880. That leaves 88 percent of each dimension for
    // the text.
    EXPECT_EQ(tx->child("a:off")->attr("x"), "528320");
    EXPECT_EQ(tx->child("a:off")->attr("y"), "563880");
    EXPECT_EQ(tx->child("a:ext")->attr("cx"), "4023360");
    EXPECT_EQ(tx->child("a:ext")->attr("cy"), "2682240");
}

TEST(SmartArtDrawing, FontFitting) {
    const std::string roomy = drawing_xml(make(SmartArtLayout::basicList, {{"Short", 0}, {"bullet", 1}}), 400, 300);
    EXPECT_NE(roomy.find(R"(sz="2400")"), std::string::npos);
    EXPECT_NE(roomy.find(R"(sz="1900")"), std::string::npos);
    // PowerPoint-style bullets are switched off because the bullet is already a character in the
    // paragraph's text; otherwise two would appear.
    EXPECT_NE(roomy.find(R"(<a:pPr lvl="1" algn="l"><a:buNone/></a:pPr>)"), std::string::npos);
    const std::string tight =
        drawing_xml(make(SmartArtLayout::basicList, {{std::string(200, 'W'), 0}, {"b", 1}}), 400, 300);
    // Two hundred wide letters without a break cannot fit at a normal size, so the font shrinks to
    // 5 points, with the child text one point smaller.
    EXPECT_NE(tight.find(R"(sz="500")"), std::string::npos);
    EXPECT_NE(tight.find(R"(sz="400")"), std::string::npos);
    // An empty text writes the paragraph end in place of a run.
    const std::string empty = drawing_xml(make(SmartArtLayout::basicList, {{"", 0}}), 400, 300);
    EXPECT_NE(empty.find(R"(<a:buNone/></a:pPr><a:endParaRPr lang="en-US" sz="2400"/></a:p>)"), std::string::npos);
}

TEST(SmartArtDrawing, ShapesWithoutText) {
    const El cyc = parsed_smart_art(drawing_xml(make(SmartArtLayout::cycle, tops(3)), 400, 300));
    const auto sps = cyc.find("dsp:spTree")->children("dsp:sp");
    ASSERT_EQ(sps.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        // The arrows carry neither a text body nor a text frame, so a reader must not expect these
        // in every shape.
        EXPECT_FALSE(sps[i]->child("dsp:txBody"));
        EXPECT_FALSE(sps[i]->child("dsp:txXfrm"));
        EXPECT_TRUE(sps[i]->find("a:xfrm")->attr("rot"));
        EXPECT_TRUE(sps[i]->find("a:ln")->child("a:noFill"));
        EXPECT_TRUE(sps[i]->find("a:tint"));
    }
    // Rotation is stored in 60000ths of a degree: 60 * 60000 = 3600000.
    EXPECT_EQ(sps[0]->find("a:xfrm")->attr("rot"), "3600000");
    EXPECT_FALSE(sps[3]->find("a:xfrm")->attr("rot"));
    EXPECT_TRUE(sps[3]->child("dsp:txBody"));

    // Spoke lines that rise to the right (run to the lower left) are mirrored.
    const std::string radial =
        drawing_xml(make(SmartArtLayout::radial, {{"C", 0}, {"1", 1}, {"2", 1}, {"3", 1}}), 400, 300);
    // An extent cannot be negative, so a line running down to the left is stored as its bounding
    // box plus a horizontal flip.
    EXPECT_NE(radial.find(R"(flipH="1")"), std::string::npos);  // the spoke to the lower left
    // The connector width of 1.5 points is 1.5 * 12700 = 19050.
    EXPECT_NE(radial.find(R"(<a:ln w="19050">)"), std::string::npos);

    const std::string venn = drawing_xml(make(SmartArtLayout::venn, tops(2)), 400, 300);
    EXPECT_NE(venn.find(R"(<a:schemeClr val="accent1"><a:tint val="40000"/><a:alpha val="60000"/></a:schemeClr>)"),
              std::string::npos);
    // Of the six shapes only the two labels hold text, and only the two outlines have the wide
    // line.
    EXPECT_EQ(count(venn, "<dsp:txBody>"), 2);
    EXPECT_EQ(count(venn, R"(<a:ln w="19050">)"), 2);
    EXPECT_EQ(count(venn, R"(<a:schemeClr val="tx1"/>)"), 2 * 2);  // labels: font reference and run fill
}

TEST(SmartArtDrawing, ModelIdsAndEmptyTrees) {
    auto many = make(SmartArtLayout::basicList, tops(60));
    const El root = parsed_smart_art(drawing_xml(many, 2000, 2000));
    const auto sps = root.find("dsp:spTree")->children("dsp:sp");
    ASSERT_EQ(sps.size(), 60u);
    // Identifiers are hexadecimal: index 59 is 3B.
    EXPECT_EQ(sps[59]->attr("modelId"), "{5743A57A-0000-4000-8000-00000001003B}");
    // Two separate routes lead to an empty drawing: a description without items, and a frame too
    // narrow to draw in.
    for (const auto& xml : {drawing_xml(SmartArtSpec{}, 400, 300), drawing_xml(many, 0.5f, 300)}) {
        const El empty = parsed_smart_art(xml);
        const auto els = empty.find("dsp:spTree")->els();
        // The two group property elements are written even without shapes, because a shape tree
        // has to begin with them.
        ASSERT_EQ(els.size(), 2u);
        EXPECT_EQ(els[0]->name, "dsp:nvGrpSpPr");
        EXPECT_EQ(els[1]->name, "dsp:grpSpPr");
    }
    EXPECT_TRUE(smart_art_items(SmartArtSpec{}, {}, 400, 300).empty());
}

TEST(SmartArtDrawing, ItemsDrawTheTextsInOrder) {
    // The colours follow the theme order, with light 1 at index 1 and the first accent at index 4.
    // The values all differ, so picking the wrong entry shows up in the checks on the block below.
    const std::vector<doc::props::Rgb> theme = {{0, 0, 0},          {255, 255, 255}, {1, 1, 1}, {2, 2, 2},
                                                {0x10, 0x20, 0x30}, {9, 9, 9},       {8, 8, 8}, {7, 7, 7},
                                                {6, 6, 6},          {5, 5, 5},       {4, 4, 4}, {3, 3, 3}};
    struct Case {
        SmartArtLayout layout;
        // Counts only the items that are not text. For three entries a process gives 5, three
        // blocks plus two arrows, and the other layouts give 3.
        std::size_t shapes;
    };
    for (auto [layout, n] : {Case{SmartArtLayout::basicList, 3}, Case{SmartArtLayout::process, 5},
                             Case{SmartArtLayout::matrix, 3}, Case{SmartArtLayout::pyramid, 3}}) {
        const auto art = make(layout, {{"First", 0}, {"Second", 0}, {"Third & last", 0}});
        const auto items = smart_art_items(art, theme, 400, 300);
        std::string texts;  // lines joined: a text may wrap
        std::size_t geometry = 0;
        for (const auto& it : items) {
            if (const auto* t = std::get_if<doc::graphic::TextItem>(&it))
                texts += (texts.empty() ? "" : " ") + t->text;
            else
                ++geometry;
        }
        EXPECT_EQ(geometry, n);
        // Joining with a space restores the original text only because lines break at spaces. The
        // comparison also proves that texts are emitted in the order of the items.
        EXPECT_EQ(texts, "First Second Third & last");
    }
    // The block's fill is the theme's first accent; its text light 1 at the fitted size.
    const auto items = smart_art_items(make(SmartArtLayout::basicList, {{"A", 0}}), theme, 400, 300);
    // The block comes before its text, so the text is painted on top.
    ASSERT_EQ(items.size(), 2u);
    const auto& block = std::get<doc::graphic::ShapeItem>(items[0]);
    EXPECT_EQ(block.fill, (doc::props::Rgb{0x10, 0x20, 0x30}));
    EXPECT_EQ(block.stroke, (doc::props::Rgb{255, 255, 255}));
    // These are points, not EMU: 20 here corresponds to 254000 in the drawing part, and the size
    // of 24 to 2400 there. Screen and file have to agree on the same geometry.
    EXPECT_FLOAT_EQ(block.rect[0], 20.0f);
    const auto& text = std::get<doc::graphic::TextItem>(items[1]);
    EXPECT_FLOAT_EQ(text.size, 24.0f);
    EXPECT_EQ(text.color, (doc::props::Rgb{255, 255, 255}));
}

}  // namespace
}  // namespace quirewell::charts::testing
