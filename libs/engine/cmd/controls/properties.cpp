/*
 * Reads and changes the record that a control's start marker carries, and keeps the text between
 * the markers in step with it. A command first resolves its control through target, which gives a
 * ControlRange with the record and the two marker positions. The properties command edits a copy
 * of that record, puts new text in through set_content when a shown placeholder, symbol or date
 * changes, and only then stores the copy with write_record. Text edits move the end marker, so a
 * range is looked up anew with control_at before its end is used again.
 */
#include "engine/cmd/controls/properties.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "doc/control/ranges.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/controls/controls_internal.hpp"
#include "engine/cmd/controls/dates.hpp"
#include "engine/cmd/controls/guard.hpp"
#include "engine/cmd/controls/insert.hpp"
#include "engine/cmd/controls/values.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/tools/listings.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::controls {

using doc::control::ContentControl;
using doc::control::ControlKind;
using doc::control::ControlLock;
using doc::control::ControlRange;

namespace {

constexpr std::string_view kNoDeleteControl = "This content control can't be deleted.";

// The lock is one value but stands for two independent flags, against deletion and against
// editing; sdtContentLocked sets both, so it has to count in either test.
bool locked_delete(ControlLock l) { return l == ControlLock::sdtLocked || l == ControlLock::sdtContentLocked; }
bool locked_edit(ControlLock l) { return l == ControlLock::contentLocked || l == ControlLock::sdtContentLocked; }

// The one character of a symbol argument, when it is a single usable character.
std::optional<char32_t> symbol_of(std::string_view text) {
    // The text has to be exactly one code point that uses up its bytes, so a letter followed by a
    // combining accent is refused, as are control characters and U+FFFC, the object replacement
    // character.
    if (text.empty()) return std::nullopt;
    const auto d = base::utf8::decode(text, 0);
    if (d.len != text.size()) return std::nullopt;
    const char32_t c = d.cp;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC) return std::nullopt;
    return c;
}

// Puts an edited record back into the marker object at the range's start. Nothing happens when the
// paragraph can't be reached or no ControlStart sits at that offset.
void write_record(Session& s, const doc::Pos& start, ContentControl record) {
    auto para = s.doc.para_mut(start.story, start.path);
    if (!para) return;
    if (auto* o = (*para)->object_at_mut(static_cast<std::size_t>(start.off)))
        if (auto* m = o->as<doc::para::obj::ControlStart>()) {
            m->control = std::move(record);
            (*para)->touch();
        }
}

}  // namespace

Json describe(const Session& s, const ControlRange& range) {
    const ContentControl& c = range.control;
    const auto& k = c.kind;
    static constexpr std::array<std::string_view, 10> kTypeNames = {
        "richText", "plainText", "checkBox",      "comboBox",         "dropDown",
        "date",     "picture",   "buildingBlock", "repeatingSection", "repeatingSectionItem"};
    // The kind's number indexes kTypeNames, so the names have to stand in the order of
    // ControlKind::Type, and a new kind needs a name here.
    Json out{{"type", std::string(kTypeNames[static_cast<std::size_t>(k.type())])},
             {"title", c.title},
             {"tag", c.tag},
             {"id", c.id ? Json(*c.id) : Json(nullptr)},
             {"lockDelete", locked_delete(c.lock)},
             {"lockEdit", locked_edit(c.lock)},
             {"temporary", c.temporary},
             {"block", c.block},
             {"showingPlaceholder", c.showingPlaceholder},
             {"placeholder", placeholder_text(c)},
             {"text", c.showingPlaceholder ? std::string() : s.doc.control_text(range)},
             {"start", pos_json(range.start)},
             {"end", pos_json(range.end)}};
    switch (k.type()) {
    case ControlKind::Type::text:
        out["multiLine"] = k.as<ControlKind::Text>()->multiLine;
        break;
    case ControlKind::Type::checkBox: {
        const auto& b = *k.as<ControlKind::CheckBox>();
        out["checked"] = b.checked;
        out["checkedSymbol"] = base::utf8::encode(b.checkedChar);
        out["uncheckedSymbol"] = base::utf8::encode(b.uncheckedChar);
        break;
    }
    case ControlKind::Type::date: {
        const auto& d = *k.as<ControlKind::Date>();
        out["date"] = d.fullDate.size() >= 10 ? d.fullDate.substr(0, 10) : std::string();
        out["format"] = d.format;
        break;
    }
    case ControlKind::Type::comboBox:
    case ControlKind::Type::dropDown: {
        const auto& e = *k.entries();
        Json items = Json::array();
        for (const auto& item : e.items) items.push_back(list_item_record(item.display, item.value));
        out["items"] = std::move(items);
        out["value"] = e.lastValue;
        break;
    }
    default:
        break;
    }
    return out;
}

CmdResult control_at_selection(Session& s, const Json& args) {
    const ControlRange r = QW_TRY(target(s, args));
    return describe(s, r);
}

