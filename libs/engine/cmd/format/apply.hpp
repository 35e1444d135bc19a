#pragma once
// What a character formatting command acts on and how its one change gets there: the
// selection, the word at the caret, the rows of a block selection or the pending typing
// properties; and the effective formatting of that target for toggles, size steps and the
// ribbon's state.
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/function_ref.hpp"
#include "doc/model/position.hpp"
#include "doc/styles/resolve.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::format {

using Change = doc::FunctionRef<void(doc::props::CharProps&)>;
using Range = std::pair<doc::Pos, doc::Pos>;

// The selection in document order when it is not collapsed; the word around a caret that has
// a word character on both sides (without its trailing white space); otherwise none.
std::optional<Range> target(const Session& s);
// The rows of a block selection that can be formatted, each in document order: both ends in
// one paragraph, empty rows kept only for a table-cell range.
std::vector<Range> column_rows(const Session& s, const std::vector<Range>& rows, bool cells);
// Applies the change to the block rows, else to the target, else to the pending typing
// properties (and the mark of an empty caret paragraph); gives the selection.
CmdResult apply(Session& s, Change change);
// The effective character properties of the runs the target touches, in document order, up to
// the paragraph or row in which more than 10,000 runs have been met, one entry per run (runs of
// no length in a range left out). Never empty.
std::vector<doc::resolve::ResolvedChar> resolved(const Session& s);
// The on/off rule: a boolean "value" wins; otherwise on unless every resolved run passes
// `is_on`. Applies `set` with the chosen state.
CmdResult toggle(Session& s, const Json& args, void (*set)(doc::props::CharProps&, bool),
                 bool (*is_on)(const doc::resolve::ResolvedChar&));

}  // namespace quirewell::engine::cmd::format
