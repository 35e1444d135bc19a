// The Line Numbers and Hyphenation dialogs' forms without a window: what they read from the
// section and the document settings, and the arguments their OK sends.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "dialog_clicks.hpp"
#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/layout_numbers.hpp"

namespace quirewell::interface {
namespace {

using dialogs_layout::HyphenationForm;
using dialogs_layout::LineNumbersForm;
using nlohmann::json;

constexpr double kLayoutInch = 72;

TEST(LineNumbersForm, ReadsTheSectionAndSendsItsSettings) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("one\ntwo")), Services{}, nullptr};
    LineNumbersForm f = LineNumbersForm::read(app, kLayoutInch);
    EXPECT_EQ(dialogs_layout::line_numbers_json(f), (json{{"on", false},
                                                          {"start", 1},
                                                          {"autoDistance", true},
                                                          {"distance", 0.25},
                                                          {"countBy", 1},
                                                          {"restart", "restartPage"}}));
    EXPECT_EQ(f.params(kLayoutInch), (json{{"value", "none"}}));

    ASSERT_TRUE(app.session->run("layout.lineNumbers",
                                 json{{"value", "restartSection"}, {"start", 5}, {"countBy", 2}, {"distance", 36}}));
    f = LineNumbersForm::read(app, kLayoutInch);
    EXPECT_TRUE(f.on);
    EXPECT_EQ(f.start, 5u);
    EXPECT_EQ(f.countBy, 2u);
    EXPECT_FALSE(f.autoDistance);
    EXPECT_EQ(f.distance, 0.5f);
    EXPECT_EQ(f.restart, "restartSection");
    EXPECT_EQ(f.params(kLayoutInch),
              (json{{"value", "restartSection"}, {"start", 5}, {"countBy", 2}, {"distance", 36.0}}));
    f.autoDistance = true;  // the typed distance is not sent
    EXPECT_EQ(f.params(kLayoutInch)["distance"], 0);
    f.autoDistance = false;
    f.distance = -3;
    EXPECT_EQ(f.params(kLayoutInch)["distance"], 0.0);
    f.distance = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(f.params(kLayoutInch)["distance"], 0.0);

    ASSERT_TRUE(app.session->run("layout.lineNumbers", json{{"value", "continuous"}, {"distance", 0}}));
    f = LineNumbersForm::read(app, kLayoutInch);
    EXPECT_TRUE(f.autoDistance);
    EXPECT_EQ(f.distance, 0.25f);
    EXPECT_EQ(f.restart, "continuous");

    ASSERT_TRUE(dialogs::open_named(app, "lineNumbers"));
    EXPECT_EQ(app.dialog->to_json()["form"], "lineNumbers");
    EXPECT_EQ(app.dialog->to_json()["restart"], "continuous");
}

TEST(HyphenationForm, ReadsTheSettingsAndSendsThem) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("one")), Services{}, nullptr};
    doc::Settings& set = app.session->doc.settings;
    set.autoHyphenation = true;
    set.hyphenateCaps = false;
    set.hyphenationZone = -4;  // opens as 0
    set.consecutiveHyphenLimit = 3;
    HyphenationForm f = HyphenationForm::read(app, kLayoutInch);
    EXPECT_EQ(dialogs_layout::hyphenation_json(f),
              (json{{"auto", true}, {"caps", false}, {"zone", 0.0}, {"limit", 3}}));
    f.zone = 0.25f;
    EXPECT_EQ(f.params(kLayoutInch), (json{{"value", true}, {"caps", false}, {"zone", 18.0}, {"limit", 3}}));
    set.hyphenationZone = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(HyphenationForm::read(app, kLayoutInch).zone, 0.0f);
}

// "Manual…" puts the manual walk in the Hyphenation dialog's place: what was changed here is not
// applied, as with Cancel; OK applies it.
TEST(HyphenationForm, ManualHandsOverToTheWalkWithoutApplyingTheForm) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("hyphenation")), Services{}, nullptr};
    DialogClicks clicks(app);
    clicks.open("hyphenation");
    ASSERT_FALSE(app.session->doc.settings.autoHyphenation);
    clicks.click("hyphenation.auto");
    EXPECT_EQ(clicks.form()["auto"], true);
    clicks.click("hyphenation.manual");
    EXPECT_EQ(clicks.form()["form"], "manualHyphenation") << clicks.form().dump();
    EXPECT_FALSE(app.session->doc.settings.autoHyphenation) << "Manual… applies nothing";
    app.dialog.reset();
    clicks.open("hyphenation");
    clicks.click("hyphenation.auto");
    clicks.click("confirm");
    EXPECT_FALSE(app.dialog);
    EXPECT_TRUE(app.session->doc.settings.autoHyphenation);
}

}  // namespace
}  // namespace quirewell::interface
