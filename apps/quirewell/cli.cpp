/*
 * Turns the arguments and an optional port from the environment into a CommandLine, without
 * printing or exiting itself. A first pass sets aside arguments that are not valid UTF-8; a second
 * reads the remaining words in order. A result with exit set may still carry partly filled
 * options.
 */
#include "cli.hpp"

#include <fmt/core.h>

#include "base/utf8.hpp"

#ifndef QW_BUILD_ID
#define QW_BUILD_ID "00000000"
#endif

namespace quirewell::app {

// The view stays valid for the whole run, since the macro is a string literal.
std::string_view build_id() { return QW_BUILD_ID; }

namespace {

// A port: optional "+", one or more decimal digits, value 1..65535.
std::optional<uint16_t> parse_port(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - '0');
        // Checked per digit, so value is at most 65535 before the next multiplication and cannot
        // overflow: "65536" goes from 6553 to 65536 and is refused, while "0080" gives 80.
        if (value > 65535) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::string help_text() {
    return "quirewell \u2014 the Velmarrow Dore desktop app\n"
           "\n"
           "USAGE:\n"
           "  quirewell [--sample] [--control PORT] [FILE\u2026]\n"
           "\n"
           "OPTIONS:\n"
           "  --sample            open the sample document\n"
           "  --control PORT      start the localhost control server on PORT, for agents and scripts\n"
           "                      (or set QUIREWELL_CONTROL_PORT); see docs/control-protocol.md\n"
           "  --version           print the version\n"
           "  -h, --help          print this help\n";
}

std::string version_line() { return fmt::format("quirewell {} ({})\n", kVersion, build_id()); }

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args, const char* env_port) {
    CommandLine cl;
    // Set first so that a valid --control replaces it; a malformed value here leaves the port
    // unset without an error.
    if (env_port && base::utf8::valid(env_port)) cl.options.control_port = parse_port(env_port);

    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        if (base::utf8::valid(args[i])) {
            words.push_back(args[i]);
        } else if (!words.empty() && words.back() == "--control") {
            // These bytes stand where the port belongs, so they are not taken as a file. This
            // return comes before the second pass, so even --help does not override it.
            cl.exit = true;
            cl.status = 2;
            cl.err =
                fmt::format("quirewell: argument {} is not valid Unicode: {}\n", i + 1, base::utf8::sanitize(args[i]));
            return cl;
        } else {
            cl.options.raw_files.push_back(args[i]);
        }
    }

    bool control_error = false;
    std::optional<std::string> bad_value;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Returning here drops a --control error noted earlier: "--control x --help" prints the
        // help with status 0.
        if (w == "-h" || w == "--help" || w == "--version") {
            cl.exit = true;
            cl.status = 0;
            cl.out = w == "--version" ? version_line() : help_text();
            return cl;
        }
        if (w == "--sample") {
            cl.options.sample = true;
        } else if (w == "--control") {
            std::optional<std::string> value;
            if (i + 1 < words.size()) {
                const std::string& next = words[i + 1];
                // A dash before a digit still counts as a value, so "--control -5" reports "-5",
                // whereas in "--control --sample" the second word is left to be read as an option.
                bool flag_like =
                    next == "-" || (next.size() >= 2 && next[0] == '-' && !(next[1] >= '0' && next[1] <= '9'));
                if (!flag_like) {
                    value = next;
                    ++i;
                }
            }
            if (auto port = value ? parse_port(*value) : std::nullopt) {
                cl.options.control_port = port;
            } else {
                control_error = true;
                bad_value = value;
            }
        } else {
            cl.options.files.push_back(w);
        }
    }
    // One bad --control fails the whole line, even if another gave a valid port; the last bad one
    // decides the message.
    if (control_error) {
        cl.exit = true;
        cl.status = 2;
        cl.err = "quirewell: --control needs a port number from 1 to 65535";
        if (bad_value) cl.err += ", got " + base::utf8::debug_quoted(*bad_value);
        cl.err += "\n";
    }
    return cl;
}

}  // namespace quirewell::app
