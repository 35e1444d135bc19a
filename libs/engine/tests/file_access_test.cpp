// The automation gate: paths inside the roots pass, links, ".." and absolute paths that lead out
// are refused, and the file layer answers with the refusal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/io/file_access.hpp"
#include "engine/io/file_access_internal.hpp"
#include "engine/io/io.hpp"
#include "engine/io/save.hpp"

using namespace quirewell;
using namespace quirewell::engine;
namespace fs = std::filesystem;

namespace {

// Builds a small tree in a new temporary folder: "root" is open for reading and writing, "rootx"
// and "outside" lie beside it, and links within "root" lead out, stay inside or lead nowhere.
class FileAccess : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so it needs a string of its own that may be
        // changed.
        std::string t = (fs::temp_directory_path() / "qw_access_XXXXXX").string();
        // The temporary folder may itself be reached through a link. Resolving it once lets the
        // tests compare the paths they build with resolved ones.
        top = fs::canonical(::mkdtemp(t.data()));
        fs::create_directories(top / "root" / "sub");
        // The name begins with "root", so a check that only compared the beginning of the path as
        // text would let it pass.
        fs::create_directories(top / "rootx");
        fs::create_directories(top / "outside");
        std::ofstream(top / "root" / "in.json") << "{}";
        std::ofstream(top / "outside" / "secret.json") << "{}";
        fs::create_symlink(top / "outside", top / "root" / "escape");
        fs::create_symlink(top / "root" / "sub", top / "root" / "inner");
        fs::create_symlink(top / "nowhere", top / "root" / "dangling");
        auto r = std::make_shared<file_access::AutomationRoots>();
        // A root has two parts: the resolved folder that paths are measured against, and the text
        // that refusals show.
        r->read = file_access::Root{std::filesystem::canonical(top / "root"), (top / "root").string()};
        r->write = file_access::Root{std::filesystem::canonical(top / "root"), (top / "root").string()};
        roots = r;
    }
    void TearDown() override { fs::remove_all(top); }
    std::string p(const std::string& rel) const { return (top / rel).string(); }
    fs::path top;
    std::shared_ptr<const file_access::AutomationRoots> roots;
};

TEST_F(FileAccess, WithoutAScopeEverythingPasses) {
    // Without a scope even the empty path passes; inside one it is refused, as the next test
    // shows.
    EXPECT_TRUE(file_access::check_read(""));
    EXPECT_TRUE(file_access::check_write("/etc/passwd"));
    // An empty grant leaves the scope without limits. It isn't the same as an empty list of
    // records, which resolve refuses.
    file_access::Scope open_scope(file_access::Grant{});
    EXPECT_TRUE(file_access::check_write("/etc/passwd"));
}

TEST_F(FileAccess, RootsDecideInsideAScope) {
    const std::string shown = (top / "root").string();
    struct Case {
        std::string path;
        std::string refusal;  // empty: passes
    };
    // "root/missing/../../outside/x" has a refusal of its own: "missing" doesn't exist, so the
    // ".." after it can't be followed on disk. "root/sub/../in.json" passes, since "sub" exists
    // and the path ends up inside the root.
    const Case cases[] = {
        {p("root/in.json"), ""},
        {p("root"), ""},
        {p("root/sub/new/deeper.docx"), ""},  // missing names after an existing folder
        {p("root/inner/x.docx"), ""},         // a link that stays inside
        {p("root/sub/../in.json"), ""},
        {p("rootx/a.docx"), "automation path rejected: outside the write root " + shown + ": " + p("rootx/a.docx")},
        {p("root/escape/secret.json"),
         "automation path rejected: outside the write root " + shown + ": " + p("root/escape/secret.json")},
        {p("root/../outside/secret.json"),
         "automation path rejected: outside the write root " + shown + ": " + p("root/../outside/secret.json")},
        {"/etc/passwd", "automation path rejected: outside the write root " + shown + ": /etc/passwd"},
        {p("root/missing/../../outside/x"),
         "automation path rejected: parent traversal below a folder that doesn't exist: " +
             p("root/missing/../../outside/x")},
        {p("root/dangling"), "automation path rejected: a link that leads nowhere: " + p("root/dangling")},
        {"", "automation path rejected: path is empty"},
    };
    file_access::Scope scope(roots);
    for (const auto& c : cases) {
        auto r = file_access::check_write(c.path);
        if (c.refusal.empty()) {
            EXPECT_TRUE(r) << c.path << ": " << r.error().message();
        } else {
            // The message may be read only from a failed result, hence the stop if the path
            // passed.
            ASSERT_FALSE(r) << c.path;
            EXPECT_EQ(r.error().message(), c.refusal);
        }
    }
    // Relative paths are taken from the working folder.
    fs::path cwd = fs::current_path();
    // From "root/sub", "../in.json" is "root/in.json" and passes, while
    // "../../outside/secret.json" leaves the root. The working folder belongs to the whole process
    // and lies in the tree TearDown removes, so it is put back afterwards.
    fs::current_path(top / "root" / "sub");
    EXPECT_TRUE(file_access::check_read("../in.json"));
    EXPECT_FALSE(file_access::check_read("../../outside/secret.json"));
    fs::current_path(cwd);
}

