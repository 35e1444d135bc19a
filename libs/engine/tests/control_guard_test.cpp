// The content-control guards: locked controls refuse edits and deletions, controls that take
// no typing send the caret beside them, placeholders are replaced by typing and come back when
// a control is emptied, and commands find the control they act on.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/control/content_control.hpp"
#include "doc/control/ranges.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/run_at.hpp"
#include "engine/cmd/controls/guard.hpp"
#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using doc::control::ControlKind;
using doc::control::ControlLock;
using nlohmann::json;
namespace controls = quirewell::engine::cmd::controls;

namespace {

// "before" + start marker + content + end marker + "after" as paragraph `block` of the body;
// gives the offset of the start marker.
std::size_t put_control(Session& s, std::uint32_t block, std::string_view before, std::string_view content,
                        std::string_view after, doc::control::ContentControl control) {
    auto& p = **s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(block));
    p = doc::para::Paragraph::with_text(std::string(before) + std::string(content) + std::string(after), {});
    const std::size_t at = before.size();
    (void)p.insert_object(at + content.size(), doc::para::obj::ControlEnd{}, {});
    doc::para::obj::ControlStart start;
    start.control = std::move(control);
    (void)p.insert_object(at, std::move(start), {});
    return at;
}

doc::control::ContentControl make(ControlKind kind, ControlLock lock = ControlLock::unlocked) {
    doc::control::ContentControl c(kind);
    c.lock = lock;
    return c;
}

class ControlGuards : public engine::testing::CommandTest {
protected:
    std::string text(uint32_t block = 0) const { return para(block).plain_text(); }
    doc::Pos at(uint64_t off, uint32_t block = 0) const { return doc::Pos::body(block, off); }
};

TEST_F(ControlGuards, DeletionAgainstLocks) {
    // "ab" [S] "cd" [E] "ef": start marker at 2, content 5..7, end marker at 7, after it 10.
    struct Case {
        ControlLock lock;
        uint64_t a, b;
        const char* refusal;  // null: allowed
    };
    const char* no_edit = "The contents of this content control can't be edited.";
    const char* no_delete = "This content control can't be deleted.";
    const Case cases[] = {
        {ControlLock::contentLocked, 0, 12, nullptr},   // the whole control may go
        {ControlLock::contentLocked, 5, 6, no_edit},    // not its contents
        {ControlLock::contentLocked, 0, 6, no_edit},    // nor a piece of them from outside
        {ControlLock::contentLocked, 0, 5, nullptr},    // up to the content start only
        {ControlLock::contentLocked, 10, 12, nullptr},  // after it
        {ControlLock::sdtLocked, 5, 7, nullptr},        // contents of a control locked against deletion
        {ControlLock::sdtLocked, 2, 10, no_delete},     // both markers
        {ControlLock::sdtLocked, 1, 11, no_delete},
        {ControlLock::sdtLocked, 3, 10, nullptr},  // not the start marker
        {ControlLock::sdtContentLocked, 2, 10, no_delete},
        {ControlLock::sdtContentLocked, 6, 7, no_edit},
        {ControlLock::unlocked, 0, 12, nullptr},
    };
    for (const auto& c : cases) {
        load("x");
        put_control(s, 0, "ab", "cd", "ef", make(ControlKind::richText, c.lock));
        s.status_note.clear();
        auto r = controls::check_delete(s, at(c.a), at(c.b));
        EXPECT_EQ(r ? std::string() : r.error().message(), c.refusal ? c.refusal : "")
            << static_cast<int>(c.lock) << " " << c.a << "-" << c.b;
        EXPECT_EQ(s.status_note, c.refusal ? c.refusal : "");
    }

    // Through a command: the document stays as it was.
    load("x");
    put_control(s, 0, "ab", "cd", "ef", make(ControlKind::richText, ControlLock::sdtLocked));
    const doc::Document before = s.doc;
    select(0, 0, 0, 12);
    EXPECT_EQ(fails("text.delete"), no_delete);
    EXPECT_EQ(s.doc, before);

    // Many ranges at once: the first refusal in range order.
    auto all = controls::check_deletions(s, doc::StoryRef::Body(), {{at(0, 0), at(1)}, {at(2), at(10)}});
    ASSERT_FALSE(all);
    EXPECT_EQ(all.error().message(), no_delete);
    EXPECT_TRUE(controls::check_deletions(s, doc::StoryRef::Body(), {{at(0), at(1)}, {at(5), at(6)}}));
    // A match of another story is passed over; the story searched is the one given.
    const doc::Pos elsewhere{doc::StoryRef::Part(99), doc::Path::top(0), 0};
    auto mixed = controls::check_deletions(s, doc::StoryRef::Body(), {{elsewhere, elsewhere}, {at(2), at(10)}});
    ASSERT_FALSE(mixed);
    EXPECT_EQ(mixed.error().message(), no_delete);
}

