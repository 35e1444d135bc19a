#pragma once
// What the desktop host hands the interface of its platform: the clipboard, the file dialogs,
// printing, saving through a picker, files handed over and the user's fonts.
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
#include "interface/system_clipboard.hpp"

namespace quirewell::interface {

// Platform hooks of the interface itself, handed in by the desktop host; an empty hook means the
// platform lacks it. What the session reaches (the clipboard among them) is in the session's
// services (engine::Services, `session->services`).
struct Services {
    std::function<bool()> animations_enabled;
    system_clipboard::Pasteboard pasteboard;
    file_dialogs::Hook file_dialog;  // the system's file dialogs, answered on a channel
    printing::Services print;        // printer discovery, the spooler and the print dialog
    // A platform that writes files only through its own save picker: the hook takes a file's name
    // and bytes (an error text when it cannot take them) and may leave, in `async_saves`, the id
    // of a save that finishes later; the outcomes of such saves arrive in the same cell. Its
    // presence also means that AutoSave cannot work. The desktop has neither.
    std::function<std::expected<void, std::string>(const std::string& name, std::string bytes)> download;
    std::shared_ptr<async_saves::State> async_saves;
    // A platform without file dialogs that answer later: pickers that answer at once with a path
    // or none (to open a file of a purpose; to save under a proposed name).
    std::function<std::optional<std::string>(const std::string& purpose)> pick_open;
    std::function<std::optional<std::string>(const std::string& name)> pick_save;
    // A platform without file paths: asks for a file of a purpose ("document", "picture", "font",
    // "recipients"), which arrives later among `delivered_files`; the files it hands over, and
    // the pictures pasted through it, as (name, bytes), filled under their mutex on any thread.
    std::function<void(const std::string& purpose)> pick_file;
    struct Delivered {
        std::mutex mutex;
        std::vector<std::pair<std::string, std::string>> items;
    };
    std::shared_ptr<Delivered> delivered_files;
    std::shared_ptr<Delivered> delivered_pictures;
    // A platform that keeps the user's fonts itself: the file of a font added from data with its
    // bytes, and the file of a font removed.
    std::function<void(const std::string& file, std::vector<std::uint8_t> bytes)> add_font;
    std::function<void(const std::string& file)> remove_font;
    // Told whether the document has unsaved changes, after each frame's logic and drawing.
    std::function<void(bool modified)> edited;
    // Makes the program the default for word-processing documents: true when it is, false when
    // the system's settings were opened for the user to finish, or why it could not.
    std::function<std::expected<bool, std::string>()> default_app;
};

}  // namespace quirewell::interface
