#pragma once
// LaTeX: the reader of source files and the writer of whole source files over the interchange
// flow, with the writer's text and link escapers.
#include <string>
#include <string_view>

#include "doc/forward.hpp"
#include "doc/model/losses.hpp"
#include "formats/hub/model.hpp"

namespace quirewell::formats::latex {

// Reads LaTeX source bytes (at most 32 MiB) into a document. The tables cut to the column limit
// are added to `losses` when one is given.
doc::Document import(std::string_view bytes, doc::Losses* losses = nullptr);
// Reads decoded source text into the interchange flow, as far as the reading budget lets it.
model::Flow parse(std::string_view text);
// LaTeX math source as an equation's linear text.
std::string latex_to_linear(std::string_view source);

std::string export_(const doc::Document& d);
std::string escape_text(std::string_view text);
std::string escape_url(std::string_view text);
// An equation's linear text as LaTeX math.
std::string linear_to_latex_at(std::string_view linear, unsigned depth);

}  // namespace quirewell::formats::latex
