// Typing into the equation being edited, moving its caret and deleting from it.
#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "doc/eq/math_edit.hpp"
#include "doc/model/block.hpp"
#include "engine/cmd/equation/editing.hpp"
#include "engine/cmd/equation/handlers.hpp"
#include "engine/cmd/protect/check.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/cmd_error_internal.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "engine/session/history_internal.hpp"

namespace quirewell::engine::cmd::equation {

namespace {

namespace me = doc::math_edit;

// The characters after which typed text is built up first: the space, the tab and the
// relations and arrows, as inclusive ranges.
constexpr std::pair<char32_t, char32_t> kBuildUpRanges[] = {
    {' ', ' '},       {'\t', '\t'},     {':', ':'},       {'<', '<'},       {'=', '='},       {'>', '>'},
    {0x2A7D, 0x2A7E}, {0x2190, 0x2199}, {0x219C, 0x219E}, {0x21A0, 0x21A0}, {0x21A2, 0x21A3}, {0x21A6, 0x21A6},
    {0x21A9, 0x21AD}, {0x21B0, 0x21B1}, {0x21B6, 0x21B7}, {0x21BA, 0x21C4}, {0x21C6, 0x21CC}, {0x21D0, 0x21D5},
    {0x21DA, 0x21DB}, {0x21DD, 0x21DD}, {0x2208, 0x2209}, {0x220B, 0x220C}, {0x221D, 0x221D}, {0x2223, 0x2226},
    {0x2234, 0x2237}, {0x223A, 0x223C}, {0x2241, 0x2241}, {0x2243, 0x2245}, {0x2247, 0x2249}, {0x224D, 0x2257},
    {0x2259, 0x225A}, {0x225C, 0x2262}, {0x2264, 0x226B}, {0x226D, 0x2273}, {0x2276, 0x2277}, {0x227A, 0x227D},
    {0x2280, 0x228B}, {0x228F, 0x2292}, {0x22A2, 0x22A3}, {0x22A5, 0x22A5}, {0x22A8, 0x22AA}, {0x22AC, 0x22AF},
    {0x22B2, 0x22B5}, {0x22B8, 0x22B8}, {0x22C8, 0x22C8}, {0x22D0, 0x22D1}, {0x22D8, 0x22D9}, {0x22E0, 0x22E3},
    {0x22E6, 0x22ED}, {0x27F5, 0x27FA}, {0x27FC, 0x27FC},
};

// Whether typing the character builds up the pending text first.
bool builds_up(char32_t c) {
    // The ranges are not in ascending order (the ASCII ones and U+2A7D come first), so this scans
    // them and cannot be turned into a binary search as the table stands. For example U+2265 falls
    // in 0x2264 to 0x226B and builds up, while "+" and "/" match nothing and stay pending.
    return std::any_of(std::begin(kBuildUpRanges), std::end(kBuildUpRanges),
                       [c](const auto& r) { return c >= r.first && c <= r.second; });
}

// Counted in characters, not bytes, for one call that types into a built-up equation; what follows
// the limit is left out without an error.
constexpr std::size_t kMaxTyped = 10'000;

// Writes the nodes built up on leaving the pending text as an undo step of its own. A move is no
// document change, so document protection is asked here: a protected document that refuses
// changes keeps its equation unbuilt, and one that allows only its editable regions keeps the
// build-up only when it stayed inside them.
std::expected<void, CmdError> build_up_on_move(Session& s, const doc::Pos& at, doc::math::Row nodes,
                                               const MathPos& caret, const Json& args) {
    if (!s.registry->get("equation.move")) return {};
    // A refusal is no error here: the caller still moves the caret, through the unbuilt text. A
    // true value means that only editable regions may change, which is tested after the edit.
    const auto allowed = protect::check_before(s, "equation.move", args);
    if (!allowed) return {};
    // The document, the undo depth and the redo list are taken before the checkpoint, because the
    // rollback below has to restore the state from before it.
    const doc::Document before = s.doc;
    const std::size_t steps = s.undo_stack.size();
    const std::vector<SharedUndo> redo = s.redo_stack;
    s.checkpoint("Build Up");
    Opened o = QW_TRY(open(s, at));
    o.nodes() = std::move(nodes);
    o.refresh();
    // Where the build-up lands is known only once it is written, so it is made first and compared
    // with the saved document afterwards.
    if (*allowed && !protect::outside_unchanged(before, s.doc, s.author)) {
        // All three go back together; restoring only the document would leave an empty "Build Up"
        // step to undo or lose the steps that could be redone.
        s.doc = before;
        engine::history::drop_newest_steps(s, steps);
        s.redo_stack = redo;
        return {};
    }
    // Reached only when the build-up stays, so a rolled-back attempt does not mark the document as
    // changed.
    ++s.edit_generation;
    s.dirty = true;
    set_caret(s, caret);
    return {};
}

}  // namespace

// A linear equation takes the text in one piece. Otherwise the text is read character by
// character, and each build-up character first converts what stands before the caret. Typing
// "a/b=" gathers "a/b", inserts it at "=", tries autocorrection and build-up, then inserts "="
// behind the outcome. The caret is passed along through every step, since each one returns the
// position that is valid in the changed nodes.
CmdResult type_text(Session& s, const Json& args) {
    const std::string_view text = QW_TRY(p::req_str(args, "text"));
    const MathEdit edit = QW_TRY(current(s));
    Opened o = QW_TRY(open(s, edit.at));
    doc::math::Row& nodes = o.nodes();
    MathPos caret = edit.caret;
    if (o.eq->math.linear) {
        caret = me::insert_text(nodes, caret, text, false);
        mark_literal(nodes);
    } else {
        const bool normal = s.equation_normal_text;
        std::string pending;  // characters that build nothing, inserted together
        // Autocorrection and build-up look at the nodes, not at `pending`, so this has to run
        // before them.
        auto flush = [&] {
            if (!pending.empty()) caret = me::insert_text(nodes, caret, pending, normal);
            pending.clear();
        };
        std::size_t count = 0;
        for (std::size_t i = 0; i < text.size() && count < kMaxTyped; ++count) {
            const auto d = base::utf8::decode(text, i);
            // An undecodable byte may report length 0; stepping by 1 keeps the loop moving
            // forward.
            const std::size_t len = d.len ? d.len : 1;
            const std::string ch = base::utf8::encode(d.cp);
            i += len;
            // In normal-text mode nothing triggers a build-up, so the whole text collects here and
            // goes in with the last flush.
            if (normal || !builds_up(d.cp)) {
                pending += ch;
                continue;
            }
            flush();
            bool changed = false;
            // Autocorrection goes first so that the build-up works on the corrected text and
            // caret.
            if (auto c = me::autocorrect(nodes, caret)) caret = *c, changed = true;
            if (auto c = me::build_up(nodes, caret, s.equation_latex)) caret = *c, changed = true;
            // A space that set something off has done its work and is dropped; a space that
            // changed nothing is inserted, as are the other trigger characters in either case.
            if (d.cp == U' ' && changed) continue;
            caret = me::insert_text(nodes, caret, ch, normal);
        }
        // Inserts what follows the last trigger character, such as the "y" of "x=y".
        flush();
    }
    o.refresh();
    set_caret(s, caret);
    return result(s);
}

// Works in two phases: pending text is built up and stored first, then the caret moves within the
// equation as it stands after that.
CmdResult move_caret(Session& s, const Json& args) {
    MathEdit edit = QW_TRY(current(s));
    const std::string dir(p::str(args, "dir").value_or("right"));
    static constexpr std::array<std::string_view, 8> dirs{"left", "right", "up", "down", "home", "end", "next", "prev"};
    // Checked before the build-up, so an unknown direction changes nothing.
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end())
        return std::unexpected(CmdError::bad_params("unknown direction " + dir));

