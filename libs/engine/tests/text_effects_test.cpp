// ZuvaArt text effects through Session::run: reading fills, outlines, shadows, glows and
// reflections, preset styles composed with single effects, clearing, and the ribbon commands.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "command_fixture.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/drawing/wordart.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/wordart/wordart.hpp"
#include "engine/session.hpp"
#include "fonts/shape.hpp"
#include "fonts/word.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using doc::wordart::TextEffects;
using doc::wordart::TextFill;
using nlohmann::json;

namespace {

class TextEffectsCmd : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("text")};
    void SetUp() override { s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 4)}; }
    const doc::Box<TextEffects>& fx() const {
        return s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->props_at(1).text_effects;
    }
    void run(std::string_view id, const json& args) {
        auto r = s.run(id, args);
        ASSERT_TRUE(r) << id << " " << args.dump() << ": " << r.error().message();
    }
    std::string fails(const json& args) {
        auto r = s.run("format.textEffects", args);
        return r ? std::string("(succeeded)") : r.error().message();
    }
};

TEST_F(TextEffectsCmd, Fills) {
    run("format.textEffects", json{{"fill", {{"gradient", {"FF0000", "nope", "#00FF00", 3, "0000ff"}}}}});
    ASSERT_TRUE(fx() && fx()->fill);
    const auto& stops = fx()->fill->as<doc::wordart::TextFill::Gradient>()->stops;
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[1].pos, 50.0f);
    EXPECT_EQ(stops[1].color.hex(), "00FF00");
    EXPECT_EQ(fx()->fill->as<doc::wordart::TextFill::Gradient>()->angle, 90.0f);
    run("format.textEffects", json{{"fill", {{"gradient", json::array()}}}});
    EXPECT_FALSE(fx());  // like a null fill: the run's own colour shows
    run("format.textEffects", json{{"fill", " #336699 "}});
    EXPECT_EQ(fx()->fill->as<doc::wordart::TextFill::Solid>()->color.hex(), "336699");
    EXPECT_EQ(fails(json{{"fill", "None"}}), "bad parameters: `fill`: a colour, \"none\", an object or null");
    EXPECT_EQ(fails(json{{"fill", 3}}), "bad parameters: `fill`: a colour, \"none\", an object or null");
}

TEST_F(TextEffectsCmd, OutlinesShadowsGlowsReflections) {
    run("format.textEffects", json{{"outline", json::object()}});
    EXPECT_EQ(fx()->outline->color->hex(), "000000");
    EXPECT_EQ(fx()->outline->width, 0.75f);
    EXPECT_EQ(fails(json{{"outline", "nope"}}), "bad parameters: `outline`: a colour");
    EXPECT_EQ(fails(json{{"outline", 2}}), "bad parameters: `outline`: a colour, \"none\", an object or null");
    run("format.textEffects", json{{"shadow", {{"angle", -90}, {"distance", 999}}}});
    EXPECT_EQ(fx()->shadow->angle, 270.0f);
    EXPECT_EQ(fx()->shadow->distance, 200.0f);
    EXPECT_EQ(fails(json{{"shadow", "sideways"}}), "bad parameters: unknown shadow preset `sideways`");
    run("format.textEffects", json{{"glow", 500}});
    EXPECT_EQ(fx()->glow->size, 150.0f);
    // A size past the range of a float is clamped like any other; in an object, a size that is no
    // finite float gives the default size.
    const std::pair<json, float> sizes[] = {{1e39, 150.0f}, {-1e39, 0.0f}, {{{"size", 1e39}}, 5.0f}};
    for (const auto& [glow, size] : sizes) {
        run("format.textEffects", json{{"glow", 3}});
        run("format.textEffects", json{{"glow", glow}});
        if (size == 0) {
            EXPECT_FALSE(fx()->glow) << glow;
        } else {
            ASSERT_TRUE(fx()->glow) << glow;
            EXPECT_EQ(fx()->glow->size, size) << glow;
        }
    }
    run("format.textEffects", json{{"glow", {{"size", -1}}}});
    EXPECT_FALSE(fx()->glow);
    run("format.textEffects", json{{"reflection", true}});
    EXPECT_EQ(fx()->reflection->size, 50.0f);
    EXPECT_EQ(fails(json{{"reflection", "yes"}}), "bad parameters: `reflection`: true, an object or null");
    run("format.textEffects", json{{"clear", true}});
    EXPECT_FALSE(fx());
}

