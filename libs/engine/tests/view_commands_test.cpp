/*
 * Runs view commands by id on a small text document and compares the JSON reply with the session's
 * view state. Successful runs go through ok and expected refusals through error, so the tests
 * mostly read as lists of calls whose order matters: a later line often depends on the state left
 * by an earlier one. Requests meant for the interface are read from the session's ui_requests
 * queue, which tests empty before counting. Saved zoom is the exception, being restored by a
 * direct call instead of a command.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/view/view.hpp"
#include "engine/session.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine {
namespace {

// A failed run is reported with its id and message but doesn't stop the test; the caller then gets
// a null Json, which also fails a comparison with an expected object.
Json ok(Session& s, std::string_view id, const Json& args = Json::object()) {
    auto r = s.run(id, args);
    EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().message());
    return r ? *r : Json();
}

// Gives back a plain word on success, so that a command accepted by mistake shows up as a mismatch
// with the expected message.
std::string error(Session& s, std::string_view id, const Json& args) {
    auto r = s.run(id, args);
    return r ? "succeeded" : r.error().message();
}

TEST(ViewCommands, SwitchesFlipOrTakeABooleanValue) {
    Session s{doc::Document::from_text("a")};
    EXPECT_EQ(ok(s, "view.darkMode"), (Json{{"value", true}}));
    EXPECT_EQ(ok(s, "view.darkMode", {{"value", true}}), (Json{{"value", true}}));
    // Dark mode is on after the two calls above, so false comes from flipping and not from reading
    // "no" as a negative.
    EXPECT_EQ(ok(s, "view.darkMode", {{"value", "no"}}), (Json{{"value", false}})) << "not a Boolean: flips";
    EXPECT_FALSE(s.view.darkMode);
    EXPECT_EQ(ok(s, "view.marks", {{"value", false}}), (Json{{"value", false}}));
    EXPECT_EQ(ok(s, "view.ruler"), (Json{{"value", false}}));
    EXPECT_EQ(ok(s, "view.fullScreen", {{"value", true}}), (Json{{"value", true}}));
    EXPECT_TRUE(s.view.fullScreen);
}

TEST(ViewCommands, ModesResetTheReadingSettingsOnlyWhenEnteringReadMode) {
    Session s{doc::Document::from_text("a")};
    EXPECT_EQ(ok(s, "view.readMode"), (Json{{"mode", "print"}, {"readMode", true}}));
    // A size other than the default acts as a marker: running the command again while already in
    // read mode must keep 1.2, while leaving through outline and coming back must put it back to
    // 1.0.
    s.view.readTextSize = 1.2f;
    ok(s, "view.readMode");
    EXPECT_FLOAT_EQ(s.view.readTextSize, 1.2f);
    EXPECT_EQ(ok(s, "view.outline"), (Json{{"mode", "outline"}, {"readMode", false}}));
    ok(s, "view.readMode");
    EXPECT_FLOAT_EQ(s.view.readTextSize, 1.0f);
}

TEST(ViewCommands, ZoomTakesPercentsInRangeAndFitNames) {
    Session s{doc::Document::from_text("a")};
    EXPECT_EQ(ok(s, "view.zoom", {{"value", 150}}), (Json{{"fit", ""}, {"zoom", 1.5f}}));
    // The value lies just under 10, but in single precision it rounds to 10, so it is accepted as
    // 0.1; 9.99 on the next line stays distinctly below the limit and is refused.
    EXPECT_EQ(ok(s, "view.zoom", {{"value", 9.9999999}})["zoom"], 0.1f);
    EXPECT_EQ(error(s, "view.zoom", {{"value", 9.99}}), "bad parameters: zoom must be 10–500%");
    // Fit names are matched with their exact case, so "PageWidth" is no fit, and a string that
    // isn't one gets the same message as a Boolean.
    EXPECT_EQ(error(s, "view.zoom", {{"value", "PageWidth"}}), "bad parameters: zoom percent or fit mode");
    EXPECT_EQ(error(s, "view.zoom", {{"value", true}}), "bad parameters: zoom percent or fit mode");
    EXPECT_FLOAT_EQ(s.view.zoom, 0.1f) << "a refusal leaves the zoom";
    // Choosing a fit leaves the stored factor alone, hence the 0.1 kept from the percentage
    // accepted above.
    EXPECT_EQ(ok(s, "view.onePage"), (Json{{"fit", "onePage"}, {"zoom", 0.1f}}));
    EXPECT_TRUE(s.view.singleColumn);
    EXPECT_EQ(ok(s, "view.zoom", {{"value", 150}}), (Json{{"fit", ""}, {"zoom", 1.5f}}));
    EXPECT_TRUE(s.view.singleColumn) << "a percentage keeps the single column";
    ok(s, "view.zoom", {{"value", "textWidth"}});
    EXPECT_EQ(s.view.fit, "textWidth");
    // Without a value the Zoom dialog is asked for and nothing changes.
    s.ui_requests.clear();
    EXPECT_EQ(ok(s, "view.zoom"), (Json{{"fit", "textWidth"}, {"zoom", 1.5f}}));
    // The queue is indexed next, so a wrong size has to end the test first.
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].get(), (Json{{"open", "zoom"}}));
}

TEST(ViewCommands, ZoomStepsFollowTheTenthGridWithinTheLimits) {
    Session s{doc::Document::from_text("a")};
    struct Case {
        float from;
        const char* id;
        float to;
    };
    // The two steps from 1.23 land on 1.3 and 1.1, which is one tenth either side of 1.2, and not
    // on 1.33 and 1.13. At 5.0 and 0.1 a step outwards leaves the zoom where it is.
    const Case cases[] = {{1.23f, "view.zoomIn", 1.3f}, {1.23f, "view.zoomOut", 1.1f}, {5.0f, "view.zoomIn", 5.0f},
                          {0.1f, "view.zoomOut", 0.1f}, {1.0f, "view.zoom100", 1.0f},  {0.26f, "view.zoom100", 1.0f}};
    for (const auto& c : cases) {
        // Written straight into the state, so that each case starts from its own factor, even one
        // off the grid such as 1.23.
        s.view.zoom = c.from;
        ok(s, c.id);
        EXPECT_NEAR(s.view.zoom, c.to, 1e-5) << c.id << " from " << c.from;
    }
}

}  // namespace
TEST(ViewCommands, ReadingSettingsTakeTheirNamesAndRanges) {
    Session s{doc::Document::from_text("a")};
    EXPECT_EQ(ok(s, "view.readColumnWidth", {{"value", "wide"}}), (Json{{"width", 350.0f}}));
    EXPECT_EQ(s.view.readColumnWidth, 350.0f);
    // "auto" empties the optional width instead of storing a number, and the reply shows that as
    // null.
    EXPECT_EQ(ok(s, "view.readColumnWidth", {{"value", "auto"}}), (Json{{"width", nullptr}}));
    EXPECT_FALSE(s.view.readColumnWidth);
    // The request and the reply speak in percent while the state holds a factor, so 120 is stored
    // as 1.2.
    EXPECT_EQ(ok(s, "view.readTextSize", {{"value", 120}}), (Json{{"percent", 120}}));
    EXPECT_FLOAT_EQ(s.view.readTextSize, 1.2f);
    EXPECT_EQ(ok(s, "view.readLineSpacing", {{"value", 1}}), (Json{{"spacing", 1.0}}));
    EXPECT_EQ(s.view.readLineSpacing, 1.0f);
    EXPECT_EQ(ok(s, "view.readLineSpacing", {{"value", "document"}}), (Json{{"spacing", nullptr}}));
    EXPECT_FALSE(s.view.readLineSpacing);

    const std::string width = "bad parameters: column width must be auto, narrow, medium, wide, or page";
    const std::string spacing = "bad parameters: reading line spacing must be document, 1, 1.25, 1.5, or 2";
    // Each row is one way to miss: no value, a name in the wrong case, a number where a name is
    // wanted, a numeric string, or a number just outside the range. 350 is refused as a width
    // although "wide" stores exactly that.
    const struct {
        const char* id;
        Json args;
        std::string error;
    } refused[] = {
        {"view.readColumnWidth", Json::object(), width},
        {"view.readColumnWidth", {{"value", "Wide"}}, width},
        {"view.readColumnWidth", {{"value", 350}}, width},
        {"view.readTextSize", {{"value", 74.9}}, "bad parameters: reading text size must be 75–150%"},
        {"view.readTextSize", {{"value", 150.5}}, "bad parameters: reading text size must be 75–150%"},
        {"view.readTextSize", {{"value", "120"}}, "bad parameters: reading text size must be a percentage"},
        {"view.readTextSize", Json::object(), "bad parameters: reading text size must be a percentage"},
        {"view.readLineSpacing", {{"value", 1.1}}, spacing},
        {"view.readLineSpacing", {{"value", "Document"}}, spacing},
        {"view.readLineSpacing", Json::object(), spacing},
    };
    for (const auto& r : refused) EXPECT_EQ(error(s, r.id, r.args), r.error) << r.id << " " << r.args.dump();
    EXPECT_FLOAT_EQ(s.view.readTextSize, 1.2f) << "refusals change nothing";
}

TEST(ViewCommands, WindowRequestsAreQueuedForTheInterface) {
    Session s{doc::Document::from_text("abc")};
    // Emptied first, so that the count of two below covers only the split and the new window.
    s.ui_requests.clear();
    const Json split = ok(s, "view.split");
    EXPECT_TRUE(split.contains("anchor") && split.contains("focus"));
    ok(s, "view.newWindow");
    ASSERT_EQ(s.ui_requests.size(), 2u);
    EXPECT_EQ(s.ui_requests[0].get(), (Json{{"toggle", "split"}}));
    EXPECT_EQ(s.ui_requests[1].get(), (Json{{"open", "newWindow"}}));
    // Neither request may leave an undo step, as the document itself isn't edited.
    EXPECT_TRUE(s.undo_stack.empty());
}

TEST(ViewCommands, NumeralsTakeANameInAnyCase) {
    Session s{doc::Document::from_text("a")};
    // Without a value the command only reports the current mode; the same call after "HINDI"
    // answers "hindi", so it doesn't step to another one.
    EXPECT_EQ(ok(s, "view.numeral"), (Json{{"value", "arabic"}}));
    EXPECT_EQ(ok(s, "view.numeral", {{"value", "HINDI"}}), (Json{{"value", "hindi"}}));
    EXPECT_EQ(s.view.numeral, NumeralMode::hindi);
    EXPECT_EQ(ok(s, "view.numeral"), (Json{{"value", "hindi"}}));
    // An explicit null is refused, unlike a missing value, which merely asks for the mode.
    for (const Json& bad : {Json("roman"), Json(1), Json(nullptr)})
        EXPECT_EQ(error(s, "view.numeral", {{"value", bad}}),
                  "bad parameters: numeral mode: arabic|hindi|context|system");
    EXPECT_EQ(s.view.numeral, NumeralMode::hindi);
}

TEST(ViewCommands, SavedZoomComesBackWithinTheLimits) {
    Session s{doc::Document::from_text("a")};
    s.view.multiPage = true;
    // Out-of-range percentages are clamped here and not refused as in view.zoom: 5 becomes 10%, or
    // 0.1, and 900 becomes 500%, or 5.0. Having no saved fit also turns multiPage off.
    cmd::view::restore_zoom(s, 5, std::nullopt);
    EXPECT_FLOAT_EQ(s.view.zoom, 0.1f);
    EXPECT_EQ(s.view.fit, "");
    EXPECT_FALSE(s.view.multiPage);
    cmd::view::restore_zoom(s, 900, doc::ZoomFit::pageWidth);
    EXPECT_FLOAT_EQ(s.view.zoom, 5.0f);
    EXPECT_EQ(s.view.fit, "pageWidth");
    EXPECT_TRUE(s.view.singleColumn);
    // The page-width fit before this turned singleColumn on, so this call shows that a text-width
    // fit turns it off again.
    cmd::view::restore_zoom(s, 120, doc::ZoomFit::textWidth);
    EXPECT_FLOAT_EQ(s.view.zoom, 1.2f);
    EXPECT_FALSE(s.view.singleColumn);
}

TEST(ViewCommands, EveryToggleFlipsOrSetsItsOwnMemberAndNothingElse) {
    struct Case {
        const char* id;
        // A pointer to member lets one loop read and set any of the switches; a new toggle needs
        // only another row.
        bool session::ViewState::*member;
        const char* key;  // its name in the view state's JSON form
        bool initially;
    } cases[] = {
        {"view.marks", &session::ViewState::marks, "marks", false},
        {"view.hideWhiteSpace", &session::ViewState::hideWhiteSpace, "hideWhiteSpace", false},
        {"view.focus", &session::ViewState::focusMode, "focusMode", false},
        {"view.ruler", &session::ViewState::ruler, "ruler", true},
        {"view.gridlines", &session::ViewState::gridlines, "gridlines", false},
        {"table.viewGridlines", &session::ViewState::tableGridlines, "tableGridlines", true},
        {"view.navigationPane", &session::ViewState::navPane, "navPane", false},
        {"view.darkMode", &session::ViewState::darkMode, "darkMode", false},
        {"view.stylesPane", &session::ViewState::stylesPane, "stylesPane", false},
        {"view.commentsPane", &session::ViewState::commentsPane, "commentsPane", false},
        {"view.accessibilityPane", &session::ViewState::accessibilityPane, "accessibilityPane", false},
        {"view.altTextPane", &session::ViewState::altTextPane, "altTextPane", false},
        {"view.fullScreen", &session::ViewState::fullScreen, "fullScreen", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // A fresh session for each row keeps one toggle's change out of the next row's starting
        // state.
        Session s{doc::Document::from_text("a")};
        const session::ViewState before = s.view;
        EXPECT_EQ(before.*c.member, c.initially);
        EXPECT_EQ(ok(s, c.id), (Json{{"value", !c.initially}}));
        EXPECT_EQ(ok(s, "view.state")[c.key], !c.initially);
        // Only this member changed.
        session::ViewState expected = before;
        // The copy taken before the command gets just the one expected change, and comparing whole
        // states then catches a command that touches a second member.
        expected.*c.member = !c.initially;
        EXPECT_TRUE(s.view == expected);
        EXPECT_EQ(ok(s, c.id, {{"value", !c.initially}}), (Json{{"value", !c.initially}})) << "a Boolean sets";
        // For a switch that starts off, the calls run: flip to on, set to on, flip to off with the
        // number 1, flip to on with the array. One that starts on goes through the opposite
        // values.
        EXPECT_EQ(ok(s, c.id, {{"value", 1}}), (Json{{"value", c.initially}})) << "a number flips";
        EXPECT_EQ(ok(s, c.id, Json::array()), (Json{{"value", !c.initially}})) << "a non-object flips";
        // Toggles are view settings and not edits, so they must neither add an undo step nor mark
        // the document as changed.
        EXPECT_TRUE(s.undo_stack.empty());
        EXPECT_FALSE(s.dirty);
    }
}

TEST(ViewCommands, LayoutModesAndFitsSetTheirMembers) {
    // Read mode comes right after outline, so its "print" shows that entering it also changes the
    // layout mode.
    struct Mode {
        const char* id;
        const char* mode;
        bool read;
    } modes[] = {{"view.printLayout", "print", false},
                 {"view.webLayout", "web", false},
                 {"view.draft", "draft", false},
                 {"view.outline", "outline", false},
                 {"view.readMode", "print", true}};
    Session s{doc::Document::from_text("a")};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.id);
        EXPECT_EQ(ok(s, m.id, {{"value", "draft"}}), (Json{{"mode", m.mode}, {"readMode", m.read}}))
            << "arguments are ignored";
        const Json state = ok(s, "view.state");
        EXPECT_EQ(state["mode"], m.mode);
        EXPECT_EQ(state["readMode"], m.read);
    }
    struct Fit {
        const char* id;
        const char* fit;
        bool multi, single;
    } fits[] = {{"view.onePage", "onePage", false, true},
                {"view.multiplePages", "multiplePages", true, false},
                {"view.pageWidth", "pageWidth", false, true}};
    for (const auto& f : fits) {
        SCOPED_TRACE(f.id);
        s.view.zoom = 1.3f;
        // Starts from the opposite of the expected value, so a fit that left the flag untouched
        // would fail. multiPage is carried over instead: the second row turns it on and the third
        // must clear it.
        s.view.singleColumn = !f.single;
        EXPECT_EQ(ok(s, f.id), (Json{{"fit", f.fit}, {"zoom", 1.3f}}));
        EXPECT_EQ(s.view.multiPage, f.multi);
        EXPECT_EQ(s.view.singleColumn, f.single);
        const Json state = ok(s, "view.state");
        EXPECT_EQ(state["fit"], f.fit);
        EXPECT_EQ(state["multiPage"], f.multi);
    }
    EXPECT_TRUE(s.undo_stack.empty());
    // The view state's JSON form leaves out the reading settings.
    const Json state = ok(s, "view.state");
    for (const char* k : {"readColumnWidth", "readTextSize", "readLineSpacing"}) EXPECT_FALSE(state.contains(k)) << k;
}

}  // namespace quirewell::engine
