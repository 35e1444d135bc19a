// Footnotes and endnotes reach every format here that carries notes, at their reference marks; pandoc,
// reading each file back, finds the notes with their texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "doc/props/char_props.hpp"
#include "formats/html/html.hpp"
#include "formats/hub/dispatch.hpp"
#include "formats/hub/flow.hpp"
#include "formats/tests/package_part.hpp"
#include "testing/tools.hpp"

namespace quirewell::formats {
namespace {

// "Body" with a footnote after it, "more" with an endnote.
doc::Document with_notes() {
    doc::Document d;
    auto note_part = [&](std::uint32_t id, doc::PartKind kind, const char* text) {
        doc::Part part;
        part.kind = kind;
        part.blocks = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text(text, {}))});
        d.parts[id] = std::move(part);
    };
    note_part(7, doc::PartKind::footnote, "Footnote words");
    note_part(8, doc::PartKind::endnote, "Endnote words");
    auto p = doc::para::Paragraph::with_text("", {});
    p.text = "Body\uFFFC and more\uFFFC";
    p.runs = {{p.text.size(), {}}};
    p.objects = {doc::para::obj::NoteRef{doc::para::NoteKind::footnote, 7, {}},
                 doc::para::obj::NoteRef{doc::para::NoteKind::endnote, 8, {}}};
    d.body = doc::Blocks({doc::para_block(std::move(p))});
    return d;
}

