#pragma once
// ZuvaApp: the interface root object. It owns the editing session and the interface settings,
// runs each frame's logic and drawing, routes every command id and answers scripting requests.
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/channel.hpp"
#include "engine/forward.hpp"
#include "engine/json_util.hpp"
#include "interface/autosave_block.hpp"
#include "interface/canvas/state.hpp"
#include "interface/chrome/context.hpp"
#include "interface/chrome/status_bar.hpp"
#include "interface/chrome/title_bar_geometry.hpp"
#include "interface/chrome/window_geometry.hpp"
#include "interface/command_entry.hpp"
#include "interface/control.hpp"
#include "interface/dialog_services.hpp"
#include "interface/dialogs/confirm_dialogs.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/error.hpp"
#include "interface/file_reads.hpp"
#include "interface/file_view/file_browser.hpp"
#include "interface/file_view/file_dialogs.hpp"
#include "interface/file_view/printing.hpp"
#include "interface/forward.hpp"
#include "interface/frame_services.hpp"
#include "interface/frame_times.hpp"
#include "interface/input.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/keytips.hpp"
#include "interface/services.hpp"
#include "interface/ui_state.hpp"
#include "interface/zotero_link.hpp"

namespace quirewell::engine::file_access {
struct AutomationRoots;
}

namespace quirewell::interface {

namespace colors {
struct ColorsDialog;
}
namespace dialogs_review {
struct RestrictPane;
}
namespace panes {
struct Memory;
struct PlayerState;
}  // namespace panes
namespace a11y {
struct State;
}
namespace canvas {
struct CanvasContext;
}
namespace file_view {
struct FileViewContext;
struct FileViewState;
}  // namespace file_view
namespace chrome {
struct StatusBarContext;
}

// Whether the program runs under its own tests and benchmarks (QUIREWELL_TESTING=1).
bool under_test();

// A save handed to the platform's `download` hook that has not reported back; `keeps_everything`:
// the file's format keeps the whole document, so the document counted as saved when it went.
struct SaveInFlight {
    std::string name;
    uint64_t save_id = 0;
    uint64_t generation = 0;
    bool keeps_everything = false;
};
// An answer to the Save Changes prompt.
struct SaveChoice {
    enum Kind : uint8_t { Save, DontSave, Cancel };
    Kind kind;
    constexpr SaveChoice(Kind k) : kind(k) {}
    // "save", "dontSave" or "cancel", exactly as written; any other text is none.
    static std::optional<SaveChoice> parse(std::string_view text);
    friend bool operator==(SaveChoice, SaveChoice) = default;
};
// A command held back by the Save Changes prompt until such a save ends: the prompt's document
// generation and the edit counter when the save started.
struct AwaitingSave {
    std::string command;
    engine::Json args;
    uint64_t save_id = 0;
    uint64_t generation = 0;
    uint64_t edit_generation = 0;
};

// A screenshot request whose capture the host has not been asked for yet. Times are wall-clock
// milliseconds since the epoch (`ZuvaApp::now_ms`).
struct ScreenshotQueued {
    uint64_t id = 0;
    double not_before_ms = 0;
    uint32_t frames = 0;  // the frames that have looked at it, the frame it arrived in included
};
// A screenshot request waiting for its answer.
struct ScreenshotWait {
    uint64_t id = 0;
    std::optional<std::string> path;  // as the request gave it; none: the picture goes in the answer
    std::shared_ptr<ReplySender> reply;
    double deadline_ms = 0;
    // Where it is written: the path as resolved when the request came and was checked against the
    // folders scripts may write to (a link changed meanwhile cannot send it elsewhere).
    std::filesystem::path file;
    // The host was asked for the picture of its next presented frame. Only such a wait times out:
    // else a request made just before a long frame (a large document laid out after opening) was
    // answered "no frame was presented" while the window presented it.
    bool asked = false;
};

// The bases are the root as the parts of the window reach it through their contexts (the command
// entry, the frame's and the dialogs' services), so that those parts need not include this header.
class ZuvaApp : public CommandEntry, public FrameServices, public DialogServices {
public:
    ZuvaApp(std::unique_ptr<engine::Session> session, Services services, Host* host);
    ~ZuvaApp();
    ZuvaApp(const ZuvaApp&) = delete;
    ZuvaApp& operator=(const ZuvaApp&) = delete;

