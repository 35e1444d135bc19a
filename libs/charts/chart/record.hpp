#pragma once
// Editable charts and chart part XML: the chart part written from the model's chart
// description, the drawing of a description, and the description of a part written that way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charts/xml.hpp"
#include "doc/drawing/chart.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/props/color.hpp"

namespace quirewell::charts::chart_spec {

// The chart part ("c:chartSpace" document) of a chart description, its data held as literal
// values: the part every chart made here is saved with.
std::string chart_xml(const doc::chart::ChartSpec& chart);

// The drawing of a chart description in a w × h box (pt): its chart part drawn as an imported
// chart is; empty when the part cannot be read back.
std::vector<doc::graphic::GraphicItem> chart_items(const doc::chart::ChartSpec& chart_def,
                                                   const std::vector<doc::props::Rgb>& theme, float w, float h);

// The description of a chart part's root; nothing unless writing that description with its
// values alone gives back the same element tree, so that only charts this program can save
// unchanged become editable.
std::optional<doc::chart::ChartSpec> spec_of(const El& root);
// The point texts of the first "c:strLit" or "c:numLit" child at their indices, sized by its
// point count (at most 4,001); empty texts where a point is missing. References and their
// caches are not read.
std::vector<std::string> literal(const El& data);

// A numeric literal: every present finite value as a point at its index.
void num_lit(W& w, const std::vector<std::optional<double>>& values);
// A string literal: every non-empty text as a point at its index.
void str_lit(W& w, const std::vector<std::string>& texts);

void value_axis(W& w, std::string_view id, std::string_view crossing, std::string_view position, bool gridlines,
                std::string_view cross_between);
void category_axis(W& w, std::string_view position);

// Structural equality of two element trees: names, attributes in any order, the non-blank
// text of each element and the child elements in order; false below 256 levels.
bool same(const El& a, const El& b, int depth = 0);

}  // namespace quirewell::charts::chart_spec
