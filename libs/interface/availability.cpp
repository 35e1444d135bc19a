// The commands that run with no document open.
#include "interface/availability.hpp"

#include <algorithm>
#include <array>

namespace quirewell::interface {

namespace {

// The size is written out by hand: an entry too many fails to compile, while one too few leaves an
// empty id at the end. Ids under "help." are matched by prefix in works_without_document and need
// no entry.
constexpr std::array<std::string_view, 34> kWithoutDocument = {
    // file
    "file.new", "file.open", "file.close", "file.options", "file.setAuthor",
    // fonts
    "font.add", "font.list", "font.remove",
    // view
    "view.marks", "view.ruler", "view.numeral", "view.darkMode",
    // read aloud
    "readAloud.speed", "readAloud.skipCitations",
    // customisation
    "tools.customizeRibbon", "tools.customizeKeyboard",
    // interface
    "ui.tab", "ui.dark", "ui.theme", "ui.dialog", "ui.keytips", "ui.discord", "ui.language", "ui.backstage",
    "ui.animations", "ui.closeDialog", "ui.saveChanges", "ui.fileBrowser", "ui.startScreen", "ui.interfaceSize",
    "ui.collapseRibbon", "ui.openFileDialog", "ui.makeDefaultApp", "ui.caretAnimation"};

}  // namespace

bool works_without_document(std::string_view id) {
    // Five is the length of "help.", and the listed ids are all longer, so a shorter id cannot
    // match either test.
    if (id.size() < 5) return false;
    if (std::find(kWithoutDocument.begin(), kWithoutDocument.end(), id) != kWithoutDocument.end()) return true;
    return id.starts_with("help.");
}

}  // namespace quirewell::interface
