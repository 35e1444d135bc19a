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
//
// The shared corpus beside the checkout (../shared, copied beside the clone under CI) is
// treated the same way:
//   if (testing::shared_present("corpus/reference", "the reference page counts")) { ... }
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "testing/testdata.hpp"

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

// The message of a folder missing from the shared corpus beside the checkout (../shared).
inline std::string missing_shared(std::string_view folder) {
    return "`" + (std::filesystem::path(shared_dir()) / folder).lexically_normal().string() +
           "` is missing: the shared corpus is looked for beside the checkout, as ../shared" +
           (in_ci() ? " (CI is set: a copy of shared/ belongs beside the clone, and the check may not be left out)"
                    : "");
}

// For a check inside a test that reads ../shared/<folder>: whether that folder is there. Under CI
// a missing folder records a failure; elsewhere the test says which check it leaves out.
inline bool shared_present(std::string_view folder, std::string_view check) {
    if (std::filesystem::is_directory(std::filesystem::path(shared_dir()) / folder)) return true;
    if (in_ci())
        ADD_FAILURE() << missing_shared(folder);
    else
        std::cout << missing_shared(folder) << "; left out: " << check << "\n";
    return false;
}

// Writes bytes to a fresh temporary file and returns its path.
inline std::string temp_file(std::string_view bytes, const std::string& suffix) {
    static int counter = 0;
    auto path = std::filesystem::temp_directory_path() /
                ("qw-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + suffix);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// Runs a shell command and returns its exit status and its output.
inline std::pair<int, std::string> run(const std::string& command) {
    std::string output;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return {-1, {}};
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// What a shell command writes to its standard output (its errors left out).
inline std::string output_of(const std::string& command) {
    std::string output;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return output;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    ::pclose(p);
    return output;
}

// What xmllint says against an XML text: empty when it accepts it, and when it is not installed
// (a failure of its own under CI).
inline std::string xmllint_complaint(std::string_view xml) {
    static const bool installed = have_program("xmllint");
    if (!tool_present(installed, "xmllint")) return {};
    std::string path = temp_file(xml, ".xml");
    auto [status, output] = run("xmllint --noout '" + path + "'");
    std::filesystem::remove(path);
    if (status == 0) return {};
    return output.empty() ? "rejected" : output;
}

}  // namespace quirewell::testing

// Ends the test when the tool is missing: skipped on a developer's machine, failed under CI.
#define QW_NEED_TOOL(present, what)                                       \
    do {                                                                  \
        if (!(present)) {                                                 \
            if (::quirewell::testing::in_ci())                            \
                GTEST_FAIL() << ::quirewell::testing::missing_tool(what); \
            else                                                          \
                GTEST_SKIP() << ::quirewell::testing::missing_tool(what); \
        }                                                                 \
    } while (0)