    const Equation* eq = equation_at(s, edit.at);
    if (!eq) return fail("no equation there");
    // Leaving the pending text builds it up, as an undo step of its own.
    if (!eq->math.linear && !s.equation_normal_text) {
        // The build-up is tried on a copy. It is written, with its undo step, only if the row
        // really differs, so plain caret moves leave no steps behind.
        const doc::math::Row stored = nodes_of(*eq);
        doc::math::Row nodes = stored;
        MathPos caret = edit.caret;
        bool applied = false;
        if (auto c = me::autocorrect(nodes, caret)) caret = *c, applied = true;
        if (auto c = me::build_up(nodes, caret, s.equation_latex)) caret = *c, applied = true;
        if (applied && nodes != stored) QW_TRY(build_up_on_move(s, edit.at, std::move(nodes), caret, args));
    }

    // Storing the build-up may have replaced the equation and moved the caret, so both are fetched
    // again; the earlier pointer must not be used past this point.
    edit = QW_TRY(current(s));
    eq = equation_at(s, edit.at);
    if (!eq) return fail("no equation there");
    const doc::math::Row nodes = nodes_of(*eq);
    const MathPos caret = edit.caret;
    std::optional<MathPos> to;
    if (dir == "left" || dir == "right") {
        to = dir == "left" ? me::move_left(nodes, caret) : me::move_right(nodes, caret);
        // No position left on that side means the caret leaves the equation: in front of it for
        // "left", behind it for "right".
        if (!to) return exit(s, Json{{"before", dir == "left"}});
    } else if (dir == "up" || dir == "down") {
        to = me::move_vertical(nodes, caret, dir == "up");
    } else if (dir == "home" || dir == "end") {
        to = me::home_end(nodes, caret, dir == "end");
    } else {
        to = me::next_placeholder(nodes, caret, dir == "prev");
    }
    // Up, down, home, end and the placeholder jumps have no exit: without a target the caret
    // stays, clamped to a position that exists in the row.
    set_caret(s, to.value_or(me::clamp(nodes, caret)));
    return result(s);
}

CmdResult delete_(Session& s, bool backward) {
    const MathEdit edit = QW_TRY(current(s));
    const Equation* eq = equation_at(s, edit.at);
    if (!eq) return fail("no equation there");
    // Deleting in an equation that is already empty removes the equation itself from the
    // paragraph, in either direction.
    if (nodes_of(*eq).empty()) {
        s.math.reset();
        doc::Pos end = edit.at;
        // The equation stands in the paragraph text as one placeholder of three bytes, so this
        // selects exactly that.
        end.off += 3;
        s.selection = Selection{edit.at, end};
        const doc::Pos at = QW_TRY(delete_selection(s));
        s.selection = Selection::caret(at);
        return sel_result(s);
    }
    Opened o = QW_TRY(open(s, edit.at));
    const MathPos caret = edit.caret;
    // The deletion changes the opened nodes in place and returns the caret that fits them, so it
    // has to come before the refresh.
    set_caret(s, backward ? me::delete_back(o.nodes(), caret) : me::delete_forward(o.nodes(), caret));
    o.refresh();
    return result(s);
}

}  // namespace quirewell::engine::cmd::equation
