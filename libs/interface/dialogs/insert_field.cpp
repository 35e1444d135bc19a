/*
 * Builds the text of a document field from a few options and draws the ImGui page that edits them.
 * Picking a name runs FieldForm::select, which resets the options for that name's FieldKind; the
 * widgets then write straight into the form's public fields, and instruction() composes the text
 * afresh from them on each call. While `codes` is on, the hand-typed `code` replaces the options
 * as the source. The code line on the page and params() both take their text from
 * shown_instruction, so the user sees the same string that params() hands out for `insert.field`.
 */
#include "interface/dialogs/insert_field.hpp"

#include <algorithm>

#include <imgui.h>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/insert/date_format.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/widgets/widgets.hpp"
#include "layout/fields.hpp"

namespace quirewell::interface::dialogs_insert {

using namespace dialogs;

namespace {
// The longest instruction OK sends.
constexpr std::size_t kFieldInstrMax = 4096;
}  // namespace

// Names are matched by exact case in field_kind and field_type, and each category must be spelled
// as in FIELD_CATEGORIES, because the page compares the English strings before it translates them.
// DATE has to stay in the table: a new form starts on it. Table order is the order of the list on
// the page.
const std::array<FieldType, 19> FIELD_TYPES{{
    {"CREATEDATE", "Date and Time", "When this document was first created"},
    {"DATE", "Date and Time", "The date it is today"},
    {"PRINTDATE", "Date and Time", "When this document was most recently printed"},
    {"SAVEDATE", "Date and Time", "When this document was most recently saved"},
    {"TIME", "Date and Time", "The time right now"},
    {"AUTHOR", "Document Information", "Who the document properties name as author"},
    {"FILENAME", "Document Information", "Name of the file this document is saved as"},
    {"NUMPAGES", "Document Information", "How many pages the whole document has"},
    {"NUMWORDS", "Document Information", "How many words the document holds"},
    {"TITLE", "Document Information", "Title from the document properties"},
    {"PAGE", "Numbering", "Number of the page the field sits on"},
    {"SECTION", "Numbering", "Number of the section the field sits in"},
    {"SECTIONPAGES", "Numbering", "How many pages this section has"},
    {"SEQ", "Numbering", "A numbered sequence (figures, tables…)"},
    {"PAGEREF", "Links and References", "Page on which a bookmarked passage falls"},
    {"REF", "Links and References", "Copy of the text a bookmark marks"},
    {"STYLEREF", "Links and References", "Text of the nearest paragraph with a given style (running headers)"},
    {"TOC", "Index and Tables", "A table of contents"},
    {"MERGEFIELD", "Mail Merge", "A mail merge field"},
}};

// The form stores these untranslated; translation happens at drawing. "(All)" is also FieldForm's
// default category and is tested literally by field_ui, so changing its spelling here alone would
// leave the field list empty.
const std::array<std::string_view, 7> FIELD_CATEGORIES{
    "(All)",      "Date and Time", "Document Information", "Links and References", "Index and Tables",
    "Mail Merge", "Numbering"};

// The value is written as it stands after the \* switch, so its case counts: "roman" and "ROMAN"
// are separate rows with separate results. The empty value means that no switch is written.
const std::array<std::pair<std::string_view, std::string_view>, 9> NUMBER_FORMATS{{
    {"", "(none)"},
    {"Arabic", "1, 2, 3, …"},
    {"alphabetic", "a, b, c, …"},
    {"ALPHABETIC", "A, B, C, …"},
    {"roman", "i, ii, iii, …"},
    {"ROMAN", "I, II, III, …"},
    {"Ordinal", "1st, 2nd, 3rd, …"},
    {"CardText", "One, Two, Three, …"},
    {"OrdText", "First, Second, Third, …"},
}};

// These patterns are stored in dateFormat and quoted in the instruction. A row's index is part of
// its item mark ("field.date.0" for the first), so inserting or moving a pattern renames the marks
// after it.
const std::array<std::string_view, 16> DATE_FORMATS{
    "M/d/yyyy",   "dddd, MMMM d, yyyy", "MMMM d, yyyy", "M/d/yy",  "yyyy-MM-dd",          "d-MMM-yy",
    "M.d.yyyy",   "d MMMM yyyy",        "MMMM yy",      "MMM-yy",  "M/d/yyyy h:mm am/pm", "M/d/yyyy h:mm:ss am/pm",
    "h:mm am/pm", "h:mm:ss am/pm",      "HH:mm",        "HH:mm:ss"};

// This order is also the order in which instruction() writes the switches, whatever order the user
// ticked them in.
const std::array<std::pair<char, std::string_view>, 6> STYLEREF_SWITCHES{{
    {'l', "Take the last match on the page"},
    {'n', "Show its list number"},
    {'r', "Show its number relative to this field"},
    {'w', "Show its number with all higher levels"},
    {'t', "Number only, without the label's words"},
    {'p', "Add whether it is above or below"},
}};

// select, instruction and field_options all branch on this result, so a name added to FIELD_TYPES
// without a case here gets no options of its own. AUTHOR, FILENAME and TITLE reach Plain that way.
FieldKind field_kind(std::string_view name) {
    if (name == "DATE" || name == "TIME" || name == "SAVEDATE" || name == "CREATEDATE" || name == "PRINTDATE")
        return FieldKind::Date;
    if (name == "PAGE" || name == "SECTION" || name == "SECTIONPAGES" || name == "NUMPAGES" || name == "NUMWORDS")
        return FieldKind::Number;
    if (name == "REF" || name == "PAGEREF") return FieldKind::Bookmark;
    if (name == "SEQ") return FieldKind::Sequence;
    if (name == "MERGEFIELD") return FieldKind::MergeField;
    if (name == "TOC") return FieldKind::Contents;
    if (name == "STYLEREF") return FieldKind::StyleRef;
    return FieldKind::Plain;
}

namespace {

// Works byte by byte, which leaves UTF-8 text whole as long as `drop` holds ASCII characters, as
// it does for the callers here. They use it so that a quote inside a value cannot close the quoted
// argument early.
std::string without(std::string_view s, std::string_view drop) {
    std::string out;
    for (char c : s)
        if (drop.find(c) == std::string_view::npos) out += c;
    return out;
}

// Decodes whole code points, so a byte inside a multi-byte character is not tested on its own.
bool has_white_space(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto d = base::utf8::decode(s, i);
        if (base::is_white_space(d.cp)) return true;
        // The minimum step of one byte keeps the loop moving even if the decoder reports a length
        // of zero.
        i += std::max<std::size_t>(d.len, 1);
    }
    return false;
}

// Makes a name fit an unquoted argument, which would otherwise end at its first space: "Sales  by
// region" becomes "Sales_by_region". A run of white space gives a single underscore, and white
// space at either end gives none.
std::string joined_words(std::string_view s) {
    std::string out;
    for (std::string_view w : base::white_space_words(s)) {
        if (!out.empty()) out += '_';
        out += w;
    }
    return out;
}

// The pointer leads into the static table, so it stays valid and must not be freed. It is null for
// a name outside the table, such as the empty name of a default-constructed form.
const FieldType* field_type(std::string_view name) {
    for (const FieldType& t : FIELD_TYPES)
        if (t.name == name) return &t;
    return nullptr;
}

}  // namespace

