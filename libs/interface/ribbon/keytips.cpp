/*
 * Lets the ribbon be worked from the keyboard: Alt or F10 shows a code on each tab, and typing
 * codes picks a tab and then a control, or a quick access item by number. Once a frame logic()
 * reads the input events, moves ctx.keytip_phase between Off, Tabs and Controls, and removes the
 * keys it used. It also empties the badge targets, so it has to run before record_tab() collects
 * them and show() draws them. Control codes are computed by letters_for() both when they are
 * published for display and when a key is matched, which keeps the two in step.
 */
#include "interface/ribbon/keytips.hpp"

#include <algorithm>
#include <array>

#include <SDL_scancode.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "engine/command.hpp"
#include "engine/session.hpp"
#include "engine/settings/ribbon.hpp"
#include "interface/canvas/keys.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::keytips {

namespace {

using engine::Json;
using K = Control::Kind;

// Command and dialog rows share one struct; the kind decides whether the target is a command id or
// a dialog name. Neither helper sets args, and handle_key parses them for command rows, so their
// default has to be valid JSON text.
constexpr Control cmd(std::string_view id, std::string_view label) { return {K::Command, id, label}; }
constexpr Control dialog(std::string_view name, std::string_view label) { return {K::Dialog, name, label}; }

// Pairs a tab with the code typed to reach it. A full match is acted on at once, so no code may be
// the beginning of another: J alone waits for JT or JL, and a tab coded J would make both
// unreachable.
struct TabCode {
    std::string_view tab;
    std::string_view code;
};
// The first eleven have badges always; the table tabs only while the caret is in a table.
constexpr TabCode kTabCodes[] = {
    {"File", "F"},   {"Home", "H"},          {"Insert", "N"},        {"Draw", "D"},   {"Design", "G"},
    {"Layout", "P"}, {"References", "S"},    {"Mailings", "M"},      {"Review", "R"}, {"View", "W"},
    {"Help", "Y"},   {"Table Design", "JT"}, {"Table Layout", "JL"},
};

// Row order and label text both decide the codes. letters_for() walks a table from the top, the
// earlier row wins a contested letter, and the letters tried come from the label, so moving or
// renaming a row can change the codes of others.
constexpr Control kHome[] = {
    cmd("edit.paste", "Paste"),
    cmd("edit.cut", "Cut"),
    cmd("edit.copy", "Copy"),
    cmd("edit.formatPainter", "Format Painter"),
    cmd("format.bold", "Bold"),
    cmd("format.italic", "Italic"),
    cmd("format.underline", "Underline"),
    cmd("format.strikethrough", "Strikethrough"),
    cmd("format.subscript", "Subscript"),
    cmd("format.superscript", "Superscript"),
    cmd("format.outline", "Text Effects and Typography"),
    cmd("format.highlight", "Text Highlight Color"),
    cmd("format.color", "Font Color"),
    cmd("para.bullets", "Bullets"),
    cmd("para.numbering", "Numbering"),
    cmd("para.multilevel", "Multilevel List"),
    cmd("para.outdent", "Decrease Indent"),
    cmd("para.indent", "Increase Indent"),
    cmd("para.sort", "Sort"),
    cmd("view.marks", "Show/Hide \u00B6"),
    cmd("para.alignLeft", "Align Left"),
    cmd("para.alignCenter", "Center"),
    cmd("para.alignRight", "Align Right"),
    cmd("para.justify", "Justify"),
    cmd("para.lineSpacing", "Line and Paragraph Spacing"),
    cmd("para.shading", "Shading"),
    cmd("para.borders", "Borders"),
    cmd("edit.find", "Find"),
    dialog("replace", "Replace"),
    cmd("select.all", "Select"),
    cmd("tools.dictate", "Dictate"),
    cmd("review.spelling", "Editor"),
};
constexpr Control kInsert[] = {
    cmd("insert.coverPage", "Cover Page"),
    cmd("insert.blankPage", "Blank Page"),
    cmd("insert.pageBreak", "Page Break"),
    cmd("insert.table", "Table"),
    cmd("insert.picture", "Pictures"),
    cmd("insert.shape", "Shapes"),
    cmd("insert.icon", "Icons"),
    cmd("insert.smartArt", "SmartArt"),
    cmd("insert.chart", "Chart"),
    dialog("link", "Link"),
    dialog("bookmark", "Bookmark"),
    cmd("insert.crossReference", "Cross-reference"),
    cmd("review.newComment", "Comment"),
    cmd("insert.header", "Header"),
    cmd("insert.footer", "Footer"),
    cmd("insert.pageNumber", "Page Number"),
    cmd("insert.textBox", "Text Box"),
    cmd("insert.quickParts", "Quick Parts"),
    cmd("insert.zuvaArt", "ZuvaArt"),
    cmd("insert.dropCap", "Drop Cap"),
    cmd("insert.signatureLine", "Signature Line"),
    cmd("insert.dateTime", "Date & Time"),
    cmd("insert.object", "Object"),
    cmd("insert.equation", "Equation"),
    cmd("insert.symbol", "Symbol"),
};
constexpr Control kDraw[] = {
    cmd("draw.select", "Select"),         cmd("draw.lasso", "Lasso"),
    cmd("draw.eraser", "Eraser"),         cmd("draw.pen", "Pen"),
    cmd("draw.pencil", "Pencil"),         cmd("draw.highlighter", "Highlighter"),
    cmd("draw.addPen", "Add Pen"),        cmd("draw.inkToShape", "Ink to Shape"),
    cmd("draw.inkToMath", "Ink to Math"), cmd("insert.canvas", "Drawing Canvas"),
    cmd("draw.replay", "Ink Replay"),
};
constexpr Control kDesign[] = {
    cmd("design.theme", "Themes"),
    cmd("design.themeColors", "Theme Colors"),
    cmd("design.themeFonts", "Theme Fonts"),
    cmd("design.paragraphSpacing", "Paragraph Spacing"),
    cmd("design.effects", "Effects"),
    cmd("design.setDefault", "Set as Default"),
    cmd("design.watermark", "Watermark"),
    cmd("design.pageColor", "Page Color"),
    cmd("design.pageBorders", "Page Borders"),
};
constexpr Control kLayout[] = {
    cmd("layout.textDirection", "Text Direction"),
    cmd("layout.margins", "Margins"),
    cmd("layout.orientation", "Orientation"),
    cmd("layout.size", "Size"),
    cmd("layout.columns", "Columns"),
    cmd("layout.break", "Breaks"),
    cmd("layout.lineNumbers", "Line Numbers"),
    cmd("layout.hyphenation", "Hyphenation"),
    cmd("arrange.position", "Position"),
    cmd("arrange.wrap", "Wrap Text"),
    cmd("arrange.bringForward", "Bring Forward"),
    cmd("arrange.sendBackward", "Send Backward"),
    cmd("arrange.selectionPane", "Selection Pane"),
    cmd("arrange.align", "Align"),
    cmd("arrange.group", "Group"),
    cmd("arrange.rotate", "Rotate"),
};
// Update Table appears twice, once for contents and once for figures. Codes are given out by row
// and not by label, so the two still get different ones, and the described form keeps the id
// beside the label to tell them apart.
constexpr Control kReferences[] = {
    cmd("references.toc", "Table of Contents"),
    cmd("references.addText", "Add Text"),
    cmd("references.updateToc", "Update Table"),
    cmd("references.footnote", "Insert Footnote"),
    cmd("references.endnote", "Insert Endnote"),
    cmd("references.nextFootnote", "Next Footnote"),
    cmd("references.notes", "Show Notes"),
    cmd("references.researcher", "Researcher"),
    cmd("references.citation", "Insert Citation"),
    cmd("references.sources", "Manage Sources"),
    cmd("references.citationStyle", "Citation Style"),
    cmd("references.bibliography", "Bibliography"),
    cmd("references.caption", "Insert Caption"),
    cmd("references.tableOfFigures", "Insert Table of Figures"),
    cmd("references.updateFigures", "Update Table"),
    cmd("insert.crossReference", "Cross-reference"),
    cmd("references.markEntry", "Mark Entry"),
    cmd("references.index", "Insert Index"),
    cmd("references.updateIndex", "Update Index"),
    cmd("references.markCitation", "Mark Citation"),
    cmd("references.tableOfAuthorities", "Insert Table of Authorities"),
};
constexpr Control kMailings[] = {
    cmd("mailings.envelopes", "Envelopes"),
    cmd("mailings.labels", "Labels"),
    cmd("mailings.start", "Start Mail Merge"),
    cmd("mailings.recipients", "Select Recipients"),
    cmd("mailings.editRecipients", "Edit Recipient List"),
    cmd("mailings.highlightFields", "Highlight Merge Fields"),
    cmd("mailings.addressBlock", "Address Block"),
    cmd("mailings.greetingLine", "Greeting Line"),
    cmd("mailings.insertField", "Insert Merge Field"),
    cmd("mailings.rules", "Rules"),
    cmd("mailings.matchFields", "Match Fields"),
    cmd("mailings.preview", "Preview Results"),
    cmd("mailings.previous", "Previous Record"),
    cmd("mailings.next", "Next Record"),
    cmd("mailings.findRecipient", "Find Recipient"),
    cmd("mailings.checkErrors", "Check for Errors"),
    cmd("mailings.finish", "Finish & Merge"),
};
// Ids need not begin with the tab's own name: rows here run file and view commands too. Previous
// and Next each appear twice, for comments and for changes.
constexpr Control kReview[] = {
    cmd("review.spelling", "Spelling & Grammar"),
    cmd("review.thesaurus", "Thesaurus"),
    dialog("zuvaCount", "Dore Count"),
    cmd("review.readAloud", "Read Aloud"),
    cmd("file.accessibility", "Check Accessibility"),
    cmd("review.translate", "Translate"),
    cmd("review.language", "Language"),
    cmd("review.newComment", "New Comment"),
    cmd("review.deleteComment", "Delete"),
    cmd("review.previousComment", "Previous"),
    cmd("review.nextComment", "Next"),
    cmd("view.commentsPane", "Show Comments"),
    cmd("review.trackChanges", "Track Changes"),
    cmd("review.markup", "Display for Review"),
    cmd("review.changes", "Reviewing Pane"),
    cmd("review.accept", "Accept"),
    cmd("review.reject", "Reject"),
    cmd("review.previousChange", "Previous"),
    cmd("review.nextChange", "Next"),
    cmd("review.compare", "Compare"),
    cmd("review.blockAuthors", "Block Authors"),
    cmd("review.restrict", "Restrict Editing"),
    cmd("review.hideInk", "Hide Ink"),
};
// A label may begin with digits. For 100% the letters tried are 1, 0 and 0, so a control's code
// can be a digit. That does not clash with the quick access numbers, which are read only at the
// tab level.
constexpr Control kView[] = {
    cmd("view.readMode", "Read Mode"),
    cmd("view.printLayout", "Print Layout"),
    cmd("view.webLayout", "Web Layout"),
    cmd("view.outline", "Outline"),
    cmd("view.draft", "Draft"),
    cmd("view.focus", "Focus"),
    cmd("view.immersive", "Immersive Reader"),
    cmd("view.vertical", "Vertical"),
    cmd("view.sideToSide", "Side to Side"),
    dialog("zoom", "Zoom"),
    cmd("view.zoom100", "100%"),
    cmd("view.onePage", "One Page"),
    cmd("view.multiplePages", "Multiple Pages"),
    cmd("view.pageWidth", "Page Width"),
    cmd("view.darkMode", "Switch Modes"),
    cmd("view.newWindow", "New Window"),
    cmd("view.arrangeAll", "Arrange All"),
    cmd("view.split", "Split"),
    cmd("view.fullScreen", "Full Screen"),
    cmd("tools.macros", "Macros"),
};
constexpr Control kHelp[] = {
    dialog("about", "Help"),
    cmd("ui.discord", "Support"),
    dialog("commands", "Commands"),
};
constexpr Control kTableDesign[] = {
    cmd("table.shading", "Shading"),
    cmd("table.borders", "Borders"),
    cmd("table.borderPainter", "Border Painter"),
};
constexpr Control kTableLayout[] = {
    cmd("table.selectCell", "Select"),
    cmd("table.viewGridlines", "View Gridlines"),
    cmd("table.properties", "Properties"),
    cmd("table.draw", "Draw Table"),
    cmd("table.eraser", "Eraser"),
    cmd("table.deleteCells", "Delete"),
    cmd("table.insertRowAbove", "Insert Above"),
    cmd("table.insertRowBelow", "Insert Below"),
    cmd("table.insertColumnLeft", "Insert Left"),
    cmd("table.insertColumnRight", "Insert Right"),
    cmd("table.merge", "Merge Cells"),
    cmd("table.split", "Split Cells"),
    cmd("table.splitTable", "Split Table"),
    cmd("table.autofit", "AutoFit"),
    cmd("table.distributeRows", "Distribute Rows"),
    cmd("table.distributeColumns", "Distribute Columns"),
    cmd("table.sort", "Sort"),
    cmd("table.repeatHeader", "Repeat Header Rows"),
    cmd("table.toText", "Convert to Text"),
    cmd("table.formula", "Formula"),
};

// Each control of a table as the badges match it.
template <std::size_t N>
constexpr std::array<ControlInfo, N> described(const Control (&rows)[N]) {
    // Entry i of the result describes row i of the table, so an index found in one can be used in
    // the other. Being constexpr, the copy can be made at compile time.
    std::array<ControlInfo, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = ControlInfo{rows[i].label, rows[i].id()};
    return out;
}
// These arrays have static storage because the spans in kControls point into them. They have to be
// declared before that table.
constexpr auto kHomeInfo = described(kHome);
constexpr auto kInsertInfo = described(kInsert);
constexpr auto kDrawInfo = described(kDraw);
constexpr auto kDesignInfo = described(kDesign);
constexpr auto kLayoutInfo = described(kLayout);
constexpr auto kReferencesInfo = described(kReferences);
constexpr auto kMailingsInfo = described(kMailings);
constexpr auto kReviewInfo = described(kReview);
constexpr auto kViewInfo = described(kView);
constexpr auto kHelpInfo = described(kHelp);
constexpr auto kTableDesignInfo = described(kTableDesign);
constexpr auto kTableLayoutInfo = described(kTableLayout);

// Both spans must come from the same table, since an index is taken to mean the same control in
// each.
struct TabControls {
    std::string_view tab;
    std::span<const Control> rows;
    std::span<const ControlInfo> infos;
};
// File has no entry because choosing it ends key tips instead of opening a control level. Every
// other tab in kTabCodes has one.
constexpr TabControls kControls[] = {
    {"Home", kHome, kHomeInfo},
    {"Insert", kInsert, kInsertInfo},
    {"Draw", kDraw, kDrawInfo},
    {"Design", kDesign, kDesignInfo},
    {"Layout", kLayout, kLayoutInfo},
    {"References", kReferences, kReferencesInfo},
    {"Mailings", kMailings, kMailingsInfo},
    {"Review", kReview, kReviewInfo},
    {"View", kView, kViewInfo},
    {"Help", kHelp, kHelpInfo},
    {"Table Design", kTableDesign, kTableDesignInfo},
    {"Table Layout", kTableLayout, kTableLayoutInfo},
};

// Ends key tips.
void off(ribbon::RibbonContext& ctx) {
    // Only the phase and the typed text are reset here. The collected targets and the published
    // values are brought into line at the end of logic().
    ctx.keytip_phase = Phase::Off;
    ctx.keytip_typed.clear();
}

}  // namespace

