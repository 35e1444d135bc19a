#include "interface/dialogs/dialog.hpp"

#include <array>

#include "interface/dialogs/all_forms.hpp"

namespace quirewell::interface::dialogs {

Dialog::Dialog(const Dialog&) = default;
Dialog::Dialog(Dialog&&) noexcept = default;
Dialog& Dialog::operator=(const Dialog&) = default;
Dialog& Dialog::operator=(Dialog&&) noexcept = default;
Dialog::~Dialog() = default;

namespace {

struct KindText {
    const char* tag;    // the member "dialog" of the form's JSON
    const char* name;   // the kind name, where the form does not choose it
    const char* title;  // the English window title, likewise
};

// In the order of the kinds.
constexpr std::array<KindText, kKinds> kKindTexts{{
    {"renameDocument", "renameDocument", "Rename Document"},
    {"font", "font", "Font"},
    {"paragraph", "paragraph", "Paragraph"},
    {"tabs", "tabs", "Tabs"},
    {"borders", "borders", "Borders and Shading"},
    {"find", "find", "Find and Replace"},
    {"insertTable", "insertTable", "Insert Table"},
    {"pageSetup", "pageSetup", "Page Setup"},
    {"link", "link", "Insert Hyperlink"},
    {"bookmark", "bookmark", "Bookmark"},
    {"zuvaCount", "zuvaCount", "Dore Count"},
    {"zoom", "zoom", "Zoom"},
    {"watermark", "watermark", "Custom Watermark"},
    {"phonetic", "phonetic", "Phonetic Guide"},
    {"newStyle", "newStyle", "Create New Style"},
    {"modifyStyle", "modifyStyle", "Modify Style"},
    {"manageStyles", "manageStyles", "Manage Styles"},
    {"tableStyle", "newTableStyle", "New Table Style"},
    {"commands", "commands", "Search Commands"},
    {"insert", "", ""},
    {"refs", "", ""},
    {"icons", "icons", "Icons"},
    {"pasteSpecial", "pasteSpecial", "Paste Special"},
    {"about", "about", "About Velmarrow Dore"},
    {"discardRecovery", "discardRecovery", "Discard recovery copy"},
    {"saveChanges", "saveChanges", "Velmarrow Dore"},
    {"recipientList", "recipientList", "Recipient List"},
    {"selectTable", "selectTable", "Select Table"},
    {"insertMergeField", "insertMergeField", "Insert Merge Field"},
    {"fieldCode", "fieldCode", "Field"},
    {"findRecipient", "findRecipient", "Find Recipient"},
    {"mergeRule", "ruleIf", "If…Then…Else"},
    {"matchFields", "matchFields", "Match Fields"},
    {"checkErrors", "checkErrors", "Check for Errors"},
    {"tableProperties", "tableProperties", "Table Properties"},
    {"password", "password", "Password"},
    {"encryptPassword", "encryptPassword", "Encrypt with Password"},
    {"defineList", "defineList", "Define New Multilevel List"},
    {"trackOptions", "trackChangesOptions", "Track Changes Options"},
    {"review", "", ""},
    {"customizeKeyboard", "customizeKeyboard", "Customize Keyboard"},
    {"customizeRibbon", "customizeRibbon", "Customize Ribbon"},
    {"control", "controlProperties", "Content Control Properties"},
    {"enclose", "enclose", "Enclose Characters"},
    {"noteOptions", "noteOptions", "Footnote and Endnote"},
    {"templates", "templates", "Templates and Add-ins"},
    {"organizer", "organizer", "Organizer"},
    {"layout", "", ""},
}};

struct Inner {
    const char* tag;
    const char* name;
    const char* title;
};
constexpr Inner kInsert[] = {
    {"columns", "columns", "Columns"},
    {"symbol", "symbol", "Symbol"},
    {"field", "field", "Field"},
    {"smartArt", "insertSmartArt", "Insert SmartArt"},
    {"chartType", "insertChart", "Insert Chart"},
    {"chartData", "chartData", "Edit Data"},
};
constexpr Inner kRefs[] = {
    {"caption", "caption", "Caption"},
    {"captionNumbering", "captionNumbering", "Caption Numbering"},
    {"newLabel", "newLabel", "New Label"},
    {"crossRef", "crossReference", "Cross-reference"},
    {"index", "index", "Index"},
    {"markEntry", "markEntry", "Mark Index Entry"},
    {"toc", "toc", "Table of Contents"},
    {"tocOptions", "tocOptions", "Table of Contents Options"},
    {"tocStyles", "tocStyles", "Table of Contents Styles"},
    {"sources", "sourceManager", "Source Manager"},
    {"source", "createSource", "Create Source"},
};
constexpr Inner kReview[] = {{"compare", "compare", "Compare Documents"},
                             {"autoCorrect", "autoCorrect", "AutoCorrect"}};
constexpr Inner kLayout[] = {
    {"lineNumbers", "lineNumbers", "Line Numbers"},
    {"hyphenation", "hyphenation", "Hyphenation"},
    {"manualHyphenation", "manualHyphenation", "Manual Hyphenation"},
    {"language", "language", "Language"},
    {"envelopes", "envelopes", "Envelopes"},
    {"labels", "labels", "Labels"},
};

// The (kind name, English title) of a dialog whose form chooses them.
std::pair<std::string_view, std::string_view> chosen(const Dialog& d) {
    if (const auto* f = d.get<FindForm>())
        return {f->tab == FindTab::replace ? "replace" : f->tab == FindTab::goTo ? "goto" : "find", "Find and Replace"};
    if (const auto* f = d.get<TableStyleForm>())
        return f->id ? std::pair<std::string_view, std::string_view>{"modifyTableStyle", "Modify Table Style"}
                     : std::pair<std::string_view, std::string_view>{"newTableStyle", "New Table Style"};
    if (const auto* f = d.get<FieldCodeForm>())
        return f->edit ? std::pair<std::string_view, std::string_view>{"editFieldCode", "Edit Field Code"}
                       : std::pair<std::string_view, std::string_view>{"fieldCode", "Field"};
    if (const auto* f = d.get<MergeRuleForm>())
        return f->rule == "SKIPIF" ? std::pair<std::string_view, std::string_view>{"ruleSkipIf", "Skip Record If"}
                                   : std::pair<std::string_view, std::string_view>{"ruleIf", "If…Then…Else"};
    if (const auto* f = d.get<dialogs_insert::InsertDialog>()) {
        const auto* chart = std::get_if<dialogs_chart::ChartTypeForm>(&f->form);
        if (chart && chart->change) return {"changeChartType", "Change Chart Type"};
        const Inner& i = kInsert[f->form.index()];
        return {i.name, i.title};
    }
    if (const auto* f = d.get<RefsDialog>()) {
        const auto* source = std::get_if<RefsDialog::Source>(&f->page);
        if (source && source->form->edit) return {"editSource", "Edit Source"};
        const Inner& i = kRefs[f->page.index()];
        return {i.name, i.title};
    }
    if (const auto* f = d.get<ReviewDialog>()) {
        const auto* compare = std::get_if<dialogs_review::CompareForm>(&f->form);
        if (compare && compare->combine) return {"combine", "Combine Documents"};
        const Inner& i = kReview[f->form.index()];
        return {i.name, i.title};
    }
    if (const auto* f = d.get<LayoutDialog>()) {
        const Inner& i = kLayout[f->form.index()];
        return {i.name, i.title};
    }
    const KindText& k = kKindTexts[static_cast<std::size_t>(d.kind())];
    return {k.name, k.title};
}

}  // namespace

std::string_view Dialog::name() const { return chosen(*this).first; }

std::string Dialog::title() const { return std::string(chosen(*this).second); }

namespace {

// The kinds that hold one boxed form: scripts read it whole under "form". The families write
// their inner form's members beside "dialog" after their own tag, the other kinds their members.
bool holds_boxed_form(Kind k) {
    switch (k) {
    case Kind::tabs:
    case Kind::borders:
    case Kind::defineList:
    case Kind::trackOptions:
    case Kind::customizeKeyboard:
    case Kind::customizeRibbon:
    case Kind::control:
    case Kind::noteOptions:
    case Kind::templates:
    case Kind::organizer:
        return true;
    default:
        return false;
    }
}

}  // namespace

nlohmann::json Dialog::to_json() const {
    nlohmann::json out = std::visit([](const auto& box) -> nlohmann::json { return json(*box); }, forms_);
    if (!out.is_object()) out = nlohmann::json::object();
    if (holds_boxed_form(kind())) out = nlohmann::json{{"form", std::move(out)}};
    out["dialog"] = kKindTexts[static_cast<std::size_t>(kind())].tag;
    return out;
}

}  // namespace quirewell::interface::dialogs
