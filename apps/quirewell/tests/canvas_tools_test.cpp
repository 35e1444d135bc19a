// The canvas's context menu, table pen and markup balloons in the real window.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clipboard_turn.hpp"
#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "screenshot.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace canvas_tools_test {

using namespace quirewell::testing;

std::string copied(Program& p) {
    ClipboardTurn turn;
    const Json r = p.call("edit.copy");
    return r["ok"] == true ? r["result"].value("text", "") : "";
}

int channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

fs::path strict01() { return fs::path(testdata_dir()) / "docx" / "Strict01.docx"; }

// Scrolls Strict01 until its first check box stands in the window; the state after that.
Json first_check_box_in_view(Program& p) {
    Json now;
    EXPECT_TRUE(until([&] { return !(now = inspect_after_frame(p))["contentControls"]["zones"].empty(); }))
        << now["contentControls"].dump();
    if (now["contentControls"]["zones"].empty()) return now;
    const float window_h = now["window"][1].get<float>();
    for (int i = 0; i < 80 && now["contentControls"]["zones"][0][1].get<float>() > window_h - 200; ++i) {
        EXPECT_EQ(p.call("ui.wheel", {{"x", 600}, {"y", 500}, {"dy", -0.5}, {"unit", "page"}})["ok"], true);
        now = inspect_after_frame(p);
    }
    EXPECT_LT(now["contentControls"]["zones"][0][1].get<float>(), window_h - 100) << now["contentControls"].dump();
    return now;
}

// A right click places the caret unless it lands in the selection, and opens the menu there;
// Shift+F10 opens it at the foot of the caret; a click on the pages closes it.
TEST(CanvasTools, ContextMenuOpensAtTheClickOrTheCaret) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    std::string text;
    for (int i = 0; i < 12; ++i) text += "Line " + std::to_string(i) + " of plain words to click on.\n";
    ASSERT_EQ(p.call("document.setText", {{"text", text}})["ok"], true);
    Json now = inspect_after_frame(p);
    ASSERT_FALSE(now["contextMenu"]["open"].get<bool>());
    const Json page = now["pages"][0];
    const float s = page[2].get<float>() / 612;
    auto screen = [&](float x, float y) {
        return std::make_pair(page[0].get<float>() + x * s, page[1].get<float>() + y * s);
    };

    // Select "plain" on the first line, then right-click inside it: the selection stays.
    auto range = [](int para, int a, int b) {
        return Json{{"anchor", {{"story", "body"}, {"path", {para}}, {"off", a}}},
                    {"focus", {{"story", "body"}, {"path", {para}}, {"off", b}}}};
    };
    ASSERT_EQ(p.call("select.range", range(0, 10, 15))["ok"], true);
    ASSERT_EQ(copied(p), "plain");
    now = inspect_after_frame(p);
    const Json caret = p.call("ui.inspect")["result"]["caret"];
    ASSERT_TRUE(caret.is_object());
    // The caret (the selection's focus) stands after "plain": a point just before it is inside.
    const float in_x = caret["x"].get<float>() - 6, in_y = caret["y"].get<float>() + caret["h"].get<float>() / 2;
    const fs::path shot = fs::temp_directory_path() / ("qw-context-" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    auto before = read_png(shot);
    ASSERT_TRUE(before);
    ASSERT_EQ(p.call("ui.click", {{"x", in_x}, {"y", in_y}, {"button", "right"}})["ok"], true);
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["contextMenu"]["open"] == true; }));
    now = p.call("ui.inspect")["result"];
    EXPECT_NEAR(now["contextMenu"]["anchor"][0].get<float>(), in_x, 1);
    EXPECT_NEAR(now["contextMenu"]["anchor"][1].get<float>(), in_y, 1);
    EXPECT_EQ(copied(p), "plain") << "a right click inside the selection keeps it";

    // The menu shows at the click: its entries and frame change what lies below and right of it.
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    auto after = read_png(shot);
    ASSERT_TRUE(after);
    int changed = 0, changed_left = 0;
    for (int y = static_cast<int>(in_y) + 4; y < static_cast<int>(in_y) + 200; ++y) {
        for (int x = static_cast<int>(in_x) + 10; x < static_cast<int>(in_x) + 220; ++x)
            changed += before->at(x, y) != after->at(x, y);
        for (int x = static_cast<int>(in_x) - 120; x < static_cast<int>(in_x) - 20; ++x)
            changed_left += before->at(x, y) != after->at(x, y);
    }
    EXPECT_GT(changed, 400) << "the menu's entries right of and below the click";
    EXPECT_LT(changed_left, 50) << "nothing changes left of it";

    // A click on the pages closes it; a right click on another line moves the caret there.
    const auto [cx, cy] = screen(520, 72 + 14 * 10);  // right of the text, clear of the menu
    ASSERT_EQ(p.call("ui.click", {{"x", cx}, {"y", cy}})["ok"], true);
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["contextMenu"]["open"] == false; }));
    ASSERT_EQ(p.call("select.range", range(0, 10, 15))["ok"], true);
    const auto [ox, oy] = screen(200, 72 + 14 * 6);
    ASSERT_EQ(p.call("ui.click", {{"x", ox}, {"y", oy}, {"button", "right"}})["ok"], true);
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["contextMenu"]["open"] == true; }));
    EXPECT_EQ(copied(p), "") << "a right click outside the selection leaves a caret";
    now = inspect_after_frame(p);
    EXPECT_LE(now["caret"]["y"].get<float>(), oy);
    EXPECT_GE(now["caret"]["y"].get<float>() + now["caret"]["h"].get<float>(), oy)
        << "the caret is on the clicked line";

    // Shift+F10: the menu opens at the foot of the caret.
    ASSERT_EQ(p.call("ui.click", {{"x", cx}, {"y", cy}})["ok"], true);
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["contextMenu"]["open"] == false; }));
    ASSERT_EQ(p.call("ui.key", {{"key", "F10"}, {"shift", true}})["ok"], true);
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["contextMenu"]["open"] == true; }));
    now = p.call("ui.inspect")["result"];
    EXPECT_NEAR(now["contextMenu"]["anchor"][0].get<float>(), now["caret"]["x"].get<float>(), 1);
    EXPECT_NEAR(now["contextMenu"]["anchor"][1].get<float>(),
                now["caret"]["y"].get<float>() + now["caret"]["h"].get<float>(), 1);
    fs::remove(shot);
    p.call("app.quit", {{"force", true}});
}

// "Draw Table" turns the pen on: the pointer is a crosshair over the pages, a drag shows the
// table it would draw instead of selecting, and Escape turns the pen off.
TEST(CanvasTools, TablePenShowsItsStrokeAndEscapeEndsIt) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "Some text above the table.\nAnd more text.\n"}})["ok"], true);
    Json r = p.call("table.draw");
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["result"]["tool"], "table.draw");
    Json now = inspect_after_frame(p);
    EXPECT_EQ(now["tablePen"], "table.draw");
    EXPECT_NE(now["status"].get<std::string>().find("Esc stops"), std::string::npos) << now["status"];
    const Json page = now["pages"][0];
    const float s = page[2].get<float>() / 612;
    const float x0 = page[0].get<float>() + 150 * s, y0 = page[1].get<float>() + 300 * s;
    const float x1 = page[0].get<float>() + 400 * s, y1 = page[1].get<float>() + 420 * s;
    ASSERT_EQ(p.call("ui.move", {{"x", x0}, {"y", y0}})["ok"], true);
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["cursor"] == "crosshair"; }));

    // Pressed and moved, not yet released: the new table's outline in the accent colour.
    ASSERT_EQ(p.call("ui.press", {{"x", x0}, {"y", y0}})["ok"], true);
    ASSERT_EQ(p.call("ui.move", {{"x", x1}, {"y", y1}})["ok"], true);
    // Scripted input is taken a step a frame: wait until the stroke reaches the pointer, then
    // look once (however slowly frames come under load).
    ASSERT_TRUE(until([&] {
        now = inspect_after_frame(p);
        return now["tablePenStroke"].is_object() && now["tablePenStroke"]["to"][0].get<float>() > 399 &&
               now["tablePenStroke"]["to"][1].get<float>() > 419;
    })) << now["tablePenStroke"].dump();
    const fs::path shot = fs::temp_directory_path() / ("qw-pen-" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    auto pic = read_png(shot);
    ASSERT_TRUE(pic);
    int blue = 0;
    for (int x = static_cast<int>(x0) + 10; x < static_cast<int>(x1) - 10; ++x)
        for (int y = static_cast<int>(y0) - 2; y <= static_cast<int>(y0) + 2; ++y) {
            const uint32_t c = pic->at(x, y);
            blue += channel(c, 0) > 180 && channel(c, 16) < 120;
        }
    EXPECT_GT(blue, (x1 - x0 - 20) / 2) << "the outline along the top";
    ASSERT_EQ(p.call("ui.release", {{"x", x1}, {"y", y1}})["ok"], true);
    now = inspect_after_frame(p);
    EXPECT_EQ(now["tablePen"], "table.draw") << "the pen stays on after a stroke";
    EXPECT_EQ(copied(p), "") << "the stroke selected nothing";
    // The stroke drew a one-cell table and put the caret into it.
    EXPECT_EQ(p.call("table.look", {{"headerRow", true}})["ok"], true) << "the caret is in the new table";

    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["tablePen"].is_null(); }));
    ASSERT_EQ(p.call("ui.move", {{"x", x0 + 3}, {"y", y0 + 3}})["ok"], true);
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["cursor"] == "text"; }));
    fs::remove(shot);
    p.call("app.quit", {{"force", true}});
}

// With an ink pen chosen on the Draw tab and then the table pen switched on, the table pen owns
// the pointer: a drag draws a table, not an ink stroke.
TEST(CanvasTools, TheTablePenTakesTheDragBeforeTheInkPen) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "Some text above the table."}})["ok"], true);
    ASSERT_EQ(p.call("draw.pen", {{"width", 3}})["ok"], true);
    ASSERT_EQ(p.call("table.draw")["result"]["tool"], "table.draw");
    const Json page = inspect_after_frame(p)["pages"][0];
    const float s = page[2].get<float>() / 612;
    const float x0 = page[0].get<float>() + 150 * s, y0 = page[1].get<float>() + 300 * s;
    const float x1 = page[0].get<float>() + 400 * s, y1 = page[1].get<float>() + 420 * s;
    ASSERT_EQ(p.call("ui.drag", {{"x", x0}, {"y", y0}, {"toX", x1}, {"toY", y1}})["ok"], true);
    Json blocks;
    ASSERT_TRUE(until([&] {
        inspect_after_frame(p);
        blocks = p.call("document.inspect")["result"]["blocks"];
        return blocks.size() > 1 || (!blocks.empty() && blocks[0].contains("objects"));
    })) << blocks.dump();
    ASSERT_GE(blocks.size(), 2u) << blocks.dump();
    EXPECT_EQ(blocks[1]["type"], "table") << blocks.dump();
    EXPECT_FALSE(blocks[0].contains("objects")) << "no ink stroke: " << blocks[0].dump();
    p.call("app.quit", {{"force", true}});
}

// "Eraser" on the table tools: the border under the pointer is drawn in red, a click on the
// border between two cells side by side merges them, and one between cells above each other
// merges them down, the lower cell's text moving up.
TEST(CanvasTools, TableEraserHighlightsAndRemovesTheBorderClicked) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", ""}})["ok"], true);
    ASSERT_EQ(p.call("insert.table", {{"rows", 2}, {"cols", 2}})["ok"], true);
    auto cell = [](int row, int col) {
        return Json{{"pos", {{"story", "body"}, {"path", {0, row, col, 0}}, {"off", 0}}}};
    };
    const char* texts[2][2] = {{"north", "east"}, {"south", "west"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(p.call("caret.set", cell(r, c))["ok"], true);
            ASSERT_EQ(p.call("text.insert", {{"text", texts[r][c]}})["ok"], true);
        }
    // Where the caret stands at the start of a cell, on the screen.
    auto caret_at = [&](int row, int col) {
        EXPECT_EQ(p.call("caret.set", cell(row, col))["ok"], true);
        return inspect_after_frame(p)["caret"];
    };
    const Json page = inspect_after_frame(p)["pages"][0];
    const float s = page[2].get<float>() / 612;
    const Json c00 = caret_at(0, 0), c01 = caret_at(0, 1), c10 = caret_at(1, 0);
    // The cells' text starts one cell margin (5.4 pt) inside their left border.
    const float border_x = c01["x"].get<float>() - 5.4f * s;
    const float row0_mid = c00["y"].get<float>() + c00["h"].get<float>() / 2;
    const float text_x = c00["x"].get<float>() + 40 * s;
    float row1_top = c10["y"].get<float>();

    Json r = p.call("table.eraser");
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(inspect_after_frame(p)["tablePen"], "table.eraser");

    // Hovering the border between row 0's cells shows it in red.
    ASSERT_EQ(p.call("ui.move", {{"x", border_x + 2 * s}, {"y", row0_mid}})["ok"], true);
    const fs::path shot = fs::temp_directory_path() / ("qw-eraser-" + std::to_string(::getpid()) + ".png");
    int red = 0;
    ASSERT_TRUE(until([&] {
        inspect_after_frame(p);
        if (p.call("ui.screenshot", {{"path", shot.string()}})["ok"] != true) return false;
        const auto pic = read_png(shot);
        if (!pic) return false;
        red = 0;
        for (int y = static_cast<int>(c00["y"].get<float>()); y < static_cast<int>(row1_top) - 2; ++y)
            for (int x = static_cast<int>(border_x) - 3; x <= static_cast<int>(border_x) + 3; ++x) {
                const uint32_t px = pic->at(x, y);
                red += channel(px, 16) > 150 && channel(px, 8) < 110 && channel(px, 0) < 110;
            }
        return red > 5;
    })) << "red pixels along the border: "
        << red;
    fs::remove(shot);

    // A click on it merges the two cells of row 0; row 1 keeps its two.
    ASSERT_EQ(p.call("ui.click", {{"x", border_x + 2 * s}, {"y", row0_mid}})["ok"], true);
    Json cells;
    ASSERT_TRUE(until([&] {
        cells = p.call("document.inspect")["result"]["blocks"][0]["cells"];
        return cells.is_array() && cells.size() == 2 && cells[0].size() == 1;
    })) << cells.dump();
    EXPECT_EQ(cells[1].size(), 2u) << cells.dump();
    const std::string merged = cells[0][0].dump();
    EXPECT_NE(merged.find("north"), std::string::npos) << merged;
    EXPECT_NE(merged.find("east"), std::string::npos) << merged;

    // Row 0 now holds two lines: row 1 starts lower.
    row1_top = caret_at(1, 0)["y"].get<float>();
    // The border under "north" now runs between a cell two columns wide and two cells of one:
    // they don't line up, so only the line goes and both rows keep their cells.
    auto line_pixels = [&] {
        // The pointer away from the table, so that no border is highlighted.
        EXPECT_EQ(p.call("ui.move", {{"x", text_x}, {"y", row1_top + 200 * s}})["ok"], true);
        for (int i = 0; i < 3; ++i) inspect_after_frame(p);
        EXPECT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
        const auto pic = read_png(shot);
        int dark = 0;
        if (!pic) return dark;
        for (int y = static_cast<int>(row1_top) - 3; y <= static_cast<int>(row1_top) + 1; ++y)
            for (int x = static_cast<int>(c00["x"].get<float>() + 60 * s); x < static_cast<int>(border_x) - 10; ++x) {
                const uint32_t px = pic->at(x, y);
                dark += channel(px, 16) < 120 && channel(px, 8) < 120;
            }
        return dark;
    };
    const float line_length = border_x - 10 - (c00["x"].get<float>() + 60 * s);
    EXPECT_GT(line_pixels(), line_length * 0.8f) << "the line between the rows is drawn";
    ASSERT_EQ(p.call("ui.click", {{"x", text_x}, {"y", row1_top}})["ok"], true);
    for (int i = 0; i < 3; ++i) inspect_after_frame(p);
    EXPECT_LT(line_pixels(), line_length * 0.1f) << "the line between the rows is gone";
    if (!std::getenv("QW_KEEP_SHOTS")) fs::remove(shot);
    cells = p.call("document.inspect")["result"]["blocks"][0]["cells"];
    ASSERT_EQ(cells.size(), 2u) << cells.dump();
    EXPECT_EQ(cells[0].size(), 1u) << cells.dump();
    EXPECT_EQ(cells[1].size(), 2u) << cells.dump();
    EXPECT_NE(cells[1][0].dump().find("south"), std::string::npos) << "nothing moved: " << cells.dump();

    // A click far from every border changes nothing and leaves the eraser on.
    ASSERT_EQ(p.call("ui.click", {{"x", text_x}, {"y", row0_mid}})["ok"], true);
    for (int i = 0; i < 3; ++i) inspect_after_frame(p);
    EXPECT_EQ(p.call("document.inspect")["result"]["blocks"][0]["cells"], cells);
    EXPECT_EQ(inspect_after_frame(p)["tablePen"], "table.eraser");
    p.call("app.quit", {{"force", true}});
}

