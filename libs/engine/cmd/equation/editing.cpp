/*
 * Finds the equation a command acts on, holds the math caret, and runs the cycle by which an
 * equation is changed. Editing is on while s.math has a value: edit sets it, exit clears it, and
 * enter clears it when it has nothing to build. A changing command opens the equation, alters its
 * tree through Opened and calls refresh before result, which reports the stored linear text.
 * Reading commands go through equation_at and nodes_of and leave the document alone. An equation
 * object takes up three offsets of its paragraph, which is why positions here move by 3.
 */
#include "engine/cmd/equation/editing.hpp"

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/eq/math_edit.hpp"
#include "doc/eq/math_latex.hpp"
#include "doc/eq/math_linear.hpp"
#include "doc/model/block.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/equation/handlers.hpp"
#include "engine/cmd/equation/templates.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/cmd_error_internal.hpp"
#include "engine/math_gallery.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::equation {

namespace {

// The JSON library keeps an integer as signed or unsigned depending on how it was made, so both
// are accepted. 2 gives 2, while -1, 2.0 and "2" give none.
std::optional<std::size_t> whole_number(const Json& v) {
    if (v.is_number_unsigned()) return static_cast<std::size_t>(v.get<uint64_t>());
    if (v.is_number_integer() && v.get<int64_t>() >= 0) return static_cast<std::size_t>(v.get<int64_t>());
    return std::nullopt;
}

bool holds_equation(const doc::para::Paragraph* p, uint64_t off) {
    const doc::para::InlineObject* o = p ? p->object_at(static_cast<std::size_t>(off)) : nullptr;
    return o && o->is<Equation>();
}

// {"path": [[node, child], …], "off": n}; none when a member is missing or of another type.
std::optional<MathPos> read_math_pos(const Json& value) {
    // {"path": [[2, 0]], "off": 1} becomes one step (2, 0) with offset 1, and an empty path means
    // the top-level row. The numbers aren't checked against any equation here; edit clamps them to
    // the tree.
    if (!value.is_object()) return std::nullopt;
    auto path = value.find("path");
    auto off = value.find("off");
    if (path == value.end() || off == value.end() || !path->is_array()) return std::nullopt;
    MathPos pos;
    for (const Json& step : *path) {
        if (!step.is_array() || step.size() != 2) return std::nullopt;
        auto node = whole_number(step[0]), child = whole_number(step[1]);
        if (!node || !child) return std::nullopt;
        pos.path.emplace_back(*node, *child);
    }
    auto o = whole_number(*off);
    if (!o) return std::nullopt;
    pos.off = *o;
    return pos;
}

}  // namespace

std::optional<doc::Pos> equation_at_caret(const Session& s) {
    // The stored position is returned without looking at the document, so callers still have to
    // check that an equation is there.
    if (s.math) return s.math->at;
    const doc::Pos& f = s.selection.focus;
    const doc::para::Paragraph* p = s.doc.para(f.story, f.path);
    if (!p) return std::nullopt;
    if (holds_equation(p, f.off)) return f;
    // Guards the subtraction below: at offset 2, f.off - 3 would reach holds_equation as a huge
    // unsigned number.
    if (f.off < 3) return std::nullopt;
    // The result is where the object starts, not where the caret is: a caret at 8 finds the
    // equation at 5. Between two adjacent equations the one after the caret has already won.
    if (holds_equation(p, f.off - 3)) return doc::Pos{f.story, f.path, f.off - 3};
    const auto [start, end] = s.selection.ordered();
    if (start.story == end.story && start.path == end.path && end.off == start.off + 3 && holds_equation(p, start.off))
        return start;
    return std::nullopt;
}

// Gives a copy of the state, so a caller such as enter can go on using the position and caret
// after s.math is reset.
std::expected<MathEdit, CmdError> current(const Session& s) {
    if (!s.math) return std::unexpected(CmdError::not_available("not editing an equation"));
    return *s.math;
}

const Equation* equation_at(const Session& s, const doc::Pos& at) {
    const doc::para::Paragraph* p = s.doc.para(at.story, at.path);
    const doc::para::InlineObject* o = p ? p->object_at(static_cast<std::size_t>(at.off)) : nullptr;
    return o ? o->as<Equation>() : nullptr;
}

