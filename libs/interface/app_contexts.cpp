// The contexts the interface root hands to the parts of the window, and the answers it gives them.
#include "interface/app.hpp"

#include <type_traits>

#include "engine/command.hpp"
#include "engine/session.hpp"
#include "interface/availability.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/crop.hpp"
#include "interface/canvas/mini_toolbar.hpp"
#include "interface/chrome/context.hpp"
#include "interface/dialogs/confirm_dialogs.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/file_view/context.hpp"
#include "interface/file_view/state.hpp"
#include "interface/panes/context.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/widgets/context.hpp"
#include "interface/zotero_link.hpp"
#include "interface/zotero_link_internal.hpp"

namespace quirewell::interface {

// Wires the application object's own state into one bundle per part of the window, then answers
// whether a control may be used. The bundles are filled in dependency order: the widget and canvas
// bundles come first because later ones dereference them, and the accessors hand out the finished
// bundles. The application object goes into several bundles and is captured by their callbacks, so
// it must stay at one address while they are in use. The session and `restrict_pane` are
// dereferenced here and must already exist. The enablement rule consults the session's registry
// and, for cropping, the canvas bundle.
void ZuvaApp::build_contexts() {
    // The designated initialisers need a braced list, which `make_unique` cannot forward, hence
    // `reset(new ...)`. Commands, frame and dialog services are all this one object.
    // `pages_focus_request` and `refocus_canvas` both come from `canvas.focus_request`, the flag
    // that makes `keyboard()` answer pages before the canvas has drawn with the focus, provided no
    // dialog, text field or backstage comes first.
    widget_context_.reset(new widgets::WidgetContext{
        .session = *session,
        .host = host,
        .previews = previews,
        .commands = *this,
        .frame = *this,
        .ui = ui,
        .pages_focus_request = canvas.focus_request,
        .menu_seen = menu_seen,
        .refocus_canvas = canvas.focus_request,
        .remembered_font_color = canvas.last_font_color,
        .remembered_shading = canvas.last_shading,
        .colors_dialog = colors,
        .dialog = dialog,
        .dialog_services = *this,
    });
    // The two callbacks at the end need the ribbon context, which is built after this one. They
    // capture `this` and look up `ribbon_context_` when called, which breaks the circle, but
    // neither may be called before the ribbon context below exists.
    canvas_context_.reset(new canvas::CanvasContext{
        .session = *session,
        .canvas = canvas,
        .control_popup = control_ui,
        .host = host,
        .commands = *this,
        .frame = *this,
        .ui = ui,
        .frame_events = frame_events,
        .scripted_clicks = scripted_clicks,
        .long_touched = long_touched,
        .system_animations = system_animations,
        .quit_requested = quit_requested,
        .options_open = options_open,
        .keytip_phase = keytip_phase,
        .canvas_keys = canvas_keys,
        .dialog = dialog,
        .status_message = status_message,
        .status_tells_layout = status_tells_layout,
        .a11y = a11y,
        .pane_memory = pane_memory,
        .mini_toolbar = [this](const ScreenRect& anchor,
                               const ScreenRect& visible) { mini_toolbar::show(*ribbon_context_, anchor, visible); },
        .wrap_text_items = [this] { ribbon::wrap_text_items(*ribbon_context_); },
    });
    // Must precede the ribbon context, which dereferences it: in the other order the first run
    // would dereference a null pointer.
    ribbon_state_ = std::make_unique<ribbon::RibbonState>();
    // Needs both earlier contexts. The remembered font colour and shading come from the same
    // canvas fields as in the widget context, so the two must be kept pointing at one source.
    ribbon_context_.reset(new ribbon::RibbonContext{
        .widgets = *widget_context_,
        .state = *ribbon_state_,
        .tab_before_equation = tab_before_equation,
        .tab_before_outline = tab_before_outline,
        .session = *session,
        .canvas = canvas,
        .host = host,
        .ui = ui,
        .frame_events = frame_events,
        .smart_art_selected = smart_art_selected,
        .canvas_context = *canvas_context_,
        .ribbon_controls = ribbon_controls,
        .mini_controls = mini_controls,
        .keytip_phase = keytip_phase,
        .keytip_typed = keytip_typed,
        .keytip_targets = keytip_targets,
        .menu_seen = menu_seen,
        .remembered_font_color = canvas.last_font_color,
        .remembered_shading = canvas.last_shading,
    });
    // Created ahead of the pane context for the same reason as the ribbon's state: the context
    // takes the object, not the pointer.
    read_aloud_player_ = std::make_unique<panes::PlayerState>();
    pane_context_.reset(new panes::PaneContext{
        .widgets = *widget_context_,
        .session = *session,
        .canvas = canvas,
        .canvas_context = *canvas_context_,
        .host = host,
        .ui = ui,
        .pane_memory = pane_memory,
        .refocus_canvas = canvas.focus_request,
        .focus_nav_search = focus_nav_search,
        .player = *read_aloud_player_,
        .read_aloud_error = read_aloud_error,
        .read_aloud_pos = read_aloud_pos,
        .smart_art_selected = smart_art_selected,
        .smart_art_edited = smart_art_edited,
    });
    // `open_url` is given `canvas.pending_link`, which `ui_frame` empties near the end of the
    // frame, after the dialogs are drawn. A link left there is thus opened once, and is dropped
    // when there is no host. `pending_dialog` also goes to the File view; while it holds a value,
    // `raw_input_hook` keeps typing back from the document.
    dialog_context_.reset(new dialogs::DialogContext{
        .widgets = *widget_context_,
        .session = *session,
        .host = host,
        .platform_hooks = services,
        .commands = *this,
        .frame = *this,
        .services = *this,
        .ui = ui,
        .dialog = dialog,
        .colors_dialog = colors,
        .frame_events = frame_events,
        .open_url = canvas.pending_link,
        .dialog_rect = dialog_rect,
        .refocus_canvas = canvas.focus_request,
        .cjk_wanted = cjk_wanted,
        .status_message = status_message,
        .quit_after_prompt = quit_after_prompt,
        .notice = notice,
        .export_told = export_told,
        .loss_form = loss_form,
        .pending_dialog = pending_dialog,
        .file_browser = file_browser,
        .picked_template = picked_template,
        .pane_memory = pane_memory,
        .restrict_pane = *restrict_pane,
    });
    // The File view holds the platform's hooks by reference: a hook of another type would bind a
    // temporary copy instead.
    static_assert(std::is_same_v<const decltype(Services::download)&, decltype(file_view::FileViewContext::download)>);
    // The match has to be exact, `const` and `&` included. A temporary bound to a reference member
    // inside a `new` expression lives only until that statement ends, so the reference would
    // dangle afterwards. Another hook held by reference needs its own assertion.
    static_assert(
        std::is_same_v<const decltype(Services::default_app)&, decltype(file_view::FileViewContext::default_app)>);
    file_view_state_ = std::make_unique<file_view::FileViewState>();
    // The callbacks reach the application when the File view calls them, so `pixels_per_point`
    // gives the scale of that moment and not the one at build time. `save_as_dialog` and
    // `make_default_app` have their results discarded, so the File view learns nothing from the
    // call about how it went.
    file_view_context_.reset(new file_view::FileViewContext{
        .widgets = *widget_context_,
        .state = *file_view_state_,
        .printers = print,
        .print_job = print_job,
        .print_reported = print_reported,
        .session = *session,
        .host = host,
        .commands = *this,
        .frame = *this,
        .ui = ui,
        .options_open = options_open,
        .cjk_wanted = cjk_wanted,
        .quit_requested = quit_requested,
        .status_message = status_message,
        .status_time_ms = status_time_ms,
        .native_scale = native_scale,
        .system_animations = system_animations,
        .user_saved_path = user_saved_path,
        .print = services,
        .download = services.download,
        .default_app = services.default_app,
        .pending_dialog = pending_dialog,
        .file_browser = file_browser,
        .pixels_per_point = [this] { return pixels_per_point(); },
        .save_as_dialog = [this] { (void)save_as_dialog(); },
        .export_dialog = [this](const std::string& format) { export_dialog(format); },
        .print_pdf_dialog = [this] { print_pdf_dialog(); },
        .make_default_app = [this] { (void)make_default_app(); },
        .tell_unencrypted_copy = [this](const std::string& path) { confirm::tell_unencrypted_copy(*this, path); },
    });
    // `last_command_ms` is fed from the canvas's last activity time, so despite its name it
    // follows whatever updates that field.
    zotero_context_.reset(new zotero::LinkContext{
        .link = zotero,
        .session = *session,
        .host = host,
        .frame = *this,
        .canvas = canvas,
        .last_command_ms = canvas.last_activity_ms,
        .refocus_canvas = canvas.focus_request,
    });
    // Can stand anywhere after the ribbon context, the only other context it dereferences.
    status_bar_context_.reset(new chrome::StatusBarContext{
        .ribbon = *ribbon_context_,
        .session = *session,
        .canvas = canvas,
        .word_count = word_count,
        .page_item = status_page,
        .words_item = status_words,
        .drawn = status_items,
        .status_message = status_message,
        .status_time_ms = status_time_ms,
    });
}

// Like the other accessors, this dereferences without a check, so it may be called only once
// `build_contexts` has run. Running that again replaces the object, and a reference kept from
// before must not be used.
widgets::WidgetContext& ZuvaApp::widget_context() { return *widget_context_; }
const widgets::WidgetContext& ZuvaApp::widget_context() const { return *widget_context_; }

ribbon::RibbonContext& ZuvaApp::ribbon_context() { return *ribbon_context_; }
const ribbon::RibbonContext& ZuvaApp::ribbon_context() const { return *ribbon_context_; }

panes::PaneContext& ZuvaApp::pane_context() { return *pane_context_; }
const panes::PaneContext& ZuvaApp::pane_context() const { return *pane_context_; }
dialogs::DialogContext& ZuvaApp::dialog_context() { return *dialog_context_; }
const dialogs::DialogContext& ZuvaApp::dialog_context() const { return *dialog_context_; }

file_view::FileViewContext& ZuvaApp::file_view_context() { return *file_view_context_; }
const file_view::FileViewContext& ZuvaApp::file_view_context() const { return *file_view_context_; }

chrome::StatusBarContext& ZuvaApp::status_bar_context() { return *status_bar_context_; }

canvas::CanvasContext& ZuvaApp::canvas_context() { return *canvas_context_; }
// `enabled` is a const method and gets this overload, so the crop test sees the canvas context as
// read-only.
const canvas::CanvasContext& ZuvaApp::canvas_context() const { return *canvas_context_; }

// The one enablement rule of the controls. With no document open only the ids that work without
// one; a registered command by its enabled test; a citation command while no other runs; crop
// while it can be switched; text-box linking as the link command; any other interface id (and
// the interface's table pens) always; nothing else.
bool ZuvaApp::enabled(std::string_view id) const {
    // Comes before the registry, so a command's own test is never asked about an id that needs a
    // document while none is open. With no document, a rejected id gives false even if its command
    // has no test; an accepted one goes on and can still be refused below.
    if (!document_open() && !works_without_document(id)) return false;
    // A registered command answers for itself with its enabled test; what document protection
    // refuses is the session's to say when the command runs.
    if (const auto* record = session->registry->get(id)) return !record->enabled || !record->enabled(*session);
    // One citation command at a time.
    if (id.starts_with("ui.zotero.")) return !zotero::busy(*this);
    // Only ids without a registered command get this far: were `ui.crop` registered, its record
    // would already have answered.
    if (id == "ui.crop") return crop::can_toggle(canvas_context());
    // Linking text boxes is the engine's link command, chosen on the page.
    if (id == "ui.linkTextBox") return enabled("shape.link");
    // The second pass for `shape.link` can end here too. Registered, it is answered by its record;
    // unregistered, it lacks the `ui.` prefix and gives false, so the call goes only one level
    // deep.
    return id.starts_with("ui.");
}

}  // namespace quirewell::interface
