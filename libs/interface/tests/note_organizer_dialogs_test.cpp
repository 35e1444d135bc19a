// The Footnote and Endnote dialog and the Style Organizer without a window: what they open with,
// the arguments and commands their buttons send, what a failure leaves, and the small pieces the
// organizer shows (type glyphs, the heading of the other file).
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/cmd/records.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/note_options.hpp"
#include "interface/dialogs/organizer.hpp"
#include "template_folder.hpp"
#include "toolkit_context.hpp"

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs_templates::detail {
// The glyph shown before a style of this type: table, character, numbering, else paragraph.
std::string_view organizer_glyph(std::string_view type);
// Whether a listed style of the document counts as built-in: unless its "builtIn" says false.
bool organizer_built_in(const Json& style);
// The heading over the other file's list: the path's last component, or "—" when there is none.
std::string organizer_file_heading(std::string_view path);
}  // namespace quirewell::interface::dialogs_templates::detail
namespace quirewell::interface::dialogs_templates {
using detail::organizer_built_in;
using detail::organizer_file_heading;
using detail::organizer_glyph;
}  // namespace quirewell::interface::dialogs_templates

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs_notes::detail {
// What the buttons of a frame asked for.
enum class NoteAction { none, convert, apply, insert, cancel };
// Runs what a frame asked for; true when the dialog closes. `convert_to` is the convert menu's
// pick for `NoteAction::convert`.
bool note_outcome(dialogs::DialogContext& ctx, const NoteForm& form, NoteAction action,
                  std::string_view convert_to = {});
}  // namespace quirewell::interface::dialogs_notes::detail
namespace quirewell::interface::dialogs_notes {
using detail::note_outcome;
}  // namespace quirewell::interface::dialogs_notes

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;
using dialogs::OrganizerForm;
using dialogs_notes::NoteForm;
using dialogs_notes::detail::NoteAction;

// The note commands, recorded instead of run: each answers what `note_replies` holds (an empty
// object by default) or fails with the text `note_failures` holds.
constexpr std::array<const char*, 4> kNoteRecorded = {"references.noteOptions", "references.footnote",
                                                      "references.endnote", "references.convertNotes"};
std::vector<std::pair<std::string, Json>> note_sent;
std::map<std::string, Json> note_replies;
std::map<std::string, std::string> note_failures;

template <std::size_t I>
engine::CmdResult note_recorded(engine::Session&, const Json& args) {
    const std::string id = kNoteRecorded[I];
    note_sent.emplace_back(id, args);
    if (const auto f = note_failures.find(id); f != note_failures.end())
        return std::unexpected(engine::CmdError::plain(f->second));
    const auto r = note_replies.find(id);
    return r != note_replies.end() ? r->second : Json::object();
}

template <std::size_t... I>
engine::Registry note_registry(std::index_sequence<I...>) {
    std::vector<engine::CommandSpec> records = engine::cmd::registry().records();
    (records.push_back({kNoteRecorded[I], "Recorded", "References", "", "{}", engine::always, note_recorded<I>, false}),
     ...);
    return engine::Registry(std::move(records));
}

struct NoteShell {
    explicit NoteShell(bool recording = true)
        : app(recording ? std::make_unique<engine::Session>(doc::Document::from_text("Text"),
                                                            note_registry(std::make_index_sequence<4>()))
                        : std::make_unique<engine::Session>(doc::Document::from_text("Text")),
              Services{}, nullptr) {
        i18n::CURRENT = i18n::english();
        note_sent.clear();
        note_replies.clear();
        note_failures.clear();
    }
    ZuvaApp app;
};

