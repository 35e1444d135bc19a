#pragma once
// The Debian Hunspell dictionaries installed under /usr/share/hunspell, for the tests that run on
// them when present.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "proof/affix.hpp"
#include "proof/hunspell.hpp"
#include "proof/hunspell_internal.hpp"
#include "proof/tr/turkish.hpp"
#include "testing/tools.hpp"

namespace quirewell::proof::installed {

// The path of the tag's files without their .aff or .dic extension.
inline std::string base_path(const char* tag) { return (std::filesystem::path("/usr/share/hunspell") / tag).string(); }

// The tag's dictionary; nothing when it is not installed (reported as a missing tool) or does not
// load (reported as a failure of the test).
inline std::optional<AffixDict> load(const char* tag) {
    const std::string base = base_path(tag);
    if (!testing::tool_present(std::filesystem::exists(base + ".dic"), std::string("hunspell ") + tag))
        return std::nullopt;
    auto d = hunspell::load(base + ".aff", base + ".dic");
    if (!d) {
        ADD_FAILURE() << tag << ": " << d.error();
        return std::nullopt;
    }
    return std::move(*d);
}

// The Turkish dictionary read by its own model; nothing when unreadable (a failure of the test).
// The caller checks that it is installed first.
inline std::optional<tr::TrDict> turkish() {
    const std::string base = base_path("tr_TR");
    auto aff = hunspell::read_file(base + ".aff");
    auto dic = hunspell::read_file(base + ".dic");
    if (!aff || !dic) {
        ADD_FAILURE() << base << ": unreadable";
        return std::nullopt;
    }
    return tr::TrDict::from_hunspell(*aff, *dic);
}

}  // namespace quirewell::proof::installed
