/*
 * Reads a mail-merge recipient list from inline rows, CSV text, base64 data or a file, and filters
 * and sorts it. Each source ends as field names plus records with one cell per field, which
 * recipients() puts into the session's merge state. There `all` keeps the full list in its read
 * order, while `records` is the filtered and sorted copy that apply_filter rebuilds from it. The
 * filter and sort commands parse their arguments against the stored fields, so a list has to be
 * loaded before they can name a field. Arguments are parsed before the session is changed, so a
 * refused command leaves the earlier list, rules and sort in place.
 */
#include "engine/cmd/mailings/recipients.hpp"
#include "engine/cmd/mailings/recipients_internal.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "engine/cmd/insert/base64.hpp"
#include "engine/cmd/mailings/fields.hpp"
#include "engine/cmd/mailings/merge_tables_internal.hpp"
#include "engine/io/io.hpp"
#include "engine/session.hpp"
#include "engine/text/unicode.hpp"
#include "formats/sheet/sheet.hpp"
#include "formats/text/txt.hpp"

namespace quirewell::engine::cmd::mailings {

namespace {

using Rows = std::vector<std::vector<std::string>>;
// One row more than the record limit leaves room for the heading row.
constexpr std::size_t kMaxTextRows = kMaxRecords + 1;

CmdError bad(std::string text) { return CmdError::bad_params(std::move(text)); }

// The number in the text is fixed, so it has to change together with kMaxCells.
CmdError too_many_cells() {
    return CmdError::plain(
        "the recipient list has more than 10,000,000 cells (fields × records); split it into "
        "smaller lists");
}
// The size in the text is fixed, so it has to change together with kMaxListBytes.
CmdError too_large(std::string_view what) { return CmdError::plain(std::string(what) + " is larger than 64 MB"); }

// A sheet's number from 1: a positive whole number, also when written with a fraction part ("2.0").
std::optional<std::uint64_t> sheet_number(const Json& v) {
    // Unsigned values are tested first because is_number_integer() is true for them as well, and a
    // very large one would turn negative when read as a signed number.
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() >= 1 ? std::optional(v.get<std::uint64_t>()) : std::nullopt;
    if (v.is_number_integer())
        return v.get<std::int64_t>() >= 1 ? std::optional<std::uint64_t>(v.get<std::int64_t>()) : std::nullopt;
    if (!v.is_number_float()) return std::nullopt;
    const double d = v.get<double>();
    // The upper bound is 2 to the power of 64, the first value the cast below can't hold. The
    // negated form also refuses not-a-number, and the trunc test refuses 2.5 while it lets 2.0
    // through.
    if (!(d >= 1 && d < 18446744073709551616.0) || std::trunc(d) != d) return std::nullopt;
    return static_cast<std::uint64_t>(d);
}

// The rows of a workbook's sheet (`sheet`: a name, or a number from 1), and the sheet's name as the
// workbook spells it (null when no name of the workbook is the one given). With several sheets and
// none named, nothing is read and `choose` gets the sheet names.
std::expected<std::pair<Rows, Json>, CmdError> sheet_table(std::string_view bytes, const Json& args,
                                                           std::vector<std::string>& choose) {
    formats::sheet::SheetSel sel = formats::sheet::Index{0};
    const auto sheet = args.find("sheet");
    // A null `sheet` counts as not given. A workbook with a single sheet then goes on with index
    // 0.
    if (sheet == args.end() || sheet->is_null()) {
        auto names = formats::sheet::sheet_names(bytes);
        if (!names) return std::unexpected(CmdError::plain(names.error()));
        if (names->size() > 1) {
            choose = std::move(*names);
            // The empty result is no error: the caller has to look at `choose` before it uses the
            // rows.
            return std::pair<Rows, Json>();
        }
    } else if (sheet->is_string()) {
        sel = formats::sheet::Name{sheet->get<std::string>()};
    } else if (const auto n = sheet_number(*sheet)) {
        // Sheets are numbered from 1 for the user and from 0 here; sheet_number never gives 0, so
        // the subtraction can't wrap.
        sel = formats::sheet::Index{static_cast<std::size_t>(*n - 1)};
    } else {
        return std::unexpected(bad("`sheet` must be a sheet name or number"));
    }
    auto read = formats::sheet::read_rows(bytes, sel);
    if (!read) return std::unexpected(CmdError::plain(read.error()));
    // The selection is resolved against the names just read, so a sheet chosen by number is also
    // reported by its name.
    const auto chosen = formats::sheet::resolve(read->names, sel);
    Json name = chosen && *chosen < read->names.size() ? Json(std::move(read->names[*chosen])) : Json(nullptr);
    return std::pair(std::move(read->rows), std::move(name));
}

// Text bytes as UTF-8: in the encoding "encoding" names, else in the one the bytes show (a
// byte-order mark, UTF-8, UTF-16 without a mark, else a legacy encoding).
std::expected<std::string, CmdError> decode(std::string_view bytes, const Json& args) {
    if (const auto e = args.find("encoding"); e != args.end() && e->is_string()) {
        const std::string_view label = base::trim_white_space(e->get_ref<const std::string&>());
        // A blank label, like an `encoding` that isn't a string, falls through to detection; only
        // a label that can't be used is an error.
        if (!label.empty()) {
            auto text = formats::txt::decode_as(bytes, label);
            if (!text) return std::unexpected(bad("unknown `encoding` `" + std::string(label) + "`"));
            return std::move(*text);
        }
    }
    return formats::txt::decode(bytes);
}

std::size_t widest(const Rows& rows) {
    std::size_t n = 0;
    for (const auto& r : rows) n = std::max(n, r.size());
    // The cap holds the number of made-up column names within the field limit; header_split later
    // cuts the rows to that width.
    return std::min(n, kMaxFields);
}

// Pads a short row with empty cells and cuts a long one, so that every stored record has one cell
// per field.
void fit(std::vector<std::string>& row, std::size_t count) { row.resize(count); }

// Stores the list; the filter and sort start empty.
void store(Session& s, std::vector<std::string> fields, Rows records) {
    s.merge.fields = std::move(fields);
    s.merge.all = std::move(records);
    s.merge.rules.clear();
    s.merge.sort.clear();
    // A second copy, so that a later filter can drop records here and a looser one can bring them
    // back from `all`.
    s.merge.records = s.merge.all;
    s.merge.current = 0;
}

bool holds(const FilterRule& rule, std::size_t column, const std::vector<std::string>& record) {
    static const std::string empty;
    const std::string& cell_text = column < record.size() ? record[column] : empty;
    // The comparison is the one used for sorting, so a cell "5.0" equals the value "5". An empty
    // cell is a text and ranks above every number, so it passes "greater" with the value "5".
    const std::weak_ordering c = compare_cells(cell_text, rule.value);
    switch (rule.op) {
    case FilterOp::equal:
        return c == 0;
    case FilterOp::notEqual:
        return c != 0;
    case FilterOp::less:
        return c < 0;
    case FilterOp::greater:
        return c > 0;
    case FilterOp::lessOrEqual:
        return c <= 0;
    case FilterOp::greaterOrEqual:
        return c >= 0;
    case FilterOp::blank:
        return base::trim_white_space(cell_text).empty();
    case FilterOp::notBlank:
        return !base::trim_white_space(cell_text).empty();
    case FilterOp::contains:
    case FilterOp::notContains: {
        // Only the rule's value is trimmed; the cell is searched as it stands. An empty value is
        // found in every cell, so "contains" then keeps all records and "notContains" none.
        const bool found = unicode::to_lower(cell_text).find(unicode::to_lower(base::trim_white_space(rule.value))) !=
                           std::string::npos;
        return rule.op == FilterOp::contains ? found : !found;
    }
    }
    // Reached only if the operator holds a value outside the enum.
    return false;
}

}  // namespace

std::optional<std::string> extension(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A leading dot starts a hidden file's name, not an extension, so ".profile" has none. ".."
    // needs its own test because its last dot is at position 1. "list.tar.GZ" gives "gz", and
    // "list." gives an empty extension rather than none.
    if (dot == std::string_view::npos || dot == 0 || name == "..") return std::nullopt;
    return base::ascii_lower(name.substr(dot + 1));
}

bool is_spreadsheet_name(std::string_view name) {
    const auto ext = extension(name);
    return ext && formats::sheet::is_extension(*ext);
}

std::vector<std::vector<std::string>> parse_csv(std::string_view text) {
    // Reads the text character by character, with `quoted` as the only mode. The separator is
    // chosen once from the first line and holds for the whole text: a;"x;y" gives the two cells a
    // and x;y.
    const char delimiter = csv_delimiter(text);
    Rows rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    std::size_t cells = 0;  // beyond the cell limit the rest is not read: the caller refuses the list
    const auto end_row = [&] {
        ++cells;
        row.push_back(std::move(cell));
        cell.clear();
        // Rows whose cells are all empty are left out, so blank lines and lines such as ";;" make
        // no record.
        if (std::any_of(row.begin(), row.end(), [](const std::string& c) { return !c.empty(); }))
            rows.push_back(std::move(row));
        // The row may have been moved from; clearing it brings it back to a known empty state
        // before the next cell.
        row.clear();
    };
    for (std::size_t i = 0; i < text.size() && rows.size() < kMaxTextRows; ++i) {
        if (cells > kMaxCells) {
            // The unfinished row is handed over too, so that the cells already in it count in the
            // caller's sum.
            rows.push_back(std::move(row));
            return rows;
        }
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one, and both characters are consumed. This
            // has to be tested before the single quote, which would end the quoted part.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
            // Nothing below applies inside quotes, so separators and line breaks there become part
            // of the cell.
            continue;
        }
        // A quote opens a quoted part anywhere in a cell, not only at its start: ab"c" gives abc.
        if (c == '"') {
            quoted = true;
        } else if (c == delimiter) {
            row.push_back(std::move(cell));
            cell.clear();
            ++cells;
        } else if (c == '\n' || c == '\r') {
            // CR LF is one line end; a CR or LF alone ends the row as well.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            end_row();
        } else {
            cell += c;
        }
    }
    // The last line may lack a line end. A text that does end with one leaves both cell and row
    // empty here, so no extra row is tried.
    if (rows.size() < kMaxTextRows && (!cell.empty() || !row.empty())) end_row();
    return rows;
}

