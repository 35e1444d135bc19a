// Property records are values: two are equal when every member is, presence included, texts byte
// for byte and lists in order; a copy is equal to its source and shares nothing it could change.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "doc/control/content_control.hpp"
#include "doc/props/border.hpp"
#include "doc/props/char_props.hpp"
#include "doc/props/para_props.hpp"
#include "doc/props/section_props.hpp"
#include "doc/props/table_props.hpp"

namespace quirewell::doc::props {
namespace {

// Whether two records of kind R, each made by its setter from a default one, are equal.
template <class R, class A, class B>
std::function<bool()> compared(A set_a, B set_b) {
    // The setters are captured by copy because the parameters are gone by the time the test loop
    // calls the returned function. Both records are built inside the call, so each call starts
    // from fresh defaults.
    return [=] {
        R a, b;
        set_a(a);
        set_b(b);
        return a == b;
    };
}

// The rows hold pairs that differ in a single respect, so a member left out of the comparison
// turns an expected false into true. The rows that expect true guard the other side: change
// records compare by content, not by address, and +0 equals -0 as floats do.
TEST(PropertyRecords, EveryMemberAndItsPresenceCounts) {
    struct Case {
        const char* what;
        std::function<bool()> equal;
        bool want;
    };
    // These two fix the record type, which cannot be deduced from the setters, so that a row needs
    // to give just the two lambdas.
    auto chars = [](auto set_a, auto set_b) { return compared<CharProps>(set_a, set_b); };
    auto paras = [](auto set_a, auto set_b) { return compared<ParaProps>(set_a, set_b); };
    // Leaves the record at its defaults. The auto parameter lets the same lambda serve character
    // and paragraph records.
    auto none = [](auto&) {};
    const Case cases[] = {
        {"absent bold against bold off", chars(none, [](CharProps& b) { b.bold = false; }), false},
        {"absent colour against automatic colour", chars(none, [](CharProps& b) { b.color = TextColor::automatic(); }),
         false},
        {"fonts differing in letter case only",
         chars([](CharProps& a) { a.font = "Aptos"; }, [](CharProps& b) { b.font = "aptos"; }), false},
        {"an empty style against none", chars([](CharProps& a) { a.style = ""; }, none), false},
        {"insertion marks of two revisions", chars([](CharProps& a) { a.ins = 1; }, [](CharProps& b) { b.ins = 2; }),
         false},
        {"deletion mark against none", chars([](CharProps& a) { a.del = 0; }, none), false},
        {"change records of two revisions",
         chars([](CharProps& a) { a.fmt_change.emplace().rev = 1; },
               [](CharProps& b) { b.fmt_change.emplace().rev = 2; }),
         false},
        {"change records holding other old formatting",
         chars([](CharProps& a) { a.fmt_change.emplace().old.italic = true; },
               [](CharProps& b) { b.fmt_change.emplace().old.italic = false; }),
         false},
        {"equal change records",
         chars([](CharProps& a) { a.fmt_change.emplace().old.size = 12; },
               [](CharProps& b) { b.fmt_change.emplace().old.size = 12; }),
         true},
        {"+0 against -0 points", chars([](CharProps& a) { a.spacing = 0.0f; }, [](CharProps& b) { b.spacing = -0.0f; }),
         true},
        {"tab stops in another order",
         paras(
             [](ParaProps& a) {
                 // Both sides hold the same stops at 36 and 72 with the same alignment and leader,
                 // so order is the one thing that can make them unequal.
                 a.tabs =
                     std::vector<TabStop>{{36, TabAlign::left, TabLeader::none}, {72, TabAlign::left, TabLeader::none}};
             },
             [](ParaProps& b) {
                 b.tabs =
                     std::vector<TabStop>{{72, TabAlign::left, TabLeader::none}, {36, TabAlign::left, TabLeader::none}};
             }),
         false},
        {"an empty tab list against none", paras([](ParaProps& a) { a.tabs.emplace(); }, none), false},
        {"indents at +0 and -0",
         paras([](ParaProps& a) { a.indentLeft = 0.0f; }, [](ParaProps& b) { b.indentLeft = -0.0f; }), true},
        {"a border without colour against one in black",
         [] {
             Border a, b;
             // Both get the same style, so the colour alone separates them: a has none, while b
             // has 0, 0, 0. An absent colour must not be read as black.
             a.style = b.style = BorderStyle::single;
             b.color = Rgb{0, 0, 0};
             return a == b;
         },
         false},
        {"column widths in another order",
         [] {
             section::SectionProps a, b;
             // Width pairs are compared by position, so the same two pairs swapped make another
             // layout.
             a.columns.widths = {{100, 10}, {200, 0}};
             b.columns.widths = {{200, 0}, {100, 10}};
             return a == b;
         },
         false},
        {"table captions differing in case",
         [] {
             TableProps a, b;
             a.caption = "Sales";
             b.caption = "sales";
             return a == b;
         },
         false},
    };
    // The records are built and compared here, when equal() runs, not while the table is filled.
    for (const Case& c : cases) EXPECT_EQ(c.equal(), c.want) << c.what;
}

// A chain of three nested change records copies into a chain of its own.
TEST(PropertyRecords, ACopyOfAChainOfChangesIsItsOwn) {
    // A record holds its own kind again through the change record, which the language allows just
    // through some indirection. A copy of that link alone would leave both records sharing the
    // inner ones, and that is what this test would catch.
    ParaProps a;
    a.style = "";
    // emplace() returns a reference to the new change, and each step goes on inside its old
    // formatting. The chain is a, revision 1, revision 2, revision 3, with the indent of 18 at the
    // far end.
    auto& first = a.fmtChange.emplace();
    first.rev = 1;
    auto& second = first.old.fmtChange.emplace();
    second.rev = 2;
    auto& third = second.old.fmtChange.emplace();
    third.rev = 3;
    third.old.indentLeft = 18;
    // The copy is taken once the chain is complete, so all three levels have to come across.
    ParaProps b = a;
    EXPECT_EQ(a, b);
    // Stops the test before the next line would dereference an absent style.
    ASSERT_TRUE(b.style);
    EXPECT_EQ(*b.style, "") << "a present empty text stays present";
    // The write goes to the deepest level on purpose. A copy that duplicated the first or second
    // level but shared the third would pass a shallower check and turn the source's 18 into 20
    // here.
    b.fmtChange->old.fmtChange->old.fmtChange->old.indentLeft = 20;
    EXPECT_EQ(a.fmtChange->old.fmtChange->old.fmtChange->old.indentLeft, 18) << "the source keeps its chain";
    EXPECT_NE(a, b);
    // This starts from a, which was found equal to its copy above, so the NaN alone makes the
    // difference. Code that compares a record with an earlier copy to detect a change will see one
    // whenever such a member is NaN.
    ParaProps nan = a;
    nan.spaceBefore = NAN;
    const ParaProps nan_copy = nan;
    EXPECT_NE(nan, nan_copy) << "a NaN equals nothing, so neither does its record";
}

}  // namespace
}  // namespace quirewell::doc::props

