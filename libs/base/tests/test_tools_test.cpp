// The check the tests make before using an outside program: skipped on a developer's machine,
// a failure under CI.
#include "testing/tools.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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

}  // namespace
