#include "xml/tree.hpp"

#include <gtest/gtest.h>

#include "xml/tests/print.hpp"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "xml/reader.hpp"
#include "xml/view.hpp"
#include "xml/write.hpp"

using namespace quirewell::xml;

namespace {

const std::string kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const std::string kWps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";

El parse(std::string_view xml, const Bindings& extra = {}) {
    auto r = parse_ns(xml, extra);
    EXPECT_TRUE(r) << (r ? "" : r.error().message()) << " for " << xml;
    return r ? *r : El();
}

XmlError parse_error(std::string_view xml) {
    auto r = parse_ns(xml);
    EXPECT_FALSE(r) << "parsed " << xml;
    return r ? XmlError{} : r.error();
}

std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(ParseNs, ElementNamesTakeCanonicalPrefixes) {
    struct Case {
        std::string xml;
        std::string name;
    } cases[] = {
        {"<x:a xmlns:x=\"" + kW + "\"/>", "w:a"},
        {"<a xmlns=\"" + kW + "\"/>", "w:a"},
        {"<x:a xmlns:x=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"/>", "w:a"},
        {"<x:a xmlns:x=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"/>", "?:a"},
        // Strict document properties read as their Transitional forms.
        {"<Pages xmlns=\"http://purl.oclc.org/ooxml/officeDocument/extendedProperties\"/>", "ep:Pages"},
        {"<v:i4 xmlns:v=\"http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes\"/>", "vt:i4"},
        {"<property xmlns=\"http://purl.oclc.org/ooxml/officeDocument/customProperties\"/>", "op:property"},
        {"<x:a xmlns:x=\"urn:nobody\"/>", "?:a"},
        {"<x:a/>", "a"},  // undeclared prefix dropped
        {"<a/>", "a"},    // no namespace
        {"<q:a xmlns:q=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>", "rel:a"},
        {"<q:a xmlns:q=\"" + kW + "/\"/>", "?:a"},  // URIs match byte for byte only
        {"<x:a xmlns:x=\"http://schemas.microsoft.com/office/word/2010/wordml\"/>", "w14:a"},
        {"<x:a xmlns:x=\"http://schemas.microsoft.com/office/word/2010/11/wordml\"/>", "w15:a"},  // pre-release
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.xml).name, c.name) << c.xml;
}

TEST(ParseNs, DefaultNamespaceAppliesToElementsOnly) {
    El e = parse(
        "<a xmlns=\"" + kW +
        "\" val=\"1\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"rId1\"><b/><c xmlns=\"\"/></a>");
    EXPECT_EQ(e.name, "w:a");
    ASSERT_EQ(e.attrs.size(), 2u);
    EXPECT_EQ(e.attrs[0], (Attr{"val", "1"}));
    EXPECT_EQ(e.attrs[1], (Attr{"r:id", "rId1"}));
    ASSERT_EQ(e.els().size(), 2u);
    EXPECT_EQ(e.els()[0]->name, "w:b");
    EXPECT_EQ(e.els()[1]->name, "c");  // default undone
}

TEST(ParseNs, ExtraBindingsAreSearchedFirst) {
    Bindings extra = {{"w", "http://schemas.microsoft.com/office/word/2003/wordml"},
                      {"wx", "http://schemas.microsoft.com/office/word/2003/auxHint"}};
    El e = parse(
        "<d:wordDocument xmlns:d=\"http://schemas.microsoft.com/office/word/2003/wordml\" "
        "xmlns:h=\"http://schemas.microsoft.com/office/word/2003/auxHint\" h:x=\"1\"/>",
        extra);
    EXPECT_EQ(e.name, "w:wordDocument");
    EXPECT_EQ(e.attr("wx:x"), "1");
    // Without the extra table the same document is of an unknown namespace.
    EXPECT_EQ(parse("<d:wordDocument xmlns:d=\"http://schemas.microsoft.com/office/word/2003/wordml\"/>").name,
              "?:wordDocument");
}

// Below an extension element as anywhere else, names of namespaces no table knows get the "?"
// prefix (a prefix a table gives another namespace included) and are left out when written.
TEST(ParseNs, UnknownNamespacesBelowExtensionsAreMarked) {
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string xml =
        "<a:blip xmlns:a=\"" + a +
        "\" xmlns:z=\"urn:z\"><z:top/><a:extLst>"
        "<a:ext uri=\"{28A0092B}\" z:flag=\"1\"><a14:useLocalDpi xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\" val=\"0\"/>"
        "<x:b xmlns:x=\"urn:x\" x:c=\"2\"><x:d/></x:b><w:e xmlns:w=\"urn:not-w\"/><y:f xmlns:y=\"urn:x\"/></a:ext>"
        "</a:extLst><z:after/></a:blip>";
    auto parsed = parse_ns(xml);
    ASSERT_TRUE(parsed);
    const El* ext = parsed->find("a:ext");
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(parsed->els()[0]->name, "?:top");
    EXPECT_EQ(parsed->els()[2]->name, "?:after");
    EXPECT_EQ(ext->attrs, (Attrs{{"uri", "{28A0092B}"}, {"?:flag", "1"}}));
    std::vector<std::string> names;
    for (const El* k : ext->els()) names.push_back(k->name);
    EXPECT_EQ(names, (std::vector<std::string>{"?:useLocalDpi", "?:b", "?:e", "?:f"}));
    EXPECT_EQ(ext->els()[0]->attrs, (Attrs{{"val", "0"}}));
    EXPECT_EQ(ext->els()[1]->els()[0]->name, "?:d");
    EXPECT_EQ(ext->to_xml(), R"(<a:ext uri="{28A0092B}"></a:ext>)");
}

TEST(ParseNs, AttributesKeepOrderDuplicatesAndXmlPrefix) {
    El e = parse("<a b=\"1\" xml:space=\"preserve\" b='2' u:c=\"3\" xmlns:u=\"urn:x\" bad z=\"4\"/>");
    Attrs want = {{"b", "1"}, {"xml:space", "preserve"}, {"b", "2"}, {"?:c", "3"}, {"z", "4"}};
    EXPECT_EQ(e.attrs, want);
}

TEST(ParseNs, TagsReadAlikeWhateverTheirSpacing) {
    // Regular tags take a quicker walk than tags with spaces around "=", names without values or
    // stray characters: both give the same elements.
    struct Case {
        std::string xml;
        std::string same_as;
    } cases[] = {
        {"<a  x = \"1\"\n y='2' ><b\t/></a>", "<a x=\"1\" y='2'><b/></a>"},
        {"<a x=\"1\"y=\"2\"/>", "<a x=\"1\" y=\"2\"/>"},                   // no space between attributes
        {"<a x='1>\"2' y=\"/>\"/>", "<a x='1&gt;&quot;2' y=\"/&gt;\"/>"},  // '>' and the other quote in values
        {"<a x=\"1\" junk y=\"2\"/>", "<a x=\"1\" y=\"2\"/>"},             // a name without a value is skipped
        {"<a x=1 y=\"2\"/>", "<a y=\"2\"/>"},                              // an unquoted value is skipped
        {"<a/ ><b/></a>", "<a><b/></a>"},                                  // "/" not before ">" is no empty tag
        {"<a x<y=\"1\" z=\"2\"/>", "<a z=\"2\"/>"},                        // an attribute name with "<" is skipped
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.xml), parse(c.same_as)) << c.xml;
}

TEST(ParseNs, AttributeValuesAreNormalised) {
    struct Case {
        std::string raw;
        std::string value;
    } cases[] = {
        {"a\tb\nc", "a b c"},       {"a\r\nb", "a b"}, {"a&#10;b", "a\nb"}, {"&lt;&amp;&gt;&quot;&apos;", "<&>\"'"},
        {"x&nbsp;y", "x&nbsp;y"},    // undefined entity: the raw text
        {"x&#xZZ;y", "x&#xZZ;y"},    // malformed reference: the raw text
        {"a  b", "a  b"},            // runs of spaces are kept
        {"\xC3(", "\xEF\xBF\xBD("},  // invalid UTF-8 replaced
    };
    for (const auto& c : cases) EXPECT_EQ(parse("<a v=\"" + c.raw + "\"/>").attr("v"), c.value) << c.raw;
}

TEST(ParseNs, CharacterDataAndReferences) {
    El e = parse("<a>x &amp; y&#10;z&nbsp;!</a>");
    ASSERT_EQ(e.nodes.size(), 1u);
    EXPECT_EQ(*e.nodes[0].text(), "x & y\nz!");

    El ws = parse("<a> <b/> </a>");
    ASSERT_EQ(ws.nodes.size(), 3u);
    EXPECT_EQ(*ws.nodes[0].text(), " ");
    EXPECT_TRUE(ws.nodes[1].is_el());

    El cdata = parse("<a><b/><![CDATA[]]></a>");
    ASSERT_EQ(cdata.nodes.size(), 2u);
    EXPECT_EQ(*cdata.nodes[1].text(), "");

    El merged = parse("<a>p<![CDATA[<q>]]>&#65;<!-- c -->r</a>");
    ASSERT_EQ(merged.nodes.size(), 1u);
    EXPECT_EQ(merged.text(), "p<q>Ar");

    // Malformed and out-of-range character references vanish.
    EXPECT_EQ(parse("<a>1&#xD800;2&#0;3&#1114112;4&#X41;5&#;6</a>").text(), "123456");
}

// Line ends reach the tree as line feeds, however they were written (CR LF or CR alone), in
// character data of any length and in CDATA sections; a character reference to a carriage
// return is one. In attribute values every line end is one space, as a line feed or tab is.
TEST(ParseNs, LineEndsArePassedOnAsLineFeeds) {
    const std::string long_text(40, 'z');
    struct Case {
        std::string xml;
        std::string text;
    } cases[] = {
        {"<a>1\r\n2</a>", "1\n2"},
        {"<a>1\r2</a>", "1\n2"},
        {"<a>1\r\r\n\n2\r</a>", "1\n\n\n2\n"},
        {"<a>\r\n</a>", "\n"},
        {"<a>" + long_text + "\r\n" + long_text + "</a>", long_text + "\n" + long_text},
        {"<a><b/>x\r\ny&amp;\r<b/></a>", "x\ny&\n"},
        {"<a>caf\xC3\xA9\r\n&#13;&#xD;</a>", "caf\xC3\xA9\n\r\r"},
        {"<a><![CDATA[p\r\nq\rr]]></a>", "p\nq\nr"},
        {"<?xml version=\"1.0\"?>\r\n<a>1\r\n2</a>\r\n", "1\n2"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.xml).text(), c.text) << c.xml;
    // Attribute values: CR LF, CR and LF are each one space.
    El e = parse("<a x=\"1\r\n2\r3\n4\t5\" y='&#13;'/>");
    EXPECT_EQ(e.attr("x"), "1 2 3 4 5");
    EXPECT_EQ(e.attr("y"), "\r");
    // The reader gives a line end as a reference to a line feed spanning its bytes.
    Reader r("<a>x\r\ny\rz</a>");
    std::vector<std::tuple<EventKind, std::string, std::size_t, std::size_t>> events;
    while (r.step() && r.event().kind != EventKind::Eof)
        events.emplace_back(r.event().kind, std::string(r.event().content), r.event().begin, r.event().end);
    using T = std::tuple<EventKind, std::string, std::size_t, std::size_t>;
    EXPECT_EQ(events, (std::vector<T>{T{EventKind::Start, "a", 0, 3}, T{EventKind::Text, "x", 3, 4},
                                      T{EventKind::Ref, "#10", 4, 6}, T{EventKind::Text, "y", 6, 7},
                                      T{EventKind::Ref, "#10", 7, 8}, T{EventKind::Text, "z", 8, 9},
                                      T{EventKind::End, "a", 9, 13}}));
}

TEST(ParseNs, InvalidUtf8InTextFails) {
    XmlError e = parse_error("<a>ok\xFF</a>");
    EXPECT_EQ(e.kind, XmlError::Kind::Malformed);
    EXPECT_EQ(e.detail, "cannot decode input using UTF-8: invalid utf-8 sequence of 1 bytes from index 2");
    // In a CDATA section it is replaced instead.
    EXPECT_EQ(parse("<a><![CDATA[\xFF]]></a>").text(), "\xEF\xBF\xBD");
    // Before the root, text is ignored unread.
    EXPECT_EQ(parse("\xFF<a/>").name, "a");
}

// Valid text of every sequence length passes, across the eight-byte steps of ASCII; each fault is
// told where its sequence begins.
TEST(Utf8Fault, FindsTheFirstFaultWhereverItStands) {
    const std::string ascii = "abcdefgh";
    for (const std::string& ok : {std::string(), ascii + ascii + "x", "\xD1\x89" + ascii + "\xD1\x89\xD1\x89",
                                  ascii + "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF" + ascii})
        EXPECT_EQ(utf8_fault(ok), std::nullopt) << ok;
    const std::pair<std::string, std::string> faults[] = {
        {ascii + "\xC3", "incomplete utf-8 byte sequence from index 8"},
        {"abc\xC3(" + ascii, "invalid utf-8 sequence of 1 bytes from index 3"},
        {"\xC0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xD1\x89\xD1\x89\xD1\x89\xD1\x89\xE2\x82", "incomplete utf-8 byte sequence from index 8"},
        {"ab\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 2"},
        {"\xE2\x82(", "invalid utf-8 sequence of 2 bytes from index 0"},
        {ascii + ascii + "\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 16"},
        {"\xD1\x89\x89", "invalid utf-8 sequence of 1 bytes from index 2"},
    };
    for (const auto& [text, fault] : faults) EXPECT_EQ(utf8_fault(text), fault) << text;
}

// Text is checked a block at a time: sequences and faults at every offset of the first blocks,
// after ASCII and after two-byte letters (a lead at a block's end completed by the next block).
TEST(Utf8Fault, SequencesAtEveryOffsetOfABlock) {
    auto at = [](std::size_t i) { return "invalid utf-8 sequence of 1 bytes from index " + std::to_string(i); };
    for (std::size_t k = 0; k <= 40; ++k) {
        const std::string x(k, 'x'), rest(40 - k, 'y');
        std::string letters;  // k bytes of two-byte letters, an ASCII byte when k is odd
        for (std::size_t j = 0; j + 1 < k + 1; j += 2) letters += j + 1 < k ? "\xD1\x89" : "z";
        for (const std::string& pre : {x, letters}) {
            SCOPED_TRACE(testing::Message() << "offset " << k << (pre == x ? " after ASCII" : " after letters"));
            EXPECT_EQ(utf8_fault(pre + "\xD0\x9A" + rest), std::nullopt);
            EXPECT_EQ(utf8_fault(pre + "\xE2\x82\xAC" + rest), std::nullopt);
            EXPECT_EQ(
                utf8_fault(pre + "\xD0\x9A\xD0\x9A\xD0\x9A\xD0\x9A\xD0\x9A\xD0\x9A\xD0\x9A\xD0\x9A\xD0" + rest),
                rest.empty() ? "incomplete utf-8 byte sequence from index " + std::to_string(k + 16) : at(k + 16));
            EXPECT_EQ(utf8_fault(pre + "\xD0" + rest),
                      rest.empty() ? "incomplete utf-8 byte sequence from index " + std::to_string(k) : at(k));
            EXPECT_EQ(utf8_fault(pre + "\x9A" + rest), at(k));
            EXPECT_EQ(utf8_fault(pre + "\xD0\x9A\x9A" + rest), at(k + 2));
            EXPECT_EQ(utf8_fault(pre + "\xC1\xBF" + rest), at(k));
            EXPECT_EQ(utf8_fault(pre + "\xE2\x82" + (rest.empty() ? "(" : rest)),
                      "invalid utf-8 sequence of 2 bytes from index " + std::to_string(k));
        }
    }
}

// Character data is scanned a block at a time: a reference, a tag, a letter or a fault at every
// offset of the first blocks ends or breaks it where it stands.
TEST(ParseNs, CharacterDataAtEveryOffsetOfABlock) {
    for (std::size_t k = 0; k <= 40; ++k) {
        SCOPED_TRACE(testing::Message() << "offset " << k);
        const std::string x(k, 'x');
        EXPECT_EQ(parse("<a>" + x + "&amp;y</a>").text(), x + "&y");
        El tag = parse("<a>" + x + "<b/>y</a>");
        ASSERT_EQ(tag.nodes.size(), k ? 3u : 2u);
        EXPECT_EQ(tag.text(), x + "y");
        EXPECT_EQ(tag.els().size(), 1u);
        EXPECT_EQ(parse("<a>" + x + "\xD0\x9A" + x + "</a>").text(), x + "\xD0\x9A" + x);
        EXPECT_EQ(parse("<a>" + x + "</a>").text(), x);
        const std::string fault = "cannot decode input using UTF-8: ";
        EXPECT_EQ(parse_error("<a>" + x + "\xD0y</a>").detail,
                  fault + "invalid utf-8 sequence of 1 bytes from index " + std::to_string(k));
        EXPECT_EQ(parse_error("<a>" + x + "\xD0</a>").detail,
                  fault + "incomplete utf-8 byte sequence from index " + std::to_string(k));
        EXPECT_FALSE(parse_ns("<a>" + x + "&amp</a>")) << "an unclosed reference";
    }
}

TEST(ParseNs, LenientStructure) {
    // An end tag closes the innermost element whatever its name.
    El e = parse("<a><b></c></a>");
    ASSERT_EQ(e.els().size(), 1u);
    EXPECT_EQ(e.els()[0]->name, "b");
    // The end of input closes what is open.
    El open = parse("<a><b>t");
    EXPECT_EQ(open.name, "a");
    EXPECT_EQ(open.child("b")->text(), "t");
    // Whatever follows the root is never read.
    EXPECT_EQ(parse("<a/><b/>").name, "a");
    EXPECT_EQ(parse("<a/> stray < & text").name, "a");
    EXPECT_EQ(parse("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"y\">]><!-- -- --><a>&x;</a>").text(), "");
}

// What the lenient rules leave unread of a damaged document is counted: a document that ends
// with elements open, one whose root closes before tags that follow it (an end tag too many
// closed it early). A structure they read whole, and what may follow a root (white space,
// comments, instructions, stray text), is not.
TEST(ParseNs, TextTheRulesLeaveUnreadIsCounted) {
    const std::string w = " xmlns:w=\"" + kW + "\"";
    const std::string paras = "<w:p><w:t>one</w:t></w:p><w:p><w:t>two</w:t></w:p>";
    struct Case {
        std::string xml;
        bool unread;
    } cases[] = {
        {"<a><b></c></a>", false},
        {"<a/>  <!-- c --><?pi x?>\n", false},
        {"<a/> stray < & text", false},
        {"<a></a></b></c>", true},
        {"<a><b>t", true},
        {"<a/><b/>", true},
        {"<a></a>x<_b>", true},
        {"<w:document" + w + "><w:body>" + paras + "</w:body></w:document>", false},
        // An end tag too many closes the body before the second paragraph, and the root before
        // the end tag of the document.
        {"<w:document" + w +
             "><w:body><w:p><w:t>one</w:t></w:p></w:p><w:p><w:t>two</w:t></w:p></w:body>"
             "</w:document>",
         true},
        {"<w:document" + w + "><w:body>" + paras + "</w:body></w:document></w:document>", true},
        // A "<" written as text opens an element that puts the rest out of step, to the end.
        {"<w:document" + w + "><w:body><w:p><w:t>if a<b then</w:t></w:p>" + paras + "</w:body></w:document>", true},
        {"<w:document" + w + "><w:body>" + paras, true},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = texts_left_unread();
        EXPECT_TRUE(parse_ns(c.xml)) << c.xml;
        EXPECT_EQ(texts_left_unread() - before, c.unread ? 1u : 0u) << c.xml;
    }
    // A failed parse is a fault of its own, not counted here.
    const std::uint64_t before = texts_left_unread();
    EXPECT_FALSE(parse_ns("<a>x & y</a>"));
    EXPECT_EQ(texts_left_unread(), before);
}

TEST(ParseNs, ReaderFaults) {
    struct Case {
        std::string xml;
        XmlError::Kind kind;
        std::string detail;  // empty: any reader description
    } cases[] = {
        {"", XmlError::Kind::Malformed, "no root element"},
        {"<!-- only -->", XmlError::Kind::Malformed, "no root element"},
        {"text only", XmlError::Kind::Malformed, "no root element"},
        {"<?xml version=\"1.0\"?>", XmlError::Kind::Malformed, "no root element"},
        {"</a>", XmlError::Kind::Malformed, ""},
        {"<a", XmlError::Kind::Malformed, ""},
        {"<a b=\"1>", XmlError::Kind::Malformed, ""},
        {"<a><!-- x", XmlError::Kind::Malformed, ""},
        {"<a><![CDATA[x", XmlError::Kind::Malformed, ""},
        {"<a>x & y</a>", XmlError::Kind::Malformed, ""},
        {"<a><!BOGUS></a>", XmlError::Kind::Malformed, ""},
        {"<a xmlns:xml=\"urn:other\"/>", XmlError::Kind::Malformed, ""},
        {"<a xmlns:xmlns=\"urn:x\"/>", XmlError::Kind::Malformed, ""},
        {"<a xmlns:p=\"\"/>", XmlError::Kind::Malformed, ""},
        {"<a>< b/></a>", XmlError::Kind::Malformed, ""},
        {"<a><></a>", XmlError::Kind::Malformed, ""},
    };
    for (const auto& c : cases) {
        XmlError e = parse_error(c.xml);
        EXPECT_EQ(e.kind, c.kind) << c.xml;
        if (!c.detail.empty())
            EXPECT_EQ(e.detail, c.detail) << c.xml;
        else
            EXPECT_FALSE(e.detail.empty()) << c.xml;
    }
}

// Just after a start tag, the reader reads an element of character data alone through its end
// tag, which closes the element; anything else it leaves to be read as events.
TEST(Reader, LeafTextReadsThroughTheEndTagOnly) {
    const std::string long_text(40, 'z');
    struct Case {
        std::string rest;  // what follows "<r><a>"
        bool leaf;
        std::string text;
        EventKind next;  // the event after the element, or the first of what follows
    } cases[] = {
        {"xy</a><b/></r>", true, "xy", EventKind::Empty},
        {"</a></r>", true, "", EventKind::End},
        {long_text + "</a ></r>", true, long_text, EventKind::End},
        {"caf\xC3\xA9</b>text</r>", true, "caf\xC3\xA9", EventKind::Text},
        {"x&amp;</a></r>", false, "", EventKind::Text},
        {"&amp;</a></r>", false, "", EventKind::Ref},
        {"<b/></a></r>", false, "", EventKind::Empty},
        {"x<!--c--></a></r>", false, "", EventKind::Text},
        {"<![CDATA[x]]></a></r>", false, "", EventKind::CData},
        {"x\r\ny</a></r>", false, "", EventKind::Text},
        {"x</a", false, "", EventKind::Text},
        {"x", false, "", EventKind::Text},
        {"", false, "", EventKind::Eof},
    };
    for (const Case& c : cases) {
        const std::string xml = "<r><a>" + c.rest;
        Reader r(xml);
        ASSERT_TRUE(r.step() && r.step()) << xml;
        ASSERT_EQ(r.event().kind, EventKind::Start) << xml;
        std::string_view text;
        std::size_t end = 0;
        ASSERT_EQ(r.leaf_text(text, end), c.leaf) << xml;
        if (c.leaf) {
            EXPECT_EQ(text, c.text) << xml;
            EXPECT_EQ(std::string_view(xml).substr(0, end).back(), '>') << xml;
            EXPECT_EQ(end, xml.find('>', 6 + c.text.size()) + 1) << xml;
            EXPECT_EQ(r.offset(), end) << xml;
            EXPECT_EQ(r.depth(), 1u) << xml;
        } else {
            EXPECT_EQ(r.offset(), 6u) << xml;
            EXPECT_EQ(r.depth(), 2u) << xml;
        }
        ASSERT_TRUE(r.step()) << xml;
        EXPECT_EQ(r.event().kind, c.next) << xml;
    }
    // The element it closed is closed: one end tag more than the elements open is a fault.
    Reader r("<r><a>x</a></r></r>");
    ASSERT_TRUE(r.step() && r.step());
    std::string_view text;
    std::size_t end = 0;
    ASSERT_TRUE(r.leaf_text(text, end));
    ASSERT_TRUE(r.step());
    EXPECT_EQ(r.event().kind, EventKind::End);
    EXPECT_EQ(r.depth(), 0u);
    EXPECT_FALSE(r.step());
    EXPECT_NE(r.fault().detail.find("while no element is open"), std::string::npos) << r.fault().detail;
}

TEST(ParseNs, NestingLimit) {
    // Also in a long text, where tags met before are read again from what was read of them.
    const std::string filler = "<!--" + std::string(5000, 'x') + "-->";
    for (const auto& [before, tag] : {std::pair<std::string, std::string>{"", "<a>"}, {filler, "<a x=\"1\">"}}) {
        EXPECT_TRUE(parse_ns(before + repeat(tag, 256)));
        EXPECT_TRUE(parse_ns(before + repeat(tag, 256) + "<b/>"));  // an empty element at the deepest level
        XmlError e = parse_error(before + repeat(tag, 257));
        EXPECT_EQ(e, XmlError::limit("XML nesting too deep")) << tag;
    }
}

TEST(ParseNs, ElementCountLimit) {
    std::string ok = "<a>" + repeat("<b/>", 7'999'999) + "</a>";
    EXPECT_TRUE(parse_ns(ok));
    std::string over = "<a>" + repeat("<b/>", 8'000'000) + "</a>";
    EXPECT_EQ(parse_error(over), XmlError::limit("too many XML elements"));
}

TEST(ParseNs, Utf16AndByteOrderMarks) {
    std::string utf8 = "<a v=\"\xC3\xA9\">\xF0\x9F\x98\x80</a>";
    El want = parse(utf8);
    auto to16 = [](std::u16string_view s, bool little) {
        std::string out = little ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
        for (char16_t u : s) {
            char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            if (little)
                out += {lo, hi};
            else
                out += {hi, lo};
        }
        return out;
    };
    std::u16string s16 = u"<a v=\"\u00E9\">\U0001F600</a>";
    EXPECT_EQ(parse(to16(s16, true)), want);
    EXPECT_EQ(parse(to16(s16, false)), want);
    EXPECT_EQ(parse(to16(s16, true) + "x"), want);  // a last odd byte is ignored
    EXPECT_EQ(parse("\xEF\xBB\xBF" + utf8), want);
    // A lone surrogate becomes U+FFFD.
    EXPECT_EQ(parse(to16(u"<a>\xD800</a>", true)).text(), "\xEF\xBF\xBD");
    EXPECT_EQ(utf16_to_utf8("\xFF"), std::nullopt);
    EXPECT_EQ(utf16_to_utf8("<a/>"), std::nullopt);
    // Units after the mark, low byte first or high byte first; every unpaired surrogate, a high
    // one at the end or before another unit included, is U+FFFD and decoding goes on.
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {
        {std::string("\xFF\xFE\x00\xDC"
                     "A\x00",
                     6),
         "\xEF\xBF\xBD"
         "A"},
        {std::string("\xFE\xFF\xDC\x00\x00"
                     "A",
                     6),
         "\xEF\xBF\xBD"
         "A"},
        {std::string("\xFF\xFE"
                     "A\x00\x3D\xD8",
                     6),
         "A\xEF\xBF\xBD"},
        {std::string("\xFF\xFE\x3D\xD8"
                     "B\x00",
                     6),
         "\xEF\xBF\xBD"
         "B"},
        {std::string("\xFF\xFE\x3D\xD8\x00\xDE"
                     "C",
                     7),
         "\xF0\x9F\x98\x80"},
        {std::string("\xFE\xFF", 2), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(utf16_to_utf8(c.bytes), c.text) << c.text;
}

TEST(ParseNs, ChoiceRequirementsAreRewritten) {
    const std::string decls =
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "xmlns:s=\"" +
        kWps +
        "\" xmlns:u=\"urn:unknown\" "
        "xmlns:c16=\"http://schemas.microsoft.com/office/word/2018/wordml/cex\"";
    auto requires_of = [&](const std::string& value) {
        El e = parse("<r " + decls + "><mc:AlternateContent><mc:Choice Requires=\"" + value +
                     "\"/></mc:AlternateContent></r>");
        const El* choice = e.find("mc:Choice");
        EXPECT_NE(choice, nullptr);
        return choice ? std::string(choice->attr("Requires").value_or("<none>")) : std::string();
    };
    EXPECT_EQ(requires_of("s"), "wps");
    EXPECT_EQ(requires_of("s nope u"), "wps ? ?");
    EXPECT_EQ(requires_of("c16"), "w16cex");
    EXPECT_EQ(requires_of("s:x"), "?") << "a token is a prefix as a whole; no prefix holds a colon";
    EXPECT_EQ(requires_of(""), "");
    EXPECT_EQ(requires_of(repeat("s ", 64)), "wps" + repeat(" wps", 63));
    EXPECT_EQ(requires_of(repeat("s ", 65)), "?");
    EXPECT_EQ(requires_of(std::string(128, 'z')), "?");  // 128 bytes: resolved (undeclared)
    EXPECT_EQ(requires_of("s " + std::string(129, 'z')), "?");
    // Another element's Requires, and mc:Ignorable, keep the document's prefixes.
    El other = parse("<r " + decls + " mc:Ignorable=\"s\"><x Requires=\"s\"/></r>");
    EXPECT_EQ(other.attr("mc:Ignorable"), "s");
    EXPECT_EQ(other.child("x")->attr("Requires"), "s");
}

TEST(ParseNs, RedeclaredPrefixesResolveInTheirScopeOnly) {
    // A prefix bound again below the root names another namespace there only, also when the
    // element that binds it is empty, and for attributes as for elements.
    El e = parse("<x:a xmlns:x=\"" + kW + "\"><x:b x:v=\"1\"/><x:c xmlns:x=\"urn:other\"><x:b x:v=\"2\"/></x:c>" +
                 "<x:b x:v=\"3\"/><x:d xmlns:x=\"urn:other\" x:v=\"4\"/><x:b x:v=\"5\"/>" + "<b xmlns=\"" + kWps +
                 "\"><e/></b><e/></x:a>");
    auto els = e.els();
    ASSERT_EQ(els.size(), 7u);
    std::vector<std::string> names;
    for (const El* c : els) names.push_back(c->name + (c->attrs.empty() ? "" : " " + c->attrs[0].first));
    EXPECT_EQ(names, (std::vector<std::string>{"w:b w:v", "?:c", "w:b w:v", "?:d ?:v", "w:b w:v", "wps:b", "e"}));
    EXPECT_EQ(els[1]->els()[0]->name, "?:b");
    EXPECT_EQ(els[1]->els()[0]->attrs[0].first, "?:v");
    EXPECT_EQ(els[5]->els()[0]->name, "wps:e");
}

TEST(ParseNs, LongTextsNameRepeatedNamesAsTheirScopeSays) {
    // A long text reads names it has met before by what it remembers of them: names that begin
    // alike, that run up to and past sixteen bytes or that end at the last bytes of the text are
    // told apart, and a prefix bound again resolves anew in that scope and as before after it.
    const std::string names[] = {"x:sz",
                                 "x:szCs",
                                 "x:rsidR",
                                 "x:rsidRPr",
                                 "x:rsidRDefault",
                                 "x:abcdefghijklmn",
                                 "x:abcdefghijklmno",
                                 "x:abcdefghijklmnop",
                                 "x:b",
                                 "b"};
    std::string group, expected_w, expected_other;
    for (const std::string& n : names) {
        group += "<" + n + " " + n + "=\"1\" " + n + "0=\"2\"/>";
        const std::string local = n.substr(n.find(':') + 1);
        const bool prefixed = n.find(':') != std::string::npos;
        expected_w += (prefixed ? "w:" : "") + local + " " + (prefixed ? "w:" : "") + local + " " +
                      (prefixed ? "w:" : "") + local + "0;";
        expected_other += (prefixed ? "?:" : "") + local + " " + (prefixed ? "?:" : "") + local + " " +
                          (prefixed ? "?:" : "") + local + "0;";
    }
    const std::string xml = "<x:r xmlns:x=\"" + kW + "\">" + repeat(group, 20) + "<x:s xmlns:x=\"urn:other\">" +
                            repeat(group, 20) + "</x:s>" + repeat(group, 20) + "<x:sz/><x:szCs/></x:r>";
    ASSERT_GT(xml.size(), 4096u * 4);
    El e = parse(xml);
    auto described = [](const El& parent, std::size_t from, std::size_t count) {
        std::string out;
        for (std::size_t i = from; i < from + count; ++i) {
            const El& c = *parent.nodes[i].el();
            out += c.name;
            for (const auto& [k, v] : c.attrs) out += " " + k;
            out += ";";
        }
        return out;
    };
    const std::size_t n = std::size(names);
    ASSERT_EQ(e.nodes.size(), 40 * n + 3);
    EXPECT_EQ(described(e, 19 * n, n), expected_w);
    const El& inner = *e.nodes[20 * n].el();
    ASSERT_EQ(inner.nodes.size(), 20 * n);
    EXPECT_EQ(described(inner, 0, n), expected_other);
    EXPECT_EQ(described(inner, 19 * n, n), expected_other);
    EXPECT_EQ(described(e, 20 * n + 1, n), expected_w);
    EXPECT_EQ(described(e, 39 * n + 1, n), expected_w);
    EXPECT_EQ(described(e, 40 * n + 1, 2), "w:sz;w:szCs;");
}

// The element a stream's `start` gave, without children, as an owned element.
El started(const Elem& e) { return Elem{e.name, e.attrs, {}, {}, 0}.to_el(); }

// The element a stream's `start` gave, read to its end, as an owned element; the stream's room
// for it is given back.
XmlResult<El> finished(ElemStream& s) {
    const auto m = s.mark();
    auto e = s.finish();
    if (!e) return std::unexpected(e.error());
    El out = (*e)->to_el();
    s.release(m);
    return out;
}

El stream_parse(std::string_view xml, const std::vector<std::string>& enter) {
    // Walks the stream down through the named elements and puts the tree together again.
    ElemStream s(xml);
    auto root = s.start();
    EXPECT_TRUE(root && *root);
    if (!root || !*root) return El();
    El out = started(**root);
    std::vector<El*> path{&out};
    s.enter();
    while (!path.empty()) {
        auto c = s.start();
        EXPECT_TRUE(c) << c.error().message();
        if (!c) return El();
        if (!*c) {
            path.pop_back();
            continue;
        }
        if (std::find(enter.begin(), enter.end(), std::string((*c)->name)) != enter.end()) {
            El& opened = *path.back()->nodes.emplace_back(started(**c)).el();
            s.enter();
            path.push_back(&opened);
        } else {
            auto whole = finished(s);
            EXPECT_TRUE(whole);
            if (whole) path.back()->nodes.emplace_back(std::move(*whole));
        }
    }
    EXPECT_EQ(s.start().value_or(nullptr), nullptr);  // the document has ended
    return out;
}

TEST(ElemStream, GivesTheChildrenParseGives) {
    std::string xml = "<?xml version=\"1.0\"?><w:document xmlns:w=\"" + kW +
                      "\" a=\"1\"><w:background/><w:body><w:p><w:r><w:t>a&amp;b</w:t></w:r></w:p>"
                      "<w:tbl xmlns:w=\"urn:other\"><w:tr/></w:tbl><w:p w:x=\"2\"/><w:sectPr/></w:body>"
                      "<w:tail>t</w:tail></w:document>";
    El whole = parse(xml);
    EXPECT_EQ(stream_parse(xml, {"w:body"}), whole);
    // Entered elements drop character data directly in them.
    std::string spaced = "<a xmlns=\"" + kW + "\"> <b> x <c/> </b> </a>";
    El streamed = stream_parse(spaced, {"w:b"});
    ASSERT_EQ(streamed.nodes.size(), 1u);
    EXPECT_EQ(streamed.els()[0]->nodes.size(), 1u);
    EXPECT_EQ(streamed.els()[0]->els()[0]->name, "w:c");
    // An empty element entered ends at once; an unclosed document closes leniently.
    EXPECT_EQ(stream_parse("<a><b/><c>x</c>", {"b", "c"}), parse("<a><b/><c/></a>"));
}

// In a long text the children of entered elements are mostly tags met before, made again from
// what they were made into: with or without attributes, empty or not, and named anew where a
// prefix is bound again (the same bytes name another element there).
TEST(ElemStream, ChildrenMetAgainAreWhatParseGives) {
    const std::string blocks =
        "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p w:a=\"1\" w:b=\"x y\"><w:r/></w:p><w:p/>"
        "<w:p w:a=\"1\"/><w:sectPr w:c=\"&amp;\"/>";
    std::string body;
    for (int i = 0; i < 60; ++i) body += blocks;
    const std::string xml = "<w:document xmlns:w=\"" + kW + "\"><w:body>" + body + "<w:tbl xmlns:w=\"urn:other\">" +
                            blocks + "</w:tbl>" + blocks + "</w:body></w:document>";
    ASSERT_GT(xml.size(), 4096u);
    const El whole = parse(xml);
    EXPECT_EQ(stream_parse(xml, {"w:body", "?:tbl"}), whole);
    const El* table = whole.child("w:body")->child("?:tbl");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->els().front()->name, "?:p");
    EXPECT_EQ(whole.child("w:body")->els().back()->name, "w:sectPr");
}

TEST(ElemStream, FaultsComeWhereTheyAre) {
    ElemStream s("<a><b/><c><d>1 & 2</d></c></a>");
    ASSERT_TRUE(s.start());
    s.enter();
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.finish());
    ASSERT_TRUE(s.start());
    auto c = s.finish();
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error().message(), parse_error("<a><b/><c><d>1 & 2</d></c></a>").message());

