// The title bar's command search through the engine's tools.search: commands are found by the
// titles and places the interface shows in its language, and by the English ones.
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"

namespace quirewell::interface {
namespace {

using nlohmann::json;

std::vector<std::string> found(ZuvaApp& app, std::string_view query) {
    auto r = app.session->run("tools.search", json{{"query", query}});
    EXPECT_TRUE(r) << query;
    std::vector<std::string> ids;
    if (r)
        for (const auto& m : (*r)["matches"]) ids.push_back(m["id"]);
    return ids;
}

bool has(const std::vector<std::string>& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(TitleBarSearch, FindsCommandsByTheirTitlesInTheInterfaceLanguage) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("")), PlatformHooks{}, nullptr);
    i18n::set_current(*i18n::from_code("de"));
    EXPECT_TRUE(has(found(app, "WIEDERHOLEN"), "edit.repeat"));
    EXPECT_TRUE(has(found(app, "schnellbausteine"), "insert.quickParts"));
    EXPECT_TRUE(has(found(app, "Kompatibilität"), "file.compatibility"));
    EXPECT_TRUE(has(found(app, "repeat"), "edit.repeat"));  // the English title as well
    // The answer keeps the record's own texts.
    auto r = app.session->run("tools.search", json{{"query", "wiederholen"}});
    ASSERT_TRUE(r);
    for (const auto& m : (*r)["matches"]) {
        if (m["id"] == "edit.repeat") {
            EXPECT_EQ(m["label"], "Repeat");
        }
    }

    i18n::set_current(*i18n::from_code("pl"));
    EXPECT_TRUE(has(found(app, "POWTÓRZ"), "edit.repeat"));
    EXPECT_TRUE(has(found(app, "części szybkie"), "insert.quickParts"));
    EXPECT_FALSE(has(found(app, "wiederholen"), "edit.repeat"));

    i18n::set_current(i18n::english());
    EXPECT_FALSE(has(found(app, "powtórz"), "edit.repeat"));
    EXPECT_TRUE(has(found(app, "repeat"), "edit.repeat"));
}

}  // namespace
}  // namespace quirewell::interface
