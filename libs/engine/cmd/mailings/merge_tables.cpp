/*
 * Supplies the rules by which recipient lists are matched, compared and ordered, along with the
 * table of label sheets. Fields are looked up through column_of, which known_field and
 * order_records share, so a rule and a sort key find their column in the same way. The order of
 * two cells comes from compare_cells, so sorting and any filter built on it agree on what is less
 * or equal. Nothing changes between calls: the static tables are built on first use and then only
 * read.
 */
#include "engine/cmd/mailings/merge_tables.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/white_space.hpp"
#include "engine/cmd/mailings/merge_tables_internal.hpp"
#include "engine/text/unicode.hpp"

namespace quirewell::engine::cmd::mailings {

// The enum value is the index, so kFilterOpCodes must list its names in the order of
// FilterOp::Value.
std::string_view code(FilterOp op) { return kFilterOpCodes[static_cast<std::size_t>(op.value)]; }

std::optional<FilterOp> FilterOp::parse(std::string_view text) {
    std::string_view t = base::trim_white_space(text);
    if (t.empty()) return std::nullopt;
    std::string word;
    // Separators are dropped inside the word too: "Less-Than or_Equal" becomes "lessthanorequal"
    // and "< =" becomes "<=". A text of hyphens alone ends as an empty word, which the table
    // doesn't hold.
    for (char c : t) {
        if (c == ' ' || c == '-' || c == '_') continue;
        word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // Keys must be in the folded form made above, or no input can reach them. Each name in
    // kFilterOpCodes folds to a key here, so a reported operator can be read back.
    static const std::map<std::string, FilterOp, std::less<>> words = {
        {"=", FilterOp::equal},
        {"==", FilterOp::equal},
        {"eq", FilterOp::equal},
        {"equal", FilterOp::equal},
        {"equals", FilterOp::equal},
        {"equalto", FilterOp::equal},
        {"<>", FilterOp::notEqual},
        {"!=", FilterOp::notEqual},
        {"ne", FilterOp::notEqual},
        {"notequal", FilterOp::notEqual},
        {"notequalto", FilterOp::notEqual},
        {"<", FilterOp::less},
        {"lt", FilterOp::less},
        {"less", FilterOp::less},
        {"lessthan", FilterOp::less},
        {">", FilterOp::greater},
        {"gt", FilterOp::greater},
        {"greater", FilterOp::greater},
        {"greaterthan", FilterOp::greater},
        {"<=", FilterOp::lessOrEqual},
        {"le", FilterOp::lessOrEqual},
        {"lessorequal", FilterOp::lessOrEqual},
        {"lessthanorequal", FilterOp::lessOrEqual},
        {">=", FilterOp::greaterOrEqual},
        {"ge", FilterOp::greaterOrEqual},
        {"greaterorequal", FilterOp::greaterOrEqual},
        {"greaterthanorequal", FilterOp::greaterOrEqual},
        {"blank", FilterOp::blank},
        {"empty", FilterOp::blank},
        {"isblank", FilterOp::blank},
        {"notblank", FilterOp::notBlank},
        {"notempty", FilterOp::notBlank},
        {"isnotblank", FilterOp::notBlank},
        {"contains", FilterOp::contains},
        {"notcontains", FilterOp::notContains},
        {"doesnotcontain", FilterOp::notContains},
    };
    auto it = words.find(word);
    if (it == words.end()) return std::nullopt;
    return it->second;
}

namespace {

// The A4 sheets are measured in millimetres; each length is its measure in points, worked out in
// single precision as the table holds it.
constexpr float kPointsPerMm = 72.0f / 25.4f;
// For example, mm(63.5f) is 63.5 × 72 / 25.4, about 180 points.
constexpr float mm(float v) { return v * kPointsPerMm; }

}  // namespace

const std::vector<LabelProduct>& LabelProduct::all() {
    // A pitch runs from one label's edge to the same edge of the next, so it includes the gap. On
    // letter-3x10 the columns are 198 − 189 = 9 points apart and the rows touch (72 − 72); the
    // third column ends at 13.5 + 2 × 198 + 189 = 598.5 points.
    static const std::vector<LabelProduct> products = {
        {"letter-3x10", "address", "Letter", 3, 10, 189, 72, 36, 13.5f, 198, 72},
        {"letter-2x10", "address", "Letter", 2, 10, 288, 72, 36, 11.25f, 301.5f, 72},
        {"letter-2x7", "address", "Letter", 2, 7, 288, 96, 60, 11.25f, 301.5f, 96},
        {"letter-2x5", "shipping", "Letter", 2, 5, 288, 144, 36, 11.25f, 301.5f, 144},
        {"letter-4x20", "return", "Letter", 4, 20, 126, 36, 36, 21.6f, 147.6f, 36},
        {"a4-3x7", "address", "A4", 3, 7, mm(63.5f), mm(38.1f), mm(15.15f), mm(7.21f), mm(66.04f), mm(38.1f)},
        {"a4-2x7", "address", "A4", 2, 7, mm(99.1f), mm(38.1f), mm(15.15f), mm(4.65f), mm(101.6f), mm(38.1f)},
        {"a4-3x8", "address", "A4", 3, 8, mm(63.5f), mm(33.9f), mm(12.9f), mm(7.21f), mm(66.04f), mm(33.9f)},
        {"a4-2x4", "shipping", "A4", 2, 4, mm(99.1f), mm(67.7f), mm(13.1f), mm(4.65f), mm(101.6f), mm(67.7f)},
    };
    return products;
}

const LabelProduct* LabelProduct::by_id(std::string_view id) {
    // The pointer leads into the static table, so it stays valid and the caller must not free it.
    for (const auto& p : all())
        if (p.id == id) return &p;
    return nullptr;
}

std::optional<std::string> match_column(const std::vector<std::string>& columns,
                                        const std::vector<std::string_view>& accepted) {
    // Columns are the outer loop, so the leftmost matching column wins whatever the order of the
    // accepted names. Only the column's name is stripped ("First_Name" is compared as
    // "FirstName"), so accepted names must be given without spaces and low lines.
    for (const auto& col : columns) {
        std::string key;
        for (char c : col)
            if (c != ' ' && c != '_') key += c;
        for (auto name : accepted)
            if (base::ascii_iequal(key, name)) return col;
    }
    return std::nullopt;
}

std::string cell(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    // The number 12 becomes "12" and true becomes "true".
    return value.dump();
}

namespace {

// A decimal number: an optional sign, digits with an optional decimal point, an optional
// exponent. Hexadecimal and the words for infinity and not-a-number are text.
std::optional<double> as_number(std::string_view text) {
    std::string t(base::trim_white_space(text));
    if (t.empty()) return std::nullopt;
    // strtod alone would also take "0x1F", "inf" and "nan"; none of them passes this set of
    // characters.
    if (t.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // The whole text must be used up: "1-2" stops after the 1 and stays text. So does "1e999",
    // which overflows to infinity.
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

std::weak_ordering compare_cells(std::string_view a, std::string_view b) {
    // Reading as numbers puts "9" before "10" and makes "1.0" equivalent to "1".
    auto x = as_number(a), y = as_number(b);
    if (x && y) {
        if (*x != *y) return *x < *y ? std::weak_ordering::less : std::weak_ordering::greater;
        // Numbers in the total order: -0 before +0.
        const bool nx = std::signbit(*x), ny = std::signbit(*y);
        if (nx == ny) return std::weak_ordering::equivalent;
        return nx ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    // A fixed place for numbers keeps the order free of cycles, which sorting requires. If mixed
    // pairs were compared as text, "10" would come before "1a", "1a" before "2", and 2 before 10
    // again. An empty cell is a text, so it comes after the numbers.
    if (x || y) return x ? std::weak_ordering::less : std::weak_ordering::greater;  // numbers before texts
    const std::string p = unicode::to_lower(base::trim_white_space(a));
    const std::string q = unicode::to_lower(base::trim_white_space(b));
    // Bytes are compared, not the alphabet of a language, so "z" comes before any text that starts
    // with a non-ASCII letter.
    return p <=> q;
}

std::optional<std::size_t> column_of(const std::vector<std::string>& fields, std::string_view name) {
    std::string_view t = base::trim_white_space(name);
    // Only the name asked for is trimmed, not the fields. Of two fields that differ in ASCII case
    // alone, the first is found.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (base::ascii_iequal(fields[i], t)) return i;
    return std::nullopt;
}

std::expected<std::string, CmdError> known_field(const std::vector<std::string>& fields, std::string_view name) {
    // The list's own spelling is returned, so rules and keys are stored and reported with it
    // however the caller typed the name.
    if (auto i = column_of(fields, name)) return fields[*i];
    return std::unexpected(CmdError::bad_params("no field named `" + std::string(name) + "` in the recipient list"));
}

Json rules_json(const std::vector<FilterRule>& rules) {
    Json out = Json::array();
    for (const auto& r : rules)
        out.push_back({{"field", r.field}, {"op", code(r.op)}, {"value", r.value}, {"join", r.or_ ? "or" : "and"}});
    return out;
}

Json sort_json(const std::vector<SortKey>& keys) {
    Json out = Json::array();
    for (const auto& k : keys) out.push_back({{"field", k.field}, {"descending", k.descending}});
    return out;
}

std::expected<SortKey, CmdError> read_sort_key(const Json& element, const std::vector<std::string>& fields) {
    std::string name;
    bool descending = false;
    // A bare string is an ascending key. In an object, a `descending` that isn't a boolean is
    // ignored and the key stays ascending.
    if (element.is_string()) {
        name = element.get<std::string>();
    } else if (element.is_object() && element.contains("field") && element["field"].is_string()) {
        name = element["field"].get<std::string>();
        if (auto d = element.find("descending"); d != element.end() && d->is_boolean()) descending = d->get<bool>();
    } else {
        return std::unexpected(CmdError::bad_params("each sort key needs a `field`"));
    }
    auto field = QW_TRY(known_field(fields, name));
    return SortKey{field, descending};
}

void order_records(std::vector<std::size_t>& indexes, const std::vector<std::vector<std::string>>& records,
                   const std::vector<std::string>& fields, const std::vector<SortKey>& keys) {
    // Columns are looked up once here rather than in every comparison. The keys keep their order,
    // the first being the most significant.
    std::vector<std::pair<std::size_t, bool>> resolved;
    for (const auto& k : keys)
        if (auto c = column_of(fields, k.field)) resolved.emplace_back(*c, k.descending);
    if (resolved.empty()) return;
    static const std::string empty;
    auto text = [&](std::size_t rec, std::size_t col) -> const std::string& {
        // A missing cell counts as empty text, so short records can be sorted.
        if (rec >= records.size() || col >= records[rec].size()) return empty;
        return records[rec][col];
    };
    std::stable_sort(indexes.begin(), indexes.end(), [&](std::size_t a, std::size_t b) {
        for (const auto& [col, desc] : resolved) {
            const std::weak_ordering c = compare_cells(text(a, col), text(b, col));
            // Descending turns the test round instead of reversing the result, so records with
            // equal keys keep their earlier order in both directions. For "5", "" and "12" it
            // gives "", "12", "5", since texts rank above numbers.
            if (c != 0) return desc ? c > 0 : c < 0;
        }
        return false;
    });
}

std::vector<std::string> field_texts(const Json& fields) {
    std::vector<std::string> out;
    if (!fields.is_array()) return out;
    for (const auto& v : fields) {
        if (out.size() >= 1000) break;
        // The trimmed text is a view into the temporary from cell(), so it has to be copied within
        // this statement.
        out.emplace_back(base::trim_white_space(cell(v)));
    }
    return out;
}

std::vector<std::string> row_texts(const Json& row, std::size_t field_count) {
    std::vector<std::string> out;
    if (!row.is_array()) return out;
    for (const auto& v : row) {
        // Surplus values are dropped, but a short row stays short; the caller has to pad it.
        if (out.size() >= field_count) break;
        out.push_back(cell(v));
    }
    return out;
}

char csv_delimiter(std::string_view text) {
    std::string_view sample = text;
    if (auto lf = text.find('\n'); lf != std::string_view::npos) {
        sample = text.substr(0, lf);
        if (!sample.empty() && sample.back() == '\r') sample.remove_suffix(1);
    }
    char best = ',';
    std::size_t best_count = 0;
    bool first = true;
    for (char c : {',', ';', '\t'}) {
        std::size_t n = static_cast<std::size_t>(std::count(sample.begin(), sample.end(), c));
        // With "a,b;c" both counts are 1 and the semicolon wins. A first line with none of the
        // three ends with tab, so under the single heading "Name" a later line "Smith, John" stays
        // one cell.
        if (first || n >= best_count) {
            best = c;
            best_count = n;
        }
        first = false;
    }
    return best;
}

}  // namespace quirewell::engine::cmd::mailings
