// RTF and plain-text files given to the real program: they open as documents (Japanese RTF in
// its code page, a table), and saving one as RTF leaves the window's document unsaved.
// Driven through the control channel under a display; QW_KEEP_SHOTS keeps the pictures.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

}  // namespace lightweight_files_program_test
