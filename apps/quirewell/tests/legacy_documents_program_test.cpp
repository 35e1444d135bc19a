// Legacy binary documents (.doc) given to the real program: they open like any document, and a
// password-protected one asks for its password in the same dialog as a protected package; their
// tracked changes are listed, accepted and saved like those of a package.
// Driven through the control channel under a display; QW_KEEP_SHOTS keeps the pictures.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace legacy_documents_program_test {

using namespace quirewell::testing;

fs::path legacy_fixture(const char* name) { return fs::path(testdata_dir()) / "docbin" / name; }

Json legacy_dialog(Program& p) { return p.call("ui.inspect")["result"]["dialog"]; }

void legacy_key(Program& p, const std::string& name) {
    ASSERT_EQ(p.call("ui.key", {{"key", name}})["ok"], true);
    frames(p);
}

void legacy_type(Program& p, const std::string& text) {
    ASSERT_EQ(p.call("ui.text", {{"text", text}})["ok"], true);
    frames(p);
}

TEST(LegacyDocumentsProgram, OpensAndAsksForAPassword) {
    REQUIRE_DISPLAY();
    Shots shots("legacy-documents");
    TempFolder folder("qw_legacy_");
    const fs::path plain = folder.path() / "Lists.doc";
    const fs::path secret = folder.path() / "Secret.doc";
    fs::copy_file(legacy_fixture("Lists.doc"), plain);
    fs::copy_file(legacy_fixture("rc4cryptoapi_password.doc"), secret);
    {
        Program p({}, {plain.string()});
        ASSERT_TRUE(p.started());
        frames(p);
        EXPECT_EQ(legacy_dialog(p), nullptr);
        const std::string text = p.call("document.text")["result"]["text"];
        EXPECT_TRUE(text.starts_with("Heading Level 1\n")) << text;
        EXPECT_TRUE(shots.take(p, "lists"));
    }
    Program p({}, {secret.string()});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(until([&] { return legacy_dialog(p).is_object(); }));
    frames(p);
    EXPECT_EQ(legacy_dialog(p), (Json{{"dialog", "password"}, {"message", ""}, {"name", "Secret.doc"}}));
    legacy_type(p, "password1234_");
    legacy_key(p, "Return");
    EXPECT_EQ(legacy_dialog(p)["message"],
              "That password isn't right. Check it (passwords are case-sensitive) and try again.");
    legacy_type(p, "Password1234_");
    legacy_key(p, "Return");
    EXPECT_EQ(legacy_dialog(p), nullptr);
    EXPECT_EQ(p.call("document.text")["result"]["text"], "lorem ipsum");
    EXPECT_TRUE(shots.take(p, "opened"));
}

// The changes of a .doc file are the program's tracked changes: listed with their authors, kept
// when the document is saved as a package and opened again, and accepted all at once.
TEST(LegacyDocumentsProgram, TrackedChangesAreListedSavedAndAccepted) {
    REQUIRE_DISPLAY();
    Shots shots("legacy-documents");
    TempFolder folder("qw_legacy_");
    const fs::path saved = folder.path() / "MarkAuthorsTable.docx";
    ProgramWithFile p(legacy_fixture("MarkAuthorsTable.doc"), "legacy-revisions");
    ASSERT_TRUE(p.ready()) << p.opened();
    frames(p);
    auto listed = [&] {
        std::vector<std::string> out;
        const Json reply = p.call("review.changes");
        for (const auto& c : reply["result"])
            out.push_back(c["kind"].get<std::string>() + " " + c["author"].get<std::string>() + ": " +
                          c["text"].get<std::string>());
        return out;
    };
    const auto before = listed();
    ASSERT_GT(before.size(), 10u);
    for (const char* want :
         {"delete BSanders:  inserted from the Project Workflow Overview document.", "insert Ryan Lauck:  my insert",
          "delete BSanders: The two top level models making up the framework are:"})
        EXPECT_NE(std::find(before.begin(), before.end(), want), before.end()) << want;
    EXPECT_TRUE(shots.take(p, "tracked"));
    ASSERT_EQ(p.call("file.saveAs", {{"path", saved.string()}})["ok"], true);
    ASSERT_EQ(p.call("file.open", {{"path", saved.string()}})["ok"], true);
    frames(p);
    EXPECT_EQ(listed(), before);
    ASSERT_EQ(p.call("review.acceptAll")["ok"], true);
    frames(p);
    EXPECT_TRUE(listed().empty());
    const std::string text = p.call("document.text")["result"]["text"];
    EXPECT_NE(text.find("a logical my insert structure"), std::string::npos) << text.substr(0, 600);
    EXPECT_EQ(text.find("The two top level models"), std::string::npos);
    EXPECT_TRUE(shots.take(p, "accepted"));
}

}  // namespace legacy_documents_program_test
