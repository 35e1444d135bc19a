// Inserting content controls of every kind, changing their properties, describing and
// removing them, and their round trip through DOCX.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "command_fixture.hpp"
#include "doc/control/content_control.hpp"
#include "doc/control/ranges.hpp"
#include "doc/model/document.hpp"
#include "docjson/value.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/controls/insert.hpp"
#include "testing/tools.hpp"

namespace quirewell::engine {
namespace {

using doc::control::ControlKind;
using doc::control::ControlLock;
using nlohmann::json;

// A paragraph as JSON for comparing a reopened file: its text, its objects (without the
// default placeholder text, which the file keeps only while it shows) and the properties of
// each character that is not a control marker (the reader gives markers their neighbours').
json comparable(const doc::para::Paragraph& p) {
    // Both sides of a comparison go through this same reduction, so whatever is dropped here is
    // dropped alike for the original and the reopened paragraph.
    json v = docjson::to_value(p);
    for (auto& o : v["objects"])
        if (o.contains("control")) o["control"].erase("placeholderText");
    json chars = json::array();
    // Offsets are bytes, so continuation bytes are skipped to get one entry per character: a
    // three-byte character adds one entry, not three. The lookup below passes off + 1 because the
    // properties wanted are those of the character that begins at off.
    for (std::size_t off = 0; off < p.text.size(); ++off) {
        if (!base::utf8::is_boundary(p.text, off)) continue;
        const auto* o = p.object_at(off);
        // Skipping the markers here loses only their character properties. The markers themselves
        // are still compared, through the paragraph's text and its objects.
        if (o && (o->is<doc::para::obj::ControlStart>() || o->is<doc::para::obj::ControlEnd>())) continue;
        chars.push_back(docjson::to_value(p.props_at(off + 1)));
    }
    // Runs have to go because their borders depend on the markers' properties as well. The
    // per-character list takes their place, so two paragraphs that split equal formatting into
    // different runs still compare equal.
    v.erase("runs");
    v["chars"] = std::move(chars);
    return v;
}

// Fixture for the tests that act on a document through commands. Both helpers work out the
// controls of the body afresh at each call and return copies, so a result taken before a command
// or a load does not follow the change; ask again after each step.
class ContentControls : public testing::CommandTest {
protected:
    std::vector<doc::control::ControlRange> controls() const { return s.doc.control_ranges(doc::StoryRef::Body()); }
    doc::control::ContentControl only() const {
        auto all = controls();
        // A function that returns a value cannot use the ASSERT macros, so a wrong count is
        // recorded as a failure and the test goes on. The default control returned for an empty
        // list keeps front() from being called on an empty vector.
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? doc::control::ContentControl{} : all.front().control;
    }
};

TEST_F(ContentControls, RichTextWrapsASelectionInlineAndAWholeParagraphAsABlock) {
    load("Hello wide world");
    // Each control marker is one object character of three bytes in the text. With the selection
    // at 6 to 10, the start marker takes bytes 6 to 9 and pushes "wide" to 9 to 13, which is the
    // selection expected afterwards.
    select(0, 6, 0, 10);
    run("developer.richText", {{"title", "Span"}});
    auto c = only();
    EXPECT_FALSE(c.block);
    EXPECT_FALSE(c.showingPlaceholder);
    EXPECT_EQ(s.doc.control_text(controls().front()), "wide");
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(0, 9));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 13));
    // A selection drawn backwards is wrapped and selected from its start all the same.
    load("Hello wide world");
    select(0, 10, 0, 6);
    run("developer.plainText");
    EXPECT_EQ(s.doc.control_text(controls().front()), "wide");
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 9), doc::Pos::body(0, 13)}));

    load("Whole");
    // Covering the paragraph from end to end is what makes the control a block; the four letters
    // selected above gave an inline one. The range's end is the offset in front of the end marker:
    // 3 bytes of start marker plus 5 of "Whole" give 8.
    select(0, 0, 0, 5);
    run("developer.richText");
    c = only();
    EXPECT_TRUE(c.block);
    EXPECT_EQ(controls().front().start, doc::Pos::body(0, 0));
    EXPECT_EQ(controls().front().end, doc::Pos::body(0, 8));
}

