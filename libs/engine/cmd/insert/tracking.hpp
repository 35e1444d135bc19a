#pragma once
// Insertions recorded as tracked changes while the document tracks them: what the insert
// commands put in beside typed text (objects, page breaks, table rows) carries the insertion
// mark, so that rejecting the changes takes it out again.
#include "doc/props/char_props.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::insert {

// `props` marked inserted under the author's insertion revision while changes are tracked;
// unchanged otherwise.
doc::props::CharProps tracked(Session& s, doc::props::CharProps props);

}  // namespace quirewell::engine::cmd::insert
