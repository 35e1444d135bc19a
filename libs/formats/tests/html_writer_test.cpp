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

std::string body_of(const Flow& flow) {
    std::string out;
    blocks_html(flow.blocks, out, 0);
    return out;
}

TEST(HtmlWriter, TemplateAndMetadata) {
    Flow f;
    f.meta.title = "a<\"b";
    f.meta.keywords = "k";
    const std::string html = export_flow(f, "de-DE");
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n<html lang=\"de-DE\">\n<head>\n<meta charset=\"utf-8\">\n"));
    EXPECT_NE(html.find("<title>a&lt;&quot;b</title>\n<meta name=\"keywords\" content=\"k\">\n<style>"),
              std::string::npos);
    EXPECT_EQ(html.find("name=\"author\""), std::string::npos);
    EXPECT_TRUE(html.ends_with("<body>\n</body>\n</html>\n"));
    doc::Document d;
    d.styles.defaultChr.lang.reset();
    EXPECT_NE(export_(d).find("<html lang=\"en\">"), std::string::npos);
    d.styles.defaultChr.lang = "de-DE";
    EXPECT_NE(export_(d).find("<html lang=\"de-DE\">"), std::string::npos);
}

TEST(HtmlWriter, ParagraphsQuotesCodeAndLists) {
    Flow f;
    Para empty;
    empty.align = doc::props::Align::center;
    empty.page_break_before = true;
    f.blocks.emplace_back(empty);
    Para h9 = para("H");
    h9.kind = ParaKind::Heading;
    h9.level = 9;
    f.blocks.emplace_back(h9);
    for (auto t : {"q1", "q2"}) {
        Para q = para(t);
        q.kind = ParaKind::Quote;
        f.blocks.emplace_back(q);
    }
    for (auto t : {"a", "", "b<c"}) {
        Para c = para(t);
        c.kind = ParaKind::Code;
        f.blocks.emplace_back(c);
    }
    Para n = para("1");
    n.list = ListMark{true, 0};
    Para b = para("2");
    b.list = ListMark{false, 0};
    f.blocks.emplace_back(n);
    f.blocks.emplace_back(b);
    Para rule = para("x");
    rule.kind = ParaKind::Rule;
    f.blocks.emplace_back(rule);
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
    f.bold = f.italic = f.underline = true;
    f.color = Rgb{255, 0, 0};
    EXPECT_EQ(inlines_html({Text{"x", f}}), "<strong><em><u><span style=\"color:#FF0000\">x</span></u></em></strong>");
    Fmt font;
    font.font = "A'B Sans";
    font.size = 10.5f;
    EXPECT_EQ(inlines_html({Text{"y", font}}), "<span style=\"font-size:10.5pt;font-family:'AB Sans'\">y</span>");
    EXPECT_EQ(inlines_html({Text{"a\tb", {}}}), "a<span style=\"white-space:pre\">\t</span>b");
    EXPECT_EQ(inlines_html({Text{"x\n y   z", {}}}), "x<br>&nbsp;y &nbsp;&nbsp;z");
    for (std::string_view bad : {"javascript:alert(1)", "//host/x"}) {
        Fmt l;
        l.link = std::string(bad);
        EXPECT_EQ(inlines_html({Text{"t", l}}), "t") << bad;
    }
    for (std::string_view good : {"HTTP://a", "mailto:a@b", "#frag"}) {
        Fmt l;
        l.link = std::string(good);
        EXPECT_EQ(inlines_html({Text{"t", l}}), "<a href=\"" + std::string(good) + "\">t</a>") << good;
    }
    Img img;
    img.format = "png";
    img.data = SharedBytes(std::vector<std::uint8_t>{1, 2, 3});
    img.width = 75;
    img.height = 37.5f;
    EXPECT_EQ(inlines_html({img}), "<img src=\"data:image/png;base64,AQID\" alt=\"\" width=\"100\" height=\"50\">");

    FTable t;
    Cell c;
    Para centred = para("x");
    centred.align = doc::props::Align::center;
    c.blocks.emplace_back(centred);
    Cell two;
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
    // Where the table's style makes the first row bold, its cells say so, heading cells or not.
    t.first_row_bold = true;
    t.rows.push_back({c, c});
    Flow bold_first;
    bold_first.blocks.emplace_back(t);
    const std::string bold_html = body_of(bold_first);
    EXPECT_NE(bold_html.find("text-align:center;font-weight:bold\">x</td><th colspan=\"2\" style=\"border:1px solid "
                             "#999;padding:4px 6px;vertical-align:top;font-weight:bold\">"),
              std::string::npos)
        << bold_html;
    EXPECT_NE(
        bold_html.find(
            "<tr><td style=\"border:1px solid #999;padding:4px 6px;vertical-align:top;text-align:center\">x</td>"),
        std::string::npos)
        << bold_html;
    // A table inside eight enclosing tables is left out.
    FBlock inner = FBlock(FTable{});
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
        t.props.mut().look.headerRow = true;
        t.rows[0].cells[0].blocks = doc::Blocks({doc::SharedBlock::make(doc::para::Paragraph::with_text("x", {}))});
        t.rows[1].cells[0].blocks = doc::Blocks({doc::SharedBlock::make(doc::para::Paragraph::with_text("y", {}))});
        d.body = doc::Blocks({doc::SharedBlock::make(std::move(t))});
        const std::string html = export_(d);
        const bool bold = std::string_view(style) == "Bold Head";
        EXPECT_NE(html.find("<th"), std::string::npos) << html;
        EXPECT_EQ(flow_text::blocks_of(parse(html).blocks), std::vector<std::string>{bold ? "T[B(x)/y]" : "T[x/y]"})
            << style << "\n"
            << html;
    }
}

