// The real program under a display, saving a copy of an opened document in formats that leave
// something out: the notice names each kind with its count and says of the document what its
// title says. QW_KEEP_SHOTS keeps the pictures for a look.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace copy_notice_program_test {

using namespace quirewell::testing;

// Save As through the program's own browser, by typing: the state once it closed.
Json save_in_browser(Program& p, const fs::path& target) {
    EXPECT_EQ(p.call("ui.fileBrowser", {{"purpose", "save"}})["result"]["open"], true);
    EXPECT_TRUE(browser_drawn(p).is_object());
    pick_typed_name(p, target.string());
    Json state;
    EXPECT_TRUE(until([&] {
        state = inspect_after_frame(p);
        return state["fileBrowser"].is_null();
    }));
    return state;
}

TEST(CopyNoticeProgram, ACopyNamesWhatItLeavesOutAndTheDocumentStaysSaved) {
    REQUIRE_DISPLAY();
    TempFolder folder("qw_copy_notice_");
    Shots shots("copy-notice");
    const fs::path own = folder / "toc.docx";
    fs::copy_file(fs::path(testdata_dir()) / "docx" / "toc.docx", own);
    Program p({"QUIREWELL_FILE_DIALOG=builtin"}, {own.string()});
    ASSERT_TRUE(p.started());
    frames(p);
    ASSERT_EQ(p.call("ui.inspect")["result"]["dirty"], false);

    Json state = save_in_browser(p, folder / "toc.rtf");
    ASSERT_TRUE(fs::exists(folder / "toc.rtf"));
    frames(p, 3);
    EXPECT_TRUE(shots.take(p, "rtf-copy"));
    EXPECT_EQ(state["dialog"]["name"], "notice") << state["dialog"].dump();
    EXPECT_EQ(state["dialog"]["form"]["title"], "toc.rtf doesn't keep everything");
    EXPECT_EQ(state["dialog"]["form"]["message"],
              "RTF files have no place for these, so they are not in toc.rtf:\n\u2022 11 cross-reference fields "
              "(their text is kept)\n\u2022 The lines around 1 paragraph\n\nThe document itself is still saved whole "
              "in toc.docx.");
    // The title says "Saved", and so it is: the copy changed nothing of the document.
    EXPECT_EQ(state["dirty"], false);
    EXPECT_EQ(state["title"], "toc");
    ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
    frames(p);
    EXPECT_EQ(p.call("ui.inspect")["result"]["dialog"], nullptr);

    // Once changed, a copy in another format (a new document's generation is told again)
    // leaves the changes unsaved, and the notice says so.
    ASSERT_EQ(p.call("file.open", {{"path", (fs::path(testdata_dir()) / "docx" / "equation.docx").string()}})["ok"],
              true);
    frames(p);
    ASSERT_EQ(p.call("ui.text", {{"text", "Edited "}})["ok"], true);
    frames(p);
    ASSERT_EQ(p.call("ui.inspect")["result"]["dirty"], true);
    state = save_in_browser(p, folder / "equation.md");
    ASSERT_TRUE(fs::exists(folder / "equation.md"));
    frames(p, 3);
    EXPECT_TRUE(shots.take(p, "md-copy"));
    EXPECT_EQ(state["dialog"]["form"]["message"],
              "Markdown files have no place for these, so they are not in equation.md:\n\u2022 8 equations (written "
              "as plain text)\n\nThe document itself stays unsaved: save it as .docx to keep everything.");
    EXPECT_EQ(state["dirty"], true);
}

}  // namespace copy_notice_program_test