TEST_F(ControlGuards, ChangeCaseAsksWhetherTheContentsMayChange) {
    load("x");
    put_control(s, 0, "ab", "cd", "ef", make(ControlKind::richText, ControlLock::contentLocked));
    select(0, 0, 0, 5);  // ends exactly at the content start
    run("format.changeCase", {{"mode", "upper"}});
    EXPECT_EQ(para().text.substr(0, 2), "AB");
    select(0, 0, 0, 6);  // one character into the contents
    EXPECT_EQ(fails("format.changeCase", {{"mode", "upper"}}), "The contents of this content control can't be edited.");
    EXPECT_EQ(para().text.substr(5, 2), "cd");
}

TEST_F(ControlGuards, ReplaceAllIsRefusedInsideLockedContents) {
    load("x\ny");
    put_control(s, 0, "cat ", "cat", " cat", make(ControlKind::richText, ControlLock::contentLocked));
    const doc::Document before = s.doc;
    EXPECT_EQ(fails("edit.replaceAll", {{"text", "cat"}, {"with", "dog"}}),
              "The contents of this content control can't be edited.");
    EXPECT_EQ(s.doc, before);
    // Tracked replacements outside controls go through.
    load("cat cat");
    s.doc.settings.trackChanges = true;
    auto r = run("edit.replaceAll", {{"text", "cat"}, {"with", "dog"}});
    EXPECT_EQ(r["replaced"], 2);
}

TEST_F(ControlGuards, TypingBesideControlsThatTakeNoTyping) {
    load("x");
    const auto start = put_control(s, 0, "ab", "\u2610", "cd", make(ControlKind::checkBox));
    caret(0, start + 3);  // the content start of the check box
    run("text.insert", {{"text", "Q"}});
    EXPECT_EQ(para().text.substr(0, 3), "abQ");  // in front of the start marker
    const auto range = s.doc.control_ranges(doc::StoryRef::Body()).at(0);
    caret(0, range.end.off);
    run("text.insert", {{"text", "Z"}});
    EXPECT_EQ(para().text.substr(range.end.off + 3, 1), "Z");  // behind the end marker

    load("x");
    put_control(s, 0, "", "one", "", make(ControlKind::dropDown));
    caret(0, 4);
    EXPECT_EQ(fails("text.insert", {{"text", "Q"}}), "Choose an entry from the list.");
    load("x");
    put_control(s, 0, "", "", "", make(ControlKind::picture));
    caret(0, 3);                                                 // the empty picture's content start is its end
    EXPECT_EQ(controls::prepare_edit(s).value(), std::nullopt);  // left the picture: nothing to do
}

TEST_F(ControlGuards, NestedLockedControlsAreLeftOnePerStep) {
    for (const int depth : {3, 17}) {
        load("x");
        auto& p = edit_para(0);
        p = doc::para::Paragraph::with_text("x", {});
        for (int i = 0; i < depth; ++i) (void)p.insert_object(1, doc::para::obj::ControlEnd{}, {});
        for (int i = 0; i < depth; ++i) {
            doc::para::obj::ControlStart st;
            st.control = make(ControlKind::richText, ControlLock::contentLocked);
            (void)p.insert_object(0, std::move(st), {});
        }
        caret(0, 3 * depth);  // the innermost content start
        auto r = controls::prepare_edit(s);
        if (depth <= 16) {
            EXPECT_TRUE(r) << depth;
            EXPECT_EQ(s.selection.focus.off, 0u);
        } else {
            EXPECT_FALSE(r) << depth;  // still in the outermost control after 16 steps
            EXPECT_EQ(s.selection.focus.off, 3u);
        }
    }
}

