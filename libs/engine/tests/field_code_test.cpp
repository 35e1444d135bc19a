// Field instructions read into name, arguments and switches, and the table of contents found
// in the body by its holder field.
#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "doc/model/block_list.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/references/field_code.hpp"
#include "engine/cmd/references/toc.hpp"

namespace quirewell::engine::cmd::references {
namespace {

using Switches = std::vector<std::pair<char32_t, std::optional<std::string>>>;

TEST(FieldCode, ReadsNameArgumentsAndSwitches) {
    struct Case {
        const char* instr;
        std::string name;
        std::vector<std::string> args;
        Switches switches;
    };
    const Case cases[] = {
        {"", "", {}, {}},
        {" \t\u3000 ", "", {}, {}},
        {R"(TOC \o "1-3" \h \z \u)", "TOC", {}, {{U'o', "1-3"}, {U'h', {}}, {U'z', {}}, {U'u', {}}}},
        {R"(DATE \@ "MMMM d, yyyy")", "DATE", {}, {{U'@', "MMMM d, yyyy"}}},
        // A following word is a value; a switch letter is lowered, the rest of the token dropped.
        {R"(seq Figure \H word \*MERGEFORMAT)", "SEQ", {"Figure"}, {{U'h', "word"}, {U'*', {}}}},
        // Two switches in a row and one at the end have no value.
        {R"(X \a \b)", "X", {}, {{U'a', {}}, {U'b', {}}}},
        // A quoted token starting with a backslash is a value or an argument, never a switch.
        {R"(X "\a" \b "\c")", "X", {"\\a"}, {{U'b', "\\c"}}},
        // A lone backslash is an argument and not a switch's value.
        {R"(X \a \ y)", "X", {"\\", "y"}, {{U'a', {}}}},
        // Escapes inside quotes; an empty quoted token is a value.
        {R"(X \a "" "q\"u\\o\te")", "X", {"q\"u\\o\\te"}, {{U'a', ""}}},
        // An unterminated quote takes the rest of the text.
        {R"(X "a b \c)", "X", {"a b \\c"}, {}},
        // A quote inside a word splits it.
        {R"(X abc"d e"f)", "X", {"abc", "d e", "f"}, {}},
        // Leading equals signs are dropped from the name; only a to z are upper-cased.
        {"==sum(a1) ", "SUM(A1)", {}, {}},
        {"= ", "", {}, {}},
        // A formula written after "= " keeps its operands as arguments.
        {"= 5 + 3", "", {"5", "+", "3"}, {}},
        {"\"toc x\" y", "TOC X", {"y"}, {}},
        {"x \\\u00e9 v", "X", {}, {{U'\u00e9', "v"}}},
        {"x \\\u00c9", "X", {}, {{U'\u00c9', {}}}},
    };
    for (const Case& c : cases) {
        const FieldCode code = FieldCode::parse(c.instr);
        EXPECT_EQ(code.name, c.name) << c.instr;
        EXPECT_EQ(code.args, c.args) << c.instr;
        EXPECT_EQ(code.switches, c.switches) << c.instr;
    }
    const FieldCode two = FieldCode::parse(R"(X \s a \s b)");
    ASSERT_NE(first_switch(two, U's'), nullptr);
    EXPECT_EQ(first_switch(two, U's')->second, "a");
    EXPECT_EQ(two.switches.size(), 2u);
}

doc::SharedBlock para(const char* style, const char* field = nullptr) {
    doc::para::Paragraph p;
    (void)p.insert_text(0, "Text", {});
    if (style) p.props.mut().style = style;
    if (field) (void)p.insert_object(p.text.size(), doc::para::obj::Field{field, "", false, false, ""}, {});
    return doc::para_block(std::move(p));
}

TEST(TocRange, HolderAndTheEntryParagraphsAfterIt) {
    struct Case {
        const char* what;
        std::vector<doc::SharedBlock> blocks;
        std::optional<std::pair<std::size_t, std::size_t>> expected;
    };
    const char* toc = R"(TOC \o "1-3" \h \z \u)";
    Case cases[] = {
        {"no field", {para(nullptr), para("TOC1")}, std::nullopt},
        {"holder and three entries up to a heading",
         {para(nullptr), para("TOCHeading", toc), para("TOC1"), para("TOC2"), para("TOC1"), para("Heading1")},
         std::make_pair(1, 4)},
        {"a holder alone", {para("TOCHeading", toc), para("Normal")}, std::make_pair(0, 0)},
        {"a second TOCHeading ends the run",
         {para(nullptr, toc), para("TOC1"), para("TOCHeading")},
         std::make_pair(0, 1)},
        {"an unstyled paragraph ends the run", {para(nullptr, toc), para(nullptr), para("TOC1")}, std::make_pair(0, 0)},
        {"a table of figures is not a table of contents",
         {para(nullptr, R"(TOC \h \c "Figure")"), para("TOC1"), para(nullptr, "toc")},
         std::make_pair(2, 2)},
        {"another field is not a holder", {para(nullptr, "PAGE"), para("TOC1")}, std::nullopt},
    };
    for (Case& c : cases) {
        doc::Blocks body;
        for (auto& b : c.blocks) body.push_back(b);
        EXPECT_EQ(toc_range(body), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace quirewell::engine::cmd::references
