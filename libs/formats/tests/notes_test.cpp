// Footnotes and endnotes reach every format that carries notes, at their reference marks; pandoc,
// reading each file back, finds the notes with their texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "formats/hub/dispatch.hpp"
#include "formats/hub/flow.hpp"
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

// Plain text alone has no place for notes; no writer here takes headers or footers; a part with
// nothing but spaces in it is nothing to lose.
TEST(Notes, PlainTextListsTheNotesItDoesNotKeep) {
    doc::Document d = with_notes();
    doc::Part header;
    header.kind = doc::PartKind::header;
    header.blocks = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("Head", {}))});
    d.parts[9] = header;
    doc::Part empty_footer;
    empty_footer.kind = doc::PartKind::footer;
    empty_footer.blocks = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text(" ", {}))});
    d.parts[10] = empty_footer;
    EXPECT_EQ(not_kept("TXT", d), (std::vector<NotKept>{{"header", 1}, {"footnote", 1}, {"endnote", 1}}));
    for (const char* ext : {"odt", "rtf", "html", "md", "tex"})
        EXPECT_EQ(not_kept(ext, d), (std::vector<NotKept>{{"header", 1}})) << ext;
    EXPECT_TRUE(not_kept("docx", d).empty());
    EXPECT_TRUE(not_kept("txt", doc::Document::from_text("plain")).empty());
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
                         Case{"md", "markdown", &as_notes}, Case{"tex", "latex", &as_notes}}) {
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

}  // namespace
}  // namespace quirewell::formats
