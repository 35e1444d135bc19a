#include "host.hpp"

// Built with the address sanitizer: GCC says so with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QW_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(QW_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include <SDL.h>
#include <csignal>

#include <GL/glx.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>
// Xlib defines `Status` and `None` as macros; the print panel has a type named Status and the
// proofing languages a value named None.
#undef Status
#undef None
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "base/file_write.hpp"
#include "base/heap_retention.hpp"
#include "base/log.hpp"
#include "base/utf8.hpp"
#include "cli.hpp"
#include "code_pages.hpp"
#include "control_key/control_key.hpp"
#include "control_server.hpp"
#include "early_read.hpp"
#include "engine/cmd/insert/base64.hpp"
#include "engine/layout_service.hpp"
#include "engine/pdf_service.hpp"
#include "engine/print/print.hpp"
#include "engine/recovery/service.hpp"
#include "engine/sample.hpp"
#include "engine/session.hpp"
#include "engine/session/system_locale.hpp"
#include "engine/settings/prefs.hpp"
#include "fonts/font_bytes.hpp"
#include "geom/region.hpp"
#include "interface/a11y/access.hpp"
#include "interface/a11y/atspi.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/window_geometry.hpp"
#include "interface/file_view/state.hpp"
#include "interface/host.hpp"
#include "interface/widgets/typing_undo.hpp"
#include "interface/widgets/widgets.hpp"
#include "loop_wake.hpp"
#include "platform/desktop_theme.hpp"
#include "platform/display_scale.hpp"
#include "platform/file_dialogs.hpp"
#include "platform/link_opener.hpp"
#include "platform/print_jobs.hpp"
#include "platform/quit_chord.hpp"
#include "platform/x11_pasteboard.hpp"
#include "platform/x11_window.hpp"
#include "presenter.hpp"
#include "proof/dict.hpp"
#include "proof/dictionaries.hpp"
#include "render/render.hpp"
#include "side_context.hpp"
#include "spare_textures.hpp"
#include "stop_signals.hpp"

namespace quirewell::host {

namespace {

constexpr const char* kTarget = "quirewell";
using Clock = std::chrono::steady_clock;

interface::Mods mods_of(Uint16 m) {
    interface::Mods out;
    out.command = (m & KMOD_CTRL) != 0;
    out.ctrl = (m & KMOD_GUI) != 0;
    out.shift = (m & KMOD_SHIFT) != 0;
    out.alt = (m & KMOD_LALT) != 0;  // AltGr is no Alt
    return out;
}

class SdlHost final : public interface::Host {
public:
    SDL_Window* window = nullptr;
    Uint32 wake_event = 0;
    std::mutex mutex;
    std::optional<Clock::time_point> wake_at;  // under mutex
    std::vector<uint64_t> screenshots;         // ids to take after the next render
    std::vector<interface::Screenshot> taken;  // pictures for the next frame's input
    Presenter presenter;
    // Whether SDL's size of the window may differ from the server's: after a window event or a
    // change the program asked for, until a frame finds the two the same. Asking the server is
    // a round trip that waits for it, so a frame asks only then or when SDL's size moved.
    bool size_unsure = true;
    std::optional<std::pair<int, int>> size_agreed;  // SDL's size when the server last gave the same

    // A repaint asked for at once, from any thread. On X the loop sleeps on the server's
    // connection and `wake`, which asks no lock of the interface thread. Elsewhere it sleeps in
    // SDL's wait, woken by SDL's event, whose posting takes SDL's event-queue lock and writes to
    // the display connection: a worker posting while a frame was built made the frame wait.
    LoopWake wake;
    int display_fd = -1;           // the X connection the loop polls; set before other threads start
    Display* x_display = nullptr;  // SDL's connection to the X server, used by the interface thread only

