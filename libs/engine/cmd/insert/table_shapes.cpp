#include "engine/cmd/insert/table_shapes.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/drawing/connector.hpp"
#include "doc/drawing/connector_internal.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/canvas/members.hpp"
#include "engine/cmd/insert/picture.hpp"
#include "engine/cmd/insert/tracking.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/table/table_style.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/cmd/text_edit_internal.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::insert {
namespace {

namespace obj = doc::para::obj;
using doc::para::ShapeKind;

constexpr doc::props::Rgb kShapeFill = doc::props::Rgb::from_u32(0x156082);
constexpr doc::props::Rgb kShapeStroke = doc::props::Rgb::from_u32(0x0E405A);

// A count member: a non-negative number truncated, 0 taken as 1, at most `most`; the default
// for anything else.
std::size_t count_arg(const Json& args, std::string_view name, std::size_t fallback, std::size_t most) {
    const auto v = p::u64(args, name);
    if (!v) return fallback;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(*v, 1, most));
}

// Puts a drawing object in place of the selection with the typing properties; gives the
// positions before and after it. While changes are tracked its placeholder is an insertion:
// unmarked, the object would go in as accepted content that no reviewer sees or can reject.
std::expected<std::pair<doc::Pos, doc::Pos>, CmdError> put_at_caret(Session& s, doc::para::InlineObject object) {
    const doc::props::CharProps props = tracked(s, s.typing_props_at());
    const doc::Pos at = QW_TRY(delete_selection(s));
    auto after = s.doc.insert_object(at, std::move(object), props);
    if (!after) return std::unexpected(CmdError::from(after.error()));
    return std::pair{at, *after};
}

}  // namespace

CmdResult table(Session& s, const Json& args) {
    const std::size_t rows = count_arg(args, "rows", 2, 1000);
    const std::size_t cols = count_arg(args, "cols", 2, 63);
    doc::table::Table t(rows, cols, text_width(s.doc));
    if (auto name = p::str(args, "style")) {
        // Only a table style can style a table: a paragraph style of that name is no answer.
        auto id = table_style::table_style_id(s, *name);
        if (!id) return std::unexpected(CmdError::bad_params("no table style `" + std::string(*name) + "`"));
        t.props.mut().style = std::move(*id);
    }
    const doc::Pos at = QW_TRY(delete_selection(s));
    doc::Path path = at.path;
    if (at.off != 0) {
        const doc::para::Paragraph* p = s.doc.para(at.story, at.path);
        const auto mark_ins = p ? p->mark->ins : std::nullopt, mark_del = p ? p->mark->del : std::nullopt;
        auto next = s.doc.split_paragraph(at);
        if (!next) return std::unexpected(CmdError::from(next.error()));
        // While changes are tracked the mark the split makes is an inserted one, as the rows are:
        // unmarked, rejecting the insertion would leave the paragraph broken in two.
        if (s.doc.settings.trackChanges) mark_tracked_split(s, at, *next, mark_ins, mark_del);
        path = path.with_last(path.last() + 1);
    }
    if (s.doc.settings.trackChanges) {
        // Unmarked rows would go in as an accepted table that no reviewer sees or can reject.
        const uint32_t rev = new_revision(s, doc::RevisionKind::insert);
        for (auto& row : t.rows) row.props.mut().ins = rev;
    }
    if (auto put = s.doc.insert_block(at.story, path, doc::Block(std::move(t))); !put)
        return std::unexpected(CmdError::from(put.error()));
    if (!s.doc.table(at.story, path)) {
        // In a cell as deep as tables nest the table came in as its cells' paragraphs: there is
        // no table to name and no first cell to put the caret in, so the answer says so.
        s.selection = Selection::caret(doc::Pos{at.story, path, 0});
        return Json{{"table", nullptr}};
    }
    doc::Path first = path;
    first.ix.insert(first.ix.end(), {0, 0, 0});
    s.selection = Selection::caret(doc::Pos{at.story, first, 0});
    return Json{{"table", path.ix}};
}

CmdResult shape(Session& s, const Json& args) {
    ShapeKind kind = ShapeKind::rectangle;
    if (const Json* k = p::member(args, "kind")) {
        auto read = docjson::from_value<ShapeKind>(*k);
        if (!read) return std::unexpected(CmdError::bad_params(read.error().text()));
        kind = *read;
    }
    const bool connector = doc::connector::is_connector(kind);
    const bool line = kind == ShapeKind::line;
    obj::Shape sh;
    sh.kind = kind;
    sh.w = std::clamp(p::f32(args, "width").value_or(108.0f), 4.0f, 2000.0f);
    const float least = connector ? 0.0f : 1.0f;
    sh.h = std::clamp(p::f32(args, "height").value_or(line ? 1.0f : 72.0f), least, 2000.0f);
    if (auto fill = p::str(args, "fill"))
        sh.fill = doc::props::Rgb::parse(*fill);
    else if (!connector && !line)
        sh.fill = kShapeFill;
    sh.stroke = kShapeStroke;
    if (auto stroke = p::str(args, "stroke"))
        if (auto c = doc::props::Rgb::parse(*stroke)) sh.stroke = c;
    sh.stroke_width = 1;
    if (auto arrow = p::str(args, "arrow")) {
        const bool start = *arrow == "start" || *arrow == "both", end = *arrow == "end" || *arrow == "both";
        if (!start && !end && *arrow != "none")
            return std::unexpected(
                CmdError::bad_params("`arrow`: none, start, end or both, not `" + std::string(*arrow) + "`"));
        if (start || end) {
            sh.extra.arrowStart = start;
            sh.extra.arrowEnd = end;
        }
    }
    if (connector) sh.float_.wrap = doc::para::Wrap::inFrontOfText;
    if (QW_TRY(canvas::add_member(s, doc::para::InlineObject(sh)))) return sel_result(s);
    const auto [before, after] = QW_TRY(put_at_caret(s, doc::para::InlineObject(std::move(sh))));
    s.selection = Selection{before, after};
    return sel_result(s);
}

CmdResult text_box(Session& s, const Json& args) {
    const std::string_view text = p::str(args, "text").value_or("");
    const float w = std::clamp(p::f32(args, "width").value_or(144.0f), 18.0f, 2000.0f);
    const float h = std::clamp(p::f32(args, "height").value_or(72.0f), 18.0f, 2000.0f);
    // While changes are tracked the box's first text is part of the insertion, as the box is:
    // unmarked, rejecting the insertion would leave that text behind in the document.
    doc::para::Paragraph first = doc::para::Paragraph::with_text(text, {});
    track_para(s, first);
    doc::Blocks blocks;
    blocks.emplace_back(doc::Block{std::move(first)});
    auto part = s.doc.try_add_part(doc::PartKind::textBox, std::move(blocks));
    if (!part) return std::unexpected(CmdError::from(part.error()));
    obj::Shape sh;
    sh.kind = ShapeKind::textBox;
    sh.w = w;
    sh.h = h;
    sh.fill = doc::props::Rgb::from_u32(0xFFFFFF);
    sh.stroke = doc::props::Rgb::from_u32(0x000000);
    sh.stroke_width = 0.75f;
    sh.story = *part;
    if (!QW_TRY(canvas::add_member(s, doc::para::InlineObject(sh))))
        QW_TRY(put_at_caret(s, doc::para::InlineObject(std::move(sh))));
    s.selection = Selection::caret(s.doc.end_of(doc::StoryRef::Part(*part)));
    return Json{{"story", *part}};
}

}  // namespace quirewell::engine::cmd::insert