    // ---- the record ----
    std::unique_ptr<engine::Session> session;
    UiState ui;
    Services services;
    // The window the interface is drawn in, for what the toolkit's context gives code outside a
    // frame (repaints, textures, the title, screenshots): this toolkit's context offers none of
    // them, so the host hands them in with the root. None without a window.
    Host* host = nullptr;
    tolvane::ui::printing::State print;                           // the print page's printer panel
    printing::JobHandle print_job;                                // the Print button's job while its pages are written
    std::optional<tolvane::ui::printing::Status> print_reported;  // the job outcome last shown in the status line
    canvas::CanvasState canvas;                                   // the document canvas between frames
    std::optional<content_controls::ControlUi> control_ui;        // the open pop-up of a list or date control
    // The open dialog (the unsaved-changes prompt, the password of a file to open and the
    // recovery-copy discard question among them); none when no dialog is open.
    std::optional<dialogs::Dialog> dialog;
    std::unique_ptr<colors::ColorsDialog> colors;  // the open colour dialog
    // The Restrict Editing pane's switches, choices and typed passwords, kept while the program runs.
    std::unique_ptr<dialogs_review::RestrictPane> restrict_pane;
    // The rendered pictures of galleries and dialogs on the window's textures, and the font
    // lists; dropped with the root, which the window ends before its graphics context.
    previews::Previews previews{host};
    std::optional<std::string> status_message;
    double status_time_ms = 0;
    std::optional<std::string> change_picture;   // the media a pending Change Picture replaces
    std::optional<std::string> picked_template;  // the template file picked for the templates dialog
    std::shared_ptr<RequestChannel> control_requests;
    std::vector<ScreenshotQueued> screenshots_due;   // in order of arrival
    std::vector<ScreenshotWait> screenshot_replies;  // in order of arrival
    InputQueue scripted_input;
    std::vector<keytips::Badge> keytip_targets;  // this frame's tab-level key-tip badges
    std::shared_ptr<base::Channel<std::optional<bool>>> desktop_theme;
    std::string window_title;
    std::optional<std::string> tab_before_equation;  // the tab to give back when equation editing ends
    std::optional<std::string> tab_before_outline;   // the tab to give back when the Outline view ends
    zotero::LinkHandle zotero;                       // the citation manager's link, once used
    std::optional<doc::Pos> read_aloud_pos;          // where the read-aloud player last moved the selection
    std::optional<std::string> read_aloud_error;     // the read-aloud error last shown in the status line
    std::optional<std::string> user_saved_path;      // the file the user saved to in this run
    std::vector<SaveInFlight> saves_in_flight;       // saves the platform's picker has not finished
    std::optional<AwaitingSave> awaiting_save;       // a command waiting for one of them
    // File dialogs: at most one is open, the system's (waiting for its answer) or the built-in
    // browser; and the folder the last built-in browser showed (a path: a folder's name need
    // not be UTF-8, and the browser goes back to it).
    std::optional<file_dialogs::PendingDialog> pending_dialog;
    std::unique_ptr<file_browser::FileBrowser> file_browser;
    std::optional<std::filesystem::path> browser_folder;
    // The frame logic's own state.
    std::optional<uint64_t> closed_document;
    bool quit_requested = false;
    // The status message tells of a command that failed: the next command that succeeds takes
    // it away.
    bool status_tells_failure = false;
    // The status message is the one telling of the whole layout under way (`canvas::show`).
    bool status_tells_layout = false;
    // The status message is the one telling of a file being read (`file_reads::poll`).
    bool status_tells_opening = false;
    // Files opened from now on are read beside the window (`file_reads`): set once the files
    // named at start-up are open, so that the first frame shows the last of them.
    bool reads_beside_window = false;
    file_reads::State file_reads;
    // The reply to a script's `ui.saveChanges` while the answer is carried out: an open that the
    // answer lets go on takes it, and replies once its file is read (`file_reads`).
    std::shared_ptr<ReplySender> answer_reply;
    // Commands given while the layout under way has not come to the pages they need, in the order
    // given (with those given after them): run once it has, the frames going on meanwhile. A
    // script's command is answered then, run inside the folders its request could reach.
    struct HeldCommand {
        std::string id;
        engine::JsonBox params;
        uint64_t document = 0;  // the document generation they were given in
        std::shared_ptr<ReplySender> reply;
        std::shared_ptr<const std::vector<engine::file_access::AutomationRoots>> roots;
    };
    std::deque<HeldCommand> held_commands;
    bool running_held = false;
    chrome::WordCountCache word_count;  // the status bar's document word total
    std::string status_words;           // the word item the status bar last drew
    std::string status_page;            // and its page item
    // Every item the status bar last drew, with its place.
    std::vector<chrome::StatusBarItem> status_items;
    // The window's full-screen state last reported (none while it reports none), and the state it
    // was last asked for.
    std::optional<bool> seen_full_screen;
    bool sent_full_screen = false;
    // Keeps the window's full screen and the view's setting in step, once a frame: a change the
    // window reports (the user used the window's own controls) becomes the setting without being
    // sent back, and a setting the window was not yet sent is sent.
    void sync_full_screen();
    double frame_ms = 0;
    // Frames as the host reports them: how many were presented, and for the last 256 the time
    // from their start to their presentation, the part of it before the drawing was handed to
    // the graphics driver, and the main thread's processor time in that part, in milliseconds;
    // the same two parts of the last 64 frames in which the pages took keys, and how many such
    // frames there were.
    struct FrameRecord {
        float ms = 0, before_driver_ms = 0, cpu_ms = 0;
    };
    uint64_t frames_presented = 0;
    std::deque<FrameRecord> recent_frame_ms;
    uint64_t key_frames = 0;
    std::deque<float> recent_key_frame_ms;
    std::deque<float> recent_key_frame_cpu_ms;
    // From a key's arrival to the presentation of the first frame that showed every page in view
    // with its image of the layout after it: how many keys have been shown so, and the last 64.
    uint64_t keys_shown = 0;
    std::deque<float> recent_key_to_screen_ms;
    // The presented frames (by their count) that last took keys on the pages and last showed keys.
    uint64_t last_key_frame = 0, last_keys_shown_frame = 0;
    // The frame being made: the host and the page area fill in its parts as it runs.
    FrameTimes frame_times;
    // Frames whose own work (before the driver) took longer than this are counted and kept, the
    // last 16 of them with their parts, and logged at debug level.
    static constexpr double kSlowFrameMs = 30;
    uint64_t slow_frames = 0;
    std::deque<FrameTimes> recent_slow_frames;
    // Takes the finished frame's times (`frame_times`, with its whole and before-driver spans
    // filled in) and starts the next frame's.
    void frame_presented();
    // Starts the next frame's times: what was laid out between frames is no part of it.
    void frame_begins();
    // Adds `measured` to the frame's `part`, less the time the session spent laying out since
    // the last charge, which goes to the layout part. A part measured from its start takes the
    // layout before it out first (`take_layout_time`, which returns it).
    void charge_frame_part(FramePart part, Span measured) override;
    Span take_layout_time() override;
    double layout_seen_wall_ms = 0, layout_seen_cpu_ms = 0;
    // The first frames only let the window settle and draw nothing; input waits for the first
    // frame that draws.
    static constexpr uint32_t kStartupFrames = 2;
    uint32_t startup_frames = 0;
    float native_scale = 1.0f;
    std::optional<double> legacy_scale;
    // The pages may take the keyboard in this frame: no dialog, no File view, no key tips, no
    // pop-up open (set as the frame begins drawing).
    bool canvas_keys = false;
    std::optional<bool> desktop_dark;
    std::optional<Appearance> applied_appearance;
    // The font database's generation last seen, and the families of the user fonts then: a new
    // generation (fonts added or removed) lays the document out again and refreshes the font
    // boxes' lists and the pictures of the user fonts' names.
    uint64_t font_generation = 0;
    std::vector<std::string> user_font_families;
    // The code of the interface language last handed to the session as its editing language.
    std::optional<std::string> editing_language;
    std::optional<bool> system_animations;
    std::optional<bool> applied_animations;
    InputQueue window_input;       // events the window produced since the last frame
    WindowHeld window_held;        // what the window's own input holds down
    bool control_click = false;    // a Control+press goes on as a secondary click
    ScriptPointer script_pointer;  // whether the pointer is the script's
    uint64_t screenshot_seq = 0;   // the number of the last request
    InputQueue frame_events;       // the events fed to the toolkit in this frame
    LongTouch long_touch;          // the finger held on the screen
    bool long_touched = false;     // a long touch became due in this frame
    // Typed keys wait while a text field is about to take the keyboard (a dialog opening, a field
    // asked for last frame): this frame's typing waits, and for how many frames in a row it has;
    // it waits at most kTypingWaitFrames frames, so that a field that never comes holds nothing.
    static constexpr uint8_t kTypingWaitFrames = 4;
    bool typing_waits = false;
    uint8_t typing_waited = 0;
    bool typing_should_wait() const;
    // The click count a scripted click sequence gave this frame's press of each button (primary,
    // secondary, middle); 0 when no such press reached this frame.
    std::array<uint8_t, 3> scripted_clicks{};
    // How much longer a frame that takes a step of scripted input lasts (ui.slowFrames): scripts
    // test gestures across slow frames with it.
    std::chrono::milliseconds scripted_step_delay{0};
    // The roots this frame's input acts under. A frame that a script's input reaches, or in which
    // a script holds a button down, does what it does for that script: its file reads and writes
    // keep to the folders allowed to scripts, as the script's requests do. None (no limit) for a
    // frame of the window's own input.
    std::shared_ptr<const std::vector<engine::file_access::AutomationRoots>> input_roots;
    // What the canvas reaches of the window; the root hands it to every canvas function.
    canvas::CanvasContext& canvas_context();
    const canvas::CanvasContext& canvas_context() const;
    operator canvas::CanvasContext&() { return canvas_context(); }
    operator const canvas::CanvasContext&() const { return canvas_context(); }
    // What the shared controls reach of the window; every part's context hands it on.
    widgets::WidgetContext& widget_context();
    const widgets::WidgetContext& widget_context() const;
    operator widgets::WidgetContext&() { return widget_context(); }
    operator const widgets::WidgetContext&() const { return widget_context(); }
    // What the ribbon, its key tips and the mini toolbar reach of the window.
    ribbon::RibbonContext& ribbon_context();
    const ribbon::RibbonContext& ribbon_context() const;
    operator ribbon::RibbonContext&() { return ribbon_context(); }
    operator const ribbon::RibbonContext&() const { return ribbon_context(); }
    // What the side panes and the read-aloud player reach of the window.
    panes::PaneContext& pane_context();
    const panes::PaneContext& pane_context() const;
    operator panes::PaneContext&() { return pane_context(); }
    operator const panes::PaneContext&() const { return pane_context(); }
    // What the document dialogs reach of the window; the root hands it to every dialog.
    dialogs::DialogContext& dialog_context() override;
    const dialogs::DialogContext& dialog_context() const;
    operator dialogs::DialogContext&() { return dialog_context(); }
    operator const dialogs::DialogContext&() const { return dialog_context(); }
    // What the File view reaches of the window, and what it keeps between frames (its print and
    // PDF export jobs among them, which the frame polls).
    file_view::FileViewContext& file_view_context();
    const file_view::FileViewContext& file_view_context() const;
    operator file_view::FileViewContext&() { return file_view_context(); }
    operator const file_view::FileViewContext&() const { return file_view_context(); }
    // What the status bar reaches of the window.
    chrome::StatusBarContext& status_bar_context();
    operator chrome::StatusBarContext&() { return status_bar_context(); }
    // What the citation manager's link reaches of the window.
    operator zotero::LinkContext&() { return zotero_context(); }
    operator const zotero::LinkContext&() const { return zotero_context(); }
    // The system title bar the window's content runs under (its height and the width its own
    // buttons take, 28 and 70 points until measured), and whether those buttons are drawn over
    // the interface: the desktop host sets both once when it creates the window.
    chrome::MacTitleBar mac_title_bar;
    bool native_title_bar = false;
    bool options_open = false;
    std::optional<ScreenRect> dialog_rect;  // the open dialog's window as last drawn
    double last_autosave_ms = 0;
    std::vector<std::string> dropped_files;  // dropped on the window since the last frame
    // The prompt was opened by closing the window (or by a macro's close): the answer that lets
    // the close go on ends the program, whereas File › Close only closes the document and the
    // window stays open without one.
    bool quit_after_prompt = false;
    // A control of the ribbon body as the last frame drew it, for scripts and tests.
    using RibbonControl = ribbon::RibbonControl;
    std::vector<RibbonControl> ribbon_controls;
    std::vector<RibbonControl> mini_controls;  // the mini toolbar's, as drawn in the last frame
    engine::Json menu_seen;  // the ribbon menu open in the last frame and its items (ribbon/menus/items.hpp)
    // Key tips: the phase and the tab code typed so far.
    keytips::Phase keytip_phase = keytips::Phase::Off;
    std::string keytip_typed;
    // Whether a text field held the keyboard at the end of the last frame: a field that lets go
    // with nothing else taking the keys (Escape in it, or its pane closing) hands them back to
    // the pages.
    bool field_held_keyboard = false;
    // Whether a menu or another popup of the chrome was open at the end of the last frame while
    // the pages did not hold the keyboard: one that closes without handing it to anything else
    // (Escape in it) gives it back to the pages.
    bool popup_held_keyboard = false;
    bool recipients_pending = false;  // the platform was asked for a recipient list
    bool focus_nav_search = false;    // the Navigation pane's search box takes the keyboard next
    // The SmartArt text pane's item whose field last had the keyboard, and the item whose edit was
    // last sent.
    std::optional<std::size_t> smart_art_selected;
    std::optional<std::size_t> smart_art_edited;
    std::unique_ptr<panes::Memory> pane_memory;    // the side panes between frames
    std::unique_ptr<confirm::NoticeForm> notice;   // a message about a file until it is dismissed
    std::optional<ExportTold> export_told;         // what the last notice of a save's losses named
    std::unique_ptr<confirm::LossForm> loss_form;  // the question before a save that loses columns
    std::shared_ptr<a11y::State> a11y;             // what screen readers see, while one listens
    // Whether the offer of the copies an earlier run left for recovery has been decided.
    bool recovery_offered = false;
    // The interface fonts are to include the East Asian faces; once set, for the rest of the run.
    bool cjk_wanted = false;