// A document with comments shows them as cards in a column beside its pages; a click on a card
// opens it and puts the caret at its comment; a press on the page closes it again.
TEST(CanvasTools, CommentsShowAsBalloonsBesideThePages) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "Comment002.docx", "balloons",
                      {"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    ASSERT_EQ(p.call("view.zoom", {{"value", 60}})["ok"], true);
    Json now = inspect_after_frame(p);
    ASSERT_TRUE(until([&] { return !(now = inspect_after_frame(p))["balloons"].empty(); }))
        << now.dump().substr(0, 600);
    const Json page = now["pages"][0];
    const float right = page[0].get<float>() + page[2].get<float>();
    for (const Json& b : now["balloons"]) {
        EXPECT_GE(b["rect"][0].get<float>(), right + 9) << "cards stand right of the page";
        EXPECT_GT(b["rect"][3].get<float>(), 10);
    }
    // Cards of one page do not overlap.
    for (std::size_t i = 1; i < now["balloons"].size(); ++i) {
        const Json &a = now["balloons"][i - 1]["rect"], &b = now["balloons"][i]["rect"];
        if (std::fabs(a[0].get<float>() - b[0].get<float>()) < 1 && b[1].get<float>() > a[1].get<float>()) {
            EXPECT_GE(b[1].get<float>(), a[1].get<float>() + a[3].get<float>() + 5);
        }
    }
    // The column's grey beside the page.
    const fs::path shot = p.dir() / "window.png";
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    auto pic = read_png(shot);
    ASSERT_TRUE(pic);
    const uint32_t grey = pic->at(static_cast<int>(right + 4), static_cast<int>(page[1].get<float>() + 4));
    EXPECT_EQ(channel(grey, 16), 0xF3) << std::hex << grey;

    // The caret elsewhere; a click on the first card brings it to the card's comment.
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {2}}, {"off", 5}}}})["ok"], true);
    now = inspect_after_frame(p);
    const Json card = now["balloons"][0];
    const uint32_t id = card["id"].get<uint32_t>();
    const Json before = now["caret"];
    ASSERT_EQ(
        p.call("ui.click", {{"x", card["rect"][0].get<float>() + 30}, {"y", card["rect"][1].get<float>() + 8}})["ok"],
        true);
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["balloon"] == id; }));
    now = inspect_after_frame(p);
    EXPECT_NE(now["caret"], before) << "the caret moved to the comment";
    EXPECT_FALSE(now["balloons"].empty()) << "the open card is still listed";
    ASSERT_EQ(p.call("ui.click", {{"x", page[0].get<float>() + 100}, {"y", page[1].get<float>() + 200}})["ok"], true);
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["balloon"].is_null(); }));
    p.call("app.quit", {{"force", true}});
}

// A resolved comment's card wraps its header as a row: beside an author's name that fills the
// card's width, "Resolved" goes to a line of its own, drawn whole, not broken letter by letter
// into the little room left at the right.
TEST(CanvasTools, TheOpenCardOfAResolvedCommentShowsResolvedWholeUnderALongAuthor) {
    REQUIRE_DISPLAY();
    Shots shots("comment-card-resolved");
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    ASSERT_EQ(run(p, "file.setAuthor", {{"name", "Bartholomew Alexander Fitzgerald-Montgomery"}})["ok"], true);
    ASSERT_EQ(run(p, "document.setText", {{"text", "A sentence with a comment on it."}})["ok"], true);
    ASSERT_EQ(run(p, "select.text", {{"text", "comment"}})["ok"], true);
    ASSERT_EQ(run(p, "review.newComment", {{"text", "Done."}})["ok"], true);
    ASSERT_EQ(run(p, "review.resolveComment", {{"id", 0}})["ok"], true);
    Json now = with_balloons(p);
    ASSERT_FALSE(now["balloons"].empty());
    const Json closed = now["balloons"][0]["rect"];
    ASSERT_EQ(p.call("ui.click", {{"x", closed[0].get<float>() + 30}, {"y", closed[1].get<float>() + 8}})["ok"], true);
    ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["balloon"] == 0; }));
    frames(p, 2);
    const Json r = inspect_after_frame(p)["balloons"][0]["rect"];
    auto pic = shots.take(p, "open");
    ASSERT_TRUE(pic);
    // The bounds of the card's green ink: the "Resolved" label.
    int x0 = pic->width, y0 = pic->height, x1 = -1, y1 = -1;
    for (int y = static_cast<int>(r[1].get<float>()); y < static_cast<int>(r[1].get<float>() + r[3].get<float>()); ++y)
        for (int x = static_cast<int>(r[0].get<float>()); x < static_cast<int>(r[0].get<float>() + r[2].get<float>());
             ++x) {
            if (x < 0 || y < 0 || x >= pic->width || y >= pic->height) continue;
            const uint32_t c = pic->at(x, y);
            const int red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
            if (green > red + 60 && green > blue) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    ASSERT_GE(x1, 0) << "no green label on the card";
    EXPECT_LE(y1 - y0, 16) << "\"Resolved\" stands on one line: " << y0 << " to " << y1;
    EXPECT_GE(x1 - x0, 30) << "\"Resolved\" is drawn whole: " << x0 << " to " << x1;
    shots.keep("card-", {"open"});
    p.call("app.quit", {{"force", true}});
}

// Two lines, "comment" in the first with a comment on it ("First words."), its card shown: what
// the window reports once it is.
Json with_comment(Program& p) {
    EXPECT_EQ(run(p, "document.setText", {{"text", "A sentence with a comment on it.\nAnother line."}})["ok"], true);
    EXPECT_EQ(run(p, "select.text", {{"text", "comment"}})["ok"], true);
    EXPECT_EQ(run(p, "review.newComment", {{"text", "First words."}})["ok"], true);
    return with_balloons(p);
}

// The open comment card edits its comment: Resolve and Reopen switch the comment's resolved
// mark, Reply opens a reply box whose text becomes a reply when the card closes, edits of the
// comment's own text are kept when the card closes, and Delete removes the comment.
TEST(CanvasTools, TheOpenCommentCardResolvesRepliesEditsAndDeletes) {
    REQUIRE_DISPLAY();
    Shots shots("comment-card");
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    Json now = with_comment(p);
    ASSERT_FALSE(now["balloons"].empty());
    const Json page = now["pages"][0];
    auto comments = [&] { return run(p, "review.comments")["result"]; };
    // The card's rectangle, and a click at a point of it measured from its bottom-left corner.
    auto card = [&] { return inspect_after_frame(p)["balloons"][0]["rect"]; };
    auto click_card = [&](float dx, float up) {
        const Json r = card();
        ASSERT_EQ(p.call("ui.click",
                         {{"x", r[0].get<float>() + dx}, {"y", r[1].get<float>() + r[3].get<float>() - up}})["ok"],
                  true);
        frames(p, 2);
    };
    auto close_card = [&] {
        ASSERT_EQ(p.call("ui.click", {{"x", page[0].get<float>() + 100}, {"y", page[1].get<float>() + 300}})["ok"],
                  true);
        ASSERT_TRUE(until([&] { return inspect_after_frame(p)["balloon"].is_null(); }));
    };
    const Json closed = card();
    ASSERT_EQ(p.call("ui.click", {{"x", closed[0].get<float>() + 30}, {"y", closed[1].get<float>() + 8}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["balloon"] == 0; }));
    frames(p, 2);
    EXPECT_GT(card()[3].get<float>(), closed[3].get<float>()) << "the open card has room for its buttons";

    // The buttons, 10 points above the card's bottom: Reply, Resolve or Reopen, Delete.
    constexpr float kReply = 30, kResolve = 81, kDelete = 134, kRow = 10;
    click_card(kResolve, kRow);
    ASSERT_TRUE(until([&] { return comments()[0]["resolved"] == true; })) << comments().dump();
    EXPECT_EQ(inspect_after_frame(p)["balloon"], 0) << "the card stays open";
    EXPECT_TRUE(shots.take(p, "resolved"));
    click_card(kResolve, kRow);  // now Reopen
    ASSERT_TRUE(until([&] { return comments()[0]["resolved"] == false; })) << comments().dump();

    // Typed into the comment's text box, the text replaces the comment's once the card closes.
    const Json open = card();
    ASSERT_EQ(p.call("ui.click", {{"x", open[0].get<float>() + 60}, {"y", open[1].get<float>() + 30}})["ok"], true);
    frames(p, 2);
    ASSERT_EQ(p.call("ui.key", {{"key", "End"}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", " More."}})["ok"], true);
    frames(p, 2);
    EXPECT_EQ(comments()[0]["text"], "First words.") << "a draft until the card closes";
    const float before_reply = card()[3].get<float>();
    click_card(kReply, kRow);
    ASSERT_TRUE(until([&] { return card()[3].get<float>() > before_reply + 10; })) << "the reply box opened";
    ASSERT_EQ(p.call("ui.text", {{"text", "A reply."}})["ok"], true);
    frames(p, 2);
    EXPECT_TRUE(shots.take(p, "replying"));
    close_card();
    Json listed;
    ASSERT_TRUE(until([&] { return (listed = comments()).size() == 2; })) << listed.dump();
    EXPECT_EQ(listed[0]["text"], "First words. More.");
    EXPECT_EQ(listed[1]["text"], "A reply.");
    EXPECT_EQ(listed[1]["parent"], 0);

    // Delete on the open card removes the comment with its reply.
    const Json shut = card();
    ASSERT_EQ(p.call("ui.click", {{"x", shut[0].get<float>() + 30}, {"y", shut[1].get<float>() + 8}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["balloon"] == 0; }));
    frames(p, 2);
    click_card(kDelete, kRow);
    EXPECT_TRUE(until([&] { return comments().empty(); })) << comments().dump();
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["balloon"].is_null(); }));
    shots.keep("comment-card-", {"resolved", "replying"});
    p.call("app.quit", {{"force", true}});
}

// The open card holds the pointer over all of itself: beside its text boxes and buttons the
// pages under it show no text cursor and take no press (the caret stays, the card stays open),
// with the table pen on no crosshair either.
TEST(CanvasTools, TheOpenCardHoldsThePointerBesideItsBoxes) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    Json now = with_comment(p);
    ASSERT_FALSE(now["balloons"].empty());
    const Json page = now["pages"][0];
    const Json closed = now["balloons"][0]["rect"];
    ASSERT_EQ(p.call("ui.click", {{"x", closed[0].get<float>() + 30}, {"y", closed[1].get<float>() + 8}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["balloon"] == 0; }));
    frames(p, 2);
    const Json r = inspect_after_frame(p)["balloons"][0]["rect"];
    const float x = r[0].get<float>(), y = r[1].get<float>(), w = r[2].get<float>(), h = r[3].get<float>();
    auto cursor_at = [&](float px, float py) {
        EXPECT_EQ(p.call("ui.move", {{"x", px}, {"y", py}})["ok"], true);
        frames(p, 2);
        return inspect_after_frame(p)["cursor"];
    };
    // Over the page beside the card the pages' own shapes show.
    const float page_x = page[0].get<float>() + page[2].get<float>() / 2, page_y = page[1].get<float>() + 300;
    ASSERT_EQ(cursor_at(page_x, page_y), "text");
    const Json caret = inspect_after_frame(p)["caret"];
    // Its padding above the author, the room right of the buttons, its left edge beside the text.
    const std::pair<float, float> beside[] = {{x + w / 2, y + 3}, {x + w - 6, y + h - 10}, {x + 4, y + h / 2}};
    for (const auto& [px, py] : beside) {
        SCOPED_TRACE(std::to_string(px - x) + ", " + std::to_string(py - y));
        EXPECT_EQ(cursor_at(px, py), "arrow");
        ASSERT_EQ(p.call("ui.press", {{"x", px}, {"y", py}})["ok"], true);
        frames(p, 2);
        EXPECT_EQ(inspect_after_frame(p)["focused"], false) << "the press is not the pages'";
        ASSERT_EQ(p.call("ui.release", {{"x", px}, {"y", py}})["ok"], true);
        frames(p, 2);
        now = inspect_after_frame(p);
        EXPECT_EQ(now["balloon"], 0) << "the card stays open";
        EXPECT_EQ(now["caret"], caret) << "the caret stays";
    }
    ASSERT_EQ(p.call("table.draw")["ok"], true);
    ASSERT_EQ(inspect_after_frame(p)["tablePen"], "table.draw");
    EXPECT_NE(cursor_at(page_x, page_y), "arrow") << "the pen's crosshair over the page";
    EXPECT_EQ(cursor_at(x + w / 2, y + 3), "arrow") << "none over the card";
    p.call("app.quit", {{"force", true}});
}

