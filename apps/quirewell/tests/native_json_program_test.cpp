// Native JSON documents opened in the real program: a record given as an array holds its members
// by position, so an element past them refuses the file with the reader's message and keeps the
// document that was open; the same record without the extra element opens.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"
#include "testing/files.hpp"

namespace native_json_program_test {

using namespace quirewell::testing;

// A document of one paragraph holding one picture given as `picture`.
std::string with_picture(const std::string& picture) {
    return R"({"body": [{"kind": "para", "text": "\ufffc", "runs": [{"len": 3}], "objects": [)" + picture +
           R"(]}], "media": {"m.png": []}})";
}

TEST(NativeJsonProgram, AnArrayLongerThanItsRecordRefusesTheFile) {
    REQUIRE_DISPLAY();
    TempFolder dir("qw_native_json_");
    const fs::path good = dir / "picture.json";
    const fs::path long_picture = dir / "long-picture.json";
    const fs::path long_lists = dir / "long-lists.json";
    std::ofstream(good) << with_picture(R"(["image", "m.png", 120, 80, "", {}, [0, 0, 0, 0], null])");
    std::ofstream(long_picture) << with_picture(R"(["image", "m.png", 120, 80, "", {}, [0, 0, 0, 0], null, null])");
    std::ofstream(long_lists) << R"({"numbering": [[], [], []]})";

    Program p;
    ASSERT_TRUE(p.started());
    const Json opened = p.call("file.open", {{"path", good.string()}});
    ASSERT_EQ(opened["ok"], true) << opened.dump();
    EXPECT_EQ(opened["result"]["paragraphs"], 1);

    const Json picture = p.call("file.open", {{"path", long_picture.string()}});
    EXPECT_EQ(picture["ok"], false);
    EXPECT_EQ(picture.value("error", ""),
              long_picture.string() + ": invalid length 8, expected 7 elements in sequence at line 1 column 143")
        << picture.dump();
    const Json lists = p.call("file.open", {{"path", long_lists.string()}});
    EXPECT_EQ(lists["ok"], false);
    EXPECT_EQ(lists.value("error", ""), long_lists.string() + ": trailing characters at line 1 column 24")
        << lists.dump();

    // The picture's document stays open.
    const Json shown = p.call("ui.inspect");
    ASSERT_EQ(shown["ok"], true);
    EXPECT_EQ(shown["result"]["title"], "picture");
}

}  // namespace native_json_program_test
