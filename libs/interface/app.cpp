#include "interface/app.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/context.hpp"
#include "interface/dialogs/context.hpp"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/heap_retention.hpp"
#include "base/log.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/catalog.hpp"
#include "engine/cmd/draw/ink.hpp"
#include "engine/cmd/file/handlers.hpp"
#include "engine/cmd/file/options.hpp"
#include "engine/cmd/insert/base64.hpp"
#include "engine/cmd/mailings/recipients.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/records.hpp"
#include "engine/cmd_error.hpp"
#include "engine/io/page_image.hpp"
#include "engine/io/safe_save.hpp"
#include "engine/io/save.hpp"
#include "engine/recovery/service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/session/layout_entry.hpp"
#include "engine/session/password.hpp"
#include "engine/session/system_locale.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/keymap.hpp"
#include "engine/settings/prefs.hpp"
#include "engine/settings/ribbon.hpp"
#include "engine/speech/read_aloud.hpp"
#include "fonts/font_bytes.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/user.hpp"
#include "formats/text/txt.hpp"
#include "geom/region.hpp"
#include "interface/arrivals.hpp"
#include "interface/availability.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/crop.hpp"
#include "interface/canvas/ink.hpp"
#include "interface/canvas/object_grabs.hpp"
#include "interface/canvas/page_images.hpp"
#include "interface/canvas/table_mouse.hpp"
#include "interface/canvas/table_pen.hpp"
#include "interface/canvas/table_resize.hpp"
#include "interface/chrome/context.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/i18n_internal.hpp"
#include "interface/chrome/options.hpp"
#include "interface/chrome/status_bar_internal.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/chrome/theme_internal.hpp"
#include "interface/dialogs/confirm_dialogs.hpp"
#include "interface/dialogs/picker_dialogs.hpp"
#include "interface/dialogs/prompts.hpp"
#include "interface/dialogs/recipient_list.hpp"
#include "interface/dialogs/restrict_pane.hpp"
#include "interface/file_view/context.hpp"
#include "interface/file_view/file_browser.hpp"
#include "interface/file_view/file_browser_internal.hpp"
#include "interface/file_view/pdf_export.hpp"
#include "interface/file_view/print_page.hpp"
#include "interface/file_view/state.hpp"
#include "interface/host.hpp"
#include "interface/panes/comments_pane.hpp"
#include "interface/panes/context.hpp"
#include "interface/panes/panes.hpp"
#include "interface/panes/panes_internal.hpp"
#include "interface/panes/read_aloud_player.hpp"
#include "interface/paste_picture.hpp"
#include "interface/png.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/script_paths.hpp"
#include "interface/services.hpp"
#include "interface/system_clipboard.hpp"
#include "interface/system_clipboard_internal.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/colors_internal.hpp"
#include "interface/widgets/context.hpp"
#include "interface/widgets/widgets.hpp"
#include "layout/page/records.hpp"
#include "layout/para/face.hpp"
#include "proof/dictionaries.hpp"
#include "render/media.hpp"
#include "render/options.hpp"
#include "xml/base64.hpp"

namespace quirewell::interface {

using engine::Json;

namespace {

constexpr const char* kTarget = "quirewell_ui";

// A frame's times for the scripting channel: each span as [wall, processor] milliseconds.
Json frame_times_json(const FrameTimes& t) {
    auto span = [](const Span& s) { return Json::array({engine::f32_value(s.wall_ms), engine::f32_value(s.cpu_ms)}); };
    Json parts = Json::object();
    for (std::size_t i = 0; i < kFrameParts; ++i)
        parts[std::string(part_name(static_cast<FramePart>(i)))] = span(t.parts[i]);
    return {{"ms", span(t.before_driver)},
            {"presentedMs", span(t.whole)},
            {"waits", t.switches.waited},
            {"preemptions", t.switches.preempted},
            {"parts", std::move(parts)}};
}
constexpr std::string_view kReplacedWhileWaiting =
    "the document was replaced while the request waited for its pages to be laid out";
constexpr std::string_view kNoDocument = "no document is open; create one (file.new) or open one (file.open) first";
constexpr std::string_view kUnsaved =
    "the document has unsaved changes: save it first, or pass {\"force\": true} to discard them and close";
// The product's public issue list, where the Support button (ui.discord) leads.
constexpr std::string_view kSupportPage = "https://github.com/velmarrow/quirewell/issues";
constexpr std::string_view kUnsavedQuit =
    "the document has unsaved changes: save it first, or pass {\"force\": true} to discard them and quit";

Json sorted(const OrderedJson& o) { return Json::parse(o.dump()); }

bool force_given(const Json& args) {
    if (!args.is_object()) return false;
    auto it = args.find("force");
    return it != args.end() && it->is_boolean() && it->get<bool>();
}

std::optional<float> number(const Json& p, const char* name) { return control_number(p, name); }

std::optional<uint64_t> count(const Json& p, const char* name) {
    if (!p.is_object()) return std::nullopt;
    auto it = p.find(name);
    if (it == p.end()) return std::nullopt;
    if (it->is_number_unsigned()) return it->get<uint64_t>();
    if (it->is_number_integer() && it->get<int64_t>() >= 0) return static_cast<uint64_t>(it->get<int64_t>());
    if (it->is_number_float()) {
        double d = it->get<double>();
        if (d >= 0 && std::floor(d) == d && d < 1.8e19) return static_cast<uint64_t>(d);
    }
    return std::nullopt;
}

std::optional<std::string> text(const Json& p, const char* name) {
    if (!p.is_object()) return std::nullopt;
    auto it = p.find(name);
    if (it == p.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool flag(const Json& p, const char* name) {
    if (!p.is_object()) return false;
    auto it = p.find(name);
    return it != p.end() && it->is_boolean() && it->get<bool>();
}

Mods mods(const Json& p) {
    Mods m;
    m.alt = flag(p, "alt");
    m.shift = flag(p, "shift");
    m.command = flag(p, "cmd") || flag(p, "command") || flag(p, "ctrl");
    return m;
}

Json rect_json(const ScreenRect& r) {
    // Built in place: `ui.inspect` writes one for each page of a document of thousands.
    Json out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    items.reserve(4);
    for (const float v : {r.x, r.y, r.w, r.h}) items.emplace_back(engine::f32_value(v));
    return out;
}

std::string quoted_value(const Json& v) { return v.is_string() ? "\"" + v.get<std::string>() + "\"" : v.dump(); }

}  // namespace

// Under its own tests and benchmarks the program shows scripts everything `inspect` gathers (the
// drawn controls, panes, drags and frame times they find their way by) and may slow scripted input
// down.
bool under_test() {
    static const bool testing = [] {
        const char* v = std::getenv("QUIREWELL_TESTING");
        return v && std::string_view(v) == "1";
    }();
    return testing;
}

namespace {

// What `ui.inspect` answers a script: the members that name what the user sees, `dialog` being
// the open dialog (`open_dialog`) alone. The program's own tests also find the colour dialog, the
// Options page and the file notices under `dialog`.
Json for_scripts(Json all, Json open_dialog) {
    if (under_test()) return all;
    Json out = Json::object();
    all["dialog"] = std::move(open_dialog);
    for (const char* key : {"ui", "view", "dialog", "window", "canvasRect", "pages", "scale", "caret", "balloons",
                            "balloon", "focused", "title", "dirty"})
        out[key] = std::move(all[key]);
    Json& perf = out["perf"] = Json::object();
    for (const char* key : {"frameMs", "renderMs", "layoutMs"}) perf[key] = std::move(all["perf"][key]);
    return out;
}

// The locale the system runs the program in: what its locale environment names for numbers
// (LC_ALL, LC_NUMERIC, then LANG, as the regional defaults read them), else the process's own
// locale; empty when none is chosen. The process locale itself is left as it is.
std::string platform_locale() {
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && base::utf8::valid(v) && geom::region::usable_locale(v)) return std::string(base::trim_white_space(v));
    }
    return geom::region::system_locale_tag();
}

}  // namespace

namespace {
// The families of the user fonts, each once, in the order of the fonts.
std::vector<std::string> current_user_font_families() {
    std::vector<std::string> out;
    for (const quirewell::fonts::UserFont& font : quirewell::fonts::FontDb::global().user_fonts())
        for (const auto& [family, style] : font.faces)
            if (std::find(out.begin(), out.end(), family) == out.end()) out.push_back(family);
    return out;
}
}  // namespace

ZuvaApp::ZuvaApp(std::unique_ptr<engine::Session> s, Services hooks, Host* h)
    : session(std::move(s)), services(std::move(hooks)), host(h) {
    // The system locale is recorded once for the whole process: digit shapes and code pages
    // follow it wherever a document or a command does not say otherwise.
    if (const std::string tag = platform_locale(); !tag.empty()) engine::session::set_system_locale(tag);
    // The fonts there are now are no change for the first frame.
    font_generation = quirewell::fonts::FontDb::global().generation();
    user_font_families = current_user_font_families();
    restrict_pane = std::make_unique<dialogs_review::RestrictPane>();
    build_contexts();
}

ZuvaApp::~ZuvaApp() = default;

void ZuvaApp::user_fonts_tick() {
    const uint64_t generation = quirewell::fonts::FontDb::global().generation();
    if (generation == font_generation) return;
    font_generation = generation;
    session->relayout();
    // The names of the user fonts before and after: an added font's family is drawn in it now,
    // a removed one's no longer is.
    std::vector<std::string> concerned = std::exchange(user_font_families, current_user_font_families());
    for (const std::string& family : user_font_families)
        if (std::find(concerned.begin(), concerned.end(), family) == concerned.end()) concerned.push_back(family);
    previews.fonts_changed(concerned);
    if (host) host->request_repaint();
}

namespace {

// The bytes the program's heap has handed out and not had back, in every arena.
uint64_t heap_in_use() {
    const struct mallinfo2 m = ::mallinfo2();
    return uint64_t(m.uordblks) + uint64_t(m.hblkhd);
}

// The program's resident bytes; none when the system does not tell.
std::optional<int64_t> resident_bytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return std::nullopt;
    long pages = 0, resident = 0;
    const bool read = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
    std::fclose(f);
    if (!read) return std::nullopt;
    return int64_t(resident) * int64_t(::sysconf(_SC_PAGESIZE));
}

// How often `memory_tick` measures, and how much more than after the last giving back the
// resident memory may exceed the heap in use before the free pages go back. An edit that moves a
// long table lays its pages out again beside the old ones; the room the old ones leave is free
// among records still in use, where the heap does not give it back by itself.
constexpr double kMemoryCheckMs = 1000;
constexpr int64_t kFreeResidentGrowth = int64_t(12) << 20;

}  // namespace

struct ZuvaApp::Leftovers {
    doc::Document doc;
    std::vector<engine::SharedUndo> undo, redo;
    std::shared_ptr<const layout::DocLayout> layout;
    std::shared_ptr<layout::LayoutCache> layout_cache;
    std::shared_ptr<print_page::Relayout> print_relayout;
    // The words of the closed document shaped for its layout, which no other document may need.
    bool shaped_words = false;
    // The page-sized pixel buffers kept from drawing its pages go with it when no document takes
    // its place. One that does draws its pages in them (its first page may be drawn already);
    // they go once no page has been drawn for a while.
    bool pixel_buffers = false;
};

void ZuvaApp::let_go(std::shared_ptr<Leftovers> leftovers) {
    letting_go = std::jthread([before = std::move(letting_go), leftovers = std::move(leftovers)]() mutable {
        if (before.joinable()) before.join();
        if (leftovers->shaped_words) layout::fontsvc::clear_word_cache();
        // When no document takes its place, the page-sized pixel buffers kept from drawing its
        // pages. (Its decoded pictures stay in their caches, within their budget, until the
        // caches need the room.)
        if (leftovers->pixel_buffers) render::pixel_memory::release();
        leftovers.reset();
        // The pages of the font files the closed document read are let go too: those the next
        // one reads come in again from the files.
        ::quirewell::fonts::FontBytes::release_mapped_pages();
        // The heap keeps freed memory for the next allocations; a closed document's is given back.
        ::malloc_trim(0);
    });
}