// The pages take the keyboard from a primary press on them, never from a secondary one: with the
// keyboard on an open comment card, a right click on the page closes the card and opens the menu
// but leaves the pages without the keyboard; a click then takes it, and a right click keeps it.
TEST(CanvasTools, APrimaryPressOnThePagesTakesTheKeyboardASecondaryOneDoesNot) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    Json now = with_comment(p);
    ASSERT_FALSE(now["balloons"].empty());
    const Json page = now["pages"][0], card = now["balloons"][0]["rect"];
    ASSERT_EQ(p.call("ui.click", {{"x", card[0].get<float>() + 30}, {"y", card[1].get<float>() + 8}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["balloon"] == 0; }));
    const float x = page[0].get<float>() + page[2].get<float>() / 2, y = page[1].get<float>() + 400;
    auto focused_after = [&](const Json& click) {
        EXPECT_EQ(p.call("ui.click", click)["ok"], true);
        frames(p, 3);
        return inspect_after_frame(p)["focused"];
    };
    EXPECT_EQ(inspect_after_frame(p)["focused"], false) << "the open card holds the keyboard";
    EXPECT_EQ(focused_after({{"x", x}, {"y", y}, {"button", "right"}}), false) << "a secondary press";
    now = inspect_after_frame(p);
    EXPECT_TRUE(now["balloon"].is_null()) << "the card closes";
    EXPECT_EQ(now["contextMenu"]["open"], true);
    EXPECT_EQ(focused_after({{"x", x}, {"y", y + 40}}), true) << "a primary press";
    EXPECT_EQ(focused_after({{"x", x}, {"y", y}, {"button", "right"}}), true) << "kept by a secondary press";
}

// Content controls of a real file: a click on a check box ticks it; the caret in a combo box
// shows its drop-down button, which opens the list; a pick replaces the shown entry.
TEST(CanvasTools, CheckBoxesTickAndComboBoxesOpenTheirList) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(strict01(), "controls", {"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    const fs::path& dir = p.dir();
    auto count = [&](const std::string& what) {
        EXPECT_EQ(p.call("select.all")["ok"], true);
        const std::string text = copied(p);
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    const std::size_t ticked = count("\u2612"), threes = count("Three");
    // With the caret in the body's first paragraph the check boxes answer clicks, framed or not.
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
    Json now;
    now = first_check_box_in_view(p);
    ASSERT_FALSE(HasFailure()) << "the first check box is in view";
    const Json zone = now["contentControls"]["zones"][0];
    const float zx = zone[0].get<float>() + zone[2].get<float>() / 2,
                zy = zone[1].get<float>() + zone[3].get<float>() / 2;
    ASSERT_EQ(p.call("ui.click", {{"x", zx}, {"y", zy}})["ok"], true);
    ASSERT_TRUE(until([&] { return count("\u2612") == ticked + 1; }))
        << "the click ticked one box: " << p.call("ui.inspect")["result"]["status"].dump();

    // The combo box showing "Two": its button opens the list; Escape closes it.
    ASSERT_EQ(p.call("edit.find", {{"text", "Two"}})["ok"], true);
    ASSERT_TRUE(until([&] { return !(now = inspect_after_frame(p))["contentControls"]["dropdown"].is_null(); }))
        << now["contentControls"].dump();
    const Json button = now["contentControls"]["dropdown"];
    const float bx = button[0].get<float>() + 7, by = button[1].get<float>() + button[3].get<float>() / 2;
    const fs::path shot = dir / "window.png";
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    ASSERT_EQ(p.call("ui.click", {{"x", bx}, {"y", by}})["ok"], true);
    ASSERT_TRUE(until([&] { return !inspect_after_frame(p)["contentControls"]["popup"].is_null(); }));
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["contentControls"]["popup"].is_null(); }));
    ASSERT_EQ(p.call("ui.click", {{"x", bx}, {"y", by}})["ok"], true);
    ASSERT_TRUE(until([&] { return !inspect_after_frame(p)["contentControls"]["popup"].is_null(); }));
    ASSERT_EQ(p.call("ui.screenshot", {{"path", (dir / "list.png").string()}})["ok"], true);
    if (const char* keep = std::getenv("QW_KEEP_SHOTS"))
        fs::copy_file(dir / "list.png", fs::path(keep) / "controls-list.png", fs::copy_options::overwrite_existing);
    // The list hangs 2 px below the button, its right edge at the button's, 180 px wide; its rows
    // (13-point text, 4 px apart) start after 6 px of padding: the middle of the third entry.
    const float row = 13 * 1.02f + 4;
    ASSERT_EQ(p.call("ui.click", {{"x", button[0].get<float>() + button[2].get<float>() - 140},
                                  {"y", button[1].get<float>() + button[3].get<float>() + 2 + 6 + 2.5f * row}})["ok"],
              true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["contentControls"]["popup"].is_null(); }));
    EXPECT_EQ(count("Three"), threes + 1) << "the pick replaced the shown entry";
    p.call("app.quit", {{"force", true}});
}

// A drop-down list whose entry has an empty display text: the list shows the entry's value, and
// choosing it puts the value in the control.
TEST(CanvasTools, AListEntryWithoutDisplayTextShowsItsValue) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    Shots shots("controls-value");
    const fs::path file = shots.dir / "list.xml";
    std::ofstream(file) << R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<pkg:package xmlns:pkg="http://schemas.microsoft.com/office/2006/xmlPackage">
<pkg:part pkg:name="/_rels/.rels" pkg:contentType="application/vnd.openxmlformats-package.relationships+xml"><pkg:xmlData>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>
</pkg:xmlData></pkg:part>
<pkg:part pkg:name="/word/document.xml" pkg:contentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"><pkg:xmlData>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>
<w:p><w:r><w:t xml:space="preserve">Pick: </w:t></w:r><w:sdt><w:sdtPr><w:dropDownList><w:listItem w:displayText="" w:value="Chosen"/><w:listItem w:displayText="Other" w:value="o"/></w:dropDownList></w:sdtPr><w:sdtContent><w:r><w:t>Other</w:t></w:r></w:sdtContent></w:sdt></w:p>
</w:body></w:document>
</pkg:xmlData></pkg:part>
</pkg:package>
)";
    ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true);
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 10}}}})["ok"], true);
    Json now;
    ASSERT_TRUE(until([&] { return !(now = inspect_after_frame(p))["contentControls"]["dropdown"].is_null(); }));
    const Json button = now["contentControls"]["dropdown"];
    ASSERT_EQ(p.call("ui.click", {{"x", button[0].get<float>() + 7},
                                  {"y", button[1].get<float>() + button[3].get<float>() / 2}})["ok"],
              true);
    ASSERT_TRUE(until([&] { return !inspect_after_frame(p)["contentControls"]["popup"].is_null(); }));
    const auto list = shots.take(p, "list");
    ASSERT_TRUE(list);
    // The list's rows (13-point text, 4 px apart) start 6 px below its top, 2 px below the button;
    // its left edge is 180 px left of the button's right edge.
    const float row = 13 * 1.02f + 4;
    const int left = static_cast<int>(button[0].get<float>() + button[2].get<float>() - 180);
    const float top = button[1].get<float>() + button[3].get<float>() + 2 + 6;
    // The chosen row's label is in the accent colour, lighter than the others' ink.
    auto inked = [&](int index, int limit = 300) {
        int n = 0;
        for (int y = static_cast<int>(top + index * row); y < static_cast<int>(top + (index + 1) * row) - 2; ++y)
            for (int x = left + 4; x < left + 120; ++x) n += list->ink(x, y, limit) ? 1 : 0;
        return n;
    };
    EXPECT_GT(inked(1, 560), 20) << "the second row shows Other";
    EXPECT_GT(inked(0), 20) << "the first row shows its value, not nothing";
    ASSERT_EQ(p.call("ui.click", {{"x", left + 40}, {"y", top + 0.5f * row}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["contentControls"]["popup"].is_null(); }));
    EXPECT_TRUE(until([&] { return run(p, "document.text")["result"]["text"] == "Pick: Chosen"; }))
        << run(p, "document.text").dump();
    p.call("app.quit", {{"force", true}});
}

// A picture of a real file: a press selects it and shows its frame; a drag moves a preview of it
// with the frame, and the release asks the engine to move it; Escape ends a drag without a command.
TEST(CanvasTools, APressSelectsAPictureAndADragMovesItsPreview) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(strict01(), "objects", {"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    const fs::path& dir = p.dir();
    // The picture on the third page stands just above its first check box: scroll there.
    Json now;
    now = first_check_box_in_view(p);
    ASSERT_FALSE(HasFailure()) << "the first check box is in view";
    const Json zone = now["contentControls"]["zones"][0];
    const float px = zone[0].get<float>() + 100, py = zone[1].get<float>() - 100;
    ASSERT_TRUE(now["object"].is_null());
    // A right click on it selects it and opens the menu at the click.
    ASSERT_EQ(p.call("ui.click", {{"x", px}, {"y", py}, {"button", "right"}})["ok"], true);
    ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["contextMenu"]["open"] == true; }));
    EXPECT_TRUE(now["object"].is_object()) << "the right click selects the picture";
    EXPECT_NEAR(now["contextMenu"]["anchor"][0].get<float>(), px, 1);
    EXPECT_NEAR(now["contextMenu"]["anchor"][1].get<float>(), py, 1);
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["contextMenu"]["open"] == false; }));
    ASSERT_EQ(p.call("ui.click", {{"x", px}, {"y", py}})["ok"], true);
    ASSERT_TRUE(until([&] { return !(now = inspect_after_frame(p))["object"].is_null(); })) << "the press selects it";
    const Json frame = now["object"]["rect"];
    EXPECT_LE(frame[0].get<float>(), px);
    EXPECT_GE(frame[0].get<float>() + frame[2].get<float>(), px);

    // Drag by (60, 40): the drag moves, a preview is made; the release commits.
    const float cx = frame[0].get<float>() + frame[2].get<float>() / 2,
                cy = frame[1].get<float>() + frame[3].get<float>() / 2;
    ASSERT_EQ(p.call("ui.press", {{"x", cx}, {"y", cy}})["ok"], true);
    for (int i = 1; i <= 6; ++i)
        ASSERT_EQ(p.call("ui.move", {{"x", cx + 10 * i}, {"y", cy + 40 * i / 6.0f}})["ok"], true);
    ASSERT_TRUE(until([&] {
        now = inspect_after_frame(p);
        return now["objectDrag"].is_object() && now["objectDrag"]["moved"] == true &&
               now["objectDrag"]["preview"] == true;
    })) << now["objectDrag"].dump();
    EXPECT_EQ(now["objectDrag"]["mode"], "move");
    // The wheel leaves the pages where they are while the picture is dragged.
    const float scrolled = now["scroll"][1].get<float>();
    ASSERT_EQ(p.call("ui.wheel", {{"x", cx + 60}, {"y", cy + 40}, {"dy", -3}, {"unit", "line"}})["ok"], true);
    frames(p, 3);
    now = inspect_after_frame(p);
    EXPECT_EQ(now["scroll"][1].get<float>(), scrolled) << "no scrolling under an object drag";
    const float scale = now["scale"].get<float>();
    const fs::path shot = dir / "drag.png";
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    if (const char* keep = std::getenv("QW_KEEP_SHOTS"))
        fs::copy_file(shot, fs::path(keep) / "object-drag.png", fs::copy_options::overwrite_existing);
    auto pic = read_png(shot);
    ASSERT_TRUE(pic);
    // The moved frame's right edge, in the accent colour, stands 60 px right of the old one.
    const int edge_x = static_cast<int>(std::lround(frame[0].get<float>() + frame[2].get<float>() + 60));
    bool accent = false;
    for (int dx = -2; dx <= 2 && !accent; ++dx) {
        const uint32_t c = pic->at(edge_x + dx, static_cast<int>(cy + 40));
        accent = channel(c, 16) < 0x80 && channel(c, 0) > 0xC0;  // far more blue than red
    }
    EXPECT_TRUE(accent) << "the frame follows the drag";
    // The selected picture shows its frame, not the text-selection colour over its white corner.
    const uint32_t corner =
        pic->at(static_cast<int>(frame[0].get<float>()) + 4, static_cast<int>(frame[1].get<float>()) + 4);
    EXPECT_GE(channel(corner, 16), 0xF0u) << std::hex << corner;
    ASSERT_EQ(p.call("ui.release", {{"x", cx + 60}, {"y", cy + 40}})["ok"], true);
    ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["objectDrag"].is_null(); }));
    (void)scale;
    // The release moved the picture in the document (alignment guides may pull it a few pixels),
    // it stays selected, and one undo puts it back.
    ASSERT_TRUE(now["object"].is_object()) << "the moved picture stays selected";
    EXPECT_NEAR(now["object"]["rect"][0].get<float>(), frame[0].get<float>() + 60, 12) << now["object"].dump();
    EXPECT_NEAR(now["object"]["rect"][1].get<float>(), frame[1].get<float>() + 40, 12) << now["object"].dump();
    EXPECT_TRUE(now["status"].is_null()) << "no refusal: " << now["status"];
    const fs::path moved = dir / "moved.png";
    ASSERT_EQ(p.call("ui.screenshot", {{"path", moved.string()}})["ok"], true);
    if (const char* keep = std::getenv("QW_KEEP_SHOTS"))
        fs::copy_file(moved, fs::path(keep) / "object-moved.png", fs::copy_options::overwrite_existing);
    // The arrow keys nudge the floating picture by 6 pt (1 pt with Ctrl).
    const float moved_x = now["object"]["rect"][0].get<float>();
    ASSERT_EQ(p.call("ui.key", {{"key", "Right"}})["ok"], true);
    ASSERT_TRUE(until([&] {
        now = inspect_after_frame(p);
        return now["object"].is_object() && now["object"]["rect"][0].get<float>() > moved_x + 1;
    })) << now["object"].dump();
    EXPECT_NEAR(now["object"]["rect"][0].get<float>(), moved_x + 6 * now["scale"].get<float>(), 0.5);
    ASSERT_EQ(p.call("edit.undo")["ok"], true);
    ASSERT_EQ(p.call("edit.undo")["ok"], true);
    ASSERT_TRUE(until([&] {
        now = inspect_after_frame(p);
        return now["object"].is_object() &&
               std::abs(now["object"]["rect"][0].get<float>() - frame[0].get<float>()) < 1 &&
               std::abs(now["object"]["rect"][1].get<float>() - frame[1].get<float>()) < 1;
    })) << now["object"].dump();

    // Escape during a drag: no command, the drag ends.
    ASSERT_EQ(p.call("ui.press", {{"x", cx}, {"y", cy}})["ok"], true);
    ASSERT_EQ(p.call("ui.move", {{"x", cx + 30}, {"y", cy}})["ok"], true);
    ASSERT_TRUE(until([&] { return !inspect_after_frame(p)["objectDrag"].is_null(); }));
    EXPECT_EQ(inspect_after_frame(p)["cursor"], "move");
    // Dragged out over the ribbon, off the pages, the pointer keeps the drag's shape.
    const float above = now["canvasRect"][1].get<float>() - 20;
    ASSERT_EQ(p.call("ui.move", {{"x", cx + 30}, {"y", above}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["objectDrag"]["moved"] == true; }));
    EXPECT_EQ(inspect_after_frame(p)["cursor"], "move") << "the drag's shape off the pages";
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["objectDrag"].is_null(); }));
    ASSERT_EQ(p.call("ui.release", {{"x", cx + 30}, {"y", above}})["ok"], true);
    p.call("app.quit", {{"force", true}});
}

