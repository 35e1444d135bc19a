// Footnotes, endnotes and comments of OpenDocument files: read from files the office suite
// wrote, kept through our writer and our reader again, and shown by the office suite from the
// file we write.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "doc/model/document.hpp"
#include "docx/read/read.hpp"
#include "formats/hub/dispatch.hpp"
#include "formats/odt/odt.hpp"
#include "testing/office_suite.hpp"
#include "testing/tools.hpp"

namespace quirewell::formats::odt_notes {
namespace {

using odt::export_;
using odt::import;

namespace fs = std::filesystem;
namespace obj = doc::para::obj;

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

doc::Document open(const char* name) {
    auto d = import(read_file(fs::path(testing::testdata_dir()) / "odt" / name));
    EXPECT_TRUE(d) << name << ": " << (d ? "" : d.error());
    return d ? std::move(*d) : doc::Document{};
}

constexpr std::string_view kObj = "\uFFFC";

// A part's paragraphs joined by "|", its objects left out and the space after a note's own
// mark with them.
std::string part_text(const doc::Document& d, std::uint32_t id) {
    auto it = d.parts.find(id);
    if (it == d.parts.end()) return "<no part>";
    std::string out;
    for (const auto& b : it->second.blocks)
        if (const auto* p = b->para()) {
            if (!out.empty() || &b != &*it->second.blocks.begin()) out += '|';
            std::string t;
            for (std::size_t i = 0; i < p->text.size();)
                if (p->text.compare(i, kObj.size(), kObj) == 0)
                    i += kObj.size();
                else
                    t += p->text[i++];
            out += t;
        }
    if (out.starts_with(' ')) out.erase(0, 1);
    return out;
}

// The body's paragraphs (a table's cell by cell) with their notes as [F=text] or [E=text]
// ([F*=text] for a note cited by the mark *), comments as [cN] … [/cN] numbered in the order they
// start, and other objects as @.
struct Marked {
    std::vector<std::string> paras;
    std::vector<std::uint32_t> comments;  // the document's comment ids, in the order they start
};

void mark_blocks(const doc::Document& d, const doc::Blocks& blocks, Marked& m, std::map<std::uint32_t, int>& num) {
    for (const auto& b : blocks) {
        if (const auto* t = b->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) mark_blocks(d, cell.blocks, m, num);
            continue;
        }
        const auto& p = *b->para();
        std::string out;
        std::size_t k = 0;
        for (std::size_t i = 0; i < p.text.size();) {
            if (p.text.compare(i, kObj.size(), kObj) != 0) {
                out += p.text[i++];
                continue;
            }
            i += kObj.size();
            const auto& o = p.objects.at(k++);
            if (const auto* n = o.as<obj::NoteRef>()) {
                out += std::string("[") + (n->kind == doc::para::NoteKind::endnote ? "E" : "F") + n->custom + "=" +
                       part_text(d, n->id) + "]";
            } else if (const auto* s = o.as<obj::CommentStart>()) {
                num.emplace(s->id, static_cast<int>(num.size()) + 1);
                m.comments.push_back(s->id);
                out += "[c" + std::to_string(num[s->id]) + "]";
            } else if (const auto* e = o.as<obj::CommentEnd>()) {
                auto it = num.find(e->id);
                out += "[/c" + (it == num.end() ? std::string("?") : std::to_string(it->second)) + "]";
            } else {
                out += "@";
            }
        }
        m.paras.push_back(out);
    }
}

Marked marked(const doc::Document& d) {
    Marked m;
    std::map<std::uint32_t, int> num;
    mark_blocks(d, d.body, m, num);
    return m;
}

// Each comment in the order it starts: "author / date / text".
std::vector<std::string> comments(const doc::Document& d) {
    std::vector<std::string> out;
    for (std::uint32_t id : marked(d).comments) {
        const doc::Comment& c = d.comments.at(id);
        out.push_back(c.author + " / " + c.date + " / " + part_text(d, c.part));
    }
    return out;
}

struct FileCase {
    const char* file;
    std::vector<std::string> paras;
    std::vector<std::string> comments;
};

const std::vector<FileCase>& file_cases() {
    static const std::vector<FileCase> cases = {
        {"footnote.odt", {"A text before footnote[F=A footnote?].", "A text before endnote[E=An endnote?]."}, {}},
        // Note bodies that open with a space element of their own.
        {"ftEdNote.odt",
         {"This is a test paragraph with footnotes[F=This is the test footnote 1.], and endnotes "
          "[E=This is the test end notes 1]attached.",
          "This is a test paragraph with footnotes[F=This is the test footnote 2.].",
          "This is a test paragraph endnotes [E=This is the test end notes 2]attached."},
         {}},
        // A ranged comment whose text ends with an empty paragraph; its initials are not kept.
        {"testComment.odt",
         {"this is a [c1]comment [/c1]paragraph!"},
         {"poi / 2021-05-20T10:57:00 / comment content|"}},
        // A custom mark, a numbered note, and an endnote and an unranged comment in a table cell.
        {"NoteMarksOffice.odt",
         {"Marked[F*=Starred note.] and numbered[F=Plain note.] text in a table:",
          "Cell[E=Endnote in a cell.] [c1][/c1]end", ""},
         {"Ann / 2026-01-02T03:04:05 / On the cell"}},
        // Unranged comments, overlapping and nested ranges, and a footnote inside a link.
        {"HeaderFooter.odt",
         {"[c1][/c1]G@I[c2]T [c3][c4]ne[/c2]ed[/c4][/c3]  some Hyperlink[F=TestFootnote]![c5][/c5]"},
         {"Unbekannter Autor / 2019-06-18T01:12:09.443000000 / Paragraph Comment 1!!!",
          "Unbekannter Autor / 2019-06-17T23:38:42.667000000 / Overlapping Comment!! ;-)",
          "Unbekannter Autor / 2019-06-18T01:09:16.477000000 / Another comment on need!!!",
          "Unbekannter Autor / 2019-06-17T23:38:20.025000000 / Comment on need!!",
          "Unbekannter Autor / 2019-06-18T01:12:31.718000000 / Paragraph Comment 2!!!"}},
    };
    return cases;
}

TEST(OdtNotes, RealFilesGiveTheirNotesAndCommentsAtTheirPlaces) {
    for (const FileCase& c : file_cases()) {
        SCOPED_TRACE(c.file);
        const doc::Document d = open(c.file);
        EXPECT_EQ(marked(d).paras, c.paras);
        EXPECT_EQ(comments(d), c.comments);
        EXPECT_EQ(d.comments.size(), c.comments.size());
    }
}

// A note's part is of its class, its paragraphs in the note text style, the first opening with
// the note's own mark; a comment's part is a comment part.
TEST(OdtNotes, NotesAndCommentsAreTheirOwnParts) {
    const doc::Document d = open("NoteMarksOffice.odt");
    std::vector<std::string> kinds;
    for (const auto& b : d.body) {
        const auto* p = b->para();
        if (!p) continue;
        for (const auto& o : p->objects)
            if (const auto* n = o.as<obj::NoteRef>()) {
                const doc::Part& part = d.parts.at(n->id);
                const bool end = n->kind == doc::para::NoteKind::endnote;
                EXPECT_EQ(part.kind, end ? doc::PartKind::endnote : doc::PartKind::footnote);
                const doc::para::Paragraph* first = (*part.blocks.begin())->para();
                ASSERT_TRUE(first);
                EXPECT_EQ(first->props->style, std::optional<std::string>(end ? "EndnoteText" : "FootnoteText"));
                ASSERT_FALSE(first->objects.empty());
                const auto* self = first->objects.front().as<obj::NoteRef>();
                ASSERT_TRUE(self && first->text.starts_with(kObj));
                EXPECT_EQ(self->id, n->id);
                EXPECT_EQ(self->custom, n->custom);
                kinds.push_back(end ? "endnote" : "footnote");
            }
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"footnote", "footnote"}));  // the endnote is in the table
    ASSERT_EQ(d.comments.size(), 1u);
    EXPECT_EQ(d.parts.at(d.comments.begin()->second.part).kind, doc::PartKind::comment);
}

