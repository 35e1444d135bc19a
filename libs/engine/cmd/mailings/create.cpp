/*
 * Builds envelopes and label sheets from command arguments and the session's merge records. Both
 * commands settle their sizes and refuse unknown names first, then ask may_replace_document before
 * giving up the open document, lay out "NoSpacing" paragraphs and hand a finished document to the
 * session. An envelope can instead be added in front of the open document, which then stays.
 * Addresses come from the arguments, from address_block or from placeholder text, and lines_of
 * splits them into paragraphs.
 */
#include "engine/cmd/mailings/create.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/mailings/fields.hpp"
#include "engine/cmd/mailings/merge_tables.hpp"
#include "engine/cmd/unsaved.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::mailings {

namespace {

constexpr std::size_t kMaxLines = 20;

// Empty text gives no lines, while a line feed at the end gives a last empty one: "a\n" becomes
// "a" and "". Lines past the twentieth are dropped.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    for (std::size_t from = 0; out.size() < kMaxLines;) {
        const std::size_t lf = text.find('\n', from);
        out.emplace_back(text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from));
        if (lf == std::string_view::npos) break;
        from = lf + 1;
    }
    return out;
}

doc::para::Paragraph styled_line(std::string_view text, const doc::props::CharProps& chars) {
    auto p = doc::para::Paragraph::with_text(text, chars);
    p.props.mut().style = "NoSpacing";
    return p;
}

std::optional<double> finite_number(const Json* v) {
    if (!v || !v->is_number()) return std::nullopt;
    const double d = v->get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// A whole number argument within [lo, hi]; none when it is not a number.
std::optional<std::size_t> clamped_count(const Json* v, std::size_t lo, std::size_t hi) {
    auto d = finite_number(v);
    if (!d) return std::nullopt;
    const double t = std::trunc(*d);
    // Clamped as a double before the cast, so negative or huge numbers convert safely: with limits
    // 1 and 40, -3 gives 1 and 1e30 gives 40.
    return static_cast<std::size_t>(std::clamp(t, static_cast<double>(lo), static_cast<double>(hi)));
}

}  // namespace

