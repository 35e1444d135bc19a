// The placement helpers of the flow: cutting a box's items at a height, the wrap area of a
// floating object, floating tables moving clear of each other, and paragraph pieces with their
// shading and borders.
#include <gtest/gtest.h>

#include "layout/page/floats.hpp"
#include "layout/page/pass.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

SharedPara laid_out(const doc::para::Paragraph& p, float width = 300) {
    doc::Document d;
    return SharedPara(para::layout_para(p, env_of(d, width)));
}

// Lines 0..3 of a three-line paragraph (10 pt lines) at y.
Placed piece(const SharedPara& pl, float y) {
    return Placed(placed::Lines{doc::StoryRef::Body(), doc::Path::top(0), pl, 0,
                                static_cast<std::uint32_t>(pl->lines.size()), 0, y});
}

TEST(FlowHelpers, FitBoxKeepsLinesWithHalfAPointToSpare) {
    SharedPara pl = laid_out(flat10("a\nb\nc"));
    ASSERT_EQ(pl->lines.size(), 3u);
    auto kept = [&](const std::vector<Placed>& items) {
        std::vector<std::pair<std::size_t, std::size_t>> out;
        for (const auto& it : items)
            if (const auto* l = it.get<placed::Lines>()) out.emplace_back(l->l0, l->l1);
        return out;
    };
    using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;
    std::vector<Placed> items{piece(pl, 0), piece(pl, 40)};
    EXPECT_EQ(kept(fit_box(items, 20 - 0.4f)), (Ranges{{0, 2}}));
    EXPECT_EQ(kept(fit_box(items, 20 - 0.6f)), (Ranges{{0, 1}}));
    // The first piece keeps its first line even when it overflows; later pieces do not.
    EXPECT_EQ(kept(fit_box(items, 3)), (Ranges{{0, 1}}));
    EXPECT_EQ(kept(fit_box({piece(pl, 0), piece(pl, 10)}, 15)), (Ranges{{0, 1}}));
    // Fills are cut at the line, rules clamped, pictures kept only when they start above it.
    const auto picture = [](Rect r) {
        placed::Image i;
        i.rect = r;
        return Placed(i);
    };
    std::vector<Placed> others{Placed(placed::Fill{{0, 0, 50, 100}, {1, 2, 3}}), Placed(placed::Rule{0, 5, 0, 100, {}}),
                               picture({0, 40, 10, 10}), picture({0, 60, 10, 10})};
    auto cut = fit_box(others, 50);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_FLOAT_EQ(cut[0].get<placed::Fill>()->rect.h, 50.5f);
    EXPECT_FLOAT_EQ(cut[1].get<placed::Rule>()->y1, 50.5f);
    EXPECT_FLOAT_EQ(cut[2].get<placed::Image>()->rect.y, 40);
}

TEST(FlowHelpers, WrapAreasOfTurnedObjects) {
    doc::para::Float fl;
    fl.wrap = doc::para::Wrap::square;
    fl.dist = 9;
    fl.rot = 90;
    auto area = wrap_area({100, 100, 100, 50}, fl, std::nullopt);
    ASSERT_TRUE(area);
    EXPECT_NEAR(area->rect.w, 68, 0.01);
    EXPECT_NEAR(area->rect.h, 100, 0.01);
    EXPECT_NEAR(area->rect.x + area->rect.w / 2, 150, 0.01);
    EXPECT_NEAR(area->rect.y + area->rect.h / 2, 125, 0.01);
    EXPECT_FALSE(area->top_bottom);
    fl.wrap = doc::para::Wrap::topAndBottom;
    EXPECT_TRUE(wrap_area({100, 100, 100, 50}, fl, std::nullopt)->top_bottom);
    for (auto w : {doc::para::Wrap::inline_, doc::para::Wrap::behindText, doc::para::Wrap::inFrontOfText}) {
        fl.wrap = w;
        EXPECT_FALSE(wrap_area({100, 100, 100, 50}, fl, std::nullopt));
    }
}