// The notes are numbered as the file's note settings say: NoteSettingsOffice.odt numbers its
// footnotes a, b, … again on each page and its endnotes I, II, …; footnote.odt keeps the usual
// 1, 2, … through the document and i, ii, ….
TEST(OdtNotes, NotesAreNumberedAsTheFileSays) {
    struct Case {
        const char* file;
        const char* footnotes;
        const char* endnotes;
        doc::section::NoteRestart restart;
    };
    const Case cases[] = {
        {"NoteSettingsOffice.odt", "lowerLetter", "upperRoman", doc::section::NoteRestart::eachPage},
        {"footnote.odt", "decimal", "lowerRoman", doc::section::NoteRestart::continuous},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const doc::Document d = open(c.file);
        const auto foot = d.note_options(d.lastSection, false);
        const auto end = d.note_options(d.lastSection, true);
        EXPECT_EQ(foot.format.ooxml(), c.footnotes);
        EXPECT_EQ(end.format.ooxml(), c.endnotes);
        EXPECT_EQ(foot.restart, c.restart);
        EXPECT_EQ(end.restart, doc::section::NoteRestart::continuous);
    }
}

// What our writer writes of them, our reader reads back the same, twice over.
TEST(OdtNotes, ARoundTripThroughOurWriterKeepsThem) {
    for (const FileCase& c : file_cases()) {
        SCOPED_TRACE(c.file);
        doc::Document d = open(c.file);
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            auto bytes = export_(d);
            ASSERT_TRUE(bytes) << bytes.error();
            auto back = import(*bytes);
            ASSERT_TRUE(back) << back.error();
            EXPECT_EQ(marked(*back).paras, c.paras);
            EXPECT_EQ(comments(*back), c.comments);
            d = std::move(*back);
        }
    }
}

