// The real program under a display: the Source Manager and the source editor opened by their
// commands, a source typed in, cited, edited and deleted with scripted clicks and text, checked in
// the document, in the bibliography part of the saved file and after opening that file again; the
// Templates dialog with the organizer it opens; and screenshots of each in both looks and two
// languages.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "saved_docx.hpp"
#include "window_shots.hpp"

namespace sources_templates_program_test {

using namespace quirewell::testing;

Json src_item(Program& p, const std::string& item) { return inspect_now(p)["dialogItems"][item]; }

// Clicks into a text field and types.
void src_type(Program& p, const std::string& item, const std::string& text) {
    click_dialog_item(p, item);
    type_text(p, text);
}

Json src_sources(Program& p) { return run(p, "references.sources", Json(0))["result"]; }

// Clicks the ribbon button of a command on a tab, as the user does: the command without
// arguments.
void src_ribbon(Program& p, const std::string& tab, const std::string& command) {
    ASSERT_EQ(p.call("ui.tab", {{"tab", tab}})["ok"], true);
    frames(p, 3);
    // The tab's controls are listed once it has been drawn.
    Json button, ribbon;
    for (int tries = 0; tries < 10 && !button.is_object(); ++tries) {
        ribbon = inspect_now(p)["ribbon"];
        for (const Json& c : ribbon["controls"])
            if (c["id"] == command) button = c;
    }
    ASSERT_TRUE(button.is_object()) << command << " on " << tab << ": " << ribbon.dump();
    EXPECT_EQ(button.value("enabled", true), true) << button.dump();
    const Json& r = button["rect"];
    const float x = r[0].get<float>() + r[2].get<float>() / 2, y = r[1].get<float>() + r[3].get<float>() / 2;
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
    frames(p, 3);
}

TEST(SourcesProgram, ASourceIsTypedCitedEditedAndDeletedAndTheSavedFileKeepsIt) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("sources-dialogs");
    ASSERT_EQ(run(p, "document.setText", {{"text", "As shown by "}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 12}}}})["ok"], true);

    // The ribbon's Manage Sources (the command without arguments) opens the manager, empty.
    src_ribbon(p, "References", "references.sources");
    EXPECT_EQ(dialog_now(p), (Json{{"dialog", "refs"}, {"refs", "sources"}, {"selected", nullptr}}));
    EXPECT_EQ(src_item(p, "sources.edit")["enabled"], false);
    EXPECT_EQ(src_item(p, "sources.new")["enabled"], true);
    ASSERT_TRUE(shots.take(p, "empty-manager"));

    // New…: typed into the editor, OK adds it and comes back.
    click_dialog_item(p, "sources.new");
    EXPECT_EQ(dialog_now(p)["back"], true);
    src_type(p, "source.author", "Curie, Marie");
    src_type(p, "source.title", "Radioactive Substances");
    src_type(p, "source.year", "1904");
    src_type(p, "source.publisher", "Chemical News");
    ASSERT_TRUE(shots.take(p, "new-source"));
    click_dialog_item(p, "confirm");
    Json d = dialog_now(p);
    EXPECT_EQ(d["refs"], "sources");
    EXPECT_EQ(d["selected"], nullptr);
    Json list = src_sources(p);
    ASSERT_EQ(list.size(), 1u) << list.dump();
    EXPECT_EQ(list[0]["tag"], "Curie1904");
    EXPECT_EQ(list[0]["publisher"], "Chemical News");

    // Cited from the manager, which then closes.
    click_dialog_item(p, "sources.row.0");
    EXPECT_EQ(dialog_now(p)["selected"], 0);
    ASSERT_TRUE(shots.take(p, "manager"));
    click_dialog_item(p, "sources.cite");
    EXPECT_TRUE(dialog_now(p).is_null());
    std::string text = run(p, "document.text")["result"]["text"].get<std::string>();
    EXPECT_NE(text.find("As shown by (Curie"), std::string::npos) << text;

    // A citation the document refuses (it is read-only now) keeps the manager open, with the
    // reason in the status line and the text as it was; Close then closes it.
    ASSERT_EQ(run(p, "review.restrict", {{"mode", "readOnly"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "sourceManager"}})["ok"], true);
    click_dialog_item(p, "sources.row.0");
    click_dialog_item(p, "sources.cite");
    EXPECT_EQ(dialog_now(p)["refs"], "sources") << "a refused citation keeps the manager open";
    EXPECT_NE(inspect_now(p)["status"].get<std::string>(), "");
    EXPECT_EQ(run(p, "document.text")["result"]["text"].get<std::string>(), text) << "nothing was inserted";
    click_dialog_item(p, "close");
    EXPECT_TRUE(dialog_now(p).is_null());
    ASSERT_EQ(run(p, "review.restrict", {{"stop", true}})["ok"], true);

    // Edit…: the tag stays; the citation follows the changed source.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "sourceManager"}})["ok"], true);
    click_dialog_item(p, "sources.row.0");
    click_dialog_item(p, "sources.edit");
    EXPECT_EQ(inspect_now(p)["dialog"]["edit"], true);
    EXPECT_EQ(src_item(p, "source.tag")["enabled"], false);
    src_type(p, "source.author", "; Curie, Pierre");
    click_dialog_item(p, "confirm");
    list = src_sources(p);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["author"], "Curie, Marie; Curie, Pierre");
    EXPECT_EQ(list[0]["tag"], "Curie1904");

    // A second source, deleted again.
    click_dialog_item(p, "sources.new");
    src_type(p, "source.author", "Becquerel, Henri");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(src_sources(p).size(), 2u);
    click_dialog_item(p, "sources.row.1");
    click_dialog_item(p, "sources.delete");
    EXPECT_EQ(dialog_now(p)["selected"], nullptr);
    EXPECT_EQ(src_sources(p).size(), 1u);
    click_dialog_item(p, "close");
    EXPECT_TRUE(dialog_now(p).is_null());

    const Json saved = saved_and_read(p, shots.dir, R"(
ns = {'b': 'http://schemas.openxmlformats.org/officeDocument/2006/bibliography'}
out = {}
for rel in d.part.package.iter_parts():
    if 'customXml/item' in str(rel.partname) and 'Props' not in str(rel.partname):
        from lxml import etree
        root = etree.fromstring(rel.blob)
        if root.tag.endswith('Sources'):
            out['sources'] = [{'tag': s.findtext('b:Tag', namespaces=ns),
                               'type': s.findtext('b:SourceType', namespaces=ns),
                               'title': s.findtext('b:Title', namespaces=ns),
                               'last': [p.findtext('b:Last', namespaces=ns) for p in s.iter('{%s}Person' % ns['b'])]}
                              for s in root.findall('b:Source', ns)]
codes = [t.text.strip() for t in d.element.body.iter(qn('w:instrText'))]
codes += [f.get(qn('w:instr')).strip() for f in d.element.body.iter(qn('w:fldSimple'))]
out['citations'] = [c for c in codes if c.startswith('CITATION')]
print(json.dumps(out))
)");
    ASSERT_TRUE(saved.contains("sources")) << saved.dump();
    ASSERT_EQ(saved["sources"].size(), 1u) << saved.dump();
    EXPECT_EQ(saved["sources"][0]["tag"], "Curie1904");
    EXPECT_EQ(saved["sources"][0]["type"], "Book");
    EXPECT_EQ(saved["sources"][0]["title"], "Radioactive Substances");
    EXPECT_EQ(saved["sources"][0]["last"], (Json::array({"Curie", "Curie"})));
    ASSERT_EQ(saved["citations"].size(), 1u) << saved.dump();
    EXPECT_NE(saved["citations"][0].get<std::string>().find("Curie1904"), std::string::npos) << saved.dump();

    // The file opened again lists the source in the manager.
    ASSERT_EQ(p.call("file.open", {{"path", (shots.dir / "saved.docx").string()}})["ok"], true);
    list = src_sources(p);
    ASSERT_EQ(list.size(), 1u) << list.dump();
    EXPECT_EQ(list[0]["title"], "Radioactive Substances");
    ASSERT_EQ(p.call("ui.dialog", {{"name", "sourceManager"}})["ok"], true);
    EXPECT_TRUE(inspect_now(p)["dialogItems"].contains("sources.row.0"));
    click_dialog_item(p, "close");

    // Both pages in both looks, in English and in German.
    for (const char* language : {"en", "de"}) {
        ASSERT_EQ(p.call("ui.language", {{"value", language}})["ok"], true);
        for (const char* theme : {"light", "dark"}) {
            ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
            const std::string look = std::string(language) + "-" + theme;
            ASSERT_EQ(p.call("ui.dialog", {{"name", "sourceManager"}})["ok"], true);
            click_dialog_item(p, "sources.row.0");
            ASSERT_TRUE(shots.take(p, look + "-manager"));
            click_dialog_item(p, "sources.new");  // the hints of the empty fields
            ASSERT_TRUE(shots.take(p, look + "-new"));
            click_dialog_item(p, "cancel");
            EXPECT_EQ(dialog_now(p)["refs"], "sources");
            click_dialog_item(p, "sources.row.0");
            click_dialog_item(p, "sources.edit");
            click_dialog_item(p, "source.showAll");
            ASSERT_TRUE(shots.take(p, look + "-editor"));
            click_dialog_item(p, "cancel");
            click_dialog_item(p, "close");
            EXPECT_TRUE(dialog_now(p).is_null());
        }
    }
}

