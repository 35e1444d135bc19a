// Text boxes on pages: a box laid out alone clips its text unless it grows with it, and the
// boxes of a chain show their one story in chain order, each line once.
#include <gtest/gtest.h>

#include <algorithm>

#include "doc/model/block.hpp"
#include "layout/page/entry.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

using doc::Document;
using doc::para::InlineObject;
using doc::para::Paragraph;
namespace obj = doc::para::obj;

// One paragraph of n lines ("line 0" ... "line n-1"), 10 pt each.
Paragraph lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "\n" : "") + std::string("line ") + std::to_string(i);
    return flat10(s);
}

InlineObject box_shape(std::uint32_t story, float h) {
    obj::Shape s;
    s.w = 100;
    s.h = h;
    s.story = story;
    s.float_.wrap = doc::para::Wrap::square;
    return InlineObject(s);
}

Paragraph anchor(InlineObject o) {
    Paragraph p = flat10("anchor");
    EXPECT_TRUE(p.insert_object(0, std::move(o), size10()));
    return p;
}

struct Shown {
    float y = 0;
    std::size_t l0 = 0, l1 = 0;
};

// The pieces of a story on the first page, top to bottom.
std::vector<Shown> shown(const DocLayout& laid, std::uint32_t story) {
    std::vector<Shown> out;
    for (const auto& it : laid.pages.at(0).items)
        if (const auto* l = it.get<placed::Lines>(); l && l->story == doc::StoryRef::Part(story))
            out.push_back({l->y, l->l0, l->l1});
    std::sort(out.begin(), out.end(), [](const Shown& a, const Shown& b) { return a.y < b.y; });
    return out;
}

// The frame of the object showing a story.
std::optional<Rect> frame_of(const DocLayout& laid, std::size_t nth) {
    std::size_t n = 0;
    for (const auto& it : laid.pages.at(0).items)
        if (const auto* o = it.get<placed::Object>(); o && o->text_box && n++ == nth) return o->rect;
    return std::nullopt;
}

TEST(PageTextBoxes, ABoxAloneClipsItsTextUnlessItGrowsWithIt) {
    for (bool grows : {false, true}) {
        Document d;
        std::uint32_t box = d.add_part(doc::PartKind::textBox, {doc::para_block(lines(8))});
        d.parts[box].body.autoFit = grows;
        d.body = {doc::para_block(anchor(box_shape(box, 3.6f * 2 + 45)))};
        LayoutCache cache;
        DocLayout laid = layout(d, cache, {});
        auto pieces = shown(laid, box);
        ASSERT_EQ(pieces.size(), 1u) << grows;
        EXPECT_EQ(pieces[0].l0, 0u);
        EXPECT_EQ(pieces[0].l1, grows ? 8u : 4u) << "4 lines of 10 pt fit 45 pt (half a point to spare)";
    }
}

TEST(PageTextBoxes, LinkedBoxesShowTheirStoryOnceInChainOrder) {
    Document d;
    std::uint32_t a = d.add_part(doc::PartKind::textBox, {doc::para_block(lines(7))});
    std::uint32_t b = d.add_part(doc::PartKind::textBox, {});
    std::uint32_t c = d.add_part(doc::PartKind::textBox, {});
    d.parts[a].body.next = b;
    d.parts[b].body.next = c;
    // The boxes stand one below another: a and b hold 4 lines each, so c stays empty.
    d.body = {doc::para_block(anchor(box_shape(a, 3.6f * 2 + 45))), doc::para_block(flat10(std::string(8, '\n'))),
              doc::para_block(anchor(box_shape(b, 3.6f * 2 + 45))), doc::para_block(flat10(std::string(8, '\n'))),
              doc::para_block(anchor(box_shape(c, 3.6f * 2 + 45)))};
    LayoutCache cache;
    DocLayout laid = layout(d, cache, {});
    ASSERT_FALSE(laid.pages.empty());
    auto fa = frame_of(laid, 0), fb = frame_of(laid, 1), fc = frame_of(laid, 2);
    ASSERT_TRUE(fa && fb && fc);
    ASSERT_LT(fa->y + fa->h, fb->y);
    // Every box edits the chain's first story.
    for (const auto& it : laid.pages[0].items)
        if (const auto* o = it.get<placed::Object>(); o && o->text_box) EXPECT_EQ(*o->text_box, a);
    auto pieces = shown(laid, a);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].l0, 0u);
    EXPECT_EQ(pieces[0].l1, 4u);
    EXPECT_NEAR(pieces[0].y, fa->y + 3.6f, 0.01);
    EXPECT_EQ(pieces[1].l0, 4u) << "the second box starts with the first line that did not fit";
    EXPECT_EQ(pieces[1].l1, 7u);
    EXPECT_NEAR(pieces[1].y, fb->y + 3.6f, 0.01) << "at the second box's inner top edge";
    EXPECT_TRUE(shown(laid, b).empty());
    EXPECT_TRUE(shown(laid, c).empty());
}

}  // namespace
}  // namespace quirewell::layout::test
