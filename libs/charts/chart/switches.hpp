#pragma once
// Chart switches spelled out. Office 2007 wrote its chart parts with the understanding that a
// switch it leaves out, or writes without a value, is off; programs since read the same markup by
// the schema's rule, where such a switch is mostly on (data labels appear on a pie, an axis is
// taken as deleted, a 3-D chart loses its right-angle axes). It left out an axis's tick marks in
// the same way when they were as it drew them by default (major marks outside the axis, no minor
// marks), where the schema's rule has both cross the axis. Once a document of that producer is
// saved again under our name, other programs can no longer tell, so its chart parts are given
// every such switch and tick mark with its value.
#include <string_view>

#include "charts/xml.hpp"

namespace quirewell::charts::chart {

// Whether a package whose extended properties name this application and version (the texts of
// its `Application` and `AppVersion` elements) wrote its chart switches that way: an application
// whose name begins with "Microsoft" at major version 12 or below.
bool switches_off_when_left_out(std::string_view application, std::string_view version);

// Gives a chart part (its `c:chartSpace` root) "0" for every switch that is written without a
// value, and adds the switches it leaves out that other programs would take as on, and the tick
// marks its axes leave out, each in its place among its siblings; returns whether anything
// changed. Walks at most 256 levels.
bool spell_out_switches(El& root);

}  // namespace quirewell::charts::chart
