// The Source Manager and the source editor: the fields each source type shows, the manager's rows,
// and the two pages driven through the dialog window with clicks, down to the commands they send
// and the document's sources and citations.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "dialog_clicks.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/citations/commands.hpp"
#include "engine/cmd/records.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/refs_sources.hpp"

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs_refs::detail {
// The English label of a source type; empty for a type outside the list.
std::string_view source_type_label(std::string_view kind);
// A row of the manager's list: the tag, " — ", then the non-empty of author, title and year
// joined by "; ".
std::string source_line(const doc::Source& source);
}  // namespace quirewell::interface::dialogs_refs::detail
namespace quirewell::interface::dialogs_refs {
using detail::source_line;
using detail::source_type_label;
}  // namespace quirewell::interface::dialogs_refs

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;
using dialogs_refs::SourceForm;

// Reads the keys of the fields in the order the form lists them. They are copied into owned
// strings so that the whole list can be compared with an expected one in a single check, which
// also covers the order.
std::vector<std::string> field_keys(const SourceForm& f) {
    std::vector<std::string> out;
    for (const auto& [key, label] : f.fields()) out.emplace_back(key);
    return out;
}
// The labels stand at the same positions as the keys from field_keys, so an index found in one
// list can be used in the other.
std::vector<std::string> field_labels(const SourceForm& f) {
    std::vector<std::string> out;
    for (const auto& [key, label] : f.fields()) out.emplace_back(label);
    return out;
}

TEST(SourceForm, EachTypeShowsItsFieldsAndEveryFieldAddsTheRestBeforeTheTag) {
    // `all` goes into the form's showAll, and `keys` is the complete expected list in order, so a
    // missing, extra or moved field fails the case.
    struct Case {
        const char* kind;
        bool all;
        std::vector<std::string> keys;
    };
    // With showAll the type's own fields keep their places, the ones it lacks follow in one common
    // order, and the tag stays last. A website has seven fields of its own, then nine more, then
    // the tag: 17, the same number as for a book.
    const Case cases[] = {
        {"book", false, {"author", "title", "year", "city", "publisher", "tag"}},
        {"book",
         true,
         {"author", "title", "year", "city", "publisher", "editor", "journal", "month", "day", "edition", "volume",
          "issue", "pages", "url", "doi", "accessed", "tag"}},
        {"website", false, {"author", "title", "journal", "year", "month", "day", "url", "tag"}},
        {"website",
         true,
         {"author", "title", "journal", "year", "month", "day", "url", "editor", "city", "publisher", "edition",
          "volume", "issue", "pages", "doi", "accessed", "tag"}},
        {"article", false, {"author", "title", "journal", "year", "volume", "pages", "tag"}},
        {"film", false, {"author", "title", "publisher", "year", "tag"}},
        {"other", false, {"author", "title", "year", "city", "publisher", "tag"}},
        {"manuscript", false, {"author", "title", "year", "city", "publisher", "tag"}},  // unknown: a book's
        {"", false, {"author", "title", "year", "city", "publisher", "tag"}},
    };
    for (const Case& c : cases) {
        SourceForm f;
        f.source.kind = c.kind;
        f.showAll = c.all;
        EXPECT_EQ(field_keys(f), c.keys) << c.kind << (c.all ? " with every field" : "");
    }
    // The same member is labelled for what it holds in each type.
    SourceForm f;
    f.source.kind = "website";
    // Read against the website's keys above, the third label belongs to "journal", which is called
    // "Site name" here.
    EXPECT_EQ(field_labels(f),
              (std::vector<std::string>{"Author", "Page title", "Site name", "Year", "Month", "Day", "URL", "Tag"}));
    f.source.kind = "report";
    EXPECT_EQ(field_labels(f), (std::vector<std::string>{"Author", "Title", "Year", "Institution", "City", "Tag"}));
    f.source.kind = "book";
    f.showAll = true;
    // Index 6 of a book's full list is "journal", after author, title, year, city, publisher and
    // editor. The same member that a website calls "Site name" is a "Container Title" here.
    EXPECT_EQ(field_labels(f)[6], "Container Title");
    EXPECT_EQ(dialogs_refs::source_type_label("bookSection"), "Chapter in a book");
    // Keys are compared exactly: an unknown one shows an empty "Source type:" face, though its
    // fields are a book's.
    EXPECT_EQ(dialogs_refs::source_type_label("Book"), "");
    f.source.kind = "Book";
    // The form still has showAll set from the check above. Without this reset the full list of 17
    // fields would come back.
    f.showAll = false;
    EXPECT_EQ(field_labels(f), (std::vector<std::string>{"Author", "Title", "Year", "City", "Publisher", "Tag"}));
}

