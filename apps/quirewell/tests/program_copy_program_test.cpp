// The real program started from a copy of its file in another folder, as an installed program
// is: it still has its own faces (the Japanese Shippori Mincho among them), draws text in them,
// and reads none of them from the folder it was built from.
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "window_shots.hpp"

namespace program_copy_program_test {

using namespace quirewell::testing;

// The lines of the program's memory map that name a file of the library's font folder.
std::string mapped_from_sources(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string found;
    for (std::string line; std::getline(maps, line);)
        if (line.find("/libs/fonts/data/") != std::string::npos) found += line + "\n";
    return found;
}

TEST(ProgramCopy, ACopyElsewhereHasItsFaces) {
    REQUIRE_DISPLAY();
    const fs::path folder = fs::temp_directory_path() / ("qw-program-copy-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path copy = folder / "quirewell";
    fs::copy_file(QW_PROGRAM, copy);
    fs::permissions(copy, fs::perms::owner_all);
    Program::program_file = copy.string();
    {
        Program p;
        Program::program_file.clear();
        ASSERT_TRUE(p.started());
        Shots shots("program-copy");
        const Json listed = run(p, "font.list", {{"all", true}});
        ASSERT_EQ(listed["ok"], true) << listed.dump();
        const std::string families = listed["result"].dump();
        for (const char* family : {"Shippori Mincho", "Source Sans 3", "Source Serif 4", "Inter", "JetBrains Mono"})
            EXPECT_NE(families.find(std::string("\"") + family + "\""), std::string::npos) << family;
        ASSERT_EQ(run(p, "document.setText", {{"text", "和文の見本 Shippori"}})["ok"], true);
        ASSERT_EQ(run(p, "select.all")["ok"], true);
        ASSERT_EQ(run(p, "format.font", {{"name", "Shippori Mincho"}})["ok"], true);
        ASSERT_EQ(run(p, "format.size", {{"size", 28}})["ok"], true);
        frames(p, 3);
        ASSERT_TRUE(shots.take(p, "shippori"));
        shots.keep("program-copy-", {"shippori"});
        EXPECT_EQ(mapped_from_sources(p.pid()), "") << "faces read from the folder the program was built from";
    }
    fs::remove_all(folder);
}

}  // namespace program_copy_program_test
