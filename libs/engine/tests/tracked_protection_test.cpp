// A document protected so that every change is tracked: whatever command the protection lets
// through either records its change as tracked changes or is refused. Every document-changing
// command of the registry runs on a document holding a table of contents, an index, fields,
// captions, cross-references, a table, an equation and a content control; once the protection
// is stopped, rejecting every change gives back the document as it was.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "docjson/docjson.hpp"
#include "engine/cmd/protect/check.hpp"
#include "engine/cmd/records.hpp"
#include "engine/session.hpp"

// Which commands the protection check lets through without looking at the document.
namespace quirewell::engine::cmd::protect::detail {
bool always_allowed(std::string_view id);
bool comment_command(std::string_view id);
}  // namespace quirewell::engine::cmd::protect::detail

namespace quirewell::engine {
namespace {

using json = nlohmann::json;

void must(Session& s, std::string_view id, const json& args = json::object()) {
    auto r = s.run(id, args);
    ASSERT_TRUE(r) << id << " " << args.dump() << ": " << r.error().message();
}

// The position of the first occurrence of `text` in a top-level body paragraph.
doc::Pos find(const Session& s, std::string_view text) {
    const doc::Blocks& body = s.doc.body;
    for (uint32_t i = 0; i < body.size(); ++i)
        if (const auto* p = s.doc.para(doc::StoryRef::Body(), doc::Path::top(i)))
            if (auto at = p->text.find(text); at != std::string::npos) return doc::Pos::body(i, at);
    ADD_FAILURE() << "no paragraph holds " << text;
    return doc::Pos::body(0, 0);
}
void select_text(Session& s, std::string_view text) {
    const doc::Pos at = find(s, text);
    doc::Pos end = at;
    end.off += text.size();
    s.selection = Selection{at, end};
}

// The fixture: headings, a table of contents that a later heading made out of date, index
// entries and an index missing the last one, a table with its caption, a cross-reference to that
// caption, a page field, an equation and a rich-text content control around a word.
doc::Document fixture() {
    Session s{
        doc::Document::from_text("Contents\nFirst topic\nThe quick brown fox jumps.\nSecond topic\n"
                                 "A lazy dog sleeps here.\nIndex\nThird topic\nThe end of it all.")};
    for (const char* heading : {"First topic", "Second topic"}) {
        s.selection = Selection::caret(find(s, heading));
        must(s, "para.heading1");
    }
    s.selection = Selection::caret(find(s, "Contents"));
    must(s, "references.toc", json{{"levels", 3}});
    s.selection = Selection::caret(find(s, "Third topic"));
    must(s, "para.heading1");  // not yet in the table of contents
    select_text(s, "fox");
    must(s, "references.markEntry");
    s.selection = Selection::caret(find(s, "Index"));
    must(s, "references.index");
    select_text(s, "dog");
    must(s, "references.markEntry");  // not yet in the index
    s.selection = Selection::caret(find(s, "A lazy dog"));
    must(s, "insert.table", json{{"rows", 2}, {"cols", 2}});
    must(s, "text.insert", json{{"text", "cell"}});
    must(s, "references.caption", json{{"label", "Table"}, {"text", "Numbers"}});
    s.selection = Selection::caret(find(s, "The end"));
    must(s, "insert.crossReference", json{{"to", "table"}, {"target", "Table"}});
    must(s, "insert.pageField");
    s.selection = Selection::caret(find(s, "sleeps"));
    must(s, "insert.equation", json{{"linear", "a^2+b^2=c^2"}, {"edit", false}});
    select_text(s, "quick");
    must(s, "developer.richText", json{{"title", "Speed"}});
    must(s, "review.restrict", json{{"mode", "trackedChanges"}});
    return s.doc;
}

// A value for one argument from the help text after its name: the first of the listed words,
// true for a switch, the lowest number of a range or 1 for a count, "x" for a text.
std::optional<json> guess(std::string_view after) {
    while (!after.empty() && after.front() == ' ') after.remove_prefix(1);
    if (after.starts_with("\"")) {
        const std::size_t close = after.find('"', 1);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view words = after.substr(1, close - 1);
        return json(std::string(words.substr(0, words.find('|'))));
    }
    if (after.starts_with("bool")) return json(true);
    if (after.starts_with("string") || after.starts_with("text")) return json("x");
    if (!after.empty() && std::isdigit(static_cast<unsigned char>(after.front()))) {
        int n = 0;
        for (char c : after) {
            if (!std::isdigit(static_cast<unsigned char>(c))) break;
            n = n * 10 + (c - '0');
        }
        return json(n);
    }
    if (after.starts_with("n") && (after.size() == 1 || !std::isalpha(static_cast<unsigned char>(after[1]))))
        return json(1);
    return std::nullopt;
}

// Arguments from a command's help text: its members with a guessed value, the optional ones
// ("name"?:) only when `all`.
json guessed_args(std::string_view help, bool all) {
    json out = json::object();
    for (std::size_t open = help.find('"'); open != std::string_view::npos; open = help.find('"', open + 1)) {
        const std::size_t close = help.find('"', open + 1);
        if (close == std::string_view::npos) break;
        const std::string name(help.substr(open + 1, close - open - 1));
        std::string_view after = help.substr(close + 1);
        const bool optional = after.starts_with("?:");
        if ((after.starts_with(":") || optional) && !name.empty() &&
            std::isalpha(static_cast<unsigned char>(name[0]))) {
            after.remove_prefix(optional ? 2 : 1);
            if (!out.contains(name) && (all || !optional))
                if (auto v = guess(after)) out[name] = *v;
            open = close;
            continue;
        }
        open = close;
    }
    return out;
}

// Arguments a guess from the help can't give: what a command needs to do something here.
const std::map<std::string, std::vector<json>>& chosen_args() {
    static const std::map<std::string, std::vector<json>> m{
        {"text.insert", {{{"text", "typed"}}}},
        {"document.setText", {{{"text", "other\nlines"}}}},
        {"edit.replaceAll", {{{"text", "the"}, {"with", "a"}}}},
        {"edit.replace", {{{"text", "dog"}, {"with", "cat"}}}},
        {"insert.table", {{{"rows", 2}, {"cols", 3}}}},
        {"insert.field", {{{"instr", "NUMPAGES"}}}},
        {"insert.crossReference", {{{"to", "heading"}, {"target", "Second topic"}}}},
        {"insert.equation", {{{"linear", "x/y"}, {"edit", false}}}},
        {"insert.bookmark", {{{"name", "mark"}}}},
        {"insert.link", {{{"url", "https://example.com/"}}}},
        {"insert.symbol", {{{"char", "§"}}}},
        {"references.toc", {json::object(), {{"levels", 2}}}},
        {"references.caption", {{{"label", "Figure"}}}},
        {"references.markEntry", {json::object(), {{"entry", "quick"}, {"all", true}}}},
        {"references.footnote", {json::object(), {{"text", "note"}}}},
        {"references.noteOptions", {json::object(), {{"numFmt", "lowerRoman"}}}},
        {"format.font", {{{"name", "Liberation Serif"}}}},
        {"format.size", {{{"size", 15}}}},
        {"format.color", {{{"color", "FF0000"}}}},
        {"format.highlight", {{{"color", "yellow"}}}},
        {"para.style", {{{"style", "Heading2"}}}},
        {"format.charStyle", {{{"style", "Strong"}}}},
        {"styles.apply", {{{"style", "Title"}}}},
        {"styles.modify", {{{"style", "Normal"}, {"bold", true}}}},
        {"styles.create", {{{"name", "Mine"}, {"type", "paragraph"}}}},
        {"styles.delete", {{{"style", "Heading1"}}}},
        {"layout.margins", {{{"top", 30}, {"bottom", 30}, {"left", 30}, {"right", 30}}}},
        {"layout.orientation", {{{"value", "landscape"}}}},
        {"layout.columns", {{{"count", 2}}}},
        {"design.watermark", {{{"text", "DRAFT"}}}},
        {"design.pageColor", {{{"color", "FFEEDD"}}}},
        {"table.style", {{{"style", "TableGrid"}}}},
        {"table.formula", {{{"formula", "=SUM(ABOVE)"}}}},
        {"fields.setCode", {{{"code", "NUMPAGES"}}}},
        {"developer.setDate", {{{"date", "2024-05-06"}}}},
        {"equation.type", {{{"text", "+z"}}}},
        {"review.newComment", {{{"text", "a remark"}}}},
        {"review.trackChanges", {{{"value", true}}}},
    };
    return m;
}

// Where a command runs: in the table for table commands, on the field for field commands, in
// the equation for equation commands, inside the content control for control commands, over a
// word of body text for the rest (and for them too, as a second case).
std::vector<std::string> places(std::string_view id) {
    std::vector<std::string> out{"word"};
    if (id.starts_with("table.")) out.push_back("table");
    if (id.starts_with("fields.") || id.starts_with("references.update")) out.push_back("field");
    if (id.starts_with("equation.")) out.push_back("equation");
    if (id.starts_with("developer.")) out.push_back("control");
    return out;
}

void place(Session& s, const std::string& where) {
    if (where == "word") {
        select_text(s, "brown");
    } else if (where == "table") {
        for (uint32_t i = 0; i < s.doc.body.size(); ++i)
            if (s.doc.body[i]->is_table())
                s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{i, 0, 0, 0}, 0});
    } else if (where == "field") {
        const doc::Pos at = find(s, "The end");
        s.selection = Selection{at, doc::Pos{at.story, at.path, s.doc.para(at.story, at.path)->text.size()}};
    } else if (where == "equation") {
        doc::Pos at = find(s, "sleeps");
        at.off -= 3;
        s.selection = Selection::caret(at);
        (void)s.run("equation.edit", json::object());
    } else if (where == "control") {
        doc::Pos at = find(s, "quick");
        at.off += 2;
        s.selection = Selection::caret(at);
    }
}

