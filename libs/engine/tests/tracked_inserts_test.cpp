// What the insert commands put in while changes are tracked: every new character and paragraph
// mark of the body carries the insertion mark, the change list names an insertion, and
// rejecting every change gives the document's text back as it was.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "docx/write/write.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "zip/package.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using json = nlohmann::json;

namespace {

constexpr std::string_view kObject = "\xEF\xBF\xBC";

class TrackedInserts : public ::testing::Test {
protected:
    Session s{doc::Document::from_text(""), [] {
                  Services svc;
                  svc.layout = page_layout_service();
                  return svc;
              }()};

    // 0 "Intro" (a heading), 1 "alpha beta", 2 "gamma"; the caret after "alpha".
    void load() {
        s.set_document(doc::Document::from_text("Intro\nalpha beta\ngamma"));
        (**s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0))).props.mut().style = "Heading1";
        s.selection = Selection::caret(doc::Pos::body(1, 5));
    }

    // The characters and paragraph marks of the body and, with `parts`, of the headers, footers,
    // notes and text boxes ("|" stands for a mark), bookmarks left out; with `unmarked_only`,
    // only those that carry no insertion mark.
    std::string body(bool unmarked_only = false, bool parts = true) const {
        std::string out = chars(doc::StoryRef::Body(), unmarked_only);
        if (parts)
            for (const auto& [id, part] : s.doc.parts) out += chars(doc::StoryRef::Part(id), unmarked_only);
        return out;
    }
    // The same for one story.
    std::string chars(doc::StoryRef story, bool unmarked_only) const {
        std::string out;
        for (const doc::Path& path : s.doc.para_paths(story)) {
            const doc::para::Paragraph& p = *s.doc.para(story, path);
            std::size_t at = 0, object = 0;
            for (const auto& r : p.runs) {
                for (std::size_t i = at; i < at + r.len; ++i) {
                    bool skip = unmarked_only && r.props->ins;
                    if (p.text.compare(i, kObject.size(), kObject) == 0) {
                        const auto& v = p.objects[object++].v;
                        skip = skip || std::holds_alternative<doc::para::obj::BookmarkStart>(v) ||
                               std::holds_alternative<doc::para::obj::BookmarkEnd>(v);
                        if (!skip) out += kObject;
                        i += kObject.size() - 1;
                    } else if (!skip) {
                        out += p.text[i];
                    }
                }
                at += r.len;
            }
            if (!(unmarked_only && p.mark->ins)) out += "|";
        }
        return out;
    }
    std::string unmarked() const { return body(true); }
    // The text of each story, by the story as a position names it ("body" or {"part": id}).
    std::map<std::string, std::string> story_texts() const {
        std::map<std::string, std::string> out{{json("body").dump(), chars(doc::StoryRef::Body(), false)}};
        for (const auto& [id, part] : s.doc.parts)
            out[json{{"part", id}}.dump()] = chars(doc::StoryRef::Part(id), false);
        return out;
    }
    std::string body_text() const { return body(false); }
    std::string main_text() const { return body(false, false); }
};

struct Case {
    const char* id;
    json args;
};

