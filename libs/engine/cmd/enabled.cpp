// Enabled tests of the command records: each gives the reason its commands cannot run now, or
// none when they can.
#include "doc/drawing/connector.hpp"
#include "doc/drawing/connector_internal.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/model/block.hpp"
#include "engine/cmd/equation/editing.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/objects/objects_internal.hpp"
#include "engine/cmd/records.hpp"
#include "engine/session.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine::cmd {

// A bare caret has its anchor and focus at the same position, so it counts as no selection. Which
// end comes first doesn't matter to this test.
Reason edit::has_sel(const Session& s) {
    if (s.selection.anchor == s.selection.focus) return "nothing is selected";
    return std::nullopt;
}
Reason edit::has_clips(const Session& s) {
    if (s.clip_history.items.empty()) return "the Clipboard pane is empty";
    return std::nullopt;
}
Reason outline::in_outline(const Session& s) {
    if (s.view.mode != ViewMode::outline) return "only in Outline view";
    return std::nullopt;
}
Reason equation::editing(const Session& s) {
    if (!s.math) return "not editing an equation";
    return std::nullopt;
}
// Makes the same lookup as open_near, so this test and the commands that open the equation at the
// caret agree on which places count, a running edit included.
Reason equation::near_equation(const Session& s) {
    if (equation_at_caret(s)) return std::nullopt;
    return "no equation at the caret";
}
// Judges by the depth of the focus path alone: four or more entries count as inside a table. The
// anchor isn't looked at, so a selection that starts in a table and ends outside it is refused.
Reason table::in_table(const Session& s) {
    if (s.selection.focus.path.size() < 4) return "the cursor isn't in a table";
    return std::nullopt;
}
// Fields or records alone are enough here. A list with fields but no records passes this test and
// fails has_recipients, which needs at least one record.
Reason mailings::has_list(const Session& s) {
    if (s.merge.fields.empty() && s.merge.records.empty()) return "select recipients first";
    return std::nullopt;
}
Reason mailings::has_recipients(const Session& s) {
    if (s.merge.records.empty()) return "select recipients first";
    return std::nullopt;
}

Reason objects::has_object(const Session& s) {
    if (!first_selected(s)) return "select a picture or shape first";
    return std::nullopt;
}
// A Graphic is the one kind of selected object refused here, with a reason of its own so that the
// user isn't told to select something already selected.
Reason objects::has_movable(const Session& s) {
    const auto found = first_selected(s);
    if (!found) return "select a picture or shape first";
    if (found->second.is<doc::para::obj::Graphic>()) return "charts and diagrams can't be moved or resized yet";
    return std::nullopt;
}
// A Graphic holding a chart or smartArt must pass before has_movable is asked, because that test
// refuses every Graphic. Anything else, an empty selection included, gets the answer of
// has_movable.
Reason objects::has_sizable(const Session& s) {
    const auto found = first_selected(s);
    const auto* g = found ? found->second.as<doc::para::obj::Graphic>() : nullptr;
    if (g && (g->graphic->chart || g->graphic->smartArt)) return std::nullopt;
    return has_movable(s);
}
Reason objects::has_picture(const Session& s) {
    const auto found = first_selected(s);
    if (!found || !found->second.is<doc::para::obj::Image>()) return "select a picture first";
    return std::nullopt;
}
Reason objects::has_shape(const Session& s) {
    const auto found = first_selected(s);
    if (!found || !found->second.is<doc::para::obj::Shape>()) return "select a shape first";
    return std::nullopt;
}
// A canvas is a Group with its canvas flag set, which has_shape would refuse, so it is let through
// first. A plain group still ends at has_shape and is refused.
Reason objects::has_shape_or_canvas(const Session& s) {
    const auto found = first_selected(s);
    const auto* g = found ? found->second.as<doc::para::obj::Group>() : nullptr;
    if (g && g->canvas) return std::nullopt;
    return has_shape(s);
}
Reason objects::has_group(const Session& s) {
    const auto found = first_selected(s);
    const auto* g = found ? found->second.as<doc::para::obj::Group>() : nullptr;
    // A canvas is a Group too, so it has to be caught here or it would pass as an ordinary group.
    if (g && g->canvas) return "a drawing canvas can't be ungrouped";
    if (!g) return "select a group first";
    return std::nullopt;
}
Reason objects::can_group(const Session& s) {
    if (picked_objects(s).size() < 2) return "select two or more pictures or shapes first (Shift+click)";
    return std::nullopt;
}
// A Graphic is turned away first, whether it floats or not. After that, no selection, an object
// without float data and an object that isn't floating share one reason.
Reason objects::has_floating(const Session& s) {
    const auto found = first_selected(s);
    if (found && found->second.is<doc::para::obj::Graphic>())
        return "charts and diagrams can't be moved or resized yet";
    const doc::para::Float* f = found ? found->second.float_() : nullptr;
    if (!f || !f->is_floating()) return "select a floating picture or shape first";
    return std::nullopt;
}
Reason objects::has_text_box(const Session& s) {
    if (!text_box_target(s)) return "select a text box first";
    return std::nullopt;
}
// Looks only at the target's own link onward. A box whose story has no entry in the parts counts
// as not linked and passes, while has_linked_text_box refuses it.
Reason objects::can_link(const Session& s) {
    const auto target = text_box_target(s);
    if (!target) return "select a text box first";
    if (auto it = s.doc.parts.find(target->second); it != s.doc.parts.end() && it->second.body.next)
        return "this text box is already linked: break the link first";
    return std::nullopt;
}
Reason objects::has_linked_text_box(const Session& s) {
    const auto target = text_box_target(s);
    // With no target the iterator is set to end(), so the single comparison below covers both a
    // missing text box and a missing part before anything is dereferenced.
    auto it = target ? s.doc.parts.find(target->second) : s.doc.parts.end();
    if (it == s.doc.parts.end() || !it->second.body.next) return "select a text box linked to another first";
    return std::nullopt;
}
Reason connectors::has_connector(const Session& s) {
    const auto found = objects::first_selected(s);
    const auto* shape = found ? found->second.as<doc::para::obj::Shape>() : nullptr;
    if (!shape || !doc::connector::is_connector(shape->kind)) return "select a connector first";
    return std::nullopt;
}

// Reads the selection through object_selection instead of first_selected, and accepts only a Group
// whose canvas flag is set.
Reason canvas::has_canvas(const Session& s) {
    const auto selected = objects::object_selection(s);
    const auto* g = selected ? selected->second.as<doc::para::obj::Group>() : nullptr;
    if (!g || !g->canvas) return "select a drawing canvas first";
    return std::nullopt;
}

}  // namespace quirewell::engine::cmd