void ZuvaApp::memory_tick() {
    // The page-sized buffers that drawing pages keeps for the next page go once no page has been
    // drawn for a while: a window that stopped drawing pages holds no page's pixels besides its
    // texture. A frame comes when they are due. While a PDF export or a print job runs, none is
    // kept, and no texture is made ahead: the job's own memory comes on top of the window's.
    // While the document is still laid out behind the window they stay, and in the frame that
    // ends the layout: the page a jump waits for is drawn as soon as the layout comes to it, and a
    // fresh page-sized buffer costs that frame the first touch of its memory.
    const bool job = file_view_state_->pdf_job || print_job;
    if (job != spares_held) hold_page_spares(job);
    const bool laying_out = !job && session->layout_progress();
    const bool kept = std::exchange(laid_out_behind, laying_out) || laying_out;
    if (kept && !laying_out && host) host->request_repaint(1);  // the next tick looks at them
    const auto idle = job ? std::chrono::milliseconds(0) : pixel_buffers_idle;
    if (const auto wait = kept ? std::nullopt : render::pixel_memory::release_idle(idle); wait && host)
        host->request_repaint(static_cast<uint32_t>(std::min<int64_t>(wait->count(), 60'000)) + 1);
    // Measured in the frames drawn anyway (the caret's blinking goes on after the last key): an
    // idle window is not woken for it.
    const double now = now_ms();
    if (now - memory_checked_ms < kMemoryCheckMs) return;
    memory_checked_ms = now;
    const std::optional<int64_t> resident = resident_bytes();
    if (!resident) return;
    heap_measured = heap_in_use();
    heap_measured_ms = now;
    const int64_t beyond = *resident - int64_t(heap_measured);
    if (!resident_beyond_heap || beyond < *resident_beyond_heap) {
        resident_beyond_heap = beyond;
        return;
    }
    if (beyond - *resident_beyond_heap < kFreeResidentGrowth) return;
    resident_beyond_heap.reset();  // measured afresh once the pages went back
    letting_go = std::jthread([before = std::move(letting_go)]() mutable {
        if (before.joinable()) before.join();
        ::malloc_trim(0);
        // This thread takes over the arena of one that ended, and gives back its top.
        base::give_back_thread_heap_top();
    });
}

void ZuvaApp::hold_page_spares(bool held) {
    spares_held = held;
    if (host) host->hold_spare_textures(held);
    if (!held) return;
    render::pixel_memory::release();
    // What they held goes back to the system: the job's memory comes from its own threads'
    // heaps, which would not take it.
    ::malloc_trim(0);
}

void ZuvaApp::wait_let_go() {
    if (letting_go.joinable()) letting_go.join();
}

void ZuvaApp::forget_document_views() {
    auto leftovers = std::make_shared<Leftovers>();
    forget_document_views(*leftovers);
    let_go(std::move(leftovers));
}

void ZuvaApp::forget_document_views(Leftovers& leftovers) {
    canvas.page_images.reset();
    canvas.page_keys.layout.reset();  // the document's layout goes with it
    canvas.page_keys.hashes.clear();
    if (canvas.page_keys.identities) canvas.page_keys.identities->sweep();
    canvas.markup_scan.reset();
    canvas.change_cards.reset();
    canvas.balloon_rects.clear();
    leftovers.print_relayout = std::exchange(file_view_state_->print_relayout, nullptr);
    if (pane_memory) {
        panes::Memory& m = *pane_memory;
        for (const uint32_t id : std::set<uint32_t>(m.reply_kept)) panes::forget_boxes(m, id);
        m.comment_focus.reset();
    }
}

void ZuvaApp::close_document() {
    engine::Session& s = *session;
    auto leftovers = std::make_shared<Leftovers>();
    // What shows the document goes first, on this thread (the page images hold textures), so that
    // the document and its layout have their last holders in `leftovers`.
    forget_document_views(*leftovers);
    // The copy shares the document's contents, whose last holder it becomes once the session
    // takes the empty document: they are freed with it, away from the frame.
    leftovers->doc = s.doc;
    leftovers->undo = std::exchange(s.undo_stack, {});
    leftovers->redo = std::exchange(s.redo_stack, {});
    if (s.cached_layout) leftovers->layout = s.cached_layout->layout;
    if (s.layout_cache && s.services.layout.new_cache)
        leftovers->layout_cache = std::exchange(s.layout_cache, s.services.layout.new_cache());
    leftovers->shaped_words = true;
    leftovers->pixel_buffers = true;
    s.set_document(s.blank_document());
    s.path.reset();
    let_go(std::move(leftovers));
}

double ZuvaApp::now_ms() { return interface::now_ms(); }

bool ZuvaApp::modal_open() const { return dialog || colors || file_browser || notice || loss_form; }

void ZuvaApp::close_dialogs() {
    options_open = false;
    dialog.reset();
    colors.reset();
    quit_after_prompt = false;
    notice.reset();
    loss_form.reset();
}

bool ZuvaApp::document_open() const { return !closed_document || *closed_document != session->document_generation; }

std::string ZuvaApp::title_stem() const {
    if (session->path) {
        const std::filesystem::path name = std::filesystem::path(*session->path).filename();
        if (!name.empty() && name != "." && name != "..") return base::utf8::sanitize(name.stem().native());
        return i18n::t("Document1");  // a path that names no file (a folder, a root)
    }
    if (session->display_name) return *session->display_name;
    if (!session->doc.core.title.empty()) return session->doc.core.title;
    return i18n::t("Document1");
}

std::string ZuvaApp::title() const {
    if (!document_open()) return "Velmarrow Dore";
    std::string t = title_stem();
    if (session->dirty) t += " \u2022";
    return t + " - Velmarrow Dore";
}

void ZuvaApp::status(std::string message) {
    status_message = std::move(message);
    status_time_ms = now_ms();
    status_tells_failure = false;
    status_tells_layout = false;
    status_tells_opening = false;
    if (host) host->request_repaint(6100);
}

void ZuvaApp::tell_failure(std::string_view error) {
    status(std::string(error));
    status_tells_failure = true;
}

void ZuvaApp::link_not_opened(const std::string& address, const std::string& reason) {
    QW_LOG_WARN(kTarget, "couldn't open the link {}: {}", address, reason);
    tell_failure(i18n::fmt(i18n::t("Couldn't open the link {address}: {reason}."),
                           {{"address", address}, {"reason", i18n::t(reason)}}));
}

float ZuvaApp::pixels_per_point() const {
    if (ui.uiScale.percent) return static_cast<float>(*ui.uiScale.percent) / 100.0f;
    return std::isfinite(native_scale) && native_scale > 0 ? native_scale : 1.0f;
}

bool ZuvaApp::ui_is_dark() const {
    switch (ui.theme) {
    case Appearance::light:
        return false;
    case Appearance::dark:
        return true;
    default:
        // This toolkit reports no system theme of its own, and the desktop's answer is only taken
        // by the frame logic: before the first frame there is none, and the interface is light.
        return desktop_dark.value_or(false);
    }
}

// ---- settings ----

UiState ZuvaApp::prefs() const {
    UiState s = ui;
    s.editing = session->prefs;
    s.keyboard = session->keymap;
    s.ribbon = session->ribbon;
    s.author = session->author;
    s.initials = session->initials;
    s.dictionary = proof::user_dictionary();
    s.darkPage = session->view.darkMode;
    s.inkPens.clear();
    for (const auto& pen : session->view.draw.pens)
        s.inkPens.emplace_back(Json::parse(engine::cmd::draw::custom_pen_json(pen).dump()));
    if (session->read_aloud) {
        s.readAloudRate = session->read_aloud->rate();
        s.readAloudSkipCitations = session->read_aloud->skip_citations;
    }
    return s;
}

void ZuvaApp::apply_prefs(UiState s) {
    const UiState defaults;
    s.backstage = false;  // the File view never opens from stored settings
    // The older theme setting.
    if (s.dark) s.theme = *s.dark ? Appearance::dark : Appearance::light;
    s.dark.reset();
    // The older interface size, turned into a fixed size once the window's scale is known.
    legacy_scale.reset();
    if (!s.uiScale.percent && s.interfaceSize && s.interfaceSize->get().is_number()) {
        double v = s.interfaceSize->get().get<double>();
        if (std::isfinite(v) && std::fabs(v - 100.0) >= 0.5) legacy_scale = v;
    }
    s.interfaceSize.reset();
    // The members the session owns from here on leave the record.
    if (!base::is_blank(s.author)) session->author = s.author;
    s.author.clear();
    std::string initials;
    size_t chars = 0;
    for (size_t i = 0; i < s.initials.size() && chars < 9; ++chars) {
        const size_t n = base::utf8::decode(s.initials, i).len;
        initials += s.initials.substr(i, n);
        i += n;
    }
    session->initials = initials;
    s.initials.clear();
    const size_t words = std::min<size_t>(s.dictionary.size(), 10000);
    for (size_t i = 0; i < words; ++i) {
        std::string_view w = base::trim_white_space(s.dictionary[i]);
        if (!w.empty() && base::utf8::count_chars(w) <= 64) proof::add_zuva(w);
    }
    s.dictionary.clear();
    session->prefs = *s.editing;
    s.editing = defaults.editing;
    if (session->prefs.dictionariesFolder)
        engine::cmd::options::use_dictionaries_folder(session->prefs.dictionariesFolder);
    if (session->read_aloud) {
        session->read_aloud->set_rate(s.readAloudRate);
        session->read_aloud->skip_citations = s.readAloudSkipCitations;
    }
    session->view.darkMode = s.darkPage;
    session->keymap = *s.keyboard;
    s.keyboard = defaults.keyboard;
    session->keymap.retain_known(*session->registry);
    session->ribbon = *s.ribbon;
    s.ribbon = defaults.ribbon;
    session->ribbon.retain_known(*session->registry);
    // The pens were read leniently when the file was loaded; each reads again as a pen.
    session->view.draw.pens.clear();
    for (const auto& pen : s.inkPens)
        if (auto p = engine::cmd::draw::custom_pen(pen.get())) session->view.draw.pens.push_back(std::move(*p));
    s.inkPens.clear();
    ui = std::move(s);
}

// ---- commands ----

namespace {

// Whether the command would replace or close the document, so that unsaved changes are asked about.
bool asks_about_unsaved(std::string_view id, const Json& args) {
    auto has = [&](const char* name) { return args.is_object() && args.contains(name); };
    if (id == "file.new" || id == "file.close" || id == "mailings.labels") return true;
    if (id == "file.open") return has("path");
    if (id == "file.recover") return has("restore");
    // Asked too: these put another document in the open one's place, and without the question
    // its unsaved changes would be lost. A new document from a template replaces it; a
    // comparison with an original from a file opens that file in its place; one shown in the
    // revised or a new document leaves an untitled result there.
    if (id == "file.newFromTemplate") return true;
    if (id == "review.compare" || id == "review.combine") {
        if (has("original") && args["original"].is_string()) return true;
        const Json* show_in = has("showIn") ? &args["showIn"] : nullptr;
        return show_in && (*show_in == "revised" || *show_in == "new");
    }
    if (id == "mailings.finish") return !(args.is_object() && args.contains("path") && args["path"].is_string());
    if (id == "mailings.envelopes") return !(args.is_object() && args.value("add", Json(false)) == Json(true));
    return false;
}

// A platform that keeps the user's fonts itself is told of each font added from data and each
// font removed; what it makes of it is not reported.
void keep_user_fonts(const Services& hooks, std::string_view id, const Json& args, const Json& result) {
    if (id == "font.remove" && hooks.remove_font && result.is_object()) {
        const auto removed = result.find("removed");
        if (removed != result.end() && removed->is_array())
            for (const Json& font : *removed)
                if (font.is_object() && font.contains("file") && font["file"].is_string())
                    hooks.remove_font(font["file"].get<std::string>());
    }
    if (id == "font.add" && hooks.add_font && result.is_object() && result.contains("file") &&
        result["file"].is_string() && args.is_object() && args.contains("data") && args["data"].is_string())
        if (auto bytes = engine::cmd::insert::base64_decode(args["data"].get<std::string>()))
            hooks.add_font(result["file"].get<std::string>(), std::move(*bytes));
}

// Whether the user's open waits for the password of its file (`ZuvaApp::execute_user`).
bool waits_for_password(const std::expected<Json, UiError>& result) {
    return result && *result == Json{{"pending", "password"}};
}

// A new comment, from the window or a script, opens its card in the Comments pane with the
// keyboard in its box: what is typed next is the comment's text.
void focus_new_comment(ZuvaApp& app, std::string_view id, const Json& result) {
    if (id != "review.newComment" || !result.is_object()) return;
    const auto it = result.find("id");
    if (it != result.end() && it->is_number_unsigned()) panes::memory(app).comment_focus = it->get<uint32_t>();
}

}  // namespace

std::expected<Json, UiError> ZuvaApp::run(std::string_view id, const Json& params) {
    // With no document open, a command that needs one is refused before any dialog or prompt.
    if (!document_open() && !works_without_document(id)) return execute(id, params);
    // A command that needs pages the layout under way has not come to waits for them without
    // stopping the window; what is given after it waits behind it.
    if (!running_held && !id.starts_with("ui.")) {
        bool hold = !held_commands.empty();
        if (!hold)
            if (const auto need = session->layout_need(id, params)) hold = session->layout_waits(*need);
        if (hold) {
            held_commands.push_back(
                HeldCommand{std::string(id), engine::JsonBox(params), session->document_generation, nullptr, nullptr});
            if (host) host->request_repaint(50);
            return Json{{"pending", "layout"}};
        }
    }
    // file.recover without arguments shows the recovery copies first.
    if (id == "file.recover" && !(params.is_object() && !params.empty())) {
        ui.backstage = true;
        ui.backstagePage = "recover";
        options_open = false;
    }
    if (const auto dialog = dialogs::dialog_for(id, params); dialog && widgets::enabled(*this, id)) {
        (void)dialogs::open_named(*this, *dialog);
        return Json{{"pending", *dialog}};
    }
    // A save the platform has not finished yet counts as unsaved changes: it may still fail.
    const bool unfinished_save = std::any_of(
        saves_in_flight.begin(), saves_in_flight.end(),
        [&](const SaveInFlight& f) { return f.generation == session->document_generation && f.keeps_everything; });
    if ((session->dirty || unfinished_save) && document_open() && asks_about_unsaved(id, params)) {
        options_open = false;
        dialogs::ask_save_changes(*this, id, params);
        return Json{{"pending", "saveChanges"}};
    }
    // A save over a file whose tables were cut on opening, or that another program changed
    // since, would lose what the file holds: the user is asked first.
    if ((id == "file.save" || id == "file.saveAs") && confirm::ask_before_losing(*this, params))
        return Json{{"pending", "saveLoss"}};
    // A file is read beside the window, which goes on answering; the open goes on from here once
    // it is read (`file_reads::poll`).
    if (id == "file.open" && file_reads::reads_beside(*this, params)) {
        file_reads::begin(*this, file_reads::Then::window, params);
        return Json{{"pending", "open"}};
    }
    const std::optional<std::string> document_path = session->path;
    // A paste takes what it leaves out from the system pasteboard; a pasteboard without text
    // that holds a picture pastes the picture.
    Json pasted_args;
    const Json* args = &params;
    if (system_clipboard::is_paste(id)) {
        // No arguments at all are the empty object here: left null, the paste would report an
        // empty clipboard while the pasteboard holds something to paste.
        pasted_args = params.is_null() ? Json::object() : params;
        auto picture_files = [this](const std::string& text) -> std::optional<Json> {
            // Inside an equation file names are pasted as the text they are.
            if (session->math || !paste_picture::names_picture_files(text)) return std::nullopt;
            auto pasted = paste_picture::paste(*this);
            if (!pasted || !*pasted) return std::nullopt;
            return **pasted;
        };
        if (auto pasted = system_clipboard::fill(services, id, pasted_args, picture_files)) return std::move(*pasted);
        if (id == "edit.paste" && !(pasted_args.is_object() && pasted_args.contains("text")))
            if (auto pasted = paste_picture::paste(*this)) return std::move(*pasted);
        args = &pasted_args;
    }
    auto result = execute_user(id, *args);
    // A protected file waits for its password in the Password dialog: nothing of an open follows.
    if (id == "file.open" && waits_for_password(result)) return result;
    // A picture inserted from the window is selected, ready for its tools.
    if (result && (id == "insert.picture" || id == "insert.icon")) select_inserted_picture(*result);
    // A paste that found nothing says what the pasteboard holds instead.
    result = system_clipboard::explain(services, id, std::move(result), [this](const std::string& m) { status(m); });
    if (result) focus_new_comment(*this, id, *result);
    // A save that failed says why where the person looks, not only in the status line.
    if (!result && (id == "file.save" || id == "file.saveAs")) {
        const auto given = params.is_object() ? params.find("path") : params.end();
        if (given != params.end() && given->is_string())
            confirm::after_save(*this, given->get<std::string>(), result.error());
        else if (document_path)
            confirm::after_save(*this, *document_path, result.error());
    }
    // A merge check's answer is shown in its report dialog.
    if (result)
        if (auto report = dialogs::Dialog::report(id, *result)) {
            dialog = std::move(report);
            if (host) host->request_repaint();
        }
    if (id == "file.open" && params.is_object() && params.contains("path") && params["path"].is_string())
        confirm::after_open(*this, params["path"].get<std::string>(), result);
    // A copy of a document with a password that the save, the PDF or the picture left unencrypted
    // is told (Save As from the window picks its path and then saves there, as a script's does).
    if (result && result->is_object() && session->password && result->contains("path") &&
        (*result)["path"].is_string() &&
        (((id == "file.saveAs" || id == "file.save") && !result->value("encrypted", false)) || id == "file.exportPdf" ||
         id == "file.exportPng"))
        confirm::tell_unencrypted_copy(*this, (*result)["path"].get<std::string>());
    if (result && id == "file.accessibility") session->view.accessibilityPane = true;
    return result;
}

std::expected<Json, UiError> ZuvaApp::execute_user(std::string_view id, const Json& params) {
    // The open's arguments as given, for the Password dialog to open the file again with.
    const Json asked = id == "file.open" ? params : Json();
    auto result = execute(id, params);
    if (id == "file.open" && dialogs::ask_password(*this, asked, result)) return Json{{"pending", "password"}};
    return result;
}

void ZuvaApp::run_held_commands() {
    while (!held_commands.empty()) {
        HeldCommand& next = held_commands.front();
        // Those given for a document no longer open go; a script is told.
        if (next.document != session->document_generation) {
            for (HeldCommand& gone : held_commands) {
                if (gone.reply) gone.reply->send(engine::JsonBox(control::err(std::string(kReplacedWhileWaiting))));
                engine::wipe_passwords(gone.params.get());
            }
            held_commands.clear();
            return;
        }
        if (const auto need = session->layout_need(next.id, next.params.get()); need && session->layout_waits(*need)) {
            if (host) host->request_repaint(50);
            return;
        }
        HeldCommand taken = std::move(next);
        held_commands.pop_front();
        if (taken.reply) {
            engine::file_access::Scope scope(taken.roots);
            auto r = execute(taken.id, taken.params.get());
            engine::wipe_passwords(taken.params.get());
            if (r) focus_new_comment(*this, taken.id, *r);
            taken.reply->send(engine::JsonBox(r ? control::ok(std::move(*r)) : control::err(r.error().message())));
            continue;
        }
        running_held = true;
        (void)run(taken.id, taken.params.get());
        running_held = false;
        // The kept copy of a password the command carried goes with it.
        engine::wipe_passwords(taken.params.get());
    }
}

std::string ZuvaApp::prompt_name() const {
    if (session->path) {
        const std::filesystem::path file = std::filesystem::path(*session->path).filename();
        if (!file.empty() && file != "." && file != "..") return base::utf8::sanitize(file.native());
    }
    return title_stem();
}

std::optional<SaveChoice> SaveChoice::parse(std::string_view text) {
    if (text == "save") return SaveChoice::Save;
    if (text == "dontSave") return SaveChoice::DontSave;
    if (text == "cancel") return SaveChoice::Cancel;
    return std::nullopt;
}

std::expected<Json, UiError> ZuvaApp::answer_save_changes(SaveChoice choice) {
    std::optional<dialogs::SaveChangesForm> prompt = dialogs::take_save_changes(*this);
    if (!prompt) return std::unexpected(std::string("no Save Changes prompt is open"));
    if (prompt->generation != session->document_generation)
        return std::unexpected(std::string("the document the prompt asked about has been replaced"));
    if (choice == SaveChoice::Cancel) {
        quit_after_prompt = false;
        session->read_open.reset();  // the open that waited for the answer is given up
        return Json{{"done", false}};
    }
    if (choice == SaveChoice::DontSave) {
        // The user chose to lose the changes. The commands that put another document in place
        // of this one refuse over unsaved changes unless told to discard them: without it,
        // Don't Save would end in that refusal and nothing would happen. The other file commands
        // read no such member (`file.recover` reads its `discard` as the copy to throw away).
        Json args = prompt->args;
        const bool guarded = prompt->then == "file.newFromTemplate" || !prompt->then.starts_with("file.");
        if (args.is_object() && guarded) args["discard"] = true;
        return run_after_prompt(prompt->then, args);
    }
    if (!services.download && !session->path) {
        // A document never saved asks where to go first; the command waits for that save.
        file_dialogs::AfterPick after = file_dialogs::after::SaveDocument{
            file_dialogs::after_save::ThenRun{prompt->then, engine::JsonBox(prompt->args), prompt->generation}};
        auto asked = ask_file(file_dialogs::Save{default_save_name()}, std::move(after));
        if (std::holds_alternative<file_dialogs::asked::AlreadyOpen>(asked)) return Json{{"done", false}};
        if (std::holds_alternative<file_dialogs::asked::Waiting>(asked)) return Json{{"pending", "saveAs"}};
        return std::move(std::get<file_dialogs::asked::Done>(asked).result);
    }
    auto saved = execute("file.save", Json::object());
    if (!saved)
        return std::unexpected(save_failed(saved.error().message(), prompt->then, prompt->args, prompt->generation));
    const bool stored = (saved->is_object() && saved->value("saved", Json(false)) == Json(true)) ||
                        (saved->is_object() && saved->contains("downloaded"));
    if (!safely_saved(stored)) {
        quit_after_prompt = false;
        return Json{{"done", false}};
    }
    // The platform finishes the save later: the command waits for its outcome.
    if (const auto pending = saved->find("pendingSave"); pending != saved->end() && pending->is_number_unsigned()) {
        awaiting_save = AwaitingSave{prompt->then, prompt->args, pending->get<uint64_t>(), prompt->generation,
                                     session->edit_generation};
        status(i18n::t("Waiting for the save to finish…"));
        return Json{{"pending", "save"}};
    }
    return run_after_prompt(prompt->then, prompt->args);
}

bool ZuvaApp::safely_saved(bool saved) {
    if (saved && session->dirty)
        status(
            i18n::t("That format doesn't keep everything, so the document is still open. Save it as a Dore "
                    "document (.docx) to go on."));
    return saved && !session->dirty;
}

std::string ZuvaApp::save_failed(const std::string& error, const std::string& command, const Json& args,
                                 uint64_t generation) {
    std::string message = i18n::fmt(i18n::t("Couldn't save {name}, so it is still open and nothing was lost: {error}"),
                                    {{"name", prompt_name()}, {"error", error}});
    QW_LOG_ERROR(kTarget, "save from the Save Changes prompt failed: {}", error);
    return prompt_again(message, command, args, generation);
}

std::string ZuvaApp::prompt_again(const std::string& message, const std::string& command, const Json& args,
                                  uint64_t generation) {
    status(message);
    if (generation == session->document_generation) dialogs::ask_save_changes(*this, command, args, message);
    return message;
}

std::expected<Json, UiError> ZuvaApp::run_after_prompt(const std::string& command, const Json& args) {
    // An open the answer lets go on reads its file beside the window and goes on from here once
    // it is read (`file_reads::poll`); a script's answer is replied to then.
    if (command == "file.open" && file_reads::reads_beside(*this, args)) {
        file_reads::begin(*this, file_reads::Then::answered, args, std::exchange(answer_reply, nullptr));
        return Json{{"done", true}, {"result", {{"pending", "open"}}}};
    }
    // Run as the user's own; closing the window ends the program once the document is closed.
    auto ran = execute_user(command, args);
    if (command == "file.open" && waits_for_password(ran)) {
        quit_after_prompt = false;
        return Json{{"done", true}, {"result", std::move(*ran)}};
    }
    if (command == "file.open" && args.is_object() && args.contains("path") && args["path"].is_string())
        confirm::after_open(*this, args["path"].get<std::string>(), ran);
    if (!ran) return std::unexpected(std::move(ran.error()));
    Json r = std::move(*ran);
    if (quit_after_prompt && command == "file.close") quit_requested = true;
    quit_after_prompt = false;
    if (host) host->request_repaint();
    return Json{{"done", true}, {"result", std::move(r)}};
}

std::expected<Json, UiError> ZuvaApp::execute(std::string_view id, const Json& params) {
    // An export that writes the file before it answers holds what a long job holds: no texture
    // made ahead and no pixel buffer kept for the next page, whose memory it takes.
    if (!spares_held && (id == "file.exportPdf" || id == "file.exportPng")) {
        hold_page_spares(true);
        auto result = execute(id, params);
        hold_page_spares(false);
        return result;
    }
    // A Change Picture waiting for its file is given up by any command but the picture ones.
    if (id != "picture.change" && id != "insert.picture" && id != "ui.changePicture") change_picture.reset();
    // So is a recipient list the platform was asked for, by any command but the recipient ones.
    if (id != "mailings.recipients" && id != "ui.openRecipientList") recipients_pending = false;
    // With the document closed, the empty session behind it takes no command that needs one.
    if (!document_open() && !works_without_document(id)) {
        std::string message = i18n::t(kNoDocumentOpen);
        tell_failure(message);
        return std::unexpected(std::move(message));
    }
    if (id.starts_with("ui.") || id == "file.autosave") {
        auto answer = id == "file.autosave" ? std::optional(autosave_switch(params)) : ui_command(id, params);
        // An interface id that the interface does not know goes on to the next handler, and at
        // last to the session, which refuses it as an unknown command with the follow-up of
        // every failure.
        if (answer) {
            if (*answer && status_tells_failure) {
                status_message.reset();
                status_tells_failure = false;
            }
            return std::move(*answer);
        }
    }
    if (auto pen = table_pen::toggle(*this, id, params.is_null() ? Json::object() : params)) return std::move(*pen);
    // The citation manager's ids, which the interface's own commands do not know. Its refusals
    // (busy, nothing to answer or cancel) are told in the status line too: its buttons drop the
    // answer.
    if (auto answer = zotero::command(*this, id, params)) {
        if (!*answer) tell_failure(answer->error().message());
        if (*answer && status_tells_failure) {
            status_message.reset();
            status_tells_failure = false;
        }
        return std::move(*answer);
    }
    // A platform that saves only through its own picker takes the document's bytes instead.
    if (services.download &&
        (id == "file.save" || id == "file.saveAs" || id == "file.exportPdf" || id == "file.exportPng"))
        return download_save(id, params.is_null() ? Json::object() : params);
    const uint64_t generation = session->document_generation;
    Json args = params.is_null() ? Json::object() : params;
    // This copy of a password the command carries goes to zeros once the command is done with it.
    struct WipeOnReturn {
        Json& args;
        ~WipeOnReturn() { engine::wipe_passwords(args); }
    } wipe_on_return{args};
    const std::optional<std::string> path_before = session->path;
    engine::CmdResult r = session->run(id, args);
    // A closed document is let go of at once: the empty one behind the closed window takes its place.
    if (r && id == "file.close") close_document();
    if (r && (id == "edit.copy" || id == "edit.cut")) system_clipboard::put_result(services, *r);
    // What follows runs for success and failure alike unless it says otherwise.
    if (session->document_generation != generation) {
        canvas.table_pen_mode = canvas::TablePen::none;
        canvas.table_pen_stroke.reset();
        if (dialogs::save_changes_prompt(*this)) dialog.reset();  // it asked about the document that is gone
        user_saved_path.reset();
        // A file read for an open that waited is no longer wanted once another document is in.
        session->read_open.reset();
        // Another document shows from the top of its first page.
        canvas.scroll_offset.x = canvas.scroll_offset.y = 0;
        canvas.scroll_target = canvas::Offset{};
        canvas.scroll_rest = canvas::Offset{};
        canvas.scroll.pending_x = canvas.scroll.pending_y = 0;
        closed_document.reset();
        if (id != "file.close") forget_document_views();  // a close let go of them already
    }
    // The window is left without a document once the close has worked.
    if (r && id == "file.close") closed_document = session->document_generation;
    // A save makes AutoSave possible only when the document is now the file it wrote: a copy in a
    // format that leaves something out (the document keeps its own file) is no save of that file.
    if (r && (id == "file.save" || id == "file.saveAs") && r->is_object() &&
        r->value("saved", Json(false)) == Json(true)) {
        const auto written = r->find("path");
        if (!session->path && written == r->end())
            user_saved_path.reset();
        else if (session->path && written != r->end() && written->is_string() &&
                 arrivals::same_path(written->get<std::string>(), *session->path))
            user_saved_path = session->path;
    }
    // A renamed file leaves the recent list; the document's file goes to its front below.
    // The path counts as changed unless it names the file the same way component by component.
    if (r && id == "file.rename" && path_before &&
        !(session->path && arrivals::same_path(*path_before, *session->path))) {
        if (user_saved_path == path_before) user_saved_path = session->path;
        std::erase(ui.recent, base::utf8::sanitize(*path_before));
    }
    if (r) keep_user_fonts(services, id, args, *r);
    // A changed unit or region shows in the lengths drawn after it in this frame.
    options::sync(*this);
    // AutoSave and the caret's blink count the idle time from the end of the last command: a long
    // one is no idle time.
    canvas.last_activity_ms = now_ms();
    // The outline shows the headings in the navigation pane, whether or not the command worked.
    if (id == "view.outline") ui.navTab = "headings";
    // Read settings lay the read pages out anew: the reader's place is shown again after it.
    if (id == "view.readMode") canvas.read_anchor.reset();
    if (id == "view.readTextSize" || id == "view.readColumnWidth" || id == "view.readLineSpacing")
        canvas.read_relayout_pending = true;
    follow_caret(id);
    // A failed command still has its dialogs and panes opened.
    take_ui_requests(args);
    if (session->path) remember_recent(base::utf8::sanitize(*session->path));
    if (!session->message.empty()) {
        // A failure's own text is told below, once.
        if (r || session->message != r.error().message()) status(i18n::t_pieces(session->message));
        session->message.clear();
    }
    // What a command leaves for the status line beside its result (Replace All's count, the
    // column selection's hint, a content control's refusal) is shown the same way, once; a note
    // that tells a number is translated with the form the number takes in the language.
    if (!session->status_note.empty()) {
        if (r || session->status_note != r.error().message()) {
            const auto counted = engine::counted_status(*session);
            status(counted ? i18n::plural(counted->one, counted->text, counted->count) : i18n::t(session->status_note));
        }
        session->status_note.clear();
    }
    session->status_count.reset();
    // The table pen stops with its table: after Delete Table, and for the eraser once the caret
    // is in no table (the test gives a reason), whether or not the command worked.
    if (id == "table.deleteTable" ||
        (canvas.table_pen_mode == canvas::TablePen::eraser && engine::cmd::table::in_table(*session))) {
        canvas.table_pen_mode = canvas::TablePen::none;
        canvas.table_pen_stroke.reset();
    }
    if (host) host->request_repaint();
    if (!r) {
        std::string message = r.error().message();
        tell_failure(message);
        return std::unexpected(std::move(message));
    }
    // What the status line said of a failure before is no longer so once something else is
    // done: left for its six seconds, it would say a save failed just after the save worked. A
    // query of the document's state does nothing.
    const bool query = (id.starts_with("document.") && id != "document.setText") || id == "format.state";
    if (status_tells_failure && !query) {
        status_message.reset();
        status_tells_failure = false;
    }
    return std::move(*r);
}

std::expected<Json, UiError> ZuvaApp::download_save(std::string_view id, const Json& args) {
    const bool save = id == "file.save" || id == "file.saveAs";
    const auto given = args.is_object() ? args.find("path") : args.end();
    std::string name = given != args.end() && given->is_string() ? given->get<std::string>() : default_save_name();
    if (id == "file.exportPdf" && !name.ends_with(".pdf")) name += ".pdf";
    if (save && args.is_object() && args.contains("password") && !args["password"].is_null()) {
        const Json& password = args["password"];
        if (!engine::io::can_encrypt(name) || !password.is_string() || password.get_ref<const std::string&>().empty())
            return std::unexpected(std::string(
                "only Dore documents (.docx, .docm, .dotx, .dotm) can be saved with a password, and it can't be empty"));
        if (auto encrypted = session->run("file.encrypt", Json{{"password", password}}); !encrypted)
            return std::unexpected(encrypted.error().message());
    }
    std::optional<std::string_view> password;
    if (save) {
        session->stamp_save();
        if (session->password) password = session->password->view();
    }
    const engine::cmd::file::ExportOptions exported = engine::cmd::file::export_options(*session, args);
    engine::SaveOptions options;
    options.markup = exported.markup;
    options.comments = exported.comments;
    options.wordml2003 = exported.wordml2003;
    auto bytes = engine::io::save_bytes_with(name, session->doc, password, options);
    if (!bytes) return std::unexpected(bytes.error().message());
    const std::size_t count = bytes->size();
    if (services.async_saves) services.async_saves->save_id.reset();
    if (auto handed = services.download(name, std::move(*bytes)); !handed) {
        std::string message =
            i18n::fmt(i18n::t("Couldn't download {name}: {error}"), {{"name", name}, {"error", handed.error()}});
        QW_LOG_ERROR(kTarget, "download of {} failed: {}", name, handed.error());
        status(message);
        return std::unexpected(std::move(message));
    }
    const bool keeps = arrivals::keeps_everything(name);
    if (save && keeps) session->dirty = false;
    const std::optional<uint64_t> pending =
        services.async_saves ? services.async_saves->save_id : std::optional<uint64_t>();
    if (pending) {
        saves_in_flight.push_back(SaveInFlight{name, *pending, session->document_generation, keeps});
        return Json{{"downloaded", name}, {"bytes", count}, {"pendingSave", *pending}};
    }
    return Json{{"downloaded", name}, {"bytes", count}};
}

void ZuvaApp::take_save_outcomes() {
    if (!services.async_saves) return;
    auto outcomes = std::exchange(services.async_saves->outcomes, {});
    for (auto& [save_id, outcome] : outcomes) {
        const auto entry = std::find_if(saves_in_flight.begin(), saves_in_flight.end(),
                                        [id = save_id](const SaveInFlight& f) { return f.save_id == id; });
        if (entry != saves_in_flight.end()) {
            const SaveInFlight gone = *entry;
            saves_in_flight.erase(entry);
            if (std::holds_alternative<async_saves::Saved>(outcome)) {
                QW_LOG_INFO(kTarget, "saved {} through the save picker", gone.name);
            } else {
                if (gone.keeps_everything && gone.generation == session->document_generation) session->dirty = true;
                if (const auto* failed = std::get_if<async_saves::Failed>(&outcome)) {
                    QW_LOG_ERROR(kTarget, "the save picker couldn't save {}: {}", gone.name, failed->error);
                    status(i18n::fmt(i18n::t("Couldn't download {name}: {error}"),
                                     {{"name", gone.name}, {"error", failed->error}}));
                }
            }
        }
        if (!awaiting_save || awaiting_save->save_id != save_id) continue;
        const AwaitingSave waiting = std::move(*awaiting_save);
        awaiting_save.reset();
        if (waiting.generation != session->document_generation) {
            QW_LOG_INFO(kTarget, "the document a held-back {} was for has been replaced; dropped", waiting.command);
            continue;
        }
        if (const auto* failed = std::get_if<async_saves::Failed>(&outcome)) {
            (void)save_failed(failed->error, waiting.command, waiting.args, waiting.generation);
        } else if (std::holds_alternative<async_saves::Cancelled>(outcome)) {
            (void)prompt_again(
                i18n::fmt(i18n::t("Saving {name} was cancelled, so it is still open and nothing was lost."),
                          {{"name", prompt_name()}}),
                waiting.command, waiting.args, waiting.generation);
        } else {
            const bool another =
                std::any_of(saves_in_flight.begin(), saves_in_flight.end(), [&](const SaveInFlight& f) {
                    return f.generation == session->document_generation && f.keeps_everything;
                });
            if (session->dirty || session->edit_generation != waiting.edit_generation || another) {
                dialogs::ask_save_changes(*this, waiting.command, waiting.args);
            } else if (auto ran = run_after_prompt(waiting.command, waiting.args); !ran) {
                status(ran.error().message());
            }
        }
        if (host) host->request_repaint();
    }
}

void ZuvaApp::remember_recent(const std::string& path) {
    if (!ui.recent.empty() && ui.recent.front() == path) return;
    std::erase(ui.recent, path);
    ui.recent.insert(ui.recent.begin(), path);
    if (ui.recent.size() > kRecentPaths) ui.recent.resize(kRecentPaths);
}

void ZuvaApp::follow_caret(std::string_view id) {
    // A caret in an empty story spans the whole story and is still a caret to keep in view: with
    // all of a long text deleted, the view would otherwise stay pages below the caret.
    if (id == "select.all" || (session->selects_whole_story() && !session->selection.is_caret())) {
        canvas.keep_caret_visible = false;
        return;
    }
    for (std::string_view kept : {"view.", "document.", "format.state", "draw."})
        if (id.starts_with(kept)) return;
    canvas.keep_caret_visible = true;
}

std::optional<std::expected<Json, UiError>> ZuvaApp::ui_command(std::string_view id, const Json& args) {
    auto value = [&]() -> const Json* {
        if (!args.is_object()) return nullptr;
        auto it = args.find("value");
        return it == args.end() ? nullptr : &*it;
    };
    auto bool_setting = [&](bool& member, const char* reply) -> std::expected<Json, UiError> {
        const Json* v = value();
        if (v && !v->is_boolean()) return std::unexpected(std::string("`value` must be true or false"));
        if (v) member = v->get<bool>();
        Json out = Json::object();
        out[reply] = member;
        return out;
    };
    if (id == "ui.print" || id == "ui.printSubmit") return printing::submit(*this, args);
    if (id == "ui.printSettings") return printing::settings(*this, args);
    if (id == "ui.tab") {
        std::string tab = text(args, "tab").value_or("Home");
        if (tab == "File")
            ui.backstage = true;
        else {
            ui.tab = tab;
            ui.backstage = false;
        }
        return Json{{"tab", ui.tab}};
    }
    if (id == "ui.backstage") {
        const Json* v = value();
        ui.backstage = (v && v->is_boolean()) ? v->get<bool>() : !ui.backstage;
        if (auto page = text(args, "page")) ui.backstagePage = *page;
        if (auto pane = text(args, "pane")) ui.optionsPane = *pane;
        options_open = ui.backstage && ui.backstagePage == "options";
        return Json{{"backstage", ui.backstage}};
    }
    if (id == "ui.openFileDialog") {
        open_dialog();
        return Json::object();
    }
    if (id == "ui.collapseRibbon") {
        ui.ribbonCollapsed = !ui.ribbonCollapsed;
        return Json{{"collapsed", ui.ribbonCollapsed}};
    }
    if (id == "ui.theme" || id == "ui.dark") {
        const Json* v = value();
        if (id == "ui.theme" && v) {
            auto a = v->is_string() ? theme::appearance_from_code(v->get<std::string>()) : std::nullopt;
            if (!a) return std::unexpected("unknown theme " + quoted_value(*v) + "; use light, dark or system");
            ui.theme = *a;
        } else if (id == "ui.dark") {
            bool dark = (v && v->is_boolean()) ? v->get<bool>() : !ui_is_dark();
            ui.theme = dark ? Appearance::dark : Appearance::light;
        }
        if (host) host->request_repaint();
        if (id == "ui.dark") return Json{{"dark", ui_is_dark()}, {"theme", appearance_code(ui.theme)}};
        return Json{{"theme", appearance_code(ui.theme)}, {"dark", ui_is_dark()}};
    }
    if (id == "ui.animations") {
        if (const Json* v = value()) {
            auto a = v->is_string() ? theme::animations_from_code(v->get<std::string>()) : std::nullopt;
            if (!a)
                return std::unexpected("unknown animations setting " + quoted_value(*v) + "; use system, on or off");
            ui.animations = *a;
        }
        system_animations =
            services.animations_enabled ? std::optional<bool>(services.animations_enabled()) : std::nullopt;
        bool enabled = ui.animations == Animations::on ||
                       (ui.animations == Animations::system && system_animations.value_or(true));
        Json sys = system_animations ? Json(*system_animations) : Json(nullptr);
        return Json{{"animations", animations_code(ui.animations)}, {"enabled", enabled}, {"system", sys}};
    }
    if (id == "ui.language") {
        if (const Json* v = value()) {
            auto norm = v->is_string() ? i18n::normalize_pref(v->get<std::string>()) : std::nullopt;
            if (!norm) {
                std::string codes;
                for (const auto& l : i18n::LANGUAGES) codes += (codes.empty() ? "" : ", ") + std::string(l.code);
                return std::unexpected("unknown language `" + (v->is_string() ? v->get<std::string>() : v->dump()) +
                                       "`; use auto or one of " + codes);
            }
            ui.language = *norm;
        }
        Json available = Json::array();
        for (const auto& l : i18n::LANGUAGES) available.push_back({{"code", l.code}, {"name", l.native_name}});
        if (host) host->request_repaint();
        return Json{{"language", ui.language},
                    {"effective", i18n::effective(ui.language).code},
                    {"available", std::move(available)}};
    }
    if (id == "ui.interfaceSize") {
        const Json* v = nullptr;
        if (args.is_object()) {
            auto it = args.find("percent");
            if (it == args.end()) it = args.find("value");
            if (it != args.end()) v = &*it;
        }
        const std::string bad = "`percent` must be \"auto\" or a number from 50 to 300";
        if (v) {
            std::optional<double> n;
            bool automatic = false;
            if (v->is_number())
                n = v->get<double>();
            else if (v->is_string()) {
                // White space around the number, and the percent signs after it, are left out.
                std::string_view s = base::trim_white_space(v->get_ref<const std::string&>());
                while (s.ends_with('%')) s = base::trim_white_space_end(s.substr(0, s.size() - 1));
                const std::string lower = base::ascii_lower(s);
                if (lower == "auto")
                    automatic = true;
                else {
                    // A decimal number, with an optional sign (no hexadecimal form).
                    std::string_view digits = s;
                    if (digits.starts_with('+')) digits.remove_prefix(1);
                    double d = 0;
                    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
                    if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size()) n = d;
                }
            }
            if (!automatic && (!n || !std::isfinite(*n))) return std::unexpected(bad);
            ui.uiScale.percent =
                automatic
                    ? std::nullopt
                    : std::optional<std::uint16_t>(static_cast<std::uint16_t>(std::clamp(std::round(*n), 50.0, 300.0)));
            legacy_scale.reset();
        }
        const int percent = ui.uiScale.percent
                                ? int(*ui.uiScale.percent)
                                : static_cast<int>(std::clamp(std::round(native_scale * 100.0), 0.0, 65535.0));
        return Json{{"auto", !ui.uiScale.percent.has_value()}, {"percent", percent}};
    }
    if (id == "ui.keytips") {
        const Json* v = value();
        if (v && !v->is_boolean()) return std::unexpected(std::string("`value` must be a boolean"));
        if (v) ui.keytipsEnabled = v->get<bool>();
        if (!ui.keytipsEnabled) {
            keytip_phase = keytips::Phase::Off;
            keytip_typed.clear();
        }
        return Json{{"enabled", ui.keytipsEnabled}};
    }
    if (id == "ui.caretAnimation") return bool_setting(ui.caretAnimation, "caretAnimation");
    if (id == "ui.alignmentGuides") return bool_setting(ui.alignmentGuides, "alignmentGuides");
    if (id == "ui.startScreen") return bool_setting(ui.startScreen, "startScreen");
    if (id == "ui.closeDialog") {
        close_dialogs();
        return Json::object();
    }
    if (id == "ui.recoveryDiscard") return dialogs::recovery_discard(*this, args);
    if (id == "ui.discord") {
        canvas.pending_link = std::string(kSupportPage);
        if (host) host->request_repaint();
        return Json::object();
    }
    if (id == "ui.linkTextBox") {
        const auto target = engine::cmd::objects::text_box_target(*session);
        if (!target || !widgets::enabled(*this, "shape.link"))
            return std::unexpected(std::string("select a text box that isn't linked yet first"));
        canvas.link_source = target->first;
        status(i18n::t("Click the empty text box the text should continue in (Esc cancels)"));
        if (host) host->request_repaint();
        return Json{{"pending", "link"}};
    }
    if (id == "ui.saveChanges") {
        const auto choice = SaveChoice::parse(text(args, "answer").value_or(""));
        if (!choice) return std::unexpected(std::string("`answer` must be save, dontSave or cancel"));
        return answer_save_changes(*choice);
    }
    if (id == "ui.dialog") {
        auto name = text(args, "name");
        if (name == "colors") {
            auto target = colors::target_for("format.color");
            colors = std::make_unique<colors::ColorsDialog>(*target, colors::selection_color(*this));
            if (text(args, "tab") == "custom") colors->tab = 1;
            if (host) host->request_repaint();
            return Json{{"dialog", "colors"}};
        }
        // Every other kind by its name; a name that opens nothing closes the open dialog.
        const auto open = dialogs::open_named(*this, name.value_or(""));
        return Json{{"dialog", open ? Json(*open) : Json(nullptr)}};
    }
    if (id == "ui.openRecipientList") {
        if (services.pick_file) {
            services.pick_file("recipients");
            recipients_pending = true;
        } else {
            (void)ask_file(file_dialogs::Open{"recipients"}, file_dialogs::after::LoadRecipients{});
        }
        return Json{{"pending", recipients_pending}};
    }
    if (id == "ui.fileBrowser") {
        const Json* purpose = args.is_object() && args.contains("purpose") ? &args["purpose"] : nullptr;
        browse_builtin(purpose && purpose->is_string() ? purpose->get<std::string>() : std::string("document"));
        return Json{{"open", file_browser != nullptr}};
    }
    if (id == "ui.makeDefaultApp")
        return std::unexpected(
            std::string("making Velmarrow Dore the default app needs a click in File › Options › General; scripts and "
                        "agents can't change system defaults"));
    if (id == "ui.contextMenu") {
        canvas.context_menu_request = true;
        if (host) host->request_repaint();
        return Json{{"pending", "contextMenu"}};
    }
    if (id == "ui.crop") return crop::toggle(*this);
    if (id == "ui.changePicture") {
        std::optional<std::string> media = selected_picture_media();
        if (!media) return std::unexpected(std::string("select a picture first"));
        change_picture = std::move(media);
        pick_picture();
        return Json{{"pending", true}};
    }
    return std::nullopt;
}

std::expected<Json, UiError> ZuvaApp::insert_or_change_picture(const Json& args) {
    std::optional<std::string> media = std::exchange(change_picture, std::nullopt);
    if (media && selected_picture_media() == media) return run("picture.change", args);
    return run("insert.picture", args);
}

std::optional<std::string> ZuvaApp::selected_picture_media() const {
    // The first object the selection holds (or the caret touches), as the picture commands and
    // the Picture Format tab see it.
    const auto objects = engine::cmd::objects::selected_all(*session, 1);
    const auto* image = objects.empty() ? nullptr : objects.front().second.as<doc::para::obj::Image>();
    if (!image) return std::nullopt;
    return image->media;
}

void ZuvaApp::select_inserted_picture(const Json& result) {
    if (!result.is_object() || !result.contains("media") || result.contains("canvasMember")) return;
    const engine::Selection& sel = session->selection;
    if (!sel.is_caret() || sel.focus.off < 3) return;
    const auto* para = session->doc.para(sel.focus.story, sel.focus.path);
    const auto* object = para ? para->object_at(sel.focus.off - 3) : nullptr;
    if (!object) return;
    using K = doc::para::ObjectKind;
    const K kind = object->kind();
    if (kind != K::image && kind != K::graphic && kind != K::shape && kind != K::group) return;
    doc::Pos anchor = sel.focus;
    anchor.off -= 3;
    session->selection = engine::Selection{anchor, sel.focus};
}

void ZuvaApp::take_ui_requests(const Json& last_args) {
    for (const engine::JsonBox& box : std::exchange(session->ui_requests, {})) {
        const Json& request = box.get();
        // A close asked for by a step of a macro (a close run by itself has closed the document
        // already) ends the program. Unsaved changes are asked about first, whatever the step's
        // arguments say (only a script's own close through the control channel may discard them
        // unasked), and the answer that lets the close go on ends it.
        if (request.is_object() && request.contains("close") && document_open()) {
            if (session->dirty) {
                options_open = false;
                dialogs::ask_save_changes(*this, "file.close", Json::object());
                quit_after_prompt = true;
            } else {
                quit_requested = true;
            }
            continue;
        }
        // Split divides the page area into two panes over the document, each with its own
        // scroll offset, both starting where the pages stand; again, it ends the split, the pane
        // last clicked staying.
        if (text(request, "toggle") == std::optional<std::string>("split")) {
            if (canvas.split) {
                canvas.split.reset();
            } else {
                canvas.split.emplace();
                canvas.split->other_x = canvas.scroll_offset.x;
                canvas.split->other_y = canvas.scroll_offset.y;
                canvas.keep_caret_visible = true;  // the caret's pane is half as high now
            }
        }
        // A search started without a text puts the keyboard into the Navigation pane's search box.
        if (text(request, "focus") == std::optional<std::string>("navSearch")) focus_nav_search = true;
        auto open = text(request, "open");
        if (open == "openFile") {
            open_dialog();
        } else if (open == "saveAs") {
            (void)save_as_dialog();
        } else if (open == "insertPicture") {
            pick_picture();
        } else if (open == "addFont") {
            if (services.pick_file)
                services.pick_file("font");
            else
                (void)ask_file(file_dialogs::Open{"font"}, file_dialogs::after::AddFont{});
        } else if (open == "options") {
            ui.backstage = true;
            ui.backstagePage = "options";
            if (auto pane = text(request, "pane")) ui.optionsPane = *pane;
            options_open = true;
        } else if (open == "print") {
            ui.backstage = true;
            ui.backstagePage = "print";
            options_open = false;
        } else if (open == "newWindow") {
            // A window of its own would be another run of the program with a copy of the
            // document, and the two would save over each other: the request is answered, not
            // carried out.
            status(
                i18n::t("New Window isn't available: a document opens in one window only, so that two windows "
                        "never save over each other."));
        } else if (open) {
            // The other names are dialogs, each taking the place of the one open; a name that is
            // not one, or a dialog that declines, leaves none open. Paste Special offers what the
            // request carries. The ribbon customisation opens on the toolbar page when the command
            // asked for it.
            const auto page = text(last_args, "page");
            if (open == "customizeRibbon" && (page == "qat" || page == "quickAccess")) open = "customizeQuickAccess";
            dialog =
                open == "pasteSpecial" ? dialogs::paste_special(*this, request) : dialogs::Dialog::open(*open, *this);
        }
    }
}

// ---- frame logic ----

std::optional<Appearance> ZuvaApp::wanted_appearance() const { return theme::detail::resolve(ui.theme, desktop_dark); }

void ZuvaApp::take_desktop_answers() {
    if (!desktop_theme) return;
    std::optional<std::optional<bool>> last;
    while (auto answer = desktop_theme->try_recv()) last = *answer;
    if (last && *last) desktop_dark = *last;
}

void ZuvaApp::logic() {
    // Kept: a script's double click stays a double click however long the frames between its
    // presses take (a slow frame would otherwise split it into two single clicks).
    follow_scripted_clicks();
    // Interface language for this frame; a change of it is the session's editing language too.
    const i18n::LangInfo& language = i18n::effective(ui.language);
    i18n::CURRENT = language;
    if (editing_language != language.code) {
        session->set_editing_language(language.editing_tag ? std::optional<std::string>(*language.editing_tag)
                                                           : std::nullopt);
        editing_language = std::string(language.code);
    }
    // The lengths shown this frame take the session's unit and decimal separator.
    options::sync(*this);
    take_save_outcomes();
    take_desktop_answers();
    run_held_commands();
    if (auto want = wanted_appearance(); want != applied_appearance) {
        theme::apply(*want);
        applied_appearance = want;
    }
    // An interface size stored in the older form becomes a percentage of the display's pixels.
    if (legacy_scale) {
        const double v = static_cast<double>(native_scale) * *legacy_scale;
        ui.uiScale.percent =
            std::isfinite(v)
                ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(std::clamp(std::round(v), 50.0, 300.0)))
                : std::nullopt;
        legacy_scale.reset();
    }
    // Animations.
    system_animations = services.animations_enabled ? std::optional<bool>(services.animations_enabled()) : std::nullopt;
    bool animations =
        ui.animations == Animations::on || (ui.animations == Animations::system && system_animations.value_or(true));
    if (applied_animations != animations) {
        theme::apply_animations(animations);
        applied_animations = animations;
    }
    printing::poll(*this);
    poll_printing();
    pdf_export::poll(*this);
    // A file read beside the window opens here, where a script's request would have opened it.
    file_reads::poll(*this);
    // Scripting requests: every request that has arrived is answered in this frame.
    // Each runs inside the automation roots: its file reads and writes stay in the allowed folders.
    if (control_requests)
        while (auto request = control_requests->try_recv()) {
            engine::file_access::Scope scope(script_paths::automation_roots());
            handle_request(std::move(*request));
        }
    zotero::poll(*this);
    read_aloud::poll(*this);
    // Change Picture replaces the picture that was selected, only while it still is.
    if (change_picture && selected_picture_media() != change_picture) change_picture.reset();
    (void)poll_file_dialog();
    take_delivered();
    user_fonts_tick();
    // Kept: the pixel buffers and heap pages a closed or large document left are given back to the
    // system; otherwise the window would hold the largest document's memory for the rest of the run.
    // 5,228 pages: 278 MiB open and 80 MiB once closed, against 355 and 173 MiB without
    // (bench_program BM_ResidentMemoryAfterClose, QW_PDF_BENCH_FILE).
    memory_tick();
    recovery_tick();
    autosave_tick();
    poll_screenshots();
    // Queued input flows one step a frame.
    if (!scripted_input.empty() && host) host->request_repaint();
    // Files dropped on the window come after AutoSave: a document it writes now is replaced as a
    // saved one.
    take_dropped_files();
    if (services.edited) services.edited(session->dirty);
}

void ZuvaApp::recovery_tick() {
    const uint64_t generation = session->document_generation;
    session->recovery_tick();
    if (session->document_generation != generation) {
        // A restored copy took the document's place: the window goes back to it, and a save
        // the user made of the document before is none of this one's. The colour dialog closes
        // too: it shows the replaced document's colour as the current one.
        user_saved_path.reset();
        dialog.reset();
        colors.reset();
        ui.backstage = false;
        options_open = false;
        canvas.focus_request = true;
    }
    // Once the list of the copies an earlier run left has come, they are offered once: the File
    // view opens on its Recover page, unless the document in the window has changes of its own.
    if (const auto* service = session->recovery.get(); !recovery_offered && service && service->enabled) {
        recovery_offered = true;
        if (!service->documents.empty() && !session->dirty) {
            ui.backstage = true;
            ui.backstagePage = "recover";
            options_open = false;
        }
    }
    if (auto wait = session->recovery_wait(); wait && host)
        host->request_repaint(static_cast<uint32_t>(std::min<int64_t>(wait->count(), 60'000)));
}

void ZuvaApp::take_dropped_files() {
    // Each file becomes one command, chosen by its name; what a failure says is the command's own
    // report, and the File view is left to the commands.
    for (const std::string& path : std::exchange(dropped_files, {})) {
        // A name that is not UTF-8 would be made into another name, which is another file or none.
        if (!base::utf8::valid(path)) continue;
        arrivals::Command c = arrivals::dropped_file(path);
        // A workbook is loaded as the picked one is: several sheets ask which, else the status
        // line counts the recipients.
        (void)(c.id == "mailings.recipients" ? load_recipients(c.args) : run(c.id, c.args));
    }
}

void ZuvaApp::take_delivered() {
    auto take = [](const std::shared_ptr<Services::Delivered>& list) {
        std::vector<std::pair<std::string, std::string>> items;
        if (!list) return items;
        const std::lock_guard lock(list->mutex);
        items = std::exchange(list->items, {});
        return items;
    };
    for (auto& [name, bytes] : take(services.delivered_files)) {
        const std::string lower = base::ascii_lower(name);
        const bool asked = std::exchange(recipients_pending, false);
        const bool workbook = engine::cmd::mailings::is_spreadsheet_name(lower);
        const bool recipient_text = (lower.size() >= 4 && (lower.ends_with(".csv") || lower.ends_with(".tsv"))) ||
                                    (asked && lower.ends_with(".txt"));
        if (!workbook && !recipient_text) recipients_pending = asked;
        const std::string data = xml::base64::encode(bytes);
        std::expected<Json, UiError> r;
        if (workbook)
            r = load_recipients(Json{{"path", name}, {"data", data}});
        else if (quirewell::fonts::user::is_font_file_name(lower))
            r = run("font.add", Json{{"name", name}, {"data", data}});
        else if (recipient_text)
            r = load_recipients(Json{{"path", name}, {"csv", formats::txt::decode(bytes)}});
        else if (!arrivals::is_picture_name(lower))
            r = run("file.open", Json{{"path", name}, {"data", data}});
        else
            r = insert_or_change_picture(Json{{"data", data}});
        if (r) ui.backstage = false;
    }
    std::vector<std::pair<std::string, std::string>> pictures = take(services.delivered_pictures);
    if (pictures.empty()) return;
    const bool target = !dialog && !pending_dialog && !file_browser && !ui.backstage && canvas.had_focus;
    for (const auto& picture : pictures) {
        if (!target) {
            QW_LOG_DEBUG(kTarget, "pasted picture ignored: the document is not the edit target");
            continue;
        }
        (void)insert_or_change_picture(Json{{"data", xml::base64::encode(picture.second)}});
    }
}

void ZuvaApp::autosave_tick() {
    if (!session->autosave || autosave_block() || !session->dirty || !document_open()) return;
    // What the answer would discard is not written meanwhile.
    if (changes_in_question()) return;
    const double now = now_ms();
    if (now - last_autosave_ms > 2500 && now - canvas.last_activity_ms > 1500) {
        last_autosave_ms = now;  // a failing save is tried again no sooner than 2.5 s later
        auto r = session->run("file.save", Json::object());
        if (!r) {
            QW_LOG_WARN(kTarget, "AutoSave failed: {}", r.error().message());
            // The status line says it below, with what it means for AutoSave; the session's
            // own failure text would take its place after the next command, which it is not of.
            session->message.clear();
            user_saved_path.reset();
            status(i18n::fmt(i18n::t("AutoSave failed: {error}. Save the document to turn AutoSave back on."),
                             {{"error", r.error().message()}}));
        }
    }
    if (host && session->dirty && !autosave_block()) host->request_repaint(1000);
}

std::optional<AutoSaveBlock> ZuvaApp::autosave_block() const {
    return arrivals::autosave_block(session->path, user_saved_path, static_cast<bool>(services.download));
}

std::expected<Json, UiError> ZuvaApp::autosave_switch(const Json& args) {
    const std::optional<AutoSaveBlock> block = autosave_block();
    const auto value = args.is_object() ? args.find("value") : args.end();
    const bool on = value != args.end() && value->is_boolean() ? value->get<bool>() : !(session->autosave && !block);
    if (on && block) return std::unexpected(block->reason());
    // The session's AutoSave switch is the window's too, not a copy of it: a copy would leave a
    // macro's own file.autosave answered {"value": true} while the timed save stays off.
    session->autosave = on;
    if (host) host->request_repaint();
    return Json{{"value", on}};
}

bool ZuvaApp::changes_in_question() const { return dialogs::save_changes_prompt(*this) || loss_form; }

bool ZuvaApp::close_requested() {
    // A print job is waited for while it is being submitted, its pages written included: closing
    // the window would cancel it unseen.
    if (print.job) {
        status(i18n::t("Wait for the print job to finish submitting before closing."));
        return false;
    }
    if (quit_requested || !session->dirty || !document_open()) return true;
    // Ask about the unsaved changes; the answer closes the document and then the program.
    quit_after_prompt = true;
    (void)run("file.close", Json::object());
    return false;
}

void ZuvaApp::poll_printing() {
    print.poll([this](uint32_t ms) {
        if (host) host->request_repaint(ms);
    });
    const auto& now = print.status;
    if (!now) {
        print_reported.reset();
        return;
    }
    if (print_reported && *print_reported == *now) return;
    print_reported = now;
    namespace st = tolvane::ui::printing::status;
    if (std::holds_alternative<st::Submitted>(*now) || std::holds_alternative<st::Failed>(*now) ||
        std::holds_alternative<st::WorkerStopped>(*now))
        status(printing::feedback(*now));
}

// ---- scripting ----

void ZuvaApp::handle_request(ControlRequest request) {
    const std::string& m = request.method;
    const Json& p = request.params.get();
    auto reply = [&](Json value) { request.reply.send(engine::JsonBox(std::move(value))); };
    auto fail = [&](std::string message) { reply(control::err(std::move(message))); };
    auto queue = [&](std::vector<InputEvent> events) -> bool {
        if (scripted_input.size() + events.size() > kScriptedInputLimit) {
            fail("too much scripted input is waiting; try again once it has been taken");
            return false;
        }
        const double arrived = input_clock_ms();
        for (auto& e : events) {
            e.arrived_ms = arrived;
            scripted_input.push_back(std::move(e));
        }
        if (host) host->request_repaint();
        return true;
    };
    auto move_to = [](float x, float y) {
        InputEvent e;
        e.kind = InputEvent::Kind::pointer_moved;
        e.x = x;
        e.y = y;
        return e;
    };
    auto button_event = [](float x, float y, Button b, bool pressed, Mods md) {
        InputEvent e;
        e.kind = InputEvent::Kind::pointer_button;
        e.x = x;
        e.y = y;
        e.button = b;
        e.pressed = pressed;
        e.mods = md;
        return e;
    };
    auto click_events = [&](Button b, uint64_t n, Mods md, float x, float y) {
        std::vector<InputEvent> events{move_to(x, y)};
        n = std::clamp<uint64_t>(n, 1, 3);
        for (uint64_t i = 0; i < n; ++i) {
            events.push_back(button_event(x, y, b, true, md));
            events.back().clicks = static_cast<uint8_t>(i + 1);
            events.push_back(button_event(x, y, b, false, md));
        }
        return events;
    };

    if (m == "ui.click" || m == "ui.press" || m == "ui.release" || m == "ui.move" || m == "ui.wheel") {
        auto x = number(p, "x"), y = number(p, "y");
        if (!x || !y) return fail("missing x/y");
        std::vector<InputEvent> events;
        if (m == "ui.click") {
            Button b = text(p, "button") == std::optional<std::string>("right") ? Button::secondary : Button::primary;
            events = click_events(b, count(p, "count").value_or(1), mods(p), *x, *y);
        } else if (m == "ui.move") {
            events = {move_to(*x, *y)};
        } else if (m == "ui.wheel") {
            InputEvent w;
            w.kind = InputEvent::Kind::wheel;
            w.x = *x;
            w.y = *y;
            w.dx = number(p, "dx").value_or(0);
            w.dy = number(p, "dy").value_or(0);
            const auto unit = control_text(p, "unit");
            w.unit = unit == "line" ? WheelUnit::lines : unit == "page" ? WheelUnit::pages : WheelUnit::points;
            const auto phase = control_text(p, "phase");
            w.phase = phase == "start" ? WheelPhase::start : phase == "end" ? WheelPhase::end : WheelPhase::moving;
            w.mods = mods(p);
            events = {move_to(*x, *y), w};
        } else {
            events = {move_to(*x, *y), button_event(*x, *y, Button::primary, m == "ui.press", mods(p))};
        }
        if (queue(std::move(events))) reply(control::ok(Json{{"queued", true}}));
        return;
    }
    if (m == "ui.slowFrames" && under_test()) {
        auto ms = number(p, "ms");
        if (!ms || !(*ms >= 0 && *ms <= 2000)) return fail("`ms` must be a number of milliseconds from 0 to 2000");
        scripted_step_delay = std::chrono::milliseconds(static_cast<int64_t>(*ms));
        reply(control::ok(Json::object()));
        return;
    }
    if (m == "ui.clickText") {
        auto x = number(p, "x"), y = number(p, "y");
        if (!x || !y) return fail("missing x/y");
        const auto at = canvas::page_to_screen(*this, count(p, "page").value_or(0), *x, *y);
        if (!at) return fail("page not on screen");
        const auto [sx, sy] = *at;
        if (queue(click_events(Button::primary, count(p, "count").value_or(1), mods(p), sx, sy)))
            reply(control::ok(Json{{"queued", true}, {"screen", Json::array({sx, sy})}}));
        return;
    }
    if (m == "ui.drag") {
        auto x = number(p, "x"), y = number(p, "y"), tx = number(p, "toX"), ty = number(p, "toY");
        if (!x || !y || !tx || !ty) return fail("missing x/y/toX/toY");
        uint64_t steps = std::clamp<uint64_t>(count(p, "steps").value_or(8), 1, 100);
        Mods md = mods(p);
        std::vector<InputEvent> events{move_to(*x, *y), button_event(*x, *y, Button::primary, true, md)};
        for (uint64_t i = 1; i <= steps; ++i) {
            float f = static_cast<float>(i) / static_cast<float>(steps);
            events.push_back(move_to(*x + (*tx - *x) * f, *y + (*ty - *y) * f));
        }
        events.push_back(button_event(*tx, *ty, Button::primary, false, md));
        if (queue(std::move(events))) reply(control::ok(Json{{"queued", true}}));
        return;
    }
    if (m == "ui.key") {
        auto name = text(p, "key");
        int key = name ? resolve_key(*name) : 0;
        if (!key) return fail("unknown key");
        InputEvent e;
        e.kind = InputEvent::Kind::key;
        e.key = key;
        e.mods = mods(p);
        e.pressed = true;
        // The modifiers go up with the key, as a user's fingers do: text typed after a chord is
        // not taken for more of the chord.
        InputEvent r = e;
        r.pressed = false;
        r.mods = Mods{};
        if (queue({e, r})) reply(control::ok(Json{{"queued", true}}));
        return;
    }
    if (m == "ui.text") {
        const auto t = control_text(p, "text");
        if (!t) return fail("missing text");
        InputEvent e;
        e.kind = InputEvent::Kind::text;
        e.text = std::string(*t);
        if (queue({e})) reply(control::ok(Json{{"queued", true}}));
        return;
    }
    if (m == "ui.focus") {
        if (host) host->focus_window();
        canvas.focus_request = true;
        if (host) host->request_repaint();
        return reply(control::ok(Json::object()));
    }
    if (m == "ui.resize") {
        auto w = number(p, "width"), h = number(p, "height");
        if (!w || !h) return fail("missing width/height");
        // A window beyond what the window system and the graphics driver can hold ends the program.
        if (!(*w >= 1 && *w <= 16384 && *h >= 1 && *h <= 16384))
            return fail("`width` and `height` must be from 1 to 16384 points");
        if (host) host->set_inner_size(*w, *h);
        return reply(control::ok(Json::object()));
    }
    if (m == "ui.render") {
        if (!document_open()) return fail(std::string(kNoDocument));
        if (auto path = text(p, "path")) {
            Json args = {{"path", *path},
                         {"page", count(p, "page").value_or(1)},
                         {"scale", number(p, "scale") ? Json(*number(p, "scale")) : Json(2.0)}};
            if (auto checked = script_paths::check_write(*path, script_paths::default_roots()); !checked)
                return fail(checked.error().message());
            auto r = session->run("file.exportPng", args);
            return reply(r ? control::ok(*r) : control::err(r.error().message()));
        }
        auto picture = control::render_png(*this, count(p, "page").value_or(1), number(p, "scale").value_or(2.0f));
        return reply(picture ? control::ok(std::move(*picture)) : control::err(picture.error().message()));
    }
    if (m == "ui.screenshot") {
        std::optional<std::string> path = text(p, "path");
        std::filesystem::path file;
        if (path) {
            auto checked = script_paths::check_write(*path, script_paths::default_roots());
            if (!checked) return fail(checked.error().message());
            file = std::move(*checked);
        }
        const uint64_t id = ++screenshot_seq;
        const double now = now_ms();
        screenshots_due.push_back({id, now + 120, 0});
        screenshot_replies.push_back(
            {id, path, std::make_shared<ReplySender>(std::move(request.reply)), now + 8000, std::move(file)});
        return;
    }
    if (m == "ui.inspect") {
        // The program's own tests may ask for the heap measured now ({"heap": true}).
        const auto heap = p.is_object() ? p.find("heap") : p.end();
        const bool heap_now = under_test() && heap != p.end() && *heap == true;
        return reply(control::ok(for_scripts(inspect(heap_now), dialog ? dialog->to_json() : Json(nullptr))));
    }
    if (m == "ui.parity") return reply(control::ok(engine::catalog::parity(*session->registry)));
    if (m == "engine.commands") {
        std::string search;
        if (auto s = text(p, "search")) search = *s;
        for (char& c : search)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        auto lower = [](std::string_view s) {
            std::string out(s);
            for (char& c : out)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            return out;
        };
        Json list = Json::array();
        for (const auto& record : session->registry->records()) {
            if (!search.empty()) {
                bool keep = false;
                for (std::string_view field : {record.id, record.title, record.location, record.args})
                    if (lower(field).find(search) != std::string::npos) keep = true;
                if (!keep) continue;
            }
            bool enabled = !record.enabled || !record.enabled(*session);
            list.push_back({{"id", record.id},
                            {"label", record.title},
                            {"location", record.location},
                            {"shortcut", record.shortcut},
                            {"params", record.args},
                            {"enabled", enabled}});
        }
        for (auto& entry : printing::commands(*this)) {
            if (!search.empty()) {
                bool keep = false;
                for (const char* field : {"id", "label", "location", "params"})
                    if (lower(entry[field].get<std::string>()).find(search) != std::string::npos) keep = true;
                if (!keep) continue;
            }
            list.push_back(std::move(entry));
        }
        return reply(control::ok(std::move(list)));
    }
    if (m == "document.inspect") {
        if (!document_open()) return fail(std::string(kNoDocument));
        auto r = session->run("document.inspect", p);
        return reply(r ? control::ok(*r) : control::err(r.error().message()));
    }
    if (m == "app.quit") {
        // Quitting from a script never drops unsaved work silently: it takes {"force": true}. The
        // window closes unasked after a script's quit, so without this the changes would be lost.
        if (session->dirty && document_open() && !force_given(p)) return fail(std::string(kUnsavedQuit));
        quit_requested = true;
        if (host) host->request_repaint();
        return reply(control::ok(Json::object()));
    }
    std::string id;
    Json args;
    if (m == "engine.execute" || m == "command") {
        auto c = text(p, "command");
        if (!c) c = text(p, "id");
        if (!c) return fail("missing `command`");
        id = *c;
        if (p.is_object() && p.contains("params") && !p["params"].is_null())
            args = p["params"];
        else
            args = Json::object();
    } else {
        id = m;
        args = p;
    }
    if (id == "file.close" && session->dirty && document_open() && !force_given(args))
        return fail(std::string(kUnsaved));
    // A file is read beside the window; the reply comes once it is open.
    if (id == "file.open" && file_reads::reads_beside(*this, args)) {
        engine::wipe_passwords(request.params.get());
        file_reads::begin(*this, file_reads::Then::reply, args,
                          std::make_shared<ReplySender>(std::move(request.reply)));
        engine::wipe_passwords(args);
        return;
    }
    // The answer to the unsaved-changes prompt may let an open go on whose file is read beside
    // the window: its reply then comes once the document is open, with the open's result.
    if (id == "ui.saveChanges") {
        auto sender = std::make_shared<ReplySender>(std::move(request.reply));
        answer_reply = sender;
        auto r = execute(id, args);
        const bool taken = !answer_reply;
        answer_reply.reset();
        if (!taken) sender->send(engine::JsonBox(r ? control::ok(std::move(*r)) : control::err(r.error().message())));
        return;
    }
    // A command that needs pages the layout under way has not come to is answered once they are
    // laid out, the window and the other connections going on meanwhile.
    if (document_open())
        if (const auto need = session->layout_need(id, args); need && session->layout_waits(*need)) {
            held_commands.push_back(HeldCommand{id, engine::JsonBox(args), session->document_generation,
                                                std::make_shared<ReplySender>(std::move(request.reply)),
                                                engine::file_access::current()});
            if (host) host->request_repaint(50);
            return;
        }
    auto r = execute(id, args);
    if (r) focus_new_comment(*this, id, *r);
    // The strings that carried a password go once the command has run.
    engine::wipe_passwords(args);
    engine::wipe_passwords(request.params.get());
    reply(r ? control::ok(std::move(*r)) : control::err(r.error().message()));
}

Json ZuvaApp::inspect(bool heap_now) const {
    Json out = Json::object();
    out["ui"] = sorted(prefs().serialize());
    out["view"] = sorted(session->view.to_json());
    out["dialog"] = options_open ? Json{{"name", "options"}, {"pane", ui.optionsPane}} : Json(nullptr);
    if (notice)
        out["dialog"] = {{"name", "notice"}, {"dialog", "notice"}, {"form", Json::parse(notice->to_json().dump())}};
    if (loss_form)
        out["dialog"] = {
            {"name", "saveLoss"}, {"dialog", "saveLoss"}, {"form", Json::parse(loss_form->to_json().dump())}};
    if (dialog) out["dialog"] = dialog->to_json();
    out["dialogItems"] = dialogs::drawn_items();
    if (colors) {
        const colors::ColorsDialog& d = *colors;
        const auto* target = std::get_if<colors::Target>(&d.target);
        out["dialog"] = {{"name", "colors"},
                         {"dialog", "colors"},
                         {"form",
                          {{"hex", d.hex},
                           {"rgb", d.rgb.hex()},
                           {"current", d.current ? Json(d.current->hex()) : Json(nullptr)},
                           {"tab", d.tab == 0 ? "standard" : "custom"},
                           {"model", d.model == colors::Model::rgb ? "rgb" : "hsl"},
                           {"target", target ? Json(target->id) : Json(nullptr)}}}};
    }
    float w = host ? host->window_width() : 0, h = host ? host->window_height() : 0;
    out["window"] = Json::array({engine::f32_value(w), engine::f32_value(h)});
    {
        auto state = [](std::optional<bool> v) { return v ? Json(*v) : Json(nullptr); };
        out["windowState"] = {{"fullScreen", state(host ? host->full_screen() : std::nullopt)},
                              {"maximized", state(host ? host->maximized() : std::nullopt)}};
    }
    out["canvasRect"] = canvas.canvas_rect ? rect_json(*canvas.canvas_rect) : Json(nullptr);
    out["dialogRect"] = dialog && dialog_rect ? rect_json(*dialog_rect) : Json(nullptr);
    out["panes"] = panes::placed_json(*this);
    {
        static constexpr const char* kPhases[] = {"off", "tabs", "controls"};
        Json badges = Json::array();
        for (const keytips::Badge& b : ribbon_state_->keytip_shown)
            badges.push_back({{"code", b.code}, {"rect", rect_json(b.rect)}});
        // At the control level, each target of the tab with its code.
        Json targets = Json::array();
        if (keytip_phase == keytips::Phase::Controls) {
            const auto rows = keytips::controls(ui.tab);
            const auto codes = keytips::letters_for(*session->registry, ui.tab);
            for (std::size_t i = 0; i < rows.size() && i < codes.size(); ++i)
                targets.push_back({{"code", codes[i]}, {"id", rows[i].id()}, {"label", rows[i].label}});
        }
        out["keytips"] = {{"phase", kPhases[static_cast<int>(keytip_phase)]},
                          {"typed", keytip_typed},
                          {"badges", std::move(badges)},
                          {"targets", std::move(targets)}};
    }
    out["readAloud"] = {{"status", session->read_aloud ? session->read_aloud->status() : Json(nullptr)},
                        {"player", session->read_aloud && session->read_aloud->open && read_aloud_player_->rect
                                       ? rect_json(*read_aloud_player_->rect)
                                       : Json(nullptr)},
                        {"highlight", nullptr}};
    if (const auto reading = read_aloud::highlight(*session))
        out["readAloud"]["highlight"] = {{"start", engine::cmd::pos_json(reading->first)},
                                         {"end", engine::cmd::pos_json(reading->second)}};
    Json pages = Json::array(), current = Json::array();
    pages.get_ref<Json::array_t&>().reserve(canvas.page_rects.size());
    current.get_ref<Json::array_t&>().reserve(canvas.page_rects.size());
    for (std::size_t i = 0; i < canvas.page_rects.size(); ++i) {
        pages.get_ref<Json::array_t&>().push_back(rect_json(canvas.page_rects[i]));
        current.get_ref<Json::array_t&>().emplace_back(i < canvas.pages_current.size() && canvas.pages_current[i]);
    }
    out["pages"] = std::move(pages);
    out["pagesCurrent"] = std::move(current);
    out["scale"] = engine::f32_value(canvas.last_scale);
    out["caret"] = nullptr;
    if (document_open())
        if (auto caret = canvas::caret_screen(*this))
            out["caret"] = {{"x", engine::f32_value(caret->x)},
                            {"y", engine::f32_value(caret->y)},
                            {"h", engine::f32_value(caret->h)}};
    Json balloons = Json::array();
    // A card's size is told as the distance between its corners, so a corner that is no number
    // leaves its width or height none either.
    for (const auto& r : canvas.balloon_rects)
        balloons.push_back(
            {{"id", r.id}, {"rect", rect_json(ScreenRect{r.min_x, r.min_y, r.max_x - r.min_x, r.max_y - r.min_y})}});
    out["balloons"] = std::move(balloons);
    out["balloon"] = canvas.selected_balloon ? Json(*canvas.selected_balloon) : Json(nullptr);
    out["contextMenu"] = {
        {"open", canvas.context_menu_open},
        {"anchor", canvas.context_menu_anchor ? Json::array({engine::f32_value(canvas.context_menu_anchor->first),
                                                             engine::f32_value(canvas.context_menu_anchor->second)})
                                              : Json(nullptr)}};
    out["object"] = nullptr;
    out["objectDrag"] = nullptr;
    out["resizeDrag"] = nullptr;
    if (const auto& d = canvas.resize_drag) {
        static constexpr const char* kKinds[] = {"column", "row", "corner"};
        out["resizeDrag"] = {{"kind", kKinds[static_cast<int>(d->target.kind)]},
                             {"index", d->target.index},
                             {"page", d->page},
                             {"start", Json::array({engine::f32_value(d->start.x), engine::f32_value(d->start.y)})},
                             {"now", Json::array({engine::f32_value(d->now.x), engine::f32_value(d->now.y)})}};
    }
    Json tables = Json::array();
    if (auto laid = document_open() ? session->view_layout() : nullptr) {
        // The tables of the pages in view as drawn: their border x and row tops and bottoms on screen.
        for (std::size_t i = 0; i < canvas.page_rects.size() && i < laid->pages.size(); ++i) {
            const ScreenRect& pr = canvas.page_rects[i];
            if (!canvas.viewport_rect || pr.y > canvas.viewport_rect->y + canvas.viewport_rect->h ||
                pr.y + pr.h < canvas.viewport_rect->y)
                continue;
            const float sc = canvas::page_scale(pr, *laid, i, canvas.last_scale);
            for (const auto& g : engine::cmd::table_resize::tables_on(*laid, session->doc, i)) {
                Json borders = Json::array(), rows = Json::array();
                for (float x : g.borders) borders.push_back(engine::f32_value(pr.x + x * sc));
                for (const auto& r : g.rows)
                    rows.push_back(
                        Json::array({engine::f32_value(pr.y + r.top * sc), engine::f32_value(pr.y + r.bottom * sc)}));
                tables.push_back(
                    {{"page", i}, {"path", g.path.ix}, {"borders", std::move(borders)}, {"rows", std::move(rows)}});
            }
        }
        if (auto act = objects::active(*this, *laid); act && act->hit.page < canvas.page_rects.size()) {
            const ScreenRect& pr = canvas.page_rects[act->hit.page];
            const float sc = canvas::page_scale(pr, *laid, act->hit.page, canvas.last_scale);
            out["object"] = {{"rect", rect_json(ScreenRect{pr.x + act->hit.rect.x * sc, pr.y + act->hit.rect.y * sc,
                                                           act->hit.rect.w * sc, act->hit.rect.h * sc})},
                             {"caretBox", act->caret_box}};
        }
        if (const auto& d = canvas.object_drag) {
            static constexpr const char* kModes[] = {"move", "resize", "turn"};
            const frame::Box& r = d->drag.rect;
            out["objectDrag"] = {{"mode", d->end ? "connectorEnd" : kModes[static_cast<int>(d->drag.mode)]},
                                 {"moved", d->drag.moved},
                                 {"page", d->drag.page},
                                 {"rect", Json::array({engine::f32_value(r.x), engine::f32_value(r.y),
                                                       engine::f32_value(r.w), engine::f32_value(r.h)})},
                                 {"preview", d->preview.has_value()},
                                 {"guides", d->guides.size()}};
        }
    }
    out["tables"] = std::move(tables);
    out["tableDrag"] = nullptr;
    if (const auto& d = canvas.table_drag) {
        static constexpr const char* kSpots[] = {"moveHandle",   "insertRow", "insertColumn",
                                                 "selectColumn", "selectRow", "selectCell"};
        out["tableDrag"] = {{"spot", kSpots[static_cast<int>(d->target.spot.kind)]},
                            {"page", d->page},
                            {"start", Json::array({engine::f32_value(d->start.x), engine::f32_value(d->start.y)})},
                            {"now", Json::array({engine::f32_value(d->now.x), engine::f32_value(d->now.y)})}};
    }
    out["readBar"] = canvas.read_bar ? *canvas.read_bar : Json(nullptr);
    out["miniToolbar"] = canvas.mini_rect ? rect_json(*canvas.mini_rect) : Json(nullptr);
    out["linkTip"] = canvas.link_tip ? Json(*canvas.link_tip) : Json(nullptr);
    out["linkTipText"] = canvas.link_tip ? Json(canvas::link_tip_text(*canvas.link_tip)) : Json(nullptr);
    out["crop"] = nullptr;
    if (const auto target = crop::active(*this)) {
        Json drag = nullptr;
        if (const auto& d = canvas.crop_drag) {
            Json cut = Json::array();
            for (float v : d->crop) cut.push_back(engine::f32_value(v));
            drag = {{"handle", Json::array({d->handle.dx, d->handle.dy})},
                    {"moved", d->moved},
                    {"crop", std::move(cut)},
                    {"size", Json::array({engine::f32_value(d->size.w), engine::f32_value(d->size.h)})}};
        }
        out["crop"] = {{"target", engine::cmd::pos_json(*target)}, {"drag", std::move(drag)}};
    }
    Json zones = Json::array();
    for (const auto& [r, at] : canvas.control_zones) zones.push_back(rect_json(r));
    out["contentControls"] = {
        {"zones", std::move(zones)},
        {"dropdown", canvas.control_dropdown ? rect_json(canvas.control_dropdown->first) : Json(nullptr)},
        {"popup", control_ui ? Json{{"year", control_ui->year}, {"month", control_ui->month}} : Json(nullptr)}};
    static constexpr const char* kPens[] = {nullptr, "table.draw", "table.eraser"};
    const auto pen = static_cast<std::size_t>(canvas.table_pen_mode);
    out["tablePen"] = kPens[pen] ? Json(kPens[pen]) : Json(nullptr);
    out["ink"] = {{"strokePoints", canvas.pen_stroke ? Json(canvas.pen_stroke->points.size()) : Json(nullptr)},
                  {"lassoSelected", engine::cmd::draw::lasso_live(*session)},
                  {"replay", canvas.ink.replay ? Json{{"strokes", canvas.ink.replay->size()},
                                                      {"begun", ink::begun(*canvas.ink.replay, canvas.ink.clock)},
                                                      {"playing", canvas.ink.playing}}
                                               : Json(nullptr)}};
    out["tablePenStroke"] = nullptr;
    if (const auto& st = canvas.table_pen_stroke)
        out["tablePenStroke"] = {{"page", st->page},
                                 {"from", Json::array({engine::f32_value(st->x0), engine::f32_value(st->y0)})},
                                 {"to", Json::array({engine::f32_value(st->x1), engine::f32_value(st->y1)})}};
    out["cursor"] = canvas.cursor_name;
    out["focused"] = canvas.had_focus;
    static constexpr const char* kKeyboard[] = {"pages", "field", "dialog", nullptr};
    const char* holder = kKeyboard[static_cast<int>(keyboard())];
    out["keyboard"] = holder ? Json(holder) : Json(nullptr);
    // Whether a text field of the open dialog or file browser holds the keys, or takes them in the
    // coming frame (what is typed meanwhile waits for it).
    out["dialogField"] = modal_open() && (text_field_active() || widgets::field_taking_keyboard());
    out["scroll"] = Json::array({engine::f32_value(canvas.scroll_offset.x), engine::f32_value(canvas.scroll_offset.y)});
    out["scrollRange"] = Json::array({engine::f32_value(canvas.max_scroll.x), engine::f32_value(canvas.max_scroll.y)});
    out["split"] = nullptr;
    if (const auto& sp = canvas.split) {
        const Json other = Json::array({engine::f32_value(sp->other_x), engine::f32_value(sp->other_y)});
        out["split"] = {{"top", rect_json(sp->top)},
                        {"divider", rect_json(sp->divider)},
                        {"bottom", rect_json(sp->bottom)},
                        {"active", sp->top_active ? "top" : "bottom"},
                        {"otherScroll", other}};
    }
    out["composition"] = canvas.composition_text;
    out["title"] = title_stem();
    out["fileDialog"] = pending_dialog ? Json(file_dialogs::debug_form(pending_dialog->request)) : Json(nullptr);
    out["pdfExport"] = pdf_export::inspect(*this);
    out["printJob"] = printing::inspect(*this);
    out["printPreview"] = print_page::inspect(*this);
    out["fileBrowser"] = nullptr;
    if (file_browser) {
        Json entries = Json::array();
        if (const auto* shown = std::get_if<file_browser::Listing>(&file_browser->listing))
            for (const auto& e : shown->entries) entries.push_back(e.folder ? e.name + "/" : e.name);
        const std::string message = file_browser::message_text(*file_browser);
        out["fileBrowser"] = {{"saving", file_browser->saving()},
                              {"fallback", file_browser->fallback},
                              {"folder", base::utf8::sanitize(file_browser->folder.native())},
                              {"fileName", file_browser->file_name},
                              {"filter", file_browser->filter},
                              {"entries", std::move(entries)},
                              {"message", message.empty() ? Json(nullptr) : Json(message)}};
    }
    out["dirty"] = session->dirty;
    out["documentOpen"] = document_open();
    out["theme"] = {{"dark", theme::Tokens::get().dark},
                    {"setting", appearance_code(ui.theme)},
                    {"textSize", fonts::default_points()}};
    out["language"] = i18n::CURRENT->code;
    out["status"] = status_message ? Json(*status_message) : Json(nullptr);
    // While the whole layout is made behind the first pages shown: the pages it has come to.
    out["opening"] = file_reads::inspect(*this);
    out["layingOut"] = nullptr;
    if (const auto progress = session->layout_progress())
        out["layingOut"] = {{"pages", progress->pages},
                            {"seconds", progress->seconds},
                            {"estimated", progress->estimated},
                            {"commandsWaiting", held_commands.size()}};
    out["statusWords"] = status_words;
    out["statusPage"] = status_page;
    Json status_items_json = Json::array();
    for (const chrome::StatusBarItem& item : status_items)
        status_items_json.push_back(
            {{"text", item.text}, {"rect", rect_json(item.rect)}, {"group", item.right ? "right" : "left"}});
    out["statusItems"] = std::move(status_items_json);
    out["windowTitle"] = window_title;
    Json ribbon = Json::object();
    ribbon["tabs"] = ribbon_state_->tabs;
    ribbon["tabRects"] = Json::object();
    for (const auto& [name, rect] : ribbon_state_->tab_rects) ribbon["tabRects"][name] = rect_json(rect);
    ribbon["tab"] = ui.tab;
    ribbon["collapsed"] = ui.ribbonCollapsed;
    ribbon["qat"] = session->ribbon.effective_qat();
    ribbon["scroll"] = engine::f32_value(ribbon_state_->scroll);
    ribbon["content"] = engine::f32_value(ribbon_state_->content);
    auto controls_json = [](const std::vector<RibbonControl>& drawn) {
        Json controls = Json::array();
        for (const RibbonControl& c : drawn)
            controls.push_back({{"group", c.group},
                                {"kind", c.kind},
                                {"id", c.id},
                                {"label", c.label},
                                {"rect", Json::array({engine::f32_value(c.rect.x), engine::f32_value(c.rect.y),
                                                      engine::f32_value(c.rect.w), engine::f32_value(c.rect.h)})},
                                {"checked", c.checked},
                                {"enabled", c.enabled}});
        return controls;
    };
    ribbon["controls"] = controls_json(ribbon_controls);
    out["miniControls"] = canvas.mini_rect ? controls_json(mini_controls) : Json::array();
    out["menu"] = menu_seen;
    out["ribbon"] = std::move(ribbon);
    Json frames = Json::array(), work = Json::array(), work_cpu = Json::array();
    for (const FrameRecord& f : recent_frame_ms) {
        frames.push_back(engine::f32_value(f.ms));
        work.push_back(engine::f32_value(f.before_driver_ms));
        work_cpu.push_back(engine::f32_value(f.cpu_ms));
    }
    Json key_work = Json::array(), key_cpu = Json::array();
    for (float ms : recent_key_frame_ms) key_work.push_back(engine::f32_value(ms));
    for (float ms : recent_key_frame_cpu_ms) key_cpu.push_back(engine::f32_value(ms));
    Json key_screen = Json::array();
    for (float ms : recent_key_to_screen_ms) key_screen.push_back(engine::f32_value(ms));
    Json slow = Json::array();
    for (const FrameTimes& f : recent_slow_frames) slow.push_back(frame_times_json(f));
    Json waits = Json::array();
    if (canvas.page_images)
        for (float ms : canvas.page_images->recent_waits()) waits.push_back(engine::f32_value(ms));
    if (const double now = now_ms(); heap_now || !(now - heap_measured_ms < kMemoryCheckMs)) {
        heap_measured = heap_in_use();
        heap_measured_ms = now;
    }
    // The time the document's layout took: the session's layout, laid out now when it is stale;
    // while a long document is laid out beside the window, the layout at hand, so that a look at
    // the window does not stop it until every page is laid out.
    const auto laid = session->layout_progress() ? session->current_layout() : session->layout();
    out["perf"] = {{"frameMs", frame_ms},
                   {"renderMs", canvas.render_ms},
                   {"layoutMs", !laid                     ? Json(0.0)
                                : std::isfinite(laid->ms) ? Json(laid->ms)
                                                          : Json(nullptr)},
                   {"pagesDrawn", canvas.page_images ? canvas.page_images->rendered() : 0},
                   {"pagesDrawnWhereRead", canvas.prepared_shown},
                   {"pageImageBytes", canvas.page_images ? canvas.page_images->bytes() : 0},
                   {"heapInUseBytes", heap_measured},
                   {"pictureCacheBytes", render::image_cache_stats().bytes},
                   {"frames", frames_presented},
                   {"recentFrameMs", std::move(frames)},
                   {"recentFrameWorkMs", std::move(work)},
                   {"keyFrames", key_frames},
                   {"recentFrameCpuMs", std::move(work_cpu)},
                   {"recentKeyFrameWorkMs", std::move(key_work)},
                   {"recentKeyFrameCpuMs", std::move(key_cpu)},
                   {"keysShown", keys_shown},
                   {"recentKeyToScreenMs", std::move(key_screen)},
                   {"lastKeyFrame", last_key_frame},
                   {"lastKeysShownFrame", last_keys_shown_frame},
                   {"slowFrames", slow_frames},
                   {"recentSlowFrames", std::move(slow)},
                   {"pageWaits", canvas.page_images ? canvas.page_images->waited() : 0},
                   {"recentPageWaitMs", std::move(waits)}};
    return out;
}

Span ZuvaApp::take_layout_time() {
    const engine::Session::LayoutSpent& spent = session->layout_spent;
    if (spent.wall_ms < layout_seen_wall_ms || spent.cpu_ms < layout_seen_cpu_ms)
        layout_seen_wall_ms = layout_seen_cpu_ms = 0;  // another session since
    const Span laid{spent.wall_ms - layout_seen_wall_ms, spent.cpu_ms - layout_seen_cpu_ms};
    layout_seen_wall_ms = spent.wall_ms;
    layout_seen_cpu_ms = spent.cpu_ms;
    frame_times[FramePart::layout] += laid;
    return laid;
}

void ZuvaApp::charge_frame_part(FramePart part, Span measured) {
    const Span laid = take_layout_time();
    frame_times[part] += Span{measured.wall_ms - laid.wall_ms, measured.cpu_ms - laid.cpu_ms};
}

void ZuvaApp::frame_begins() {
    frame_times = {};
    layout_seen_wall_ms = session->layout_spent.wall_ms;
    layout_seen_cpu_ms = session->layout_spent.cpu_ms;
}

void ZuvaApp::frame_presented() {
    FrameTimes& t = frame_times;
    ++frames_presented;
    session->frame_presented();
    recent_frame_ms.push_back({static_cast<float>(t.whole.wall_ms), static_cast<float>(t.before_driver.wall_ms),
                               static_cast<float>(t.before_driver.cpu_ms)});
    if (recent_frame_ms.size() > 256) recent_frame_ms.pop_front();
    if (canvas.took_keys) {
        canvas.took_keys = false;
        ++key_frames;
        last_key_frame = frames_presented;
        recent_key_frame_ms.push_back(static_cast<float>(t.before_driver.wall_ms));
        recent_key_frame_cpu_ms.push_back(static_cast<float>(t.before_driver.cpu_ms));
        if (recent_key_frame_ms.size() > 64) recent_key_frame_ms.pop_front();
        if (recent_key_frame_cpu_ms.size() > 64) recent_key_frame_cpu_ms.pop_front();
    }
    if (!canvas.keys_unshown.empty() && canvas.pages_unshown == 0) {
        const double now = input_clock_ms();
        for (double arrived : canvas.keys_unshown) {
            ++keys_shown;
            recent_key_to_screen_ms.push_back(static_cast<float>(std::max(0.0, now - arrived)));
            if (recent_key_to_screen_ms.size() > 64) recent_key_to_screen_ms.pop_front();
        }
        canvas.keys_unshown.clear();
        last_keys_shown_frame = frames_presented;
    }
    if (t.before_driver.wall_ms > kSlowFrameMs) {
        ++slow_frames;
        std::string parts;
        for (std::size_t i = 0; i < kFrameParts; ++i)
            parts += fmt::format(" {} {:.1f}/{:.1f}", part_name(static_cast<FramePart>(i)), t.parts[i].wall_ms,
                                 t.parts[i].cpu_ms);
        QW_LOG_DEBUG(kTarget, "slow frame: {:.1f} ms, {:.1f} ms processor, {} waits, {} preemptions; wall/processor:{}",
                     t.before_driver.wall_ms, t.before_driver.cpu_ms, t.switches.waited, t.switches.preempted, parts);
        recent_slow_frames.push_back(t);
        if (recent_slow_frames.size() > 16) recent_slow_frames.pop_front();
    }
    t = {};
}

void ZuvaApp::poll_screenshots() {
    std::vector<Screenshot> arrived;
    if (host) arrived = host->take_screenshots();
    if (!screenshot_replies.empty()) collect_screenshots(now_ms(), arrived);
    issue_screenshots(now_ms());
    if ((!screenshots_due.empty() || !screenshot_replies.empty()) && host) host->request_repaint(16);
}

void ZuvaApp::collect_screenshots(double now, const std::vector<Screenshot>& arrived) {
    for (const Screenshot& shot : arrived) {
        auto it = std::find_if(screenshot_replies.begin(), screenshot_replies.end(),
                               [&](const ScreenshotWait& r) { return r.id == shot.id; });
        if (it == screenshot_replies.end() || !shot.rgba) continue;
        ScreenshotWait waiting = std::move(*it);
        screenshot_replies.erase(it);
        waiting.reply->send(
            engine::JsonBox(control::save_screenshot(shot.width, shot.height, *shot.rgba, waiting.path, waiting.file)));
    }
    for (auto it = screenshot_replies.begin(); it != screenshot_replies.end();) {
        if (it->asked && now >= it->deadline_ms) {
            it->reply->send(engine::JsonBox(control::err("no frame was presented (window hidden?); use ui.render")));
            it = screenshot_replies.erase(it);
        } else {
            ++it;
        }
    }
}

void ZuvaApp::issue_screenshots(double now) {
    for (auto it = screenshots_due.begin(); it != screenshots_due.end();) {
        if (++it->frames >= 3 && now >= it->not_before_ms) {
            if (host) host->request_screenshot(it->id);
            for (ScreenshotWait& w : screenshot_replies)
                if (w.id == it->id) w.asked = true;
            it = screenshots_due.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- replies ----

ReplySender& ReplySender::operator=(ReplySender&& o) noexcept {
    if (this != &o) {
        if (channel_) channel_->close();
        channel_ = std::move(o.channel_);
    }
    return *this;
}

ReplySender::~ReplySender() {
    if (channel_) channel_->close();
}

namespace {

struct Unwritten {
    std::mutex lock;
    std::condition_variable changed;
    long count = 0;
};
Unwritten& unwritten() {
    static Unwritten u;
    return u;
}

}  // namespace

bool ReplySender::send(engine::JsonBox value) {
    if (!channel_) return false;
    {
        // Counted before the value is out, so that a quit that follows sees it.
        std::lock_guard hold(unwritten().lock);
        ++unwritten().count;
    }
    bool sent = channel_->try_send(std::move(value)) == ReplyChannel::TrySend::sent;
    if (!sent) control::reply_written();
    channel_->close();
    channel_.reset();
    return sent;
}

namespace control {

Json ok(Json value) {
    Json o = Json::object();
    o["ok"] = true;
    o["result"] = std::move(value);
    return o;
}

void reply_written() {
    Unwritten& u = unwritten();
    {
        std::lock_guard hold(u.lock);
        if (u.count > 0) --u.count;
    }
    u.changed.notify_all();
}

bool wait_replies_written(std::chrono::milliseconds limit) {
    Unwritten& u = unwritten();
    std::unique_lock hold(u.lock);
    return u.changed.wait_for(hold, limit, [&] { return u.count == 0; });
}

Json err(std::string message) {
    Json o = Json::object();
    o["ok"] = false;
    o["error"] = std::move(message);
    return o;
}

// Drawn as the page image command draws it (its tracked changes marked up in the default
// colours), without comment balloons, headers and footers faded as on the canvas.
std::expected<Json, UiError> render_png(const ZuvaApp& root, uint64_t page, float scale) {
    const engine::Session& session = *root.session;
    const auto laid = session.export_layout_with(false);
    if (page == 0) page = 1;
    if (!laid || page > laid->pages.size()) return std::unexpected(UiError("no page " + std::to_string(page)));
    float s = std::clamp(scale, 0.1f, 8.0f);
    if (!std::isnormal(s) || s <= 0) s = 1.0f;
    const auto image = engine::io::page_image(session.doc, laid->pages[page - 1], s, true, true);
    return Json{{"png", xml::base64::encode(image.png)},
                {"width", image.width},
                {"height", image.height},
                {"pages", laid->pages.size()}};
}

Json save_screenshot(int width, int height, const std::vector<uint8_t>& rgba, const std::optional<std::string>& path,
                     const std::filesystem::path& file) {
    std::string png = encode_png(width, height, rgba);
    if (!path) return ok(Json{{"png", xml::base64::encode(png)}, {"width", width}, {"height", height}});
    // Through a fresh file renamed into place: a link put at the checked path since the check is
    // replaced, never followed out of the allowed folders.
    if (auto written = engine::io::safe_save::write(file, png); !written)
        return err(*path + ": " + written.error().message());
    return ok(Json{{"path", *path}, {"width", width}, {"height", height}});
}

}  // namespace control

}  // namespace quirewell::interface
