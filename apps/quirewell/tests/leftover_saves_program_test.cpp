// What a save leaves beside a document while it writes (or after it was killed), in the real
// program.
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

namespace leftover_saves_program_test {

using namespace quirewell::testing;

std::string temporary_of(pid_t pid) { return ".quirewell-save-" + std::to_string(pid) + "-0.tmp"; }

// A save's temporary file beside a document (one a killed save left, say) belongs to that save:
// opening the document leaves it alone, and the file browser lists only the document.
TEST(LeftoverSaves, ASavesTemporaryFileBesideTheDocumentStaysAndIsNotListed) {
    REQUIRE_DISPLAY();
    TempFolder dir("qw_leftover_open_");
    const fs::path doc = dir / "report.docx";
    fs::copy_file(fs::path(testdata_dir()) / "docx" / "Comment002.docx", doc);
    const fs::path left = dir / temporary_of(::getpid() + 1);
    std::ofstream(left, std::ios::binary) << std::string(4u << 20, 'p');

    Program p;
    ASSERT_TRUE(p.started());
    const Json opened = p.call("engine.execute", {{"command", "file.open"}, {"params", {{"path", doc.string()}}}});
    ASSERT_EQ(opened["ok"], true) << opened.dump();
    EXPECT_TRUE(fs::exists(left)) << "a save's temporary file was removed";

    ASSERT_EQ(p.call("ui.fileBrowser", {{"purpose", "document"}})["result"]["open"], true);
    Json browser;
    EXPECT_TRUE(until([&] {
        browser = inspect_after_frame(p)["fileBrowser"];
        return browser.is_object() && browser["folder"] == dir.path().string();
    })) << browser.dump();
    EXPECT_EQ(browser["entries"], Json::array({"report.docx"}));
}

}  // namespace leftover_saves_program_test
