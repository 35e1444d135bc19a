#pragma once
// The extra settings of every drawn shape: drawing id, connector glue, arrowheads, corner
// size of a rounded rectangle and a ZuvaArt warp.
#include <cstdint>
#include <optional>

#include "doc/drawing/conn_end.hpp"
#include "doc/drawing/wordart.hpp"

namespace quirewell::doc::connector {

struct ShapeExtra {
    std::uint32_t id = 0;  // drawing id; 0 = none
    std::optional<wordart::TextWarp> warp;
    std::optional<ConnEnd> start;
    std::optional<ConnEnd> end;
    bool arrowStart = false;
    bool arrowEnd = false;
    std::optional<std::uint32_t> corner;  // 1/100,000 of the shorter side
    // A horizontal rule's share (0..100) of the text width: rules are stored zero wide and vanish without it.
    std::optional<float> rulePct;

    bool is_empty() const {
        return id == 0 && !arrowStart && !arrowEnd && !warp && !start && !end && !corner && !rulePct;
    }
    bool operator==(const ShapeExtra&) const = default;
};

}  // namespace quirewell::doc::connector

namespace quirewell::doc::para {
// Shapes name their extras from here too.
using connector::ShapeExtra;
}  // namespace quirewell::doc::para
