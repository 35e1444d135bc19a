#pragma once
// The user's measurement unit for the length of one test, the one before it back afterwards.
#include "geom/units.hpp"
#include "interface/chrome/options.hpp"

namespace quirewell::interface {

struct UserUnit {
    geom::Unit before = options::UNIT;
    explicit UserUnit(geom::Unit unit) { options::UNIT = unit; }
    ~UserUnit() { options::UNIT = before; }
    UserUnit(const UserUnit&) = delete;
    UserUnit& operator=(const UserUnit&) = delete;
};

}  // namespace quirewell::interface