TEST_F(ControlGuards, PlaceholdersAreReplacedAndComeBack) {
    load("x");
    auto c = make(ControlKind::richText, ControlLock::sdtLocked);
    c.showingPlaceholder = true;
    const auto start = put_control(s, 0, "", "Type here.", "", c);
    (void)edit_para(0).format(3, 13, [](doc::props::CharProps& p) {
        p.style = "PlaceholderText";
        p.bold = true;
    });
    caret(0, start + 7);
    run("text.insert", {{"text", "Hi"}});
    const auto range = s.doc.control_ranges(doc::StoryRef::Body()).at(0);
    EXPECT_EQ(s.doc.control_text(range), "Hi");
    EXPECT_FALSE(range.control.showingPlaceholder);
    EXPECT_FALSE(doc::para::props_of_byte(para(), 3).style);  // typed text without the placeholder style
    EXPECT_EQ(doc::para::props_of_byte(para(), 3).bold, true);

    // Emptied again: the placeholder comes back with its style, added once.
    const auto styles = s.doc.styles.styles.size();
    caret(0, 5);
    run("text.backspace");
    run("text.backspace");
    auto again = s.doc.control_ranges(doc::StoryRef::Body()).at(0);
    EXPECT_TRUE(again.control.showingPlaceholder);
    EXPECT_EQ(s.doc.control_text(again), "Type here.");
    EXPECT_EQ(s.selection.focus, again.content_start());
    EXPECT_EQ(doc::para::props_of_byte(para(), 3).style, "PlaceholderText");
    ASSERT_EQ(s.doc.styles.styles.size(), styles + 1);
    const auto* st = s.doc.styles.find("PlaceholderText");
    ASSERT_TRUE(st);
    EXPECT_EQ(st->name, "Placeholder Text");
    EXPECT_EQ(st->kind, doc::styles::StyleKind::character);
    EXPECT_EQ(st->chr.color, doc::props::TextColor::of(doc::props::Rgb::from_u32(0x666666)));
    EXPECT_EQ(controls::placeholder_props(s, {}).style, "PlaceholderText");
    EXPECT_EQ(s.doc.styles.styles.size(), styles + 1);

    // Kinds without a placeholder get none.
    load("x");
    put_control(s, 0, "", "", "", make(ControlKind::checkBox));
    caret(0, 3);
    ASSERT_TRUE(controls::restore_placeholder(s));
    EXPECT_EQ(para().text.size(), 6u);
}

TEST_F(ControlGuards, ParagraphBreaks) {
    struct Case {
        ControlKind::Type kind;
        bool multi;
        bool refused;
    };
    for (const Case c : {Case{ControlKind::text, false, true}, Case{ControlKind::text, true, false},
                         Case{ControlKind::checkBox, false, true}, Case{ControlKind::dropDown, false, true},
                         Case{ControlKind::comboBox, false, false}, Case{ControlKind::richText, false, false}}) {
        load("x");
        auto k = make(c.kind);
        if (auto* text = k.kind.as<doc::control::ControlKind::Text>()) text->multiLine = c.multi;
        put_control(s, 0, "", "ab", "", k);
        caret(0, 4);
        EXPECT_EQ(controls::refuses_paragraph(s), c.refused) << static_cast<int>(c.kind);
    }
    load("x");
    auto single = make(ControlKind::text);
    put_control(s, 0, "", "ab", "", single);
    caret(0, 4);
    run("text.newParagraph");
    EXPECT_EQ(s.doc.body.size(), 1u);
}

TEST_F(ControlGuards, TargetByNameOrPosition) {
    load("x\ny");
    auto named = make(ControlKind::richText);
    named.title = "Head";
    const auto header = s.doc.add_part(doc::PartKind::header, s.doc.body);
    {
        auto& hp = **s.doc.para_mut(doc::StoryRef::Part(header), doc::Path::top(0));
        hp = doc::para::Paragraph::with_text("ab", {});
        (void)hp.insert_object(1, doc::para::obj::ControlEnd{}, {});
        doc::para::obj::ControlStart st;
        st.control = named;
        (void)hp.insert_object(1, std::move(st), {});
    }
    auto tagged = make(ControlKind::richText);
    tagged.tag = "T";
    put_control(s, 1, "q", "in", "", tagged);

    auto missing = controls::target(s, {{"control", "Head"}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "no content control is called \"Head\"");
    // The name in its debug form: quotes, backslashes and control characters escaped, the rest as typed.
    auto odd = controls::target(s, {{"control", "a\"b\\c\td\u00e9\x01"}});
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.error().message(), "no content control is called \"a\\\"b\\\\c\\td\u00e9\\u{1}\"");
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Part(header), doc::Path::top(0), 0});
    EXPECT_EQ(controls::target(s, {{"control", "Head"}})->control.title, "Head");
    EXPECT_EQ(controls::target(s, {{"control", "T"}})->control.tag, "T");  // then the body

    caret(0);
    EXPECT_EQ(controls::target(s, {{"at", {{"block", 1}, {"off", 1}}}})->control.tag, "T");  // at the start marker
    EXPECT_EQ(controls::target(s, {{"at", {{"block", 1}, {"off", 9}}}})->control.tag, "T");  // just behind the end
    auto none = controls::target(s, json::object());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message(), "not available: the selection isn't in a content control");
}

}  // namespace
