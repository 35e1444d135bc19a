#pragma once
// Insertions recorded as tracked changes while the document tracks them: what the insert
// commands put in beside typed text (objects, page breaks, table rows) carries the insertion
// mark, so that rejecting the changes takes it out again.
#include "doc/props/char_props.hpp"

namespace quirewell::doc::para {
struct Paragraph;
}
namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::insert {

// `props` marked inserted under the author's insertion revision while changes are tracked;
// unchanged otherwise.
doc::props::CharProps tracked(Session& s, doc::props::CharProps props);
// Every run and the mark of `p` marked inserted under the author's insertion revision while
// changes are tracked; unchanged otherwise.
void track_para(Session& s, doc::para::Paragraph& p);
// A line that a generated list (bibliography, table of figures, index) writes under its field's
// paragraph `holder`: while that paragraph is itself a tracked insertion the line belongs to the
// same insertion, so that rejecting it takes the whole list out.
void as_part_of(const doc::para::Paragraph& holder, doc::para::Paragraph& line);

}  // namespace quirewell::engine::cmd::insert
