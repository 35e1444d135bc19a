// The real program under a display, after File › Close of its only document, driven with the X
// server's own clicks and keys (xdotool): the window without a document still leads somewhere.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace closed_document_program_test {

using namespace quirewell::testing;

// The File view's navigation column: the back row from 12 to 52, then entries of 38 points
// from 58; Close is the tenth.
constexpr float kNavX = 100, kBackY = 32, kCloseY = 58 + 38 * 9 + 19;

// The middle of the ribbon tab's header.
std::pair<float, float> tab_at(const Json& ui, const std::string& tab) {
    const Json r = ui["ribbon"]["tabRects"][tab];
    EXPECT_TRUE(r.is_array()) << tab;
    if (!r.is_array()) return {0, 0};
    return {r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2};
}

// File › Close, then the back row: the window shows no document. Its tab headers do not react
// but for File's (a click on Help leaves the tab as it was), Ctrl+O asks for a file to open, and
// the File tab opens the File view again.
TEST(ClosedDocumentProgram, TheWindowWithoutADocumentStillTakesClicksAndShortcuts) {
    START_ON_OWN_DISPLAY(x);
    Program& p = x.program;
    XWindow& window = *x.window;
    Shots shots("closed-document");
    Json ui = inspect_after_frame(p);
    const auto file = tab_at(ui, "File"), help = tab_at(ui, "Help");
    ASSERT_EQ(ui["ui"]["tab"], "Home");

    // Into the File view from the keyboard, the pages holding it.
    window.key("F10");
    window.key("f");
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["ui"]["backstage"] == true; })) << "the File view";
    window.click(kNavX, kCloseY);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["documentOpen"] == false; })) << "closed";
    window.click(kNavX, kBackY);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["ui"]["backstage"] == false; })) << "back";
    ASSERT_TRUE(shots.take(p, "no-document"));

    // Whether the click on Help did anything shows once the later click on File has been taken.
    window.click(help.first, help.second);
    ASSERT_TRUE(shots.take(p, "help"));

    window.key("ctrl+o");
    EXPECT_TRUE(until([&] {
        ui = inspect_after_frame(p);
        return !ui["fileBrowser"].is_null() || !ui["fileDialog"].is_null();
    })) << "Ctrl+O asks for a file";
    ASSERT_TRUE(shots.take(p, "open"));
    window.key("Escape");
    ASSERT_TRUE(until([&] {
        ui = inspect_after_frame(p);
        return ui["fileBrowser"].is_null() && ui["fileDialog"].is_null();
    }));

    window.click(file.first, file.second);
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["ui"]["backstage"] == true; })) << "the File tab";
    EXPECT_EQ(inspect_after_frame(p)["documentOpen"], false);
    EXPECT_EQ(inspect_after_frame(p)["ui"]["tab"], "Home") << "the click on Help changed nothing";
    shots.keep("closed-document-", {"no-document", "help", "open"});
}

}  // namespace closed_document_program_test
