// Finish & Merge of a one-page letter over 10,000 recipients, written to a file: the merge
// through Session::run and the DOCX written, with the peak memory the process reached.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/session.hpp"

namespace {

using namespace quirewell;
using engine::Json;

// A letter of about one page: an address block, a greeting, 12 paragraphs of body text with a
// merge field in two of them, and a rule.
std::unique_ptr<engine::Session> letter() {
    auto s = std::make_unique<engine::Session>(doc::Document::from_text(""));
    auto run = [&](const char* id, Json args) { return s->run(id, args).has_value(); };
    std::string csv = "First Name,Last Name,Address,City,State,ZIP,Amount\n";
    for (int i = 0; i < 10000; ++i)
        csv += "Name" + std::to_string(i) + ",Surname" + std::to_string(i) + "," + std::to_string(i) +
               " Long Street,City" + std::to_string(i % 97) + ",ST," + std::to_string(10000 + i) + "," +
               std::to_string(i % 300) + "\n";
    bool ok = run("mailings.recipients", {{"csv", csv}}) && run("mailings.addressBlock", Json::object()) &&
              run("text.insert", {{"text", "\n\n"}}) && run("mailings.greetingLine", Json::object()) &&
              run("text.insert", {{"text", "\n"}});
    for (int p = 0; ok && p < 12; ++p) {
        ok = run("text.insert", {{"text",
                                  "Body text of the letter, long enough to wrap over several lines of the "
                                  "page so that twelve of them fill about one page. "}});
        if (ok && p == 3) ok = run("mailings.insertField", {{"field", "City"}});
        if (ok && p == 7)
            ok = run("mailings.rules",
                     {{"rule", "IF"}, {"field", "Amount"}, {"value", "0"}, {"then", "none"}, {"else", "some"}});
        if (ok) ok = run("text.insert", {{"text", "\n"}});
    }
    if (!ok) return nullptr;
    return s;
}

long peak_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void Merge10000RecordsToPath(benchmark::State& state) {
    auto s = letter();
    if (!s) {
        state.SkipWithError("building the letter failed");
        return;
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qw-merge-bench-" + std::to_string(getpid()) + ".docx")).string();
    for (auto _ : state) {
        auto r = s->run("mailings.finish", {{"path", path}});
        if (!r || (*r)["records"] != 10000) state.SkipWithError("mailings.finish failed");
    }
    state.counters["records"] = 10000;
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
    state.counters["peak_MB"] = double(peak_kib()) / 1024;
    std::filesystem::remove(path);
}
BENCHMARK(Merge10000RecordsToPath)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