// An unknown tab gives an empty code, which record_tab() treats as no badge. The returned view
// points at static text and stays valid.
std::string_view tab_letter(std::string_view tab) {
    for (const TabCode& t : kTabCodes)
        if (t.tab == tab) return t.code;
    return {};
}

// An unknown tab gives an empty span, so letters_for() returns no codes and a key at the control
// level matches nothing.
std::span<const Control> controls(std::string_view tab) {
    for (const TabControls& t : kControls)
        if (t.tab == tab) return t.rows;
    return {};
}

std::span<const ControlInfo> controls_public(std::string_view tab) {
    for (const TabControls& t : kControls)
        if (t.tab == tab) return t.infos;
    return {};
}

namespace {

using Letters = std::array<bool, 128>;

// Finds the letter or digit a shortcut ends in, if it can serve as a key tip. Only the part before
// the first " / " counts: "Alt+Q / Ctrl+E" gives Q, while "Ctrl+B" gives nothing because of the
// held key and "F7" gives nothing because its key is two characters long.
std::optional<char> letter_of_shortcut(std::string_view shortcut) {
    std::string_view first = shortcut.substr(0, shortcut.find(" / "));
    // The held keys are looked for anywhere in the text, so "Alt+Shift+R" is refused as well.
    for (std::string_view held : {"Mod+", "Ctrl+", "Shift+"})
        if (first.find(held) != std::string_view::npos) return std::nullopt;
    // Taking the last plus sign leaves an empty key for a shortcut such as "Alt++", and the size
    // check below then refuses it.
    const std::size_t plus = first.rfind('+');
    std::string_view key = plus == std::string_view::npos ? first : first.substr(plus + 1);
    if (key.size() != 1 || !base::is_ascii_alnum(key[0])) return std::nullopt;
    return base::ascii_upper(key[0]);
}

// The first two-letter code beginning with `first` ("AA" … "AZ" for "A") that `taken` refuses
// not; none when it refuses all 26.
template <class Taken>
std::optional<std::string> letter_pair(char first, const Taken& taken) {
    for (char second = 'A'; second <= 'Z'; ++second) {
        std::string code{first, second};
        if (!taken(std::string_view(code))) return code;
    }
    return std::nullopt;
}

// The cast keeps a signed char from becoming a negative index. The set has 128 entries, so c must
// be ASCII; the letters, digits and question mark used in codes all are.
bool has(const Letters& set, char c) { return set[static_cast<unsigned char>(c)]; }

}  // namespace