// Crop mode on a picture of a real file: ui.crop shows black crop handles on it; dragging the
// right handle 40 px in shows the cut-away part dimmed and the release crops and narrows the
// picture in one step; Escape ends crop mode and one undo restores the picture.
TEST(CanvasTools, CropModeCropsThePictureByItsHandles) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(strict01(), "crop", {"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    const fs::path& dir = p.dir();
    Json now = first_check_box_in_view(p);
    ASSERT_FALSE(HasFailure()) << "the first check box is in view";
    const Json zone = now["contentControls"]["zones"][0];
    ASSERT_EQ(p.call("ui.click", {{"x", zone[0].get<float>() + 100}, {"y", zone[1].get<float>() - 100}})["ok"], true);
    ASSERT_TRUE(until([&] { return !(now = inspect_after_frame(p))["object"].is_null(); })) << "the press selects it";
    const Json frame = now["object"]["rect"];
    const float x = frame[0].get<float>(), y = frame[1].get<float>(), w = frame[2].get<float>(),
                h = frame[3].get<float>();
    ASSERT_GT(w, 80) << "wide enough to crop 40 px";

    const Json on = p.call("ui.crop");
    ASSERT_EQ(on["ok"], true) << on.dump();
    EXPECT_EQ(on["result"]["crop"], true);
    ASSERT_TRUE(until([&] { return !(now = inspect_after_frame(p))["crop"].is_null(); }));
    const fs::path shot = dir / "crop-on.png";
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    auto pic = read_png(shot);
    ASSERT_TRUE(pic);
    const uint32_t handle = pic->at(static_cast<int>(x) + 2, static_cast<int>(y) + 6);
    EXPECT_LT(channel(handle, 0) + channel(handle, 8) + channel(handle, 16), 0x60)
        << "a black corner bar " << std::hex << handle;

    // The right handle dragged 40 px in: the live crop, the cut-away part dimmed.
    const float hx = x + w - 1, hy = y + h / 2;
    ASSERT_EQ(p.call("ui.press", {{"x", hx}, {"y", hy}})["ok"], true);
    for (int i = 1; i <= 4; ++i) ASSERT_EQ(p.call("ui.move", {{"x", hx - 10 * i}, {"y", hy}})["ok"], true);
    ASSERT_TRUE(until([&] {
        now = inspect_after_frame(p);
        return now["crop"].is_object() && now["crop"]["drag"].is_object() && now["crop"]["drag"]["moved"] == true &&
               now["crop"]["drag"]["size"][0].get<float>() < w / now["scale"].get<float>() - 20;
    })) << now["crop"].dump();
    EXPECT_GT(now["crop"]["drag"]["crop"][2].get<float>(), 0.05f) << now["crop"].dump();
    const fs::path dragged = dir / "crop-drag.png";
    ASSERT_EQ(p.call("ui.screenshot", {{"path", dragged.string()}})["ok"], true);
    pic = read_png(dragged);
    ASSERT_TRUE(pic);
    const uint32_t dimmed = pic->at(static_cast<int>(x + w - 12), static_cast<int>(y + h / 2) + 14);
    EXPECT_LT(channel(dimmed, 0) + channel(dimmed, 8) + channel(dimmed, 16), 3 * 0x70) << std::hex << dimmed;
    ASSERT_EQ(p.call("ui.release", {{"x", hx - 40}, {"y", hy}})["ok"], true);
    ASSERT_TRUE(until([&] {
        now = inspect_after_frame(p);
        return now["object"].is_object() && now["object"]["rect"][2].get<float>() < w - 30;
    })) << now["object"].dump();
    EXPECT_NEAR(now["object"]["rect"][2].get<float>(), w - 40, 4) << "the picture is narrower";
    EXPECT_NEAR(now["object"]["rect"][0].get<float>(), x, 4) << "its left edge stays";
    EXPECT_TRUE(now["crop"].is_object()) << "crop mode stays on after a drag";
    EXPECT_TRUE(now["status"].is_null()) << now["status"];
    ASSERT_EQ(p.call("ui.theme", {{"value", "dark"}})["ok"], true);
    const fs::path cropped = dir / "cropped-dark.png";
    ASSERT_EQ(p.call("ui.screenshot", {{"path", cropped.string()}})["ok"], true);
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    if (const char* keep = std::getenv("QW_KEEP_SHOTS"))
        for (const fs::path& f : {shot, dragged, cropped})
            fs::copy_file(f, fs::path(keep) / f.filename(), fs::copy_options::overwrite_existing);

    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["crop"].is_null(); }));
    ASSERT_EQ(p.call("edit.undo")["ok"], true);
    ASSERT_TRUE(until([&] {
        now = inspect_after_frame(p);
        return now["object"].is_object() && std::abs(now["object"]["rect"][2].get<float>() - w) < 1;
    })) << now["object"].dump();
    p.call("app.quit", {{"force", true}});
}

// Crop mode on a metafile picture, which the picture decoders do not take: the part cut away on
// the right shows as an even dimmed strip over the page, without the picture's drawing in it.
TEST(CanvasTools, CropModeShowsNoPreviewOfAMetafilesCutAwayPart) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    const fs::path emf = fs::path(testdata_dir()) / "metafile" / "vector_image.emf";
    const Json inserted = p.call("insert.picture", {{"path", emf.string()}, {"width", 150}});
    ASSERT_EQ(inserted["ok"], true) << inserted.dump();
    const float height = inserted["result"]["height"].get<float>();
    const Json at_start{{"story", "body"}, {"path", {0}}, {"off", 0}},
        after{{"story", "body"}, {"path", {0}}, {"off", 3}};
    ASSERT_EQ(p.call("select.range", {{"anchor", at_start}, {"focus", after}})["ok"], true);
    const Json cropped = p.call(
        "picture.crop", {{"left", 0}, {"top", 0}, {"right", 0.3}, {"bottom", 0}, {"width", 105}, {"height", height}});
    ASSERT_EQ(cropped["ok"], true) << cropped.dump();
    const Json on = p.call("ui.crop");
    ASSERT_EQ(on["ok"], true) << on.dump();
    ASSERT_EQ(on["result"]["crop"], true);
    Json now;
    ASSERT_TRUE(until([&] {
        now = inspect_after_frame(p);
        return now["crop"].is_object() && now["object"].is_object();
    })) << now["crop"].dump();
    const Json visible = now["object"]["rect"];
    const float x = visible[0].get<float>(), y = visible[1].get<float>(), w = visible[2].get<float>(),
                h = visible[3].get<float>();
    const float cut = w * 0.3f / 0.7f;  // the cut-away part's width beside the visible one
    ASSERT_GT(cut, 30);
    const fs::path shot = fs::temp_directory_path() / ("qw-crop-metafile-" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    const auto pic = read_png(shot);
    if (const char* keep = std::getenv("QW_KEEP_SHOTS"))
        fs::copy_file(shot, fs::path(keep) / "crop-metafile.png", fs::copy_options::overwrite_existing);
    fs::remove(shot);
    ASSERT_TRUE(pic);
    int lightest = 0, darkest = 3 * 255;
    for (int yy = static_cast<int>(y) + 4; yy < static_cast<int>(y + h) - 4; ++yy)
        for (int xx = static_cast<int>(x + w) + 4; xx < static_cast<int>(x + w + cut) - 4; ++xx) {
            const uint32_t c = pic->at(xx, yy);
            const int sum = channel(c, 0) + channel(c, 8) + channel(c, 16);
            lightest = std::max(lightest, sum);
            darkest = std::min(darkest, sum);
        }
    EXPECT_LT(lightest, 3 * 0x70) << "the cut-away part is dimmed";
    EXPECT_LE(lightest - darkest, 12) << "and shows nothing of the drawing: " << darkest << " to " << lightest;
    p.call("app.quit", {{"force", true}});
}

}  // namespace canvas_tools_test

namespace canvas_tools_test {

// The inspection once the pages of `p`, at 100 %, show its file's tables; null when they never do.
Json inspect_when_tables_show(Program& p) {
    if (p.call("view.zoom", {{"value", 100}})["ok"] != true) return nullptr;
    Json now;
    return until([&] { return !(now = inspect_after_frame(p))["tables"].empty(); }) ? now : Json(nullptr);
}

// A table of a real file: the pointer over a column border turns into the column-resize shape, a
// drag shows the border's planned place dashed and the release moves it (its neighbour gives the
// width); Escape ends a drag without a change; one undo puts the border back.
TEST(CanvasTools, DraggingAColumnBorderResizesTheColumns) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "TestTableColumns.docx", "table-resize",
                      {"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    Json now = inspect_when_tables_show(p);
    ASSERT_TRUE(now.is_object()) << "the pages at 100 % show the file's tables";
    const Json table = now["tables"][0];
    auto border = [](const Json& t, int i) { return t["borders"][i].get<float>(); };
    ASSERT_GE(table["borders"].size(), 3u);
    const float b1 = border(table, 1), b2 = border(table, 2);
    const float row_top = table["rows"][0][0].get<float>(), row_bottom = table["rows"][0][1].get<float>();
    const float y = (row_top + row_bottom) / 2;

    ASSERT_EQ(p.call("ui.move", {{"x", b1 + 2}, {"y", y}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["cursor"] == "resizeEW"; }))
        << p.call("ui.inspect")["result"]["cursor"];

    // Pressed and moved 40 px right: the planned border, dashed in the text colour.
    ASSERT_EQ(p.call("ui.press", {{"x", b1 + 2}, {"y", y}})["ok"], true);
    for (int i = 1; i <= 4; ++i) ASSERT_EQ(p.call("ui.move", {{"x", b1 + 2 + 10 * i}, {"y", y}})["ok"], true);
    ASSERT_TRUE(until([&] {
        now = inspect_after_frame(p);
        return now["resizeDrag"].is_object() &&
               now["resizeDrag"]["now"][0].get<float>() > now["resizeDrag"]["start"][0].get<float>() + 25;
    })) << now["resizeDrag"].dump();
    EXPECT_EQ(now["resizeDrag"]["kind"], "column");
    EXPECT_EQ(now["resizeDrag"]["index"], 1);
    const fs::path shot = p.dir() / "drag.png";
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    if (const char* keep = std::getenv("QW_KEEP_SHOTS"))
        fs::copy_file(shot, fs::path(keep) / "table-border-drag.png", fs::copy_options::overwrite_existing);
    auto pic = read_png(shot);
    ASSERT_TRUE(pic);
    // Down the planned line (one pixel either way), dark dashes cover about half the row.
    int dark = 0, rows = 0;
    for (int yy = static_cast<int>(row_top) + 2; yy < static_cast<int>(row_bottom) - 2; ++yy, ++rows) {
        bool any = false;
        for (int dx = -1; dx <= 1; ++dx) any = any || pic->ink(static_cast<int>(std::lround(b1 + 40)) + dx, yy, 600);
        dark += any;
    }
    EXPECT_GT(dark, rows / 3) << "dashes along the planned border: " << dark << " of " << rows;
    EXPECT_LT(dark, rows) << "dashed, not solid";

    ASSERT_EQ(p.call("ui.release", {{"x", b1 + 42}, {"y", y}})["ok"], true);
    ASSERT_TRUE(until([&] {
        now = inspect_after_frame(p);
        return now["resizeDrag"].is_null() && !now["tables"].empty() && border(now["tables"][0], 1) > b1 + 20;
    })) << now["tables"].dump()
        << " " << now["status"];
    EXPECT_NEAR(border(now["tables"][0], 1), b1 + 40, 1.5) << "the border moved with the drag";
    EXPECT_NEAR(border(now["tables"][0], 2), b2, 1.5) << "its neighbour gave the width";
    const fs::path moved = p.dir() / "moved.png";
    ASSERT_EQ(p.call("ui.screenshot", {{"path", moved.string()}})["ok"], true);
    if (const char* keep = std::getenv("QW_KEEP_SHOTS"))
        fs::copy_file(moved, fs::path(keep) / "table-border-moved.png", fs::copy_options::overwrite_existing);

    // Escape during a drag: the border stays where it is.
    const float b1_moved = border(now["tables"][0], 1);
    ASSERT_EQ(p.call("ui.press", {{"x", b1_moved}, {"y", y}})["ok"], true);
    ASSERT_EQ(p.call("ui.move", {{"x", b1_moved - 30}, {"y", y}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["resizeDrag"].is_object(); }));
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["resizeDrag"].is_null(); }));
    ASSERT_EQ(p.call("ui.release", {{"x", b1_moved - 30}, {"y", y}})["ok"], true);
    now = inspect_after_frame(p);
    EXPECT_NEAR(border(now["tables"][0], 1), b1_moved, 0.5) << "no change after Escape";

    ASSERT_EQ(p.call("edit.undo")["ok"], true);
    ASSERT_TRUE(until([&] { return std::fabs(border((now = inspect_after_frame(p))["tables"][0], 1) - b1) < 0.5f; }))
        << now["tables"].dump();

    // The caret in the table: the ruler shows a marker at each column border of its row; dragging
    // one changes only the column left of it, the columns right of it moving along.
    Json cell_path = table["path"];
    for (int i : {0, 0, 0}) cell_path.push_back(i);
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", cell_path}, {"off", 0}}}})["ok"], true);
    now = inspect_after_frame(p);
    const float ruler_y = now["canvasRect"][1].get<float>() - 22 + 11.5f;
    const fs::path ruler = p.dir() / "ruler.png";
    ASSERT_EQ(p.call("ui.screenshot", {{"path", ruler.string()}})["ok"], true);
    if (const char* keep = std::getenv("QW_KEEP_SHOTS"))
        fs::copy_file(ruler, fs::path(keep) / "table-ruler.png", fs::copy_options::overwrite_existing);
    pic = read_png(ruler);
    ASSERT_TRUE(pic);
    int marker = 0;  // pixels in the marker's grey around border 1, in the ruler's white
    for (int yy = static_cast<int>(ruler_y) - 5; yy <= static_cast<int>(ruler_y) + 5; ++yy)
        for (int xx = static_cast<int>(std::lround(b1)) - 3; xx <= static_cast<int>(std::lround(b1)) + 3; ++xx) {
            const uint32_t c = pic->at(xx, yy);
            marker += std::abs(channel(c, 16) - 0xD4) <= 6 && std::abs(channel(c, 0) - 0xD4) <= 6;
        }
    EXPECT_GT(marker, 12) << "a marker over border 1";
    ASSERT_EQ(p.call("ui.press", {{"x", b1}, {"y", ruler_y}})["ok"], true);
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(p.call("ui.move", {{"x", b1 + 10 * i}, {"y", ruler_y}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["resizeDrag"].is_object(); }));
    ASSERT_EQ(p.call("ui.release", {{"x", b1 + 30}, {"y", ruler_y}})["ok"], true);
    ASSERT_TRUE(until([&] {
        now = inspect_after_frame(p);
        return now["resizeDrag"].is_null() && border(now["tables"][0], 1) > b1 + 15;
    })) << now["tables"].dump()
        << " " << now["status"];
    EXPECT_NEAR(border(now["tables"][0], 1), b1 + 30, 1.5);
    EXPECT_NEAR(border(now["tables"][0], 2), b2 + 30, 1.5) << "the next column kept its width";
    p.call("app.quit", {{"force", true}});
}

