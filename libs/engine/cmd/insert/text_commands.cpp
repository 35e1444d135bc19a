/*
 * Carries out insert commands by passing each one to shared editing code. Page breaks are typed as
 * a character through insert_text, links, drop caps and lines become a small change run by the
 * character or paragraph formatter, and a file's text goes through adopt and paste. The typing and
 * pasting commands answer with the selection they leave behind, the formatting ones with the
 * formatter's own result.
 */
#include "engine/cmd/insert/text_commands.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/document.hpp"
#include "doc/props/char_props.hpp"
#include "doc/props/para_props.hpp"
#include "engine/cmd/edit/adopt.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/format/apply.hpp"
#include "engine/cmd/insert/tracking.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/io/io.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::insert {
namespace {

constexpr std::string_view kPageBreak = "\f";
constexpr std::uint8_t kDefaultDropLines = 3;
constexpr std::uint64_t kMaxDropLines = 10;

}  // namespace

CmdResult page_break(Session& s, const Json&) {
    QW_TRY(insert_text(s, kPageBreak, true));
    return sel_result(s);
}

CmdResult blank_page(Session& s, const Json&) {
    QW_TRY(insert_text(s, kPageBreak, true));
    // Splits at the focus as the first insertion left it, so the first break stays in the
    // paragraph before `next`.
    const doc::Pos next = QW_TRY(split_para_as(s, s.selection.focus, true));
    // This writes to the document directly instead of through insert_text, so the insertion mark
    // has to be added here with `tracked`.
    if (auto put = s.doc.insert_text(next, kPageBreak, tracked(s, {})); !put)
        return std::unexpected(CmdError::from(put.error()));
    s.selection = Selection::caret(next);
    return sel_result(s);
}

CmdResult remove_link(Session& s, const Json&) {
    return format::apply(s, [](doc::props::CharProps& c) {
        c.link.reset();
        // A run with any other character style keeps it.
        if (c.style == "Hyperlink") c.style.reset();
    });
}

CmdResult drop_cap(Session& s, const Json& args) {
    const auto lines = p::u64(args, "lines");
    // The limit is applied while the number is still 64 bits wide: 300 becomes 10, where a bare
    // cast to eight bits would give 44.
    const auto n = static_cast<std::uint8_t>(lines ? std::min(*lines, kMaxDropLines) : kDefaultDropLines);
    return para::fmt(s, [n](doc::props::ParaProps& p) { p.dropCap = n; });
}

CmdResult horizontal_line(Session& s, const Json&) {
    return para::fmt(s, [](doc::props::ParaProps& p) {
        // Starts from empty Borders, so the sides other than the bottom end up unset.
        doc::props::Borders rule;
        doc::props::Border line;
        line.style = doc::props::BorderStyle::single;
        line.width = 1.5f;
        rule.bottom = std::move(line);
        p.borders = std::move(rule);
    });
}

CmdResult text_from_file(Session& s, const Json& args) {
    const std::string_view path = QW_TRY(p::req_str(args, "path"));
    doc::Document opened = QW_TRY(io::open_path(std::string(path)));
    // The body alone would bring pictures, list items, styled text, notes and comments that refer
    // to media, lists, styles and parts the session's document lacks: broken pictures, dangling
    // references and lost numbering. What the body refers to comes along, under the session's ids.
    QW_TRY(paste::insert(s, paste::adopt(s, std::move(opened), paste::Carry::notes_and_comments)));
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::insert
