// Documents written as HTML and as clipboard fragments; html5lib parses our output strictly and
// pandoc reads it back as a peer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "doc/model/document.hpp"
#include "doc/styles/resolve.hpp"
#include "formats/html/html.hpp"
#include "formats/html/reader.hpp"
#include "formats/hub/to_doc.hpp"
#include "formats/tests/flow_text.hpp"
#include "testing/files.hpp"
#include "testing/office_suite.hpp"
#include "testing/tools.hpp"

namespace quirewell::formats::html {
namespace {

using namespace model;
using flow_text::describe;
using flow_text::para;

// Renders the blocks alone, without the head that export_flow and export_ put round them, so the
// tests below can compare the whole string instead of searching in it.
std::string body_of(const Flow& flow) {
    std::string out;
    blocks_html(flow.blocks, out, 0);
    return out;
}

TEST(HtmlWriter, TemplateAndMetadata) {
    Flow f;
    // The title holds both a less-than sign and a double quote, and both must come out as entities
    // although a title is element text, not an attribute value.
    f.meta.title = "a<\"b";
    f.meta.keywords = "k";
    const std::string html = export_flow(f, "de-DE");
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n<html lang=\"de-DE\">\n<head>\n<meta charset=\"utf-8\">\n"));
    EXPECT_NE(html.find("<title>a&lt;&quot;b</title>\n<meta name=\"keywords\" content=\"k\">\n<style>"),
              std::string::npos);
    // The author was left unset, so its meta element must be missing altogether rather than
    // written with an empty content.
    EXPECT_EQ(html.find("name=\"author\""), std::string::npos);
    EXPECT_TRUE(html.ends_with("<body>\n</body>\n</html>\n"));
    doc::Document d;
    // A document may state no language in its default character properties. The export then falls
    // back to "en", while a stated "de-DE" goes through unchanged.
    d.styles.defaultChr.lang.reset();
    EXPECT_NE(export_(d).find("<html lang=\"en\">"), std::string::npos);
    d.styles.defaultChr.lang = "de-DE";
    EXPECT_NE(export_(d).find("<html lang=\"de-DE\">"), std::string::npos);
}

TEST(HtmlWriter, ParagraphsQuotesCodeAndLists) {
    Flow f;
    // A paragraph without inlines still needs some content, or browsers would collapse it to no
    // height. It gets one &nbsp;, and its alignment and page break stay on the element.
    Para empty;
    empty.align = doc::props::Align::center;
    empty.page_break_before = true;
    f.blocks.emplace_back(empty);
    Para h9 = para("H");
    h9.kind = ParaKind::Heading;
    // HTML ends at h6, so level 9 is held to 6.
    h9.level = 9;
    f.blocks.emplace_back(h9);
    // Neighbouring quote paragraphs share one blockquote but keep a p element each. Writing one
    // blockquote for each paragraph would fail the comparison below.
    for (auto t : {"q1", "q2"}) {
        Para q = para(t);
        q.kind = ParaKind::Quote;
        f.blocks.emplace_back(q);
    }
    // Code paragraphs in a row are the lines of a single pre, joined by newlines. The empty one in
    // the middle must survive as a blank line, hence "a\n\nb&lt;c".
    for (auto t : {"a", "", "b<c"}) {
        Para c = para(t);
        c.kind = ParaKind::Code;
        f.blocks.emplace_back(c);
    }
    // The two items stand at the same level but differ in kind, so the ol has to close before the
    // ul opens.
    Para n = para("1");
    n.list = ListMark{true, 0};
    Para b = para("2");
    b.list = ListMark{false, 0};
    f.blocks.emplace_back(n);
    f.blocks.emplace_back(b);
    // The text "x" must not appear in the output: hr is a void element and can hold nothing.
    Para rule = para("x");
    rule.kind = ParaKind::Rule;
    f.blocks.emplace_back(rule);
    // Level 2 with no item at levels 0 and 1 before it opens three lists. Each inner ul sits
    // inside an li, because a ul may not be the direct child of another ul.
    Para deep = para("X");
    deep.list = ListMark{false, 2};
    f.blocks.emplace_back(deep);
    EXPECT_EQ(body_of(f),
              "<p style=\"text-align:center;break-before:page;page-break-before:always\">&nbsp;</p>\n"
              "<h6>H</h6>\n"
              "<blockquote>\n<p>q1</p>\n<p>q2</p>\n</blockquote>\n"
              "<pre><code>a\n\nb&lt;c</code></pre>\n"
              "<ol><li>1</li></ol><ul><li>2</li></ul>\n"
              "<hr>\n"
              "<ul><li><ul><li><ul><li>X</li></ul></li></ul></li></ul>\n");
}