    void request_repaint(uint32_t ms) override {
        if (ms == 0) {
            if (display_fd >= 0) {
                wake.request();
            } else {
                SDL_Event e{};
                e.type = wake_event;
                SDL_PushEvent(&e);
            }
            return;
        }
        std::lock_guard lock(mutex);
        auto at = Clock::now() + std::chrono::milliseconds(ms);
        if (!wake_at || at < *wake_at) wake_at = at;
    }
    void request_screenshot(uint64_t id) override { screenshots.push_back(id); }
    std::vector<interface::Screenshot> take_screenshots() override { return std::exchange(taken, {}); }
    void set_title(const std::string& title) override {
        SDL_SetWindowTitle(window, title.c_str());
        // SDL converts the title through the process's locale, which is "C" here: a title
        // beyond ASCII (the unsaved-changes mark) would not reach the window manager.
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
            platform::set_window_title(info.info.x11.display, info.info.x11.window, title);
    }
    void set_inner_size(float width, float height) override {
        // In pixels the X server and the graphics driver can hold.
        auto pixels = [this](float points) {
            return static_cast<int>(std::clamp(std::round(points * ppp), 1.0f, 16384.0f));
        };
        size_unsure = true;
        SDL_SetWindowSize(window, pixels(width), pixels(height));
    }
    void focus_window() override { SDL_RaiseWindow(window); }
    bool has_input_focus() const override { return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0; }
    float window_width() const override { return static_cast<float>(size().first) / ppp; }
    float window_height() const override { return static_cast<float>(size().second) / ppp; }
    // The window's size in pixels that the last frame was laid out for; before the first, SDL's.
    std::optional<std::pair<int, int>> frame_size;
    std::pair<int, int> size() const {
        if (frame_size) return *frame_size;
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return {w, h};
    }
    float ppp = 1.0f;  // window pixels per interface point in the last frame
    // Addresses the desktop's opener could not open, with the reason, as its watching threads
    // report them; the frame loop tells the interface. `host` is cleared when the window goes,
    // so that a late report wakes nothing.
    struct LinkFailures {
        std::mutex mutex;
        std::vector<std::pair<std::string, std::string>> reported;
        SdlHost* host = nullptr;
    };
    std::shared_ptr<LinkFailures> link_failures = std::make_shared<LinkFailures>();
    SdlHost() { link_failures->host = this; }
    ~SdlHost() override {
        std::lock_guard lock(link_failures->mutex);
        link_failures->host = nullptr;
    }
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;
    void open_url(const std::string& url) override {
        if (!url.starts_with("http://") && !url.starts_with("https://") && !url.starts_with("mailto:")) return;
        platform::open_address(url, [sink = link_failures, url](std::string reason) {
            std::lock_guard lock(sink->mutex);
            sink->reported.emplace_back(url, std::move(reason));
            if (sink->host) sink->host->request_repaint(0);
        });
    }
    std::vector<std::pair<std::string, std::string>> take_link_failures() {
        std::lock_guard lock(link_failures->mutex);
        return std::exchange(link_failures->reported, {});
    }
    uint64_t create_texture(uint32_t width, uint32_t height, const uint8_t* pixels, PixelOrder order) override {
        if (spares) spares->touched(width, height);
        // One made ahead of that size only takes the pixels.
        if (const GLuint spare = spares && pixels ? spares->take(width, height) : 0) {
            glBindTexture(GL_TEXTURE_2D, spare);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), gl_format(order), GL_UNSIGNED_BYTE,
                            pixels);
            presenter.touch(spare);
            return spare;
        }
        GLuint tex = 0;
        glGenTextures(1, &tex);
        if (!tex) return 0;
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, gl_format(order), GL_UNSIGNED_BYTE,
                     pixels);
        presenter.touch(tex);  // a new texture may take a freed one's name
        return tex;
    }
    void keep_spare_texture(uint32_t width, uint32_t height) override {
        // Asked from another thread (a document read beside the window), the window may sleep:
        // its next frame comes round to it.
        if (spares && spares->want(width, height)) request_repaint(0);
    }
    void hold_spare_textures(bool held) override {
        if (spares) spares->hold(held);
    }
    // The texture made ahead for the next page image; none before the window's context and
    // after it ends.
    std::unique_ptr<SpareTextures> spares;
    void destroy_texture(uint64_t texture) override {
        GLuint tex = GLuint(texture);
        glDeleteTextures(1, &tex);
        presenter.touch(texture);
    }
    void name_texture(uint64_t texture, const std::string& name) override {
        // Labels are a debugging extension (KHR_debug); drivers without it name nothing.
        using Label = void (*)(GLenum, GLuint, GLsizei, const GLchar*);
        static const auto label = reinterpret_cast<Label>(SDL_GL_GetProcAddress("glObjectLabel"));
        if (label && texture && SDL_GL_ExtensionSupported("GL_KHR_debug"))
            label(GL_TEXTURE, GLuint(texture), GLsizei(name.size()), name.c_str());
    }
    bool update_texture(uint64_t texture, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                        const uint8_t* pixels, PixelOrder order) override {
        const GLuint tex = GLuint(texture);
        if (!tex || !glIsTexture(tex)) return false;
        glBindTexture(GL_TEXTURE_2D, tex);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        if (spares) spares->touched(uint32_t(std::max(w, 0)), uint32_t(std::max(h, 0)));  // a page's rows written
        if (uint64_t(x) + width > uint64_t(std::max(w, 0)) || uint64_t(y) + height > uint64_t(std::max(h, 0)))
            return false;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x), GLint(y), GLsizei(width), GLsizei(height), gl_format(order),
                        GL_UNSIGNED_BYTE, pixels);
        // The same draw data now shows other pixels there, and a texel further where filtered.
        auto part = [](uint32_t from, uint32_t size, GLint side) {
            return std::pair(std::max(0.0f, (static_cast<float>(from) - 1) / static_cast<float>(side)),
                             std::min(1.0f, (static_cast<float>(from + size) + 1) / static_cast<float>(side)));
        };
        const auto [u0, u1] = part(x, width, w);
        const auto [v0, v1] = part(y, height, h);
        if (w > 0 && h > 0) presenter.touch(texture, {u0, v0, u1, v1});
        return true;
    }
    // Mesa's software rasterisers keep such textures as the window keeps its pixels.
    PixelOrder preferred_order() const override { return PixelOrder::bgra; }
    static GLenum gl_format(PixelOrder order) { return order == PixelOrder::bgra ? GL_BGRA : GL_RGBA; }
    OpaqueDrawing opaque_drawing() override {
        return {&Presenter::copy_texels, &Presenter::copy_scaled, &Presenter::fill_flat, &Presenter::end_opaque,
                &presenter};
    }
    std::pair<int, int> window_position() const override {
        int x = 0, y = 0;
        SDL_GetWindowPosition(window, &x, &y);
        return {x, y};
    }
    std::optional<bool> maximized() const override { return (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0; }
    std::optional<bool> full_screen() const override {
        return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    }
    void set_maximized(bool on) override {
        size_unsure = true;
        if (on)
            SDL_MaximizeWindow(window);
        else
            SDL_RestoreWindow(window);
    }
    void set_full_screen(bool on) override {
        size_unsure = true;
        SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    void start_window_drag() override {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
            (void)platform::move_with_pointer(info.info.x11.display, info.info.x11.window);
    }
    void set_text_input_rect(float x, float y, float w, float h) override {
        SDL_Rect r{static_cast<int>(std::lround(x * ppp)), static_cast<int>(std::lround(y * ppp)),
                   std::max(1, static_cast<int>(std::lround(w * ppp))), static_cast<int>(std::lround(h * ppp))};
        SDL_SetTextInputRect(&r);
    }
};

// The window's size as the X server has it. SDL's own runs ahead of it (a size the server
// clamps, full screen asked for but not yet given), and a frame drawn at another size than the
// window's buffer cannot be copied onto the window.
std::optional<std::pair<int, int>> server_size(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return platform::window_size(info.info.x11.display, info.info.x11.window);
}

// Shows the pointer shape a frame ended with, creating each system cursor once.
void show_cursor(const std::string& name) {
    static std::map<std::string, SDL_Cursor*> made;
    static std::string shown;
    if (name == shown) return;
    shown = name;
    if (name == "none") {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    static const std::pair<const char*, SDL_SystemCursor> kShapes[] = {
        {"text", SDL_SYSTEM_CURSOR_IBEAM},          {"hand", SDL_SYSTEM_CURSOR_HAND},
        {"resizeEW", SDL_SYSTEM_CURSOR_SIZEWE},     {"resizeNS", SDL_SYSTEM_CURSOR_SIZENS},
        {"move", SDL_SYSTEM_CURSOR_SIZEALL},        {"resizeNESW", SDL_SYSTEM_CURSOR_SIZENESW},
        {"resizeNWSE", SDL_SYSTEM_CURSOR_SIZENWSE}, {"notAllowed", SDL_SYSTEM_CURSOR_NO},
        {"crosshair", SDL_SYSTEM_CURSOR_CROSSHAIR}, {"grabbing", SDL_SYSTEM_CURSOR_SIZEALL}};
    SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;
    for (const auto& [n, c] : kShapes)
        if (name == n) shape = c;
    SDL_Cursor*& cursor = made[name];
    if (!cursor) cursor = SDL_CreateSystemCursor(shape);
    if (cursor) SDL_SetCursor(cursor);
}

// Under GLX with GLX_MESA_copy_sub_buffer (Mesa's drivers, Xvfb), a changed rectangle of the back
// buffer can be put on the window without a swap; nothing when the window system cannot.
std::function<void(int, int, int, int)> copy_sub_buffer(SDL_Window* window) {
    if (std::getenv("QUIREWELL_NO_PARTIAL_COPY")) return {};
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !glXGetCurrentContext()) return {};
    Display* display = info.info.x11.display;
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer")) return {};
    using CopySub = void (*)(Display*, GLXDrawable, int, int, int, int);
    auto copy =
        reinterpret_cast<CopySub>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    if (!copy) return {};
    const Window drawable = info.info.x11.window;
    return [copy, display, drawable](int x, int y, int w, int h) { copy(display, drawable, x, y, w, h); };
}

void setup_key_map(ImGuiIO& io) {
    io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
    io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
    io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
    io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
    io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
    io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
    io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
    io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
    io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
    io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
    io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
    io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
    io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;
}

// Whether the input method shows a composition: the window's last composition was not empty.
bool g_composing = false;
// The left Alt key is held: what the window gives as text then is a chord's key.
bool g_left_alt = false;

// Turns a window event into the interface's own input; false for events that are not input.
bool to_input(const SDL_Event& e, interface::InputEvent& out, float ppp) {
    using K = interface::InputEvent::Kind;
    switch (e.type) {
    case SDL_MOUSEMOTION:
        out.kind = K::pointer_moved;
        out.x = static_cast<float>(e.motion.x) / ppp;
        out.y = static_cast<float>(e.motion.y) / ppp;
        out.touch = e.motion.which == SDL_TOUCH_MOUSEID;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.kind = K::pointer_button;
        out.x = static_cast<float>(e.button.x) / ppp;
        out.y = static_cast<float>(e.button.y) / ppp;
        out.pressed = e.type == SDL_MOUSEBUTTONDOWN;
        out.button = e.button.button == SDL_BUTTON_RIGHT    ? interface::Button::secondary
                     : e.button.button == SDL_BUTTON_MIDDLE ? interface::Button::middle
                                                            : interface::Button::primary;
        out.mods = mods_of(static_cast<Uint16>(SDL_GetModState()));
        out.touch = e.button.which == SDL_TOUCH_MOUSEID;
        return e.button.button <= SDL_BUTTON_RIGHT;
    case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        out.kind = K::wheel;
        out.x = static_cast<float>(mx) / ppp;
        out.y = static_cast<float>(my) / ppp;
        out.dx = e.wheel.preciseX;
        out.dy = e.wheel.preciseY;
        out.unit = interface::WheelUnit::lines;
        out.mods = mods_of(static_cast<Uint16>(SDL_GetModState()));
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.kind = K::key;
        out.key = e.key.keysym.scancode;
        out.pressed = e.type == SDL_KEYDOWN;
        out.repeat = e.key.repeat != 0;
        out.mods = mods_of(e.key.keysym.mod);
        // Followed in the events' order: the state the window reports is that after the last
        // event waiting, which may already have let go of a chord's Alt.
        if (e.key.keysym.scancode == SDL_SCANCODE_LALT) g_left_alt = out.pressed;
        return true;
    case SDL_TEXTINPUT:
        // The left Alt key types no characters here (AltGr, on the right, does): the letter the
        // window gives with it is a chord's key, not text for the document.
        if (!g_composing && g_left_alt) return false;
        // The window gives the input method's commit as text; text that comes while a
        // composition is shown is that commit.
        out.kind = K::text;
        out.text = e.text.text;
        out.commit = g_composing;
        g_composing = false;
        return true;
    case SDL_TEXTEDITING:
        out.kind = K::composition;
        out.text = e.edit.text;
        g_composing = !out.text.empty();
        return true;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            g_left_alt = false;
            out.kind = K::focus_lost;
            return true;
        }
        return false;
    default:
        return false;
    }
}

