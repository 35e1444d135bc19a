// The content-control guards of editing and the placeholder text of emptied controls.
#include "engine/cmd/controls/guard.hpp"

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "doc/control/ranges.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/run_at.hpp"
#include "doc/styles/style_sheet.hpp"
#include "engine/cmd/controls/controls_internal.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::controls {
namespace {

using doc::control::ControlKind;
using doc::control::ControlLock;
using doc::control::ControlRange;

constexpr std::string_view kNoDelete = "This content control can't be deleted.";
constexpr std::string_view kPlaceholderStyle = "PlaceholderText";
// Bounds the steps prepare_edit takes to bring a caret out of nested controls; a caret still
// inside one after that meets the refusals there.
constexpr int kMaxLeaves = 16;

// sdtLocked is absent here because it guards the control itself and leaves its contents open to
// edits.
bool edit_locked(const doc::control::ContentControl& c) {
    return c.lock == ControlLock::contentLocked || c.lock == ControlLock::sdtContentLocked;
}
bool delete_locked(const doc::control::ContentControl& c) {
    return c.lock == ControlLock::sdtLocked || c.lock == ControlLock::sdtContentLocked;
}

// The text goes to the status note as well as into the error, so a check that refuses changes the
// session even though the document stays as it was.
CmdError refuse(Session& s, std::string_view text) {
    s.status_note = std::string(text);
    return CmdError::plain(std::string(text));
}

// A marker takes three bytes of the paragraph's text, the UTF-8 length of U+FFFC.
doc::Pos after_marker(const doc::Pos& p) { return doc::Pos{p.story, p.path, p.off + 3}; }

// Empty means the end marker follows the start marker directly. A control whose markers stand in
// different paragraphs is never empty by this test, even with no text between them.
bool is_empty(const ControlRange& r) { return r.end.path == r.start.path && r.end.off == r.start.off + 3; }

// The refusal text of one deletion against the story's controls, if any.
std::optional<std::string_view> delete_refusal(const std::vector<ControlRange>& ranges, const doc::Pos& a,
                                               const doc::Pos& b) {
    for (const auto& r : ranges) {
        // Whole means that both markers go. With the start marker at 10 and the end marker at 20,
        // deleting 10 to 23 takes the control whole, while 10 to 20 leaves its end marker behind.
        const bool whole = !(a > r.start) && !(after_marker(r.end) > b);
        if (a < r.end) {
            // A control taken whole is judged by its deletion lock alone, so one that is only
            // contentLocked may go with everything in it. One taken in part is judged by its
            // editing lock, and only when the range reaches past the start of its content.
            if (whole) {
                if (delete_locked(r.control)) return kNoDelete;
            } else if (b > r.content_start() && edit_locked(r.control)) {
                return kNoEdit;
            }
        } else if (whole && delete_locked(r.control)) {
            return kNoDelete;
        }
    }
    return std::nullopt;
}

bool is_start_marker(const doc::para::Paragraph& p, std::size_t off) {
    const auto* o = p.object_at(off);
    return o && o->is<doc::para::obj::ControlStart>();
}
bool is_end_marker(const doc::para::Paragraph& p, std::size_t off) {
    const auto* o = p.object_at(off);
    return o && o->is<doc::para::obj::ControlEnd>();
}

// The placeholder text a control of that kind shows when it has none of its own ("" for kinds
// without one).
std::string default_placeholder(const doc::control::ContentControl& c) {
    switch (c.kind.type()) {
    case ControlKind::Type::richText:
    case ControlKind::Type::text:
    case ControlKind::Type::gallery:
        return "Type here.";
    case ControlKind::Type::comboBox:
    case ControlKind::Type::dropDown:
        return "Pick an option.";
    case ControlKind::Type::date:
        return "Pick a date.";
    default:
        return {};
    }
}

}  // namespace

std::string placeholder_text(const doc::control::ContentControl& c) {
    return c.placeholder.empty() ? default_placeholder(c) : c.placeholder;
}

std::expected<void, CmdError> check_edit(Session& s, const doc::Pos& a, const doc::Pos& b) {
    if (a.story != b.story) return {};
    // Ranges that merely touch the content pass. With content from 13 to 20, the ranges 5 to 13
    // and 20 to 25 are let through and 5 to 14 is refused. An empty range strictly inside the
    // content is refused as well.
    for (const auto& r : s.doc.control_ranges(a.story))
        if (edit_locked(r.control) && a < r.end && b > r.content_start()) return std::unexpected(refuse(s, kNoEdit));
    return {};
}