// The parsed tree is only returned, not stored; open does the same fill but writes it into the
// equation. An empty equation in linear form stays empty instead of being parsed.
doc::math::Row nodes_of(const Equation& eq) {
    if (!eq.math.nodes.empty() || eq.math.linear) return eq.math.nodes;
    return doc::math_linear::parse(eq.linear);
}

// If the equation is no longer at the stored position, this still answers, with display false and
// empty linear text.
Json result(const Session& s) {
    if (!s.math) return sel_result(s);
    const Equation* eq = equation_at(s, s.math->at);
    return Json{{"display", eq ? eq->display : false},
                {"editing", true},
                {"linear", eq ? eq->linear : std::string()},
                {"pos", docjson::to_value(s.math->caret)}};
}

std::optional<doc::math::Row> nodes_from(const Json& args) {
    if (!args.is_object()) return std::nullopt;
    if (auto id = p::str(args, "id")) {
        const math_gallery::Template* t = math_gallery::template_(*id);
        // A string "id" settles the matter even when unknown: the other members aren't tried. The
        // same holds for "builtin", and insert relies on it to tell an unknown name from no source
        // at all.
        if (!t) return std::nullopt;
        return template_nodes(*t);
    }
    if (auto name = p::str(args, "builtin")) {
        for (const math_gallery::Template& b : math_gallery::BUILTIN_EQUATIONS)
            if (b.id == *name) return doc::math_linear::parse(b.linear);
        return std::nullopt;
    }
    if (auto latex = p::str(args, "latex")) return doc::math_latex::parse_latex(*latex);
    if (auto linear = p::str(args, "linear")) return doc::math_linear::parse(*linear);
    return std::nullopt;
}

doc::math::Row& Opened::nodes() { return eq->math.nodes; }

void Opened::refresh() {
    // In linear form the runs are the source text itself, so they are joined as they stand. Nodes
    // that aren't runs add nothing.
    if (eq->math.linear) {
        std::string text;
        for (const doc::math::MNode& n : eq->math.nodes)
            if (const auto* r = std::get_if<doc::math::MRun>(&n.v)) text += r->text;
        eq->linear = std::move(text);
    } else {
        eq->linear = doc::math::to_linear(eq->math.nodes);
    }
    // The kept markup describes the tree before the change, so it is dropped rather than left to
    // contradict the new one.
    eq->math.omml.clear();
    para->touch();
}

std::expected<Opened, CmdError> open(Session& s, const doc::Pos& at) {
    auto para = s.doc.para_mut(at.story, at.path);
    if (!para) return std::unexpected(CmdError::from(para.error()));
    doc::para::InlineObject* o = (*para)->object_at_mut(static_cast<std::size_t>(at.off));
    Equation* eq = o ? o->as<Equation>() : nullptr;
    if (!eq) return fail("no equation there");
    // An equation known only by its linear text gets its tree here, so that changes have nodes to
    // work on. One in linear form is left out, since its nodes hold source text and not a parsed
    // tree.
    if (eq->math.nodes.empty() && !eq->linear.empty() && !eq->math.linear)
        eq->math.nodes = doc::math_linear::parse(eq->linear);
    return Opened{*para, eq};
}

std::expected<Opened, CmdError> open_edited(Session& s) {
    const MathEdit edit = QW_TRY(current(s));
    return open(s, edit.at);
}

std::expected<Opened, CmdError> open_near(Session& s) {
    auto at = equation_at_caret(s);
    if (!at) return std::unexpected(CmdError::not_available("no equation at the caret"));
    return open(s, *at);
}

// Does nothing when no equation is being edited, so commands that came through open_near can call
// it either way. The position is stored unclamped and must fit the changed tree.
void set_caret(Session& s, const MathPos& pos) {
    if (s.math) s.math->caret = pos;
}

void mark_literal(doc::math::Row& nodes) {
    for (doc::math::MNode& n : nodes)
        if (auto* r = std::get_if<doc::math::MRun>(&n.v)) r->lit = true;
    nodes = doc::math::merge_runs(std::move(nodes));
}

// ---- handlers ----

