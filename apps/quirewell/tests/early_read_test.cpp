// A file named on the command line, read while the window is made: the session takes the document
// read (and a long document's first pages) only when its own open would have read it alike, and
// lays the first pages out again when the view or a spelling dictionary changed meanwhile.
#include "early_read.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"
#include "proof/dictionaries.hpp"
#include "testing/files.hpp"

namespace early_read_test {

using namespace quirewell;
namespace file = engine::cmd::file;

// Long enough to be laid out behind the window, its first pages where it is read; "zorblat" is
// marked misspelt in every line unless the user's dictionary holds it.
void write_report(const std::filesystem::path& path, const std::string& opening) {
    std::ofstream out(path);
    for (int i = 0; i < 500; ++i) out << opening << " " << i << " of the zorblat report, and a few more words.\n";
}

std::unique_ptr<engine::Session> window_session() {
    engine::Services services;
    services.layout = engine::page_layout_service();
    return std::make_unique<engine::Session>(doc::Document{}, std::move(services));
}

// The text of the document's first paragraph.
std::string first_paragraph(const engine::Session& s) {
    const auto* p = s.doc.body.front()->para();
    return p ? p->text : std::string();
}

// Whether the first paragraph of the first pages has a spelling mark.
bool first_line_marked(const engine::FirstPages& first) {
    for (const auto& item : first.key.layout->pages.at(0).items)
        if (const auto* lines = item.get<layout::placed::Lines>()) return !lines->para->issues.empty();
    return false;
}

TEST(EarlyRead, TheSessionTakesWhatWasReadOnlyWhenItWouldReadItAlike) {
    quirewell::testing::TempFolder folder("qw_early_read_");
    const std::filesystem::path path = folder / "report.txt";
    struct Case {
        const char* name;
        std::function<void(engine::Session&)> meanwhile;
        bool taken;       // the session opens the document read early
        bool laid_again;  // its first pages are laid out again
        bool marked;      // the first line shows "zorblat" misspelt
    };
    const Case cases[] = {
        {"the window's session as the read's", [](engine::Session&) {}, true, false, true},
        {"the word added to the user's dictionary meanwhile", [](engine::Session&) { proof::add_zuva("zorblat"); },
         true, true, false},
        {"grammar not marked in the window", [](engine::Session& s) { s.prefs.markGrammar = false; }, true, true, true},
        {"hidden text shown in the window", [](engine::Session& s) { s.view.marks = true; }, true, true, true},
        {"another region in the window", [](engine::Session& s) { s.prefs.region = "de-DE"; }, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_report(path, "Line");
        host::EarlyRead early = host::read_early(path.string(), engine::session::Prefs{}, geom::Region{});
        std::shared_ptr<file::OpenRead> read = early.read.get();
        ASSERT_TRUE(read && read->result);
        ASSERT_TRUE(read->result->first_pages) << "laid out behind the window";
        EXPECT_TRUE(first_line_marked(*read->result->first_pages));
        const std::shared_ptr<engine::FirstPages> early_pages = read->result->first_pages;

        const std::unique_ptr<engine::Session> window = window_session();
        engine::Session& s = *window;
        c.meanwhile(s);
        host::adopt_early_read(s, early, read);
        EXPECT_EQ(s.read_open == read, c.taken);
        // The file changed since it was read early: the open reads it again unless it takes that read.
        write_report(path, "Row");
        auto opened = s.run("file.open", engine::Json{{"path", path.string()}});
        ASSERT_TRUE(opened) << opened.error().message();
        EXPECT_EQ(first_paragraph(s).substr(0, 6), c.taken ? "Line 0" : "Row 0 ");
        ASSERT_TRUE(s.first_pages);
        EXPECT_EQ(s.first_pages != early_pages, c.laid_again || !c.taken);
        EXPECT_EQ(first_line_marked(*s.first_pages), c.marked);
        proof::remove_zuva("zorblat");
    }
}

// An empty file opens as the session's blank document, which only the session makes: it is not
// read early, and the open reads it itself.
TEST(EarlyRead, AnEmptyFileIsLeftToTheOpen) {
    quirewell::testing::TempFolder folder("qw_early_read_");
    const std::filesystem::path path = folder / "empty.txt";
    std::ofstream(path).flush();
    host::EarlyRead early = host::read_early(path.string(), engine::session::Prefs{}, geom::Region{});
    std::shared_ptr<file::OpenRead> read = early.read.get();
    EXPECT_EQ(read, nullptr);
    const std::unique_ptr<engine::Session> window = window_session();
    engine::Session& s = *window;
    host::adopt_early_read(s, early, read);
    EXPECT_EQ(s.read_open, nullptr);
    EXPECT_TRUE(s.run("file.open", engine::Json{{"path", path.string()}}));
}

}  // namespace early_read_test
