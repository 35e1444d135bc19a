#pragma once
// Spin steps the display list files share: whether a spin has an effect, a spin that keeps its
// angle as given, spins seen through their parents' and an object's own spin. Internal to layout.
#include "layout/display/draw.hpp"

namespace quirewell::doc::para {
struct Float;
}

namespace quirewell::layout::display {

// Whether a spin turns or mirrors anything: flags set, or an angle that is finite and not a
// multiple of 360. The rule `spun` decides by, shared with the shadow and gradient corrections
// of turned shapes so that a shape is corrected exactly when it is turned.
bool spin_has_effect(const geom::Spin& spin);

// A spin whose angle is kept exactly as given: geom::Spin's constructor normalises, and a `Spun`
// carries its spin as given (a turn of 450 still says 450; consumers normalise).
geom::Spin raw_spin(float deg, bool flip_h = false, bool flip_v = false);

// A child's spin seen through its parent's.
geom::Spin combined_spin(const geom::Spin& parent, const geom::Spin& child);
// The shadow angle that keeps a non-rotating shadow's direction after the shape's spin.
float shadow_angle(float angle, const geom::Spin& combined);
// The object's own spin from its placement: the turn `object_draws` wraps an object in, also
// the one a graphic drawn in a line of text is wrapped in, so both turn alike.
geom::Spin object_spin(const doc::para::Float& f);

}  // namespace quirewell::layout::display
