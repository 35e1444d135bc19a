#pragma once
// The system pasteboard on X11: the program owns the CLIPBOARD selection from a hidden window of
// its own and offers plain text and HTML in the forms other programs ask for (large ones in
// increments); it reads what other programs hold in those forms and their pictures, and at quit
// hands what it owns to the clipboard manager. One thread talks to the X server; the calls
// below may come from any thread.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interface/paste_picture.hpp"

namespace quirewell::platform {

struct PasteboardContent {
    std::string text;
    std::optional<std::string> html;
};

class X11Pasteboard {
public:
    // None when no X display can be opened.
    static std::unique_ptr<X11Pasteboard> open();
    ~X11Pasteboard();
    X11Pasteboard(const X11Pasteboard&) = delete;
    X11Pasteboard& operator=(const X11Pasteboard&) = delete;

    // Takes the CLIPBOARD selection with this content; false when the server refused.
    bool set(PasteboardContent content);
    // The CLIPBOARD's content in one of the forms (MIME types or X atom names, tried in order);
    // none when nothing answers within the time limit or no form is held.
    std::optional<std::string> read(const std::vector<std::string>& forms);
    // The CLIPBOARD's HTML: none also when it is longer than `kMaxHtml` bytes.
    std::optional<std::string> read_html();
    static constexpr std::size_t kMaxHtml = std::size_t{16} << 20;
    // The CLIPBOARD's picture: the local files it names, in its order, when it names any; else
    // its picture decoded to RGBA, or `kUndecodable` when it cannot be decoded; none when it holds
    // neither.
    std::optional<interface::paste_picture::ClipboardPicture> picture();
    static constexpr std::string_view kUndecodable = "Velmarrow Dore can't decode its format";
    // Asks the clipboard manager to keep what this program owns, answering its requests for at
    // most `limit`; false when there is no manager or it did not finish.
    bool hand_over(std::chrono::milliseconds limit);

    struct State;

private:
    friend struct Testing;  // the pasteboard's tests ask what the clipboard's owner offers
    explicit X11Pasteboard(std::unique_ptr<State> state);
    // The names of the forms the CLIPBOARD's owner offers.
    std::vector<std::string> targets();
    std::unique_ptr<State> state_;
};

// The picture reader's answer when no pasteboard could be opened: the reason for the status
// line, also logged as a warning.
interface::paste_picture::ClipboardPicture unopened_picture();

// Makes Xlib safe for connections used from several threads; called before any other X call.
void prepare_x11_threads();
// A connection to the X server, closed when it goes.
struct XServerHold {
    XServerHold() = default;
    explicit XServerHold(void* display) : display_(display) {}
    XServerHold(XServerHold&& o) noexcept : display_(std::exchange(o.display_, nullptr)) {}
    XServerHold& operator=(XServerHold&& o) noexcept;
    ~XServerHold();
    explicit operator bool() const { return display_ != nullptr; }

private:
    void* display_ = nullptr;  // Display*
};
// Waits up to two seconds for the X server that DISPLAY names to take a connection, and keeps it
// open: a server whose last client lets go starts again afresh (some 25 ms) before it answers the
// next one, the window's. Let it go once the window's connection is made. None without DISPLAY or
// when the server never takes one.
XServerHold wait_for_x_server();

// The names under which plain text, HTML and pictures are read, in order of preference.
const std::vector<std::string>& text_forms();
const std::vector<std::string>& html_forms();
const std::vector<std::string>& png_forms();
const std::vector<std::string>& file_list_forms();

// A copied HTML fragment as the small document other programs are given: a head that declares
// UTF-8, then the fragment unchanged as the body.
std::string html_document(std::string_view fragment);

}  // namespace quirewell::platform