// With the caret in a table cell the horizontal ruler's text band is still the page body's: it is
// white over the other cells of the row too, not only over the caret's cell.
TEST(CanvasTools, TheRulersTextBandIsTheBodysWithTheCaretInACell) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "TestTableColumns.docx", "table-ruler-band",
                      {"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    Json now = inspect_when_tables_show(p);
    ASSERT_TRUE(now.is_object()) << "the pages at 100 % show the file's tables";
    const Json table = now["tables"][0];
    ASSERT_GE(table["borders"].size(), 3u);
    const float b0 = table["borders"][0].get<float>(), b1 = table["borders"][1].get<float>();
    Json cell_path = table["path"];
    for (int i : {0, 1, 0}) cell_path.push_back(i);  // the second cell of the first row
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", cell_path}, {"off", 0}}}})["ok"], true);
    now = inspect_after_frame(p);
    const float band_y = now["canvasRect"][1].get<float>() - 22 + 5;  // above the ticks and numbers
    const fs::path shot = p.dir() / "band.png";
    ASSERT_EQ(p.call("ui.screenshot", {{"path", shot.string()}})["ok"], true);
    const auto pic = read_png(shot);
    ASSERT_TRUE(pic);
    int white = 0, grey = 0;  // over the first cell, away from its markers
    for (int xx = static_cast<int>(b0) + 10; xx <= static_cast<int>(b1) - 10; ++xx) {
        const uint32_t c = pic->at(xx, static_cast<int>(band_y));
        white += channel(c, 16) >= 0xF8 && channel(c, 0) >= 0xF8;
        grey += std::abs(channel(c, 16) - 0xD4) <= 6 && std::abs(channel(c, 0) - 0xD4) <= 6;
    }
    EXPECT_GT(white, 3 * std::max(grey, 1)) << white << " white, " << grey << " grey over the first cell";
    p.call("app.quit", {{"force", true}});
}

// In full screen, an Escape during a table border drag ends the drag and nothing more: the
// window stays full screen until the next Escape.
TEST(CanvasTools, EscapeDuringADragInFullScreenEndsOnlyTheDrag) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    frames(p, 3);
    ASSERT_EQ(run(p, "view.fullScreen", {{"value", true}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["windowState"]["fullScreen"] == true; }));
    ASSERT_EQ(run(p, "insert.table", {{"rows", 2}, {"cols", 3}})["ok"], true);
    Json now;
    ASSERT_TRUE(until([&] {
        now = inspect_after_frame(p);
        return now["view"]["fullScreen"] == true && !now["tables"].empty();
    })) << now["view"]["fullScreen"]
        << " " << now["tables"].dump();
    frames(p, 3);
    now = inspect_after_frame(p);
    const Json table = now["tables"][0];
    ASSERT_GE(table["borders"].size(), 3u);
    const float b1 = table["borders"][1].get<float>();
    const float y = (table["rows"][0][0].get<float>() + table["rows"][0][1].get<float>()) / 2;
    ASSERT_EQ(p.call("ui.move", {{"x", b1 + 2}, {"y", y}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["cursor"] == "resizeEW"; }));
    ASSERT_EQ(p.call("ui.press", {{"x", b1 + 2}, {"y", y}})["ok"], true);
    ASSERT_EQ(p.call("ui.move", {{"x", b1 + 32}, {"y", y}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["resizeDrag"].is_object(); }));
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["resizeDrag"].is_null(); }));
    frames(p, 3);
    EXPECT_EQ(inspect_after_frame(p)["view"]["fullScreen"], true) << "the Escape ended the drag only";
    ASSERT_EQ(p.call("ui.release", {{"x", b1 + 32}, {"y", y}})["ok"], true);
    frames(p, 2);
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["view"]["fullScreen"] == false; }))
        << "the next Escape leaves full screen";
    p.call("app.quit", {{"force", true}});
}

}  // namespace canvas_tools_test

namespace canvas_tools_test {

// Dragging the left margin's handle on the horizontal ruler moves the margin of the caret's
// section, after typing as before it; dragged far right it stops where the section's own right
// margin leaves an inch of text (200 pt here, not the 72 of a page without settings).
TEST(CanvasTools, DraggingTheRulersMarginMovesTheSectionsMargin) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "A line of text to type into.\nAnd another.\n"}})["ok"], true);
    ASSERT_EQ(p.call("engine.execute", {{"command", "layout.margins"}, {"params", {{"right", 200}}}})["ok"], true);
    ASSERT_EQ(p.call("view.zoom", {{"value", 100}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "typed "}})["ok"], true);
    auto margin = [&](const char* side) {
        const Json sections = p.call("engine.execute", {{"command", "document.inspect"}})["result"]["sections"];
        return sections.back()["props"][side].get<double>();
    };
    Json now = inspect_after_frame(p);
    ASSERT_NEAR(margin("marginLeft"), 72, 1e-4);
    ASSERT_NEAR(margin("marginRight"), 200, 1e-4);
    const Json page = now["pages"][0];
    const float s = page[2].get<float>() / 612;
    const float edge = page[0].get<float>() + 72 * s;
    const float ruler_y = now["canvasRect"][1].get<float>() - 22 + 11.5f;
    // The handle reaches left of the margin's edge, where the paragraph's indent markers leave it.
    const float grip = edge - 8;
    ASSERT_EQ(p.call("ui.move", {{"x", grip}, {"y", ruler_y}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["cursor"] == "resizeEW"; }))
        << p.call("ui.inspect")["result"]["cursor"] << " " << now["canvasRect"] << " " << page;
    ASSERT_EQ(p.call("ui.press", {{"x", grip}, {"y", ruler_y}})["ok"], true);
    for (int i = 1; i <= 4; ++i) ASSERT_EQ(p.call("ui.move", {{"x", edge + 9 * s * i}, {"y", ruler_y}})["ok"], true);
    ASSERT_TRUE(until([&] { return std::fabs(margin("marginLeft") - 108) < 1e-3; })) << margin("marginLeft");
    const float far = page[0].get<float>() + 500 * s;
    ASSERT_EQ(p.call("ui.move", {{"x", far}, {"y", ruler_y}})["ok"], true);
    ASSERT_TRUE(until([&] { return std::fabs(margin("marginLeft") - 108) > 1; })) << margin("marginLeft");
    ASSERT_EQ(p.call("ui.release", {{"x", far}, {"y", ruler_y}})["ok"], true);
    now = inspect_after_frame(p);
    EXPECT_NEAR(margin("marginLeft"), 612 - 200 - 72, 1e-3);
    p.call("app.quit", {{"force", true}});
}

// The table aids of a real file: over the table its move handle shows and the pointer there is
// the move shape; a click on it selects the whole table, painted cell by cell; a drag over the
// strip above the columns selects the columns it passes; Select All paints the table's rows as
// cells between the text lines around it.
TEST(CanvasTools, TableHandleAndStripsSelectByMouse) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "TestTableColumns.docx", "table-aids",
                      {"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    Json now = inspect_when_tables_show(p);
    ASSERT_TRUE(now.is_object()) << "the pages at 100 % show the file's tables";
    const Json table = now["tables"][0];
    ASSERT_GE(table["borders"].size(), 4u);
    const float scale = now["scale"].get<float>();
    auto b = [&](int i) { return table["borders"][i].get<float>(); };
    const float top = table["rows"][0][0].get<float>();
    const float bottom = table["rows"][table["rows"].size() - 1][1].get<float>();
    // Inside a cell of the first row, clear of its text: near its bottom right.
    auto cell_point = [&](int column) {
        return std::pair{static_cast<int>(b(column + 1) - 6), static_cast<int>(table["rows"][0][1].get<float>() - 3)};
    };
    auto selected = [&](const Picture& pic, int column) {
        const auto [x, y] = cell_point(column);
        const uint32_t c = pic.at(x, y);
        return channel(c, 16) < 0xF0 && channel(c, 0) > channel(c, 16);  // tinted blue, not white
    };
    Shots shots("table-aids-shots");
    // Grey pixels (outline and arrows) of the move handle's square, 8 pt ending 2 pt off the corner.
    auto handle_ink = [&](const Picture& pic) {
        int n = 0;
        for (int y = static_cast<int>(top - 10 * scale); y <= static_cast<int>(top - 2 * scale); ++y)
            for (int x = static_cast<int>(b(0) - 10 * scale); x <= static_cast<int>(b(0) - 2 * scale); ++x)
                n += pic.ink(x, y, 700);
        return n;
    };
    auto pic = shots.take(p, "no-handle");
    ASSERT_TRUE(pic);
    EXPECT_EQ(handle_ink(*pic), 0) << "no handle while the pointer is elsewhere";

    // The move handle 9 pt left of and above the corner.
    const float hx = b(0) - 9 * scale, hy = top - 9 * scale;
    ASSERT_EQ(p.call("ui.move", {{"x", hx}, {"y", hy}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["cursor"] == "move"; }))
        << p.call("ui.inspect")["result"]["cursor"];
    pic = shots.take(p, "handle");
    ASSERT_TRUE(pic);
    EXPECT_GT(handle_ink(*pic), 12) << "the handle's outline and arrows";
    ASSERT_EQ(p.call("ui.click", {{"x", hx}, {"y", hy}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["tableDrag"].is_null(); }));
    pic = shots.take(p, "table-selected");
    ASSERT_TRUE(pic);
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(selected(*pic, c)) << "the whole table: column " << c;
    EXPECT_TRUE(p.call("ui.inspect")["result"]["status"].is_null()) << p.call("ui.inspect")["result"]["status"];

    // A drag along the strip above the columns, from column 0 to column 1.
    const float sy = top - 3 * scale;
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
    ASSERT_EQ(p.call("ui.press", {{"x", (b(0) + b(1)) / 2}, {"y", sy}})["ok"], true);
    ASSERT_EQ(p.call("ui.move", {{"x", (b(1) + b(2)) / 2}, {"y", sy}})["ok"], true);
    ASSERT_TRUE(until([&] {
        now = inspect_after_frame(p);
        return now["tableDrag"].is_object() &&
               now["tableDrag"]["now"][0].get<float>() > now["tableDrag"]["start"][0].get<float>() + 20;
    })) << now["tableDrag"].dump();
    EXPECT_EQ(now["tableDrag"]["spot"], "selectColumn");
    EXPECT_EQ(now["cursor"], "none") << "the painted arrow stands for the pointer";
    ASSERT_EQ(p.call("ui.release", {{"x", (b(1) + b(2)) / 2}, {"y", sy}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["tableDrag"].is_null(); }));
    pic = shots.take(p, "columns-selected");
    ASSERT_TRUE(pic);
    EXPECT_TRUE(selected(*pic, 0));
    EXPECT_TRUE(selected(*pic, 1));
    EXPECT_FALSE(selected(*pic, 2)) << "the drag ended in column 1";

    // Select All from the paragraph between the tables runs through both: their rows are painted
    // as whole cells.
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 0}}}})["ok"], true);
    ASSERT_EQ(p.call("select.all")["ok"], true);
    pic = shots.take(p, "select-all");
    ASSERT_TRUE(pic);
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(selected(*pic, c)) << "column " << c;
    (void)bottom;
    shots.keep("table-", {"handle", "table-selected", "columns-selected", "select-all"});
}

}  // namespace canvas_tools_test

namespace canvas_tools_test {

// Ink in the window: with the pen a drag shows the stroke as it grows and the release makes it
// part of the document (it stays on the page); with the eraser a sweep across it erases it; one
// undo brings it back.
TEST(CanvasTools, ThePenDrawsInkAndTheEraserTakesItAway) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    std::string text;
    for (int i = 0; i < 10; ++i) text += "Line " + std::to_string(i) + " of words to draw over.\n";
    ASSERT_EQ(p.call("document.setText", {{"text", text}})["ok"], true);
    Json now = inspect_after_frame(p);
    const Json page = now["pages"][0];
    const float s = page[2].get<float>() / 612;
    const float x0 = page[0].get<float>() + 150 * s, x1 = page[0].get<float>() + 450 * s;
    const float y = page[1].get<float>() + 500 * s;  // below the text
    Shots shots("ink-shots");
    auto dark_along = [&](const Picture& pic) {
        int n = 0;
        for (int x = static_cast<int>(x0) + 5; x < static_cast<int>(x1) - 5; ++x)
            for (int dy = -1; dy <= 1; ++dy) n += pic.ink(x, static_cast<int>(y) + dy, 200) ? 1 : 0;
        return n;
    };
    const int line = static_cast<int>(x1 - x0) - 10;

    ASSERT_EQ(p.call("draw.pen", {{"width", 3}})["ok"], true);
    ASSERT_EQ(p.call("ui.press", {{"x", x0}, {"y", y}})["ok"], true);
    for (int i = 1; i <= 6; ++i) ASSERT_EQ(p.call("ui.move", {{"x", x0 + (x1 - x0) * i / 6}, {"y", y}})["ok"], true);
    // Scripted input is taken a step a frame: wait until the stroke reaches the last point.
    ASSERT_TRUE(until([&] {
        const Json ink = inspect_after_frame(p)["ink"];
        return ink["strokePoints"].is_number() && ink["strokePoints"].get<int>() >= 7;
    })) << p.call("ui.inspect")["result"]["ink"].dump();
    auto pic = shots.take(p, "drawing");
    ASSERT_TRUE(pic);
    EXPECT_GT(dark_along(*pic), line / 2) << "the stroke shows while it is drawn";
    ASSERT_EQ(p.call("ui.release", {{"x", x1}, {"y", y}})["ok"], true);
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["dirty"] == true; })) << "the stroke was sent";
    frames(p, 4);
    pic = shots.take(p, "drawn");
    ASSERT_TRUE(pic);
    EXPECT_GT(dark_along(*pic), line / 2) << "the stroke stays as part of the page";
    EXPECT_TRUE(p.call("ui.inspect")["result"]["status"].is_null()) << p.call("ui.inspect")["result"]["status"];

    // The lasso: a loop round the stroke selects it (its frame shows), a drag inside the frame
    // moves it 40 px up, Escape drops the selection.
    ASSERT_EQ(p.call("draw.lasso")["ok"], true);
    const float lx0 = x0 - 20, lx1 = x1 + 20, ly0 = y - 20, ly1 = y + 20;
    ASSERT_EQ(p.call("ui.press", {{"x", lx0}, {"y", ly0}})["ok"], true);
    for (const auto& [px, py] :
         {std::pair{lx1, ly0}, std::pair{lx1, ly1}, std::pair{lx0, ly1}, std::pair{lx0, ly0 + 5}})
        ASSERT_EQ(p.call("ui.move", {{"x", px}, {"y", py}})["ok"], true);
    ASSERT_EQ(p.call("ui.release", {{"x", lx0}, {"y", ly0 + 5}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["ink"]["lassoSelected"] == true; })) << "the loop caught it";
    pic = shots.take(p, "lasso");
    ASSERT_TRUE(pic);
    int accent = 0;  // the frame's dashes 3 px above the stroke's box
    for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x)
        for (int dy = -12; dy <= -2; ++dy) {
            const uint32_t c = pic->at(x, static_cast<int>(y) + dy);
            accent += channel(c, 0) > 0xC0 && channel(c, 16) < 0x80;
        }
    EXPECT_GT(accent, 20) << "the lasso selection's frame";
    ASSERT_EQ(p.call("ui.press", {{"x", (x0 + x1) / 2}, {"y", y}})["ok"], true);
    for (int i = 1; i <= 4; ++i) ASSERT_EQ(p.call("ui.move", {{"x", (x0 + x1) / 2}, {"y", y - 10 * i}})["ok"], true);
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["cursor"] == "grabbing"; }))
        << "moving the lasso's catch shows the grabbing hand, not " << p.call("ui.inspect")["result"]["cursor"];
    ASSERT_EQ(p.call("ui.release", {{"x", (x0 + x1) / 2}, {"y", y - 40}})["ok"], true);
    ASSERT_TRUE(until([&] {
        frames(p, 1);
        auto shot = shots.take(p, "lasso-moved");
        if (!shot) return false;
        int above = 0;
        for (int x = static_cast<int>(x0) + 5; x < static_cast<int>(x1) - 5; ++x)
            for (int dy = -1; dy <= 1; ++dy) above += shot->ink(x, static_cast<int>(y) - 40 + dy, 200);
        return above > line / 2 && dark_along(*shot) < 5;
    })) << "the stroke moved 40 px up";
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    ASSERT_EQ(p.call("edit.undo")["ok"], true);
    ASSERT_TRUE(until([&] {
        frames(p, 1);
        auto shot = shots.take(p, "lasso-undone");
        return shot && dark_along(*shot) > line / 2;
    })) << "one undo puts it back";

    // Ink Replay draws the stroke again and ends at the last one; Escape closes it.
    ASSERT_EQ(p.call("draw.select")["ok"], true);
    const Json replay = p.call("draw.replay");
    ASSERT_EQ(replay["ok"], true) << replay.dump();
    ASSERT_TRUE(until([&] {
        const Json r = inspect_after_frame(p)["ink"]["replay"];
        return r.is_object() && r["playing"] == false && r["begun"] == 1;
    })) << p.call("ui.inspect")["result"]["ink"].dump();
    pic = shots.take(p, "replay");
    ASSERT_TRUE(pic);
    EXPECT_GT(dark_along(*pic), line / 2) << "the replayed stroke drawn whole";
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["ink"]["replay"].is_null(); })) << "Escape ends it";

    // The eraser: a sweep across the stroke.
    ASSERT_EQ(p.call("draw.eraser")["ok"], true);
    const float xm = (x0 + x1) / 2;
    ASSERT_EQ(p.call("ui.press", {{"x", xm}, {"y", y - 30}})["ok"], true);
    for (int i = 1; i <= 6; ++i) ASSERT_EQ(p.call("ui.move", {{"x", xm}, {"y", y - 30 + 10 * i}})["ok"], true);
    ASSERT_EQ(p.call("ui.release", {{"x", xm}, {"y", y + 30}})["ok"], true);
    ASSERT_TRUE(until([&] {
        frames(p, 1);
        auto shot = shots.take(p, "erased");
        return shot && dark_along(*shot) < 5;
    })) << "the sweep erased the stroke";
    ASSERT_EQ(p.call("draw.select")["ok"], true);
    ASSERT_EQ(p.call("edit.undo")["ok"], true);
    ASSERT_TRUE(until([&] {
        frames(p, 1);
        auto shot = shots.take(p, "undone");
        return shot && dark_along(*shot) > line / 2;
    })) << "one undo brings it back";
    shots.keep("ink-", {"drawing", "drawn", "lasso", "lasso-moved", "replay", "erased"});
}