CmdResult properties(Session& s, const Json& args) {
    const ControlRange r = QW_TRY(target(s, args));
    if (!args.is_object()) return describe(s, r);
    ContentControl c = r.control;
    if (const auto t = p::str(args, "title")) c.title = clean_text(*t);
    if (const auto t = p::str(args, "tag")) c.tag = clean_text(*t);
    const auto del = p::bool_(args, "lockDelete");
    const auto edit = p::bool_(args, "lockEdit");
    if (del || edit) {
        // A flag not given is taken from the present lock, so one can change without the other:
        // lockDelete true on a contentLocked control makes d and e true, hence sdtContentLocked.
        const bool d = del.value_or(locked_delete(c.lock));
        const bool e = edit.value_or(locked_edit(c.lock));
        c.lock = d && e ? ControlLock::sdtContentLocked
                 : d    ? ControlLock::sdtLocked
                 : e    ? ControlLock::contentLocked
                        : ControlLock::unlocked;
    }
    if (auto t = p::bool_(args, "temporary")) c.temporary = *t;
    // Text to put in the control, set only when a change has to show. The kind cases below run
    // later, so a check box symbol takes precedence over a placeholder.
    std::optional<std::string> replacement;
    if (const auto t = p::str(args, "placeholder")) {
        std::string cleaned = clean_text(*t);
        // A placeholder of white space only is ignored. The shown text is replaced only if the
        // placeholder is on display and really differs; otherwise the new wording is just
        // recorded.
        if (cleaned.find_first_not_of(" \t\r\n\f\v") != std::string::npos) {
            const std::string old = placeholder_text(c);
            c.placeholder = cleaned;
            if (c.showingPlaceholder && cleaned != old) replacement = cleaned;
        }
    }
    switch (c.kind.type()) {
    case ControlKind::Type::text:
        if (auto m = p::bool_(args, "multiLine")) c.kind.as<ControlKind::Text>()->multiLine = *m;
        break;
    case ControlKind::Type::checkBox: {
        auto& b = *c.kind.as<ControlKind::CheckBox>();
        if (const auto t = p::str(args, "checkedSymbol"))
            if (auto sym = symbol_of(*t)) b.checkedChar = *sym;
        if (const auto t = p::str(args, "uncheckedSymbol"))
            if (auto sym = symbol_of(*t)) b.uncheckedChar = *sym;
        if (p::str(args, "checkedSymbol") || p::str(args, "uncheckedSymbol"))
            replacement = base::utf8::encode(b.checked ? b.checkedChar : b.uncheckedChar);
        break;
    }
    case ControlKind::Type::comboBox:
    case ControlKind::Type::dropDown:
        if (auto items = items_param(args)) c.kind.entries()->items = std::move(*items);
        break;
    case ControlKind::Type::date:
        if (const auto t = p::str(args, "format")) {
            std::string cleaned = clean_text(*t);
            if (cleaned.find_first_not_of(" \t\r\n\f\v") != std::string::npos) {
                auto& d = *c.kind.as<ControlKind::Date>();
                d.format = std::move(cleaned);
                // The document text is redone only when a stored date can be read and is on
                // display; otherwise only the pattern changes.
                if (auto day = parse_date(d.fullDate); day && !c.showingPlaceholder)
                    replacement = format_date_value(d.format, day->year, day->month, day->day);
            }
        }
        break;
    default:
        break;
    }
    // The text goes first: if set_content fails, the command returns before write_record and the
    // old record stays.
    if (replacement) {
        doc::props::CharProps props = content_base(s, r);
        if (c.showingPlaceholder) props = placeholder_props(s, props);
        QW_TRY(set_content(s, r, *replacement, props));
    }
    write_record(s, r.start, std::move(c));
    if (auto again = s.doc.control_at(r.content_start())) return describe(s, *again);
    return sel_result(s);
}

CmdResult remove_control(Session& s, const Json& args) {
    const ControlRange r = QW_TRY(target(s, args));
    if (locked_delete(r.control.lock)) {
        s.status_note = std::string(kNoDeleteControl);
        return std::unexpected(CmdError::plain(std::string(kNoDeleteControl)));
    }
    if (r.control.showingPlaceholder)
        if (auto d = s.doc.delete_range(r.content_start(), r.end); !d)
            return std::unexpected(CmdError::from(d.error()));
    doc::Pos end = r.end;
    // Deleting the placeholder moved the end marker, so its position is read again; r.end would
    // point too far.
    if (auto again = s.doc.control_at(r.content_start())) end = again->end;
    auto drop_marker = [&](const doc::Pos& at) -> std::expected<void, CmdError> {
        auto para = s.doc.para_mut(at.story, at.path);
        if (!para) return std::unexpected(CmdError::from(para.error()));
        if (auto d = (*para)->delete_(static_cast<std::size_t>(at.off), static_cast<std::size_t>(at.off) + 3); !d)
            return std::unexpected(CmdError::from(d.error()));
        return {};
    };
    // The end marker goes first because a deletion shifts what follows it. With the start marker
    // in bytes 10 to 13 and the end marker at 20 of the same paragraph, taking the start out first
    // would move the end marker to 17, and bytes 20 to 23 would be the wrong ones.
    QW_TRY(drop_marker(end));
    QW_TRY(drop_marker(r.start));
    s.selection = Selection::caret(s.doc.clamp(r.start));
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::controls