// Writes through the pointer that field_mut gives for each listed key, then reads the members
// directly. Each text is built from its own key, so a key leading to the wrong member would leave
// a foreign text there.
TEST(SourceForm, EveryFieldShownHasAMemberAndOnlyTextMembersAreEditable) {
    SourceForm f;
    f.showAll = true;
    for (const auto& [key, label] : f.fields()) {
        std::string* text = dialogs_refs::field_mut(f.source, key);
        // This has to stop the test, because the next statement writes through the pointer.
        ASSERT_NE(text, nullptr) << key;
        *text = std::string(key) + "!";
    }
    EXPECT_EQ(f.source.doi, "doi!");
    EXPECT_EQ(f.source.journal, "journal!");
    EXPECT_EQ(f.source.tag, "tag!");
    // The kind is a member of the source but not one of the form's text fields, so it gets no
    // pointer. The next two lines show that keys are matched with their case and that an empty key
    // finds nothing.
    EXPECT_EQ(dialogs_refs::field_mut(f.source, "kind"), nullptr);
    EXPECT_EQ(dialogs_refs::field_mut(f.source, "Author"), nullptr);
    EXPECT_EQ(dialogs_refs::field_mut(f.source, ""), nullptr);
}

TEST(SourceForm, ARowIsTheTagThenWhatIsKnownOfAuthorTitleAndYear) {
    doc::Source s;
    s.tag = "Smith2020";
    s.author = "Smith, J.";
    EXPECT_EQ(dialogs_refs::source_line(s), "Smith2020 \u2014 Smith, J.");
    // The title is still empty here, so the year follows the author directly, with one "; " and no
    // gap. Once the title is set below it goes between the two, since the order is fixed and does
    // not depend on what was filled in first.
    s.year = "2020";
    EXPECT_EQ(dialogs_refs::source_line(s), "Smith2020 \u2014 Smith, J.; 2020");
    s.title = "Tides";
    s.publisher = "Not shown";
    EXPECT_EQ(dialogs_refs::source_line(s), "Smith2020 \u2014 Smith, J.; Tides; 2020");
    // With nothing known but the tag, the dash and its spaces remain. A title alone then follows
    // the dash without a leading "; ".
    doc::Source bare;
    bare.tag = "Bare";
    EXPECT_EQ(dialogs_refs::source_line(bare), "Bare \u2014 ");
    bare.title = "Only a title";
    EXPECT_EQ(dialogs_refs::source_line(bare), "Bare \u2014 Only a title");
}

// ---- the pages in the dialog window ----

// The two source commands, run for real and recorded, or failing with the text set for them.
std::vector<std::pair<std::string, Json>> src_sent;
// Maps a command id to the error text it is to fail with; an id that is absent runs for real. Both
// this map and the record above are globals shared by the tests, and SourcesShell empties them.
std::map<std::string, std::string> src_failures;

// Stands in front of a real handler. The call is recorded first, so a refused command counts in
// src_sent as well. A refusal returns before the real handler runs, which leaves the document as
// it was.
engine::CmdResult src_through(const char* id, engine::Handler real, engine::Session& s, const Json& args) {
    src_sent.emplace_back(id, args);
    if (const auto f = src_failures.find(id); f != src_failures.end())
        return std::unexpected(engine::CmdError::plain(f->second));
    return real(s, args);
}
// A handler receives only the session and the arguments, so each wrapper supplies the id and the
// real command itself.
engine::CmdResult src_sources(engine::Session& s, const Json& a) {
    return src_through("references.sources", engine::cmd::citations::sources, s, a);
}
engine::CmdResult src_citation(engine::Session& s, const Json& a) {
    return src_through("references.citation", engine::cmd::citations::citation, s, a);
}

