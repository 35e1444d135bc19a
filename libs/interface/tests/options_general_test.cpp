// The Options window's General pane: the user name field edits the whole name, however long.
#include <gtest/gtest.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/options.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/file_view/options_window.hpp"
#include "interface/widgets/measure.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

struct OptionsFrames {
    ToolkitContext toolkit;
    std::unique_ptr<ZuvaApp> app = std::make_unique<ZuvaApp>(
        std::make_unique<engine::Session>(doc::Document::from_text("Text")), Services{}, nullptr);
    float width = 800;  // of the window the page is drawn in

    // One frame of the General pane with the pointer at `mouse`, the button down or not, and a
    // key held (none: ImGuiKey_COUNT) or a character typed (0: none).
    void frame(ImVec2 mouse, bool down = false, ImGuiKey key = ImGuiKey_COUNT, ImWchar typed = 0) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        for (bool& k : io.KeysDown) k = false;
        if (key != ImGuiKey_COUNT) io.KeysDown[io.KeyMap[key]] = true;
        if (typed) io.AddInputCharacter(typed);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width, 600));
        ImGui::Begin("options", nullptr, ImGuiWindowFlags_NoDecoration);
        options::page(*app);
        ImGui::End();
        ImGui::Render();
    }
};

TEST(OptionsGeneral, ALongUserNameSurvivesAnEdit) {
    OptionsFrames f;
    std::string name;
    for (int i = 0; i < 300; ++i) name += static_cast<char>('a' + i % 26);
    f.app->session->author = name;
    // The first text field from the top of the pane is the user name: find it by the pointer's
    // text cursor, click into it, go to its end, take one character away and type one.
    std::optional<ImVec2> field;
    for (float y = 0; y < 600 && !field; y += 4) {
        f.frame(ImVec2(400, y));
        f.frame(ImVec2(400, y));
        if (ImGui::GetMouseCursor() == ImGuiMouseCursor_TextInput) field = ImVec2(400, y);
    }
    ASSERT_TRUE(field) << "no text field in the General pane";
    f.frame(*field, true);
    f.frame(*field, false);
    ASSERT_NE(GImGui->ActiveId, 0u);
    f.frame(*field, false, ImGuiKey_End);
    f.frame(*field);
    f.frame(*field, false, ImGuiKey_Backspace);
    f.frame(*field);
    EXPECT_EQ(f.app->session->author, name.substr(0, 299));
    f.frame(*field, false, ImGuiKey_COUNT, 'Z');
    f.frame(*field);
    EXPECT_EQ(f.app->session->author, name.substr(0, 299) + "Z");
}

// The user's length conventions as the interface thread holds them; put back to what a thread
// starts with when the test ends.
struct Lengths {
    ~Lengths() {
        options::UNIT = geom::Unit::inches;
        options::DECIMAL = U'.';
    }
};

// What a length field of `unit` built now shows for `value` in the unit.
std::string field_text(double value, geom::Unit unit) {
    widgets::NumberField field;
    field.decimals = {0, 2};
    field = options::MeasureExt::measure(std::move(field), unit);
    return field.formatter(value, field.decimals) + field.suffix;
}

// A changed region or unit shows in the length fields drawn after the change in the same frame,
// not only from the next frame on; a refused change keeps both.
TEST(OptionsGeneral, ARegionOrUnitChangeShowsInTheFieldsDrawnAfterIt) {
    OptionsFrames f;
    const Lengths put_back;
    struct Case {
        nlohmann::json args;
        bool done;
        geom::Unit unit;
        char32_t separator;
        const char* shown;  // 72 points in a field built right after the command
    };
    const Case cases[] = {
        {{{"region", "en-US"}, {"units", "auto"}}, true, geom::Unit::inches, U'.', "1\""},
        {{{"region", "de-DE"}}, true, geom::Unit::centimeters, U',', "2,54 cm"},
        {{{"region", 7}}, false, geom::Unit::centimeters, U',', "2,54 cm"},
        {{{"units", "points"}}, true, geom::Unit::points, U',', "72 pt"},
        {{{"region", "en-GB"}, {"units", "millimeters"}}, true, geom::Unit::millimeters, U'.', "25.4 mm"},
    };
    frame_with(false, [&] {
        f.app->logic();
        for (const Case& c : cases) {
            EXPECT_EQ(static_cast<bool>(f.app->run("file.options", c.args)), c.done) << c.args.dump();
            EXPECT_EQ(options::UNIT, c.unit) << c.args.dump();
            EXPECT_EQ(options::DECIMAL, c.separator) << c.args.dump();
            EXPECT_EQ(field_text(72 / options::UNIT.points_per_unit(), options::UNIT), c.shown) << c.args.dump();
        }
    });
}

