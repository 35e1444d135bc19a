// The drawing canvas commands: a new canvas at the caret, its members added by the insert
// commands, the frame fitted, expanded and scaled, one member moved, resized or removed, and
// the canvas saved as DOCX and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "docjson/value.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "testing/files.hpp"
#include "testing/tools.hpp"

namespace quirewell::engine::testing {
namespace {

using nlohmann::json;
namespace obj = doc::para::obj;

// Commands act on the selected canvas, so the tests rely on the selection staying on it from one
// command to the next; canvas() checks this whenever it is called. SetUp() gives two paragraphs
// and no canvas.
class CanvasCommands : public CommandTest {
protected:
    void SetUp() override { load("Before the drawing.\nAfter it."); }
    // The canvas the selection covers.
    const obj::Group& canvas() {
        // The ends are put in document order first, so a selection made backwards works too.
        const auto [start, end] = s.selection.ordered();
        const auto* o = s.doc.para(start.story, start.path)->object_at(start.off);
        // The selection must cover exactly one group, whose place in the text is three bytes long.
        // Whether the group is a canvas is left to the tests.
        EXPECT_TRUE(o && o->as<obj::Group>() && end.off == start.off + 3);
        return *o->as<obj::Group>();
    }
    // A shape of w × h as a member at (x, y), written into the selected canvas directly.
    void add(float x, float y, float w, float h) {
        // Going round the insert commands lets a test choose exact offsets and sizes, even a
        // member that reaches beyond the frame.
        const auto [start, end] = s.selection.ordered();
        auto* g = (*s.doc.para_mut(start.story, start.path))->object_at_mut(start.off)->as<obj::Group>();
        obj::Shape sh;
        sh.w = w;
        sh.h = h;
        g->children.push_back({x, y, doc::para::InlineObject(sh)});
        // No command runs here, so the edit is counted by hand.
        ++s.edit_generation;
    }
};

TEST_F(CanvasCommands, InsertingACanvasAtTheCaret) {
    caret(0, 6);
    const json r = run("insert.canvas");
    EXPECT_EQ(r["anchor"]["off"], 6);
    // The canvas goes in at offset 6 and takes three bytes, hence 9.
    EXPECT_EQ(r["focus"]["off"], 9) << "the new canvas stays selected";
    const obj::Group& g = canvas();
    EXPECT_EQ(g.w, 432);
    EXPECT_EQ(g.h, 216);
    // The child space starts equal to the frame, so member offsets are in points of the page.
    EXPECT_EQ(g.ch_w, 432);
    // The lines below dereference the style, so the test has to stop here if there is none.
    ASSERT_TRUE(g.canvas);
    EXPECT_FALSE(g.canvas->fill);
    EXPECT_FALSE(g.canvas->stroke);
    EXPECT_EQ(g.canvas->strokeWidth, 0.75f);
    EXPECT_EQ(para().text.substr(0, 6), "Before");

    struct Case {
        json args;
        float w, h;
        bool fill;
    };
    // Sizes are held between 9 and 4000: 5 becomes 9 and 100000 becomes 4000. A size that is not a
    // number gives the default, an unreadable colour gives no fill, and arguments that are not an
    // object count as none. The colour is accepted with or without the number sign.
    const Case cases[] = {
        {{{"width", 5}, {"height", 100000}}, 9, 4000, false},
        {{{"width", "wide"}, {"fill", "zz"}}, 432, 216, false},
        {{{"width", 300}, {"height", 100}, {"fill", "#eeeeee"}, {"outline", "203040"}}, 300, 100, true},
        {json::array({1, 2}), 432, 216, false},
    };
    for (const Case& c : cases) {
        // The canvases pile up in the second paragraph, each new one going in before the others.
        // canvas() still finds the new one, as it is the one selected.
        caret(1, 0);
        run("insert.canvas", c.args);
        EXPECT_EQ(canvas().w, c.w) << c.args.dump();
        EXPECT_EQ(canvas().h, c.h) << c.args.dump();
        EXPECT_EQ(canvas().canvas->fill.has_value(), c.fill) << c.args.dump();
    }
    // The case before the last had a fill; it must not carry over to the next canvas.
    EXPECT_EQ(canvas().canvas->fill, std::nullopt);

    // Not inside a text box; in a header it is allowed.
    run("insert.textBox", {{"text", "boxed"}});
    // The caret is not moved in between, so this relies on insert.textBox leaving it inside the
    // new box.
    EXPECT_EQ(fails("insert.canvas"), "not available: insert.canvas: a drawing canvas can't go inside a text box");
}

TEST_F(CanvasCommands, TheCommandsNeedASelectedCanvas) {
    // The commands' own test refuses them, naming the command.
    for (const char* id : {"canvas.fit", "canvas.expand", "canvas.member"}) {
        EXPECT_EQ(fails(id), std::string("not available: ") + id + ": select a drawing canvas first") << id;
        const CommandSpec* command = s.registry->get(id);
        ASSERT_TRUE(command && command->enabled) << id;
        // The test itself returns the bare reason; the "not available" part and the command's name
        // are added when the command is run.
        EXPECT_EQ(command->enabled(s), std::optional<std::string>("select a drawing canvas first")) << id;
    }
    // The factor is a valid one, so the refusal can come from the selection alone.
    EXPECT_EQ(fails("canvas.scale", {{"factor", 2}}), "not available: canvas.scale: select a drawing canvas first");
    // A plain group is no canvas.
    obj::Group plain;
    // What sets a canvas apart is the group's canvas style, which is left unset here. The group is
    // selected like a canvas below and still refused.
    plain.w = plain.ch_w = plain.h = plain.ch_h = 50;
    ASSERT_TRUE(s.doc.insert_object(doc::Pos::body(0, 0), doc::para::InlineObject(plain), {}));
    select(0, 0, 0, 3);
    EXPECT_EQ(fails("canvas.fit"), "not available: canvas.fit: select a drawing canvas first");
}

TEST_F(CanvasCommands, FitExpandAndScale) {
    run("insert.canvas");
    run("canvas.fit");
    EXPECT_EQ(canvas().w, 432) << "an empty canvas keeps its frame";
    add(50, 40, 100, 60);
    add(150, 90, 100, 50);
    // The members span 50 to 250 across and 40 to 140 down, so the frame becomes 200 × 100. Both
    // members move by -50 and -40, which takes the first to 0, 0 and the second to x 100.
    const json fitted = run("canvas.fit");
    EXPECT_EQ(fitted["object"]["w"], 200);
    EXPECT_EQ(fitted["object"]["h"], 100);
    EXPECT_EQ(canvas().children[0].x, 0);
    EXPECT_EQ(canvas().children[0].y, 0);
    EXPECT_EQ(canvas().children[1].x, 100);
    EXPECT_EQ(canvas().ch_w, 200) << "the child space follows the frame";

    run("canvas.expand", {{"by", -10}});
    EXPECT_EQ(canvas().w, 200) << "a negative growth is none";
    // Without an amount the frame grows by 36 each way: 200 to 236 and 100 to 136.
    run("canvas.expand");
    EXPECT_EQ(canvas().w, 236);
    EXPECT_EQ(canvas().h, 136);
    add(0, 0, 500, 20);
    // Growing by 10 would give a width of 246, but the new member ends at 500. The height has no
    // such member, so it is 136 + 10.
    run("canvas.expand", {{"by", 10}});
    EXPECT_EQ(canvas().w, 500) << "at least to the members' far edge";
    EXPECT_EQ(canvas().h, 146);
    // Growth stops at the same 4000 that limits a new canvas.
    run("canvas.expand", {{"by", 100000}});
    EXPECT_EQ(canvas().w, 4000);

    EXPECT_EQ(fails("canvas.scale"), "bad parameters: `factor` (number) is required");
    EXPECT_EQ(fails("canvas.scale", {{"factor", 0.09}}), "bad parameters: `factor` must be between 0.1 and 10");
    EXPECT_EQ(fails("canvas.scale", {{"factor", 10.01}}), "bad parameters: `factor` must be between 0.1 and 10");
    // Taking out the last member leaves the indexes of the other two as they were.
    run("canvas.member", {{"index", 2}, {"delete", true}});
    run("canvas.member", {{"index", 0}, {"width", 5}, {"height", 5}});
    // The frame goes from 4000 to 400 and the second member's x from 100 to 10. The first member
    // would be 0.5 × 0.5, which is raised to 1.
    run("canvas.scale", {{"factor", 0.1}});
    EXPECT_EQ(canvas().w, 400);
    const auto& small = *canvas().children[0].obj.as<obj::Shape>();
    EXPECT_EQ(small.w, 1) << "a member of 5 × 5 points becomes 1 × 1";
    EXPECT_EQ(canvas().children[1].x, 10);
    // Scaling back does not restore the first member: its size was raised to 1, so it comes out as
    // 10 and not 5. The offset was not limited and returns to 100.
    run("canvas.scale", {{"factor", 10}});
    EXPECT_EQ(canvas().children[1].x, 100);
    EXPECT_EQ(canvas().children[0].obj.as<obj::Shape>()->w, 10);
}

TEST_F(CanvasCommands, ANestedCanvasKeepsItsOwnMembersWhenScaled) {
    run("insert.canvas");
    add(10, 10, 100, 50);
    const Selection outer = s.selection;
    // The inner canvas, with one member, goes into the outer one.
    obj::Group inner;
    inner.w = inner.ch_w = 100;
    inner.h = inner.ch_h = 80;
    // With a style set, even a default one, the inner group counts as a canvas.
    inner.canvas = doc::para::CanvasStyle{};
    obj::Shape member;
    member.w = 40;
    member.h = 20;
    inner.children.push_back({5, 5, doc::para::InlineObject(member)});
    auto* g =
        (*s.doc.para_mut(outer.anchor.story, outer.anchor.path))->object_at_mut(outer.anchor.off)->as<obj::Group>();
    g->children.push_back({200, 100, doc::para::InlineObject(inner)});
    run("canvas.scale", {{"factor", 2}});
    const auto& nested = *canvas().children[1].obj.as<obj::Group>();
    EXPECT_EQ(nested.w, 200);
    // If the child space stayed at 100 in a frame of 200, the inner members would be drawn twice
    // as large although their own numbers had not changed.
    EXPECT_EQ(nested.ch_w, 200) << "its child space follows its new size";
    EXPECT_EQ(nested.children[0].x, 5) << "its own members are not scaled";
    EXPECT_EQ(nested.children[0].obj.as<obj::Shape>()->w, 40);
    // Resizing through canvas.member follows the same rule as scaling: frame and child space
    // change together.
    run("canvas.member", {{"index", 1}, {"width", 50}});
    EXPECT_EQ(canvas().children[1].obj.as<obj::Group>()->ch_w, 50);
}

TEST_F(CanvasCommands, EditingOneMember) {
    run("insert.canvas");
    add(10, 20, 100, 50);
    add(30, 40, 60, 60);
    // Without an index the command changes nothing and lists the members.
    const json listed = run("canvas.member");
    EXPECT_EQ(listed["members"], json::parse(R"([{"height":50.0,"index":0,"width":100.0,"x":10.0,"y":20.0},
                              {"height":60.0,"index":1,"width":60.0,"x":30.0,"y":40.0}])"));
    EXPECT_EQ(run("canvas.member", {{"index", -1}})["members"].size(), 2u) << "a negative index lists";

    // The index is cut to a whole number, so 1.9 means member 1. The x is held to 4000 and the
    // width raised to 1, while a negative y is allowed.
    run("canvas.member", {{"index", 1.9}, {"x", 5000}, {"y", -12}, {"width", 0}});
    const auto& moved = canvas().children[1];
    EXPECT_EQ(moved.x, 4000);
    EXPECT_EQ(moved.y, -12);
    EXPECT_EQ(moved.obj.as<obj::Shape>()->w, 1);
    EXPECT_EQ(moved.obj.as<obj::Shape>()->h, 60) << "a size left out stays";
    // Indexes start at 0, so 2 is the first one past the end.
    EXPECT_EQ(fails("canvas.member", {{"index", 2}}), "bad parameters: no member 2 (the canvas has 2)");
    const json removed = run("canvas.member", {{"index", 0}, {"delete", true}});
    EXPECT_EQ(removed["object"]["children"].size(), 1u);
    // The former member 1 is now member 0; its y of -12 shows that removing a member neither
    // shifts the others nor refits the frame.
    EXPECT_EQ(canvas().children[0].y, -12) << "the others keep their offsets";

    // An offset that is not a number is listed as null.
    add(0, 0, 10, 10);
    {
        const auto [start, end] = s.selection.ordered();
        auto* g = (*s.doc.para_mut(start.story, start.path))->object_at_mut(start.off)->as<obj::Group>();
        // Written into the model directly, since JSON arguments have no number for it. One member
        // was left after the removal, so this one has index 1.
        g->children.back().x = std::numeric_limits<float>::quiet_NaN();
    }
    EXPECT_EQ(run("canvas.member")["members"][1]["x"], nullptr);
}

TEST_F(CanvasCommands, ACanvasWithItsMembersSurvivesDocx) {
    caret(1, 0);
    run("insert.canvas", {{"width", 360}, {"height", 180}, {"fill", "F2F2F2"}, {"outline", "1F3864"}});
    // With the canvas selected, a new shape becomes its member and the canvas stays selected, so
    // no selecting is needed between these commands.
    run("insert.shape", {{"kind", "ellipse"}, {"width", 90}, {"height", 60}});
    run("insert.shape", {{"width", 100}, {"height", 40}});
    run("canvas.member", {{"index", 0}, {"x", 20}, {"y", 30}});
    run("canvas.fit");
    // A copy, so that the comparison does not depend on what happens to the document afterwards.
    const obj::Group before = canvas();
    ASSERT_EQ(before.children.size(), 2u);

    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    const auto* p = back->para(doc::StoryRef::Body(), doc::Path::top(1));
    ASSERT_TRUE(p);
    const auto* o = p->object_at(0);
    ASSERT_TRUE(o && o->as<obj::Group>());
    const obj::Group& read = *o->as<obj::Group>();
    ASSERT_TRUE(read.canvas);
    EXPECT_EQ(read.canvas->fill, before.canvas->fill);
    EXPECT_EQ(read.canvas->stroke, before.canvas->stroke);
    // DOCX stores these lengths as whole EMU, 12700 to the point, so a value may come back
    // slightly rounded; 0.001 points leaves room for that.
    EXPECT_NEAR(read.w, before.w, 0.001);
    EXPECT_NEAR(read.h, before.h, 0.001);
    ASSERT_EQ(read.children.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(read.children[i].x, before.children[i].x, 0.001) << i;
        EXPECT_NEAR(read.children[i].y, before.children[i].y, 0.001) << i;
        const auto* a = read.children[i].obj.as<obj::Shape>();
        const auto* b = before.children[i].obj.as<obj::Shape>();
        // Checked before the sizes are read, because a member that came back as something other
        // than a shape gives null.
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->kind, b->kind);
        EXPECT_NEAR(a->w, b->w, 0.001);
        EXPECT_NEAR(a->h, b->h, 0.001);
    }

    // The round trip above would not notice a mistake shared by the reader and the writer, so a
    // separate library opens the file as well.
    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    const std::string path = quirewell::testing::temp_file(*bytes, ".docx");
    // Prints the number of canvases, the number of shapes directly inside the first, and the first
    // paragraph's text. With no canvas it prints 0 shapes instead of raising an error, so the
    // output still shows what was found.
    const std::string script =
        "import docx,sys\n"
        "d=docx.Document(sys.argv[1])\n"
        "ns={'wpc':'http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas',\n"
        "    'wps':'http://schemas.microsoft.com/office/word/2010/wordprocessingShape'}\n"
        "c=d.element.body.findall('.//wpc:wpc',ns)\n"
        "print(len(c), len(c[0].findall('wps:wsp',ns)) if c else 0, d.paragraphs[0].text)\n";
    const std::string script_path = quirewell::testing::temp_file(script, ".py");
    auto [status, out] = quirewell::testing::run("/usr/bin/python3 '" + script_path + "' '" + path + "'");
    // The files are removed before the checks, so they go away even when the script failed.
    std::filesystem::remove(path);
    std::filesystem::remove(script_path);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "1 2 Before the drawing.\n");
}

}  // namespace
}  // namespace quirewell::engine::testing
