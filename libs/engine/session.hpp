#pragma once
// The editing session of one open document: the document, its selection, view settings,
// preferences, undo and redo history, caches, the command registry, key map and ribbon layout,
// and the state that command families keep between commands.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/shared.hpp"
#include "doc/edit/fragment.hpp"
#include "doc/model/budget.hpp"
#include "doc/model/document.hpp"
#include "doc/props/char_props.hpp"
#include "doc/props/para_props.hpp"
#include "docx/read/losses.hpp"
#include "engine/cmd/edit/find_pattern.hpp"
#include "engine/cmd/mailings/merge_tables.hpp"
#include "engine/command.hpp"
#include "engine/forward.hpp"
#include "engine/json_util.hpp"
#include "engine/match_list.hpp"
#include "engine/session/selection.hpp"
#include "geom/region.hpp"
#include "geom/units.hpp"

namespace quirewell::engine {

namespace speech {
class ReadAloud;
}
struct LayoutBehind;
class LayoutWorker;
struct FirstPages;
namespace cmd::file {
struct OpenRead;
}

// A body paragraph of an undo step held as its difference from the same paragraph one state newer
// (the document of the step above it in its stack, or the session's for the newest step): its
// text is the newer text with `middle` in place of what comes after the first `head` bytes and
// before the last `tail`. A step of one keystroke in a paragraph of megabytes so holds the
// keystroke, not a copy of the paragraph.
struct TextDiff {
    std::size_t block = 0;
    std::size_t head = 0;
    std::size_t tail = 0;
    std::string middle;
};

// One undo or redo step; shared and never changed once made.
struct Undo {
    std::string name;
    doc::Document document;  // shares its blocks; a paragraph named in `diffs` holds no text here
    Selection selection;
    std::optional<doc::props::CharProps> typing_props;
    std::optional<ColumnBlock> column_block;
    std::vector<TextDiff> diffs = {};  // never in the newest step of a stack
    std::size_t owned = 0;             // about the bytes it holds that the state one newer does not share
};
using SharedUndo = std::shared_ptr<Undo>;  // changed only while no one else holds it

// What a previewing dialog keeps to put the session back when it is cancelled.
struct EditSnapshot {
    doc::Document document;
    Selection selection;
    std::vector<SharedUndo> undo;  // the whole undo stack (the same shared steps)
    uint64_t dropped_steps = 0;
    std::vector<SharedUndo> redo;
    bool typing_run = false;
    bool join_previous = false;
    bool dirty = false;
};

// The find commands' state between commands: the find text, the replacement text, the nine
// find options (its base), the highlight-all switch, the matches of the last search and the
// cached highlight ranges.
struct FindState : cmd::find_pattern::Options {
    std::string text;
    std::string with;
    bool highlight = false;
    MatchList matches;
    std::size_t index = 0;  // the current match
    // The highlight cache: the edit counter when it was filled, and the ranges found then
    // (absent: to be computed again).
    uint64_t cached_generation = 0;
    std::optional<MatchList> cached;
};

// One copy kept by the clipboard pane: its content, its display text and what it costs.
struct ClipItem {
    doc::edit::Fragment fragment;
    std::string text;
    uint64_t size_estimate = 0;
    // One line for the pane: the words of the text, one space apart, cut after 120 characters
    // with "…".
    std::string preview() const;
};
// The clipboard pane's history, newest first: at most 24 items and, beyond the newest, at most
// 24 MiB of estimated size together.
struct ClipHistory {
    std::vector<ClipItem> items;
    // [{"index", "preview", "chars", "objects"}], newest first.
    Json describe() const;
};

// A tracked cut waiting for its paste: what was cut, who cut it and its deletion revision. The
// cut is kept as its fragment rather than as the clipboard text, which shows symbol-font
// characters mapped and so would never equal the pasted text.
namespace cmd::moves {
struct PendingMove {
    doc::edit::Fragment content;
    std::string author;
    uint32_t revision = 0;
};
}  // namespace cmd::moves

namespace cmd::mailings {

// Mail merge: the recipient table, its filter and order, and the preview.
struct MergeState {
    std::string kind;
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> records;  // the rows of `all` that pass the filter, in sort order
    std::vector<std::vector<std::string>> all;      // every record, in the order loaded
    std::vector<FilterRule> rules;
    std::vector<SortKey> sort;
    std::size_t current = 0;
    bool preview = false;
    bool highlight = false;  // merge fields highlighted on screen
};

}  // namespace cmd::mailings

struct SavedVersion {
    std::string label;
    std::string date;
    doc::Document document;
};

// What a picture adjustment remembers of the media entry it made: the name of the media the
// picture showed before its first adjustment, and the digests of both entries' bytes then.
struct PictureOriginal {
    std::string media;
    std::string made_digest;
    std::string media_digest;
};

using MacroStep = std::pair<std::string, JsonBox>;
using Steps = std::vector<MacroStep>;

class Session {
    // The records that only some files use (the services, the view settings, the preferences,
    // the ribbon layout, the key map, the password, the layout cache) are held in one
    // allocation and reached through the references below, so that this header needs only
    // their declarations: a change to one of them rebuilds the files that include its header
    // and no others. Declared first: the references are bound to it. Include
    // engine/services.hpp, engine/session/view_state.hpp, engine/settings/prefs.hpp,
    // engine/settings/ribbon.hpp, engine/settings/keymap.hpp, engine/session/password.hpp or
    // engine/session/layout_entry.hpp to use the member of that type.
    struct Held;
    std::unique_ptr<Held> held_;

public:
    explicit Session(doc::Document document);
    Session(doc::Document document, Services services);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // ---- the record ----
    // Layout, printing, the dictionary file and the desktop's clipboard, given by the program: the
    // X11 clipboard and the printing system are the platform's, which the engine library does not
    // reach itself (a session made without them runs on stand-ins, as the tests' do).
    Services& services;
    std::shared_ptr<recovery::Recovery> recovery;
    doc::Document doc;
    Selection selection;
    session::ViewState& view;
    std::string clip_text;
    std::string clip_html;
    ClipHistory clip_history;
    FindState find;
    std::string author = "Velmarrow Dore User";
    std::string initials;
    std::string message;      // status line text; the interface takes it after every command
    std::string status_note;  // a notice of the content-control layer and other commands
    // A note that tells a number (`counted_note`) also keeps its texts with {count} where the
    // number stands (the form for one, and the form for other numbers, which is also the key of
    // its translations) and the number itself, so that the window can show it in its own language
    // with the form that number takes there. Whoever writes `status_note` directly leaves this
    // as it is: it counts only while it still gives the note's text.
    struct CountedNote {
        std::string one;
        std::string text;
        std::uint64_t count = 0;
    };
    std::optional<CountedNote> status_count;
    std::vector<uint32_t> hf_list;       // the headers and footers made while editing them, in order
    std::vector<SharedUndo> undo_stack;  // oldest first, at most 500 steps and `max_history_bytes`
    std::vector<SharedUndo> redo_stack;
    // What the undo steps but the newest may hold of their own; the oldest go past it. A step holds
    // a whole copy of a long paragraph it changed in a table cell, a picture or a table: 500
    // one-character steps in a paragraph of 1 MiB in a cell peak at 524 MiB held without it, at
    // 141 MiB with it (120 steps kept); bench_typing_memory's TypeIntoLongTable (a step a character
    // in a cell of a 2,000-row table) holds 491 MiB of history without it, 132 MiB with it (-73 %).
    std::size_t max_history_bytes = std::size_t{128} << 20;
    std::string citation_style;
    cmd::mailings::MergeState merge;
    std::vector<JsonBox> ui_requests;
    session::Prefs& prefs;
    geom::Region default_region;
    RibbonLayout& ribbon;
    std::vector<doc::Pos> picks;
    std::vector<doc::Pos> go_back_list;  // at most 4, oldest first
    std::optional<std::string> path;
    // The file the document was opened from, when reading it left out what the model cannot
    // hold: a save over that file loses it for good, so file.save asks for {"force": true} then.
    struct OpenLosses {
        std::string path;
        docx::read::Losses losses;
    };
    std::optional<OpenLosses> open_losses;
    // The document's file as it stood when the document was read from it or last written to it
    // here (its identity, size, modification time and, for a file of up to 64 MiB, a hash of its
    // bytes): a save over it that finds it otherwise (another window or program wrote it
    // meanwhile) asks for {"force": true}. A file only touched (its time changed, its bytes the
    // same) has not changed.
    struct DiskStamp {
        std::string path;
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modified_ns = 0;
        std::optional<std::uint64_t> content;
    };
    std::optional<DiskStamp> disk_stamp;
    // A file read beside the window for file.open (`cmd::file::read_for_open`): the next file.open
    // with the same arguments takes its document instead of reading the file again.
    std::shared_ptr<cmd::file::OpenRead> read_open;
    std::optional<std::string> display_name;
    std::optional<std::string> user_dictionary;
    std::optional<doc::edit::Fragment> clipboard;  // the last non-empty copy
    // The document (its `document_generation`) the copy in `clipboard` was taken from; 0 when
    // it was not taken from one here.
    uint64_t clip_document = 0;
    // A copy taken from a document that has since been replaced keeps what its references need:
    // `doc` has the copied blocks as its body and the lists, styles, revisions, pictures, notes,
    // comments and text boxes they refer to, so that a paste into another document brings them
    // (pasted without them, its pictures, notes and comments were lost there).
    struct ClipSource {
        uint64_t document = 0;
        doc::Document doc;
    };
    std::optional<ClipSource> clip_source;
    std::optional<cmd::moves::PendingMove> pending_move;
    std::shared_ptr<layout::LayoutCache> layout_cache;
    std::optional<MacroStep> repeat;
    std::optional<std::pair<std::string, Steps>> recording;
    std::optional<std::string> editing_language;
    std::optional<MathEdit> math;
    std::optional<Password>& password;
    std::optional<ColumnBlock> column_block;
    std::optional<Widened> widened;
    std::optional<doc::props::CharProps> typing_props;
    std::optional<std::pair<doc::props::CharProps, doc::props::ParaProps>> painter;  // picked formatting
    bool painter_sticky = false;
    std::optional<float> goal_x;
    std::optional<LayoutCacheEntry>& cached_layout;
    // The thread the layouts behind the window run on, one after another, started with the first
    // (before `layout_behind`: the layout under way ends before it does).
    std::unique_ptr<LayoutWorker> layout_worker;
    // The whole layout under way on the layout thread (`view_layout`), holding the layout cache
    // until it is done; none when no such layout runs.
    std::shared_ptr<LayoutBehind> layout_behind;
    // Set where a window shows the layouts and tells when it has presented each frame
    // (`frame_presented`): a layout behind it waits for the frame that asked for it to be presented,
    // at most kHoldForFrameMs, so that an edit's character is drawn before the whole layout takes
    // a processor again.
    bool holds_layout_for_frames = false;
    static constexpr int kHoldForFrameMs = 50;
    // The window has presented a frame: a layout behind it that waits for one goes on.
    void frame_presented();
    // The first pages of the document opened last, laid out where it was read (`FirstPages`).
    std::shared_ptr<FirstPages> first_pages;
    // While set, `layout` gives the pages laid out so far instead of waiting for the layout under
    // way (what the window shows of a command run every frame, such as the File view's Info).
    bool layout_so_far = false;
    // The document was opened or put in place (`set_document`) and has not been laid out whole
    // since: only then is a long one laid out behind the window. A view that changes later keeps
    // its pages where they stand by laying out in the frame.
    bool unlaid_since_opened = false;
    // The last layout for print while something still holds it (the Print page's preview, say):
    // a print of the same document with the same markup takes it instead of laying out again.
    struct KeptPrintLayout {
        uint64_t generation = 0, document = 0;
        bool markup = false, comments = false;
        std::weak_ptr<const layout::DocLayout> layout;
    };
    mutable KeptPrintLayout kept_print_layout;
    std::shared_ptr<speech::ReadAloud> read_aloud;  // the reading-aloud controller
    base::Shared<Registry> registry;
    // By the name of each media entry a picture adjustment made. Not saved and not part of undo;
    // an entry counts only while both names still hold the bytes they held when it was made.
    std::unordered_map<std::string, PictureOriginal> picture_originals;
    std::size_t caret_page = 0;
    uint64_t dropped_steps = 0;
    uint64_t edit_generation = 1;
    uint64_t document_generation = 1;
    // The whole document's word total opening a file counted, at the edit generation it counted:
    // the status bar shows it at once, where it would show the former document's total until its
    // worker had counted the new one (a wrong number); 100,000 paragraphs count in 4.1 ms.
    struct WordTotal {
        uint64_t generation = 0;
        bool include_notes = false;
        uint64_t words = 0;
        std::chrono::steady_clock::duration cost{};  // how long the count took
    };
    std::optional<WordTotal> word_total;
    // The document's paragraphs and text as the last edit left them, which every edit is held to.
    doc::budget::EditCounts edit_counts;
    // How many edits were held to the package written out, the estimate of the document's XML
    // having come near the size a part may have: writing the package costs a whole save, and the
    // tests hold edits to it only near the limit by this count.
    uint64_t package_measures = 0;
    std::map<std::string, Steps> macros;
    std::map<std::string, doc::edit::Fragment> quick_parts;
    std::vector<SavedVersion> version_list;  // oldest first, at most 50; kept when the document is replaced
    KeyMap& keymap;
    std::size_t go_back_cursor = 0;
    bool dirty = false;
    bool typing_run = false;
    bool join_previous = false;
    bool autosave = true;  // AutoSave is on
    bool equation_latex = false;
    bool equation_normal_text = false;
    bool column_mode = false;

