/*
 * Changes what a control holds, in the document text and in its record together. The check box,
 * list and date commands share one path: target finds the control, its kind is checked, editable
 * refuses a locked one, set_content swaps the text between the markers, and control_mut then gives
 * access to the record, which takes the new value and leaves the placeholder state. The order
 * matters: a refusal or bad argument returns before the text is touched, and the record changes
 * only once the new text is in. Design mode stands apart and sets a switch of the session's view.
 */
#include "engine/cmd/controls/values.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "doc/control/ranges.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/controls/dates.hpp"
#include "engine/cmd/controls/guard.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine::cmd::controls {
namespace {

using doc::control::ControlKind;
using doc::control::ControlLock;
using doc::control::ControlRange;

// The entry an argument names: "index", then "value", then "text".
std::expected<std::size_t, CmdError> entry_of(const std::vector<doc::control::ListItem>& items, const Json& args) {
    // A const Json object must not be indexed by a missing key, so contains is asked first; the
    // local null lets index be a reference in both cases.
    const Json none;
    const Json& index = args.is_object() && args.contains("index") ? args["index"] : none;
    std::optional<uint64_t> n;
    if (index.is_number_unsigned()) {
        n = index.get<uint64_t>();
    } else if (index.is_number()) {
        // Fractions are cut, so 2.7 names entry 2. Negative and non-finite numbers count as no
        // index and leave the choice to value or text, while huge ones are capped before the cast,
        // which would otherwise be undefined, and then fail the size check.
        const double d = index.get<double>();
        if (std::isfinite(d) && d >= 0)
            n = d >= 18446744073709551615.0 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(d);
    }
    if (n) {
        if (*n >= items.size()) return std::unexpected(CmdError::bad_params("no such entry"));
        return static_cast<std::size_t>(*n);
    }
    auto text_arg = [&](const char* key) -> const std::string* {
        if (!args.is_object()) return nullptr;
        auto it = args.find(key);
        return it != args.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    };
    // The first match wins. An entry with an empty value answers to its display text, so one that
    // displays Red and has no value is found by the value Red.
    if (const std::string* value = text_arg("value")) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].value == *value || (items[i].value.empty() && items[i].display == *value)) return i;
        return std::unexpected(CmdError::bad_params("no such entry"));
    }
    if (const std::string* text = text_arg("text")) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].display == *text) return i;
        return std::unexpected(CmdError::bad_params("no such entry"));
    }
    return std::unexpected(CmdError::bad_params("give index, value or text"));
}

}  // namespace

// sdtLocked passes, as it guards only against deletion. set_content doesn't look at the lock, so a
// command that sets a value has to ask here first.
std::expected<void, CmdError> editable(Session& s, const ControlRange& r) {
    if (r.control.lock != ControlLock::contentLocked && r.control.lock != ControlLock::sdtContentLocked) return {};
    s.status_note = std::string(kNoEdit);
    return std::unexpected(CmdError::plain(std::string(kNoEdit)));
}

std::expected<doc::Pos, CmdError> set_content(Session& s, const ControlRange& r, std::string_view text,
                                              const doc::props::CharProps& props) {
    // Only the text between the markers goes, so r.start and the content's start stay valid
    // afterwards, but r.end is out of date.
    const doc::Pos from = r.content_start();
    if (auto d = s.doc.delete_range(from, r.end); !d) return std::unexpected(CmdError::plain(d.error().message()));
    auto at = s.doc.insert_text(from, text, props);
    if (!at) return std::unexpected(CmdError::plain(at.error().message()));
    return *at;
}

CmdResult design_mode(Session& s, const Json& args) {
    bool on = !s.view.designMode;
    // A value that isn't a boolean is ignored and the switch flips, as without arguments.
    if (args.is_object())
        if (auto it = args.find("value"); it != args.end() && it->is_boolean()) on = it->get<bool>();
    s.view.designMode = on;
    return Json{{"designMode", on}};
}