TEST(NoteOptionsDialog, OpensFromTheOptionsAtTheCaretWithDefaultsForWhatIsMissing) {
    NoteShell sh;
    note_replies["references.noteOptions"] = {
        {"footnote", {{"pos", "beneathText"}, {"numFmt", "chicago"}, {"numStart", 0}, {"numRestart", "eachPage"}}},
        {"endnote", {{"numStart", 40000}, {"pos", 3}}}};
    NoteForm f = NoteForm::read(*sh.app.session);
    ASSERT_EQ(note_sent.size(), 1u);
    EXPECT_EQ(note_sent[0], (std::pair<std::string, Json>{"references.noteOptions", Json::object()}));
    EXPECT_EQ(f.pos, (std::array<std::string, 2>{"beneathText", "docEnd"}));
    EXPECT_EQ(f.fmt, (std::array<std::string, 2>{"chicago", "lowerRoman"})) << "an unknown format is kept";
    EXPECT_EQ(f.start, (std::array<uint32_t, 2>{1, 32767}));
    EXPECT_EQ(f.restart, (std::array<std::string, 2>{"eachPage", "continuous"}));
    EXPECT_FALSE(f.endnote);
    EXPECT_TRUE(f.whole);
    EXPECT_EQ(f.mark, "");

    // First numbers that are not whole non-negative numbers count as 1.
    for (const Json& start : {Json(-3), Json(2.5), Json("7"), Json(7.0), Json(nullptr)}) {
        note_replies["references.noteOptions"] = {{"footnote", {{"numStart", start}}}};
        EXPECT_EQ(NoteForm::read(*sh.app.session).start[0], start == Json(7.0) ? 7u : 1u) << start.dump();
    }
    // A failed query opens the dialog on the defaults.
    note_failures["references.noteOptions"] = "no";
    f = NoteForm::read(*sh.app.session);
    EXPECT_EQ(f.pos, (std::array<std::string, 2>{"pageBottom", "docEnd"}));
    EXPECT_EQ(f.fmt, (std::array<std::string, 2>{"decimal", "lowerRoman"}));
    EXPECT_EQ(f.start, (std::array<uint32_t, 2>{1, 1}));
    EXPECT_EQ(f.restart, (std::array<std::string, 2>{"continuous", "continuous"}));
}

// Opening the dialog only looks: the query of the options in force is no edit, so the document
// stays as clean as it was, with its undo and redo history as they were.
TEST(NoteOptionsDialog, OpeningItLeavesTheDocumentAndItsHistoryAlone) {
    NoteShell sh(false);
    engine::Session& s = *sh.app.session;
    ASSERT_TRUE(s.run("references.noteOptions", Json{{"numFmt", "lowerRoman"}}));
    ASSERT_TRUE(s.run("text.insert", Json{{"text", "x"}}));
    ASSERT_TRUE(s.run("edit.undo", Json::object()));
    s.dirty = false;
    const auto undo = s.undo_stack;
    const auto redo = s.redo_stack;
    const doc::Document before = s.doc;
    const NoteForm f = NoteForm::read(s);
    EXPECT_EQ(f.fmt[0], "lowerRoman") << "it shows the document's options";
    EXPECT_EQ(s.undo_stack, undo);
    EXPECT_EQ(s.redo_stack, redo);
    EXPECT_EQ(s.doc, before);
    EXPECT_FALSE(s.dirty);
}

TEST(NoteOptionsDialog, ScriptsSeeBothKindsAndTheArgumentsAreTheChosenKinds) {
    NoteShell sh;
    ASSERT_TRUE(dialogs::open_named(sh.app, "noteOptions"));
    const Json j = sh.app.dialog->to_json();
    EXPECT_EQ(j, (Json{{"dialog", "noteOptions"},
                       {"form",
                        {{"endnote", false},
                         {"pos", {"pageBottom", "docEnd"}},
                         {"fmt", {"decimal", "lowerRoman"}},
                         {"start", {1, 1}},
                         {"restart", {"continuous", "continuous"}},
                         {"mark", ""},
                         {"whole", true}}}}));

    NoteForm f;
    f.pos = {"beneathText", "sectEnd"};
    f.fmt = {"upperLetter", "decimal"};
    f.start = {3, 9};
    f.restart = {"eachPage", "eachSect"};
    f.mark = "*";
    EXPECT_EQ(f.params(), (Json{{"kind", "footnote"},
                                {"pos", "beneathText"},
                                {"numFmt", "upperLetter"},
                                {"numStart", 3},
                                {"numRestart", "eachPage"},
                                {"scope", "document"}}))
        << "the custom mark is not an option";
    f.endnote = true;
    f.whole = false;
    EXPECT_EQ(f.params(), (Json{{"kind", "endnote"},
                                {"pos", "sectEnd"},
                                {"numFmt", "decimal"},
                                {"numStart", 9},
                                {"numRestart", "eachSect"},
                                {"scope", "section"}}));
}

