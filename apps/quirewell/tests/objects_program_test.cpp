// The real program under a display: Insert › Pictures, reached with the keyboard as a user
// would, opens the program's own file browser on pictures (no system dialog here), and the file
// picked in it goes in at the caret, selected; a drawing canvas takes the shapes inserted while
// it is selected and is drawn with them.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace objects_program_test {

using namespace quirewell::testing;

void key(Program& p, const std::string& name) { ASSERT_EQ(p.call("ui.key", {{"key", name}})["ok"], true); }

TEST(ObjectsProgram, PicturesOpensTheBrowserAndInsertsThePickedFile) {
    REQUIRE_DISPLAY();
    // The picture and the screenshots lie in the program's temporary folder, where scripts may
    // read and write.
    Shots shots("insert-picture");
    const fs::path picture = shots.dir / "testPNG.png";
    fs::copy_file(fs::path(testdata_dir()) / "pictures" / "testPNG.png", picture);
    {
        START_ALONE(own, {"QUIREWELL_FILE_DIALOG=builtin", "TMPDIR=" + shots.dir.string()});
        Program& p = own.program;
        ASSERT_EQ(run(p, "document.setText", {{"text", "Text before the picture."}})["ok"], true);
        ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"], true);
        frames(p);
        until([&] { return inspect_after_frame(p)["focused"] == true; });

        // F10, N (Insert), then the code of Pictures.
        key(p, "F10");
        until([&] { return inspect_after_frame(p)["keytips"]["phase"] == "tabs"; });
        key(p, "N");
        Json tips;
        until([&] {
            tips = inspect_after_frame(p)["keytips"];
            return tips["phase"] == "controls";
        });
        std::string code;
        for (const Json& t : tips["targets"])
            if (t["id"] == "insert.picture") code = t["code"];
        ASSERT_FALSE(code.empty()) << tips.dump();
        for (char c : code) key(p, std::string(1, c));

        const Json browser = browser_drawn(p);
        ASSERT_TRUE(browser.is_object()) << "Pictures opened the file browser";
        EXPECT_EQ(browser["saving"], false);
        EXPECT_EQ(browser["fallback"], true);
        ASSERT_TRUE(shots.take(p, "browser"));

        pick_typed_name(p, picture.string());
        ASSERT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"].is_null(); }));

        Json sel;
        ASSERT_TRUE(until([&] {
            sel = run(p, "document.selection")["result"];
            return sel["focus"]["off"] == 8;
        })) << sel.dump();
        EXPECT_EQ(sel["anchor"]["off"], 5) << "the new picture is selected";
        const Json para = run(p, "document.paragraph", {{"path", {0}}})["result"];
        EXPECT_NE(para.dump().find("image1.png"), std::string::npos) << para.dump();
        frames(p);
        ASSERT_TRUE(shots.take(p, "inserted"));

        // A script's insertion is not the person's: the caret stays after the new picture.
        ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
        ASSERT_EQ(run(p, "insert.picture", {{"path", picture.string()}})["ok"], true);
        sel = run(p, "document.selection")["result"];
        EXPECT_EQ(sel["anchor"]["off"], 3) << sel.dump();
        EXPECT_EQ(sel["focus"]["off"], 3) << sel.dump();
        if (std::getenv("QW_KEEP_SHOTS")) std::printf("shots in %s\n", shots.dir.c_str());
        ASSERT_EQ(p.call("app.quit", {{"force", true}})["ok"], true);
    }
}

TEST(ObjectsProgram, ADrawingCanvasTakesTheShapesInsertedIntoIt) {
    REQUIRE_DISPLAY();
    Shots shots("drawing-canvas");
    Program p({"TMPDIR=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Above the canvas.\nBelow it."}})["ok"], true);
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 0}}}})["ok"], true);
    const Json made =
        run(p, "insert.canvas", {{"width", 360}, {"height", 180}, {"fill", "EAF1FB"}, {"outline", "1F3864"}});
    ASSERT_EQ(made["ok"], true) << made.dump();
    ASSERT_EQ(run(p, "insert.shape", {{"kind", "ellipse"}, {"width", 120}, {"height", 80}})["ok"], true);
    ASSERT_EQ(run(p, "insert.shape", {{"width", 100}, {"height", 50}, {"fill", "C00000"}})["ok"], true);
    const Json members = run(p, "canvas.member")["result"]["members"];
    ASSERT_EQ(members.size(), 2u) << members.dump();
    EXPECT_EQ(members[1]["x"], (360 - 100) / 2.0 + 12);
    frames(p);
    ASSERT_TRUE(shots.take(p, "canvas"));
    const Json fitted = run(p, "canvas.fit")["result"]["object"];
    EXPECT_EQ(fitted["w"], 122) << "the members span 120 to 242 pt";
    frames(p);
    ASSERT_TRUE(shots.take(p, "fitted"));
    if (std::getenv("QW_KEEP_SHOTS")) std::printf("shots in %s\n", shots.dir.c_str());
    ASSERT_EQ(p.call("app.quit", {{"force", true}})["ok"], true);
}

// A shape in front of the text covers what lies under it on its page: the text of the paragraphs
// after its own and a picture in a line, as the page is rendered and as the window shows it.
TEST(ObjectsProgram, AShapeInFrontOfTheTextCoversTheTextAndPicturesAfterIt) {
    REQUIRE_DISPLAY();
    Shots shots("in-front");
    Program p({"TMPDIR=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    std::string words;
    for (int i = 0; i < 30; ++i) words += "Words of the paragraph under the shape. ";
    ASSERT_EQ(run(p, "document.setText", {{"text", "First\n" + words}})["ok"], true);
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
    ASSERT_EQ(
        run(p, "insert.shape", {{"kind", "rectangle"}, {"width", 300}, {"height", 200}, {"fill", "2050A0"}})["ok"],
        true);
    ASSERT_EQ(run(p, "arrange.wrap", {{"wrap", "inFrontOfText"}})["ok"], true);
    // A picture in the line of the first paragraph, after the shape's anchor.
    const std::string png = std::string(testdata_dir()) + "/pictures/testPNG.png";
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 3}}}})["ok"], true);
    ASSERT_EQ(run(p, "insert.picture", {{"path", png}, {"width", 100}})["ok"], true);
    const fs::path file = shots.dir / "page.png";
    ASSERT_EQ(p.call("ui.render", {{"path", file.string()}, {"page", 1}, {"scale", 1}})["ok"], true);
    const auto page = read_png(file);
    ASSERT_TRUE(page);
    // The shape's box at the page's top-left margin corner (72, 72): every pixel inside it is its fill.
    int other = 0;
    for (int y = 76; y < 268; y += 2)
        for (int x = 76; x < 368; x += 2) other += page->at(x, y) != 0x2050A0u;
    EXPECT_EQ(other, 0) << "text or the picture drawn over the shape";
    EXPECT_EQ(page->at(580, 150), 0xFFFFFFu) << "the right margin beside it is white";
}

}  // namespace objects_program_test