// Takes a copy of the engine's command records and exchanges the handlers of the two source
// commands. The other commands, such as the "document.text" used by src_text, keep their own
// handlers.
engine::Registry src_registry() {
    std::vector<engine::CommandSpec> records = engine::cmd::registry().records();
    for (auto& r : records) {
        if (r.id == "references.sources") r.handler = src_sources;
        if (r.id == "references.citation") r.handler = src_citation;
    }
    return engine::Registry(std::move(records));
}

// The document's text, field results included.
std::string src_text(ZuvaApp& app) {
    auto r = app.session->run("document.text", Json::object());
    // A failed run and a reply without "text" both give an empty string.
    return r ? r->value("text", std::string()) : std::string();
}

// An app on a one-word document whose commands come from src_registry, with the clicking helpers
// of DialogClicks around it. Each test makes its own, so no source or open dialog carries over
// from another test.
struct SourcesShell : DialogClicks {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("Text"), src_registry()), Services{},
                nullptr};
    // Bases are built before members, so DialogClicks receives a reference to an app that does not
    // exist yet; its constructor may keep the reference but must not use it. The language is a
    // global too, and is set because the tests compare English titles.
    SourcesShell() : DialogClicks(app) {
        i18n::CURRENT = i18n::english();
        src_sent.clear();
        src_failures.clear();
    }
    // Puts a book straight into the document without running a command, so src_sent stays empty.
    // Rows follow the order of the calls: the first source added is "sources.row.0".
    void add(const char* tag, const char* author, const char* year) {
        doc::Source s;
        s.tag = tag;
        s.author = author;
        s.year = year;
        s.kind = "book";
        app.session->doc.sources.push_back(s);
    }
};

TEST(SourceManager, OpensByNameAndScriptsSeeItsPages) {
    SourcesShell sh;
    ASSERT_EQ(dialogs::open_named(sh.app, "sourceManager"), "sourceManager");
    EXPECT_EQ(sh.form(), (Json{{"dialog", "refs"}, {"refs", "sources"}, {"selected", nullptr}}));
    EXPECT_EQ(sh.app.dialog->title(), "Source Manager");

    ASSERT_EQ(dialogs::open_named(sh.app, "createSource"), "createSource");
    const Json j = sh.form();
    EXPECT_EQ(j["refs"], "source");
    // Opened by name, the editor has no manager to return to (`back` is false), and confirming it
    // cites the new source. Opened with the manager's New button, both flags are the other way
    // round.
    EXPECT_EQ(j["cite"], true);
    EXPECT_EQ(j["back"], false);
    EXPECT_EQ(j["edit"], false);
    EXPECT_EQ(j["showAll"], false);
    EXPECT_EQ(j["source"]["kind"], "book");
    // The full field list has 17 entries, and the kind makes 18.
    EXPECT_EQ(j["source"].size(), 18u) << "the source as the document form writes it";
    EXPECT_EQ(sh.app.dialog->title(), "Create Source");

    EXPECT_FALSE(dialogs::open_named(sh.app, "editSource")) << "reached only from the manager";
    // A source command without what it needs opens its dialog instead of running.
    auto r = sh.app.run("references.sources", Json::object());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Json{{"pending", "sourceManager"}}));
    // Pages alone name neither an existing tag nor a new source, so there is nothing to cite yet.
    r = sh.app.run("references.citation", Json{{"pages", "4"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Json{{"pending", "createSource"}}));
    // Both calls were answered with a pending dialog before any handler was reached.
    EXPECT_TRUE(src_sent.empty());
}

TEST(SourceManager, ARowCarriesItsWholeLineHoweverLong) {
    SourcesShell sh;
    // At 120 letters the line is far wider than the list, so a row limited to the list's width
    // would fail the check on long_width.
    const std::string author(120, 'w');
    sh.add("Long2020", author.c_str(), "2020");
    sh.add("Short", "Lee", "");
    sh.open("sourceManager");
    const float long_width = sh.item("sources.row.0")["rect"][2].get<float>();
    const float short_width = sh.item("sources.row.1")["rect"][2].get<float>();
    EXPECT_GE(short_width, 380.0f) << "a short row spans the list";
    EXPECT_GE(long_width, ImGui::CalcTextSize(("Long2020 \u2014 " + author + "; 2020").c_str()).x)
        << "the row is drawn with its whole text, not cut short";
}

