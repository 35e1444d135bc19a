// Deleting table styles: the styles built on the deleted one are rebased so that they look the
// same, the tables that used it fall back to "TableGrid", and built-in table styles stay.
#include "engine/cmd/table/table_style.hpp"
#include "base/ascii.hpp"
#include "base/try.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/style_sheet.hpp"
#include "engine/limits.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::table_style {
namespace {

using doc::styles::Style;
using doc::styles::StyleKind;

// Deepest level at which nested tables are searched or restyled; uses_style and restyle share it,
// so both stop at the same depth.
constexpr std::size_t kMaxNesting = limits::kTableStyleDepth;

// An exact id wins over a display name found earlier in the sheet. Without either, the result is
// empty and restyle then leaves the tables with no style.
std::optional<std::string> replacement_of(const doc::styles::StyleSheet& sheet) {
    for (const auto& st : sheet.styles)
        if (st.kind == StyleKind::table && st.id == "TableGrid") return st.id;
    for (const auto& st : sheet.styles)
        if (st.kind == StyleKind::table && base::ascii_iequal(st.name, "TableGrid")) return st.id;
    return std::nullopt;
}

}  // namespace

// One sign is enough, so a style merely named "table grid" counts as built-in even when its flag
// is unset. delete_ relies on this to refuse it.
bool is_builtin_table_style(const Style& st) {
    if (st.builtin) return true;
    if (base::ascii_iequal(st.id, "TableNormal") || base::ascii_iequal(st.id, "TableGrid")) return true;
    return base::ascii_iequal(st.name, "Table Normal") || base::ascii_iequal(st.name, "Normal Table") ||
           base::ascii_iequal(st.name, "Table Grid");
}

// The whole sheet is searched by id before names are tried, so a style's id beats an earlier
// style's equal display name. Ids are case-sensitive here, names are not.
std::optional<std::string> table_style_id(const Session& s, std::string_view reference) {
    for (const auto& st : s.doc.styles.styles)
        if (st.kind == StyleKind::table && st.id == reference) return st.id;
    for (const auto& st : s.doc.styles.styles)
        if (st.kind == StyleKind::table && base::ascii_iequal(st.name, reference)) return st.id;
    return std::nullopt;
}

// A "style" string that matches nothing is an error and doesn't fall back to the caret. A "style"
// that is not a string is ignored and the caret decides.
std::expected<std::string, CmdError> target(const Session& s, const Json& args) {
    if (args.is_object())
        if (auto it = args.find("style"); it != args.end() && it->is_string()) {
            const auto& ref = it->get_ref<const std::string&>();
            if (auto id = table_style_id(s, ref)) return *id;
            return std::unexpected(CmdError::bad_params("no table style `" + ref + "`"));
        }
    const doc::Pos& focus = s.selection.focus;
    if (focus.path.size() > 3) {
        // The last three indices lead from a table through row and cell to a block, so dropping
        // them gives the innermost table: {4, 1, 0, 2} becomes {4}. The size check above leaves at
        // least one index.
        doc::Path table_path(std::vector<std::uint32_t>(focus.path.ix.begin(), focus.path.ix.end() - 3));
        if (const auto* t = s.doc.table(focus.story, table_path); t && t->props->style) return *t->props->style;
    }
    return std::unexpected(CmdError::not_available("the cursor isn't in a table with a style"));
}

bool uses_style(const doc::table::Table& table, std::string_view id, std::size_t depth) {
    if (table.props->style == id) return true;
    if (depth >= kMaxNesting) return false;
    for (const auto& row : table.rows)
        for (const auto& cell : row.cells)
            for (const auto& b : cell.blocks)
                if (const auto* t = b->table(); t && uses_style(*t, id, depth + 1)) return true;
    return false;
}

std::size_t restyle(doc::Blocks& blocks, std::string_view id, const std::optional<std::string>& replacement,
                    std::size_t depth) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // The const view only looks at the block. doc::unshare runs once a match is known, in this
        // table or one nested in it.
        const auto* peek = std::as_const(blocks)[i]->table();
        if (!peek || !uses_style(*peek, id, depth)) continue;
        auto& t = *doc::unshare(blocks[i]).table();
        // The table may have been reached only because of a nested one, so its own style is
        // compared again before it is changed and counted.
        if (t.props->style == id) {
            t.props.mut().style = replacement;
            ++count;
        }
        if (depth < kMaxNesting)
            for (auto& row : t.rows)
                for (auto& cell : row.cells) count += restyle(cell.blocks, id, replacement, depth + 1);
    }
    return count;
}

CmdResult delete_(Session& s, std::string_view id) {
    auto& sheet = s.doc.styles;
    const auto found =
        std::find_if(sheet.styles.begin(), sheet.styles.end(), [&](const Style& st) { return st.id == id; });
    if (found == sheet.styles.end()) return std::unexpected(CmdError::bad_params("no such style"));
    // Copied because the entry in the sheet is erased below while its properties and basedOn are
    // still needed.
    const Style gone = *found;
    if (gone.kind != StyleKind::table)
        return std::unexpected(CmdError::bad_params("`" + gone.name + "` isn't a table style"));
    if (is_builtin_table_style(gone))
        return std::unexpected(CmdError::plain("`" + gone.name + "` is a built-in table style and can't be deleted"));

    Json rebased = Json::array();
    auto& list = sheet.styles.mut();
    for (auto& st : list) {
        if (st.id == id || st.basedOn != id) continue;
        // The deleted style's values form the bottom layer and the dependent's own go on top: size
        // 12 and bold below a dependent with size 10 gives size 10 and bold.
        doc::props::ParaProps para = gone.para;
        para.overlay(st.para);
        st.para = std::move(para);
        doc::props::CharProps chr = gone.chr;
        chr.overlay(st.chr);
        st.chr = std::move(chr);
        if (st.kind == StyleKind::table) {
            doc::styles::TableStyleParts parts = gone.table.value_or(doc::styles::TableStyleParts{});
            if (st.table) parts.overlay(*st.table);
            // Parts that hold nothing are stored as no parts at all.
            if (parts == doc::styles::TableStyleParts{})
                st.table.reset();
            else
                st.table = std::move(parts);
        }
        // With C based on B and B on A, deleting B leaves C based on A. Styles further down need
        // no change, since they still inherit through C.
        st.basedOn = gone.basedOn;
        rebased.push_back(st.id);
    }
    std::erase_if(list, [&](const Style& st) { return st.id == id; });

    // Looked up after the erase, so the deleted style can't be chosen as its own replacement.
    const auto replacement = replacement_of(sheet);
    std::size_t tables = restyle(s.doc.body, id, replacement, 0);
    for (auto& [_, part] : s.doc.parts) tables += restyle(part.blocks, id, replacement, 0);
    s.dirty = true;
    return Json{{"deleted", std::string(id)}, {"rebased", std::move(rebased)}, {"tables", tables}};
}

CmdResult delete_style(Session& s, const Json& args) {
    auto id = QW_TRY(target(s, args));
    return delete_(s, id);
}

}  // namespace quirewell::engine::cmd::table_style
