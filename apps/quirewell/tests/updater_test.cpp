// The updater: which file is taken, and that the program starts it with its arguments.
#include "updater.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

// The program's choice of updater file, which its start alone cannot show.
namespace quirewell::app::detail {
// Declared by hand, so a change to the name or parameter at the definition must be repeated here,
// or the test stops linking.
std::optional<std::filesystem::path> updater_for(const std::filesystem::path& program);
}  // namespace quirewell::app::detail

namespace updater_test {

namespace fs = std::filesystem;
using quirewell::app::detail::updater_for;

// A folder of its own beside the program under test, removed at the end.
struct Folder {
    fs::path path;
    explicit Folder(const std::string& name) {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        path = fs::path(QW_PROGRAM).parent_path() / (name + "-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        // With an error code the removal does not throw on a file system error, which in a
        // destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is complete on disk
    // before a caller reads or runs the file.
    std::ofstream(file) << text;
}

TEST(Updater, TheFileBesideTheProgramComesBeforeTheOneInItsLibraryFolder) {
    Folder f("updater-files");
    const fs::path program = f.path / "bin" / "quirewell";
    write(program, "");
    const fs::path beside = f.path / "bin" / "velmarrow-update";
    // Paths compare by their spelling, so the ".." has to stay in the expected value: "bin/../lib"
    // and "lib" would not be equal.
    const fs::path library = f.path / "bin" / ".." / "lib" / "quirewell" / "velmarrow-update";
    EXPECT_EQ(updater_for(program), std::nullopt) << "neither";
    write(library, "");
    EXPECT_EQ(updater_for(program), library);
    fs::create_directories(beside);
    EXPECT_EQ(updater_for(program), library) << "a folder of that name is passed over";
    fs::remove(beside);
    fs::create_symlink(library, beside);
    EXPECT_EQ(updater_for(program), beside) << "a link to a file counts as the file";
    // This removes the link alone; the library file it points to stays, so the next check still
    // has both candidates.
    fs::remove(beside);
    write(beside, "");
    EXPECT_EQ(updater_for(program), beside);
    EXPECT_EQ(updater_for("quirewell"), std::nullopt) << "no folder";
}

TEST(Updater, TheProgramStartsTheUpdaterBesideItWithItsNameAndVersion) {
    Folder f("updater-run");
    const fs::path program = f.path / "quirewell";
    std::error_code ec;
    fs::create_hard_link(QW_PROGRAM, program, ec);
    // A hard link cannot cross file systems, for instance, so a copy stands in when linking fails.
    if (ec) fs::copy_file(QW_PROGRAM, program);
    const fs::path said = f.path / "said";
    // The script writes to a ".part" file and renames it, so once the polled name exists its text
    // is complete.
    write(f.path / "velmarrow-update", "#!/bin/sh\necho \"$@\" > \"" + said.string() + ".part\"\nmv \"" +
                                           said.string() + ".part\" \"" + said.string() + "\"\n");
    fs::permissions(f.path / "velmarrow-update", fs::perms::owner_all);
    ASSERT_EQ(std::system(("\"" + program.string() + "\" --version > /dev/null").c_str()), 0);
    // The program may exit before the updater has written its file, so this waits up to 100 times
    // 50 ms, five seconds.
    for (int i = 0; i < 100 && !fs::exists(said); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(said)) << "the updater did not run";
    std::stringstream text;
    text << std::ifstream(said).rdbuf();
    EXPECT_EQ(text.str(), "--background --app quirewell --version 0.7.3\n");
}

}  // namespace updater_test
