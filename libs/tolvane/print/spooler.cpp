#include "tolvane/print/spooler.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>

#include "base/process.hpp"

namespace tolvane::print {

namespace {

std::string trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

Commands& commands() {
    static Commands c;
    return c;
}

std::expected<std::vector<std::string>, std::string> lp_arguments(const Job& job) {
    std::vector<std::string> a{commands().lp};
    if (job.printer) {
        if (job.printer->empty() || job.printer->front() == '-')
            return std::unexpected("the printer name `" + *job.printer + "` is not valid");
        a.insert(a.end(), {"-d", *job.printer});
    }
    a.insert(a.end(), {"-t", job.title});
    a.insert(a.end(), {"-n", std::to_string(std::clamp<uint32_t>(job.copies, 1, 999))});
    a.insert(a.end(), {"-o", job.collate ? "collate=true" : "collate=false"});
    if (job.scale_to_fit) a.insert(a.end(), {"-o", "fit-to-page"});
    if (job.grayscale) a.insert(a.end(), {"-o", "print-color-mode=monochrome"});
    if (job.sides) {
        const char* side = *job.sides == Sides::one_sided   ? "sides=one-sided"
                           : *job.sides == Sides::long_edge ? "sides=two-sided-long-edge"
                                                            : "sides=two-sided-short-edge";
        a.insert(a.end(), {"-o", side});
    }
    for (const auto& [name, value] : job.options) {
        if (name.empty() || name.front() == '-')
            return std::unexpected("the spooler option `" + name + "` is not valid");
        a.insert(a.end(), {"-o", name + "=" + value});
    }
    a.push_back("--");  // the job comes on standard input
    return a;
}

std::expected<std::string, std::string> submit_with_progress(std::string_view pdf, const Job& job) {
    auto argv = lp_arguments(job);
    if (!argv) return std::unexpected(std::move(argv.error()));
    auto ran = quirewell::base::run_program(*argv, pdf);
    if (!ran) return std::unexpected("the print spooler is not available: " + ran.error());
    if (WIFEXITED(ran->status) && WEXITSTATUS(ran->status) == 0) return trimmed(ran->out);
    std::string why = trimmed(ran->err);
    if (why.empty()) return std::unexpected(std::string("the print job was refused"));
    return std::unexpected(why);
}

std::vector<Printer> parse_lpstat(std::string_view text) {
    std::vector<Printer> out;
    std::string def;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (line.starts_with("printer ")) {
            std::string_view rest = line.substr(8);
            std::string name(rest.substr(0, rest.find(' ')));
            if (!name.empty()) out.push_back({name, false});
        } else if (line.starts_with("system default destination: ")) {
            def = trimmed(line.substr(28));
        }
    }
    for (auto& p : out) p.is_default = p.name == def;
    return out;
}

std::vector<Printer> printers() {
    auto ran = quirewell::base::run_program({commands().lpstat, "-p", "-d"}, {}, {"LC_ALL=C", "LANG=C"});
    if (!ran) return {};
    return parse_lpstat(ran->out);
}

}  // namespace tolvane::print
