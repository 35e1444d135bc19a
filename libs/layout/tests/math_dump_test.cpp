// Equations of every kind of structure laid out in the measuring face and compared, item by
// item and caret slot by caret slot, with their expected dumps in testdata/layout/math/.
#include "doc/eq/math_linear.hpp"
#include "layout/math/dump.hpp"
#include "layout/math/math_layout.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

struct DumpFixture {
    const char* name;
    const char* linear;
    bool display;
};

TEST(MathDump, StructuresLayOutAsExpected) {
    const DumpFixture fixtures[] = {
        {"fraction", "(a+b)/c", true},
        {"nested_scripts", "x_i^(y^z)", false},
        {"radical_degree", "\u221A(3&x+1)", true},
        {"nary_limits", "\u2211_(i=1)^n\u2592i^2", true},
        {"stretchy_delimiters", "(a/b)+[|x|]", true},
        {"matrix", "\u25A0(a&b@c&d)", true},
        {"equation_array", "\u2588(a&=b+c@d&=e)", true},
        {"numbered", "E=mc^2#(1)", true},
        {"wrapped", "a+b+c+d+e+f+g+h+i+j", true},
    };
    doc::resolve::ResolvedChar rc;
    rc.size = 10;
    for (const DumpFixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        doc::math::Math m;
        m.nodes = doc::math_linear::parse(f.linear);
        float width = std::string_view(f.name) == "wrapped" ? 60 : 400;
        std::uint32_t counter = 0;
        auto ml = math::layout_equation(m, f.linear, rc, f.display, width, {}, counter);
        expect_dump_in("math", f.name, math::dump(ml));
    }
}

}  // namespace
}  // namespace quirewell::layout::test