    // ---- frame entries (interface thread) ----
    // Feeds this frame's input into the toolkit: the window's events and one step of scripted input.
    void raw_input_hook();
    // Right after the toolkit starts its frame: a press of a scripted click sequence gets the
    // count the script gave it in the toolkit's own click counts as well, however long the frames
    // between its presses took. The mouse's own presses keep the toolkit's double-click timing.
    void follow_scripted_clicks();
    // Before the toolkit's frame: the interface fonts; true when the atlas must be uploaded again.
    // This toolkit builds its atlas before the frame begins, in pixels and for the characters
    // shown, so the atlas (chrome/fonts) also decides on a new scale or new characters.
    bool prepare_fonts();
    // What the installed interface fonts were built for: installed at all, for a Chinese
    // interface, with the East Asian faces.
    bool fonts_installed = false;
    bool fonts_chinese = false;
    bool fonts_cjk = false;
    void logic();
    // The frame's drawing. Not `ui`, which names the settings member; and it takes no drawing
    // area, since this toolkit draws into the frame it has begun, with no root area to hand on.
    void ui_frame();
    // Whether the window may close now.
    bool close_requested() override;

    // ---- commands ----
    // The interface's command entry: command result or error text.
    std::expected<engine::Json, UiError> run(std::string_view id, const engine::Json& params) override;
    bool enabled(std::string_view id) const override;
    // Routes a command after the prompts (no dialog, no save prompt).
    std::expected<engine::Json, UiError> execute(std::string_view id, const engine::Json& params) override;
    // The user's command once the entry's questions are asked, and the way on for those that wait
    // for an answer (the unsaved-changes prompt, a file pick, a platform save): `execute`, and a
    // file.open that finds its file protected opens the Password dialog ({"pending": "password"}).
    std::expected<engine::Json, UiError> execute_user(std::string_view id, const engine::Json& params);
    // The interface's own `ui.` commands; nothing for an id it does not handle.
    std::optional<std::expected<engine::Json, UiError>> ui_command(std::string_view id, const engine::Json& params);
    // Carries out the answer to the unsaved-changes prompt.
    std::expected<engine::Json, UiError> answer_save_changes(SaveChoice choice);
    // After a save from the prompt: whether it kept everything (else the status line says why);
    // the prompt reopened, for the same document only, with why a save failed (its message); the
    // command that waited, run through `execute_user` ({"done": true, "result": its value}).
    bool safely_saved(bool saved);
    std::string save_failed(const std::string& error, const std::string& command, const engine::Json& args,
                            uint64_t generation);
    std::expected<engine::Json, UiError> run_after_prompt(const std::string& command,
                                                          const engine::Json& args) override;
    // The prompt again, for the same document only, with `message` (also in the status line);
    // returns the message.
    std::string prompt_again(const std::string& message, const std::string& command, const engine::Json& args,
                             uint64_t generation);