namespace {

// The lists a new form reads: bookmark names without the hidden ones, sorted, unique; the
// paragraph and character style names not hidden, sorted by lower case (stable), unique.
std::vector<std::string> field_bookmarks(const dialogs::DialogContext& ctx) {
    std::vector<std::string> out;
    for (const auto& [name, at] : ctx.session.doc.bookmarks(ctx.session.doc.body))
        if (!name.starts_with('_')) out.push_back(name);
    std::sort(out.begin(), out.end());
    // std::unique drops equal neighbours only, so it depends on the sort just before it.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<std::string> field_style_names(const dialogs::DialogContext& ctx) {
    // Keeping the lower-cased key beside the name means each name is converted once, not again in
    // every comparison of the sort.
    std::vector<std::pair<std::string, std::string>> keyed;  // (lower-cased name, name)
    for (const auto& style : ctx.session.doc.styles.styles.get())
        if ((style.kind == doc::styles::StyleKind::paragraph || style.kind == doc::styles::StyleKind::character) &&
            !style.hidden)
            keyed.emplace_back(doc::unicode::to_lower(style.name), style.name);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    // Compares exact spelling with the last name kept, so "Body" and "body" can both appear
    // although they share a sort key.
    for (auto& [key, name] : keyed)
        if (out.empty() || out.back() != name) out.push_back(std::move(name));
    return out;
}

}  // namespace

FieldForm::FieldForm(const dialogs::DialogContext& ctx)
    : bookmarks(field_bookmarks(ctx)), mergeFields(ctx.session.merge.fields), styleNames(field_style_names(ctx)) {
    // The lists must be filled before this call in general, because select takes its default
    // targets from them. For DATE it sets the picture and builds the first `code`.
    select("DATE");
}

