/*
 * Keeps a copy of the session's unit and decimal separator per thread, so `factor` needs no
 * session and gives 72 until `sync` has run.
 */
#include "interface/chrome/options.hpp"

#include "engine/session.hpp"
#include "interface/app.hpp"

namespace quirewell::interface::options {

constinit thread_local geom::Unit UNIT = geom::Unit::inches;
constinit thread_local char32_t DECIMAL = U'.';

void sync(const ZuvaApp& app) {
    UNIT = app.session->units();
    // Widened through unsigned char so that a negative char cannot sign-extend into a huge code
    // point.
    DECIMAL = static_cast<unsigned char>(app.session->region().decimal());
}

double factor() { return UNIT.points_per_unit(); }

}  // namespace quirewell::interface::options
