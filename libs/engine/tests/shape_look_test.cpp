// The selected shape's fill, outline and geometry, and a drawing canvas's background and border
// through the same commands.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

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

class ShapeLookCommands : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("")};

    // Two 100 × 50 rectangles (filled grey, 1 pt black outline) at the start of "Text", both
    // selected.
    void load() {
        s.set_document(doc::Document::from_text("Text\n"));
        obj::Shape shape;
        shape.w = 100, shape.h = 50;
        shape.fill = Rgb{128, 128, 128};
        shape.stroke = Rgb{0, 0, 0};
        shape.stroke_width = 1;
        shape.float_.wrap = doc::para::Wrap::square;
        auto* para = *s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        ASSERT_TRUE(para->insert_object(0, shape, {}));
        ASSERT_TRUE(para->insert_object(3, shape, {}));
        s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 6)};
    }
    const doc::para::InlineObject& at(std::size_t off) {
        return *s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->object_at(off);
    }
    const obj::Shape& shape(std::size_t off = 0) { return *at(off).as<obj::Shape>(); }
    json run(const char* id, const json& args) {
        auto r = s.run(id, args);
        EXPECT_TRUE(r) << id << " " << args.dump() << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
};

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
        EXPECT_EQ(r["object"]["fill"].is_null(), !c.fill) << r.dump();
    }

    // A plain colour replaces a gradient fill.
    load();
    {
        auto& sh = *(*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->object_at_mut(0)->as<obj::Shape>();
        sh.look_mut().gradient = base::Shared<doc::fill::Gradient>(doc::fill::Gradient{});
    }
    run("shape.fill", {{"color", "00FF00"}});
    EXPECT_FALSE(shape(0).look().gradient);
    EXPECT_EQ(shape(0).fill, (Rgb{0, 255, 0}));
}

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

TEST_F(ShapeLookCommands, ACanvasTakesTheColoursAsBackgroundAndBorder) {
    s.set_document(doc::Document::from_text("Text\n"));
    obj::Group canvas;
    canvas.w = canvas.h = canvas.ch_w = canvas.ch_h = 200;
    canvas.canvas = doc::para::CanvasStyle{std::nullopt, Rgb{1, 2, 3}, 2};
    ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->insert_object(0, canvas, {}));
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
    run("shape.fill", {{"color", "000000"}});
    EXPECT_EQ(at(0).as<obj::Group>()->canvas->fill, (Rgb{0, 0, 0}));
    run("shape.outline", {{"color", nullptr}});
    EXPECT_FALSE(at(0).as<obj::Group>()->canvas->stroke);
    EXPECT_EQ(at(0).as<obj::Group>()->canvas->strokeWidth, 2);
    auto r = s.run("shape.change", {{"kind", "ellipse"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not available: shape.change: select a shape first");
}

TEST_F(ShapeLookCommands, ChangeShapeKeepsEverythingButTheGeometry) {
    load();
    const obj::Shape before = shape();
    run("shape.change", {{"kind", "ellipse"}});
    obj::Shape expected = before;
    expected.kind = doc::para::ShapeKind::ellipse;
    EXPECT_EQ(shape(), expected);
    run("shape.change", json::object());
    EXPECT_EQ(shape().kind, doc::para::ShapeKind::rectangle);
    run("shape.change", {{"kind", {{"star", nullptr}}}});
    EXPECT_EQ(shape().kind, doc::para::ShapeKind::star);

    const std::string list =
        "expected one of `rectangle`, `roundedRectangle`, `ellipse`, `triangle`, `rightTriangle`, `diamond`, `line`, "
        "`arrow`, `star`, `heart`, `textBox`, `freeform`, `straightConnector`, `elbowConnector`, `curvedConnector`";
    for (const char* name : {"Ellipse", "hexagon"}) {
        auto r = s.run("shape.change", {{"kind", name}});
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().message().find(std::string("unknown variant `") + name + "`, " + list), std::string::npos)
            << r.error().message();
    }
    for (const json& v : {json(3), json(nullptr)}) {
        auto r = s.run("shape.change", {{"kind", v}});
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().message().find("invalid type"), std::string::npos) << r.error().message();
    }
}

}  // namespace shape_look_tests
}  // namespace quirewell::engine
