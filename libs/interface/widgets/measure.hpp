#pragma once
// Numbers and lengths as the interface's number boxes show them: with the region's decimal
// separator, and for a length the unit's suffix; typed lengths read with either separator and
// with a unit of their own. The length form of the toolkit's number field is built here.
#include <optional>
#include <string>
#include <string_view>

#include "geom/units.hpp"
#include "interface/widgets/number_field.hpp"

namespace quirewell::interface::options {

// Makes the toolkit's number field a length field in a unit. The field's value stays in the unit
// (the caller converts from and to points) and keeps the speed, range and decimals its caller set.
struct MeasureExt {
    // The unit's suffix after the number; the number as the toolkit formats it within the
    // field's decimals, every "." written as the decimal separator of the moment the field is
    // built (`options::DECIMAL`); typed text read by `widgets::read_measure` in the unit, a text
    // that is no length leaving the value as it is.
    static widgets::NumberField measure(widgets::NumberField field, geom::Unit unit);
    // No suffix and an empty text whatever the value (a length that has no single value); typed
    // text read as `measure` reads it.
    static widgets::NumberField measure_blank(widgets::NumberField field, geom::Unit unit);
};

}  // namespace quirewell::interface::options
