/*
 * Turns a print job into the argument vector of `lp`, feeds the PDF to that program and reads its
 * answer, and builds the printer list from the text `lpstat` prints. A submission runs from
 * lp_args through submit_with_progress, which starts the program, to submit_via, which judges the
 * outcome and cuts the receipt with job_message. The listing runs two status commands and hands
 * their text to printers_parsed. No state is kept between calls, and the parsing works on plain
 * text, so it can be tested without a spooler.
 */
#include "tolvane/print/spooler.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>

#include "base/ascii.hpp"
#include "base/process.hpp"
#include "base/utf8.hpp"

namespace tolvane::print {

namespace {

// An extra option passes when key and value are 1..64 bytes of printable ASCII without white
// space, quotes, slashes, colons or equals signs, and the key is not one the spooler derives
// from the document itself.
bool option_allowed(const std::string& key, const std::string& value) {
    auto clean = [](const std::string& t) {
        if (t.empty() || t.size() > 64) return false;
        for (unsigned char c : t)
            if (c < 0x21 || c > 0x7E || c == '"' || c == '/' || c == ':' || c == '=') return false;
        return true;
    };
    // Job settings such as sides and collation have options of their own in lp_args; an extra
    // under one of these names would compete with them or with the document's page geometry.
    static constexpr std::string_view kReserved[] = {"Duplex",     "Collate",       "PageSize",
                                                     "PageRegion", "ImageableArea", "PaperDimension"};
    for (auto r : kReserved)
        if (key == r) return false;
    // Both are checked because they are joined as key=value: with "x" and "a=b" the result would
    // hold two equals signs.
    return clean(key) && clean(value);
}

}  // namespace

std::vector<std::string> lp_args(const Job& job) {
    std::vector<std::string> a;
    if (job.destination) a.insert(a.end(), {"-d", *job.destination});
    a.insert(a.end(), {"-n", std::to_string(std::clamp<uint32_t>(job.copies, 1, 999))});
    a.insert(a.end(), {"-t", job.title});
    a.insert(a.end(), {"-o", job.collate ? "collate=true" : "collate=false"});
    if (job.sides) {
        // The last branch takes whatever is neither of the first two, so a new Sides value needs
        // its own case here or it is sent as short-edge.
        const char* side = *job.sides == Sides::one_sided   ? "sides=one-sided"
                           : *job.sides == Sides::long_edge ? "sides=two-sided-long-edge"
                                                            : "sides=two-sided-short-edge";
        a.insert(a.end(), {"-o", side});
    }
    if (job.monochrome) a.insert(a.end(), {"-o", "print-color-mode=monochrome"});
    // Sent either way: without fitting, the spooler is told so explicitly instead of being left to
    // its own default.
    a.insert(a.end(), {"-o", job.fit ? "print-scaling=auto-fit" : "fit-to-page=false"});
    for (const auto& [key, value] : job.options)
        if (option_allowed(key, value)) a.insert(a.end(), {"-o", key + "=" + value});
    return a;
}

std::string job_message(std::string_view out) {
    std::string receipt(quirewell::base::trim_c_space(out));
    constexpr std::string_view kNoFiles = "(0 file(s))";
    // The first trim removes the line feed that would hide the ending, the second the blank before
    // it. The shortened text is a new string before it replaces `receipt`, whose buffer the view
    // points into.
    if (receipt.size() >= kNoFiles.size() && receipt.ends_with(kNoFiles))
        receipt = std::string(
            quirewell::base::trim_c_space(std::string_view(receipt).substr(0, receipt.size() - kNoFiles.size())));
    return receipt;
}

std::expected<std::string, Error> submit_via(quirewell::base::Child lp, std::string_view pdf) {
    // Without our end of its standard input there is nothing to write the document to.
    const bool piped = lp.in >= 0;
    const quirewell::base::Ran ran = quirewell::base::exchange(lp, piped ? pdf : std::string_view(), "print job");
    if (!ran.feeder_error.empty())
        return std::unexpected("the print job could not be sent to the spooler: " + ran.feeder_error);
    // Must come before the status is read, which means nothing if waiting failed.
    if (!ran.wait_error.empty()) return std::unexpected("the print spooler is not available: " + ran.wait_error);
    // The spooler's own verdict first: one that gave up reading says why in its answer.
    if (!WIFEXITED(ran.status) || WEXITSTATUS(ran.status) != 0) {
        // A program ended by a signal lands here too. Its error output becomes the user's message;
        // a silent `exit 2` gives the general refusal.
        std::string why(quirewell::base::trim_c_space(quirewell::base::utf8::sanitize(ran.err)));
        if (why.empty()) return std::unexpected(std::string("the print job was refused"));
        return std::unexpected(why);
    }
    // Exit status 0 alone does not prove success: from here on, a document that did not go in
    // whole still fails the job.
    if (ran.input_aborted) return std::unexpected(std::string("the print job could not be sent to the spooler"));
    if (!piped)
        return std::unexpected(std::string("the print job could not be sent to the spooler: no pipe to the spooler"));
    // Accepted, but not the whole document went in: a job that would print cut short.
    if (!ran.input_error.empty())
        return std::unexpected("the print job could not be sent to the spooler: " + ran.input_error);
    return job_message(quirewell::base::utf8::sanitize(ran.out));
}

std::expected<std::string, Error> submit_with_progress(std::string_view pdf, const Job& job) {
    std::vector<std::string> argv{"lp"};
    for (std::string& arg : lp_args(job)) argv.push_back(std::move(arg));
    auto lp = quirewell::base::start_program(argv);
    if (!lp) return std::unexpected("the print spooler is not available: " + lp.error().message());
    return submit_via(*lp, pdf);
}

namespace {

// Each line of a text; a carriage return before the line feed is dropped.
template <class F>
void each_line(std::string_view text, F f) {
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // Only a full line loses its carriage return: "a\r\nb\r" gives "a" and "b\r".
        if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        f(line);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    }
}

// The cast matters: isspace is undefined for negative values, which bytes above 0x7F can be as
// plain char.
bool white(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::optional<std::string> default_destination(std::string_view text) {
    constexpr std::string_view kDefault = "system default destination:";
    std::optional<std::string> found;
    // The first matching line wins. With nothing after the colon the result is an empty string,
    // not nullopt.
    each_line(text, [&](std::string_view line) {
        if (!found && line.starts_with(kDefault))
            found = std::string(quirewell::base::trim_c_space(line.substr(kDefault.size())));
    });
    return found;
}

std::vector<Printer> parse_lpstat(std::string_view text) { return printers_parsed(text, std::nullopt); }

std::vector<Printer> printers_parsed(std::string_view status, std::optional<std::string_view> names) {
    std::vector<Printer> out;
    // Found in a pass of its own, since the default's line may follow the printer lines it marks.
    const std::optional<std::string> def = default_destination(status);
    auto add = [&](std::string name) {
        // Compared before `name` is moved from in the next statement.
        const bool is_default = def && *def == name;
        out.push_back({std::move(name), is_default});
    };
    // "printer lab-2 disabled since" yields "lab-2"; a bare "printer " yields no name and is
    // skipped, as is an indented reason line.
    each_line(status, [&](std::string_view line) {
        if (!line.starts_with("printer ")) return;
        std::string_view rest = line.substr(8);
        std::size_t b = 0;
        while (b < rest.size() && white(rest[b])) ++b;
        std::size_t e = b;
        while (e < rest.size() && !white(rest[e])) ++e;
        if (e > b) add(std::string(rest.substr(b, e - b)));
    });
    if (names)
        each_line(*names, [&](std::string_view line) {
            // Here the whole trimmed line is the name. The search covers names added by this loop
            // too, so a repeated "lab/2" is added once.
            std::string name(quirewell::base::trim_c_space(line));
            if (name.empty()) return;
            for (const auto& p : out)
                if (p.name == name) return;
            add(std::move(name));
        });
    return out;
}

StatusCommand lpstat_with(std::vector<std::string> arguments) {
    // The C locale keeps the English wording that the parser matches by prefix.
    StatusCommand command{{"lpstat"}, {"LC_ALL=C", "LANG=C", "SOFTWARE=Tolvane"}};
    for (std::string& a : arguments) command.argv.push_back(std::move(a));
    return command;
}

std::vector<Printer> printers() {
    const StatusCommand listing = lpstat_with({"-p", "-d"});
    auto ran = quirewell::base::run_program(listing.argv, {}, listing.env);
    if (!ran || !ran->wait_error.empty() || !ran->feeder_error.empty()) return {};
    const StatusCommand further = lpstat_with({"-e"});
    auto names = quirewell::base::run_program(further.argv, {}, further.env);
    const std::string status = quirewell::base::utf8::sanitize(ran->out);
    // Losing the second listing costs only the further destinations; the printers already read are
    // still returned.
    if (!names || !names->wait_error.empty() || !names->feeder_error.empty())
        return printers_parsed(status, std::nullopt);
    const std::string more = quirewell::base::utf8::sanitize(names->out);
    return printers_parsed(status, more);
}

}  // namespace tolvane::print
