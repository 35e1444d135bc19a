// The real program under a display: the Envelopes, Labels and Define New Multilevel List dialogs
// opened through the control channel, edited with scripted clicks and typing, confirmed into the
// document and checked in the saved file, in the exported PDF's text and in screenshots (light
// and dark, English and German).
#include <unistd.h>

#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "saved_docx.hpp"
#include "window_shots.hpp"

namespace mailing_list_dialogs_program_test {

using namespace quirewell::testing;

// The dialog open now, in both themes and both languages, kept as screenshots; every control it
// drew lies inside its window and the window inside the program's.
void mailing_looks(Program& p, Shots& shots, const std::string& name) {
    // The language loop is the outer one, so the pictures come as en-light, en-dark, de-light,
    // de-dark, with the dialog left open throughout.
    for (const char* language : {"en", "de"}) {
        ASSERT_EQ(p.call("ui.language", {{"value", language}})["ok"], true);
        for (const char* theme : {"light", "dark"}) {
            SCOPED_TRACE(name + " " + language + " " + theme);
            ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
            // Frames pass before the state is read, so that the layout and the picture taken next
            // both show the new language and theme.
            frames(p, 4);
            const Json ui = inspect_now(p);
            const auto pic = shots.take(p, name + "-" + language + "-" + theme);
            ASSERT_TRUE(pic);
            expect_dialog_inside(ui, *pic);
            EXPECT_GE(ui["dialogRect"][1].get<double>(), 0);
        }
    }
    // The loops end in German and dark. Going back lets the caller carry on with the same open
    // dialog in English and light.
    ASSERT_EQ(p.call("ui.language", {{"value", "en"}})["ok"], true);
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
}

// A place in the body text: the path holds one zero-based paragraph index, and the offset counts
// characters, so (1, 15) is the end of "12 Harbour Road".
Json body_pos(int block, int off) { return {{"story", "body"}, {"path", {block}}, {"off", off}}; }

// One program runs through both halves: the envelope is made from the selected address and saved,
// then the label replaces that document with a new one.
TEST(MailingListDialogsProgram, AnEnvelopeGoesBeforeTheLetterAndASingleLabelOntoANewSheet) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("mailing-dialogs");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Ann Lee\n12 Harbour Road\nDear Ann,"}})["ok"], true);
    // The selection stops before "Dear Ann,", and the dialog is expected to offer just these two
    // lines as the delivery address.
    ASSERT_EQ(run(p, "select.range", {{"anchor", body_pos(0, 0)}, {"focus", body_pos(1, 15)}})["ok"], true);

    // The Mailings tab's button runs the command without arguments, which asks for the dialog.
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Mailings"}})["ok"], true);
    frames(p, 4);
    // Without this flag, a ribbon that lacks the button would skip the loop body and the failure
    // would show up later, in the dialog checks.
    bool clicked = false;
    const Json ribbon = inspect_now(p)["ribbon"];
    for (const Json& c : ribbon["controls"])
        if (c["id"] == "mailings.envelopes") {
            // The rectangle is left, top, width, height; the click goes to its centre.
            const Json& r = c["rect"];
            ASSERT_EQ(p.call("ui.click", {{"x", r[0].get<float>() + r[2].get<float>() / 2},
                                          {"y", r[1].get<float>() + r[3].get<float>() / 2}})["ok"],
                      true);
            clicked = true;
        }
    ASSERT_TRUE(clicked) << ribbon.dump();
    Json d = dialog_now(p);
    EXPECT_EQ(d["form"], "envelopes");
    EXPECT_EQ(d["delivery"], "Ann Lee\n12 Harbour Road");
    click_dialog_item(p, "envelopes.return");
    type_text(p, "PO Box 4");
    // The first click opens the size list, whose entries can then be clicked by index; the dialog
    // reports the same index, 3, as its size.
    click_dialog_item(p, "env_size");
    click_dialog_item(p, "env_size.3");
    d = dialog_now(p);
    EXPECT_EQ(d["ret"], "PO Box 4");
    EXPECT_EQ(d["size"], 3);
    mailing_looks(p, shots, "envelopes");
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());
    const std::string text = run(p, "document.text")["result"]["text"].get<std::string>();
    // If the return address were missing, find would give npos, the largest value, and the
    // comparison would fail.
    EXPECT_LT(text.find("PO Box 4"), text.find("Dear Ann,")) << text;

    const Json envelope = saved_and_read(p, shots.dir, R"(
s = d.sections[0]
print(json.dumps({"w": round(s.page_width.pt, 1), "h": round(s.page_height.pt, 1),
                  "landscape": s.orientation == 1, "first": d.paragraphs[0].text,
                  "sections": len(d.sections)}))
)");
    // 623.6 by 311.8 points is 220 by 110 mm. The envelope has a section of its own in front of
    // the letter's, hence two sections.
    EXPECT_EQ(envelope,
              (Json{{"w", 623.6}, {"h", 311.8}, {"landscape", true}, {"first", "PO Box 4"}, {"sections", 2}}));

    // Labels: a single label of an A4 sheet, typed in, on a new document.
    EXPECT_EQ(p.call("ui.dialog", {{"name", "labels"}})["result"], (Json{{"dialog", "labels"}}));
    EXPECT_EQ(inspect_now(p)["dialogItems"]["confirm"]["enabled"], false) << "nothing to print yet";
    click_dialog_item(p, "labels.text");
    type_text(p, "Bo Ek");
    click_dialog_item(p, "label_product");
    click_dialog_item(p, "label_product.6");
    click_dialog_item(p, "labels.single");
    d = dialog_now(p);
    EXPECT_EQ(d["text"], "Bo Ek");
    EXPECT_EQ(d["product"], 6);
    EXPECT_EQ(d["single"], true);
    EXPECT_EQ(inspect_now(p)["dialogItems"]["labels.col"]["enabled"], true);
    mailing_looks(p, shots, "labels");
    click_dialog_item(p, "confirm");
    // Confirming starts a new document, so the question about unsaved changes may come first. The
    // test accepts both courses and discards the old document if asked.
    if (const Json after = dialog_now(p); after.is_object() && after["dialog"] == "saveChanges") {
        ASSERT_EQ(p.call("ui.saveChanges", {{"answer", "dontSave"}})["ok"], true);
    }
    EXPECT_TRUE(dialog_now(p).is_null());

    const Json sheet = saved_and_read(p, shots.dir, R"(
s = d.sections[0]
t = d.tables[0]
cells = [c.text for c in t.rows[0].cells]
print(json.dumps({"w": round(s.page_width.pt), "h": round(s.page_height.pt),
                  "first": cells[0], "filled": sum(1 for r in t.rows for c in r.cells if c.text)}))
)");
    // 595 by 842 points is A4, rounded. One filled cell in the whole table, the first, shows that
    // the single label was not repeated over the sheet.
    EXPECT_EQ(sheet, (Json{{"w", 595}, {"h", 842}, {"first", "Bo Ek"}, {"filled", 1}}));
}