// A command that is not in the registry has no letter, the same answer as for one whose shortcut
// gives none.
std::optional<char> shortcut_letter(const engine::Registry& registry, std::string_view id) {
    const engine::CommandSpec* record = registry.get(id);
    return record ? letter_of_shortcut(record->shortcut) : std::nullopt;
}

// Returns one code for each row of controls(tab), in the same order and without duplicates. The
// first pass gives rows the letter of their own shortcut; the second gives the rest a free letter
// from the label, then any free letter, then a pair. The result depends only on the registry and
// the tab, so handle_key() can compute it again and get the codes that logic() published.
std::vector<std::string> letters_for(const engine::Registry& registry, std::string_view tab) {
    // Letters that default shortcuts produce stay free for those shortcuts.
    Letters reserved{}, used{};
    // The whole registry is searched, not just this tab, so a letter is held back here even when
    // its command sits on another tab.
    for (const engine::CommandSpec& record : registry.records())
        if (auto l = letter_of_shortcut(record.shortcut)) reserved[static_cast<unsigned char>(*l)] = true;
    const std::span<const Control> rows = controls(tab);
    auto free = [&](char c) { return !has(used, c) && !has(reserved, c); };
    std::vector<std::string> codes(rows.size());
    std::vector<std::optional<char>> own(rows.size());
    // A control's own shortcut letter first, even though it is reserved; the earlier keeps it.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        own[i] = shortcut_letter(registry, rows[i].id());
        if (own[i] && !has(used, *own[i])) {
            codes[i] = std::string(1, *own[i]);
            used[static_cast<unsigned char>(*own[i])] = true;
        }
    }
    // Counts the rows that have a code so far and rises by one with each further row. It serves
    // only to number the last-resort codes, which makes each of those unique: with four letters
    // given in the first pass, the first row handled here would get ?4.
    std::size_t coded = static_cast<std::size_t>(
        std::count_if(codes.begin(), codes.end(), [](const std::string& c) { return !c.empty(); }));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!codes[i].empty()) continue;
        // Candidates: the own letter, the first word's letters and digits, then every word's first.
        std::vector<std::string_view> words = base::white_space_words(rows[i].label);
        // Drops words that begin with a symbol, such as the & in "Date & Time" or the mark after
        // Show/Hide. Calling front() relies on the word list holding no empty words.
        std::erase_if(words, [](std::string_view w) { return !base::is_ascii_alnum(w.front()); });
        // The letters to try, in order of preference. "Date & Time" gives D, A, T, E from its
        // first word and then the initials D and T; if D and A are gone, the code is T. Repeats do
        // no harm, since the first free letter is taken.
        std::string candidates;
        if (own[i]) candidates += *own[i];
        if (!words.empty())
            for (char c : words.front())
                if (base::is_ascii_alnum(c)) candidates += base::ascii_upper(c);
        if (words.size() > 1)
            for (std::string_view w : words) candidates += base::ascii_upper(w.front());
        std::optional<char> single;
        for (char c : candidates)
            if (free(c)) {
                single = c;
                break;
            }
        // With nothing left in the label, the first free letter of the alphabet is taken, even if
        // it has nothing to do with the name. Digits are not tried here; they come only from
        // labels and shortcuts.
        if (!single)
            for (char c = 'A'; c <= 'Z' && !single; ++c)
                if (free(c)) single = c;
        if (single) {
            codes[i] = std::string(1, *single);
            used[static_cast<unsigned char>(*single)] = true;
        } else {
            // A pair no row has and without a reserved letter; used letters may begin it.
            auto taken = [&](std::string_view code) {
                // Reading code[0] and code[1] is valid because letter_pair() passes only
                // two-letter codes.
                return has(reserved, code[0]) || has(reserved, code[1]) ||
                       std::find(codes.begin(), codes.end(), code) != codes.end();
            };
            std::optional<std::string> pair;
            // Pairs are tried as AA to AZ, then BA to BZ and so on. If A is reserved, all of the
            // first run and BA are refused, so BB is the first one possible.
            for (char first = 'A'; first <= 'Z' && !pair; ++first) pair = letter_pair(first, taken);
            codes[i] = pair ? *pair : "?" + std::to_string(coded);
            for (char c : codes[i]) used[static_cast<unsigned char>(c)] = true;
        }
        ++coded;
    }
    return codes;
}

