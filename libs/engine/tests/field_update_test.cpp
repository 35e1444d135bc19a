// Updating the fields of the main story through Session::run: SEQ numbering with its switches,
// STYLEREF, REF and PAGEREF to bookmarks, dates in local time, document properties; locked fields,
// fields of other stories and fields that name a file or another program keep their results.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/references/update.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::references {
namespace {

using nlohmann::json;
namespace obj = doc::para::obj;

// A field as a test wants it before the update. Tests mostly give the instruction alone and let
// the rest default.
struct FieldPlan {
    std::string instr;
    bool locked = false;
    // The default marks a field that the update left alone: where "old" is still there afterwards,
    // no new result was written.
    std::string result = "old";
};
// A paragraph as a test wants it: the text comes first, then the fields in the order listed.
struct ParaPlan {
    std::string style;  // empty: none
    std::string text;
    std::vector<FieldPlan> fields;
};

doc::para::Paragraph make_para(const ParaPlan& plan) {
    doc::para::Paragraph p;
    (void)p.insert_text(0, plan.text, {});
    if (!plan.style.empty()) p.props.mut().style = plan.style;
    // The end of the text is taken anew for each field, so every field goes behind the one before
    // it and the results come out in the order of the plan.
    for (const FieldPlan& f : plan.fields) {
        obj::Field field;
        field.instr = f.instr;
        field.locked = f.locked;
        field.result = f.result;
        (void)p.insert_object(p.text.size(), field, {});
    }
    return p;
}

doc::Document make_doc(const std::vector<ParaPlan>& paras) {
    // Only the body is filled. Title, author and recorded dates stay as a new document has them,
    // so tests that need them set them on the session's document afterwards.
    doc::Document d;
    doc::Blocks blocks;
    for (const ParaPlan& plan : paras) blocks.push_back(doc::SharedBlock::make(make_para(plan)));
    d.body = std::move(blocks);
    return d;
}

// The results of the simple fields of a block list in reading order.
std::vector<std::string> results_of(const doc::Blocks& blocks) {
    std::vector<std::string> out;
    // Looks at the paragraphs directly in the list and passes over other kinds of block without
    // looking inside them.
    for (const auto& b : blocks)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* f = o.as<obj::Field>()) out.push_back(f->result);
    return out;
}

// Runs the update command on a real session. The session carries the page layout service, which
// the bookmark test uses to find out on which page a bookmark falls.
class FieldUpdate : public ::testing::Test {
protected:
    // The services are put together in a lambda called on the spot, so that the session has its
    // layout from construction on.
    Session s{doc::Document::from_text(""), [] {
                  Services svc;
                  svc.layout = page_layout_service();
                  return svc;
              }()};
    // Replaces the whole document, updates and returns the body's results in reading order. A
    // failed command is reported but doesn't stop the caller, which then compares the results as
    // they are.
    std::vector<std::string> update(const std::vector<ParaPlan>& paras) {
        s.set_document(make_doc(paras));
        // The document before may have been longer, so the caret is put where every document built
        // from at least one paragraph has a position.
        s.selection = Selection::caret(doc::Pos::body(0, 0));
        auto r = s.run("references.updateFields", json::object());
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        return results_of(s.doc.body);
    }
};

