#pragma once
// The interface's own input events. The host turns window events into them, scripting requests
// synthesise them, and each frame feeds them to the toolkit one transition at a time, so that a
// press and a release that arrive together are both seen.
#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace quirewell::interface {

struct Mods {
    bool alt = false;
    bool ctrl = false;  // the Control key
    bool shift = false;
    bool command = false;  // the primary modifier ("Mod")
    friend bool operator==(const Mods&, const Mods&) = default;
};

enum class Button : uint8_t { primary, secondary, middle };

// The clock input is stamped with when it arrives: steady milliseconds.
inline double input_clock_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
enum class WheelUnit : uint8_t { points, lines, pages };
// Where a wheel event stands in its gesture (a touchpad's start and end; a wheel's notch moves).
enum class WheelPhase : uint8_t { start, moving, end };

struct InputEvent {
    // `composition` is the input method's text being composed (`text` holds it; empty ends it).
    enum class Kind : uint8_t { pointer_moved, pointer_button, key, text, wheel, focus_lost, composition };
    Kind kind = Kind::pointer_moved;
    float x = 0, y = 0;  // pointer position in points
    Button button = Button::primary;
    bool pressed = false;
    // A key press the system repeats while the key is held down.
    bool repeat = false;
    int key = 0;  // scan code of the key
    std::string text;
    // A `text` event that is the input method's commit: what it composed, now typed.
    bool commit = false;
    float dx = 0, dy = 0;  // wheel delta
    WheelUnit unit = WheelUnit::points;
    WheelPhase phase = WheelPhase::moving;
    Mods mods;
    bool scripted = false;  // synthesised by a scripting request, not produced by the window
    // A press of a scripted click sequence: its place in the sequence (1 for the first press, 2
    // for the second, …). The sequence is one gesture however long the frames between its presses
    // take; 0 leaves the count to the double-click delay and distance, as for the mouse's presses.
    uint8_t clicks = 0;
    // When the window or the script gave it (`input_clock_ms`); 0 when not known.
    double arrived_ms = 0;
    // The window layer's pointer standing in for a finger on a touch screen.
    bool touch = false;
};

using InputQueue = std::deque<InputEvent>;

// The buttons and keys the window itself holds down. When the window loses the focus it never
// sees their release, so they are let go then; what a script pressed stays down until the
// script releases it (other windows coming and going on the display do not end a scripted drag).
struct WindowHeld {
    std::array<bool, 3> buttons{};
    std::bitset<512> keys;
    // Records a transition the window produced; scripted events are not the window's.
    void note(const InputEvent& e);
};

// A finger held still on the screen: a touch press that has neither moved more than
// `kSlop` points nor been lifted for `kHoldMs` milliseconds is a long touch, which the pages take
// as a secondary click, once per press.
struct LongTouch {
    static constexpr double kHoldMs = 800;
    static constexpr float kSlop = 6;
    std::optional<std::pair<float, float>> at;  // where the finger went down, while it is held
    double since_ms = 0;                        // when it went down (`input_clock_ms`)
    bool taken = false;                         // this press has been a long touch already
    // Follows the finger through the events fed to the toolkit.
    void note(const InputEvent& e);
    // Whether the press held becomes a long touch at `now_ms` (true in one frame only).
    bool due(double now_ms);
    // How long until the press held becomes one; none when no press is waiting.
    std::optional<double> wait_ms(double now_ms) const;
};

// Whose the pointer is. While a script holds a button, or while the pointer stands where a script
// put it and the window reports the real pointer just where it reported it last (another window
// on the display coming or going, not a move of the mouse), the window's own pointer motions are
// left out: they would carry a scripted drag or hover off to where the real pointer rests.
struct ScriptPointer {
    std::array<bool, 3> buttons{};                     // the buttons a script holds down
    bool placed = false;                               // the pointer stands where a script put it
    std::optional<std::pair<float, float>> window_at;  // where the window last reported the pointer
    // Whether the frame leaves the event out; notes what the event says of the pointer either way.
    bool drops(const InputEvent& e);
};

// The most scripted events that may wait; a request that would pass it is refused (unbounded, a
// script sending faster than the frames take its events would fill the memory).
inline constexpr std::size_t kScriptedInputLimit = 10000;

// Takes one step of the scripted queue: a pointer event alone (after a move to its position), or
// the events up to and including the first key release.
void take_scripted_step(InputQueue& scripted, InputQueue& frame);

// How many of `events`, from the front, one frame takes. At most one button or key transition
// reaches a frame. Typing (text, the input method's composition) that comes after a transition
// waits for the next frame, so that a dialog, a menu or a field the transition brings up is there
// to take it; only the text a key press types, right behind it, goes with the press. A press that comes after typing waits as well: the field takes the text before
// Enter acts on it, and the pages take it before a chord's modifiers, which are the frame's, would
// make it the chord's. While `typing_waits` (a field is about to take the keyboard), the frame
// stops at the first typing or key press, and what comes after it waits too.
std::size_t frame_share(const InputQueue& events, bool typing_waits);

// The scan code of a key name: the toolkit's own names first, then the aliases scripts use
// ("up", "esc", "enter", "return", "space", "altgr", …); 0 when neither knows it.
int resolve_key(const std::string& name);

}  // namespace quirewell::interface
