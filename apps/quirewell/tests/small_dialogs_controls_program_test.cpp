// The real program under a display: the controls of the small general dialogs (Zoom, Custom
// Watermark, Dore Count, About, Insert Hyperlink, Bookmark, Search Commands, Icons and Paste
// Special), found through the rectangles the dialogs report, their first values, and what a click
// or typing in each of them makes the commands do.
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clipboard_turn.hpp"
#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace small_dialogs_controls_program_test {

using namespace quirewell::testing;

Json pos(int off) { return Json{{"story", "body"}, {"path", {0}}, {"off", off}}; }

TEST(SmallDialogsControlsProgram, ZoomWatermarkCountAndAboutTakeTheirControls) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "one two three"}})["ok"], true);
    ASSERT_EQ(run(p, "view.zoom", {{"value", 100}})["ok"], true);

    // Zoom: a preset, then OK; a fit button closes at once.
    ASSERT_EQ(open_dialog_by_name(p, "zoom"), (Json{{"dialog", "zoom"}}));
    expect_dialog_items(dialog_items(p), {"preset.200", "preset.100", "preset.75", "percent", "fit.pageWidth",
                                          "fit.onePage", "fit.multiplePages", "confirm", "cancel"});
    click_dialog_item(p, "preset.200");
    EXPECT_EQ(dialog_now(p)["percent"], 200.0);
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(inspect_now(p)["view"]["zoom"], 2.0);
    open_dialog_by_name(p, "zoom");
    click_dialog_item(p, "fit.pageWidth");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(inspect_now(p)["view"]["fit"], "pageWidth");
    ASSERT_EQ(run(p, "view.zoom", {{"value", 100}})["ok"], true);

    // Custom Watermark: the typed text and Horizontal.
    ASSERT_EQ(open_dialog_by_name(p, "watermark"), (Json{{"dialog", "watermark"}}));
    expect_dialog_items(dialog_items(p), {"text", "diagonal", "horizontal"});
    type_into_dialog_item(p, "text", "DRAFT");
    click_dialog_item(p, "horizontal");
    EXPECT_EQ(dialog_now(p), (Json{{"dialog", "watermark"}, {"text", "DRAFT"}, {"diagonal", false}}));
    click_dialog_item(p, "diagonal");
    EXPECT_EQ(dialog_now(p)["diagonal"], true);
    click_dialog_item(p, "cancel");
    EXPECT_EQ(dialog_now(p), nullptr);

    // Dore Count: the box recounts without the text boxes.
    ASSERT_EQ(open_dialog_by_name(p, "zuvaCount"), (Json{{"dialog", "zuvaCount"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["stats"]["words"], 3);
    EXPECT_EQ(d["stats"]["includeTextBoxes"], true);
    click_dialog_item(p, "includeTextBoxes");
    EXPECT_EQ(dialog_now(p)["stats"]["includeTextBoxes"], false);
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);

    // About: its three pages.
    ASSERT_EQ(open_dialog_by_name(p, "about"), (Json{{"dialog", "about"}}));
    expect_dialog_items(dialog_items(p), {"page.0", "page.1", "page.2", "confirm"});
    // Each page keeps the window and its Close button inside the program's window; the About page
    // sits straight under the page row, so its Close button comes right after the licence, above
    // where the credits pages' scrolling area puts it.
    std::map<int, double> close_top;
    for (int page : {1, 2, 0}) {
        click_dialog_item(p, "page." + std::to_string(page));
        EXPECT_EQ(dialog_now(p)["tab"], page);
        const Json ui = inspect_now(p);
        const Json window = ui["window"], box = ui["dialogRect"], close = ui["dialogItems"]["confirm"]["rect"];
        ASSERT_TRUE(box.is_array() && close.is_array()) << ui["dialogItems"].dump();
        EXPECT_LE(box[1].get<double>() + box[3].get<double>(), window[1].get<double>()) << "page " << page;
        EXPECT_LE(close[1].get<double>() + close[3].get<double>(), box[1].get<double>() + box[3].get<double>())
            << "page " << page;
        close_top[page] = close[1].get<double>() - box[1].get<double>();
    }
    EXPECT_EQ(close_top[1], close_top[2]) << "the credits pages share one area";
    EXPECT_LT(close_top[0], close_top[1] - 100) << "the About page is not drawn in that area";
    press_key(p, "Escape");
    EXPECT_EQ(dialog_now(p), nullptr);
}

TEST(SmallDialogsControlsProgram, HyperlinkAndBookmarkTakeTheirControls) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha beta gamma"}})["ok"], true);

    // Bookmark: a typed name is added around the selection; the list, sorting and Delete.
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(0)}, {"focus", pos(5)}})["ok"], true);
    ASSERT_EQ(open_dialog_by_name(p, "bookmark"), (Json{{"dialog", "bookmark"}}));
    Json drawn = dialog_items(p);
    expect_dialog_items(drawn, {"name", "add", "delete", "goTo", "sort.name", "sort.location", "hidden", "cancel"});
    EXPECT_EQ(drawn["sort.location"]["rect"][0], drawn["sort.name"]["rect"][0]) << "the sort choices in a column";
    EXPECT_GT(drawn["sort.location"]["rect"][1].get<double>(), drawn["sort.name"]["rect"][1].get<double>())
        << "Location under Name";
    EXPECT_EQ(drawn["add"]["enabled"], false) << "no name yet";
    EXPECT_EQ(drawn["delete"]["enabled"], false);
    type_into_dialog_item(p, "name", "First");
    EXPECT_EQ(dialog_items(p)["add"]["enabled"], true);
    click_dialog_item(p, "add");
    EXPECT_EQ(dialog_now(p), nullptr) << "Add closes the dialog";
    ASSERT_EQ(run(p, "select.text", {{"text", "beta"}})["ok"], true);
    ASSERT_EQ(run(p, "insert.bookmark", {{"name", "FIX"}})["ok"], true);
    ASSERT_EQ(open_dialog_by_name(p, "bookmark"), (Json{{"dialog", "bookmark"}}));
    expect_dialog_items(dialog_items(p), {"list.First", "list.FIX"});
    EXPECT_LT(dialog_items(p)["list.First"]["rect"][1].get<double>(),
              dialog_items(p)["list.FIX"]["rect"][1].get<double>())
        << "by name whatever the letter case: First before FIX";
    click_dialog_item(p, "sort.location");
    EXPECT_EQ(dialog_now(p)["by_location"], true);
    EXPECT_GT(dialog_items(p)["list.FIX"]["rect"][1].get<double>(),
              dialog_items(p)["list.First"]["rect"][1].get<double>());
    click_dialog_item(p, "list.First");
    EXPECT_EQ(dialog_now(p)["name"], "First");
    click_dialog_item(p, "goTo");
    EXPECT_EQ(run(p, "document.selection")["result"]["text"], "Alpha");
    click_dialog_item(p, "delete");
    Json d = dialog_now(p);
    EXPECT_EQ(d["deleted"], true);
    EXPECT_EQ(d["name"], "");
    drawn = dialog_items(p);
    EXPECT_FALSE(drawn.contains("list.First"));
    EXPECT_TRUE(drawn.contains("close")) << "after a deletion the bottom button reads Close";
    click_dialog_item(p, "close");
    EXPECT_EQ(dialog_now(p), nullptr);

    // Insert Hyperlink: the address field, then a place of the document.
    ASSERT_EQ(run(p, "select.text", {{"text", "gamma"}})["ok"], true);
    ASSERT_EQ(open_dialog_by_name(p, "link"), (Json{{"dialog", "link"}}));
    d = dialog_now(p);
    EXPECT_EQ(d["url"], "https://");
    EXPECT_EQ(d["text"], "gamma");
    expect_dialog_items(dialog_items(p), {"linkTo.address", "linkTo.place", "text", "url", "confirm"});
    click_dialog_item(p, "linkTo.place");
    drawn = dialog_items(p);
    EXPECT_FALSE(drawn.contains("url")) << "a place needs no address";
    expect_dialog_items(drawn, {"place.0", "place.1"});
    click_dialog_item(p, "place.1");  // the bookmark "FIX", after the top of the document
    d = dialog_now(p);
    EXPECT_EQ(d["place"], true);
    EXPECT_EQ(d["pick"], Json::array({Json{{"bookmark", "FIX"}}, "FIX"}));
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    const Json runs = run(p, "document.paragraph", {{"path", {0}}})["result"]["paragraph"]["runs"];
    EXPECT_NE(runs.dump().find("FIX"), std::string::npos) << "the link goes to the bookmark: " << runs.dump();
}

