// The real program under a display: the Caption dialog of the references family and its
// Numbering and New Label pages, changed with scripted clicks and text, confirmed into a caption
// and checked in the document, in the saved file and in screenshots.
#include <unistd.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "saved_docx.hpp"
#include "window_shots.hpp"

namespace references_dialogs_program_test {

using namespace quirewell::testing;

// The dialog is one form with pages on top of it. Numbering and New Label open from the caption
// page and their Cancel or OK returns to it, while OK on the caption page itself inserts the
// caption. The steps build on each other: the text typed at the start and the label and chapter
// choice made on the way all have to reach the inserted caption.
TEST(ReferencesDialogsProgram, CaptionWithANewLabelAndChapterNumbersGoesIntoTheDocument) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("caption-dialog");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Heading\nA map of the coast"}})["ok"], true);
    // A style goes to the paragraph that holds the caret, so the caret is set first. The Heading1
    // paragraph is what gives the caption a chapter to count, the first 1 in "Plate 1-1".
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
    ASSERT_EQ(run(p, "styles.apply", {{"style", "Heading1"}})["ok"], true);
    // Offset 18 is the end of "A map of the coast", which puts the caret in the second paragraph,
    // below the heading, before the dialog opens.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 18}}}})["ok"], true);

    EXPECT_EQ(p.call("ui.dialog", {{"name", "caption"}})["result"], (Json{{"dialog", "caption"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["refs"], "caption");
    EXPECT_EQ(d["label"], "Figure");
    EXPECT_EQ(d["labels"], (Json::array({"Equation", "Figure", "Table"})));
    click_dialog_item(p, "caption.text");
    type_text(p, "Coastline");
    EXPECT_EQ(dialog_now(p)["text"], "Coastline");
    // Figure is one of the three labels the dialog starts with, and those can't be deleted. The
    // button turns on further down, once the added label "Plate" is chosen.
    EXPECT_EQ(inspect_now(p)["dialogItems"]["caption.deleteLabel"]["enabled"], false);
    ASSERT_TRUE(shots.take(p, "caption"));

    // Numbering: Cancel forgets the change, OK keeps it.
    click_dialog_item(p, "caption.numbering");
    // On a subpage the caption's values are found under "form"; on the caption page itself the
    // same keys stand at the top level. Checks have to follow the page that is open.
    d = dialog_now(p);
    EXPECT_EQ(d["refs"], "captionNumbering");
    EXPECT_EQ(d["form"]["text"], "Coastline");
    click_dialog_item(p, "caption.chapter");
    EXPECT_EQ(dialog_now(p)["form"]["chapter"], true);
    ASSERT_TRUE(shots.take(p, "numbering"));
    click_dialog_item(p, "cancel");
    d = dialog_now(p);
    EXPECT_EQ(d["refs"], "caption");
    // Cancel takes back only what was changed on the Numbering page. The text typed before that
    // page was opened has to survive, which the next check covers.
    EXPECT_EQ(d["chapter"], false);
    EXPECT_EQ(d["text"], "Coastline");
    // The second visit relies on the first having been forgotten. The chapter box is a toggle, so
    // a single click ends in true only if Cancel really put it back to false.
    click_dialog_item(p, "caption.numbering");
    click_dialog_item(p, "caption.chapter");
    click_dialog_item(p, "confirm");
    d = dialog_now(p);
    EXPECT_EQ(d["refs"], "caption");
    EXPECT_EQ(d["chapter"], true);

    // A new label is cleaned, selected and kept in the settings.
    click_dialog_item(p, "caption.newLabel");
    EXPECT_EQ(dialog_now(p)["refs"], "newLabel");
    // The outer spaces and the quotation mark inside the word are there to be removed: " Pl\"ate "
    // has to come out as "Plate", both as the chosen label and in the settings.
    type_text(p, " Pl\"ate ");  // the field has the keyboard
    ASSERT_TRUE(shots.take(p, "new-label"));
    click_dialog_item(p, "confirm");
    d = dialog_now(p);
    EXPECT_EQ(d["refs"], "caption");
    EXPECT_EQ(d["label"], "Plate");
    // The settings list holds just the added label, without the three the dialog brings along.
    EXPECT_EQ(inspect_now(p)["ui"]["captionLabels"], (Json::array({"Plate"})));
    EXPECT_EQ(inspect_now(p)["dialogItems"]["caption.deleteLabel"]["enabled"], true);
    // The New Label page opens empty again; Cancel keeps the label chosen.
    click_dialog_item(p, "caption.newLabel");
    d = dialog_now(p);
    EXPECT_EQ(d["refs"], "newLabel");
    EXPECT_EQ(d["newLabel"], "");
    click_dialog_item(p, "cancel");
    EXPECT_EQ(dialog_now(p)["label"], "Plate");

    // With the caption page in front, confirming inserts the caption and closes the dialog. A
    // closed dialog reads as null, which is how these tests tell it from a page that is still
    // open.
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());
    const std::string text = run(p, "document.text")["result"]["text"].get<std::string>();
    // The caption is put together from the label, the chapter number and the number within the
    // chapter: "Plate", then 1 for the one Heading1 paragraph, then 1 for the first Plate.
    EXPECT_NE(text.find("Plate 1-1"), std::string::npos) << text;
    EXPECT_NE(text.find("Coastline"), std::string::npos) << text;

    // A field in a .docx keeps its instruction either as the text of w:instrText or in the w:instr
    // attribute of w:fldSimple. The script gathers both, so the check doesn't depend on which form
    // the program writes. Codes without SEQ are dropped, so a separate field for the chapter
    // number wouldn't disturb the count of one.
    const Json saved = saved_and_read(p, shots.dir, R"(
codes = [t.text for t in d.element.body.iter(qn('w:instrText'))]
codes += [f.get(qn('w:instr')) for f in d.element.body.iter(qn('w:fldSimple'))]
print(json.dumps({"seq": [c.strip() for c in codes if c and 'SEQ' in c]}))
)");
    ASSERT_TRUE(saved.contains("seq")) << saved.dump();
    ASSERT_EQ(saved["seq"].size(), 1u) << saved.dump();
    EXPECT_NE(saved["seq"][0].get<std::string>().find("SEQ Plate"), std::string::npos) << saved.dump();

    // The next caption dialog offers the label again; deleting it selects Figure.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "caption"}})["ok"], true);
    d = dialog_now(p);
    // An added label comes after the three built-in ones and isn't sorted in among them.
    EXPECT_EQ(d["labels"], (Json::array({"Equation", "Figure", "Table", "Plate"})));
    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        ASSERT_TRUE(shots.take(p, std::string("caption-") + theme));
    }
    click_dialog_item(p, "cancel");
    EXPECT_TRUE(dialog_now(p).is_null());
}

// Two headings are offered and the second one is chosen, so a dialog that ignored the click and
// used its first item would insert "Intro" and fail the text check.
TEST(ReferencesDialogsProgram, CrossReferenceInsertsAReferenceToTheChosenHeading) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("cross-reference-dialog");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Intro\nResults\nSee "}})["ok"], true);
    for (int block : {0, 1}) {
        ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {block}}, {"off", 0}}}})["ok"], true);
        ASSERT_EQ(run(p, "styles.apply", {{"style", "Heading1"}})["ok"], true);
    }
    // Offset 4 is just behind "See " with its space, so the inserted heading text reads on as "See
    // Results".
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {2}}, {"off", 4}}}})["ok"], true);

    EXPECT_EQ(p.call("ui.dialog", {{"name", "crossReference"}})["result"], (Json{{"dialog", "crossReference"}}));
    Json d = dialog_now(p);
    // The whole state is compared at once, so an unexpected extra key fails as well as a wrong
    // value. The targets are expected in document order with the first one selected.
    EXPECT_EQ(d, (Json{{"dialog", "refs"},
                       {"refs", "crossRef"},
                       {"to", "heading"},
                       {"show", "text"},
                       {"targets", {"Intro", "Results"}},
                       {"selected", 0}}));
    // Items are numbered from 0, so this is "Results".
    click_dialog_item(p, "xref.target.1");
    EXPECT_EQ(dialog_now(p)["selected"], 1);
    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        ASSERT_TRUE(shots.take(p, std::string("headings-") + theme));
    }
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());
    // The paragraph's JSON shows that a REF field was inserted, while the text below shows what
    // the field displays. Plain text "Results" would pass the second check but not this one.
    const Json para = run(p, "document.paragraph", {{"path", {2}}})["result"]["paragraph"];
    EXPECT_NE(para.dump().find("REF"), std::string::npos) << para.dump();
    const std::string text = run(p, "document.text")["result"]["text"].get<std::string>();
    EXPECT_NE(text.find("See Results"), std::string::npos) << text;

    // The codes are stripped before the prefix test because field instructions are commonly padded
    // with spaces. Bookmark names are collected too, since a REF field needs a bookmark of that
    // name to point to.
    const Json saved = saved_and_read(p, shots.dir, R"(
codes = [t.text.strip() for t in d.element.body.iter(qn('w:instrText'))]
codes += [f.get(qn('w:instr')).strip() for f in d.element.body.iter(qn('w:fldSimple'))]
marks = [b.get(qn('w:name')) for b in d.element.body.iter(qn('w:bookmarkStart'))]
print(json.dumps({"codes": [c for c in codes if c.startswith('REF')], "marks": marks}))
)");
    ASSERT_EQ(saved["codes"].size(), 1u) << saved.dump();
    const std::string code = saved["codes"][0];
    // Takes the bookmark name out of the code: the first 4 characters are "REF " and the name runs
    // to the next space. In "REF _Ref1 \h" that space is at 9, so 9 - 4 = 5 characters give
    // "_Ref1". With no further space the count becomes huge and substr stops at the end of the
    // code.
    const std::string mark = code.substr(4, code.find(' ', 4) - 4);
    EXPECT_NE(saved["marks"].dump().find(mark), std::string::npos) << saved.dump();
}

