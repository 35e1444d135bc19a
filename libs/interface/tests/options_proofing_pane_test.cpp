// The Options window's Proofing pane, worked frame by frame with the pointer and keys: the custom
// dictionary's add row and Remove buttons, and the dictionaries folder's Apply and Clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "interface/app.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/file_view/options_window.hpp"
#include "interface/widgets/memory.hpp"
#include "proof/dictionaries.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

namespace fs = std::filesystem;

constexpr float kWidth = 800, kHeight = 1100;

struct ProofingFrames {
    ToolkitContext toolkit;
    std::unique_ptr<ZuvaApp> app = std::make_unique<ZuvaApp>(
        std::make_unique<engine::Session>(doc::Document::from_text("Text")), Services{}, nullptr);
    ImVec2 mouse{0, 0};

    ProofingFrames() {
        ImGui::GetIO().DisplaySize = ImVec2(kWidth, kHeight);
        app->ui.optionsPane = "proofing";
    }
    // One frame with the pointer at `at`, the button down or not, a key held or a character typed.
    void frame(ImVec2 at, bool down = false, ImGuiKey key = ImGuiKey_COUNT, ImWchar typed = 0) {
        ImGuiIO& io = ImGui::GetIO();
        mouse = at;
        io.DeltaTime = 1.0f / 60;
        io.MousePos = at;
        io.MouseDown[0] = down;
        for (bool& k : io.KeysDown) k = false;
        if (key != ImGuiKey_COUNT) io.KeysDown[io.KeyMap[key]] = true;
        if (typed) io.AddInputCharacter(typed);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
        ImGui::Begin("options", nullptr, ImGuiWindowFlags_NoDecoration);
        options::page(*app);
        ImGui::End();
        ImGui::Render();
    }
    void rest() {
        frame(mouse);
        frame(mouse);
    }
    void click(ImVec2 at) {
        frame(at);
        frame(at, true);
        frame(at, false);
        rest();
    }
    void key(ImGuiKey k) {
        frame(mouse, false, k);
        rest();
    }
    void type(const std::string& ascii) {
        for (char c : ascii) frame(mouse, false, ImGuiKey_COUNT, static_cast<ImWchar>(c));
        rest();
    }
    bool text_cursor_at(ImVec2 at) {
        frame(at);
        frame(at);
        return ImGui::GetMouseCursor() == ImGuiMouseCursor_TextInput;
    }
    bool hovers_item(ImVec2 at) {
        frame(at);
        frame(at);
        return GImGui->HoveredId != 0;
    }
};

struct Field {
    float left, right, y;
};

// The text fields crossed by a vertical line, top to bottom, with their left and right ends.
std::vector<Field> fields_along(ProofingFrames& f, float x) {
    std::vector<Field> out;
    for (float y = 0; y < kHeight; y += 3) {
        if (!f.text_cursor_at(ImVec2(x, y))) continue;
        if (!out.empty() && y - out.back().y < 20) continue;
        Field field{x, x, y + 4};
        while (field.left > 0 && f.text_cursor_at(ImVec2(field.left - 2, field.y))) field.left -= 2;
        while (field.right < kWidth && f.text_cursor_at(ImVec2(field.right + 2, field.y))) field.right += 2;
        out.push_back(field);
    }
    return out;
}

bool listed(const std::string& word) {
    const auto words = proof::user_dictionary();
    return std::find(words.begin(), words.end(), word) != words.end();
}