TEST(SmallDialogsControlsProgram, SearchCommandsIconsAndPasteSpecialTakeTheirControls) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Words"}})["ok"], true);

    // Search Commands: the typed words list the commands; a listed one runs.
    ASSERT_EQ(open_dialog_by_name(p, "commands"), (Json{{"dialog", "commands"}}));
    expect_dialog_items(dialog_items(p),
                        {"query", "command.review.spelling", "command.review.zuvaCount", "command.file.print"});
    type_into_dialog_item(p, "query", "all select");
    Json drawn = dialog_items(p);
    expect_dialog_items(drawn, {"find"});
    ASSERT_TRUE(drawn.contains("command.select.all")) << drawn.dump();
    click_dialog_item(p, "command.select.all");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(run(p, "document.selection")["result"]["text"], "Words") << "select.all ran";
    ASSERT_EQ(run(p, "select.collapse")["ok"], true);

    // Icons: a category chip, then an icon of it, inserted.
    ASSERT_EQ(open_dialog_by_name(p, "icons"), (Json{{"dialog", "icons"}}));
    expect_dialog_items(dialog_items(p), {"query", "category.", "category.Arrows", "category.Weather"});
    click_dialog_item(p, "category.Weather");
    EXPECT_EQ(dialog_now(p)["category"], "Weather");
    drawn = dialog_items(p);
    std::string icon;
    for (const auto& [name, item] : drawn.items())
        if (name.starts_with("icon.")) icon = name.substr(5);
    ASSERT_FALSE(icon.empty()) << drawn.dump();
    click_dialog_item(p, "icon." + icon);
    EXPECT_EQ(dialog_now(p)["selected"], icon);
    click_dialog_item(p, "category.");
    EXPECT_EQ(dialog_now(p)["category"], "");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(run(p, "document.paragraph", {{"path", {0}}})["result"]["paragraph"]["objects"].size(), 1u);

    // Paste Special: the offered forms, and the chosen one pasted.
    ClipboardTurn turn;  // the copy stays on the display's clipboard until it is pasted
    ASSERT_EQ(run(p, "document.setText", {{"text", "Copied words\n"}})["ok"], true);
    ASSERT_EQ(run(p, "select.text", {{"text", "Copied words"}})["ok"], true);
    ASSERT_EQ(run(p, "format.bold")["ok"], true);
    ASSERT_EQ(run(p, "edit.copy")["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 0}}}})["ok"], true);
    ASSERT_EQ(run(p, "edit.pasteSpecial")["ok"], true);
    frames(p, 3);
    Json d = dialog_now(p);
    ASSERT_EQ(d["dialog"], "pasteSpecial") << d.dump();
    expect_dialog_items(dialog_items(p), {"format.formatted", "format.text"});
    click_dialog_item(p, "format.text");
    d = dialog_now(p);
    EXPECT_EQ(d["formats"][d["choice"].get<std::size_t>()], "text");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(run(p, "document.text")["result"]["text"], "Copied words\nCopied words");
    EXPECT_EQ(run(p, "document.selection")["result"]["format"]["bold"], false) << "pasted without formatting";
}

}  // namespace small_dialogs_controls_program_test
