// A second after its first frame the real program gives back the pages of code and constants that
// start-up read (its own and its libraries'): what it runs and reads afterwards comes in again
// from the files, and the program goes on as before.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"
#include "testing/tools.hpp"
#include "window_shots.hpp"

namespace pages_given_back_program_test {

using namespace quirewell::testing;
using namespace std::chrono_literals;

// The size and the resident size, in KiB, of the first area the process maps from its program
// file (its headers and the symbol tables the dynamic linker reads as it loads it).
std::pair<long, long> program_headers_kib(pid_t pid) {
    std::error_code ec;
    const std::string exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    bool in = false;
    long size = -1;
    for (std::string line; std::getline(smaps, line);) {
        if (!in && !exe.empty() && line.size() > exe.size() && line.ends_with(exe)) {
            in = line.find(" r--p ") != std::string::npos;
            if (!in) return {-1, -1};
            continue;
        }
        if (in && line.rfind("Size:", 0) == 0) size = std::stol(line.substr(5));
        if (in && line.rfind("Rss:", 0) == 0) return {size, std::stol(line.substr(4))};
    }
    return {-1, -1};
}

TEST(PagesGivenBackProgram, TheProgramGoesOnOnceStartUpsPagesAreGivenBack) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.inspect_after_frames(kSettleFrames).is_object());
    // A wait for the program to give its start-up's pages back, and for its frames to read in
    // what they draw with again.
    std::this_thread::sleep_for(2500ms);
    ASSERT_TRUE(p.inspect_after_frames(kSettleFrames).is_object());
    const auto [size, resident] = program_headers_kib(p.pid());
    ASSERT_GT(size, 0);
    EXPECT_LT(resident, size) << "the program's symbol tables were not given back";

    // Typing (the text's break rules and the word list), drawing and an export read their code
    // and tables in again and do what they did.
    p.call("ui.text", {{"text", "Quirewell keeps typign after a rest"}});
    ASSERT_TRUE(p.inspect_after_frames(kSettleFrames).is_object());
    EXPECT_EQ(p.call("document.text")["result"]["text"], "Quirewell keeps typign after a rest");
    Shots shots("pages-given-back-shots");
    const std::optional<Picture> window = shots.take(p, "typed");
    ASSERT_TRUE(window);
    int ink = 0;
    for (int y = 0; y < window->height; ++y)
        for (int x = 0; x < window->width; ++x) ink += window->ink(x, y);
    EXPECT_GT(ink, 2000);
    const fs::path pdf = shots.dir / "typed.pdf";
    ASSERT_EQ(p.call("file.exportPdf", {{"path", pdf.string()}})["ok"], true);
    const auto [status, text] = run("pdftotext '" + pdf.string() + "' - 2>&1");
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find("Quirewell keeps typign after a rest"), std::string::npos) << text;
    p.call("app.quit", {{"force", true}});
}

}  // namespace pages_given_back_program_test
