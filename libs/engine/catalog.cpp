#include "engine/catalog.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/cmd/records.hpp"

namespace quirewell::engine::catalog {

namespace {

struct Group {
    const char* name;
    const char* commands;  // command ids separated by spaces; "id=Label" gives a row its own label
};
struct Tab {
    const char* name;
    std::vector<Group> groups;
};

// clang-format off
const std::vector<Tab>& tabs() {
    static const std::vector<Tab> t = {
        {"File", {{"Backstage", "file.new file.open file.save file.saveAs file.print file.printMarkup file.close file.info "
                                "file.properties file.exportPdf file.exportPng file.options file.share file.protect "
                                "file.inspect file.accessibility file.compatibility file.versions file.recover "
                                "file.newFromTemplate file.saveTemplate"},
                  {"Options", "view.numeral"}}},
        {"Quick Access", {{"Toolbar", "edit.undo edit.undoTo edit.redo edit.repeat file.autosave"}}},
        {"Title Bar", {{"Search", "tools.search"}}},
        {"Home", {{"Clipboard", "edit.paste edit.pasteText edit.pasteMerge edit.pasteSpecial edit.cut edit.copy "
                                "edit.formatPainter edit.copyFormat edit.pasteFormat edit.clipboardPane"},
                  {"Font", "format.font format.size format.growFont format.shrinkFont format.changeCase format.clear "
                           "format.bold format.italic format.underline format.doubleUnderline format.strikethrough "
                           "format.subscript format.superscript format.outline format.shadow format.textEffects "
                           "format.highlight format.color format.shading format.fontDialog format.doubleStrikethrough "
                           "format.smallCaps format.allCaps format.hidden format.emboss format.engrave format.spacing "
                           "format.scale format.position format.border format.phonetic format.enclose"},
                  {"Paragraph", "para.bullets para.numbering para.multilevel list.define para.listLevel "
                                "para.restartNumbering para.defineBullet para.defineNumber para.setNumberingValue "
                                "para.outdent para.indent para.sort view.marks para.alignLeft para.alignCenter "
                                "para.alignRight para.justify para.distribute para.lineSpacing para.addSpaceBefore "
                                "para.removeSpaceAfter para.shading para.borders insert.horizontalLine para.dialog "
                                "para.tabs para.keepNext para.keepLines para.pageBreakBefore para.widowControl "
                                "para.outlineLevel para.hangingIndent para.rtl para.ltr para.asianTypography"},
                  {"Styles", "para.style para.normal para.heading1 para.heading2 para.heading3 styles.create "
                             "styles.modify styles.updateToMatch styles.delete styles.pane styles.inspector "
                             "styles.manage styles.apply format.charStyle"},
                  {"Editing", "edit.find edit.findNext edit.findPrevious edit.advancedFind edit.replace "
                              "edit.replaceAll edit.goto select.all select.objects select.similar"},
                  {"Voice", "tools.dictate=Dictate"},
                  {"Editor", "review.editor"}}},
        {"Insert", {{"Pages", "insert.coverPage insert.blankPage insert.pageBreak"},
                    {"Tables", "insert.table table.draw table.fromText insert.spreadsheet table.quick"},
                    {"Illustrations", "insert.picture insert.onlinePicture=Online_Pictures insert.shape insert.icon "
                                      "insert.model3d=3D_Models insert.smartArt insert.chart "
                                      "insert.screenshot=Screenshot insert.canvas"},
                    {"Add-ins", "addins.get=Get_Add-ins"},
                    {"Media", "insert.video=Online_Video"},
                    {"Links", "insert.link insert.removeLink insert.bookmark insert.crossReference"},
                    {"Comments", "review.newComment"},
                    {"Header & Footer", "insert.header insert.footer insert.pageNumber insert.editHeader "
                                        "insert.editFooter insert.removeHeader insert.removeFooter "
                                        "layout.pageNumberFormat insert.closeHeader layout.differentFirstPage "
                                        "layout.differentOddEven layout.linkToPrevious"},
                    {"Text", "insert.textBox insert.quickParts insert.autoText insert.docProperty insert.field "
                             "insert.zuvaArt insert.dropCap insert.signatureLine insert.dateTime insert.object "
                             "insert.textFromFile"},
                    {"Symbols", "insert.equation insert.inkEquation=Ink_Equation insert.symbol text.nbsp "
                                "text.nbHyphen text.optionalHyphen"}}},
        {"Draw", {{"Tools", "draw.select draw.lasso draw.eraser"},
                  {"Pens", "draw.pen draw.pencil draw.highlighter draw.addPen"},
                  {"Convert", "draw.inkToShape draw.inkToMath=Ink_to_Math"},
                  {"Insert", "insert.canvas"},
                  {"Replay", "draw.replay"}}},
        {"Design", {{"Document Formatting", "design.theme design.styleSet design.themeColors design.themeFonts "
                                            "design.paragraphSpacing design.effects design.setDefault"},
                    {"Page Background", "design.watermark design.pageColor design.pageBorders"}}},
        {"Layout", {{"Page Setup", "layout.margins layout.orientation layout.size layout.columns layout.break "
                                   "layout.lineNumbers layout.hyphenation layout.pageSetup layout.verticalAlign "
                                   "layout.documentGrid layout.sectionRtl layout.textDirection"},
                    {"Paragraph", "para.indents para.spacing"},
                    {"Arrange", "arrange.position arrange.wrap arrange.bringForward arrange.sendBackward "
                                "arrange.selectionPane arrange.align arrange.group arrange.rotate"}}},
        {"References", {{"Table of Contents", "references.toc references.addText references.updateToc references.removeToc"},
                        {"Footnotes", "references.footnote references.endnote references.nextFootnote "
                                      "references.notes references.noteOptions"},
                        {"Research", "references.researcher"},
                        {"Citations", "references.citation references.sources references.citationStyle "
                                      "references.bibliography"},
                        {"Captions", "references.caption references.tableOfFigures references.updateFigures "
                                     "insert.crossReference"},
                        {"Index", "references.markEntry references.index references.updateIndex"},
                        {"Table of Authorities", "references.markCitation references.tableOfAuthorities "
                                                 "references.updateAuthorities"},
                        {"Fields", "references.updateFields"}}},
        {"Mailings", {{"Create", "mailings.envelopes mailings.labels"},
                      {"Start Mail Merge", "mailings.start mailings.recipients mailings.editRecipients "
                                           "mailings.filterRecipients mailings.sortRecipients"},
                      {"Write & Insert Fields", "mailings.highlightFields mailings.addressBlock mailings.greetingLine "
                                                "mailings.insertField mailings.rules mailings.matchFields"},
                      {"Preview Results", "mailings.preview mailings.next mailings.previous mailings.findRecipient "
                                          "mailings.checkErrors"},
                      {"Finish", "mailings.finish"}}},
        {"Review", {{"Proofing", "review.spelling review.thesaurus review.zuvaCount"},
                    {"Speech", "review.readAloud"},
                    {"Accessibility", "file.accessibility view.altTextPane"},
                    {"Language", "review.translate=Translate review.language"},
                    {"Comments", "review.newComment review.deleteComment review.previousComment review.nextComment "
                                 "review.comments review.resolveComment review.reply"},
                    {"Tracking", "review.trackChanges review.markup review.showMarkup review.changes "
                                 "review.trackingOptions"},
                    {"Changes", "review.accept review.reject review.acceptAll review.rejectAll "
                                "review.previousChange review.nextChange"},
                    {"Compare", "review.compare review.combine"},
                    {"Protect", "review.blockAuthors=Block_Authors review.restrict"},
                    {"Ink", "review.hideInk"}}},
        {"View", {{"Views", "view.readMode view.printLayout view.webLayout view.outline view.draft"},
                  {"Immersive", "view.focus view.immersive"},
                  {"Page Movement", "view.vertical view.sideToSide"},
                  {"Show", "view.ruler view.gridlines view.navigationPane"},
                  {"Zoom", "view.zoom view.zoom100 view.onePage view.multiplePages view.pageWidth view.zoomIn "
                           "view.zoomOut"},
                  {"Dark Mode", "view.darkMode"},
                  {"Window", "view.newWindow view.arrangeAll=Arrange_All view.split view.sideBySide=View_Side_by_Side "
                             "view.syncScroll=Synchronous_Scrolling view.switchWindows=Switch_Windows"},
                  {"Macros", "tools.macros tools.recordMacro"},
                  {"SharePoint", "file.properties"}}},
        {"Developer", {{"Controls", "developer.richText developer.plainText developer.picture "
                                    "developer.buildingBlock developer.checkBox developer.comboBox "
                                    "developer.dropDown developer.datePicker developer.repeatingSection "
                                    "developer.designMode developer.properties"}}},
        {"Table Design", {{"Table Style Options", "table.look"},
                          {"Table Styles", "table.style table.newStyle table.modifyStyle table.deleteStyle table.shading"},
                          {"Borders", "table.borders table.borderPainter"}}},
        {"Table Layout", {{"Table", "table.selectTable table.selectRow table.selectColumn table.selectCell "
                                    "table.viewGridlines table.properties table.altText table.rtl"},
                          {"Draw", "table.draw table.eraser"},
                          {"Rows & Columns", "table.deleteCells table.deleteRow table.deleteColumn table.deleteTable "
                                             "table.insertRowAbove table.insertRowBelow table.insertColumnLeft "
                                             "table.insertColumnRight"},
                          {"Merge", "table.merge table.split table.splitTable"},
                          {"Cell Size", "table.autofit table.rowHeight table.columnWidth table.distributeRows "
                                        "table.distributeColumns"},
                          {"Alignment", "table.cellAlign table.textDirection table.cellMargins"},
                          {"Data", "table.sort table.repeatHeader table.toText table.formula"}}},
        {"Equation", {{"Tools", "insert.equation insert.inkEquation=Ink_Equation"},
                      {"Conversions", "equation.inputFormat=Unicode equation.inputFormat=LaTeX equation.convert "
                                      "equation.normalText"},
                      {"Symbols", "equation.insertSymbol"},
                      {"Structures", "equation.insertStructure=Fraction equation.insertStructure=Script "
                                     "equation.insertStructure=Radical equation.insertStructure=Integral "
                                     "equation.insertStructure=Large_Operator equation.insertStructure=Bracket "
                                     "equation.insertStructure=Function equation.insertStructure=Accent "
                                     "equation.insertStructure=Limit_and_Log equation.insertStructure=Operator "
                                     "equation.insertStructure=Matrix"},
                      {"Equation Options", "equation.display equation.justify equation.number equation.structure"}}},
        {"Outlining", {{"Outline Tools", "outline.promoteToHeading1 outline.promote outline.level outline.demote "
                                         "outline.demoteToBody outline.moveUp outline.moveDown outline.expand "
                                         "outline.collapse outline.showLevel outline.showFormatting "
                                         "outline.firstLineOnly"},
                       {"Close", "outline.close"}}},
        {"Picture Format", {{"Adjust", "picture.removeBackground picture.corrections picture.color picture.effects "
                                       "picture.transparency picture.compress picture.change picture.reset"},
                            {"Picture Styles", "picture.style picture.border"},
                            {"Accessibility", "picture.altText"},
                            {"Size", "picture.crop picture.size arrange.rotation"}}},
        {"Shape Format", {{"Accessibility", "object.altText"},
                          {"Shape Styles", "shape.fill shape.outline shape.effects"},
                          {"ZuvaArt Styles", "zuvaArt.style zuvaArt.textFill zuvaArt.textOutline zuvaArt.transform"},
                          {"Text", "shape.textDirection shape.alignText shape.link"}}},
        {"SmartArt Design", {{"Create Graphic", "smartArt.addShape smartArt.promote smartArt.demote smartArt.textPane"},
                             {"Layouts", "smartArt.layout"},
                             {"SmartArt Styles", "smartArt.colors"},
                             {"Reset", "smartArt.reset"}}},
        {"Chart Design", {{"Type", "chart.type"},
                          {"Data", "chart.editData"},
                          {"Chart Layouts", "chart.title chart.legend chart.dataLabels"}}},
        {"Header & Footer", {{"Navigation", "insert.editHeader insert.editFooter hf.previous hf.next"},
                             {"Position", "hf.position"}}},
        {"Editing", {{"Keyboard", "text.insert text.newParagraph text.lineBreak text.columnBreak text.tab "
                                  "text.backspace text.delete text.deleteZuvaBack text.deleteZuvaForward para.moveUp "
                                  "para.moveDown para.promote para.demote text.toggleUnicode"},
                     {"Navigation", "caret.zuvaLeft caret.zuvaRight caret.home caret.end caret.paraUp caret.paraDown "
                                    "caret.docStart caret.docEnd caret.pageUp caret.pageDown edit.goBack"},
                     {"Selection", "select.zuva select.sentence select.paragraph select.extend select.column"},
                     {"Fields", "view.fieldCodes fields.toggleCode fields.setCode fields.unlink fields.lock "
                                "fields.unlock fields.next fields.previous"}}},
        {"Tools", {{"Proofing", "tools.autocorrect review.language"},
                   {"Customize", "tools.customizeRibbon tools.customizeKeyboard"},
                   {"Protection", "file.encrypt"},
                   {"Templates", "tools.templates"}}},
    };
    return t;
}
// clang-format on

// Labels not written in the table come from the titles of the complete command registry.
std::string build_text() {
    const Registry full = cmd::registry();
    std::string out;
    for (const Tab& tab : tabs())
        for (const Group& group : tab.groups) {
            std::istringstream words(group.commands);
            std::string word;
            while (words >> word) {
                std::string id = word, label;
                if (auto eq = word.find('='); eq != std::string::npos) {
                    id = word.substr(0, eq);
                    label = word.substr(eq + 1);
                    for (char& c : label)
                        if (c == '_') c = ' ';
                } else if (const CommandSpec* command = full.get(id)) {
                    label = command->title;
                } else {
                    label = id;
                }
                out += std::string(tab.name) + "|" + group.name + "|" + label + "|" + id + "\n";
            }
        }
    return out;
}

}  // namespace

const std::string& text() {
    static const std::string t = build_text();
    return t;
}

std::vector<Row> entries(std::string_view text) {
    std::vector<Row> rows;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        std::vector<std::string_view> fields;
        while (fields.size() < 4) {
            const auto bar = line.find('|');
            fields.push_back(line.substr(0, bar));
            if (bar == std::string_view::npos) break;
            line.remove_prefix(bar + 1);
        }
        if (fields.size() < 4) continue;
        rows.push_back(
            {std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), std::string(fields[3])});
    }
    return rows;
}

nlohmann::json parity(const Registry& registry) {
    struct Count {
        std::string tab;
        uint64_t live = 0, total = 0;
        nlohmann::json missing = nlohmann::json::array();
    };
    std::vector<Count> counts;
    uint64_t live = 0, total = 0;
    for (const Row& row : entries(text())) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const Count& c) { return c.tab == row.tab; });
        if (it == counts.end()) it = counts.insert(counts.end(), Count{row.tab});
        ++it->total;
        ++total;
        if (registry.get(row.command)) {
            ++it->live;
            ++live;
        } else {
            it->missing.push_back(row.group + " \u203A " + row.label + " (`" + row.command + "`)");
        }
    }
    nlohmann::json tabs_json = nlohmann::json::array();
    for (Count& c : counts)
        tabs_json.push_back({{"tab", c.tab}, {"live", c.live}, {"total", c.total}, {"missing", std::move(c.missing)}});
    const double percent =
        total ? std::round(static_cast<double>(live) * 1000.0 / static_cast<double>(total)) / 10.0 : 0.0;
    return {{"live", live}, {"total", total}, {"percent", percent}, {"tabs", std::move(tabs_json)}};
}

}  // namespace quirewell::engine::catalog