std::vector<uint8_t> read_back(int width, int height) {
    std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // The frame is opaque: OpenGL rows run from the bottom.
    std::vector<uint8_t> out(rows.size());
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::memcpy(out.data() + static_cast<size_t>(y) * stride,
                    rows.data() + static_cast<size_t>(height - 1 - y) * stride, stride);
        for (size_t x = 3; x < stride; x += 4) out[static_cast<size_t>(y) * stride + x] = 255;
    }
    return out;
}

// The X11 pasteboard, when the display has one; its content goes to the clipboard manager at quit.
std::unique_ptr<platform::X11Pasteboard> g_pasteboard;
// Set by the quit as it starts: a quit already under way is not run again.
std::atomic<bool> g_quitting{false};

}  // namespace

namespace detail {

// In the sanitizer build, keeps every library loaded now loaded until the process ends (elsewhere
// it does nothing). The leak check at exit scans the libraries' own data for what their
// allocations hang from; a library the window system unloads at quit (the OpenGL driver) would
// take those roots with it and leave its allocations reported as leaks of an unknown module.
void keep_libraries_loaded() {
#if defined(QW_ADDRESS_SANITIZER)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0])
                (void)dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace detail

namespace {

// Whether the context swizzles texture channels (OpenGL 3.3, or the extension before it).
bool swizzles_channels() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (version && std::sscanf(version, "%d.%d", &major, &minor) == 2 && (major > 3 || (major == 3 && minor >= 3)))
        return true;
    return SDL_GL_ExtensionSupported("GL_ARB_texture_swizzle") == SDL_TRUE;
}

// Gives `texture` the `width` × `height` coverage bytes `alpha`, read back as (1, 1, 1, coverage).
void give_coverage(GLuint texture, int width, int height, const unsigned char* alpha) {
    GLint bound = 0, unpack = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
    const GLint white_with_coverage[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, white_with_coverage);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

// The interface's glyph atlas is white with coverage in alpha: it is given to the graphics side
// as that one coverage byte a texel, read back as (1, 1, 1, coverage), instead of the four bytes
// a texel the backend uploads; a software rasteriser keeps its textures in the program's memory,
// where the atlas took 8 MiB. An atlas with colours in it, or a context that cannot swizzle, keeps
// the backend's texture. Done once the backend made its texture and before the atlas's pixels go.
bool goes_as_coverage(const ImFontAtlas& atlas) {
    return atlas.TexPixelsAlpha8 && !atlas.TexPixelsUseColors && atlas.TexWidth > 0 && atlas.TexHeight > 0 &&
           swizzles_channels();
}
void upload_atlas_as_coverage(ImFontAtlas& atlas) {
    if (!atlas.TexID || !goes_as_coverage(atlas)) return;
    give_coverage(GLuint(reinterpret_cast<std::uintptr_t>(atlas.TexID)), atlas.TexWidth, atlas.TexHeight,
                  atlas.TexPixelsAlpha8);
}

// Runs `make`, which has the backend make the atlas's texture. The backend makes it from a copy of
// the atlas with four bytes a texel, which it uploads whole: for an atlas that then goes as
// coverage, the copy, its upload and the driver's texture of that size (some 8 MiB each) are
// wasted. Such an atlas is shown to the backend as one texel while it makes the texture, which
// `upload_atlas_as_coverage` then gives the whole atlas; its copy of that one texel goes at once.
template <class Make>
auto making_atlas_texture(ImFontAtlas& atlas, Make make) {
    if (!goes_as_coverage(atlas) || atlas.TexPixelsRGBA32) return make();
    const int width = atlas.TexWidth, height = atlas.TexHeight;
    atlas.TexWidth = atlas.TexHeight = 1;
    auto made = make();
    atlas.TexWidth = width;
    atlas.TexHeight = height;
    IM_FREE(atlas.TexPixelsRGBA32);
    atlas.TexPixelsRGBA32 = nullptr;
    return made;
}

// The window as the desktop portal names a parent: "x11:" and the window id in hexadecimal.
std::string parent_window(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    char text[32];
    std::snprintf(text, sizeof text, "x11:%lx", static_cast<unsigned long>(info.info.x11.window));
    return text;
}

int border_top(SDL_Window* w) {
    int top = 0;
    return SDL_GetWindowBordersSize(w, &top, nullptr, nullptr, nullptr) == 0 ? top : 0;
}

int border_left(SDL_Window* w) {
    int left = 0;
    return SDL_GetWindowBordersSize(w, nullptr, &left, nullptr, nullptr) == 0 ? left : 0;
}

// The window's report for this frame: SDL gives the client area's position and size; the
// window manager's frame, when it reports one, makes the outer rectangle.
interface::window_geometry::ViewportReport viewport_report(SDL_Window* window) {
    interface::window_geometry::ViewportReport r;
    const Uint32 flags = SDL_GetWindowFlags(window);
    r.minimized = (flags & SDL_WINDOW_MINIMIZED) != 0;
    r.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    r.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    r.content = interface::window_geometry::Rect {
        static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)
    };
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0)
        r.outer = interface::window_geometry::Rect {
            static_cast<float>(x - left), static_cast<float>(y - top), static_cast<float>(w + left + right),
                static_cast<float>(h + top + bottom)
        };
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0)
        r.monitor = std::array<float, 2>{static_cast<float>(mode.w), static_cast<float>(mode.h)};
    return r;
}