// Category, `preserve` and `codes` survive a change of type; the number format, the switches and
// the target do not, since a value chosen for one field would mean something else in the next.
void FieldForm::select(std::string_view type) {
    name = std::string(type);
    numberFormat.clear();
    styleSwitches.clear();
    const FieldKind kind = field_kind(name);
    // Cleared for every kind first, so a bookmark or merge field with an empty list is left
    // without a target, and instruction() then gives the bare name.
    target.clear();
    switch (kind) {
    case FieldKind::Bookmark:
        if (!bookmarks.empty()) target = bookmarks.front();
        break;
    case FieldKind::Sequence:
        target = "Figure";
        break;
    case FieldKind::MergeField:
        if (!mergeFields.empty()) target = mergeFields.front();
        break;
    case FieldKind::StyleRef: {
        // The comparison ignores ASCII case but the document's own spelling is kept, so a style
        // named "heading 1" becomes the target as "heading 1". Without a match the first listed
        // style is used, and the literal name only when the list is empty.
        const auto it = std::find_if(styleNames.begin(), styleNames.end(),
                                     [](const std::string& s) { return base::ascii_lower(s) == "heading 1"; });
        target = it != styleNames.end() ? *it : !styleNames.empty() ? styleNames.front() : "Heading 1";
        break;
    }
    default:
        break;
    }
    // TIME alone starts with a clock pattern. For kinds other than Date the old picture stays in
    // the form, where instruction() does not read it.
    if (kind == FieldKind::Date) dateFormat = name == "TIME" ? "h:mm am/pm" : "M/d/yyyy";
    // Keeps the text box in step when a type is picked while codes are shown. Later edits to the
    // options do not touch `code`; the toggle in field_ui refreshes it.
    code = instruction();
}

// The parts come in a fixed order: name, argument with its own switches, number format, then
// MERGEFORMAT. With SEQ, target "My Table", format "roman" and `preserve` on, the result is SEQ
// My_Table \* roman \* MERGEFORMAT.
std::string FieldForm::instruction() const {
    const FieldKind kind = field_kind(name);
    const std::string_view t = base::trim_white_space(target);
    std::string out = name;
    switch (kind) {
    case FieldKind::Date: {
        const std::string_view picture = base::trim_white_space(dateFormat);
        // A blank picture leaves out the whole switch, so DATE stands alone instead of carrying an
        // empty quoted string.
        if (!picture.empty()) out += " \\@ \"" + without(picture, "\"") + "\"";
        break;
    }
    case FieldKind::Bookmark:
        // The \h switch goes in only together with a bookmark name; an empty target leaves just
        // REF or PAGEREF.
        if (!t.empty()) out += " " + joined_words(t) + " \\h";
        break;
    case FieldKind::Sequence:
        // A sequence needs an identifier, so a cleared box falls back to the same "Figure" that
        // select sets.
        out += " " + (t.empty() ? std::string("Figure") : joined_words(t));
        break;
    case FieldKind::MergeField:
        // Quotes are added only when a space would split the name: City gives MERGEFIELD City,
        // while First Name gives MERGEFIELD "First Name". Unlike a bookmark name, the name keeps
        // its spaces, since it has to match a data column.
        if (!t.empty()) out += has_white_space(t) ? " \"" + without(t, "\"") + "\"" : " " + std::string(t);
        break;
    case FieldKind::Contents:
        // Fixed switches, as the page offers no options for this kind; the table covers heading
        // levels 1 to 3.
        out += " \\o \"1-3\" \\h \\z \\u";
        break;
    case FieldKind::StyleRef:
        if (!t.empty()) {
            // Backslashes go as well as quotes, because a backslash has a meaning of its own
            // inside field code.
            out += " \"" + without(t, "\"\\") + "\"";
            // Walking the table instead of styleSwitches fixes the order and writes a letter once
            // even if the string held it twice: "pl" gives \l and then \p.
            for (const auto& [letter, caption] : STYLEREF_SWITCHES)
                if (styleSwitches.find(letter) != std::string::npos) out += std::string(" \\") + letter;
        }
        break;
    case FieldKind::Number:
    case FieldKind::Plain:
        break;
    }
    if ((kind == FieldKind::Number || kind == FieldKind::Sequence) && !numberFormat.empty())
        out += " \\* " + numberFormat;
    // Comes last, after any number format, as in PAGE \* roman \* MERGEFORMAT. A table of contents
    // goes without it.
    if (preserve && kind != FieldKind::Contents) out += " \\* MERGEFORMAT";
    return out;
}

