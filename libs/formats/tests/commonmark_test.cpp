// The CommonMark examples (as the CommonMark project publishes them) read by our Markdown reader and
// compared, as interchange flows, with what our HTML reader makes of the reference
// implementation's HTML for them. The examples whose reading differs on purpose are listed with
// their reason in testdata/commonmark/differences.txt; every other example must give the same
// flow.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/html/reader.hpp"
#include "formats/markdown/markdown.hpp"
#include "formats/tests/flow_text.hpp"
#include "testing/testdata.hpp"

namespace quirewell::formats::commonmark_test {
namespace {

namespace fs = std::filesystem;

struct Example {
    int number = 0;
    std::string section, markdown, html;
};

std::vector<Example> examples() {
    std::ifstream in(fs::path(testing::testdata_dir()) / "commonmark" / "examples.json");
    const auto j = nlohmann::json::parse(in);
    std::vector<Example> out;
    for (const auto& e : j)
        out.push_back({e.at("example").get<int>(), e.at("section").get<std::string>(),
                       e.at("markdown").get<std::string>(), e.at("html").get<std::string>()});
    return out;
}

// Example numbers and the reason each reads differently.
std::map<int, std::string> differences() {
    std::ifstream in(fs::path(testing::testdata_dir()) / "commonmark" / "differences.txt");
    std::map<int, std::string> out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        int n = 0;
        std::string reason;
        s >> n;
        std::getline(s >> std::ws, reason);
        out[n] = reason;
    }
    return out;
}

// What HTML shows the same: runs of spaces and tabs outside code paragraphs are one space and
// none at the ends, link targets are compared percent-decoded, and a document of one empty
// paragraph is an empty one.
std::string shown(std::string line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line.compare(i, 2, "L<") == 0) {
            const std::size_t end = line.find('>', i);
            for (std::size_t j = i; j < end && j < line.size(); ++j) {
                if (line[j] == '%' && j + 2 < end && std::isxdigit(static_cast<unsigned char>(line[j + 1])) &&
                    std::isxdigit(static_cast<unsigned char>(line[j + 2]))) {
                    out += static_cast<char>(std::stoi(line.substr(j + 1, 2), nullptr, 16));
                    j += 2;
                } else {
                    out += line[j];
                }
            }
            i = end == std::string::npos ? line.size() : end - 1;
            continue;
        }
        out += line[i];
    }
    if (out.starts_with("C:") || out.find("/C:") != std::string::npos) return out;
    const std::size_t text = out.find(':') == std::string::npos ? 0 : out.find(':') + 1;
    std::string squeezed = out.substr(0, text);
    for (char c : std::string_view(out).substr(text)) {
        const bool space = c == ' ' || c == '\t';
        if (space && (squeezed.size() == text || squeezed.back() == ' ')) continue;
        squeezed += space ? ' ' : c;
    }
    while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    return squeezed;
}

std::string flow_of(const model::Flow& flow) {
    std::string out;
    for (const auto& line : flow_text::blocks_of(flow.blocks)) out += shown(line) + "\n";
    return out == "P:\n" ? std::string() : out;
}

TEST(CommonMark, ExamplesReadLikeTheReference) {
    const auto all = examples();
    ASSERT_EQ(all.size(), 652u);
    const auto known = differences();
    std::map<std::string, std::pair<int, int>> per_section;  // passed, all
    std::vector<std::string> order;
    std::set<int> now_same;
    for (const Example& e : all) {
        const std::string ours = flow_of(markdown::parse(e.markdown));
        const std::string theirs = flow_of(html::parse(e.html));
        const bool same = ours == theirs;
        if (!per_section.count(e.section)) order.push_back(e.section);
        auto& [passed, count] = per_section[e.section];
        ++count;
        passed += same;
        const auto k = known.find(e.number);
        if (k == known.end())
            EXPECT_TRUE(same) << "example " << e.number << " (" << e.section << ")\n"
                              << e.markdown << "-- ours:\n"
                              << ours << "-- reference:\n"
                              << theirs;
        else if (same)
            now_same.insert(e.number);
    }
    for (int n : now_same) ADD_FAILURE() << "example " << n << " now reads like the reference: drop it from the list";
    int passed_all = 0;
    for (const auto& s : order) {
        const auto [passed, count] = per_section[s];
        passed_all += passed;
        std::cout << "  " << s << ": " << passed << "/" << count << "\n";
    }
    std::cout << "  all: " << passed_all << "/" << all.size() << "\n";
}

}  // namespace
}  // namespace quirewell::formats::commonmark_test