// A tight or through wrap follows the object's polygon; without one, or with one too small to
// make a contour, the object keeps a square area.
TEST(FlowHelpers, WrapAreasFollowThePolygon) {
    doc::para::Float fl;
    fl.wrap = doc::para::Wrap::tight;
    const Rect r{100, 100, 100, 50};
    const std::vector<contour::Pt> diamond{{0.5f, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}};
    auto area = wrap_area(r, fl, diamond);
    ASSERT_TRUE(area);
    ASSERT_TRUE(area->contour);
    EXPECT_EQ(area->contour->points().size(), 4u);
    EXPECT_FALSE(area->contour->through());
    fl.wrap = doc::para::Wrap::through;
    ASSERT_TRUE(wrap_area(r, fl, diamond)->contour);
    EXPECT_TRUE(wrap_area(r, fl, diamond)->contour->through());
    for (const auto& polygon :
         {std::optional<std::vector<contour::Pt>>{}, std::optional<std::vector<contour::Pt>>{{{0, 0}, {1, 1}}}}) {
        auto square = wrap_area(r, fl, polygon);
        ASSERT_TRUE(square);
        EXPECT_FALSE(square->contour);
        EXPECT_FLOAT_EQ(square->rect.w, 100);
        EXPECT_FLOAT_EQ(square->rect.h, 50);
    }
    fl.wrap = doc::para::Wrap::square;
    EXPECT_FALSE(wrap_area(r, fl, diamond)->contour) << "a square wrap ignores the polygon";
}

TEST(FlowHelpers, FloatingTablesMoveClearOfEachOther) {
    doc::props::TableFloat fl;
    fl.dist = {0, 6, 0, 0};
    const Rect first{72, 100, 200, 50};
    Rect moved = clear_of_float_tables({72, 100, 200, 50}, fl, {first}, 0, 72);
    EXPECT_FLOAT_EQ(moved.y, 150 + 6) << "the first one's bottom plus its own top distance";
    fl.overlap = true;
    EXPECT_FLOAT_EQ(clear_of_float_tables({72, 100, 200, 50}, fl, {first}, 0, 72).y, 100);
    // Others reaching ever lower, each move clearing one of them: the table stops after 64.
    fl.overlap = false;
    fl.dist = {0, 0, 0, 0};
    std::vector<Rect> stairs;
    for (int i = 0; i < 100; ++i) stairs.push_back({72, 100 + 10.0f * float(i), 200, 10.5f});
    Rect stopped = clear_of_float_tables({72, 100, 200, 5}, fl, stairs, 0, 72);
    EXPECT_NEAR(stopped.y, 100 + 10.0f * 64 + 0.5f, 0.01);
    // A table placed by an offset from the column or margin, once moved, stands at least its
    // left distance inside that area (x = max(its x, area left + left distance)); a page-relative,
    // aligned or negatively offset table, one whose x holds a cell margin, or one not moved keeps
    // its x.
    struct Case {
        doc::para::Anchor h;
        float x, left, shift;
        bool align;
        float y_at, want_x;
    } cases[] = {
        {doc::para::Anchor::column, 0, 10, 0, false, 100, 82},
        {doc::para::Anchor::margin, 4, 18, 0, false, 100, 90},
        {doc::para::Anchor::margin, 30, 18, 0, false, 100, 102},
        {doc::para::Anchor::margin, 4, 18, 0, false, 300, 76},
        {doc::para::Anchor::page, 0, 9, 0, false, 100, 72},
        {doc::para::Anchor::margin, -4, 18, 0, false, 100, 68},
        {doc::para::Anchor::margin, 0, 18, 5.4f, false, 100, 72},
        {doc::para::Anchor::column, 0, 18, 0, true, 100, 72},
    };
    for (const auto& c : cases) {
        doc::props::TableFloat g;
        g.hRel = c.h;
        g.x = c.x;
        g.dist = {c.left, 0, 0, 0};
        if (c.align) g.hAlign = doc::para::FloatAlign::start;
        const Rect r = clear_of_float_tables({72 + c.x, c.y_at, 200, 50}, g, {first}, c.shift, 72);
        EXPECT_FLOAT_EQ(r.y, c.y_at == 100 ? 150 : c.y_at) << int(c.h) << " " << c.x;
        EXPECT_FLOAT_EQ(r.x, c.want_x) << int(c.h) << " " << c.x;
    }
}