TEST_F(FieldUpdate, SequenceNumbers) {
    // The expected results run through all paragraphs of the case in one list, so a paragraph
    // without fields, such as a bare heading, adds no entry.
    struct Case {
        const char* what;
        std::vector<ParaPlan> paras;
        std::vector<std::string> expected;
    };
    // In the \s case the two leading fields give 1 and 2. The Heading1 paragraph restarts the
    // count for its own field, so that shows 1 and the next 2. Heading2 lies below the level asked
    // for, so its field goes on to 3. The style written "Heading 1" counts as the same level and
    // restarts the count though it holds no field, giving 1. In the \r case "+2" sets the count to
    // 2 and doesn't add to it: 5, 6, 2.
    const Case cases[] = {
        {"sequences count apart",
         {{"", "", {{"SEQ Figure"}, {"SEQ Figure"}}}, {"", "", {{"SEQ Table"}}}, {"", "", {{"SEQ Figure"}}}},
         {"1", "2", "1", "3"}},
        {"identifiers differ by case", {{"", "", {{"SEQ figure"}, {"SEQ Figure"}, {"SEQ figure"}}}}, {"1", "1", "2"}},
        {"\\r sets the count", {{"", "", {{"SEQ A \\r 5"}, {"SEQ A"}, {"SEQ A \\r +2"}}}}, {"5", "6", "2"}},
        {"an unreadable \\r counts on",
         {{"", "", {{"SEQ A"}, {"SEQ A \\r -1"}, {"SEQ A \\r x"}, {"SEQ A \\r"}}}},
         {"1", "2", "3", "4"}},
        {"\\c repeats the last number",
         {{"", "", {{"SEQ A \\c"}, {"SEQ A"}, {"SEQ A \\c"}, {"SEQ A"}}}},
         {"0", "1", "1", "2"}},
        {"\\s restarts after a heading of that level",
         {{"", "", {{"SEQ A \\s 1"}, {"SEQ A \\s 1"}}},
          {"Heading1", "One", {{"SEQ A \\s 1"}}},
          {"", "", {{"SEQ A \\s 1"}}},
          {"Heading2", "Sub", {{"SEQ A \\s 1"}}},
          {"Heading 1", "Two", {}},
          {"", "", {{"SEQ A \\s 1"}}}},
         {"1", "2", "1", "2", "3", "1"}},
        {"\\s of 0 or 10 resets nothing",
         {{"", "", {{"SEQ A \\s 0"}}}, {"Heading1", "H", {{"SEQ A \\s 10"}}}, {"", "", {{"SEQ A \\s +1"}}}},
         {"1", "2", "1"}},
        {"\\h hides the number and still counts", {{"", "", {{"SEQ A \\h"}, {"SEQ A"}}}}, {"", "2"}},
        {"\\* roman", {{"", "", {{"SEQ A \\* roman"}, {"SEQ A \\* roman"}, {"SEQ A \\* ROMAN"}}}}, {"i", "ii", "III"}},
        {"a locked field keeps its result and does not count",
         {{"", "", {{"SEQ A"}, {"SEQ A", true, "X"}, {"SEQ A"}}}},
         {"1", "X", "2"}},
        {"SEQ without an identifier is passed over", {{"", "", {{"SEQ"}, {"SEQ \\* roman"}}}}, {"old", "old"}},
        {"STYLEREF shows the heading", {{"Heading1", "Intro", {}}, {"", "", {{"STYLEREF \"Heading 1\""}}}}, {"Intro"}},
        {"STYLEREF in the case its switch asks",
         {{"Heading1", "Intro", {}}, {"", "", {{"STYLEREF \"Heading 1\" \\* Upper"}}}},
         {"INTRO"}},
    };
    // Every case gets a new document, so no count is carried from one case to the next.
    for (const Case& c : cases) EXPECT_EQ(update(c.paras), c.expected) << c.what;
}

