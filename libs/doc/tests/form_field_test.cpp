// Legacy form fields: what their kept data says and where they stand.
#include <gtest/gtest.h>

#include "doc/model/document.hpp"
#include "doc/model/form_field.hpp"
#include "doc/model/form_field_internal.hpp"
#include "doc/model/inline_object.hpp"

using namespace quirewell;
using doc::form::FormKind;
namespace obj = doc::para::obj;

namespace {

// A 16 point box: w:size holds 32 half points. The enabled and checked elements carry no value
// here, which reads as true, and checked wins over the default of 0.
const std::string kTicked16 =
    R"(<w:ffData><w:name w:val="Agree"/><w:enabled/><w:calcOnExit w:val="0"/><w:checkBox><w:size w:val="32"/>)"
    R"(<w:default w:val="0"/><w:checked/></w:checkBox></w:ffData>)";
// The result and the default name different entries, so a reader that took the default would give
// "Green & grey" instead of "Blue". Entry indexes count from 0.
const std::string kList =
    R"(<w:ffData><w:name w:val="Colour"/><w:ddList><w:result w:val="2"/><w:default w:val="1"/>)"
    R"(<w:listEntry w:val="Red"/><w:listEntry w:val="Green &amp; grey"/><w:listEntry w:val="Blue"/></w:ddList></w:ffData>)";

// Each case goes through read for the parsed data and through shown for the text on the page, with
// the same cached result "typed" in the field, so a shown value of "typed" proves that it came
// from the result.
TEST(FormField, ReadsWhatEachKindOfDataSays) {
    struct Case {
        const char* what;
        std::string form, instr;
        FormKind kind;
        bool enabled, checked;
        std::optional<float> size;
        std::vector<std::string> entries;
        std::size_t chosen;
        std::string shown;
    };
    // A kind element in the data settles the kind even when the instruction is empty, as in the
    // third case. Only when there is none does the instruction count, and the spaces around it are
    // ignored. A result of 9 with a single entry falls back to entry 0, so chosen stays a valid
    // index whenever there are entries.
    const Case cases[] = {
        {"box: checked overrides the default, size in half points",
         kTicked16,
         "FORMCHECKBOX",
         FormKind::checkBox,
         true,
         true,
         16.0f,
         {},
         0,
         "\u2612"},
        {"box: the default alone, auto size",
         R"(<w:ffData><w:checkBox><w:sizeAuto/><w:default w:val="1"/></w:checkBox></w:ffData>)",
         "FORMCHECKBOX",
         FormKind::checkBox,
         true,
         true,
         std::nullopt,
         {},
         0,
         "\u2612"},
        {"box: cleared by checked 0",
         R"(<w:ffData><w:checkBox><w:default w:val="1"/><w:checked w:val="0"/></w:checkBox></w:ffData>)",
         "",
         FormKind::checkBox,
         true,
         false,
         std::nullopt,
         {},
         0,
         "\u2610"},
        {"list: the result before the default, entities resolved",
         kList,
         "FORMDROPDOWN",
         FormKind::dropDown,
         true,
         false,
         std::nullopt,
         {"Red", "Green & grey", "Blue"},
         2,
         "Blue"},
        {"list: the default without a result",
         R"(<w:ffData><w:ddList><w:default w:val="1"/><w:listEntry w:val="a"/><w:listEntry w:val="b"/></w:ddList></w:ffData>)",
         "FORMDROPDOWN",
         FormKind::dropDown,
         true,
         false,
         std::nullopt,
         {"a", "b"},
         1,
         "b"},
        {"list: a result past the entries shows the first",
         R"(<w:ffData><w:ddList><w:result w:val="9"/><w:listEntry w:val="a"/></w:ddList></w:ffData>)",
         "FORMDROPDOWN",
         FormKind::dropDown,
         true,
         false,
         std::nullopt,
         {"a"},
         0,
         "a"},
        {"text: disabled, its result shown",
         R"(<w:ffData><w:enabled w:val="false"/><w:textInput><w:maxLength w:val="5"/></w:textInput></w:ffData>)",
         "FORMTEXT",
         FormKind::text,
         false,
         false,
         std::nullopt,
         {},
         0,
         "typed"},
        {"no kind element: the instruction decides",
         R"(<w:ffData><w:name w:val="x"/></w:ffData>)",
         " FORMCHECKBOX ",
         FormKind::checkBox,
         true,
         false,
         std::nullopt,
         {},
         0,
         "\u2610"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second member is the field's stored result and the last one the kept form data.
        obj::Field f{c.instr, "typed", false, false, c.form};
        const auto d = doc::form::read(f);
        // Stops the test at this case when nothing was read, since the lines below dereference d.
        ASSERT_TRUE(d);
        EXPECT_EQ(d->kind, c.kind);
        EXPECT_EQ(d->enabled, c.enabled);
        EXPECT_EQ(d->checked, c.checked);
        EXPECT_EQ(d->boxSize, c.size);
        EXPECT_EQ(d->entries, c.entries);
        EXPECT_EQ(d->chosen, c.chosen);
        EXPECT_EQ(doc::form::shown(f, *d), c.shown);
        // The text the field gives search, counts and copies: a drop-down's entry, else its result.
        EXPECT_EQ(doc::para::InlineObject(f).plain_text(), c.kind == FormKind::dropDown ? c.shown : "typed");
    }
    // The instruction alone does not make a form field; without kept data read returns nothing.
    EXPECT_FALSE(doc::form::read(obj::Field{"FORMCHECKBOX", "", false, false, ""})) << "no data, no form field";
    // The length limit comes from the textInput element. The default text beside it does not
    // disturb the reading.
    EXPECT_EQ(doc::form::read(obj::Field{"FORMTEXT", "", false, false,
                                         R"(<w:ffData><w:textInput>)"
                                         R"(<w:default w:val="Name"/><w:maxLength w:val="20"/>)"
                                         R"(</w:textInput></w:ffData>)"})
                  ->maxLength,
              20u);
}

// The enabled fields are listed, found in tables and parts too, in reading order; none of them
// counts as a control a person fills in under forms protection.
TEST(FormField, EnabledFieldsAreListedButAreNoFillableControls) {
    doc::Document d = doc::Document::from_text("ab\ncd");
    auto& p0 = **d.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    // Inserted at 1, between "a" and "b". The PAGE field put in front afterwards moves it by its
    // three-byte mark, to 3 + 1 = 4.
    ASSERT_TRUE(p0.insert_object(1, obj::Field{"FORMCHECKBOX", "", false, false, kTicked16}, {}));
    ASSERT_TRUE(p0.insert_object(0, obj::Field{"PAGE", "1", false, false, ""}, {}));
    auto& p1 = **d.para_mut(doc::StoryRef::Body(), doc::Path::top(1));
    // This goes behind "cd" at offset 2 and is pushed to 3 + 2 = 5 by the text field inserted at 0
    // next.
    ASSERT_TRUE(p1.insert_object(2, obj::Field{"FORMDROPDOWN", "", false, false, kList}, {}));
    ASSERT_TRUE(p1.insert_object(
        0, obj::Field{"FORMTEXT", "", false, false, R"(<w:ffData><w:enabled w:val="0"/><w:textInput/></w:ffData>)"},
        {}));
    const auto all = doc::form::enabled_fields(d);
    // Four fields were inserted and two remain: PAGE has no form data, and the text field is
    // switched off by enabled 0.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].at, doc::Pos::body(0, 4));  // behind the PAGE field's mark and "a"
    EXPECT_EQ(all[0].data.name, "Agree");
    EXPECT_EQ(all[1].at, doc::Pos::body(1, 5));
    // Listing a field as enabled must not make it count here, although both listed fields can be
    // filled in by their data.
    EXPECT_EQ(d.fillable_controls(), 0u);
}

}  // namespace
