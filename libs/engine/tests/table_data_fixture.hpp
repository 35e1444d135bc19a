#pragma once
// A session over a paragraph, a table of given cell texts and a paragraph, with the caret put
// into a cell; the cell texts read back; saving as DOCX and reading it back, and running a
// python-docx script over the saved file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_fixture.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/table/sort_keys.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

namespace quirewell::engine::testing {

using Grid = std::vector<std::vector<std::string>>;

// A table over 468 pt whose cells hold the texts (a row may have fewer cells than others).
inline doc::table::Table table_of(const Grid& texts) {
    std::size_t cols = 1;
    for (const auto& r : texts) cols = std::max(cols, r.size());
    doc::table::Table t(texts.size(), cols, 468);
    for (std::size_t r = 0; r < texts.size(); ++r) {
        t.rows[r].cells.resize(texts[r].size());
        for (std::size_t c = 0; c < texts[r].size(); ++c) {
            auto& blocks = t.rows[r].cells[c].blocks;
            blocks.clear();
            blocks.push_back(doc::para_block(doc::para::Paragraph::with_text(texts[r][c], {})));
        }
    }
    return t;
}

// The texts of the table's cells, row by row.
inline Grid texts_of(const doc::table::Table& t) {
    Grid out;
    for (const auto& row : t.rows) {
        std::vector<std::string> line;
        for (const auto& cell : row.cells) line.push_back(cmd::table::cell_text(cell));
        out.push_back(std::move(line));
    }
    return out;
}

class TableDataTest : public CommandTest {
protected:
    // "before", the table (block 1), "after"; the caret in cell (row, cell).
    void load_table(const doc::table::Table& t, uint32_t row = 0, uint32_t cell = 0) {
        load("before\nafter");
        ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(t)));
        in_cell(row, cell);
    }
    void load_table(const Grid& texts, uint32_t row = 0, uint32_t cell = 0) { load_table(table_of(texts), row, cell); }
    void in_cell(uint32_t row, uint32_t cell, uint64_t off = 0) {
        s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{1, row, cell, 0}, off});
    }
    const doc::table::Table& table(uint32_t block = 1) const {
        const auto* t = s.doc.table(doc::StoryRef::Body(), doc::Path::top(block));
        EXPECT_NE(t, nullptr);
        static const doc::table::Table none;
        return t ? *t : none;
    }
    Grid texts(uint32_t block = 1) const { return texts_of(table(block)); }
};

// A document of testdata/docx read with our reader.
inline doc::Document testdata_docx(const std::string& name) {
    const std::string bytes =
        quirewell::testing::file_bytes(std::filesystem::path(quirewell::testing::testdata_dir()) / "docx" / name);
    auto read = docx::read::read(bytes);
    EXPECT_TRUE(read) << name << ": " << (read ? "" : read.error().message());
    return read ? std::move(*read) : doc::Document{};
}

// The block index of the body's first table.
inline std::optional<uint32_t> first_table(const doc::Document& d) {
    for (uint32_t i = 0; i < d.body.size(); ++i)
        if (d.body[i]->table()) return i;
    return std::nullopt;
}

// The document written as DOCX and read back.
inline doc::Document docx_round_trip(const doc::Document& d) {
    auto bytes = docx::write::write_as(d, docx::Flavor::Document);
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    if (!bytes) return {};
    auto back = docx::read::read(*bytes);
    EXPECT_TRUE(back) << (back ? "" : back.error().message());
    return back ? std::move(*back) : doc::Document{};
}

// What a python-docx script prints about the document saved as DOCX; the script finds the
// opened document as `d` and the raw document XML as `xml`.
inline std::string python_docx_says(const doc::Document& d, const std::string& script) {
    auto bytes = docx::write::write_as(d, docx::Flavor::Document);
    EXPECT_TRUE(bytes);
    if (!bytes) return {};
    const std::string path = quirewell::testing::temp_file(std::string_view(bytes->data(), bytes->size()), ".docx");
    const std::string code =
        "import docx,sys,zipfile\n"
        "d=docx.Document(sys.argv[1])\n"
        "xml=zipfile.ZipFile(sys.argv[1]).read('word/document.xml').decode()\n" +
        script;
    const std::string script_path = quirewell::testing::temp_file(code, ".py");
    auto [status, out] = quirewell::testing::run("/usr/bin/python3 '" + script_path + "' '" + path + "'");
    std::filesystem::remove(path);
    std::filesystem::remove(script_path);
    EXPECT_EQ(status, 0) << out;
    return out;
}

}  // namespace quirewell::engine::testing
