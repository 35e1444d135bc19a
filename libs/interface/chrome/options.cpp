#include "interface/chrome/options.hpp"

#include "engine/session.hpp"
#include "interface/widgets/measure.hpp"

namespace quirewell::interface::options {

constinit thread_local geom::Unit UNIT = geom::Unit::inches;

void sync(const engine::Session& session) {
    UNIT = session.units();
    widgets::set_decimal(static_cast<unsigned char>(session.region().decimal()));
}

double factor() { return UNIT.points_per_unit(); }

}  // namespace quirewell::interface::options
