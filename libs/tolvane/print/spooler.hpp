#pragma once
// The system print spooler through its commands: `lp` takes a job on its standard input,
// `lpstat` lists the printers. Both are started with an argument vector (never a shell), so a
// printer name or title cannot change what runs: each is the argument of its option.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/process.hpp"
#include "tolvane/print/error.hpp"

namespace tolvane::print {

enum class Sides { one_sided, long_edge, short_edge };

struct Job {
    std::string title;
    std::vector<std::pair<std::string, std::string>> options;  // extra "-o key=value"
    std::optional<std::string> destination;                    // none: the spooler's default destination
    uint32_t copies = 1;                                       // 0 is sent as 1, above 999 as 999
    bool collate = false;
    bool fit = false;  // scale pages to fit the paper
    bool monochrome = false;
    std::optional<Sides> sides;  // none: the printer's default
};

struct Printer {
    std::string name;
    bool is_default = false;
    friend bool operator==(const Printer&, const Printer&) = default;
};

// The arguments of `lp` for a job (the PDF comes on standard input).
std::vector<std::string> lp_args(const Job& job);

// Sends the PDF to the spooler and waits for its answer: the receipt text (the spooler's reply,
// trimmed), or a failure text ("the print spooler is not available: …", "the print job was
// refused", the spooler's own complaint, or "the print job could not be sent to the spooler…").
// The document goes in from a thread of its own ("print job") while the answer is read.
std::expected<std::string, Error> submit_with_progress(std::string_view pdf, const Job& job);

// The exchange with a started `lp`: the PDF written to it from the "print job" thread while its
// answer is read, then its verdict: the receipt, or why the job failed.
std::expected<std::string, Error> submit_via(quirewell::base::Child lp, std::string_view pdf);

// The receipt in the output of `lp`: trimmed, without a trailing "(0 file(s))".
std::string job_message(std::string_view out);

// A status command: `lpstat` with `arguments` (each one argument), run in the caller's
// environment with LC_ALL and LANG set to "C" and SOFTWARE to "Tolvane".
struct StatusCommand {
    std::vector<std::string> argv;  // "lpstat", then the arguments
    std::vector<std::string> env;   // the variables set over the caller's ("NAME=value")
};
StatusCommand lpstat_with(std::vector<std::string> arguments);

// The printers `lpstat -p -d` lists in the C locale, the default one marked, then the further
// destinations of `lpstat -e`; empty when the status command cannot run.
std::vector<Printer> printers();
// The system default destination named in status output.
std::optional<std::string> default_destination(std::string_view text);
// The printers of `lpstat -p -d` output, then those of `lpstat -e` output not listed yet.
std::vector<Printer> printers_parsed(std::string_view status, std::optional<std::string_view> names);
std::vector<Printer> parse_lpstat(std::string_view text);

}  // namespace tolvane::print
