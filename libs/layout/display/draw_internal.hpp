#pragma once
// Spin steps the display list files share: whether a spin has an effect, and a spin that keeps
// its angle as given. Internal to layout.
#include "layout/display/draw.hpp"

namespace quirewell::layout::display {

// Whether a spin turns or mirrors anything: flags set, or an angle that is finite and not a
// multiple of 360. The rule `spun` decides by, shared with the shadow and gradient corrections
// of turned shapes so that a shape is corrected exactly when it is turned.
bool spin_has_effect(const geom::Spin& spin);

// A spin whose angle is kept exactly as given: geom::Spin's constructor normalises, and a `Spun`
// carries its spin as given (a turn of 450 still says 450; consumers normalise).
geom::Spin raw_spin(float deg, bool flip_h = false, bool flip_v = false);

}  // namespace quirewell::layout::display