TEST(NoteOptionsDialog, ButtonsWriteTheOptionsInsertANoteOrConvert) {
    NoteShell sh;
    NoteForm f;
    f.mark = "  *  ";
    const std::pair<std::string, Json> options{"references.noteOptions", f.params()};

    EXPECT_TRUE(dialogs_notes::note_outcome(sh.app, f, NoteAction::cancel));
    EXPECT_FALSE(dialogs_notes::note_outcome(sh.app, f, NoteAction::none));
    EXPECT_TRUE(note_sent.empty()) << "Cancel sends nothing";

    EXPECT_TRUE(dialogs_notes::note_outcome(sh.app, f, NoteAction::apply));
    EXPECT_EQ(note_sent, (std::vector<std::pair<std::string, Json>>{options}));

    note_sent.clear();
    EXPECT_TRUE(dialogs_notes::note_outcome(sh.app, f, NoteAction::insert));
    EXPECT_EQ(note_sent,
              (std::vector<std::pair<std::string, Json>>{options, {"references.footnote", Json{{"mark", "*"}}}}));

    note_sent.clear();
    EXPECT_FALSE(dialogs_notes::note_outcome(sh.app, f, NoteAction::convert, "swap")) << "converting keeps the dialog";
    EXPECT_EQ(note_sent, (std::vector<std::pair<std::string, Json>>{{"references.convertNotes", {{"to", "swap"}}}}));

    // Options refused: the dialog stays, nothing is inserted, the status line says why.
    note_sent.clear();
    note_failures["references.noteOptions"] = "endnotes can't start again on each page";
    EXPECT_FALSE(dialogs_notes::note_outcome(sh.app, f, NoteAction::insert));
    EXPECT_EQ(note_sent.size(), 1u);
    EXPECT_EQ(sh.app.status_message, "endnotes can't start again on each page");

    // The options written and the insert refused: the dialog closes, the refusal shows.
    note_sent.clear();
    note_failures.clear();
    note_failures["references.endnote"] = "no room";
    f.endnote = true;
    f.mark.clear();
    EXPECT_TRUE(dialogs_notes::note_outcome(sh.app, f, NoteAction::insert));
    ASSERT_EQ(note_sent.size(), 2u);
    EXPECT_EQ(note_sent[1], (std::pair<std::string, Json>{"references.endnote", Json{{"mark", ""}}}));
    EXPECT_EQ(sh.app.status_message, "no room");
}

// Enter in the real dialog writes the options and inserts a note with the trimmed mark.
TEST(NoteOptionsDialog, EnterInsertsTheNoteOfTheChosenKind) {
    NoteShell sh(false);
    ToolkitContext toolkit;
    ASSERT_TRUE(dialogs::open_named(sh.app, "noteOptions"));
    NoteForm* form = sh.app.dialog->get<NoteForm>();
    ASSERT_TRUE(form);
    form->mark = " \u2020 ";
    form->start[0] = 4;
    confirm_with([&] { dialogs::show(sh.app); });
    EXPECT_FALSE(sh.app.dialog) << "the insert closes the dialog";
    const auto options = sh.app.session->run("references.noteOptions", Json::object());
    ASSERT_TRUE(options);
    EXPECT_EQ((*options)["footnote"]["numStart"], 4);
    const auto notes = sh.app.session->run("references.notes", Json::object());
    ASSERT_TRUE(notes);
    ASSERT_EQ(notes->size(), 1u);
    EXPECT_EQ((*notes)[0]["kind"], "footnote");
    const auto body = sh.app.session->run("document.inspect", Json::object());
    ASSERT_TRUE(body);
    EXPECT_NE(body->dump().find("\"\u2020\""), std::string::npos) << "the mark, trimmed: " << body->dump();
}

