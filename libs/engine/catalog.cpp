/*
 * Splits the compiled-in catalogue text into rows and measures a command registry against them.
 * The text is parsed anew on each call of `entries`, with nothing cached. `parity` walks the rows
 * once, keeping a tally per tab and one overall, and then builds the JSON report from both.
 */
#include "engine/catalog.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quirewell::engine::catalog {

// The compiled-in catalogue.txt (generated from it by the build).
std::string_view fixed_text();

namespace detail {

// The rows of a catalogue text: lines of at least four "|"-separated fields (more are ignored).
std::vector<Row> rows_of(std::string_view text) {
    std::vector<Row> rows;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Only a carriage return before a line feed ends the line with it.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        // An empty field still counts, so "a||c|d" gives a row with an empty group, while "a|b|c"
        // and a blank line fall short of four and are skipped. In "a|b|c|d|e" the fourth field
        // stops at its bar and "e" is dropped.
        std::vector<std::string_view> fields;
        while (fields.size() < 4) {
            const auto bar = line.find('|');
            fields.push_back(line.substr(0, bar));
            if (bar == std::string_view::npos) break;
            line.remove_prefix(bar + 1);
        }
        if (fields.size() < 4) continue;
        rows.push_back(
            {std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), std::string(fields[3])});
    }
    return rows;
}

}  // namespace detail

std::vector<Row> entries() { return detail::rows_of(fixed_text()); }

nlohmann::json parity(const Registry& registry) {
    struct Count {
        std::string tab;
        uint64_t live = 0, total = 0;
        nlohmann::json missing = nlohmann::json::array();
    };
    std::vector<Count> counts;
    uint64_t live = 0, total = 0;
    for (const Row& row : entries()) {
        // Tabs are matched by name, so a tab whose rows are scattered still has one tally, placed
        // where it first appeared.
        auto it = std::find_if(counts.begin(), counts.end(), [&](const Count& c) { return c.tab == row.tab; });
        if (it == counts.end()) it = counts.insert(counts.end(), Count{row.tab});
        ++it->total;
        ++total;
        if (registry.get(row.command)) {
            ++it->live;
            ++live;
        } else {
            it->missing.push_back(row.group + " \u203A " + row.label + " (`" + row.command + "`)");
        }
    }
    nlohmann::json tabs_json = nlohmann::json::array();
    for (Count& c : counts)
        tabs_json.push_back({{"tab", c.tab}, {"live", c.live}, {"total", c.total}, {"missing", std::move(c.missing)}});
    // One decimal place: 2 of 3 gives 666.67, rounded to 667, then 66.7. An empty catalogue
    // reports 0 instead of dividing by zero.
    const double percent =
        total ? std::round(static_cast<double>(live) * 1000.0 / static_cast<double>(total)) / 10.0 : 0.0;
    return {{"live", live}, {"total", total}, {"percent", percent}, {"tabs", std::move(tabs_json)}};
}

}  // namespace quirewell::engine::catalog
