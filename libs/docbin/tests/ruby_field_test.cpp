// Phonetic guides kept as EQ fields: the instruction forms read as a guide over its base text,
// and a document another program wrote shows its guide instead of an empty field.
#include "doc/eq/ruby_field.hpp"

#include <gtest/gtest.h>

#include "docbin/tests/docbin_fixture.hpp"

namespace {

using quirewell::doc::eq::ruby_field;
using quirewell::doc::para::RubyAlign;
namespace obj = quirewell::doc::para::obj;

TEST(RubyField, InstructionForms) {
    struct Case {
        const char* instr;
        const char* base;  // none: not a guide
        const char* ruby;
        RubyAlign align;
        float size, raise;
    } cases[] = {
        {"EQ \\* jc2 \\* \"Font:MS Mincho\" \\* hps11 \\o\\ad(\\s\\up 10(\u3068\u3046),\u6771\u4EAC)", "\u6771\u4EAC",
         "\u3068\u3046", RubyAlign::distributeSpace, 5.5f, 10},
        {"eq \\* jc0 \\* hps20 \\o\\ac(\\s\\up 12(a),b)", "b", "a", RubyAlign::center, 10, 12},
        {"EQ \\* jc3 \\o(\\s\\up 4(ka),x)", "x", "ka", RubyAlign::left, 5, 4},
        {"EQ \\* jc4 \\* hps8 \\o\\ad(\\s\\up 9(r\\,s),b\\(c\\))", "b(c)", "r,s", RubyAlign::right, 4, 9},
        {"EQ \\* jc1 \\o\\ad(\\s\\up 9(r),base)  ", "base", "r", RubyAlign::distributeLetter, 5, 9},
        // Other EQ forms and other fields are no guides.
        {"EQ \\o\\ac(\u25CB,1)", nullptr, nullptr, RubyAlign::center, 0, 0},
        {"EQ \\o\\ad(\\s\\up 10(a),)", nullptr, nullptr, RubyAlign::center, 0, 0},
        {"EQ \\o\\ad(\\s\\up 10(a),b", nullptr, nullptr, RubyAlign::center, 0, 0},
        {"EQ \\o\\ad(\\s\\up 10(a),b) x", nullptr, nullptr, RubyAlign::center, 0, 0},
        {"EQ \\f(1,2)", nullptr, nullptr, RubyAlign::center, 0, 0},
        {"EQN \\o(\\s\\up 2(a),b)", nullptr, nullptr, RubyAlign::center, 0, 0},
        {"PAGE", nullptr, nullptr, RubyAlign::center, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instr);
        const auto r = ruby_field(c.instr);
        ASSERT_EQ(r.has_value(), c.base != nullptr);
        if (!r) continue;
        EXPECT_EQ(r->base, c.base);
        EXPECT_EQ(r->ruby, c.ruby);
        EXPECT_EQ(r->align, c.align);
        EXPECT_FLOAT_EQ(r->size, c.size);
        EXPECT_FLOAT_EQ(r->raise, c.raise);
    }
}

TEST(RubyField, AGuideInADocumentIsReadAsAGuide) {
    const auto d = qw_docbin_test::read_doc("test_phonetic.doc");
    ASSERT_FALSE(d.body.empty());
    const auto* p = d.body[0]->para();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->objects.size(), 1u);
    const auto* r = p->objects[0].as<obj::Ruby>();
    ASSERT_TRUE(r) << "the EQ field became a guide";
    EXPECT_EQ(r->base, "\u6771\u4EAC");
    EXPECT_EQ(r->ruby, "\u3068\u3046\u304D\u3087\u3046");
    EXPECT_EQ(r->align, RubyAlign::distributeSpace);
    EXPECT_GT(r->raise, 0);
    EXPECT_GT(r->size, 0);
    // The base text keeps the formatting of the field's characters.
    ASSERT_FALSE(p->runs.empty());
    EXPECT_TRUE(p->runs[0].props->font.has_value() || p->runs[0].props->font_ea.has_value())
        << "the base text's own font";
}

}  // namespace