// Escape only closes: pressed in the same frame as Enter, the options are written and the note
// inserted all the same, and a refusal of the options keeps the dialog open.
TEST(NoteOptionsDialog, EscapeInTheFrameOfEnterDoesNotStopTheInsert) {
    struct Case {
        bool escape, enter, refused;
        std::vector<std::string> sent;
        bool open;
    };
    const Case cases[] = {
        {true, false, false, {}, false},
        {true, true, false, {"references.noteOptions", "references.footnote"}, false},
        {false, true, false, {"references.noteOptions", "references.footnote"}, false},
        {true, true, true, {"references.noteOptions"}, true},
    };
    for (const Case& c : cases) {
        NoteShell sh;
        ToolkitContext toolkit;
        ASSERT_TRUE(dialogs::open_named(sh.app, "noteOptions"));
        note_sent.clear();
        if (c.refused) note_failures["references.noteOptions"] = "no such place";
        ImGuiIO& io = ImGui::GetIO();
        auto frame = [&](bool escape, bool enter) {
            io.DeltaTime = 1.0f / 60;
            io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = escape;
            io.KeysDown[io.KeyMap[ImGuiKey_Enter]] = enter;
            ImGui::NewFrame();
            dialogs::show(sh.app);
            ImGui::Render();
        };
        frame(false, false);
        frame(c.escape, c.enter);
        std::vector<std::string> sent;
        for (const auto& [id, args] : note_sent) sent.push_back(id);
        const std::string name =
            std::string(c.escape ? "Escape " : "") + (c.enter ? "Enter " : "") + (c.refused ? "refused" : "");
        EXPECT_EQ(sent, c.sent) << name;
        EXPECT_EQ(static_cast<bool>(sh.app.dialog), c.open) << name;
        if (c.refused) {
            EXPECT_EQ(sh.app.status_message, "no such place") << name;
        }
    }
}

// ---- the Style Organizer ----

TEST(StyleOrganizer, GlyphsAndTheHeadingOfTheOtherFile) {
    const std::pair<const char*, const char*> glyphs[] = {{"table", "\u229E"},     {"character", "a"},
                                                          {"numbering", "\u2261"}, {"paragraph", "\u00B6"},
                                                          {"linked", "\u00B6"},    {"", "\u00B6"}};
    for (const auto& [type, glyph] : glyphs) EXPECT_EQ(dialogs_templates::organizer_glyph(type), glyph) << type;
    const std::pair<const char*, const char*> headings[] = {{"/home/a/Normal.dotx", "Normal.dotx"},
                                                            {"/home/a/templates/", "templates"},
                                                            {"Letter.dotx", "Letter.dotx"},
                                                            {"", "\u2014"},
                                                            {"/", "\u2014"}};
    for (const auto& [path, heading] : headings)
        EXPECT_EQ(dialogs_templates::organizer_file_heading(path), heading) << path;
    // Only a style that says it is not built-in may be deleted or renamed.
    const std::pair<Json, bool> built_in[] = {{Json{{"id", "A"}, {"builtIn", false}}, false},
                                              {Json{{"id", "A"}, {"builtIn", true}}, true},
                                              {Json{{"id", "A"}}, true},
                                              {Json{{"id", "A"}, {"builtIn", "no"}}, true},
                                              {Json{{"id", "A"}, {"builtIn", 0}}, true},
                                              {Json(), true}};
    for (const auto& [style, expected] : built_in)
        EXPECT_EQ(dialogs_templates::organizer_built_in(style), expected) << style.dump();
}