TEST_F(ContentControls, AControlAtACaretShowsItsPlaceholderInPlaceholderFormatting) {
    load("");
    run("developer.richText");
    auto r = controls();
    ASSERT_EQ(r.size(), 1u);
    // In the same empty paragraph the rich text control stays inline, while the building block
    // control further down becomes a block, so the kind matters here and not just the selection.
    EXPECT_FALSE(r[0].control.block);
    EXPECT_TRUE(r[0].control.showingPlaceholder);
    EXPECT_EQ(s.doc.control_text(r[0]), "Type here.");
    // Offset 3 is directly behind the start marker, in front of the placeholder's first letter.
    // The placeholder fills bytes 3 to 13, so the offset 5 looked up next lies within it.
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 3)));
    EXPECT_EQ(para().props_at(5).style, std::optional<std::string>("PlaceholderText"));
    // The placeholder's characters refer to their style by name only, so the document must also
    // hold a style of that name.
    ASSERT_NE(s.doc.styles.get("PlaceholderText"), nullptr);

    load("");
    run("developer.buildingBlock");
    r = controls();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].control.block);
    EXPECT_EQ(s.doc.control_text(r[0]), "Type here.");
    EXPECT_EQ(r[0].control.kind.as<doc::control::ControlKind::Gallery>()->gallery, "Quick Parts");
    EXPECT_EQ(r[0].control.kind.as<doc::control::ControlKind::Gallery>()->category, "General");
    EXPECT_FALSE(r[0].control.kind.as<doc::control::ControlKind::Gallery>()->unique);
    EXPECT_TRUE(r[0].control.kind.as<doc::control::ControlKind::Gallery>()->list);
}

TEST_F(ContentControls, EachKindGetsItsContent) {
    // One row of the table: the command and its arguments, the text the control should hold
    // afterwards, and whether that text counts as a placeholder. A check box symbol or a formatted
    // date is real content, so those rows expect false.
    struct Case {
        const char* id;
        json args;
        std::string text;
        bool placeholder;
    };
    // The date rows also fix the default format. 2024-02-29 becomes "2/29/2024" and 2024-03-05
    // becomes "3/5/2024", without leading zeros, and a format made up only of white space falls
    // back to that default instead of giving a blank date.
    const Case cases[] = {
        {"developer.plainText", json::object(), "Type here.", true},
        // A picture control shows its (empty) placeholder until it holds a picture.
        {"developer.picture", json::object(), "", true},
        {"developer.checkBox", json::object(), "\u2610", false},
        {"developer.checkBox", {{"checked", true}}, "\u2612", false},
        {"developer.comboBox", json::object(), "Pick an option.", true},
        {"developer.dropDown", json::object(), "Pick an option.", true},
        {"developer.datePicker", json::object(), "Pick a date.", true},
        {"developer.datePicker", {{"date", "2024-02-29"}}, "2/29/2024", false},
        {"developer.datePicker", {{"date", "2024-03-05"}, {"format", "   "}}, "3/5/2024", false},
        // Other white space counts as blank too (an ideographic and a no-break space).
        {"developer.datePicker", {{"date", "2024-03-05"}, {"format", "\u3000\u00A0"}}, "3/5/2024", false},
    };
    for (const auto& c : cases) {
        load("ab");
        // The caret stands between the two letters, so every control must start at offset 1
        // whatever its kind. The command id is added to the failure messages because all rows
        // share these checks.
        caret(0, 1);
        run(c.id, c.args);
        auto r = controls();
        ASSERT_EQ(r.size(), 1u) << c.id;
        EXPECT_EQ(s.doc.control_text(r[0]), c.text) << c.id << c.args.dump();
        EXPECT_EQ(r[0].control.showingPlaceholder, c.placeholder) << c.id << c.args.dump();
        EXPECT_EQ(r[0].start, doc::Pos::body(0, 1)) << c.id;
    }
    load("x");
    run("developer.datePicker", {{"date", "2024-02-29"}});
    // The control keeps the day as a full timestamp at midnight with a Z suffix, apart from the
    // text it shows, so the format can change later without the date having to be read back from
    // the text.
    EXPECT_EQ(only().kind.as<doc::control::ControlKind::Date>()->fullDate, "2024-02-29T00:00:00Z");
    EXPECT_EQ(only().kind.as<doc::control::ControlKind::Date>()->format, "M/d/yyyy");
    load("x");
    // 30 February has the right shape but is not a day of the calendar, so the check has to go
    // beyond counting digits. The command must fail before it touches the document, hence no
    // control afterwards.
    EXPECT_EQ(fails("developer.datePicker", {{"date", "2024-02-30"}}), "bad parameters: date: YYYY-MM-DD");
    EXPECT_TRUE(controls().empty());
}

