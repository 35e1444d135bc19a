// file.new, file.open, file.save, file.saveAs, file.rename and file.encrypt on a session, with
// real files in a temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "crypto/crypt.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/losses.hpp"
#include "doc/styles/resolve.hpp"
#include "engine/cmd/file/handlers.hpp"
#include "engine/io/file_access.hpp"
#include "engine/io/save.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"
#include "open_losses_fixture.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/zip_builder.hpp"
#include "xml/base64.hpp"
#include "zip/package.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using quirewell::engine::loss_fixture::left_out_kinds;
using quirewell::engine::loss_fixture::left_out_of;

class OpenSave : public ::testing::Test {
protected:
    std::string at(const char* name) const { return (folder / name).string(); }
    quirewell::testing::TempFolder folder{"qw_opensave_"};
    Session s{doc::Document::from_text("first\nsecond")};
};

TEST_F(OpenSave, OpenWithoutPathAsksForTheDialogAndChangesNothing) {
    for (const json& args : {json::object(), json{{"path", 5}}, json(nullptr)}) {
        s.ui_requests.clear();
        auto r = s.run("file.open", args);
        ASSERT_TRUE(r);
        ASSERT_EQ(s.ui_requests.size(), 1u);
        EXPECT_EQ(s.ui_requests[0].get(), json({{"open", "openFile"}}));
        EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "first\nsecond");
    }
}

// file.new builds the named built-in document; "blank", other names and no name give a blank one.
TEST_F(OpenSave, NewFromTheBuiltInTemplates) {
    struct Case {
        json args;
        std::size_t blocks;
        const char* first;
    };
    const Case cases[] = {
        {{{"template", "sample"}}, 22, "The Open Studio Handbook"},
        {{{"template", "letter"}}, 15, "Your Name"},
        {{{"template", "report"}}, 11, "Report Title"},
        {{{"template", "resume"}}, 9, nullptr},
        {{{"template", "blank"}}, 1, ""},
        {{{"template", "Sample"}}, 1, ""},
        {{{"template", 3}}, 1, ""},
        {json::object(), 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump());
        ASSERT_TRUE(s.run("document.setText", json{{"text", "old"}}));
        s.path = at("old.docx");
        ASSERT_TRUE(s.run("file.new", c.args));
        EXPECT_FALSE(s.path);
        ASSERT_EQ(s.doc.body.size(), c.blocks);
        const auto* p = s.doc.body[0]->para();
        ASSERT_NE(p, nullptr);
        if (c.first) {
            EXPECT_EQ(p->text, c.first);
        }
        if (c.blocks > 1) {
            EXPECT_EQ(p->props->style, "Title");
        }
        EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 0)));
    }
}

TEST_F(OpenSave, OpensARealPackageAndSavesItBack) {
    const std::string src = (fs::path(quirewell::testing::testdata_dir()) / "docx/bug65649.docx").string();
    auto r = s.run("file.open", json{{"path", src}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["path"], src);
    EXPECT_EQ((*r)["encrypted"], false);
    EXPECT_GT((*r)["paragraphs"].get<int>(), 0);
    EXPECT_EQ(s.path, src);
    const std::string text = s.doc.story_text(doc::StoryRef::Body(), false);

    // A copy in another format keeps the path; a Dore name adopts it.
    s.dirty = true;
    auto pdf = s.run("file.save", json{{"path", at("copy.pdf")}});
    ASSERT_TRUE(pdf) << pdf.error().message();
    EXPECT_EQ(*pdf, json({{"encrypted", false}, {"path", at("copy.pdf")}, {"saved", true}}));
    EXPECT_EQ(s.path, src);
    EXPECT_TRUE(s.dirty);
    auto saved = s.run("file.saveAs", json{{"path", at("copy.docx")}});
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(s.path, at("copy.docx"));
    EXPECT_FALSE(s.dirty);
    ASSERT_TRUE(s.run("file.save", json::object()));
    ASSERT_TRUE(s.run("file.new", json::object()));
    EXPECT_FALSE(s.path);
    ASSERT_TRUE(s.run("file.open", json{{"path", at("copy.docx")}}));
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), text);
}