    // ---- lifecycle and preferences ----
    // A session over `document` whose registry holds the given records (the full registry by default).
    Session(doc::Document document, Registry registry);
    Session(doc::Document document, Registry registry, Services services);
    // Replaces the services; the layout cache of the former page layout is dropped.
    void set_services(Services services);
    // `prepared`: on the thread that read it, the document's numbers were made finite already
    // (`docjson::keep_floats_finite`) and it was made non-empty (`ensure_nonempty`), each a walk
    // of the whole document.
    void set_document(doc::Document document, bool prepared = false);
    doc::Document blank_document() const;
    geom::Region region() const;
    geom::Unit units() const;
    std::string user_initials() const;
    void set_editing_language(const std::optional<std::string>& tag);
    void persist_user_dictionary(const std::vector<std::string>& words);
    void stamp_save();
    // The matches the find pane highlights (none while highlighting is off), searched again
    // after each edit; the list stays valid until the next call or edit.
    const MatchList& find_highlights();

    // ---- running commands ----
    CmdResult run(std::string_view id, const Json& args);

    // ---- undo history ----
    void checkpoint(const std::string& name);
    void push_undo(const std::string& name, doc::Document document, Selection selection);
    bool undo();
    bool redo();
    std::size_t undo_steps(std::size_t count);
    // The names of at most `count` undo steps, newest first.
    std::vector<std::string> undo_history(std::size_t count) const;
    void reset_history();
    EditSnapshot edit_snapshot() const;
    void restore(const EditSnapshot& snapshot);

