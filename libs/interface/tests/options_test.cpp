// The Options window's Proofing pane: the installed dictionary of each proofing language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "interface/file_view/options_window.hpp"
#include "interface/file_view/options_window_internal.hpp"
#include "proof/dictionaries.hpp"

namespace quirewell::interface {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& p) { std::ofstream(p) << "1\n"; }

// A Polish dictionary in a folder of the temporary folder named `name`, the folder searched
// first while it lives (the environment's folder pointing nowhere).
struct PolishFolder {
    fs::path dir;
    explicit PolishFolder(const std::string& name)
        : dir(fs::temp_directory_path() / (name + std::to_string(::getpid()))) {
        fs::create_directories(dir);
        touch(dir / "pl_PL.aff");
        touch(dir / "pl_PL.dic");
        ::setenv("QUIREWELL_DICTIONARIES", "/nonexistent", 1);
        proof::hunspell::set_dictionary_dir(dir);
        proof::DICTIONARY_GENERATION.fetch_add(1);
    }
    ~PolishFolder() {
        proof::hunspell::set_dictionary_dir(std::nullopt);
        proof::DICTIONARY_GENERATION.fetch_add(1);
        ::unsetenv("QUIREWELL_DICTIONARIES");
        fs::remove_all(dir);
    }
};

TEST(OptionsProofing, InstalledDictionariesAreSearchedOnlyWhenTheDictionariesChange) {
    const PolishFolder folder("qw-dicts-");
    const fs::path& dir = folder.dir;
    auto line = [](std::string_view name) {
        for (const auto& l : options::detail::found_dictionaries().lines)
            if (l.first == name) return l.second;
        ADD_FAILURE() << name;
        return std::optional<std::string>();
    };
    ASSERT_EQ(options::detail::found_dictionaries().lines.size(), 5u);
    EXPECT_EQ(options::detail::found_dictionaries().lines[0].first, "Polish");
    EXPECT_EQ(line("Polish"), std::optional<std::string>((dir / "pl_PL.dic").string()));
    // Croatian comes from the system folders, when they hold it (scripts/setup installs it).
    const std::optional<std::string> system_croatian = line("Croatian");
    // A file appearing in the chosen folder, searched first, shows once the dictionaries change.
    touch(dir / "hr_HR.aff");
    touch(dir / "hr_HR.dic");
    EXPECT_EQ(line("Croatian"), system_croatian);
    proof::DICTIONARY_GENERATION.fetch_add(1);
    EXPECT_EQ(line("Croatian"), std::optional<std::string>((dir / "hr_HR.dic").string()));
}

// A dictionary in a folder whose name is not UTF-8 is listed with the bytes that are not UTF-8
// replaced, so that the path shown is always text.
TEST(OptionsProofing, APathThatIsNotUtf8IsShownWithItsBadBytesReplaced) {
    const PolishFolder folder("qw-dicts-\xFF\xC3-");
    const auto lines = options::detail::found_dictionaries().lines;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].first, "Polish");
    const std::string shown =
        (fs::temp_directory_path() / ("qw-dicts-\uFFFD\uFFFD-" + std::to_string(::getpid())) / "pl_PL.dic").string();
    EXPECT_EQ(lines[0].second, std::optional<std::string>(shown));
}

TEST(OptionsProofing, TheAddRowTakesOneWordWithoutTheSpaceAroundIt) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"  colour \t", "colour"},
        {"\u00A0zwei\u3000", "zwei"},
        {"two words", std::nullopt},
        {"no\u00A0break", std::nullopt},
        {"em\u2003space", std::nullopt},
        {"tab\tinside", std::nullopt},
        {"", std::nullopt},
        {" \u00A0 ", std::nullopt},
    };
    for (const auto& [typed, word] : cases) EXPECT_EQ(options::detail::dictionary_candidate(typed), word) << typed;
}

}  // namespace
}  // namespace quirewell::interface
