// Every command of the registry meets arguments of every JSON kind, in each member its argument
// help names and as the whole argument: it answers (a result or an error with its text) and a
// failing command leaves the document as it was. Commands that reach files, printers, speech or
// the recipient lists are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/cmd/records.hpp"
#include "engine/tests/command_fixture.hpp"

namespace quirewell::engine {
namespace {

using json = nlohmann::json;

class OddArguments : public testing::CommandTest {
protected:
    // Runs the command on a fresh document with a selection over two paragraphs.
    void check(const std::string& id, const json& args) {
        load("Hello world\nSecond line here\nThird");
        select(0, 2, 1, 4);
        const doc::Document before = s.doc;
        auto r = s.run(id, args);
        if (r) return;
        EXPECT_FALSE(r.error().message().empty()) << id << " " << args.dump().substr(0, 80);
        EXPECT_TRUE(s.doc == before) << id << " " << args.dump().substr(0, 80) << ": " << r.error().message();
    }
};

// The member names of an argument help text: each quoted word followed by ":" or "?:".
std::set<std::string> help_members(std::string_view help) {
    std::set<std::string> out;
    for (std::size_t open = help.find('"'); open != std::string_view::npos; open = help.find('"', open + 1)) {
        const std::size_t close = help.find('"', open + 1);
        if (close == std::string_view::npos) break;
        const std::string_view word = help.substr(open + 1, close - open - 1);
        const std::string_view after = help.substr(close + 1);
        const bool named = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        });
        if (named && (after.starts_with(":") || after.starts_with("?:"))) out.emplace(word);
        open = close;
    }
    return out;
}

bool reaches_outside(std::string_view id) {
    for (std::string_view prefix : {"file.", "mailings.", "zotero.", "tools.templates", "review.readAloud"})
        if (id.starts_with(prefix)) return true;
    return id.find("print") != std::string_view::npos || id.find("Template") != std::string_view::npos;
}

TEST_F(OddArguments, EveryCommandAnswersAndAFailureChangesNothing) {
    const json values[] = {nullptr,
                           true,
                           -1,
                           0.5,
                           1e308,
                           -1e308,
                           4294967296.0,
                           -2147483649.0,
                           "",
                           "-5",
                           std::string("x\0y", 3),
                           std::string(3000, 'z'),
                           json::array(),
                           json::array({-1, -1}),
                           json::object()};
    const Registry registry = cmd::registry();
    for (const auto& record : registry.records()) {
        const std::string id(record.id);
        if (reaches_outside(id)) continue;
        const std::set<std::string> names = help_members(record.args);
        for (const json& v : values) {
            check(id, v);
            for (const auto& name : names) check(id, json{{name, v}});
        }
    }
}

}  // namespace
}  // namespace quirewell::engine