TEST_F(ContentControls, ListEntriesTitlesAndTagsAreCleaned) {
    load("x");
    // Of the four elements two survive: "a" serves as both display and value, and the object with
    // only a display uses it as its value. The empty display and the bare number are dropped. In
    // the tag the tab and the line break are removed, not turned into spaces, which gives "abc".
    run("developer.comboBox", {{"items", json::array({"a", {{"display", "B"}}, {{"display", ""}, {"value", 3}}, 7})},
                               {"title", std::string(2000, 't')},
                               {"tag", "a\tb\nc"}});
    const auto c = only();
    ASSERT_EQ(c.kind.entries()->items.size(), 2u);
    EXPECT_EQ(c.kind.entries()->items[0], (doc::control::ListItem{"a", "a"}));
    EXPECT_EQ(c.kind.entries()->items[1], (doc::control::ListItem{"B", "B"}));
    EXPECT_EQ(c.title.size(), 1024u);
    EXPECT_EQ(c.tag, "abc");
}

// The "items" argument becomes the list of entries only when it is an array: missing, or given
// as an object or a string, it counts as not given; an empty array is an empty list.
TEST(ListItemsArgument, OnlyAnArrayGivesEntries) {
    using doc::control::ListItem;
    EXPECT_FALSE(cmd::controls::items_param(json::object()));
    EXPECT_FALSE(cmd::controls::items_param(json{{"items", json::object()}}));
    EXPECT_FALSE(cmd::controls::items_param(json{{"items", "Red"}}));
    // Here the arguments themselves are an array and not an object. That too must count as no
    // items given, not as an error and not as the list itself.
    EXPECT_FALSE(cmd::controls::items_param(json::array({"Red"})));
    const auto empty = cmd::controls::items_param(json{{"items", json::array()}});
    // This tests that a list was given at all, and the next line that it has no entries. The two
    // results must stay distinct: no list and an empty list are different answers.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    // The explicit json::array matters, since a braced list whose elements are all pairs starting
    // with a string would be built as an object. Three of the five elements yield nothing: the
    // object without a display, the number and the empty string.
    const auto some = cmd::controls::items_param(
        json{{"items", json::array({"Red", {{"display", "Green"}, {"value", "G"}}, {{"value", "V"}}, 5, ""})}});
    ASSERT_TRUE(some);
    EXPECT_EQ(*some, (std::vector<ListItem>{{"Red", "Red"}, {"Green", "G"}}));
}

