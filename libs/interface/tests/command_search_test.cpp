// The title bar's command search through the engine's tools.search: commands are found by the
// words of their records (title, ribbon place and id), whatever language the interface shows.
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

TEST(TitleBarSearch, FindsCommandsByTheWordsOfTheirRecordsInEveryInterfaceLanguage) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("")), Services{}, nullptr);
    for (const i18n::LangInfo* lang :
         {&**i18n::Lang::from_code("de"), &**i18n::Lang::from_code("pl"), &i18n::english()}) {
        ASSERT_TRUE(lang);
        i18n::CURRENT = *lang;
        EXPECT_TRUE(has(found(app, "REPEAT"), "edit.repeat"));
        EXPECT_TRUE(has(found(app, "quick parts"), "insert.quickParts"));
        EXPECT_FALSE(has(found(app, "wiederholen"), "edit.repeat")) << "the German title is no word of the record";
        EXPECT_FALSE(has(found(app, "powtórz"), "edit.repeat")) << "nor the Polish one";
    }
    i18n::CURRENT = i18n::english();
}

}  // namespace
}  // namespace quirewell::interface
