// Merge fields, rules, preview and Finish & Merge over CSV and JSON recipient lists, envelopes
// and label sheets, and the guard that keeps an unsaved main document from being replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/budget.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/mailings/fields.hpp"
#include "engine/cmd/mailings/value_format.hpp"
#include "engine/io/io.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

namespace quirewell::engine {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Runs the mailings commands over small recipient lists and checks the letter, its preview and the
// merged result. Most tests load a document, give the session a list, insert fields, and then
// preview or finish. A finish without a path puts the merged document in place of the open one, so
// tests clear the dirty flag or pass discard first; with a path the open document stays. The four
// records here cover a plain one, one whose city the letter's skip rule matches, one with an
// amount that is no number, and one with hardly any values.
constexpr const char* kCsv =
    "First Name,Last Name,City,State,ZIP,Amount\n"
    "Ann,Lee,Oslo,OS,0150,250\n"
    "Bob,Ray,Skip,SK,1111,99\n"
    "Cy,,Rome,RM,00100,n/a\n"
    ",,Lima,,,1.0\n";

// The same list as JSON rows.
json json_rows() {
    // Amounts are numbers here except for "n/a", and the last first name is null where the CSV has
    // an empty cell. The Finish test expects the same merged text from both lists.
    return json::array({
        {{"First Name", "Ann"},
         {"Last Name", "Lee"},
         {"City", "Oslo"},
         {"State", "OS"},
         {"ZIP", "0150"},
         {"Amount", 250}},
        {{"First Name", "Bob"},
         {"Last Name", "Ray"},
         {"City", "Skip"},
         {"State", "SK"},
         {"ZIP", "1111"},
         {"Amount", 99}},
        {{"First Name", "Cy"},
         {"Last Name", ""},
         {"City", "Rome"},
         {"State", "RM"},
         {"ZIP", "00100"},
         {"Amount", "n/a"}},
        {{"First Name", nullptr}, {"Last Name", ""}, {"City", "Lima"}, {"State", ""}, {"ZIP", ""}, {"Amount", 1.0}},
    });
}

// The shown text of a paragraph: fields as their results.
std::string shown(const doc::para::Paragraph& p) { return p.plain_text(); }

// Adds to the command fixture a reader for the whole body and a builder for the letter that
// several tests share.
class MailMerge : public testing::CommandTest {
protected:
    // Fields read as what they currently show, so the strings hold placeholders, preview values or
    // merged text depending on when this is called. A page break reads as \f.
    std::vector<std::string> body_texts() const {
        std::vector<std::string> out;
        for (const auto& path : s.doc.para_paths(doc::StoryRef::Body()))
            out.push_back(shown(*s.doc.para(doc::StoryRef::Body(), path)));
        return out;
    }
    // A letter: greeting, amount rule, a skip rule, a field after NEXT.
    void letter() {
        // Starting at the end of the paragraph keeps whatever it already held in front. Each
        // insertion leaves the caret behind itself, so the pieces stand in the order of the calls.
        caret(0, para(0).text.size());
        run("text.insert", {{"text", " "}});
        run("mailings.insertField", {{"field", "First Name"}});
        run("text.insert", {{"text", "|"}});
        run("mailings.rules",
            {{"rule", "IF"}, {"field", "Amount"}, {"value", "100"}, {"then", "big"}, {"else", "small"}});
        // Rules written by the command compare with "="; this one asks for ">".
        auto& p = edit_para(0);
        // The IF field was just inserted at the end of the paragraph, so it is the last object.
        auto* f = p.objects.back().as<doc::para::obj::Field>();
        ASSERT_NE(f, nullptr);
        f->instr = "IF { MERGEFIELD Amount } > \"100\" \"big\" \"small\"";
        // The field's code was changed directly rather than by a command; placing the caret at the
        // end again keeps the next pieces behind it.
        caret(0, para(0).text.size());
        run("text.insert", {{"text", "|"}});
        run("mailings.rules", {{"rule", "SKIPIF"}, {"field", "City"}, {"value", "Skip"}});
        run("mailings.rules", {{"rule", "MERGEREC"}});
        run("text.insert", {{"text", "|"}});
        run("mailings.greetingLine");
    }
};

TEST_F(MailMerge, FieldsShowPlaceholdersAndPreviewShowsRecords) {
    load("Hi");
    run("mailings.recipients", {{"csv", kCsv}});
    letter();
    // The IF, SKIPIF and MERGEREC fields show nothing until a record is previewed, so the three
    // bars stand side by side.
    EXPECT_EQ(shown(para(0)), "Hi \u00ABFirst Name\u00BB|||\u00ABGreetingLine\u00BB");
    run("mailings.preview", {{"value", true}});
    // Ann's amount is 250, which is greater than 100, so the rule shows "big"; MERGEREC shows her
    // record number.
    EXPECT_EQ(shown(para(0)), "Hi Ann|big|1|Dear Ann Lee,");
    EXPECT_EQ(run("mailings.next"), (json{{"record", 2}, {"of", 4}}));
    // The skip rule matches Bob's city, yet the preview still shows him. Records are left out by
    // it only when the merge is finished.
    EXPECT_EQ(shown(para(0)), "Hi Bob|small|2|Dear Bob Ray,");
    run("mailings.next");
    run("mailings.next");
    EXPECT_EQ(run("mailings.next"), (json{{"record", 4}, {"of", 4}})) << "the last record stays";
    // With both names empty the first-name field shows nothing and the greeting falls back to its
    // general form.
    EXPECT_EQ(shown(para(0)), "Hi |small|4|Dear Sir or Madam,") << "1.0 and 100 compare as numbers";
    EXPECT_EQ(run("mailings.findRecipient", {{"text", "ROME"}}), (json{{"record", 3}}));
    EXPECT_EQ(fails("mailings.findRecipient", {{"text", "Paris"}}), "no matching recipient");
    // The list of unknown fields is empty because First Name and the columns used inside the two
    // rules, Amount and City, all exist.
    EXPECT_EQ(run("mailings.checkErrors"), (json{{"ok", true}, {"unknownFields", json::array()}, {"records", 4}}));
}

// While changes are tracked each field the mailings commands put in is a tracked insertion:
// rejecting the changes takes it out again.
TEST_F(MailMerge, FieldsPutInWhileTrackingAreTrackedInsertions) {
    // Each command runs on its own fresh document below, so one that inserts without tracking
    // cannot hide behind another.
    const std::pair<const char*, json> inserts[] = {
        {"mailings.insertField", {{"field", "City"}}},
        {"mailings.addressBlock", json::object()},
        {"mailings.greetingLine", json::object()},
        {"mailings.rules", {{"rule", "MERGEREC"}}},
    };
    for (const auto& [id, args] : inserts) {
        SCOPED_TRACE(id);
        load("Hi");
        // The setting belongs to the document, so it has to be set after load has put a new one in
        // place.
        s.doc.settings.trackChanges = true;
        caret(0, 2);
        run(id, args);
        ASSERT_EQ(para(0).objects.size(), 1u);
        // The two bytes of "Hi" come first, so offset 3 reads the properties of the field and not
        // those of the loaded text.
        EXPECT_TRUE(para(0).props_at(3).ins.has_value());
        run("review.rejectAll");
        // The text must be exactly "Hi" again: rejecting has to take out the field's place in the
        // text as well as the object.
        EXPECT_EQ(para(0).text, "Hi");
        EXPECT_TRUE(para(0).objects.empty());
    }
}

TEST_F(MailMerge, MergeFieldHelpersFollowTheirRules) {
    load("x");
    run("mailings.recipients", {{"csv", "Surname,Last Name,First_Name,City,PostalCode\nS,L,F,C,P\n,,,Town,99\n"}});
    const json map = cmd::mailings::address_map(s.merge.fields);
    // Surname and Last Name could both serve as the last name, and Surname is the one taken.
    // First_Name is recognised in spite of its underscore.
    EXPECT_EQ(map["lastName"], "Surname");
    EXPECT_EQ(map["firstName"], "First_Name");
    // A role that no column fills is present as null.
    EXPECT_TRUE(map["company"].is_null());
    // Records are counted from 0 in these helpers, unlike the record numbers the commands return.
    // There is no state column, so the postal code follows the city directly.
    EXPECT_EQ(cmd::mailings::address_block(s, 0), "F S\nC, P");
    // The second record has no name, and its name line goes altogether, leaving no empty line in
    // front of the town.
    EXPECT_EQ(cmd::mailings::address_block(s, 1), "Town, 99");
    EXPECT_EQ(cmd::mailings::greeting(s, 1), "Dear Sir or Madam,");
    EXPECT_EQ(cmd::mailings::quote("First Name"), "\"First Name\"");
    // The quotes come off the name, and the switch after it is not part of it.
    EXPECT_EQ(cmd::mailings::mergefield_name("MERGEFIELD \"First Name\" \\* MERGEFORMAT"), "First Name");
    EXPECT_FALSE(cmd::mailings::placeholder("mergefield City"));
    // An empty placeholder is not the same as none: NEXT is recognised but has nothing to show.
    EXPECT_EQ(cmd::mailings::placeholder("next"), "");
    EXPECT_FALSE(cmd::mailings::placeholder("if x = 1"));
    EXPECT_FALSE(cmd::mailings::placeholder("PAGE"));
}

// A merge field's switches shape the record's value: a date picture, a number picture, letter
// case, number words and the texts around a value that is there.
TEST(MergeFieldSwitches, ShapeTheValue) {
    // The instruction is a whole field code with its switches, and the value is the record's text
    // before shaping.
    struct Case {
        const char* instruction;
        const char* value;
        const char* shown;
    };
    // With slashes the month comes first, so 3/5/2024 is March 5; with dots the day does, so
    // 05.03.2024 is March 5 too. A value that does not fit its picture passes unchanged, as
    // "soon", "n/a" and 2023-02-29, a day that does not exist. Number pictures round, 1234567.125
    // giving 1234567.13, and may have sections for positive, negative and zero. An x drops the
    // digits to its left, so 1234 gives 34. The texts of \b and \f appear only around a value that
    // is not empty.
    const Case cases[] = {
        {"MERGEFIELD Due \\@ \"d MMMM yyyy\"", "2024-03-05", "5 March 2024"},
        {"MERGEFIELD Due \\@ \"dddd, MMM d\"", "3/5/2024", "Tuesday, Mar 5"},
        {"MERGEFIELD Due \\@ \"dd/MM/yy\"", "05.03.2024", "05/03/24"},
        {"MERGEFIELD Due \\@ \"HH:mm\"", "2024-03-05T14:07:00", "14:07"},
        {"MERGEFIELD Due \\@ \"d MMMM yyyy\"", "soon", "soon"},
        {"MERGEFIELD Due \\@ \"d MMMM yyyy\"", "2023-02-29", "2023-02-29"},
        {"MERGEFIELD Amount \\# \"#,##0.00\"", "1234.5", "1,234.50"},
        {"MERGEFIELD Amount \\# \"#,##0.00\"", "250", " 250.00"},
        {"MERGEFIELD Amount \\# \"0.00\"", "1,234,567.125", "1234567.13"},
        {"MERGEFIELD Amount \\# \"$#,##0\"", "-9876.4", "-$9,876"},
        {"MERGEFIELD Amount \\# \"0;(0);'none'\"", "-12", "(12)"},
        {"MERGEFIELD Amount \\# \"0;(0);'none'\"", "0", "none"},
        {"MERGEFIELD Amount \\# 0%", "7", "7%"},
        {"MERGEFIELD Amount \\# \"000\"", "7", "007"},
        {"MERGEFIELD Amount \\# \"0.##\"", "2.50", "2.5"},
        {"MERGEFIELD Amount \\# \"x0\"", "1234", "34"},
        {"MERGEFIELD Amount \\# \"0.00\"", "n/a", "n/a"},
        {"MERGEFIELD City \\* Upper", "s\u00e3o paulo", "S\u00c3O PAULO"},
        {"MERGEFIELD City \\* Lower \\* MERGEFORMAT", "OSLO", "oslo"},
        {"MERGEFIELD City \\* FirstCap", "\u00e9vora town", "\u00c9vora town"},
        {"MERGEFIELD City \\* Caps", "new york city", "New York City"},
        {"MERGEFIELD Rank \\* roman", "14", "xiv"},
        {"MERGEFIELD Rank \\* CardText", "3", "three"},
        {"MERGEFIELD \"Last Name\" \\b \"Dear \" \\f \",\"", "Lee", "Dear Lee,"},
        {"MERGEFIELD \"Last Name\" \\b \"Dear \" \\f \",\"", "", ""},
        {"MERGEFIELD City \\* MERGEFORMAT", "Oslo", "Oslo"},
    };
    // The value is passed in directly, so neither a session nor a list is needed, and the field
    // name in the instruction need not exist anywhere.
    for (const Case& c : cases)
        EXPECT_EQ(cmd::mailings::formatted_value(c.instruction, c.value), c.shown) << c.instruction << " / " << c.value;
}

// Preview and the merged document show the shaped values.
TEST_F(MailMerge, PreviewAndMergeShowFormattedValues) {
    load("");
    run("mailings.recipients", {{"csv", "Name,Due,Amount\nann lee,2024-12-01,1234.5\n"}});
    for (const char* instr :
         {"MERGEFIELD Name \\* Caps", "MERGEFIELD Due \\@ \"MMMM d, yyyy\"", "MERGEFIELD Amount \\# \"#,##0.00\""}) {
        // The command takes a field name but no switches, so a field named x goes in first and its
        // code is then overwritten. It does not matter that the list has no column x.
        run("mailings.insertField", {{"field", "x"}});
        // The text grows at its end, so the newest field is the last object of the paragraph.
        auto* f = edit_para(0).objects.back().as<doc::para::obj::Field>();
        ASSERT_NE(f, nullptr);
        f->instr = instr;
        run("text.insert", {{"text", "|"}});
    }
    run("mailings.preview", {{"value", true}});
    // Here 1234.5 fills all four whole-number places of the picture, so there is no leading space
    // as there is for 250 in the table above.
    EXPECT_EQ(shown(para(0)), "Ann Lee|December 1, 2024|1,234.50|");
    s.dirty = false;
    EXPECT_EQ(run("mailings.finish", {{"discard", true}}), (json{{"records", 1}}));
    // A single record makes a single copy, which is also the last one and so carries no page
    // break.
    EXPECT_EQ(body_texts().front(), "Ann Lee|December 1, 2024|1,234.50|");
}

TEST_F(MailMerge, FinishMergesOneCopyPerRecordFromCsvAndJson) {
    // mailmerge.docx: one paragraph holding a GREETINGLINE field.
    const fs::path file = fs::path(quirewell::testing::testdata_dir()) / "docx/mailmerge.docx";
    // Source 0 gives the list as CSV and source 1 as JSON rows. Everything else is the same,
    // including the expected text.
    for (int source = 0; source < 2; ++source) {
        // The document is opened anew for each source because finishing replaces the session's
        // document with the merged one.
        auto opened = io::open_path(file);
        ASSERT_TRUE(opened) << opened.error().message();
        s.set_document(std::move(*opened));
        s.dirty = false;
        // The selection is put at the start of the new document so that it does not carry over a
        // position from the one before.
        s.selection = Selection::caret(doc::Pos::body(0, 0));
        if (source == 0)
            run("mailings.recipients", {{"csv", kCsv}});
        else
            run("mailings.recipients",
                {{"rows", json_rows()}, {"fields", {"First Name", "Last Name", "City", "State", "ZIP", "Amount"}}});
        letter();
        s.dirty = false;
        const doc::Document main = s.doc;
        const auto result = run("mailings.finish", {{"discard", true}});
        EXPECT_EQ(result, (json{{"records", 3}})) << source;
        // Worked out by hand: Bob's City is Skip, so his record is left out; Cy's amount n/a
        // compares as text and is greater than 100; 1.0 is not greater than 100.
        const std::vector<std::string> texts = body_texts();
        // The file's own greeting line (a field of start and end markers) becomes text too.
        std::vector<std::string> want = {"JunzhaDear Ann Lee, Ann|big|1|Dear Ann Lee,",
                                         "JunzhaDear Cy, Cy|big|3|Dear Cy,",
                                         "JunzhaDear Sir or Madam, |small|4|Dear Sir or Madam,"};
        ASSERT_GE(texts.size(), 3u) << source;
        // The main document's own text marks the paragraphs that hold a merged letter; other
        // paragraphs of the merged body are passed over.
        std::vector<std::string> firsts;
        for (const auto& t : texts)
            if (t.find("Junzha") != std::string::npos) firsts.push_back(t);
        // MERGEREC gives the place in the list, not a count of the copies made: Cy remains 3
        // although Bob before him was skipped. Cy has no last name, so his greeting uses the first
        // name alone.
        EXPECT_EQ(firsts, want) << source;
        for (const auto& path : s.doc.para_paths(doc::StoryRef::Body()))
            for (const auto& o : s.doc.para(doc::StoryRef::Body(), path)->objects)
                if (const auto* f = o.as<doc::para::obj::Field>()) {
                    EXPECT_FALSE(cmd::mailings::placeholder(f->instr)) << "merge field left: " << f->instr;
                }
        EXPECT_FALSE(s.path);
        EXPECT_FALSE(s.merge.preview);
        // Bob's record stays in the list too; the skip rule leaves him out of the result only.
        EXPECT_EQ(s.merge.all.size(), 4u) << "the list stays";
    }
}

// MERGEFIELD.docx (another program's letter): six merge fields of one column in its names'
// several letter cases, with case switches. The preview shows the record that the filter and
// sort put first, and follows them when they change.
TEST_F(MailMerge, PreviewOfALetterFollowsTheFilterAndSort) {
    auto opened = io::open_path(fs::path(quirewell::testing::testdata_dir()) / "docx/MERGEFIELD.docx");
    ASSERT_TRUE(opened) << opened.error().message();
    s.set_document(std::move(*opened));
    // Takes the last word of each greeting, which is the end of the shown name: "anna-lena BERG"
    // gives BERG or berg, depending on the field's case switch. A greeting without a space would
    // come back whole, since npos + 1 is 0.
    const auto greetings = [&] {
        std::vector<std::string> out;
        for (const std::string& t : body_texts())
            if (t.starts_with("Hallo")) out.push_back(t.substr(t.rfind(' ') + 1));
        return out;
    };
    ASSERT_EQ(greetings().size(), 6u);
    // The rows are plain arrays, so the names in "fields" say which column is which. The letter
    // spells Kundenname in several letter cases, and all of them find this column.
    run("mailings.recipients", {{"fields", {"Kundenname", "Ort"}},
                                {"rows", json::array({json::array({"anna-lena BERG", "Oslo"}),
                                                      json::array({"\u00FCmit \u00D6Z", "Bergen"})})}});
    run("mailings.preview", {{"value", true}});
    // One record gives all six results; they differ only by the case switch of each field.
    EXPECT_EQ(greetings(), (std::vector<std::string>{"BERG", "berg", "berg", "BERG", "BERG", "BERG"}));
    // The sort field is matched without regard to case, and sorting moves another record into
    // first place while the preview is on.
    run("mailings.sortRecipients", {{"field", "ort"}});
    EXPECT_EQ(greetings()[1], "\u00F6z") << "Bergen sorts before Oslo";
    EXPECT_EQ(greetings()[5], "\u00D6Z");
    // The comparison ignores case as well: "bergen" takes out the Bergen record, so the Oslo
    // record shows again.
    run("mailings.filterRecipients", {{"rules", {{{"field", "Ort"}, {"op", "ne"}, {"value", "bergen"}}}}});
    EXPECT_EQ(greetings()[1], "berg");
    // Both records have an Ort, so asking for a blank one leaves none.
    run("mailings.filterRecipients", {{"rules", {{{"field", "Ort"}, {"op", "blank"}}}}});
    EXPECT_FALSE(s.merge.preview) << "no record is left to show";
    // Each placeholder repeats the name as its own field code spells it, so the letter cases
    // differ again.
    EXPECT_EQ(greetings(),
              (std::vector<std::string>{"\u00ABkundenname\u00BB", "\u00ABkundenname\u00BB", "\u00ABkundenname\u00BB",
                                        "\u00ABKundenname\u00BB", "\u00ABKunDenName\u00BB", "\u00ABKUNDENNAME\u00BB"}));
}

TEST_F(MailMerge, RangesNextAndDirectory) {
    load("");
    run("mailings.recipients", {{"csv", kCsv}});
    run("mailings.insertField", {{"field", "City"}});
    run("mailings.rules", {{"rule", "NEXT"}});
    run("mailings.insertField", {{"field", "City"}});
    run("mailings.start", {{"kind", "Directory"}});
    s.dirty = false;
    // NEXT moves on to the following record within a copy, so each copy uses two: Oslo with Skip,
    // then Rome with Lima. The count returned is that of the copies, 2, and not of the four
    // recipients used.
    EXPECT_EQ(run("mailings.finish", {{"discard", true}}), (json{{"records", 2}}));
    EXPECT_EQ(body_texts(), (std::vector<std::string>{"OsloSkip", "RomeLima"})) << "no page breaks in a directory";

    load("");
    run("mailings.recipients", {{"csv", kCsv}});
    run("mailings.insertField", {{"field", "City"}});
    run("mailings.start", {{"kind", "letters"}});
    s.dirty = false;
    // The range counts from 1 and includes both ends: 2 to 3 takes Skip and Rome.
    EXPECT_EQ(run("mailings.finish", {{"from", 2}, {"to", 3}, {"discard", true}}), (json{{"records", 2}}));
    // The page break ends each copy but the last, so the result has no empty page behind it.
    EXPECT_EQ(body_texts(), (std::vector<std::string>{"Skip\f", "Rome"}));
    EXPECT_EQ(fails("mailings.start", {{"kind", "faxes"}}),
              "bad parameters: `kind` must be one of letters, emails, envelopes, labels, directory, normal");
}

// A header holding a merge field: with letters each merged record is a section of its own, on a
// new page, whose header copy shows its record; a directory keeps one header, showing the first
// record merged (not a record left out by a rule).
TEST_F(MailMerge, HeadersWithMergeFieldsFollowTheirRecords) {
    // The header text of each section of a document, in order.
    const auto headers = [](const doc::Document& d) {
        std::vector<std::string> out;
        for (const auto& [block, section] : d.sections()) {
            const auto id = section->headers.default_;
            // The marker keeps a section without a header apart from one whose header is empty. An
            // id that names no part counts as no header.
            std::string text = "(none)";
            if (id && d.parts.contains(*id)) {
                text.clear();
                for (const auto& b : d.parts.at(*id).blocks)
                    if (const auto* p = b->para()) text += p->plain_text();
            }
            out.push_back(text);
        }
        return out;
    };
    for (const char* kind : {"letters", "directory"}) {
        SCOPED_TRACE(kind);
        load("");
        run("mailings.recipients", {{"csv", kCsv}});
        run("mailings.insertField", {{"field", "City"}});
        // The header gets the body's blocks as they are at this point, with the City field alone.
        // The skip rule is added afterwards, so it stands in the body only.
        const std::uint32_t main_header = s.doc.add_part(doc::PartKind::header, s.doc.body);
        s.doc.lastSection.headers.default_ = main_header;
        // Ann's city is Oslo, so the first record of the list is left out. That tells the first
        // record merged, Skip, apart from the first one listed.
        run("mailings.rules", {{"rule", "SKIPIF"}, {"field", "City"}, {"value", "Oslo"}});
        run("mailings.start", {{"kind", kind}});
        const std::string out = quirewell::testing::temp_file("", ".docx");
        EXPECT_EQ(run("mailings.finish", {{"path", out}}), (json{{"records", 3}, {"path", out}}));
        auto back = io::open_path(out);
        // The file is removed before the checks, so a failed assertion does not leave it behind.
        fs::remove(out);
        ASSERT_TRUE(back) << back.error().message();
        if (std::string_view(kind) == "letters") {
            EXPECT_EQ(headers(*back), (std::vector<std::string>{"Skip", "Rome", "Lima"}));
            for (const auto& [block, section] : back->sections())
                EXPECT_EQ(section->start, doc::section::SectionStart::nextPage);
        } else {
            // A directory comes back as one section, and so with one header.
            EXPECT_EQ(headers(*back), std::vector<std::string>{"Skip"});
        }
    }
}

TEST_F(MailMerge, ReplacingAnUnsavedDocumentIsRefusedUnlessDiscarded) {
    const std::string refusal =
        "the document has unsaved changes: save it first, or pass {\"discard\": true} to discard them";
    for (const char* id : {"mailings.finish", "mailings.envelopes", "mailings.labels"}) {
        load("Main letter");
        run("mailings.recipients", {{"csv", kCsv}});
        run("mailings.insertField", {{"field", "City"}});
        // Inserting the field is what makes the document count as changed. Without that the
        // refusal below would have no reason.
        ASSERT_TRUE(s.dirty);
        EXPECT_EQ(fails(id), refusal) << id;
        EXPECT_EQ(para(0).plain_text(), "\u00ABCity\u00BBMain letter") << id << ": the main document stays";
        // An undo that succeeds shows that the refused command did not clear the history.
        EXPECT_TRUE(s.undo()) << id << ": undo is kept";
    }
    // Written to a path, the merge leaves the open document alone and needs no discard.
    load("Main letter");
    run("mailings.recipients", {{"csv", kCsv}});
    run("mailings.insertField", {{"field", "City"}});
    const std::string out = quirewell::testing::temp_file("", ".docx");
    // No discard is passed although the document is still unsaved, and all four records are merged
    // because this letter has no skip rule.
    EXPECT_EQ(run("mailings.finish", {{"path", out}}), (json{{"records", 4}, {"path", out}}));
    EXPECT_EQ(para(0).plain_text(), "\u00ABCity\u00BBMain letter");
    auto back = io::open_path(out);
    fs::remove(out);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_NE(back->body.size(), 0u);
    // Added to the open document, envelopes replace nothing.
    EXPECT_EQ(run("mailings.envelopes", {{"add", true}, {"delivery", "A\nB"}})["added"], 10);
    // The envelope goes in front of the letter, so the first paragraph is now the envelope's,
    // which is empty.
    EXPECT_EQ(para(0).text, "");
}

// Without a path the merged document takes the letter's place: the file the letter came from is
// forgotten (a save asks where), the undo history begins anew, the document counts as unsaved,
// the list, its filter and its sort stay, and only the preview is switched off.
TEST_F(MailMerge, AMergeWithoutAPathReplacesTheLetterAndEndsThePreview) {
    load("Main letter");
    // The path is only set on the session. Nothing is read from it; it is there so that the merge
    // has something to forget.
    s.path = "/tmp/letter.docx";
    run("mailings.recipients", {{"csv", kCsv}});
    // Leaving out Rome keeps three records, and sorting by city puts them in the order Lima, Oslo,
    // Skip, which the merged body must follow.
    run("mailings.filterRecipients",
        {{"rules", {{{"field", "City"}, {"op", "notEqual"}, {"value", "Rome"}}}}, {"sort", {{{"field", "City"}}}}});
    run("mailings.insertField", {{"field", "City"}});
    run("mailings.preview", {{"value", true}});
    // A document that counts as saved can be replaced without passing discard.
    s.dirty = false;
    EXPECT_EQ(run("mailings.finish"), (json{{"records", 3}}));
    EXPECT_EQ(body_texts(), (std::vector<std::string>{"LimaMain letter\f", "OsloMain letter\f", "SkipMain letter"}));
    EXPECT_FALSE(s.path);
    EXPECT_TRUE(s.dirty);
    EXPECT_TRUE(s.undo_stack.empty());
    EXPECT_FALSE(s.merge.preview);
    // The full list keeps its four entries while the filtered records number three, so the filter
    // is still in force after the merge.
    EXPECT_EQ(s.merge.all.size(), 4u);
    EXPECT_EQ(s.merge.records.size(), 3u);
    EXPECT_EQ(s.merge.rules.size(), 1u);
    EXPECT_EQ(s.merge.sort.size(), 1u);
    EXPECT_EQ(s.registry->get("mailings.finish")->args,
              R"({"path"?: string (save the merged document), "from"?: n, "to"?: n})");
}

// What a merge makes opens again: a merged document past a limit of the reading budget is
// refused whether it goes to a file or in place of the letter, naming the limit, and nothing is
// written or changed; a merge that reaches the limits exactly runs.
TEST_F(MailMerge, AMergePastTheReadingBudgetIsRefused) {
    const std::size_t most = doc::budget::kMaxParagraphText;
    struct Case {
        const char* name;
        std::size_t letter;  // bytes of the letter's one paragraph
        int records;
        std::string refused;  // empty when the merge runs
    };
    // A page break takes one byte of its paragraph. A letter of the longest length passes the
    // paragraph limit as soon as a second copy needs a break. One byte shorter, copy and break fit
    // exactly, which is why the last case runs. Nine such copies keep within the paragraph limit
    // but come to nearly 36 MiB together, over the 32 MiB for the whole text.
    const Case cases[] = {
        {"a copy's page break after the longest paragraph", most, 2,
         "the document would be too large to open: a paragraph of more than 4 MiB of text"},
        {"nine copies of a paragraph of 4 MiB", most - 1, 9,
         "the document would be too large to open: more than 32 MiB of text"},
        {"two copies of a paragraph that takes its page break", most - 1, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string csv = "Name\n";
        for (int i = 0; i < c.records; ++i) csv += "n" + std::to_string(i) + "\n";
        for (const char* route : {"file", "in place"}) {
            SCOPED_TRACE(route);
            load(std::string(c.letter, 'a'));
            run("mailings.recipients", {{"csv", csv}});
            // A full copy is kept so that a refused merge can be compared against the entire
            // document, not just its text.
            const doc::Document letter = s.doc;
            const std::string out = quirewell::testing::temp_file("", ".docx");
            // The helper leaves a file at that path. It is removed here so that its presence later
            // can only mean that the merge wrote it.
            fs::remove(out);
            json args = json::object();
            if (std::string_view(route) == "file") args["path"] = out;
            if (std::string_view(route) == "in place") args["discard"] = true;
            // The command runs on the session directly because the same call has to succeed in one
            // case and be refused in the others.
            auto r = s.run("mailings.finish", args);
            if (c.refused.empty()) {
                ASSERT_TRUE(r) << r.error().message();
                EXPECT_EQ((*r)["records"], c.records);
                if (std::string_view(route) == "file") {
                    ASSERT_TRUE(fs::exists(out));
                    EXPECT_TRUE(io::open_path(out)) << "the merged file opens again";
                }
                // In the in-place route there is no such file, and removing a missing file is not
                // an error.
                fs::remove(out);
                continue;
            }
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message(), c.refused);
            EXPECT_FALSE(fs::exists(out)) << "nothing is written";
            EXPECT_TRUE(s.doc == letter) << "the letter is as it was";
        }
    }
}

TEST_F(MailMerge, AMergeInPlaceIsRefusedWhereOnlyTrackedChangesAreAllowed) {
    load("Main letter");
    run("mailings.recipients", {{"csv", kCsv}});
    run("mailings.insertField", {{"field", "City"}});
    // Protection is set after the field has gone in, so that it bears on the merge alone. Passing
    // discard does not get past it.
    s.doc.settings.protection = "trackedChanges";
    EXPECT_EQ(fails("mailings.finish", {{"discard", true}}),
              "not available: mailings.finish: only tracked changes are allowed in this document");
    EXPECT_EQ(para(0).plain_text(), "\u00ABCity\u00BBMain letter");
    // Written to a file, the merge changes nothing here and runs.
    const std::string out = quirewell::testing::temp_file("", ".docx");
    EXPECT_EQ(run("mailings.finish", {{"path", out}}), (json{{"records", 4}, {"path", out}}));
    fs::remove(out);
    s.doc.settings.protection = "readOnly";
    EXPECT_EQ(fails("mailings.finish", {{"discard", true}}),
              "not available: mailings.finish: the document is protected (read only)");
}

TEST_F(MailMerge, LargeListsAreRefusedBeforeTheyAreRead) {
    load("x");
    // A file past 64 MB (sparse, so the test writes nothing) is refused before it is read.
    const std::string big = quirewell::testing::temp_file("Name\n", ".csv");
    // One byte more than 64 × 1,048,576, the smallest size that is refused.
    fs::resize_file(big, (std::uintmax_t{64} << 20) + 1);
    EXPECT_EQ(fails("mailings.recipients", {{"path", big}}), big + ": the recipient list is larger than 64 MB");
    fs::remove(big);
    // 1,000 fields × 10,001 records are more cells than a list may hold, however short the text.
    std::string wide;
    for (int i = 0; i < 1000; ++i) wide += (i ? ",f" : "f") + std::to_string(i);
    wide += "\n";
    // Each line holds a single value, but cells are counted as fields times records: 1,000 ×
    // 10,001 is 10,001,000, just over the limit.
    for (int i = 0; i < 10001; ++i) wide += "x\n";
    const std::string refusal =
        "the recipient list has more than 10,000,000 cells (fields × records); split it into smaller lists";
    EXPECT_EQ(fails("mailings.recipients", {{"csv", wide}}), refusal);
    EXPECT_TRUE(s.merge.fields.empty()) << "nothing is loaded";
    json rows = json::array();
    for (int i = 0; i < 10001; ++i) rows.push_back(json::array());
    json names = json::array();
    for (int i = 0; i < 1000; ++i) names.push_back("f" + std::to_string(i));
    // JSON rows meet the same limit, even though these rows are all empty arrays.
    EXPECT_EQ(fails("mailings.recipients", {{"rows", rows}, {"fields", names}}), refusal);
    // Exactly at the limit the list loads.
    rows.erase(rows.begin());
    // One row fewer gives 1,000 × 10,000, exactly 10,000,000 cells. Empty rows still count as
    // records.
    EXPECT_EQ(run("mailings.recipients", {{"rows", rows}, {"fields", names}})["records"], 10000);
}

TEST_F(MailMerge, EnvelopesTakeTheirSize) {
    load("x");
    // Making envelopes replaces the document, so the flag is cleared before each call that is
    // expected to succeed.
    s.dirty = false;
    EXPECT_EQ(run("mailings.envelopes"), (json{{"width", 684.0}, {"height", 297.0}}));
    EXPECT_EQ(s.doc.body.size(), 11u);
    EXPECT_EQ(para(8).text, "Recipient Name");
    // The recipient's lines are indented by a share of the envelope's width, here 0.42 × 684 =
    // 287.28, so the indent changes with the size.
    EXPECT_FLOAT_EQ(*para(8).props->indentLeft, 0.42f * 684);
    s.dirty = false;
    auto r = run("mailings.envelopes", {{"size", "c5"}, {"return", "Me\nHere"}});
    EXPECT_FLOAT_EQ(r["width"].get<float>(), 649.1f);
    EXPECT_EQ(para(0).text, "Me");
    EXPECT_EQ(*para(1).props_at(1).size, 10.0f);
    // Two return lines, six paragraphs between, and the three lines of the default recipient.
    EXPECT_EQ(s.doc.body.size(), 2u + 6u + 3u);
    s.dirty = false;
    r = run("mailings.envelopes", {{"width", 100}, {"height", 2000}});
    // Measures out of range are brought to the nearest bound, 100 up to 144 and 2000 down to 1584.
    // The longer one then becomes the width, so the two change places.
    EXPECT_EQ(r, (json{{"width", 1584.0}, {"height", 144.0}}));
    EXPECT_EQ(fails("mailings.envelopes", {{"size", "huge"}}), "bad parameters: unknown envelope size `huge`");
}

TEST_F(MailMerge, LabelsFillASheet) {
    load("x");
    s.dirty = false;
    // With no recipients loaded, all 30 labels count as filled.
    EXPECT_EQ(run("mailings.labels"), (json{{"labels", 30}, {"filled", 30}, {"product", "letter-3x10"}}));
    const auto* t = s.doc.body[0]->table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows.size(), 10u);
    EXPECT_EQ(t->grid.size(), 5u) << "three labels and two gaps";
    // Label and gap columns alternate, so the odd grid columns are the gaps.
    EXPECT_FLOAT_EQ(t->grid[1], 9.0f);
    EXPECT_EQ(t->rows[0].props->heightRule, doc::props::HeightRule::exact);

