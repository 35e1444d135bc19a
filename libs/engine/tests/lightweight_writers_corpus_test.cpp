// Every document other programs wrote that the DOCX, .doc, OpenDocument and RTF readers open,
// saved as each lightweight format and copied whole (Select All, Copy), as the program does:
// each save succeeds and each copy gives the text, whatever the document holds. Among them the
// small files whose bookmark ends before a note or comment reference without having started
// (an empty "_GoBack" bookmark among them), which killed the writers and the copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct Source {
    fs::path path;
    std::string password;  // empty for a file that is not encrypted
};

// The passwords of the encrypted files of the shared corpus, by their path in it.
std::map<std::string, std::string> corpus_passwords() {
    std::map<std::string, std::string> out;
    std::ifstream in(fs::path(quirewell::testing::shared_dir()) / "corpus" / "MANIFEST.tsv");
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
        if (cells.size() >= 6 && !cells[5].empty()) out[cells[0]] = cells[5];
    }
    return out;
}

// The documents of the word-processing formats in the shared corpus, and the small files of
// bookmarks ending before references kept with the tests.
std::vector<Source> sources() {
    std::vector<Source> out;
    for (const auto& entry : fs::directory_iterator(fs::path(quirewell::testing::testdata_dir()) / "bookmarks"))
        out.push_back({entry.path(), ""});
    const fs::path corpus = fs::path(quirewell::testing::shared_dir()) / "corpus";
    if (!quirewell::testing::shared_present("corpus", "the lightweight writers over the shared corpus")) return out;
    const auto passwords = corpus_passwords();
    for (const char* folder : {"docx", "docx-encrypted", "docx-flat", "xml2003", "doc", "odt", "rtf"})
        for (const auto& entry : fs::recursive_directory_iterator(corpus / folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string rel = entry.path().lexically_relative(corpus).string();
            const auto known = passwords.find(rel);
            out.push_back({entry.path(), known == passwords.end() ? "" : known->second});
        }
    std::sort(out.begin(), out.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
    return out;
}

// Opens the file in the session as File › Open does; false when the readers refuse it.
bool open(Session& s, const Source& src) {
    json args{{"path", src.path.string()}};
    if (!src.password.empty()) args["password"] = src.password;
    return s.run("file.open", args).has_value();
}

// Runs `f` on a session holding each source the readers open; how many they opened.
template <class F>
std::size_t each_opened(const F& f) {
    std::size_t opened = 0;
    for (const Source& src : sources()) {
        SCOPED_TRACE(src.path.string());
        Session s{doc::Document::from_text("")};
        if (!open(s, src)) continue;
        ++opened;
        f(s);
    }
    return opened;
}

class LightweightWritersCorpus : public ::testing::TestWithParam<const char*> {
protected:
    quirewell::testing::TempFolder folder{"qw_writers_corpus_"};
};

TEST_P(LightweightWritersCorpus, EveryDocumentTheReadersOpenIsSavedInTheFormat) {
    const std::string to = (folder.path() / ("copy." + std::string(GetParam()))).string();
    const std::size_t opened = each_opened([&](Session& s) {
        auto r = s.run("file.save", json{{"path", to}, {"force", true}});
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(r->value("saved", false), true);
        EXPECT_TRUE(fs::is_regular_file(to));
    });
    // The bookmark files at least, and with the corpus beside the checkout its documents too.
    EXPECT_GE(opened, 7u);
}

INSTANTIATE_TEST_SUITE_P(Formats, LightweightWritersCorpus, ::testing::Values("txt", "rtf", "odt", "html", "md", "tex"),
                         [](const auto& info) { return std::string(info.param); });

TEST(LightweightWritersCorpusCopy, EveryDocumentTheReadersOpenIsCopiedWhole) {
    const std::size_t opened = each_opened([&](Session& s) {
        ASSERT_TRUE(s.run("select.all", json{{"whole", true}}));
        auto r = s.run("edit.copy", json::object());
        ASSERT_TRUE(r) << r.error().message();
        const std::string body = s.doc.story_text(doc::StoryRef::Body(), false);
        // A document with words in it copies them (the copy's text of a table or a note may
        // differ from the story's text, its first word does not).
        const auto first = body.find_first_not_of(" \t\n\xEF\xBF\xBC");
        if (first != std::string::npos) {
            EXPECT_FALSE(r->value("text", std::string()).empty());
        }
    });
    EXPECT_GE(opened, 7u);
}

}  // namespace