struct OrganizerShell : TemplateFolder {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("Mine")), Services{}, nullptr};
    OrganizerShell() : TemplateFolder("organizer") { i18n::CURRENT = i18n::english(); }
    static bool lists(const OrganizerForm& f, const std::string& name) {
        for (const auto& [n, type] : f.other)
            if (n == name) return true;
        return false;
    }
};

TEST(StyleOrganizer, OpensOnTheAttachedTemplateOrTheTemplatesDialogsFile) {
    OrganizerShell sh;
    // Nothing attached: no file, nothing on the right.
    ASSERT_TRUE(dialogs::open_named(sh.app, "organizer"));
    EXPECT_EQ(sh.app.dialog->to_json(), (Json{{"dialog", "organizer"},
                                              {"form",
                                               {{"file", ""},
                                                {"other", Json::array()},
                                                {"left", ""},
                                                {"right", ""},
                                                {"rename", nullptr},
                                                {"message", ""},
                                                {"back", nullptr}}}}));

    sh.app.session->doc.settings.attachedTemplate = sh.templ.string();
    OrganizerForm f = OrganizerForm::read(sh.app, std::nullopt);
    EXPECT_EQ(f.file, sh.templ.string());
    EXPECT_EQ(f.message, "");
    EXPECT_TRUE(OrganizerShell::lists(f, "Fancy"));
    for (const auto& [name, type] : f.other)
        if (name == "Fancy") {
            EXPECT_EQ(type, "paragraph");
        }

    // From the Templates dialog its path (trimmed) wins over the attached template.
    dialogs::TemplatesForm back;
    back.path = "  " + (sh.dir / "none.dotx").string() + "\n";
    f = OrganizerForm::read(sh.app, back);
    EXPECT_EQ(f.file, (sh.dir / "none.dotx").string());
    EXPECT_NE(f.message, "") << "a file that cannot be read says why";
    EXPECT_TRUE(f.other.empty());
    ASSERT_TRUE(f.back);
    EXPECT_EQ(dialogs::json(f)["back"], dialogs::json(back));
}

TEST(StyleOrganizer, LoadingAFileClearsTheChoiceAndAFailureKeepsTheLists) {
    OrganizerShell sh;
    OrganizerForm f;
    OrganizerForm::load(f, sh.app, sh.templ.string());
    ASSERT_TRUE(OrganizerShell::lists(f, "Fancy"));
    f.right = "Fancy";
    const auto listed = f.other;
    OrganizerForm::load(f, sh.app, (sh.dir / "missing.dotx").string());
    EXPECT_NE(f.message, "");
    EXPECT_EQ(f.other, listed);
    EXPECT_EQ(f.file, sh.templ.string());
    EXPECT_EQ(f.right, "Fancy");
    OrganizerForm::load(f, sh.app, sh.templ.string());
    EXPECT_EQ(f.message, "");
    EXPECT_EQ(f.right, "") << "a file loaded again is picked from anew";
}

// Close goes back to the Templates dialog the organizer came from; a picked file is loaded in
// the next frame.
TEST(StyleOrganizer, TakesAPickedFileAndReturnsToTheTemplatesDialog) {
    OrganizerShell sh;
    ToolkitContext toolkit;
    dialogs::TemplatesForm back;
    sh.app.dialog = dialogs::Dialog(OrganizerForm::read(sh.app, back));
    sh.app.picked_template = sh.templ.string();
    frame_with(false, [&] { dialogs::show(sh.app); });
    ASSERT_TRUE(sh.app.dialog);
    EXPECT_FALSE(sh.app.picked_template);
    const Json j = sh.app.dialog->to_json()["form"];
    EXPECT_EQ(j["file"], sh.templ.string());
    EXPECT_NE(j["other"].dump().find("Fancy"), std::string::npos);
    // Browse… is enabled as the Templates dialog's Attach… is: this host has no file dialog.
    EXPECT_EQ(dialogs::drawn_items()["browse"]["enabled"], false);
    EXPECT_EQ(dialogs::drawn_items()["copy"]["enabled"], false) << "nothing chosen on the right";

    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = true;
    frame_with(false, [&] { dialogs::show(sh.app); });
    io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = false;
    ASSERT_TRUE(sh.app.dialog);
    EXPECT_EQ(sh.app.dialog->to_json()["dialog"], "templates");
}

