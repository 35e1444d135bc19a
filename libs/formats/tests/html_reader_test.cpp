// HTML read into the interchange flow: tokens, character references, white space, paragraphs,
// lists, tables, formatting from tags, attributes and styles, and our own output read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "doc/model/document.hpp"
#include "doc/styles/resolve.hpp"
#include "formats/html/builder.hpp"
#include "formats/html/html.hpp"
#include "formats/html/reader.hpp"
#include "formats/hub/to_doc.hpp"
#include "formats/tests/flow_text.hpp"
#include "formats/text/txt.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

namespace quirewell::formats::html {
namespace {

using namespace model;
using flow_text::describe;
using flow_text::para;

std::vector<std::string> blocks(std::string_view html) {
    std::vector<std::string> out;
    for (const auto& b : parse(html).blocks) {
        if (const auto* t = b.table()) {
            out.push_back(flow_text::table_of(*t));
            continue;
        }
        const Para& p = *b.para();
        std::string k;
        if (p.list) k = "L" + std::to_string(p.list->level) + (p.list->ordered ? "#" : "-");
        switch (p.kind) {
        case ParaKind::Heading:
            k += "H" + std::to_string(p.level);
            break;
        case ParaKind::Quote:
            k += "Q";
            break;
        case ParaKind::Code:
            k += "C";
            break;
        case ParaKind::Rule:
            k += "R";
            break;
        default:
            if (k.empty()) k = "P";
        }
        out.push_back(k + ":" + describe(p.inlines));
    }
    return out;
}

using V = std::vector<std::string>;

TEST(HtmlLexer, TokensAndReferences) {
    Lexer lx("<DIV Class=\"MixedCase\" data-x = 'a>b' flag><br /><br/ ><img src=a/></DIV>x&lt;y</");
    auto t = lx.next();
    auto& div = std::get<StartTag>(*t);
    EXPECT_EQ(div.name, "div");
    ASSERT_EQ(div.attrs.size(), 3u);
    EXPECT_EQ(div.attrs[0], (std::pair<std::string, std::string>{"class", "MixedCase"}));
    EXPECT_EQ(div.attrs[1].second, "a>b");
    EXPECT_EQ(div.attrs[2].second, "");
    EXPECT_TRUE(std::get<StartTag>(*lx.next()).self_closing);
    EXPECT_FALSE(std::get<StartTag>(*lx.next()).self_closing);
    auto img = std::get<StartTag>(*lx.next());
    EXPECT_FALSE(img.self_closing);
    EXPECT_EQ(img.attrs[0].second, "a/");
    EXPECT_EQ(std::get<EndTag>(*lx.next()).name, "div");
    EXPECT_EQ(std::get<Text>(*lx.next()).text, "x<y");
    EXPECT_EQ(std::get<Text>(*lx.next()).text, "</");
    EXPECT_FALSE(lx.next());

    EXPECT_EQ(unescape("&amp;lt; &; &amp &NBSP; &#65;&#x41;&#X41;&#+65; &#-65; &#; &#x; &#4294967296;"),
              "&lt; &; &amp &NBSP; AAAA &#-65; &#; &#x; &#4294967296;");
    EXPECT_EQ(unescape("&#0;&#xD800;&#x110000;&#128;&#129;&#1;"),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xE2\x82\xAC\xC2\x81\x01");
    EXPECT_EQ(unescape("&" + std::string(40, 'a') + ";"), "&" + std::string(40, 'a') + ";");
    std::string tag = "<p";
    for (int i = 0; i < 70; ++i) tag += " a" + std::to_string(i) + "=1";
    tag += ">";
    Lexer l2(tag);
    EXPECT_EQ(std::get<StartTag>(*l2.next()).attrs.size(), 64u);
    Lexer l3("<!-->x-->y<![CDATA[a>b]]>< 1<");
    EXPECT_EQ(std::get<Text>(*l3.next()).text, "");
    EXPECT_EQ(std::get<Text>(*l3.next()).text, "y");
    EXPECT_EQ(std::get<Text>(*l3.next()).text, "");
    EXPECT_EQ(std::get<Text>(*l3.next()).text, "b]]>");
    EXPECT_EQ(std::get<Text>(*l3.next()).text, "<");
    EXPECT_EQ(std::get<Text>(*l3.next()).text, " 1");
    EXPECT_EQ(std::get<Text>(*l3.next()).text, "<");
}

TEST(HtmlLexer, TagNames) {
    // A name runs over ASCII letters, digits, ":" and "-"; an end tag without one is text.
    const struct {
        std::string_view src, start, end;
    } cases[] = {{"<o:p>", "o:p", ""},  {"<h1 class=x>", "h1", ""}, {"<my-tag/>", "my-tag", ""}, {"<a_b>", "a", ""},
                 {"</o:p>", "", "o:p"}, {"</H1 >", "", "h1"},       {"<x\xC3\xA9>", "x", ""}};
    for (const auto& c : cases) {
        Lexer lx(c.src);
        const auto t = lx.next();
        ASSERT_TRUE(t) << c.src;
        if (!c.start.empty()) {
            EXPECT_EQ(std::get<StartTag>(*t).name, c.start) << c.src;
        } else {
            EXPECT_EQ(std::get<EndTag>(*t).name, c.end) << c.src;
        }
    }
    Lexer lx("</ p>x");
    EXPECT_EQ(std::get<Text>(*lx.next()).text, "</");
    EXPECT_EQ(std::get<Text>(*lx.next()).text, " p>x");
}

// Skipping finds its text in any letter case and rests just past it, or at the end; an end tag
// runs to the first ">" after it, or takes the rest of the input.
TEST(HtmlLexer, SkippingAndEndTags) {
    const struct {
        std::string_view src, skip;
        std::size_t pos;
    } skips[] = {{"ab</STYLE>c", "</style", 9},
                 {"ab</style>c", "</STYLE", 9},
                 {"a>b>", ">", 2},
                 {"ab</styl", "</style", 8},
                 {"abc", "", 3}};
    for (const auto& c : skips) {
        Lexer lx(c.src);
        lx.skip_past(c.skip);
        EXPECT_EQ(lx.pos, c.pos) << c.src << " " << c.skip;
    }
    Lexer lx("x</P class='a>b'>y</p x");
    EXPECT_EQ(std::get<Text>(*lx.next()).text, "x");
    EXPECT_EQ(std::get<EndTag>(*lx.next()).name, "p");
    EXPECT_EQ(std::get<Text>(*lx.next()).text, "b'>y");
    EXPECT_EQ(std::get<EndTag>(*lx.next()).name, "p");
    EXPECT_EQ(lx.pos, lx.src.size());
    EXPECT_FALSE(lx.next());
}

TEST(HtmlReader, DecodingAndTitle) {
    EXPECT_EQ(decode("\xEF\xBB\xBFh\xC3\xA9"), "h\xC3\xA9");
    EXPECT_EQ(decode("plain h\xC3\xA9"), "plain h\xC3\xA9");
    auto f = parse("<html><head><title>  A \n  title </title>junk</head><body><p>x</body>");
    EXPECT_EQ(f.meta.title, "A title");
    EXPECT_EQ(blocks("<head>drop<p>kept"), V{"P:kept"});
    EXPECT_EQ(parse("<head><title> open ").meta.title, " open ");
}

// Valid UTF-8 stays UTF-8 whatever charset the page declares: a Western declaration within the
// first 2,048 bytes only hands the bytes to the plain-text decoder, which keeps valid UTF-8 too.
TEST(HtmlReader, ValidUtf8StaysUtf8WhateverThePageDeclares) {
    const std::string cafe = "caf\xC3\xA9";
    const std::string far = "<p>" + std::string(2100, 'x') + "</p>";
    for (const std::string& head : {
             std::string("<meta charset=\"latin1\">"),
             std::string("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=latin1\">"),
             std::string("<META CHARSET=WINDOWS-1252>"),
             std::string("<meta charset=\"windows-1252\">"),
             std::string("<meta charset=iso-8859-1>"),
             std::string("<meta charset='windows-1252'>"),
             std::string("<meta charset=koi8-r>"),
             far + "<meta charset=windows-1252>",
         }) {
        const std::string page = head + "<p>" + cafe + "</p>";
        EXPECT_EQ(decode(page), page) << head.substr(0, 60);
    }
}

// Bytes that are not UTF-8 go to the plain-text decoder, declared or not; only the three Western
// declarations are looked for, so another charset a page names is the detector's to find.
TEST(HtmlReader, BytesThatAreNotUtf8GoToThePlainTextDecoder) {
    EXPECT_EQ(decode("<meta charset=\"windows-1252\">caf\xE9"), "<meta charset=\"windows-1252\">caf\xC3\xA9");
    EXPECT_EQ(decode("<META CHARSET=ISO-8859-1>\xE9"), "<META CHARSET=ISO-8859-1>\xC3\xA9");
    const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEA\xE0\xEA \xE4\xE5\xEB\xE0?";
    const std::string words =
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBA\xD0\xB0\xD0\xBA \xD0\xB4\xD0\xB5\xD0\xBB\xD0\xB0?";
    for (const std::string& head : {std::string("<meta charset=koi8-r>"), std::string("<!-- no charset -->")}) {
        const std::string page = "<html><head>" + head + "</head><body><p>" + cp1251 + "</p></body></html>";
        EXPECT_EQ(decode(page), "<html><head>" + head + "</head><body><p>" + words + "</p></body></html>") << head;
    }
    // A byte-order mark wins over a declaration; EF BB alone is none.
    EXPECT_EQ(decode(std::string("\xFF\xFE<\0p\0>\0", 8)), "<p>");
    EXPECT_EQ(decode("\xEF\xBB"), txt::decode("\xEF\xBB"));
}

// The declaration sends even valid UTF-8 to the plain-text decoder, which tells UTF-16 by its
// zero bytes; undeclared, the same bytes are kept as they are.
TEST(HtmlReader, AWesternDeclarationHandsValidUtf8ToThePlainTextDecoder) {
    std::string units;
    for (int i = 0; i < 242; ++i) units += std::string("a\0", 2);
    const std::string declared = "<meta charset=windows-1252>>" + units;
    const std::string undeclared = "<meta charset=windows-1250>>" + units;
    EXPECT_EQ(decode(declared), txt::utf16(declared, true));
    EXPECT_NE(decode(declared), declared);
    EXPECT_EQ(decode(undeclared), undeclared);
}

TEST(HtmlReader, ParagraphsAndWhiteSpace) {
    EXPECT_EQ(blocks("a<p>b<p>c"), (V{"P:a", "P:b", "P:c"}));
    EXPECT_EQ(blocks("<p>a<div>b</div>c"), (V{"P:a", "P:b", "P:c"}));
    EXPECT_EQ(blocks("<h1>a<h2>b</h2>c"), (V{"H1:a", "H2:b", "P:c"}));
    EXPECT_EQ(blocks("<h1><span>a<h2>b</h2>c"), (V{"H1:a", "H2:b", "H1:c"}));
    EXPECT_EQ(blocks("a<!-- c -->b"), V{"P:ab"});
    EXPECT_EQ(blocks("a<b> b</b>"), V{"P:aB( b)"});
    EXPECT_EQ(blocks("a<br> b"), V{"P:a\nb"}) << "as browsers show it";
    EXPECT_EQ(blocks("&nbsp;&nbsp;x"), V{"P:\xC2\xA0\xC2\xA0x"});
    EXPECT_EQ(blocks("<p>&nbsp;</p><p> </p>"), V{"P:"});
    EXPECT_EQ(blocks("<pre>\n  two\n\n\nlast\r\n</pre>"), (V{"C:  two", "C:", "C:", "C:last"}));
    EXPECT_EQ(blocks("<pre>a<br><br>b</pre>"), (V{"C:a", "C:", "C:b"}));
    EXPECT_EQ(blocks("<p><br>a<br></p>"), V{"P:a"});
    EXPECT_EQ(blocks("<script>if (a<b) x</SCRIPT >after"), V{"P:after"});
    EXPECT_EQ(blocks("<script>never closed"), V{});
    EXPECT_EQ(blocks("<div style='white-space:pre-wrap'>a   b</div>"), V{"P:a   b"});
    EXPECT_EQ(blocks("<hr>text"), (V{"R:", "P:text"}));
}

TEST(HtmlReader, ListsAndTables) {
    EXPECT_EQ(blocks("<ul><li>a<li>b</ul>"), (V{"L0-:a", "L0-:b"}));
    EXPECT_EQ(blocks("<ol><li>a<ol><li>b</ol></ol>"), (V{"L0#:a", "L1#:b"}));
    EXPECT_EQ(blocks("<ul><li><p>a</p><p>b</p></li></ul>"), V{"L0-:a\nb"});
    EXPECT_EQ(blocks("<li>a</li>"), V{"P:a"});
    EXPECT_EQ(blocks("<table><caption>c</caption><tr><td>x</table>"), (V{"P:c", "T[x]"}));
    EXPECT_EQ(blocks("<table><td>a<td>b</table>"), V{"T[a/b]"});
    EXPECT_EQ(blocks("<table><tr><td>a<td>b</table>"), V{"T[a|b]"});
    EXPECT_EQ(blocks("<table></table><table><tr></tr></table>"), V{});
    EXPECT_EQ(blocks("<table>\n <tr> <td>x</td> </tr>\n</table>"), V{"T[x]"});
    auto f = parse(
        "<table border=0><tr><th colspan=0 rowspan=5000>h<td colspan='+3' bgcolor=blue style='background:red'>x"
        "<tr style='background:#ff0000'><td>y</table>");
    const auto& t = *f.blocks[0].table();
    EXPECT_TRUE(t.borderless);
    EXPECT_TRUE(t.rows[0][0].header);
    EXPECT_EQ(t.rows[0][0].col_span, 1u);
    EXPECT_EQ(t.rows[0][0].row_span, 1000u);
    EXPECT_EQ(t.rows[0][1].col_span, 3u);
    EXPECT_EQ(t.rows[0][1].shading, (Rgb{0, 0, 255}));
    const Cell* y = nullptr;
    for (const auto& c : t.rows[1])
        if (!c.covered) y = &c;
    ASSERT_TRUE(y);
    EXPECT_EQ(y->shading, (Rgb{255, 0, 0}));
    EXPECT_FALSE(std::get<model::Text>(y->blocks[0].para()->inlines[0]).fmt.background)
        << "the cell's shading, not a highlight";
    EXPECT_FALSE(parse("<table><tr><td style='border:1px solid #000'>x</table>").blocks[0].table()->borderless);
    EXPECT_EQ(blocks("<table><tr></tr><tr><td>a</td></tr><tr></tr></table>"), V{"T[a]"});
    std::string many = "<table>";
    for (int i = 0; i < 40000; ++i) many += "<tr><td>x";
    many += "</table>";
    const auto big = parse(many);
    ASSERT_EQ(big.blocks.size(), 1u);
    EXPECT_EQ(big.blocks[0].table()->rows.size(), 32767u);
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<span>";
    deep += "x";
    EXPECT_EQ(blocks(deep), V{"P:x"});
}

// Eight tables nest with rows and cells of their own; a ninth, with its rows and cells, reads as
// plain blocks inside the eighth's cell.
TEST(HtmlReader, TablesNestEightDeep) {
    const auto depth = [](std::string_view html) {
        const Flow f = parse(html);
        int n = 0;
        const FTable* t = f.blocks.empty() ? nullptr : f.blocks[0].table();
        const Cell* innermost = nullptr;
        while (t) {
            ++n;
            innermost = &t->rows.back().back();
            const FTable* next = nullptr;
            for (const auto& r : t->rows)
                for (const auto& c : r)
                    for (const auto& b : c.blocks)
                        if (b.table()) next = b.table();
            t = next;
        }
        std::string text;
        if (innermost)
            for (const auto& b : innermost->blocks)
                if (b.para()) text += flow_text::describe(b.para()->inlines);
        return std::pair(n, text);
    };
    const auto nested = [](int n, std::string_view inner) {
        std::string html;
        for (int i = 0; i < n; ++i) html += "<table><tr><td>";
        return html + std::string(inner);
    };
    EXPECT_EQ(depth(nested(7, "z")), std::pair(7, std::string("z")));
    EXPECT_EQ(depth(nested(8, "z")), std::pair(8, std::string("z")));
    EXPECT_EQ(depth(nested(9, "z")), std::pair(8, std::string("z")));
    EXPECT_EQ(depth(nested(8, "<td>a<td>b")), std::pair(8, std::string("b")));
    // The ninth table's own cell and row tags, start or end, leave the eighth's cell open.
    EXPECT_EQ(depth(nested(9, "<td>a</td><td>b</td></tr><tr>c</table>d")), std::pair(8, std::string("abcd")));
}

TEST(HtmlReader, FormattingFromTagsAttributesAndStyles) {
    EXPECT_EQ(blocks("<b><i>x</i></b>"), V{"P:B(I(x))"});
    EXPECT_EQ(blocks("<strong style='font-weight:normal'>x"), V{"P:x"});
    EXPECT_EQ(blocks("<a href='javascript:alert(1)'>x</a>"), V{"P:x"});
    EXPECT_EQ(blocks("<a href=' page.html '>x"), V{"P:L<page.html>(x)"});
    EXPECT_EQ(blocks("<a href=a.html><a name=n>y</a></a>"), V{"P:BM(n)L<a.html>(y)"});
    EXPECT_EQ(blocks("<h1><a name=x></a>T</h1>"), V{"H1:BM(x)T"});
    EXPECT_EQ(blocks("<font size=9>a</font><font size=+1>b</font>"), V{"P:Z360(a)Z75(b)"});
    EXPECT_EQ(blocks("<font face='Courier New, monospace'>x"), V{"P:C(x)"});
    EXPECT_EQ(blocks("<font face=' Georgia , serif'>x"), V{"P:F<Georgia>(x)"});
    EXPECT_EQ(blocks("<img src='x.png' alt='Logo'>"), V{"P:Logo"});
    EXPECT_EQ(blocks("<span style='COLOR: Red !important'>x"), V{"P:#255(x)"});
    EXPECT_EQ(blocks("<span style='font-size:150%'>a</span><span style='font-size:12px'>b</span>"),
              V{"P:Z180(a)Z90(b)"});
    EXPECT_EQ(blocks("<b style='font-weight:400'>a</b><span style='font-weight:bolder'>b"), V{"P:aB(b)"});
    EXPECT_EQ(blocks("<u style='text-decoration:none'>a</u><span style='text-decoration:underline line-through'>b"),
              V{"P:aU(S(b))"});
    EXPECT_EQ(blocks("<span style=\"font-family:'Times New Roman', serif\">x"), V{"P:F<Times New Roman>(x)"});
    // Only the first 64 pieces of a style attribute are looked at, pieces without a colon among them.
    const auto after_pieces = [](int n) { return "<span style='" + std::string(n, ';') + "font-weight:bold'>x"; };
    EXPECT_EQ(blocks(after_pieces(63)), V{"P:B(x)"});
    EXPECT_EQ(blocks(after_pieces(64)), V{"P:x"});
    auto f = parse(
        "<p align=CENTER>a<p align=' center'>b<center><p align=left>c</center><p style='text-align:end'>d"
        "<div style='page-break-before:always'><p>e<p>f</div>");
    EXPECT_EQ(f.blocks[0].para()->align, doc::props::Align::center);
    EXPECT_FALSE(f.blocks[1].para()->align);
    EXPECT_EQ(f.blocks[2].para()->align, doc::props::Align::left);
    EXPECT_EQ(f.blocks[3].para()->align, doc::props::Align::right);
    EXPECT_TRUE(f.blocks[4].para()->page_break_before);
    EXPECT_TRUE(f.blocks[5].para()->page_break_before);
    EXPECT_EQ(css_len_pt("2in"), 144.0f);
    EXPECT_EQ(css_len_pt("larger"), std::nullopt);
    EXPECT_EQ(css_len_pt("2rem"), 24.0f);
    auto meta = parse("<meta name='Author' content='X Y'><meta name=' author' content=z>").meta;
    EXPECT_EQ(meta.author, "X Y");
}

// The numbers of attributes and style lengths: one sign at most, trailing "px" of a picture's
// size attribute cut before the white space is trimmed, and a length too large for its float no
// length at all.
TEST(HtmlReader, AttributeNumbersAndLengths) {
    EXPECT_EQ(blocks("<font size='+-3'>a</font><font size=' -1 '>b</font><font size=0>c</font><font size=x>d</font>"),
              V{"P:aZ75(bc)d"});
    EXPECT_EQ(css_len_pt("1e39pt"), std::nullopt);
    EXPECT_EQ(css_len_pt("1e39"), std::nullopt);
    EXPECT_EQ(css_len_pt("+-2pt"), std::nullopt);
    EXPECT_EQ(css_len_pt(" 12 PT "), 12.0f);

    // A picture of 10 by 10 pixels: 7.5 by 7.5 points when no size is given.
    const std::string png =
        testing::file_bytes(std::filesystem::path(testing::testdata_dir()) / "pictures" / "grey-10x10.png");
    ASSERT_FALSE(png.empty());
    const ImageResolver resolve = [&](std::string_view source) -> std::optional<SharedBytes> {
        if (source != "p.png") return std::nullopt;
        return SharedBytes(std::vector<std::uint8_t>(png.begin(), png.end()));
    };
    const struct {
        std::string_view attrs;
        float width, height;
    } cases[] = {
        {"width='100px' height=50 style='width:2in'", 144, 37.5f},
        {"width=40", 30, 30},
        {"width='40px px'", 7.5f, 7.5f},
        {"width=40 style='width:1e39pt'", 30, 30},
        {"width='+-40'", 7.5f, 7.5f},
        // What the page says of the width stands, "!important" and all.
        {"style='width:2in !important'", 144, 144},
    };
    for (const auto& c : cases) {
        const Flow f = parse_with("<img src=' p.png ' " + std::string(c.attrs) + ">", resolve);
        ASSERT_EQ(f.blocks.size(), 1u) << c.attrs;
        ASSERT_EQ(f.blocks[0].para()->inlines.size(), 1u) << c.attrs;
        const auto* img = std::get_if<Img>(&f.blocks[0].para()->inlines[0]);
        ASSERT_TRUE(img) << c.attrs;
        EXPECT_FLOAT_EQ(img->width, c.width) << c.attrs;
        EXPECT_FLOAT_EQ(img->height, c.height) << c.attrs;
    }
}

// A border is declared by a table's bare or positive border attribute, or by a border style
// without a zero width, none or hidden; a cell's border attribute counts for nothing.
TEST(HtmlReader, BorderDeclarations) {
    const struct {
        Attrs attrs;
        bool table, border;
    } cases[] = {
        {{{"border", ""}}, true, true},
        {{{"border", " +2 "}}, true, true},
        {{{"border", "0"}}, true, false},
        {{{"border", "-"}}, true, false},
        {{{"border", "1"}}, false, false},
        {{{"border", "0"}, {"style", "border-left: 1px solid"}}, true, true},
        {{{"style", "color:red;BORDER : 1px solid #000"}}, false, true},
        {{{"style", "border: none"}}, false, false},
        {{{"style", "border-top:0"}}, false, false},
        {{{"style", "border:1px hidden"}}, false, false},
        {{{"style", "border:"}}, false, false},
        {{{"style", "border:thin solid !important"}}, false, true},
        {{{"style", "border: !important"}}, false, false},
        {{{"style", "border:none!important"}}, false, false},
        {{{"style", "border:0!important"}}, true, false},
        {{{"style", "outline:1px solid"}}, false, false},
        {{}, true, false},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& [n, v] : c.attrs) shown += n + "=" + v + " ";
        EXPECT_EQ(declares_border(c.attrs, c.table), c.border) << shown << c.table;
    }
}

TEST(HtmlReader, OurOwnOutputReadsBack) {
    Flow f;
    Para h;
    h.kind = ParaKind::Heading;
    h.level = 2;
    h.push_text("Title", {});
    f.blocks.emplace_back(h);
    Para p;
    Fmt b;
    b.bold = true;
    Fmt link;
    link.link = "https://example.org/";
    p.push_text("bold", b);
    p.push_text(" and ", {});
    p.push_text("linked", link);
    p.inlines.emplace_back(Equation{"a/b", false});
    f.blocks.emplace_back(p);
    Para item;
    item.list = ListMark{true, 0};
    item.push_text("one", {});
    f.blocks.emplace_back(item);
    FTable t;
    Cell c;
    Para cp;
    cp.push_text("cell", {});
    c.blocks.emplace_back(cp);
    t.rows.push_back({c});
    f.blocks.emplace_back(t);
    const std::string html = export_flow(f, "en");
    EXPECT_EQ(blocks(html),
              (V{"H2:Title", "P:B(bold) and L<https://example.org/>(linked)EQ(a/b)", "L0#:one", "T[cell]"}));
}

// Notes written as links to the items of a notes list, as we and pandoc write them, read as
// what they are on the page: each reference a link showing its number, the rule and the list
// after the text its paragraphs, each item one list paragraph; no note is made.
TEST(HtmlReader, ANotesListReadsAsTheLinksAndListItShows) {
    const std::string pandoc =
        testing::file_bytes(std::filesystem::path(testing::testdata_dir()) / "html" / "pandoc-notes.html");
    ASSERT_FALSE(pandoc.empty());
    const Flow f = parse(pandoc);
    for (const auto& b : f.blocks) {
        const Para* p = b.para();
        if (!p) continue;
        for (const auto& in : p->inlines) EXPECT_FALSE(std::holds_alternative<Note>(in));
    }
    EXPECT_EQ(flow_text::blocks_of(f.blocks),
              (V{"H1:Notes",
                 "P:A claim that needs a source.BM(fnref1)L<#fn1>(1) Another one in the same "
                 "paragraph.BM(fnref2)L<#fn2>(2)",
                 "P:A second paragraph with no note.", "R", "L0#:The first note, with I(emphasis).L<#fnref1>(↩︎)",
                 "L0#:The second note.\nIt has a second paragraph.L<#fnref2>(↩︎)"}));
    const auto* ref = std::get_if<model::Text>(&f.blocks[1].para()->inlines[2]);
    ASSERT_TRUE(ref);
    EXPECT_TRUE(ref->fmt.superscript);
}

// A paragraph takes no spacing, line height or indents from its style attribute, nor a heading
// style from a page's style sheet: files the office suite wrote with margins, line heights and
// heading rules ("h1 { margin-top: 0.33in; ... }") read with none, while the declarations beside
// them still apply.
TEST(HtmlReader, SpacingIndentsAndStyleSheetsAreNotRead) {
    const auto unspaced = [](const Flow& f) {
        for (const auto& b : f.blocks) {
            const Para* p = b.para();
            if (!p) continue;
            EXPECT_FALSE(p->space_before || p->space_after || p->indent_left || p->indent_right || p->indent_first ||
                         p->line_spacing)
                << flow_text::describe(p->inlines);
        }
    };
    const std::string suite =
        testing::file_bytes(std::filesystem::path(testing::testdata_dir()) / "html" / "SpacingOffice.html");
    ASSERT_FALSE(suite.empty());
    const Flow office = parse(suite);
    EXPECT_EQ(office.blocks.size(), 5u);
    unspaced(office);
    const Flow own = parse(
        "<p style=\"margin:6pt 1cm;text-align:center\">a</p><p style=\"line-height:2;"
        "text-indent:12pt;margin-top:3pt;color:red\">b</p><ul><li style=\"margin-left:40pt\">d</li></ul>");
    ASSERT_EQ(own.blocks.size(), 3u);
    unspaced(own);
    EXPECT_EQ(own.blocks[0].para()->align, doc::props::Align::center);
    EXPECT_EQ(flow_text::blocks_of(own.blocks), (std::vector<std::string>{"P:a", "P:#255(b)", "L0-:d"}));

    const auto d = read(
        testing::file_bytes(std::filesystem::path(testing::testdata_dir()) / "html" / "HeadingSpacingOffice.html"));
    ASSERT_TRUE(d) << d.error();
    const doc::Document fresh;
    for (const char* id : {"Heading1", "Heading2", "Heading3"}) {
        SCOPED_TRACE(id);
        const auto* st = d->styles.get(id);
        const auto* was = fresh.styles.get(id);
        ASSERT_TRUE(st && was);
        EXPECT_EQ(st->para.spaceBefore, was->para.spaceBefore);
        EXPECT_EQ(st->para.spaceAfter, was->para.spaceAfter);
    }
}

}  // namespace
}  // namespace quirewell::formats::html
