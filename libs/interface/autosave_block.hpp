#pragma once
// Why AutoSave cannot write the open document back to its file, and the text that says so.
#include <string>

namespace quirewell::interface {

struct AutoSaveBlock {
    enum class Kind { browser, never_saved, format, opened_only } kind;
    std::string name;  // the file name, for `format`
    // The translated reason, as the title bar's switch and the Options window show it.
    std::string reason() const;
};

}  // namespace quirewell::interface