// The heading over the other file's list names the file alone; the pointer resting on it shows
// the whole path, and nothing shows while the pointer is elsewhere.
TEST(StyleOrganizer, TheOtherFilesHeadingShowsItsWholePathUnderThePointer) {
    OrganizerShell sh;
    ToolkitContext toolkit;
    sh.app.session->doc.settings.attachedTemplate = sh.templ.string();
    sh.app.dialog = dialogs::Dialog(OrganizerForm::read(sh.app, std::nullopt));
    ImGuiIO& io = ImGui::GetIO();
    const auto tip = [] {
        const ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
        return w && w->Active ? std::optional<ImVec2>(w->ContentSize) : std::nullopt;
    };
    for (int i = 0; i < 2; ++i) frame_with(false, [&] { dialogs::show(sh.app); });
    ASSERT_TRUE(dialogs::drawn_items()["other_file"].is_object()) << dialogs::drawn_items().dump();
    EXPECT_FALSE(tip()) << "no hover text away from the heading";
    for (int i = 0; i < 3; ++i) {
        const Json rect = dialogs::drawn_items()["other_file"]["rect"];
        io.MousePos = ImVec2(rect[0].get<float>() + 2, rect[1].get<float>() + 2);
        frame_with(false, [&] { dialogs::show(sh.app); });
    }
    const std::optional<ImVec2> shown = tip();
    ASSERT_TRUE(shown) << "a hover text under the pointer";
    EXPECT_FLOAT_EQ(shown->x, ImGui::CalcTextSize(sh.templ.string().c_str()).x) << "the whole path";
    EXPECT_GT(shown->x, ImGui::CalcTextSize(sh.templ.filename().string().c_str()).x);
}

// The heading is the file's name as it is, also where the catalogue has the same English text.
TEST(StyleOrganizer, TheOtherFilesHeadingIsNotTranslated) {
    OrganizerShell sh;
    ToolkitContext toolkit;
    i18n::CURRENT = *i18n::Lang::from_code("de");
    ASSERT_NE(i18n::t("Templates"), "Templates") << "the catalogue translates the word";
    OrganizerForm f;
    f.file = (sh.dir / "Templates").string();
    sh.app.dialog = dialogs::Dialog(std::move(f));
    float named = 0, translated = 0;
    for (int i = 0; i < 2; ++i)
        frame_with(false, [&] {
            dialogs::show(sh.app);
            fonts::push(fonts::Family::semibold, 12.5f);
            named = ImGui::CalcTextSize("Templates").x;
            translated = ImGui::CalcTextSize(i18n::t("Templates").c_str()).x;
            fonts::pop();
        });
    i18n::CURRENT = i18n::english();
    ASSERT_NE(named, translated);
    const Json rect = dialogs::drawn_items()["other_file"]["rect"];
    ASSERT_TRUE(rect.is_array()) << dialogs::drawn_items().dump();
    EXPECT_FLOAT_EQ(rect[2].get<float>(), named);
}

// A name being typed for a rename is held whole, however long, as the field shows it.
TEST(StyleOrganizer, ARenameKeepsALongTypedNameWhole) {
    OrganizerShell sh;
    ToolkitContext toolkit;
    OrganizerForm f = OrganizerForm::read(sh.app, std::nullopt);
    const std::string name = std::string(254, 'x') + "\u00E9" + std::string(40, 'y');
    f.rename = name;
    sh.app.dialog = dialogs::Dialog(std::move(f));
    frame_with(false, [&] { dialogs::show(sh.app); });
    frame_with(false, [&] { dialogs::show(sh.app); });
    ASSERT_TRUE(sh.app.dialog);
    EXPECT_EQ(sh.app.dialog->to_json()["form"]["rename"], name);
}

}  // namespace
}  // namespace quirewell::interface
