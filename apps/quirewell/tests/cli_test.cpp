/*
 * Checks the command-line parser by handing it argument lists and an environment port string
 * directly, with no process started. Each call returns the parsed options together with an exit
 * flag, status and the text for stdout and stderr, and the tests compare these with exact values.
 * The last tests tie the version line to the build id and to the id the About page shows.
 */
#include "cli.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

using namespace quirewell::app;

// The build the About page names (none in a development build).
namespace quirewell::interface::dialogs::detail {
// Declared by hand, so namespace and signature must match the definition or the test no longer
// links to it.
std::optional<std::string> build_id();
}

namespace cli_test {

// The text starts in column 23 because two spaces, the 8 characters of --sample and 12 more spaces
// fill 22. Any change of wording also changes the 411 bytes.
TEST(Cli, HelpTextIsElevenLinesWithDescriptionsInColumn23) {
    std::string help = parse_command_line({"--help"}, nullptr).out;
    EXPECT_EQ(help.size(), 411u);
    EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 11);
    EXPECT_NE(help.find("\n  --sample            open the sample document\n"), std::string::npos);
    EXPECT_NE(help.find("\n                      (or set QUIREWELL_CONTROL_PORT); see docs/control-protocol.md\n"),
              std::string::npos);
}

// One leading plus is accepted, but no minus, blank or hex prefix. 65536 is just past the range,
// and the twenty nines exceed even 64 bits, so an overflow must not wrap into a valid port.
TEST(Cli, PortSyntax) {
    struct Case {
        const char* text;
        std::optional<uint16_t> port;
    } cases[] = {
        {"8080", 8080},
        {"+8080", 8080},
        {"1", 1},
        {"65535", 65535},
        {"0", std::nullopt},
        {"65536", std::nullopt},
        {"70000", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {" 80", std::nullopt},
        {"80 ", std::nullopt},
        {"0x50", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    // The environment's port is read by the same rules as the argument's, without its messages.
    for (const auto& c : cases) EXPECT_EQ(parse_command_line({}, c.text).options.control_port, c.port) << c.text;
}

struct LineCase {
    std::vector<std::string> args;
    const char* env;
    int status;       // -1: runs
    std::string out;  // expected stdout prefix when exiting
    std::string err;
};

// After --control, "--sample" and "-" count as a missing value, while "-5" and an empty string are
// quoted back as bad ones. The first bad port is the one reported, yet a later --help still wins
// with status 0 and no error.
TEST(Cli, CommandLines) {
    const std::string usage = "quirewell: --control needs a port number from 1 to 65535";
    LineCase cases[] = {
        {{"--control", "0"}, nullptr, 2, "", usage + ", got \"0\"\n"},
        {{"--control"}, nullptr, 2, "", usage + "\n"},
        {{"--control", "--sample"}, nullptr, 2, "", usage + "\n"},
        {{"--control", "-5"}, nullptr, 2, "", usage + ", got \"-5\"\n"},
        {{"--control", "-"}, nullptr, 2, "", usage + "\n"},
        {{"--control", ""}, nullptr, 2, "", usage + ", got \"\"\n"},
        {{"--control", "a\"b"}, nullptr, 2, "", usage + ", got \"a\\\"b\"\n"},
        {{"--control", "x", "--help"}, nullptr, 0, "quirewell \u2014", ""},
        {{"--control", "x", "--control", "80"}, nullptr, 2, "", usage + ", got \"x\"\n"},
        {{"--version", "--help"}, nullptr, 0, "quirewell 0.7.3 (", ""},
        {{"--control=80"}, nullptr, -1, "", ""},
        {{"--control", "\xFF"}, nullptr, 2, "", "quirewell: argument 2 is not valid Unicode: \xEF\xBF\xBD\n"},
    };
    for (const auto& c : cases) {
        CommandLine cl = parse_command_line(c.args, c.env);
        std::string label = testing::PrintToString(c.args);
        if (c.status < 0) {
            EXPECT_FALSE(cl.exit) << label;
            continue;
        }
        EXPECT_TRUE(cl.exit) << label;
        EXPECT_EQ(cl.status, c.status) << label;
        // Only a prefix is compared, so the version row need not know the build id.
        EXPECT_TRUE(cl.out.starts_with(c.out)) << label << " out: " << cl.out;
        EXPECT_EQ(cl.err, c.err) << label;
    }
}

TEST(Cli, PortFromEnvironmentAndArguments) {
    EXPECT_EQ(parse_command_line({}, "9000").options.control_port, 9000);
    // The argument wins over the environment: 8080, not 9000.
    EXPECT_EQ(parse_command_line({"--control", "+8080"}, "9000").options.control_port, 8080);
    for (const char* env : {"0", "word", "70000", ""})
        EXPECT_EQ(parse_command_line({}, env).options.control_port, std::nullopt) << env;

    // An unknown option is kept as a file name, in order. A name that is not valid UTF-8 goes to
    // raw_files instead of stopping the program, unlike such a value after --control.
    CommandLine cl = parse_command_line({"a.docx", "--unknown", "--sample", "\xFF.txt", "b.docx"}, nullptr);
    EXPECT_FALSE(cl.exit);
    EXPECT_TRUE(cl.options.sample);
    EXPECT_EQ(cl.options.files, (std::vector<std::string>{"a.docx", "--unknown", "b.docx"}));
    EXPECT_EQ(cl.options.raw_files, (std::vector<std::string>{"\xFF.txt"}));
}

TEST(Cli, VersionLineCarriesTheBuildId) {
    std::string v = parse_command_line({"--version"}, nullptr).out;
    // Equal length means an id of exactly eight characters, whatever they are.
    ASSERT_EQ(v.size(), std::string("quirewell 0.7.3 (12345678)\n").size());
    EXPECT_TRUE(v.starts_with("quirewell 0.7.3 ("));
    for (char c : build_id()) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
}

// The About page names the build the command line does, and a development build none.
TEST(Cli, TheAboutPageNamesTheSameBuild) {
    const std::optional<std::string> about = quirewell::interface::dialogs::detail::build_id();
    // Eight zeros stand for a build without an id. The message may dereference the optional
    // because it is evaluated only when the check fails, which means a value is there.
    if (build_id() == "00000000")
        EXPECT_FALSE(about.has_value()) << *about;
    else
        EXPECT_EQ(about, std::optional<std::string>(std::string(build_id())));
}

}  // namespace cli_test
