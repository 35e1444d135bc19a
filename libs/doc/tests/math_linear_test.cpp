// Linear-format text of equation trees and the merging of equal runs.
#include <gtest/gtest.h>

#include "doc/eq/math.hpp"

namespace quirewell::doc::math {
namespace {

MNode run(const char* t) { return MNode{MRun(t)}; }

TEST(MathLinear, Structures) {
    Row frac{MNode{Frac{FracKind::bar, {run("a")}, {run("b"), run("+"), run("c")}}}};
    EXPECT_EQ(to_linear(frac), "a/(b+c)");
    Script sup;
    sup.kind = ScriptKind::sup;
    sup.base = {run("x")};
    sup.sup = {run("2")};
    EXPECT_EQ(to_linear({MNode{sup}}), "x^2");
    Delim d;
    d.beg = U'[';
    d.end = U']';
    d.sep = U',';
    d.elems = {{run("a")}, {run("b")}};
    EXPECT_EQ(to_linear({MNode{d}}), "[a,b]");
    std::string s;
    lin_arg({run("xy")}, s);
    EXPECT_EQ(s, "(xy)");
}

TEST(MathLinear, MergeRunsRecursesIntoArguments) {
    Frac f{FracKind::bar, {run("a"), run("b")}, {}};
    MRun bold("c");
    bold.sty = MSty::bold;
    Row merged = merge_runs({run("x"), run("y"), MNode{bold}, MNode{f}});
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(std::get<MRun>(merged[0].v).text, "xy");
    EXPECT_EQ(std::get<Frac>(merged[2].v).num.size(), 1u);
}

}  // namespace
}  // namespace quirewell::doc::math