// Entry texts lose control characters and object placeholders and keep at most 1,024
// characters; a value that is not a string is the display; only the first 1,000 elements count.
TEST(ListItemsArgument, EntryTextsAreCleanedAndTheListIsCapped) {
    using doc::control::ListItem;
    const std::string long_text(2000, 'x');
    // Cleaning comes before the test for emptiness: the second element consists only of characters
    // that are removed, so it ends up empty and is dropped, and five elements give four entries.
    // Two spaces are not empty and stay as they are.
    const auto items =
        cmd::controls::items_param(json{{"items", json::array({{{"display", "Blue"}, {"value", 7}},
                                                               "\x01\t\x7F\u0085\uFFFC",
                                                               "  ",
                                                               "R\ted\uFFFC",
                                                               {{"display", long_text}, {"value", long_text}}})}});
    ASSERT_TRUE(items);
    EXPECT_EQ(
        *items,
        (std::vector<ListItem>{
            {"Blue", "Blue"}, {"  ", "  "}, {"Red", "Red"}, {long_text.substr(0, 1024), long_text.substr(0, 1024)}}));
    // The elements are the numbers 0 to 1499 as text, so each one names its own index. A last
    // entry of "999" shows that the first thousand were kept, in order, and the tail cut off.
    json many = json::array();
    for (int i = 0; i < 1500; ++i) many.push_back(std::to_string(i));
    const auto capped = cmd::controls::items_param(json{{"items", many}});
    ASSERT_TRUE(capped);
    ASSERT_EQ(capped->size(), 1000u);
    EXPECT_EQ(capped->back().display, "999");
}

// A list entry read from a file may carry no value of its own: the control's description then
// reports its display text as the value, and an entry with a value keeps it.
TEST_F(ContentControls, AListEntryWithoutAValueIsDescribedByItsDisplayText) {
    load("x");
    run("developer.dropDown", {{"items", json::array({"one", "two"})}});
    // The model is changed directly because the command fills in a missing value from the display
    // text, so inserting a list this way would not leave an entry with an empty value.
    auto* para = *s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    for (auto& o : para->objects)
        if (auto* start = o.as<doc::para::obj::ControlStart>()) {
            start->control->kind.entries()->items[0].value.clear();
            start->control->kind.entries()->items[1].value = "2";
        }
    // No control is named, so the one at the selection is described. This relies on the insertion
    // having left the selection inside the new control.
    const json d = run("developer.control");
    EXPECT_EQ(d["items"], json::parse(R"([{"display": "one", "value": "one"}, {"display": "two", "value": "2"}])"));
}

TEST_F(ContentControls, NewIdsCountUpAndARepeatingSectionItemFollowsItsSection) {
    load("one\ntwo\n");
    run("developer.checkBox");
    // The first id in a document without controls is 1000000. The check box added to the second
    // paragraph gets the next number, so ids are counted over the document and not per paragraph.
    EXPECT_EQ(only().id, 1000000);
    caret(1, 0);
    run("developer.checkBox");
    auto r = controls();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].control.id, 1000001);

    load("");
    run("developer.repeatingSection");
    r = controls();
    ASSERT_EQ(r.size(), 2u);
    // Sorted by start so that the checks do not depend on the order in which the ranges are
    // returned. The section begins before the item it contains, so it comes first.
    std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    EXPECT_EQ(r[0].control.kind.type(), ControlKind::Type::repeatingSection);
    EXPECT_EQ(r[1].control.kind.type(), ControlKind::Type::repeatingSectionItem);
    EXPECT_EQ(*r[1].control.id, *r[0].control.id + 1);
    EXPECT_TRUE(r[1].start > r[0].start && r[1].end < r[0].end) << "the item lies inside the section";
    // Unlike the kinds that show a prompt, a repeating section inserted into an empty paragraph
    // has no text at all.
    EXPECT_EQ(s.doc.control_text(r[0]), "");
}

TEST_F(ContentControls, InsertingIntoAContentLockedControlIsRefused) {
    load("");
    run("developer.richText", {{"tag", "k"}});
    run("developer.properties", {{"control", "k"}, {"lockEdit", true}});
    // Offset 5 lies inside the placeholder "Type here.", which fills bytes 3 to 13, so each
    // attempt below falls within the locked content.
    caret(0, 5);
    EXPECT_EQ(fails("developer.checkBox"), "The contents of this content control can't be edited.");
    // The place is judged before the arguments: an unreadable date does not hide the lock.
    EXPECT_EQ(fails("developer.datePicker", {{"date", "2024-02-30"}}),
              "The contents of this content control can't be edited.");
    EXPECT_EQ(fails("text.insert", {{"text", "zz"}}), "The contents of this content control can't be edited.");
    // A refused command must leave the document as it was: no second control, and the placeholder
    // still in place.
    EXPECT_EQ(controls().size(), 1u);
    EXPECT_EQ(s.doc.control_text(controls().front()), "Type here.");
}

