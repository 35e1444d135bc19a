// The folders scripts may reach: the temporary folder and the working folder, each its own root,
// named once when they are one folder.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/io/file_access.hpp"
#include "interface/script_paths.hpp"

using namespace quirewell;
namespace fs = std::filesystem;

namespace {

// Sets TMPDIR for the test's lifetime.
class TempFolderIs {
public:
    explicit TempFolderIs(const fs::path& folder) {
        // The old value is copied into a string before setenv runs, because the pointer getenv
        // returns may not stay valid once the variable changes.
        if (const char* t = std::getenv("TMPDIR")) before_ = t;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TempFolderIs() {
        // An empty optional means TMPDIR was not set at all, so it is removed again; a variable
        // set to an empty text is put back as empty.
        if (before_)
            ::setenv("TMPDIR", before_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> before_;
};

TEST(ScriptPaths, TheTemporaryAndTheWorkingFolderAreARootEach) {
    const fs::path cwd = fs::canonical(fs::current_path());
    const fs::path tmp = fs::canonical(fs::temp_directory_path());
    // With one shared folder the grant holds one root, not two, and the size check below would
    // fail.
    if (tmp == cwd) GTEST_SKIP() << "the working folder is the temporary folder";
    const auto grant = interface::script_paths::automation_roots();
    ASSERT_TRUE(grant);
    ASSERT_EQ(grant->size(), 2u);
    for (const auto& roots : *grant) {
        ASSERT_TRUE(roots.read && roots.write);
        EXPECT_EQ(roots.read->folder, roots.write->folder);
    }
    EXPECT_EQ((*grant)[0].read->folder, tmp);
    EXPECT_EQ((*grant)[1].read->folder, cwd);
    // The checks below are given no roots; they go by the grant this scope holds, so it has to
    // stay alive until the last of them.
    const engine::file_access::Scope scope(grant);
    EXPECT_TRUE(engine::file_access::check_write((tmp / "qw-script-paths-probe").string()));
    EXPECT_TRUE(engine::file_access::check_read((cwd / "README.md").string()));
    auto refused = engine::file_access::check_write("/proc/qw-script-paths-probe");
    ASSERT_FALSE(refused);
    // The message names both roots in grant order, the temporary folder first, then the refused
    // path.
    EXPECT_EQ(refused.error().message(), "automation path rejected: outside the write root " + tmp.string() + ", " +
                                             cwd.string() + ": /proc/qw-script-paths-probe");
}

TEST(ScriptPaths, AWorkingFolderThatIsTheTemporaryOneIsOneRoot) {
    const fs::path cwd = fs::canonical(fs::current_path());
    // A named object lasts to the end of the test, and its destructor restores TMPDIR even when an
    // ASSERT returns early.
    const TempFolderIs same(cwd);
    EXPECT_EQ(interface::script_paths::default_roots(), std::vector<fs::path>{cwd});
    const auto grant = interface::script_paths::automation_roots();
    ASSERT_TRUE(grant);
    ASSERT_EQ(grant->size(), 1u);
    auto refused = interface::script_paths::check_write("/proc/qw-script-paths-probe", {cwd});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "automation path rejected: outside the write root " + cwd.string() + ": /proc/qw-script-paths-probe");
}

}  // namespace
