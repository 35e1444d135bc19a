// LaTeX read into the interchange flow: lexing, paragraphs, groups and their limits, commands,
// environments and tables; our writer's output reads back with the same structure, and pandoc
// reads a small article with the same headings and paragraph texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "doc/model/document.hpp"
#include "formats/hub/dispatch.hpp"
#include "formats/hub/flow.hpp"
#include "formats/hub/to_doc.hpp"
#include "formats/latex/latex.hpp"
#include "formats/latex/reader.hpp"
#include "testing/testdata.hpp"

namespace quirewell::formats::latex {
namespace {

using namespace model;

// An index out of range or a table gives a shared empty paragraph, so a wrong block count shows up
// as a failed check instead of a crash. The result refers into the flow: name the Flow before
// keeping the reference, since a temporary one lives only to the end of the full expression.
const Para& para_at(const Flow& f, std::size_t i) {
    static const Para none;
    if (i >= f.blocks.size() || !f.blocks[i].para()) return none;
    return *f.blocks[i].para();
}

// The texts of the flow's paragraphs, one per paragraph, joined by "|".
std::string texts(const Flow& f) {
    std::string out;
    for (const auto& b : f.blocks) {
        // The bar depends on the text gathered so far, so an empty first paragraph leaves no
        // trace. An expected "" therefore fits both no blocks and one empty paragraph; tests that
        // must tell these apart check blocks.size() as well.
        if (!out.empty()) out += '|';
        out += b.para() ? b.para()->text() : "<table>";
    }
    return out;
}

// An inline that is missing, or is an equation or bookmark, gives a shared empty Text with default
// formatting. The lifetime rule of para_at holds here too.
const Text& text_at(const Para& p, std::size_t i) {
    static const Text none;
    if (i >= p.inlines.size()) return none;
    const auto* t = std::get_if<Text>(&p.inlines[i]);
    return t ? *t : none;
}

// Binary mode keeps the bytes as they are, including line ends. A file that can't be opened gives
// an empty string.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the command through the shell and collects its standard output until the end of the stream.
// If the pipe can't be opened the result is empty; the exit status is not looked at.
std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST(LatexReader, ParagraphsAndWhiteSpace) {
    // A comment takes its line end and the next line's indent with it, so "x%note\n   y" gives
    // "xy". \end{document} stops the reading at the top level but not inside a group, which is why
    // "after" is kept in the last case. Outside a table an ampersand leaves no character, and a
    // line break at the start of a paragraph leaves nothing, not even its [2pt].
    struct Case {
        std::string_view src, texts;
    } cases[] = {
        {"Hello \\textbf{world}", "Hello world"},
        {"a  b", "a b"},
        {"a\n b", "a b"},
        {"a\n\nb", "a|b"},
        {"a\n \nb", "a|b"},
        {"x%note\n   y", "xy"},
        {"x % last", "x"},
        {"``quoted''", "\u201Cquoted\u201D"},
        {"a---b a--b don't", "a\u2014b a\u2013b don't"},
        {"\\verb|a  b|", "a  b"},
        {"\\verb x", "x"},
        {"\\begin{comment}\ngone\n\\end{comment}\nkept", "kept"},
        // The rest of the opening line goes with the options, here up to the end of the input.
        {"\\begin{comment}gone\\end{comment}kept", ""},
        {"{unclosed group", "unclosed group"},
        {"} stray", "stray"},
        {"\\end{itemize}stray end", "stray end"},
        {"a~b", "a\u00A0b"},
        {"a & b", "a b"},
        {"\\\\[2pt] next", "next"},
        {"line\\\\next", "line\nnext"},
        {"\\documentclass{article}", ""},
        {"body\\end{document}", "body"},
        {"\\begin{document}in\\end{document}out", "in"},
        {"{\\end{document}}after", "after"},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(parse(c.src)), c.texts) << c.src;
    const Flow v = parse("\\verb|a  b|");
    EXPECT_TRUE(text_at(para_at(v, 0), 0).fmt.code);
}

TEST(LatexReader, PreambleMetadataAndTitleBlock) {
    // \title and \author only store their text; \maketitle turns it into paragraphs at its own
    // place. The tail after \end{document} adds no fourth block.
    const Flow f = parse("\\title{A}\\author{B}\\begin{document}\\maketitle Text\\end{document} tail");
    EXPECT_EQ(f.meta.title, "A");
    EXPECT_EQ(f.meta.author, "B");
    ASSERT_EQ(f.blocks.size(), 3u);
    EXPECT_EQ(para_at(f, 0).kind, ParaKind::Title);
    EXPECT_EQ(para_at(f, 0).text(), "A");
    EXPECT_EQ(para_at(f, 1).align, doc::props::Align::center);
    EXPECT_EQ(para_at(f, 1).text(), "B");
    EXPECT_EQ(texts(f), "A|B|Text");
    // \maketitle writes what has been given: nothing without title and author, one paragraph with
    // the author alone.
    EXPECT_EQ(texts(parse("\\maketitle")), "");
    EXPECT_EQ(texts(parse("\\author{Only}\\maketitle")), "Only");
    // The title's text is read as text: formatting and symbols, white space collapsed.
    EXPECT_EQ(parse("\\title{\\textbf{Big}\n  \\LaTeX{} \\& more}\\begin{document}\\end{document}").meta.title,
              "Big LaTeX & more");
    // Paragraphs of an argument join with one space; a table in it gives no text.
    EXPECT_EQ(parse("\\title{a  b\n\n c}").meta.title, "a b c");
    EXPECT_EQ(parse("\\title{\\begin{tabular}{l}x\\end{tabular}}").meta.title, "");
    // placeholder
    EXPECT_EQ(parse("\\title{\\begin{tabular}{l}x\\end{tabular}\n\ny}").meta.title, "y");
    // A preamble alone opens as one empty paragraph.
    const auto d = import("\\documentclass{article}");
    EXPECT_EQ(d.paragraph_count(), 1u);
}

// Opening keeps the first 32 MiB of the file, on the default page, through every LaTeX extension.
TEST(LatexReader, ImportBoundsAndDispatch) {
    std::string big = "kept\n%";
    // The x's belong to a comment and fill the input to one byte below 32 MiB, so the line end
    // added next is the last byte kept and "gone" starts just past the bound. Without the cut that
    // word would follow the comment and appear in the body text.
    big.resize((std::size_t(32) << 20) - 1, 'x');
    big += "\ngone";
    const auto d = import(big);
    EXPECT_EQ(d.story_text(doc::StoryRef::Body(), false), "kept");
    EXPECT_EQ(d.lastSection.pageW, 612.0f);
    EXPECT_EQ(d.lastSection.pageH, 792.0f);
    // The extension matches in either letter case and with or without its dot.
    for (std::string_view ext : {"tex", "LTX", ".latex"}) {
        auto r = formats::import(ext, "\\section{S}x");
        // Both the result and the pointer inside it can be empty, so both are tested before the
        // document is used.
        ASSERT_TRUE(r && *r) << ext;
        EXPECT_EQ((*r)->paragraph_count(), 2u) << ext;
    }
}

TEST(LatexReader, MathAndVerbatim) {
    const Flow inl = parse("where $x + y$ holds");
    ASSERT_EQ(inl.blocks.size(), 1u);
    const auto& p = para_at(inl, 0);
    // Inline math stays within its paragraph, between the text before and the text after it.
    ASSERT_EQ(p.inlines.size(), 3u);
    EXPECT_EQ(std::get<Equation>(p.inlines[1]), (Equation{"x + y", false}));
    EXPECT_EQ(text_at(p, 2).text, " holds");
    // Display math ends the paragraph and stands alone in its own, giving three blocks. The spaces
    // inside the equation environment are trimmed, and the second member of Equation is true for
    // display.
    for (std::string_view src : {"a $$x$$ b", "a \\[x\\] b", "a \\begin{equation} x \\end{equation} b"}) {
        const Flow f = parse(src);
        ASSERT_EQ(f.blocks.size(), 3u) << src;
        ASSERT_EQ(para_at(f, 1).inlines.size(), 1u) << src;
        EXPECT_EQ(std::get<Equation>(para_at(f, 1).inlines[0]), (Equation{"x", true})) << src;
    }
    const Flow m = parse("\\begin{math}y\\end{math}");
    EXPECT_EQ(std::get<Equation>(para_at(m, 0).inlines[0]), (Equation{"y", false}));
    // Math of nothing but white space leaves no equation and so no paragraph.
    EXPECT_EQ(parse("$ $").blocks.size(), 0u);
    // An unclosed dollar takes the rest of the input.
    EXPECT_EQ(std::get<Equation>(para_at(parse("a $b c"), 0).inlines[1]).linear, "b c");

    // Each line becomes its own Code paragraph, with indent and backslash untouched. The line ends
    // after \begin{verbatim} and before \end{verbatim} add no lines of their own, so three blocks
    // are expected and not five.
    const Flow v = parse("\\begin{verbatim}\na\n\n  b\\x\n\\end{verbatim}");
    ASSERT_EQ(v.blocks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(para_at(v, i).kind, ParaKind::Code);
    EXPECT_EQ(para_at(v, 0).text(), "a");
    // The count matters here: text_at returns an empty text for a missing inline too, so only this
    // check shows that a blank line holds a real, empty Text.
    ASSERT_EQ(para_at(v, 1).inlines.size(), 1u);
    EXPECT_EQ(text_at(para_at(v, 1), 0).text, "");
    EXPECT_EQ(para_at(v, 2).text(), "  b\\x");
    // The options are dropped with the opening line, and the carriage return is not part of the
    // code text.
    const Flow l = parse("\\begin{lstlisting}[language=C]\nint x;\r\n\\end{lstlisting}");
    EXPECT_EQ(texts(l), "int x;");
    EXPECT_EQ(parse("\\begin{verbatim}\n\\end{verbatim}").blocks.size(), 0u);
}

TEST(LatexReader, GroupsAndLimits) {
    // Bold ends with the closing brace, so the space after it already belongs to the second, plain
    // text.
    const Flow g = parse("{\\bfseries a} b");
    EXPECT_TRUE(text_at(para_at(g, 0), 0).fmt.bold);
    EXPECT_FALSE(text_at(para_at(g, 0), 1).fmt.bold);
    EXPECT_EQ(text_at(para_at(g, 0), 1).text, " b");

    // Forty nested groups: the one met at depth 32 is written out as plain text, without bold.
    std::string deep = std::string(40, '{') + "\\textbf{x}" + std::string(40, '}');
    const Flow d = parse(deep);
    EXPECT_EQ(para_at(d, 0).text(), "\\textbfx");
    EXPECT_FALSE(text_at(para_at(d, 0), 0).fmt.bold);
    // Thirty groups leave enough room below the limit for \textbf to work as usual.
    std::string shallow = std::string(30, '{') + "\\textbf{x}" + std::string(30, '}');
    EXPECT_TRUE(text_at(para_at(parse(shallow), 0), 0).fmt.bold);

    // Environment names hold at most 64 bytes.
    const std::string name64(64, 'q'), name65(65, 'q');
    EXPECT_EQ(texts(parse("\\begin{" + name64 + "}a\\end{" + name64 + "}")), "a");
    EXPECT_EQ(texts(parse("\\begin{" + name65 + "}a")), name65 + "a");

    // At most 64 bookmarks end a paragraph.
    std::string labels = "x";
    // Of the 70 labels 64 are kept, so with the text "x" there are 65 inlines.
    for (int i = 0; i < 70; ++i) labels += "\\label{l" + std::to_string(i) + "}";
    const Flow b = parse(labels);
    EXPECT_EQ(para_at(b, 0).inlines.size(), 65u);

    // Environments nested deeper than the limit are read in place.
    std::string envs;
    // None of these environments is closed; the end of the input closes them and the text is kept.
    for (int i = 0; i < 40; ++i) envs += "\\begin{quote}";
    envs += "deep";
    EXPECT_EQ(texts(parse(envs)), "deep");
}

TEST(LatexReader, PageBreaks) {
    // The break is held until the next paragraph and set there. With no paragraph to follow, it is
    // dropped and adds no block, as the second half shows.
    const Flow f = parse("a\\newpage b");
    ASSERT_EQ(f.blocks.size(), 2u);
    EXPECT_FALSE(para_at(f, 0).page_break_before);
    EXPECT_TRUE(para_at(f, 1).page_break_before);
    const Flow end = parse("a\\newpage");
    ASSERT_EQ(end.blocks.size(), 1u);
    EXPECT_FALSE(para_at(end, 0).page_break_before);
}

TEST(LatexReader, FormattingCommands) {
    // Without braces \textbf covers the whole run of text up to the next group. TeX itself would
    // take just the first letter.
    const Flow run = parse("\\textbf bold words {x}");
    EXPECT_EQ(text_at(para_at(run, 0), 0).text, "bold words ");
    EXPECT_TRUE(text_at(para_at(run, 0), 0).fmt.bold);
    EXPECT_FALSE(text_at(para_at(run, 0), 1).fmt.bold);

    // \emph inside \emph turns italic off again, so the middle text is upright.
    const Flow emph = parse("\\emph{a \\emph{b} c}");
    const auto& e = para_at(emph, 0);
    ASSERT_EQ(e.inlines.size(), 3u);
    EXPECT_TRUE(text_at(e, 0).fmt.italic);
    EXPECT_FALSE(text_at(e, 1).fmt.italic);
    EXPECT_TRUE(text_at(e, 2).fmt.italic);

    // \normalsize removes the size instead of setting a number, which leaves the text at its
    // default.
    const Flow sizes = parse("\\large x \\normalsize y");
    EXPECT_EQ(text_at(para_at(sizes, 0), 0).fmt.size, 12.0f);
    EXPECT_EQ(text_at(para_at(sizes, 0), 1).fmt.size, std::nullopt);

    // A number without a unit counts as points, an inch as TeX's 72.27 points, and a size out of
    // range is ignored. The baseline skip in the second argument has no effect on the size.
    struct SizeCase {
        std::string_view src;
        std::optional<float> size;
    } size_cases[] = {{"\\fontsize{12}{14}\\selectfont t", 12.0f},
                      {"\\fontsize{2000pt}{0} t", std::nullopt},
                      {"\\fontsize{1in}{0} t", 72.27f}};
    for (const auto& c : size_cases) EXPECT_EQ(text_at(para_at(parse(c.src), 0), 0).fmt.size, c.size) << c.src;

    // The share after "!" is ignored, so red!40 is full red. A component of 0.5 becomes 127.5 and
    // rounds to 128, while the "RGB" values clamp to 0 to 255 and drop the fraction, 12.9 giving
    // 12. An unknown name in \color clears the colour set before; in \textcolor it leaves that
    // colour in force.
    struct ColorCase {
        std::string_view src;
        std::optional<Rgb> color;
    } colors[] = {{"\\color{red!40}text", Rgb{255, 0, 0}},
                  {"\\color[rgb]{0.5,0,1}text", Rgb{128, 0, 255}},
                  {"\\textcolor[RGB]{300,-5,12.9}{text}", Rgb{255, 0, 12}},
                  {"\\color{red}\\color{nosuch}text", std::nullopt},
                  {"\\color{red}\\textcolor{nosuch}{text}", Rgb{255, 0, 0}},
                  {"\\textcolor[HTML]{00FF7f}{text}", Rgb{0, 255, 127}},
                  {"\\textcolor[gray]{0.5}{text}", Rgb{128, 128, 128}}};
    for (const auto& c : colors) EXPECT_EQ(text_at(para_at(parse(c.src), 0), 0).fmt.color, c.color) << c.src;
    EXPECT_EQ(text_at(para_at(parse("\\hl{t}"), 0), 0).fmt.background, (Rgb{255, 255, 0}));

    // The four texts touch but differ in formatting, so they stay four inlines, each with just its
    // own flag.
    const Flow misc = parse("\\underline{u}\\sout{s}\\texttt{c}\\textsuperscript{2}");
    const auto& m = para_at(misc, 0);
    EXPECT_TRUE(text_at(m, 0).fmt.underline);
    EXPECT_TRUE(text_at(m, 1).fmt.strike);
    EXPECT_TRUE(text_at(m, 2).fmt.code);
    EXPECT_TRUE(text_at(m, 3).fmt.superscript);

    // A footnote is written where it stands, in parentheses with a space before them.
    EXPECT_EQ(texts(parse("word\\footnote{see x}")), "word (see x)");
    EXPECT_EQ(texts(parse("\\enquote{q}")), "\u201Cq\u201D");
}

TEST(LatexReader, ColourComponents) {
    // A piece that does not read is skipped; exactly three components make a colour. For "RGB"
    // a component that is not a number counts as 0 and an infinite one clamps; "rgb" skips both.
    const struct {
        std::string_view model, value;
        std::optional<Rgb> color;
    } cases[] = {
        {"RGB", "255, 128, 0", Rgb{255, 128, 0}}, {"RGB", "300,-5,12.9", Rgb{255, 0, 12}},
        {"RGB", "a,1,2,3", Rgb{1, 2, 3}},         {"RGB", "1,2", std::nullopt},
        {"RGB", "nan,1,2", Rgb{0, 1, 2}},         {"RGB", "inf,-inf,1e2", Rgb{255, 0, 100}},
        {"RGB", " 1 , 2 ,3, ", Rgb{1, 2, 3}},     {"rgb", "1, 0.5, 0", Rgb{255, 128, 0}},
        {"rgb", "nan,0,0,1", Rgb{0, 0, 255}},     {"rgb", "2,-1,0.5", Rgb{255, 0, 128}},
        {"rgb", "0.2,0.4", std::nullopt},         {"rgb", "inf,0,0", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_color(c.model, c.value), c.color) << c.model << " " << c.value;
}

TEST(LatexReader, SymbolsAndAccents) {
    // An accent joins its letter into one character where the reader has such a form, as for \'e;
    // otherwise the combining mark follows the letter, as for \'x. Without braces it takes one
    // letter, so \'ecole accents just the e, and an empty argument leaves the mark alone. White
    // space after a command name is swallowed, which is why \ss needs {} to keep its space.
    struct Case {
        std::string_view src, text;
    } cases[] = {
        {"\\'e", "\u00E9"},
        {"\\'{e}", "\u00E9"},
        {"\\\"o", "\u00F6"},
        {"\\c{c}", "\u00E7"},
        {"\\d{a}", "a\u0323"},
        {"\\'{}", "\u0301"},
        {"\\'ecole", "\u00E9cole"},
        {"\\'\\i", "\u00ED"},
        {"\\v{s}", "\u0161"},
        {"\\'x", "x\u0301"},
        {"\\ss{} \\AE", "\u00DF \u00C6"},
        {"\\LaTeXe", "LaTeX2\u03B5"},
        {"\\& \\% \\$ \\#", "& % $ #"},
        {"a\\quad b", "a\u2003b"},
        {"\\textbackslash x", "\\x"},
        {"\\copyright\\,2024", "\u00A9 2024"},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(parse(c.src)), c.text) << c.src;
}

// A section is level 1 on its own; a chapter and a part before it each push it one level down. A
// subparagraph is level 5, so after both it would be 7, and it is held at 6.
TEST(LatexReader, Sectioning) {
    struct Case {
        std::string_view src;
        std::uint8_t level;
    } cases[] = {
        {"\\section{A}", 1},
        {"\\section*{A}", 1},
        {"\\chapter{C}\\section{A}", 2},
        {"\\paragraph{A}", 4},
        {"\\subparagraph{A}", 5},
        {"\\part{P}\\chapter{C}\\subparagraph{A}", 6},
        {"\\part{P}\\chapter{C}\\section{A}", 3},
    };
    for (const auto& c : cases) {
        const Flow f = parse(c.src);
        // With no blocks the subtraction wraps round to a huge index, and para_at answers that
        // with the empty paragraph, so the checks below fail normally.
        const Para& h = para_at(f, f.blocks.size() - 1);
        EXPECT_EQ(h.kind, ParaKind::Heading) << c.src;
        EXPECT_EQ(h.level, c.level) << c.src;
        EXPECT_EQ(h.text(), "A") << c.src;
    }
    // A heading without text is dropped. Otherwise the heading ends the paragraph before it, and
    // its short form in brackets is not used.
    EXPECT_EQ(parse("\\section{}").blocks.size(), 0u);
    EXPECT_EQ(texts(parse("Before \\section[short]{Long \\emph{title}} after")), "Before|Long title|after");
}

TEST(LatexReader, StructureLinksAndIgnoredCommands) {
    const Flow href = parse("\\href{page.html}{site}");
    EXPECT_EQ(text_at(para_at(href, 0), 0).text, "site");
    EXPECT_EQ(text_at(para_at(href, 0), 0).fmt.link, "page.html");
    const Flow url = parse("\\url{a b}");
    EXPECT_EQ(text_at(para_at(url, 0), 0).text, "a b");
    EXPECT_EQ(text_at(para_at(url, 0), 0).fmt.link, "a b");
    // The link is "#" plus the label name and the bookmark has the bare name; that pairing is what
    // ties a reference to its target.
    const Flow ref = parse("see \\ref{fig1}\\label{fig1}");
    EXPECT_EQ(text_at(para_at(ref, 0), 1).fmt.link, "#fig1");
    EXPECT_EQ(std::get<Bookmark>(para_at(ref, 0).inlines.back()).name, "fig1");

    // Definitions and settings disappear with all their arguments, so neither a macro body nor a
    // length leaks into the text. An unknown command loses its name and options but keeps the text
    // of its argument. \cite skips the blank key between the commas, and \bibitem prefers a label
    // in brackets to the key.
    struct Case {
        std::string_view src, texts;
    } cases[] = {
        {"\\cite[p. 4]{a, ,b}", "[a, b]"},
        {"\\includegraphics[width=5cm]{img/a.png}", "[Picture: img/a.png]"},
        {"\\newcommand{\\R}{\\mathbb{R}}\\usepackage[T1]{fontenc}", ""},
        {"\\newcommand{\\foo}[2][x]{body}\\setlength{\\parskip}{6pt}rest", "rest"},
        {"\\def\\x#1#2{body}kept", "kept"},
        {"\\let\\a\\b kept", "kept"},
        {"\\foo{bar}", "bar"},
        {"\\foo[opt]{bar}", "bar"},
        {"\\bibitem{key} Entry", "[key] Entry"},
        {"\\bibitem[L]{key} Entry", "[L] Entry"},
        {"\\date{today}\\thanks{x}\\today", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(parse(c.src)), c.texts) << c.src;
    EXPECT_TRUE(text_at(para_at(parse("\\includegraphics{p.png}"), 0), 0).fmt.italic);

    // A \rule as wide as the line becomes a Rule paragraph; one of 2cm leaves no block at all.
    struct RuleCase {
        std::string_view src;
        std::size_t rules;
    } rules[] = {{"\\rule{\\linewidth}{0.4pt}", 1}, {"\\rule{2cm}{1pt}", 0}, {"\\hrule", 1}};
    for (const auto& c : rules) {
        const Flow f = parse(c.src);
        EXPECT_EQ(f.blocks.size(), c.rules) << c.src;
        if (c.rules) {
            EXPECT_EQ(para_at(f, 0).kind, ParaKind::Rule) << c.src;
        }
    }

    // Alignment is taken when the paragraph ends. Here \par ends it inside the group, while
    // \centering still holds; in the next flow the brace closes first, so the paragraph ends with
    // the old alignment restored.
    const Flow centred = parse("{\\centering Text\\par}");
    EXPECT_EQ(para_at(centred, 0).align, doc::props::Align::center);
    const Flow restored = parse("{\\centering Text}\n\nnext");
    EXPECT_EQ(para_at(restored, 0).align, std::nullopt);
    EXPECT_EQ(para_at(restored, 1).align, std::nullopt);
}

TEST(LatexReader, Lengths) {
    // \textwidth counts as 345 points, so half a line is 172.5, and 2cm is 2 times 28.45. Unlike
    // \fontsize, a length needs its unit: "12" gives nothing, as do negative, very large and
    // unknown ones.
    struct Case {
        std::string_view in;
        std::optional<float> pt;
    } cases[] = {{"0.5\\linewidth", 172.5f}, {"\\textwidth", 345.0f}, {"2cm", 56.9f},
                 {"12", std::nullopt},       {"-1pt", std::nullopt},  {"20000pt", std::nullopt},
                 {"1furlong", std::nullopt}};
    for (const auto& c : cases) {
        const auto v = length_pt(c.in);
        // This must be an ASSERT: it ends the test on a mismatch, so below, where v has a value,
        // c.pt is known to have one too.
        ASSERT_EQ(v.has_value(), c.pt.has_value()) << c.in;
        if (v) {
            EXPECT_NEAR(*v, *c.pt, 1e-3) << c.in;
        }
    }
}

TEST(LatexReader, ListsAndBlocks) {
    // The level counts the enclosing lists of both kinds from 0, while the flag follows the
    // innermost list: the enumerate inside an itemize is ordered at level 1.
    const Flow nested = parse("\\begin{itemize}\\item a\\begin{enumerate}\\item b\\end{enumerate}\\end{itemize}");
    ASSERT_EQ(nested.blocks.size(), 2u);
    EXPECT_EQ(para_at(nested, 0).list, (ListMark{false, 0}));
    EXPECT_EQ(para_at(nested, 0).text(), "a");
    EXPECT_EQ(para_at(nested, 1).list, (ListMark{true, 1}));
    EXPECT_EQ(para_at(nested, 1).text(), "b");

    const Flow three = parse(
        "\\begin{itemize}\\item x\\begin{itemize}\\item y\\begin{itemize}\\item z\\end{itemize}\\end{itemize}"
        "\\end{itemize}");
    EXPECT_EQ(para_at(three, 2).list, (ListMark{false, 2}));

    // The label becomes bold text at the start of the item, and the item's own text goes on
    // unformatted after it.
    const Flow labelled = parse("\\begin{description}\\item[Step] Do\\end{description}");
    const auto& it = para_at(labelled, 0);
    EXPECT_EQ(it.text(), "Step Do");
    EXPECT_TRUE(text_at(it, 0).fmt.bold);
    EXPECT_FALSE(text_at(it, 1).fmt.bold);
    // An empty item is kept inside a list; outside any list \item starts a plain paragraph.
    EXPECT_EQ(parse("\\begin{itemize}\\item\\item b\\end{itemize}").blocks.size(), 2u);
    EXPECT_EQ(para_at(parse("\\item a"), 0).list, std::nullopt);

    // The name of the environment is written in front of the text, bold for a theorem and italic
    // for a proof. The note in brackets is dropped.
    const Flow thm = parse("\\begin{theorem}[Main] Text\\end{theorem}");
    ASSERT_EQ(thm.blocks.size(), 1u);
    EXPECT_EQ(para_at(thm, 0).text(), "Theorem. Text");
    EXPECT_TRUE(text_at(para_at(thm, 0), 0).fmt.bold);
    const Flow proof = parse("\\begin{proof}P\\end{proof}");
    EXPECT_TRUE(text_at(para_at(proof, 0), 0).fmt.italic);
    EXPECT_FALSE(text_at(para_at(proof, 0), 0).fmt.bold);

    // The environment makes its own centred, bold title paragraph, and the body follows as a
    // quote.
    const Flow abs = parse("\\begin{abstract}X\\end{abstract}");
    ASSERT_EQ(abs.blocks.size(), 2u);
    EXPECT_EQ(para_at(abs, 0).text(), "Abstract");
    EXPECT_EQ(para_at(abs, 0).align, doc::props::Align::center);
    EXPECT_TRUE(text_at(para_at(abs, 0), 0).fmt.bold);
    EXPECT_EQ(para_at(abs, 1).kind, ParaKind::Quote);

    // Both ends of the environment break the paragraph, and the kind goes back to Normal
    // afterwards.
    const Flow quote = parse("before\\begin{quote}q\\end{quote}after");
    EXPECT_EQ(texts(quote), "before|q|after");
    EXPECT_EQ(para_at(quote, 1).kind, ParaKind::Quote);
    EXPECT_EQ(para_at(quote, 2).kind, ParaKind::Normal);

    // The heading added here ranks as a section, so the chapter before it pushes it to level 2.
    // The width argument {9} gives no text.
    const Flow bib = parse("\\chapter{C}\\begin{thebibliography}{9}\\bibitem{k} E\\end{thebibliography}");
    EXPECT_EQ(para_at(bib, 1).text(), "References");
    EXPECT_EQ(para_at(bib, 1).level, 2);
    EXPECT_EQ(para_at(bib, 2).text(), "[k] E");

    // A frame does not break the paragraph around it, unlike the small environment further down.
    EXPECT_EQ(texts(parse("x \\begin{frame}[fragile]A\\end{frame} y")), "x A y");
    EXPECT_EQ(text_at(para_at(parse("\\begin{tiny}x\\end{tiny}"), 0), 0).fmt.size, std::nullopt);
    const Flow small = parse("a\\begin{small}x\\end{small}b");
    EXPECT_EQ(texts(small), "a|x|b");
    EXPECT_EQ(text_at(para_at(small, 1), 0).fmt.size, 9.0f);
    EXPECT_EQ(para_at(parse("\\begin{flushright}r\\end{flushright}"), 0).align, doc::props::Align::right);
    // The caption gets its own paragraph after the picture, and the placement option is dropped.
    const Flow fig = parse("\\begin{figure}[h]\\centering\\includegraphics{a.png}\\caption{Cap}\\end{figure}");
    EXPECT_EQ(texts(fig), "[Picture: a.png]|Cap");
    EXPECT_TRUE(text_at(para_at(fig, 1), 0).fmt.italic);
}

// Returns the first table, or a shared empty one if there is none. The reference points into the
// flow, so it must not outlive it.
const FTable& table_of(const Flow& f) {
    static const FTable none;
    for (const auto& b : f.blocks)
        if (b.table()) return *b.table();
    return none;
}

// Commas separate cells and slashes separate rows, so "a,b/c,d" is two rows of two; a table
// without rows gives "".
std::string cell_texts(const FTable& t) {
    std::string out;
    for (const auto& row : t.rows) {
        if (!out.empty()) out += '/';
        for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + row[i].text();
    }
    return out;
}

TEST(LatexReader, Tables) {
    // Rules add no rows, and the trim (lr) is consumed with its command. An ampersand in braces
    // doesn't split the cell, so {x & y} stays one cell reading "x y", and an inner table is
    // flattened to the text "p q". A row with nothing in it is dropped.
    struct Case {
        std::string_view body, cells;
    } cases[] = {
        {"a & b \\\\ \\hline c & d \\\\", "a,b/c,d"},
        {"\\toprule a & b \\\\ \\midrule c & d \\\\ \\bottomrule", "a,b/c,d"},
        {"a & {x & y} \\\\ \\cline{1-2} c & d", "a,x y/c,d"},
        {"a & \\begin{tabular}{l} p \\\\ q \\end{tabular} \\\\", "a,p q"},
        {"\\hline \\\\ \\hline", ""},
        {"\\cmidrule(lr){1-2} a & b", "a,b"},
    };
    for (const auto& c : cases) {
        const Flow f = parse("\\begin{tabular}{ll}" + std::string(c.body) + "\\end{tabular}");
        EXPECT_EQ(cell_texts(table_of(f)), c.cells) << c.body;
        // A table left with no rows must add no block, which the empty string alone would not
        // prove.
        if (c.cells.empty()) {
            EXPECT_TRUE(f.blocks.empty()) << c.body;
        }
    }

    // The spanning cell is the only one in its row: no placeholder follows for the second column,
    // as "X/a,b" shows. A row span differs, since the row below keeps a cell marked covered.
    const Flow mc = parse("\\begin{tabular}{cc}\\multicolumn{2}{c}{X} \\\\ a & b\\end{tabular}");
    EXPECT_EQ(table_of(mc).rows[0][0].col_span, 2u);
    EXPECT_EQ(cell_texts(table_of(mc)), "X/a,b");

    // A negative count spans as many rows as its positive form, and the cell stays where it was
    // written.
    for (std::string_view n : {"2", "-2"}) {
        const Flow mr =
            parse("\\begin{tabular}{ll}\\multirow{" + std::string(n) + "}{*}{A} & b \\\\ & c \\\\\\end{tabular}");
        const auto& t = table_of(mr);
        ASSERT_EQ(t.rows.size(), 2u) << n;
        EXPECT_EQ(t.rows[0][0].row_span, 2u) << n;
        EXPECT_EQ(t.rows[0][0].text(), "A");
        EXPECT_TRUE(t.rows[1][0].covered) << n;
        EXPECT_EQ(t.rows[1][1].text(), "c");
    }
    // A count of zero, or one that does not read, becomes 1; "+-3" and the twenty-digit number
    // fall under this. A readable one is capped, at 63 columns or 1000 rows, so 99 gives 63 and
    // 5000 gives 1000. One plus sign and blanks around the number are accepted, and a minus gives
    // the magnitude.
    struct SpanCase {
        std::string_view cell;
        std::uint32_t col, row;
    } spans[] = {{"\\multicolumn{0}{c}{X}", 1, 1},
                 {"\\multicolumn{x}{c}{X}", 1, 1},
                 {"\\multirow{0}{*}{X}", 1, 1},
                 {"\\multicolumn{+99}{c}{X}", 63, 1},
                 {"\\multirow{5000}{*}{X}", 1, 1000},
                 {"\\multirow{+3}{*}{X}", 1, 3},
                 {"\\multirow{ -4 }{*}{X}", 1, 4},
                 {"\\multirow{+-3}{*}{X}", 1, 1},
                 {"\\multirow{99999999999999999999}{*}{X}", 1, 1}};
    for (const auto& c : spans) {
        const Flow f = parse("\\begin{tabular}{l}" + std::string(c.cell) + " & y\\end{tabular}");
        // at() throws when the row or cell is missing, which gtest reports as a failure of this
        // test, where [] would read past the end.
        const auto& cell = table_of(f).rows.at(0).at(0);
        EXPECT_EQ(cell.col_span, c.col) << c.cell;
        EXPECT_EQ(cell.row_span, c.row) << c.cell;
        EXPECT_EQ(cell.text(), "X") << c.cell;
    }
    // The colour goes to the cell's shading, and neither the command nor the space after it
    // reaches the text.
    const Flow shade = parse("\\begin{tabular}{l}\\cellcolor[rgb]{1,0,0} r & y\\end{tabular}");
    EXPECT_EQ(table_of(shade).rows[0][0].shading, (Rgb{255, 0, 0}));
    EXPECT_EQ(table_of(shade).rows[0][0].text(), "r");

    const Flow widths = parse("\\begin{tabular}{|p{3cm}|p{2cm}|}a & b\\end{tabular}");
    ASSERT_EQ(table_of(widths).widths.size(), 2u);
    // Each column gets 12 points on top of the stated width: 3cm is 85.35 points, giving 97.35,
    // and 2cm is 56.9, giving 68.9.
    EXPECT_NEAR(table_of(widths).widths[0], 97.35f, 1e-3);
    EXPECT_NEAR(table_of(widths).widths[1], 68.9f, 1e-3);
    // Widths need one per column of the table too.
    EXPECT_TRUE(table_of(parse("\\begin{tabular}{p{3cm}p{2cm}}a & b & c\\end{tabular}")).widths.empty());
    // An unclosed table takes the rest of the input.
    EXPECT_EQ(cell_texts(table_of(parse("\\begin{tabular}{ll}a & b"))), "a,b");
    EXPECT_EQ(texts(parse("before\\begin{tabular}{l}x\\end{tabular}after")), "before|<table>|after");
}

TEST(LatexReader, ColumnSpecifications) {
    // Widens byte by byte, which is correct for ASCII specifications like those below.
    const auto u32 = [](std::string_view s) { return std::u32string(s.begin(), s.end()); };
    // Widths come back only if each column has one, so p{3cm}l counts two columns and gives none.
    // *{3}{p{1in}} repeats 72.27 plus 12 three times. A repeat count is held at 64, and one that
    // does not read counts as 1. What stands in braces after @, >, < or ! is not searched for
    // columns, and p{nope} still counts as a column.
    struct Case {
        std::string_view spec;
        std::size_t columns;
        std::vector<float> widths;
    } cases[] = {
        {"|p{3cm}|p{2cm}|", 2, {97.35f, 68.9f}},
        {"p{3cm}l", 2, {}},
        {"*{3}{p{1in}}", 3, {84.27f, 84.27f, 84.27f}},
        {"*{100}{c}", 64, {}},
        {"@{}l>{\\bfseries}c<{x}r!{:}", 3, {}},
        {"*{x}{c}", 1, {}},
        {"*{3}", 0, {}},
        {"", 0, {}},
        {"p{nope}", 1, {}},
    };
    for (const auto& c : cases) {
        const auto [n, w] = spec_widths_at(u32(c.spec), 0);
        EXPECT_EQ(n, c.columns) << c.spec;
        ASSERT_EQ(w.size(), c.widths.size()) << c.spec;
        for (std::size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.widths[i], 1e-3) << c.spec;
    }
    // Repeats nested past the limit count nothing and do not recurse without bound.
    std::string deep;
    // Carried out in full, these 40 doublings would give 2 to the power of 40 columns; a smaller
    // count shows that the nesting was cut.
    for (int i = 0; i < 40; ++i) deep += "*{2}{";
    deep += "c" + std::string(40, '}');
    EXPECT_LT(spec_widths_at(u32(deep), 0).first, std::size_t(1) << 40);
    // Repeats whose product passes the largest count stay at the largest count instead of
    // wrapping round to a small one.
    std::string wide;
    // 63 stays under the cap for a single repeat, and 11 levels stay within the nesting limit, so
    // only the product grows: 63 to the power of 11 is about 6.2e19, more than a 64-bit size_t
    // holds.
    for (int i = 0; i < 11; ++i) wide += "*{63}{";
    wide += "c" + std::string(11, '}');
    EXPECT_EQ(spec_widths_at(u32(wide), 0).first, std::numeric_limits<std::size_t>::max());
    // Only the first 4,096 characters of a specification are read: a width cut off there is lost.
    const auto widths_with = [](std::size_t padding) {
        const std::string spec = "p{1cm}" + std::string(padding, '|') + "p{1cm}";
        return table_of(parse("\\begin{tabular}{" + spec + "}a & b\\end{tabular}")).widths.size();
    };
    EXPECT_EQ(widths_with(4000), 2u);
    EXPECT_EQ(widths_with(4087), 0u);
    const auto close = closers(U"(()", U'(', U')');
    EXPECT_EQ(close, (std::vector<std::optional<std::size_t>>{std::nullopt, 2, std::nullopt}));
}

// What our writer makes of a document reads back with the same headings, lists, tables and text.
TEST(LatexReader, ReadsOurWriterBack) {
    Flow f;
    Para title;
    title.kind = ParaKind::Title;
    title.push_text("Report", {});
    f.blocks.emplace_back(title);
    Para h;
    h.kind = ParaKind::Heading;
    h.level = 1;
    h.push_text("Intro & more", {});
    f.blocks.emplace_back(h);
    Para body;
    Fmt b;
    b.bold = true;
    // The three runs carry characters that LaTeX treats specially, and the bold one sits in the
    // middle so that formatting must be switched on and off again.
    body.push_text("Plain 50% ", {});
    body.push_text("bold", b);
    body.push_text(" {braces} under_score --", {});
    f.blocks.emplace_back(body);
    // The copy brings the heading's kind along but also its text, so the inlines are cleared
    // before the new text is added.
    Para h2 = h;
    h2.level = 2;
    h2.inlines.clear();
    h2.push_text("Sub", {});
    f.blocks.emplace_back(h2);
    // The first tuple fixes the element type, which lets the others be plain braces. The items go
    // in, then back out into a different kind of list, to test that neither level nor kind carries
    // over.
    for (auto [text, ordered, level] : {std::tuple{"one", false, 0}, {"two", false, 1}, {"three", true, 0}}) {
        Para item;
        item.list = ListMark{ordered, static_cast<std::uint8_t>(level)};
        item.push_text(text, {});
        f.blocks.emplace_back(item);
    }
    FTable t;
    for (auto [x, y] : {std::pair{"a", "b"}, {"c", "d"}}) {
        std::vector<Cell> row(2);
        row[0].blocks.emplace_back(Para{});
        // The block holds its own paragraph, so the text is added through para() after the empty
        // one is in place.
        row[0].blocks[0].para()->push_text(x, {});
        row[1].blocks.emplace_back(Para{});
        row[1].blocks[0].para()->push_text(y, {});
        t.rows.push_back(std::move(row));
    }
    f.blocks.emplace_back(t);
    Para last;
    last.push_text("The end.", {});
    f.blocks.emplace_back(last);

    // The path is flow, document, LaTeX, document and flow again, so a difference can come from
    // any of these steps; the LaTeX text is printed on failure to help tell which.
    const std::string tex = export_(to_doc_in(doc::section::SectionProps{}, f));
    const Flow back = flow_of(import(tex), false);
    // No metadata was set on f: the title comes from the Title paragraph.
    EXPECT_EQ(back.meta.title, "Report");
    // Each block becomes one string with its kind and level in front: H1 for a heading, B1 for a
    // bullet at level 1, N0 for a numbered item at level 0 and T for a table. One comparison then
    // covers order and structure.
    std::vector<std::string> ours;
    for (const auto& blk : back.blocks) {
        if (const auto* p = blk.para()) {
            std::string s = p->text();
            if (p->kind == ParaKind::Title) s = "Title " + s;
            if (p->kind == ParaKind::Heading) s = "H" + std::to_string(p->level) + " " + s;
            if (p->list) s = (p->list->ordered ? "N" : "B") + std::to_string(p->list->level) + " " + s;
            ours.push_back(s);
        } else {
            ours.push_back("T " + cell_texts(*blk.table()));
        }
    }
    EXPECT_EQ(ours,
              (std::vector<std::string>{"Title Report", "H1 Intro & more", "Plain 50% bold {braces} under_score --",
                                        "H2 Sub", "B0 one", "B1 two", "N0 three", "T a,b/c,d", "The end."}))
        << tex;
    // The comparison above does not stop the test when it fails, so the block may be missing or be
    // a table. Both give a null pointer, which the ASSERT catches before it is used.
    const Para* plain = back.blocks.size() > 2 ? back.blocks[2].para() : nullptr;
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->inlines.size(), 3u);
    EXPECT_TRUE(text_at(*plain, 1).fmt.bold);
    EXPECT_FALSE(text_at(*plain, 2).fmt.bold);
}

// Text escaped by our writer reads back as the same text.
TEST(LatexReader, ReadsEscapedTextBack) {
    // These are texts the reader would change if they were written unescaped: "--" would turn into
    // a dash, the backquotes into curly quotes, and a bracket after a line break would be taken
    // for its spacing option, as in \\[2pt]. A line end must come back as a break within one
    // paragraph, since a second paragraph would show as "|".
    for (std::string_view text : {"50% off_now", "a--b", "a---b", "[x]", "x[y", "a\nb", "a\n[b", "<>\\^`|~{}",
                                  "#1 & $2", "``not quotes''", "caf\u00E9 \u00A0nbsp"}) {
        const Flow f = parse(escape_text(text));
        EXPECT_EQ(texts(f), text) << escape_text(text);
    }
}

// pandoc reads the same small article with the same headings and paragraph texts.
TEST(LatexReader, PandocReadsTheSameArticle) {
    const auto path = std::filesystem::path(testing::testdata_dir()) / "latex" / "article.tex";
    const Flow f = parse(read_text(path));
    std::vector<std::string> headings, paras;
    for (const auto& b : f.blocks) {
        if (const auto* p = b.para()) {
            // The heading level is written as number signs to match pandoc's Markdown. The title
            // and the aligned author line are left out of the paragraphs, since they come from the
            // title block and not the body.
            if (p->kind == ParaKind::Heading)
                headings.push_back(std::string(p->level, '#') + " " + p->text());
            else if (p->kind != ParaKind::Title && !(p->align && p->text() == f.meta.author))
                paras.push_back(p->text());
        }
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"# Introduction", "## Details", "# Lists"}));
    EXPECT_EQ(f.meta.title, "A Small Report");
    // The checks above need no other program and have already run; only the comparison is skipped
    // when the command fails.
    if (std::system("pandoc --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "pandoc is not installed";
    std::vector<std::string> theirs_headings;
    const std::string md = run("pandoc -f latex -t markdown --markdown-headings=atx --wrap=none " + path.string());
    for (std::size_t at = 0; at < md.size();) {
        std::size_t nl = md.find('\n', at);
        // A last line without a line end runs to the end of the text; the next start then lies
        // past the size and ends the loop.
        if (nl == std::string::npos) nl = md.size();
        const std::string line = md.substr(at, nl - at);
        // Pandoc may add attributes in braces after a heading, and these are cut off. Where there
        // are none, find gives npos and substr keeps the whole line.
        if (line.starts_with('#')) theirs_headings.push_back(line.substr(0, line.find(" {")));
        at = nl + 1;
    }
    EXPECT_EQ(headings, theirs_headings) << md;
    // Without wrapping each paragraph stays on one line, so its text can be found as a plain
    // substring.
    const std::string plain = run("pandoc -f latex -t plain --wrap=none " + path.string());
    for (const auto& p : paras) EXPECT_NE(plain.find(p), std::string::npos) << "\"" << p << "\" not in:\n" << plain;
}

}  // namespace
}  // namespace quirewell::formats::latex
