// Bookmarks that mark text from one paragraph into a later one: read so from the office suite's
// RTF files, and written and read back so by us, past a table between; a start whose end never
// comes is a place, an end whose start never came goes. OpenDocument reads each bookmark as the
// place where it starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "formats/hub/dispatch.hpp"
#include "formats/hub/flow.hpp"
#include "formats/hub/model.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

namespace quirewell::formats {
namespace bookmark_ranges_test {

namespace fs = std::filesystem;
namespace obj = doc::para::obj;

// Each bookmark edge of the body's paragraphs, in order: (paragraph's index among the body's
// paragraphs, "start NAME" or "end NAME", the paragraph's text before it).
using Edge = std::tuple<std::size_t, std::string, std::string>;
std::vector<Edge> edges(const doc::Document& d) {
    std::vector<Edge> out;
    std::size_t index = 0;
    for (const auto& b : d.body) {
        const auto* p = b->para();
        if (!p) continue;
        std::size_t next = 0;
        std::string shown;
        for (std::size_t i = 0; i < p->text.size();) {
            if (p->text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
                const auto& o = p->objects[next++];
                if (const auto* s = o.as<obj::BookmarkStart>()) out.emplace_back(index, "start " + s->name, shown);
                if (const auto* e = o.as<obj::BookmarkEnd>()) out.emplace_back(index, "end " + e->name, shown);
                i += 3;
            } else {
                shown += p->text[i++];
            }
        }
        ++index;
    }
    return out;
}

TEST(BookmarkRanges, TheOfficeSuitesFilesMarkTextAcrossParagraphs) {
    // The third paragraph's "A " to the fourth's "A child"; from OpenDocument and RTF the place
    // of its start.
    const std::pair<const char*, std::vector<Edge>> cases[] = {
        {"odt/NamedStylesOffice.odt", {{2, "start span", "A "}, {2, "end span", "A "}}},
        {"rtf/NamedStylesOffice.rtf", {{2, "start span", "A "}, {2, "end span", "A "}}},
    };
    for (const auto& [file, want] : cases) {
        SCOPED_TRACE(file);
        const std::string name = file;
        const auto d = import(name.substr(0, 3), testing::file_bytes(fs::path(testing::testdata_dir()) / file));
        ASSERT_TRUE(d && *d);
        EXPECT_EQ(edges(**d), want);
    }
}

doc::para::Paragraph marked(std::string_view text, std::vector<std::pair<std::size_t, doc::para::InlineObject>> at) {
    auto p = doc::para::Paragraph::with_text(text, {});
    // From the end, so that the places stay those of the text.
    for (auto it = at.rbegin(); it != at.rend(); ++it) EXPECT_TRUE(p.insert_object(it->first, it->second, {}));
    return p;
}

TEST(BookmarkRanges, OursAreWrittenAndReadBackAsTheirPlaces) {
    doc::Document d;
    doc::table::Table t(1, 1, 468);
    t.rows[0].cells[0].blocks = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("Cell", {}))});
    d.body = doc::Blocks({
        doc::para_block(marked("One two", {{4, obj::BookmarkStart{"across"}}, {7, obj::BookmarkStart{"open"}}})),
        doc::SharedBlock::make(std::move(t)),
        doc::para_block(marked("Three four", {{0, obj::BookmarkEnd{"lost"}}, {5, obj::BookmarkEnd{"across"}}})),
    });
    // "across" marks "two" to "Three", past the table; "open" never ends; "lost" never started
    // and goes.
    // OpenDocument and RTF bring each back as the place of its start.
    const std::vector<Edge> places = {{0, "start across", "One "},
                                      {0, "end across", "One "},
                                      {0, "start open", "One two"},
                                      {0, "end open", "One two"}};
    for (const char* ext : {"odt", "rtf"}) {
        SCOPED_TRACE(ext);
        const auto bytes = export_(ext, d);
        ASSERT_TRUE(bytes && *bytes);
        const auto back = import(ext, **bytes);
        ASSERT_TRUE(back && *back);
        EXPECT_EQ(edges(**back), places);
    }
    // The flow pairs them the same way, the table's paragraph between.
    const model::Flow f = model::flow_of(d, false);
    std::vector<std::pair<std::string, model::Bookmark::Edge>> seen;
    for (const auto& b : f.blocks)
        if (const auto* p = b.para())
            for (const auto& in : p->inlines)
                if (const auto* m = std::get_if<model::Bookmark>(&in)) seen.emplace_back(m->name, m->edge);
    using E = model::Bookmark::Edge;
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::string, E>>{{"across", E::start}, {"open", E::point}, {"across", E::end}}));
}