// The frame logic hands the length fields the session's unit and its region's decimal separator,
// also when they changed without a command of the window.
TEST(OptionsGeneral, TheFrameLogicGivesTheFieldsTheSessionsUnitAndSeparator) {
    OptionsFrames f;
    const Lengths put_back;
    struct Case {
        const char* region;
        std::optional<geom::Unit> units;
        geom::Unit unit;
        char32_t separator;
    };
    for (const Case& c : {Case{"de-DE", std::nullopt, geom::Unit::centimeters, U','},
                          Case{"en-US", std::nullopt, geom::Unit::inches, U'.'},
                          Case{"fr-FR", geom::Unit::picas, geom::Unit::picas, U','}}) {
        f.app->session->prefs.region = c.region;
        f.app->session->prefs.measurementUnits = c.units;
        options::UNIT = geom::Unit::points;
        options::DECIMAL = c.separator == U',' ? U'.' : U',';
        frame_with(false, [&] { f.app->logic(); });
        EXPECT_EQ(options::UNIT, c.unit) << c.region;
        EXPECT_EQ(options::DECIMAL, c.separator) << c.region;
    }
}

// Before the first synchronisation a thread's lengths are in inches with a decimal point, and
// what the interface thread synchronised stays its own.
TEST(OptionsGeneral, LengthsBeforeTheFirstSyncAreInchesWithAPoint) {
    OptionsFrames f;
    const Lengths put_back;
    f.app->session->prefs.region = "de-DE";
    options::sync(*f.app);
    ASSERT_EQ(options::UNIT, geom::Unit::centimeters);
    std::optional<geom::Unit> unit;
    std::optional<char32_t> separator;
    std::string shown;
    std::thread([&] {
        unit = options::UNIT;
        separator = options::DECIMAL;
        shown = field_text(1.5, options::UNIT);
    }).join();
    EXPECT_EQ(unit, geom::Unit::inches);
    EXPECT_EQ(separator, U'.');
    EXPECT_EQ(shown, "1.5\"");
    EXPECT_EQ(options::DECIMAL, U',');
}

// Opening the Language pane asks for the East Asian interface faces, and the next frame's fonts
// are made with the system's East Asian face behind the others; the other panes ask for nothing.
TEST(OptionsGeneral, TheLanguagePaneBringsInTheSystemsEastAsianFace) {
    OptionsFrames f;
    for (const char* pane : {"general", "display", "proofing", "save", "accessibility", "advanced", "agents"}) {
        f.app->ui.optionsPane = pane;
        f.frame(ImVec2(-1, -1));
        EXPECT_FALSE(f.app->cjk_wanted) << pane;
    }
    f.app->ui.optionsPane = "language";
    f.frame(ImVec2(-1, -1));
    EXPECT_TRUE(f.app->cjk_wanted);
    (void)f.app->prepare_fonts();
    EXPECT_TRUE(fonts::with_system_cjk());
    // The request stays when another pane shows.
    f.app->ui.optionsPane = "general";
    f.frame(ImVec2(-1, -1));
    EXPECT_TRUE(f.app->cjk_wanted);
}

// The default-app offer: with the platform's hook a button, whose click asks the platform and
// tells the outcome in the status line; without it no button, only the note on how to do it.
TEST(OptionsGeneral, TheDefaultAppButtonIsThereOnlyWithThePlatformsHook) {
    {
        OptionsFrames plain;
        plain.frame(ImVec2(-1, -1));
        EXPECT_FALSE(dialogs::drawn_items().contains("defaultApp")) << "no hook, no button";
    }

    OptionsFrames f;
    int asked = 0;
    Services hooks;
    hooks.default_app = [&]() -> std::expected<bool, std::string> {
        ++asked;
        return true;
    };
    f.app = std::make_unique<ZuvaApp>(std::make_unique<engine::Session>(doc::Document::from_text("Text")),
                                      std::move(hooks), nullptr);
    f.frame(ImVec2(-1, -1));
    const nlohmann::json items = dialogs::drawn_items();
    ASSERT_TRUE(items.contains("defaultApp")) << items.dump();
    const auto& r = items["defaultApp"]["rect"];
    const ImVec2 at(r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2);
    f.frame(at);
    EXPECT_EQ(asked, 0) << "hovering does nothing";
    f.frame(at, true);
    f.frame(at, false);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.app->status_message,
              std::optional<std::string>("Velmarrow Dore is now the default app for Dore documents."));
}

// The items the Options dialog drew on `pane` once its layout has settled (the second frame).
nlohmann::json settled_items(OptionsFrames& f, const char* pane) {
    f.app->ui.optionsPane = pane;
    f.frame(ImVec2(-1, -1));
    f.frame(ImVec2(-1, -1));
    return dialogs::drawn_items();
}