// Numbers the quick access items: 1 to 9 first, then a 0 followed by a number padded to one width.
// With 12 items the tenth is 01 and the last 03; with 20 they are 001 and 011. The equal width
// means no label begins another, so qat_key() can run an item as soon as its label is complete.
// The index must be below count.
std::string qat_label(unsigned index, unsigned count) {
    if (index < 9) return std::to_string(index + 1);
    std::string number = std::to_string(index - 8);
    // The test on count keeps the unsigned subtraction from wrapping round.
    const std::size_t width = count > 9 ? std::to_string(count - 9).size() : 1;
    if (number.size() < width) number.insert(0, width - number.size(), '0');
    return "0" + number;
}

std::vector<std::string_view> badge_tabs(const ribbon::RibbonContext& ctx) {
    std::vector<std::string_view> tabs;
    // The fixed count ties this to the order of kTabCodes. A new tab that is always present has to
    // go before the table tabs there, and the count has to grow with it.
    for (std::size_t i = 0; i < 11; ++i) tabs.push_back(kTabCodes[i].tab);
    // A focus path of more than three entries is taken to mean that the caret is inside a table.
    if (ctx.session.selection.focus.path.size() > 3) {
        tabs.push_back("Table Design");
        tabs.push_back("Table Layout");
    }
    return tabs;
}

