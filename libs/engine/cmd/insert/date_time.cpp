/*
 * Puts dates and fields in place of the selection. A date goes in as plain text or, when it is to
 * be kept up to date, as a field through place_field, which the field command and page numbers at
 * the caret use too. The caret ends up behind a field that was put in.
 */
#include "engine/cmd/insert/date_time.hpp"
#include "engine/cmd/insert/insert_internal.hpp"
#include "engine/cmd/insert/tracking.hpp"

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/insert/date_format.hpp"
#include "engine/cmd/references/update.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::insert {

namespace {
constexpr std::size_t kMaxInstr = 4096;
}

// The formatting is read before the selection is deleted, while the text it is taken from still
// stands. The deletion then gives the position for the field.
std::expected<void, CmdError> place_field(Session& s, std::string instr, std::string result) {
    doc::para::obj::Field f;
    f.instr = std::move(instr);
    f.result = std::move(result);
    const doc::props::CharProps props = tracked(s, s.typing_props_at());
    const doc::Pos at = QW_TRY(delete_selection(s));
    auto after = s.doc.insert_object(at, doc::para::InlineObject(std::move(f)), props);
    if (!after) return std::unexpected(CmdError::from(after.error()));
    s.selection = Selection::caret(*after);
    return {};
}

CmdResult date_time(Session& s, const Json& args) {
    const std::string picture(p::str(args, "format").value_or("M/d/yyyy"));
    std::string text = format_date(picture);
    // Without the member, or with false, the date goes in as plain text.
    if (p::bool_(args, "update") == std::optional<bool>(true)) {
        // For the default picture the code reads DATE \@ "M/d/yyyy". The text already formatted
        // becomes the result, so the field shows its date without an update.
        QW_TRY(place_field(s, "DATE \\@ \"" + picture + "\"", std::move(text)));
    } else {
        QW_TRY(insert_text(s, text, false));
    }
    return sel_result(s);
}

CmdResult field(Session& s, const Json& args) {
    // Trimmed before the checks, so a code of nothing but white space is refused as empty.
    const std::string_view instr = base::trim_white_space(QW_TRY(p::req_str(args, "instr")));
    if (instr.empty() || instr.size() > kMaxInstr) return std::unexpected(CmdError::bad_params("bad field code"));
    QW_TRY(place_field(s, std::string(instr), std::string(p::str(args, "result").value_or(""))));
    // The new field takes what the update gives it; a failed update leaves the field in place.
    (void)references::update_fields(s);
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::insert