TEST_F(TextEffectsCmd, StylesWithSingleEffects) {
    run("format.textEffects", json{{"glow", 8}, {"style", "sunset"}});
    ASSERT_TRUE(fx());
    EXPECT_EQ(fx()->fill->kind(), TextFill::Kind::gradient);
    EXPECT_EQ(fx()->glow->size, 8.0f);
    EXPECT_EQ(fx()->glow->color.hex(), s.doc.settings.themeColors[4].hex());
    const auto before = s.doc;
    EXPECT_EQ(fails(json{{"style", "solid"}, {"fill", "zz"}}),
              "bad parameters: `fill`: a colour, \"none\", an object or null");
    EXPECT_EQ(s.doc, before);
    EXPECT_EQ(fails(json{{"style", "plaid"}}), "bad parameters: unknown ZuvaArt style `plaid`");
    run("format.textEffects", json{{"style", "hollow"}, {"outline", nullptr}});
    EXPECT_EQ(fx()->fill->kind(), TextFill::Kind::none);
    EXPECT_FALSE(fx()->outline);
    // A theme list shorter than five gives glows in the default accent.
    s.doc.settings.themeColors.resize(3);
    run("format.textEffects", json{{"glow", 4}});
    EXPECT_EQ(fx()->glow->color.hex(), "156082");
}

TEST_F(TextEffectsCmd, RibbonCommands) {
    run("zuvaArt.textFill", json{{"color", "FF0000"}});
    EXPECT_EQ(fx()->fill->as<doc::wordart::TextFill::Solid>()->color.hex(), "FF0000");
    run("zuvaArt.textFill", json::object());
    EXPECT_FALSE(fx());
    run("zuvaArt.textOutline", json{{"outline", "none"}});
    EXPECT_FALSE(fx()->outline->color);
    run("zuvaArt.textOutline", json("00FF00"));
    EXPECT_EQ(fx()->outline->color->hex(), "00FF00");
    auto r = s.run("zuvaArt.style", json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "bad parameters: `style` (string) is required");
    run("zuvaArt.style", json{{"style", "glowing"}});
    EXPECT_TRUE(fx()->glow);
}

}  // namespace

namespace {

class InsertArt : public engine::testing::CommandTest {};

TEST_F(InsertArt, InsertSizedAndSelected) {
    load("before after");
    auto r = run("insert.zuvaArt");
    ASSERT_TRUE(r.contains("story"));
    const uint32_t part = r["story"];
    const auto& box = *s.doc.parts.at(part).blocks.front()->para();
    EXPECT_EQ(box.text, "Your text here");
    EXPECT_EQ(box.props->align, doc::props::Align::center);
    EXPECT_EQ(box.props_at(1).size, 36.0f);
    EXPECT_EQ(box.props_at(1).bold, true);
    ASSERT_TRUE(box.props_at(1).text_effects);
    EXPECT_EQ(s.selection.anchor, s.doc.start_of(doc::StoryRef::Part(part)));
    EXPECT_EQ(s.selection.focus, s.doc.end_of(doc::StoryRef::Part(part)));
    const auto* shape = para(0).object_at(0)->as<doc::para::obj::Shape>();
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->story, part);
    EXPECT_GE(shape->w, 72.0f);
    EXPECT_EQ(shape->h, 55.800003f) << "the float just above 55.8";
    EXPECT_EQ(shape->float_.wrap, doc::para::Wrap::inFrontOfText);

    // Warps set the height; the caret in the box's text finds its shape.
    run("zuvaArt.transform", json{{"preset", "textCircle"}, {"adj", 5e12}});
    const auto* warped = para(0).object_at(0)->as<doc::para::obj::Shape>();
    EXPECT_EQ(warped->extra.warp->preset, "textCircle");
    EXPECT_EQ(warped->extra.warp->adj_value("adj"), 100000000);
    EXPECT_EQ(run("zuvaArt.transform", json{{"preset", "none"}}), (json{{"transform", nullptr}}));
    EXPECT_EQ(fails("zuvaArt.transform", json{{"preset", "TextCircle"}}),
              "bad parameters: unknown text warp `TextCircle`");
    // The shape selected as an object is warped too; a range wider than the object is no target.
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
    EXPECT_EQ(run("zuvaArt.transform", json{{"preset", "textWave1"}}), (json{{"transform", "textWave1"}}));
    EXPECT_EQ(para(0).object_at(0)->as<doc::para::obj::Shape>()->extra.warp->preset, "textWave1");
    caret(0, 5);
    EXPECT_EQ(fails("zuvaArt.transform", json{{"preset", "textWave1"}}),
              "not available: select a shape or ZuvaArt first");

    load("x");
    r = run("insert.zuvaArt", json{{"text", " \t\n "}, {"transform", "textArchUp"}});
    const auto* arch = para(0).object_at(0)->as<doc::para::obj::Shape>();
    EXPECT_EQ(s.doc.parts.at(r["story"].get<uint32_t>()).blocks.front()->para()->text, "Your text here");
    EXPECT_EQ(arch->h, arch->w / 2);
    EXPECT_EQ(fails("insert.zuvaArt", json{{"style", "Solid"}}), "bad parameters: unknown ZuvaArt style `Solid`");
}