// The document with the protection stopped and every tracked change rejected.
std::string settled(const doc::Document& d) {
    Session s{d};
    EXPECT_TRUE(s.run("review.restrict", json{{"stop", true}}));
    EXPECT_TRUE(s.run("review.rejectAll", json::object()));
    return docjson::write_native(s.doc).value_or("(unwritable)");
}

// The lines around the first place where two texts differ, for a failure message.
std::string first_difference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    std::size_t from = i;
    for (int lines = 0; from > 0 && lines < 8; --from)
        if (a[from - 1] == '\n') ++lines;
    const auto around = [&](const std::string& t) {
        std::size_t to = i;
        for (int lines = 0; to < t.size() && lines < 8; ++to)
            if (t[to] == '\n') ++lines;
        return t.substr(from, to - from);
    };
    return "\n--- was:\n" + around(a) + "\n--- now:\n" + around(b);
}

bool reaches_outside(std::string_view id) {
    for (std::string_view prefix : {"mailings.", "zotero.", "tools.templates", "review.readAloud", "readAloud."})
        if (id.starts_with(prefix)) return true;
    return id.find("print") != std::string_view::npos || id.find("Template") != std::string_view::npos;
}

TEST(TrackedProtection, EveryCommandItLetsThroughIsTakenBackByRejectingTheChanges) {
    const doc::Document original = fixture();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string want = settled(original);
    const Registry registry = cmd::registry();
    std::size_t ran = 0, tracked = 0;
    for (const CommandSpec& record : registry.records()) {
        if (!record.changes || cmd::protect::detail::always_allowed(record.id) || reaches_outside(record.id)) continue;
        const std::string id(record.id);
        std::vector<json> cases;
        if (auto it = chosen_args().find(id); it != chosen_args().end()) cases = it->second;
        for (const json& args : {json::object(), guessed_args(record.args, false), guessed_args(record.args, true)})
            if (std::find(cases.begin(), cases.end(), args) == cases.end()) cases.push_back(args);
        for (const std::string& where : places(id)) {
            for (const json& args : cases) {
                SCOPED_TRACE(id + " " + args.dump() + " at " + where);
                Session s{original};
                place(s, where);
                const doc::Document before = s.doc;
                auto r = s.run(id, args);
                ++ran;
                if (!r) {
                    EXPECT_TRUE(s.doc == before) << r.error().message();
                    continue;
                }
                if (s.doc == before) continue;
                ++tracked;
                if (cmd::protect::detail::comment_command(record.id)) {
                    // Comments are no tracked change: with them deleted too, the document is back.
                    Session c{s.doc};
                    ASSERT_TRUE(c.run("review.deleteComment", json{{"all", true}}));
                    const std::string now = settled(c.doc);
                    EXPECT_TRUE(now == want) << first_difference(want, now);
                    continue;
                }
                const std::string now = settled(s.doc);
                EXPECT_TRUE(now == want) << first_difference(want, now);
            }
        }
    }
    // The table reaches the commands it means to: most run, and many change the document.
    EXPECT_GT(ran, 700u);
    EXPECT_GT(tracked, 150u);
}

