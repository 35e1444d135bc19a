// Bookmarks that mark text from one paragraph into a later one: read so from the office suite's
// OpenDocument and RTF files, and written and read back so by us, past a table between; a start
// whose end never comes is a place, an end whose start never came goes.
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
    for (const char* file : {"odt/NamedStylesOffice.odt", "rtf/NamedStylesOffice.rtf"}) {
        SCOPED_TRACE(file);
        const std::string name = file;
        const auto d = import(name.substr(0, 3), testing::file_bytes(fs::path(testing::testdata_dir()) / file));
        ASSERT_TRUE(d && *d);
        // The third paragraph's "A " to the fourth's "A child".
        EXPECT_EQ(edges(**d), (std::vector<Edge>{{2, "start span", "A "}, {3, "end span", "A child"}}));
    }
}

doc::para::Paragraph marked(std::string_view text, std::vector<std::pair<std::size_t, doc::para::InlineObject>> at) {
    auto p = doc::para::Paragraph::with_text(text, {});
    // From the end, so that the places stay those of the text.
    for (auto it = at.rbegin(); it != at.rend(); ++it) EXPECT_TRUE(p.insert_object(it->first, it->second, {}));
    return p;
}

TEST(BookmarkRanges, OursAreWrittenAndReadBackAsRanges) {
    doc::Document d;
    doc::table::Table t(1, 1, 468);
    t.rows[0].cells[0].blocks = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("Cell", {}))});
    d.body = doc::Blocks({
        doc::para_block(marked("One two", {{4, obj::BookmarkStart{"across"}}, {7, obj::BookmarkStart{"open"}}})),
        doc::SharedBlock::make(std::move(t)),
        doc::para_block(marked("Three four", {{0, obj::BookmarkEnd{"lost"}}, {5, obj::BookmarkEnd{"across"}}})),
    });
    // "across" marks "two" to "Three", past the table; "open" never ends, so it marks its
    // place; "lost" never started and goes.
    const std::vector<Edge> want = {{0, "start across", "One "},
                                    {0, "start open", "One two"},
                                    {0, "end open", "One two"},
                                    {1, "end across", "Three"}};
    for (const char* ext : {"odt", "rtf"}) {
        SCOPED_TRACE(ext);
        const auto bytes = export_(ext, d);
        ASSERT_TRUE(bytes && *bytes);
        const auto back = import(ext, **bytes);
        ASSERT_TRUE(back && *back);
        EXPECT_EQ(edges(**back), want);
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

}  // namespace bookmark_ranges_test
}  // namespace quirewell::formats
