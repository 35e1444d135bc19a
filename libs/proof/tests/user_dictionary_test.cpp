#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "proof/dictionaries.hpp"
#include "proof/english.hpp"

namespace quirewell::proof {
namespace {

namespace fs = std::filesystem;

class UserDictionary : public ::testing::Test {
protected:
    void SetUp() override {
        clear();
        dir = fs::temp_directory_path() / ("qw-proof-user-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        clear();
        fs::remove_all(dir);
    }
    static void clear() {
        for (const auto& w : user_dictionary()) remove_zuva(w);
    }
    static void write(const fs::path& p, std::string_view bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir;
};

TEST_F(UserDictionary, CleansWords) {
    EXPECT_EQ(custom_zuva("  Colour "), "colour");
    for (std::string_view w : {"two words", "", "   ", "a\tb", "a\u00a0b", "a\u0007b", "a\u0085b", "a\uFFFDb"})
        EXPECT_EQ(custom_zuva(w), std::nullopt) << w;
    EXPECT_TRUE(custom_zuva(std::string(64, 'a')));
    EXPECT_FALSE(custom_zuva(std::string(65, 'a')));
    std::string wide;
    for (int i = 0; i < 64; ++i) wide += "é";
    EXPECT_TRUE(custom_zuva(wide));
}

TEST_F(UserDictionary, SetsAndGeneration) {
    add_zuva("Colour");
    EXPECT_TRUE(in_user_dictionary("colour"));
    EXPECT_FALSE(in_user_dictionary("Colour"));
    const auto g = DICTIONARY_GENERATION.load();
    add_zuva("colour");
    EXPECT_FALSE(remove_zuva("absent"));
    EXPECT_EQ(DICTIONARY_GENERATION.load(), g);
    ignore_zuva("Ignored");
    const auto g2 = DICTIONARY_GENERATION.load();
    EXPECT_GT(g2, g);
    ignore_zuva("ignored");
    EXPECT_EQ(DICTIONARY_GENERATION.load(), g2);
    EXPECT_TRUE(in_user_dictionary("ignored"));
    EXPECT_EQ(user_dictionary(), std::vector<std::string>{"colour"});
    EXPECT_TRUE(remove_zuva("COLOUR"));
}

// English spelling answers again at once for a word it has seen, yet a word the user adds or
// removes, or other proofing options, give the answer they call for at the next look.
TEST_F(UserDictionary, SpellingFollowsTheUsersWordsAndTheOptionsAfterAWordWasChecked) {
    EXPECT_FALSE(en::is_correct_with("Quirewellian", {}));
    EXPECT_FALSE(en::is_correct_with("Quirewellian", {}));
    add_zuva("quirewellian");
    EXPECT_TRUE(en::is_correct_with("Quirewellian", {}));
    ASSERT_TRUE(remove_zuva("quirewellian"));
    EXPECT_FALSE(en::is_correct_with("Quirewellian", {}));
    ignore_zuva("Quirewellian");
    EXPECT_TRUE(en::is_correct_with("Quirewellian", {}));

    EXPECT_FALSE(en::is_correct_with("QZXWV", {}));
    EXPECT_TRUE(en::is_correct_with("QZXWV", {.ignore_uppercase = true}));
    EXPECT_FALSE(en::is_correct_with("QZXWV", {}));
    EXPECT_FALSE(en::is_correct_with("qzx42", {.ignore_uppercase = true}));
    EXPECT_TRUE(en::is_correct_with("qzx42", {.ignore_numbers = true}));
}

TEST_F(UserDictionary, ReadsFilesLeniently) {
    write(dir / "d.txt", "alpha\r\nbeta\n  Hello\ntwo words\n\xff\xfe\ngamma");
    EXPECT_EQ(read_dictionary_file(dir / "d.txt"), (std::vector<std::string>{"alpha", "beta", "hello", "gamma"}));
    write(dir / "cr.txt", "one\rtwo\r");
    EXPECT_TRUE(read_dictionary_file(dir / "cr.txt").empty());
    EXPECT_TRUE(read_dictionary_file(dir / "missing.txt").empty());
    std::string many;
    for (int i = 0; i < 150000; ++i) many += "w" + std::to_string(i) + "\n";
    write(dir / "many.txt", many);
    const auto words = read_dictionary_file(dir / "many.txt");
    ASSERT_EQ(words.size(), 100000u);
    EXPECT_EQ(words.front(), "w0");
    EXPECT_EQ(words.back(), "w99999");
    std::string big(999996, 'x');
    big = "first\n" + big.substr(6) + "\nlast\n";
    write(dir / "big.txt", big);
    // The byte limit cuts "last" to a line of its own.
    EXPECT_EQ(read_dictionary_file(dir / "big.txt"), (std::vector<std::string>{"first", "las"}));
}

TEST_F(UserDictionary, LoadsOnce) {
    write(dir / "d.txt", "alpha\nbeta\n");
    EXPECT_EQ(load_user_dictionary(dir / "d.txt"), (std::vector<std::string>{"alpha", "beta"}));
    const auto g = DICTIONARY_GENERATION.load();
    EXPECT_TRUE(load_user_dictionary(dir / "d.txt").empty());
    EXPECT_EQ(DICTIONARY_GENERATION.load(), g);
}

TEST_F(UserDictionary, AFullDictionaryTakesNoMoreWordsFromFiles) {
    for (int i = 0; i < 100000; ++i) add_zuva("w" + std::to_string(i));
    write(dir / "d.txt", "alpha\nbeta\n");
    const auto g = DICTIONARY_GENERATION.load();
    EXPECT_TRUE(load_user_dictionary(dir / "d.txt").empty());
    EXPECT_EQ(DICTIONARY_GENERATION.load(), g);
    // Saving merges nothing either, yet still writes every word it holds.
    ASSERT_TRUE(save_user_dictionary(dir / "d.txt", {}));
    EXPECT_FALSE(in_user_dictionary("alpha"));
    EXPECT_EQ(user_dictionary().size(), 100000u);
    EXPECT_EQ(read_dictionary_file(dir / "d.txt").size(), 100000u);
    // One word fewer, and the file's words come in again until the set is full.
    ASSERT_TRUE(remove_zuva("w5"));
    write(dir / "d.txt", "alpha\nbeta\n");
    EXPECT_EQ(load_user_dictionary(dir / "d.txt"), std::vector<std::string>{"alpha"});
}

TEST_F(UserDictionary, AnEmptyDictionarySavesAnEmptyFile) {
    const fs::path file = dir / "custom-dictionary.txt";
    write(file, "gone\n");
    const std::string removed[] = {"gone"};
    ASSERT_TRUE(save_user_dictionary(file, removed));
    EXPECT_EQ(read(file), "");
    EXPECT_TRUE(user_dictionary().empty());
}

TEST_F(UserDictionary, SavesDurablyAndMergesTheFile) {
    const fs::path file = dir / "sub/folder/custom-dictionary.txt";
    add_zuva("zeta");
    add_zuva("alpha");
    ASSERT_TRUE(save_user_dictionary(file, {}));
    EXPECT_EQ(read(file), "alpha\nzeta\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // A new file takes the usual bits less the umask, as any file the program creates.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
    // Another run added a word; a removed word goes from both.
    write(file, "alpha\nzeta\nother\n");
    const std::string removed[] = {"zeta"};
    ASSERT_TRUE(save_user_dictionary(file, removed));
    EXPECT_EQ(read(file), "alpha\nother\n");
    EXPECT_EQ(user_dictionary(), (std::vector<std::string>{"alpha", "other"}));
    // No temporary file is left beside it.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(file.parent_path())) ++entries;
    EXPECT_EQ(entries, 1u);
    // Words of the file come back into an emptied set.
    clear();
    ASSERT_TRUE(save_user_dictionary(file, {}));
    EXPECT_EQ(read(file), "alpha\nother\n");
}

TEST_F(UserDictionary, SaveOntoAFolderFailsAndLeavesNothing) {
    fs::create_directories(dir / "taken");
    add_zuva("alpha");
    auto r = save_user_dictionary(dir / "taken", {});
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1u);
    EXPECT_TRUE(fs::is_empty(dir / "taken"));
}

// A folder that cannot be made fails the save with the system's own text, and nothing is written.
TEST_F(UserDictionary, AFolderThatCannotBeMadeGivesTheSystemsError) {
    write(dir / "plain", "not a folder");
    add_zuva("alpha");
    auto r = save_user_dictionary(dir / "plain" / "sub" / "d.txt", {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), std::make_error_code(std::errc::not_a_directory).message());
    EXPECT_EQ(read(dir / "plain"), "not a folder");
}

TEST_F(UserDictionary, PredictableTemporaryNamesAreNotFollowed) {
    // A link planted where a predictable temporary name would be cannot redirect the write.
    const fs::path file = dir / "custom-dictionary.txt";
    const fs::path victim = dir / "victim";
    write(victim, "keep");
    fs::create_symlink(victim, dir / (".custom-dictionary.txt." + std::to_string(::getpid()) + ".tmp"));
    add_zuva("alpha");
    ASSERT_TRUE(save_user_dictionary(file, {}));
    EXPECT_EQ(read(victim), "keep");
    EXPECT_EQ(read(file), "alpha\n");
}

}  // namespace
}  // namespace quirewell::proof