namespace quirewell::doc::control {
namespace {

// The wrappers of a table, row or cell: equal when the closing counts are and the opening
// controls are, in order and member by member, texts byte for byte.
TEST(ControlWrappers, EveryControlMemberAndTheClosingCountCount) {
    // Builds a wrapper with one opening control tagged "client". The setter is handed both
    // objects, so a row can alter the closing count, the control, or neither.
    auto wrap = [](auto set) {
        ControlWrap w;
        ContentControl c;
        c.tag = "client";
        set(w, c);
        // push_back stores a copy, so the setter has to run before it. A later change to c would
        // not reach the wrapper.
        w.open.push_back(c);
        return w;
    };
    auto none = [](ControlWrap&, ContentControl&) {};
    // Returns a setter that keeps its own copy of the items, since the parameter ends with this
    // call.
    auto combo = [](std::vector<ListItem> items) {
        return [items](ControlWrap&, ContentControl& c) {
            // The kind is chosen first because assigning it afterwards would replace the value
            // that holds the entries.
            c.kind = ControlKind::comboBox;
            c.kind.entries()->items = items;
        };
    };
    struct Case {
        const char* what;
        ControlWrap a, b;
        bool want;
    };
    const Case cases[] = {
        {"the same control", wrap(none), wrap(none), true},
        {"two empty wrappers", ControlWrap{}, ControlWrap{}, true},
        {"other closing counts", wrap(none), wrap([](ControlWrap& w, ContentControl&) { w.close = 2; }), false},
        {"kept markup only", wrap(none), wrap([](ControlWrap&, ContentControl& c) { c.rprXml = "<w:rPr/>"; }), false},
        {"an extra element only", wrap(none), wrap([](ControlWrap&, ContentControl& c) { c.extra = {""}; }), false},
        {"tags differing in case", wrap(none), wrap([](ControlWrap&, ContentControl& c) { c.tag = "Client"; }), false},
        {"no id against id 0", wrap(none), wrap([](ControlWrap&, ContentControl& c) { c.id = 0; }), false},
        {"list entries in another order", wrap(combo({{"A", "1"}, {"B", "2"}})), wrap(combo({{"B", "2"}, {"A", "1"}})),
         false},
        {"list entries alike", wrap(combo({{"A", "1"}})), wrap(combo({{"A", "1"}})), true},
        {"check boxes differing in the unticked font",
         wrap([](ControlWrap&, ContentControl& c) { c.kind = ControlKind::checkBox; }),
         wrap([](ControlWrap&, ContentControl& c) {
             c.kind = ControlKind::checkBox;
             // std::get throws unless the variant holds a CheckBox, so the kind must already have
             // been switched on the line before.
             std::get<ControlKind::CheckBox>(c.kind.v).uncheckedFont = "Wingdings";
         }),
         false},
        {"plain text against rich text", wrap(none),
         wrap([](ControlWrap&, ContentControl& c) { c.kind = ControlKind::text; }), false},
    };
    for (const Case& c : cases) {
        // Equality is asked in both orders, since a comparison that walked one side's lists alone
        // could answer differently when the sides are swapped.
        EXPECT_EQ(c.a == c.b, c.want) << c.what;
        EXPECT_EQ(c.b == c.a, c.want) << c.what;
    }
}

}  // namespace
}  // namespace quirewell::doc::control