namespace {

// Whether key tips can show now: switched on, no File view, no dialog, no text field but the
// pages holding the keyboard, and the window holding the input focus.
bool can_show(const ribbon::RibbonContext& ctx) {
    // Text input wanted by the pages does not block key tips, which is what the canvas focus test
    // allows for. Without a host the input focus test is skipped.
    return ctx.ui.keytipsEnabled && !ctx.ui.backstage && !ctx.modal_open() &&
           (!ImGui::GetIO().WantTextInput || ctx.canvas.had_focus) && (!ctx.host || ctx.host->has_input_focus());
}

}  // namespace

// Adds the key to what was typed and compares it with each item's label. A full match runs the
// item, the start of a label waits for more, and anything else ends key tips. With 12 items, 0
// waits and a following 3 runs the last one; a letter after the 0 matches nothing and ends them.
void qat_key(ribbon::RibbonContext& ctx, std::string_view name) {
    ctx.keytip_typed += name;
    const std::vector<std::string> items = ctx.session.ribbon.effective_qat();
    if (items.empty()) return off(ctx);
    const auto count = static_cast<unsigned>(items.size());
    bool waiting = false;
    for (unsigned i = 0; i < count; ++i) {
        const std::string label = qat_label(i, count);
        if (label == ctx.keytip_typed) {
            // Key tips end before the command runs, so whatever it does starts from the Off phase.
            // The item list is a local copy, which keeps id valid even if the command changes the
            // toolbar.
            off(ctx);
            const std::string& id = items[i];
            // Undo, redo and save are judged by the session's own state, all other items by the
            // general enabled test. An item that cannot run still ends key tips.
            const bool runs = id == "edit.undo"   ? !ctx.session.undo_stack.empty()
                              : id == "edit.redo" ? !ctx.session.redo_stack.empty()
                              : id == "file.save" ? ctx.document_open()
                                                  : widgets::enabled(ctx, id);
            if (runs) (void)ctx.run(id, Json::object());
            return;
        }
        if (label.starts_with(ctx.keytip_typed)) waiting = true;
    }
    if (!waiting) off(ctx);
}

