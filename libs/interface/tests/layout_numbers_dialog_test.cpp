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
#include "interface/chrome/options.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/layout_numbers.hpp"
#include "user_unit.hpp"

namespace quirewell::interface {
namespace {

using dialogs_layout::HyphenationForm;
using dialogs_layout::LineNumbersForm;
using nlohmann::json;

// The hyphenation form the dialog opens with.
HyphenationForm opened_hyphenation(ZuvaApp& app) {
    // A dialog left from an earlier call is dropped first, so the form is built anew from the
    // settings as they are now. The result is a copy: changing it does not touch the open dialog.
    app.dialog.reset();
    EXPECT_TRUE(dialogs::open_named(app, "hyphenation"));
    // EXPECT is used above because ASSERT can't leave a function that returns a value, so a failed
    // opening has to be caught here, before the empty dialog is dereferenced.
    if (!app.dialog) return {};
    return std::get<HyphenationForm>(app.dialog->get<dialogs::LayoutDialog>()->form);
}

TEST(LineNumbersForm, ReadsTheSectionAndSendsItsSettings) {
    const UserUnit inches(geom::Unit::inches);
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("one\ntwo")), Services{}, nullptr};
    // The form is a snapshot: later changes of the section reach it only through another read.
    LineNumbersForm f = LineNumbersForm::read(app);
    EXPECT_EQ(dialogs_layout::line_numbers_json(f), (json{{"on", false},
                                                          {"start", 1},
                                                          {"autoDistance", true},
                                                          {"distance", 0.25},
                                                          {"countBy", 1},
                                                          {"restart", "restartPage"}}));
    // While numbering is off only "none" is sent; start, interval and distance are left out.
    EXPECT_EQ(f.params(), (json{{"value", "none"}}));

    // The command takes the distance in points, the form holds it in inches: 36 / 72 = 0.5.
    ASSERT_TRUE(app.session->run("layout.lineNumbers",
                                 json{{"value", "restartSection"}, {"start", 5}, {"countBy", 2}, {"distance", 36}}));
    f = LineNumbersForm::read(app);
    EXPECT_TRUE(f.on);
    EXPECT_EQ(f.start, 5u);
    EXPECT_EQ(f.countBy, 2u);
    EXPECT_FALSE(f.autoDistance);
    EXPECT_EQ(f.distance, 0.5f);
    EXPECT_EQ(f.restart, "restartSection");
    EXPECT_EQ(f.params(), (json{{"value", "restartSection"}, {"start", 5}, {"countBy", 2}, {"distance", 36.0}}));
    f.autoDistance = true;  // the typed distance is not sent
    // Zero is how an automatic distance is sent; the run with distance 0 below reads back as
    // autoDistance.
    EXPECT_EQ(f.params()["distance"], 0);
    f.autoDistance = false;
    // A negative or NaN distance is sent as 0, so neither reaches the command.
    f.distance = -3;
    EXPECT_EQ(f.params()["distance"], 0.0);
    f.distance = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(f.params()["distance"], 0.0);

    // With distance 0 the form shows 0.25, the same value it gave for the untouched section, not
    // 0.
    ASSERT_TRUE(app.session->run("layout.lineNumbers", json{{"value", "continuous"}, {"distance", 0}}));
    f = LineNumbersForm::read(app);
    EXPECT_TRUE(f.autoDistance);
    EXPECT_EQ(f.distance, 0.25f);
    EXPECT_EQ(f.restart, "continuous");

    ASSERT_TRUE(dialogs::open_named(app, "lineNumbers"));
    EXPECT_EQ(app.dialog->to_json()["form"], "lineNumbers");
    EXPECT_EQ(app.dialog->to_json()["restart"], "continuous");
}

TEST(HyphenationForm, ReadsTheSettingsAndSendsThem) {
    const UserUnit inches(geom::Unit::inches);
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("one")), Services{}, nullptr};
    // A reference to the live settings: writing through it bypasses the commands, so out-of-range
    // values can be stored and the next opening sees them.
    doc::Settings& set = app.session->doc.settings;
    set.autoHyphenation = true;
    set.hyphenateCaps = false;
    set.hyphenationZone = -4;  // opens as 0
    set.consecutiveHyphenLimit = 3;
    HyphenationForm f = opened_hyphenation(app);
    EXPECT_EQ(dialogs_layout::hyphenation_json(f),
              (json{{"auto", true}, {"caps", false}, {"zone", 0.0}, {"limit", 3}}));
    f.zone = 0.25f;
    // The form's "auto" goes out as "value", and the zone is turned into points: 0.25 * 72 = 18.
    EXPECT_EQ(f.params(), (json{{"value", true}, {"caps", false}, {"zone", 18.0}, {"limit", 3}}));
    set.hyphenationZone = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(opened_hyphenation(app).zone, 0.0f);
}

