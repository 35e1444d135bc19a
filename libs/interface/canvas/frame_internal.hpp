#pragma once
// Steps of the selection frame that the object tools and crop mode share with it: angle
// normalisation, turning a point, the knob's place and which handles a frame offers.
#include "interface/canvas/frame.hpp"

namespace quirewell::interface::frame {

// Degrees in 0 <= a < 360; anything not finite is 0.
float normalized(float degrees);
// A point turned about a centre by degrees (clockwise on screen).
Point turned(Point p, Point c, float degrees);
// The turning knob's point: 22 px above the top side's middle, turned.
Point knob_point(const ScreenRect& r, float degrees);
// Whether the handle is offered on a frame of that size (middle handles need 40 px).
bool shown(Handle h, const ScreenRect& r);

}  // namespace quirewell::interface::frame