    // ---- file dialogs ----
    using PickResult = std::expected<engine::Json, UiError>;
    // Asks for a file; what follows the pick runs once, when the answer comes (at once when
    // settled at once: the outcome then carries its result).
    file_dialogs::Asked ask_file(file_dialogs::FileDialogRequest request, file_dialogs::AfterPick after) override;
    // Each frame: the system dialog's answer, once it has come.
    std::optional<PickResult> poll_file_dialog();
    // Runs what waited for the pick with the picked path, or as cancelled without one.
    PickResult finish_pick(file_dialogs::AfterPick after, std::optional<std::string> path);
    // Runs `mailings.recipients` with the arguments as the user's command. When the workbook asks
    // which sheet holds the recipients, the Select Table dialog takes the open dialog's place with
    // these arguments waiting; the answer is given back either way.
    PickResult load_recipients(const engine::Json& args) override;
    // Asks the platform to make the program the default app: the reply and the status line
    // tell how it went; an error without the platform's `default_app` hook.
    PickResult make_default_app();
    void open_dialog();
    void pick_picture();
    file_dialogs::Asked save_as_dialog();
    void export_dialog(const std::string& format);
    // Save as PDF from the print page: asks where, proposing the stem with ".pdf"; the pick runs
    // file.printPdf with the print page's settings (range, pages, parity, copies and collation)
    // as they were when it asked, and the picked path.
    void print_pdf_dialog();
    // The name Save As proposes: the stem and the document's own Dore extension, else ".docx".
    std::string default_save_name() const;
    // The built-in browser for a purpose ("save", "recipients", "picture", else documents); a
    // system dialog still waiting is cancelled first.
    void browse_builtin(const std::string& purpose);
    void show_file_browser(file_dialogs::FileDialogRequest request, file_dialogs::AfterPick after, bool fallback);
    // Draws the open built-in browser and finishes its pick.
    void file_browser_frame();
    // Each frame: the crash-recovery reports (and a frame for when the next copy may be due),
    // the files dropped since the last one, and AutoSave's timed save.
    void recovery_tick();
    // Each frame: takes the printer panel's results and shows a job's outcome once.
    void poll_printing();
    std::chrono::milliseconds pixel_buffers_idle{2000};
    // The last tick found the document laid out behind the window.
    bool laid_out_behind = false;
    bool spares_held = false;
    // Why AutoSave cannot run for the open document; none when it can.
    std::optional<AutoSaveBlock> autosave_block() const;
    // The document's name in messages: its file name, else the title stem.
    std::string prompt_name() const override;