// Returns true for every key that reaches it while key tips show, including those that merely end
// them. logic() uses that answer to keep the key from the document.
bool handle_key(ribbon::RibbonContext& ctx, int scancode) {
    if (ctx.keytip_phase == Phase::Off) return false;
    // Escape leaves key tips altogether from either level; it does not step back from controls to
    // tabs.
    if (scancode == SDL_SCANCODE_ESCAPE) {
        off(ctx);
        return true;
    }
    const std::optional<std::string> named = keys::key_name(scancode);
    if (!named) {
        off(ctx);
        return true;
    }
    const std::string name = base::ascii_upper(*named);
    if (ctx.keytip_phase == Phase::Tabs) {
        // Once something has been typed, that text alone decides the route. After 0, any key goes
        // to the quick access numbers; after J, a 1 makes the code J1, which no tab has, and ends
        // key tips.
        const std::string& digits = ctx.keytip_typed.empty() ? name : ctx.keytip_typed;
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            qat_key(ctx, name);
            return true;
        }
        const std::string code = ctx.keytip_typed + name;
        const std::vector<std::string_view> tabs = badge_tabs(ctx);
        for (std::string_view tab : tabs)
            if (tab_letter(tab) == code) {
                ctx.keytip_typed.clear();
                // The phase is set before the command runs. File ends key tips here since it has
                // no controls to choose from.
                ctx.keytip_phase = tab == "File" ? Phase::Off : Phase::Controls;
                (void)ctx.run("ui.tab", Json{{"tab", std::string(tab)}});
                return true;
            }
        // Only the tabs now offered are considered. J therefore waits for a second letter inside a
        // table, while outside one it ends key tips.
        if (std::any_of(tabs.begin(), tabs.end(),
                        [&](std::string_view t) { return tab_letter(t).starts_with(code); })) {
            ctx.keytip_typed = code;
            return true;
        }
        off(ctx);
        // Q opens the search although no tab shows it, so it has to stay out of the tab codes. Any
        // other unmatched code just ends key tips.
        if (code == "Q") (void)ctx.run("tools.search", Json::object());
        return true;
    }
    // The control level of the current tab: one key, one code; key tips end either way.
    const std::string tab = ctx.ui.tab;
    const std::vector<std::string> codes = letters_for(*ctx.session.registry, tab);
    const std::span<const Control> rows = controls(tab);
    // Ending key tips before the search covers both outcomes: a matched command runs with them
    // off, and a key that matches nothing leaves none showing. The tab name was copied above, so a
    // command that changes the current tab does not disturb the rows.
    off(ctx);
    for (std::size_t i = 0; i < rows.size() && i < codes.size(); ++i) {
        if (codes[i] != name) continue;
        const Control& c = rows[i];
        switch (c.kind) {
        case Control::Kind::Command:
            (void)ctx.run(c.target, Json::parse(c.args));
            break;
        case Control::Kind::Dialog:
            (void)ctx.run("ui.dialog", Json{{"name", std::string(c.target)}});
            break;
        case Control::Kind::Tab:
            (void)ctx.run("ui.tab", Json{{"tab", std::string(c.target)}});
            break;
        }
        // The breaks inside the switch leave only the switch; this one ends the loop, so at most
        // one control runs for a key.
        break;
    }
    return true;
}