// Effects go to a text box's whole text when its shape is the one selected object or the caret
// stands in the box; any other selection is formatted where it stands.
TEST_F(InsertArt, EffectsGoToTheWholeTextOfTheSelectedBox) {
    load("before after");
    const uint32_t part = run("insert.zuvaArt")["story"];
    const doc::StoryRef box = doc::StoryRef::Part(part);
    const auto box_text = [&]() -> const doc::para::Paragraph& { return *s.doc.parts.at(part).blocks.front()->para(); };
    const auto object_len = [&] { return base::utf8::decode(para(0).text, 0).len; };
    // The shape itself selected: every run of the box changes, the body's text does not.
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, object_len())};
    const json r = run("format.textEffects", json{{"clear", true}, {"glow", 8}});
    EXPECT_TRUE(r.contains("anchor") && r.contains("focus")) << r.dump();
    for (std::size_t at : {std::size_t{1}, box_text().text.size() - 1}) {
        ASSERT_TRUE(box_text().props_at(at).text_effects) << at;
        EXPECT_EQ(box_text().props_at(at).text_effects->glow->size, 8.0f) << at;
        EXPECT_FALSE(box_text().props_at(at).text_effects->fill) << "cleared before the glow";
    }
    EXPECT_FALSE(para(0).props_at(object_len() + 1).text_effects) << "the body's text is left alone";
    // A caret inside the box: again the whole box.
    doc::Pos inside = s.doc.start_of(box);
    inside.off = 3;
    s.selection = Selection::caret(inside);
    run("format.textEffects", json{{"clear", true}});
    EXPECT_FALSE(box_text().props_at(1).text_effects);
    EXPECT_FALSE(box_text().props_at(box_text().text.size() - 1).text_effects);
    // Body text selected together with the shape: only the selection, through the usual path.
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, object_len() + 3)};
    run("format.textEffects", json{{"reflection", true}});
    EXPECT_TRUE(para(0).props_at(object_len() + 1).text_effects);
    EXPECT_FALSE(box_text().props_at(1).text_effects);
}

// Each glyph's advance is scaled to 36 pt by the face's units per em as a single-precision
// factor and the scaled advances are added up in glyph order: a long text in a face of 1,000
// units per em (whose factor has no exact binary form) measures exactly that sum.
TEST_F(InsertArt, ALongTextAddsUpEachGlyphsScaledAdvance) {
    load("x");
    s.doc.styles.defaultChr.font = "Source Sans 3";
    const auto face = fonts::word::resolve("Source Sans 3", true, false).face;
    ASSERT_TRUE(face);
    ASSERT_EQ(face->units_per_em, 1000);
    const float scale = 36.0f / 1000.0f;
    for (char letter : {'W', 'i', 'm'}) {
        const auto glyphs = fonts::shape(*face, std::string(1, letter), {}, fonts::same_char);
        ASSERT_EQ(glyphs.size(), 1u) << letter;
        const float one = static_cast<float>(glyphs.front().x_advance) * scale;
        ASSERT_GT(one, 1) << letter;
        for (std::size_t count : {std::size_t{1}, std::size_t{999}, std::size_t{1000}}) {
            float sum = 0;
            for (std::size_t i = 0; i < count; ++i) sum += one;
            EXPECT_EQ(cmd::wordart::text_width(s.doc, std::string(count, letter)), sum + 24)
                << count << " × " << letter;
        }
    }
}

// The box is as wide as the text measures at 36 pt bold plus 24 pt, at least 72 pt and at most
// the text width of the first section; its height follows the warp.
TEST_F(InsertArt, TheBoxIsSizedFromTheMeasuredText) {
    load("x");
    EXPECT_EQ(cmd::wordart::text_width(s.doc, ""), 24) << "no glyphs: only the room";
    const float one = cmd::wordart::text_width(s.doc, "W") - 24;
    EXPECT_GT(one, 10);
    EXPECT_NEAR(cmd::wordart::text_width(s.doc, "WWWW") - 24, 4 * one, 0.01);

    struct Case {
        const char* text;
        const char* transform;
        float h;  // 0: half the width; -1: the width
    };
    const Case cases[] = {
        {"Hi", nullptr, 55.800003f},
        {"Hi", "textWave1", 89.28001f},
        {"Arched letters", "textArchUp", 0},
        {"Round", "textCircle", -1},
    };
    for (const Case& c : cases) {
        load("x");
        json args{{"text", c.text}};
        if (c.transform) args["transform"] = c.transform;
        run("insert.zuvaArt", args);
        const auto* shape = para(0).object_at(0)->as<doc::para::obj::Shape>();
        ASSERT_TRUE(shape) << c.text;
        EXPECT_EQ(shape->w, std::max(cmd::wordart::text_width(s.doc, c.text), 72.0f)) << c.text;
        EXPECT_EQ(shape->h, c.h == 0 ? shape->w / 2 : c.h < 0 ? shape->w : c.h) << c.text;
    }
    load("x");
    run("insert.zuvaArt", json{{"text", std::string(400, 'W')}});
    const auto& sec = *s.doc.sections().front().second;
    EXPECT_EQ(para(0).object_at(0)->as<doc::para::obj::Shape>()->w,
              sec.pageW - sec.marginLeft - sec.marginRight - sec.gutter)
        << "no wider than the text";
}

}  // namespace