std::vector<std::string> field_names(const std::vector<std::string>& heading) {
    // The heading is cut to the field limit before the names are made, so surplus columns never
    // get a name and header_split drops their cells.
    return formats::sheet::field_names(std::vector<std::string>(
        heading.begin(), heading.begin() + static_cast<std::ptrdiff_t>(std::min(heading.size(), kMaxFields))));
}

std::expected<RecipientTable, CmdError> table_from_rows(const Json& arguments) {
    RecipientTable out;
    const auto rows = arguments.is_object() ? arguments.find("rows") : arguments.end();
    // Without a `rows` array the result is an empty table, not an error.
    if (rows == arguments.end() || !rows->is_array()) return out;
    std::vector<std::string>& fields = out.first;
    if (const auto f = arguments.find("fields"); f != arguments.end() && f->is_array()) {
        fields = field_texts(*f);
    } else {
        // Arrays carry no names, so even one among objects makes `fields` necessary.
        if (std::any_of(rows->begin(), rows->end(), [](const Json& r) { return r.is_array(); }))
            return std::unexpected(bad("`fields` is required when `rows` are arrays"));
        for (const Json& r : *rows) {
            if (!r.is_object()) continue;
            // The fields are the union of the objects' keys. Json keeps an object's keys sorted,
            // so {"b", "a"} gives a, b, and a later object with "c" and "a" only adds c at the
            // end.
            for (const auto& [name, v] : r.items()) {
                if (fields.size() >= kMaxFields) break;
                if (std::find(fields.begin(), fields.end(), name) == fields.end()) fields.push_back(name);
            }
        }
    }
    // Tested before any record is built, so an oversized list is refused without first being
    // copied. Elements skipped below are counted here as well.
    if (fields.size() * std::min(rows->size(), kMaxRecords) > kMaxCells) return std::unexpected(too_many_cells());
    for (const Json& r : *rows) {
        if (out.second.size() >= kMaxRecords) break;
        std::vector<std::string> record;
        if (r.is_object()) {
            // Keys must equal the field name exactly, case included; a missing key gives an empty
            // cell.
            for (const std::string& f : fields) record.push_back(r.contains(f) ? cell(r[f]) : std::string());
        } else if (r.is_array()) {
            // The first values as they are (cells are never trimmed); a short row's missing cells
            // are empty, since the stored list holds every record with one cell per field.
            record = row_texts(r, fields.size());
            fit(record, fields.size());
        } else {
            // An element that is neither object nor array is skipped and doesn't count towards the
            // record limit.
            continue;
        }
        out.second.push_back(std::move(record));
    }
    return out;
}