    // ---- selection ----
    Selection sel_ends() const;
    void clamp_selection();
    std::string selected_text() const;
    bool selects_whole_story() const;
    std::optional<CellRange> cell_range() const;
    std::optional<std::vector<std::pair<doc::Pos, doc::Pos>>> column_segments() const;
    // The properties newly typed text takes; `typing_props` is the stored member of that name,
    // and a C++ record cannot hold a member and a function of one name.
    doc::props::CharProps typing_props_at() const;
    std::optional<doc::Pos> go_back();
    // Puts a marker that takes no room (a range's start or end mark, an index entry) into the
    // document, the selection following it so that it covers the same text as before (left
    // unmoved, a selection loses a character at its end to each marker put before it, and the
    // next command acts on the wrong text).
    std::expected<doc::Pos, doc::DocError> insert_mark(const doc::Pos& at, doc::para::InlineObject mark,
                                                       const doc::props::CharProps& props);

    // ---- view and layout ----
    LayoutOptions layout_options() const;
    std::shared_ptr<const layout::DocLayout> layout();
    // The time `layout` has spent laying the view out, as time passed and as the calling thread's
    // processor time, in milliseconds, since the session began: the layout's share of a slow
    // frame in the frame diagnostics that programs under test read.
    struct LayoutSpent {
        double wall_ms = 0;
        double cpu_ms = 0;
    };
    LayoutSpent layout_spent;
    // The layout of the document as it is now when one is at hand; none rather than laying out.
    std::shared_ptr<const layout::DocLayout> current_layout() const;
    // What the window shows this frame, never waiting long: the layout `layout` gives, except
    // for a long document laid out afresh (just opened), which is laid out on a thread of its
    // own while this gives its first pages; a later call takes the whole layout once it is done.
    // After an edit of a long paragraph whose lines far behind the edit do not soon fall into
    // step with the old ones, the same: this gives the layout that leaves those unsettled while
    // the whole layout is made on a thread of its own.
    // Whatever needs every page (the page count, a page's number, printing) asks `layout`,
    // which waits for it.
    std::shared_ptr<const layout::DocLayout> view_layout();
    // While the whole layout is made on a thread of its own: the pages it has come to and how
    // long it has run.
    struct LayoutProgress {
        std::size_t pages = 0;
        double seconds = 0;
        // The pages the whole document will come to, as far as the part laid out tells (its
        // pages for its share of the body); 0 until a part is laid out.
        std::size_t estimated = 0;
    };
    std::optional<LayoutProgress> layout_progress() const;
    // What a command needs of the layout: the page with the caret at `around` and the one after
    // it (a move by a line or a page from there), or page `page` (counted from 0); neither, every
    // page.
    struct LayoutNeed {
        std::optional<doc::Pos> around;
        std::optional<std::size_t> page;
    };
    // For such a command: the pages laid out so far while the whole layout is under way when they
    // hold what it needs, else `layout` (which waits for every page).
    std::shared_ptr<const layout::DocLayout> layout_for(const LayoutNeed& need);
    // Whether `layout_for` would wait for the layout under way.
    bool layout_waits(const LayoutNeed& need) const;
    // What command `id` with `args` needs of the layout when the window runs it, none when it
    // needs none (or does not wait for it): the window holds such a command while `layout_waits`.
    std::optional<LayoutNeed> layout_need(std::string_view id, const Json& args) const;
    void relayout();
    // The layout for print with or without markup: the one kept while something holds it, else
    // laid out afresh with its own paragraph cache (the view's layout and cache stay untouched).
    std::shared_ptr<const layout::DocLayout> export_layout_with(bool markup) const;
    // That kept layout when it is of the document as it is now; none rather than laying out.
    std::shared_ptr<const layout::DocLayout> held_export_layout(bool markup) const;
    // The options of a layout for print.
    LayoutOptions export_layout_options(bool markup) const;
    // What a layout for print made elsewhere (on another thread, of a copy of the document) is
    // kept as: the generations of the document and the markup switches it was laid out for.
    KeptPrintLayout export_layout_stamp(bool markup) const;
    // Keeps such a layout as if `export_layout_with` had made it, when the document is still the
    // one it was laid out of; false (nothing kept) otherwise.
    bool keep_export_layout(const KeptPrintLayout& stamp, std::shared_ptr<const layout::DocLayout> laid) const;
    std::pair<std::size_t, std::size_t> current_pages(const layout::DocLayout& layout) const;
    // Lays the document out for printing and writes the planned pages as PDF.
    std::expected<std::pair<std::string, PrintPlan>, CmdError> print_pdf(const Json& args) const;

