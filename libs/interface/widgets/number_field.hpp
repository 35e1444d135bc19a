#pragma once
// The toolkit's number field: a box that changes its number when dragged and turns into a text
// box when typed into. The toolkit's own drag box formats its number with a printf format and
// reads typed text as a plain number; this one takes from its caller what it shows (a formatter
// given the field's range of decimals, and a suffix) and how it reads typed text (a parser).
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::interface::widgets {

// The least and the most decimals a number field shows.
struct DecimalRange {
    int least = 0;
    int most = 3;
};

// The toolkit's own number text for `value` within `range`: the fewest decimals from
// `range.least` on whose text reads back as the value (as the field's single-precision number),
// else `range.most` decimals. The decimal mark is ".".
std::string format_in_range(double value, DecimalRange range);

// What a number field is: how it drags, what it holds its value to, and how it shows and reads
// its number.
struct NumberField {
    float speed = 1;  // the change for each point the pointer is dragged
    // What a drag or a typed number gives is held to min…max; a value nobody edited is shown as
    // it is. min > max holds nothing.
    float min = -std::numeric_limits<float>::infinity();
    float max = std::numeric_limits<float>::infinity();
    DecimalRange decimals;  // what the formatter is given; a drag rounds to `decimals.most`
    std::string suffix;     // shown after the formatted number (not in the text box)
    // The number's text, given the value and the range of decimals; none: `format_in_range`.
    std::function<std::string(double, DecimalRange)> formatter;
    // The value typed text gives, or none when it gives none (the field keeps its value); none
    // given: the text read as a plain number.
    std::function<std::optional<double>(std::string_view)> parser;
};

// Draws `field` over `value` as the toolkit's next item, as wide as the toolkit's item width:
// the formatted number and the suffix centred in a frame. Dragging it changes the value by the
// field's speed; Tab into it, a double click, Ctrl+click or the keyboard's activation make it a
// text box holding the formatted number, selected, in which every edit that the parser reads
// is taken at once (Escape puts the value back as it was before the box opened). A value that
// is not a finite number is refused. True when the value changed in this frame.
bool number_field(const char* id, float& value, const NumberField& field);

// The text the number field drawn last shows (while it is a text box, the text being typed),
// when the toolkit's last item is that field; none otherwise.
std::optional<std::string> number_field_text();

}  // namespace quirewell::interface::widgets