std::expected<RecipientTable, CmdError> header_split(std::vector<std::vector<std::string>> rows, bool headers) {
    if (rows.empty()) return std::unexpected(CmdError::plain("the recipient list is empty"));
    RecipientTable out;
    if (!headers) {
        // Without a heading the widest row sets the number of fields, so rows of 2 and 3 cells
        // give "Column 1" to "Column 3".
        for (std::size_t i = 0; i < widest(rows); ++i) out.first.push_back("Column " + std::to_string(i + 1));
    } else {
        out.first = field_names(rows.front());
        rows.erase(rows.begin());
    }
    // The cut comes after the heading is removed, so the heading never costs a record.
    if (rows.size() > kMaxRecords) rows.resize(kMaxRecords);
    // The fields decide the width: under three headings a row of five cells loses its last two,
    // and a row of one gains two empty cells.
    for (auto& record : rows) fit(record, out.first.size());
    out.second = std::move(rows);
    return out;
}

std::vector<std::size_t> select_records(const std::vector<std::string>& fields,
                                        const std::vector<std::vector<std::string>>& all,
                                        const std::vector<FilterRule>& rules, const std::vector<SortKey>& sort) {
    // Rules resolved to columns once; groups split at each "or" (And binds tighter).
    std::vector<std::vector<std::pair<const FilterRule*, std::size_t>>> groups;
    for (const FilterRule& rule : rules) {
        const auto column = column_of(fields, rule.field);
        // A rule whose field isn't a column takes no part in the selection.
        if (!column) continue;
        // The first usable rule opens a group whatever its join says. The rules A, and B, or C,
        // and D become (A and B) or (C and D).
        if (groups.empty() || rule.or_) groups.emplace_back();
        groups.back().emplace_back(&rule, *column);
    }
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // A record passes when all rules of at least one group hold; without any group every
        // record passes.
        const bool passes = groups.empty() || std::any_of(groups.begin(), groups.end(), [&](const auto& group) {
                                return std::all_of(group.begin(), group.end(),
                                                   [&](const auto& r) { return holds(*r.first, r.second, all[i]); });
                            });
        if (passes) out.push_back(i);
    }
    // Sorting comes after filtering, so only the kept indexes are compared, and ties keep the
    // order of the list.
    order_records(out, all, fields, sort);
    return out;
}

