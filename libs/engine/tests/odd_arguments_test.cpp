// Every command of the registry meets arguments of every JSON kind, in each member its argument
// help names and as the whole argument: it answers (a result or an error with its text) and a
// failing command leaves the document as it was. Commands that reach files, printers, speech or
// the recipient lists are left out.
#include <gtest/gtest.h>

#include <regex>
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

bool left_out(std::string_view id) {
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
    const std::regex member("\"(\\w+)\"\\??:");
    const Registry registry = cmd::registry();
    for (const auto& record : registry.records()) {
        const std::string id(record.id);
        if (left_out(id)) continue;
        std::set<std::string> names;
        const std::string help(record.params);
        for (auto it = std::sregex_iterator(help.begin(), help.end(), member); it != std::sregex_iterator(); ++it)
            names.insert((*it)[1]);
        for (const json& v : values) {
            check(id, v);
            for (const auto& name : names) check(id, json{{name, v}});
        }
    }
}

}  // namespace
}  // namespace quirewell::engine