TEST(HtmlWriter, InlinesAndTables) {
    Fmt f;
    // The nesting order is fixed from the outside in: strong, em, u, then the span with the style.
    // The closing tags must come in reverse.
    f.bold = f.italic = f.underline = true;
    f.color = Rgb{255, 0, 0};
    EXPECT_EQ(inlines_html({model::Text{"x", f}}),
              "<strong><em><u><span style=\"color:#FF0000\">x</span></u></em></strong>");
    Fmt font;
    // The family name is written between single quotes inside the style attribute, so an
    // apostrophe of its own would end the name early. It is dropped, and "A'B Sans" becomes "AB
    // Sans".
    font.font = "A'B Sans";
    font.size = 10.5f;
    EXPECT_EQ(inlines_html({model::Text{"y", font}}),
              "<span style=\"font-size:10.5pt;font-family:'AB Sans'\">y</span>");
    // HTML collapses a tab to a space, so the tab gets a span of its own that keeps white space.
    EXPECT_EQ(inlines_html({model::Text{"a\tb", {}}}), "a<span style=\"white-space:pre\">\t</span>b");
    // A newline becomes br. The space after it would vanish at the start of a line, so it turns
    // into &nbsp;. In a run of three spaces the first stays plain, which leaves a place to wrap,
    // and the other two become &nbsp;.
    EXPECT_EQ(inlines_html({model::Text{"x\n y   z", {}}}), "x<br>&nbsp;y &nbsp;&nbsp;z");
    // A link whose target is not accepted loses only its anchor: the text "t" is still written. A
    // target starting with two slashes is refused as well, though it names no scheme.
    for (std::string_view bad : {"javascript:alert(1)", "//host/x"}) {
        Fmt l;
        l.link = std::string(bad);
        EXPECT_EQ(inlines_html({model::Text{"t", l}}), "t") << bad;
    }
    for (std::string_view good : {"HTTP://a", "mailto:a@b", "#frag"}) {
        Fmt l;
        l.link = std::string(good);
        EXPECT_EQ(inlines_html({model::Text{"t", l}}), "<a href=\"" + std::string(good) + "\">t</a>") << good;
    }
    Img img;
    img.format = "png";
    img.data = SharedBytes(std::vector<std::uint8_t>{1, 2, 3});
    // Sizes are held in points and written in CSS pixels, 96 to 72 points: 75 * 96 / 72 = 100 and
    // 37.5 * 96 / 72 = 50.
    img.width = 75;
    img.height = 37.5f;
    EXPECT_EQ(inlines_html({img}), "<img src=\"data:image/png;base64,AQID\" alt=\"\" width=\"100\" height=\"50\">");

    FTable t;
    Cell c;
    // A cell with a single paragraph is written without a p element, so the paragraph's alignment
    // has to move to the td. The cell with two paragraphs keeps both p elements.
    Para centred = para("x");
    centred.align = doc::props::Align::center;
    c.blocks.emplace_back(centred);
    Cell two;
    // Browsers show th in bold by themselves. As long as the table does not ask for a bold first
    // row, the heading cell needs font-weight:normal to look as it does in the document.
    two.header = true;
    two.col_span = 2;
    two.blocks.emplace_back(para("a"));
    two.blocks.emplace_back(para("b"));
    t.rows.push_back({c, two});
    Flow f2;
    f2.blocks.emplace_back(t);
    EXPECT_EQ(
        body_of(f2),
        "<table style=\"border-collapse:collapse\">\n<tr>"
        "<td style=\"border:1px solid #999;padding:4px 6px;vertical-align:top;text-align:center\">x</td>"
        "<th colspan=\"2\" style=\"border:1px solid #999;padding:4px 6px;vertical-align:top;font-weight:normal\">\n"
        "<p>a</p>\n<p>b</p>\n</th>"
        "</tr>\n</table>\n");
    // Where the table's style makes the first row bold, its heading cells carry no weight (they
    // are shown bold) and no cell says it is bold; the cells' own lines are not written: every
    // cell of a table with lines has the one grid line.
    t.first_row_bold = true;
    for (auto* cell : {&t.rows[0][0], &t.rows[0][1]}) {
        doc::props::Borders lines;
        lines.top = doc::props::Border{};
        lines.top->style = doc::props::BorderStyle::single;
        lines.top->width = 2;
        cell->borders = lines;
    }
    // The row above holds copies of c and two, so the borders just set on its cells do not reach
    // c, which is used twice here.
    t.rows.push_back({c, c});
    Flow bold_first;
    bold_first.blocks.emplace_back(t);
    const std::string bold_html = body_of(bold_first);
    EXPECT_EQ(bold_html,
              "<table style=\"border-collapse:collapse\">\n<tr>"
              "<td style=\"border:1px solid #999;padding:4px 6px;vertical-align:top;text-align:center\">x</td>"
              "<th colspan=\"2\" style=\"border:1px solid #999;padding:4px 6px;vertical-align:top\">\n"
              "<p>a</p>\n<p>b</p>\n</th></tr>\n<tr>"
              "<td style=\"border:1px solid #999;padding:4px 6px;vertical-align:top;text-align:center\">x</td>"
              "<td style=\"border:1px solid #999;padding:4px 6px;vertical-align:top;text-align:center\">x</td>"
              "</tr>\n</table>\n");
    // A table inside eight enclosing tables is left out.
    FBlock inner = FBlock(FTable{});
    // Nine wrappings round the innermost table make ten levels. Eight are written; the ninth is
    // left out and takes the tenth, which lies inside it, along.
    for (int i = 0; i < 9; ++i) {
        Cell holder;
        holder.blocks.push_back(inner);
        FTable outer;
        outer.rows.push_back({holder});
        inner = FBlock(outer);
    }
    Flow f3;
    f3.blocks.push_back(inner);
    std::string nested = body_of(f3);
    std::size_t tables = 0;
    // Stepping on by one after each hit keeps the search from finding the same tag again. Closing
    // tags do not match, since they start with "</".
    for (std::size_t at = 0; (at = nested.find("<table", at)) != std::string::npos; ++at) ++tables;
    EXPECT_EQ(tables, 8u);
}

