// The dialog framework without a window: which commands open which dialog, the kind names and
// titles that depend on a form's state, the form JSON's tag, copying dialogs, opening by name
// (exact, case-sensitive, none closes the open one) and the East Asian character test.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/all_forms.hpp"
#include "interface/dialogs/confirm_dialogs.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/widgets/colors.hpp"

#include "dialog_clicks.hpp"

namespace quirewell::interface::dialogs {
namespace {

TEST(DialogFor, CommandsWithoutWhatTheirDialogAsksForOpenIt) {
    struct Case {
        const char* id;
        Json args;
        std::optional<std::string> dialog;
    };
    const Case cases[] = {
        {"para.tabs", Json::object(), "tabs"},
        {"para.tabs", Json{{"anything", 1}}, std::nullopt},
        {"para.tabs", Json(nullptr), "tabs"},
        {"insert.field", Json{{"instr", nullptr}}, "field"},       // a null member is lacking
        {"list.define", Json{{"levels", nullptr}}, std::nullopt},  // ... but present for "no"
        {"list.define", Json::object(), "defineList"},
        {"file.encrypt", Json{{"password", nullptr}}, std::nullopt},
        {"file.encrypt", Json::object(), "encryptPassword"},
        {"insert.chart", Json{{"type", "bar"}}, std::nullopt},
        {"insert.chart", Json{{"other", 1}}, "insertChart"},
        {"chart.editData", Json{{"series", Json::array()}}, std::nullopt},
        {"mailings.recipients", Json{{"rows", Json::array()}}, std::nullopt},
        {"mailings.recipients", Json::object(), "recipientList"},
        {"mailings.rules", Json::object(), "ruleIf"},
        {"mailings.rules", Json{{"rule", "skipif"}}, "ruleSkipIf"},
        {"mailings.rules", Json{{"rule", "IF"}}, "ruleIf"},
        {"mailings.rules", Json{{"rule", "NEXT"}}, std::nullopt},
        {"mailings.rules", Json{{"rule", 3}}, "ruleIf"},
        {"mailings.rules", Json{{"field", "City"}}, std::nullopt},
        {"tools.templates", Json{{"path", "x.dotx"}}, "templates"},
        {"review.zuvaCount", Json::object(), "zuvaCount"},
        {"table.properties", Json::object(), "tableProperties"},
        {"format.bold", Json::object(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(dialog_for(c.id, c.args), c.dialog) << c.id << " " << c.args.dump();
}

TEST(DialogNames, FormsThatChooseTheirNameAndTitle) {
    FindForm find;
    find.tab = FindTab::goTo;
    Dialog d(find);
    EXPECT_EQ(d.name(), "goto");
    EXPECT_EQ(d.title(), "Find and Replace");
    EXPECT_EQ(d.to_json()["dialog"], "find");

    TableStyleForm style;
    EXPECT_EQ(Dialog(style).name(), "newTableStyle");
    style.id = "Grid1";
    EXPECT_EQ(Dialog(style).name(), "modifyTableStyle");
    EXPECT_EQ(Dialog(style).title(), "Modify Table Style");

    MergeRuleForm rule;
    rule.rule = "SKIPIF";
    EXPECT_EQ(Dialog(rule).name(), "ruleSkipIf");
    rule.rule = "skipif";  // only the exact text names the skip rule
    EXPECT_EQ(Dialog(rule).name(), "ruleIf");

    FieldCodeForm field;
    field.edit = true;
    EXPECT_EQ(Dialog(field).name(), "editFieldCode");
    EXPECT_EQ(Dialog(field).title(), "Edit Field Code");

    Dialog chart(dialogs_insert::InsertDialog{dialogs_chart::ChartTypeForm{doc::chart::ChartType::column, true}});
    EXPECT_EQ(chart.name(), "changeChartType");
    EXPECT_EQ(chart.to_json(),
              (Json{{"dialog", "insert"}, {"form", "chartType"}, {"type", "column"}, {"change", true}}));
    dialogs_refs::SourceForm edited;
    edited.edit = true;
    RefsDialog editor{RefsDialog::Source{Box<dialogs_refs::SourceForm>(edited)}};
    EXPECT_EQ(Dialog(editor).name(), "editSource");
    EXPECT_EQ(Dialog(editor).title(), "Edit Source");
    std::get<RefsDialog::Source>(editor.page).form->edit = false;
    EXPECT_EQ(Dialog(editor).name(), "createSource");
    EXPECT_EQ(Dialog(RefsDialog{RefsDialog::CrossRef{}}).name(), "crossReference");
    dialogs_review::CompareForm combining;
    combining.combine = true;
    EXPECT_EQ(Dialog(ReviewDialog{combining}).title(), "Combine Documents");
    EXPECT_EQ(Dialog(ReviewDialog{combining}).name(), "combine");
    EXPECT_EQ(Dialog(ReviewDialog{dialogs_review::CompareForm{}}).title(), "Compare Documents");
    EXPECT_EQ(Dialog(LayoutDialog{dialogs_layout::HyphenationForm{}}).name(), "hyphenation");
}

TEST(DialogCopies, ACopyIsDeepAndTheOriginalKeepsItsForm) {
    Dialog a(ZoomForm{150});
    Dialog b = a;
    b.get<ZoomForm>()->percent = 50;
    EXPECT_EQ(a.get<ZoomForm>()->percent, 150);
    EXPECT_EQ(b.kind(), Kind::zoom);
    EXPECT_EQ(a.get<FontForm>(), nullptr);
    Dialog c(WatermarkForm{});
    c = std::move(b);
    EXPECT_EQ(c.get<ZoomForm>()->percent, 50);
}

TEST(DialogOpen, NamesAreExactAndANameThatOpensNothingClosesTheOpenDialog) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
    for (const char* name : {"Goto", "FIND", "", "abc", "aVeryLongNameThatIsNoDialog", "palette"})
        EXPECT_FALSE(Dialog::open(name, app)) << name;
    ASSERT_EQ(open_named(app, "zoom"), std::optional<std::string>("zoom"));
    ASSERT_TRUE(app.dialog);
    EXPECT_TRUE(app.modal_open());
    EXPECT_EQ(app.inspect()["dialog"]["dialog"], "zoom");
    EXPECT_EQ(open_named(app, "nothing"), std::nullopt);
    EXPECT_FALSE(app.dialog);
    EXPECT_EQ(app.inspect()["dialog"], nullptr);
    // A command without what its dialog asks for opens the dialog and says it waits.
    EXPECT_EQ(*app.run("review.zuvaCount", Json::object()), (Json{{"pending", "zuvaCount"}}));
    EXPECT_EQ(app.dialog->name(), "zuvaCount");
    EXPECT_EQ(*app.run("ui.closeDialog", Json::object()), Json::object());
    EXPECT_FALSE(app.dialog);
}

// Past the family openers every name first takes the formatting state, the names that open
// nothing included; the family names do not.
TEST(DialogOpen, EveryNameButTheFamiliesTakesTheFormattingStateFirst) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
    static int asked = 0;
    std::vector<engine::CommandSpec> records = app.session->registry->records();
    for (engine::CommandSpec& r : records)
        if (r.id == "format.state")
            r.handler = [](engine::Session&, const Json&) -> engine::CmdResult {
                ++asked;
                return Json{{"style", "Normal"}};
            };
    app.session->registry = base::Shared<engine::Registry>(engine::Registry(std::move(records)));
    struct Case {
        const char* name;
        int asked;
    };
    const Case cases[] = {{"", 1},           {"abc", 1},  {"FIND", 1},   {"aVeryLongNameThatIsNoDialog", 1},
                          {"zoom", 1},       {"font", 1}, {"symbol", 0}, {"caption", 0},
                          {"hyphenation", 0}};
    for (const Case& c : cases) {
        asked = 0;
        (void)Dialog::open(c.name, app);
        EXPECT_EQ(asked, c.asked) << c.name;
    }
}

// One frame of the open dialog and, drawn over it as in the program, the colour dialog, with
// Enter and Escape pressed in it or not.
void keyed_frame(ZuvaApp& app, bool enter, bool escape, ImGuiKey_ enter_key = ImGuiKey_Enter) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.KeysDown[io.KeyMap[enter_key]] = enter;
    io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = escape;
    ImGui::NewFrame();
    show(app);
    colors::show(app);
    ImGui::Render();
    io.KeysDown[io.KeyMap[enter_key]] = io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = false;
}

// While the colour dialog is open over a dialog, Enter and Escape leave the dialog's button row
// alone: they answer the colour dialog, and once it has closed they act on the dialog again.
TEST(DialogKeys, TheColourDialogKeepsEnterAndEscapeFromTheButtonRow) {
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "Escape");
        ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
        DialogClicks clicks(app);
        clicks.open("zoom");
        app.colors = std::make_unique<colors::ColorsDialog>(colors::FieldId{7}, std::nullopt);
        keyed_frame(app, false, false);
        ASSERT_TRUE(app.colors);
        keyed_frame(app, enter, !enter);
        EXPECT_TRUE(app.dialog) << "the key went to the colour dialog";
        EXPECT_FALSE(app.colors) << "which it closed";
        keyed_frame(app, false, false);
        keyed_frame(app, enter, !enter);
        EXPECT_FALSE(app.dialog) << "the next press acts on the dialog";
    }
}