    run("mailings.recipients", {{"csv", kCsv}});
    s.dirty = false;
    // With a list each record takes one label, so four of the 30 are filled.
    EXPECT_EQ(run("mailings.labels"), (json{{"labels", 30}, {"filled", 4}, {"product", "letter-3x10"}}));
    // The table is fetched again after each command, because the earlier pointer led into a
    // document that has since been replaced.
    t = s.doc.body[0]->table();
    ASSERT_NE(t, nullptr);
    const auto& first = t->rows[0].cells[0].blocks;
    // Only the lines that have values are written: the name, then city, state and postal code.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]->para()->text, "Ann Lee");
    EXPECT_EQ(first[1]->para()->text, "Oslo, OS 0150");
    s.dirty = false;
    EXPECT_EQ(run("mailings.labels", {{"single", {{"row", 2}, {"col", 3}}}, {"text", "Only"}}),
              (json{{"labels", 1}, {"filled", 1}, {"product", "letter-3x10"}}));
    t = s.doc.body[0]->table();
    // Row and column count from 1, and gap columns lie between the labels: row 2 is index 1, and
    // column 3 is cell (3 - 1) × 2 = 4.
    EXPECT_EQ(t->rows[1].cells[4].blocks[0]->para()->text, "Only");
    s.dirty = false;
    // Counts given by the caller replace the product's own. Zero rows and 50 columns are not
    // refused but brought into range, which leaves ten labels.
    EXPECT_EQ(run("mailings.labels", {{"product", "a4-2x4"}, {"rows", 0}, {"cols", 50}})["labels"], 10);
    EXPECT_EQ(fails("mailings.labels", {{"product", "nope"}}), "bad parameters: unknown label product `nope`");
}