std::expected<void, CmdError> check_delete(Session& s, const doc::Pos& a, const doc::Pos& b) {
    return check_deletions(s, a.story, {{a, b}});
}

std::expected<void, CmdError> check_deletions(Session& s, doc::StoryRef story,
                                              const std::vector<std::pair<doc::Pos, doc::Pos>>& matches) {
    if (matches.empty()) return {};
    // One look at the story: most stories hold no control at all.
    const auto controls = s.doc.control_ranges(story);
    if (controls.empty()) return {};
    for (const auto& [a, b] : matches) {
        if (a.story != story || b.story != story) continue;
        if (auto why = delete_refusal(controls, a, b)) return std::unexpected(refuse(s, *why));
    }
    return {};
}

// Only the selection's focus is looked at. A text control refuses a break unless it is multi-line;
// check boxes and drop-downs refuse it whatever their settings.
bool refuses_paragraph(const Session& s) {
    const auto c = s.doc.control_at(s.selection.focus);
    if (!c) return false;
    const auto& k = c->control.kind;
    const auto* t = k.as<ControlKind::Text>();
    return (t && !t->multiLine) || k == ControlKind::Type::checkBox || k == ControlKind::Type::dropDown;
}

// Works in a fixed order: the caret is moved to where typing would land, then brought out of
// controls that take no typing, and only then is the control at the selection's start judged.
// Refusing first would block typing at the very edge of a locked control, where the caret can
// still step outside.
std::expected<std::optional<doc::props::CharProps>, CmdError> prepare_edit(Session& s) {
    if (s.selection.is_caret()) {
        const doc::Pos at = s.doc.typing_pos(s.selection.focus);
        if (at != s.selection.focus) s.selection = Selection::caret(at);
    }
    for (int step = 0; step < kMaxLeaves && s.selection.is_caret(); ++step) {
        const auto c = s.doc.control_at(s.selection.focus);
        if (!c) break;
        const auto t = c->control.kind.type();
        if (!edit_locked(c->control) && t != ControlKind::Type::checkBox && t != ControlKind::Type::dropDown &&
            t != ControlKind::Type::picture)
            break;
        // Each round leaves one control, so nested ones that end at the same place are left one
        // after another. In an empty control both edges coincide and the caret goes behind it. A
        // caret in the middle stays and is refused below.
        if (s.selection.focus == c->end)
            s.selection = Selection::caret(after_marker(c->end));
        else if (s.selection.focus == c->content_start())
            s.selection = Selection::caret(c->start);
        else
            break;
    }
    auto [start, end] = s.selection.ordered();
    const auto c = s.doc.control_at(start);
    if (!c) return std::nullopt;
    if (edit_locked(c->control)) return std::unexpected(refuse(s, kNoEdit));
    switch (c->control.kind.type()) {
    case ControlKind::Type::checkBox:
        return std::unexpected(refuse(s, "Click the check box (or use Toggle Check Box) to change it."));
    case ControlKind::Type::dropDown:
        return std::unexpected(refuse(s, "Choose an entry from the list."));
    case ControlKind::Type::picture:
        return std::unexpected(refuse(s, "This content control holds a picture."));
    default:
        break;
    }
    // The selection has to end within the control's content; one that runs on past the end marker
    // is treated as ordinary text and leaves the placeholder flag set.
    if (c->control.showingPlaceholder && end.story == c->start.story && !(end < c->content_start()) &&
        !(end > c->end)) {
        // The properties are read while the placeholder text still stands. The flag is cleared on
        // the live control, found again by its start, because the text about to replace the
        // placeholder is real content.
        auto base = content_base(s, *c);
        s.selection = Selection{c->content_start(), c->end};
        if (auto* m = s.doc.control_mut(c->start)) m->showingPlaceholder = false;
        return std::optional<doc::props::CharProps>(std::move(base));
    }
    return std::nullopt;
}

// Does nothing unless the control at the focus is empty and not yet flagged as showing its
// placeholder. A kind without a default text and with none of its own simply stays empty.
std::expected<void, CmdError> restore_placeholder(Session& s) {
    const auto c = s.doc.control_at(s.selection.focus);
    if (!c || !is_empty(*c) || c->control.showingPlaceholder) return {};
    std::string text = placeholder_text(c->control);
    if (text.empty()) return {};
    const auto props = placeholder_props(s, content_base(s, *c));
    if (auto r = s.doc.insert_text(c->content_start(), text, props); !r)
        return std::unexpected(CmdError::from(r.error()));
    // The flag is set only after the text went in, so a failed insertion leaves the control
    // unflagged. The text lands behind the start marker, which is why c->start still finds the
    // control.
    if (auto* m = s.doc.control_mut(c->start)) m->showingPlaceholder = true;
    s.selection = Selection::caret(c->content_start());
    return {};
}

