// The real program under a display, saving a copy of a document with a password in a format that
// cannot be encrypted: the notice says anyone can open it and says of the document what its title
// says; without a password a copy says nothing. QW_KEEP_SHOTS keeps the pictures for a look.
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

TEST(CopyNoticeProgram, ACopyOfADocumentWithAPasswordSaysAnyoneCanOpenIt) {
    REQUIRE_DISPLAY();
    TempFolder folder("qw_copy_notice_");
    Shots shots("copy-notice");
    const fs::path own = folder / "toc.docx";
    fs::copy_file(fs::path(testdata_dir()) / "docx" / "toc.docx", own);
    Program p({"QUIREWELL_FILE_DIALOG=builtin"}, {own.string()});
    ASSERT_TRUE(p.started());
    frames(p);
    ASSERT_EQ(p.call("ui.inspect")["result"]["dirty"], false);

    // Without a password the copy is written and nothing is said.
    Json state = save_in_browser(p, folder / "toc.rtf");
    ASSERT_TRUE(fs::exists(folder / "toc.rtf"));
    frames(p, 3);
    EXPECT_EQ(state["dialog"], nullptr) << state["dialog"].dump();
    EXPECT_EQ(state["dirty"], false);
    EXPECT_EQ(state["title"], "toc");

    // With one, the copy is told of, and the document's changes (the password) stay unsaved.
    ASSERT_EQ(p.call("file.encrypt", {{"password", "pw"}})["ok"], true);
    state = save_in_browser(p, folder / "toc.md");
    ASSERT_TRUE(fs::exists(folder / "toc.md"));
    frames(p, 3);
    EXPECT_TRUE(shots.take(p, "md-copy"));
    EXPECT_EQ(state["dialog"]["name"], "notice") << state["dialog"].dump();
    EXPECT_EQ(state["dialog"]["form"]["title"], "toc.md doesn't keep everything");
    EXPECT_EQ(state["dialog"]["form"]["message"],
              "Markdown files have no place for these, so they are not in toc.md:\n\u2022 The password: anyone can "
              "open this file\n\nThe document itself stays unsaved: save it as .docx to keep everything.");
    EXPECT_EQ(state["dirty"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
    frames(p);
    EXPECT_EQ(p.call("ui.inspect")["result"]["dialog"], nullptr);
}

}  // namespace copy_notice_program_test
