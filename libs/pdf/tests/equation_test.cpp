// Equations in an exported PDF: their glyphs are text of the embedded math face, so a reader
// extracts the characters as they were set (letters in their mathematical italic forms).
#include <gtest/gtest.h>

#include <algorithm>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "pdf/tests/peers.hpp"
#include "pdf/write.hpp"

namespace quirewell::pdf {
namespace {

namespace dm = doc::math;

dm::MNode run(std::string t) { return dm::MNode{dm::MRun{std::move(t)}}; }

// Both forms of the equation come from the same nodes, so the tree and its linear text cannot
// disagree.
doc::para::InlineObject equation(dm::Row nodes, bool display) {
    doc::para::obj::Equation eq;
    eq.math.nodes = std::move(nodes);
    // Read from eq.math.nodes because the line above has moved nodes away.
    eq.linear = dm::to_linear(eq.math.nodes);
    eq.display = display;
    return doc::para::InlineObject(eq);
}

TEST(PdfEquations, AnEquationsCharactersAreTextOfTheMathFace) {
    doc::Document d = doc::Document::from_text("Inline  here\n");
    dm::Frac f;
    f.num = {run("a")};
    f.den = {run("b")};
    dm::Nary sum;
    sum.chr = U'\u2211';
    sum.sub = {run("k=0")};
    sum.sup = {run("n")};
    sum.e = {run("\u03B1")};
    // Offset 7 falls between the two spaces after "Inline", so the fraction has text on both
    // sides.
    ASSERT_TRUE(d.insert_object(doc::Pos::body(0, 7), equation({run("x+1="), dm::MNode{f}}, false), {}));
    auto p = doc::para::Paragraph::with_text("", {});
    ASSERT_TRUE(p.insert_object(0, equation({dm::MNode{sum}}, true), {}));
    d.body.push_back(doc::para_block(std::move(p)));

    auto pdf = export_(d, {});
    ASSERT_TRUE(pdf) << pdf.error().message();
    peers::TempPdf file(*pdf);
    // qpdf exits with 0 only when it finds neither errors nor warnings.
    auto check = peers::run("qpdf --check " + file.path());
    EXPECT_EQ(check.code, 0) << check.out;
    auto text = peers::run("pdftotext -raw " + file.path() + " -").out;
    std::string bare;
    // Spacing and line breaks in the extracted text depend on where glyphs sit, so both are
    // dropped before searching.
    for (char c : text)
        if (c != ' ' && c != '\n') bare += c;
    // Letters are expected in italic code points, k as U+1D458, while digits and operators stay
    // plain. Each piece is sought separately, so their order is not checked.
    for (const char* piece : {"Inline", "\U0001D465+1=", "\U0001D44E", "\U0001D44F", "\u2211", "\U0001D458=0",
                              "\U0001D45B", "\U0001D6FC", "here"})
        EXPECT_NE(bare.find(piece), std::string::npos) << piece << " in " << text;
    auto fonts = peers::run("pdffonts " + file.path()).out;
    EXPECT_NE(fonts.find("Math"), std::string::npos) << "the math face is embedded: " << fonts;
}

}  // namespace
}  // namespace quirewell::pdf
