// Documents opened from other formats and saved as DOCX keep the lines they draw: every paragraph
// and cell border that shows before the save shows once the saved file is read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/io/io.hpp"
#include "testing/testdata.hpp"

using namespace quirewell;

namespace docx_save_lines_test {
namespace {

namespace fs = std::filesystem;

struct Lines {
    std::vector<std::string> drawn;  // where a line shows, in document order
    float thinnest = 1e9f;           // the thinnest of them, pt
};

void side(Lines& out, const std::string& where, const std::optional<doc::props::Border>& b) {
    if (!b || b->style == doc::props::BorderStyle::none || !(b->width > 0)) return;
    out.drawn.push_back(where);
    out.thinnest = std::min(out.thinnest, b->width);
}

void sides(Lines& out, const std::string& where, const doc::props::Borders& set) {
    side(out, where + " top", set.top);
    side(out, where + " left", set.left);
    side(out, where + " bottom", set.bottom);
    side(out, where + " right", set.right);
    side(out, where + " between", set.between);
    side(out, where + " insideV", set.inside_v);
}

void walk(Lines& out, const std::string& where, const doc::Blocks& blocks) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::string at = where + "/" + std::to_string(i);
        if (const auto* p = blocks[i]->para()) {
            if (p->props->borders) sides(out, "paragraph " + at, *p->props->borders);
        } else if (const auto* t = blocks[i]->table()) {
            for (std::size_t r = 0; r < t->rows.size(); ++r)
                for (std::size_t c = 0; c < t->rows[r].cells.size(); ++c) {
                    const auto& cell = t->rows[r].cells[c];
                    const std::string in = at + " r" + std::to_string(r) + "c" + std::to_string(c);
                    if (cell.props->borders) sides(out, "cell " + in, *cell.props->borders);
                    walk(out, in, cell.blocks);
                }
        }
    }
}

Lines lines_of(const doc::Document& d) {
    Lines out;
    walk(out, "", d.body);
    return out;
}

// Both files draw their lines as hairlines (0.05 pt, 0.002 cm), thinner than the eighth of a
// point the DOCX width counts in.
TEST(DocxSaveLines, HairlineBordersOfOpenDocumentFilesStayDrawn) {
    for (const char* name : {"odt/mergedCells.odt", "odt/compdocfileformat.odt"}) {
        SCOPED_TRACE(name);
        auto d = engine::io::open_path(fs::path(quirewell::testing::testdata_dir()) / name);
        ASSERT_TRUE(d) << d.error().message();
        const Lines before = lines_of(*d);
        ASSERT_FALSE(before.drawn.empty());
        EXPECT_LT(before.thinnest, 1.0f / 16);
        auto bytes = docx::write::write_as(*d, docx::Flavor::Document);
        ASSERT_TRUE(bytes) << bytes.error().message();
        auto back = docx::read::read(*bytes);
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(lines_of(*back).drawn, before.drawn);
    }
}

}  // namespace
}  // namespace docx_save_lines_test