// Lengths are read into and sent from the user's unit as it stands at each conversion.
TEST(LayoutForms, LengthsFollowTheUsersUnit) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("one")), Services{}, nullptr};
    ASSERT_TRUE(app.session->run("layout.lineNumbers", json{{"value", "continuous"}, {"distance", 36}}));
    // Both stored lengths are in points and stay unchanged through the loop, so every case
    // converts the same 36 and 18.
    app.session->doc.settings.hyphenationZone = 18;
    struct Case {
        geom::Unit unit;
        // For example 36 points are 36 / 72 * 2.54 = 1.27 centimeters, or 36 / 12 = 3 picas.
        float distance, zone;  // 36 and 18 points in the unit
    };
    for (const Case& c : {Case{geom::Unit::inches, 0.5f, 0.25f}, Case{geom::Unit::centimeters, 1.27f, 0.635f},
                          Case{geom::Unit::points, 36, 18}, Case{geom::Unit::picas, 3, 1.5f}}) {
        // Made anew for each case, which also replaces the points unit that the end of the
        // previous pass left set.
        const UserUnit unit(c.unit);
        LineNumbersForm lines = LineNumbersForm::read(app);
        EXPECT_NEAR(lines.distance, c.distance, 1e-5) << c.unit.name();
        // The tolerance is wider than for the read, since turning back to points multiplies the
        // float's rounding error.
        EXPECT_NEAR(lines.params()["distance"].get<double>(), 36, 1e-4) << c.unit.name();
        HyphenationForm hyphens = opened_hyphenation(app);
        EXPECT_NEAR(hyphens.zone, c.zone, 1e-5) << c.unit.name();
        EXPECT_NEAR(hyphens.params()["zone"].get<double>(), 18, 1e-4) << c.unit.name();
        // The unit changed while the form is open: the typed number is sent in the new unit.
        options::UNIT = geom::Unit::points;
        // The form keeps a bare number without its unit: 1.27 read as centimeters now goes out as
        // 1.27 points, not 36.
        EXPECT_NEAR(lines.params()["distance"].get<double>(), c.distance, 1e-4) << c.unit.name();
    }
}

// "Manual…" applies the form first, then hands over to the manual walk, which so starts with the
// settings just applied; when they are refused the dialog stays with the reason and no walk
// starts. OK applies and closes.
TEST(HyphenationForm, ManualAppliesTheFormThenHandsOverToTheWalk) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("hyphenation")), Services{}, nullptr};
    DialogClicks clicks(app);
    clicks.open("hyphenation");
    // The click below toggles the box, so it turns hyphenation on only if it starts off.
    ASSERT_FALSE(app.session->doc.settings.autoHyphenation);
    clicks.click("hyphenation.auto");
    EXPECT_EQ(clicks.form()["auto"], true);
    clicks.click("hyphenation.manual");
    EXPECT_EQ(clicks.form()["form"], "manualHyphenation") << clicks.form().dump();
    EXPECT_TRUE(app.session->doc.settings.autoHyphenation) << "Manual… applies the form first";

    app.dialog.reset();
    // Read-only mode makes the form's command fail, which gives the refusal without needing an
    // invalid value.
    ASSERT_TRUE(app.session->run("review.restrict", json{{"mode", "readOnly"}}));
    clicks.open("hyphenation");
    clicks.click("hyphenation.caps");
    clicks.click("hyphenation.manual");
    EXPECT_EQ(clicks.form()["form"], "hyphenation") << "a refused form starts no walk";
    ASSERT_TRUE(app.status_message);
    EXPECT_NE(*app.status_message, "");

    // The restriction must be lifted, or OK would be refused too and the setting would stay on.
    ASSERT_TRUE(app.session->run("review.restrict", json{{"stop", true}}));
    app.dialog.reset();
    clicks.open("hyphenation");
    // The first part left automatic hyphenation on, so this click clears it, and the false
    // expected at the end can only come from OK.
    clicks.click("hyphenation.auto");
    clicks.click("confirm");
    EXPECT_FALSE(app.dialog);
    EXPECT_FALSE(app.session->doc.settings.autoHyphenation) << "OK applies the form";
}

}  // namespace
}  // namespace quirewell::interface