// The list is at least 160 points high and grows with its rows up to 220 points: two sources
// leave the rest of the 160 points empty under them, and many fill 220 points that scroll.
TEST(SourceManager, TheListIsAtLeast160AndAtMost220PointsHigh) {
    SourcesShell sh;
    sh.open("sourceManager");
    // Without sources the note stands in a list of the least height.
    const float empty_buttons = sh.item("sources.new")["rect"][1].get<float>();
    sh.add("Smith2020", "Smith, J.", "2020");
    sh.add("Lee2021", "Lee, K.", "2021");
    sh.settle();
    const float few_top = sh.item("sources.row.0")["rect"][1].get<float>();
    const float few_buttons = sh.item("sources.new")["rect"][1].get<float>();
    EXPECT_FLOAT_EQ(few_buttons, empty_buttons) << "two rows keep the list at its least height";
    // Together with the next check this puts the distance from the first row to the buttons
    // between 160 and 190 points.
    EXPECT_GE(few_buttons - few_top, 160.0f) << "two rows leave the rest of the 160 points empty";
    EXPECT_LT(few_buttons - few_top, 160.0f + 30.0f) << "no more than the frame's margin and the 6 points of space";
    for (int i = 0; i < 40; ++i) sh.add(("Tag" + std::to_string(i)).c_str(), "Author", "2000");
    sh.settle();
    const float first_top = sh.item("sources.row.0")["rect"][1].get<float>();
    const float buttons_top = sh.item("sources.new")["rect"][1].get<float>();
    EXPECT_LT(buttons_top - first_top, 220.0f + 30.0f) << "at most 220 points of rows";
    // Two rows gave less than 190 points, so more than 200 shows that the list did grow with its
    // 42 rows, while the check above holds it under 250.
    EXPECT_GT(buttons_top - first_top, 200.0f) << "a long list fills its 220 points";
}

TEST(SourceManager, WithoutSourcesOnlyNewIsEnabled) {
    SourcesShell sh;
    sh.open("sourceManager");
    EXPECT_EQ(sh.item("sources.new")["enabled"], true);
    for (const char* key : {"sources.edit", "sources.delete", "sources.cite"})
        EXPECT_EQ(sh.item(key)["enabled"], false) << key;
    sh.click("sources.delete");
    EXPECT_TRUE(src_sent.empty()) << "a disabled button sends nothing";
    // A selection beyond the list counts as none.
    std::get<dialogs::RefsDialog::Sources>(sh.app.dialog->get<dialogs::RefsDialog>()->page).selected = 3;
    sh.settle();
    EXPECT_EQ(sh.item("sources.edit")["enabled"], false);
    sh.click("close");
    EXPECT_FALSE(sh.app.dialog);
    EXPECT_TRUE(src_sent.empty());
}