// A lasso selection lasts across frames only under the lasso: a script that lassos ink under the
// lasso tool converts it frames later, and under another tool the next frame drops it, with no
// press on the pages.
TEST(CanvasTools, ALassoSelectionLastsOnlyUnderTheLasso) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "Words to draw beside.\n"}})["ok"], true);
    ASSERT_EQ(p.call("draw.pen", {{"width", 2}})["ok"], true);
    auto square = [](float x0, float y0, float side) {
        Json points = Json::array();
        const float corners[5][2] = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}};
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 20; ++i) {
                const float t = i / 20.0f;
                points.push_back(Json::array({corners[c][0] + (corners[c + 1][0] - corners[c][0]) * t,
                                              corners[c][1] + (corners[c + 1][1] - corners[c][1]) * t}));
            }
        points.push_back(Json::array({x0, y0}));
        return Json{{"page", 0}, {"points", points}, {"tool", "pen"}};
    };
    ASSERT_EQ(p.call("draw.stroke", square(200, 300, 100))["ok"], true);
    ASSERT_EQ(p.call("draw.stroke", square(200, 500, 100))["ok"], true);
    auto loop = [](float x0, float y0, float x1, float y1) {
        return Json{{"page", 0}, {"points", {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}};
    };
    ASSERT_EQ(p.call("draw.lasso")["ok"], true) << "the lasso tool is chosen";
    const Json picked = p.call("draw.lasso", loop(150, 250, 350, 450));
    ASSERT_EQ(picked["ok"], true) << picked.dump();
    ASSERT_EQ(picked["result"]["count"], 1) << picked.dump();
    frames(p, 4);
    EXPECT_EQ(inspect_after_frame(p)["ink"]["lassoSelected"], true) << "the lasso's frames keep the selection";
    const Json converted = p.call("draw.convertInk");
    ASSERT_EQ(converted["ok"], true) << converted.dump();
    EXPECT_EQ(converted["result"]["count"], 1) << converted.dump();

    // Under the pen the selection lasts no frame.
    ASSERT_EQ(p.call("draw.pen", {{"width", 2}})["ok"], true);
    ASSERT_EQ(p.call("draw.lasso", loop(150, 450, 350, 650))["result"]["count"], 1);
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["ink"]["lassoSelected"] == false; }))
        << p.call("ui.inspect")["result"]["ink"].dump();
    EXPECT_EQ(p.call("draw.convertInk")["ok"], false) << "nothing is left selected to convert";
}

}  // namespace canvas_tools_test

namespace canvas_tools_test {

// A document of twelve short lines for the mini toolbar to stand over.
void twelve_lines(Program& p) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "Line " + std::to_string(i) + " of plain words to select.\n";
    ASSERT_EQ(p.call("document.setText", {{"text", text}})["ok"], true);
}

// The mini toolbar over selected text: it shows just above the selection, its Bold button makes
// the selection bold and typing goes on in the document; a press outside the canvas hides it for
// that selection, and a new selection brings it back.
TEST(CanvasTools, MiniToolbarFormatsTheSelection) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_NO_FATAL_FAILURE(twelve_lines(p));
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {5}}, {"off", 0}}}})["ok"], true);
    ASSERT_EQ(p.call("select.range", {{"anchor", {{"story", "body"}, {"path", {5}}, {"off", 0}}},
                                      {"focus", {{"story", "body"}, {"path", {5}}, {"off", 6}}}})["ok"],
              true);
    Shots shots("mini-shots");
    Json now;
    ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["miniToolbar"].is_array(); })) << now["miniToolbar"];
    now = inspect_after_frame(p);  // from its second frame on the bar fits its controls
    const Json bar = now["miniToolbar"];
    ASSERT_TRUE(bar.is_array()) << now["miniToolbar"];
    const float bx = bar[0].get<float>(), by = bar[1].get<float>();
    ASSERT_FALSE(now["miniControls"].empty());
    float right = 0;
    for (const Json& c : now["miniControls"])
        right = std::max(right, c["rect"][0].get<float>() + c["rect"][2].get<float>());
    EXPECT_NEAR(bx + bar[2].get<float>(), right + 4, 0.5) << "4 px right of its last control";
    EXPECT_NEAR(bar[3].get<float>(), 56, 0.5) << "two 24 px rows 2 px apart, 3 px above and below";
    const Json caret = now["caret"];
    EXPECT_LT(by + bar[3].get<float>(), caret["y"].get<float>()) << "above the selected line";
    auto pic = shots.take(p, "shown");
    ASSERT_TRUE(pic);
    // Bold: the first button of the second row (4 px in, 3 px + a 24 px row + 2 px down).
    ASSERT_EQ(p.call("ui.click", {{"x", bx + 4 + 12}, {"y", by + 3 + 24 + 2 + 12}})["ok"], true);
    ASSERT_TRUE(until([&] {
        const Json st = p.call("engine.execute", {{"command", "format.state"}, {"params", Json::object()}});
        return st["ok"] == true && st["result"]["bold"] == true;
    })) << "the button made the selection bold";
    // A press on the status bar hides the bar for this selection.
    const Json window = p.call("ui.inspect")["result"]["window"];
    ASSERT_EQ(p.call("ui.click", {{"x", 600}, {"y", window[1].get<float>() - 8}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["miniToolbar"].is_null(); }));
    ASSERT_EQ(p.call("select.range", {{"anchor", {{"story", "body"}, {"path", {6}}, {"off", 0}}},
                                      {"focus", {{"story", "body"}, {"path", {6}}, {"off", 6}}}})["ok"],
              true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["miniToolbar"].is_array(); })) << "a new selection shows it";
    ASSERT_EQ(p.call("ui.theme", {{"value", "dark"}})["ok"], true);
    auto dark = shots.take(p, "dark");
    ASSERT_TRUE(dark);
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    shots.keep("mini-", {"shown", "dark"});
}

}  // namespace canvas_tools_test