TEST(HtmlWriter, FragmentAndPeers) {
    doc::Document d = doc::Document::from_text("Hi");
    EXPECT_EQ(export_fragment(d), "<meta charset=\"utf-8\"><p>Hi</p>\n");

    Flow f;
    Para h = para("Heading");
    h.kind = ParaKind::Heading;
    h.level = 2;
    f.blocks.emplace_back(h);
    Fmt b;
    b.bold = true;
    Para p = para("bold", b);
    p.push_text(" & plain", {});
    f.blocks.emplace_back(p);
    Para item = para("item");
    item.list = ListMark{false, 0};
    f.blocks.emplace_back(item);
    const std::string html = export_(to_doc_in(doc::section::SectionProps{}, f));
    const auto dir = std::filesystem::temp_directory_path() / ("qw-html-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ours.html") << html;
    const std::string strict =
        "/usr/bin/python3 -c \"import html5lib,sys; p=html5lib.HTMLParser(strict=True); "
        "p.parse(open(sys.argv[1],'rb').read())\" " +
        (dir / "ours.html").string();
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

// The space before and after headings that the document's heading styles give is written as the
// style sheet's rules for the headings (a browser's own margins would show otherwise), a heading's
// own as its style attribute; both read back so, and the office suite reads the rules.
TEST(HtmlWriter, HeadingsKeepTheSpacingOfTheirStyles) {
    doc::Document d;
    auto* h1 = d.styles.get_mut("Heading1");
    ASSERT_TRUE(h1);
    h1->para.spaceBefore = 24;
    h1->para.spaceAfter = 6;
    auto first = doc::para::Paragraph::with_text("First", {});
    first.props.mut().style = "Heading1";
    auto second = doc::para::Paragraph::with_text("Second", {});
    second.props.mut().style = "Heading2";
    second.props.mut().spaceBefore = 30;
    d.body = doc::Blocks({doc::para_block(std::move(first)), doc::para_block(std::move(second))});
    const auto h2 = d.styles.resolve_para_in([] {
        doc::props::ParaProps p;
        p.style = "Heading2";
        return p;
    }());
    const std::string html = export_(d);
    EXPECT_NE(html.find("h1{margin-top:24pt;margin-bottom:6pt}"), std::string::npos) << html;
    EXPECT_NE(html.find("h2{margin-top:" + std::to_string(static_cast<int>(h2.spaceBefore)) +
                        "pt;margin-bottom:" + std::to_string(static_cast<int>(h2.spaceAfter)) + "pt}"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<h2 style=\"margin-top:30pt\">Second</h2>"), std::string::npos) << html;

    const auto back = read(html);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->styles.get("Heading1")->para.spaceBefore, 24);
    EXPECT_EQ(back->styles.get("Heading1")->para.spaceAfter, 6);
    ASSERT_EQ(back->body.size(), 2u);
    const auto r = back->styles.resolve_para_in(*back->body[1]->para()->props);
    EXPECT_EQ(r.spaceBefore, 30);
    EXPECT_EQ(r.spaceAfter, h2.spaceAfter);

    QW_NEED_TOOL(quirewell::testing::have_program("soffice"), "soffice");
    const testing::TempFolder dir("qw-html-headings-");
    std::ofstream(dir / "ours.html") << html;
    ASSERT_EQ(testing::office_convert({dir.path(), "fodt:\"OpenDocument Text Flat XML\"", {"ours.html"}}), "");
    const std::string flat = testing::file_bytes(dir / "ours.fodt");
    const std::size_t style = flat.find("style:name=\"Heading_20_1\"");
    ASSERT_NE(style, std::string::npos) << flat;
    const std::size_t top = flat.find("fo:margin-top=\"", style);
    ASSERT_NE(top, std::string::npos);
    EXPECT_NEAR(std::stof(flat.substr(top + 15)) * 72, 24, 0.3) << flat.substr(top, 40);
}

}  // namespace
}  // namespace quirewell::formats::html