CmdResult toggle_check_box(Session& s, const Json& args) {
    const ControlRange r = QW_TRY(target(s, args));
    if (r.control.kind != ControlKind::checkBox)
        return std::unexpected(CmdError::not_available("the selection isn't in a check box"));
    QW_TRY(editable(s, r));
    const auto& kind = *r.control.kind.as<ControlKind::CheckBox>();
    bool on = !kind.checked;
    if (args.is_object())
        if (auto it = args.find("value"); it != args.end() && it->is_boolean()) on = it->get<bool>();
    doc::props::CharProps props = content_base(s, r);
    const std::string& font = on ? kind.checkedFont : kind.uncheckedFont;
    if (!font.empty()) props.font = font;
    QW_TRY(set_content(s, r, base::utf8::encode(on ? kind.checkedChar : kind.uncheckedChar), props));
    // The flag has to change with the text: while showingPlaceholder is set, describe reports the
    // control's text as empty.
    if (doc::control::ContentControl* c = s.doc.control_mut(r.start)) {
        c->kind.as<ControlKind::CheckBox>()->checked = on;
        c->showingPlaceholder = false;
    }
    return Json{{"checked", on}};
}

const std::string& shown_text(const doc::control::ListItem& item) {
    return item.display.empty() ? item.value : item.display;
}

CmdResult choose_item(Session& s, const Json& args) {
    const ControlRange r = QW_TRY(target(s, args));
    if (r.control.kind != ControlKind::comboBox && r.control.kind != ControlKind::dropDown)
        return std::unexpected(CmdError::not_available("the selection isn't in a combo box or drop-down list"));
    QW_TRY(editable(s, r));
    const auto& items = r.control.kind.entries()->items;
    const std::size_t i = QW_TRY(entry_of(items, args));
    // shown_text returns a reference into its argument, so the entry is kept in a local that
    // outlives the use of shown.
    const doc::control::ListItem item = items[i];
    // An entry read with an empty display text would leave the control blank once chosen: it puts
    // its value in, as the list shows it.
    const std::string& shown = shown_text(item);
    const doc::Pos end = QW_TRY(set_content(s, r, shown, content_base(s, r)));
    // The opposite fallback to shown_text: an entry with display Red and no value shows and stores
    // Red, one with value r and no display shows and stores r.
    const std::string value = item.value.empty() ? item.display : item.value;
    if (doc::control::ContentControl* c = s.doc.control_mut(r.start)) {
        c->kind.entries()->lastValue = value;
        c->showingPlaceholder = false;
    }
    // Steps over the end marker, three bytes long, so that the caret stands behind the control:
    // content from 13 with the text Red ends at 16 and the caret lands at 19.
    s.selection = Selection::caret(doc::Pos{end.story, end.path, end.off + 3});
    return Json{{"display", shown}, {"value", value}};
}

CmdResult set_date(Session& s, const Json& args) {
    const ControlRange r = QW_TRY(target(s, args));
    if (r.control.kind != ControlKind::date)
        return std::unexpected(CmdError::not_available("the selection isn't in a date picker"));
    QW_TRY(editable(s, r));
    const auto given = p::str(args, "date");
    const auto date = given ? parse_date(*given) : std::nullopt;
    if (!date) return std::unexpected(CmdError::bad_params("date: YYYY-MM-DD"));
    // A date control read without a pattern would show the chosen date as empty text: such a
    // control shows it through the default pattern.
    const std::string& format = r.control.kind.as<ControlKind::Date>()->format;
    const std::string pattern = format.empty() ? "M/d/yyyy" : format;
    const std::string text = format_date_value(pattern, date->year, date->month, date->day);
    const doc::Pos end = QW_TRY(set_content(s, r, text, content_base(s, r)));
    char iso[16];
    // Year 2024, month 3 and day 5 give 2024-03-05, stored as 2024-03-05T00:00:00Z; describe cuts
    // the first ten characters out again.
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date->year, date->month, date->day);
    if (doc::control::ContentControl* c = s.doc.control_mut(r.start)) {
        c->kind.as<ControlKind::Date>()->fullDate = std::string(iso) + "T00:00:00Z";
        c->showingPlaceholder = false;
    }
    if (auto para = s.doc.para_mut(r.start.story, r.start.path)) (*para)->touch();
    s.selection = Selection::caret(doc::Pos{end.story, end.path, end.off + 3});
    return Json{{"date", iso}, {"text", text}};
}

}  // namespace quirewell::engine::cmd::controls