namespace {

// What OK would insert: the trimmed typed code while `codes` is on, else the built instruction.
std::string shown_instruction(const FieldForm& f) {
    return f.codes ? std::string(base::trim_white_space(f.code)) : f.instruction();
}

}  // namespace

// Gives nothing for empty text or for more than 4096 bytes; exactly 4096 still passes. The size
// counts UTF-8 bytes, not characters.
std::optional<nlohmann::json> FieldForm::params() const {
    const std::string text = shown_instruction(*this);
    if (text.empty() || text.size() > kFieldInstrMax) return std::nullopt;
    // Tests the final text and not `name`, so a merge field typed by hand also gets its visible
    // placeholder. The other fields are sent without a result.
    if (layout::field_name(text) == "MERGEFIELD") {
        std::string_view rest = base::trim_white_space_start(text);
        const auto words = base::white_space_words(rest);
        // Steps over the field name. The first word's length can serve as an offset because the
        // text was trimmed at its start just before.
        rest = base::trim_white_space_start(rest.substr(words.empty() ? rest.size() : words.front().size()));
        std::string merge;
        if (rest.starts_with('"')) {
            rest.remove_prefix(1);
            // If the closing quote is absent, find gives npos and the whole remainder is taken.
            // For MERGEFIELD "First Name" \* MERGEFORMAT the name is First Name, shown between
            // guillemets.
            merge = std::string(rest.substr(0, rest.find('"')));
        } else {
            const auto next = base::white_space_words(rest);
            if (!next.empty()) merge = std::string(next.front());
        }
        return nlohmann::json{{"instr", text}, {"result", "\u00AB" + merge + "\u00BB"}};
    }
    return nlohmann::json{{"instr", text}};
}

// Holds the values a user can change; the three lists read from the document are left out.
nlohmann::json field_json(const FieldForm& f) {
    return {{"category", f.category},         {"name", f.name},     {"dateFormat", f.dateFormat},
            {"numberFormat", f.numberFormat}, {"target", f.target}, {"styleSwitches", f.styleSwitches},
            {"preserve", f.preserve},         {"codes", f.codes},   {"code", f.code}};
}

namespace {

constexpr float kPickerWidth = 200, kColumnGap = 14, kComboWidth = 200;

// The text goes through "%s" so that a percent sign in it is not read as a format.
void secondary_text(const theme::Tokens& t, const std::string& text) {
    ImGui::PushStyleColor(ImGuiCol_Text, t.text_muted.packed());
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopStyleColor();
}

// Pushes one colour and two style variables, which framed_end pops in the same numbers, so the two
// calls must be paired. BeginChild's result can be ignored because ImGui wants EndChild in either
// case.
void framed_begin(const char* id, float height, float width = 0) {
    ImGui::PushStyleColor(ImGuiCol_Border, theme::Tokens::get().border.packed());
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2, 2));
    ImGui::BeginChild(id, ImVec2(width, height), true);
}
void framed_end() {
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}

// A combo box over fixed names; the chosen one, if any, this frame.
std::optional<std::string> name_combo(const char* id, const std::string& shown, const std::vector<std::string>& names,
                                      float width) {
    std::optional<std::string> chosen;
    ImGui::SetNextItemWidth(width);
    if (widgets::combo_begin(id, shown.c_str())) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The index as ID keeps two rows apart even when their labels are equal.
            ImGui::PushID(static_cast<int>(i));
            if (widgets::selectable(names[i].c_str(), names[i] == shown)) chosen = names[i];
            ImGui::PopID();
        }
        widgets::combo_end();
    }
    return chosen;
}

void number_format_row(FieldForm& f) {
    ImGui::TextUnformatted(i18n::t("Format:").c_str());
    // Stays "(none)" when numberFormat is empty or matches no row of the table.
    std::string shown = i18n::t("(none)");
    for (const auto& [value, example] : NUMBER_FORMATS)
        if (!value.empty() && value == f.numberFormat) shown = std::string(example);
    ImGui::SetNextItemWidth(kComboWidth);
    if (widgets::combo_begin("##field_number", shown.c_str())) {
        for (const auto& [value, example] : NUMBER_FORMATS) {
            const std::string text = value.empty() ? i18n::t(example) : std::string(example);
            // ImGui does not draw what follows "##", so the value serves the row's ID without
            // showing in its label.
            if (widgets::selectable((text + "##" + std::string(value)).c_str(), value == f.numberFormat))
                f.numberFormat = std::string(value);
            mark_item("field.number." + std::string(value.empty() ? "none" : value));
        }
        widgets::combo_end();
    }
    mark_item("field.number");
}

