// Sizing the selected object: explicit sides, a percentage, one side with the aspect kept, the
// limits, a drawing canvas keeping its members' sizes, charts drawn again for their new box, and
// the availability tests of the object commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing/chart.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/records.hpp"
#include "engine/session.hpp"

namespace quirewell::engine {
namespace picture_size_tests {

using nlohmann::json;
namespace obj = doc::para::obj;

// Puts one object at a time into a small document, sets a selection over or beside it, and checks
// what object commands do with it. The first tests load an object, run commands through the
// session, then read the object back from the document, so they see what was stored and not just
// what was answered. The last two ask the command records for their availability reason and run
// nothing. The one session of a test is shared by its helpers, so a load must come before a
// command and before the object is read.
class PictureSize : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("")};

    // The object at the start of "Text", selected.
    void load(doc::para::InlineObject object) {
        // Replacing the whole document gives each call the same starting point, which lets a test
        // load several objects in turn without earlier sizes carrying over.
        s.set_document(doc::Document::from_text("Text\n"));
        // ASSERT_TRUE needs a function that returns void, so the insertion is checked here and
        // size_after uses EXPECT_TRUE instead.
        ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->insert_object(0, object, {}));
        // An inserted object takes up three offsets, so 0 to 3 covers exactly the object and none
        // of the letters after it.
        s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
    }
    static obj::Image picture(float w, float h) {
        obj::Image p;
        p.media = "image1.png";
        p.w = w;
        p.h = h;
        return p;
    }
    // Dereferences without a check, so the first paragraph must hold an object at offset 0. Call
    // it again after a command or a load instead of keeping the reference, since either may
    // replace what it refers to.
    const doc::para::InlineObject& object() {
        return *s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->object_at(0);
    }
    std::pair<float, float> size_after(const json& args) {
        auto r = s.run("picture.size", args);
        EXPECT_TRUE(r) << args.dump() << ": " << (r ? "" : r.error().message());
        if (r) {
            // When the answer has no "object" entry, the non-const lookup adds a null one, and the
            // check then fails instead of throwing.
            EXPECT_TRUE((*r)["object"].is_object());
        }
        if (const auto* i = object().as<obj::Image>()) return {i->w, i->h};
        if (const auto* g = object().as<obj::Graphic>()) return {g->w, g->h};
        if (const auto* g = object().as<obj::Group>()) return {g->w, g->h};
        // Other kinds of object give 0 by 0, which no case expects, so a wrong kind shows up as a
        // size mismatch.
        return {0, 0};
    }
};

// The scale applies to the old size first, then a given side replaces its scaled value. With 100
// by 50, scale 50, width 200 and no aspect lock, the scaled size is 50 by 25, the width becomes
// 200 and the height stays 25. The limits come last: width 10000 asks for a height of 5000, and
// both sides are cut to 4000, while scale 0 is raised to 1 by 1. Arguments that are not an object
// change nothing.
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
        // The floats are compared exactly, which works because the expected sizes are whole
        // numbers; a case with a fractional result may need a tolerance.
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
        // A copy taken after loading, so the inserted object is part of the state the command must
        // preserve.
        const doc::Document before = s.doc;
        auto r = s.run(c.id, c.args);
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_TRUE(r->is_object()) << r->dump();
        EXPECT_TRUE(s.doc == before);
        // The count is one in every round only if loading leaves the undo stack empty; load edits
        // the paragraph directly and runs no command.
        ASSERT_EQ(s.undo_stack.size(), 1u);
        EXPECT_EQ(s.undo_stack.back()->name, c.step);
    }
}

// Both loads resize 100 by 80 to 200 by 40. In the plain group ch_w stays 100 while the width
// doubles, so members are drawn twice as wide; in the canvas ch_w and ch_h follow to 200 and 40,
// which keeps the ratio at one.
TEST_F(PictureSize, ACanvasKeepsItsMembersSizesAndAPlainGroupScalesThem) {
    obj::Group group;
    group.w = 100, group.h = 80, group.ch_w = 100, group.ch_h = 80;
    load(group);
    size_after({{"width", 200}, {"height", 40}});
    EXPECT_EQ(object().as<obj::Group>()->ch_w, 100) << "a plain group's members grow with it";
    // The load takes its object by value, so this local group still measures 100 by 80, and
    // setting the canvas style is the only difference between the two runs.
    group.canvas = doc::para::CanvasStyle{};
    load(group);
    size_after({{"width", 200}, {"height", 40}});
    EXPECT_EQ(object().as<obj::Group>()->ch_w, 200);
    EXPECT_EQ(object().as<obj::Group>()->ch_h, 40);
}