namespace canvas_tools_test {

// Selects the first six characters of the body's paragraph `block`.
void select_start_of(Program& p, int block) {
    ASSERT_EQ(p.call("select.range", {{"anchor", {{"story", "body"}, {"path", {block}}, {"off", 0}}},
                                      {"focus", {{"story", "body"}, {"path", {block}}, {"off", 6}}}})["ok"],
              true);
}

// The mini toolbar's control `id` as `ui` (an inspection) reports it; null when the bar shows none.
Json mini_control(const Json& ui, const std::string& id) {
    for (const Json& c : ui["miniControls"])
        if (c["id"] == id) return c;
    return Json(nullptr);
}

// The bar's controls as the window reports them: the size shown and the checks follow the
// selection. A colour picked in the font colour menu becomes what the main part applies and the
// colour of its bar; "Automatic" applies automatic and changes neither.
TEST(CanvasTools, MiniToolbarFollowsTheSelectionAndItsFontColourMenuActs) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_NO_FATAL_FAILURE(twelve_lines(p));
    auto select = [&](int block) { select_start_of(p, block); };
    auto exec = [&](const char* command, Json params = Json::object()) {
        return p.call("engine.execute", {{"command", command}, {"params", std::move(params)}});
    };
    select(5);
    ASSERT_EQ(exec("format.size", {{"size", 10.5}})["ok"], true);
    ASSERT_EQ(exec("para.justify")["ok"], true);
    Json now;
    auto control = [&](const std::string& id) { return mini_control(now, id); };
    ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["miniToolbar"].is_array(); }));
    EXPECT_EQ(control("mini_size")["label"], "10.5") << now["miniControls"].dump();
    EXPECT_EQ(control("para.justify")["checked"], true);
    for (const char* off : {"para.alignLeft", "para.alignCenter", "para.alignRight", "format.bold"})
        EXPECT_EQ(control(off)["checked"], false) << off;
    select(6);
    ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["miniToolbar"].is_array(); }));
    EXPECT_EQ(control("mini_size")["label"], "12") << "the document's own size";
    EXPECT_EQ(control("para.alignLeft")["checked"], true);

    // The font colour menu: the arrow opens it; the purple of the standard colours is picked.
    const Json fc = control("format.color");
    ASSERT_TRUE(fc.is_object());
    const float fx = fc["rect"][0].get<float>(), fy = fc["rect"][1].get<float>();
    auto open_menu = [&] {
        ASSERT_EQ(p.call("ui.click", {{"x", fx + 24 + 5}, {"y", fy + 11}})["ok"], true);
        frames(p, 3);
    };
    open_menu();
    Shots shots("mini-colours");
    auto menu = shots.take(p, "menu");
    ASSERT_TRUE(menu);
    std::optional<std::pair<int, int>> purple;
    for (int y = static_cast<int>(fy) + 22; y < menu->height && !purple; ++y)
        for (int x = static_cast<int>(fx); x < std::min(menu->width, static_cast<int>(fx) + 300) && !purple; ++x)
            if (menu->at(x, y) == 0x7030A0) purple = std::pair{x + 3, y + 3};
    ASSERT_TRUE(purple) << "no purple swatch in the menu";
    ASSERT_EQ(p.call("ui.click", {{"x", purple->first}, {"y", purple->second}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(exec("format.state")["result"]["color"], "7030A0");
    auto bar_colour = [&](const char* name) {
        const auto shot = shots.take(p, name);
        return shot ? shot->at(static_cast<int>(fx) + 12, static_cast<int>(fy) + 22 - 3) : 0u;
    };
    EXPECT_EQ(bar_colour("picked"), 0x7030A0u) << "the button's bar shows the picked colour";

    // "Automatic": the selection's colour becomes automatic; the button keeps applying purple.
    open_menu();
    ASSERT_EQ(p.call("ui.click", {{"x", fx + 24 + 11 + 20}, {"y", fy + 22 + 8 + 9}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(exec("format.state")["result"]["color"], "auto") << "Automatic, the menu's first item";
    EXPECT_EQ(bar_colour("automatic"), 0x7030A0u);
    select(7);
    ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["miniToolbar"].is_array(); }));
    const Json moved = control("format.color");  // the bar stands over the new selection
    ASSERT_TRUE(moved.is_object());
    ASSERT_EQ(p.call("ui.click",
                     {{"x", moved["rect"][0].get<float>() + 12}, {"y", moved["rect"][1].get<float>() + 11}})["ok"],
              true);
    EXPECT_TRUE(until([&] { return exec("format.state")["result"]["color"] == "7030A0"; }))
        << exec("format.state")["result"]["color"];
}

// A stand-in for the desktop's opener: it writes the arguments it was started with to a file.
struct FakeOpener {
    fs::path dir = fs::temp_directory_path() / ("qw-opener-" + std::to_string(::getpid()));
    fs::path log = dir / "opened.txt";
    FakeOpener() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                                        << log.string() << "'\n";
        fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    }
    ~FakeOpener() { fs::remove_all(dir); }
    std::string path_variable() const {
        const char* path = std::getenv("PATH");
        return "PATH=" + dir.string() + ":" + (path ? path : "/usr/bin:/bin");
    }
    std::string opened() const {
        std::ifstream f(log);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

// Selects the first occurrence of `text` and puts the caret `into` bytes after its start; the
// screen point over the character there, or none.
std::optional<std::pair<float, float>> over_text(Program& p, const std::string& text, int into) {
    if (p.call("edit.findNext", {{"text", text}})["ok"] != true) return std::nullopt;
    Json pos = p.call("document.selection")["result"]["anchor"];
    const Json focus = p.call("document.selection")["result"]["focus"];
    if (pos["off"] > focus["off"]) pos = focus;
    pos["off"] = pos["off"].get<int>() + into;
    if (p.call("caret.set", {{"pos", pos}})["ok"] != true) return std::nullopt;
    Json now;
    if (!until([&] { return (now = inspect_after_frame(p))["caret"].is_object(); })) return std::nullopt;
    const Json caret = now["caret"];
    return std::pair{caret["x"].get<float>() + 2, caret["y"].get<float>() + caret["h"].get<float>() / 2};
}

// The mini toolbar's font box lists the families that match what is typed, Down moves through
// them and Enter applies the highlighted one; its size box takes a typed size.
TEST(CanvasTools, MiniToolbarFontBoxFiltersTheFamiliesAsTheyAreTyped) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_NO_FATAL_FAILURE(twelve_lines(p));
    ASSERT_NO_FATAL_FAILURE(select_start_of(p, 5));
    Json now;
    ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["miniToolbar"].is_array(); }));
    const float bx = now["miniToolbar"][0].get<float>(), by = now["miniToolbar"][1].get<float>();
    // The families starting with "source sans", in the database's order (the compiled-in one is among them).
    const Json list = p.call("engine.execute", {{"command", "font.list"}, {"params", {{"all", true}}}});
    std::vector<std::string> wanted;
    for (const auto& f : list["result"]["families"]) {
        std::string lower = f.get<std::string>();
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.starts_with("source sans")) wanted.push_back(f.get<std::string>());
    }
    ASSERT_FALSE(wanted.empty());
    auto state = [&] {
        return p.call("engine.execute", {{"command", "format.state"}, {"params", Json::object()}})["result"];
    };
    const std::string before = state()["font"].get<std::string>();

    ASSERT_EQ(p.call("ui.click", {{"x", bx + 40}, {"y", by + 3 + 11}})["ok"], true);
    inspect_after_frame(p);
    ASSERT_EQ(p.call("ui.key", {{"key", "A"}, {"cmd", true}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "source sans"}})["ok"], true);
    inspect_after_frame(p);
    inspect_after_frame(p);
    Shots shots("mini-font-shots");
    const auto pic = shots.take(p, "filter");
    ASSERT_TRUE(pic);
    // The list stands under the field: its highlighted first row is tinted, not the page's white.
    const uint32_t row = pic->at(static_cast<int>(bx) + 100, static_cast<int>(by) + 3 + 22 + 14);
    EXPECT_LT(channel(row, 16), 0xF8) << "the highlighted first match under the field " << std::hex << row;
    EXPECT_EQ(state()["font"], before) << "typing applies nothing yet";
    ASSERT_EQ(p.call("ui.key", {{"key", "Down"}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "Up"}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
    ASSERT_TRUE(until([&] {
        inspect_after_frame(p);
        return state()["font"] == wanted.front();
    })) << state()["font"]
        << " for " << wanted.front();

    // The size box: a typed size reads with the decimal point; with a comma it is no number and
    // changes nothing.
    auto type_size = [&](const char* typed) {
        ASSERT_EQ(p.call("ui.click", {{"x", bx + 4 + 187 + 1 + 15}, {"y", by + 3 + 12}})["ok"], true);
        inspect_after_frame(p);
        ASSERT_EQ(p.call("ui.key", {{"key", "A"}, {"cmd", true}})["ok"], true);
        ASSERT_EQ(p.call("ui.text", {{"text", typed}})["ok"], true);
        ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
    };
    type_size("13.5");
    ASSERT_TRUE(until([&] {
        inspect_after_frame(p);
        return state()["size"] == 13.5;
    })) << state()["size"];
    type_size("10,5");
    for (int i = 0; i < 5; ++i) inspect_after_frame(p);
    EXPECT_EQ(state()["size"], 13.5) << "a decimal comma is no number";
    type_size("10.5");
    EXPECT_TRUE(until([&] {
        inspect_after_frame(p);
        return state()["size"] == 10.5;
    })) << "the box still reads the next size: "
        << state()["size"];
    if (const char* keep = std::getenv("QW_KEEP_SHOTS"))
        fs::copy_file(shots.dir / "filter.png", fs::path(keep) / "mini-font-filter.png",
                      fs::copy_options::overwrite_existing);
}

// A resting pointer over a link shows its target; Ctrl+click hands a web address to the desktop's
// opener as one argument, and a link to a bookmark takes the caret there.
TEST(CanvasTools, CtrlClickFollowsLinksAndTheirTargetShowsOverThem) {
    REQUIRE_DISPLAY();
    FakeOpener opener;
    {
        ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "test_various.docx", "links",
                          {"QUIREWELL_CARET_GLIDE_MS=0", opener.path_variable()});
        ASSERT_TRUE(p.ready()) << p.opened().dump();
        const auto at = over_text(p, "This is a hyperlink", 3);
        ASSERT_TRUE(at);
        const auto [x, y] = *at;
        ASSERT_EQ(p.call("ui.move", {{"x", x}, {"y", y}})["ok"], true);
        Json now;
        ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["linkTip"].is_string(); })) << now["linkTip"];
        EXPECT_EQ(now["linkTip"], "http://tika.apache.org/");
        Shots shots("link-shots");
        ASSERT_TRUE(shots.take(p, "tip"));
        ASSERT_EQ(p.call("ui.move", {{"x", x}, {"y", y + 200}})["ok"], true);
        ASSERT_TRUE(until([&] { return inspect_after_frame(p)["linkTip"].is_null(); })) << "gone off the link";

        // A plain click only places the caret; Ctrl+click opens the page and leaves the caret.
        ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
        inspect_after_frame(p);
        EXPECT_EQ(opener.opened(), "");
        const Json placed = p.call("document.selection")["result"];
        ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}, {"ctrl", true}})["ok"], true);
        ASSERT_TRUE(until([&] { return !opener.opened().empty(); })) << "the opener ran";
        EXPECT_EQ(opener.opened(), "http://tika.apache.org/\n");
        EXPECT_EQ(p.call("document.selection")["result"], placed);
        if (const char* keep = std::getenv("QW_KEEP_SHOTS"))
            fs::copy_file(shots.dir / "tip.png", fs::path(keep) / "link-tip.png", fs::copy_options::overwrite_existing);
    }
    {
        ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "toc.docx", "toc-links",
                          {"QUIREWELL_CARET_GLIDE_MS=0", opener.path_variable()});
        ASSERT_TRUE(p.ready()) << p.opened().dump();
        const auto at = over_text(p, "Article 2", 2);
        ASSERT_TRUE(at);
        const Json entry = p.call("document.selection")["result"]["focus"];
        // The hover text of a contents entry shows its target, the heading's hidden bookmark.
        ASSERT_EQ(p.call("ui.move", {{"x", at->first}, {"y", at->second}})["ok"], true);
        Json now;
        ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["linkTip"].is_string(); })) << now["linkTip"];
        EXPECT_TRUE(now["linkTip"].get<std::string>().starts_with("#_Toc")) << now["linkTip"];
        EXPECT_EQ(now["linkTipText"], now["linkTip"].get<std::string>() + "\nCtrl+Click to follow link")
            << now["linkTipText"];
        Shots shots("toc-link-shots");
        ASSERT_TRUE(shots.take(p, "tip"));
        if (const char* keep = std::getenv("QW_KEEP_SHOTS"))
            fs::copy_file(shots.dir / "tip.png", fs::path(keep) / "toc-link-tip.png",
                          fs::copy_options::overwrite_existing);
        ASSERT_EQ(p.call("ui.click", {{"x", at->first}, {"y", at->second}, {"ctrl", true}})["ok"], true);
        Json sel;
        ASSERT_TRUE(until([&] {
            inspect_after_frame(p);
            sel = p.call("document.selection")["result"];
            return sel["focus"]["path"] != entry["path"];
        })) << sel.dump();
        EXPECT_EQ(sel["anchor"], sel["focus"]) << "the caret, not the heading selected";
        const Json para = p.call("document.paragraph", {{"path", sel["focus"]["path"]}});
        EXPECT_NE(para.dump().find("Article 2"), std::string::npos) << para.dump();
        EXPECT_EQ(opener.opened().find("Toc"), std::string::npos) << "nothing for the browser";
    }
}

// The presses of one scripted click are one gesture however slow the frames between them are,
// as on a loaded machine: a double click selects a word, a triple click the paragraph, and a
// double click in the gap between two pages hides the white space between them.
TEST(CanvasTools, AScriptedDoubleOrTripleClickCountsAcrossSlowFrames) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    std::string text;
    for (int i = 0; i < 120; ++i) text += "Paragraph " + std::to_string(i) + " of a document with a line of words.\n";
    ASSERT_EQ(p.call("document.setText", {{"text", text}})["ok"], true);
    ASSERT_EQ(p.call("view.zoom", {{"value", 110}})["ok"], true);  // one page to a row
    Json now = inspect_after_frame(p);
    ASSERT_GE(now["pages"].size(), 2u);
    // Every frame that takes a step of the clicks lasts longer than the double-click delay.
    ASSERT_EQ(p.call("ui.slowFrames", {{"ms", 400}})["ok"], true);

    struct Case {
        int count;
        std::string selected;
    };
    for (const Case& c : {Case{2, "Paragraph"}, Case{3, "Paragraph 0 of a document with a line of words."}}) {
        ASSERT_EQ(p.call("caret.docStart")["ok"], true);
        ASSERT_EQ(p.call("ui.clickText", {{"page", 0}, {"x", 90}, {"y", 79}, {"count", c.count}})["ok"], true);
        std::string got;
        EXPECT_TRUE(until([&] {
            got = copied(p);
            while (!got.empty() && std::isspace(static_cast<unsigned char>(got.back()))) got.pop_back();
            return got == c.selected;
        })) << c.count
            << " clicks selected \"" << got << "\"";
    }

    // In the gap above the second page, clear of the caret's line on the first.
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {40}}, {"off", 3}}}})["ok"], true);
    now = inspect_after_frame(p);
    const Json a = now["pages"][0], b = now["pages"][1];
    const float x = a[0].get<float>() + 200, gap = b[1].get<float>() - 4;
    const Json area = now["canvasRect"];
    ASSERT_GT(gap, area[1].get<float>());
    ASSERT_LT(gap, area[1].get<float>() + area[3].get<float>()) << "the gap is in view";
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", gap}, {"count", 2}})["ok"], true);
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["view"]["hideWhiteSpace"] == true; }))
        << "the white space is hidden";
    ASSERT_EQ(p.call("ui.slowFrames", {{"ms", 0}})["ok"], true);
    EXPECT_EQ(p.call("ui.slowFrames", {{"ms", 5000}})["ok"], false) << "at most two seconds";
    p.call("app.quit", {{"force", true}});
}

}  // namespace canvas_tools_test

namespace canvas_tools_test {

// A row's bottom border dragged down on the page: the pointer shows the row-resize shape, and
// after the release the row ends where the pointer let go, not the width of its cell borders
// below it.
TEST(CanvasTools, DraggingARowBorderEndsTheRowWhereThePointerLetGo) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "Before\nafter"}})["ok"], true);
    ASSERT_EQ(p.call("view.zoom", {{"value", 100}})["ok"], true);
    ASSERT_EQ(p.call("insert.table", {{"rows", 3}, {"cols", 3}})["ok"], true);
    Json now;
    ASSERT_TRUE(until([&] { return !(now = inspect_after_frame(p))["tables"].empty(); })) << now.dump().substr(0, 400);
    const Json table = now["tables"][0];
    const float top = table["rows"][0][0].get<float>(), bottom = table["rows"][0][1].get<float>();
    const float x = (table["borders"][0].get<float>() + table["borders"][1].get<float>()) / 2;
    const float next_bottom = table["rows"][1][1].get<float>();

    ASSERT_EQ(p.call("ui.move", {{"x", x}, {"y", bottom}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["cursor"] == "resizeNS"; }))
        << p.call("ui.inspect")["result"]["cursor"];
    ASSERT_EQ(p.call("ui.drag", {{"x", x}, {"y", bottom}, {"toX", x}, {"toY", bottom + 40}})["ok"], true);
    ASSERT_TRUE(until([&] {
        now = inspect_after_frame(p);
        return now["resizeDrag"].is_null() && !now["tables"].empty() &&
               now["tables"][0]["rows"][0][1].get<float>() > bottom + 20;
    })) << now["tables"].dump();
    const Json rows = now["tables"][0]["rows"];
    EXPECT_NEAR(rows[0][0].get<float>(), top, 0.01) << "the row's top stays";
    EXPECT_NEAR(rows[0][1].get<float>(), bottom + 40, 0.25) << "the row ends where the pointer let go";
    EXPECT_NEAR(rows[1][1].get<float>() - rows[1][0].get<float>(), next_bottom - bottom, 0.01)
        << "the next row keeps its height";
    p.call("app.quit", {{"force", true}});
}

}  // namespace canvas_tools_test

namespace canvas_tools_test {

// The mini toolbar's highlight menu: sixteen swatches five to a row; a picked swatch highlights
// the selection and becomes what the main part applies, "No Color" takes the highlight away and
// leaves that choice alone.
TEST(CanvasTools, MiniToolbarHighlightMenuRemembersThePickedSwatch) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_NO_FATAL_FAILURE(twelve_lines(p));
    auto select = [&](int block) { select_start_of(p, block); };
    auto highlight = [&] {
        return p.call("engine.execute",
                      {{"command", "format.state"}, {"params", Json::object()}})["result"]["highlight"];
    };
    Json now;
    auto control = [&](const std::string& id) { return mini_control(now, id); };
    select(5);
    ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["miniToolbar"].is_array(); }));
    const Json hl = control("format.highlight");
    ASSERT_TRUE(hl.is_object()) << now["miniControls"].dump();
    const float hx = hl["rect"][0].get<float>(), hy = hl["rect"][1].get<float>();
    // The arrow at the split button's right opens the menu under it.
    ASSERT_EQ(p.call("ui.click", {{"x", hx + 24 + 5}, {"y", hy + 11}})["ok"], true);
    frames(p, 3);
    Shots shots("mini-highlight");
    auto menu = shots.take(p, "menu");
    ASSERT_TRUE(menu);
    // The first pixel of a swatch's colour below the bar's row: its top-left inside the outline.
    auto swatch = [&](uint32_t rgb) -> std::optional<std::pair<int, int>> {
        for (int y = static_cast<int>(hy) + 22; y < menu->height; ++y)
            for (int x = static_cast<int>(hx) - 20; x < std::min(menu->width, static_cast<int>(hx) + 200); ++x)
                if (x >= 0 && menu->at(x, y) == rgb) return std::pair{x, y};
        return std::nullopt;
    };
    const auto yellow = swatch(0xFFFF00), teal = swatch(0x008080), violet = swatch(0x800080),
               white_row = swatch(0xC0C0C0);
    ASSERT_TRUE(yellow && teal && violet && white_row) << "swatches in the menu";
    // Yellow opens the first row, Teal is the third of the second, Violet the fifth of the second,
    // Gray-25% the fourth of the third: 18-point squares 3 points apart.
    EXPECT_EQ(teal->first - yellow->first, 2 * 21);
    EXPECT_EQ(teal->second - yellow->second, 21);
    EXPECT_EQ(violet->first - yellow->first, 4 * 21);
    EXPECT_EQ(violet->second - yellow->second, 21);
    EXPECT_EQ(white_row->first - yellow->first, 3 * 21);
    EXPECT_EQ(white_row->second - yellow->second, 2 * 21);
    ASSERT_EQ(p.call("ui.click", {{"x", teal->first + 8}, {"y", teal->second + 8}})["ok"], true);
    EXPECT_TRUE(until([&] { return highlight() == "008080"; })) << highlight();

    // On another selection the main part applies Teal, not the first yellow.
    select(6);
    ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["miniToolbar"].is_array(); }));
    const Json moved = control("format.highlight");
    ASSERT_TRUE(moved.is_object());
    const float mx = moved["rect"][0].get<float>(), my = moved["rect"][1].get<float>();
    ASSERT_EQ(p.call("ui.click", {{"x", mx + 12}, {"y", my + 11}})["ok"], true);
    EXPECT_TRUE(until([&] { return highlight() == "008080"; })) << highlight();

    // "No Color", the button under the four rows of swatches, clears it.
    ASSERT_EQ(p.call("ui.click", {{"x", mx + 24 + 5}, {"y", my + 11}})["ok"], true);
    frames(p, 3);
    auto again = shots.take(p, "again");
    ASSERT_TRUE(again);
    menu = again;
    const auto top = swatch(0xFFFF00);
    ASSERT_TRUE(top);
    ASSERT_EQ(p.call("ui.click", {{"x", top->first + 30}, {"y", top->second + 4 * 21 + 10}})["ok"], true);
    EXPECT_TRUE(until([&] { return highlight().is_null(); })) << highlight();
    select(7);
    ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["miniToolbar"].is_array(); }));
    const Json third = control("format.highlight");
    ASSERT_TRUE(third.is_object());
    ASSERT_EQ(p.call("ui.click",
                     {{"x", third["rect"][0].get<float>() + 12}, {"y", third["rect"][1].get<float>() + 11}})["ok"],
              true);
    EXPECT_TRUE(until([&] { return highlight() == "008080"; })) << "No Color leaves the remembered swatch";
    shots.keep("mini-hl-", {"menu", "again"});
}

}  // namespace canvas_tools_test