doc::props::CharProps content_base(const Session& s, const ControlRange& range) {
    doc::props::CharProps out;
    const auto* p = s.doc.para(range.start.story, range.start.path);
    if (!p) return out;
    // An empty control has no content to read, so its start marker supplies the properties;
    // otherwise the first byte behind that marker does. When the marker is the last thing in its
    // paragraph, the paragraph mark's properties serve instead.
    const std::size_t off = static_cast<std::size_t>(is_empty(range) ? range.start.off : range.start.off + 3);
    out = off >= p->text.size() ? *p->mark : doc::para::props_of_byte(*p, off);
    // Without this, text typed over a placeholder would keep the placeholder's look.
    if (out.style == kPlaceholderStyle) out.style.reset();
    return out;
}

doc::props::CharProps placeholder_props(Session& s, const doc::props::CharProps& base) {
    // The style is added the first time a placeholder needs it. A document that already has one
    // under this id keeps its own definition.
    if (!s.doc.styles.get(kPlaceholderStyle)) {
        doc::styles::Style st;
        st.id = std::string(kPlaceholderStyle);
        st.name = "Placeholder Text";
        st.kind = doc::styles::StyleKind::character;
        st.basedOn = "DefaultParagraphFont";
        st.chr.color = doc::props::TextColor::of(doc::props::Rgb::from_u32(0x666666));
        st.priority = 99;
        st.builtin = true;
        s.doc.styles.styles.push_back(std::move(st));
    }
    doc::props::CharProps out = base;
    out.style = std::string(kPlaceholderStyle);
    out.link.reset();
    return out;
}

std::expected<ControlRange, CmdError> target(const Session& s, const nlohmann::json& args) {
    if (args.is_object())
        if (auto it = args.find("control"); it != args.end() && it->is_string()) {
            const auto& name = it->get_ref<const std::string&>();
            // Controls that share a tag or title are told apart by position: the earliest start in
            // the story wins, whatever order the ranges come in.
            auto first_named = [&](doc::StoryRef story) -> std::optional<ControlRange> {
                std::optional<ControlRange> best;
                for (auto& r : s.doc.control_ranges(story))
                    if ((r.control.tag == name || r.control.title == name) && (!best || r.start < best->start))
                        best = std::move(r);
                return best;
            };
            // The story with the selection is searched before the body, so a name used in both
            // means the nearer control. An unknown name is an error and never falls back to the
            // selection.
            if (auto r = first_named(s.selection.focus.story)) return *r;
            if (auto r = first_named(doc::StoryRef::Body())) return *r;
            return std::unexpected(CmdError::plain("no content control is called " + base::utf8::debug_quoted(name)));
        }
    doc::Pos at = s.selection.focus;
    bool given = false;
    if (args.is_object())
        if (auto it = args.find("at"); it != args.end())
            if (auto p = parse_pos(*it)) {
                at = *p;
                given = true;
            }
    // A position given just in front of a start marker names that marker's control, also when
    // the marker sits inside another control (the position lies in the outer one's content).
    if (given)
        if (const auto* p = s.doc.para(at.story, at.path); p && is_start_marker(*p, static_cast<std::size_t>(at.off)))
            if (auto c = s.doc.control_at(after_marker(at)); c && c->start == at) return *c;
    auto c = s.doc.control_at(at);
    // No control holds the position, but it may touch one from outside. With a start marker at 10
    // and an end marker at 20, position 10 is looked up again at 13 and position 23 at 20.
    if (!c)
        if (const auto* p = s.doc.para(at.story, at.path)) {
            const auto off = static_cast<std::size_t>(at.off);
            if (is_start_marker(*p, off))
                c = s.doc.control_at(after_marker(at));
            else if (off >= 3 && is_end_marker(*p, off - 3))
                c = s.doc.control_at(doc::Pos{at.story, at.path, at.off - 3});
        }
    if (!c) return std::unexpected(CmdError::not_available("the selection isn't in a content control"));
    return *c;
}

}  // namespace quirewell::engine::cmd::controls