TEST_F(TrackedInserts, EveryInsertCommandMarksListsAndRejectsWhatItPutsIn) {
    const json source = {{"tag", "Smith2020"}, {"author", "Smith, Ann"}, {"title", "Rivers"}, {"year", "2020"}};
    const Case cases[] = {
        {"references.citation", {{"source", source}, {"pages", "12"}}},
        {"insert.crossReference", {{"to", "heading"}, {"target", "Intro"}}},
        {"insert.crossReference", {{"to", "heading"}, {"target", "Intro"}, {"show", "page"}}},
        {"references.caption", {{"label", "Figure"}, {"text", ": Plan"}}},
        {"references.toc", json::object()},
        {"references.bibliography", json::object()},
        {"references.tableOfFigures", json::object()},
        {"references.index", json::object()},
        {"insert.spreadsheet", {{"csv", "a,b"}}},
        {"insert.signatureLine", json::object()},
        {"insert.signatureLine", {{"signer", "Ann"}, {"title", "CEO"}}},
        {"insert.docProperty", {{"name", "title"}}},
        {"references.footnote", {{"text", "a note"}}},
        {"references.endnote", {{"text", "a note"}}},
        {"insert.symbol", {{"char", "\xE2\x82\xAC"}}},
        {"insert.dateTime", {{"format", "M/d/yyyy"}, {"update", true}}},
        {"insert.dateTime", {{"format", "M/d/yyyy"}}},
        {"insert.dateField", json::object()},
        {"insert.timeField", json::object()},
        {"insert.pageField", json::object()},
        {"insert.field", {{"instr", "PAGE"}, {"result", "1"}}},
        {"insert.pageNumber", {{"position", "current"}}},
        {"insert.pageNumber", {{"position", "top"}}},
        {"insert.pageNumber", {{"position", "bottom"}, {"format", "x of y"}}},
        {"insert.link", {{"url", "https://example.org/"}, {"text", "a site"}}},
        {"insert.link", {{"top", true}, {"text", "top"}}},
        {"insert.textBox", {{"text", "boxed"}}},
        {"insert.equation", {{"linear", "a+b"}, {"edit", false}}},
        {"developer.richText", json::object()},
        {"developer.plainText", json::object()},
        {"developer.checkBox", json::object()},
        {"developer.picture", json::object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.args.dump());
        load();
        s.doc.settings.trackChanges = true;
        const std::string text = body_text(), main = main_text(), plain = unmarked();
        const auto before = story_texts();
        auto r = s.run(c.id, c.args);
        ASSERT_TRUE(r) << r.error().message();
        ASSERT_NE(body_text(), text);
        EXPECT_EQ(unmarked(), plain) << body_text();
        auto listed = s.run("review.changes", json::object());
        ASSERT_TRUE(listed);
        // The list of changes, which names the main text's, has an insertion there when the
        // command wrote to the main text (what went into a header, footer, note or text box is
        // marked there, and Reject All takes it out below).
        std::set<std::string> inserted_in, written;
        for (const json& e : *listed)
            if (e["kind"] == "insert") inserted_in.insert(e["start"]["story"].dump());
        for (const auto& [story, now] : story_texts())
            if (story == "\"body\"" && (!before.contains(story) || before.at(story) != now)) written.insert(story);
        EXPECT_EQ(inserted_in, written) << listed->dump();
        s.run("equation.exit", json::object());
        ASSERT_TRUE(s.run("review.rejectAll", json::object()));
        EXPECT_EQ(main_text(), main);
        // What went into a header, footer, note or text box goes too.
        std::string left = body_text().substr(main.size());
        std::erase(left, '|');
        EXPECT_EQ(left, "");
    }
}

// Whether the text at `at` of the part lies inside a w:ins element.
bool inside_insertion(const std::string& xml, std::size_t at) {
    const std::size_t open = xml.rfind("<w:ins ", at);
    return open != std::string::npos && xml.find("</w:ins>", open) > at;
}

// The saved file keeps each inserted reference, field and link inside an insertion.
TEST_F(TrackedInserts, SavedInsertionsEncloseFieldsNotesAndLinks) {
    load();
    s.doc.settings.trackChanges = true;
    const json source = {{"tag", "Smith2020"}, {"author", "Smith, Ann"}, {"title", "Rivers"}, {"year", "2020"}};
    ASSERT_TRUE(s.run("references.citation", {{"source", source}}));
    ASSERT_TRUE(s.run("insert.crossReference", {{"to", "heading"}, {"target", "Intro"}}));
    ASSERT_TRUE(s.run("insert.link", {{"url", "https://example.org/"}, {"text", "a site"}}));
    ASSERT_TRUE(s.run("references.footnote", {{"text", "a note"}}));
    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto package = zip::Package::open(*bytes);
    ASSERT_TRUE(package);
    const std::string* main = package->get("word/document.xml");
    ASSERT_TRUE(main);
    for (const char* what : {"CITATION Smith2020", "REF _Ref", "a site</w:t>", "<w:footnoteReference "}) {
        SCOPED_TRACE(what);
        const std::size_t at = main->find(what);
        ASSERT_NE(at, std::string::npos) << *main;
        EXPECT_TRUE(inside_insertion(*main, at)) << *main;
    }
    const std::string* notes = package->get("word/footnotes.xml");
    ASSERT_TRUE(notes);
    const std::size_t text = notes->find("a note</w:t>");
    ASSERT_NE(text, std::string::npos) << *notes;
    EXPECT_TRUE(inside_insertion(*notes, text)) << *notes;
}

}  // namespace