// The fault the table found first: updating fields or the table of contents rebuilt the table's
// entries with untracked deletions, so that rejecting every change left no entry at all.
TEST(TrackedProtection, UpdatingTheContentsIsRefusedOrTracked) {
    const doc::Document original = fixture();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string want = settled(original);
    for (const char* id : {"references.updateFields", "references.updateToc", "references.updateIndex"}) {
        SCOPED_TRACE(id);
        Session s{original};
        s.selection = Selection::caret(s.doc.start_of(doc::StoryRef::Body()));
        auto r = s.run(id, json::object());
        if (r) {
            EXPECT_EQ(settled(s.doc), want);
        } else {
            EXPECT_EQ(r.error().message(),
                      std::string("not available: ") + id + ": only tracked changes are allowed in this document");
            EXPECT_TRUE(s.doc == original);
            EXPECT_TRUE(s.undo_stack.empty());
        }
    }
}

// The entries of the table of contents: the texts of the paragraphs styled "TOC1" to "TOC9".
std::vector<std::string> toc_entries(const doc::Document& d) {
    std::vector<std::string> out;
    for (const doc::Path& path : d.para_paths(doc::StoryRef::Body()))
        if (const auto* p = d.para(doc::StoryRef::Body(), path);
            p && p->props->style && p->props->style->starts_with("TOC") && p->props->style->size() == 4)
            out.push_back(p->plain_text());
    return out;
}