// The manager's only button is Close, the cancelling one at the right edge: a plain button, not
// on the accent fill of a confirming one; Escape closes the manager too.
TEST(SourcesProgram, TheManagersCloseIsAPlainButtonAtTheRightAndEscapeCloses) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("sources-close");
    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        ASSERT_EQ(p.call("ui.dialog", {{"name", "sourceManager"}})["ok"], true);
        frames(p, 3);
        const Json close = src_item(p, "close");
        ASSERT_TRUE(close.is_object()) << inspect_now(p)["dialogItems"].dump();
        const Json& r = close["rect"];
        const auto pic = shots.take(p, std::string("manager-") + theme);
        ASSERT_TRUE(pic);
        const uint32_t fill = pic->at(static_cast<int>(r[0].get<double>()) + 3,
                                      static_cast<int>(r[1].get<double>() + r[3].get<double>() / 2));
        for (uint32_t accent : {0x3B5BDBu, 0x2B47B5u, 0x7A93F0u, 0x9CB0F5u})
            EXPECT_NE(fill, accent) << std::hex << fill << " in the " << theme << " look";
        const Json window = inspect_now(p)["dialogItems"];
        for (const auto& [name, item] : window.items()) {
            if (name == "close" || !item.contains("rect") || !item["rect"].is_array()) continue;
            EXPECT_LE(item["rect"][0].get<double>(), r[0].get<double>()) << name << " right of Close";
        }
        press_key(p, "Escape");
        frames(p, 3);
        EXPECT_TRUE(dialog_now(p).is_null()) << theme;
    }
}