// Notes and comments of documents the word processor of the other format wrote, as our writer
// gives them to our reader: the same text, marks, places, authors and dates.
TEST(OdtNotes, NotesAndCommentsOfWordProcessingFilesGoThroughOurWriter) {
    const struct {
        const char* name;
        std::size_t notes, comments;
    } cases[] = {{"ftEdNote.docx", 4, 0}, {"testComment.docx", 0, 1}, {"Comment002.docx", 0, 26}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = docx::read::read(read_file(fs::path(testing::testdata_dir()) / "docx" / c.name));
        ASSERT_TRUE(d);
        const Marked before = marked(*d);
        std::size_t notes = 0;
        for (const auto& p : before.paras)
            for (std::size_t at = p.find("[F"); at != std::string::npos; at = p.find("[F", at + 1)) ++notes;
        for (const auto& p : before.paras)
            for (std::size_t at = p.find("[E"); at != std::string::npos; at = p.find("[E", at + 1)) ++notes;
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(before.comments.size(), c.comments);
        auto bytes = export_(*d);
        ASSERT_TRUE(bytes) << bytes.error();
        auto back = import(*bytes);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(marked(*back).paras, before.paras);
        EXPECT_EQ(comments(*back), comments(*d));
    }
}

// The body's text that a tracked insertion marks, each author named where the text turns to them.
std::string inserted(const doc::Document& d) {
    std::string out, author;
    for (const auto& b : d.body)
        if (const auto* p = b->para()) {
            std::size_t at = 0;
            for (const auto& run : p->runs) {
                const auto& ins = run.props->ins;
                if (ins && *ins < d.revisions.size()) {
                    std::string t = p->text.substr(at, run.len);
                    for (std::size_t i; (i = t.find(kObj)) != std::string::npos;) t.erase(i, kObj.size());
                    if (d.revisions[*ins].author != author) out += "<" + d.revisions[*ins].author + ">";
                    author = d.revisions[*ins].author;
                    out += t;
                }
                at += run.len;
            }
        }
    return out;
}

// A comment inside a tracked insertion: the comment and the insertion both come through our
// writer, the insertion whole around the comment's marks.
TEST(OdtNotes, ACommentInsideATrackedInsertionKeepsBoth) {
    doc::Document d = open("CommentInInsertionOffice.odt");
    const std::vector<std::string> paras = {"Kept added [c1]words[/c1] and more after."};
    const std::vector<std::string> said = {"Rev / 2026-03-04T06:00:00 / Why?"};
    EXPECT_EQ(marked(d).paras, paras);
    EXPECT_EQ(comments(d), said);
    const std::string ins = inserted(d);
    EXPECT_EQ(ins, "<Ed>added words and more");
    auto bytes = export_(d);
    ASSERT_TRUE(bytes) << bytes.error();
    auto back = import(*bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(marked(*back).paras, paras);
    EXPECT_EQ(comments(*back), said);
    EXPECT_EQ(inserted(*back), ins);
}

// The office suite prints the notes of the file we write, with their marks, custom and numbered.
TEST(OdtNotes, TheOfficeSuiteShowsTheNotesWeWrite) {
    QW_NEED_TOOL(quirewell::testing::have_program("soffice"), "soffice");
    QW_NEED_TOOL(quirewell::testing::have_program("pdftotext"), "pdftotext");
    const fs::path dir = fs::temp_directory_path() / ("qw-odtnotes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto bytes = export_(open("NoteMarksOffice.odt"));
    ASSERT_TRUE(bytes);
    std::ofstream(dir / "ours.odt", std::ios::binary) << *bytes;
    ASSERT_EQ(quirewell::testing::office_convert({dir, "pdf", {"ours.odt"}}), "");
    ASSERT_EQ(std::system(("cd " + dir.string() + " && pdftotext -layout ours.pdf ours.txt").c_str()), 0);
    const std::string text = read_file(dir / "ours.txt");
    for (std::string_view want : {"Marked*", "numbered1", "Starred note.", "Plain note.", "Endnote in a cell."})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace quirewell::formats::odt_notes
