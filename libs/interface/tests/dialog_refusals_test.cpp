// The dialogs that confirm into a command, on a document that refuses every change: those the user
// must correct stay open with what the user set and show the command's own message; those that
// only apply close, and the command entry tells the refusal in the status line. The document is
// as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "dialog_clicks.hpp"

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/font.hpp"
#include "interface/dialogs/link.hpp"
#include "interface/dialogs/mail_merge.hpp"
#include "interface/dialogs/page_setup.hpp"
#include "interface/dialogs/paragraph.hpp"
#include "interface/dialogs/phonetic.hpp"
#include "interface/dialogs/small_dialogs.hpp"
#include "interface/dialogs/tables.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;
namespace dialogs = interface::dialogs;

doc::Document refusal_document() {
    doc::Document d = doc::Document::from_text("before\nafter");
    doc::table::Table t(2, 2, 200);
    EXPECT_TRUE(d.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(std::move(t))));
    return d;
}

struct RefusingShell {
    RefusingShell() : app(std::make_unique<engine::Session>(refusal_document()), Services{}, nullptr) {}
    void caret(std::vector<uint32_t> path) {
        app.session->selection =
            engine::Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path(std::move(path)), 0});
    }
    void confirm() {
        confirm_with([this] { dialogs::show(app); });
    }
    ZuvaApp app;
};

TEST(DialogRefusals, ADialogWhoseCommandFailsStaysOpenWithTheCommandsMessage) {
    ToolkitContext toolkit;
    struct Case {
        const char* name;
        std::vector<uint32_t> caret;
        void (*edit)(dialogs::Dialog&);
        const char* command;  // the command whose refusal the dialog shows
    };
    const Case cases[] = {
        {"pageSetup", {0}, [](dialogs::Dialog& d) { d.get<dialogs::PageSetupForm>()->top = 2; }, "layout.orientation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefusingShell s;
        s.caret(c.caret);
        s.app.session->doc.settings.protection = "readOnly";
        const doc::Document before = s.app.session->doc;
        ASSERT_TRUE(dialogs::open_named(s.app, c.name));
        c.edit(*s.app.dialog);
        s.confirm();
        ASSERT_TRUE(s.app.dialog) << "the refusal keeps the dialog open";
        const Json form = s.app.dialog->to_json();
        const std::string message = form["message"].get<std::string>();
        EXPECT_NE(message.find(c.command), std::string::npos) << form.dump();
        EXPECT_NE(message.find("protected"), std::string::npos) << message;
        EXPECT_TRUE(s.app.session->doc == before);
        // Once the document takes changes again, the same OK goes through and closes it.
        s.app.session->doc.settings.protection.reset();
        s.confirm();
        EXPECT_FALSE(s.app.dialog) << s.app.inspect()["dialog"].dump();
    }
}

// The dialogs that do not look at what their command answered close on OK, their form holding no
// message; the refusal is in the status line.
TEST(DialogRefusals, ADialogThatOnlyAppliesClosesAndTheRefusalIsInTheStatusLine) {
    struct Case {
        const char* name;
        std::vector<uint32_t> caret;
        void (*edit)(dialogs::Dialog&);
        const char* said = "protected";  // what the status line tells
    };
    const Case cases[] = {
        {"font", {0}, [](dialogs::Dialog& d) { d.get<dialogs::FontForm>()->bold = true; }},
        {"insertTable", {0}, [](dialogs::Dialog&) {}},
        {"tableProperties",
         {1, 0, 0, 0},
         [](dialogs::Dialog& d) { d.get<dialogs::TablePropertiesForm>()->form.align = "center"; }},
        {"watermark", {0}, [](dialogs::Dialog& d) { d.get<dialogs::WatermarkForm>()->text = "DRAFT"; }},
        {"zoom", {0}, [](dialogs::Dialog& d) { d.get<dialogs::ZoomForm>()->percent = 5000; }, "zoom must be"},
        {"phonetic", {0}, [](dialogs::Dialog& d) { d.get<dialogs::PhoneticForm>()->ruby = "a"; }},
        {"enclose", {0}, [](dialogs::Dialog&) {}},
        {"ruleIf", {0}, [](dialogs::Dialog& d) { d.get<dialogs::MergeRuleForm>()->field = "City"; }},
        {"insertMergeField", {0}, [](dialogs::Dialog& d) { d.get<dialogs::MergeFieldForm>()->field = "City"; }},
        {"link", {0}, [](dialogs::Dialog&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefusingShell s;
        s.caret(c.caret);
        s.app.session->doc.settings.protection = "readOnly";
        const doc::Document before = s.app.session->doc;
        DialogClicks clicks(s.app);
        clicks.open(c.name);
        EXPECT_FALSE(clicks.form().contains("message")) << clicks.form().dump();
        c.edit(*s.app.dialog);
        clicks.click("confirm");
        EXPECT_FALSE(s.app.dialog) << clicks.form().dump();
        ASSERT_TRUE(s.app.status_message);
        EXPECT_NE(s.app.status_message->find(c.said), std::string::npos) << *s.app.status_message;
        EXPECT_TRUE(s.app.session->doc == before);
    }
}

// The Paragraph dialog does not look at what its command answered: OK and Tabs… close it (Tabs…
// opening the Tabs dialog), and the refusal is in the status line.
TEST(DialogRefusals, TheParagraphDialogClosesAndTheRefusalIsInTheStatusLine) {
    for (const char* button : {"confirm", "tabs"}) {
        SCOPED_TRACE(button);
        RefusingShell s;
        s.caret({0});
        s.app.session->doc.settings.protection = "readOnly";
        const doc::Document before = s.app.session->doc;
        DialogClicks clicks(s.app);
        clicks.open("paragraph");
        EXPECT_FALSE(clicks.form().contains("message"));
        s.app.dialog->get<dialogs::ParagraphForm>()->keep_next = true;
        clicks.click(button);
        if (std::string_view(button) == "confirm") {
            EXPECT_FALSE(s.app.dialog) << clicks.form().dump();
        } else {
            ASSERT_TRUE(s.app.dialog);
            EXPECT_EQ(s.app.dialog->name(), "tabs");
        }
        ASSERT_TRUE(s.app.status_message);
        EXPECT_NE(s.app.status_message->find("protected"), std::string::npos) << *s.app.status_message;
        EXPECT_TRUE(s.app.session->doc == before);
    }
}

}  // namespace
}  // namespace quirewell::interface