// A template with a style of its own, "Letterhead", saved beside the shots; a new document is
// open afterwards.
std::string letterhead_template(Program& p, const Shots& shots) {
    const std::string templ = (shots.dir / "Letters.dotx").string();
    EXPECT_EQ(run(p, "styles.create", {{"name", "Letterhead"}})["ok"], true);
    EXPECT_EQ(p.call("file.saveAs", {{"path", templ}})["ok"], true);
    EXPECT_EQ(p.call("file.new")["ok"], true);
    return templ;
}

TEST(TemplatesProgram, TheOrganizerOpensOnTheTypedTemplateAndOkAttachesIt) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("templates-dialog");
    const std::string templ = letterhead_template(p, shots);

    src_ribbon(p, "View", "tools.templates");
    EXPECT_EQ(dialog_now(p)["form"]["path"], "");
    src_type(p, "templates.path", templ);
    click_dialog_item(p, "templates.organizer");
    Json d = dialog_now(p);
    EXPECT_EQ(d["dialog"], "organizer");
    EXPECT_EQ(d["form"]["file"], templ);
    EXPECT_NE(d["form"]["other"].dump().find("Letterhead"), std::string::npos) << d.dump();
    ASSERT_TRUE(shots.take(p, "organizer"));
    click_dialog_item(p, "close");
    d = dialog_now(p);
    EXPECT_EQ(d["dialog"], "templates");
    EXPECT_EQ(d["form"]["path"], templ);

    for (const char* language : {"en", "de"}) {
        ASSERT_EQ(p.call("ui.language", {{"value", language}})["ok"], true);
        for (const char* theme : {"light", "dark"}) {
            ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
            ASSERT_TRUE(shots.take(p, std::string(language) + "-" + theme + "-templates"));
        }
    }
    click_dialog_item(p, "templates.link");
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());
    const Json state = run(p, "tools.templates")["result"];
    EXPECT_EQ(state["template"], templ);
    EXPECT_EQ(state["linkStyles"], true);
    EXPECT_TRUE(run(p, "styles.list")["result"].dump().find("Letterhead") != std::string::npos)
        << "the automatic update took the template's styles";
}

