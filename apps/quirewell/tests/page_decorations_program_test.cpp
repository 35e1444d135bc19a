// The real program under a display: what the canvas draws on a page that is not the document's.
// The header and footer boundaries with their labels show while the caret is in the page's
// header; the layout grid shows in print layout only; the table gridlines outline the cells of a
// borderless table in every view (they are on at start).
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace page_decorations_program_test {

using namespace quirewell::testing;

struct Box {
    int x0, y0, x1, y1;
};

// The pixels of `box` that differ between two pictures.
int differing(const Picture& a, const Picture& b, Box box) {
    int n = 0;
    for (int y = box.y0; y < box.y1 && y < a.height && y < b.height; ++y)
        for (int x = box.x0; x < box.x1 && x < a.width && x < b.width; ++x) n += a.at(x, y) != b.at(x, y);
    return n;
}

// The first page's rectangle once the pages have stopped moving.
Json first_page(Program& p) {
    Json rect, last;
    until([&] {
        last = std::exchange(rect, inspect_after_frame(p)["pages"][0]);
        return rect.is_array() && rect == last;
    });
    return rect;
}

Json call_ok(Program& p, const std::string& method, const Json& args = Json::object()) {
    const Json r = p.call(method, args);
    EXPECT_EQ(r["ok"], true) << method << " " << r.dump();
    return r["result"];
}

TEST(PageDecorationsProgram, BoundariesGridAndTableGridlines) {
    REQUIRE_DISPLAY();
    Shots shots("page-decorations");
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    call_ok(p, "ui.theme", {{"value", "light"}});
    call_ok(p, "document.setText", {{"text", "A line of words.\nAnother line."}});
    call_ok(p, "caret.docStart");
    frames(p, 3);
    auto shot = [&](const std::string& name) {
        frames(p, 2);
        std::optional<Picture> pic = shots.take(p, name);
        EXPECT_TRUE(pic) << name;
        return pic.value_or(Picture{});
    };
    const Json page = first_page(p);
    ASSERT_TRUE(page.is_array());
    const int left = page[0].get<int>(), top = page[1].get<int>(), width = page[2].get<int>();
    const float s = page[2].get<float>() / 612;  // Letter paper, one-inch margins
    const int body_left = left + static_cast<int>(72 * s), body_right = left + width - static_cast<int>(72 * s);
    const int body_top = top + static_cast<int>(72 * s);
    // A band of the body below the text, where only decorations can draw.
    const Box empty_body{body_left + 2, body_top + 120, body_right - 2, body_top + 320};

    // The layout grid: in print layout, not in web layout.
    const Picture plain = shot("plain");
    call_ok(p, "view.gridlines", {{"value", true}});
    const Picture grid = shot("grid");
    EXPECT_GT(differing(plain, grid, empty_body), 200) << "grid lines in the body";
    EXPECT_EQ(differing(plain, grid, Box{left - 40, top + 4, left - 8, top + 400}), 0) << "nothing beside the page";
    call_ok(p, "view.webLayout");
    const Picture web_grid = shot("web-grid");
    call_ok(p, "view.gridlines", {{"value", false}});
    const Picture web_plain = shot("web-plain");
    EXPECT_EQ(differing(web_grid, web_plain, Box{0, 200, web_plain.width, web_plain.height - 40}), 0)
        << "no grid in web layout";

    // Table gridlines outline the cells of a table without borders, in web layout too.
    call_ok(p, "insert.table", {{"rows", 2}, {"cols", 3}, {"style", "Normal Table"}});
    call_ok(p, "table.viewGridlines", {{"value", false}});
    const Picture table_plain = shot("table-plain");
    call_ok(p, "table.viewGridlines", {{"value", true}});
    const Picture table_lines = shot("table-lines");
    EXPECT_GT(differing(table_plain, table_lines, Box{0, 200, table_plain.width, table_plain.height - 40}), 300)
        << "the cells are outlined";
    call_ok(p, "view.printLayout");

    // The header boundary and its label show while the caret is in the header, not after.
    const Box label{left + 4, top + static_cast<int>(72 * s) - 3, left + 50, top + static_cast<int>(72 * s) + 12};
    const Picture body_caret = shot("caret-in-body");
    call_ok(p, "insert.header", {{"text", "Heading of every page"}});
    const Picture header_caret = shot("caret-in-header");
    EXPECT_GT(differing(body_caret, header_caret, label), 100) << "the Header label";
    const uint32_t fill = header_caret.at(left + 5, top + static_cast<int>(72 * s) + 10);
    EXPECT_EQ(fill, 0xDDE3F8u) << "the label's accent tint";
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    const Picture closed = shot("header-closed");
    EXPECT_NE(closed.at(left + 5, top + static_cast<int>(72 * s) + 10), 0xDDE3F8u) << "no label once closed";
    shots.keep("page-decorations-", {"grid", "table-lines", "caret-in-header"});
}

// The page's shadow is the page moved 2 points down and grown by 1.5 on every side: it shows a
// little to the left and to the right of the page and more than 3 pixels below it, not above it.
TEST(PageDecorationsProgram, TheShadowLiesBesideAndBelowThePage) {
    REQUIRE_DISPLAY();
    Shots shots("page-shadow");
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    call_ok(p, "ui.theme", {{"value", "light"}});
    call_ok(p, "view.zoom", {{"value", 50}});
    const Json page = first_page(p);
    ASSERT_TRUE(page.is_array());
    const int left = page[0].get<int>(), top = page[1].get<int>();
    const int right = left + page[2].get<int>(), bottom = top + page[3].get<int>();
    frames(p, 2);
    const std::optional<Picture> pic = shots.take(p, "shadow");
    ASSERT_TRUE(pic);
    const int mid_y = top + (bottom - top) / 2, mid_x = (left + right) / 2;
    const uint32_t workspace = pic->at(left - 12, mid_y);
    ASSERT_EQ(pic->at(left + 20, mid_y), 0xFFFFFFu) << "the paper";
    EXPECT_NE(pic->at(left - 1, mid_y), workspace) << "shadow on the left";
    EXPECT_NE(pic->at(right, mid_y), workspace) << "shadow on the right";
    EXPECT_NE(pic->at(right + 1, mid_y), workspace) << "shadow 1.5 right";
    for (int y = bottom; y < bottom + 3; ++y) EXPECT_NE(pic->at(mid_x, y), workspace) << "shadow below, row " << y;
    EXPECT_EQ(pic->at(left - 3, mid_y), workspace) << "nothing further left";
    EXPECT_EQ(pic->at(mid_x, bottom + 5), workspace) << "nothing further down";
    EXPECT_EQ(pic->at(mid_x, top - 1), workspace) << "nothing above";
}

}  // namespace page_decorations_program_test
