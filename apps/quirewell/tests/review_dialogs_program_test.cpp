// The real program under a display: Compare Documents with the revised file picked in the
// program's own file browser, confirmed into tracked changes that a saved file keeps; AutoCorrect
// adding a replacement that typing then makes; the manual hyphenation walk reached from the
// Hyphenation dialog putting an optional hyphen into a word. Each dialog is looked at in the
// light and dark themes, in English and German (kept with QW_KEEP_SHOTS).
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "saved_docx.hpp"
#include "window_shots.hpp"

namespace review_dialogs_program_test {

using namespace quirewell::testing;

void review_click_at(Program& p, const Json& r) {
    const float x = r[0].get<float>() + r[2].get<float>() / 2, y = r[1].get<float>() + r[3].get<float>() / 2;
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
    frames(p, 3);
}

void review_click(Program& p, const std::string& item) {
    const Json all = inspect_now(p)["dialogItems"];
    ASSERT_TRUE(all.contains(item)) << item << " in " << all.dump();
    ASSERT_EQ(all[item]["enabled"], true) << item;
    review_click_at(p, all[item]["rect"]);
}

// Clicks a text field, empties it and types the text.
void review_type_into(Program& p, const std::string& item, const std::string& text) {
    review_click(p, item);
    ASSERT_EQ(p.call("ui.key", {{"key", "A"}, {"cmd", true}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "Delete"}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", text}})["ok"], true);
    frames(p, 3);
}

// The open dialog in both themes and both languages, each picture inside the program's window;
// back in English and the light theme afterwards.
void review_looks(Program& p, Shots& shots, const std::string& name) {
    for (const char* language : {"en", "de"}) {
        ASSERT_EQ(p.call("ui.language", {{"value", language}})["ok"], true);
        for (const char* theme : {"light", "dark"}) {
            ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
            frames(p, 4);
            const Json ui = inspect_now(p);
            const auto pic = shots.take(p, name + "-" + language + "-" + theme);
            ASSERT_TRUE(pic);
            const Json box = ui["dialogRect"];
            ASSERT_TRUE(box.is_array()) << name;
            EXPECT_LE(box[0].get<double>() + box[2].get<double>(), pic->width) << name << " " << language;
            EXPECT_LE(box[1].get<double>() + box[3].get<double>(), pic->height) << name << " " << language;
        }
    }
    ASSERT_EQ(p.call("ui.language", {{"value", "en"}})["ok"], true);
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    frames(p, 3);
}

TEST(ReviewDialogsProgram, CompareTakesTheBrowsedFileAndMarksTheChanges) {
    REQUIRE_DISPLAY();
    Shots shots("compare-dialog");
    const fs::path revised = shots.dir / "revised.txt";
    std::ofstream(revised) << "The quick red fox\nSecond line";
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "TMPDIR=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "The quick brown fox\nSecond line"}})["ok"], true);

    EXPECT_EQ(p.call("ui.dialog", {{"name", "compare"}})["result"], (Json{{"dialog", "compare"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["originalCurrent"], true);
    EXPECT_EQ(inspect_now(p)["dialogItems"]["confirm"]["enabled"], false) << "no revised document yet";

    // Browse… opens the program's own file browser; the file picked in it is the revised one.
    review_click(p, "compare.revisedBrowse");
    ASSERT_TRUE(browser_drawn(p).is_object());
    pick_typed_name(p, revised.string());
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"].is_null(); }));
    d = dialog_now(p);
    EXPECT_EQ(d["revised"], revised.string());
    EXPECT_EQ(d["originalCurrent"], true) << "the revised slot leaves the original as it was";

    review_type_into(p, "compare.author", "Ode");
    review_click(p, "compare.more");
    review_click(p, "compare.characterLevel");
    review_click(p, "compare.showIn.original");
    d = dialog_now(p);
    EXPECT_EQ(d["author"], "Ode");
    EXPECT_EQ(d["characterLevel"], true);
    EXPECT_EQ(d["showIn"], "original");
    review_click(p, "compare.zuvaLevel");
    review_looks(p, shots, "compare");

    review_click(p, "confirm");
    const Json ui = inspect_now(p);
    EXPECT_TRUE(ui["dialog"].is_null()) << ui["dialog"].dump();
    EXPECT_EQ(ui["status"], "Compared: 1 change");

    const Json saved = saved_and_read(p, shots.dir, R"(
body = d.element.body
def texts(tag, inner):
    return ["".join(t.text or "" for t in e.iter(qn(inner))) for e in body.iter(qn(tag))]
print(json.dumps({"ins": texts('w:ins', 'w:t'), "del": texts('w:del', 'w:delText'),
                  "authors": sorted({e.get(qn('w:author')) for e in body.iter(qn('w:ins'))})}))
)");
    EXPECT_EQ(saved, (Json{{"ins", {"red "}}, {"del", {"brown "}}, {"authors", {"Ode"}}}));
}

// Compare's default "Show changes in: New document" leaves an untitled result in the open
// document's place: with unsaved changes it asks first, and Cancel keeps the document as it was.
TEST(ReviewDialogsProgram, CompareIntoANewDocumentAsksAboutUnsavedChanges) {
    REQUIRE_DISPLAY();
    Shots shots("compare-unsaved");
    const fs::path revised = shots.dir / "revised.txt";
    std::ofstream(revised) << "The quick red fox";
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "TMPDIR=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("file.saveAs", {{"path", (shots.dir / "kept.docx").string()}})["ok"], true);
    // The saved document would be saved again by AutoSave while the dialog is filled in on a slow machine.
    ASSERT_EQ(p.call("file.autosave", {{"value", false}})["ok"], true);
    ASSERT_EQ(p.call("text.insert", {{"text", "The quick brown fox"}})["ok"], true);
    ASSERT_EQ(inspect_now(p)["dirty"], true);

    for (const char* answer : {"cancel", "dontSave"}) {
        EXPECT_EQ(p.call("ui.dialog", {{"name", "compare"}})["result"], (Json{{"dialog", "compare"}}));
        review_type_into(p, "compare.revised", revised.string());
        ASSERT_TRUE(until([&] { return dialog_now(p)["revised"] == revised.string(); })) << dialog_now(p).dump();
        EXPECT_EQ(dialog_now(p)["showIn"], "new");
        review_click(p, "confirm");

        Json asked;
        ASSERT_TRUE(until([&] {
            asked = dialog_now(p);
            return asked.is_object() && asked["dialog"] == "saveChanges";
        })) << answer
            << ": " << asked.dump() << " status " << inspect_now(p)["status"].dump() << " title "
            << inspect_now(p)["title"].dump();
        EXPECT_EQ(asked["then"], "review.compare");
        EXPECT_EQ(asked["name"], "kept.docx");
        ASSERT_EQ(p.call("ui.saveChanges", {{"answer", answer}})["ok"], true);
        frames(p);
        if (std::string(answer) == "cancel") {
            const Json kept = inspect_now(p);
            EXPECT_EQ(kept["title"], "kept") << "Cancel keeps the document in the window";
            EXPECT_EQ(kept["dirty"], true);
            EXPECT_TRUE(kept["dialog"].is_null()) << kept["dialog"].dump();
        }
    }
    // Cancel changed nothing; Don't Save compared into an untitled document.
    const Json ui = inspect_now(p);
    EXPECT_TRUE(ui["dialog"].is_null()) << ui["dialog"].dump();
    EXPECT_NE(ui["title"], "kept");
    EXPECT_EQ(ui["dirty"], true);
}

TEST(ReviewDialogsProgram, AutoCorrectAddsAReplacementThatTypingMakes) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("autocorrect-dialog");
    ASSERT_EQ(run(p, "document.setText", {{"text", ""}})["ok"], true);

    EXPECT_EQ(p.call("ui.dialog", {{"name", "autoCorrect"}})["result"], (Json{{"dialog", "autoCorrect"}}));
    review_type_into(p, "autoCorrect.from", "qwx");
    EXPECT_EQ(inspect_now(p)["dialogItems"]["autoCorrect.delete"]["enabled"], false);
    review_type_into(p, "autoCorrect.to", "quick wax");
    review_click(p, "autoCorrect.add");
    Json d = dialog_now(p);
    EXPECT_EQ(d["from"], "");
    EXPECT_EQ(d["options"]["entries"], Json::array({Json::array({"qwx", "quick wax"})})) << "the list changed at once";
    review_click(p, "autoCorrect.capSentences");
    EXPECT_EQ(dialog_now(p)["options"]["capSentences"], false);
    review_click(p, "autoCorrect.exceptions");
    review_looks(p, shots, "autocorrect");

    review_click(p, "autoCorrect.tab.autoFormat");
    review_click(p, "autoCorrect.dashes");
    EXPECT_EQ(dialog_now(p)["options"]["dashes"], false);
    review_looks(p, shots, "autoformat");
    review_click(p, "autoCorrect.tab.math");
    review_type_into(p, "autoCorrect.mathFilter", "sq");
    review_looks(p, shots, "math-autocorrect");
    review_click(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());

    // Typing uses the new entry; capitals and dashes went off with OK.
    ASSERT_EQ(p.call("ui.focus")["ok"], true);
    frames(p, 3);
    for (const char c : std::string("qwx a--b "))
        ASSERT_EQ(p.call("ui.text", {{"text", std::string(1, c)}})["ok"], true);
    ASSERT_TRUE(until([&] { return run(p, "document.text")["result"]["text"] == "quick wax a--b "; }))
        << run(p, "document.text").dump();
    EXPECT_EQ(run(p, "tools.autocorrect", {{"dashes", false}})["result"]["dashes"], false);
}

TEST(ReviewDialogsProgram, ManualHyphenationPutsAnOptionalHyphenIntoTheOfferedWord) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("manual-hyphenation");
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += std::string(static_cast<std::size_t>(i % 5 + 1), 'o') + " hyphenation dictionary ";
    ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);

    ASSERT_EQ(p.call("ui.dialog", {{"name", "hyphenation"}})["ok"], true);
    review_click(p, "hyphenation.manual");
    Json d = dialog_now(p);
    ASSERT_EQ(d["form"], "manualHyphenation") << d.dump();
    ASSERT_EQ(d["done"], false) << d.dump();
    const std::string word = d["zuva"];
    const std::size_t off = d["pos"]["off"];
    const Json sel = run(p, "document.selection")["result"];
    EXPECT_EQ(sel["anchor"]["off"], off) << "the offered word is selected";
    EXPECT_EQ(sel["focus"]["off"], off + word.size());
    review_looks(p, shots, "manual-hyphenation");
    // The word and its "-" buttons are set in 16-point text: a point button is a 16-point line.
    const Json point = inspect_now(p)["dialogItems"]["manual.point0"]["rect"];
    ASSERT_TRUE(point.is_array()) << inspect_now(p)["dialogItems"].dump();
    EXPECT_NEAR(point[3].get<double>(), 16.0, 0.5) << point.dump();

    // The first point chosen, then Yes.
    review_click(p, "manual.point0");
    const std::size_t choice = dialog_now(p)["choice"];
    EXPECT_EQ(choice, d["points"][0].get<std::size_t>());
    review_click(p, "confirm");
    const std::string now = run(p, "document.text")["result"]["text"];
    EXPECT_EQ(now.substr(off, word.size() + 2), word.substr(0, choice) + "\xC2\xAD" + word.substr(choice));
    d = dialog_now(p);
    ASSERT_TRUE(d.is_object()) << "the walk goes on to the next word";
    if (d["done"] == false) {
        EXPECT_GT(d["pos"]["off"].get<std::size_t>(), off + word.size());
    }
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    EXPECT_TRUE(dialog_now(p).is_null());

    const Json saved = saved_and_read(p, shots.dir, R"(
print(json.dumps({"soft": len(list(d.element.body.iter(qn('w:softHyphen'))))}))
)");
    EXPECT_EQ(saved, (Json{{"soft", 1}}));
}

}  // namespace review_dialogs_program_test