// On an X display the window belongs to the X server. A server busy taking many connections at
// once can refuse one, and the toolkit would then fall back to a driver that shows the window
// nowhere: the X driver is asked for by name, again for three seconds, before the toolkit chooses.
bool start_video() {
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return false;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (display && *display && !(wayland && *wayland) && !std::getenv("SDL_VIDEODRIVER")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        for (int attempt = 0; attempt < 30; ++attempt) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
                if (attempt > 0)
                    QW_LOG_INFO("quirewell::host", "the X server took the window's connection at try {}", attempt + 1);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        QW_LOG_WARN("quirewell::host", "the X server {} refused the window: {}", display, SDL_GetError());
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace

namespace detail {

// The program's icon: the PNG picture linked into the program.
std::span<const std::uint8_t> app_icon_png();

// The icon `png` decoded as straight RGBA rows, or the reason it does not decode.
std::expected<picture::Image, std::string> app_icon(std::span<const std::uint8_t> png) {
    auto image = picture::decode(png);
    if (!image || image->w == 0 || image->h == 0) return std::unexpected(std::string("not a PNG picture that decodes"));
    return std::move(*image);
}

// Where the monitor change puts the window, once: when it opens on a monitor of another size than
// the one its saved geometry recorded (more than 1 point apart), the outer top-left corner that
// centres a window of `window_size` on the current monitor. None for a maximised geometry, one
// without a position or a recorded monitor, or when the window reports no usable monitor size.
std::optional<std::array<float, 2>> centre_on_other_monitor(const interface::WindowGeometry& saved,
                                                            const interface::window_geometry::ViewportReport& report,
                                                            std::array<float, 2> window_size) {
    if (!report.monitor || !saved.position || saved.maximized || !saved.monitor) return std::nullopt;
    const auto [mw, mh] = *report.monitor;
    if (!(std::isfinite(mw) && mw > 0 && std::isfinite(mh) && mh > 0)) return std::nullopt;
    const auto [rw, rh] = *saved.monitor;
    const float apart = std::hypot(mw - rw, mh - rh);
    if (!(apart > 1.0f)) return std::nullopt;
    return std::array<float, 2>{std::max(0.0f, (mw - window_size[0]) * 0.5f),
                                std::max(0.0f, (mh - window_size[1]) * 0.5f)};
}

// The saved window geometry of `ui.json`, checked and clamped as start-up expects; none when
// it is unusable.
std::optional<interface::WindowGeometry> checked_geometry(std::optional<interface::WindowGeometry> g) {
    if (!g) return std::nullopt;
    if (!std::isfinite(g->width) || !std::isfinite(g->height) || g->width <= 0 || g->height <= 0) return std::nullopt;
    g->width = std::clamp(g->width, 760.0f, 16384.0f);
    g->height = std::clamp(g->height, 480.0f, 16384.0f);
    if (g->position && (!std::isfinite((*g->position)[0]) || !std::isfinite((*g->position)[1]) ||
                        std::fabs((*g->position)[0]) > 32768 || std::fabs((*g->position)[1]) > 32768))
        g->position.reset();
    if (g->monitor && (!std::isfinite((*g->monitor)[0]) || !std::isfinite((*g->monitor)[1]) || (*g->monitor)[0] <= 0 ||
                       (*g->monitor)[1] <= 0 || (*g->monitor)[0] > 16384 || (*g->monitor)[1] > 16384))
        g->monitor.reset();
    return g;
}

}  // namespace detail

void save_prefs(const std::filesystem::path& folder, const interface::UiState& state) {
    if (auto r = base::create_dirs(folder); !r) {
        QW_LOG_WARN(kTarget, "preferences: cannot create {}: {}", folder.string(), r.error().message());
        return;
    }
    const std::filesystem::path target = folder / "ui.json";
    std::string text;
    try {
        text = state.to_file_text();
    } catch (const std::exception& e) {
        QW_LOG_WARN(kTarget, "preferences: cannot serialize: {}", e.what());
        return;
    }
    // Flushed before it replaces the old file, so a crash leaves the old settings or the new. The
    // temporary file is named by the process: two programs saving at once do not meet, and one
    // left by a killed run under the same id is written over.
    base::WriteOptions options;
    options.temp_name = ".ui.json." + std::to_string(::getpid()) + ".tmp";
    if (auto written = base::write_file_atomic(target, text, options); !written)
        QW_LOG_WARN(kTarget, "preferences: cannot save {}", written.error().message());
}

int run(app::StartupOptions options, const std::optional<std::filesystem::path>& settings, bool no_prefs) {
    // Saved settings: read once for the window geometry and once for the interface.
    std::optional<interface::UiState> stored;
    if (settings && !no_prefs) {
        if (auto text = base::read_file(*settings / "ui.json")) stored = interface::UiState::from_json(*text);
    }
    std::optional<interface::WindowGeometry> geometry =
        detail::checked_geometry(stored ? stored->window : std::nullopt);

    // The pasteboard talks to the X server from a thread of its own.
    platform::prepare_x11_threads();
    platform::XServerHold x_server = platform::wait_for_x_server();
    // SIGTERM and SIGINT are the program's own (stop_signals.hpp), held from its first
    // instruction: the toolkit's handlers would leave the start-up before them to the default.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The toolkit's video start is made while no other thread runs: it opens the session bus,
    // whose library starts a helper process (a fork) to launch a bus where there is none, and
    // a process forked while another thread holds an allocator's lock (the sanitizer build's)
    // waits for it for ever, and the start with it.
    if (!start_video()) {
        std::fprintf(stderr, "Error: %s\n", SDL_GetError());
        return 1;
    }
    x_server = {};  // the window's connection holds the server now

    // The interface fonts are rasterised on a worker thread while the window and its OpenGL
    // context are made.
    const std::optional<interface::i18n::Lang> chosen =
        interface::i18n::Lang::from_code(stored ? stored->language : "auto");
    const interface::i18n::LangInfo& lang = chosen ? **chosen : *interface::i18n::system_lang::SYSTEM;
    const float scale = stored && stored->uiScale.percent ? static_cast<float>(*stored->uiScale.percent) / 100.0f
                                                          : platform::desktop_scale();
    auto atlas_job =
        std::async(std::launch::async, [&lang, scale] { return interface::fonts::prebuild(lang, scale, "Document1"); });
    // The built-in word list the spelling check reads is decoded meanwhile too when a file is named,
    // so that its first page laid out does not wait for it in the frame that shows it. A blank
    // document checks no word until one is typed: the idle blank window does not hold the list
    // (3.4 MiB of the heap), which is decoded beside the window at the first key (below), before
    // the second letter of a word asks for it; decoded in that key's frame it took 15 ms of it.
    std::future<void> word_list_job;
    const auto decode_word_list = [&word_list_job] {
        word_list_job = std::async(std::launch::async, [] { (void)proof::Dictionary::en_us(); });
    };
    if (!options.files.empty()) decode_word_list();
    // The first file named on the command line is read meanwhile as well, and a long document's
    // first pages laid out, as the session will have them read and laid out: the open below takes
    // what was read when its inputs are the same.
    const geom::Region region =
        no_prefs && !std::getenv("QUIREWELL_REGION") ? geom::Region{} : geom::Region::from_locale_vars();
    std::optional<EarlyRead> early;
    if (!options.files.empty())
        early = read_early(options.files.front(), stored ? *stored->editing : engine::session::Prefs{}, region);
    platform::log_x_errors();
    platform::end_on_lost_display();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    int w = geometry ? static_cast<int>(geometry->width) : 1440;
    int h = geometry ? static_cast<int>(geometry->height) : 920;
    // Without a saved position the window manager places the window.
    int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
    if (geometry && geometry->position) {
        x = static_cast<int>((*geometry->position)[0]);
        y = static_cast<int>((*geometry->position)[1]);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (geometry && geometry->maximized) flags |= SDL_WINDOW_MAXIMIZED;
    SdlHost host;
    host.window = SDL_CreateWindow("Velmarrow Dore", x, y, w, h, flags);
    if (!host.window) {
        std::fprintf(stderr, "Error: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetWindowMinimumSize(host.window, 760, 480);
    // The program's icon; one that does not decode leaves the window without.
    if (auto icon = detail::app_icon(detail::app_icon_png())) {
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(icon->px.data(), static_cast<int>(icon->w), static_cast<int>(icon->h),
                                               32, static_cast<int>(icon->w * 4), SDL_PIXELFORMAT_RGBA32);
        if (surface) {
            SDL_SetWindowIcon(host.window, surface);
            SDL_FreeSurface(surface);
        }
    } else {
        QW_LOG_WARN(kTarget, "app icon: {}", icon.error());
    }
    SDL_GLContext gl = SDL_GL_CreateContext(host.window);
    if (!gl) {
        std::fprintf(stderr, "Error: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(host.window, gl);
    SDL_GL_SetSwapInterval(0);
    // Making the context ran the graphics driver's compiler once (some 43 MiB of its code read
    // in); what follows needs a part of it again: the pages go now, before the glyph atlas and the
    // window's buffers take their memory beside them, and each step below reads in only its own.
    release_library_code("libLLVM");
    host.spares = std::make_unique<SpareTextures>();
    host.presenter.copy_to_window = copy_sub_buffer(host.window);
    host.wake_event = SDL_RegisterEvents(1);
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(host.window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
            host.x_display = info.info.x11.display;
            if (host.wake.usable()) host.display_fd = ConnectionNumber(info.info.x11.display);
        }
    }
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_StartTextInput();

    IMGUI_CHECKVERSION();
    interface::fonts::Prebuilt fonts = atlas_job.get();
    ImGui::CreateContext(fonts.atlas.get());
    interface::widgets::group_typing_undo(ImGui::GetCurrentContext());
    interface::fonts::adopt(fonts);
    // The font files were read to list their faces and to build the interface's glyphs; nothing
    // reads them again until a document or a new glyph asks: their pages go before the driver
    // builds its ways of drawing. Not while a document read early lays out its first pages with
    // them: its frames and an export read them again at once.
    if (!early) fonts::FontBytes::release_mapped_pages();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "quirewell_sdl2";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    setup_key_map(io);
    // A spooler or helper that exits early must not end the program through a write to its pipe.
    std::signal(SIGPIPE, SIG_IGN);
    g_pasteboard = platform::X11Pasteboard::open();
    io.SetClipboardTextFn = [](void*, const char* text) {
        if (!g_pasteboard || !g_pasteboard->set({text, std::nullopt})) SDL_SetClipboardText(text);
    };
    io.GetClipboardTextFn = [](void*) -> const char* {
        static std::string kept;
        if (g_pasteboard) {
            kept = g_pasteboard->read(platform::text_forms()).value_or("");
        } else {
            char* t = SDL_GetClipboardText();
            kept = t ? t : "";
            SDL_free(t);
        }
        return kept.c_str();
    };
    ImGui_ImplOpenGL3_Init("#version 150");
    // The toolkit's shaders and the glyph atlas's texture are made now, and the atlas goes to the
    // graphics side as coverage at once: its pixel copies (~10 MiB) are let go before the driver
    // builds its ways of drawing below, not held beside them until the first frame. The shader
    // programs, the toolkit's and the presenter's, are compiled in a side context: the compiler's
    // memory goes with it.
    {
        SideContext side(host.window, gl);
        const bool made = making_atlas_texture(*io.Fonts, [] { return ImGui_ImplOpenGL3_CreateDeviceObjects(); });
        host.presenter.make_shaders();
        side.end();
        if (made && io.Fonts->TexID) {
            upload_atlas_as_coverage(*io.Fonts);
            io.Fonts->ClearTexData();
        }
    }
    release_library_code("libLLVM");  // and what building the toolkit's shaders read in
    {
        // The ways a frame draws are made ready now: a software rasteriser would build them in the
        // first frames that show a document. Besides a page-like picture, the kinds of texture the
        // interface draws blended: the glyph atlas's coverage and pictures in the toolkit's order
        // (a gallery's tiles).
        const uint8_t pixels[3 * 3 * 4] = {};
        const uint64_t image = host.create_texture(3, 3, pixels, host.preferred_order());
        uint64_t blended[2] = {host.create_texture(3, 3, pixels, interface::Host::PixelOrder::rgba), 0};
        if (swizzles_channels()) {
            // Filtered as the toolkit makes its atlas (and wrapping, as it leaves it), its sides a
            // power of two where the atlas's are (the rasteriser's code differs for them).
            const auto side = [](int n) { return n > 0 && (n & (n - 1)) == 0 ? 4 : 3; };
            GLuint coverage = 0;
            glGenTextures(1, &coverage);
            if (coverage) {
                glBindTexture(GL_TEXTURE_2D, coverage);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                give_coverage(coverage, side(io.Fonts->TexWidth), side(io.Fonts->TexHeight), pixels);
            }
            blended[1] = coverage;
        }
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(host.window, &dw, &dh);
        host.presenter.warm_up(image, blended, dw, dh);
        host.destroy_texture(image);
        for (const uint64_t t : blended)
            if (t) host.destroy_texture(t);
    }
    // The graphics driver's compiler that built the ways of drawing above runs again only for a
    // new kind of drawing (code_pages.hpp): its pages go before the document comes in.
    release_library_code("libLLVM");

    // Application creation.
    doc::Document first;
    if (options.sample) {
        first = engine::sample::sample_document();
    } else {
        auto paper = region.paper_size();
        first.lastSection.pageW = paper.width;
        first.lastSection.pageH = paper.height;
    }
    engine::Services services;
    services.layout = engine::page_layout_service();
    services.print.plan = engine::print::plan;
    services.print.write_pdf = engine::pdf_page_writer();
    interface::Services hooks;
    if (g_pasteboard) {
        platform::X11Pasteboard* pb = g_pasteboard.get();
        hooks.clipboard_text = [pb] { return pb->read(platform::text_forms()); };
        hooks.clipboard_html = [pb] { return pb->read_html(); };
        hooks.clipboard_png = [pb] { return pb->read(platform::png_forms()); };
        hooks.clipboard_picture = [pb] { return pb->picture(); };
        hooks.set_clipboard_text = [pb](const std::string& text) { pb->set({text, std::nullopt}); };
        hooks.set_clipboard_html = [pb](const std::string& html, const std::string& text) {
            if (pb->set({text, platform::html_document(html)})) return true;
            // The selection went to, or stayed with, another program.
            QW_LOG_WARN("quirewell::clipboard",
                        "clipboard: The native clipboard is not accessible due to being held by another party.");
            return false;
        };
    } else {
        hooks.clipboard_text = []() -> std::optional<std::string> {
            if (!SDL_HasClipboardText()) return std::nullopt;
            char* t = SDL_GetClipboardText();
            std::string s = t ? t : "";
            SDL_free(t);
            return s;
        };
        hooks.set_clipboard_text = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
        hooks.clipboard_picture = [] { return std::optional(platform::unopened_picture()); };
    }
    // RTF is not read from other programs, and what the pasteboard holds is not listed: the
    // reads above ask only for the forms the owner offers, and take no list of their own.
    hooks.clipboard_rtf = []() -> std::optional<std::string> { return std::nullopt; };
    hooks.clipboard_formats = [] { return std::vector<std::string>{}; };
    services.clipboard.text = hooks.clipboard_text;
    services.clipboard.html = hooks.clipboard_html;
    services.clipboard.set_text = hooks.set_clipboard_text;
    services.clipboard.set_html = hooks.set_clipboard_html;
    services.dictionary.save = [](const std::string& path,
                                  const std::vector<std::string>& removed) -> std::expected<void, engine::CmdError> {
        if (auto r = proof::save_user_dictionary(path, removed); !r)
            return std::unexpected(engine::CmdError::plain(r.error()));
        return {};
    };
    auto session = std::make_unique<engine::Session>(std::move(first), std::move(services));
    session->default_region = region;
    // The window tells the session of each frame it presents (ZuvaApp::frame_presented).
    session->holds_layout_for_frames = true;
    auto [file_dialog, dialogs] = file_dialogs::hook([&host] { host.request_repaint(0); });
    hooks.file_dialog = std::move(file_dialog);
    const std::string dialog_parent = parent_window(host.window);
    auto reduce_motion = std::make_shared<platform::DesktopSettings>();
    hooks.animations_enabled = [reduce_motion] { return reduce_motion->animations_enabled(); };
    hooks.discover_printers = print::discover();
    hooks.submit_print = print::submit();
    auto app_owner = std::make_unique<interface::ZuvaApp>(std::move(session), std::move(hooks), &host);
    interface::ZuvaApp& app = *app_owner;
    // The window manager draws the window's own title bar above the content, so no system bar
    // lies under it: the native-title-bar mode stays off and the bar keeps its own height.
    app.native_title_bar = false;
    if (stored) app.apply_prefs(*stored);
    if (settings && !no_prefs) {
        // The stored settings' words are in; the file adds what other runs saved.
        const std::filesystem::path dictionary = *settings / "custom-dictionary.txt";
        proof::load_user_dictionary(dictionary);
        app.session->user_dictionary = dictionary.string();
    }
    app.native_scale = platform::desktop_scale();
    app.ui.window = geometry;
    if (!options.sample && app.session->prefs.region) app.session->set_document(app.session->blank_document());
    // The desktop-appearance watcher reads the Linux desktop's own setting, so the host, which holds
    // the platform layer, starts it and hands the root the receiving end of its answers.
    std::optional<platform::DesktopTheme> desktop_theme =
        platform::DesktopTheme::start([&host] { host.request_repaint(0); });
    if (desktop_theme) app.desktop_theme = desktop_theme->answers;
    interface::a11y::listen(app, [&host] { host.request_repaint(0); });
    if (settings && !no_prefs) {
        // The recovery worker asks for a frame after each report; the frame takes it.
        auto started = engine::recovery::Recovery::start(*settings / "recovery", [&host] { host.request_repaint(0); });
        if (started)
            app.session->recovery = std::move(*started);
        else
            QW_LOG_WARN(kTarget, "local recovery unavailable: {}", started.error().message());
    }
    // A lost display ends the program without the question about unsaved changes: they go to a
    // recovery copy first.
    platform::end_on_lost_display([&app] {
        engine::Session& session = *app.session;
        if (!session.recovery || !session.dirty) return;
        if (auto kept = session.recovery->write_now(session); !kept)
            QW_LOG_ERROR(kTarget, "recovery copy failed: {}", kept.error().message());
        else
            QW_LOG_INFO(kTarget, "the unsaved changes are kept in a recovery copy");
    });

    std::optional<control_server::Server> control;
    if (options.control_port) {
        control = control_server::start(*options.control_port, settings, [&host] { host.request_repaint(0); });
        if (control) app.control_requests = control->requests;
    }
    if (options.files.empty() && options.raw_files.empty() && !options.control_port && !options.sample &&
        app.ui.startScreen) {
        app.ui.backstagePage = "home";
        app.ui.backstage = true;
        app.closed_document = app.session->document_generation;
    }
    if (early) adopt_early_read(*app.session, *early, early->read.get());
    // The files the desktop asked to open. A failure goes to the log under the target of the
    // desktop's open requests and to the status line; the notice a person's own open shows is
    // not this open's. An opened document shows in place of the File view.
    constexpr const char* kOpenTarget = "quirewell::apple_events";
    const auto not_opened = [&](const std::string& path, const std::string& error) {
        QW_LOG_WARN(kOpenTarget, "{}: {}", path, error);
        if (app.notice && app.notice->path == path) app.notice.reset();
        app.status(interface::i18n::fmt(interface::i18n::t("Couldn't open {path}: {error}"),
                                        {{"path", path}, {"error", error}}));
    };
    const auto opened = [&app](const nlohmann::json& result) {
        if (!(result.is_object() && result.contains("pending"))) app.ui.backstage = false;
    };
    for (const auto& f : options.files) {
        if (auto r = app.run("file.open", nlohmann::json{{"path", f}}); !r)
            not_opened(f, r.error().message());
        else
            opened(*r);
    }
    // A name that is not valid UTF-8 cannot travel in a command's text: the file's bytes go in
    // instead, under a readable name, and saving writes back to the real path.
    for (const auto& raw : options.raw_files) {
        const std::string shown = base::utf8::sanitize(raw);
        std::ifstream in(raw, std::ios::binary);
        if (!in) {
            not_opened(shown, std::strerror(errno));
            continue;
        }
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) {
            not_opened(shown, std::strerror(errno));
            continue;
        }
        auto r =
            app.run("file.open", nlohmann::json{{"path", shown}, {"data", engine::cmd::insert::base64_encode(bytes)}});
        if (!r) {
            not_opened(shown, r.error().message());
            continue;
        }
        opened(*r);
        if (r->is_object() && r->contains("pending")) continue;
        app.session->path = raw;
    }

    // From here on a file opened is read beside the window, which goes on drawing and answering.
    app.reads_beside_window = true;

    // Makes the texture the next page image will want when it is due; a frame comes when it
    // will be.
    auto make_spare_texture = [&host] {
        if (const auto wait = host.spares->make_due()) host.request_repaint(static_cast<uint32_t>(wait->count()) + 1);
    };
    // The frame loop: sleeps until an event or a requested repaint.
    wake_on_stop(&host.wake);
    auto last = Clock::now();
    int placement_frames = 3;
    // The saved geometry once taken, and whether the frame logic resized or moved the window.
    std::optional<interface::WindowGeometry> placed;
    bool fitted = false, moved = false;
    int extra_frames = 3;
    bool show_again = true;  // the window needs its picture again even if nothing changed
    // The first frames build the ways of drawing the warm-up did not, with the graphics driver's
    // compiler, and the document's layout reads its fonts: those pages are given back again a
    // second after the first frame, with the code of the program and its libraries that only
    // start-up ran and the constants it read (their symbol tables the dynamic linker read as it
    // loaded them; what the frames run and read comes back in the next one), and the compiler's
    // every ten seconds in which frames were shown (a frame that builds a new kind of drawing
    // reads in its part again).
    std::optional<Clock::time_point> first_shown, released_at;
    bool shown_since_release = false;
    while (true) {
        if (first_shown) {
            const auto now = Clock::now();
            if (!released_at ? now - *first_shown >= std::chrono::seconds(1)
                             : shown_since_release && now - *released_at >= std::chrono::seconds(10)) {
                if (!released_at) {
                    fonts::FontBytes::release_mapped_pages();
                    release_library_code({});
                    release_library_constants();
                }
                release_library_code("libLLVM");
                released_at = now;
                shown_since_release = false;
            }
        }
        bool frame = extra_frames > 0;
        SDL_Event e;
        int timeout = -1;
        {
            std::lock_guard lock(host.mutex);
            if (host.wake_at) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*host.wake_at - Clock::now()).count();
                timeout = static_cast<int>(std::max<int64_t>(0, left));
            }
        }
        bool got = false;
        if (host.display_fd >= 0) {
            // SDL's queue is read to its end, which takes in all the connection holds; only then
            // may the loop sleep on the connection.
            got = SDL_PollEvent(&e);
            if (!got && !frame) {
                host.wake.sleep(host.display_fd, timeout < 0 ? 1000 : timeout);
                got = SDL_PollEvent(&e);
            }
            if (host.wake.take()) frame = true;
        } else {
            got = frame ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, timeout < 0 ? 1000 : timeout);
        }
        bool close = false;
        while (got) {
            frame = true;
            interface::InputEvent ie;
            if (to_input(e, ie, host.ppp)) {
                if (platform::quit_chord(app, ie)) close = true;
                ie.arrived_ms = interface::input_clock_ms();
                app.window_input.push_back(std::move(ie));
            }
            if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
                close = true;
            if (e.type == SDL_WINDOWEVENT) show_again = host.size_unsure = true;
            if (e.type == SDL_DROPFILE) {
                std::string path = e.drop.file ? e.drop.file : "";
                SDL_free(e.drop.file);
                if (!path.empty()) app.dropped_files.push_back(std::move(path));
            }
            got = SDL_PollEvent(&e);
        }
        {
            std::lock_guard lock(host.mutex);
            if (host.wake_at && Clock::now() >= *host.wake_at) {
                host.wake_at.reset();
                frame = true;
            }
        }
        // A stop signal is the desktop asking the window to close, as its close button does.
        if (take_stop_signal() != 0) close = true;
        // The close request is taken in the frame's logic, after the shell's own.
        if (close) frame = true;
        if (!frame) continue;
        // A texture asked for since the last frame (a document read beside the window asks for its
        // first page's as it draws it) is made before the frame that would make it anew, unless
        // input waits for the frame.
        if (app.window_input.empty()) make_spare_texture();
        const interface::SpanClock frame_clock;
        interface::SpanClock part_clock = frame_clock;  // the same start
        const interface::Switches switches_before = interface::thread_switches();
        app.frame_begins();
        extra_frames = std::max(0, extra_frames - 1);
        if (!app.window_input.empty()) extra_frames = 2;
        if (!word_list_job.valid()) {
            const auto typed = [](const interface::InputEvent& ie) {
                return ie.kind == interface::InputEvent::Kind::key || ie.kind == interface::InputEvent::Kind::text;
            };
            if (std::ranges::any_of(app.window_input, typed) || std::ranges::any_of(app.scripted_input, typed))
                decode_word_list();
        }

        // The display's scale as the desktop gives it now: a change made while the program runs
        // is followed by an automatic interface size from this frame on.
        if (host.x_display) app.native_scale = platform::desktop_scale(host.x_display);
        if (app.prepare_fonts()) {
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            making_atlas_texture(*io.Fonts, [] { return ImGui_ImplOpenGL3_CreateFontsTexture(); });
            host.presenter.forget();
        }
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(host.window, &ww, &wh);
        SDL_GL_GetDrawableSize(host.window, &dw, &dh);
        if (dw == ww && dh == wh && (host.size_unsure || host.size_agreed != std::pair(ww, wh))) {
            if (const auto real = server_size(host.window); real && *real != std::pair(dw, dh)) {
                host.size_agreed.reset();  // asked again next frame, until the server catches up
                ww = dw = real->first;
                wh = dh = real->second;
            } else {
                host.size_agreed = std::pair(ww, wh);
                host.size_unsure = false;
            }
        }
        host.frame_size = std::pair(ww, wh);
        // The interface is laid out in points; the window and its drawable count pixels.
        host.ppp = app.pixels_per_point();
        io.DisplaySize = ImVec2(static_cast<float>(ww) / host.ppp, static_cast<float>(wh) / host.ppp);
        if (ww > 0 && wh > 0)
            io.DisplayFramebufferScale =
                ImVec2(static_cast<float>(dw) / ww * host.ppp, static_cast<float>(dh) / wh * host.ppp);
        auto now = Clock::now();
        io.DeltaTime = std::max(1e-4f, std::chrono::duration<float>(now - last).count());
        last = now;
        ImGui_ImplOpenGL3_NewFrame();
        // Once the atlas is on the graphics side its pixels are not read again here (a rebuild
        // makes them anew): the 8-bit and the 32-bit copies, ~10 MiB, are let go.
        if (io.Fonts->TexID && (io.Fonts->TexPixelsAlpha8 || io.Fonts->TexPixelsRGBA32)) {
            upload_atlas_as_coverage(*io.Fonts);
            io.Fonts->ClearTexData();
        }
        app.raw_input_hook();
        ImGui::NewFrame();
        for (const auto& [address, reason] : host.take_link_failures()) app.link_not_opened(address, reason);
        app.logic();
        // The saved geometry is fitted on the monitor while it is kept, and taken in the first
        // frame whose window reports a usable monitor size: a place saved on a monitor of
        // another size is then centred on this one. The geometry is recorded every frame.
        const interface::window_geometry::ViewportReport report = viewport_report(host.window);
        if (geometry) {
            std::array<float, 2> size{geometry->width, geometry->height};
            if (const auto fit = interface::WindowGeometry::fit_on_monitor(*geometry, report)) {
                SDL_SetWindowSize(host.window, static_cast<int>(fit->size[0]), static_cast<int>(fit->size[1]));
                SDL_SetWindowPosition(host.window, static_cast<int>(fit->position[0]) + border_left(host.window),
                                      static_cast<int>(fit->position[1]) + border_top(host.window));
                size = fit->size;
                fitted = true;
            }
            if (report.monitor && std::isfinite((*report.monitor)[0]) && (*report.monitor)[0] > 0 &&
                std::isfinite((*report.monitor)[1]) && (*report.monitor)[1] > 0) {
                const interface::WindowGeometry taken = *std::exchange(geometry, std::nullopt);
                if (const auto centre = detail::centre_on_other_monitor(taken, report, size)) {
                    SDL_SetWindowPosition(host.window, static_cast<int>((*centre)[0]) + border_left(host.window),
                                          static_cast<int>((*centre)[1]) + border_top(host.window));
                    moved = true;
                }
                placed = taken;
            }
        }
        app.ui.window =
            interface::WindowGeometry::track(app.ui.window, report, {static_cast<float>(ww), static_cast<float>(wh)});
        // A close request the shell refuses (a print job being submitted, or unsaved changes to
        // ask about first) keeps the window open.
        if (close && !app.close_requested()) close = false;
        // A close or a quit a script asked for ends the loop here: the rest of the frame would
        // draw a picture no one sees (after an export, the document's pages drawn anew).
        if ((close || app.quit_requested) && !app.print.job) {
            ImGui::EndFrame();
            break;
        }
        app.charge_frame_part(interface::FramePart::logic, part_clock.lap());
        const interface::FrameTimes before_ui = app.frame_times;
        dialogs->show(dialog_parent);
        app.ui_frame();
        // What the frame drew goes to screen readers as the toolkit's frame ends.
        interface::a11y::end_frame(app);
        show_cursor(app.canvas.cursor_name);
        dialogs->show(dialog_parent);
        if (const auto wait = interface::widgets::delay_tooltips(ImGui::GetTime()))
            host.request_repaint(static_cast<uint32_t>(std::ceil(*wait * 1000)) + 1);
        // The window's clear colour (its alpha, 180/255, has no effect on the opaque window).
        const float clear_rgb[3] = {8.0f / 255, 8.0f / 255, 8.0f / 255};
        host.presenter.cover(*ImGui::GetBackgroundDrawList(), clear_rgb);
        {
            // The interface's own part: all of it but the parts the page area charged within.
            interface::Span ui = part_clock.lap();
            for (std::size_t i = 0; i < interface::kFrameParts; ++i) {
                ui.wall_ms -= app.frame_times.parts[i].wall_ms - before_ui.parts[i].wall_ms;
                ui.cpu_ms -= app.frame_times.parts[i].cpu_ms - before_ui.parts[i].cpu_ms;
            }
            app.charge_frame_part(interface::FramePart::ui, ui);
        }
        ImGui::Render();
        // A frame that draws what the last one drew is not shown: an idle window costs no drawing.
        const Presenter::Shown shown =
            host.presenter.draw(*ImGui::GetDrawData(), dw, dh, clear_rgb, show_again || !host.screenshots.empty());
        if (shown != Presenter::Shown::no) {
            show_again = false;
            // The frame's own work ends here: a script's screenshot, read back and encoded below,
            // is the driver's and the control channel's time, not the interface's.
            const interface::Span render = part_clock.lap();
            app.frame_times.before_driver = part_clock.since(frame_clock);
            app.charge_frame_part(interface::FramePart::render, render);
            if (!host.screenshots.empty()) {
                const auto pixels = std::make_shared<const std::vector<uint8_t>>(read_back(dw, dh));
                std::vector<uint64_t> ids = std::move(host.screenshots);
                host.screenshots.clear();
                for (uint64_t id : ids) host.taken.push_back({id, dw, dh, pixels});
            }
            if (shown == Presenter::Shown::swap) SDL_GL_SwapWindow(host.window);
            app.charge_frame_part(interface::FramePart::swap, part_clock.lap());
            app.frame_times.whole = part_clock.since(frame_clock);
        } else {
            app.charge_frame_part(interface::FramePart::render, part_clock.lap());
            app.frame_times.whole = app.frame_times.before_driver = part_clock.since(frame_clock);
        }
        const interface::Switches switches_after = interface::thread_switches();
        app.frame_times.switches = {switches_after.waited - switches_before.waited,
                                    switches_after.preempted - switches_before.preempted};
        app.frame_presented();
        // Between this frame and the next, with the window's textures left alone a while: the
        // texture the next page image will want.
        make_spare_texture();
        if (!first_shown) first_shown = Clock::now();
        shown_since_release = true;

        // A window manager that put its frame, not the client area, at the saved position is
        // corrected once the window is shown: left so, the window would sit lower by the frame's
        // title bar at every start, and walk down the screen from one start to the next.
        if (placement_frames > 0 && --placement_frames == 0 && placed && !fitted && !moved && placed->position &&
            !placed->maximized) {
            const interface::window_geometry::ViewportReport shown_at = viewport_report(host.window);
            if (shown_at.content &&
                (shown_at.content->x != (*placed->position)[0] || shown_at.content->y != (*placed->position)[1]))
                SDL_SetWindowPosition(host.window, static_cast<int>((*placed->position)[0]),
                                      static_cast<int>((*placed->position)[1]));
        }
        if (app.quit_requested && !app.print.job) break;
    }

    wake_on_stop(nullptr);
    app.quit_requested = false;
    // The quit runs once, however often it was asked for.
    if (g_quitting.exchange(true)) return 0;
    QW_LOG_INFO(kTarget, "window close: quitting");
    print::finish_pending_jobs();
    if (settings && !no_prefs) save_prefs(*settings, app.prefs());
    if (control && control->key_file) control->key_file->remove();
    // On X11 the program that copied text serves it itself: ended now, it would take the text
    // copied last off the clipboard. The clipboard manager is given it first.
    if (g_pasteboard) g_pasteboard->hand_over(std::chrono::milliseconds(2000));
    // The request that asked for the quit is answered before the process ends: its connection
    // would otherwise close with no answer, a quit that was done reported as failed.
    interface::control::wait_replies_written(std::chrono::milliseconds(1000));

#if !defined(QW_ADDRESS_SANITIZER)
    // Where the process ends straight after the interface (below), the document, its undo steps,
    // its layout and the layout cache are still held when the interface goes, so that its end
    // only stops its workers: freed block by block, they kept the quit 10 ms longer at 1,000
    // pages and 170-300 ms at 5,000 (the system takes the memory back at once as the process ends).
    const bool ends_with_interface = !dialogs->waiting();
    if (ends_with_interface) {
        struct KeptToTheEnd {
            doc::Document doc;
            std::vector<engine::SharedUndo> undo, redo;
            std::shared_ptr<layout::LayoutCache> cache;
            std::shared_ptr<const layout::DocLayout> laid;
        };
        const engine::Session& s = *app.session;
        [[maybe_unused]] const auto* kept = new KeptToTheEnd{s.doc, s.undo_stack, s.redo_stack, s.layout_cache,
                                                             s.cached_layout ? s.cached_layout->layout : nullptr};
    }
#endif
    // Every thread of the program ends before `main` returns: the interface's workers (page
    // pictures, word count, local recovery, Read Aloud) with it, then the control connections
    // (a request still waiting went with the interface), the desktop watchers and the
    // pasteboard's thread; then the toolkit, OpenGL and the window system, which end the
    // threads of the OpenGL driver.
    app_owner.reset();
#if !defined(QW_ADDRESS_SANITIZER)
    // Everything the program keeps is written now: the document's changes were saved or given up
    // before the window closed (the recovery worker, ended with the interface, wrote its last
    // copy), the settings are on the disk, print jobs are handed to the spooler, the pasteboard's content to the clipboard manager, every
    // script has its answer, and the interface's workers have ended. What is left to do, ending
    // threads, connections, the window and its graphics context and freeing memory, the system
    // does as the process ends, without the program's teardown. Built with the address
    // sanitizer, the program tears everything down, so that its leak check finds only leaks.
    if (ends_with_interface) {
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
    }
#endif
    if (control) control->stop();
    if (desktop_theme) desktop_theme->stop();
    g_pasteboard.reset();
    detail::keep_libraries_loaded();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    host.spares.reset();
    host.presenter.release();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(host.window);
    host.window = nullptr;
    SDL_Quit();
    std::fflush(stdout);
    std::fflush(stderr);
    // A system file dialog still waiting for the user holds the process-wide objects that
    // static destructors would take from under it: the process then ends here.
    if (dialogs->waiting()) {
#if defined(QW_ADDRESS_SANITIZER)
        if (__lsan_do_recoverable_leak_check() != 0) _exit(23);
#endif
        _exit(0);
    }
    return 0;
}

}  // namespace quirewell::host
