// The checks the tests make before using an outside program or the shared corpus beside the
// checkout: skipped on a developer's machine, a failure under CI.
#include "testing/tools.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "testing/testdata.hpp"

namespace {

// Sets CI for one scope and puts back what was there.
class CiVariable {
public:
    explicit CiVariable(const char* value) {
        if (const char* old = std::getenv("CI")) old_ = old;
        if (value)
            ::setenv("CI", value, 1);
        else
            ::unsetenv("CI");
    }
    ~CiVariable() {
        if (old_)
            ::setenv("CI", old_->c_str(), 1);
        else
            ::unsetenv("CI");
    }
    CiVariable(const CiVariable&) = delete;
    CiVariable& operator=(const CiVariable&) = delete;

private:
    std::optional<std::string> old_;
};

TEST(TestTools, CiIsOnWhenTheVariableSaysSo) {
    struct Case {
        const char* value;
        bool ci;
    };
    for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"false", false}, Case{"0", false},
                          Case{"true", true}, Case{"1", true}, Case{"yes", true}}) {
        CiVariable ci(c.value);
        EXPECT_EQ(quirewell::testing::in_ci(), c.ci) << (c.value ? c.value : "(unset)");
    }
}

TEST(TestTools, FindsProgramsAndPythonModules) {
    EXPECT_TRUE(quirewell::testing::have_program("sh"));
    EXPECT_FALSE(quirewell::testing::have_program("qw-no-such-program"));
    EXPECT_TRUE(quirewell::testing::python_has("os"));
    EXPECT_FALSE(quirewell::testing::python_has("qw_no_such_module"));
}

void need_missing_tool() { QW_NEED_TOOL(false, "qw-missing"); }

TEST(TestTools, AMissingToolFailsUnderCi) {
    CiVariable ci("true");
    EXPECT_FATAL_FAILURE(need_missing_tool(), "qw-missing is not installed");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(quirewell::testing::tool_present(false, "qw-missing")),
                            "qw-missing is not installed");
}

TEST(TestTools, AMissingToolIsLeftOutQuietlyElsewhere) {
    CiVariable ci(nullptr);
    EXPECT_FALSE(quirewell::testing::tool_present(false, "qw-missing"));
    EXPECT_TRUE(quirewell::testing::tool_present(true, "sh"));
    EXPECT_EQ(quirewell::testing::missing_tool("qw-missing"), "qw-missing is not installed");
}

// Under CI the macro lets a test go on when the tool is there.
TEST(TestTools, APresentToolPassesUnderCi) {
    CiVariable ci("true");
    QW_NEED_TOOL(true, "sh");
    EXPECT_TRUE(quirewell::testing::tool_present(true, "sh"));
}

// The shared corpus is looked for beside the checkout, whichever folder the checkout is in; a
// missing part of it fails under CI and is named, with the check left out, elsewhere.
TEST(TestTools, AMissingSharedFolderIsNamedBesideTheCheckout) {
    namespace fs = std::filesystem;
    const fs::path checkout = fs::path(quirewell::testing::testdata_dir()).parent_path();
    const std::string where = "`" + (checkout.parent_path() / "shared" / "qw-no-such-folder").string() + "` is missing";
    {
        CiVariable ci("true");
        EXPECT_NONFATAL_FAILURE(
            EXPECT_FALSE(quirewell::testing::shared_present("qw-no-such-folder", "the sample check")), where);
        EXPECT_NE(quirewell::testing::missing_shared("qw-no-such-folder").find("CI is set"), std::string::npos);
    }
    CiVariable ci(nullptr);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(quirewell::testing::shared_present("qw-no-such-folder", "the sample check"));
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find(where), std::string::npos) << said;
    EXPECT_NE(said.find("left out: the sample check"), std::string::npos) << said;
}

}  // namespace