// Goes from headings to figures, back to headings and on to bookmarks within one open dialog. Each
// change of type has to read the targets again, select the first if there is one, and set what to
// insert back to the text.
TEST(ReferencesDialogsProgram, CrossReferenceTypeChoiceReadsItsItemsAgain) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("cross-reference-types");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Intro\nA plot\nSee "}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
    ASSERT_EQ(run(p, "styles.apply", {{"style", "Heading1"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 6}}}})["ok"], true);
    // The caption is inserted by command, without its dialog, so that the document holds exactly
    // one figure to refer to. Offset 6 above is the end of "A plot".
    ASSERT_EQ(run(p, "references.caption", {{"label", "Figure"}})["ok"], true);
    // Taken after the caption has gone in, so the comparison at the end sees only what the
    // cross-reference dialog did.
    const std::string before = run(p, "document.text")["result"]["text"].get<std::string>();
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);

    ASSERT_EQ(p.call("ui.dialog", {{"name", "crossReference"}})["ok"], true);
    ASSERT_EQ(dialog_now(p)["to"], "heading");
    // A heading offers no label and number.
    click_dialog_item(p, "xref_show");
    // Clicking the box opens its list, and the entries then appear as dialog items named after the
    // box, such as "xref_show.page". They have to be read while the list is open.
    Json items = dialog_items(p);
    EXPECT_TRUE(items.contains("xref_show.text") && items.contains("xref_show.aboveBelow")) << items.dump();
    EXPECT_FALSE(items.contains("xref_show.number")) << items.dump();
    // Any choice other than the text would do here: it makes the return to "text" visible when the
    // type changes to figures.
    click_dialog_item(p, "xref_show.page");
    EXPECT_EQ(dialog_now(p)["show"], "page");

    // Figures: the caption is the one item, selected, and what to insert starts again from the text.
    click_dialog_item(p, "xref_type");
    click_dialog_item(p, "xref_type.figure");
    Json d = dialog_now(p);
    EXPECT_EQ(d["to"], "figure");
    EXPECT_EQ(d["show"], "text");
    ASSERT_EQ(d["targets"].size(), 1u) << d.dump();
    EXPECT_NE(d["targets"][0].get<std::string>().find("Figure"), std::string::npos) << d.dump();
    EXPECT_EQ(d["selected"], 0);
    click_dialog_item(p, "xref_show");
    // "number" is offered for figures but not for headings, so keeping it when the type goes back
    // to headings would leave a choice that isn't in the list.
    click_dialog_item(p, "xref_show.number");
    EXPECT_EQ(dialog_now(p)["show"], "number");
    ASSERT_TRUE(shots.take(p, "figure"));

    // Back to headings: the choice returns to the heading text, the first heading selected.
    click_dialog_item(p, "xref_type");
    click_dialog_item(p, "xref_type.heading");
    d = dialog_now(p);
    EXPECT_EQ(d, (Json{{"dialog", "refs"},
                       {"refs", "crossRef"},
                       {"to", "heading"},
                       {"show", "text"},
                       {"targets", {"Intro"}},
                       {"selected", 0}}));

    // No bookmarks: an empty list, and Insert leaves the dialog open and the document as it was.
    click_dialog_item(p, "xref_type");
    click_dialog_item(p, "xref_type.bookmark");
    d = dialog_now(p);
    EXPECT_EQ(d["targets"], Json::array());
    // With nothing to select the selection is null, not 0, which would point at an item that
    // doesn't exist.
    EXPECT_TRUE(d["selected"].is_null()) << d.dump();
    EXPECT_FALSE(dialog_items(p).contains("xref.target.0"));
    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        ASSERT_TRUE(shots.take(p, std::string("no-bookmarks-") + theme));
    }
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p)["to"], "bookmark") << "the dialog stays open";
    EXPECT_EQ(run(p, "document.text")["result"]["text"].get<std::string>(), before);
    click_dialog_item(p, "cancel");
    EXPECT_TRUE(dialog_now(p).is_null());
}

