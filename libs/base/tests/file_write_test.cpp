#include "base/file_write.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

namespace fs = std::filesystem;
using namespace quirewell::base;

namespace {

class FileWrite : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "qw-fw-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
    }
    void TearDown() override { fs::remove_all(dir); }
    size_t entries() const { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }
    fs::path dir;
};

TEST_F(FileWrite, ReplacesTheTargetAndLeavesNoTemporaryFile) {
    fs::path target = dir / "doc.txt";
    ASSERT_TRUE(write_file_atomic(target, "first"));
    ASSERT_TRUE(write_file_atomic(target, "second, longer"));
    EXPECT_EQ(read_file(target).value(), "second, longer");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileWrite, NewFilesTakeTheRequestedBitsAndExistingOnesKeepTheirs) {
    fs::path secret = dir / "key";
    ASSERT_TRUE(write_file_atomic(secret, "k", {.mode = 0600}));
    struct stat st {};
    ASSERT_EQ(::stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ::chmod(secret.c_str(), 0640);
    ASSERT_TRUE(write_file_atomic(secret, "k2"));
    ASSERT_EQ(::stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileWrite, FailureNamesThePathAndCleansUp) {
    fs::path target = dir / "missing" / "doc.txt";
    auto r = write_file_atomic(target, "x");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message().find(target.string() + ": "), std::string::npos);

    // A folder in the way of the rename: the temporary file must not be left behind.
    fs::create_directory(dir / "taken");
    fs::create_directory(dir / "taken" / "child");
    EXPECT_FALSE(write_file_atomic(dir / "taken", "x"));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileWrite, ALinkIsWrittenThroughAndStaysALink) {
    // A settings file kept elsewhere and linked in: the real file gets the bytes.
    fs::create_directory(dir / "real");
    fs::create_directory(dir / "linked");
    ASSERT_TRUE(write_file_atomic(dir / "real" / "ui.json", "old"));
    ::chmod((dir / "real" / "ui.json").c_str(), 0640);
    fs::create_symlink("../real/ui.json", dir / "linked" / "hop");  // relative, read from the link's folder
    fs::create_symlink(dir / "linked" / "hop", dir / "linked" / "ui.json");
    ASSERT_TRUE(write_file_atomic(dir / "linked" / "ui.json", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "linked" / "ui.json"));
    EXPECT_TRUE(fs::is_symlink(dir / "linked" / "hop"));
    EXPECT_EQ(read_file(dir / "real" / "ui.json").value(), "new");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "real" / "ui.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left in either folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "linked"), fs::directory_iterator()), 2);

    // A link that leads to no file yet makes the file it names.
    fs::create_symlink("made.json", dir / "real" / "pending");
    ASSERT_TRUE(write_file_atomic(dir / "real" / "pending", "made"));
    EXPECT_TRUE(fs::is_symlink(dir / "real" / "pending"));
    EXPECT_EQ(read_file(dir / "real" / "made.json").value(), "made");

    // Links in a circle write nothing.
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    auto looped = write_file_atomic(dir / "a", "x");
    ASSERT_FALSE(looped);
    EXPECT_NE(looped.error().message().find((dir / "a").string() + ": "), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(dir / "a"));
}

TEST_F(FileWrite, CreateDirsMakesParentsAndRefusesFiles) {
    ASSERT_TRUE(create_dirs(dir / "a" / "b" / "c", 0700));
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b" / "c"));
    ASSERT_TRUE(create_dirs(dir / "a" / "b"));  // existing is fine
    ASSERT_TRUE(write_file_atomic(dir / "f", "x"));
    EXPECT_FALSE(create_dirs(dir / "f"));
    EXPECT_FALSE(create_dirs(dir / "f" / "g"));
}

TEST_F(FileWrite, ReadFileReportsAMissingFile) {
    auto r = read_file(dir / "nope");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message().find("No such file"), std::string::npos);
}

}  // namespace