TEST(OptionsProofingPane, TheAddRowRemoveButtonsAndTheDictionariesFolder) {
    ProofingFrames f;
    // The list holds only this test's words.
    if (const auto words = proof::user_dictionary(); !words.empty()) {
        ASSERT_TRUE(f.app->session->run("file.options", nlohmann::json{{"removeWords", words}}));
    }
    f.rest();
    // The new word field and the folder field; the rows of the word list above them push them
    // down as words come.
    Field word{}, folder{};
    auto locate = [&] {
        const std::vector<Field> found = fields_along(f, 300);
        ASSERT_EQ(found.size(), 2u) << "the new word field and the folder field";
        word = found[0];
        folder = found[1];
    };
    locate();
    EXPECT_NEAR(word.right - word.left, 220, 4);
    EXPECT_NEAR(folder.right - folder.left, 320, 4);
    // The button right of the field: Add.
    auto add = [&] { return ImVec2(word.right + 16, word.y); };
    ASSERT_TRUE(f.hovers_item(add()));

    // A word with spaces around it is added without them and the field is emptied.
    ASSERT_FALSE(listed("zyxquire"));
    f.click(ImVec2(word.left + 20, word.y));
    f.type("  zyxquire ");
    f.click(add());
    EXPECT_TRUE(listed("zyxquire"));
    locate();
    // Two words are refused by the button and by Enter, and stay in the field.
    const std::size_t before = proof::user_dictionary().size();
    f.click(ImVec2(word.left + 20, word.y));
    f.type("two words");
    f.key(ImGuiKey_Enter);
    f.click(add());
    EXPECT_EQ(proof::user_dictionary().size(), before);
    // Enter adds a single word.
    f.click(ImVec2(word.left + 20, word.y));
    f.key(ImGuiKey_End);
    for (int i = 0; i < 12; ++i) f.frame(f.mouse, false, ImGuiKey_Backspace), f.frame(f.mouse);
    f.type("zyxenter");
    f.key(ImGuiKey_Enter);
    EXPECT_TRUE(listed("zyxenter"));
    locate();

    // Each word's row has a Remove button 220 points along, above the add row.
    f.rest();
    const auto words = proof::user_dictionary();
    const auto at = std::find(words.begin(), words.end(), "zyxquire") - words.begin();
    std::vector<float> rows;
    for (float y = word.y - 12; y > 0 && rows.size() < words.size(); y -= 2)
        if (f.hovers_item(ImVec2(word.left + 240, y)) && (rows.empty() || rows.back() - y > 12)) rows.push_back(y);
    ASSERT_EQ(rows.size(), words.size()) << "one Remove button a word";
    std::reverse(rows.begin(), rows.end());
    f.click(ImVec2(word.left + 240, rows[static_cast<std::size_t>(at)]));
    EXPECT_FALSE(listed("zyxquire"));
    EXPECT_TRUE(listed("zyxenter"));
    locate();

    // The folder: a path that is not a full one is refused in the status line and stays typed;
    // Apply with a folder sets it, Clear takes it away.
    const ImVec2 apply(folder.right + 20, folder.y);
    f.click(ImVec2(folder.left + 20, folder.y));
    f.type("relative/dicts");
    f.click(apply);
    const std::string status = f.app->status_message.value_or("");
    EXPECT_NE(status.find("isn't a full path"), std::string::npos) << status;
    EXPECT_EQ(f.app->session->prefs.dictionariesFolder, std::nullopt);
    const fs::path dir = fs::temp_directory_path() / ("qw-proofing-pane-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    f.click(ImVec2(folder.left + 20, folder.y));
    f.key(ImGuiKey_End);
    for (int i = 0; i < 16; ++i) f.frame(f.mouse, false, ImGuiKey_Backspace), f.frame(f.mouse);
    f.type(dir.string());
    f.click(apply);
    ASSERT_TRUE(f.app->session->prefs.dictionariesFolder) << f.app->status_message.value_or("");
    EXPECT_EQ(fs::path(*f.app->session->prefs.dictionariesFolder), dir);
    // Clear sits right of Apply.
    std::optional<float> clear;
    bool gap = false;
    for (float x = apply.x; x < kWidth && !clear; x += 2) {
        const bool over = f.hovers_item(ImVec2(x, folder.y));
        if (!over) gap = true;
        if (over && gap) clear = x;
    }
    ASSERT_TRUE(clear);
    f.click(ImVec2(*clear + 4, folder.y));
    EXPECT_EQ(f.app->session->prefs.dictionariesFolder, std::nullopt);

    // A folder far down a tree, its path longer than a kilobyte, is taken whole.
    fs::path deep = dir;
    for (char c : std::string("abcdef")) deep /= std::string(200, c);
    fs::create_directories(deep);
    ASSERT_GT(deep.string().size(), 1200u);
    f.click(ImVec2(folder.left + 20, folder.y));
    ImGuiIO& io = ImGui::GetIO();
    for (char c : deep.string()) io.AddInputCharacter(static_cast<ImWchar>(c));
    f.rest();
    f.click(apply);
    ASSERT_TRUE(f.app->session->prefs.dictionariesFolder) << f.app->status_message.value_or("");
    EXPECT_EQ(fs::path(*f.app->session->prefs.dictionariesFolder), deep);
    f.click(ImVec2(*clear + 4, folder.y));
    EXPECT_EQ(f.app->session->prefs.dictionariesFolder, std::nullopt);

    (void)f.app->session->run("file.options", nlohmann::json{{"removeWords", {"zyxenter"}}});
    fs::remove_all(dir);
}

// Each word sits in a cell at least 220 points wide, its Remove button just after the cell: a
// short word's cell is 220 wide, a longer word widens its cell and is drawn whole.
TEST(OptionsProofingPane, EachWordSitsInItsCellBeforeItsRemoveButton) {
    for (const std::string& word : {std::string("zyxshort"), "zyx" + std::string(60, 'm')}) {
        ProofingFrames f;
        if (const auto words = proof::user_dictionary(); !words.empty()) {
            ASSERT_TRUE(f.app->session->run("file.options", nlohmann::json{{"removeWords", words}}));
        }
        ASSERT_TRUE(f.app->session->run("file.options", nlohmann::json{{"addWords", {word}}}));
        f.rest();
        // The word's row is the one above the new word field; its button is the only thing in it
        // that can be hovered.
        const std::vector<Field> found = fields_along(f, 300);
        ASSERT_EQ(found.size(), 2u) << "the new word field and the folder field";
        const Field add = found[0];
        std::optional<float> row, button;
        for (float y = add.y - 12; y > 0 && !row; y -= 2)
            for (float x = add.left; x < kWidth; x += 2)
                if (f.hovers_item(ImVec2(x, y))) {
                    row = y;
                    button = x;
                    break;
                }
        ASSERT_TRUE(row) << word;
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        const float text = ImGui::CalcTextSize(word.c_str()).x;
        const float cell = std::max(220.0f, text);
        EXPECT_NEAR(*button, add.left + cell + spacing, 3) << word;
        // The word is drawn whole in its cell, up to its end.
        f.frame(ImVec2(-100, -100));
        const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
        float last = 0;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                if (v.col == ink && std::abs(v.pos.y - *row) <= 10 && v.pos.x < *button - 1)
                    last = std::max(last, v.pos.x);
        EXPECT_GT(last, add.left + text - 12) << word << ": drawn to its last letter";
        EXPECT_LT(last, add.left + cell + 1) << word << ": inside its cell";
        (void)f.app->session->run("file.options", nlohmann::json{{"removeWords", {word}}});
    }
}

// The two drafts are the toolkit context's, kept under their ids: what is typed stands there, a
// folder kept there is what the field edits, and a new context starts from the preference again.
TEST(OptionsProofingPane, DraftsLiveInTheToolkitMemoryUnderTheirIds) {
    const ImGuiID word_key = memory::id("options_dictionary_new");
    const ImGuiID folder_key = memory::id("options_dictionaries_folder");
    {
        ProofingFrames f;
        f.rest();
        const std::vector<Field> found = fields_along(f, 300);
        ASSERT_EQ(found.size(), 2u);
        f.click(ImVec2(found[0].left + 20, found[0].y));
        f.type("zyxdraft");
        const std::optional<std::string> word = memory::get<std::string>(word_key);
        ASSERT_TRUE(word);
        EXPECT_EQ(*word, "zyxdraft");
        const std::optional<std::string> folder = memory::get<std::string>(folder_key);
        ASSERT_TRUE(folder);
        EXPECT_EQ(*folder, "") << "no folder preference: the draft starts empty";
        // A draft put under the id is the one Apply sends (a relative path, refused).
        memory::set(folder_key, std::string("kept/elsewhere"));
        f.rest();
        f.click(ImVec2(found[1].right + 20, found[1].y));
        EXPECT_NE(f.app->status_message.value_or("").find("kept/elsewhere"), std::string::npos)
            << f.app->status_message.value_or("");
        memory::forget();  // the context goes
    }
    ProofingFrames again;
    again.rest();
    EXPECT_EQ(*memory::get<std::string>(word_key), "") << "a new toolkit context has no draft";
    EXPECT_EQ(*memory::get<std::string>(folder_key), "");
    memory::forget();
}

}  // namespace
}  // namespace quirewell::interface
