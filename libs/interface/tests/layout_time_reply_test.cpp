// The times `ui.inspect` reports: the layout's own time is that of the document's layout as it
// is, laid out for the look when an edit left it stale.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "layout/page/records.hpp"

namespace quirewell::interface {
namespace layout_time_reply_test {

using Json = nlohmann::json;

std::string paragraphs(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "A paragraph of words that the layout breaks into lines of its page.\n";
    return text;
}

TEST(InspectPerf, LayoutTimeIsThatOfTheDocumentsLayout) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text(paragraphs(200))), Services{}, nullptr};
    engine::Services services;
    services.layout = engine::page_layout_service();
    app.session->set_services(std::move(services));
    const Json first = app.inspect()["perf"]["layoutMs"];
    ASSERT_TRUE(first.is_number()) << first;
    const auto laid = app.session->current_layout();
    ASSERT_TRUE(laid) << "the look laid the document out";
    EXPECT_GT(first.get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(first.get<double>(), laid->ms);

    // An edit leaves the layout stale: the next look reports the layout of the edited text.
    ASSERT_TRUE(app.run("document.setText", Json{{"text", paragraphs(400)}}));
    const Json second = app.inspect()["perf"]["layoutMs"];
    ASSERT_TRUE(second.is_number()) << second;
    const auto now = app.session->current_layout();
    ASSERT_TRUE(now);
    EXPECT_NE(now.get(), laid.get());
    EXPECT_DOUBLE_EQ(second.get<double>(), now->ms);
}

}  // namespace layout_time_reply_test
}  // namespace quirewell::interface