TEST(SourceManager, NewAddsASourceAndComesBackWithNothingSelected) {
    SourcesShell sh;
    sh.add("Smith2020", "Smith, J.", "2020");
    sh.open("sourceManager");
    // A row is selected first so that the null selection after confirming shows a real change.
    sh.click("sources.row.0");
    EXPECT_EQ(sh.form()["selected"], 0);
    sh.click("sources.new");
    Json j = sh.form();
    EXPECT_EQ(j["refs"], "source");
    EXPECT_EQ(j["back"], true);
    EXPECT_EQ(j["cite"], false);
    EXPECT_EQ(sh.app.dialog->name(), "createSource");
    EXPECT_EQ(sh.item("source.tag")["enabled"], true);
    // A website: its rows; the publisher typed before stays in the record and is sent.
    auto* page = &*std::get<dialogs::RefsDialog::Source>(sh.app.dialog->get<dialogs::RefsDialog>()->page).form;
    page->source.publisher = "Press";
    page->source.author = "Doe, Jane";
    page->source.kind = "website";
    page->source.url = "https://example.org/";
    sh.settle();
    EXPECT_TRUE(sh.item("source.url").is_object());
    // An item that was not drawn reads as null, which is how these tests check for absence.
    EXPECT_TRUE(sh.item("source.publisher").is_null()) << "a website shows no publisher";
    sh.click("confirm");
    ASSERT_EQ(src_sent.size(), 1u);
    EXPECT_EQ(src_sent[0].first, "references.sources");
    EXPECT_EQ(src_sent[0].second["add"]["publisher"], "Press");
    EXPECT_EQ(src_sent[0].second["add"]["kind"], "website");
    EXPECT_EQ(sh.form(), (Json{{"dialog", "refs"}, {"refs", "sources"}, {"selected", nullptr}}));
    ASSERT_EQ(sh.app.session->doc.sources.size(), 2u);
    // No tag was typed and no year given, so the author "Doe, Jane" yields just "Doe". With a year
    // it is added: the editor test below gets "Mann1924" from "Mann, Thomas" and 1924.
    EXPECT_EQ(sh.app.session->doc.sources[1].tag, "Doe") << "the command makes the missing tag";
    EXPECT_EQ(sh.app.session->doc.sources[1].url, "https://example.org/");
    EXPECT_TRUE(sh.item("sources.row.1").is_object()) << "the list is read afresh";
}

TEST(SourceManager, EditKeepsTheTagAndCancelComesBackWithoutSending) {
    SourcesShell sh;
    sh.add("Smith2020", "Smith, J.", "2020");
    sh.add("Lee1999", "Lee, K.", "1999");
    sh.open("sourceManager");
    sh.click("sources.row.1");
    sh.click("sources.edit");
    Json j = sh.form();
    EXPECT_EQ(sh.app.dialog->name(), "editSource");
    EXPECT_EQ(sh.app.dialog->title(), "Edit Source");
    EXPECT_EQ(j["source"]["tag"], "Lee1999");
    EXPECT_EQ(j["edit"], true);
    EXPECT_EQ(sh.item("source.tag")["enabled"], false);
    // This changes the form's own copy of the source. After the cancel the document must still
    // have 1999, as checked below.
    std::get<dialogs::RefsDialog::Source>(sh.app.dialog->get<dialogs::RefsDialog>()->page).form->source.year = "2001";
    sh.click("cancel");
    EXPECT_TRUE(src_sent.empty());
    EXPECT_EQ(sh.form()["refs"], "sources");
    EXPECT_EQ(sh.app.session->doc.sources[1].year, "1999");

    sh.click("sources.row.1");
    sh.click("sources.edit");
    std::get<dialogs::RefsDialog::Source>(sh.app.dialog->get<dialogs::RefsDialog>()->page).form->source.year = "2001";
    sh.click("confirm");
    ASSERT_EQ(src_sent.size(), 1u);
    // An edit is sent as an "add" with the old tag, and the command replaces the source that has
    // this tag. That is why the tag field is disabled while editing: another tag would not find
    // the source to replace.
    EXPECT_EQ(src_sent[0].second["add"]["tag"], "Lee1999");
    EXPECT_EQ(sh.app.session->doc.sources.size(), 2u) << "the same tag replaces the source";
    EXPECT_EQ(sh.app.session->doc.sources[1].year, "2001");
    EXPECT_EQ(sh.form()["selected"], nullptr);
}

TEST(SourceManager, DeleteClearsTheSelectionWhetherOrNotTheCommandRan) {
    SourcesShell sh;
    sh.add("Smith2020", "Smith, J.", "2020");
    sh.add("Lee1999", "Lee, K.", "1999");
    sh.open("sourceManager");
    src_failures["references.sources"] = "the sources are locked";
    sh.click("sources.row.0");
    sh.click("sources.delete");
    // The source is named by its tag, not by its row. The refused command is in the record because
    // src_through notes it before failing.
    EXPECT_EQ(src_sent.back(), (std::pair<std::string, Json>{"references.sources", Json{{"remove", "Smith2020"}}}));
    EXPECT_EQ(sh.form()["selected"], nullptr);
    EXPECT_EQ(sh.app.status_message, "the sources are locked");
    EXPECT_EQ(sh.app.session->doc.sources.size(), 2u);

    // Without this the second deletion would be refused as well.
    src_failures.clear();
    sh.click("sources.row.0");
    sh.click("sources.delete");
    EXPECT_EQ(sh.form()["selected"], nullptr);
    ASSERT_EQ(sh.app.session->doc.sources.size(), 1u);
    EXPECT_EQ(sh.app.session->doc.sources[0].tag, "Lee1999");
    // Lee1999 has moved up to row 0, so the second row is gone.
    EXPECT_TRUE(sh.item("sources.row.1").is_null());
}

