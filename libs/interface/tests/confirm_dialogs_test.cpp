// Encrypt with Password (file.encrypt without a password), the question before a recovery copy
// is discarded (ui.recoveryDiscard) and the Support button's web page (ui.discord), without a
// window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "docjson/snapshot.hpp"
#include "engine/recovery/service.hpp"
#include "engine/recovery/store.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"
#include "interface/app.hpp"
#include "interface/confirm_dialogs.hpp"
#include "testing/files.hpp"

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

struct Shell {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), PlatformHooks{}, nullptr};
    std::string run_error(std::string_view id, const Json& args) {
        auto r = app.run(id, args);
        return r ? "success: " + r->dump() : r.error().message();
    }
};

void type(std::array<char, confirm::EncryptForm::kBuffer>& field, std::string_view text) {
    ASSERT_LT(text.size(), field.size());
    std::memcpy(field.data(), text.data(), text.size());
    field[text.size()] = '\0';
}

TEST(EncryptDialog, OpensWhenThePasswordIsMissing) {
    Shell s;
    EXPECT_EQ(*s.app.run("file.encrypt", Json::object()), (Json{{"pending", "encryptPassword"}}));
    ASSERT_TRUE(s.app.encrypt_form);
    EXPECT_TRUE(s.app.modal_open());
    EXPECT_EQ(s.app.inspect()["dialog"],
              (Json{{"name", "encryptPassword"}, {"dialog", "encryptPassword"}, {"form", {{"message", ""}}}}));
    EXPECT_FALSE(s.app.session->password) << "opening the dialog changes nothing";
    EXPECT_EQ(*s.app.run("ui.closeDialog", Json::object()), Json::object());
    EXPECT_FALSE(s.app.encrypt_form);

    // Any other argument runs the command: a null password removes the password.
    EXPECT_EQ(*s.app.run("file.encrypt", Json{{"password", "secret"}}), (Json{{"encrypted", true}}));
    EXPECT_EQ(*s.app.run("file.encrypt", Json{{"password", nullptr}}), (Json{{"encrypted", false}}));
    EXPECT_FALSE(s.app.encrypt_form);
    EXPECT_EQ(*s.app.run("file.encrypt", Json{{"other", 1}}), (Json{{"pending", "encryptPassword"}}));
    EXPECT_EQ(*s.app.run("ui.dialog", Json{{"name", "encryptPassword"}}), (Json{{"dialog", "encryptPassword"}}));
    EXPECT_TRUE(s.app.encrypt_form);
}

TEST(EncryptDialog, OkComparesTheEntriesAndSetsOrRemovesThePassword) {
    struct Case {
        const char* what;
        std::string password, confirmation;
        bool done;
        std::optional<std::string> session_password;
        const char* message;  // the dialog's message, or the status line's when done
    };
    const std::string long_password(256, 'x');
    const Case cases[] = {
        {"different entries", "secret", "Secret", false, std::nullopt, "The passwords don't match."},
        {"only the first", "secret", "", false, std::nullopt, "The passwords don't match."},
        {"equal entries", "secret", "secret", true, "secret",
         "The document will be saved with a password. Save it to protect it."},
        {"both empty", "", "", true, std::nullopt, "The password is removed. Save the document to keep the change."},
        {"too long", long_password, long_password, false, std::nullopt,
         "bad parameters: encrypted document: passwords are at most 255 characters"},
    };
    for (const Case& c : cases) {
        Shell s;
        s.app.run("file.encrypt", Json::object());
        ASSERT_TRUE(s.app.encrypt_form) << c.what;
        confirm::EncryptForm& form = *s.app.encrypt_form;
        type(form.password, c.password);
        type(form.confirmation, c.confirmation);
        EXPECT_EQ(confirm::confirm_encrypt(s.app, form), c.done) << c.what;
        EXPECT_EQ(s.app.session->password ? std::optional<std::string>(s.app.session->password->view()) : std::nullopt,
                  c.session_password)
            << c.what;
        if (c.done) {
            EXPECT_EQ(s.app.status_message, std::optional<std::string>(c.message)) << c.what;
        } else {
            EXPECT_EQ(form.message, c.message) << c.what;
            EXPECT_EQ(form.password.data(), c.password) << c.what << ": the password stays";
            if (c.password != c.confirmation) {
                EXPECT_STREQ(form.confirmation.data(), "") << c.what;
            }
        }
    }
}

TEST(EncryptDialog, ThePasswordRemovesAnEarlierOneAndNeverReachesTheInspection) {
    Shell s;
    ASSERT_TRUE(s.app.run("file.encrypt", Json{{"password", "earlier"}}));
    s.app.run("file.encrypt", Json::object());
    ASSERT_TRUE(s.app.encrypt_form);
    type(s.app.encrypt_form->password, "typed secret");
    type(s.app.encrypt_form->confirmation, "typed secret");
    EXPECT_EQ(s.app.inspect().dump().find("typed secret"), std::string::npos);
    type(s.app.encrypt_form->password, "");
    type(s.app.encrypt_form->confirmation, "");
    EXPECT_TRUE(confirm::confirm_encrypt(s.app, *s.app.encrypt_form));
    EXPECT_FALSE(s.app.session->password) << "empty entries remove the password";
}