// The single Close button of Manage Styles closes on Escape even over the colour dialog.
TEST(DialogKeys, CloseTakesEscapeOverTheColourDialog) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
    DialogClicks clicks(app);
    clicks.open("manageStyles");
    app.colors = std::make_unique<colors::ColorsDialog>(colors::FieldId{7}, std::nullopt);
    keyed_frame(app, false, false);
    keyed_frame(app, false, true);
    EXPECT_FALSE(app.dialog);
}

// The button row confirms on the main Enter key only; the keypad's Enter leaves the dialog open.
TEST(DialogKeys, TheKeypadEnterDoesNotConfirm) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
    DialogClicks clicks(app);
    clicks.open("zoom");
    app.dialog->get<ZoomForm>()->percent = 150;
    keyed_frame(app, true, false, ImGuiKey_KeyPadEnter);
    ASSERT_TRUE(app.dialog);
    EXPECT_FLOAT_EQ(app.session->view.zoom, 1.0f);
    keyed_frame(app, true, false);
    EXPECT_FALSE(app.dialog);
    EXPECT_FLOAT_EQ(app.session->view.zoom, 1.5f);
}

// A notice shown over a dialog takes the frame's Enter or Escape alone: the key dismisses the
// notice, and the dialog beneath keeps what was typed into it instead of closing with it (applied
// on Enter, lost on Escape). Once the notice is gone the keys act on the dialog again.
TEST(DialogKeys, ANoticeOverADialogTakesItsKeysAlone) {
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "Escape");
        ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
        DialogClicks clicks(app);
        clicks.open("zoom");
        app.dialog->get<ZoomForm>()->percent = 150;
        app.notice = std::make_unique<confirm::NoticeForm>(
            confirm::NoticeForm{"Couldn't open notes.docx", "This file is damaged.", "/tmp/notes.docx"});
        const auto frame = [&](bool pressed) {
            ImGuiIO& io = ImGui::GetIO();
            io.DeltaTime = 1.0f / 60;
            const ImGuiKey_ key = enter ? ImGuiKey_Enter : ImGuiKey_Escape;
            io.KeysDown[io.KeyMap[key]] = pressed;
            ImGui::NewFrame();
            show(app);
            confirm::show(app);
            ImGui::Render();
            io.KeysDown[io.KeyMap[key]] = false;
        };
        frame(false);
        ASSERT_TRUE(app.notice);
        frame(true);
        EXPECT_FALSE(app.notice) << "the key dismissed the notice";
        ASSERT_TRUE(app.dialog) << "and left the dialog open";
        EXPECT_FLOAT_EQ(app.dialog->get<ZoomForm>()->percent, 150) << "with its input";
        EXPECT_FLOAT_EQ(app.session->view.zoom, 1.0f) << "nothing applied";
        frame(false);
        frame(true);
        EXPECT_FALSE(app.dialog) << "the next press acts on the dialog";
        EXPECT_FLOAT_EQ(app.session->view.zoom, enter ? 1.5f : 1.0f);
    }
}