    ElemStream none("  ");
    auto root = none.start();
    ASSERT_FALSE(root);
    EXPECT_EQ(root.error().message(), parse_error("  ").message());

    ElemStream bad_text("<a><b>ok</b>\xFF<c/></a>");
    ASSERT_TRUE(bad_text.start());
    bad_text.enter();
    ASSERT_TRUE(bad_text.start());
    ASSERT_TRUE(bad_text.finish());
    auto after = bad_text.start();
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error().message(), parse_error("<a><b>ok</b>\xFF<c/></a>").message());
}

TEST(RequirementPrefix, SearchesTablesThenExtras) {
    EXPECT_EQ(requirement_prefix(kW), "w");
    EXPECT_EQ(requirement_prefix("http://schemas.microsoft.com/office/drawing/2010/main"), "a14");
    EXPECT_EQ(requirement_prefix("http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash"), "w16sdtdh");
    EXPECT_EQ(requirement_prefix("http://schemas.microsoft.com/office/word/2018/wordml"), "w16");
    EXPECT_EQ(requirement_prefix("http://purl.oclc.org/ooxml/officeDocument/math"), "m");
    EXPECT_EQ(requirement_prefix("urn:x"), "?");
}

TEST(BodyNs, DeclaresEveryBodyNamespaceThenIgnorable) {
    Attrs ns = body_ns();
    ASSERT_EQ(ns.size(), 30u);
    EXPECT_EQ(ns[0], (Attr{"xmlns:w", kW}));
    EXPECT_EQ(ns[11], (Attr{"xmlns:wps", kWps}));
    EXPECT_EQ(ns[28], (Attr{"xmlns:cx8", "http://schemas.microsoft.com/office/drawing/2016/5/14/chartex"}));
    EXPECT_EQ(ns[29], (Attr{"mc:Ignorable", "w14 w15 wp14"}));
    // Every declared prefix maps back onto itself.
    for (std::size_t i = 0; i < 29; ++i) EXPECT_EQ(requirement_prefix(ns[i].second), ns[i].first.substr(6));
}

