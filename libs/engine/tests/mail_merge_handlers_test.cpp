// The mail-merge commands that choose the merge kind, replace the recipient list, write merge
// fields and rules, step and find records, and check the document's merge fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/inline_object.hpp"

namespace quirewell::engine {
namespace mail_merge_handler_tests {

using nlohmann::json;

// Sends mailings commands through the shared command fixture and compares the JSON or error text
// that comes back. A test loads a one-letter document, adds the three recipients where it needs a
// list, and places the caret before inserting fields. The recipient list, its filter, its sort and
// the preview belong to the session, so the order of calls within a test matters. Results are also
// read back from the first paragraph, as field codes or as the text shown.
class MergeHandlers : public testing::CommandTest {
protected:
    // The tests rely on this order: Ann is record 1, Bob 2 and Émile 3. The accented capital lets
    // the search test go beyond ASCII letters.
    void people() { run("mailings.recipients", {{"csv", "Name,City\nAnn,Oslo\nBob,Rome\n\u00C9mile,Lyon\n"}}); }
    // The field codes of the first paragraph, in order.
    std::vector<std::string> codes() const {
        std::vector<std::string> out;
        // Objects that are not fields are passed over, so the result can be shorter than the
        // paragraph's object list.
        for (const auto& o : para(0).objects)
            if (const auto* f = o.as<doc::para::obj::Field>()) out.push_back(f->instr);
        return out;
    }
};

TEST_F(MergeHandlers, StartNormalisesTheKind) {
    load("x");
    EXPECT_EQ(run("mailings.start"), json({{"kind", "letters"}}));
    EXPECT_EQ(run("mailings.start", {{"kind", 7}}), json({{"kind", "letters"}}));
    EXPECT_EQ(run("mailings.start", {{"kind", "  Labels "}}), json({{"kind", "labels"}}));
    // An empty string is refused, while a missing kind and the number 7 above both fall back to
    // letters.
    EXPECT_EQ(fails("mailings.start", {{"kind", ""}}),
              "bad parameters: `kind` must be one of letters, emails, envelopes, labels, directory, normal");
}

TEST_F(MergeHandlers, EditingTheListKeepsTheFilterAndSortOnFieldsThatRemain) {
    load("x");
    people();
    const json listed = run("mailings.editRecipients");
    EXPECT_EQ(listed["headers"], json({"Name", "City"}));
    EXPECT_EQ(listed["rows"].size(), 3u);
    EXPECT_EQ(listed["records"], 3);
    EXPECT_EQ(run("mailings.editRecipients", {{"fields", {"X"}}}), listed) << "fields alone only report";
    run("mailings.filterRecipients", {{"rules", {{{"field", "City"}, {"op", "notEqual"}, {"value", "Rome"}}}},
                                      {"sort", {{{"field", "Name"}, {"descending", true}}}}});
    EXPECT_EQ(fails("mailings.editRecipients", {{"rows", json::parse(R"([["a", "b"]])")}}),
              "bad parameters: `fields` is required when `rows` are arrays");
    EXPECT_EQ(run("mailings.editRecipients")["rules"].size(), 1u) << "a refused list leaves the filter";
    // The new header CITY still answers to the rule on City, letter case aside. That rule drops
    // the Rome row, so two of the three new rows remain as records.
    const json r =
        run("mailings.editRecipients",
            {{"fields", {"CITY", "Other"}}, {"rows", json::parse(R"([["Rome", "1"], ["Oslo", "2"], ["Kyiv", "3"]])")}});
    EXPECT_EQ(r, json({{"fields", {"CITY", "Other"}}, {"records", 2}, {"of", 3}}));
    const json after = run("mailings.editRecipients");
    // The kept rule holds its old spelling of the field, and a rule given without a join reads
    // back as "and".
    EXPECT_EQ(after["rules"], json::parse(R"([{"field":"City","op":"notEqual","value":"Rome","join":"and"}])"));
    EXPECT_EQ(after["sort"], json::array()) << "the sort on a vanished field goes";
}

TEST_F(MergeHandlers, FieldsAndRulesWriteTheirCodes) {
    load("x");
    caret(0, 1);
    run("mailings.insertField", {{"field", "First Name"}});
    // With no rule named, NEXT is written; the word "merge" on the next line gives NEXT too, hence
    // the two in the expected list.
    run("mailings.rules");
    run("mailings.rules", {{"rule", "merge"}});
    run("mailings.rules", {{"rule", "mergerec"}});
    // Value, then and else are left out here and become empty quoted strings. A field name is
    // quoted only where it needs it: x stands bare, "A B" does not.
    run("mailings.rules", {{"rule", "if"}, {"field", "x"}});
    run("mailings.rules", {{"rule", "SkipIf"}, {"field", "A B"}, {"value", "v"}});
    run("mailings.addressBlock", {{"ignored", true}});
    run("mailings.greetingLine");
    EXPECT_EQ(codes(),
              (std::vector<std::string>{"MERGEFIELD \"First Name\"", "NEXT", "NEXT", "MERGEREC",
                                        "IF { MERGEFIELD x } = \"\" \"\" \"\"", "SKIPIF { MERGEFIELD \"A B\" } = \"v\"",
                                        "ADDRESSBLOCK", "GREETINGLINE"}));
    EXPECT_NE(para(0).plain_text().find("\u00ABFirst Name\u00BB"), std::string::npos) << para(0).plain_text();
    EXPECT_EQ(fails("mailings.insertField"), "bad parameters: `field` (string) is required");
}

TEST_F(MergeHandlers, PreviewStepsAndFinds) {
    load("x");
    for (const char* id : {"mailings.preview", "mailings.next", "mailings.previous", "mailings.findRecipient"})
        EXPECT_EQ(fails(id), std::string("not available: ") + id + ": select recipients first");
    people();
    caret(0, 1);
    run("mailings.insertField", {{"field", "Name"}});
    EXPECT_EQ(run("mailings.preview", {{"value", true}}), json({{"preview", true}, {"record", 1}}));
    // A given value sets the preview, so true twice leaves it on; a call without a value, as next,
    // flips it.
    EXPECT_EQ(run("mailings.preview", {{"value", true}})["preview"], true);
    EXPECT_EQ(run("mailings.preview")["preview"], false);
    EXPECT_EQ(run("mailings.previous"), json({{"record", 1}, {"of", 3}}));
    EXPECT_TRUE(s.merge.preview) << "stepping switches preview on";
    run("mailings.next");
    run("mailings.next");
    // Two steps already reached record 3, the last one, so a third stays there.
    EXPECT_EQ(run("mailings.next"), json({{"record", 3}, {"of", 3}}));
    EXPECT_EQ(run("mailings.findRecipient", {{"text", "\u00E9MILE"}}), json({{"record", 3}}));
    // The search covers more than the name: "rome" finds Bob by his city, and the paragraph then
    // shows his record.
    EXPECT_EQ(run("mailings.findRecipient", {{"text", "rome"}}), json({{"record", 2}}));
    EXPECT_NE(para(0).plain_text().find("Bob"), std::string::npos) << para(0).plain_text();
    EXPECT_EQ(fails("mailings.findRecipient", {{"text", "Paris"}}), "no matching recipient");
    EXPECT_EQ(fails("mailings.findRecipient"), "bad parameters: `text` (string) is required");
    run("mailings.filterRecipients", {{"rules", {{{"field", "City"}, {"value", "Oslo"}}}}});
    // Bob is still in the full list, but the filter on Oslo leaves him out and the search passes
    // over him.
    EXPECT_EQ(fails("mailings.findRecipient", {{"text", "Bob"}}), "no matching recipient");
    EXPECT_EQ(run("mailings.highlightFields"), json({{"value", true}}));
    EXPECT_EQ(run("mailings.highlightFields", {{"value", true}}), json({{"value", true}}));
}

TEST_F(MergeHandlers, CheckErrorsNamesUnknownFieldsOnce) {
    load("x");
    EXPECT_EQ(run("mailings.checkErrors"), json({{"ok", true}, {"unknownFields", json::array()}, {"records", 0}}));
    caret(0, 1);
    for (const char* f : {"Name", "Zip", "Zip", "zip", "name"}) run("mailings.insertField", {{"field", f}});
    run("mailings.greetingLine");
    // Without a list every merge field is unknown. Repeats are dropped by exact spelling, so Zip
    // and zip both stay, in document order, and the greeting line adds no name.
    EXPECT_EQ(run("mailings.checkErrors")["unknownFields"], json({"Name", "Zip", "zip", "name"}));
    people();
    // Matching against the list's headers ignores case: Name and name both find the column, and
    // only the two spellings of zip are left.
    EXPECT_EQ(run("mailings.checkErrors"), json({{"ok", false}, {"unknownFields", {"Zip", "zip"}}, {"records", 3}}));
}

}  // namespace mail_merge_handler_tests
}  // namespace quirewell::engine
