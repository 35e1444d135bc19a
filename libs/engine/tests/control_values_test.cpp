// Ticking check-box controls and choosing entries of list controls.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/control/content_control.hpp"
#include "doc/control/ranges.hpp"
#include "doc/model/document.hpp"
#include "doc/model/run_at.hpp"
#include "engine/cmd/controls/dates.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine {
namespace {

using doc::control::ControlKind;
using doc::control::ControlLock;
using nlohmann::json;

// Runs the developer commands against one control in a known place and reads the result back from
// the document. The text before the control takes bytes 0 to 6 and the start marker three more, so
// the contents begin at byte 9; the helpers and the expected caret positions all rest on that
// number.
class ControlValues : public testing::CommandTest {
protected:
    // "Pick: " + start marker + content + end marker + " end" as the first paragraph.
    void put(std::string_view content, doc::control::ContentControl control) {
        // Loading afresh drops what an earlier call left behind, so a test can call this once per
        // case.
        load("x");
        auto& p = edit_para(0);
        p = doc::para::Paragraph::with_text("Pick: " + std::string(content) + " end", {});
        (void)p.insert_object(6 + content.size(), doc::para::obj::ControlEnd{}, {});
        // The end marker is already in place by now. Had the start marker gone in first, its three
        // bytes would have shifted the offset worked out for the end.
        doc::para::obj::ControlStart start;
        start.control = std::move(control);
        (void)p.insert_object(6, std::move(start), {});
    }
    json at() const { return cmd::pos_json(doc::Pos::body(0, 9)); }
    // The fallback text keeps a control that is gone apart from one that is merely empty.
    std::string content() const {
        const auto r = s.doc.control_at(doc::Pos::body(0, 9));
        return r ? s.doc.control_text(*r) : "(no control)";
    }
    // Hands out a copy, or a default control when none is found. A pointer taken from the result
    // is good only within the same expression, which is how the tests use it.
    doc::control::ContentControl control() const {
        const auto r = s.doc.control_at(doc::Pos::body(0, 9));
        return r ? r->control : doc::control::ContentControl{};
    }
};

// Starts with a box that still shows its placeholder, since ticking must also clear that flag. The
// steps build on each other: tick, tick again by value, untick, then tick through the caret.
TEST_F(ControlValues, CheckBoxesToggleOrTakeTheGivenState) {
    doc::control::ContentControl box{ControlKind(ControlKind::checkBox)};
    box.kind.as<doc::control::ControlKind::CheckBox>()->checkedFont = "MS Gothic";
    box.showingPlaceholder = true;
    put("\u2610", box);
    // With the caret outside the box, the position in the arguments has to be what picks the
    // control.
    caret(0, 0);
    EXPECT_EQ(run("developer.toggleCheckBox", {{"at", at()}}), (json{{"checked", true}}));
    EXPECT_EQ(content(), "\u2612");
    EXPECT_TRUE(control().kind.as<doc::control::ControlKind::CheckBox>()->checked);
    EXPECT_FALSE(control().showingPlaceholder);
    EXPECT_EQ(doc::para::props_of_byte(para(0), 9).font, "MS Gothic") << "the checked state's font";
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 0)) << "the caret stays";
    // The box is ticked already, so a command that ignored the value and toggled would untick it
    // here.
    EXPECT_EQ(run("developer.toggleCheckBox", {{"at", at()}, {"value", true}}), (json{{"checked", true}}));
    EXPECT_EQ(content(), "\u2612");
    EXPECT_EQ(run("developer.toggleCheckBox", {{"at", at()}}), (json{{"checked", false}}));
    EXPECT_EQ(content(), "\u2610");
    EXPECT_EQ(para(0).plain_text().substr(0, 6), "Pick: ");
    // No position is given in the next call, so the caret at the content start has to find the
    // box.
    caret(0, 9);
    EXPECT_EQ(run("developer.toggleCheckBox"), (json{{"checked", true}})) << "the control at the caret";

    // The local control was never touched by the commands, so this puts back an unticked box that
    // differs only in its lock.
    box.lock = ControlLock::contentLocked;
    put("\u2610", box);
    EXPECT_EQ(fails("developer.toggleCheckBox", {{"at", at()}}),
              "The contents of this content control can't be edited.");
    EXPECT_EQ(s.status_note, "The contents of this content control can't be edited.");
    EXPECT_EQ(content(), "\u2610");

    // A control of another kind is refused by kind, not by lock: this one is unlocked.
    put("text", doc::control::ContentControl{ControlKind(ControlKind::richText)});
    EXPECT_EQ(fails("developer.toggleCheckBox", {{"at", at()}}), "not available: the selection isn't in a check box");
}

