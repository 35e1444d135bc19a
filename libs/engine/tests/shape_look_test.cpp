// The selected shape's fill, outline and geometry, and a drawing canvas's background and border
// through the same commands.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/drawing/effects.hpp"
#include "doc/drawing/gradient.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"

namespace quirewell::engine {
namespace shape_look_tests {

using nlohmann::json;
namespace obj = doc::para::obj;
using doc::props::Rgb;

// Fixture shared by the tests below. Each one builds a document in the session, runs a command by
// its id with JSON arguments, and then reads the model itself back through at() and shape() as
// well as the command's reply. An inline object takes three offsets in its paragraph, so after
// load() the shapes start at 0 and 3 and the letters of "Text" at 6.
class ShapeLookCommands : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("")};

    // Two 100 × 50 rectangles (filled grey, 1 pt black outline) at the start of "Text", both
    // selected.
    void load() {
        // Replaces the whole document, so a loop that calls load() for each case starts from the
        // same two grey shapes whatever the last case did.
        s.set_document(doc::Document::from_text("Text\n"));
        obj::Shape shape;
        shape.w = 100, shape.h = 50;
        shape.fill = Rgb{128, 128, 128};
        shape.stroke = Rgb{0, 0, 0};
        shape.stroke_width = 1;
        shape.float_.wrap = doc::para::Wrap::square;
        auto* para = *s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        ASSERT_TRUE(para->insert_object(0, shape, {}));
        // The first object now covers offsets 0 to 2, so 3 is the place right behind it.
        ASSERT_TRUE(para->insert_object(3, shape, {}));
        // The range 0 to 6 takes in both objects and stops before the "T".
        s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 6)};
    }
    // The offset has to be the one where an object starts, since the result is dereferenced
    // without a check. shape() adds the same demand for the object's type.
    const doc::para::InlineObject& at(std::size_t off) {
        return *s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->object_at(off);
    }
    const obj::Shape& shape(std::size_t off = 0) { return *at(off).as<obj::Shape>(); }
    // Gives an empty string when the command succeeds, so comparing the result with an expected
    // message also fails on an unexpected success.
    std::string fails_with(const char* id, const json& args) {
        auto r = s.run(id, args);
        return r ? std::string() : r.error().message();
    }
    // Reports a failure with EXPECT because ASSERT can't be used in a function that returns a
    // value. The caller then gets a null JSON value and carries on.
    json run(const char* id, const json& args) {
        auto r = s.run(id, args);
        EXPECT_TRUE(r) << id << " " << args.dump() << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
};

