// Sizing the selected object: explicit sides, a percentage, one side with the aspect kept, the
// limits, a drawing canvas keeping its members' sizes, charts drawn again for their new box, and
// the availability tests of the object commands.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "doc/drawing/chart.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"

namespace quirewell::engine {
namespace picture_size_tests {

using nlohmann::json;
namespace obj = doc::para::obj;

class PictureSize : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("")};

    // The object at the start of "Text", selected.
    void load(doc::para::InlineObject object) {
        s.set_document(doc::Document::from_text("Text\n"));
        ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->insert_object(0, object, {}));
        s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
    }
    static obj::Image picture(float w, float h) {
        obj::Image p;
        p.media = "image1.png";
        p.w = w;
        p.h = h;
        return p;
    }
    const doc::para::InlineObject& object() {
        return *s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->object_at(0);
    }
    std::pair<float, float> size_after(const json& args) {
        auto r = s.run("picture.size", args);
        EXPECT_TRUE(r) << args.dump() << ": " << (r ? "" : r.error().message());
        if (r) {
            EXPECT_TRUE((*r)["object"].is_object());
        }
        if (const auto* i = object().as<obj::Image>()) return {i->w, i->h};
        if (const auto* g = object().as<obj::Graphic>()) return {g->w, g->h};
        if (const auto* g = object().as<obj::Group>()) return {g->w, g->h};
        return {0, 0};
    }
};

TEST_F(PictureSize, SidesScaleAndAspectFollowTheRules) {
    const struct {
        float w0, h0;
        json args;
        float w, h;
    } cases[] = {
        {100, 50, {{"width", 200}}, 200, 100},
        {100, 50, {{"width", 200}, {"lockAspect", false}}, 200, 50},
        {100, 50, {{"width", 200}, {"lockAspect", false}, {"scale", 50}}, 200, 25},
        {100, 50, {{"height", 100}}, 200, 100},
        {100, 50, {{"width", 30}, {"height", 40}}, 30, 40},
        {100, 50, {{"scale", 150}}, 150, 75},
        {100, 50, {{"scale", 0}}, 1, 1},
        {100, 50, {{"width", 10000}}, 4000, 4000},                   // the height comes from the unclamped width
        {100, 0, {{"height", 30}}, 100, 30},                         // no aspect to keep: the width stays scaled
        {100, 50, {{"width", "200"}, {"scale", nullptr}}, 100, 50},  // wrong types are left out
        {100, 50, json::array(), 100, 50},
    };
    for (const auto& c : cases) {
        load(picture(c.w0, c.h0));
        EXPECT_EQ(size_after(c.args), std::make_pair(c.w, c.h)) << c.w0 << "x" << c.h0 << " " << c.args.dump();
    }
}

// The query forms of the object commands, and a size the object already has, answer and leave
// the document as it was; being document-changing commands they are an undo step all the same.
TEST_F(PictureSize, QueryFormsAndTheSameSizeLeaveTheDocumentAsItWas) {
    const struct {
        const char* id;
        json args;
        const char* step;
    } cases[] = {
        {"picture.size", json::object(), "Size"},
        {"arrange.bounds", json::object(), "Move or Resize"},
        {"picture.size", {{"width", 40}, {"height", 30}}, "Size"},
        {"arrange.rotation", {{"degrees", 0}}, "Rotation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.args.dump());
        load(picture(40, 30));
        const doc::Document before = s.doc;
        auto r = s.run(c.id, c.args);
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_TRUE(r->is_object()) << r->dump();
        EXPECT_TRUE(s.doc == before);
        ASSERT_EQ(s.undo_stack.size(), 1u);
        EXPECT_EQ(s.undo_stack.back()->name, c.step);
    }
}

TEST_F(PictureSize, ACanvasKeepsItsMembersSizesAndAPlainGroupScalesThem) {
    obj::Group group;
    group.w = 100, group.h = 80, group.ch_w = 100, group.ch_h = 80;
    load(group);
    size_after({{"width", 200}, {"height", 40}});
    EXPECT_EQ(object().as<obj::Group>()->ch_w, 100) << "a plain group's members grow with it";
    group.canvas = doc::para::CanvasStyle{};
    load(group);
    size_after({{"width", 200}, {"height", 40}});
    EXPECT_EQ(object().as<obj::Group>()->ch_w, 200);
    EXPECT_EQ(object().as<obj::Group>()->ch_h, 40);
}

TEST_F(PictureSize, AChartIsDrawnAgainAndAnInkDrawingIsRefused) {
    obj::Graphic chart;
    chart.w = 300, chart.h = 150;
    doc::graphic::Graphic drawn;
    drawn.kind = doc::graphic::GraphicKind::chart;
    drawn.w = 300, drawn.h = 150;
    drawn.chart = base::Shared<doc::chart::ChartSpec>(doc::chart::ChartSpec::sample(doc::chart::ChartType::bar));
    chart.graphic = base::Shared<doc::graphic::Graphic>(drawn);
    load(chart);
    EXPECT_EQ(size_after({{"width", 200}, {"lockAspect", false}}), std::make_pair(200.0f, 150.0f));
    const auto& g = *object().as<obj::Graphic>()->graphic;
    EXPECT_EQ(g.w, 200) << "the drawing is made for the new box";
    EXPECT_FALSE(g.items.empty());
    EXPECT_EQ(**g.chart, doc::chart::ChartSpec::sample(doc::chart::ChartType::bar));
    EXPECT_FALSE(s.run("arrange.bounds", {{"width", 100}})) << "moving and bounds stay refused for charts";

    doc::graphic::Graphic ink;
    ink.kind = doc::graphic::GraphicKind::ink;
    chart.graphic = base::Shared<doc::graphic::Graphic>(ink);
    load(chart);
    auto r = s.run("picture.size", {{"width", 10}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not available: picture.size: charts and diagrams can't be moved or resized yet");
}

TEST_F(PictureSize, ObjectGuardsNameWhatIsMissing) {
    auto refusal = [&](const char* id, const json& args = json::object()) {
        auto r = s.run(id, args);
        return r ? std::string() : r.error().message();
    };
    s.set_document(doc::Document::from_text("Text\n"));
    EXPECT_EQ(refusal("picture.size"), "not available: picture.size: select a picture or shape first");
    load(picture(10, 10));
    EXPECT_EQ(refusal("shape.change", {{"kind", "rect"}}), "not available: shape.change: select a shape first");
    EXPECT_EQ(refusal("arrange.ungroup"), "not available: arrange.ungroup: select a group first");
    EXPECT_EQ(refusal("arrange.group"),
              "not available: arrange.group: select two or more pictures or shapes first (Shift+click)");
    obj::Group canvas;
    canvas.w = canvas.h = 50;
    canvas.canvas = doc::para::CanvasStyle{};
    load(canvas);
    EXPECT_EQ(refusal("arrange.ungroup"), "not available: arrange.ungroup: a drawing canvas can't be ungrouped");
    EXPECT_EQ(refusal("picture.color", {{"mode", "grayscale"}}),
              "not available: picture.color: select a picture first");
    EXPECT_EQ(refusal("shape.effects", {{"preset", "none"}}), "not available: shape.effects: select a shape first");
}

}  // namespace picture_size_tests
}  // namespace quirewell::engine