// Takes the frame's events in stages: find an Alt tap or F10, feed pressed keys to handle_key(),
// strip the used ones, then publish the resulting phase. Other readers of ctx.frame_events must
// come after it, or they would still see keys meant for key tips.
void logic(ribbon::RibbonContext& ctx) {
    const bool can = can_show(ctx);
    bool alt_tap = false, f10 = false;
    for (const InputEvent& e : ctx.frame_events) {
        // Alt alone: pressed and let go with nothing else typed or clicked between, as F10. Here
        // Alt types no characters, and the options promise it shows key tips ("Alt or F10"):
        // without it the letters a user types after Alt to reach a command land in the document.
        // The right Alt key is AltGr on many layouts and types characters: it never shows key tips.
        if (e.kind == InputEvent::Kind::key && e.key == SDL_SCANCODE_LALT) {
            if (e.pressed) {
                // Remembers that Alt went down on its own. The flag lives in ctx.state because the
                // press and the release usually arrive in different frames.
                ctx.state.keytip_alt = !(e.mods.command || e.mods.ctrl || e.mods.shift);
            } else {
                // The flag is read before it is cleared, so one press counts for at most one tap.
                alt_tap = ctx.state.keytip_alt;
                ctx.state.keytip_alt = false;
            }
            // Skips the clearing below, which would otherwise treat Alt's own press as another key
            // and cancel the tap.
            continue;
        }
        // Key releases count here too, as do clicks, the wheel and a loss of focus. Alt held while
        // F is typed is therefore no tap, and neither is switching to another window with Alt
        // held.
        if (e.kind == InputEvent::Kind::key || e.kind == InputEvent::Kind::pointer_button ||
            e.kind == InputEvent::Kind::wheel || e.kind == InputEvent::Kind::focus_lost)
            ctx.state.keytip_alt = false;
        if (e.kind == InputEvent::Kind::key && e.pressed && e.key == SDL_SCANCODE_F10 && !e.mods.alt &&
            !e.mods.command && !e.mods.ctrl && !e.mods.shift)
            f10 = true;
    }
    // When key tips cannot show, all their state is dropped, including the published phase and
    // badges. The early return leaves the events untouched, so a dialog or text field gets every
    // key.
    if (!can) {
        off(ctx);
        ctx.keytip_targets.clear();
        memory::set(memory::id(kPhaseKey), Phase::Off);
        memory::remove<std::vector<Badge>>(memory::id(kRectsKey));
        ctx.state.keytip_alt = false;
        return;
    }
    // The keys typed while key tips show are theirs alone.
    std::vector<int> consumed;
    for (const InputEvent& e : ctx.frame_events) {
        // The phase is tested again for each event because a key can end key tips partway through
        // the frame. Keys after that one are not taken and go on to the document.
        if (ctx.keytip_phase == Phase::Off) break;
        if (e.kind != InputEvent::Kind::key || !e.pressed) continue;
        // Alt is left to the tap handling. If its press ended key tips here, the release would
        // find them off and show them again instead of hiding them.
        if (e.key == SDL_SCANCODE_LALT || e.key == SDL_SCANCODE_RALT) continue;
        // A plain F10 is kept from handle_key(), where it could end key tips only for the F10 step
        // below to open them afresh.
        if (e.key == SDL_SCANCODE_F10 && !e.mods.alt && !e.mods.command && !e.mods.ctrl && !e.mods.shift) continue;
        // Shift and Caps Lock only change a letter's case, which codes do not have: ending key tips
        // on them would leave the letter pressed with them to be typed into the document.
        if (e.key == SDL_SCANCODE_LSHIFT || e.key == SDL_SCANCODE_RSHIFT || e.key == SDL_SCANCODE_CAPSLOCK) continue;
        if (handle_key(ctx, e.key)) consumed.push_back(e.key);
    }
    if (!consumed.empty()) {
        ImGuiIO& io = ImGui::GetIO();
        // Text events are not matched to keys, so all of the frame's text is dropped once any key
        // was used. Key releases stay in the list, so later readers still see the key go up.
        std::erase_if(ctx.frame_events, [&](const InputEvent& e) {
            return e.kind == InputEvent::Kind::text ||
                   (e.kind == InputEvent::Kind::key && e.pressed &&
                    std::find(consumed.begin(), consumed.end(), e.key) != consumed.end());
        });
        // ImGui holds its own copy of the typed characters and key states, so they are cleared as
        // well, or its widgets would still react to the used key.
        io.InputQueueCharacters.resize(0);
        for (int k : consumed)
            if (k > 0 && k < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) {
                io.KeysDown[k] = false;
                // A negative duration is ImGui's mark for a key that is not down, so no press is
                // reported for it.
                io.KeysDownDuration[k] = -1.0f;
            }
    } else if (alt_tap) {
        // Alt alone shows the tab codes, and takes them away again.
        ctx.keytip_phase = ctx.keytip_phase == Phase::Off ? Phase::Tabs : Phase::Off;
        ctx.keytip_typed.clear();
    }
    // F10 only opens key tips; unlike Alt, it does not close them when they are already showing.
    if (f10 && ctx.keytip_phase == Phase::Off) {
        ctx.keytip_typed.clear();
        ctx.keytip_phase = Phase::Tabs;
    }
    if (ctx.keytip_phase == Phase::Off) ctx.keytip_typed.clear();
    // Published after every change of phase above, so readers see the settled state for this frame
    // and not one that a key has just ended.
    memory::set(memory::id(kPhaseKey), ctx.keytip_phase);
    memory::set(memory::id(kTabKey), ctx.ui.tab);
    if (ctx.keytip_phase == Phase::Controls) {
        // Each frame at the control level starts with the current codes and an empty badge list,
        // so rectangles from the last frame are not drawn again. show() later draws whatever the
        // list then holds; in the other phases it is removed.
        memory::set(memory::id(kLettersKey, ctx.ui.tab), letters_for(*ctx.session.registry, ctx.ui.tab));
        memory::set(memory::id(kRectsKey), std::vector<Badge>{});
    } else {
        memory::remove<std::vector<Badge>>(memory::id(kRectsKey));
    }
    // Cleared last, so record_tab() starts from an empty list each frame.
    ctx.keytip_targets.clear();
}