// Edits the form in place and is drawn only while `codes` is off. Each case shows just the fields
// that instruction() reads for the same kind.
void field_options(dialogs::DialogContext&, FieldForm& f, const theme::Tokens& t) {
    switch (field_kind(f.name)) {
    case FieldKind::Date: {
        ImGui::TextUnformatted(i18n::t("Date formats:").c_str());
        ImGui::SetNextItemWidth(-1);
        // The box takes any pattern, and the list below overwrites it on a click. A pattern that
        // is not in the list simply leaves no row selected.
        widgets::line_field("##field_date", f.dateFormat);
        mark_item("field.dateFormat");
        framed_begin("field_dates", 170);
        for (std::size_t i = 0; i < DATE_FORMATS.size(); ++i) {
            const std::string pattern(DATE_FORMATS[i]);
            // The row shows a formatted sample, while the raw pattern is what gets stored and what
            // the tooltip shows.
            const std::string caption = engine::cmd::insert::format_date(pattern);
            ImGui::PushID(static_cast<int>(i));
            if (widgets::selectable(caption.c_str(), f.dateFormat == pattern)) f.dateFormat = pattern;
            if (ImGui::IsItemHovered()) widgets::tooltip("%s", pattern.c_str());
            mark_item("field.date." + std::to_string(i));
            ImGui::PopID();
        }
        framed_end();
        break;
    }
    case FieldKind::Number:
        number_format_row(f);
        break;
    case FieldKind::Bookmark:
        ImGui::TextUnformatted(i18n::t("Bookmark name:").c_str());
        // With bookmarks at hand the target is picked from the list; with none it can be typed, so
        // a field may name a bookmark that does not exist yet.
        if (!f.bookmarks.empty()) {
            if (auto b = name_combo("##field_bookmark", f.target, f.bookmarks, kComboWidth)) f.target = *b;
        } else {
            ImGui::SetNextItemWidth(kComboWidth);
            widgets::line_field("##field_bookmark_text", f.target);
            secondary_text(t, i18n::t("The document has no bookmarks yet."));
        }
        mark_item("field.target");
        break;
    case FieldKind::Sequence:
        ImGui::TextUnformatted(i18n::t("Sequence name:").c_str());
        ImGui::SetNextItemWidth(kComboWidth);
        widgets::line_field("##field_seq", f.target);
        mark_item("field.target");
        number_format_row(f);
        break;
    case FieldKind::MergeField:
        ImGui::TextUnformatted(i18n::t("Field name:").c_str());
        ImGui::SetNextItemWidth(kComboWidth);
        widgets::line_field("##field_merge", f.target);
        mark_item("field.target");
        for (std::size_t i = 0; i < f.mergeFields.size(); ++i) {
            const std::string& m = f.mergeFields[i];
            const float w = ImGui::CalcTextSize(m.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
            // Lays the names out like words in a paragraph. SameLine comes first so that the space
            // left is measured after the previous name; when the next one does not fit, NewLine
            // cancels it.
            if (i > 0) {
                ImGui::SameLine();
                if (ImGui::GetContentRegionAvail().x < w) ImGui::NewLine();
            }
            ImGui::PushID(static_cast<int>(i));
            if (widgets::selectable(m.c_str(), m == f.target, 0, ImVec2(w, 0))) f.target = m;
            ImGui::PopID();
        }
        break;
    case FieldKind::StyleRef: {
        ImGui::TextUnformatted(i18n::t("Style name:").c_str());
        if (auto s = name_combo("##field_style", f.target, f.styleNames, kComboWidth)) f.target = *s;
        mark_item("field.target");
        widgets::space(4);
        for (const auto& [letter, caption] : STYLEREF_SWITCHES) {
            bool on = f.styleSwitches.find(letter) != std::string::npos;
            if (widgets::check((i18n::t(caption) + "##sw" + letter).c_str(), &on)) {
                // Erasing before adding keeps at most one copy of a letter, whether the box was
                // ticked or cleared.
                std::erase(f.styleSwitches, letter);
                if (on) f.styleSwitches += letter;
            }
            mark_item(std::string("field.switch.") + letter);
        }
        break;
    }
    case FieldKind::Contents:
    case FieldKind::Plain:
        secondary_text(t, i18n::t("This field has no options."));
        break;
    }
}

// A column's heading, at the column's very top: the two columns' headings stand level with the
// row's top edge.
void page_heading(std::string_view title) {
    fonts::push(fonts::Family::semibold, 12.5f);
    ImGui::TextUnformatted(i18n::t(title).c_str());
    fonts::pop();
}

}  // namespace