// The Zoom dialog looks at OK before Cancel: Enter and Escape in one frame apply the percentage.
TEST(DialogKeys, EnterAndEscapeInOneFrameApplyTheZoom) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
    DialogClicks clicks(app);
    clicks.open("zoom");
    app.dialog->get<ZoomForm>()->percent = 150;
    keyed_frame(app, true, true);
    EXPECT_FALSE(app.dialog);
    EXPECT_FLOAT_EQ(app.session->view.zoom, 1.5f);
}

TEST(EastAsian, CharactersAndTexts) {
    EXPECT_FALSE(east_asian_text("abc"));
    EXPECT_FALSE(east_asian_text(""));
    EXPECT_TRUE(east_asian_text("abc\u3042"));
    EXPECT_TRUE(east_asian_char(0xFF21));
    EXPECT_FALSE(east_asian_char(0xFFF0));
    EXPECT_FALSE(east_asian_char(0x1F600));
    EXPECT_TRUE(east_asian_char(0x20000));
    EXPECT_FALSE(east_asian_char(0x40000));
    EXPECT_TRUE(east_asian_text("\xF0\xA0\x80\x80"));   // U+20000
    EXPECT_FALSE(east_asian_text("\xF0\x9F\x98\x80"));  // U+1F600
}

}  // namespace
}  // namespace quirewell::interface::dialogs