std::expected<std::vector<FilterRule>, CmdError> parse_rules(const std::vector<std::string>& fields,
                                                             const Json& arguments) {
    std::vector<FilterRule> out;
    const auto member = arguments.is_object() ? arguments.find("rules") : arguments.end();
    // Missing or null rules mean no filter, which is how a filter is removed.
    if (member == arguments.end() || member->is_null()) return out;
    const Json& value = *member;
    if (!value.is_array()) return std::unexpected(bad("`rules` must be an array of {field, op, value, join}"));
    if (value.size() > kMaxRules) return std::unexpected(bad("at most " + std::to_string(kMaxRules) + " filter rules"));
    for (const Json& element : value) {
        if (!element.is_object() || !element.contains("field") || !element["field"].is_string())
            return std::unexpected(bad("each rule needs a `field`"));
        // `op` goes before `comparison`, and without a string in either the rule tests for
        // equality.
        std::string op_text = "equal";
        if (const auto op = element.find("op"); op != element.end() && op->is_string())
            op_text = op->get<std::string>();
        else if (const auto cmp = element.find("comparison"); cmp != element.end() && cmp->is_string())
            op_text = cmp->get<std::string>();
        const auto op = FilterOp::parse(op_text);
        if (!op) {
            std::string names;
            for (std::string_view n : kFilterOpCodes) names += (names.empty() ? "" : ", ") + std::string(n);
            return std::unexpected(bad("unknown `op` `" + op_text + "`; one of " + names));
        }
        bool join_or = false;
        if (const auto join = element.find("join"); join != element.end() && join->is_string()) {
            std::string j(base::trim_white_space(join->get_ref<const std::string&>()));
            for (char& c : j) c = static_cast<char>(base::ascii_lower(c));
            if (j != "and" && j != "or") return std::unexpected(bad("`join` must be \"and\" or \"or\""));
            join_or = j == "or";
        }
        // The value may be any JSON: 5 is stored as "5", and null or a missing value as an empty
        // text.
        const auto v = element.find("value");
        auto field = QW_TRY(known_field(fields, element["field"].get_ref<const std::string&>()));
        out.push_back({field, v == element.end() ? std::string() : cell(*v), join_or, *op});
    }
    return out;
}