TEST_F(FileAccess, AGrantOfSeveralFoldersPassesWhatOneOfThemHolds) {
    // Scripts are given the temporary and the working folder: one record each. A path passes in
    // either; a refusal names every folder open to the access, and a record without that access
    // adds nothing to it.
    const file_access::Root root{top / "root", (top / "root").string()};
    // The fields are the resolved folder and the text shown, in this order.
    const file_access::Root rootx{top / "rootx", (top / "rootx").string()};
    // The first record opens "root" for both accesses, the second "rootx" for writing only and the
    // third "rootx" for reading only. Each access therefore finds two folders, and a refusal names
    // "root" and "rootx" once each.
    auto grant = std::make_shared<const std::vector<file_access::AutomationRoots>>(
        std::vector<file_access::AutomationRoots>{{root, root}, {std::nullopt, rootx}, {rootx, std::nullopt}});
    file_access::Scope scope(grant);
    EXPECT_TRUE(file_access::check_write(p("rootx/a.docx")));
    EXPECT_TRUE(file_access::check_read(p("root/in.json")));
    auto w = file_access::check_write(p("outside/x"));
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error().message(), "automation path rejected: outside the write root " + root.shown + ", " +
                                       rootx.shown + ": " + p("outside/x"));
    auto r = file_access::check_read(p("outside/x"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "automation path rejected: outside the read root " + root.shown + ", " +
                                       rootx.shown + ": " + p("outside/x"));
    // The same answers from the grant outside a scope, and no records grant nothing.
    auto resolved = file_access::resolve(*grant, p("rootx/new.docx"), true);
    ASSERT_TRUE(resolved) << resolved.error().message();
    // The file doesn't exist yet, and resolve still gives the full path at which it would be
    // created.
    EXPECT_EQ(*resolved, top / "rootx" / "new.docx");
    // The last argument asks for write access when true; with false the refusal speaks of read
    // authority.
    auto none = file_access::resolve({}, p("root/in.json"), false);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message(),
              "automation filesystem access is not granted: read authority is absent: " + p("root/in.json"));
}

TEST_F(FileAccess, MissingAuthorityAndNesting) {
    auto read_only = std::make_shared<file_access::AutomationRoots>();
    // The write root stays unset, which is refused as missing authority and not as a path outside
    // a root.
    read_only->read = file_access::Root{std::filesystem::canonical(top / "root"), (top / "root").string()};
    {
        file_access::Scope scope(read_only);
        EXPECT_TRUE(file_access::check_read(p("root/in.json")));
        auto w = file_access::check_write(p("root/in.json"));
        ASSERT_FALSE(w);
        EXPECT_EQ(w.error().message(),
                  "automation filesystem access is not granted: write authority is absent: " + p("root/in.json"));
        {
            // The inner scope replaces the outer grant while it lasts, so writing passes though
            // the outer one has no write root. When the block ends, the outer grant applies again
            // and the same path is refused.
            file_access::Scope inner(roots);
            EXPECT_TRUE(file_access::check_write(p("root/in.json")));
        }
        EXPECT_FALSE(file_access::check_write(p("root/in.json")));
    }
    // Both scopes have ended, so a path outside every root passes again.
    EXPECT_TRUE(file_access::check_write(p("outside/x")));
}

TEST_F(FileAccess, TheFileLayerAsksTheGate) {
    file_access::Scope scope(roots);
    auto leak = io::read_file(p("root/escape/secret.json"));
    ASSERT_FALSE(leak);
    EXPECT_TRUE(leak.error().message().starts_with("automation path rejected: outside the read root"))
        << leak.error().message();
    EXPECT_FALSE(io::open_path(p("outside/secret.json")));
    // The second check matters as much as the refusal: no file may have been created behind the
    // link before the gate answered.
    EXPECT_FALSE(io::write_file(p("root/escape/planted.json"), "{}"));
    EXPECT_FALSE(fs::exists(top / "outside" / "planted.json"));
    EXPECT_FALSE(io::is_empty_file(p("outside/secret.json")));
    ASSERT_TRUE(io::write_file(p("root/sub/ok.json"), "{}"));
    EXPECT_TRUE(io::read_file(p("root/sub/ok.json")));
    // The source lies inside the root and only the target outside, so both ends of a rename have
    // to be asked about. The source must still be in place after the refusal.
    EXPECT_FALSE(io::rename_file(p("root/sub/ok.json"), p("outside/ok.json")));
    EXPECT_TRUE(fs::exists(top / "root" / "sub" / "ok.json"));
}

// A file name that is not UTF-8 is reached by its own bytes inside a scope too: a save to it
// replaces that file, and no file named with U+FFFD appears beside it.
TEST_F(FileAccess, ANameThatIsNotUtf8KeepsItsBytes) {
    // The byte E9 is an é in Latin-1 but not valid UTF-8 where it stands here. A name turned into
    // text and back would come out as a different file name.
    const fs::path latin1 = top / "root" / std::string("r\xe9sum\xe9.txt");
    std::ofstream(latin1) << "old";
    file_access::Scope scope(roots);
    auto checked = file_access::checked(latin1, true);
    ASSERT_TRUE(checked) << checked.error().message();
    EXPECT_EQ(checked->path, latin1);
    ASSERT_TRUE(io::write_file(latin1, "new"));
    std::ifstream in(latin1);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "new");
    std::size_t files = 0;
    // is_regular_file follows links, so the two that lead to folders and the one that leads
    // nowhere add nothing to the count.
    for (const auto& e : fs::directory_iterator(top / "root")) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);  // in.json and the file written
    // Refusals show the name as text.
    auto refused = file_access::checked(top / "outside" / std::string("\xff.txt"), true);
    ASSERT_FALSE(refused);
    // The byte FF can't occur in UTF-8, so the message shows U+FFFD in its place, written EF BF
    // BD.
    EXPECT_TRUE(refused.error().message().ends_with((top / "outside").string() + "/\xef\xbf\xbd.txt"))
        << refused.error().message();
}

}  // namespace