TEST(ElAccessors, AttrFallsBackToBareName) {
    El e("w:x", {{"val", "bare"}, {"w:other", "o"}});
    EXPECT_EQ(e.attr("w:val"), "bare");
    EXPECT_EQ(e.attr("val"), "bare");
    EXPECT_EQ(e.attr("other"), std::nullopt);  // never the prefixed one
    EXPECT_EQ(e.attr("w:other"), "o");
    El both("w:x", {{"val", "bare"}, {"w:val", "pref"}});
    EXPECT_EQ(both.attr("w:val"), "pref");
    // The bare name is what follows the last colon: "b:c" is not the bare name of "a:b:c".
    El deep("w:x", {{"b:c", "1"}, {"c", "2"}});
    EXPECT_EQ(deep.attr("a:b:c"), "2");
    EXPECT_EQ(El("w:x", {{"b:c", "1"}}).attr("a:b:c"), std::nullopt);
}

TEST(ElAccessors, ChildrenAndText) {
    El e = parse("<a>1<b w:val=\"x\" xmlns:w=\"" + kW + "\">2<c>3</c></b>4<b w:val=\"y\"/><d/></a>");
    EXPECT_EQ(e.text(), "14");
    EXPECT_EQ(e.deep_text(), "1234");
    EXPECT_EQ(e.child("b")->attr("w:val"), "x");
    EXPECT_EQ(e.child_val("b"), "x");
    EXPECT_EQ(e.children("b").size(), 2u);
    EXPECT_EQ(e.els().size(), 3u);
    EXPECT_EQ(e.child("zz"), nullptr);
    EXPECT_EQ(e.find("c")->text(), "3");
    EXPECT_EQ(e.find("a"), nullptr);  // the element itself is not tested
    EXPECT_EQ(El("w:p").local(), "p");
    EXPECT_EQ(El("p").local(), "p");

    El first_lacks = parse("<a><b/><b val=\"later\"/></a>");
    EXPECT_EQ(first_lacks.child_val("b"), std::nullopt);
}