// A table's first row read back from our HTML has the weight the table's style gives it: plain
// under Table Grid (though its cells are heading cells, which browsers make bold), bold under a
// style whose heading row is bold.
TEST(HtmlWriter, TheHeadingRowReadsBackAtTheWeightOfItsStyle) {
    doc::Document d = doc::Document::from_text("");
    d.styles.upsert(flow_text::bold_heading_style("Bold Head"));
    for (const char* style : {"TableGrid", "Bold Head"}) {
        doc::table::Table t(2, 1, 100);
        t.props.mut().style = style;
        // Without this flag on the table's look the style's heading row would not apply, and the
        // two styles could not be told apart.
        t.props.mut().look.headerRow = true;
        t.rows[0].cells[0].blocks = doc::Blocks({doc::SharedBlock::make(doc::para::Paragraph::with_text("x", {}))});
        t.rows[1].cells[0].blocks = doc::Blocks({doc::SharedBlock::make(doc::para::Paragraph::with_text("y", {}))});
        d.body = doc::Blocks({doc::SharedBlock::make(std::move(t))});
        const std::string html = export_(d);
        const bool bold = std::string_view(style) == "Bold Head";
        EXPECT_NE(html.find("<th"), std::string::npos) << html;
        // In the notation of blocks_of, T[...] is a table, the slash parts its rows and B(...)
        // marks bold text. Only the first row may differ between the two styles.
        EXPECT_EQ(flow_text::blocks_of(parse(html).blocks), std::vector<std::string>{bold ? "T[B(x)/y]" : "T[x/y]"})
            << style << "\n"
            << html;
    }
}

