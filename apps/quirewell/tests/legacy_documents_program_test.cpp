// Legacy binary documents (.doc) given to the real program: they open like any document, and a
// password-protected one asks for its password in the same dialog as a protected package; the text
// they mark inserted or deleted opens as ordinary text.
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

// The text a .doc file marks inserted or deleted opens as ordinary text: no tracked change is
// listed, and the inserted and the deleted words both stand in the document.
TEST(LegacyDocumentsProgram, TrackedTextOpensAsOrdinaryText) {
    REQUIRE_DISPLAY();
    Shots shots("legacy-documents");
    ProgramWithFile p(legacy_fixture("MarkAuthorsTable.doc"), "legacy-revisions");
    ASSERT_TRUE(p.ready()) << p.opened();
    frames(p);
    const Json reply = p.call("review.changes");
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    EXPECT_TRUE(reply["result"].empty()) << reply.dump();
    const std::string text = p.call("document.text")["result"]["text"];
    for (const char* words : {"a logical my insert structure", "The two top level models making up the framework are:",
                              " inserted from the Project Workflow Overview document."})
        EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text.substr(0, 600);
    EXPECT_TRUE(shots.take(p, "tracked-text"));
}

}  // namespace legacy_documents_program_test