std::expected<std::vector<SortKey>, CmdError> parse_sort(const std::vector<std::string>& fields, const Json& value) {
    std::vector<SortKey> out;
    if (value.is_null()) return out;
    // A single key is wrapped into a list. Without that, the loop below would run over an object's
    // members instead of taking the object as one key.
    const Json list = value.is_string() || value.is_object() ? Json::array({value}) : value;
    if (!list.is_array()) return std::unexpected(bad("`sort` must be an array of {field, descending}"));
    if (list.size() > kMaxSortKeys)
        return std::unexpected(bad("at most " + std::to_string(kMaxSortKeys) + " sort keys"));
    for (const Json& element : list) {
        auto key = QW_TRY(read_sort_key(element, fields));
        out.push_back(std::move(key));
    }
    return out;
}

void apply_filter(Session& s) {
    // Rules and keys whose field the list doesn't have are removed from the session, not just
    // skipped, so that filter_result reports only what was applied.
    std::erase_if(s.merge.rules, [&](const FilterRule& r) { return !column_of(s.merge.fields, r.field); });
    std::erase_if(s.merge.sort, [&](const SortKey& k) { return !column_of(s.merge.fields, k.field); });
    s.merge.records.clear();
    for (const std::size_t row : select_records(s.merge.fields, s.merge.all, s.merge.rules, s.merge.sort))
        s.merge.records.push_back(s.merge.all[row]);
    // The old position could lie beyond the new, possibly shorter, records, so it returns to the
    // first one.
    s.merge.current = 0;
    if (s.merge.records.empty()) s.merge.preview = false;
    // Refreshing comes last, once the records, position and preview flag agree with each other.
    refresh(s);
}

Json filter_result(const Session& s) {
    // `records` counts what the filter left and `of` the whole list; rules and sort are read back
    // from the session after apply_filter has pruned them.
    return Json{{"records", s.merge.records.size()},
                {"of", s.merge.all.size()},
                {"rules", rules_json(s.merge.rules)},
                {"sort", sort_json(s.merge.sort)}};
}