TEST_F(ContentControls, PropertiesChangeLocksPlaceholderSymbolsAndFormat) {
    load("");
    run("developer.richText", {{"tag", "r"}});
    auto d = run("developer.properties", {{"control", "r"}, {"lockDelete", true}});
    EXPECT_EQ(only().lock, ControlLock::sdtLocked);
    // A lock that is not mentioned keeps its state: lockEdit joins the lockDelete set before, and
    // together they give sdtContentLocked. The call after this one also shows that a content lock
    // does not stop the properties from being changed.
    d = run("developer.properties", {{"control", "r"}, {"lockEdit", true}});
    EXPECT_EQ(only().lock, ControlLock::sdtContentLocked);
    EXPECT_TRUE(d["lockDelete"].get<bool>() && d["lockEdit"].get<bool>());
    run("developer.properties", {{"control", "r"}, {"lockEdit", false}, {"lockDelete", false}});
    EXPECT_EQ(only().lock, ControlLock::unlocked);

    d = run("developer.properties", {{"control", "r"}, {"placeholder", "Enter name."}});
    // The control still shows its placeholder, so the new wording replaces the visible text at
    // once. The description reports it under "placeholder" and leaves "text" empty, because a
    // prompt is not content.
    EXPECT_EQ(s.doc.control_text(controls().front()), "Enter name.");
    EXPECT_EQ(d["placeholder"], "Enter name.");
    EXPECT_EQ(d["text"], "");
    EXPECT_EQ(para().props_at(5).style, std::optional<std::string>("PlaceholderText"));

    load("");
    run("developer.checkBox", {{"tag", "c"}});
    // A symbol must be a single character. Two characters are ignored without an error, and the
    // box keeps the symbol it had.
    run("developer.properties", {{"control", "c"}, {"uncheckedSymbol", "xy"}});
    EXPECT_EQ(only().kind.as<doc::control::ControlKind::CheckBox>()->uncheckedChar, U'\u2610');
    d = run("developer.properties", {{"control", "c"}, {"uncheckedSymbol", "o"}});
    EXPECT_EQ(s.doc.control_text(controls().front()), "o");
    EXPECT_EQ(d["uncheckedSymbol"], "o");
    // Only symbol members given as text rewrite the box; one of another type is ignored.
    ASSERT_TRUE(s.doc.insert_text(controls().front().content_start(), "z", doc::props::CharProps{}));
    run("developer.properties", {{"control", "c"}, {"checkedSymbol", 7}, {"uncheckedSymbol", nullptr}});
    EXPECT_EQ(s.doc.control_text(controls().front()), "zo");
    // A tab is given as text, so the box is rewritten and the "z" disappears, yet a tab is not
    // accepted as a symbol and the checked one stays as it was.
    run("developer.properties", {{"control", "c"}, {"checkedSymbol", "\t"}});
    EXPECT_EQ(s.doc.control_text(controls().front()), "o");
    EXPECT_EQ(only().kind.as<doc::control::ControlKind::CheckBox>()->checkedChar, U'\u2612');

    load("");
    run("developer.datePicker", {{"tag", "d"}, {"date", "2024-03-05"}});
    // Only the format is given. The shown text is made again from the stored date, and the date
    // itself does not change.
    d = run("developer.properties", {{"control", "d"}, {"format", "dddd, MMMM d, yyyy"}});
    EXPECT_EQ(d["text"], "Tuesday, March 5, 2024");
    EXPECT_EQ(d["date"], "2024-03-05");
    EXPECT_EQ(d["type"], "date");
}

