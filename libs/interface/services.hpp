#pragma once
// What the desktop host hands the interface of its platform: printing, the file dialogs, saving
// through a picker, files handed over, the clipboard and the user's fonts.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interface/async_saves.hpp"
#include "interface/file_view/file_dialogs.hpp"
#include "interface/file_view/printing.hpp"
#include "interface/paste_picture.hpp"

namespace quirewell::interface {

// The host's services of the interface itself; an empty member means the platform lacks it. What
// the session reaches (the clipboard among them) is in the session's services (engine::Services,
// `session->services`).
struct Services {
    // Printing: a printer discovery, the spooler (with it the host is a native one and prints
    // through it) and, else, the system's print dialog for a PDF (below).
    printing::panel::Discover discover_printers;
    std::function<std::shared_ptr<printing::panel::JobChannel>(std::string pdf,
                                                               const printing::panel::Settings& settings, bool collate)>
        submit_print;
    // A platform without file dialogs that answer later: pickers that answer at once with a path
    // or none (to open a file of a purpose; to save under a proposed name).
    std::function<std::optional<std::string>(const std::string& purpose)> pick_open;
    std::function<std::optional<std::string>(const std::string& name)> pick_save;
    file_dialogs::Hook file_dialog;  // the system's file dialogs, answered on a channel
    // A platform without file paths: asks for a file of a purpose ("document", "picture", "font",
    // "recipients"), which arrives later among `delivered_files`.
    std::function<void(const std::string& purpose)> pick_file;
    // A platform that writes files only through its own save picker: the hook takes a file's name
    // and bytes (an error text when it cannot take them) and may leave, in `async_saves`, the id
    // of a save that finishes later; the outcomes of such saves arrive in the same cell. Its
    // presence also means that AutoSave cannot work. The desktop has neither.
    std::function<std::expected<void, std::string>(const std::string& name, std::string bytes)> download;
    // Told whether the document has unsaved changes, after each frame's logic and drawing.
    std::function<void(bool modified)> edited;
    std::function<std::expected<void, UiError>(std::string pdf)> print_dialog;
    // The clipboard: its picture (as the host reads it: pixels, a PNG or the files named before
    // it), whether system animations are on, its text, HTML and RTF, putting HTML with its plain
    // text on it, and the names of what it holds, in its order.
    std::function<std::optional<paste_picture::ClipboardPicture>()> clipboard_picture;
    std::function<bool()> animations_enabled;
    std::function<std::optional<std::string>()> clipboard_text;
    std::function<std::optional<std::string>()> clipboard_html;
    std::function<std::optional<std::string>()> clipboard_rtf;
    std::function<bool(const std::string& html, const std::string& text)> set_clipboard_html;
    std::function<std::vector<std::string>()> clipboard_formats;
    // A platform that keeps the user's fonts itself: the file of a font added from data with its
    // bytes, and the file of a font removed.
    std::function<void(const std::string& file, std::vector<std::uint8_t> bytes)> add_font;
    std::function<void(const std::string& file)> remove_font;
    // Makes the program the default for word-processing documents: true when it is, false when
    // the system's settings were opened for the user to finish, or why it could not.
    std::function<std::expected<bool, std::string>()> default_app;
    // The files a platform without file paths hands over, and the pictures pasted through it, as
    // (name, bytes), filled under their mutex on any thread.
    struct Delivered {
        std::mutex mutex;
        std::vector<std::pair<std::string, std::string>> items;
    };
    std::shared_ptr<Delivered> delivered_files;
    std::shared_ptr<Delivered> delivered_pictures;
    std::shared_ptr<async_saves::State> async_saves;
    // The X11 selections of the Linux desktop: the clipboard's PNG as offered, which Paste
    // Special takes whole (decoded to pixels and encoded again it would lose its colour profile
    // and resolution), and plain text alone where a copy has no HTML (an empty HTML form beside
    // the text would paste as nothing in programs that take HTML first).
    std::function<std::optional<std::string>()> clipboard_png;
    std::function<void(const std::string& text)> set_clipboard_text;
};

}  // namespace quirewell::interface