TEST(FlowHelpers, ParagraphPiecesCarryShadingAndBorders) {
    doc::para::Paragraph p = flat10("a\nb\nc");
    p.props.mut().shading = doc::props::Rgb{200, 200, 200};
    doc::props::Borders b;
    b.top = b.bottom = doc::props::Border{doc::props::BorderStyle::single, 1, std::nullopt, 2};
    p.props.mut().borders = b;
    SharedPara pl = laid_out(p);
    ASSERT_EQ(pl->lines.size(), 3u);
    auto kinds = [](const std::vector<Placed>& items) {
        std::string s;
        for (const auto& it : items) s += it.get<placed::Fill>() ? 'F' : it.get<placed::Rule>() ? 'R' : 'L';
        return s;
    };
    std::vector<Placed> head, tail;
    push_para(head, doc::StoryRef::Body(), doc::Path::top(0), pl, 72, 100, 300, 0, 2);
    push_para(tail, doc::StoryRef::Body(), doc::Path::top(0), pl, 72, 300, 300, 2, 3);
    EXPECT_EQ(kinds(head), "FLR") << "the top border only with the first piece";
    EXPECT_EQ(kinds(tail), "FLR") << "the bottom border only with the last";
    const auto& fill = *head[0].get<placed::Fill>();
    EXPECT_FLOAT_EQ(fill.rect.x, 72 - 4) << "borders without a left one: 4 pt beyond the text";
    EXPECT_FLOAT_EQ(fill.rect.w, 300 + 8);
    EXPECT_FLOAT_EQ(head[2].get<placed::Rule>()->y0, 100 - 2) << "the top border's space above the text";
    EXPECT_FLOAT_EQ(tail[2].get<placed::Rule>()->y0, 300 + 10 + 2);
    std::vector<Placed> none;
    push_para(none, doc::StoryRef::Body(), doc::Path::top(0), pl, 72, 100, 300, 0, 0);
    push_para(none, doc::StoryRef::Body(), doc::Path::top(0), pl, 72, 100, 300, 3, 4);
    EXPECT_TRUE(none.empty());
}

// A footnote's box is cut only below one of its own lines, never inside a picture or a table
// of the note and never at its very bottom; the part after the cut moves up to its first line.
TEST(FlowHelpers, NoteBoxesCutBelowTheirOwnLinesOnly) {
    const std::uint32_t note = 5;
    const auto own = [&](const SharedPara& pl, float y) {
        return Placed(placed::Lines{doc::StoryRef::Part(note), doc::Path::top(0), pl, 0,
                                    static_cast<std::uint32_t>(pl->lines.size()), 0, y});
    };
    SharedPara four = laid_out(flat10("a\nb\nc\nd")), three = laid_out(flat10("e\nf\ng")),
               two = laid_out(flat10("h\ni")), one = laid_out(flat10("j"));
    placed::Image picture;
    picture.rect = {200, 15, 40, 20};  // beside lines b and c
    doc::Path in_cell = doc::Path::top(2);
    in_cell.ix.insert(in_cell.ix.end(), {0, 0, 0});
    NoteBox box{{Placed(placed::Fill{{0, 0, 50, 100}, {1, 2, 3}}), own(four, 0), Placed(picture), own(three, 60),
                 Placed(placed::Lines{doc::StoryRef::Part(note), in_cell, two, 0, 2, 0, 90}), own(one, 110)},
                note,
                120,
                false};
    // Line bottoms 10 to 40, 70 to 90 and 120: 20 and 30 lie inside the picture's span, 120 at
    // the bottom; the lines in the table cell offer no cut.
    EXPECT_EQ(box.cuts(), (std::vector<float>{10, 40, 70, 80, 90}));

    auto [head, tail] = box.split(40);
    EXPECT_FLOAT_EQ(head.height, 40);
    EXPECT_EQ(head.kind, 0);
    EXPECT_EQ(tail.kind, 1);
    EXPECT_EQ(tail.id, note);
    ASSERT_EQ(head.items.size(), 3u) << "the fill's upper part, the first paragraph, the picture";
    EXPECT_FLOAT_EQ(head.items[0].get<placed::Fill>()->rect.h, 40);
    ASSERT_EQ(tail.items.size(), 4u);
    // The tail moves up by 60, to its first line; its fill, from 40 to 100, starts at 0.
    const auto* fill = tail.items[0].get<placed::Fill>();
    ASSERT_TRUE(fill);
    EXPECT_FLOAT_EQ(fill->rect.y, 0);
    EXPECT_FLOAT_EQ(fill->rect.h, 40);
    EXPECT_FLOAT_EQ(tail.items[1].get<placed::Lines>()->y, 0);
    EXPECT_FLOAT_EQ(tail.items[3].get<placed::Lines>()->y, 50);
    EXPECT_FLOAT_EQ(tail.height, 60);

    // A cut through a paragraph: its lines above the cut stay, the rest goes on from the top.
    auto [upper, rest] = NoteBox{{own(four, 0)}, note, 40, 1}.split(20);
    ASSERT_EQ(upper.items.size(), 1u);
    EXPECT_EQ(upper.items[0].get<placed::Lines>()->l1, 2u);
    EXPECT_EQ(upper.kind, 1) << "a continued note stays continued";
    ASSERT_EQ(rest.items.size(), 1u);
    const auto* lower = rest.items[0].get<placed::Lines>();
    EXPECT_EQ(lower->l0, 2u);
    EXPECT_FLOAT_EQ(lower->y, 0);
    EXPECT_FLOAT_EQ(rest.height, 20);
}

}  // namespace
}  // namespace quirewell::layout::test
