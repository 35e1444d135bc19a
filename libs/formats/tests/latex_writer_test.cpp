// Documents written as LaTeX: the preamble follows what the body uses, escaping, lists, headings,
// tables with widths and spans; chktex finds no error in our output where it is installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "doc/model/document.hpp"
#include "formats/hub/to_doc.hpp"
#include "formats/latex/latex.hpp"
#include "formats/tests/flow_text.hpp"

namespace quirewell::formats::latex {
namespace {

using namespace model;
using flow_text::describe;
using flow_text::para;

// Wraps the flow in a document with default section properties and returns the whole exported
// text. Checks on packages, \title or \hypersetup need this, because body_of cuts the preamble
// away.
std::string tex_of(const Flow& f) { return export_(to_doc_in(doc::section::SectionProps{}, f)); }

// Returns what lies between the document markers, so that a test can compare a body exactly. Both
// markers must be present with their blank lines; for an empty body a equals b and the result is
// empty.
std::string body_of(const Flow& f) {
    const std::string t = tex_of(f);
    // 18 is the length of the opening marker: 16 characters of \begin{document} and two newlines.
    // The closing marker is searched from the back, so the last one bounds the body.
    const std::size_t a = t.find("\\begin{document}\n\n") + 18, b = t.rfind("\n\n\\end{document}");
    return t.substr(a, b - a);
}

TEST(LatexWriter, EmptyDocumentAndPreamble) {
    // fontenc and hyperref are loaded even with nothing in the body. The four newlines in a row
    // are two after the opening marker and two before the closing one, with the empty body between
    // them.
    EXPECT_EQ(tex_of(Flow{}),
              "% Written by Velmarrow Dore (https://github.com/velmarrow/quirewell).\n\\documentclass{article}\n"
              "\\usepackage[T1]{fontenc}\n\\usepackage{hyperref}\n\n\\begin{document}\n\n\n\n\\end{document}\n");
    Flow f;
    Fmt u;
    u.underline = true;
    Fmt red;
    red.color = Rgb{255, 0, 0};
    Fmt black;
    // Black is expected to leave no \textcolor: the last check of this test wants " dark" bare
    // right after the red group.
    black.color = Rgb{0, 0, 0};
    Para p = para("under", u);
    p.push_text(" word", red);
    p.push_text(" dark", black);
    f.blocks.emplace_back(p);
    f.meta.title = "A";
    f.meta.keywords = "B";
    const std::string t = tex_of(f);
    // normalem keeps ulem from turning \emph into underlining, and xcolor's table option brings in
    // \cellcolor. One underlined and one coloured run are enough to load both; the search fixes
    // their order too.
    EXPECT_NE(t.find("\\usepackage[normalem]{ulem}\n\\usepackage[table]{xcolor}\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\\hypersetup{pdftitle={A}, pdfkeywords={B}}"), std::string::npos);
    EXPECT_NE(t.find("\\uline{under}\\textcolor[HTML]{FF0000}{ word} dark"), std::string::npos) << t;
}

TEST(LatexWriter, Escaping) {
    struct Case {
        std::string_view in, out;
    } cases[] = {
        {"50% off_now", "50\\% off\\_now"},
        {"a--b", "a-{}-b"},
        {"[x]", "{[}x]"},
        {"\t", "\\quad{}"},
        {"a\nb", "a\\\\\nb"},
        {"\nb", "\\mbox{}\\\\\nb"},
        {"x[y", "x[y"},
        {"a\n[b", "a\\\\\n{[}b"},
        {"<>\\^`|~{}",
         "\\textless{}\\textgreater{}\\textbackslash{}\\textasciicircum{}\\textasciigrave{}\\textbar{}\\textasciitilde{}\\{\\}"}};
    for (const auto& c : cases) EXPECT_EQ(escape_text(c.in), c.out) << c.in;
    // In a URL, # and % get a backslash, while the doubled ^, which TeX reads as the start of a
    // character code, shrinks to one.
    EXPECT_EQ(escape_url("a#b%c^^d"), "a\\#b\\%c^d");
}

// Sizes are rounded to hundredths in 32-bit floats: 1.145 as a float is a little below 1.145, but
// times 100 in floats it is 114.5, which rounds away from zero.
TEST(LatexWriter, SizesRoundToHundredthsInFloats) {
    // The second number is the line spacing, 1.2 times the size before rounding: 1.145 gives 1.374
    // and so 1.37, where the rounded 1.15 would give 1.38. Zeros at the end are dropped, so 12
    // stays "12".
    struct Case {
        float size;
        std::string_view out;
    } cases[] = {{10.5f, "{\\fontsize{10.5}{12.6}\\selectfont x}"},
                 {12, "{\\fontsize{12}{14.4}\\selectfont x}"},
                 {1.145f, "{\\fontsize{1.15}{1.37}\\selectfont x}"},
                 {1.005f, "{\\fontsize{1.01}{1.21}\\selectfont x}"}};
    for (const auto& c : cases) {
        Fmt f;
        f.size = c.size;
        Flow flow;
        flow.blocks.emplace_back(para("x", f));
        EXPECT_EQ(body_of(flow), c.out) << c.size;
    }
}

// Letters whose last UTF-8 byte is 0xA0 or 0x85 (à, Å, ą, Ġ) end the body and a cell whole: the
// trailing white space is cut by characters, not bytes.
TEST(LatexWriter, LastLettersOfTheBodyAndOfCellsStayWhole) {
    // As code points, U+00A0 and U+0085 count as white space, so a trim that looked at single
    // bytes would cut these letters in half and leave invalid UTF-8.
    for (std::string_view word : {"voil\u00E0", "\u00C5", "\u0105", "x\u0120"}) {
        const std::string w(word), expected(word);
        Flow f;
        f.blocks.emplace_back(para(w));
        EXPECT_EQ(body_of(f), expected) << w;

        // The same word again as the only cell of a table, since a cell's text is trimmed as well;
        // it has to stand whole between \hline and the row's end.
        FTable t;
        Cell c;
        c.blocks.emplace_back(para(w));
        t.rows.push_back({c});
        Flow g;
        g.blocks.emplace_back(t);
        EXPECT_NE(body_of(g).find("\\hline\n" + expected + " \\\\\n"), std::string::npos) << body_of(g);
    }
}

TEST(LatexWriter, BlocksListsAndInlines) {
    Flow f;
    Para title = para("Report");
    title.kind = ParaKind::Title;
    f.blocks.emplace_back(title);
    // Only the first title feeds \title and \maketitle. A second one is set as a large centred
    // line, because \maketitle prints a single title.
    Para second = para("Again");
    second.kind = ParaKind::Title;
    f.blocks.emplace_back(second);
    Para h7 = para("Deep");
    h7.kind = ParaKind::Heading;
    // Level 7 is deeper than LaTeX's sectioning goes, so it ends at the lowest command,
    // \subparagraph*.
    h7.level = 7;
    f.blocks.emplace_back(h7);
    Para b = para("a");
    b.list = ListMark{false, 0};
    Para n = para("b");
    n.list = ListMark{true, 0};
    Para deep = para("c");
    // LaTeX allows four nested enumerate levels, so level 6 is held to the fourth: three more
    // environments open inside the one holding "b", and the two between carry no item of their
    // own.
    deep.list = ListMark{true, 6};
    f.blocks.emplace_back(b);
    f.blocks.emplace_back(n);
    f.blocks.emplace_back(deep);
    Fmt s105;
    s105.size = 10.5f;
    Fmt s2000;
    // A size of 2000 is dropped rather than written: "y" comes out with no \fontsize, next to "x",
    // which keeps its 10.5.
    s2000.size = 2000;
    Para sizes = para("x", s105);
    sizes.push_text("y", s2000);
    f.blocks.emplace_back(sizes);
    Fmt bad;
    // A link with this scheme loses its target but not its text: "kept" is written plain. A target
    // starting with # becomes a \hyperlink to the name after it.
    bad.link = "javascript:x";
    Fmt anchor;
    anchor.link = "#intro";
    Para links = para("kept", bad);
    links.push_text(" see", anchor);
    f.blocks.emplace_back(links);
    Para brk;
    brk.page_break_before = true;
    f.blocks.emplace_back(brk);
    // verbatim ends at the first exact \end{verbatim}, so the same characters inside the code
    // would close it early. A space after \end breaks the match.
    Para code = para("x \\end{verbatim} y");
    code.kind = ParaKind::Code;
    f.blocks.emplace_back(code);
    const std::string t = tex_of(f);
    // The empty \date{} matters: without it \maketitle would print the day of the run.
    EXPECT_NE(t.find("\\title{Report}\n\\author{}\n\\date{}\n"), std::string::npos);
    EXPECT_EQ(body_of(f),
              "\\maketitle\n\n\\begin{center}\n{\\LARGE Again\\par}\n\\end{center}\n\n\\subparagraph*{Deep}\n\n"
              "\\begin{itemize}\n  \\item a\n\\end{itemize}\n\n\\begin{enumerate}\n  \\item b\n"
              "  \\begin{enumerate}\n    \\begin{enumerate}\n      \\begin{enumerate}\n        \\item c\n"
              "      \\end{enumerate}\n    \\end{enumerate}\n  \\end{enumerate}\n\\end{enumerate}\n\n"
              "{\\fontsize{10.5}{12.6}\\selectfont x}y\n\nkept\\hyperlink{intro}{ see}\n\n\\clearpage\n\n"
              "\\begin{verbatim}\nx \\end {verbatim} y\n\\end{verbatim}");
}

TEST(LatexWriter, Tables) {
    FTable t;
    t.widths = {100, 300};
    std::vector<Cell> row;
    for (auto s : {"a", "b"}) {
        Cell c;
        c.blocks.emplace_back(para(s));
        row.push_back(c);
    }
    t.rows.push_back(row);
    Flow f;
    f.blocks.emplace_back(t);
    // The figures fit a text width of 345pt: 400 is too wide, so 100 and 300 shrink to 86.25 and
    // 258.75, and each column gives up 12pt for the padding at its sides, leaving 74.25 and
    // 246.75.
    EXPECT_NE(body_of(f).find("\\noindent\\begin{tabular}{|p{74.25pt}|p{246.75pt}|}\n\\hline\na & b \\\\\n\\hline\n"),
              std::string::npos)
        << body_of(f);

    FTable w;
    Cell wide;
    wide.col_span = 2;
    wide.blocks.emplace_back(para("y"));
    Cell tall;
    tall.row_span = 2;
    tall.shading = Rgb{0xAB, 0xCD, 0xEF};
    tall.blocks.emplace_back(para("x"));
    Cell other;
    other.blocks.emplace_back(para("z"));
    w.rows.push_back({wide});
    w.rows.push_back({tall, other});
    Cell last;
    last.blocks.emplace_back(para("w"));
    w.rows.push_back({last});
    // The last row was given one cell, though the tall cell reaches into it, so this call comes
    // after all rows are in place.
    w.insert_covered();
    Flow g;
    g.blocks.emplace_back(w);
    const std::string body = body_of(g);
    // No widths are set here. The spanning cell takes the full 345pt less one column's padding,
    // 333pt, and repeats the vertical rules because \multicolumn replaces the column's own.
    EXPECT_NE(body.find("\\multicolumn{2}{|p{333pt}|}{y}"), std::string::npos) << body;
    // The = tells \multirow to use the width of its column, so the text wraps as in other cells.
    EXPECT_NE(body.find("\\cellcolor[HTML]{ABCDEF}\\multirow{2}{=}{x} & z"), std::string::npos) << body;
    EXPECT_NE(tex_of(g).find("\\usepackage{multirow}"), std::string::npos);
}

// pandoc, reading our file as LaTeX, finds the document's headings, emphasis, links, lists,
// table cells and equation.
TEST(LatexWriter, MetadataCodeLinesAndColumns) {
    Flow meta;
    meta.meta.title = "   ";
    meta.meta.author = "R & D";
    const std::string t = tex_of(meta);
    EXPECT_NE(t.find("\\hypersetup{pdfauthor={R \\& D}}\n"), std::string::npos) << t;
    Flow blank;
    // When every field is blank, the whole \hypersetup line goes, not just its keys. Above, a
    // blank title likewise leaves pdfauthor alone in it.
    blank.meta.title = blank.meta.author = blank.meta.subject = blank.meta.keywords = " \t ";
    EXPECT_EQ(tex_of(blank).find("hypersetup{"), std::string::npos);

    Flow code;
    // The literal is split because \x takes every hex digit that follows, and "b" and "d" are hex
    // digits. The bell and U+0085 must vanish from the output while the tab stays.
    Para line = para(
        "a\x07"
        "b\tc\xC2\x85"
        "d");
    line.kind = ParaKind::Code;
    code.blocks.emplace_back(line);
    EXPECT_EQ(body_of(code), "\\begin{verbatim}\nab\tcd\n\\end{verbatim}");

    FTable table;
    // These add up to less than 345, so nothing is scaled and each loses 12: 100 gives 88 and
    // 100.126 gives 88.126, written 88.13. The 20 would leave 8 but is held at 12.
    table.widths = {100, 20, 99.5f, 100.126f};
    std::vector<Cell> row(4);
    for (const char* text : {"a b", "a  b"}) {
        Para p = para(text);
        p.kind = ParaKind::Code;
        row[0].blocks.emplace_back(p);
    }
    table.rows.push_back(row);
    Flow f;
    f.blocks.emplace_back(table);
    const std::string body = body_of(f);
    EXPECT_NE(body.find("\\begin{tabular}{|p{88pt}|p{12pt}|p{87.5pt}|p{88.13pt}|}\n\\hline\n"), std::string::npos)
        << body;
    // Code inside a cell is written as \texttt lines joined by \\, not as verbatim. Each space
    // becomes ~, so the two spaces of the second line do not collapse into one.
    EXPECT_NE(body.find("\\texttt{a~b}\\\\\n\\texttt{a~~b} & "), std::string::npos) << body;
}

TEST(LatexWriter, PandocReadsTheDocument) {
    if (std::system("pandoc --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "pandoc is not installed";
    Flow f;
    Para h = para("Results & methods");
    h.kind = ParaKind::Heading;
    h.level = 1;
    f.blocks.emplace_back(h);
    Fmt bold, italic, link;
    bold.bold = true;
    italic.italic = true;
    link.link = "https://example.com/a_b";
    Para p = para("Some ", {});
    p.push_text("bold", bold);
    p.push_text(" and ", {});
    p.push_text("slanted", italic);
    p.push_text(" words, 50% of a ", {});
    p.push_text("site", link);
    p.push_text(" and ", {});
    p.inlines.emplace_back(Equation{"(a+b)/(c)", false});
    f.blocks.emplace_back(p);
    for (const char* item : {"first item", "second item"}) {
        Para li = para(item);
        li.list = ListMark{true, 0};
        f.blocks.emplace_back(li);
    }
    FTable t;
    t.widths = {100, 100};
    for (int r = 0; r < 2; ++r) {
        std::vector<Cell> row;
        for (int c = 0; c < 2; ++c) {
            Cell cell;
            cell.blocks.emplace_back(para("cell" + std::to_string(r) + std::to_string(c)));
            row.push_back(cell);
        }
        t.rows.push_back(row);
    }
    f.blocks.emplace_back(t);
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("qw-tex-pandoc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before pandoc opens it.
    std::ofstream(dir / "ours.tex") << tex_of(f);
    // Without wrapping, no searched phrase can be split over two lines, and atx headings give the
    // "# " form looked for below.
    const std::string cmd = "pandoc -f latex -t markdown --wrap=none --markdown-headings=atx " +
                            (dir / "ours.tex").string() + " > " + (dir / "o.md").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir / "o.md");
    const std::string md((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove_all(dir);
    for (const char* want :
         {"# Results & methods", "**bold**", "*slanted*", "50% of a", "[site](https://example.com/a_b)",
          "$\\frac{a+b}{c}$", "1.  first item", "2.  second item", "cell00", "cell01", "cell10", "cell11"})
        EXPECT_NE(md.find(want), std::string::npos) << want << "\n" << md;
}

TEST(LatexWriter, ChktexFindsNoError) {
    if (std::system("chktex --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "chktex is not installed";
    Flow f;
    Para h = para("Heading & more");
    h.kind = ParaKind::Heading;
    h.level = 1;
    f.blocks.emplace_back(h);
    Fmt bold;
    bold.bold = true;
    Para p = para("Some 50% ", bold);
    p.push_text("text with {braces} and $money$.", {});
    // The equation mixes a grouped exponent, a fraction and a root with & inside, while the text
    // before it holds braces and dollar signs that would unbalance the file if they were not
    // escaped.
    p.inlines.emplace_back(Equation{"x^(2n)+(a+b)/(c)-\u221A(3&y)", false});
    f.blocks.emplace_back(p);
    Para eq;
    eq.inlines.emplace_back(Equation{"\u2211_(i=1)^n \u03B1_i\u00B7\\sin x", true});
    f.blocks.emplace_back(eq);
    Para item = para("item");
    item.list = ListMark{false, 0};
    f.blocks.emplace_back(item);
    const auto dir = std::filesystem::temp_directory_path() / ("qw-tex-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ours.tex") << tex_of(f);
    // Warnings 9, 10, 15, 16 and 17 are unbalanced brackets and environments; the others are
    // typographic advice.
    const std::string cmd = "chktex -q " + (dir / "ours.tex").string() +
                            " | grep -cE '^(Error|Warning (9|10|15|16|17) )' > " + (dir / "count").string();
    (void)std::system(cmd.c_str());
    // grep -c exits with 1 when it counts zero lines, which is the good outcome here, so the
    // command's status is ignored and only the number in this file decides.
    std::ifstream in(dir / "count");
    // If the count file is missing or empty, the read leaves -1 in place and the check fails
    // instead of passing by default.
    int errors = -1;
    in >> errors;
    std::filesystem::remove_all(dir);
    EXPECT_EQ(errors, 0);
}

}  // namespace
}  // namespace quirewell::formats::latex