// A paragraph whose fields get new results takes a new change stamp; one whose fields show what
// they showed, or keep their results, keeps its stamp and so its laid-out lines.
TEST_F(FieldUpdate, OnlyParagraphsWithChangedResultsTakeANewStamp) {
    // The starting results decide which paragraphs change. SEQ shows 1 and stays 1; the next shows
    // 7 and becomes 2. TITLE is empty and so is the document's title. AUTHOR shows "someone" and
    // is emptied, as no author is set. REF to an unknown bookmark and MERGEFIELD keep "x" and
    // "old".
    s.set_document(make_doc({{"", "", {{"SEQ A", false, "1"}}},
                             {"", "", {{"SEQ A", false, "7"}}},
                             {"", "", {{"TITLE", false, ""}}},
                             {"", "", {{"AUTHOR", false, "someone"}}},
                             {"", "", {{"REF nowhere", false, "x"}, {"MERGEFIELD Name"}}},
                             {"", "plain", {}}}));
    s.selection = Selection::caret(doc::Pos::body(5, 0));
    // The stamps are read after the document is in the session and before the command, so a
    // difference can only come from the update.
    std::vector<std::uint64_t> before;
    for (const auto& b : s.doc.body) before.push_back(b->para()->rev);
    ASSERT_TRUE(s.run("references.updateFields", json::object()));
    // The stamps below say something only if the results came out as planned, hence the stop on a
    // mismatch.
    ASSERT_EQ(results_of(s.doc.body), (std::vector<std::string>{"1", "2", "", "", "x", "old"}));
    const char* what[] = {"SEQ with its own number", "SEQ renumbered",          "TITLE with the same text",
                          "AUTHOR emptied",          "fields that keep theirs", "no fields"};
    // One entry per paragraph, in the order of the body; only the second and the fourth end up
    // with a result other than the one they had.
    const bool renewed[] = {false, true, false, true, false, false};
    for (std::size_t k = 0; k < before.size(); ++k)
        EXPECT_EQ(s.doc.body[k]->para()->rev != before[k], renewed[k]) << what[k];
}

TEST_F(FieldUpdate, OtherStoriesAndOutsideSourcesKeepTheirResults) {
    // Fields that would read a file, a web address or another program are never refreshed.
    const std::vector<std::string> kept = update({{"",
                                                   "",
                                                   {{"INCLUDETEXT \"/etc/hostname\""},
                                                    {"INCLUDEPICTURE \"http://127.0.0.1:9/x.png\" \\d"},
                                                    {"DDE Excel \"C:\\\\book.xls\" R1C1"},
                                                    {"DDEAUTO Excel Sheet1 R1C1"},
                                                    {"IMPORT \"/etc/passwd\""},
                                                    {"LINK Excel.Sheet \"/tmp/book.xls\""},
                                                    {"MERGEFIELD Name"}}}});
    EXPECT_EQ(kept, std::vector<std::string>(7, "old"));

    // A header's SEQ and DATE fields keep their stored results.
    s.set_document(make_doc({{"", "", {{"SEQ A"}}}}));
    // Both fields would get a new result in the body, so "old" afterwards shows that the story
    // they stand in is what matters.
    const doc::Blocks header{doc::SharedBlock::make(make_para({"", "", {{"SEQ A"}, {"DATE"}}}))};
    const std::uint32_t id = s.doc.add_part(doc::PartKind::header, header);
    ASSERT_TRUE(s.run("references.updateFields", json::object()));
    // The body's field did change in the same run, so the header's unchanged results don't come
    // from a command that did nothing.
    EXPECT_EQ(results_of(s.doc.body), std::vector<std::string>{"1"});
    EXPECT_EQ(results_of(*s.doc.story_blocks(doc::StoryRef::Part(id))), (std::vector<std::string>{"old", "old"}));
}