// A check box takes no typing, a space included, also in a form protected for filling in: the
// edit is refused with the way to change the box, and the box and the selection stay as they
// were; a space typed elsewhere is a space.
TEST_F(ControlValues, ASpaceTypedOnACheckBoxIsRefusedWithTheWayToTickIt) {
    const std::string why = "Click the check box (or use Toggle Check Box) to change it.";
    for (const bool form : {false, true}) {
        SCOPED_TRACE(form ? "forms protection" : "unprotected");
        put("\u2610", doc::control::ContentControl{ControlKind(ControlKind::checkBox)});
        if (form) s.doc.settings.protection = "forms";
        // The box character takes three bytes in UTF-8, so 9 to 12 selects exactly the contents.
        const Selection box{doc::Pos::body(0, 9), doc::Pos::body(0, 12)};
        s.selection = box;
        // Cleared so that the note checked below can only come from this refusal.
        s.status_note.clear();
        EXPECT_EQ(fails("text.insert", {{"text", " "}}), why) << "the whole box selected";
        EXPECT_EQ(s.status_note, why);
        EXPECT_EQ(content(), "\u2610");
        EXPECT_FALSE(control().kind.as<doc::control::ControlKind::CheckBox>()->checked);
        // Compared in document order, so the check is on the range covered and not on which end
        // has the focus.
        EXPECT_EQ(s.selection.ordered(), box.ordered());
        EXPECT_EQ(run("developer.toggleCheckBox", {{"at", at()}}), (json{{"checked", true}}))
            << "the box's own command ticks it";
        EXPECT_EQ(content(), "\u2612");
        // Typing outside the control is tried only in the unprotected pass.
        if (!form) {
            caret(0, 2);
            run("text.insert", {{"text", " "}});
            EXPECT_EQ(para(0).plain_text().substr(0, 7), "Pi ck: ");
            // A caret at the box's edge leaves it: the space goes in beside the box.
            caret(0, 10);
            // The space typed before moved everything behind it by one byte, so the contents now
            // start at 10 instead of 9. Typed there, this space lands in front of the start
            // marker, which gives two spaces before the box.
            run("text.insert", {{"text", " "}});
            EXPECT_EQ(para(0).plain_text(), "Pi ck:  \u2612 end");
        }
    }
}

// The arguments are tried as index, then value, then text, and an index that is negative or no
// number gives way to the next one. An index past the end does not give way; it fails.
TEST_F(ControlValues, ListEntriesByIndexValueOrText) {
    doc::control::ContentControl list{ControlKind(ControlKind::dropDown)};
    // Each entry is a display text and a value. Banana has no value and the last entry no display
    // text, so each must borrow the half it lacks: index 3 shows "Dates" and stores "Dates".
    list.kind.entries()->items = {{"Apple", "a"}, {"Banana", ""}, {"Cherry", "c"}, {"", "Dates"}};
    struct Case {
        const char* what;
        json args;
        std::string result;  // the display text chosen, or the error
        std::string value;
    };
    // The fraction 1.9 is cut to 1 and not rounded to 2, which would have chosen Cherry.
    const Case cases[] = {
        {"an index", {{"index", 0}}, "Apple", "a"},
        {"a fraction is cut", {{"index", 1.9}}, "Banana", "Banana"},
        {"a negative index is skipped", {{"index", -1}, {"text", "Cherry"}}, "Cherry", "c"},
        {"an index that is no number is skipped", {{"index", "2"}, {"value", "a"}}, "Apple", "a"},
        {"a value", {{"value", "c"}}, "Cherry", "c"},
        {"an empty value matches the display text", {{"value", "Banana"}}, "Banana", "Banana"},
        {"an empty display text shows the value", {{"index", 3}}, "Dates", "Dates"},
        {"the text is matched against the display text only", {{"text", "Dates"}}, "bad parameters: no such entry", ""},
        {"a display text", {{"text", "Banana"}}, "Banana", "Banana"},
        {"past the end", {{"index", 5}}, "bad parameters: no such entry", ""},
        {"no such value", {{"value", "z"}}, "bad parameters: no such entry", ""},
        {"no such text", {{"text", "a"}}, "bad parameters: no such entry", ""},
        {"nothing to go by", json::object(), "bad parameters: give index, value or text", ""},
    };
    for (const Case& c : cases) {
        put("Pick one", list);
        json args = c.args;
        args["at"] = at();
        // Goes to the session directly because some rows are meant to fail.
        auto r = s.run("developer.chooseItem", args);
        // An empty value marks a row that must fail; its result column then holds the error
        // message, and the contents must be unchanged.
        if (c.value.empty()) {
            ASSERT_FALSE(r) << c.what;
            EXPECT_EQ(r.error().message(), c.result) << c.what;
            EXPECT_EQ(content(), "Pick one") << c.what;
            continue;
        }
        ASSERT_TRUE(r) << c.what << ": " << r.error().message();
        EXPECT_EQ(*r, (json{{"display", c.result}, {"value", c.value}})) << c.what;
        EXPECT_EQ(content(), c.result) << c.what;
        EXPECT_EQ(control().kind.entries()->lastValue, c.value) << c.what;
        // For "Apple" the contents end at 9 + 5 = 14, and the end marker's three bytes put the
        // caret at 17.
        EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 9 + c.result.size() + 3)) << c.what << ": behind the end marker";
    }
    put("x", doc::control::ContentControl{ControlKind(ControlKind::checkBox)});
    EXPECT_EQ(fails("developer.chooseItem", {{"at", at()}, {"index", 0}}),
              "not available: the selection isn't in a combo box or drop-down list");
}

