// RTF and plain-text files given to the real program: they open as documents (Japanese RTF in
// its code page, a table), and saving one as RTF leaves the window's document unsaved.
// Driven through the control channel under a display; QW_KEEP_SHOTS keeps the pictures.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace lightweight_files_program_test {

using namespace quirewell::testing;

TEST(LightweightFilesProgram, RtfAndTextFilesOpenAndSaveAsExports) {
    REQUIRE_DISPLAY();
    TempFolder folder("qw_lightweight_program_");
    Shots shots("lightweight");
    const fs::path rtf = folder / "japanese.rtf";
    fs::copy_file(fs::path(testdata_dir()) / "rtf" / "testRTF-ms932.rtf", rtf);
    Program p({}, {rtf.string()});
    ASSERT_TRUE(p.started());
    frames(p);
    auto shot = shots.take(p, "japanese");
    ASSERT_TRUE(shot);
    EXPECT_GT(shot->width, 0);
    const std::string text = p.call("document.text")["result"]["text"];
    EXPECT_NE(text.find("\u3053\u3093\u306B\u3061\u306F"), std::string::npos) << text;
    EXPECT_NE(text.find("\u30C6\u30B9\u30C8"), std::string::npos) << text;

    const fs::path copy = folder / "copy.txt";
    const Json saved = run(p, "file.save", {{"path", copy.string()}});
    ASSERT_EQ(saved["ok"], true) << saved.dump();
    EXPECT_NE(file_bytes(copy).find("\u30C6\u30B9\u30C8"), std::string::npos);
    const Json info = run(p, "file.info");
    EXPECT_EQ(info["result"]["path"], rtf.string()) << info.dump();
}

// A paragraph can grow by pasting only as far as the program opens it again: a paste that would
// take it past 4 MiB of text is refused, the status line naming the limit, and the document keeps
// what it had; a paste that stays within is made, and the document saved as DOCX opens again.
TEST(LightweightFilesProgram, APasteIsRefusedWhereTheDocumentWouldNotOpenAgain) {
    REQUIRE_DISPLAY();
    TempFolder folder("qw_paste_budget_program_");
    Shots shots("paste-budget");
    const std::size_t most = std::size_t{4} << 20, kept = most - 1000;
    std::string line;
    line.reserve(kept);
    while (line.size() + 5 <= kept) line += "word ";
    line.resize(kept, 'x');
    const fs::path txt = folder / "long.txt";
    std::ofstream(txt, std::ios::binary) << line;
    Program p({}, {txt.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "caret.docEnd")["ok"], true);
    const Json refused = run(p, "edit.paste", {{"text", std::string(1001, 'a')}});
    const std::string message = "the document would be too large to open: a paragraph of more than 4 MiB of text";
    EXPECT_EQ(refused["ok"], false);
    EXPECT_EQ(refused["error"], message) << refused.dump();
    Json ui = inspect_after_frame(p);
    EXPECT_EQ(ui["status"], message);
    EXPECT_EQ(ui["dirty"], false);
    EXPECT_TRUE(shots.take(p, "refused"));
    EXPECT_EQ(p.call("document.text")["result"]["text"].get<std::string>().size(), kept);

    ASSERT_EQ(run(p, "edit.paste", {{"text", std::string(1000, 'a')}})["ok"], true);
    const fs::path docx = folder / "long.docx";
    ASSERT_EQ(run(p, "file.saveAs", {{"path", docx.string()}})["ok"], true);
    const Json opened = run(p, "file.open", {{"path", docx.string()}});
    EXPECT_EQ(opened["ok"], true) << opened.dump();
    EXPECT_EQ(p.call("document.text")["result"]["text"].get<std::string>().size(), most);
}

}  // namespace lightweight_files_program_test