CmdResult envelopes(Session& s, const Json& args) {
    const Json* add_arg = p::member(args, "add");
    const bool add = add_arg && add_arg->is_boolean() && add_arg->get<bool>();
    std::string delivery;
    if (const Json* d = p::member(args, "delivery"); d && d->is_string())
        delivery = d->get<std::string>();
    else if (!s.merge.records.empty())
        delivery = address_block(s, s.merge.current);
    else
        delivery = "Recipient Name\nStreet Address\nCity, ST 00000";
    std::string ret;
    if (const Json* r = p::member(args, "return"); r && r->is_string()) ret = r->get<std::string>();

    float width = 0, height = 0;
    const auto w = finite_number(p::member(args, "width")), h = finite_number(p::member(args, "height"));
    // Both measures are needed; with one alone the named size is used.
    if (w && h) {
        const float a = static_cast<float>(std::clamp(*w, 144.0, 1584.0));
        const float b = static_cast<float>(std::clamp(*h, 144.0, 1584.0));
        // The longer side becomes the width whichever way round they are given: 300 by 600 makes a
        // page 600 wide and 300 high.
        width = std::max(a, b);
        height = std::min(a, b);
    } else {
        std::string size = "Envelope #10";
        if (const Json* z = p::member(args, "size"); z && z->is_string()) size = z->get<std::string>();
        const std::string_view name = base::trim_white_space(size);
        const EnvelopeSize* found = nullptr;
        for (const auto& e : kEnvelopeSizes)
            if (base::ascii_iequal(e.name, name) || base::ascii_iequal(e.name.substr(9), name)) found = &e;
        if (!found) return std::unexpected(CmdError::bad_params("unknown envelope size `" + std::string(name) + "`"));
        width = found->width;
        height = found->height;
    }
    // A new document takes the place of the open one; added to it, nothing is lost.
    if (!add) QW_TRY(may_replace_document(s, args));

    doc::section::SectionProps sect;
    sect.pageW = width;
    sect.pageH = height;
    sect.landscape = true;
    sect.marginTop = sect.marginBottom = sect.marginLeft = sect.marginRight = 22;
    sect.header = sect.footer = 36;
    sect.gutter = 0;
    sect.start = doc::section::SectionStart::nextPage;

    std::vector<doc::para::Paragraph> paras;
    doc::props::CharProps small;
    small.size = 10;
    const auto ret_lines = lines_of(ret);
    for (const auto& l : ret_lines) paras.push_back(styled_line(l, small));
    // Keeps the delivery address at about the same height: 2 return lines are followed by 6 blank
    // ones, and 7 or more by 3. The subtraction is signed because more than 8 lines would wrap an
    // unsigned count to a huge one.
    const std::size_t blanks = std::max<std::ptrdiff_t>(8 - static_cast<std::ptrdiff_t>(ret_lines.size()), 3);
    for (std::size_t i = 0; i < blanks; ++i) paras.push_back(styled_line("", {}));
    for (const auto& l : lines_of(delivery)) {
        auto p = styled_line(l, {});
        // Moves the address towards the middle in proportion to the page: on a width of 600 it
        // starts 252 in from the margin.
        p.props.mut().indentLeft = 0.42f * width;
        paras.push_back(std::move(p));
    }
    Json answer{{"width", width}, {"height", height}};
    if (!add) {
        doc::Document d;
        d.body.clear();
        for (auto& p : paras) d.body.push_back(doc::para_block(std::move(p)));
        d.lastSection = sect;
        s.set_document(std::move(d));
        s.path.reset();
        return answer;
    }
    // Ends the envelope's section at its last paragraph, so the page size does not reach the text
    // behind it. At least three blank lines were added, so there is a last paragraph even with no
    // addresses.
    paras.back().section = sect;
    const std::size_t n = paras.size();
    std::vector<doc::SharedBlock> blocks;
    for (auto& p : paras) blocks.push_back(doc::para_block(std::move(p)));
    s.doc.body.insert(s.doc.body.begin(), blocks.begin(), blocks.end());
    // The blocks put in front shift the body's positions, so the earlier selection would point at
    // other text.
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    answer["added"] = n;
    return answer;
}