// A colour is six hex digits in either case, with or without "#" and surrounding blanks: C0 is
// 192, so "  #c00000 " gives 192, 0, 0. A null, a missing colour, a colour name or a number is no
// error but removes the fill.
TEST_F(ShapeLookCommands, FillTakesAColourTextOrNothing) {
    const struct {
        json args;
        std::optional<Rgb> fill;
    } cases[] = {
        {{{"color", "C00000"}}, Rgb{192, 0, 0}}, {{{"color", "  #c00000 "}}, Rgb{192, 0, 0}},
        {{{"color", nullptr}}, std::nullopt},    {json::object(), std::nullopt},
        {{{"color", "blue"}}, std::nullopt},     {{{"color", 12345}}, std::nullopt},
    };
    for (const auto& c : cases) {
        load();
        const json r = run("shape.fill", c.args);
        EXPECT_EQ(shape(0).fill, c.fill) << c.args.dump();
        EXPECT_EQ(shape(3).fill, (Rgb{128, 128, 128})) << "only the first object of the selection";
        // The reply has to agree with the model: its fill is null exactly when the shape has none.
        EXPECT_EQ(r["object"]["fill"].is_null(), !c.fill) << r.dump();
    }

    // A plain colour replaces a gradient fill.
    load();
    {
        // The gradient is written straight into the model so that the shape holds one before
        // shape.fill runs. The block keeps the mutable reference from living on past that.
        auto& sh = *(*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->object_at_mut(0)->as<obj::Shape>();
        sh.gradient = base::Shared<doc::fill::Gradient>(doc::fill::Gradient{});
    }
    run("shape.fill", {{"color", "00FF00"}});
    EXPECT_FALSE(shape(0).gradient);
    EXPECT_EQ(shape(0).fill, (Rgb{0, 255, 0}));
}

// The width is held between 0 and 72: 100 becomes 72 and -3 becomes 0. The string "2" and 1e300,
// which is too large for a float, both end at 1, the width load() gives, so an overflowing number
// is not clamped to 72. The colour is written even when it is left out: {"width", 2} alone removes
// the black outline.
TEST_F(ShapeLookCommands, OutlineWidthIsClampedAndTheColourAlwaysWritten) {
    const struct {
        json args;
        std::optional<Rgb> stroke;
        float width;
    } cases[] = {
        {{{"color", "C00000"}, {"width", 100}}, Rgb{192, 0, 0}, 72},
        {{{"color", "C00000"}, {"width", -3}}, Rgb{192, 0, 0}, 0},
        {{{"color", "C00000"}, {"width", "2"}}, Rgb{192, 0, 0}, 1},
        {{{"width", 2}}, std::nullopt, 2},
        {{{"color", "000000"}, {"width", 1e300}}, Rgb{0, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        load();
        run("shape.outline", c.args);
        EXPECT_EQ(shape().stroke, c.stroke) << c.args.dump();
        EXPECT_EQ(shape().stroke_width, c.width) << c.args.dump();
    }
}

// A group that carries a canvas style is a valid target for shape.fill and shape.outline, which
// write to that style. It doesn't count as a shape for shape.change.
TEST_F(ShapeLookCommands, ACanvasTakesTheColoursAsBackgroundAndBorder) {
    s.set_document(doc::Document::from_text("Text\n"));
    obj::Group canvas;
    canvas.w = canvas.h = canvas.ch_w = canvas.ch_h = 200;
    // The canvas starts with no background and a border of width 2, so the fill below has to
    // appear and the border colour has to go.
    canvas.canvas = doc::para::CanvasStyle{std::nullopt, Rgb{1, 2, 3}, 2};
    ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->insert_object(0, canvas, {}));
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
    run("shape.fill", {{"color", "000000"}});
    EXPECT_EQ(at(0).as<obj::Group>()->canvas->fill, (Rgb{0, 0, 0}));
    run("shape.outline", {{"color", nullptr}});
    EXPECT_FALSE(at(0).as<obj::Group>()->canvas->stroke);
    // With no width in the arguments the border keeps its 2, although its colour was removed.
    EXPECT_EQ(at(0).as<obj::Group>()->canvas->strokeWidth, 2);
    auto r = s.run("shape.change", {{"kind", "ellipse"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not available: shape.change: select a shape first");
}

TEST_F(ShapeLookCommands, ChangeShapeKeepsEverythingButTheGeometry) {
    load();
    // A copy, because shape() returns a reference into the document that the next command changes.
    const obj::Shape before = shape();
    run("shape.change", {{"kind", "ellipse"}});
    // The whole object is compared, so a command that also touched the size, fill, outline or wrap
    // would fail here.
    obj::Shape expected = before;
    expected.kind = doc::para::ShapeKind::ellipse;
    EXPECT_EQ(shape(), expected);
    // Without a kind the shape becomes a rectangle. It is an ellipse at this point, so the default
    // shows as a change.
    run("shape.change", json::object());
    EXPECT_EQ(shape().kind, doc::para::ShapeKind::rectangle);
    // A kind may also be written as an object whose only key is the name, with null as its value.
    run("shape.change", {{"kind", {{"star", nullptr}}}});
    EXPECT_EQ(shape().kind, doc::para::ShapeKind::star);

    // The error lists the accepted names in this order, so a new or renamed kind has to be entered
    // here too.
    const std::string list =
        "expected one of `rectangle`, `roundedRectangle`, `ellipse`, `triangle`, `rightTriangle`, `diamond`, `line`, "
        "`arrow`, `star`, `heart`, `textBox`, `freeform`, `straightConnector`, `elbowConnector`, `curvedConnector`";
    // Names are matched by exact case: "Ellipse" is refused although "ellipse" is accepted.
    for (const char* name : {"Ellipse", "hexagon"}) {
        auto r = s.run("shape.change", {{"kind", name}});
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().message().find(std::string("unknown variant `") + name + "`, " + list), std::string::npos)
            << r.error().message();
    }
    // An explicit null is refused as a wrong type, unlike a missing kind, which means rectangle.
    for (const json& v : {json(3), json(nullptr)}) {
        auto r = s.run("shape.change", {{"kind", v}});
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().message().find("invalid type"), std::string::npos) << r.error().message();
    }
}

TEST_F(ShapeLookCommands, EffectsChangeOnlyWhatIsNamedOnEveryShapeOfTheSelection) {
    namespace fx = doc::effects;
    // Returns a copy, since a plain lambda drops the reference, so each call reads the current
    // state of the model.
    auto effects = [&](std::size_t off) { return shape(off).effects; };
    load();
    // Both selected shapes are changed and counted, whereas shape.fill takes only the first object
    // of the same selection.
    json r = run("shape.effects", {{"shadow", "offsetTop"}});
    EXPECT_EQ(r["shapes"], 2);
    for (std::size_t off : {0u, 3u}) {
        ASSERT_TRUE(effects(off).shadow);
        EXPECT_EQ(effects(off).shadow->angle, 270);
        EXPECT_EQ(effects(off).shadow->distance, 3);
        EXPECT_EQ(shape(off).float_.effect, effects(off).extent()) << "the room the effects take";
    }
    // The document is not loaded again here, so the shadow of the previous command is still
    // present and has to survive. A bare number is the glow's size, and the colour comes from a
    // default.
    run("shape.effects", {{"glow", 8}});
    EXPECT_TRUE(effects(0).shadow) << "left out: kept";
    ASSERT_TRUE(effects(0).glow);
    EXPECT_EQ(effects(0).glow->size, 8);
    EXPECT_EQ(effects(0).glow->color, Rgb::from_u32(0x156082));

    // Numbers are brought into range: a shadow distance of 500 becomes 200, a glow of 400 becomes
    // 150 and a soft edge of 250 becomes 100. Angles wrap around the circle, so -90 becomes 270
    // and 720 becomes 0. A glow or soft edge of zero or less removes the effect. A part of the
    // wrong type falls back to its default, as with the transparency "x" or the preset 5.
    const struct {
        json args;
        std::function<void(const fx::ShapeEffects&)> check;
    } cases[] = {
        {{{"shadow", {{"preset", "offsetLeft"}, {"distance", 500}, {"angle", -90}}}},
         [](const fx::ShapeEffects& e) {
             EXPECT_EQ(e.shadow->distance, 200);
             EXPECT_EQ(e.shadow->angle, 270);
         }},
        {{{"shadow", {{"angle", 720}}}}, [](const fx::ShapeEffects& e) { EXPECT_EQ(e.shadow->angle, 0); }},
        {{{"shadow", {{"transparency", "x"}}}},
         [](const fx::ShapeEffects& e) { EXPECT_EQ(e.shadow->transparency, 60); }},
        {{{"shadow", {{"preset", 5}}}}, [](const fx::ShapeEffects& e) { EXPECT_EQ(e.shadow, fx::Shadow{}); }},
        {{{"shadow", "none"}}, [](const fx::ShapeEffects& e) { EXPECT_FALSE(e.shadow); }},
        {{{"shadow", true}}, [](const fx::ShapeEffects& e) { EXPECT_EQ(e.shadow, fx::Shadow{}); }},
        {{{"glow", 400}}, [](const fx::ShapeEffects& e) { EXPECT_EQ(e.glow->size, 150); }},
        {{{"glow", 0}}, [](const fx::ShapeEffects& e) { EXPECT_FALSE(e.glow); }},
        {{{"glow", {{"size", -2}}}}, [](const fx::ShapeEffects& e) { EXPECT_FALSE(e.glow); }},
        {{{"glow", json::object()}}, [](const fx::ShapeEffects& e) { EXPECT_EQ(e.glow->size, 5); }},
        {{{"softEdge", 250}}, [](const fx::ShapeEffects& e) { EXPECT_EQ(e.softEdge, 100); }},
        {{{"softEdge", -5}}, [](const fx::ShapeEffects& e) { EXPECT_FALSE(e.softEdge); }},
    };
    for (const auto& c : cases) {
        load();
        run("shape.effects", c.args);
        c.check(effects(0));
    }

    // An unknown preset name is an error, though a preset of the wrong type is not. "none" removes
    // the shadow only as a bare string; inside an object it is an unknown preset. true stands for
    // a default shadow but is refused for a glow.
    const struct {
        json args;
        const char* error;
    } failures[] = {
        {{{"shadow", "OffsetTop"}}, "bad parameters: unknown shadow preset `OffsetTop`"},
        {{{"shadow", {{"preset", "none"}}}}, "bad parameters: unknown shadow preset `none`"},
        {{{"shadow", 3}}, "bad parameters: `shadow`: a preset name, an object or null"},
        {{{"glow", true}}, "bad parameters: `glow`: a size in points, an object or null"},
        {{{"softEdge", "5"}}, "bad parameters: `softEdge`: a radius in points or null"},
    };
    for (const auto& f : failures) {
        load();
        auto r = s.run("shape.effects", f.args);
        ASSERT_FALSE(r) << f.args.dump();
        EXPECT_EQ(r.error().message(), f.error);
        EXPECT_FALSE(effects(0).shadow) << "nothing changed";
    }
}

TEST_F(ShapeLookCommands, EffectsSkipPicturesAndNeedAShape) {
    s.set_document(doc::Document::from_text("Text\n"));
    obj::Shape shape;
    shape.w = shape.h = 20;
    obj::Image picture;
    picture.media = "image1.png";
    picture.w = picture.h = 20;
    auto* para = *s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_TRUE(para->insert_object(0, shape, {}));
    ASSERT_TRUE(para->insert_object(3, picture, {}));
    ASSERT_TRUE(para->insert_object(6, shape, {}));
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 9)};
    // The selection holds three objects, but only the shapes at 0 and 6 are counted.
    EXPECT_EQ(run("shape.effects", {{"softEdge", 4}})["shapes"], 2);
    EXPECT_EQ(at(3).as<obj::Image>()->float_.effect, (std::array<float, 4>{})) << "the picture is left";

    // Three objects of three offsets each and four letters put the end of the text at 13.
    s.selection = Selection::caret(doc::Pos::body(0, 13));  // after the text: no object beside the caret
    EXPECT_EQ(fails_with("shape.effects", {{"softEdge", 4}}), "not available: shape.effects: select a shape first");
}

// A shape picked beside the selected one is changed too, once even when it is picked twice; a
// shape inside a group is not visited. Empty arguments change no effect, yet bring what each shape
// stores into range and recompute the room its effects take.
TEST_F(ShapeLookCommands, EffectsReachPickedShapesButNotTheShapesOfAGroup) {
    namespace fx = doc::effects;
    s.set_document(doc::Document::from_text("Text\n"));
    obj::Shape rectangle;
    rectangle.w = 100, rectangle.h = 50;
    obj::Group group;
    group.w = group.h = 50;
    // The group gets its own copy of the rectangle, so glow on the two rectangles in the paragraph
    // can't show up in it.
    group.children.push_back(doc::para::GroupChild{0, 0, doc::para::InlineObject{rectangle}});
    auto* para = *s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_TRUE(para->insert_object(0, rectangle, {}));
    ASSERT_TRUE(para->insert_object(3, group, {}));
    ASSERT_TRUE(para->insert_object(6, rectangle, {}));
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
    // With the selection this names five targets: 0, 3, 6, 6 and 0 again. The group at 3 is no
    // shape and the repeats are dropped, which leaves two.
    s.picks = {doc::Pos::body(0, 3), doc::Pos::body(0, 6), doc::Pos::body(0, 6), doc::Pos::body(0, 0)};
    EXPECT_EQ(run("shape.effects", {{"glow", 8}})["shapes"], 2) << "the first shape and the picked one, once each";
    for (std::size_t off : {0u, 6u}) {
        ASSERT_TRUE(shape(off).effects.glow) << off;
        EXPECT_EQ(shape(off).effects.glow->size, 8);
    }
    const auto& inner = at(3).as<obj::Group>()->children[0].obj;
    EXPECT_FALSE(inner.as<obj::Shape>()->effects.glow) << "the group's shape is left";

    // Effects stored out of range (as a file may bring them) are put right by {}.
    {
        // Written straight into the model, because the command would clamp these values on the way
        // in. The stored room is zeroed as well, so that the recomputed one can be told from it.
        auto* p = *s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        auto& stored = p->object_at_mut(0)->as<obj::Shape>()->effects;
        stored.shadow = fx::Shadow{};
        stored.shadow->distance = 900;
        stored.shadow->angle = -90;
        stored.softEdge = 0;
        p->object_at_mut(0)->as<obj::Shape>()->float_.effect = {};
    }
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
    // Picks left over from above would bring in the shape at 6, and the count below would be 2.
    s.picks.clear();
    const json r = run("shape.effects", json::object());
    EXPECT_EQ(r["shapes"], 1);
    const fx::ShapeEffects& e = shape(0).effects;
    ASSERT_TRUE(e.shadow);
    EXPECT_EQ(e.shadow->distance, 200);
    EXPECT_EQ(e.shadow->angle, 270);
    EXPECT_FALSE(e.softEdge) << "a soft edge of 0 is dropped";
    ASSERT_TRUE(e.glow) << "the glow is kept";
    EXPECT_EQ(e.glow->size, 8);
    EXPECT_EQ(shape(0).float_.effect, e.extent());
    EXPECT_NE(shape(0).float_.effect, (std::array<float, 4>{})) << "the shadow reaches beyond the shape";
    EXPECT_EQ(r["effects"]["shadow"]["distance"], 200) << r.dump();
}

}  // namespace shape_look_tests
}  // namespace quirewell::engine
