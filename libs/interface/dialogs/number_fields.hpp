#pragma once
// The number fields of the measuring dialogs (tables, page setup): a length in the interface's
// unit shown with the unit's suffix, a whole-number field, and the two-column grids they sit in;
// the character and paragraph dialogs' cells and number fields.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "geom/units.hpp"
#include "interface/widgets/number_field.hpp"

namespace quirewell::interface::dialogs {

// A length field over `value` (in the unit), 110 wide: the toolkit's number field made a length
// field of the unit (`options::MeasureExt::measure`, or `measure_blank` for a `blank` field,
// one whose value the selection does not share), showing at most `decimals.most` decimals;
// `speed` is the change per point of pointer movement, in the unit. The range applies to what
// the user types or drags; a value that is already outside it is shown as it is. True when the
// value changed in this frame.
bool length_field(const char* id, float& value, geom::Unit unit, float speed, float lo, float hi, bool blank = false,
                  widgets::DecimalRange decimals = {0, 2});
// A whole-number field `width` wide over `value`, held to [lo, hi]: a typed number below `lo`
// (a negative one too) gives `lo`, one above `hi` gives `hi`. A `zero_text` given is what the
// field shows in place of the number 0 (its text box still takes a number).
bool count_field(const char* id, uint32_t& value, uint32_t lo, uint32_t hi, float width = 110,
                 std::string_view zero_text = {});

// A grid of `columns` columns with 10 points between columns and 6 between rows; the rows are
// drawn between `begin` and `end` with `cell` moving to the next cell (wrapping to a new row).
class FieldGrid {
public:
    // `label_width` > 0 fixes the width of the label columns (the first, third, ...), so that
    // grids drawn one under the other line their fields up.
    FieldGrid(const char* id, int columns, float label_width = 0);
    ~FieldGrid();
    FieldGrid(const FieldGrid&) = delete;
    FieldGrid& operator=(const FieldGrid&) = delete;
    bool open() const { return open_; }
    void cell();
    // A translated label in the next cell, aligned with the controls beside it.
    void label(std::string_view english);

private:
    bool open_ = false;
};

// A radio button with a translated label, shown selected when `selected`; true when clicked.
bool radio(std::string_view english, bool selected);
// A check box with a translated label over `value`.
bool check(std::string_view english, bool& value);
// A direction in one row: "Left-to-right" and "Right-to-left" over `rtl`, which scripts find as
// "rtl.false" and "rtl.true".
void direction_radios(bool& rtl);

// The pieces the character and paragraph dialogs share: their field grids' cells and their
// number fields, which keep a value inside its range and refuse one that is not a finite number.
namespace fields {

// The next cell, holding a translated label aligned with the controls beside it.
void label(std::string_view english);
// The next cell, for the control the caller draws.
void cell();
// A number field: dragging by `speed` per pixel or typing. A value outside [lo, hi] is taken
// back into it; a typed value that is not a finite number is refused and the field keeps the
// value it had. True when the value changed in this frame.
bool number(const char* id, float& value, float speed, float lo, float hi, const char* format, float width = 120);
// A 32-bit number widened for JSON; null when it is not finite.
nlohmann::json json_number(float v);
// A value kept inside [lo, hi]; `previous` when it is not a finite number.
float kept(float value, float previous, float lo, float hi);

}  // namespace fields

}  // namespace quirewell::interface::dialogs