// The mode starts off and carries over from call to call, so the order of these lines matters.
// Giving true twice shows that a bool sets the mode instead of flipping it.
TEST_F(ControlValues, DesignModeFlipsOrTakesTheValue) {
    EXPECT_EQ(run("developer.designMode"), (json{{"designMode", true}}));
    EXPECT_EQ(run("developer.designMode"), (json{{"designMode", false}}));
    EXPECT_EQ(run("developer.designMode", {{"value", true}}), (json{{"designMode", true}}));
    EXPECT_EQ(run("developer.designMode", {{"value", true}}), (json{{"designMode", true}}));
    EXPECT_TRUE(s.view.designMode);
    EXPECT_EQ(run("developer.designMode", {{"value", "no"}}), (json{{"designMode", false}})) << "not a bool: flips";
}

}  // namespace
}  // namespace quirewell::engine

namespace quirewell::engine {
namespace {

TEST(ControlDates, AChosenDateIsShownThroughThePatternAtMidnight) {
    struct Case {
        const char* pattern;
        int32_t year, month, day;
        const char* shown;
    };
    // No hour is passed in, so the time picture has to show midnight as 12:00 AM. The last row is
    // a leap day long before 1970, where day numbers are negative.
    for (const Case& c :
         {Case{"M/d/yyyy", 2024, 3, 5, "3/5/2024"}, Case{"dddd, MMMM d, yyyy", 2024, 3, 5, "Tuesday, March 5, 2024"},
          Case{"h:mm am/pm", 2024, 3, 5, "12:00 AM"}, Case{"dd.MM.yy", 1970, 1, 1, "01.01.70"},
          Case{"ddd d MMM yyyy", 1600, 2, 29, "Tue 29 Feb 1600"}})
        EXPECT_EQ(cmd::controls::format_date_value(c.pattern, c.year, c.month, c.day), c.shown) << c.pattern;
}

TEST_F(ControlValues, DatesAreStoredAndShownThroughThePattern) {
    doc::control::ContentControl date{ControlKind(ControlKind::date)};
    date.kind.as<doc::control::ControlKind::Date>()->format = "dddd, MMMM d, yyyy";
    date.showingPlaceholder = true;
    put("Pick a date.", date);
    // The blanks around the date are accepted but do not come back in the result.
    EXPECT_EQ(run("developer.setDate", {{"at", at()}, {"date", " 2024-02-29 "}}),
              (json{{"date", "2024-02-29"}, {"text", "Thursday, February 29, 2024"}}));
    EXPECT_EQ(content(), "Thursday, February 29, 2024");
    EXPECT_EQ(control().kind.as<doc::control::ControlKind::Date>()->fullDate, "2024-02-29T00:00:00Z");
    EXPECT_FALSE(control().showingPlaceholder);
    // The shown text is 27 bytes long, so the contents end at 36 and the caret belongs at 39,
    // behind the end marker.
    const uint64_t end = 9 + std::string_view("Thursday, February 29, 2024").size();
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, end + 3)) << "the caret goes behind the control";
    // A single undo has to bring back the placeholder text, so the whole change must be one undo
    // step.
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(content(), "Pick a date.");

    for (const char* bad : {"2023-02-29", "2024-2-29", "tomorrow"})
        EXPECT_EQ(fails("developer.setDate", {{"at", at()}, {"date", bad}}), "bad parameters: date: YYYY-MM-DD") << bad;
    // A missing date gives the same message as a malformed one.
    EXPECT_EQ(fails("developer.setDate", {{"at", at()}}), "bad parameters: date: YYYY-MM-DD");

    // This lock covers the contents as well as the control itself, so setting a valid date is
    // refused too.
    date.lock = ControlLock::sdtContentLocked;
    put("3/5/2024", date);
    EXPECT_EQ(fails("developer.setDate", {{"at", at()}, {"date", "2024-03-06"}}),
              "The contents of this content control can't be edited.");
    put("text", doc::control::ContentControl{ControlKind(ControlKind::richText)});
    EXPECT_EQ(fails("developer.setDate", {{"at", at()}, {"date", "2024-03-06"}}),
              "not available: the selection isn't in a date picker");
}

}  // namespace
}  // namespace quirewell::engine
