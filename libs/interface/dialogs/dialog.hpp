#pragma once
// The one modal dialog the interface shows at a time. A `Dialog` holds the whole form of one
// kind of dialog: what the user edits, what the form held when it opened (so that applying sends
// only what changed) and its status line. The interface root keeps it in its open-dialog slot
// (`ZuvaApp::dialog`); an empty slot means no dialog is open, and opening one replaces whatever
// the slot held.
//
// Each kind's form is its own record, declared in the header of the dialog that draws it; this
// header only names them, so that a dialog's members change without touching the others.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "interface/forward.hpp"

namespace quirewell::interface {
namespace dialogs_lists {
struct TrackForm;
struct ListForm;
}  // namespace dialogs_lists
namespace dialogs_keyboard {
struct KeyboardForm;
}
namespace dialogs_ribbon {
struct RibbonForm;
}
namespace dialogs_templates {
struct TemplatesForm;
struct OrganizerForm;
}  // namespace dialogs_templates
namespace dialogs_controls {
struct ControlForm;
}
namespace dialogs_para {
struct TabsForm;
struct BordersForm;
}  // namespace dialogs_para
namespace dialogs_insert {
struct InsertDialog;
}  // namespace dialogs_insert
namespace dialogs_notes {
struct NoteForm;
}
}  // namespace quirewell::interface

namespace quirewell::interface::dialogs {

struct DialogContext;

// A form owned through the heap, copied deeply with the dialog. How to copy and release it is
// taken where the form is made, so that a unit that only moves dialogs around needs none of the
// forms' definitions.
template <class T>
class Box {
public:
    explicit Box(T value) : p_(new T(std::move(value))), ops_(&ops_for) {}
    Box(const Box& o) : p_(o.ops_->copy(o.p_)), ops_(o.ops_) {}
    Box(Box&& o) noexcept : p_(std::exchange(o.p_, nullptr)), ops_(o.ops_) {}
    Box& operator=(const Box& o) {
        if (this != &o) {
            T* copy = o.ops_->copy(o.p_);
            ops_->release(p_);
            p_ = copy;
            ops_ = o.ops_;
        }
        return *this;
    }
    Box& operator=(Box&& o) noexcept {
        if (this != &o) {
            ops_->release(p_);
            p_ = std::exchange(o.p_, nullptr);
            ops_ = o.ops_;
        }
        return *this;
    }
    ~Box() { ops_->release(p_); }
    T& operator*() { return *p_; }
    const T& operator*() const { return *p_; }
    T* operator->() { return p_; }
    const T* operator->() const { return p_; }

private:
    struct Ops {
        T* (*copy)(const T*);
        void (*release)(T*);
    };
    static constexpr Ops ops_for{[](const T* p) { return p ? new T(*p) : nullptr; }, [](T* p) { delete p; }};
    T* p_;
    const Ops* ops_;
};

// The forms, in the order of the kinds.
struct RenameForm;
struct FontForm;
struct ParagraphForm;
struct FindForm;
struct InsertTableForm;
struct PageSetupForm;
struct LinkForm;
struct BookmarkForm;
struct CountForm;
struct ZoomForm;
struct WatermarkForm;
struct PhoneticForm;
struct NewStyleForm;
struct ModifyStyleForm;
struct ManageStylesForm;
struct TableStyleForm;
struct CommandsForm;
struct RefsDialog;
struct IconsForm;
struct PasteSpecialForm;
struct AboutForm;
struct DiscardForm;
struct SaveChangesForm;
struct RecipientListForm;
struct SelectTableForm;
struct MergeFieldForm;
struct FieldCodeForm;
struct FindRecipientForm;
struct MergeRuleForm;
struct MatchFieldsForm;
struct CheckErrorsForm;
struct TablePropertiesForm;
struct PasswordForm;
struct EncryptForm;
using dialogs_lists::ListForm;
struct ReviewDialog;
using dialogs_controls::ControlForm;
struct EncloseForm;
using dialogs_notes::NoteForm;
using dialogs_templates::OrganizerForm;
using dialogs_templates::TemplatesForm;
struct LayoutDialog;

enum class Kind : uint8_t {
    renameDocument,
    font,
    paragraph,
    tabs,
    borders,
    find,
    insertTable,
    pageSetup,
    link,
    bookmark,
    zuvaCount,
    zoom,
    watermark,
    phonetic,
    newStyle,
    modifyStyle,
    manageStyles,
    tableStyle,
    commands,
    insert,
    refs,
    icons,
    pasteSpecial,
    about,
    discardRecovery,
    saveChanges,
    recipientList,
    selectTable,
    insertMergeField,
    fieldCode,
    findRecipient,
    mergeRule,
    matchFields,
    checkErrors,
    tableProperties,
    password,
    encryptPassword,
    defineList,
    trackOptions,
    review,
    customizeKeyboard,
    customizeRibbon,
    control,
    enclose,
    noteOptions,
    templates,
    organizer,
    layout,
};
inline constexpr std::size_t kKinds = 48;

using Forms =
    std::variant<Box<RenameForm>, Box<FontForm>, Box<ParagraphForm>, Box<dialogs_para::TabsForm>,
                 Box<dialogs_para::BordersForm>, Box<FindForm>, Box<InsertTableForm>, Box<PageSetupForm>, Box<LinkForm>,
                 Box<BookmarkForm>, Box<CountForm>, Box<ZoomForm>, Box<WatermarkForm>, Box<PhoneticForm>,
                 Box<NewStyleForm>, Box<ModifyStyleForm>, Box<ManageStylesForm>, Box<TableStyleForm>, Box<CommandsForm>,
                 Box<dialogs_insert::InsertDialog>, Box<RefsDialog>, Box<IconsForm>, Box<PasteSpecialForm>,
                 Box<AboutForm>, Box<DiscardForm>, Box<SaveChangesForm>, Box<RecipientListForm>, Box<SelectTableForm>,
                 Box<MergeFieldForm>, Box<FieldCodeForm>, Box<FindRecipientForm>, Box<MergeRuleForm>,
                 Box<MatchFieldsForm>, Box<CheckErrorsForm>, Box<TablePropertiesForm>, Box<PasswordForm>,
                 Box<EncryptForm>, Box<ListForm>, Box<dialogs_lists::TrackForm>, Box<ReviewDialog>,
                 Box<dialogs_keyboard::KeyboardForm>, Box<dialogs_ribbon::RibbonForm>, Box<ControlForm>,
                 Box<EncloseForm>, Box<NoteForm>, Box<TemplatesForm>, Box<OrganizerForm>, Box<LayoutDialog>>;
static_assert(std::variant_size_v<Forms> == kKinds);

class Dialog {
public:
    // Made from any one form: Dialog(FontForm{...}). Defined where the forms are complete.
    template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Dialog>) explicit Dialog(T form)
        : forms_(Box<std::remove_cvref_t<T>>(std::move(form))) {}
    Dialog(const Dialog&);
    Dialog(Dialog&&) noexcept;
    Dialog& operator=(const Dialog&);
    Dialog& operator=(Dialog&&) noexcept;
    ~Dialog();

