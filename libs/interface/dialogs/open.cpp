// Opening a dialog by name: the family openers first, then the selection's formatting state and
// the table of the other names.
#include <array>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "interface/dialogs/all_forms.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/host.hpp"

namespace quirewell::interface::dialogs {

namespace {

using Opener = std::optional<Dialog> (*)(DialogContext&, const OpenContext&);

// Links one exact, case-sensitive dialog name to the function that builds the dialog.
struct Entry {
    std::string_view name;
    Opener open;
};

// Several names may share an opener, as "find", "replace" and "goto" do; the opener receives the
// requested name in its OpenContext and can tell them apart. Names must stay unique, because the
// lookup runs to the end of the table and a later duplicate would win.
constexpr Entry kOpeners[] = {
    {"font", open_font},
    {"paragraph", open_paragraph},
    {"asianTypography", open_paragraph},
    {"tabs", open_tabs},
    {"borders", open_borders},
    {"pageBorders", open_borders},
    {"shading", open_borders},
    {"find", open_find},
    {"replace", open_find},
    {"goto", open_find},
    {"insertTable", open_insert_table},
    {"pageSetup", open_page_setup},
    {"link", open_link},
    {"bookmark", open_bookmark},
    {"zuvaCount", open_count},
    {"zoom", open_zoom},
    {"watermark", open_watermark},
    {"phonetic", open_phonetic},
    {"newStyle", open_new_style},
    {"manageStyles", open_manage_styles},
    {"newTableStyle", open_table_style},
    {"modifyTableStyle", open_table_style},
    {"commands", open_commands},
    {"icons", open_icons},
    {"pasteSpecial", open_paste_special},
    {"about", open_about},
    {"contributors", open_about},
    {"models", open_about},
    {"recipientList", open_recipient_list},
    {"newRecipientList", open_recipient_list},
    {"insertMergeField", open_merge_field},
    {"fieldCode", open_field_code},
    {"editFieldCode", open_field_code},
    {"findRecipient", open_find_recipient},
    {"ruleIf", open_merge_rule},
    {"ruleSkipIf", open_merge_rule},
    {"matchFields", open_merge_check},
    {"checkErrors", open_merge_check},
    {"tableProperties", open_table_properties},
    {"encryptPassword", open_encrypt},
    {"defineList", open_define_list},
    {"trackChangesOptions", open_track_options},
    {"customizeKeyboard", open_customize},
    {"customizeRibbon", open_customize},
    {"customizeQuickAccess", open_customize},
    {"controlProperties", open_control},
    {"enclose", open_enclose},
    {"noteOptions", open_note_options},
    {"templates", open_templates},
    {"organizer", open_organizer},
    {"renameDocument", open_rename},
};

}  // namespace

// Tries three family openers in turn, then the four review names, then the table. The result is
// empty when nobody knows the name or when the chosen opener gives no dialog.
std::optional<Dialog> Dialog::open(std::string_view name, DialogContext& ctx) {
    const nlohmann::json null_state;
    // The families decide for their own names.
    {
        // The families get a null state, so their names are opened without running format.state.
        const OpenContext c{name, null_state};
        for (Opener family : {dialogs_insert::open, open_refs_family, open_layout_family})
            if (auto d = family(ctx, c)) return d;
        // These four names end here: whatever the review family answers is returned, and an empty
        // answer does not go on to the table.
        if (name == "compare" || name == "combine" || name == "autoCorrect" || name == "restrictEditing")
            return open_review_family(ctx, c);
    }
    // Every other name takes the formatting state first, then is looked up.
    auto state = ctx.session.run("format.state", nlohmann::json::object());
    // A failed query does not stop the dialog from opening; the opener then receives a null state.
    const nlohmann::json format_state = state ? std::move(*state) : nlohmann::json();
    // The limits are the shortest and longest names in kOpeners, such as "font" with 4 characters
    // and "customizeQuickAccess" with 20. A table entry outside them would never be found unless
    // they are widened too.
    if (name.size() < 4 || name.size() > 20) return std::nullopt;
    const Entry* entry = nullptr;
    for (const Entry& e : kOpeners)
        if (e.name == name) entry = &e;
    if (!entry) return std::nullopt;
    return entry->open(ctx, OpenContext{name, format_state});
}

// Makes the named dialog the current one and returns the name the dialog itself reports, not the
// argument.
std::optional<std::string> open_named(DialogContext& ctx, std::string_view name) {
    // The assignment happens before the result is checked, so a name that opens nothing also
    // clears the dialog that was there.
    ctx.dialog = Dialog::open(name, ctx);
    // The repaint is requested in both cases, since a cleared dialog changes the screen as well. A
    // context without a host is allowed.
    if (ctx.host) ctx.host->request_repaint();
    if (!ctx.dialog) return std::nullopt;
    return std::string(ctx.dialog->name());
}

}  // namespace quirewell::interface::dialogs

