/*
 * Checks that drawing descriptions behave as plain values: enumerators map to words and back,
 * variant tags come from the alternative held, and graphics compare by content. chart_graphic()
 * builds one graphic with every kind of item plus an embedded source and a chart. The equality
 * tests copy it, change one thing in the copy and compare that with the untouched original.
 * Records held through Shared are checked twice, once for content with == and once for a common
 * allocation with ptr_eq.
 */
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/chart.hpp"
#include "doc/drawing/smart_art.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace quirewell::doc;
using namespace quirewell::doc::graphic;
using quirewell::base::Shared;

namespace {

// The words must be listed in enumerator order, because the position in the list is cast to E.
// With {"chart", "diagram", "ink"}, value 1 has to give "diagram" and "diagram" has to give value
// 1 back. This also needs enumerators that run from 0 without gaps.
template <class E>
void expect_round_trip(std::initializer_list<std::string_view> names) {
    // A list of the wrong length stops the helper here, before an index past the last enumerator
    // is cast. It also makes a newly added enumerator fail until its word is listed.
    ASSERT_EQ(keyword_count<E>(), names.size());
    std::size_t i = 0;
    for (auto name : names) {
        const auto e = static_cast<E>(i++);
        EXPECT_EQ(keyword(e), name);
        EXPECT_EQ(from_keyword<E>(name), e);
    }
}

TEST(Graphic, KeywordTables) {
    expect_round_trip<GraphicKind>({"chart", "diagram", "ink"});
    expect_round_trip<TextAlign>({"left", "center", "right"});
    expect_round_trip<PathSegKind>({"move", "line", "cubic", "close"});
    expect_round_trip<GraphicItemKind>({"shape", "path", "text", "image"});
}

TEST(Graphic, VariantTagsFollowTheAlternative) {
    EXPECT_EQ(keyword(kind_of(PathSeg{PathMove{1, 2}})), "move");
    EXPECT_EQ(keyword(kind_of(PathSeg{PathLine{1, 2}})), "line");
    EXPECT_EQ(keyword(kind_of(PathSeg{PathCubic{1, 2, 3, 4, 5, 6}})), "cubic");
    EXPECT_EQ(keyword(kind_of(PathSeg{PathClose{}})), "close");
    EXPECT_EQ(keyword(kind_of(GraphicItem{ShapeItem{}})), "shape");
    EXPECT_EQ(keyword(kind_of(GraphicItem{PathItem{}})), "path");
    EXPECT_EQ(keyword(kind_of(GraphicItem{TextItem{}})), "text");
    EXPECT_EQ(keyword(kind_of(GraphicItem{ImageItem{}})), "image");
}

// Each call makes its own source and chart records, so two calls give graphics that are equal but
// share nothing. The edit cases below reach the items by position (shape 0, path 1, text 2, image
// 3), and std::get throws if a different alternative stands there.
Graphic chart_graphic() {
    Graphic g;
    g.kind = GraphicKind::chart;
    g.w = 300;
    g.h = 200;
    g.items.push_back(
        ShapeItem{{0, 0, 300, 200}, para::ShapeKind::rectangle, props::Rgb{255, 255, 255}, props::Rgb{0, 0, 0}, 0.75f});
    g.items.push_back(PathItem{{PathMove{10, 10}, PathLine{50, 40}, PathCubic{60, 40, 70, 20, 80, 30}, PathClose{}},
                               std::nullopt,
                               props::Rgb{0x15, 0x60, 0x82},
                               1.5f});
    g.items.push_back(TextItem{
        {10, 5, 280, 20}, "Sales", 14, props::Rgb{0, 0, 0}, true, TextAlign::center, std::string("Liberation Sans")});
    g.items.push_back(ImageItem{{0, 0, 16, 16}, "image1.png"});
    g.source = Embedded{"<c:chartSpace/>",
                        {{"rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package",
                          "../embeddings/sheet1.xlsx", false}}};
    g.chart = chart::ChartSpec::sample(chart::ChartType::column);
    return g;
}

TEST(Graphic, CopiesShareAndCompareByContent) {
    const Graphic a = chart_graphic();
    Graphic b = a;
    EXPECT_EQ(a, b);
    // Equality alone would also hold for deep copies; ptr_eq shows that copying the graphic copied
    // only the handles.
    EXPECT_TRUE(Shared<chart::ChartSpec>::ptr_eq(*a.chart, *b.chart));
    EXPECT_TRUE(Shared<Embedded>::ptr_eq(*a.source, *b.source));

    // A separately built, equal description compares equal.
    const Graphic c = chart_graphic();
    EXPECT_FALSE(Shared<chart::ChartSpec>::ptr_eq(*a.chart, *c.chart));
    EXPECT_EQ(a, c);

    // Editing a copy replaces its own record only.
    b.chart->make_mut().series[0].values[0] = 9.0;
    EXPECT_NE(a, b);
    // The old record was still shared with a when make_mut ran, so a fresh sample must still match
    // it. A write through the shared allocation would show up here as 9.0.
    EXPECT_EQ(a.chart->get(), chart::ChartSpec::sample(chart::ChartType::column));

    // Assigning a again undoes the previous edit, so each inequality that follows has exactly one
    // cause.
    b = a;
    b.source->make_mut().refs[0].external = true;
    EXPECT_NE(a, b);
    b = a;
    b.smartArt = smart_art::SmartArtSpec::sample(smart_art::SmartArtLayout::cycle);
    EXPECT_NE(a, b);
    b = a;
    b.source.reset();
    EXPECT_NE(a, b);
}

TEST(Graphic, ItemEqualityFollowsNumberRules) {
    const Graphic a = chart_graphic();
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; they reach the
        // graphic only through the parameter.
        void (*edit)(Graphic&);
        bool equal;
    } cases[] = {
        {"−0 equals +0", [](Graphic& g) { std::get<ShapeItem>(g.items[0]).rect[0] = -0.0f; }, true},
        {"NaN width",
         [](Graphic& g) { std::get<ShapeItem>(g.items[0]).stroke_width = std::numeric_limits<float>::quiet_NaN(); },
         false},
        {"absent fill", [](Graphic& g) { std::get<ShapeItem>(g.items[0]).fill.reset(); }, false},
        {"other segment kind",
         [](Graphic& g) {
             // The coordinates are those of the PathLine being replaced, so only the kind of
             // segment differs.
             std::get<PathItem>(g.items[1]).segs[1] = PathMove{50, 40};
         },
         false},
        {"cubic control point", [](Graphic& g) { std::get<PathCubic>(std::get<PathItem>(g.items[1]).segs[2]).x2 = 71; },
         false},
        {"default face", [](Graphic& g) { std::get<TextItem>(g.items[2]).font.reset(); }, false},
        {"alignment", [](Graphic& g) { std::get<TextItem>(g.items[2]).align = TextAlign::left; }, false},
        {"media name", [](Graphic& g) { std::get<ImageItem>(g.items[3]).media = "image2.png"; }, false},
        {"painting order", [](Graphic& g) { std::swap(g.items[0], g.items[3]); }, false},
        {"kind", [](Graphic& g) { g.kind = GraphicKind::diagram; }, false},
        {"size", [](Graphic& g) { g.h = 201; }, false},
    };
    for (const auto& c : cases) {
        // Every case starts from a fresh copy, so edits never add up and the order of the table
        // doesn't matter.
        Graphic b = a;
        c.edit(b);
        EXPECT_EQ(a == b, c.equal) << c.what;
    }
}

}  // namespace

TEST(Graphic, RelationshipsCompareEveryMemberExactly) {
    const std::vector<EmbeddedRef> a = {{"rId1",
                                         "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
                                         "media/Image1.png", false}};
    auto b = a;
    EXPECT_EQ(a, b);
    b[0].target = "media/image1.png";
    EXPECT_NE(a, b) << "letter case of a target counts";
    // Puts the first target back, leaving the flag as the only difference.
    b = a;
    b[0].external = true;
    EXPECT_NE(a, b);
}
