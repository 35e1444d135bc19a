// OpenDocument form fields shown as the office suite shows them: a check box as its box, ticked
// or not, a drop-down as its chosen entry, a text field as its text; and our own file keeping
// what they show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doc/model/document.hpp"
#include "formats/hub/flow.hpp"
#include "formats/odt/odt.hpp"
#include "testing/testdata.hpp"
#include "testing/zip_builder.hpp"

namespace quirewell::formats::odt {
// Its own namespace: these helpers would clash with the other reader tests' in one unit.
namespace forms_test {

namespace fs = std::filesystem;

std::string real_file(const char* name) {
    std::ifstream f(fs::path(testing::testdata_dir()) / "odt" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Every paragraph's text, those of table cells included, in reading order.
void texts_of(const std::vector<model::FBlock>& blocks, std::vector<std::string>& out) {
    for (const auto& b : blocks) {
        if (const auto* p = b.para()) out.push_back(p->text());
        if (const auto* t = b.table())
            for (const auto& row : t->rows)
                for (const auto& cell : row) texts_of(cell.blocks, out);
    }
}

std::vector<std::string> texts(const doc::Document& d) {
    std::vector<std::string> out;
    texts_of(model::flow_of(d, false).blocks, out);
    return out;
}

std::size_t count(const std::vector<std::string>& texts, std::string_view what) {
    std::size_t n = 0;
    for (const auto& t : texts)
        for (auto at = t.find(what); at != std::string::npos; at = t.find(what, at + 1)) ++n;
    return n;
}

// foreignElementSplit's eleven check boxes, none ticked, each before its text; our file shows
// them the same.
TEST(OdtForms, ARealFilesCheckBoxesShowTheirBoxes) {
    auto d = import(real_file("foreignElementSplit.odt"));
    ASSERT_TRUE(d) << d.error();
    const auto first = texts(*d);
    EXPECT_EQ(count(first, "\u2610"), 11u);
    EXPECT_EQ(count(first, "\u2612"), 0u);
    bool found = false;
    for (const auto& t : first)
        if (t.find("Anzeige nach \u00a7 15 Abs. 1 BImSchG") != std::string::npos) {
            EXPECT_TRUE(t.starts_with("\u2610")) << t;
            found = true;
        }
    EXPECT_TRUE(found);
    auto bytes = export_(*d);
    ASSERT_TRUE(bytes) << bytes.error();
    auto again = import(*bytes);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(texts(*again), first);
}

// Each kind of field in a paragraph between two words.
TEST(OdtForms, EachKindShowsWhatItHolds) {
    constexpr std::string_view ns =
        R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
        R"(xmlns:field="urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0")";
    struct Case {
        std::string field;
        std::string shown;
    };
    const Case cases[] = {
        {R"(<field:fieldmark text:name="a" field:type="vnd.oasis.opendocument.field.FORMCHECKBOX"/>)", "\u2610"},
        {R"(<field:fieldmark text:name="a" field:type="vnd.oasis.opendocument.field.FORMCHECKBOX"><field:param field:name="Checkbox_Checked" field:value="true"/></field:fieldmark>)",
         "\u2612"},
        {R"(<field:fieldmark text:name="a" field:type="vnd.oasis.opendocument.field.FORMDROPDOWN"><field:param field:name="Dropdown_ListEntry" field:value="red"/>)"
         R"(<field:param field:name="Dropdown_ListEntry" field:value="green"/><field:param field:name="Dropdown_Selected" field:value="1"/></field:fieldmark>)",
         "green"},
        {R"(<field:fieldmark text:name="a" field:type="vnd.oasis.opendocument.field.FORMDROPDOWN"><field:param field:name="Dropdown_ListEntry" field:value="red"/></field:fieldmark>)",
         "red"},
        {R"(<field:fieldmark-start text:name="a" field:type="vnd.oasis.opendocument.field.FORMTEXT"><field:param field:name="Name" field:value="T"/></field:fieldmark-start>typed<field:fieldmark-end/>)",
         "typed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        std::vector<testing::ZipItem> items;
        items.emplace_back("mimetype", "application/vnd.oasis.opendocument.text", 0);
        items.emplace_back("content.xml", "<office:document-content " + std::string(ns) +
                                              "><office:body><office:text><text:p>before " + c.field +
                                              " after</text:p></office:text></office:body></office:document-content>");
        auto d = import(testing::build_zip(items));
        ASSERT_TRUE(d) << d.error();
        EXPECT_EQ(texts(*d), std::vector<std::string>{"before " + c.shown + " after"});
    }
}

}  // namespace forms_test
}  // namespace quirewell::formats::odt