// Whether the document lists a style of this name.
bool has_style(Program& p, const std::string& name) {
    const Json listed = run(p, "styles.list")["result"];
    for (const Json& s : listed)
        if (s["name"] == name) return true;
    return false;
}

// Scrolls a list of the dialog with the wheel over its rows until the row `list`.`key` is in
// view (only rows in view are reported).
void show_row(Program& p, const std::string& list, const std::string& key) {
    for (int tries = 0; tries < 40; ++tries) {
        const Json all = inspect_now(p)["dialogItems"];
        if (all.contains(list + "." + key)) return;
        Json over;
        for (const auto& [name, item] : all.items())
            if (name.starts_with(list + ".")) over = item["rect"];
        ASSERT_TRUE(over.is_array()) << list << " in " << all.dump();
        ASSERT_EQ(
            p.call(
                "ui.wheel",
                {{"x", over[0].get<double>() + 20}, {"y", over[1].get<double>()}, {"dy", -3}, {"unit", "line"}})["ok"],
            true);
        frames(p);
    }
    FAIL() << list << "." << key << " never came into view";
}

// The organizer's buttons act at once: Copy brings the picked style of the other file over,
// Rename… and Enter rename the chosen style of the document, Delete takes it away and chooses no
// style; a built-in style can be chosen but neither deleted nor renamed. The heading names the
// other file, whose whole path shows while the pointer rests on it.
TEST(TemplatesProgram, TheOrganizerCopiesRenamesAndDeletesStylesAtOnce) {
    REQUIRE_DISPLAY();
    Shots shots("organizer-actions");
    Program p;
    ASSERT_TRUE(p.started());
    const std::string templ = letterhead_template(p, shots);
    ASSERT_EQ(run(p, "styles.create", {{"name", "Mine"}})["ok"], true);
    src_ribbon(p, "View", "tools.templates");
    src_type(p, "templates.path", templ);
    click_dialog_item(p, "templates.organizer");
    ASSERT_EQ(dialog_now(p)["dialog"], "organizer");
    EXPECT_EQ(src_item(p, "copy")["enabled"], false) << "nothing picked in the file";

    show_row(p, "organizer_other", "Letterhead");
    click_dialog_item(p, "organizer_other.Letterhead");
    EXPECT_EQ(dialog_now(p)["form"]["right"], "Letterhead");
    EXPECT_FALSE(has_style(p, "Letterhead"));
    click_dialog_item(p, "copy");
    EXPECT_TRUE(has_style(p, "Letterhead")) << "copied from the file";
    EXPECT_EQ(dialog_now(p)["form"]["message"], "");

    show_row(p, "organizer_mine", "Mine");
    click_dialog_item(p, "organizer_mine.Mine");
    click_dialog_item(p, "rename");
    EXPECT_EQ(dialog_now(p)["form"]["rename"], "Mine") << "the chosen style's name to start from";
    type_into_dialog_item(p, "rename_field", "Mine Two");
    EXPECT_EQ(dialog_now(p)["form"]["rename"], "Mine Two");
    ASSERT_TRUE(shots.take(p, "renaming"));
    press_key(p, "Return");
    frames(p);
    Json f = dialog_now(p)["form"];
    EXPECT_EQ(f["rename"], nullptr) << f.dump();
    EXPECT_TRUE(has_style(p, "Mine Two"));
    EXPECT_FALSE(has_style(p, "Mine"));

    click_dialog_item(p, "delete");
    f = dialog_now(p)["form"];
    EXPECT_EQ(f["left"], "") << "no style chosen after a delete";
    EXPECT_FALSE(has_style(p, "Mine Two"));

    show_row(p, "organizer_mine", "Normal");
    click_dialog_item(p, "organizer_mine.Normal");
    EXPECT_EQ(dialog_now(p)["form"]["left"], "Normal");
    EXPECT_EQ(src_item(p, "delete")["enabled"], false) << "a built-in style stays";
    EXPECT_EQ(src_item(p, "rename")["enabled"], false);

    const Json heading = src_item(p, "other_file")["rect"];
    ASSERT_TRUE(heading.is_array());
    ASSERT_EQ(p.call("ui.move", {{"x", heading[0].get<double>() + 3}, {"y", heading[1].get<double>() + 3}})["ok"],
              true);
    // The hover text shows once the pointer has rested; only the picture waits for it.
    ::usleep(600 * 1000);
    frames(p, 4);
    ASSERT_TRUE(shots.take(p, "heading-path"));
}

}  // namespace sources_templates_program_test