    // ---- pictures ----
    // Change Picture when one is pending and its picture is still selected, else Insert Picture.
    std::expected<engine::Json, UiError> insert_or_change_picture(const engine::Json& args);
    // The media name of the picture the selection holds, if it holds exactly one.
    std::optional<std::string> selected_picture_media() const override;
    bool reads_pasteboard() const override { return static_cast<bool>(services.clipboard_text); }
    // Selects the object a picture command just put before the caret.
    void select_inserted_picture(const engine::Json& result);

    // ---- settings ----
    UiState prefs() const;
    void apply_prefs(UiState state);
    void status(std::string text) override;
    // Shows why a command failed in the status line.
    void tell_failure(std::string_view error);
    // The desktop could not open a web or mail address that the user followed.
    void link_not_opened(const std::string& address, const std::string& reason);
    bool ui_is_dark() const;
    // The display pixels of one interface point: the interface size's percentage, or the
    // display's own scale when the size is automatic.
    float pixels_per_point() const;
    bool document_open() const override;
    bool modal_open() const override;
    using Keyboard = interface::Keyboard;
    Keyboard keyboard() const override;
    // Whether a text field of the toolkit holds the keyboard (the one being edited).
    bool text_field_active() const;
    // Closes every dialog and the unsaved-changes prompt (its waiting command is dropped).
    void close_dialogs() override;
    std::string title_stem() const override;
    std::string title() const;
    // Documents, layouts and the rest that are freed on a thread of their own, the memory then
    // given back to the system; the thread before it is waited for.
    struct Leftovers;
    void let_go(std::shared_ptr<Leftovers> leftovers);