// Where every heading has its entry's bookmark already, the update is recorded: the old entries
// as tracked deletions, the new ones as insertions. Rejecting gives the old table back,
// accepting leaves the new one alone; a second update replaces its own entries outright.
TEST(TrackedProtection, UpdatingTheContentsIsTrackedWhereItCanBe) {
    Session s{doc::Document::from_text("Contents\nFirst topic\nSome text.\nSecond topic\nMore text.")};
    for (const char* heading : {"First topic", "Second topic"}) {
        s.selection = Selection::caret(find(s, heading));
        must(s, "para.heading1");
    }
    s.selection = Selection::caret(find(s, "Contents"));
    must(s, "references.toc");
    must(s, "review.restrict", json{{"mode", "trackedChanges"}});
    const std::string want = settled(s.doc);
    const std::vector<std::string> old_entries = toc_entries(s.doc);
    ASSERT_EQ(old_entries.size(), 2u);
    // The heading, which comes after the entry naming it.
    const doc::Pos entry = find(s, "Second topic");
    doc::Pos at = entry;
    for (uint32_t b = entry.path.last() + 1; b < s.doc.body.size(); ++b)
        if (const auto* p = s.doc.para(doc::StoryRef::Body(), doc::Path::top(b));
            p && p->plain_text() == "Second topic")
            at = doc::Pos::body(b, p->text.size());
    ASSERT_NE(at, entry);
    s.selection = Selection::caret(at);
    must(s, "text.insert", json{{"text", " revised"}});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        must(s, "references.updateToc");
        EXPECT_EQ(toc_entries(s.doc).size(), 4u) << "the old entries stay, deleted";
        EXPECT_EQ(settled(s.doc), want);
    }
    Session accepted{s.doc};
    ASSERT_TRUE(accepted.run("review.restrict", json{{"stop", true}}));
    ASSERT_TRUE(accepted.run("review.acceptAll", json::object()));
    const std::vector<std::string> entries = toc_entries(accepted.doc);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], old_entries[0]);
    EXPECT_TRUE(entries[1].starts_with("Second topic revised")) << entries[1];
}

}  // namespace
}  // namespace quirewell::engine