TEST(HtmlWriter, FragmentAndPeers) {
    doc::Document d = doc::Document::from_text("Hi");
    // A fragment has no doctype, head or body element, but it does state its charset.
    EXPECT_EQ(export_fragment(d), "<meta charset=\"utf-8\"><p>Hi</p>\n");

    Flow f;
    Para h = para("Heading");
    h.kind = ParaKind::Heading;
    h.level = 2;
    f.blocks.emplace_back(h);
    Fmt b;
    b.bold = true;
    Para p = para("bold", b);
    // A second run of another format follows in the same paragraph. Its ampersand checks the
    // escaping: the strict parser must accept it and pandoc must read it back as a plain "&".
    p.push_text(" & plain", {});
    f.blocks.emplace_back(p);
    Para item = para("item");
    item.list = ListMark{false, 0};
    f.blocks.emplace_back(item);
    const std::string html = export_(to_doc_in(doc::section::SectionProps{}, f));
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const auto dir = std::filesystem::temp_directory_path() / ("qw-html-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the other programs open it.
    std::ofstream(dir / "ours.html") << html;
    const std::string strict =
        "/usr/bin/python3 -c \"import html5lib,sys; p=html5lib.HTMLParser(strict=True); "
        "p.parse(open(sys.argv[1],'rb').read())\" " +
        (dir / "ours.html").string();
    // The peer checks run only where the tools are installed. With strict=True html5lib raises an
    // exception at the first parse error, which gives python a non-zero exit status.
    if (std::system("/usr/bin/python3 -c 'import html5lib' 2>/dev/null") == 0) {
        EXPECT_EQ(std::system(strict.c_str()), 0) << html;
    }
    if (std::system("pandoc --version >/dev/null 2>&1") == 0) {
        const std::string cmd =
            "pandoc -f html -t markdown " + (dir / "ours.html").string() + " > " + (dir / "o.md").string();
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(dir / "o.md");
        const std::string md((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(md.find("## Heading"), std::string::npos) << md;
        EXPECT_NE(md.find("**bold** & plain"), std::string::npos) << md;
        EXPECT_NE(md.find("-   item"), std::string::npos) << md;
    }
    std::filesystem::remove_all(dir);
}

// The head's style sheet is the same eight lines for every document, whatever its heading styles
// give; a paragraph's element carries its alignment and page break alone, not its spacing, line
// spacing or indents, in a list item too.
TEST(HtmlWriter, TheStyleSheetIsFixedAndParagraphsCarryNoSpacing) {
    doc::Document d;
    auto* h1 = d.styles.get_mut("Heading1");
    ASSERT_TRUE(h1);
    h1->para.spaceBefore = 24;
    h1->para.spaceAfter = 6;
    auto heading = doc::para::Paragraph::with_text("First", {});
    heading.props.mut().style = "Heading1";
    // Spacing is set in the style and on the paragraph too, so the bare h1 expected below shows
    // that neither source reaches the output.
    heading.props.mut().spaceBefore = 30;
    auto spaced = doc::para::Paragraph::with_text("Body", {});
    auto& sp = spaced.props.mut();
    sp.spaceBefore = 12;
    sp.spaceAfter = 6;
    sp.indentLeft = 36;
    sp.indentRight = 18;
    sp.indentFirst = -18;
    sp.lineSpacing = doc::props::LineSpacing{doc::props::LineSpacing::Rule::multiple, 1.5f};
    sp.align = doc::props::Align::center;
    d.body = doc::Blocks({doc::para_block(std::move(heading)), doc::para_block(std::move(spaced))});
    const std::string html = export_(d);
    const std::string sheet =
        "<style>\n"
        "body{font-family:Aptos,Calibri,'Segoe UI',Arial,sans-serif;font-size:12pt;line-height:1.15;max-width:48em;"
        "margin:2em auto;padding:0 1em}\n"
        "table{border-collapse:collapse;margin:0.5em 0}\n"
        "blockquote{margin:0.5em 2em;font-style:italic;color:#404040}\n"
        "pre{background:#f5f5f5;padding:0.5em;font-family:'Courier New',monospace;font-size:10pt}\n"
        "</style>\n</head>\n<body>\n";
    // The length pins the expected text itself, so a slip made while editing the literal above
    // shows up apart from a change in the writer.
    EXPECT_EQ(sheet.size(), 366u);
    const std::size_t at = html.find("<style>");
    ASSERT_NE(at, std::string::npos) << html;
    EXPECT_EQ(html.substr(at, sheet.size()), sheet);
    EXPECT_NE(html.find("<body>\n<h1>First</h1>\n<p style=\"text-align:center\">Body</p>\n</body>"), std::string::npos)
        << html;
    // Left is the default alignment and is not written. The page break is given under both its
    // current and its older CSS name.
    EXPECT_EQ(para_attrs(true, doc::props::Align::left), " style=\"break-before:page;page-break-before:always\"");
    // With nothing to say the result is an empty string, not an empty style attribute, so it can
    // be put straight after the tag name.
    EXPECT_EQ(para_attrs(false, std::nullopt), "");
    Para item = para("i");
    item.list = ListMark{false, 0};
    item.space_before = 12;
    item.indent_left = 36;
    Flow f;
    f.blocks.emplace_back(item);
    EXPECT_EQ(body_of(f), "<ul><li>i</li></ul>\n");
}

}  // namespace
}  // namespace quirewell::formats::html