void field_ui(dialogs::DialogContext& ctx, FieldForm& f) {
    const theme::Tokens& tokens = theme::Tokens::get();
    // Picker column.
    ImGui::BeginGroup();
    ImGui::PushItemWidth(kPickerWidth);
    page_heading("Pick a field from the list");
    ImGui::TextUnformatted(i18n::t("Categories:").c_str());
    ImGui::SetNextItemWidth(190);
    if (widgets::combo_begin("##field_category", i18n::t(f.category).c_str())) {
        for (std::string_view c : FIELD_CATEGORIES) {
            if (widgets::selectable(i18n::t(c).c_str(), c == f.category)) f.category = std::string(c);
            mark_item("field.category." + std::string(c));
        }
        widgets::combo_end();
    }
    mark_item("field.category");
    ImGui::TextUnformatted(i18n::t("Field names:").c_str());
    // The pick is held until the list is finished, because select changes f.name, which the rows
    // compare against. Applying it before the properties column lets that column show the new type
    // in the same frame.
    std::optional<std::string_view> picked;
    const float row = ImGui::GetTextLineHeightWithSpacing();
    std::size_t shown = 0;
    for (const FieldType& t : FIELD_TYPES)
        if (f.category == "(All)" || t.category == f.category) ++shown;
    framed_begin("field_names", std::min(230.0f, std::max<float>(shown, 1) * row + 6), kPickerWidth);
    for (const FieldType& t : FIELD_TYPES) {
        if (f.category != "(All)" && t.category != f.category) continue;
        if (widgets::selectable(std::string(t.name).c_str(), t.name == f.name)) picked = t.name;
        mark_item("field.name." + std::string(t.name));
    }
    framed_end();
    if (picked) f.select(*picked);
    ImGui::Dummy(ImVec2(kPickerWidth, 0));
    ImGui::PopItemWidth();
    ImGui::EndGroup();

    // Properties column.
    ImGui::SameLine(0, kColumnGap);
    ImGui::BeginGroup();
    // The lower bound keeps the wrap position usable while the window is still narrow.
    const float width = std::max(ImGui::GetContentRegionAvail().x, 200.0f);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    page_heading("Field properties");
    if (const FieldType* t = field_type(f.name))
        secondary_text(tokens, i18n::t("Description:") + " " + i18n::t(t->description));
    widgets::space(4);
    if (f.codes) {
        ImGui::TextUnformatted(i18n::t("Field codes:").c_str());
        widgets::text_area("##field_code", f.code, width, ImGui::GetTextLineHeight() * 3 + 8);
        mark_item("field.code");
        secondary_text(tokens, i18n::t("Type the field's name and its switches, for example PAGE \\* roman."));
    } else {
        field_options(ctx, f, tokens);
        widgets::space(4);
        widgets::check(i18n::t("Preserve formatting during updates").c_str(), &f.preserve);
        mark_item("field.preserve");
    }
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();

    // The field code that OK inserts, and the toggle. The code wraps at the body's right edge,
    // which is known before the window has its width: in the window's first frame the window is
    // still narrow, and wrapping at its edge would stand the code one letter a line.
    widgets::space(6);
    const float right = ImGui::GetCursorPosX() + kFieldBodyWidth;
    fonts::push(fonts::Family::semibold, 12);
    ImGui::TextUnformatted(i18n::t("Field code:").c_str());
    fonts::pop();
    ImGui::SameLine();
    // Read before the button below is handled, so a press changes this line from the next frame
    // on.
    const std::string instr = shown_instruction(f);
    ImGui::PushTextWrapPos(right);
    ImGui::TextWrapped("%s", instr.c_str());
    ImGui::PopTextWrapPos();
    if (plain_button(i18n::t(f.codes ? "Hide Codes" : "Field Codes"))) {
        // Turning codes on starts from what the options build at that moment. Turning them off
        // goes back to the options without reading the typed text into them, and the next turn
        // replaces that text.
        if (!f.codes) f.code = f.instruction();
        f.codes = !f.codes;
    }
    mark_item("field.codes");
}

}  // namespace quirewell::interface::dialogs_insert
