#pragma once
// The accessibility checker: findings about a document that make it hard to use with a screen
// reader or hard to read (objects without alternative text, floating objects, runs of empty
// paragraphs, skipped heading levels, "click here" links, low contrast, a missing title and
// the table rules), each a JSON object with "kind", "rule", "issue" and, by rule, "what",
// "where", "pos", "select", "fix" and "action".
#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/forward.hpp"
#include "doc/model/position.hpp"
#include "doc/props/color.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::accessibility {

using Json = nlohmann::json;

// The relative-luminance contrast ratio of two colours, 1 to 21.
double contrast_ratio(doc::props::Rgb a, doc::props::Rgb b);

// One run of the checker over the body (a text box's story is read only to see whether it
// describes its shape).
class Checker {
public:
    static constexpr std::size_t kWalkLimit = 1000;

    explicit Checker(const doc::Document& document) : doc_(document) {}
    void run();
    // Reports a run of three or more empty top-level paragraphs.
    void blank_run(const std::vector<doc::Path>& run);
    // The whole-table rules of the table at `path`.
    void table(const doc::Path& path, const doc::table::Table& table);
    std::vector<Json> take() { return std::move(found_); }

private:
    void add(Json finding);
    void objects(const doc::Path& path);
    void headings(const doc::Path& path);
    void link_text(const doc::Path& path);
    void contrast(const doc::Path& path);
    void title();

    const doc::Document& doc_;
    std::vector<Json> found_;
    std::optional<std::uint8_t> last_heading_;
};

// The findings, errors first, then warnings, then tips, each group in walk order; at most 500.
std::vector<Json> check(const doc::Document& document);
// `file.accessibility`: {"ok": true when nothing was found, "issues": [finding, …]}.
CmdResult check_command(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::accessibility