    Kind kind() const { return static_cast<Kind>(forms_.index()); }
    // The form when the dialog is of that kind, else null.
    template <class T>
    T* get() {
        auto* b = std::get_if<Box<T>>(&forms_);
        return b ? &**b : nullptr;
    }
    template <class T>
    const T* get() const {
        auto* b = std::get_if<Box<T>>(&forms_);
        return b ? &**b : nullptr;
    }
    Forms& forms() { return forms_; }
    const Forms& forms() const { return forms_; }

    // The kind name scripts, commands and replies use ("replace" for Find and Replace on its
    // Replace page, "newTableStyle" or "modifyTableStyle", ...).
    std::string_view name() const;
    // The English window title (translated when drawn).
    std::string title() const;
    // The form as scripts read it (ui.inspect): {"dialog": tag, members...}, members sorted by name.
    nlohmann::json to_json() const;

    // Builds and prefills the dialog of a kind name from the application's state; none when the
    // name is not a dialog or the dialog cannot open here.
    static std::optional<Dialog> open(std::string_view name, DialogContext& ctx);
    // The matchFields or checkErrors dialog from a mail-merge check's result (null when it
    // failed); none for any other command id.
    static std::optional<Dialog> report(std::string_view command_id, const nlohmann::json& result);
    // The Modify Style form for the style with exactly this id; none when no style has it.
    static std::optional<Dialog> modify_style(DialogContext& ctx, const std::string& id);

private:
    Forms forms_;
};

// Opens a dialog by name into the application's slot, replacing (or, when the name opens
// nothing, closing) the open one. Gives the kind name now open, or none.
std::optional<std::string> open_named(DialogContext& ctx, std::string_view name);

// The dialog kind a command asks for when it arrives without the arguments it needs; none when
// the command runs as it is.
std::optional<std::string> dialog_for(std::string_view command_id, const nlohmann::json& args);

// Once per frame, among the overlays: draws the open dialog as a window titled for its kind and
// closes it when its body asks to or its × is clicked.
void show(DialogContext& ctx);
// Whether the open dialog has not been drawn yet: its window asks for the keyboard for its first
// field in the frame that first draws it.
bool first_frame_due(const DialogContext& ctx);

// Draws the open dialog's form in the dialog window and applies it; true when the dialog must
// close at the end of this frame.
bool body(DialogContext& ctx, Dialog& dialog);

// The controls the open dialog's body (or the File view's page) marked in the frame drawn last, by
// key: {"rect": [x, y, w, h], "enabled"}; an empty object when nothing marked any.
nlohmann::json drawn_items();

}  // namespace quirewell::interface::dialogs