    // ---- crash recovery (the service is there only in the desktop program) ----
    // Per frame: takes the worker's reports, applies a restored copy while that is still safe and
    // lets the service queue the next copy; a recovery failure becomes the status message.
    void recovery_tick();
    // How long the window may sleep before a copy could be due; none when nothing is pending.
    std::optional<std::chrono::milliseconds> recovery_wait() const;
    // Deletes the current document's copy before it gets a password.
    std::expected<void, CmdError> clear_recovery_before_password();
    // file.recover: restores, discards or refreshes copies; returns the recovery state.
    CmdResult recover(const Json& args);

private:
    void init();
    std::shared_ptr<const layout::DocLayout> held_layout(const LayoutOptions& options) const;
    bool layout_is_current(const LayoutCacheEntry& entry, const LayoutOptions& options) const;
    // Ends the layout behind (`stop`: given up; else once it is done, which this waits for),
    // taking the layout cache back and keeping the layout when it is the current one's.
    void end_layout_behind(bool stop);
    // Gives `work` to the layout thread for `job`, which is ready (`LayoutBehind::ran`) once it
    // ran.
    void lay_out_behind(LayoutBehind& job, std::move_only_function<void()> work);
    // The layout `view_layout` gives after an edit: see there.
    std::shared_ptr<const layout::DocLayout> unsettled_layout(const LayoutOptions& options);
    void bound_history();
};

// Leaves the status note, `one` for a count of 1 and `other` for any other count, with each
// {count} in it replaced by `count`, and keeps the texts and the number beside it
// (`Session::status_count`).
void counted_note(Session& s, std::string_view one, std::string_view other, std::uint64_t count);
// The status note's text with {count} where the number stands, and the number, while the kept
// pair still gives the note; none for a note written whole.
std::optional<Session::CountedNote> counted_status(const Session& s);

}  // namespace quirewell::engine
