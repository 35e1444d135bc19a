// Equations on laid-out pages: where an equation is drawn and the equation under a point.
#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "layout/hit/hit.hpp"
#include "layout/math/math_layout.hpp"
#include "layout/page/entry.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

TEST(EquationHit, TheEquationUnderAPointAndWhereItIsDrawn) {
    doc::Document d;
    doc::para::obj::Equation eq;
    eq.linear = "x+1";
    // One run per character, so neighbouring runs each have a slot at the boundary they share: 3
    // runs with 2 slots each make the 6 expected below, while a hit's offset is expected to lie
    // between 0 and 3.
    for (const char* t : {"x", "+", "1"}) eq.math.nodes.push_back(doc::math::MNode{doc::math::MRun{t}});
    auto p = para10("ab cd");
    // Byte 3 is just before the c, and the same offset has to come back as the position of every
    // hit.
    ASSERT_TRUE(p.insert_object(3, doc::para::InlineObject(eq), size10()));
    d.body = {doc::para_block(std::move(p))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    const doc::Pos at = doc::Pos::body(0, 3);

    auto geom = hit::equation_geom(laid, at, 0);
    ASSERT_TRUE(geom);
    EXPECT_EQ(geom->page, 0u);
    const auto& m = *geom->math;
    ASSERT_GT(m.width, 0);
    EXPECT_EQ(m.slots.size(), 6u) << "before and after each character of the three runs";
    EXPECT_FALSE(hit::equation_geom(laid, doc::Pos::body(0, 1), 0)) << "no equation starts there";

    const float x = geom->origin.x, y = geom->origin.y;
    // Offsets from the drawn origin, which sits on the baseline at the left edge with y growing
    // downwards; an empty off means a miss.
    struct Case {
        float dx, dy;
        std::optional<std::size_t> off;
    };
    // Points 1.5 outside the box still hit and take the nearest offset, while points 2.5 outside
    // miss.
    for (const Case& c : {Case{m.width * 0.99f, -1, 3}, Case{-1.5f, -1, 0}, Case{m.width * 0.6f, m.descent + 1.5f, 2},
                          Case{-2.5f, -1, std::nullopt}, Case{m.width + 2.5f, -1, std::nullopt},
                          Case{1, -m.ascent - 2.5f, std::nullopt}}) {
        auto h = hit::equation_hit(laid, 0, doc::StoryRef::Body(), x + c.dx, y + c.dy);
        // Must stop on a mismatch, since off is dereferenced below for a hit.
        ASSERT_EQ(h.has_value(), c.off.has_value()) << c.dx << ", " << c.dy;
        if (!h) continue;
        EXPECT_EQ(h->pos, at);
        EXPECT_TRUE(h->slot.path.empty());
        EXPECT_EQ(h->slot.off, *c.off) << c.dx;
    }
    EXPECT_FALSE(hit::equation_hit(laid, 5, doc::StoryRef::Body(), x, y)) << "no such page";
    EXPECT_FALSE(hit::equation_hit(laid, 0, doc::StoryRef::Part(1), x, y)) << "another story";
}

}  // namespace
}  // namespace quirewell::layout::test