namespace canvas_tools_test {

// The mini toolbar's size box takes a typed size with white space around it; text that is no
// number changes nothing.
TEST(CanvasTools, MiniToolbarSizeBoxTakesATypedNumberOnly) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_NO_FATAL_FAILURE(twelve_lines(p));
    ASSERT_NO_FATAL_FAILURE(select_start_of(p, 5));
    auto state = [&] {
        return p.call("engine.execute", {{"command", "format.state"}, {"params", Json::object()}})["result"];
    };
    ASSERT_EQ(p.call("engine.execute", {{"command", "format.size"}, {"params", {{"size", 10.5}}}})["ok"], true);
    Json now;
    auto control = [&](const std::string& id) { return mini_control(now, id); };
    auto type_size = [&](const std::string& text) {
        ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["miniToolbar"].is_array(); }));
        const Json box = control("mini_size");
        ASSERT_TRUE(box.is_object()) << now["miniControls"].dump();
        ASSERT_EQ(
            p.call("ui.click", {{"x", box["rect"][0].get<float>() + 12}, {"y", box["rect"][1].get<float>() + 9}})["ok"],
            true);
        inspect_after_frame(p);
        ASSERT_EQ(p.call("ui.key", {{"key", "A"}, {"cmd", true}})["ok"], true);
        ASSERT_EQ(p.call("ui.text", {{"text", text}})["ok"], true);
        inspect_after_frame(p);
        ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
        inspect_after_frame(p);
        inspect_after_frame(p);
    };
    ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["miniToolbar"].is_array(); }));
    EXPECT_EQ(control("mini_size")["label"], "10.5");
    ASSERT_NO_FATAL_FAILURE(type_size(" 12.0 "));
    EXPECT_TRUE(until([&] { return state()["size"] == 12; })) << state()["size"];
    ASSERT_NO_FATAL_FAILURE(type_size("big"));
    EXPECT_EQ(state()["size"], 12) << "letters change nothing";
    ASSERT_NO_FATAL_FAILURE(type_size("9"));
    EXPECT_TRUE(until([&] { return state()["size"] == 9; })) << state()["size"];
    EXPECT_EQ(p.call("document.selection")["result"]["focus"]["off"], 6) << "the selection stays";
}

}  // namespace canvas_tools_test

namespace canvas_tools_test {

// A press in the bar's own drop-down keeps the bar; a press outside the pages while that
// drop-down is open hides the bar for the selection, as any press there does.
TEST(CanvasTools, MiniToolbarHidesOnAPressOutsideThePagesWhileItsMenuIsOpen) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_NO_FATAL_FAILURE(twelve_lines(p));
    ASSERT_NO_FATAL_FAILURE(select_start_of(p, 5));
    Json now;
    auto control = [&](const std::string& id) { return mini_control(now, id); };
    ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["miniToolbar"].is_array(); }));
    const Json hl = control("format.highlight");
    ASSERT_TRUE(hl.is_object());
    const float hx = hl["rect"][0].get<float>(), hy = hl["rect"][1].get<float>();
    auto open_menu = [&] {
        ASSERT_EQ(p.call("ui.click", {{"x", hx + 24 + 5}, {"y", hy + 11}})["ok"], true);
        frames(p, 3);
    };
    open_menu();
    // A press in the menu beside the swatches (no swatch there) keeps the bar.
    ASSERT_EQ(p.call("ui.click", {{"x", hx + 5 * 21 + 4}, {"y", hy + 22 + 3 * 21 + 6}})["ok"], true);
    frames(p, 3);
    EXPECT_TRUE(inspect_after_frame(p)["miniToolbar"].is_array()) << "a press in the bar's menu";
    // With the menu open, a press on the status bar hides the bar.
    open_menu();
    const Json window = p.call("ui.inspect")["result"]["window"];
    ASSERT_EQ(p.call("ui.click", {{"x", 600}, {"y", window[1].get<float>() - 8}})["ok"], true);
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["miniToolbar"].is_null(); }))
        << "the press outside the pages dismissed the bar";
    // A new selection brings it back.
    ASSERT_EQ(p.call("select.range", {{"anchor", {{"story", "body"}, {"path", {6}}, {"off", 0}}},
                                      {"focus", {{"story", "body"}, {"path", {6}}, {"off", 6}}}})["ok"],
              true);
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["miniToolbar"].is_array(); }));
}

}  // namespace canvas_tools_test

namespace canvas_tools_test {

// A double click on a field shown as its code puts the caret at the field and opens the field-code
// dialog; shown as its result, the same double click selects a word and opens nothing.
TEST(CanvasTools, ADoubleClickOnAFieldShowingItsCodeEditsTheCode) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "Dear , a line of words to click on.\n"}})["ok"], true);
    auto at = [](int off) { return Json{{"story", "body"}, {"path", {0}}, {"off", off}}; };
    ASSERT_EQ(p.call("caret.set", {{"pos", at(5)}})["ok"], true);
    ASSERT_EQ(p.call("mailings.insertField", {{"field", "Name"}})["ok"], true);
    ASSERT_EQ(p.call("select.range", {{"anchor", at(5)}, {"focus", at(8)}})["ok"], true);
    ASSERT_EQ(p.call("fields.toggleCode")["ok"], true);

    auto caret_x = [&](int off) {
        EXPECT_EQ(p.call("caret.set", {{"pos", at(off)}})["ok"], true);
        const Json caret = inspect_after_frame(p)["caret"];
        EXPECT_TRUE(caret.is_object());
        return caret.is_object()
                   ? std::make_pair(caret["x"].get<float>(), caret["y"].get<float>() + caret["h"].get<float>() / 2)
                   : std::make_pair(0.0f, 0.0f);
    };
    // A field shows its code when exactly one of its own toggle and the field-codes view
    // (Alt+F9) is on.
    struct Case {
        bool own, view;
        const char* dialog;  // the dialog the double click opens, or null
    };
    bool own = true;
    for (const Case c : {Case{true, false, "fieldCode"}, Case{false, false, nullptr}, Case{false, true, "fieldCode"},
                         Case{true, true, nullptr}}) {
        SCOPED_TRACE(std::string("own toggle ") + (c.own ? "on" : "off") + ", field-codes view " +
                     (c.view ? "on" : "off"));
        if (c.own != own) {
            ASSERT_EQ(p.call("select.range", {{"anchor", at(5)}, {"focus", at(8)}})["ok"], true);
            ASSERT_EQ(p.call("fields.toggleCode")["ok"], true);
            own = c.own;
        }
        ASSERT_EQ(p.call("view.fieldCodes", {{"value", c.view}})["ok"], true);
        const auto [x0, y] = caret_x(5);
        const auto [x1, y1] = caret_x(8);
        ASSERT_GT(x1, x0 + 8) << "the field takes room on the line";
        (void)y1;
        ASSERT_EQ(p.call("caret.set", {{"pos", at(20)}})["ok"], true);
        ASSERT_EQ(p.call("ui.click", {{"x", (x0 + x1) / 2}, {"y", y}, {"count", 2}})["ok"], true);
        Json now;
        if (c.dialog) {
            EXPECT_TRUE(until([&] { return (now = inspect_after_frame(p))["dialog"].is_object(); }));
            EXPECT_EQ(now["dialog"],
                      (Json{{"dialog", c.dialog}, {"code", "MERGEFIELD Name"}, {"edit", true}, {"message", ""}}))
                << "the field's own code is offered for editing";
            const Json sel = p.call("document.inspect", {{"text", false}})["result"]["selection"];
            EXPECT_EQ(sel["anchor"], at(5)) << sel.dump();
            EXPECT_EQ(sel["focus"], at(5)) << "a caret at the field's start";
            ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
            ASSERT_TRUE(until([&] { return inspect_after_frame(p)["dialog"].is_null(); }));
        } else {
            EXPECT_TRUE(until([&] { return !copied(p).empty(); })) << "a word is selected";
            EXPECT_TRUE(inspect_after_frame(p)["dialog"].is_null()) << "no dialog";
        }
    }
    p.call("app.quit", {{"force", true}});
}

// Dragging the ruler's indent markers sets the caret paragraph's indents in 4.5 pt steps, the
// whole drag one undo step; the first-line marker moves only the first line. A single click on a
// tab stop's mark does nothing, a double click opens the tabs.
TEST(CanvasTools, DraggingTheRulersIndentMarkersIsOneUndoStep) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "A line\twith a tab.\nAnd another."}})["ok"], true);
    ASSERT_EQ(p.call("view.zoom", {{"value", 100}})["ok"], true);
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
    auto resolved = [&](int block) {
        return p.call("engine.execute",
                      {{"command", "document.paragraph"}, {"params", {{"path", {block}}}}})["result"]["resolved"];
    };
    struct Case {
        const char* marker;
        float y;             // below the strip's top
        float dragged;       // points to the right
        const char* member;  // the indent it sets
        double value;
    } cases[] = {{"left", 20, 38.3f, "indentLeft", 40.5}, {"first line", 6, 19, "indentFirst", 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        const Json now = inspect_after_frame(p);
        const Json page = now["pages"][0];
        const float s = page[2].get<float>() / 612;
        const float x = page[0].get<float>() + 72 * s;  // both markers sit at the text's left edge
        const float y = now["canvasRect"][1].get<float>() - 22 + c.y;
        const bool could_undo =
            p.call("engine.execute", {{"command", "document.inspect"}})["result"]["canUndo"] == true;
        ASSERT_EQ(p.call("ui.move", {{"x", x}, {"y", y}})["ok"], true);
        ASSERT_EQ(p.call("ui.press", {{"x", x}, {"y", y}})["ok"], true);
        for (int i = 1; i <= 5; ++i)
            ASSERT_EQ(p.call("ui.move", {{"x", x + c.dragged * s * i / 5}, {"y", y}})["ok"], true);
        ASSERT_TRUE(until([&] { return std::fabs(resolved(0)[c.member].get<double>() - c.value) < 1e-3; }))
            << resolved(0).dump();
        ASSERT_EQ(p.call("ui.release", {{"x", x + c.dragged * s}, {"y", y}})["ok"], true);
        inspect_after_frame(p);
        EXPECT_NEAR(resolved(0)[c.member].get<double>(), c.value, 1e-3);
        EXPECT_NEAR(resolved(1)[c.member].get<double>(), 0, 1e-3) << "only the caret's paragraph";
        ASSERT_EQ(p.call("engine.execute", {{"command", "edit.undo"}})["ok"], true);
        EXPECT_NEAR(resolved(0)[c.member].get<double>(), 0, 1e-3) << "one undo takes the whole drag back";
        EXPECT_EQ(p.call("engine.execute", {{"command", "document.inspect"}})["result"]["canUndo"] == true, could_undo);
    }
    // A tab stop at 2 inches: its mark is a clickable foot on the ruler.
    ASSERT_EQ(
        p.call("engine.execute",
               {{"command", "para.set"},
                {"params", {{"props", {{"tabs", {{{"pos", 144}, {"align", "left"}, {"leader", "none"}}}}}}}}})["ok"],
        true);
    const Json now = inspect_after_frame(p);
    const float s = now["pages"][0][2].get<float>() / 612;
    const float tx = now["pages"][0][0].get<float>() + (72 + 144) * s, ty = now["canvasRect"][1].get<float>() - 22 + 15;
    ASSERT_EQ(p.call("ui.click", {{"x", tx}, {"y", ty}})["ok"], true);
    EXPECT_EQ(inspect_after_frame(p)["dialog"], nullptr) << "a single click opens nothing";
    ASSERT_EQ(p.call("ui.click", {{"x", tx}, {"y", ty}, {"count", 2}})["ok"], true);
    Json dialog;
    ASSERT_TRUE(until([&] { return (dialog = inspect_after_frame(p)["dialog"]).is_object(); }));
    EXPECT_EQ(dialog["dialog"], "tabs") << dialog.dump();
    p.call("app.quit", {{"force", true}});
}

// In full screen, an Escape while the File view or the key tips are up is theirs: the window
// stays full screen, and once they are gone the next Escape leaves it.
TEST(CanvasTools, EscapeLeavesFullScreenOnlyOnceTheFileViewOrKeyTipsAreGone) {
    REQUIRE_DISPLAY();
    struct Case {
        const char* what;
        std::function<void(Program&)> open;
        std::function<bool(const Json&)> up;
        std::function<void(Program&)> close;
    };
    const Case cases[] = {
        {"the File view",
         [](Program& p) {
             ASSERT_EQ(p.call("ui.backstage", {{"value", true}})["ok"], true);
         },
         [](const Json& ui) { return ui["ui"]["backstage"] == true; },
         [](Program& p) {
             ASSERT_EQ(p.call("ui.backstage", {{"value", false}})["ok"], true);
         }},
        {"key tips",
         [](Program& p) {
             ASSERT_EQ(p.call("ui.key", {{"key", "F10"}})["ok"], true);
         },
         [](const Json& ui) { return ui["keytips"]["phase"] != "off"; },
         [](Program& p) {
             for (int i = 0; i < 4 && inspect_after_frame(p)["keytips"]["phase"] != "off"; ++i)
                 ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        START_ALONE(own, {"QUIREWELL_CARET_GLIDE_MS=0"});
        Program& p = own.program;
        frames(p, 3);
        ASSERT_EQ(run(p, "view.fullScreen", {{"value", true}})["ok"], true);
        ASSERT_TRUE(until([&] { return inspect_after_frame(p)["view"]["fullScreen"] == true; }));
        c.open(p);
        ASSERT_TRUE(until([&] { return c.up(inspect_after_frame(p)); }));
        ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
        frames(p, 3);
        EXPECT_EQ(inspect_after_frame(p)["view"]["fullScreen"], true) << "the Escape was not the window's";
        c.close(p);
        ASSERT_TRUE(until([&] { return !c.up(inspect_after_frame(p)); }));
        frames(p, 2);
        ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
        EXPECT_TRUE(until([&] { return inspect_after_frame(p)["view"]["fullScreen"] == false; }))
            << "nothing else up: the Escape leaves full screen";
        p.call("app.quit", {{"force", true}});
    }
}

}  // namespace canvas_tools_test
