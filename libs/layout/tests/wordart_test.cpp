// ZuvaArt geometry: preset warps, bending outlines and the paint layers of text effects.
#include "layout/wordart/wordart.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "doc/drawing/shape_look.hpp"
#include "doc/model/block.hpp"
#include "fonts/face.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/word.hpp"
#include "layout/display/page.hpp"
#include "layout/page/entry.hpp"
#include "support.hpp"

namespace quirewell::layout::wordart {
namespace {

using doc::wordart::TextWarp;
using fonts::GlyphPath;
using fonts::PathElement;
using Kind = fonts::PathElement::Kind;

TextWarp preset(std::string name, std::vector<std::pair<std::string, std::int64_t>> adj = {}) {
    TextWarp w;
    w.preset = std::move(name);
    w.adj = std::move(adj);
    return w;
}

TEST(WordArt, WarpsAreBuiltOnlyForBendingPresetsInARealBox) {
    EXPECT_FALSE(Warp::new_(preset("textWave1"), 0, 0, 0.5f, 100, 1));
    EXPECT_FALSE(Warp::new_(preset("textWave1"), 0, 0, 100, INFINITY, 1));
    for (const char* name : {"textPlain", "textNoShape", "textButton", "textwave1"})
        EXPECT_FALSE(Warp::new_(preset(name), 0, 0, 100, 100, 1)) << name;

    // Arch angles: "adj" in 60000ths of a degree, 10 to 350 degrees; the circle ignores it.
    auto up = [](std::int64_t adj) { return Warp::new_(preset("textArchUp", {{"adj", adj}}), 0, 0, 100, 100, 0.1f); };
    EXPECT_NEAR(-up(300000)->sweep, 10 * 0.017453292f, 1e-5f);
    EXPECT_NEAR(-up(24000000)->sweep, 350 * 0.017453292f, 1e-4f);
    EXPECT_NEAR(Warp::new_(preset("textArchUp"), 0, 0, 100, 100, 0.1f)->sweep, -3.1415927f, 1e-5f);
    auto circle = Warp::new_(preset("textCircle", {{"adj", 300000}}), 0, 0, 100, 100, 0.1f);
    EXPECT_NEAR(circle->sweep, -6.2431855f, 1e-5f);
    EXPECT_FLOAT_EQ(circle->thickness, 0.6f);
    auto nan_aspect = Warp::new_(preset("textArchDown"), 0, 0, 100, 100, NAN);
    EXPECT_FLOAT_EQ(nan_aspect->thickness, std::clamp(0.2f * 3.1415927f, 0.08f, 0.6f));

    // Curve amounts: only "adj", in 100000ths, up to the preset's largest.
    EXPECT_FLOAT_EQ(Warp::new_(preset("textWave1", {{"adj1", 1000}, {"adj2", 9000}}), 0, 0, 100, 100, 1)->amount,
                    0.125f);
    EXPECT_FLOAT_EQ(Warp::new_(preset("textInflate", {{"adj", 50000}}), 0, 0, 100, 100, 1)->amount, 0.45f);
    EXPECT_FLOAT_EQ(Warp::new_(preset("textChevron", {{"adj", 20000}}), 0, 0, 100, 100, 1)->amount, 0.2f);
}

TEST(WordArt, WarpsMapPointsOntoTheirShape) {
    auto chevron = *Warp::new_(preset("textChevron"), 10, 20, 100, 50, 1);
    // At the middle the top edge is at the rectangle's top, at the ends 0.4 of the height down.
    auto [mx, my] = chevron.map(0.5f, 0);
    EXPECT_FLOAT_EQ(mx, 60);
    EXPECT_FLOAT_EQ(my, 20);
    EXPECT_FLOAT_EQ(chevron.map(0, 0).second, 20 + 0.4f * 50);
    EXPECT_EQ(chevron.map(NAN, 0.5f), chevron.map(0, 0.5f));
    // Far outside: the profile is taken at t = 2, the x keeps going.
    auto [fx, fy] = chevron.map(3, 0);
    EXPECT_FLOAT_EQ(fx, 10 + 300);
    EXPECT_FLOAT_EQ(fy, 20 + chevron_up(2, 0.4f).first * 50);

    // The arch over the top: its left edge at the left end of the ellipse, its middle on top.
    auto arch = *Warp::new_(preset("textArchUp"), 0, 0, 200, 100, 0.1f);
    auto [lx, ly] = arch.map(0, 0);
    EXPECT_NEAR(lx, 0, 1e-3f);
    EXPECT_NEAR(ly, 50, 1e-3f);
    auto [tx, ty] = arch.map(0.5f, 0);
    EXPECT_NEAR(tx, 100, 1e-3f);
    EXPECT_NEAR(ty, 0, 1e-3f);
    EXPECT_GT(arch.map(0.5f, 1).second, ty) << "the text's bottom lies inward";
}

TEST(WordArt, BendingCutsLinesIntoStepsAndKeepsCloses) {
    auto warp = *Warp::new_(preset("textWave1"), 0, 0, 96, 10, 1);
    auto count_lines = [](const GlyphPath& p) {
        return std::count_if(p.begin(), p.end(), [](const PathElement& e) { return e.kind == Kind::line; });
    };
    GlyphPath zero{{Kind::move, {{{5, 5}}}}, {Kind::line, {{{5, 5}}}}, {Kind::close, {}}};
    auto bent = warp_path(zero, warp, 0, 0, 96, 10);
    EXPECT_EQ(count_lines(bent), 1);
    EXPECT_EQ(bent.back().kind, Kind::close);
    // Steps are 1 pt (width / 96) long; a line of 1000 steps gives 256 pieces at most.
    GlyphPath long_line{{Kind::move, {{{0, 0}}}}, {Kind::line, {{{1000, 0}}}}};
    EXPECT_EQ(count_lines(warp_path(long_line, warp, 0, 0, 96, 10)), 256);
    GlyphPath short_line{{Kind::move, {{{0, 0}}}}, {Kind::line, {{{10, 0}}}}};
    EXPECT_EQ(count_lines(warp_path(short_line, warp, 0, 0, 96, 10)), 10);
    // A curve is flattened first; its points land on the warped shape.
    GlyphPath curve{{Kind::move, {{{0, 10}}}}, {Kind::quad, {{{48, 10}, {96, 10}}}}};
    for (const auto& e : warp_path(curve, warp, 0, 0, 96, 10)) {
        float u = float(e.p[0].x) / 96;
        EXPECT_NEAR(e.p[0].y, wave(u, 0.125f).second * 10, 0.05) << u;
    }
}

TEST(WordArt, GlyphOutlinesAreScaledAndPlacedOnTheBaseline) {
    auto face = fonts::word::resolve("Source Sans 3", false, false).face;
    ASSERT_TRUE(face);
    GlyphPath raw = face->glyph_outline(36);
    ASSERT_FALSE(raw.empty());
    float size = float(face->units_per_em);
    GlyphPath placed = glyph_path(*face, {{36, 100, 200}, {36, NAN, 0}}, false, size);
    ASSERT_EQ(placed.size(), raw.size()) << "a glyph without a position is left out";
    EXPECT_NEAR(placed[0].p[0].x, raw[0].p[0].x + 100, 1e-6);
    EXPECT_NEAR(placed[0].p[0].y, raw[0].p[0].y + 200, 1e-6);
}

// Outlines come from the font database's shared cache, keyed by face and glyph: a second face
// under the same key gets the outline cached for the first, not one read from its own font.
TEST(WordArt, GlyphOutlinesComeFromTheSharedCache) {
    auto face = fonts::word::resolve("Source Sans 3", false, false).face;
    ASSERT_TRUE(face);
    const auto cached = fonts::FontDb::global().outline(*face, 36);
    ASSERT_TRUE(cached && !cached->empty());
    const auto bytes = fonts::FontBytes::map_file(
        std::string(quirewell::testing::testdata_dir()) + "/fonts/InterVariable-subset.ttf", 1 << 24);
    ASSERT_TRUE(bytes);
    auto other = fonts::make_face(*bytes, 0, "Inter", "Regular", "Inter", {});
    ASSERT_TRUE(other);
    ASSERT_NE(other->glyph_outline(36), *cached) << "the two fonts draw glyph 36 differently";
    other->id = face->id;
    other->units_per_em = face->units_per_em;
    EXPECT_EQ(glyph_path(*other, {{36, 0, 0}}, false, float(face->units_per_em)), *cached);
}

GlyphPath square() {
    return {{Kind::move, {{{0, 0}}}},
            {Kind::line, {{{10, 0}}}},
            {Kind::line, {{{10, 20}}}},
            {Kind::line, {{{0, 20}}}},
            {Kind::close, {}}};
}

TEST(WordArt, PaintLayersDrawReflectionShadowGlowFillAndOutlineInOrder) {
    const doc::props::Rgb red{255, 0, 0}, blue{0, 0, 255};
    doc::wordart::TextEffects none;
    EXPECT_TRUE(art_layers({}, none, red, 1).empty());
    auto plain = art_layers(square(), none, red, NAN);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(std::get<SolidPaint>(plain[0].paint), (SolidPaint{red, 1}));

    doc::wordart::TextEffects fx;
    fx.outline = doc::wordart::TextOutline{blue, 0.1f, 0};
    doc::effects::Shadow sh;
    sh.blur = 0;
    sh.distance = 5;
    sh.angle = 90;
    sh.transparency = 50;
    fx.shadow = sh;
    fx.reflection = doc::wordart::Reflection{50, 0, 2, 0.5f};
    auto layers = art_layers(square(), fx, red, 1);
    ASSERT_EQ(layers.size(), 4u);
    // The reflection: mirrored below the text, fading over 1 % of its height.
    const auto& refl = std::get<LinearPaint>(layers[0].paint);
    EXPECT_NEAR(layers[0].path[0].p[0].y, 2 * 20 + 2, 1e-6);
    EXPECT_FLOAT_EQ(refl.start.second, 22);
    EXPECT_FLOAT_EQ(refl.end.second, 22 + 0.2f);
    EXPECT_EQ(refl.stops[0].color, red);
    // The shadow: one fill moved down by its distance, at its alpha.
    EXPECT_FALSE(layers[1].stroke);
    EXPECT_NEAR(layers[1].path[0].p[0].y, 5, 1e-4);
    EXPECT_FLOAT_EQ(std::get<SolidPaint>(layers[1].paint).alpha, 0.5f);
    // Fill in the run's colour, then the outline at least 0.25 wide.
    EXPECT_EQ(std::get<SolidPaint>(layers[2].paint), (SolidPaint{red, 1}));
    EXPECT_FLOAT_EQ(*layers[3].stroke, 0.25f);

    // No outline colour: no outline layer; a shadow without alpha adds nothing.
    fx.outline->color.reset();
    fx.shadow->transparency = 100;
    fx.reflection.reset();
    EXPECT_EQ(art_layers(square(), fx, red, 1).size(), 1u);

    // A glow whose bands are all thin adds nothing; a wide one strokes bands.
    doc::wordart::TextEffects glow;
    glow.glow = doc::effects::Glow{blue, 0.05f, 0};
    EXPECT_EQ(art_layers(square(), glow, red, 1).size(), 1u);
    glow.glow->size = 6;
    auto glowing = art_layers(square(), glow, red, 1);
    ASSERT_GT(glowing.size(), 2u);
    EXPECT_TRUE(glowing.front().stroke);

    // A gradient fill runs across the box at its angle.
    doc::wordart::TextEffects grad;
    grad.fill = (doc::wordart::TextFill{doc::wordart::TextFill::Gradient{{{0, red, 0}, {100, blue, 0}}, 90}});
    auto g = art_layers(square(), grad, red, 1);
    ASSERT_EQ(g.size(), 1u);
    const auto& lp = std::get<LinearPaint>(g[0].paint);
    EXPECT_NEAR(lp.start.first, 5, 1e-4);
    EXPECT_NEAR(lp.start.second, 0, 1e-4);
    EXPECT_NEAR(lp.end.second, 20, 1e-4);
    EXPECT_FLOAT_EQ(lp.stops[1].pos, 1);
}

TEST(WordArt, AWarpedTextBoxDrawsItsTextBentOverTheBox) {
    test::RealFonts fonts;
    for (const char* name : {"textArchUp", "textPlain", "textNoShape"}) {
        SCOPED_TRACE(name);
        doc::Document d;
        // Text effects make the text draw as outlines even without a bend.
        auto text = test::para10("WORD ART");
        doc::wordart::TextEffects fx;
        fx.shadow = doc::effects::Shadow{};
        ASSERT_TRUE(text.format(0, 4, [&](doc::props::CharProps& c) { c.text_effects = fx; }));
        std::uint32_t story = d.add_part(doc::PartKind::textBox, {doc::para_block(std::move(text))});
        doc::para::obj::Shape shape;
        shape.w = 200;
        shape.h = 100;
        shape.story = story;
        shape.float_.wrap = doc::para::Wrap::square;
        shape.extra.warp = preset(name);
        auto p = test::para10("x");
        ASSERT_TRUE(p.insert_object(0, doc::para::InlineObject(shape), test::size10()));
        d.body = {doc::para_block(std::move(p))};
        LayoutCache cache;
        DocLayout laid = layout(d, cache, {});
        Rect box;
        for (const auto& it : laid.pages[0].items)
            if (const auto* o = it.get<placed::Object>(); o && o->text_box) box = o->rect;
        ASSERT_GT(box.w, 0);
        auto draws = display::page_display(d, laid.pages[0], {});
        std::size_t art = 0;
        double top = 1e9, left = 1e9, right = -1e9;
        for (const auto& c : draws)
            if (const auto* z = std::get_if<display::ZuvaArt>(&c)) {
                ++art;
                auto b = fonts::path_bounds(z->path);
                ASSERT_TRUE(b);
                top = std::min(top, b->y_min);
                left = std::min(left, b->x_min);
                right = std::max(right, b->x_max);
            }
        if (std::string_view(name) != "textArchUp") {
            // A preset that does not bend leaves the text as it is: plain glyphs, and the
            // outlines of the text with effects unbent where the text stands.
            std::size_t glyphs = 0;
            for (const auto& c : draws)
                if (const auto* g = std::get_if<display::Glyphs>(&c); g && !g->glyphs.empty()) ++glyphs;
            EXPECT_GT(glyphs, 0u);
            ASSERT_GT(art, 0u);
            EXPECT_GE(left, box.x + 7.2 - 0.5);
            EXPECT_LT(right, box.x + box.w / 2) << "\"WORD\" keeps its width";
            continue;
        }
        ASSERT_GT(art, 0u);
        // The run drawn by its effects still carries its text, painting nothing, after the
        // bent outlines; the plain run is bent whole.
        bool carrier = false, plain = false;
        for (const auto& c : draws)
            if (const auto* g = std::get_if<display::Glyphs>(&c)) {
                carrier = carrier || (g->text == "WORD" && g->opacity == 0);
                plain = plain || (g->text.find("ART") != std::string::npos && g->opacity > 0);
            }
        EXPECT_TRUE(carrier);
        EXPECT_FALSE(plain);
        EXPECT_TRUE(std::holds_alternative<display::Glyphs>(draws.back())) << "after the outlines";
        EXPECT_NEAR(top, box.y + 3.6, 1.0) << "the arch's top touches the inner rectangle";
        EXPECT_GE(left, box.x + 7.2 - 0.5);
        EXPECT_LE(right, box.x + box.w - 7.2 + 0.5);
    }
}

}  // namespace
}  // namespace quirewell::layout::wordart
