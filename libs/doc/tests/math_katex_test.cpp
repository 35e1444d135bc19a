// The LaTeX the equation writer makes, rendered by KaTeX (tools/katex, installed by
// scripts/setup): every structure must parse and render without an error. Skipped where node
// or KaTeX is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doc/eq/math.hpp"
#include "doc/eq/math_latex.hpp"
#include "doc/eq/math_linear.hpp"
#include "math_test_trees.hpp"
#include "testing/testdata.hpp"

namespace quirewell::doc::math {
namespace math_katex_test {

namespace fs = std::filesystem;

// KaTeX's verdict on each formula, one line each ("ok" or "error: ..."); empty when it cannot run.
std::vector<std::string> katex_verdicts(const std::vector<std::string>& formulas) {
    // The tools directory is found as a sibling of the test data directory. If either one moves,
    // the check below returns an empty result and the test is skipped, not failed.
    const fs::path tool = fs::path(quirewell::testing::testdata_dir()).parent_path() / "tools" / "katex";
    // The package directory is checked first, so no shell is started where it is absent. The shell
    // command then needs only node's exit status, and its output is thrown away.
    if (!fs::exists(tool / "node_modules" / "katex") || std::system("node --version >/dev/null 2>&1") != 0) return {};
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's input.
    const fs::path input = fs::temp_directory_path() / ("qw_katex_" + std::to_string(::getpid()) + ".txt");
    {
        // The stream has a block of its own so that its destructor flushes and closes the file
        // before node reads it.
        std::ofstream out(input, std::ios::binary);
        // One formula per line is what ties verdict i to formula i; a line break inside a formula
        // would shift the verdicts after it.
        for (const std::string& f : formulas) out << f << "\n";
    }
    std::vector<std::string> verdicts;
    const std::string cmd = "node '" + (tool / "check.js").string() + "' < '" + input.string() + "'";
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::string line;
        char buf[4096];
        // fgets returns at most 4095 characters at a time, so a long error message may arrive in
        // pieces. They collect in line until the newline that ends the verdict.
        while (std::fgets(buf, sizeof buf, p)) {
            line += buf;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
                verdicts.push_back(line);
                line.clear();
            }
        }
        pclose(p);
    }
    fs::remove(input);
    return verdicts;
}

TEST(MathKatex, TheWritersLatexRendersInKatex) {
    // Beyond the structures, characters that have keyword names or none.
    const char* linear[] = {
        "|x|",
        "\u230Ax\u230B",
        "\u25ADx",
        "\u27E1x",
        "\u23DF(a+b)\u252Ck",
        "x\u0302+y\u0303+z\u20D7",
        "\u03B1+\u03B2\u2264\u03B3\u2260\u221E",
        "a\\b_c#d",
        "x\u2208\u2124\u2229\u211D",
        "\u2202f/\u2202x",
        "\u2207\u00D7F",
        "a\u2026b\u22EFc",
        "a\u2009b\u2005c\u205Fd\u00A0e\u2002f",
        "x\u2032+y\u2033+\u2146x\u2147",
        "\u220E",
        "\u2B1A",
        "\u2061",
    };
    // These sources are read and written again before KaTeX sees them, so the verdict is on the
    // writer's form and not on the spelling here.
    const char* latex[] = {
        "\\frac{a}{b}",
        "\\sqrt[3]{x}",
        "\\sum_{i=1}^{n} i^2",
        "\\int\\limits_0^1 x\\,dx",
        "\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}",
        "\\begin{cases} x & y \\\\ z \\end{cases}",
        "\\text{if } x \\ge 0",
        "\\mathbf{v}\\cdot\\mathbb{R}\\mathcal{A}\\mathfrak{g}\\mathsf{s}\\mathtt{t}",
        "\\overbrace{a+b}^{n}",
        "\\underbrace{a}_{k}",
        "\\binom{n}{k}",
        "\\overset{a}{b}",
        "\\boxed{x}",
        "\\phantom{y}",
        "\\left\\langle x \\right\\rangle",
        "\\operatorname{Tr} A",
        "\\sin^2 x",
        "\\hat{x}\\vec{v}",
        "\\mathring{a}",
        "\\overleftarrow{ab}",
        "\\text{a\\_b\\#c}",
    };
    std::vector<std::string> formulas;
    for (const char* t : test::kStructureTexts) formulas.push_back(math_latex::to_latex(math_linear::parse(t)));
    // KaTeX cannot stretch the white square brackets, which the writer leaves as characters.
    for (const auto& [id, text] : test::gallery_texts())
        if (text.find("\u27E6") == std::string::npos)
            formulas.push_back(math_latex::to_latex(math_linear::parse(text)));
    for (const char* t : linear) formulas.push_back(math_latex::to_latex(math_linear::parse(t)));
    for (const char* t : latex) formulas.push_back(math_latex::to_latex(math_latex::parse_latex(t)));
    auto verdicts = katex_verdicts(formulas);
    if (verdicts.empty()) GTEST_SKIP() << "node or KaTeX is not installed";
    // An assertion and not an expectation, because the loop below indexes verdicts with the
    // positions of formulas.
    ASSERT_EQ(verdicts.size(), formulas.size());
    for (std::size_t i = 0; i < formulas.size(); ++i) EXPECT_EQ(verdicts[i], "ok") << formulas[i];
}

}  // namespace math_katex_test
}  // namespace quirewell::doc::math