TEST_F(ContentControls, DescribeAndRemove) {
    load("ab");
    caret(0, 1);
    run("developer.plainText", {{"title", "Name"}});
    caret(0, 0);
    // The caret was moved to 0, outside the control, so only the given place can find it. Offset 1
    // is the control's own start, directly in front of its marker.
    auto d = run("developer.control", {{"at", json{{"block", 0}, {"off", 1}}}});
    EXPECT_EQ(d["type"], "plainText");
    EXPECT_EQ(d["title"], "Name");
    EXPECT_EQ(d["multiLine"], false);
    EXPECT_EQ(d["showingPlaceholder"], true);
    run("developer.removeControl", {{"control", "Name"}});
    EXPECT_TRUE(controls().empty());
    EXPECT_EQ(para().text, "ab") << "the placeholder went with the control";

    load("Hello wide world");
    select(0, 6, 0, 10);
    run("developer.richText", {{"tag", "w"}});
    run("developer.properties", {{"control", "w"}, {"lockDelete", true}});
    EXPECT_EQ(fails("developer.removeControl", {{"control", "w"}}), "This content control can't be deleted.");
    // The two locks act separately: lockDelete blocks the removal, while lockEdit alone does not,
    // although it protects the content from editing.
    run("developer.properties", {{"control", "w"}, {"lockDelete", false}, {"lockEdit", true}});
    run("developer.removeControl", {{"control", "w"}});
    EXPECT_TRUE(controls().empty());
    // Real content outlives its control, unlike the placeholder above. The selection collapses to
    // offset 6, where the start marker stood and "wide" begins again.
    EXPECT_EQ(para().text, "Hello wide world");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 6)));
}

// The properties dialog names its control by the start it read: inside another control that
// start lies in the outer one's content, yet it is the inner control that changes.
TEST_F(ContentControls, AStartGivenAsAtNamesThatControlAlsoInsideAnother) {
    load("Hello wide world");
    select(0, 6, 0, 10);
    run("developer.richText", {{"tag", "outer"}});
    // The outer control's content starts at 9, so offset 10 is between "w" and "ide", and the
    // inner control splits the outer one's text.
    caret(0, 10);
    run("developer.dropDown", {{"tag", "inner"}, {"items", json::array({"a", "b"})}});
    const json inner = run("developer.control");
    ASSERT_EQ(inner["tag"], "inner");
    const json at = inner["start"];
    EXPECT_EQ(run("developer.control", {{"at", at}})["tag"], "inner") << "just in front of its start marker";

    // With the caret outside both controls, only the "at" argument can decide which one changes.
    caret(0, 0);
    run("developer.properties", {{"at", at}, {"title", "Colour"}, {"tag", "inner"}, {"lockDelete", true}});
    auto tag_of = [&](const std::string& tag) {
        for (const auto& r : controls())
            if (r.control.tag == tag) return r.control;
        ADD_FAILURE() << "no control tagged " << tag;
        return doc::control::ContentControl{};
    };
    EXPECT_EQ(tag_of("inner").title, "Colour");
    EXPECT_EQ(tag_of("inner").lock, ControlLock::sdtLocked);
    EXPECT_EQ(tag_of("outer").title, "") << "the control around it keeps its own properties";
    EXPECT_EQ(tag_of("outer").lock, ControlLock::unlocked);

    // A caret in front of the inner control is still in the outer one.
    s.selection = Selection::caret(doc::Pos::body(0, at["off"].get<std::size_t>()));
    // The same offset gives two answers: passed as "at" it names the control that starts there,
    // but as a caret it belongs to the control around it.
    EXPECT_EQ(run("developer.control")["tag"], "outer");
}

