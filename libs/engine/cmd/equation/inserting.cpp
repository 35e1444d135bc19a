// New equations, structures and symbols in an equation, the structure actions around the math
// caret.
#include <vector>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/eq/math_edit.hpp"
#include "doc/eq/math_linear.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/equation/editing.hpp"
#include "engine/cmd/equation/handlers.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/cmd_error_internal.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::equation {

namespace detail {

// The actions as JSON, in order: {"action" (the id), "label" (the title), "level"}.
nlohmann::json structure_action_list(std::vector<doc::math_edit::StructureAction> actions) {
    // Created as an array so that an empty list of actions comes out as [] and not as null.
    nlohmann::json out = nlohmann::json::array();
    for (doc::math_edit::StructureAction& a : actions)
        out.push_back(nlohmann::json{{"action", std::move(a.id)}, {"label", std::move(a.title)}, {"level", a.level}});
    return out;
}

}  // namespace detail

namespace {

namespace me = doc::math_edit;

// Empty text counts as blank too, since the search finds nothing in it.
bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos; }

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    // Without this, all-blank text would pass npos to substr, which throws. For "  a+b " the first
    // kept index is 2 and the last 4, so three characters remain. The result is a view into the
    // caller's text and must not outlive it.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
}

// Puts the nodes at the selection as a new equation and starts editing it, unless "edit" is false.
CmdResult insert_nodes_as_equation(Session& s, doc::math::Row nodes, const Json& args) {
    s.math.reset();
    // Taken before the deletion, while the selection that the equation replaces is still there to
    // take properties from.
    doc::props::CharProps props = s.typing_props_at();
    // While changes are tracked the new equation is an insertion like typed text; unmarked it
    // would enter the document as accepted content that no reviewer is shown.
    if (s.doc.settings.trackChanges) props.ins = new_revision(s, doc::RevisionKind::insert);
    const doc::Pos at = QW_TRY(delete_selection(s));
    const doc::para::Paragraph* para = s.doc.para(at.story, at.path);
    // Judged after the deletion: an equation that lands in a paragraph with no text but white
    // space becomes a display equation, and one among other text stays inline, unless "display"
    // says otherwise.
    const bool display = p::bool_(args, "display").value_or(!para || blank(para->text));
    MathPos caret{{}, 0};
    // Editing starts at the first placeholder, ready to be filled, or at the end when there is
    // none.
    if (auto hole = me::next_placeholder(nodes, caret, false))
        caret = *hole;
    else
        caret.off = me::units(nodes);
    Equation eq;
    // The linear text, like the caret above, has to be worked out before the nodes are moved into
    // the equation below.
    eq.linear = doc::math::to_linear(nodes);
    eq.display = display;
    eq.math.nodes = std::move(nodes);
    auto after = s.doc.insert_object(at, std::move(eq), props);
    if (!after) return std::unexpected(CmdError::from(after.error()));
    if (p::bool_(args, "edit") == std::optional<bool>(false)) {
        s.selection = Selection::caret(*after);
        return sel_result(s);
    }
    // `at` is the start of the new object, which is the position the editing state must hold;
    // `after` lies behind it and would not find the equation.
    s.selection = Selection::caret(at);
    s.math = MathEdit{at, caret};
    return result(s);
}

}  // namespace

CmdResult insert(Session& s, const Json& args) {
    // Read first, because insert_nodes_as_equation deletes the selection.
    const std::string selected = s.selection.is_caret() ? std::string() : s.selected_text();
    if (auto nodes = nodes_from(args)) return insert_nodes_as_equation(s, std::move(*nodes), args);
    // nodes_from gives none for an unknown name and for no source alike. Only the unknown name is
    // an error; otherwise the selected text is parsed, and a bare caret starts from empty text.
    if (p::str(args, "id") || p::str(args, "builtin")) return std::unexpected(CmdError::bad_params("unknown equation"));
    return insert_nodes_as_equation(s, doc::math_linear::parse(trimmed(selected)), args);
}

CmdResult insert_structure(Session& s, const Json& args) {
    auto nodes = nodes_from(args);
    if (!nodes) return std::unexpected(CmdError::bad_params("give an id, linear or latex"));
    // The empty object stands in for the arguments, so "display" and "edit" have no effect here:
    // the new equation is opened for editing.
    if (!s.math) return insert_nodes_as_equation(s, std::move(*nodes), Json::object());
    Opened o = QW_TRY(open_edited(s));
    const MathPos caret = s.math->caret;
    // An equation in linear form must remain a run of text, so the structure goes in as its linear
    // text and not as nodes.
    if (o.eq->math.linear) {
        set_caret(s, me::insert_text(o.nodes(), caret, doc::math::to_linear(*nodes), false));
        mark_literal(o.nodes());
    } else {
        set_caret(s, me::insert_nodes(o.nodes(), caret, std::move(*nodes)));
    }
    o.refresh();
    return result(s);
}

CmdResult insert_symbol(Session& s, const Json& args) {
    const std::string_view chars = QW_TRY(p::req_str(args, "char"));
    if (!s.math) return insert_nodes_as_equation(s, doc::math_linear::parse(chars), Json::object());
    Opened o = QW_TRY(open_edited(s));
    // The normal-text switch applies to symbols; insert_structure passes false for its text
    // instead.
    set_caret(s, me::insert_text(o.nodes(), s.math->caret, chars, s.equation_normal_text));
    if (o.eq->math.linear) mark_literal(o.nodes());
    o.refresh();
    return result(s);
}

CmdResult structure_actions(Session& s, const Json&) {
    const MathEdit edit = QW_TRY(current(s));
    const Equation* eq = equation_at(s, edit.at);
    if (!eq) return fail("no equation there");
    return Json{{"actions", detail::structure_action_list(me::structure_actions(nodes_of(*eq), edit.caret))}};
}

CmdResult structure(Session& s, const Json& args) {
    const std::string action(QW_TRY(p::req_str(args, "action")));
    const MathEdit edit = QW_TRY(current(s));
    const Equation* eq = equation_at(s, edit.at);
    if (!eq) return fail("no equation there");
    const MathPos caret = edit.caret;
    const auto not_here = [&] { return std::unexpected(CmdError::bad_params(action + " doesn't apply here")); };
    std::optional<std::size_t> level;
    if (auto given = p::u64(args, "level")) level = static_cast<std::size_t>(*given);
    if (!level) {
        // Without a level, the first listed action with this id decides, so the order of
        // structure_actions matters when several levels offer it. A given level skips this search
        // and is left to apply_structure to accept or refuse.
        for (const me::StructureAction& a : me::structure_actions(nodes_of(*eq), caret))
            if (a.id == action) {
                level = a.level;
                break;
            }
        if (!level) return not_here();
    }
    Opened o = QW_TRY(open(s, edit.at));
    const auto to = me::apply_structure(o.nodes(), caret, *level, action);
    // Runs even when the action was refused, because open may already have filled the tree from
    // the linear text.
    o.refresh();
    if (!to) return not_here();
    // The old caret may lie in a structure the action removed, so the position returned by
    // apply_structure replaces it.
    set_caret(s, *to);
    return result(s);
}

}  // namespace quirewell::engine::cmd::equation
