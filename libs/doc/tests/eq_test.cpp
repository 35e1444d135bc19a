/*
 * Checks the reading of EQ field instructions that print characters on top of each other, and of
 * the enclosed characters built on them. parse_overstrike splits an instruction into its elements
 * and alignment. Enclosure::parse accepts the narrower form of one enclosing symbol and one text,
 * and zuva_instr writes it back. The remaining checks cover the lookups for symbols and names and
 * the limit on what fits inside a shape.
 */
#include "doc/eq/eq_field.hpp"

#include <gtest/gtest.h>

using namespace quirewell::doc::eq;

namespace {

TEST(EqOverstrike, InstructionForms) {
    struct Case {
        const char* instr;
        std::optional<std::vector<std::string>> chars;
        OverAlign align;
    };
    // Keywords ignore case, and the last alignment switch wins, so \al\ar is right. A comma inside
    // nested parentheses does not split: a(b,c),d gives "ab,c" and "d", with the inner parentheses
    // dropped. An escaped comma is kept as text.
    const Case cases[] = {
        {"EQ \\O\\AC(\u25CB,A)", std::vector<std::string>{"\u25CB", "A"}, OverAlign::center},
        {"eq\\o(a,b)", std::vector<std::string>{"a", "b"}, OverAlign::center},
        {"  eq \\o\\al\\ar(x;y)", std::vector<std::string>{"x", "y"}, OverAlign::right},
        {"eq \\o\\ac(a(b,c),d)", std::vector<std::string>{"ab,c", "d"}, OverAlign::center},
        {"eq \\o(\\s\\up8(2),a\\,b)", std::vector<std::string>{"2", "a,b"}, OverAlign::center},
        {"eq \\o\\up(x)", std::nullopt, OverAlign::center},
        {"eq \\o x", std::nullopt, OverAlign::center},
        {"eq \\o(a,b", std::nullopt, OverAlign::center},
        {"eq \\o(", std::nullopt, OverAlign::center},
        {"eqn \\o(a)", std::nullopt, OverAlign::center},
        {"eq \\a(a)", std::nullopt, OverAlign::center},
    };
    for (const auto& c : cases) {
        auto o = parse_overstrike(c.instr);
        ASSERT_EQ(o.has_value(), c.chars.has_value()) << c.instr;
        if (!o) continue;
        EXPECT_EQ(o->chars, *c.chars) << c.instr;
        EXPECT_EQ(o->align, c.align) << c.instr;
    }
    // Of twenty elements, 0 to 19, the first sixteen are kept and the rest dropped without failing
    // the parse.
    std::string many = "eq \\o(";
    for (int i = 0; i < 20; ++i) many += std::to_string(i) + (i < 19 ? "," : ")");
    auto o = parse_overstrike(many);
    ASSERT_TRUE(o);
    ASSERT_EQ(o->chars.size(), 16u);
    EXPECT_EQ(o->chars[15], "15");
}

TEST(EqEnclosure, ParseAndWriteBack) {
    auto e = Enclosure::parse("eq \\o\\ac(\u25CB,A)");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->text, "A");
    EXPECT_EQ(e->shape, EncloseShape::circle);
    EXPECT_EQ(e->style, EncloseStyle::shrink);

    // The symbol may stand second; the other element becomes the text.
    auto second = Enclosure::parse("eq \\o\\ac(\u5B57,\u25A1) \\* ENLARGE ");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text, "\u5B57");
    EXPECT_EQ(second->shape, EncloseShape::square);
    EXPECT_EQ(second->style, EncloseStyle::enlarge);

    // Blank text, a pair without a symbol, and three elements are all refused.
    EXPECT_FALSE(Enclosure::parse("eq \\o\\ac(\u25CB, )"));
    EXPECT_FALSE(Enclosure::parse("eq \\o\\ac(a,b)"));
    EXPECT_FALSE(Enclosure::parse("eq \\o\\ac(\u25CB,a,b)"));

    // The parenthesis in the text has to be escaped on writing, or reading it back would take it
    // as nesting and lose it.
    Enclosure paren{"a(b", EncloseStyle::shrink, EncloseShape::circle};
    EXPECT_EQ(paren.zuva_instr(), "eq \\o\\ac(\u25CB,a\\(b)");
    EXPECT_EQ(Enclosure::parse(paren.zuva_instr()), paren);

    // A large circle reads as a circle and is written back with the shape's own symbol.
    auto large = Enclosure::parse("eq \\o\\ac(\u25EF,A)");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->zuva_instr(), "eq \\o\\ac(\u25CB,A)");
}

TEST(EqEnclosure, SymbolsNamesAndFit) {
    EXPECT_EQ(enclose_shape_from_symbol(" \u25CB "), EncloseShape::circle);
    EXPECT_EQ(enclose_shape_from_symbol("\u3007"), EncloseShape::circle);
    EXPECT_EQ(enclose_shape_from_symbol("\u25FD"), EncloseShape::square);
    EXPECT_EQ(enclose_shape_from_symbol("\u22BF"), EncloseShape::triangle);
    EXPECT_EQ(enclose_shape_from_symbol("\u2B26"), EncloseShape::diamond);
    // The match is on exactly one symbol, after surrounding spaces are trimmed.
    EXPECT_EQ(enclose_shape_from_symbol("\u25CB\u25CB"), std::nullopt);
    EXPECT_EQ(enclose_shape_from_symbol("o"), std::nullopt);

    EXPECT_EQ(enclose_shape_parse(" Diamond "), EncloseShape::diamond);
    EXPECT_EQ(enclose_shape_parse("oval"), std::nullopt);
    EXPECT_EQ(enclose_style_parse("ENLARGE"), EncloseStyle::enlarge);
    EXPECT_EQ(enclose_style_parse("none"), std::nullopt);

    // The limit behaves like two columns, a wide character taking both: "ab" fits, while "a" plus
    // a wide one needs three.
    EXPECT_TRUE(fits_enclosure("\u5B57"));
    EXPECT_TRUE(fits_enclosure("ab"));
    EXPECT_FALSE(fits_enclosure("a\u5B57"));
    EXPECT_FALSE(fits_enclosure("abc"));
    EXPECT_FALSE(fits_enclosure(""));
    EXPECT_FALSE(fits_enclosure("\t"));
    // These bytes are U+FFFC in UTF-8, the placeholder for an object, which is not text to
    // enclose.
    EXPECT_FALSE(fits_enclosure("\xEF\xBF\xBC"));
}

}  // namespace