TEST(ElAccessors, DepthBoundsOfWalks) {
    // A hand-built chain deeper than a parsed tree can be.
    El root("r");
    El* at = &root;
    for (int i = 1; i <= 300; ++i) {
        at = at->nodes.emplace_back(El("e" + std::to_string(i))).el();
        push_text(*at, "t");
    }
    EXPECT_NE(root.find("e257"), nullptr);
    EXPECT_EQ(root.find("e258"), nullptr);
    EXPECT_EQ(root.deep_text(), repeat("t", 256));
    // The serialisation stops 256 levels below the root.
    std::string xml = root.to_xml();
    EXPECT_NE(xml.find("<e256>"), std::string::npos);
    EXPECT_EQ(xml.find("<e257"), std::string::npos);
}

TEST(ElAccessors, CopyIsDeepAndEqual) {
    El e = parse("<a x=\"1\"><b>t</b></a>");
    El c = e;
    EXPECT_EQ(c, e);
    std::get<El>(c.nodes[0].value).name = "z";
    EXPECT_EQ(e.child("b")->name, "b");
    EXPECT_FALSE(c == e);
    EXPECT_FALSE(Node(std::string("a")) == Node(El("a")));
}

TEST(PushText, MergesOnlyAfterText) {
    El e("a");
    push_text(e, "");
    EXPECT_EQ(e.nodes.size(), 1u);
    push_text(e, "x");
    e.nodes.emplace_back(El("b"));
    push_text(e, "");
    ASSERT_EQ(e.nodes.size(), 3u);
    EXPECT_EQ(*e.nodes[0].text(), "x");
    EXPECT_EQ(*e.nodes[2].text(), "");
}

}  // namespace