CmdResult recipients(Session& s, const Json& args) {
    if (!args.is_object()) return std::unexpected(bad("`csv`, `path`, `data` or `rows` required"));
    const auto member = [&](const char* name) -> const Json* {
        const auto it = args.find(name);
        return it == args.end() ? nullptr : &*it;
    };
    std::vector<std::string> fields;
    Rows records;
    std::optional<Json> sheet_name;  // the workbook sheet read: its name, or null
    // When several sources are given, `rows` goes before `csv`, `csv` before `data` and `data`
    // before `path`.
    if (const Json* rows = member("rows"); rows && rows->is_array()) {
        auto table = QW_TRY(table_from_rows(args));
        fields = std::move(table.first);
        records = std::move(table.second);
    } else {
        std::string text;
        std::optional<Rows> sheet_rows;  // a workbook's
        if (const Json* csv = member("csv"); csv && csv->is_string()) {
            if (csv->get_ref<const std::string&>().size() > kMaxListBytes)
                return std::unexpected(too_large("the recipient list"));
            text = csv->get<std::string>();
        } else {
            const Json* data = member("data");
            const Json* path = member("path");
            // The name is kept even when `data` supplies the bytes; it then only helps to tell a
            // spreadsheet from text.
            const std::string name = path && path->is_string() ? path->get<std::string>() : std::string();
            std::string bytes;
            if (data && data->is_string()) {
                // Four base64 characters carry three bytes, so 8 characters are taken as 6 bytes.
                // The size is estimated before decoding, so an oversized list isn't decoded first,
                // and the 3 bytes of slack allow for padding.
                if (data->get_ref<const std::string&>().size() / 4 * 3 > kMaxListBytes + 3)
                    return std::unexpected(too_large("the recipient list"));
                const auto decoded = insert::base64_decode(base::trim_white_space(data->get_ref<const std::string&>()));
                if (!decoded) return std::unexpected(bad("`data` isn't valid base64"));
                bytes.assign(decoded->begin(), decoded->end());
            } else if (path && path->is_string()) {
                auto read = QW_TRY(io::read_file_capped(name, kMaxListBytes, "recipient list"));
                bytes = std::move(read);
            } else {
                return std::unexpected(bad("`csv`, `path`, `data` or `rows` required"));
            }
            // The content decides first. The name counts only when the bytes aren't text, so CSV
            // text saved under a spreadsheet extension is still read as text.
            if (formats::sheet::detect(bytes) || (is_spreadsheet_name(name) && !formats::txt::is_text(bytes))) {
                std::vector<std::string> choose;
                auto rows = QW_TRY(sheet_table(bytes, args, choose));
                // A successful answer that loads nothing: the session keeps its list, and the
                // command has to be sent again with `sheet`.
                if (!choose.empty()) return Json{{"sheets", std::move(choose)}, {"chooseSheet", true}};
                sheet_rows = std::move(rows.first);
                sheet_name = std::move(rows.second);
            } else {
                auto decoded = QW_TRY(decode(bytes, args));
                text = std::move(decoded);
            }
            // Some programs save an HTML page under a spreadsheet extension. Read as CSV it would
            // give records made of markup, so it is refused with advice instead.
            if (!sheet_rows && is_spreadsheet_name(name) && base::trim_white_space_start(text).starts_with("<"))
                return std::unexpected(CmdError::plain(
                    "this spreadsheet file is a web page (HTML), not a workbook; open it in a spreadsheet program, save "
                    "it as .xlsx or .csv and select it again"));
        }
        Rows table = sheet_rows ? std::move(*sheet_rows) : parse_csv(text);
        std::size_t cells = 0;
        // Counts the cells as they were read, before header_split pads the rows. This is also
        // where a text that parse_csv stopped reading at the limit is refused.
        for (const auto& row : table) cells += row.size();
        if (cells > kMaxCells) return std::unexpected(too_many_cells());
        const auto headers = args.find("headers");
        auto split = QW_TRY(
            header_split(std::move(table), !(headers != args.end() && headers->is_boolean() && !headers->get<bool>())));
        fields = std::move(split.first);
        records = std::move(split.second);
    }
    // Padding can raise the count, so the finished table is tested again: a heading of 4 cells
    // over 10 rows of one cell is 14 cells read but 40 stored.
    if (fields.size() * records.size() > kMaxCells) return std::unexpected(too_many_cells());
    // The count and the names are taken for the answer now, because storing moves both tables
    // away.
    const std::size_t count = records.size();
    Json names = fields;
    store(s, std::move(fields), std::move(records));
    refresh(s);
    Json answer{{"fields", std::move(names)}, {"records", count}};
    // `sheet` is in the answer only for a workbook, and is null when the sheet's name couldn't be
    // resolved.
    if (sheet_name) answer["sheet"] = std::move(*sheet_name);
    return answer;
}

CmdResult filter_recipients(Session& s, const Json& args) {
    const Json empty = Json::object();
    const Json& a = args.is_object() ? args : empty;
    // Both arguments are parsed before either is stored, so an error in `sort` doesn't leave new
    // rules behind.
    auto rules = QW_TRY(parse_rules(s.merge.fields, a));
    std::vector<SortKey> sort;
    if (a.contains("sort")) {
        auto parsed = QW_TRY(parse_sort(s.merge.fields, a["sort"]));
        sort = std::move(parsed);
    } else if (a.contains("rules")) {
        // With neither `rules` nor `sort` given, both end empty and the full list comes back in
        // its own order. With `sort` alone, the rules are cleared.
        sort = s.merge.sort;  // only the filter is replaced
    }
    s.merge.rules = std::move(rules);
    s.merge.sort = std::move(sort);
    apply_filter(s);
    return filter_result(s);
}

CmdResult sort_recipients(Session& s, const Json& args) {
    // The value stays null when neither form is given, and parse_sort turns that into no keys, so
    // the list returns to its own order. The filter rules are kept.
    Json value;
    if (args.is_object() && args.contains("sort"))
        value = args["sort"];
    else if (args.is_object() && args.contains("field"))
        value = args;
    s.merge.sort = QW_TRY(parse_sort(s.merge.fields, value));
    apply_filter(s);
    return filter_result(s);
}

}  // namespace quirewell::engine::cmd::mailings