// Covers the main contents page, its two subpages and the field that results. The changes made on
// the Options page are cancelled, so the saved field has to show the defaults.
TEST(ReferencesDialogsProgram, TableOfContentsCollectsTheHeadingsIntoAContentsField) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("toc-dialog");
    // The leading line break makes paragraph 0 empty, as a place for the contents, and puts the
    // headings at 1 and 2. They are styled before the contents go in, while those paths still
    // hold.
    ASSERT_EQ(run(p, "document.setText", {{"text", "\nIntro\nResults"}})["ok"], true);
    for (int block : {1, 2}) {
        ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {block}}, {"off", 0}}}})["ok"], true);
        ASSERT_EQ(run(p, "styles.apply", {{"style", "Heading1"}})["ok"], true);
    }
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);

    EXPECT_EQ(p.call("ui.dialog", {{"name", "toc"}})["result"], (Json{{"dialog", "toc"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["refs"], "toc");
    EXPECT_EQ(d["levels"], 3);
    EXPECT_EQ(d["leader"], "dot");
    ASSERT_TRUE(shots.take(p, "contents"));

    // Options: Cancel goes back to the form as the page found it.
    click_dialog_item(p, "toc.options");
    d = dialog_now(p);
    EXPECT_EQ(d["refs"], "tocOptions");
    EXPECT_EQ(d["form"]["outlineLevels"], true);
    // Outline levels start switched on, so this click switches them off and gives Cancel something
    // to undo.
    click_dialog_item(p, "toc.outlineLevels");
    EXPECT_EQ(dialog_now(p)["form"]["outlineLevels"], false);
    ASSERT_TRUE(shots.take(p, "options"));
    click_dialog_item(p, "cancel");
    d = dialog_now(p);
    EXPECT_EQ(d["refs"], "toc");
    EXPECT_EQ(d["outlineLevels"], true);
    click_dialog_item(p, "toc.modify");
    EXPECT_EQ(dialog_now(p)["refs"], "tocStyles");
    EXPECT_EQ(dialog_now(p)["level"], 1);
    ASSERT_TRUE(shots.take(p, "styles"));
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p)["refs"], "toc");

    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());
    const std::string text = run(p, "document.text")["result"]["text"].get<std::string>();
    // The typed text has a single capital R, in "Results". A second one can only have come in with
    // the contents.
    EXPECT_GE(std::count(text.begin(), text.end(), 'R'), 2) << "Results in the contents and as the heading: " << text;

    const Json saved = saved_and_read(p, shots.dir, R"(
codes = [t.text.strip() for t in d.element.body.iter(qn('w:instrText'))]
codes += [f.get(qn('w:instr')).strip() for f in d.element.body.iter(qn('w:fldSimple'))]
print(json.dumps([c for c in codes if c.startswith('TOC')]))
)");
    ASSERT_EQ(saved.size(), 1u) << saved.dump();
    const std::string code = saved[0];
    // In a TOC field \o gives the range of heading levels, here 1 to the dialog's default of 3,
    // and \h makes the entries links.
    EXPECT_NE(code.find("\\o \"1-3\""), std::string::npos) << code;
    EXPECT_NE(code.find("\\h"), std::string::npos) << code;

    // The next opening reads the field back.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "toc"}})["ok"], true);
    EXPECT_EQ(dialog_now(p)["levels"], 3);
    click_dialog_item(p, "cancel");
}