CmdResult edit(Session& s, const Json& args) {
    auto at = equation_at_caret(s);
    if (!at) return std::unexpected(CmdError::not_available("no equation at the caret"));
    const Equation* eq = equation_at(s, *at);
    if (!eq) return fail("no equation there");
    const doc::math::Row nodes = nodes_of(*eq);
    std::optional<MathPos> pos;
    if (const Json* given = p::member(args, "pos")) pos = read_math_pos(*given);
    // A missing "pos" and an unreadable one are treated alike: the caret goes to the end of the
    // equation.
    if (!pos) pos = MathPos{{}, doc::math_edit::units(nodes)};
    s.selection = Selection::caret(*at);
    // Clamped against nodes_of, which gives the same tree that open will later fill in, so the
    // caret fits even an equation that has only linear text so far.
    s.math = MathEdit{*at, doc::math_edit::clamp(nodes, *pos)};
    return result(s);
}

CmdResult exit(Session& s, const Json& args) {
    if (s.math) {
        doc::Pos at = s.math->at;
        s.math.reset();
        // Leaves the caret after the equation unless "before" is true: an equation at 5 gives 8,
        // or 5 with "before".
        if (p::bool_(args, "before") != std::optional<bool>(true)) at.off += 3;
        s.selection = Selection::caret(at);
    }
    return sel_result(s);
}

CmdResult enter(Session& s, const Json&) {
    const MathEdit edit = QW_TRY(current(s));
    Opened o = QW_TRY(open(s, edit.at));
    doc::math::Row& nodes = o.nodes();
    MathPos caret = edit.caret;
    bool applied = false;
    // Text in linear form is kept as typed, so nothing is corrected or built there. Otherwise the
    // order counts: build_up starts from the caret that autocorrect returned, and numbering moves
    // it to the end of the top-level row.
    if (!o.eq->math.linear) {
        if (auto c = doc::math_edit::autocorrect(nodes, caret)) caret = *c, applied = true;
        if (auto c = doc::math_edit::build_up(nodes, caret, s.equation_latex)) caret = *c, applied = true;
        if (doc::math_edit::number_equation(nodes)) {
            caret = MathPos{{}, doc::math_edit::units(nodes)};
            applied = true;
        }
    }
    o.refresh();
    if (applied) {
        set_caret(s, caret);
        return result(s);
    }
    // Nothing was left to build, so this press ends editing and splits the paragraph just after
    // the equation: one at 7 is split at 10.
    s.math.reset();
    doc::Pos after = edit.at;
    after.off += 3;
    const doc::Pos next = QW_TRY(split_para_as(s, after, true));
    s.selection = Selection::caret(next);
    return sel_result(s);
}

CmdResult get(Session& s, const Json&) {
    auto at = equation_at_caret(s);
    if (!at) return std::unexpected(CmdError::not_available("no equation at the caret"));
    const Equation* eq = equation_at(s, *at);
    if (!eq) return fail("no equation there");
    return Json{{"at", pos_json(*at)},
                {"display", eq->display},
                {"editing", s.math.has_value()},
                {"latex", doc::math_latex::to_latex(nodes_of(*eq))},
                {"linear", eq->linear},
                {"linearForm", eq->math.linear},
                {"pos", s.math ? docjson::to_value(s.math->caret) : Json(nullptr)}};
}

CmdResult set(Session& s, const Json& args) {
    auto at = equation_at_caret(s);
    if (!at) return std::unexpected(CmdError::not_available("no equation at the caret"));
    // The arguments are read before the equation is opened, so bad ones leave the document
    // untouched.
    auto nodes = nodes_from(args);
    if (!nodes) return std::unexpected(CmdError::bad_params("give linear or latex"));
    Opened o = QW_TRY(open(s, *at));
    o.nodes() = std::move(*nodes);
    // The new nodes are a built-up tree. With the flag still set, refresh would gather only the
    // text of top-level runs and drop every structure from the linear text.
    o.eq->math.linear = false;
    o.refresh();
    // The old caret may point into structures that are gone, so it moves to the end of the new
    // tree.
    set_caret(s, MathPos{{}, doc::math_edit::units(o.nodes())});
    return result(s);
}

}  // namespace quirewell::engine::cmd::equation