TEST(Notes, TheFlowHoldsEachNoteAtItsMark) {
    const model::Flow f = model::flow_of(with_notes(), false);
    const auto& inl = f.blocks.at(0).para()->inlines;
    std::vector<std::string> seen;
    for (const auto& in : inl) {
        if (const auto* t = std::get_if<model::Text>(&in)) seen.push_back(t->text);
        if (const auto* n = std::get_if<model::Note>(&in))
            seen.push_back((n->endnote ? "endnote:" : "footnote:") + n->paras.at(0).text());
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Body", "footnote:Footnote words", " and more", "endnote:Endnote words"}));
}

// A note's own reference marks are not followed, in its paragraphs and its tables' cells alike: a
// note that refers to itself is written once.
TEST(Notes, ANoteThatRefersToItselfIsFollowedOnce) {
    doc::Document d = with_notes();
    auto self = doc::para::Paragraph::with_text("", {});
    self.text = "Self\uFFFC";
    self.runs = {{self.text.size(), {}}};
    self.objects = {doc::para::obj::NoteRef{doc::para::NoteKind::footnote, 7, {}}};
    doc::table::Table t;
    t.rows.resize(1);
    t.rows[0].cells.resize(1);
    t.rows[0].cells[0].blocks = doc::Blocks({doc::para_block(self)});
    d.parts[7].blocks = doc::Blocks({doc::para_block(self), doc::SharedBlock::make(std::move(t))});
    const model::Flow f = model::flow_of(d, false);
    std::size_t notes = 0;
    for (const auto& in : f.blocks.at(0).para()->inlines)
        if (const auto* n = std::get_if<model::Note>(&in)) {
            ++notes;
            for (const auto& p : n->paras)
                for (const auto& nin : p.inlines) EXPECT_FALSE(std::holds_alternative<model::Note>(nin));
            ASSERT_EQ(n->paras.size(), n->endnote ? 1u : 2u);
        }
    EXPECT_EQ(notes, 2u);
}

// A copied selection's HTML carries its notes as a whole document's does: a numbered mark at each
// reference and the notes' list after the text.
TEST(Notes, TheHtmlFragmentKeepsItsNotes) {
    const std::string html = html::export_fragment(with_notes());
    const std::size_t first = html.find("<sup>1</sup>"), second = html.find("<sup>2</sup>");
    ASSERT_NE(first, std::string::npos) << html;
    ASSERT_NE(second, std::string::npos) << html;
    EXPECT_LT(first, html.find(" and more"));
    const std::size_t list = html.find("<section class=\"footnotes\"");
    ASSERT_NE(list, std::string::npos) << html;
    EXPECT_LT(second, list);
    EXPECT_NE(html.find("<li id=\"fn1\" role=\"doc-endnote\"><p>Footnote words</p></li>", list), std::string::npos);
    EXPECT_NE(html.find("<li id=\"en2\" role=\"doc-endnote\"><p>Endnote words</p></li>", list), std::string::npos);
}

// pandoc's plain text puts each note's number at its mark and the notes' texts at the end.
TEST(Notes, PandocFindsTheNotesOfEveryFormat) {
    QW_NEED_TOOL(testing::have_program("pandoc"), "pandoc");
    const auto dir = std::filesystem::temp_directory_path() / ("qw-notes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const doc::Document d = with_notes();
    // pandoc's HTML reader keeps the footnote markup pandoc itself writes (which we write) as
    // superscript marks and a list of the notes' texts.
    const std::vector<std::string> as_notes = {"Body[1] and more[2]", "[1] Footnote words", "[2] Endnote words"};
    const std::vector<std::string> as_list = {"Body\u00B9 and more\u00B2", "1.  Footnote words", "2.  Endnote words"};
    struct Case {
        const char* ext;
        const char* reader;
        const std::vector<std::string>* want;
    };
    for (const Case c : {Case{"odt", "odt", &as_notes}, Case{"rtf", "rtf", &as_notes}, Case{"html", "html", &as_list},
                         Case{"tex", "latex", &as_notes}}) {
        SCOPED_TRACE(c.ext);
        const auto out = export_(c.ext, d);
        ASSERT_TRUE(out && *out);
        const auto path = dir / (std::string("notes.") + c.ext);
        std::ofstream(path, std::ios::binary) << **out;
        const std::string text =
            testing::output_of(std::string("pandoc -f ") + c.reader + " -t plain --wrap=none " + path.string());
        for (const std::string& w : *c.want) EXPECT_NE(text.find(w), std::string::npos) << w << " in\n" << text;
    }
    if (std::getenv("QW_KEEP") == nullptr) std::filesystem::remove_all(dir);
}

// With the revisions kept (OpenDocument and RTF), a note whose reference mark was inserted stays
// inside its insertion, and one in deleted text goes with the deletion instead of being dropped.
TEST(Notes, TrackedChangesKeepTheirNotes) {
    doc::Document d = with_notes();
    d.revisions = {doc::Revision{doc::RevisionKind::insert, "Ann", "2024-01-01T00:00:00Z", {}},
                   doc::Revision{doc::RevisionKind::delete_, "Bob", "2024-01-01T00:00:00Z", {}}};
    auto p = doc::para::Paragraph::with_text("", {});
    p.text = "A B\uFFFC C\uFFFC";
    doc::props::CharProps ins, del;
    ins.ins = 0;
    del.del = 1;
    p.runs = {{2, {}}, {4, ins}, {5, del}};
    p.objects = {doc::para::obj::NoteRef{doc::para::NoteKind::footnote, 7, {}},
                 doc::para::obj::NoteRef{doc::para::NoteKind::endnote, 8, {}}};
    d.body = doc::Blocks({doc::para_block(std::move(p))});

    const auto odt = export_("odt", d);
    ASSERT_TRUE(odt && *odt);
    const std::string content = package_part(**odt, "content.xml");
    ASSERT_FALSE(content.empty());
    const std::string footnote = R"(<text:note text:id="ftn1" text:note-class="footnote">)";
    const std::string endnote = R"(<text:note text:id="edn1" text:note-class="endnote">)";
    const std::size_t deletion = content.find("<text:deletion>"), deletion_end = content.find("</text:deletion>");
    ASSERT_NE(deletion, std::string::npos) << content;
    const std::size_t in_deletion = content.find(endnote, deletion);
    EXPECT_LT(in_deletion, deletion_end) << content;
    const std::size_t start = content.find(R"(<text:change-start text:change-id="ct1"/>)");
    const std::size_t at = content.find(footnote);
    ASSERT_NE(start, std::string::npos) << content;
    EXPECT_LT(start, at);
    EXPECT_LT(at, content.find(R"(<text:change-end text:change-id="ct1"/>)")) << content;

    const auto rtf = export_("rtf", d);
    ASSERT_TRUE(rtf && *rtf);
    EXPECT_NE(rtf->value().find(R"({\revised\revauth1)"), std::string::npos) << **rtf;
    const std::size_t deleted = rtf->value().find(R"({\deleted\revauthdel2)");
    ASSERT_NE(deleted, std::string::npos) << **rtf;
    EXPECT_NE(rtf->value().find(R"(\super\chftn}{\footnote\ftnalt)", deleted), std::string::npos) << **rtf;
}

}  // namespace
}  // namespace quirewell::formats