TEST_F(MailMerge, A4LabelSheetsTakeTheirMeasures) {
    struct Case {
        const char* product;
        // The gap is the distance from one label's left edge to the next, less the label's width,
        // as in 187.2 - 180.
        float top, side, width, gap_x, height;
        std::size_t grid;  // label columns and gap columns
    } cases[] = {
        {"a4-3x7", 42.944881f, 20.437796f, 180, 187.20001f - 180, 108, 5},
        {"a4-2x7", 42.944881f, 13.181103f, 280.913391f, 288 - 280.913391f, 108, 3},
        {"a4-3x8", 36.566929f, 20.437796f, 180, 187.20001f - 180, 96.094498f, 5},
        {"a4-2x4", 37.133862f, 13.181103f, 280.913391f, 288 - 280.913391f, 191.905502f, 3},
    };
    for (const Case& c : cases) {
        load("x");
        s.dirty = false;
        run("mailings.labels", {{"product", c.product}});
        // These are exact comparisons of floats, so the expected measures must have the very same
        // float values; that is why the gaps are written as subtractions and not as rounded
        // decimals.
        EXPECT_EQ(s.doc.lastSection.pageW, 595.3f) << c.product;
        EXPECT_EQ(s.doc.lastSection.marginTop, c.top) << c.product;
        EXPECT_EQ(s.doc.lastSection.marginLeft, c.side) << c.product;
        const auto* t = s.doc.body[0]->table();
        ASSERT_NE(t, nullptr) << c.product;
        // Three labels across need two gaps and so five columns; two labels need one gap and so
        // three.
        ASSERT_EQ(t->grid.size(), c.grid) << c.product;
        EXPECT_EQ(t->grid[0], c.width) << c.product;
        EXPECT_EQ(t->grid[1], c.gap_x) << c.product;
        EXPECT_EQ(*t->rows[0].props->height, c.height) << c.product;
    }
}

}  // namespace
}  // namespace quirewell::engine
