// The notice after a copy of a document with a password saved in a file that cannot be
// encrypted: it says anyone can open it, and says of the document itself what its title says (its
// changes still unsaved, or still whole in its own file).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/confirm_dialogs.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

namespace quirewell::interface {
namespace copy_notice_test {

using Json = nlohmann::json;
namespace fs = std::filesystem;

TEST(CopyNotice, NamesThePasswordAndTheDocumentsOwnState) {
    struct Case {
        const char* file;
        bool edited;
        const char* copy;
        std::string message;
    };
    const Case cases[] = {
        {"toc.docx", false, "copy.rtf",
         "RTF files have no place for these, so they are not in copy.rtf:\n\u2022 The password: anyone can open this file\n\nThe document itself is still saved "
         "whole in toc.docx."},
        {"toc.docx", true, "copy.rtf",
         "RTF files have no place for these, so they are not in copy.rtf:\n\u2022 The password: anyone can open this file\n\nThe document itself stays unsaved: "
         "save it as .docx to keep everything."},
        {"equation.docx", false, "copy.md",
         "Markdown files have no place for these, so they are not in copy.md:\n\u2022 The password: anyone can open this file\n\nThe document itself is still saved "
         "whole in equation.docx."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.edited ? " edited" : "") + " as " + c.copy);
        quirewell::testing::TempFolder folder("qw_copy_notice_");
        ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
        const std::string own = (fs::path(quirewell::testing::testdata_dir()) / "docx" / c.file).string();
        ASSERT_TRUE(app.run("file.open", Json{{"path", own}}));
        app.session->password = engine::Password("pw");
        if (c.edited) {
            ASSERT_TRUE(app.run("text.insert", Json{{"text", "Edited "}}));
        }
        ASSERT_EQ(app.session->dirty, c.edited);
        auto saved = app.run("file.saveAs", Json{{"path", (folder / c.copy).string()}});
        ASSERT_TRUE(saved) << saved.error().message();
        ASSERT_TRUE(app.notice);
        EXPECT_EQ(app.notice->title, std::string(c.copy) + " doesn't keep everything");
        EXPECT_EQ(app.notice->message, c.message);
        // The copy leaves the document as it was: its title's state says the same.
        EXPECT_EQ(app.session->dirty, c.edited);
        EXPECT_EQ(app.session->path, std::optional<std::string>(own));
    }
}

// A PDF is never encrypted: exported from a document with a password, it is followed by the
// notice that anyone can open it; from one without, by none.
TEST(CopyNotice, APdfOfADocumentWithAPasswordSaysItIsNotEncrypted) {
    for (const bool password : {true, false}) {
        SCOPED_TRACE(password ? "with a password" : "without one");
        quirewell::testing::TempFolder folder("qw_copy_notice_");
        ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
        if (password) {
            ASSERT_TRUE(app.run("file.encrypt", Json{{"password", "pw"}}));
        }
        auto written = app.run("file.exportPdf", Json{{"path", (folder / "copy").string()}});
        ASSERT_TRUE(written) << written.error().message();
        ASSERT_EQ(app.notice != nullptr, password);
        if (password) {
            EXPECT_EQ(app.notice->title, "copy.pdf doesn't keep everything");
            EXPECT_NE(app.notice->message.find("The password: anyone can open this file"), std::string::npos)
                << app.notice->message;
        }
    }
}

}  // namespace copy_notice_test
}  // namespace quirewell::interface
