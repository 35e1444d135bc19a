#pragma once
// Numbers and lengths as the interface's number boxes show them: with the region's decimal
// separator, and for a length the unit's suffix; typed lengths read with either separator and
// with a unit of their own. The length box of the ribbon and of the dialogs is built here.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "geom/units.hpp"

namespace quirewell::interface::widgets {

// The decimal separator numbers are shown with: the session's region's, set at the start of
// every frame (interface thread only); "." until it is first set.
char32_t decimal();
void set_decimal(char32_t separator);

// `text` with every "." written as `separator`.
std::string with_decimal(std::string_view text, char32_t separator);
// A length `value` given in `unit` as a length box shows it: at most two decimals, trailing
// zeros dropped, the point written as `separator`, then the unit's suffix ("2,54 cm", "1\"").
std::string measure_text(float value, geom::Unit unit, char32_t separator);
// A typed length in `unit`: every white-space character taken out, the rest read as a number
// with "," or "." as the decimal mark and an optional unit of its own (a bare number is in
// `unit`); none when that is no length.
std::optional<float> read_measure(std::string_view typed, geom::Unit unit);

// The toolkit's drag box over `value` (its own format still rounds the dragged value) showing
// the text `shown` gives for the value instead of the toolkit's; true when it changed. While
// the toolkit's own text entry is open in it, that shows as it is.
bool drag_shown(const char* id, float& value, float speed, float min, float max, const char* format, int flags,
                const std::function<std::string(float)>& shown);

// What a length box did in this frame.
struct LengthEdit {
    std::optional<float> value;  // the new value in the unit, when it changed
    bool dragging = false;       // the change is a later frame of one drag
    std::string shown;           // the text the box shows
};
// The length box of the ribbon, `id`, `width` wide, over `value` in `unit`: a drag box showing
// `measure_text` (the drag moves `speed` units a point); a double click opens a text field that
// takes a typed length (`read_measure`) on Enter, Tab or a click elsewhere. A new value is held
// to `min`…`max` (unless min > max); text that is no length changes nothing.
LengthEdit length_box(const char* id, float value, float width, float speed, float min, float max, geom::Unit unit);

}  // namespace quirewell::interface::widgets