// RTF keeps no comments: a save to an .rtf name is a copy, so the document stays unsaved in its
// own file and closing it still asks, and the comment is still there to be saved as .docx.
TEST_F(OpenSave, AnRtfSaveIsACopyThatLeavesTheDocumentUnsaved) {
    ASSERT_TRUE(s.run("document.setText", json{{"text", "alpha beta"}}));
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 5)};
    ASSERT_TRUE(s.run("review.newComment", json{{"text", "about alpha"}}));
    ASSERT_TRUE(s.run("file.saveAs", json{{"path", at("own.docx")}}));
    s.selection = Selection::caret(doc::Pos::body(0, s.doc.body[0]->para()->text.size()));
    auto typed = s.run("text.insert", json{{"text", " gamma"}});
    ASSERT_TRUE(typed) << typed.error().message();
    ASSERT_TRUE(s.dirty);
    auto r = s.run("file.save", json{{"path", at("copy.rtf")}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(s.path, at("own.docx"));
    EXPECT_TRUE(s.dirty);
    // The copy holds the text, not the comment.
    Session other{doc::Document::from_text("")};
    ASSERT_TRUE(other.run("file.open", json{{"path", at("copy.rtf")}}));
    EXPECT_EQ(other.doc.story_text(doc::StoryRef::Body(), false), s.doc.story_text(doc::StoryRef::Body(), false));
    EXPECT_TRUE(other.doc.comments.empty());
    EXPECT_EQ(s.doc.comments.size(), 1u);
}

// A paragraph of `n` letters where every other one carries seven kinds of formatting: each of
// those writes its own run, many times the letter's size.
doc::Document richly_formatted(std::size_t n) {
    doc::Document d = doc::Document::from_text(std::string(n, 'a'));
    auto& p = *doc::unshare(d.body[0]).para();
    doc::props::CharProps rich;
    rich.font = "Arial";
    rich.bold = true;
    rich.italic = true;
    rich.color = doc::props::TextColor{doc::props::Rgb{0xC0, 0x20, 0x20}};
    rich.size = 14;
    rich.underline = doc::props::Underline::single;
    rich.highlight = doc::props::Highlight::yellow;
    const doc::Cow<doc::props::CharProps> formatted{rich}, plain{doc::props::CharProps{}};
    p.runs.clear();
    for (std::size_t i = 0; i < n; ++i) p.runs.push_back(doc::para::Run{1, i % 2 ? formatted : plain});
    p.touch();
    return d;
}

// The refusal opening gives a main part past the size a part may have: the part is named and
// the size it would have is past 256 MiB.
void expect_main_part_past_the_limit(const std::string& message) {
    const std::string start = "limit exceeded: part word/document.xml declares ", end = " bytes";
    ASSERT_TRUE(message.starts_with(start) && message.ends_with(end)) << message;
    EXPECT_GT(std::stoull(message.substr(start.size(), message.size() - start.size() - end.size())),
              std::uint64_t{256} << 20);
}

// What is saved opens again: a document whose main part would pass the size a part may have
// when the file is opened is not saved, with the message opening would give, and its file is
// not made; one within it is saved and opens with its formatting.
TEST_F(OpenSave, ADocxThatWouldNotOpenAgainIsNotSaved) {
    {
        Session big{richly_formatted(2'200'000)};
        big.dirty = true;
        auto r = big.run("file.saveAs", json{{"path", at("big.docx")}});
        ASSERT_FALSE(r);
        expect_main_part_past_the_limit(r.error().message());
        EXPECT_FALSE(fs::exists(at("big.docx")));
        EXPECT_TRUE(big.dirty);
        EXPECT_FALSE(big.path);
    }
    Session smaller{richly_formatted(400'000)};
    auto saved = smaller.run("file.saveAs", json{{"path", at("smaller.docx")}});
    ASSERT_TRUE(saved) << saved.error().message();
    ASSERT_TRUE(s.run("file.open", json{{"path", at("smaller.docx")}}));
    ASSERT_EQ(s.doc.body.size(), 1u);
    const auto& p = *s.doc.body[0]->para();
    EXPECT_EQ(p.text, std::string(400'000, 'a'));
    ASSERT_EQ(p.runs.size(), 400'000u);
    const auto& second = p.runs[1].props.get();
    EXPECT_EQ(second.font, "Arial");
    EXPECT_EQ(second.highlight, doc::props::Highlight::yellow);
    EXPECT_FALSE(p.runs[0].props->bold.value_or(false));
}

// What an edit makes opens again: formatting that would take the main part of the saved package
// past the size a part may have when the file is opened is refused, with the message opening
// gives, and leaves the document as it was; formatting that keeps within it is done, and its file
// opens. Only edits that add to a document near that size write the package to learn it: typing
// in a document far from it never does, nor does taking formatting away.
TEST_F(OpenSave, AnEditThatWouldMakeADocxTooLargeToOpenIsRefused) {
    const auto format = [](Session& on, std::size_t to, const char* command, bool value) {
        on.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, to)};
        return on.run(command, json{{"value", value}});
    };
    {
        // Some 238 MB of XML, and 273 MB once every run is struck through.
        Session big{richly_formatted(1'900'000)};
        const doc::Document before = big.doc;
        auto r = format(big, 1'900'000, "format.strikethrough", true);
        ASSERT_FALSE(r);
        expect_main_part_past_the_limit(r.error().message());
        EXPECT_EQ(big.package_measures, 1u);
        EXPECT_TRUE(big.doc == before);
        EXPECT_TRUE(big.undo_stack.empty());
        EXPECT_FALSE(big.dirty);
        auto plainer = big.run("format.resetChar", json::object());
        ASSERT_TRUE(plainer) << plainer.error().message();
        const auto& plain = big.doc.body[0]->para()->runs;
        ASSERT_EQ(plain.size(), 1u);
        EXPECT_TRUE(plain[0].props->is_empty());
        EXPECT_EQ(big.package_measures, 1u);
    }
    {
        Session small{richly_formatted(600'000)};
        small.selection = Selection::caret(doc::Pos::body(0, 1000));
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(small.run("text.insert", json{{"text", "b"}}));
        ASSERT_TRUE(format(small, 600'020, "format.strikethrough", true));
        EXPECT_EQ(small.package_measures, 0u);
    }
    // Near the limit, formatting that keeps within it is written out to learn so, and is done;
    // the package saved opens within the limits opening keeps.
    {
        Session near{richly_formatted(1'200'000)};
        auto struck = format(near, 1'200'000, "format.strikethrough", true);
        ASSERT_TRUE(struck) << struck.error().message();
        EXPECT_EQ(near.package_measures, 1u);
        EXPECT_TRUE(near.dirty);
        EXPECT_TRUE(near.doc.body[0]->para()->runs[0].props->strike.value_or(false));
        auto saved = near.run("file.saveAs", json{{"path", at("near.docx")}});
        ASSERT_TRUE(saved) << saved.error().message();
    }
    std::ifstream in(at("near.docx"), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    auto package = zip::Package::open(bytes);
    ASSERT_TRUE(package) << package.error().message();
    const std::string* main = package->get("word/document.xml");
    ASSERT_NE(main, nullptr);
    EXPECT_GT(main->size(), std::size_t{150} << 20);
    EXPECT_NE(main->find("<w:strike/>"), std::string::npos);
}

TEST_F(OpenSave, SavingADocumentOpenedThroughALinkReplacesTheFileItLeadsTo) {
    // The same save from the window (no automation gate) and from a script (inside one).
    for (bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "scripted" : "window");
        quirewell::testing::TempFolder top{"qw_link_"};
        fs::create_directory(top / "real");
        fs::create_directory(top / "desk");
        const fs::path real = top / "real" / "notes.docx", link = top / "desk" / "notes.docx";
        ASSERT_TRUE(s.run("file.new", json::object()));
        ASSERT_TRUE(s.run("document.setText", json{{"text", "before"}}));
        ASSERT_TRUE(s.run("file.save", json{{"path", real.string()}}));
        fs::create_symlink("../real/notes.docx", link);

        std::optional<file_access::Scope> gate;
        if (scripted)
            gate.emplace(std::make_shared<file_access::AutomationRoots>(file_access::AutomationRoots{
                file_access::Root{std::filesystem::canonical(top.path()), top.path().string()},
                file_access::Root{std::filesystem::canonical(top.path()), top.path().string()}}));
        ASSERT_TRUE(s.run("file.open", json{{"path", link.string()}}));
        ASSERT_TRUE(s.run("document.setText", json{{"text", "after"}}));
        auto saved = s.run("file.save", json::object());
        ASSERT_TRUE(saved) << saved.error().message();
        gate.reset();

        EXPECT_TRUE(fs::is_symlink(link));
        ASSERT_TRUE(s.run("file.open", json{{"path", real.string()}}));
        EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "after");
        for (const fs::path& dir : {top / "real", top / "desk"})
            for (const auto& e : fs::directory_iterator(dir))
                EXPECT_FALSE(e.path().filename().string().starts_with(".quirewell-save-")) << e.path();
    }
}

// Two sessions with one file open (two windows, or two instances): the second save over it does
// not silently wipe out the first; it is refused until asked for with "force", while saves that
// find the file as this session left it go through.
TEST_F(OpenSave, ASaveOverAFileChangedSinceItWasReadIsRefusedUnlessForced) {
    const std::string file = at("shared.docx");
    ASSERT_TRUE(s.run("document.setText", json{{"text", "original"}}));
    ASSERT_TRUE(s.run("file.save", json{{"path", file}}));
    Session other{doc::Document::from_text("x")};
    ASSERT_TRUE(other.run("file.open", json{{"path", file}}));
    ASSERT_TRUE(s.run("file.open", json{{"path", file}}));

    ASSERT_TRUE(other.run("document.setText", json{{"text", "written by the other window"}}));
    auto first = other.run("file.save", json::object());
    ASSERT_TRUE(first) << first.error().message();
    ASSERT_TRUE(other.run("document.setText", json{{"text", "written by the other window, twice"}}));
    ASSERT_TRUE(other.run("file.save", json::object())) << "its own save left the file as it knows it";

    ASSERT_TRUE(s.run("document.setText", json{{"text", "written here"}}));
    for (const json& args :
         {json::object(), json{{"path", file}}, json{{"path", (folder / "." / "shared.docx").string()}}}) {
        auto refused = s.run("file.save", args);
        ASSERT_FALSE(refused) << args.dump();
        EXPECT_NE(refused.error().message().find("has changed on disk since it was opened or last saved here"),
                  std::string::npos)
            << refused.error().message();
        EXPECT_TRUE(s.dirty);
    }
    Session reader{doc::Document::from_text("x")};
    ASSERT_TRUE(reader.run("file.open", json{{"path", file}}));
    EXPECT_EQ(reader.doc.story_text(doc::StoryRef::Body(), false), "written by the other window, twice");

    // A copy elsewhere is no save over the file; "force" replaces it, and later saves go through.
    ASSERT_TRUE(s.run("file.save", json{{"path", at("mine.docx")}}));
    ASSERT_TRUE(s.run("file.open", json{{"path", file}}));
    ASSERT_TRUE(s.run("document.setText", json{{"text", "written here"}}));
    ASSERT_TRUE(other.run("file.save", json{{"force", true}}));
    EXPECT_FALSE(s.run("file.save", json::object()));
    ASSERT_TRUE(s.run("file.save", json{{"force", true}}));
    ASSERT_TRUE(s.run("document.setText", json{{"text", "written here again"}}));
    ASSERT_TRUE(s.run("file.save", json::object()));
    ASSERT_TRUE(reader.run("file.open", json{{"path", file}}));
    EXPECT_EQ(reader.doc.story_text(doc::StoryRef::Body(), false), "written here again");
    EXPECT_FALSE(other.run("file.save", json::object())) << "now the other window is behind";

    // A file that is gone has nothing to lose; a renamed one is followed.
    fs::remove(file);
    ASSERT_TRUE(other.run("file.save", json::object()));
    ASSERT_TRUE(other.run("file.rename", json{{"name", "renamed"}}));
    ASSERT_TRUE(other.run("file.save", json::object()));
    EXPECT_TRUE(fs::exists(at("renamed.docx")));
}

// Only the file's time moved, by a touch or a copy of the same bytes over it: nothing in it
// would be lost, so the save goes through; a change of its bytes that keeps its size is still
// caught.
TEST_F(OpenSave, AFileOnlyTouchedSinceItWasReadIsSavedOverWithoutForce) {
    const std::string file = at("touched.txt");
    std::ofstream(file, std::ios::binary) << "first words\n";
    struct Case {
        const char* what;
        bool rewritten;      // the file's bytes written again over it before its time is moved
        const char* change;  // then its first byte changed to this one (its size kept); null for none
    };
    for (const Case& c : {Case{"touched", false, nullptr}, Case{"same bytes copied over", true, nullptr},
                          Case{"a byte changed, the size kept", true, "F"}}) {
        ASSERT_TRUE(s.run("file.open", json{{"path", file}})) << c.what;
        std::string bytes = quirewell::testing::file_bytes(file);
        ASSERT_FALSE(bytes.empty());
        if (c.change) bytes[0] = *c.change;
        if (c.rewritten) std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        const auto later = fs::last_write_time(file) + std::chrono::seconds(5);
        fs::last_write_time(file, later);
        ASSERT_TRUE(s.run("document.setText", json{{"text", "first words"}}));
        auto saved = s.run("file.save", json::object());
        const bool refused = c.change != nullptr;
        EXPECT_EQ(saved.has_value(), !refused) << c.what << ": " << (saved ? "" : saved.error().message());
        if (refused) {
            EXPECT_EQ(quirewell::testing::file_bytes(file), bytes) << c.what;
        }
        // Whatever happened, the file is the session's again for the next case.
        ASSERT_TRUE(s.run("file.save", json{{"force", true}}));
    }
}

TEST_F(OpenSave, ATableCutOnOpeningIsNotSavedOverItsFileUnasked) {
    const std::string original = at("wide.docx"), copy = at("copy.docx"), link = at("link.docx");
    const std::string bytes = quirewell::testing::wide_table_package(70);
    std::ofstream(original, std::ios::binary) << bytes;
    fs::create_symlink(original, link);

    auto opened = s.run("file.open", json{{"path", original}});
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_EQ(json(left_out_of(s)),
              json::array({"table 1 (\u201cc1\u201d) had 70 columns; only the first 63 were read"}));

    // Over the original, by its own path or through a link to it: refused, the file untouched.
    ASSERT_TRUE(s.run("document.setText", json{{"text", "edited"}}));
    for (const json& args : {json::object(), json{{"path", link}}, json{{"path", original}, {"force", false}}}) {
        auto refused = s.run("file.save", args);
        ASSERT_FALSE(refused) << args.dump();
        EXPECT_EQ(
            refused.error().message(),
            "saving over " + original +
                " would lose for good what could not be read from it (table 1 (\u201cc1\u201d) had 70 columns; "
                "only the first 63 were read): pass {\"force\": true} to save anyway, or save under another name");
        EXPECT_EQ(quirewell::testing::file_bytes(original), bytes);
        EXPECT_TRUE(s.dirty);
    }
    // A copy elsewhere is no loss, and the copy is saved to again freely; the original stays guarded.
    ASSERT_TRUE(s.run("file.saveAs", json{{"path", copy}}));
    ASSERT_TRUE(s.run("file.save", json::object()));
    EXPECT_FALSE(s.run("file.saveAs", json{{"path", original}}));
    EXPECT_EQ(quirewell::testing::file_bytes(original), bytes);

    // Renamed, the file is guarded under its new name.
    ASSERT_TRUE(s.run("file.open", json{{"path", original}}));
    ASSERT_TRUE(s.run("file.rename", json{{"name", "renamed"}}));
    EXPECT_FALSE(s.run("file.save", json::object()));
    EXPECT_EQ(quirewell::testing::file_bytes(at("renamed.docx")), bytes);
    ASSERT_TRUE(s.run("file.rename", json{{"name", "wide"}}));

    // Asked for, the save goes through; after it the file holds what the document holds.
    ASSERT_TRUE(s.run("file.saveAs", json{{"path", original}, {"force", true}}));
    ASSERT_TRUE(s.run("file.save", json::object()));
    EXPECT_NE(quirewell::testing::file_bytes(original), bytes);

    // Another document forgets the guard; opening the file again brings it back.
    std::ofstream(original, std::ios::binary) << bytes;
    ASSERT_TRUE(s.run("file.open", json{{"path", original}}));
    ASSERT_TRUE(s.run("file.new", json::object()));
    ASSERT_TRUE(s.run("file.save", json{{"path", original}}));
    std::ofstream(original, std::ios::binary) << bytes;
    ASSERT_TRUE(s.run("file.open", json{{"path", original}}));
    EXPECT_FALSE(s.run("file.save", json::object()));
    // A table at the limit loses nothing and warns of nothing.
    std::ofstream(original, std::ios::binary) << quirewell::testing::wide_table_package(63);
    auto fits = s.run("file.open", json{{"path", original}});
    ASSERT_TRUE(fits);
    EXPECT_FALSE(s.open_losses);
    EXPECT_TRUE(s.run("file.save", json::object()));
}

// Every lightweight reader's cut tables take the same path as a package's: named on opening, and
// a save over the file refused unless asked for.
TEST_F(OpenSave, ATableCutByALightweightReaderIsGuardedAlike) {
    std::string cells, rule = "|", row = "\\trowd", rtf_cells, odt_cells;
    for (int i = 1; i <= 70; ++i) {
        const std::string c = "c" + std::to_string(i);
        cells += " " + c + " |";
        rule += "---|";
        row += "\\cellx" + std::to_string(100 * i);
        rtf_cells += "\\intbl " + c + "\\cell ";
        odt_cells += "<table:table-cell><text:p>" + c + "</text:p></table:table-cell>";
    }
    const std::string odt = quirewell::testing::build_zip(
        {{"mimetype", "application/vnd.oasis.opendocument.text", 0},
         {"content.xml",
          R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
          R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
          R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"><office:body><office:text>)"
          "<table:table><table:table-row>" +
              odt_cells + "</table:table-row></table:table></office:text></office:body></office:document-content>"}});
    const std::pair<const char*, std::string> files[] = {
        {"wide.md", "|" + cells + "\n" + rule + "\n"},
        {"wide.html", "<table><tr><td>" + std::string("c1") + "</td>" +
                          [] {
                              std::string more;
                              for (int i = 2; i <= 70; ++i) more += "<td>c" + std::to_string(i) + "</td>";
                              return more;
                          }() +
                          "</tr></table>"},
        {"wide.rtf", "{\\rtf1\\ansi " + row + rtf_cells + "\\row}"},
        {"wide.odt", odt},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = at(name);
        std::ofstream(path, std::ios::binary) << bytes;
        auto opened = s.run("file.open", json{{"path", path}});
        ASSERT_TRUE(opened) << opened.error().message();
        EXPECT_EQ(json(left_out_of(s)),
                  json::array({"table 1 (\u201cc1\u201d) had 70 columns; only the first 63 were read"}));
        ASSERT_TRUE(s.run("document.setText", json{{"text", "edited"}}));
        auto refused = s.run("file.save", json::object());
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().message().find("pass {\"force\": true}"), std::string::npos);
        EXPECT_EQ(quirewell::testing::file_bytes(path), bytes);
        EXPECT_TRUE(s.run("file.save", json{{"force", true}}));
    }
}

TEST_F(OpenSave, FailedOpenLeavesTheSession) {
    std::ofstream(at("x.rtf")) << "hello";
    auto r = s.run("file.open", json{{"path", at("x.rtf")}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not an RTF document (it doesn't start with {\\rtf)");
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "first\nsecond");
    EXPECT_FALSE(s.path);
    auto bad = s.run("file.open", json{{"path", "a.docx"}, {"data", "!!"}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "bad parameters: bad base64");
}

TEST_F(OpenSave, OpenFromDataAndEmptyFiles) {
    const std::string bytes = quirewell::testing::file_bytes(fs::path(quirewell::testing::testdata_dir()) /
                                                             "docx-encrypted/example_password.docx");
    auto r = s.run("file.open",
                   json{{"path", "named.docx"}, {"data", xml::base64::encode(bytes)}, {"password", "Password1234_"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["encrypted"], true);
    ASSERT_TRUE(s.password);
    EXPECT_EQ(s.password->view(), "Password1234_");
    EXPECT_EQ(s.path, "named.docx");

    // Saving without arguments writes encrypted again, where the path says.
    s.path = at("again.docx");
    auto saved = s.run("file.save", json::object());
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ((*saved)["encrypted"], true);
    EXPECT_TRUE(crypto::is_encrypted(quirewell::testing::file_bytes(at("again.docx"))));

    std::ofstream(at("empty.docx")).close();
    auto empty = s.run("file.open", json{{"path", at("empty.docx")}});
    ASSERT_TRUE(empty) << empty.error().message();
    EXPECT_EQ(s.path, at("empty.docx"));
    EXPECT_FALSE(s.password);
    auto blank = s.run("file.open", json{{"path", "n.docx"}, {"data", ""}});
    ASSERT_TRUE(blank);
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "");
}

// "data" is read as base64 the way every command argument is: white space and "=" wherever they
// stand are skipped, and an incomplete last group is dropped; any other character is refused.
TEST_F(OpenSave, OpenFromDataReadsBase64AsCommandArguments) {
    const struct {
        const char* data;
        const char* text;  // the opened body, or null when the data is refused
    } cases[] = {
        {"aGVsbG8=", "hello"},   {"aGVs\r\nbG8=", "hello"}, {"aGV sbG8", "hello"}, {"aGVs=bG8=", "hello"},
        {"aGVsbG8gd", "hello "}, {"aGk_\taGk-", "hi?hi>"},  {"aGVs!bG8", nullptr},
    };
    for (const auto& c : cases) {
        auto r = s.run("file.open", json{{"path", "given.txt"}, {"data", c.data}});
        if (!c.text) {
            ASSERT_FALSE(r) << c.data;
            EXPECT_EQ(r.error().message(), "bad parameters: bad base64");
            continue;
        }
        ASSERT_TRUE(r) << c.data << ": " << r.error().message();
        EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), c.text) << c.data;
    }

    // A package sent as MIME base64, in lines of 76 characters, opens as the file does.
    const fs::path file = fs::path(quirewell::testing::testdata_dir()) / "docx-encrypted/example_password.docx";
    const std::string encoded = xml::base64::encode(quirewell::testing::file_bytes(file));
    std::string wrapped;
    for (std::size_t i = 0; i < encoded.size(); i += 76) wrapped += encoded.substr(i, 76) + "\r\n";
    auto r = s.run("file.open", json{{"path", "named.docx"}, {"data", wrapped}, {"password", "Password1234_"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["encrypted"], true);
    const std::string body = s.doc.story_text(doc::StoryRef::Body(), false);
    ASSERT_TRUE(s.run("file.open", json{{"path", file.string()}, {"password", "Password1234_"}}));
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), body);
    EXPECT_FALSE(body.empty());
}

TEST_F(OpenSave, SaveArgumentRules) {
    EXPECT_EQ(*s.run("file.save", json::object()), json({{"saved", false}}));
    EXPECT_EQ(s.ui_requests.back().get(), json({{"open", "saveAs"}}));
    struct Case {
        json args;
        const char* error;
    };
    const Case cases[] = {
        {json{{"path", at("a.docx")}, {"password", ""}},
         "bad parameters: `password` must be a non-empty string (file.encrypt removes a password)"},
        {json{{"path", at("a.odt")}, {"password", "pw"}},
         "bad parameters: only Dore documents (.docx, .docm, .dotx, .dotm) can be saved with a password"},
        {json{{"path", at("a.docx")}, {"password", std::string(256, 'p')}},
         "bad parameters: encrypted document: passwords are at most 255 characters"},
        {json{{"path", at("a.docx")}, {"format", "flatopc"}},
         "bad parameters: `format` is \"wordml2003\" or \"flatopc\", and only for an .xml file"},
        {json{{"path", at("a.xml")}, {"format", 3}},
         "bad parameters: `format` is \"wordml2003\" or \"flatopc\", and only for an .xml file"},
    };
    for (const auto& c : cases) {
        auto r = s.run("file.save", c.args);
        ASSERT_FALSE(r) << c.args;
        EXPECT_EQ(r.error().message(), c.error);
    }
    EXPECT_FALSE(fs::exists(at("a.docx")));
    // A password is judged before the format: with both wrong, the password's text is the error.
    auto both = s.run("file.save", json{{"path", at("a.docx")}, {"password", ""}, {"format", 3}});
    ASSERT_FALSE(both);
    EXPECT_EQ(both.error().message(),
              "bad parameters: `password` must be a non-empty string (file.encrypt removes a password)");
    // A password given with a save that fails later (the format rule, or a file that cannot be
    // written) stays the document's: the next save writes the file encrypted with it.
    const json failing[] = {json{{"path", at("p.docx")}, {"password", "pw"}, {"format", "flatopc"}},
                            json{{"path", at("missing/p.docx")}, {"password", "pw2"}}};
    const char* held[] = {"pw", "pw2"};
    for (std::size_t i = 0; i < std::size(failing); ++i) {
        ASSERT_FALSE(s.run("file.save", failing[i])) << failing[i];
        ASSERT_TRUE(s.password) << failing[i];
        EXPECT_EQ(s.password->view(), held[i]) << failing[i];
    }
    auto saved = s.run("file.save", json{{"path", at("p.docx")}});
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ((*saved)["encrypted"], true);
    EXPECT_TRUE(crypto::is_encrypted(quirewell::testing::file_bytes(at("p.docx"))));
    ASSERT_TRUE(s.run("file.encrypt", json{{"password", nullptr}}));
    // 255 two-byte characters are 255 characters.
    std::string accents;
    for (int i = 0; i < 255; ++i) accents += "é";
    ASSERT_TRUE(s.run("file.save", json{{"path", at("a.docx")}, {"password", accents}}));
    EXPECT_TRUE(crypto::is_encrypted(quirewell::testing::file_bytes(at("a.docx"))));

    // An .xml name keeps the 2003 form of the file it replaces.
    ASSERT_TRUE(s.run("file.save", json{{"path", at("w.xml")}, {"format", "wordml2003"}}));
    ASSERT_TRUE(s.run("file.save", json{{"path", at("w.xml")}}));
    EXPECT_NE(quirewell::testing::file_bytes(at("w.xml")).find("wordDocument"), std::string::npos);
    ASSERT_TRUE(s.run("file.save", json{{"path", at("f.xml")}}));
    EXPECT_NE(quirewell::testing::file_bytes(at("f.xml")).find("pkg:package"), std::string::npos);
}

// A name is judged by its characters alone: marks that turn the direction of the text are
// characters like any other, and names in right-to-left scripts go through; the file keeps
// its own extension after the name.
TEST_F(OpenSave, RenameTakesDirectionMarksAndRightToLeftNames) {
    ASSERT_TRUE(s.run("file.save", json{{"path", at("invoice.docx")}}));
    for (const char* name : {"invoice\u202Excod", "a\u202Db", "a\u2067b\u2069", "a\u200Fb", "a\u061Cb", "\u2066x",
                             "\u05D3\u05D5\u05D7 \u0645\u0644\u0641"}) {
        const std::string before = *s.path;
        auto r = s.run("file.rename", json{{"name", name}});
        ASSERT_TRUE(r) << name << ": " << r.error().message();
        EXPECT_EQ(s.path, at((std::string(name) + ".docx").c_str())) << name;
        EXPECT_TRUE(fs::exists(at((std::string(name) + ".docx").c_str()))) << name;
        EXPECT_FALSE(fs::exists(before)) << name;
    }
    s.set_document(doc::Document::from_text("unsaved"));
    s.path.reset();
    auto unnamed = s.run("file.rename", json{{"name", "x\u202Etxt.exe"}});
    ASSERT_TRUE(unnamed) << unnamed.error().message();
    EXPECT_EQ(s.display_name, "x\u202Etxt.exe");
}

// A file path that is no UTF-8 has no text for the rename's reply: the rename is refused and the
// file keeps its name. A save to such a path goes through and answers with the path as text, its
// invalid byte replaced.
TEST_F(OpenSave, APathThatIsNoUtf8) {
    const std::string folder = at("bad\xFF");
    fs::create_directories(folder);
    const std::string file = folder + "/plans.docx";
    auto saved = s.run("file.save", json{{"path", file}});
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ((*saved)["path"], base::utf8::sanitize(file));
    EXPECT_EQ((*saved)["saved"], true);
    EXPECT_TRUE(fs::exists(file));
    auto renamed = s.run("file.rename", json{{"name", "notes"}});
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error().message(), "path contains invalid UTF-8 characters");
    EXPECT_EQ(s.path, file);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(folder + "/notes.docx"));
    auto info = s.run("file.info", json::object());
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["path"], base::utf8::sanitize(file));
}

TEST_F(OpenSave, RenameAndEncrypt) {
    auto unnamed = s.run("file.rename", json{{"name", "  Plans  "}});
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(*unnamed, json({{"name", "Plans"}, {"path", nullptr}}));
    EXPECT_EQ(s.display_name, "Plans");
    for (const char* bad : {"a/b", "a:b", "end.", ".", "..", "", "   "}) {
        auto r = s.run("file.rename", json{{"name", bad}});
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().message(),
                  "bad parameters: Enter a valid document name (up to 200 characters, without path separators).");
    }
    EXPECT_FALSE(s.run("file.rename", json{{"name", std::string(201, 'n')}}));

    ASSERT_TRUE(s.run("file.save", json{{"path", at("old.DOCX")}}));
    std::ofstream(at("taken.DOCX")) << "other";
    auto clash = s.run("file.rename", json{{"name", "taken"}});
    ASSERT_FALSE(clash);
    EXPECT_EQ(s.path, at("old.DOCX"));
    auto moved = s.run("file.rename", json{{"name", "new name"}});
    ASSERT_TRUE(moved) << moved.error().message();
    EXPECT_EQ(s.path, at("new name.DOCX"));
    EXPECT_TRUE(fs::exists(at("new name.DOCX")));
    EXPECT_FALSE(fs::exists(at("old.DOCX")));
    EXPECT_EQ(quirewell::testing::file_bytes(at("taken.DOCX")), "other");

    s.dirty = false;
    EXPECT_EQ(*s.run("file.encrypt", json{{"password", nullptr}}), json({{"encrypted", false}}));
    EXPECT_FALSE(s.dirty);
    EXPECT_EQ(*s.run("file.encrypt", json{{"password", "pw"}}), json({{"encrypted", true}}));
    EXPECT_TRUE(s.dirty);
    s.dirty = false;
    EXPECT_EQ(*s.run("file.encrypt", json{{"password", "pw"}}), json({{"encrypted", true}}));
    EXPECT_FALSE(s.dirty);
    EXPECT_EQ(s.run("file.encrypt", json{{"password", 1}}).error().message(),
              "bad parameters: `password` must be a string, or null to remove the password");
    EXPECT_EQ(*s.run("file.encrypt", json{{"password", ""}}), json({{"encrypted", false}}));
    EXPECT_TRUE(s.dirty);
}

}  // namespace

namespace {

// The export choices: "markup" when a boolean, else the Print Markup preference; comments only
// with markup and while the markup options show comments; word 2003 only for "format" spelt
// exactly "wordml2003".
TEST_F(OpenSave, ExportChoices) {
    const struct {
        json args;
        bool preference, comments_shown;
        bool markup, comments, wordml2003;
    } cases[] = {
        {json::object(), false, true, false, false, false},
        {json::object(), true, true, true, true, false},
        {json::object(), true, false, true, false, false},
        {{{"markup", true}}, false, true, true, true, false},
        {{{"markup", false}}, true, true, false, false, false},
        {{{"markup", "yes"}}, true, true, true, true, false},
        {{{"format", "wordml2003"}}, false, true, false, false, true},
        {{{"format", "WordML2003"}}, false, true, false, false, false},
        {json(7), true, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump() + (c.preference ? " preference" : "") + (c.comments_shown ? " comments" : ""));
        s.prefs.printMarkup = c.preference;
        s.prefs.markup.comments = c.comments_shown;
        const cmd::file::ExportOptions o = cmd::file::export_options(s, c.args);
        EXPECT_EQ(o.markup, c.markup);
        EXPECT_EQ(o.comments, c.comments);
        EXPECT_EQ(o.wordml2003, c.wordml2003);
    }
}

TEST_F(OpenSave, ExportPngPageScaleAndBounds) {
    std::string text;
    for (int i = 0; i < 120; ++i) text += "Line " + std::to_string(i) + "\n";
    s.set_document(doc::Document::from_text(text));
    struct Case {
        json extra;
        uint32_t width, height;
    };
    const Case cases[] = {
        {json::object(), 1224, 1584},       {json{{"page", 0}}, 1224, 1584},    {json{{"page", -3}}, 1224, 1584},
        {json{{"page", 2.9}}, 1224, 1584},  {json{{"scale", 100}}, 4896, 6336}, {json{{"scale", 0}}, 62, 80},
        {json{{"scale", "3"}}, 1224, 1584},
    };
    for (const auto& c : cases) {
        json args = c.extra;
        args["path"] = at("page.png");
        auto r = s.run("file.exportPng", args);
        ASSERT_TRUE(r) << args << r.error().message();
        EXPECT_EQ((*r)["width"], c.width) << args;
        EXPECT_EQ((*r)["height"], c.height) << args;
        const std::string png = quirewell::testing::file_bytes(at("page.png"));
        EXPECT_EQ((*r)["bytes"], png.size());
        EXPECT_TRUE(png.starts_with("\x89PNG"));
    }
    fs::remove(at("page.png"));
    auto past = s.run("file.exportPng", json{{"path", at("page.png")}, {"page", 9}});
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().message(), "bad parameters: no page 9");
    EXPECT_FALSE(fs::exists(at("page.png")));
    EXPECT_EQ(s.run("file.exportPng", json::object()).error().message(), "bad parameters: `path` (string) is required");
}

// A page image shows the page's tracked changes marked up, in the default markup colours, with
// markup and without it: the markup choice only adds the comment balloons beside the page, and
// this document has no comments. Accepting the changes gives another picture.
TEST_F(OpenSave, ExportPngShowsTrackedChangesWithAndWithoutMarkup) {
    const std::string src = (fs::path(quirewell::testing::testdata_dir()) / "docx/delins.docx").string();
    ASSERT_TRUE(s.run("file.open", json{{"path", src}}));
    ASSERT_TRUE(s.doc.comments.empty());
    auto image = [&](bool markup) {
        auto r = s.run("file.exportPng", json{{"path", at("page.png")}, {"markup", markup}, {"scale", 1}});
        EXPECT_TRUE(r) << r.error().message();
        return quirewell::testing::file_bytes(at("page.png"));
    };
    const std::string plain = image(false), marked = image(true);
    EXPECT_TRUE(plain == marked) << "without comments the markup choice changes nothing";
    ASSERT_TRUE(s.run("review.acceptAll", json::object()));
    EXPECT_FALSE(image(false) == plain) << "the tracked changes were drawn marked up";
    // With a comment, markup puts its balloon beside the page: a wider image.
    ASSERT_TRUE(s.run("select.all", json::object()));
    ASSERT_TRUE(s.run("review.newComment", json{{"text", "Check this"}}));
    auto width = [&](bool markup) {
        auto r = s.run("file.exportPng", json{{"path", at("page.png")}, {"markup", markup}, {"scale", 1}});
        EXPECT_TRUE(r) << r.error().message();
        return r ? (*r)["width"].get<int>() : 0;
    };
    EXPECT_GT(width(true), width(false));
    fs::remove(at("page.png"));
}

}  // namespace

namespace {

// What a reader left out whole is kept with the session by kind, and keeps a save over the file
// from going through unasked, naming each kind, as a cut table does.
TEST_F(OpenSave, WhatAReaderLeftOutIsListedOnOpeningAndGuardsItsFile) {
    struct Case {
        const char* fixture;
        json not_brought_in;
        std::vector<std::string> warnings;
    };
    auto kind = [](const char* k, int n) { return json{{"count", n}, {"kind", k}}; };
    const Case cases[] = {
        {"odt/HeaderFooter.odt",
         // Its header and footer, footnote and the comments in the text are read; the comment in
         // the header is not.
         json::array({kind("comment", 1), kind("floatingPicture", 1)}),
         {"1 comment was not read",
          "1 picture placed apart from the text is in line with it: its position and wrapping were not read"}},
        // Its footnote is read; its text box is not.
        {"rtf/testRTFVarious.rtf", json::array({kind("textBox", 1)}), {"the text of 1 text box was not read"}},
        {"docbin/MarkAuthorsTable.doc", json::array({kind("comment", 3)}), {"3 comments were not read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const fs::path from = fs::path(quirewell::testing::testdata_dir()) / c.fixture;
        const std::string path = at(from.filename().c_str()), bytes = quirewell::testing::file_bytes(from);
        std::ofstream(path, std::ios::binary) << bytes;
        auto opened = s.run("file.open", json{{"path", path}});
        ASSERT_TRUE(opened) << opened.error().message();
        // The reply is the open's own four members; the loss is told by the save it guards against.
        std::vector<std::string> members;
        for (const auto& [key, value] : opened->items()) members.push_back(key);
        EXPECT_EQ(members, (std::vector<std::string>{"encrypted", "paragraphs", "path", "words"})) << *opened;
        EXPECT_EQ(left_out_kinds(s), c.not_brought_in);
        EXPECT_EQ(json(left_out_of(s)), json(c.warnings));
        ASSERT_TRUE(s.run("document.setText", json{{"text", "edited"}}));
        auto refused = s.run("file.save", json::object());
        ASSERT_FALSE(refused);
        std::string what;
        for (const std::string& w : c.warnings) what += (what.empty() ? "" : "; ") + w;
        EXPECT_EQ(refused.error().message(),
                  "saving over " + path + " would lose for good what could not be read from it (" + what +
                      "): pass {\"force\": true} to save anyway, or save under another name");
        EXPECT_TRUE(quirewell::testing::file_bytes(path) == bytes);
        // A copy elsewhere loses nothing of the file; asked for, the save over it goes through
        // where the format has a writer (.doc has none).
        EXPECT_TRUE(s.run("file.saveAs", json{{"path", at("copy.docx")}}));
        if (from.extension() == ".doc") continue;
        EXPECT_TRUE(s.run("file.save", json{{"path", path}, {"force", true}}));
        EXPECT_TRUE(quirewell::testing::file_bytes(path) != bytes);
    }
    // A file whose reading left nothing out saves over itself unasked.
    const std::string merged = at("mergedCells.odt");
    std::ofstream(merged, std::ios::binary)
        << quirewell::testing::file_bytes(fs::path(quirewell::testing::testdata_dir()) / "odt/mergedCells.odt");
    auto opened = s.run("file.open", json{{"path", merged}});
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_FALSE(s.open_losses) << *opened;
    EXPECT_FALSE(s.open_losses) << *opened;
    EXPECT_TRUE(s.run("file.save", json::object()));
}

// Save As makes the file the document's own only for a format that keeps all of it; any other
// writes a copy, and the document keeps its path and stays unsaved, as the window tells.
TEST_F(OpenSave, SaveAsAdoptsOnlyAFormatThatKeepsTheWholeDocument) {
    struct Case {
        const char* name;
        bool adopted;
    };
    for (const Case& c : {Case{"a.rtf", false}, Case{"a.odt", false}, Case{"a.html", false}, Case{"a.md", false},
                          Case{"a.txt", false}, Case{"a.tex", false}, Case{"a.pdf", false}, Case{"a.xml", true},
                          Case{"a.json", true}, Case{"a.dotx", true}, Case{"a.docm", true}, Case{"a.docx", true}}) {
        SCOPED_TRACE(c.name);
        s.path = at("own.docx");
        s.dirty = true;
        auto r = s.run("file.saveAs", json{{"path", at(c.name)}});
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(s.path, c.adopted ? at(c.name) : at("own.docx"));
        EXPECT_EQ(s.dirty, !c.adopted);
    }
}

// A save answers with the path and whether the file is encrypted, and nothing more: a document
// with a password is encrypted again only in the formats that can be.
TEST_F(OpenSave, ASaveAnswersItsPathAndWhetherTheFileIsEncrypted) {
    ASSERT_TRUE(s.run("file.encrypt", json{{"password", "pw"}}));
    for (const char* name : {"p.txt", "p.md", "p.html", "p.tex", "p.odt", "p.rtf", "p.docm", "p.xml", "p.docx"}) {
        SCOPED_TRACE(name);
        auto r = s.run("file.saveAs", json{{"path", at(name)}});
        ASSERT_TRUE(r) << r.error().message();
        const bool sealed = std::string_view(name).ends_with(".docx") || std::string_view(name).ends_with(".docm");
        EXPECT_EQ(*r, (json{{"encrypted", sealed}, {"path", at(name)}, {"saved", true}}));
    }
}

}  // namespace

namespace {

// Save As OpenDocument, RTF or HTML keeps the look the user's own paragraph styles give their
// text: a style based on Normal made bold, italic and red, and one based on a heading made
// italic, come back so, and from OpenDocument and RTF the spacing and indent of the first;
// body text and a heading of the built-in styles come back without that formatting.
TEST_F(OpenSave, TheUsersOwnParagraphStylesKeepTheirLookInOtherFormats) {
    auto caret_in = [&](uint32_t block) { s.selection = Selection::caret(doc::Pos::body(block, 0)); };
    s.set_document(doc::Document::from_text("Plain words\nMy words\nMy heading\nA heading"));
    caret_in(1);
    ASSERT_TRUE(s.run("styles.create", json{{"name", "MyBody"}, {"basedOn", "Normal"}}));
    ASSERT_TRUE(s.run("styles.modify", json{{"style", "MyBody"},
                                            {"chr", {{"bold", true}, {"italic", true}, {"color", "FF0000"}}},
                                            {"para", {{"spaceBefore", 15}, {"spaceAfter", 9}, {"indentLeft", 36}}}}));
    caret_in(2);
    ASSERT_TRUE(s.run("styles.create", json{{"name", "MyHeading"}, {"basedOn", "Heading2"}}));
    ASSERT_TRUE(s.run("styles.modify", json{{"style", "MyHeading"}, {"chr", {{"italic", true}}}}));
    caret_in(3);
    ASSERT_TRUE(s.run("para.heading1", json::object()));
    auto para = [&](uint32_t block) { return s.doc.para(doc::StoryRef::Body(), doc::Path::top(block)); };
    ASSERT_EQ(para(1)->props->style, "MyBody");
    ASSERT_EQ(para(2)->props->style, "MyHeading");
    const doc::Document made = s.doc;
    for (const char* name : {"styles.odt", "styles.rtf", "styles.html"}) {
        SCOPED_TRACE(name);
        s.set_document(made);
        ASSERT_TRUE(s.run("file.saveAs", json{{"path", at(name)}}));
        auto opened = s.run("file.open", json{{"path", at(name)}});
        ASSERT_TRUE(opened) << opened.error().message();
        ASSERT_EQ(s.doc.body.size(), 4u);
        EXPECT_EQ(para(1)->text, "My words");
        // What each paragraph shows, from its style and its own formatting.
        auto shown = [&](uint32_t block) {
            const auto* p = para(block);
            return s.doc.styles.resolve_char_in(p->props->style, nullptr, p->props_at(0));
        };
        const auto mine = shown(1);
        EXPECT_TRUE(mine.bold);
        EXPECT_TRUE(mine.italic);
        ASSERT_TRUE(mine.color.rgb);
        EXPECT_EQ(mine.color.rgb->r, 255);
        EXPECT_EQ(mine.color.rgb->g, 0);
        // OpenDocument and RTF keep the spacing and indent the style gives its paragraphs,
        // OpenDocument the style itself too; HTML writes no spacing or indents.
        if (std::string_view(name) != "styles.html") {
            const auto spaced = s.doc.styles.resolve_para_in(*para(1)->props);
            EXPECT_EQ(spaced.spaceBefore, 15);
            EXPECT_EQ(spaced.spaceAfter, 9);
            EXPECT_EQ(spaced.indentLeft, 36);
        }
        if (std::string_view(name) == "styles.odt") {
            const auto* style = para(1)->props->style ? s.doc.styles.get(*para(1)->props->style) : nullptr;
            ASSERT_TRUE(style);
            EXPECT_EQ(style->name, "MyBody");
        }
        EXPECT_TRUE(shown(2).italic);
        EXPECT_FALSE(shown(0).italic);
        EXPECT_FALSE(shown(0).bold);
        EXPECT_FALSE(para(3)->props_at(0).italic.value_or(false));
    }
}

// A paragraph's own spacing, line spacing and indents come back from OpenDocument and RTF:
// space before and after, a line spacing of a number of lines or of points, left and right
// indents, a first-line indent and a hanging one, a heading spaced apart.
TEST_F(OpenSave, AParagraphsOwnSpacingAndIndentsSurviveTheOtherFormats) {
    using LS = doc::props::LineSpacing;
    struct Case {
        std::optional<float> before, after, left, right, first;
        std::optional<LS> line;
    };
    const std::vector<Case> cases = {
        {12, 6, std::nullopt, std::nullopt, std::nullopt, LS{LS::Rule::multiple, 1.5f}},
        {std::nullopt, std::nullopt, 28.35f, 18, std::nullopt, std::nullopt},
        {std::nullopt, 0, std::nullopt, std::nullopt, 36, LS{LS::Rule::exactly, 20}},
        {std::nullopt, std::nullopt, 36, std::nullopt, -18, LS{LS::Rule::multiple, 2}},
        {30, 3, std::nullopt, std::nullopt, std::nullopt, std::nullopt},  // the heading
    };
    s.set_document(doc::Document::from_text("Spaced\nIndented\nFirst line\nHanging\nHeading"));
    auto para = [&](uint32_t block) { return s.doc.para(doc::StoryRef::Body(), doc::Path::top(block)); };
    for (uint32_t i = 0; i < cases.size(); ++i) {
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(i));
        ASSERT_TRUE(p);
        auto& pp = (*p)->props.mut();
        if (i == 4) pp.style = "Heading1";
        pp.spaceBefore = cases[i].before;
        pp.spaceAfter = cases[i].after;
        pp.indentLeft = cases[i].left;
        pp.indentRight = cases[i].right;
        pp.indentFirst = cases[i].first;
        pp.lineSpacing = cases[i].line;
    }
    const doc::Document made = s.doc;
    for (const char* name : {"spacing.odt", "spacing.rtf"}) {
        SCOPED_TRACE(name);
        s.set_document(made);
        ASSERT_TRUE(s.run("file.saveAs", json{{"path", at(name)}}));
        auto opened = s.run("file.open", json{{"path", at(name)}});
        ASSERT_TRUE(opened) << opened.error().message();
        ASSERT_EQ(s.doc.body.size(), cases.size());
        for (uint32_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(para(i)->text);
            // What the paragraph shows, against what it showed before.
            const auto shown = s.doc.styles.resolve_para_in(*para(i)->props);
            const auto* before = made.para(doc::StoryRef::Body(), doc::Path::top(i));
            ASSERT_TRUE(before);
            const auto was = made.styles.resolve_para_in(*before->props);
            EXPECT_NEAR(shown.spaceBefore, was.spaceBefore, 0.06f);
            EXPECT_NEAR(shown.spaceAfter, was.spaceAfter, 0.06f);
            EXPECT_NEAR(shown.indentLeft, was.indentLeft, 0.06f);
            EXPECT_NEAR(shown.indentRight, was.indentRight, 0.06f);
            EXPECT_NEAR(shown.indentFirst, was.indentFirst, 0.06f);
            // The heading's line spacing comes from the document's defaults alone, which an RTF
            // file gives only as its default paragraph properties; they are not applied (nor does
            // the office suite apply them), so it comes back single.
            const bool defaults_only = i == 4 && std::string_view(name) == "spacing.rtf";
            EXPECT_EQ(shown.lineSpacing.rule, was.lineSpacing.rule);
            EXPECT_NEAR(shown.lineSpacing.value, defaults_only ? 1.0f : was.lineSpacing.value, 0.06f);
            // The values set on the paragraph are among them.
            const Case& c = cases[i];
            if (c.before) {
                EXPECT_NEAR(shown.spaceBefore, *c.before, 0.06f);
            }
            if (c.after) {
                EXPECT_NEAR(shown.spaceAfter, *c.after, 0.06f);
            }
            if (c.left) {
                EXPECT_NEAR(shown.indentLeft, *c.left, 0.06f);
            }
            if (c.right) {
                EXPECT_NEAR(shown.indentRight, *c.right, 0.06f);
            }
            if (c.first) {
                EXPECT_NEAR(shown.indentFirst, *c.first, 0.06f);
            }
            if (c.line) {
                EXPECT_EQ(shown.lineSpacing.rule, c.line->rule);
                EXPECT_NEAR(shown.lineSpacing.value, c.line->value, 0.06f);
            }
        }
    }
}

}  // namespace

namespace {

// The citation and bibliography fields of a block list, tables included, as counts.
void count_citing(const doc::Blocks& blocks, std::size_t& citations, std::size_t& bibliographies) {
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            for (const auto& o : p->objects) {
                std::string_view instr;
                if (const auto* f = o.as<doc::para::obj::Field>()) instr = f->instr;
                if (const auto* f = o.as<doc::para::obj::FieldStart>()) instr = f->instr;
                citations += instr.starts_with("CITATION ");
                bibliographies += instr.starts_with("BIBLIOGRAPHY");
            }
        } else if (const auto* t = b->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) count_citing(cell.blocks, citations, bibliographies);
        }
    }
}

// The fields of a block list, tables included, whose instruction starts with one of `words`.
std::size_t count_fields(const doc::Blocks& blocks, std::initializer_list<std::string_view> words) {
    std::size_t n = 0;
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            for (const auto& o : p->objects) {
                std::string_view instr;
                if (const auto* f = o.as<doc::para::obj::Field>()) instr = f->instr;
                if (const auto* f = o.as<doc::para::obj::FieldStart>()) instr = f->instr;
                while (instr.starts_with(' ')) instr.remove_prefix(1);
                for (std::string_view w : words)
                    n += instr.starts_with(w) && instr.size() > w.size() && instr[w.size()] == ' ';
            }
        } else if (const auto* t = b->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) n += count_fields(cell.blocks, words);
        }
    }
    return n;
}

}  // namespace

// A writer's own failure is the save's failure text as the writer gives it, without the file's
// name before it: an OpenDocument package cannot name a picture file 70,000 characters long.
TEST(SaveFailures, AWritersFailureIsItsOwnText) {
    doc::Document d = doc::Document::from_text("item");
    const std::string media = "bullet." + std::string(70'000, 'x');
    d.media.emplace(media, doc::Bytes(std::vector<uint8_t>{1, 2, 3}));
    d.numbering.picBullets.push_back({1, media, 10, 10});
    doc::numbering::Level level = doc::numbering::bullet_level(0, U'\u2022');
    level.picBullet = 1;
    const auto list = d.numbering.try_add_levels({level}, std::nullopt);
    ASSERT_TRUE(list);
    unshare(d.body[0]).para()->props.mut().numbering = doc::props::NumRef{*list, 0};
    auto saved = io::save_bytes_opts("/tmp/list.odt", d, SaveOptions{});
    ASSERT_FALSE(saved) << "the package was written";
    EXPECT_EQ(saved.error().message(), "ODT: not a valid zip package: invalid Zip archive: File name too long");
}