    // ---- scripting ----
    // The interface state for `ui.inspect`. The heap in use is the one measured within the last
    // second (measuring walks the whole heap), or measured now with `heap_now`.
    engine::Json inspect(bool heap_now = false) const;

    // Wall-clock milliseconds since the epoch; a clock set before the epoch gives 0.
    static double now_ms();
    // Matches the pictures of this frame's input to the waiting requests by id (the first
    // waiting one; a picture none waits for is dropped) and answers them; then answers with the
    // time-out each waiting request whose capture was asked for and whose deadline is not later
    // than `now`. A capture is only asked for once a frame is drawn, so a long frame before that
    // (a large document laid out just after opening) fails no picture.
    void collect_screenshots(double now, const std::vector<Screenshot>& arrived);
    // Counts this frame for each queued request and asks the host for the capture of those in
    // their third frame at least and not before their time (the frame of arrival is the first).
    void issue_screenshots(double now);

private:
    friend struct AppSteps;  // the tests' way to the frame's steps and the window's state
    file_view::FileViewState& file_view_state() { return *file_view_state_; }
    const file_view::FileViewState& file_view_state() const { return *file_view_state_; }
    zotero::LinkContext& zotero_context() { return *zotero_context_; }
    const zotero::LinkContext& zotero_context() const { return *zotero_context_; }
    // Runs the held commands whose pages are laid out, in order, up to one that still waits.
    void run_held_commands();
    // Carries out what the last command (run with `last_args`) asked of the interface: opening
    // a page or a dialog.
    void take_ui_requests(const engine::Json& last_args);
    // file.save, file.saveAs, file.exportPdf and file.exportPng on a platform with a `download`
    // hook: the document's bytes go to the hook.
    std::expected<engine::Json, UiError> download_save(std::string_view id, const engine::Json& args);
    // Each frame: how the platform's pending saves ended, and a command that waited for one.
    void take_save_outcomes();
    // Each frame: opens the files dropped on the window since the last one.
    void take_dropped_files();
    // Each frame: the files and the pasted pictures a platform without file paths handed over.
    void take_delivered();
    // Each frame: what follows fonts added or removed since the last frame.
    void user_fonts_tick();
    // Each frame: gives back the pixel buffers that drawing pages kept and no drawing took again
    // for `pixel_buffers_idle`, and keeps none while a PDF export or print job runs (which also
    // has the host hold its textures made ahead). At most every so often: gives the heap's free
    // pages back to the system once the program holds much more resident than its heap uses.
    void memory_tick();
    // While held, the host makes no texture ahead and drawing pages keeps no pixel buffer for
    // the next page (a long job's memory comes on top of the window's).
    void hold_page_spares(bool held);
    // Each frame: AutoSave's timed save of the open document, when one is due.
    void autosave_tick();
    // The AutoSave switch (file.autosave): {"value": bool} sets it, anything else turns it over,
    // a switch that is on but blocked counting as off. Switching on while AutoSave cannot run
    // fails with the reason and changes nothing.
    std::expected<engine::Json, UiError> autosave_switch(const engine::Json& args);
    // Whether a question about the document's unsaved changes is open (the Save Changes prompt,
    // or the question before a save that would lose something): AutoSave waits for the answer.
    bool changes_in_question() const;
    // Lets go of the document the window closes: an empty one takes its place in the session
    // behind the closed window, and its text, history, layout and pictures of its pages go, the
    // larger part of them on a thread of their own (`let_go`).
    void close_document();
    // Drops what the window kept of a document that is no longer shown (page images, the print
    // preview, the panes' lists) and gives the freed memory back to the system away from the frame.
    void forget_document_views();
    void forget_document_views(Leftovers& leftovers);
    // Waits until what `let_go` was handed is freed (for tests).
    void wait_let_go();
    // Answers or queues one request of a script.
    void handle_request(ControlRequest request);
    // Once a frame, late in it: `collect_screenshots` with the pictures the host hands over
    // while a request waits (else they are dropped), then
    // `issue_screenshots`, each at the time then; frames keep coming while a request is open.
    void poll_screenshots();
    // Takes every answer of the desktop-appearance watcher waiting now; the last of them counts:
    // dark or light is remembered, an answer that cannot tell leaves what was remembered.
    void take_desktop_answers();
    // After a command: whether the canvas brings the caret into view in the next frame.
    void follow_caret(std::string_view id);
    // Puts a file at the front of the recent documents (unless it is there already), once, and
    // keeps the newest `kRecentPaths`.
    static constexpr std::size_t kRecentPaths = 50;
    void remember_recent(const std::string& path);
    std::optional<Appearance> wanted_appearance() const;
    // What `memory_tick` measured last: when, and the resident bytes beyond the heap in use then
    // (none until measured, or while a giving back may still run).
    double memory_checked_ms = 0;
    std::optional<int64_t> resident_beyond_heap;
    // The heap in use as last measured, and when (`inspect`, `memory_tick`).
    mutable uint64_t heap_measured = 0;
    mutable double heap_measured_ms = -1e300;
    // Builds the contexts handed to the parts of the window (from the constructor).
    void build_contexts();
    std::unique_ptr<canvas::CanvasContext> canvas_context_;
    std::unique_ptr<widgets::WidgetContext> widget_context_;
    std::unique_ptr<ribbon::RibbonState> ribbon_state_;  // what only the ribbon keeps between frames
    std::unique_ptr<ribbon::RibbonContext> ribbon_context_;
    std::unique_ptr<panes::PaneContext> pane_context_;
    std::unique_ptr<panes::PlayerState> read_aloud_player_;  // the read-aloud player between frames
    std::unique_ptr<dialogs::DialogContext> dialog_context_;
    std::unique_ptr<file_view::FileViewState> file_view_state_;
    std::unique_ptr<file_view::FileViewContext> file_view_context_;
    std::unique_ptr<chrome::StatusBarContext> status_bar_context_;
    std::unique_ptr<zotero::LinkContext> zotero_context_;
    // Frees what `let_go` was handed; declared last, so that it ends before the rest goes.
    std::jthread letting_go;
};

}  // namespace quirewell::interface