constexpr const char* kId = "0123456789abcdef0123456789abcdef";

// A session whose recovery service lists one copy a crashed run left.
void serve_one_copy(engine::Session& s, const fs::path& root) {
    fs::create_directories(root);
    {
        // The crashed run's store is gone before the service looks.
        engine::recovery::desktop::Store store(root);
        docjson::Snapshot snap;
        snap.version = 1;
        snap.info = {kId, "Left behind.docx", "2026-01-02T03:04:05Z"};
        snap.document = doc::Document::from_text("what the crash left");
        ASSERT_TRUE(store.write_snapshot(snap));
    }
    auto started = engine::recovery::Recovery::start(root, {});
    ASSERT_TRUE(started) << started.error().message();
    s.recovery = *started;
    for (int i = 0; i < 500 && s.recovery->busy && s.recovery->alive; ++i) {
        s.recovery_tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(s.recovery->documents.size(), 1u) << s.recovery->error.value_or("");
}

TEST(RecoveryDiscard, FailuresChangeNothing) {
    Shell s;
    struct Case {
        Json args;
        const char* error;
    };
    const Case cases[] = {
        {Json::object(), "`id` is required"},
        {Json{{"id", 5}}, "`id` is required"},
        {Json{{"id", kId}}, "no such recovery copy"},  // no recovery service
        {Json{{"answer", "discard"}}, "no recovery discard is pending"},
        {Json{{"answer", "cancel"}, {"id", kId}}, "no recovery discard is pending"},
    };
    for (const Case& c : cases) EXPECT_EQ(s.run_error("ui.recoveryDiscard", c.args), c.error) << c.args.dump();
    EXPECT_FALSE(s.app.discard_form);
}

TEST(RecoveryDiscard, AsksThenDiscardsOrKeepsTheCopy) {
    quirewell::testing::TempFolder folder("qw_discard_");
    Shell s;
    serve_one_copy(*s.app.session, folder.path() / "recovery");
    EXPECT_EQ(s.run_error("ui.recoveryDiscard", Json{{"id", "ffff"}}), "no such recovery copy");

    EXPECT_EQ(*s.app.run("ui.recoveryDiscard", Json{{"id", kId}}), (Json{{"pending", "discardRecovery"}}));
    ASSERT_TRUE(s.app.discard_form);
    EXPECT_TRUE(s.app.modal_open());
    EXPECT_EQ(s.app.inspect()["dialog"], (Json{{"name", "discardRecovery"},
                                               {"dialog", "discardRecovery"},
                                               {"form", {{"id", kId}, {"name", "Left behind.docx"}}}}));
    EXPECT_EQ(s.run_error("ui.recoveryDiscard", Json{{"answer", "Discard"}}), "`answer` must be discard or cancel");
    EXPECT_TRUE(s.app.discard_form) << "a bad answer leaves the question open";
    EXPECT_EQ(*s.app.run("ui.recoveryDiscard", Json{{"answer", "cancel"}}), (Json{{"discarded", false}}));
    EXPECT_FALSE(s.app.discard_form);
    EXPECT_EQ(s.app.session->recovery->documents.size(), 1u) << "cancel keeps the copy";

    // Another dialog opened since: the answer is not taken for it.
    s.app.run("ui.recoveryDiscard", Json{{"id", kId}});
    s.app.run("file.encrypt", Json::object());
    EXPECT_FALSE(s.app.discard_form) << "the new dialog replaced the question";
    EXPECT_EQ(s.run_error("ui.recoveryDiscard", Json{{"answer", "discard"}}), "no recovery discard is pending");
    EXPECT_TRUE(s.app.encrypt_form) << "and the other dialog stays open";

    s.app.run("ui.recoveryDiscard", Json{{"id", kId}});
    auto discarded = s.app.run("ui.recoveryDiscard", Json{{"answer", "discard"}});
    ASSERT_TRUE(discarded) << discarded.error().message();
    EXPECT_TRUE(discarded->contains("documents")) << "the reply is file.recover's: " << discarded->dump();
    EXPECT_FALSE(s.app.discard_form);
    for (int i = 0; i < 500 && s.app.session->recovery->busy; ++i) {
        s.app.session->recovery_tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(s.app.session->recovery->documents.empty()) << "the copy is gone";
}

TEST(SupportButton, AsksTheNextFrameToOpenTheIssueListOnce) {
    Shell s;
    EXPECT_FALSE(s.app.canvas.open_url);
    EXPECT_EQ(*s.app.run("ui.discord", Json::object()), Json::object());
    ASSERT_TRUE(s.app.canvas.open_url);
    EXPECT_TRUE(s.app.canvas.open_url->starts_with("https://")) << *s.app.canvas.open_url;
    EXPECT_TRUE(s.app.canvas.open_url->ends_with("/issues")) << *s.app.canvas.open_url;
}

}  // namespace
}  // namespace quirewell::interface
