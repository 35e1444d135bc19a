// OpenDocument form fields shown as the office suite shows them: a check box as its box, ticked
// or not, a drop-down as its chosen entry, a text field as its text; and our own file keeping
// what they show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doc/model/document.hpp"
#include "doc/model/form_field.hpp"
#include "doc/model/form_field_internal.hpp"
#include "formats/hub/flow.hpp"
#include "formats/hub/to_doc.hpp"
#include "formats/odt/odt.hpp"
#include "formats/tests/package_part.hpp"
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

// The form check boxes of a document as their names and states, in reading order.
std::vector<std::pair<std::string, bool>> boxes(const doc::Document& d) {
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& f : doc::form::enabled_fields(d))
        if (f.data.kind == doc::form::FormKind::checkBox) out.emplace_back(f.data.name, f.data.checked);
    return out;
}

std::string content_of(const std::string& package) { return package_part(package, "content.xml"); }

// foreignElementSplit's eleven check boxes, none ticked, each before its text: form check boxes
// a person ticks, without the names the file gives them; our file keeps them so.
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
    const auto fields = boxes(*d);
    ASSERT_EQ(fields.size(), 11u);
    EXPECT_EQ(fields[0], (std::pair<std::string, bool>{"", false}));
    auto bytes = export_(*d);
    ASSERT_TRUE(bytes) << bytes.error();
    auto again = import(*bytes);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(texts(*again), first);
    EXPECT_EQ(boxes(*again), fields);
}

// A box ticked or not, named or not, comes back from our file ticked as it went and without a
// name, written as the office suite writes a form's check box: a field mark of that type, its
// state a parameter when ticked.
TEST(OdtForms, CheckBoxesKeepTheirStateInOurFile) {
    struct Case {
        const char* name;
        bool checked;
    };
    for (const Case& c : {Case{"", false}, Case{"", true}, Case{"Agree & \"sign\"", true}, Case{"Spam", false}}) {
        SCOPED_TRACE(std::string(c.name) + (c.checked ? " ticked" : ""));
        model::Flow f;
        model::Para p;
        p.push_text("before ", {});
        model::Fmt box;
        box.field = model::FieldKind::check_box;
        box.form = doc::form::check_box_markup(c.name, c.checked);
        p.inlines.emplace_back(model::Text{c.checked ? "\u2612" : "\u2610", box});
        p.push_text(" after", {});
        f.blocks.emplace_back(p);
        const doc::Document d = model::to_doc_in(doc::section::SectionProps{}, f);
        ASSERT_EQ(boxes(d), (std::vector<std::pair<std::string, bool>>{{c.name, c.checked}}));

        auto bytes = export_(d);
        ASSERT_TRUE(bytes) << bytes.error();
        const std::string content = content_of(*bytes);
        EXPECT_NE(content.find(R"(field:type="vnd.oasis.opendocument.field.FORMCHECKBOX")"), std::string::npos)
            << content;
        EXPECT_EQ(
            content.find(R"(<field:param field:name="Checkbox_Checked" field:value="true"/>)") != std::string::npos,
            c.checked);
        auto back = import(*bytes);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(boxes(*back), (std::vector<std::pair<std::string, bool>>{{"", c.checked}}));
        EXPECT_EQ(texts(*back),
                  (std::vector<std::string>{std::string("before ") + (c.checked ? "\u2612" : "\u2610") + " after"}));
    }
}

// Each kind of field in a paragraph between two words: a check box shows its box, a text field
// its text; a drop-down's entries are parameters, no text, and show nothing.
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
         ""},
        {R"(<field:fieldmark text:name="a" field:type="vnd.oasis.opendocument.field.FORMDROPDOWN"><field:param field:name="Dropdown_ListEntry" field:value="red"/></field:fieldmark>)",
         ""},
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
        EXPECT_EQ(texts(*d),
                  std::vector<std::string>{c.shown.empty() ? "before after" : "before " + c.shown + " after"});
    }
}

}  // namespace forms_test
}  // namespace quirewell::formats::odt