namespace quirewell::interface::dialogs {

namespace {

// The condition on a command's arguments under which a dialog opens. `empty` wants no arguments,
// `lacks` wants all the listed members missing or null, `no` wants the first listed member's key
// to be absent, and `always` ignores the arguments. The difference shows with null: {"data": null}
// still opens for chart.editData, while {"password": null} does not open for file.encrypt.
enum class When : uint8_t { empty, lacks, no, always };

// One command, the dialog that can stand in for its arguments, and the condition for it. Unused
// member slots stay empty and are skipped by the `lacks` test.
struct Backed {
    std::string_view id;
    std::string_view dialog;
    When when;
    std::array<std::string_view, 4> members{};  // lacks: every one of them is lacking
};

// The second column must hold names that Dialog::open knows. Some are in kOpeners, while others,
// such as "compare", are handled by a family. Each command has one row, because the first match
// decides.
constexpr Backed kBacked[] = {
    {"para.tabs", "tabs", When::empty},
    {"para.borders", "borders", When::empty},
    {"chart.type", "changeChartType", When::lacks, {"type"}},
    {"chart.editData", "chartData", When::lacks, {"data", "categories", "series"}},
    {"insert.chart", "insertChart", When::lacks, {"type", "data"}},
    {"insert.smartArt", "insertSmartArt", When::lacks, {"layout", "items"}},
    {"insert.symbol", "symbol", When::lacks, {"char"}},
    {"insert.field", "field", When::lacks, {"instr"}},
    {"fields.setCode", "editFieldCode", When::lacks, {"code"}},
    {"insert.bookmark", "bookmark", When::lacks, {"name"}},
    {"insert.deleteBookmark", "bookmark", When::lacks, {"name"}},
    {"insert.crossReference", "crossReference", When::lacks, {"target"}},
    {"file.rename", "renameDocument", When::lacks, {"name"}},
    {"file.encrypt", "encryptPassword", When::no, {"password"}},
    {"file.protect", "restrictEditing", When::empty},
    {"review.restrict", "restrictEditing", When::empty},
    {"list.define", "defineList", When::no, {"levels"}},
    {"format.enclose", "enclose", When::no, {"shape"}},
    {"review.compare", "compare", When::lacks, {"path", "text"}},
    {"review.combine", "combine", When::lacks, {"path", "text"}},
    {"review.language", "language", When::empty},
    {"review.zuvaCount", "zuvaCount", When::empty},
    {"review.trackingOptions", "trackChangesOptions", When::empty},
    {"tools.autocorrect", "autoCorrect", When::empty},
    {"tools.templates", "templates", When::always},
    {"styles.organizer", "organizer", When::lacks, {"path"}},
    {"table.properties", "tableProperties", When::empty},
    {"design.pageBorders", "pageBorders", When::empty},
    {"developer.properties", "controlProperties", When::empty},
    {"references.index", "index", When::empty},
    {"references.caption", "caption", When::empty},
    {"references.sources", "sourceManager", When::empty},
    {"references.noteOptions", "noteOptions", When::empty},
    {"references.markEntry", "markEntry", When::lacks, {"entry"}},
    {"references.citation", "createSource", When::lacks, {"tag", "source"}},
    {"mailings.labels", "labels", When::empty},
    {"mailings.envelopes", "envelopes", When::empty},
    {"mailings.recipients", "recipientList", When::lacks, {"csv", "path", "data", "rows"}},
    {"mailings.editRecipients", "recipientList", When::lacks, {"rows"}},
    {"mailings.insertField", "insertMergeField", When::lacks, {"field"}},
    {"mailings.findRecipient", "findRecipient", When::lacks, {"text"}},
    {"mailings.rules", "ruleIf", When::lacks, {"field"}},
    {"tools.search", "commands", When::lacks, {"query"}},
};

// A member that is present but null counts as lacking, and arguments that are not an object lack
// everything.
bool lacking(const nlohmann::json& args, std::string_view member) {
    if (!args.is_object()) return true;
    const auto it = args.find(member);
    return it == args.end() || it->is_null();
}

}  // namespace

// Says which dialog should collect the arguments a command was called without. An empty result
// means no dialog: either the command has no row here, or it was given enough arguments.
std::optional<std::string> dialog_for(std::string_view command_id, const nlohmann::json& args) {
    for (const Backed& b : kBacked) {
        if (b.id != command_id) continue;
        bool opens = false;
        switch (b.when) {
        case When::always:
            opens = true;
            break;
        case When::empty:
            // Null arguments and {} both open the dialog; any member at all, whatever its value,
            // prevents it.
            opens = !args.is_object() || args.empty();
            break;
        case When::no:
            opens = !args.is_object() || !args.contains(b.members[0]);
            break;
        case When::lacks:
            // Starts from true and one usable member is enough to refuse. For review.compare,
            // {"text": "a"} opens nothing although "path" is lacking.
            opens = true;
            for (std::string_view m : b.members)
                if (!m.empty() && !lacking(args, m)) opens = false;
            break;
        }
        // No later row is tried once the command's own row has declined.
        if (!opens) return std::nullopt;
        if (command_id == "mailings.rules") {
            // The rule decides between the two rule dialogs; another rule text runs as it is.
            const auto it = args.is_object() ? args.find("rule") : args.end();
            // With no rule given, or one that is not text, the IF dialog is the default.
            if (it == args.end() || !it->is_string()) return "ruleIf";
            // Compared without regard to case, ASCII letters only: "skipIf" becomes "SKIPIF" and
            // gives "ruleSkipIf". This point is reached only when "field" is lacking, so a rule
            // that already names its field opens no dialog.
            std::string rule = it->get<std::string>();
            for (char& c : rule)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (rule == "IF") return "ruleIf";
            if (rule == "SKIPIF") return "ruleSkipIf";
            return std::nullopt;
        }
        return std::string(b.dialog);
    }
    return std::nullopt;
}

}  // namespace quirewell::interface::dialogs