// What a flow paragraph's inlines show: texts, "bookmark NAME", and each note as "note[...]" of its
// own paragraphs' inlines.
std::string shown(const std::vector<model::Inline>& inlines) {
    std::string out;
    for (const auto& in : inlines) {
        if (const auto* t = std::get_if<model::Text>(&in)) out += t->text;
        if (const auto* b = std::get_if<model::Bookmark>(&in)) out += "<bookmark " + b->name + ">";
        if (const auto* n = std::get_if<model::Note>(&in)) {
            out += "<note ";
            for (const auto& p : n->paras) out += shown(p.inlines);
            out += ">";
        }
    }
    return out;
}

// An end whose start never came, or the end of an empty "_GoBack" bookmark, whose start is not
// carried, goes from before a note reference; the note and the text after it stay, in the notes'
// own paragraphs too.
TEST(BookmarkRanges, AnEndWithoutItsStartBeforeANoteGoesAndTheNoteStays) {
    doc::Document d;
    auto note = [&](std::uint32_t id, doc::para::Paragraph p) {
        doc::Part part;
        part.kind = doc::PartKind::footnote;
        part.blocks = doc::Blocks({doc::para_block(std::move(p))});
        d.parts[id] = std::move(part);
    };
    const auto ref = [](std::uint32_t id) { return obj::NoteRef{doc::para::NoteKind::footnote, id, {}}; };
    note(7, marked("inner note", {{0, obj::BookmarkEnd{"lost"}}, {5, ref(8)}}));
    note(8, marked("deeper", {}));
    note(9, marked("second", {{0, obj::BookmarkEnd{"gone"}}}));
    d.body = doc::Blocks({
        doc::para_block(marked("Text after.", {{0, obj::BookmarkEnd{"orphan"}}, {4, ref(7)}, {10, ref(9)}})),
        doc::para_block(
            marked("Go back.", {{0, obj::BookmarkStart{"_GoBack"}}, {0, obj::BookmarkEnd{"_GoBack"}}, {2, ref(9)}})),
    });
    const model::Flow f = model::flow_of(d, true, false, true);
    ASSERT_EQ(f.blocks.size(), 2u);
    // A note within a note is not carried: its reference goes.
    EXPECT_EQ(shown(f.blocks[0].para()->inlines), "Text<note inner note> after<note second>.");
    EXPECT_EQ(shown(f.blocks[1].para()->inlines), "Go<note second> back.");
}

// The files of that shape other programs open: read, the note stands where it was cited, the text
// after it follows.
TEST(BookmarkRanges, FilesWithAnEndWithoutItsStartBeforeANoteAreRead) {
    for (const char* file : {"orphan-end-footnote.rtf", "orphan-end-note.odt"}) {
        SCOPED_TRACE(file);
        const std::string name = file;
        const auto d = import(name.substr(name.size() - 3),
                              testing::file_bytes(fs::path(testing::testdata_dir()) / "bookmarks" / file));
        ASSERT_TRUE(d && *d);
        EXPECT_EQ(edges(**d), std::vector<Edge>{});
        const model::Flow f = model::flow_of(**d, false);
        ASSERT_FALSE(f.blocks.empty());
        ASSERT_TRUE(f.blocks[0].para());
        // The note's paragraph starts with its own mark, which the flow leaves to the writers, and a space.
        EXPECT_EQ(shown(f.blocks[0].para()->inlines), "Text<note  note text> after.");
    }
}

}  // namespace bookmark_ranges_test
}  // namespace quirewell::formats