// The list is checked in two places: the PDF shows the numbers of the first level, which all three
// paragraphs use, and the saved file shows the second level's settings too.
TEST(MailingListDialogsProgram, DefineListNumbersTheSelectionAsLaidOutAndSaved) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("define-list-dialog");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha\nBeta\nGamma"}})["ok"], true);
    ASSERT_EQ(run(p, "select.range", {{"anchor", body_pos(0, 0)}, {"focus", body_pos(2, 5)}})["ok"], true);

    EXPECT_EQ(p.call("ui.dialog", {{"name", "defineList"}})["result"], (Json{{"dialog", "defineList"}}));
    Json d = dialog_now(p);
    ASSERT_EQ(d["form"]["levels"].size(), 9u);
    EXPECT_EQ(d["form"]["level"], 0);
    EXPECT_EQ(d["form"]["levels"][0]["text"], "%1.");
    click_dialog_item(p, "mll_style");
    click_dialog_item(p, "mll_style.upperRoman");
    // Level controls count from 1 while the form's array counts from 0, so this click leads to the
    // changes seen in levels[1].
    click_dialog_item(p, "mll_level.2");
    EXPECT_TRUE(inspect_now(p)["dialogItems"].contains("mll_include"));
    click_dialog_item(p, "mll_include");
    click_dialog_item(p, "mll_include.1");
    click_dialog_item(p, "mll_style");
    click_dialog_item(p, "mll_style.lowerLetter");
    d = dialog_now(p);
    EXPECT_EQ(d["form"]["levels"][0]["format"], "upperRoman");
    EXPECT_EQ(d["form"]["levels"][1]["format"], "lowerLetter");
    // The included level's number comes after the level's own: with these formats "%2.%1" would
    // print as "a.I".
    EXPECT_EQ(d["form"]["levels"][1]["text"], "%2.%1");
    mailing_looks(p, shots, "define-list");
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());

    // What layout numbers: the exported PDF's text.
    const fs::path pdf = shots.dir / "list.pdf";
    ASSERT_EQ(p.call("file.exportPdf", {{"path", pdf.string()}})["ok"], true);
    // The trailing "-" sends the text to standard output, and 2>&1 adds error messages to it, so a
    // failed run explains itself in the assertion.
    const auto [status, laid] = quirewell::testing::run("pdftotext -layout '" + pdf.string() + "' - 2>&1");
    ASSERT_EQ(status, 0) << laid;
    // Tying the number to the start of a line matters: a bare "I." would also be found inside
    // "II." or "III.".
    for (const char* line : {"I\\.\\s+Alpha", "II\\.\\s+Beta", "III\\.\\s+Gamma"})
        EXPECT_TRUE(std::regex_search(laid, std::regex(std::string("(^|\\n)\\s*") + line))) << line << " in " << laid;

    // A paragraph names a num, which points to the abstractNum holding the levels, so the script
    // follows both links. Level keys are zero-based strings: "0" is the first level.
    const Json saved = saved_and_read(p, shots.dir, R"(
num_ids = [p._p.pPr.numPr.numId.val for p in d.paragraphs]
numbering = d.part.numbering_part.element
num = [n for n in numbering.findall(qn('w:num')) if int(n.get(qn('w:numId'))) == num_ids[0]][0]
abstract_id = num.find(qn('w:abstractNumId')).get(qn('w:val'))
abstract = [a for a in numbering.findall(qn('w:abstractNum')) if a.get(qn('w:abstractNumId')) == abstract_id][0]
levels = {}
for lvl in abstract.findall(qn('w:lvl')):
    levels[lvl.get(qn('w:ilvl'))] = [lvl.find(qn('w:numFmt')).get(qn('w:val')), lvl.find(qn('w:lvlText')).get(qn('w:val'))]
print(json.dumps({"same": len(set(num_ids)) == 1, "first": levels["0"], "second": levels["1"]}))
)");
    EXPECT_EQ(saved, (Json{{"same", true}, {"first", {"upperRoman", "%1."}}, {"second", {"lowerLetter", "%2.%1"}}}));
}

}  // namespace mailing_list_dialogs_program_test
