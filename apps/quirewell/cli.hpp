#pragma once
// The command line: quirewell [--sample] [--control PORT] [FILE…], --version, -h/--help.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirewell::app {

inline constexpr std::string_view kVersion = "0.7.3";
inline constexpr std::string_view kAppName = "Velmarrow Dore";

// Eight lower-case hexadecimal digits of the source revision, fixed at build time.
std::string_view build_id();

struct StartupOptions {
    std::vector<std::string> files;      // file arguments that are valid UTF-8, in order
    std::vector<std::string> raw_files;  // file arguments that are not
    std::optional<uint16_t> control_port;
    bool sample = false;
};

// What the command line asks for: run with options, or end at once with a status and
// texts for standard output and standard error.
struct CommandLine {
    bool exit = false;
    int status = 0;
    std::string out;
    std::string err;
    StartupOptions options;
};

// `args` excludes the program name; `env_port` is QUIREWELL_CONTROL_PORT when set.
CommandLine parse_command_line(const std::vector<std::string>& args, const char* env_port);

}  // namespace quirewell::app