TEST_F(PictureSize, AChartIsDrawnAgainAndAnInkDrawingIsRefused) {
    obj::Graphic chart;
    chart.w = 300, chart.h = 150;
    // The size is held twice, in the object and in the drawing inside it. Both start at 300 by
    // 150, so the test can tell whether the command updated the inner one too.
    doc::graphic::Graphic drawn;
    drawn.kind = doc::graphic::GraphicKind::chart;
    drawn.w = 300, drawn.h = 150;
    drawn.chart = base::Shared<doc::chart::ChartSpec>(doc::chart::ChartSpec::sample(doc::chart::ChartType::bar));
    chart.graphic = base::Shared<doc::graphic::Graphic>(drawn);
    load(chart);
    EXPECT_EQ(size_after({{"width", 200}, {"lockAspect", false}}), std::make_pair(200.0f, 150.0f));
    // This refers into the document, so it is read before the next load replaces that document.
    const auto& g = *object().as<obj::Graphic>()->graphic;
    EXPECT_EQ(g.w, 200) << "the drawing is made for the new box";
    // The test put no items into the drawing, so the ones found here were made from the chart's
    // specification during the resize.
    EXPECT_FALSE(g.items.empty());
    EXPECT_EQ(**g.chart, doc::chart::ChartSpec::sample(doc::chart::ChartType::bar));
    EXPECT_FALSE(s.run("arrange.bounds", {{"width", 100}})) << "moving and bounds stay refused for charts";

    doc::graphic::Graphic ink;
    ink.kind = doc::graphic::GraphicKind::ink;
    // Only the drawing is swapped; the object around it keeps its 300 by 150, so the refusal comes
    // from the kind of drawing.
    chart.graphic = base::Shared<doc::graphic::Graphic>(ink);
    load(chart);
    auto r = s.run("picture.size", {{"width", 10}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not available: picture.size: charts and diagrams can't be moved or resized yet");
}

TEST_F(PictureSize, ObjectGuardsNameWhatIsMissing) {
    // Gives an empty string when the command runs, so a command that is wrongly allowed fails the
    // comparison with its expected message.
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
    // The canvas is a group, so ungrouping gets past the test for a group and is refused for a
    // reason of its own, while the picture and effects commands do not accept it at all.
    load(canvas);
    EXPECT_EQ(refusal("arrange.ungroup"), "not available: arrange.ungroup: a drawing canvas can't be ungrouped");
    EXPECT_EQ(refusal("picture.color", {{"mode", "grayscale"}}),
              "not available: picture.color: select a picture first");
    EXPECT_EQ(refusal("shape.effects", {{"preset", "none"}}), "not available: shape.effects: select a shape first");
}

// Each guard looks at the first object of the selection: a caret addresses the object it
// touches (the one before it first), and the kind of that object decides the answer.
TEST_F(PictureSize, GuardsAnswerForTheObjectTheSelectionAddresses) {
    const auto records = cmd::objects::specs();
    // Calls the guard directly, so the document stays untouched and the reason comes without the
    // "not available" prefix and command id that running adds. An empty string means available; an
    // unknown id is reported as a failure and gives "?", so it can't pass for available.
    auto reason = [&](std::string_view id) -> std::string {
        for (const CommandSpec& r : records)
            if (r.id == id) return std::string(r.enabled(s).value_or(""));
        ADD_FAILURE() << "no record " << id;
        return "?";
    };
    doc::graphic::Graphic chart_drawing;
    chart_drawing.chart =
        base::Shared<doc::chart::ChartSpec>(doc::chart::ChartSpec::sample(doc::chart::ChartType::bar));
    obj::Graphic chart;
    chart.w = chart.h = 100;
    chart.graphic = base::Shared<doc::graphic::Graphic>(chart_drawing);
    obj::Graphic ink;
    ink.w = ink.h = 100;
    doc::graphic::Graphic ink_drawing;
    ink_drawing.kind = doc::graphic::GraphicKind::ink;
    ink.graphic = base::Shared<doc::graphic::Graphic>(ink_drawing);
    obj::Group canvas;
    canvas.w = canvas.h = 50;
    canvas.canvas = doc::para::CanvasStyle{};
    obj::Shape shape;
    shape.w = shape.h = 20;
    obj::Image floating = picture(10, 10);
    // The wrap setting is what makes this picture floating; the other pictures keep the default
    // and count as inline.
    floating.float_.wrap = doc::para::Wrap::square;

    constexpr const char* kChart = "charts and diagrams can't be moved or resized yet";
    constexpr const char* kFloating = "select a floating picture or shape first";
    constexpr const char* kShape = "select a shape first";
    const struct {
        const char* what;
        std::vector<doc::para::InlineObject> objects;  // at offsets 0, 3, …
        std::int64_t from, to;                         // the selection
        // Pairs of command id and expected reason, where an empty reason means the command is
        // available.
        std::vector<std::pair<const char*, const char*>> answers;
    } cases[] = {
        {"caret after a picture", {picture(10, 10)}, 3, 3, {{"picture.color", ""}, {"picture.crop", ""}}},
        {"caret before a picture", {picture(10, 10)}, 0, 0, {{"picture.reset", ""}}},
        {"caret between a shape and a picture: the shape",
         {shape, picture(10, 10)},
         3,
         3,
         {{"picture.color", "select a picture first"}, {"shape.fill", ""}}},
        {"caret between a picture and a shape: the picture",
         {picture(10, 10), shape},
         3,
         3,
         {{"picture.color", ""}, {"shape.fill", kShape}}},
        {"a chart",
         {chart},
         0,
         3,
         {{"picture.size", ""}, {"arrange.bounds", kChart}, {"arrange.rotate", kChart}, {"arrange.nudge", kChart}}},
        {"an ink drawing", {ink}, 0, 3, {{"picture.size", kChart}, {"object.altText", ""}}},
        {"a drawing canvas",
         {canvas},
         0,
         3,
         {{"shape.fill", ""},
          {"shape.outline", ""},
          {"shape.effects", kShape},
          {"shape.change", kShape},
          {"arrange.ungroup", "a drawing canvas can't be ungrouped"}}},
        {"an inline picture",
         {picture(10, 10)},
         0,
         3,
         {{"arrange.nudge", kFloating}, {"arrange.moveWithText", kFloating}, {"arrange.bounds", ""}}},
        {"a floating picture", {floating}, 0, 3, {{"arrange.nudge", ""}, {"arrange.moveWithText", ""}}},
        {"a shape without a story",
         {shape},
         0,
         3,
         {{"shape.textDirection", "select a text box first"},
          {"shape.link", "select a text box first"},
          {"shape.breakLink", "select a text box linked to another first"}}},
        {"no object",
         {},
         0,
         2,
         {{"arrange.selectionPane", ""},
          {"select.addObject", ""},
          {"select.objects", ""},
          {"object.altText", "select a picture or shape first"},
          {"arrange.rotate", "select a picture or shape first"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.set_document(doc::Document::from_text("Text\n"));
        // Fetched again in each round, because the document it belongs to has just been replaced.
        auto para = *s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        // Each object fills three offsets, so a second one goes in at 3, right behind the first. A
        // caret at 3 then touches both, which is what the two "caret between" cases rely on.
        for (std::size_t i = 0; i < c.objects.size(); ++i) ASSERT_TRUE(para->insert_object(3 * i, c.objects[i], {}));
        s.selection = Selection{doc::Pos::body(0, c.from), doc::Pos::body(0, c.to)};
        for (const auto& [id, answer] : c.answers) EXPECT_EQ(reason(id), answer) << id;
    }
}

// The link guards follow the addressed box's link: an unlinked box can be linked and not broken,
// a linked one the other way round.
TEST_F(PictureSize, LinkGuardsFollowTheBoxesLink) {
    const auto records = cmd::objects::specs();
    auto reason = [&](std::string_view id) -> std::string {
        for (const CommandSpec& r : records)
            if (r.id == id) return std::string(r.enabled(s).value_or(""));
        return "?";
    };
    s.set_document(doc::Document::from_text("Text\nMore\n"));
    std::uint32_t ids[2];
    for (std::uint32_t i = 0; i < 2; ++i) {
        obj::Shape box;
        box.w = box.h = 40;
        // A box's text lives in a separate part of the document and the box holds just its id.
        // Having such a story is what makes the shape a text box for the guards.
        box.story = ids[i] = s.doc.add_part(doc::PartKind::textBox, doc::Document::from_text("").body);
        ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(i)))->insert_object(0, box, {}));
    }
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
    EXPECT_EQ(reason("shape.link"), "");
    EXPECT_EQ(reason("shape.breakLink"), "select a text box linked to another first");
    // The link is written straight into the first box's story, without running shape.link, so only
    // the guards' reading of the document is tested. It is stored on the box that leads to the
    // next one.
    s.doc.parts.at(ids[0]).body.next = ids[1];
    EXPECT_EQ(reason("shape.link"), "this text box is already linked: break the link first");
    EXPECT_EQ(reason("shape.breakLink"), "");
    // The caret in the box's own text addresses the same box.
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Part(ids[0]), doc::Path::top(0), 0});
    EXPECT_EQ(reason("shape.breakLink"), "");
    EXPECT_EQ(reason("shape.alignText"), "");
}

}  // namespace picture_size_tests
}  // namespace quirewell::engine