namespace {

TEST(WellFormed, StrictDocumentCheck) {
    struct Case {
        std::string xml;
        bool ok;
    } cases[] = {
        {"<a/>", true},
        {"<?xml version=\"1.0\"?>\r\n<a>x\r\ny\r</a>\r\n", true},
        {"<?xml version=\"1.0\"?>\n<!-- c --><a x='1' y=\"a'b\"><b>t&amp;&#10;</b><![CDATA[<]]></a>\n<?pi?>", true},
        {"<p:a xmlns:p=\"urn:p\" p:x=\"1\" xml:space=\"preserve\"/>", true},
        {"", false},
        {"<a></b>", false},
        {"<a>", false},
        {"<a/><b/>", false},
        {"text<a/>", false},
        {"<a/>&amp;", false},
        {"<p:a/>", false},
        {"<a p:x=\"1\"/>", false},
        {"<a>< b/></a>", false},
        {"<a x=\"1\" x=\"2\"/>", false},
        {"<a x=1/>", false},
        {"<a x=\"1\"y=\"2\"/>", false},
        {"<a x/>", false},
        {"<a x=\"<\"/>", false},
        {"<a x=\"&nbsp;\"/>", false},
        {"<a>&nbsp;</a>", false},
        {"<a>]]></a>", false},
        {"<?:a/>", false},
        {"<a ?:x=\"1\"/>", false},
        {"<1a/>", false},
        {"<!DOCTYPE a><a/>", false},
        {"<a><!-- x -- y --></a>", false},
        {"<a>\xFF</a>", false},
    };
    for (const auto& c : cases) EXPECT_EQ(well_formed(c.xml), c.ok) << c.xml;
}

}  // namespace