// Collects a tab's rectangle for show(), at the tab level only. Tabs whose code does not begin
// with what was typed are left out: after J only JT and JL keep their badges, while with nothing
// typed every tab that has a code qualifies.
void record_tab(ribbon::RibbonContext& ctx, const ScreenRect& rect, std::string_view tab) {
    if (ctx.keytip_phase != Phase::Tabs) return;
    const std::string_view code = tab_letter(tab);
    if (!code.empty() && code.starts_with(ctx.keytip_typed)) ctx.keytip_targets.push_back({rect, std::string(code)});
}

void badge(ImDrawList* dl, const ImVec2& corner, std::string_view code, const theme::Tokens& t) {
    // Codes longer than four characters are not drawn, and those of exactly four get a smaller
    // font.
    if (code.empty() || code.size() > 4) return;
    const std::string text(code);
    fonts::push(fonts::Family::semibold, code.size() == 4 ? 8.5f : 10.0f);
    // The size is measured after the font is pushed, since it depends on the current font. The
    // badge is the text plus 4, but at least 15 wide: text 6 wide gives 15, text 14 wide gives 18.
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    const float w = std::max(size.x + 4, 15.0f), h = 15;
    const ImVec2 min(corner.x + 2, corner.y + 1), max(min.x + w, min.y + h);
    dl->AddRectFilled(min, max, t.accent.packed(), 3);
    // The half-unit inset places the one-unit outline inside the filled shape instead of across
    // its edge.
    dl->AddRect(ImVec2(min.x + 0.5f, min.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), t.window.packed(), 3, 0, 1);
    dl->AddText(ImVec2(min.x + (w - size.x) * 0.5f, min.y + (h - size.y) * 0.5f), t.on_accent.packed(), text.c_str());
    fonts::pop();
}

// Draws the frame's badges and keeps the list in ctx.state.keytip_shown, which stays empty when
// nothing is shown. It has to follow the drawing of the ribbon, because the rectangles are
// gathered there.
void show(ribbon::RibbonContext& ctx) {
    ctx.state.keytip_shown.clear();
    // Asked again although logic() did so earlier, because a command run in between may have
    // opened a dialog or the File view.
    if (ctx.keytip_phase == Phase::Off || !can_show(ctx)) {
        ctx.keytip_targets.clear();
        return;
    }
    // The exchange empties the targets while taking them, so a second call in the same frame would
    // not draw the tab badges again.
    std::vector<Badge> badges = std::exchange(ctx.keytip_targets, {});
    if (const std::optional<std::vector<Badge>> rects = memory::get<std::vector<Badge>>(memory::id(kRectsKey)))
        badges.insert(badges.end(), rects->begin(), rects->end());
    const theme::Tokens& t = theme::Tokens::get();
    // The foreground list is drawn over all windows, so badges are not hidden by the controls they
    // mark.
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    for (const Badge& b : badges) badge(dl, ImVec2(b.rect.x, b.rect.y), b.code, t);
    ctx.state.keytip_shown = std::move(badges);
}

}  // namespace quirewell::interface::keytips