CmdResult labels(Session& s, const Json& args) {
    const LabelProduct* product = LabelProduct::by_id("letter-3x10");
    if (const Json* p = p::member(args, "product"); p && p->is_string()) {
        product = LabelProduct::by_id(p->get_ref<const std::string&>());
        if (!product)
            return std::unexpected(CmdError::bad_params("unknown label product `" + p->get<std::string>() + "`"));
    }
    QW_TRY(may_replace_document(s, args));
    const std::size_t rows = clamped_count(p::member(args, "rows"), 1, 40).value_or(product->rows);
    const std::size_t cols = clamped_count(p::member(args, "cols"), 1, 10).value_or(product->columns);

    std::string text = "Name\nAddress\nCity, ST 00000";
    const Json* text_arg = p::member(args, "text");
    if (text_arg && text_arg->is_string()) text = text_arg->get<std::string>();
    const Json* single = p::member(args, "single");
    const bool one = single && !single->is_null();
    std::size_t one_row = 1, one_col = 1;
    if (one) {
        // Positions count from 1 and are held to the sheet: row 50 of 10 becomes row 10.
        one_row = std::min(clamped_count(p::member(*single, "row"), 1, rows).value_or(1), rows);
        one_col = std::min(clamped_count(p::member(*single, "col"), 1, cols).value_or(1), cols);
    }
    bool from_recipients = false;
    if (!one) {
        const Json* f = p::member(args, "fromRecipients");
        // An explicit boolean decides; otherwise recipients are used if there are any and no text
        // was given. For a single label this is skipped and the text is used.
        from_recipients =
            f && f->is_boolean() ? f->get<bool>() : !s.merge.records.empty() && !(text_arg && text_arg->is_string());
    }

    const bool a4 = product->paper == "A4";
    doc::section::SectionProps sect;
    sect.pageW = a4 ? 595.3f : 612;
    sect.pageH = a4 ? 841.9f : 792;
    sect.marginTop = product->top;
    sect.marginBottom = 0;
    sect.marginLeft = product->left;
    sect.marginRight =
        std::max(sect.pageW - product->left - static_cast<float>(cols - 1) * product->pitch_x - product->width, 0.0f);
    sect.header = sect.footer = 0;

    const float gap_x = product->pitch_x - product->width, gap_y = product->pitch_y - product->height;
    // Gaps between labels become table rows and columns of their own: 3 label columns with gaps
    // make 5 entries. Gaps of 0.5 or less are left out, and none follows the last label.
    std::vector<std::pair<float, bool>> col_entries, row_entries;  // (size, is a label)
    for (std::size_t c = 0; c < cols; ++c) {
        col_entries.emplace_back(product->width, true);
        if (c + 1 < cols && gap_x > 0.5f) col_entries.emplace_back(gap_x, false);
    }
    for (std::size_t r = 0; r < rows; ++r) {
        row_entries.emplace_back(product->height, true);
        if (r + 1 < rows && gap_y > 0.5f) row_entries.emplace_back(gap_y, false);
    }
    float total = 0;
    for (const auto& c : col_entries) total += c.first;
    doc::table::Table table(row_entries.size(), col_entries.size(), total);
    table.props.mut().style.reset();
    table.props.mut().borders = doc::props::Borders{};
    table.props.mut().fixed = true;
    // The column widths are set one by one, since labels and gaps differ and the constructor was
    // given just their total.
    table.grid.clear();
    for (const auto& c : col_entries) table.grid.push_back(c.first);

    std::size_t label = 0, filled = 0;
    std::size_t label_row = 0;
    for (std::size_t r = 0; r < row_entries.size(); ++r) {
        auto& row = table.rows[r];
        row.props.mut().height = row_entries[r].first;
        row.props.mut().heightRule = doc::props::HeightRule::exact;
        std::size_t label_col = 0;
        for (std::size_t c = 0; c < col_entries.size() && c < row.cells.size(); ++c) {
            auto& cell = row.cells[c];
            cell.props.mut().width = col_entries[c].first;
            // Cells in a gap get their width and no label text, and do not advance the label
            // counters.
            if (!row_entries[r].second || !col_entries[c].second) continue;
            cell.props.mut().valign = doc::props::VAlign::center;
            std::string t;
            // Compares label positions, not table positions: with gaps, the label in row 2 sits in
            // the third table row.
            if (one)
                t = label_row + 1 == one_row && label_col + 1 == one_col ? text : std::string();
            else if (from_recipients)
                t = label < s.merge.records.size() ? address_block(s, label) : std::string();
            else
                t = text;
            if (!t.empty()) ++filled;
            cell.blocks.clear();
            auto lines = lines_of(t);
            // A label without text still gets one empty paragraph, so that its cell is not left
            // without a block.
            if (lines.empty()) lines.emplace_back();
            for (const auto& l : lines) {
                auto p = styled_line(l, {});
                p.props.mut().align = doc::props::Align::left;
                p.props.mut().indentLeft = 9;
                cell.blocks.push_back(doc::para_block(std::move(p)));
            }
            ++label;
            ++label_col;
        }
        if (row_entries[r].second) ++label_row;
    }

    doc::Document d;
    d.body.clear();
    d.body.push_back(doc::SharedBlock::make(doc::Block(std::move(table))));
    // Gives the body a paragraph after the table, so it does not end in a table.
    d.body.push_back(doc::para_block({}));
    d.lastSection = sect;
    // The addresses were read from the session while the table was built, before its document is
    // replaced here.
    s.set_document(std::move(d));
    // The new sheet is not the file that was open, so the session drops that path.
    s.path.reset();
    return Json{{"labels", one ? std::size_t{1} : rows * cols}, {"filled", filled}, {"product", product->id}};
}

}  // namespace quirewell::engine::cmd::mailings