TEST(SourceManager, InsertCitationClosesOnSuccessAndStaysOnFailureWithTheReason) {
    SourcesShell sh;
    sh.add("Lee1999", "Lee, K.", "1999");
    sh.open("sourceManager");
    src_failures["references.citation"] = "no room here";
    sh.click("sources.row.0");
    sh.click("sources.cite");
    ASSERT_TRUE(sh.app.dialog) << "a refused citation keeps the manager open";
    EXPECT_EQ(sh.form()["refs"], "sources");
    // Unlike a refused deletion, a refused citation keeps the selection, so the second attempt
    // below needs no new click on the row.
    EXPECT_EQ(sh.form()["selected"], 0);
    EXPECT_EQ(sh.app.status_message, "no room here");
    EXPECT_EQ(src_text(sh.app).find("Lee"), std::string::npos);

    src_failures.clear();
    sh.click("sources.cite");
    EXPECT_FALSE(sh.app.dialog);
    EXPECT_EQ(src_sent.back(), (std::pair<std::string, Json>{"references.citation", Json{{"tag", "Lee1999"}}}));
    const std::string text = src_text(sh.app);
    EXPECT_NE(text.find("Lee"), std::string::npos) << text;
}

TEST(SourceManager, EscapeClosesEvenWhenNewWasClickedInTheSameFrame) {
    SourcesShell sh;
    sh.open("sourceManager");
    // The second argument adds Escape to the frame of the click. New alone would switch to the
    // editor and leave a dialog open, so a closed dialog shows that Escape won.
    sh.click("sources.new", true);
    EXPECT_FALSE(sh.app.dialog);
}

TEST(SourceEditor, OpenedByNameItCitesTheNewSourceAndCancelClosesWithoutAManager) {
    SourcesShell sh;
    sh.open("createSource");
    auto* page = &*std::get<dialogs::RefsDialog::Source>(sh.app.dialog->get<dialogs::RefsDialog>()->page).form;
    page->source.author = "Mann, Thomas";
    page->source.title = "Zauberberg";
    page->source.year = "1924";
    sh.click("source.showAll");
    EXPECT_EQ(sh.form()["showAll"], true);
    // The DOI is not among a book's own fields, so its presence shows that the click on the box
    // took effect.
    EXPECT_TRUE(sh.item("source.doi").is_object());
    sh.click("confirm");
    EXPECT_FALSE(sh.app.dialog);
    ASSERT_EQ(src_sent.size(), 1u);
    // One citation command carries the whole new source in place of a tag; it both adds the source
    // to the document and inserts the citation, as the next checks show.
    EXPECT_EQ(src_sent[0].first, "references.citation");
    EXPECT_EQ(src_sent[0].second["source"]["title"], "Zauberberg");
    ASSERT_EQ(sh.app.session->doc.sources.size(), 1u);
    EXPECT_EQ(sh.app.session->doc.sources[0].tag, "Mann1924");
    EXPECT_NE(src_text(sh.app).find("Mann"), std::string::npos) << src_text(sh.app);

    // A refused confirmation still closes, with the reason in the status line.
    sh.open("createSource");
    src_failures["references.citation"] = "refused";
    sh.click("confirm");
    EXPECT_FALSE(sh.app.dialog);
    EXPECT_EQ(sh.app.status_message, "refused");

    sh.open("createSource");
    sh.click("cancel");
    EXPECT_FALSE(sh.app.dialog);
    // The two are the successful confirmation and the refused one; the cancel added none.
    EXPECT_EQ(src_sent.size(), 2u);
}

}  // namespace
}  // namespace quirewell::interface