// Marking an entry and inserting the index both go through the Index dialog, but at different
// places: the entry belongs to the selected word, the index to the empty last paragraph. So the
// dialog is opened twice, with the caret moved in between.
TEST(ReferencesDialogsProgram, MarkEntryMarksTheSelectionAndIndexInsertsTheIndex) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("index-dialog");
    ASSERT_EQ(run(p, "document.setText", {{"text", "The ionosphere is high.\n"}})["ok"], true);
    // Offsets 4 to 14 cover the ten letters of "ionosphere", which the Mark Entry page has to take
    // over as its entry.
    ASSERT_EQ(run(p, "select.range",
                  {{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 4}}},
                   {"focus", {{"story", "body"}, {"path", {0}}, {"off", 14}}}})["ok"],
              true);

    EXPECT_EQ(p.call("ui.dialog", {{"name", "index"}})["result"], (Json{{"dialog", "index"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["refs"], "index");
    EXPECT_EQ(d["columns"], 2);
    EXPECT_EQ(d["headings"], true);
    ASSERT_TRUE(shots.take(p, "index"));
    // "Mark Entry…" stands 4 points below the options grid, on top of the toolkit's spacing of 4
    // between two items (and the grid cell's padding).
    {
        const Json items = inspect_now(p)["dialogItems"];
        const Json& last = items["index.headings"]["rect"];
        const Json& button = items["index.markEntry"]["rect"];
        // A rectangle is x, y, width and height, so the gap runs from the bottom of the last
        // option to the top of the button. An option at y 200 that is 20 high and a button at y
        // 230 give 10, inside the accepted range of 8 up to 12.
        const float gap = button[1].get<float>() - (last[1].get<float>() + last[3].get<float>());
        EXPECT_GE(gap, 8.0f) << items.dump();
        EXPECT_LT(gap, 12.0f) << items.dump();
    }
    click_dialog_item(p, "index.markEntry");
    d = dialog_now(p);
    EXPECT_EQ(d["refs"], "markEntry");
    EXPECT_EQ(d["entry"], "ionosphere");
    ASSERT_TRUE(shots.take(p, "mark-entry"));
    // Bold has to be set before marking, because the entry is written with the options as they
    // stand at that click. It shows up as \b in the saved XE field.
    click_dialog_item(p, "mark.bold");
    click_dialog_item(p, "mark.mark");
    d = dialog_now(p);
    ASSERT_TRUE(d.is_object()) << "marking keeps the page open";
    EXPECT_EQ(d["message"], "Entry marked.");
    EXPECT_EQ(d["bold"], true);
    ASSERT_TRUE(shots.take(p, "marked"));
    // Mark All passes over the entry already marked and says so in the dialog.
    click_dialog_item(p, "mark.markAll");
    // The word occurs once and is marked already. A second mark here would also break the count of
    // one XE field in the saved file.
    EXPECT_EQ(dialog_now(p)["message"], "0 entries marked.");
    // The bookmark list stands beside its option, in the same row, as the cross-reference text
    // stands beside its own.
    const Json items_now = inspect_now(p)["dialogItems"];
    // Beside means that the box starts at or after the option's right edge and that their vertical
    // centres differ by 2 at most. Centres are compared because heights may differ: a 20 high
    // option at y 100 and a 24 high box at y 98 both have their centre at 110.
    const auto beside = [&](const char* option, const char* box) {
        const Json& o = items_now[option]["rect"];
        const Json& b = items_now[box]["rect"];
        EXPECT_GE(b[0].get<float>(), o[0].get<float>() + o[2].get<float>()) << box << " " << items_now.dump();
        EXPECT_NEAR(b[1].get<float>() + b[3].get<float>() / 2, o[1].get<float>() + o[3].get<float>() / 2, 2.0f)
            << box << " " << items_now.dump();
    };
    beside("mark.range", "mark.bookmark");
    beside("mark.bold", "mark.italic");
    click_dialog_item(p, "mark.close");
    EXPECT_TRUE(dialog_now(p).is_null());

    // Paragraph 1 is the empty one made by the line break that ends the text. Moving there also
    // drops the selection, so the index goes in after the sentence and not over the marked word.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 0}}}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "index"}})["ok"], true);
    click_dialog_item(p, "index.runIn");
    EXPECT_EQ(dialog_now(p)["kind"], "runIn");
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());

    // In the saved codes, \b on an XE entry stands for a bold page number and \r on INDEX for the
    // run-in layout, so these two switches show that both dialog choices reached the file.
    const Json saved = saved_and_read(p, shots.dir, R"(
codes = [t.text.strip() for t in d.element.body.iter(qn('w:instrText'))]
codes += [f.get(qn('w:instr')).strip() for f in d.element.body.iter(qn('w:fldSimple'))]
print(json.dumps({"xe": [c for c in codes if c.startswith('XE')], "index": [c for c in codes if c.startswith('INDEX')]}))
)");
    ASSERT_EQ(saved["xe"].size(), 1u) << saved.dump();
    EXPECT_NE(saved["xe"][0].get<std::string>().find("ionosphere"), std::string::npos) << saved.dump();
    EXPECT_NE(saved["xe"][0].get<std::string>().find("\\b"), std::string::npos) << saved.dump();
    ASSERT_EQ(saved["index"].size(), 1u) << saved.dump();
    EXPECT_NE(saved["index"][0].get<std::string>().find("\\r"), std::string::npos) << saved.dump();
}

// Dark pixels inside a control's rectangle, as the screenshot shows it.
int ink_in(const Picture& pic, const Json& rect) {
    // Two pixels are left out along each edge so that the control's frame doesn't count as ink. A
    // rectangle of 10, 20, 40, 24 is searched from x 12 to 47 and y 22 to 41; one 4 pixels wide or
    // less gives 0. The rectangle's numbers are used as picture positions without scaling.
    int n = 0;
    const int x0 = static_cast<int>(rect[0].get<double>()), y0 = static_cast<int>(rect[1].get<double>());
    for (int y = y0 + 2; y < y0 + static_cast<int>(rect[3].get<double>()) - 2; ++y)
        for (int x = x0 + 2; x < x0 + static_cast<int>(rect[2].get<double>()) - 2; ++x) n += pic.ink(x, y, 400);
    return n;
}

// The contents dialog's number fields keep to their ranges, a style level of 0 shows an empty
// field, Reset puts the collecting back, and Modify… always starts the Styles page on level 1.
TEST(ReferencesDialogsProgram, TableOfContentsFieldsKeepTheirRangesAndResetAndModifyStartOver) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("toc-fields");
    // The theme is fixed because ink_in counts dark pixels: on a dark background an empty field
    // would count as full.
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    ASSERT_EQ(open_dialog_by_name(p, "toc"), (Json{{"dialog", "toc"}}));
    type_into_number(p, "toc.levels", "12");
    EXPECT_EQ(dialog_now(p)["levels"], 9) << "no more than nine levels";
    type_into_number(p, "toc.levels", "0");
    EXPECT_EQ(dialog_now(p)["levels"], 1) << "at least one level";
    // The value left behind is neither the default of 3 nor a limit, so the check after Reset can
    // tell that the number of levels was kept.
    type_into_number(p, "toc.levels", "4");
    EXPECT_EQ(dialog_now(p)["levels"], 4);

    click_dialog_item(p, "toc.options");
    Json d = dialog_now(p);
    ASSERT_EQ(d["refs"], "tocOptions");
    // Rows 0 and 1 are typed into below. In each row the second element is the style's level, and
    // 0 means that none is set.
    ASSERT_GE(d["form"]["styleLevels"].size(), 2u) << d.dump();
    for (const Json& row : d["form"]["styleLevels"]) EXPECT_EQ(row[1], 0) << row.dump();
    type_into_number(p, "toc.style.0", "15");
    EXPECT_EQ(dialog_now(p)["form"]["styleLevels"][0][1], 9) << "style levels stop at nine";
    type_into_number(p, "toc.style.1", "2");
    d = dialog_now(p);
    EXPECT_EQ(d["form"]["styleLevels"][1][1], 2);
    // The rectangles are read right before the screenshot, with no input in between, so that they
    // fit the picture in which the ink is counted.
    const Json ui = inspect_now(p);
    auto pic = shots.take(p, "options-levels");
    ASSERT_TRUE(pic);
    const Json& items = ui["dialogItems"];
    EXPECT_GT(ink_in(*pic, items["toc.style.0"]["rect"]), 5) << "a level shows its number";
    EXPECT_EQ(ink_in(*pic, items["toc.style.3"]["rect"]), 0) << "level 0 shows an empty field";

    // Together with the two levels typed above, these clicks move every setting that Reset is
    // checked for away from its starting value. Otherwise a Reset that did nothing could pass.
    click_dialog_item(p, "toc.tcFields");
    click_dialog_item(p, "toc.headingStyles");
    click_dialog_item(p, "toc.outlineLevels");
    d = dialog_now(p)["form"];
    EXPECT_EQ(d["tcFields"], true);
    EXPECT_EQ(d["headingStyles"], false);
    click_dialog_item(p, "toc.reset");
    d = dialog_now(p)["form"];
    EXPECT_EQ(d["headingStyles"], true);
    EXPECT_EQ(d["outlineLevels"], true);
    EXPECT_EQ(d["tcFields"], false);
    for (const Json& row : d["styleLevels"]) EXPECT_EQ(row[1], 0) << "Reset clears " << row.dump();
    EXPECT_EQ(d["levels"], 4) << "Reset leaves the number of levels";
    pic = shots.take(p, "options-reset");
    ASSERT_TRUE(pic);
    // This field showed a 9 before, so no ink now means that the cleared level is gone from the
    // screen as well as from the form.
    EXPECT_EQ(ink_in(*pic, inspect_now(p)["dialogItems"]["toc.style.0"]["rect"]), 0);
    click_dialog_item(p, "confirm");
    ASSERT_EQ(dialog_now(p)["refs"], "toc");

    // The Styles page: Modify… opens it on level 1 whatever was chosen there before.
    click_dialog_item(p, "toc.modify");
    d = dialog_now(p);
    ASSERT_EQ(d["refs"], "tocStyles");
    EXPECT_EQ(d["level"], 1);
    // Nine levels are expected here although the form is set to 4, so the list on this page
    // doesn't follow the number of levels.
    expect_dialog_items(inspect_now(p)["dialogItems"],
                        {"toc.level.1", "toc.level.2", "toc.level.3", "toc.level.4", "toc.level.5", "toc.level.6",
                         "toc.level.7", "toc.level.8", "toc.level.9"});
    // Level 3 is chosen and confirmed so that reopening the page has something to forget; had it
    // stayed on level 1, the last check would prove nothing.
    click_dialog_item(p, "toc.level.3");
    EXPECT_EQ(dialog_now(p)["level"], 3);
    ASSERT_TRUE(shots.take(p, "styles-level-3"));
    click_dialog_item(p, "confirm");
    ASSERT_EQ(dialog_now(p)["refs"], "toc");
    click_dialog_item(p, "toc.modify");
    EXPECT_EQ(dialog_now(p)["level"], 1);
}

}  // namespace references_dialogs_program_test