TEST_F(FieldUpdate, BookmarkTextsAndPages) {
    // Offsets 4 and 16 each fall between two spaces, so the bookmark holds " the phrase " with a
    // space at both ends. The result expected is "the phrase", without them. The end mark goes in
    // first, because inserting the start mark at 4 would move everything behind it.
    doc::para::Paragraph marked = make_para({"", "See  the phrase  here", {}});
    (void)marked.insert_object(16, obj::BookmarkEnd{"phrase"}, {});
    (void)marked.insert_object(4, obj::BookmarkStart{"phrase"}, {});
    // The bookmark "long" starts before "of it" and ends in the next paragraph behind "goes". Only
    // the part in the first paragraph is expected, "of it".
    doc::para::Paragraph running = make_para({"", "Start of it", {}});
    (void)running.insert_object(6, obj::BookmarkStart{"long"}, {});
    // Here too the mark further back goes in first. The bookmark at offset 0 has no end mark at
    // all, and its text is expected to run to the end of the paragraph: "goes on".
    doc::para::Paragraph next = make_para({"", "goes on", {}});
    (void)next.insert_object(4, obj::BookmarkEnd{"long"}, {});
    // "à" is written C3 A0 in UTF-8: its second byte is no space.
    (void)next.insert_object(0, obj::BookmarkStart{"voil\u00e0"}, {});
    // The fields stand before all the bookmarks they name, so the update has to find bookmarks
    // further down the body. An unknown bookmark and a REF without a name leave the field its
    // stored result.
    doc::Document d = make_doc({{"",
                                 "",
                                 {{"REF phrase \\h"},
                                  {"REF long"},
                                  {"REF nowhere"},
                                  {"PAGEREF deep \\h"},
                                  {"PAGEREF nowhere"},
                                  {"REF"},
                                  {"REF voil\u00e0 \\h"}}}});
    d.body.push_back(doc::SharedBlock::make(std::move(marked)));
    d.body.push_back(doc::SharedBlock::make(std::move(running)));
    d.body.push_back(doc::SharedBlock::make(std::move(next)));
    // Enough lines to put the bookmark "deep" on the third page.
    for (int i = 0; i < 65; ++i) d.body.push_back(doc::SharedBlock::make(make_para({"", "Line", {}})));
    doc::para::Paragraph deep = make_para({"", "Deep", {}});
    (void)deep.insert_object(0, obj::BookmarkStart{"deep"}, {});
    d.body.push_back(doc::SharedBlock::make(std::move(deep)));
    s.set_document(std::move(d));
    // Checks the fixture itself before the update: if the bookmark fell on another page, the "3"
    // expected below would fail for a reason that has nothing to do with PAGEREF.
    const auto laid = s.layout();
    const auto page =
        s.services.layout.caret_page(*laid, doc::Pos::body(static_cast<std::uint32_t>(s.doc.body.size() - 1), 0), 0);
    ASSERT_TRUE(page);
    // The caret's page is an index into the laid-out pages; the number compared is the one the
    // page record carries.
    ASSERT_EQ(laid->pages[*page].number, 3u) << "the fixture puts the bookmark on page 3";

    ASSERT_TRUE(s.run("references.updateFields", json::object()));
    EXPECT_EQ(results_of(s.doc.body),
              (std::vector<std::string>{"the phrase", "of it", "old", "3", "old", "old", "goes on"}));
    // Asked directly, a bookmark that isn't there gives no value at all, which a caller can tell
    // from a bookmark with empty text.
    EXPECT_EQ(bookmark_text(s.doc, "phrase"), "the phrase");
    EXPECT_EQ(bookmark_text(s.doc, "nowhere"), std::nullopt);
}

// The local time zone is far from UTC; the dates written are those of UTC.
// The local time now in a strftime picture.
std::string local_text(const char* picture) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // localtime_r need not look at TZ again by itself, so the tests that change the variable call
    // tzset before they come here.
    localtime_r(&now, &tm);
    // Ample for the pictures used here; the longest gives 16 characters, as in "2027-01-01 18:30".
    char buf[64];
    std::strftime(buf, sizeof buf, picture, &tm);
    return buf;
}

