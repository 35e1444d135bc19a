#pragma once
// The outside programs the tests check our files with (unzip, xmllint, pandoc, the PDF tools,
// Python with python-docx, olefile and msoffcrypto; scripts/setup installs them all).
//
// On a developer's machine a missing program skips the check. Under continuous integration
// (the environment variable CI set to anything but "" or "false") a missing program fails the
// test instead, so the suite cannot pass there without the checks it claims to make.
//
//   QW_NEED_TOOL(testing::have_program("unzip"), "unzip");          // the whole test needs it
//   if (testing::tool_present(testing::have_program("xmllint"), "xmllint")) { ... }  // one check
#include <cstdlib>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace quirewell::testing {

// Whether this run is continuous integration's.
inline bool in_ci() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::string_view(ci) != "false" && std::string_view(ci) != "0";
}

// Whether a program of that name is on the PATH. Names are the tests' own fixed words.
inline bool have_program(std::string_view name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Whether /usr/bin/python3 can import the module.
inline bool python_has(std::string_view module) {
    return std::system(("/usr/bin/python3 -c 'import " + std::string(module) + "' >/dev/null 2>&1").c_str()) == 0;
}

// The message of a missing tool.
inline std::string missing_tool(std::string_view what) {
    return std::string(what) + " is not installed" +
           (in_ci() ? " (CI is set: scripts/setup installs it, and the check may not be left out)" : "");
}

// For a check inside a test: whether the tool is there. Under CI a missing tool also records
// a failure; elsewhere the caller simply leaves the check out.
inline bool tool_present(bool present, std::string_view what) {
    if (!present && in_ci()) ADD_FAILURE() << missing_tool(what);
    return present;
}

}  // namespace quirewell::testing

// Ends the test when the tool is missing: skipped on a developer's machine, failed under CI.
#define QW_NEED_TOOL(present, what)                                                    \
    do {                                                                               \
        if (!(present)) {                                                              \
            if (::quirewell::testing::in_ci())                                         \
                GTEST_FAIL() << ::quirewell::testing::missing_tool(what);              \
            else                                                                       \
                GTEST_SKIP() << ::quirewell::testing::missing_tool(what);              \
        }                                                                              \
    } while (0)
