// The real program under a display: how paragraphs flow onto pages as the document's keep rules
// ask, seen in the layout summary and on the screen.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "window_shots.hpp"

namespace page_flow_program_test {

using namespace quirewell::testing;

Json call_ok(Program& p, const std::string& method, const Json& args = Json::object()) {
    const Json r = p.call(method, args);
    EXPECT_EQ(r["ok"], true) << method << " " << r.dump();
    return r["result"];
}

Json caret_at(std::size_t block, std::size_t off) {
    const Json at{{"story", "body"}, {"path", {block}}, {"off", off}};
    return Json{{"anchor", at}, {"focus", at}};
}

// The last paragraph of the first page is made the end of a section followed by one that starts
// on a new page, and set to keep with the next paragraph: the next one cannot join it on any page,
// so moving it would leave it alone on a page of its own; it stays where it is.
TEST(PageFlowProgram, KeepWithNextDoesNotStrandTheEndOfASection) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    std::string text;
    for (int i = 0; i < 80; ++i) text += "Line " + std::to_string(i) + "\n";
    text += "Last line";
    call_ok(p, "document.setText", {{"text", text}});
    const Json before = call_ok(p, "document.layout")["pages"];
    ASSERT_GE(before.size(), 2u);
    const std::size_t k = before[1]["firstBlock"].get<std::size_t>();
    ASSERT_GT(k, 1u);
    const std::string last = "Line " + std::to_string(k - 1);
    call_ok(p, "select.range", caret_at(k - 1, last.size()));
    call_ok(p, "layout.break", {{"kind", "nextPage"}});
    call_ok(p, "select.range", caret_at(k - 1, 0));
    call_ok(p, "para.keepNext", {{"value", true}});
    const Json pages = call_ok(p, "document.layout")["pages"];
    ASSERT_GE(pages.size(), 2u) << pages.dump();
    EXPECT_EQ(pages[1]["firstBlock"], k) << "the new section starts the second page: " << pages.dump();
    EXPECT_EQ(pages[1]["section"], 1);
    Shots shots("page-flow");
    call_ok(p, "view.zoom", {{"value", 40}});
    inspect_after_frame(p);
    EXPECT_TRUE(shots.take(p, "kept"));
    p.call("app.quit", {{"force", true}});
}

// A line grid of 25 pt (25 whole lines in the 648 pt between the margins of a Letter page, 23 pt
// left over) leaves the body at the top margin: the caret on the first line stands at 72 pt.
TEST(PageFlowProgram, TheFirstLineOnALineGridStartsAtTheTopMargin) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    call_ok(p, "document.setText", {{"text", "First line\nSecond line"}});
    call_ok(p, "layout.documentGrid", {{"type", "lines"}, {"linePitch", 25}});
    call_ok(p, "select.range", caret_at(0, 0));
    const Json caret = call_ok(p, "document.layout")["caret"];
    ASSERT_TRUE(caret.is_object()) << caret.dump();
    EXPECT_EQ(caret["page"], 0);
    EXPECT_NEAR(caret["y"].get<double>(), 72, 0.01) << caret.dump();
    p.call("app.quit", {{"force", true}});
}

}  // namespace page_flow_program_test