TEST_F(FieldUpdate, DatesAreThoseOfLocalTimeAndPropertiesAreTheDocuments) {
    const char* old_tz = std::getenv("TZ");
    // The value is copied before setenv, which may invalidate the pointer getenv returned. From
    // then on old_tz only tells whether the variable was set at all, so that an unset one is unset
    // again and not left empty.
    const std::string saved = old_tz ? old_tz : "";
    setenv("TZ", "Pacific/Kiritimati", 1);  // UTC+14
    tzset();
    // Today's date is taken before and after the command. If midnight passes in between, the field
    // may show either day, and both are accepted.
    const std::string day_before = local_text("%m/%d/%Y"), iso_before = local_text("%Y-%m-%d");
    s.set_document(make_doc({{"",
                              "Two words",
                              {{"DATE"},
                               {"DATE \\@ \"yyyy-MM-dd\""},
                               {"DATE \\@ \"\""},
                               {"CREATEDATE \\@ yyyy-MM-dd \\* MERGEFORMAT"},
                               {"TIME"},
                               {"TITLE"},
                               {"AUTHOR"},
                               {"NUMWORDS"},
                               {"DATE", true}}}}));
    // Set after set_document, which would otherwise replace them together with the document.
    s.doc.core.title = "Report";
    s.doc.core.creator = "Ana";
    ASSERT_TRUE(s.run("references.updateFields", json::object()));
    const std::vector<std::string> r = results_of(s.doc.body);
    const std::string day_after = local_text("%m/%d/%Y"), iso_after = local_text("%Y-%m-%d");
    // The zone is put back before the results are compared, as it applies to the whole process.
    if (old_tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    // M/d/yyyy without leading zeros.
    auto no_zeros = [](std::string mdy) {
        // The day goes first: "06/05/2025" becomes "06/5/2025" and then "6/5/2025". Erasing the
        // month's zero first would move the day's zero away from index 3.
        if (mdy[3] == '0') mdy.erase(3, 1);
        if (mdy[0] == '0') mdy.erase(0, 1);
        return mdy;
    };
    EXPECT_TRUE(r[0] == no_zeros(day_before) || r[0] == no_zeros(day_after)) << r[0];
    EXPECT_TRUE(r[1] == iso_before || r[1] == iso_after) << r[1];
    EXPECT_EQ(r[2], r[0]) << "an empty picture is no picture";
    // The document records no creation date here, so CREATEDATE shows the current day. Its picture
    // stands without quotes and must end at the space before \*.
    EXPECT_EQ(r[3], r[1]);
    EXPECT_TRUE(r[4].ends_with(" AM") || r[4].ends_with(" PM")) << r[4];
    EXPECT_NE(r[4].find(':'), std::string::npos) << r[4];
    EXPECT_EQ(r[5], "Report");
    EXPECT_EQ(r[6], "Ana");
    // "Two words" counts as two: the fields in the same paragraph and their results add nothing.
    EXPECT_EQ(r[7], "2");
    // The locked DATE keeps its result, while the unlocked one with the same instruction is
    // refreshed.
    EXPECT_EQ(r[8], "old");
}

// The case switches of an instruction shape the new result: Upper, Lower, FirstCap and Caps, in
// any case of their letters, the first such switch counting.
TEST_F(FieldUpdate, CaseSwitchesShapeTheResult) {
    // The title mixes small letters with "ÉTÉ" to tell the switches apart. FirstCap raises only
    // the first letter of the text and Caps the first of each word; both leave the other letters,
    // so "ÉTÉ" stays. MERGEFORMAT is no case switch and is passed over before or after one. With
    // CAPS and Upper together, CAPS comes first and wins.
    s.set_document(make_doc({{"",
                              "",
                              {{"TITLE \\* Upper \\* MERGEFORMAT"},
                               {"TITLE \\* MERGEFORMAT \\* lower"},
                               {"TITLE \\* FirstCap"},
                               {"TITLE \\* Caps"},
                               {"TITLE \\* CAPS \\* Upper"},
                               {"TITLE"},
                               {"AUTHOR  \\* Upper  \\* MERGEFORMAT"},
                               {"DATE \\@ \"MMMM\" \\* Upper"}}}}));
    s.doc.core.title = "the ÉTÉ report";
    s.doc.core.creator = "Antoni";
    ASSERT_TRUE(s.run("references.updateFields", json::object()));
    const std::vector<std::string> r = results_of(s.doc.body);
    ASSERT_EQ(r.size(), 8u);
    // The first seven results are fixed texts. The eighth is the name of the current month, so
    // only its form can be checked.
    const std::vector<std::string> text(r.begin(), r.begin() + 7);
    EXPECT_EQ(text, (std::vector<std::string>{"THE ÉTÉ REPORT", "the été report", "The ÉTÉ report", "The ÉTÉ Report",
                                              "The ÉTÉ Report", "the ÉTÉ report", "ANTONI"}));
    // Text already in capitals is unchanged by to_upper. An "old" left in place would fail here,
    // and an empty result fails the length check that follows.
    EXPECT_EQ(r[7], doc::unicode::to_upper(r[7])) << r[7];
    EXPECT_GE(r[7].size(), 3u);
}

// CREATEDATE and SAVEDATE show the dates the document's properties record, in local time when
// they name a zone; PRINTDATE keeps the date it shows; without a readable record the current
// moment stands in.
TEST_F(FieldUpdate, PropertyDatesAreThoseTheDocumentRecords) {
    struct Case {
        const char* what;
        const char* created;
        const char* modified;
        std::vector<std::string> expected;  // CREATEDATE, SAVEDATE, PRINTDATE
    };
    // 08:53 UTC is 22:53 at UTC+14 on the same day. 23:30:05 at -05:00 is 04:30:05 UTC on the next
    // day, and 18:30 at UTC+14, so the year changes too; the fraction of a second must not make
    // the date unreadable. A date without a time counts as midnight.
    const Case cases[] = {
        {"dates in UTC, shown at UTC+14",
         "2010-06-16T08:53:00Z",
         "2026-12-31T23:30:05.25-05:00",
         {"2010-06-16 22:53", "2027-01-01 18:30", "old"}},
        {"without a zone as they stand",
         "2010-06-16",
         "2011-02-03T04:05",
         {"2010-06-16 00:00", "2011-02-03 04:05", "old"}},
        {"unreadable or absent: now", "June 2010", "", {"now", "now", "old"}},
    };
    const char* old_tz = std::getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    setenv("TZ", "Pacific/Kiritimati", 1);  // UTC+14
    tzset();
    for (const Case& c : cases) {
        s.set_document(make_doc({{"",
                                  "",
                                  {{"CREATEDATE \\@ \"yyyy-MM-dd HH:mm\" \\* MERGEFORMAT"},
                                   {"SAVEDATE \\@ \"yyyy-MM-dd HH:mm\""},
                                   {"PRINTDATE \\@ \"yyyy-MM-dd HH:mm\""}}}}));
        s.doc.core.created = c.created;
        s.doc.core.modified = c.modified;
        // The minute may change while the command runs, so the time is taken on both sides of it
        // and either value counts as now.
        const std::string before = local_text("%Y-%m-%d %H:%M");
        ASSERT_TRUE(s.run("references.updateFields", json::object())) << c.what;
        const std::string after = local_text("%Y-%m-%d %H:%M");
        std::vector<std::string> r = results_of(s.doc.body);
        // Turning the current time into the word "now" lets the table hold fixed expectations for
        // the case without usable dates.
        for (std::string& v : r)
            if (v == before || v == after) v = "now";
        EXPECT_EQ(r, c.expected) << c.what;
    }
    if (old_tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(DatePicture, OfAnInstruction) {
    // An unquoted picture ends at the next space, and a quote that is never closed runs to the end
    // of the instruction. An empty pair of quotes gives no value, just like a missing picture.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {R"(DATE \@ "MMMM d, yyyy")", "MMMM d, yyyy"},
        {R"(DATE \@   dd.MM.yy \* MERGEFORMAT)", "dd.MM.yy"},
        {R"(DATE \@ "HH:mm)", "HH:mm"},
        {R"(DATE \@ "")", std::nullopt},
        {R"(DATE \@)", std::nullopt},
        {"DATE", std::nullopt},
    };
    for (const auto& [instr, expected] : cases) EXPECT_EQ(date_picture(instr), expected) << instr;
    // Names are matched with their case, since it chooses between small and capital output:
    // "roman" and "ROMAN" differ, and "Roman" is neither, so it falls back to ARABIC as the empty
    // name does.
    const std::pair<const char*, const char*> formats[] = {
        {"roman", "roman"},           {"lowerRoman", "roman"},
        {"ROMAN", "ROMAN"},           {"upperRoman", "ROMAN"},
        {"alphabetic", "alphabetic"}, {"lowerLetter", "alphabetic"},
        {"ALPHABETIC", "ALPHABETIC"}, {"upperLetter", "ALPHABETIC"},
        {"Roman", "ARABIC"},          {"", "ARABIC"},
    };
    for (const auto& [name, value] : formats) EXPECT_EQ(seq_format(name), value) << name;
}

}  // namespace
}  // namespace quirewell::engine::cmd::references