// The rows of a label and a combo box wrap: where the box does not fit beside its label it goes
// under it, and beside it where it does.
TEST(OptionsLanguage, TheLanguageAndAnimationRowsWrap) {
    const std::pair<const char*, const char*> rows[] = {{"language", "interface_language"},
                                                        {"accessibility", "animation_effects"}};
    for (const auto& [pane, box] : rows) {
        SCOPED_TRACE(pane);
        OptionsFrames f;
        const nlohmann::json beside = settled_items(f, pane);
        f.width = 420;
        const nlohmann::json under = settled_items(f, pane);
        ASSERT_TRUE(beside.contains(box) && under.contains(box)) << beside.dump() << under.dump();
        const float height = beside[box]["rect"][3].get<float>();
        EXPECT_GT(under[box]["rect"][1].get<float>(), beside[box]["rect"][1].get<float>() + height * 0.9f)
            << "under its label in the narrow window";
        EXPECT_LT(under[box]["rect"][0].get<float>(), beside[box]["rect"][0].get<float>())
            << "at the row's start in the narrow window";
    }
}

// A stored pane the list does not hold shows the General pane with its row chosen; a click on
// that row stores "general".
TEST(OptionsPage, AClickOnTheChosenRowStoresItsPane) {
    OptionsFrames f;
    const nlohmann::json items = settled_items(f, "Proofing");
    ASSERT_TRUE(items.contains("pane.general")) << items.dump();
    EXPECT_TRUE(items.contains("userName")) << "the General pane shows";
    EXPECT_EQ(f.app->ui.optionsPane, "Proofing") << "the stored key stays until a row is picked";
    const auto& r = items["pane.general"]["rect"];
    const ImVec2 at(r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2);
    f.frame(at, true);
    f.frame(at, false);
    EXPECT_EQ(f.app->ui.optionsPane, "general");
}

// The General pane's Personalize grid keeps 6 points between its rows: the user name and the
// initials stand 6 points apart.
TEST(OptionsGeneral, TheUserRowsStandSixPointsApart) {
    OptionsFrames f;
    const nlohmann::json items = settled_items(f, "general");
    for (const char* key : {"userName", "initials"}) ASSERT_TRUE(items.contains(key)) << key << " " << items.dump();
    const float name_bottom = items["userName"]["rect"][1].get<float>() + items["userName"]["rect"][3].get<float>();
    EXPECT_NEAR(items["initials"]["rect"][1].get<float>() - name_bottom, 6, 0.01);
}

// The Advanced pane's Display grid keeps 6 points between its rows: recent documents, units and
// region stand 6 points apart, each beside its label.
TEST(OptionsAdvanced, TheDisplayRowsStandSixPointsApart) {
    OptionsFrames f;
    const nlohmann::json items = settled_items(f, "advanced");
    for (const char* key : {"recentCount", "options_units", "options_region"})
        ASSERT_TRUE(items.contains(key)) << key << " " << items.dump();
    auto top = [&](const char* key) { return items[key]["rect"][1].get<float>(); };
    auto bottom = [&](const char* key) { return top(key) + items[key]["rect"][3].get<float>(); };
    EXPECT_NEAR(top("options_units") - bottom("recentCount"), 6, 0.01);
    EXPECT_NEAR(top("options_region") - bottom("options_units"), 6, 0.01);
    EXPECT_NEAR(items["options_units"]["rect"][2].get<float>(), 200, 0.01);
}

// The Save pane's AutoSave box: where the platform writes no files at all (it saves only by
// handing the document to the user), the box is off and cannot be ticked; elsewhere it shows and
// sets the switch, also for a document that was never saved.
TEST(OptionsSave, TheAutoSaveBoxIsOffWhereNoFileCanBeWritten) {
    for (const bool download : {false, true}) {
        SCOPED_TRACE(download ? "no files" : "files");
        OptionsFrames f;
        if (download)
            f.app->services.download = [](const std::string&, std::string) -> std::expected<void, std::string> {
                return {};
            };
        f.app->ui.optionsPane = "save";
        f.app->session->autosave = true;
        f.frame(ImVec2(-1, -1));
        f.frame(ImVec2(-1, -1));
        const nlohmann::json box = dialogs::drawn_items()["autosave"];
        ASSERT_TRUE(box.is_object()) << dialogs::drawn_items().dump();
        EXPECT_EQ(box["enabled"], !download);
        const ImVec2 at(box["rect"][0].get<float>() + 8, box["rect"][1].get<float>() + box["rect"][3].get<float>() / 2);
        f.frame(at, true);
        f.frame(at, false);
        f.frame(at, false);
        EXPECT_EQ(f.app->session->autosave, download) << "a click turns it off only where it can be changed";
    }
}

}  // namespace
}  // namespace quirewell::interface