TEST_F(ContentControls, EveryKindSurvivesDocxAndPythonDocxReadsIt) {
    load("a\nb\nc\nd\ne\nf\ng\nh\ni\n");
    const char* kinds[] = {"developer.richText",      "developer.plainText",  "developer.picture",
                           "developer.buildingBlock", "developer.checkBox",   "developer.comboBox",
                           "developer.dropDown",      "developer.datePicker", "developer.repeatingSection"};
    // Each control goes behind the single letter of its own paragraph and is tagged with its
    // index, k0 to k8, so the steps below and the script's output can refer to it by tag.
    for (uint32_t i = 0; i < 9; ++i) {
        caret(i, 1);
        run(kinds[i], {{"tag", std::string("k") + std::to_string(i)}});
    }
    run("developer.setDate", {{"control", "k7"}, {"date", "2025-12-24"}});

    // The drop-down was inserted without entries, so it must get its list before one can be
    // chosen. The index counts from zero: 1 selects "green".
    run("developer.properties", {{"control", "k6"}, {"items", json::array({"red", "green"})}});
    run("developer.chooseItem", {{"control", "k6"}, {"index", 1}});
    run("developer.toggleCheckBox", {{"control", "k4"}});
    run("text.insert", {{"text", "typed"}}).is_null();

    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    // The loop below uses one index for both bodies, so their sizes must agree before it runs.
    ASSERT_EQ(back->body.size(), s.doc.body.size());
    for (uint32_t i = 0; i < s.doc.body.size(); ++i) {
        const auto *ours = s.doc.para(doc::StoryRef::Body(), doc::Path::top(i)),
                   *theirs = back->para(doc::StoryRef::Body(), doc::Path::top(i));
        ASSERT_TRUE(ours && theirs) << i;
        EXPECT_EQ(comparable(*theirs), comparable(*ours)) << i;
    }
    // The ranges are compared as well, since they show that each start marker was paired with the
    // same end marker after reading.
    const auto ours = s.doc.control_ranges(doc::StoryRef::Body()), theirs = back->control_ranges(doc::StoryRef::Body());
    ASSERT_EQ(theirs.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(theirs[i].start, ours[i].start) << i;
        EXPECT_EQ(theirs[i].end, ours[i].end) << i;
    }

    // The check for python-docx comes after the comparison with our own reader, so that part runs
    // whether or not the module is installed.
    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    // The size is passed explicitly because the file is binary and may contain zero bytes, at
    // which a plain C string would end.
    const std::string path = quirewell::testing::temp_file(std::string_view(bytes->data(), bytes->size()), ".docx");
    // The script prints one line per control in document order: its tag or "-", the local names of
    // those properties that are not common to all kinds, and its text. Cutting off the namespace
    // lets kinds defined outside the main one be listed by name too.
    const std::string script =
        "import docx,sys\n"
        "from docx.oxml.ns import qn\n"
        "d=docx.Document(sys.argv[1])\n"
        "for sdt in d.element.body.iter(qn('w:sdt')):\n"
        "    pr=sdt.find(qn('w:sdtPr'))\n"
        "    tag=pr.find(qn('w:tag'))\n"
        "    kinds=[c.tag.split('}')[1] for c in pr if c.tag.split('}')[1] not in "
        "('tag','id','alias','rPr','placeholder','showingPlcHdr','lock','temporary')]\n"
        "    text=''.join(t.text or '' for t in sdt.iter(qn('w:t')))\n"
        "    print(tag.get(qn('w:val')) if tag is not None else '-', ','.join(kinds), text)\n";
    const std::string script_path = quirewell::testing::temp_file(script, ".py");
    // Error output is merged into the captured text, so a Python traceback appears in the failure
    // message and also breaks the exact comparison.
    auto [status, out] = quirewell::testing::run("/usr/bin/python3 '" + script_path + "' '" + path + "' 2>&1");
    std::filesystem::remove(path);
    std::filesystem::remove(script_path);
    EXPECT_EQ(status, 0) << out;
    // Rich text has no property naming its kind, hence the two spaces after k0. The building block
    // and the repeating section took in their paragraph's letter, while the inline controls hold
    // only their own content. The section's item has no tag and prints "-"; its "i" appears twice
    // because the section's text includes that of the item inside it.
    EXPECT_EQ(out,
              "k0  Type here.\n"
              "k1 text Type here.\n"
              "k2 picture \n"
              "k3 docPartList d\n"
              "k4 checkbox \u2612\n"
              "k5 comboBox Pick an option.\n"
              "k6 dropDownList green\n"
              "k7 date 12/24/2025\n"
              "k8 repeatingSection i\n"
              "- repeatingSectionItem i\n");
}

}  // namespace
}  // namespace quirewell::engine
