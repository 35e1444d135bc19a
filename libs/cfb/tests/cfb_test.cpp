/*
 * Checks the compound-file reader and writer against each other and against olefile. Written files
 * go through our reader and, where olefile is available, through that as well, while corpus files
 * are listed by both and compared entry by entry. Other tests work below the library, walking or
 * patching raw header, FAT and directory bytes to prove the on-disk layout or to provoke one
 * particular refusal. Those patches use fixed offsets and rely on the 512-byte sectors of version
 * 3 and on how the writer places its sectors.
 */
#include "cfb/cfb.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <sstream>

#include "cfb/tests/cfb_peer.hpp"

namespace cfb = quirewell::cfb;
using qw_test::read_bytes;
using qw_test::testdata;
using qw_test::unhex;

namespace {

// What olefile sees in a compound file: path -> (is stream, contents).
using Listing = std::map<std::string, std::pair<bool, std::vector<std::uint8_t>>>;

// Prints one line per entry: S or D, the path in hex, the contents in hex. Hex keeps spaces,
// control characters and non-ASCII names from breaking the whitespace-separated fields.
const char* kOleDump = R"PY(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
for parts in ole.listdir(streams=True, storages=True):
    path = '/'.join(parts)
    kind = ole.get_type(path)
    data = ole.openstream(path).read() if kind == olefile.STGTY_STREAM else b''
    print('S' if kind == olefile.STGTY_STREAM else 'D', ('/' + path).encode('utf-8').hex(), data.hex())
)PY";

// Gives nothing when the script fails, which callers must tell apart from an empty listing. The
// paths start with a slash because the script adds one.
std::optional<Listing> olefile_listing(const std::filesystem::path& file) {
    auto out = qw_test::run_python(kOleDump, {file.string()});
    if (!out) return std::nullopt;
    Listing l;
    std::istringstream in(*out);
    std::string kind, path, data;
    while (in >> kind >> path) {
        data.clear();
        // A storage or an empty stream prints nothing after the last space. Extracting with >>
        // there would skip the newline and take the next line's S or D as data, so the next
        // character is looked at first.
        if (in.peek() == ' ') {
            in.get();
            if (in.peek() != '\n') in >> data;
        }
        auto p = unhex(path);
        l[std::string(p.begin(), p.end())] = {kind == "S", unhex(data)};
    }
    return l;
}

// Builds the same shape as olefile_listing, so the two maps can be compared directly.
Listing our_listing(const cfb::File& f) {
    Listing l;
    for (const auto& e : f.entries()) {
        if (e.kind == cfb::Kind::stream) {
            auto data = f.read(e.path);
            // A function that returns a value can't use ASSERT, so a failed read is recorded here
            // and entered as an empty stream.
            EXPECT_TRUE(data) << e.path << ": " << (data ? "" : data.error().message());
            // The size the directory states must agree with the number of bytes that reading
            // yields.
            EXPECT_EQ(data ? data->size() : 0, e.size) << e.path;
            l[e.path] = {true, data ? *data : std::vector<std::uint8_t>{}};
        } else {
            l[e.path] = {false, {}};
        }
    }
    return l;
}

// The standard fixes the mt19937 sequence, so a seed gives the same bytes on each platform.
// Distinct seeds make swapped streams show up as a mismatch.
std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> v(n);
    std::mt19937 rng(seed);
    for (auto& b : v) b = static_cast<std::uint8_t>(rng());
    return v;
}

// ---------------------------------------------------------------------------------------
// Reading files other programs wrote.

TEST(CfbRead, CorpusFilesMatchOlefile) {
    QW_NEED_TOOL(qw_test::python_has("olefile"), "python3-olefile");
    for (const char* name :
         {"cfb/date.xls", "cfb/equation.doc", "cfb/test_2006ml.doc", "docx-encrypted/example_password.docx"}) {
        SCOPED_TRACE(name);
        auto bytes = read_bytes(testdata(name));
        // A missing test file reads as empty and stops here rather than as a confusing parse
        // error.
        ASSERT_FALSE(bytes.empty());
        auto file = cfb::File::open(bytes);
        ASSERT_TRUE(file) << file.error().message();
        EXPECT_EQ(file->version(), 3);
        auto theirs = olefile_listing(testdata(name));
        ASSERT_TRUE(theirs);
        Listing ours = our_listing(*file);
        // Equal sizes, together with finding each of olefile's paths in ours below, prove that the
        // two sets of paths are the same.
        ASSERT_EQ(ours.size(), theirs->size());
        for (const auto& [path, value] : *theirs) {
            SCOPED_TRACE(path);
            auto it = ours.find(path);
            ASSERT_NE(it, ours.end());
            EXPECT_EQ(it->second.first, value.first);
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole streams.
            EXPECT_TRUE(it->second.second == value.second);
        }
    }
}

// Lookup ignores letter case, and the leading slash may be absent or doubled. A path that
// continues below a stream finds nothing, and a name is found only in its own storage.
TEST(CfbRead, LooksUpPathsAsTheFormatComparesNames) {
    auto bytes = read_bytes(testdata("cfb/test_2006ml.doc"));
    auto file = cfb::File::open(bytes);
    ASSERT_TRUE(file);
    struct Case {
        const char* path;
        bool stream;
        bool storage;
    } cases[] = {
        {"/WordDocument", true, false},
        {"WordDocument", true, false},
        {"//WORDdocument", true, false},
        {"/1Table", true, false},
        {"/ObjectPool", false, true},
        {"/objectpool/_1542026136/Workbook", true, false},
        {"/ObjectPool/_1542026122/PowerPoint Document", true, false},
        {"/ObjectPool/_1542026122/Pictures", true, false},  // an empty stream
        {"/ObjectPool/_1542026120/\x01Ole10Native", true, false},
        {"/ObjectPool/Workbook", false, false},
        {"/WordDocument/x", false, false},
        {"/Missing", false, false},
        {"/", false, true},  // the root
    };
    // Both questions are asked for each path: a stream must not pass for a storage, and a missing
    // path must be neither.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(file->is_stream(c.path), c.stream);
        EXPECT_EQ(file->is_storage(c.path), c.storage);
    }
    // An empty stream is a successful read of zero bytes, while an absent one is an error that
    // quotes the path as it was given.
    auto empty = file->read("/ObjectPool/_1542026122/Pictures");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    auto missing = file->read("/Nope");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "no stream `/Nope`");
    // Names with characters beyond ASCII come back as UTF-8.
    bool found = false;
    // The two bytes are the UTF-8 form of U+00CB, which the directory stores as a single UTF-16
    // unit.
    for (const auto& e : file->entries())
        if (e.path.starts_with("/MsoDataStore/") && e.path.find("\xC3\x8B") != std::string::npos) found = true;
    EXPECT_TRUE(found);
}

TEST(CfbRead, SignatureCheck) {
    auto bytes = read_bytes(testdata("cfb/date.xls"));
    EXPECT_TRUE(cfb::has_signature(bytes));
    // The signature is eight bytes long, so seven correct ones are not enough.
    EXPECT_FALSE(cfb::has_signature(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 7)));
    EXPECT_FALSE(cfb::has_signature(cfb::as_bytes("PK\x03\x04 not a compound file")));
}

// ---------------------------------------------------------------------------------------
// Writing, checked by olefile and by our reader.

struct Written {
    // paths[i] belongs to data[i]; both vectors must have the same length, since streams() indexes
    // them together.
    std::vector<std::string> paths;
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<cfb::NewStream> streams() const {
        std::vector<cfb::NewStream> s;
        for (std::size_t i = 0; i < paths.size(); ++i) s.push_back({paths[i], data[i]});
        return s;
    }
};

Written sample_set() {
    Written w;
    // The sizes sit on and beside the format's edges: 64 bytes is a mini sector, 512 a version 3
    // sector, and 4096 the cutoff from which a stream gets sectors of its own instead of space in
    // the mini stream.
    std::size_t sizes[] = {0, 1, 63, 64, 65, 4095, 4096, 4097, 20000, 511, 512, 513};
    // The names cover a missing leading slash, a control character, non-ASCII letters and nested
    // storages. "\x06" stands as a separate literal because the D and a of DataSpaces are hex
    // digits and would be taken into the escape; the P of Primary is not, so that one needs no
    // split.
    const char* paths[] = {"/Empty",
                           "/One",
                           "\x06"
                           "DataSpaces/Version",
                           "\x06"
                           "DataSpaces/DataSpaceInfo/StrongEncryptionDataSpace",
                           "\x06"
                           "DataSpaces/TransformInfo/StrongEncryptionTransform/\x06Primary",
                           "/Just below the cutoff",
                           "/Exactly the cutoff",
                           "EncryptedPackage",
                           "/Storage/Big",
                           "/Storage/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC",
                           "/Storage/Deeper/Still/A",
                           "/Storage/Deeper/Still/B"};
    // sizes and paths run in parallel, so an added size needs a path at the same position. The
    // index is also the seed, which gives each stream its own contents.
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        w.paths.push_back(paths[i]);
        w.data.push_back(pattern(sizes[i], static_cast<unsigned>(i)));
    }
    return w;
}

// Reads each stream back with our reader first, then with olefile. An ASSERT that fails here
// leaves only this helper, not the test that called it.
void expect_round_trip(const Written& w, const std::vector<std::uint8_t>& bytes, int version) {
    auto file = cfb::File::open(bytes);
    ASSERT_TRUE(file) << file.error().message();
    EXPECT_EQ(file->version(), version);
    for (std::size_t i = 0; i < w.paths.size(); ++i) {
        SCOPED_TRACE(w.paths[i]);
        auto data = file->read(w.paths[i]);
        ASSERT_TRUE(data) << data.error().message();
        EXPECT_TRUE(*data == w.data[i]);
    }
    // Without olefile the check ends here, with our own reader's results already recorded.
    if (!quirewell::testing::tool_present(qw_test::python_has("olefile"), "python3-olefile")) return;
    qw_test::TempDir dir;
    auto path = dir.path / "written.cfb";
    qw_test::write_bytes(path, bytes);
    auto theirs = olefile_listing(path);
    ASSERT_TRUE(theirs);
    std::size_t streams = 0;
    // The flag adds 1 for a stream and 0 for a storage. Storages appear in the listing though
    // nobody asked for them by name, so only streams can be compared with the number written.
    for (const auto& [p, v] : *theirs) streams += v.first;
    EXPECT_EQ(streams, w.paths.size());
    for (std::size_t i = 0; i < w.paths.size(); ++i) {
        // Some sample paths have no leading slash, but the keys of the listing do.
        std::string p = w.paths[i].starts_with("/") ? w.paths[i] : "/" + w.paths[i];
        SCOPED_TRACE(p);
        auto it = theirs->find(p);
        ASSERT_NE(it, theirs->end());
        EXPECT_TRUE(it->second.first);
        EXPECT_TRUE(it->second.second == w.data[i]);
    }
}

TEST(CfbWrite, StreamsOfEverySizeReadBackInBothVersions) {
    Written w = sample_set();
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        auto bytes = cfb::write(w.streams(), version);
        ASSERT_TRUE(bytes) << bytes.error().message();
        // The file must be a whole number of sectors, 512 bytes each in version 3 and 4096 in
        // version 4.
        EXPECT_EQ(bytes->size() % (version == 3 ? 512 : 4096), 0u);
        expect_round_trip(w, *bytes, version);
    }
}

TEST(CfbWrite, LargeFileNeedsTheDifat) {
    // More than 109 FAT sectors (each maps 128 sectors of 512 bytes) forces DIFAT sectors.
    Written w;
    w.paths = {"/Huge", "/Small", "/Other/Big"};
    // 9 MiB and 5 bytes fill 18433 sectors, which need at least 145 FAT sectors. The header has
    // room to list 109, so the rest must go into DIFAT sectors.
    w.data = {pattern(9 * 1024 * 1024 + 5, 1), pattern(100, 2), pattern(70000, 3)};
    auto bytes = cfb::write(w.streams());
    ASSERT_TRUE(bytes) << bytes.error().message();
    const std::uint8_t* h = bytes->data();
    // The header keeps the number of DIFAT sectors at offset 72, little-endian.
    std::uint32_t difat_sectors = h[72] | (h[73] << 8) | (h[74] << 16) | (h[75] << 24);
    EXPECT_GE(difat_sectors, 1u);
    expect_round_trip(w, *bytes, 3);
}

// The root itself is not among the entries, so a file without streams lists nothing.
TEST(CfbWrite, EmptySetGivesAnEmptyRoot) {
    auto bytes = cfb::write({});
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto file = cfb::File::open(*bytes);
    ASSERT_TRUE(file) << file.error().message();
    EXPECT_TRUE(file->entries().empty());
}

// The directory of a written file must be a valid red-black tree per storage, ordered as
// the format orders names (shorter first, then upper-cased units), so that strict readers
// that search the tree find every entry.
TEST(CfbWrite, DirectoryTreesAreOrderedRedBlackTrees) {
    // The counts include full trees (1, 3, 7) and trees one node larger (2, 4, 8), where colouring
    // and balance change.
    for (std::size_t count : {1u, 2u, 3u, 4u, 7u, 8u, 20u, 40u}) {
        SCOPED_TRACE(count);
        // Lengths and first letters vary separately, so length-first order differs from
        // alphabetical order: "ccccc4" must come after the shorter "vvvv3". The number at the end
        // keeps the names distinct.
        std::vector<std::string> names;
        for (std::size_t i = 0; i < count; ++i)
            names.push_back(std::string(1 + i % 5, static_cast<char>('a' + (i * 7) % 26)) + std::to_string(i));
        std::vector<std::vector<std::uint8_t>> data(count, std::vector<std::uint8_t>{1, 2, 3});
        std::vector<cfb::NewStream> streams;
        for (std::size_t i = 0; i < count; ++i) streams.push_back({"/S/" + names[i], data[i]});
        auto bytes = cfb::write(streams);
        ASSERT_TRUE(bytes);
        // Walk the raw directory (small files: one directory sector chain read via the FAT).
        const auto& b = *bytes;
        auto u32 = [&](std::size_t off) {
            return std::uint32_t(b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (b[off + 3] << 24));
        };
        // Offset 48 of the header holds the first sector of the directory.
        std::uint32_t first_dir = u32(48);
        std::vector<std::size_t> entry_offsets;
        // Takes the FAT to be sector 0, directly after the 512-byte header, and all links to lie
        // in it, which holds while the file has at most 128 sectors. Values from 0xFFFFFFFA up are
        // markers, not sectors, and end the chain. Each sector holds four entries of 128 bytes.
        for (std::uint32_t s = first_dir; s < 0xFFFFFFFA; s = u32(512 + 4 * s))
            for (std::size_t k = 0; k < 4; ++k) entry_offsets.push_back(512 + 512 * std::size_t{s} + 128 * k);
        auto name_of = [&](std::uint32_t e) {
            std::size_t off = entry_offsets[e];
            // The length at offset 64 counts bytes and includes the terminating zero unit: "a0" is
            // stored as 6, and 6 / 2 - 1 gives 2 units.
            std::size_t len = (b[off + 64] | (b[off + 65] << 8)) / 2 - 1;
            std::u16string n;
            for (std::size_t i = 0; i < len; ++i) n.push_back(char16_t(b[off + 2 * i] | (b[off + 2 * i + 1] << 8)));
            return n;
        };
        // Upper-casing only a to z is enough because the names made above hold nothing but ASCII
        // letters and digits.
        auto less = [](const std::u16string& x, const std::u16string& y) {
            if (x.size() != y.size()) return x.size() < y.size();
            for (std::size_t i = 0; i < x.size(); ++i) {
                char16_t a = x[i] >= 'a' && x[i] <= 'z' ? x[i] - 32 : x[i];
                char16_t c = y[i] >= 'a' && y[i] <= 'z' ? y[i] - 32 : y[i];
                if (a != c) return a < c;
            }
            return false;
        };
        // Storage "S" is the root's only child.
        std::uint32_t s_entry = u32(entry_offsets[0] + 76);
        // Offset 76 of a storage's entry names the root of the tree that holds its children.
        std::uint32_t tree = u32(entry_offsets[s_entry] + 76);
        std::vector<std::u16string> inorder;
        // Minus one means not yet known; the first missing child that the walk reaches sets the
        // height the others must match.
        int black_height = -1;
        // Visits left subtree, node, right subtree, so the names come out in tree order. The count
        // passed down is the number of black nodes above e. A black root with two red children
        // reaches each of its four missing children with a count of 1.
        std::function<void(std::uint32_t, int, bool)> walk = [&](std::uint32_t e, int blacks, bool parent_red) {
            if (e == 0xFFFFFFFF) {
                if (black_height < 0) black_height = blacks;
                EXPECT_EQ(blacks, black_height) << "unequal black heights";
                return;
            }
            // The byte at offset 67 is the colour, 0 for red and 1 for black; offsets 68 and 72
            // hold the left and right links.
            bool red = b[entry_offsets[e] + 67] == 0;
            EXPECT_FALSE(red && parent_red) << "red node with a red parent";
            walk(u32(entry_offsets[e] + 68), blacks + !red, red);
            inorder.push_back(name_of(e));
            walk(u32(entry_offsets[e] + 72), blacks + !red, red);
        };
        EXPECT_EQ(b[entry_offsets[tree] + 67], 1) << "the tree's root must be black";
        walk(tree, 0, false);
        // A sorted list alone would not reveal entries that the tree can't reach, so the count is
        // checked too.
        ASSERT_EQ(inorder.size(), count);
        EXPECT_TRUE(std::is_sorted(inorder.begin(), inorder.end(), less));
    }
}

TEST(CfbWrite, RefusesBadPaths) {
    std::vector<std::uint8_t> d{1};
    struct Case {
        // Written together in this order. A clash between a stream and a storage must give the
        // same message whichever comes first, and names that differ only in case count as the
        // same.
        std::vector<std::string> paths;
        const char* message;
    } cases[] = {
        {{"/a/b", "/a/b"}, "the stream `/a/b` is given twice"},
        {{"/a/b", "/A/B"}, "the stream `/A/B` is given twice"},
        {{"/a/b", "/a"}, "`/a` is both a storage and a stream"},
        {{"/a", "/a/b"}, "`/a` is both a storage and a stream"},
        {{"/"}, "a stream has an empty path"},
        {{""}, "a stream has an empty path"},
        {{"/1234567890123456789012345678901x"},
         "the name `1234567890123456789012345678901x` is longer than 31 characters"},
        {{"/a:b"}, "the name `a:b` holds a character that compound files forbid"},
        {{"/a\\b"}, "the name `a\\b` holds a character that compound files forbid"},
        {{"/wow!"}, "the name `wow!` holds a character that compound files forbid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<cfb::NewStream> streams;
        for (const auto& p : c.paths) streams.push_back({p, d});
        auto r = cfb::write(streams);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), c.message);
    }
    // 31 units is the longest name; a character beyond U+FFFF takes two.
    std::string longest(31, 'x');
    EXPECT_TRUE(cfb::write(std::vector<cfb::NewStream>{{"/" + longest, d}}));
    // This has 31 characters but 32 UTF-16 units, as the last one needs a surrogate pair.
    std::string astral = std::string(30, 'x') + "\xF0\x9F\x98\x80";
    EXPECT_FALSE(cfb::write(std::vector<cfb::NewStream>{{"/" + astral, d}}));
    // The path is fine here; the version, 5, is what gets refused.
    EXPECT_FALSE(cfb::write(std::vector<cfb::NewStream>{{"/a", d}}, 5));
}

// ---------------------------------------------------------------------------------------
// Damaged files: every fault is refused with an error, never a hang or a huge allocation.

struct Layout {
    // A whole version 3 file, patched in place by the tests; the methods below turn sector and
    // entry numbers into byte offsets in it.
    std::vector<std::uint8_t> bytes;
    std::uint32_t u32(std::size_t off) const {
        // The top byte is widened to unsigned before the shift, since shifting an int by 24 could
        // run into its sign bit.
        return bytes[off] | (bytes[off + 1] << 8) | (bytes[off + 2] << 16) | (std::uint32_t(bytes[off + 3]) << 24);
    }
    void set32(std::size_t off, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    // The header fills the first 512 bytes, so sector 0 starts at offset 512.
    std::size_t sector(std::uint32_t s) const { return 512 + 512 * std::size_t{s}; }
    // Gives the offset of the FAT slot for sector s, finding the FAT sector through the list at
    // header offset 76. For s = 130 that is the second listed FAT sector, slot 2. Only the first
    // 109 FAT sectors are listed there, so s must stay below 13952.
    std::size_t fat_entry(std::uint32_t s) const { return sector(u32(76 + 4 * (s / 128))) + 4 * (s % 128); }
    // Follows the directory's chain, four entries to a sector. Entry 5 takes one link and then
    // lies 128 bytes into that sector. The chain must be intact, so look up offsets before
    // damaging it.
    std::size_t dir_entry(std::uint32_t e) const {
        std::uint32_t s = u32(48);
        for (std::uint32_t k = 0; k < e / 4; ++k) s = u32(fat_entry(s));
        return sector(s) + 128 * (e % 4);
    }
    // The entry whose name is `name` (ASCII), found by a linear scan.
    std::uint32_t entry_named(const std::string& name) const {
        // The loop has no bound of its own, so the name must exist in the directory.
        for (std::uint32_t e = 0;; ++e) {
            std::size_t off = dir_entry(e);
            std::string n;
            for (std::size_t i = 0; i < name.size(); ++i) n.push_back(static_cast<char>(bytes[off + 2 * i]));
            // The unit after the name must be zero, or "Big" would also match a longer name that
            // begins with it.
            if (n == name && bytes[off + 2 * name.size()] == 0) return e;
        }
    }
};

// Makes the 15 sectors the messages below count on: one for the FAT, two for the five directory
// entries, one for the mini FAT, one for the mini stream and ten for Big. Big is over the
// 4096-byte cutoff; Small and Other are below it and share the mini stream. Changing a size or a
// name here changes the expected numbers.
Layout damaged_base() {
    std::vector<std::uint8_t> big = pattern(5000, 7), small = pattern(300, 8), other = pattern(10, 9);
    std::vector<cfb::NewStream> s{{"/Big", big}, {"/Small", small}, {"/Dir/Other", other}};
    return {*cfb::write(s)};
}

TEST(CfbRead, DamagedFilesAreRefused) {
    struct Case {
        const char* what;
        // Patches a fresh copy of the base file, so the cases don't affect each other.
        std::function<void(Layout&)> damage;
        const char* path;  // read after opening; null: opening itself must fail
        // The full text when opening fails, but only the beginning when reading does, because a
        // loop message ends with a sector number that the table leaves out.
        const char* message;
    } cases[] = {
        {"truncated header", [](Layout& l) { l.bytes.resize(300); }, nullptr,
         "the file is too short for a compound-file header"},
        {"header only", [](Layout& l) { l.bytes.resize(512); }, nullptr, "the compound file has no sectors"},
        {"bad signature", [](Layout& l) { l.bytes[0] = 0; }, nullptr, "the compound-file signature is missing"},
        {"big-endian mark", [](Layout& l) { l.bytes[28] = 0xFF, l.bytes[29] = 0xFE; }, nullptr,
         "the byte-order mark isn't little-endian"},
        {"version 3 with 4096-byte sectors", [](Layout& l) { l.bytes[30] = 12; }, nullptr,
         "unsupported compound-file version 3 with sector shift 12"},
        {"too many FAT sectors", [](Layout& l) { l.set32(44, 1000); }, nullptr,
         "the header claims 1000 FAT sectors in a file of 15 sectors"},
        {"FAT sector outside", [](Layout& l) { l.set32(76, 500); }, nullptr, "FAT sector 500 lies outside the file"},
        {"FAT listed twice", [](Layout& l) { l.set32(44, 2), l.set32(80, 0); }, nullptr,
         "FAT sector 0 is listed twice"},
        {"directory chain loops", [](Layout& l) { l.set32(l.fat_entry(l.u32(48)), l.u32(48)); }, nullptr,
         "the directory chain loops back to sector 1"},
        {"directory outside", [](Layout& l) { l.set32(48, 4000); }, nullptr,
         "the directory chain points to sector 4000, outside the file"},
        {"first entry not root", [](Layout& l) { l.bytes[l.dir_entry(0) + 66] = 1; }, nullptr,
         "the first directory entry isn't the root"},
        {"sibling points at itself",
         [](Layout& l) {
             auto e = l.entry_named("Big");
             // Offset 68 is the left-sibling link, so the entry becomes its own left child.
             l.set32(l.dir_entry(e) + 68, e);
         },
         nullptr, "the directory tree has a cycle through entry 1"},
        {"storage child points back at the root", [](Layout& l) { l.set32(l.dir_entry(l.entry_named("Dir")) + 76, 0); },
         nullptr, "the directory tree has a cycle through entry 0"},
        {"link to a missing entry", [](Layout& l) { l.set32(l.dir_entry(l.entry_named("Small")) + 72, 4000); }, nullptr,
         "directory entry 0 links to missing entry 4000"},
        {"unused entry linked", [](Layout& l) { l.bytes[l.dir_entry(l.entry_named("Small")) + 66] = 0; }, nullptr,
         "directory entry 2 has the bad type 0"},
        {"big stream chain loops",
         [](Layout& l) {
             auto start = l.u32(l.dir_entry(l.entry_named("Big")) + 116);
             // Sends the stream's second sector back to its first. This counts on the writer
             // giving Big consecutive sectors.
             l.set32(l.fat_entry(start + 1), start);
         },
         "/Big", "a stream chain loops back to sector"},
        {"big stream chain too short",
         [](Layout& l) { l.set32(l.fat_entry(l.u32(l.dir_entry(l.entry_named("Big")) + 116)), 0xFFFFFFFE); }, "/Big",
         "stream `Big` ends before its 5000 bytes"},
        {"big stream size beyond the file",
         [](Layout& l) { l.set32(l.dir_entry(l.entry_named("Big")) + 120, 0x7FFFFFFF); }, "/Big",
         "stream `Big` claims 2147483647 bytes, more than the file holds"},
        {"mini stream chain loops",
         [](Layout& l) {
             auto start = l.u32(l.dir_entry(l.entry_named("Small")) + 116);
             // Header offset 60 holds the first mini FAT sector. Small's 300 bytes take five mini
             // sectors, and the third is linked back to the second, so the loop doesn't pass
             // through the start of the chain.
             l.set32(l.sector(l.u32(60)) + 4 * (start + 2), start + 1);
         },
         "/Small", "a mini stream chain loops back to sector"},
        {"mini stream sector outside", [](Layout& l) { l.set32(l.dir_entry(l.entry_named("Small")) + 116, 3000); },
         "/Small", "a mini stream chain points to sector 3000, outside the file"},
        {"root claims a huge mini stream", [](Layout& l) { l.set32(l.dir_entry(0) + 120, 0x7FFFFFF0); }, nullptr,
         "the mini stream claims 2147483632 bytes, more than the file holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layout l = damaged_base();
        c.damage(l);
        auto file = cfb::File::open(l.bytes);
        if (!c.path) {
            ASSERT_FALSE(file);
            EXPECT_EQ(file.error().message(), c.message);
            continue;
        }
        // Damage confined to one stream's chain or size must not stop the file from opening; it
        // shows when that stream is read.
        ASSERT_TRUE(file) << file.error().message();
        auto r = file->read(c.path);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().message().starts_with(c.message)) << r.error().message();
    }
}

TEST(CfbRead, DifatLoopIsRefused) {
    // 8 MiB take 16384 sectors and so at least 128 FAT sectors, more than the 109 in the header,
    // which makes the writer add a DIFAT sector.
    std::vector<std::uint8_t> huge = pattern(8 * 1024 * 1024, 4);
    auto bytes = cfb::write(std::vector<cfb::NewStream>{{"/Huge", huge}});
    ASSERT_TRUE(bytes);
    Layout l{*bytes};
    std::uint32_t difat = l.u32(68);
    // An end marker here would mean that there is no DIFAT sector to patch.
    ASSERT_LT(difat, 0xFFFFFFFAu);
    // Claim more FAT sectors than listed and let the DIFAT sector point to itself.
    l.set32(44, l.u32(44) + 200);
    // The last four bytes of a DIFAT sector hold the number of the next one.
    l.set32(l.sector(difat) + 508, difat);
    auto file = cfb::File::open(l.bytes);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().message(), "DIFAT chain loops back to sector " + std::to_string(difat));
}

TEST(CfbRead, DeepNestingIsRefused) {
    // Storages 64 levels deep are read; one level more is refused, so that listing the
    // paths of a small file can't take memory quadratic in its size.
    std::vector<std::uint8_t> d{7};
    auto nested = [&](int storages) {
        std::string path;
        for (int i = 0; i < storages; ++i) path += "/s";
        return *cfb::write(std::vector<cfb::NewStream>{{path + "/leaf", d}});
    };
    auto ok = nested(64);
    auto file = cfb::File::open(ok);
    ASSERT_TRUE(file) << file.error().message();
    // The 64 storages and the leaf; the root isn't counted.
    EXPECT_EQ(file->entries().size(), 65u);
    // The writer refuses to go deeper; a file made so by patching a link is refused by the reader.
    std::string path;
    for (int i = 0; i < 65; ++i) path += "/s";
    auto too_deep = cfb::write(std::vector<cfb::NewStream>{{path + "/leaf", d}});
    ASSERT_FALSE(too_deep);
    EXPECT_EQ(too_deep.error().message(), "storages are nested more than 64 levels deep");
    // Turn the leaf stream of a 64-deep file into a storage whose child is a new stream entry.
    Layout l{ok};
    // The root, 64 storages and the leaf make 66 entries. They take 17 directory sectors with room
    // for 68, which leaves slots to spare.
    std::uint32_t leaf = l.entry_named("leaf");
    l.bytes[l.dir_entry(leaf) + 66] = 1;  // now a storage
    std::uint32_t spare = leaf + 1;       // an unused slot of the directory
    // The leaf now stands at level 65 and has a child, one level more than is allowed.
    l.set32(l.dir_entry(leaf) + 76, spare);
    std::size_t e = l.dir_entry(spare);
    l.bytes[e] = 'x';
    // The name length in bytes: one unit for the x and one for the terminating zero.
    l.bytes[e + 64] = 4;
    // Type 2 marks a stream.
    l.bytes[e + 66] = 2;
    auto refused = cfb::File::open(l.bytes);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "storages are nested more than 64 levels deep");
}

TEST(CfbRead, ShortLastSectorReadsAsZeros) {
    // Some writers leave out the padding of the last sector.
    std::vector<std::uint8_t> data = pattern(4100, 5);
    auto bytes = cfb::write(std::vector<cfb::NewStream>{{"/Tail", data}});
    ASSERT_TRUE(bytes);
    // Works because the writer puts the stream's last sector at the end of the file.
    bytes->resize(bytes->size() - 508);  // the stream's last 4 bytes stay
    auto file = cfb::File::open(*bytes);
    ASSERT_TRUE(file) << file.error().message();
    auto r = file->read("/Tail");
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_TRUE(*r == data);
}

}  // namespace

namespace {

// A stream whose sectors follow each other is viewed in place; one in the mini stream, or cut
// into pieces, is not, and reading gives the same bytes either way.
TEST(CfbRead, ViewsStreamsStoredInOnePiece) {
    // 20000 bytes get sectors of their own, while 100 bytes go into the mini stream.
    std::vector<std::uint8_t> big(20000), small(100, 7);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31);
    std::vector<cfb::NewStream> streams = {{"Big", big}, {"Small", small}};
    auto bytes = cfb::write(streams);
    ASSERT_TRUE(bytes);
    auto file = cfb::File::open(*bytes);
    ASSERT_TRUE(file);
    auto view = file->view("/Big");
    ASSERT_TRUE(view);
    EXPECT_TRUE(std::equal(view->begin(), view->end(), big.begin(), big.end()));
    // The view must point into the buffer that was opened, so that buffer has to outlive it.
    EXPECT_GE(view->data(), bytes->data());
    EXPECT_LE(view->data() + view->size(), bytes->data() + bytes->size());
    // No view means only that the stream can't be shown in place; a stream that exists and one
    // that doesn't look alike here.
    EXPECT_FALSE(file->view("/Small"));
    EXPECT_FALSE(file->view("/Missing"));
    EXPECT_EQ(*file->read("/Big"), big);
}

}  // namespace

namespace {

// Stores the sectors of stream `name` in the reverse order (a version 3 file), so that each
// sector of its chain lies before the one before it.
void store_backwards(Layout& l, const std::string& name) {
    const std::size_t e = l.dir_entry(l.entry_named(name));
    std::vector<std::uint32_t> chain;
    // Collects the sectors in stream order before anything is changed.
    for (std::uint32_t s = l.u32(e + 116); s < 0xFFFFFFFA; s = l.u32(l.fat_entry(s))) chain.push_back(s);
    // The same sectors from highest to lowest. A chain 5, 6, 7 gives the slots 7, 6, 5, so no
    // sectors are added and the file keeps its size.
    std::vector<std::uint32_t> slots = chain;
    std::sort(slots.begin(), slots.end());
    std::reverse(slots.begin(), slots.end());
    // Source and target sectors are the same set, so copying without a snapshot would overwrite
    // sectors that are still to be read.
    std::vector<std::uint8_t> old = l.bytes;
    for (std::size_t k = 0; k < chain.size(); ++k)
        std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(l.sector(chain[k])), 512,
                    l.bytes.begin() + static_cast<std::ptrdiff_t>(l.sector(slots[k])));
    // The start sector and the links must follow the moved data: in the example the entry starts
    // at 7, then 7 leads to 6, 6 to 5, and 5 gets the end marker.
    l.set32(e + 116, slots[0]);
    for (std::size_t k = 0; k < slots.size(); ++k)
        l.set32(l.fat_entry(slots[k]), k + 1 < slots.size() ? slots[k + 1] : 0xFFFFFFFE);
}

// A stream in pieces is read in ranges through its chain, with the bytes `read` gives.
TEST(CfbRead, ReadsRangesOfStreamsInPieces) {
    const std::vector<std::uint8_t> big = pattern(5000, 11), small = pattern(300, 12);
    Layout l{*cfb::write(std::vector<cfb::NewStream>{{"/Big", big}, {"/Small", small}})};
    store_backwards(l, "Big");
    auto file = cfb::File::open(l.bytes);
    ASSERT_TRUE(file) << file.error().message();
    // The sectors are still adjacent in the file but in the wrong order, so they can't be shown as
    // one piece.
    EXPECT_FALSE(file->view("/Big"));
    EXPECT_EQ(*file->read("/Big"), big);
    auto r = file->reader("/Big");
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->size(), big.size());
    // The ranges cover the whole stream, single bytes at both ends, a pair across a sector edge,
    // and exactly one sector. 1030 bytes from 510 touch four sectors, and an empty range at the
    // very end is allowed.
    for (auto [off, n] : std::initializer_list<std::pair<std::size_t, std::size_t>>{
             {0, 5000}, {0, 1}, {511, 2}, {510, 1030}, {4999, 1}, {5000, 0}, {1024, 512}}) {
        // The filler makes bytes that the reader failed to write stand out.
        std::vector<std::uint8_t> got(n, 0xEE);
        ASSERT_TRUE(r->read(off, got)) << off << "+" << n;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), big.begin() + static_cast<std::ptrdiff_t>(off))) << off;
    }
    std::vector<std::uint8_t> past(2);
    // 4999 + 2 passes the end at 5000, so the whole read is refused rather than shortened.
    EXPECT_FALSE(r->read(4999, past));
    // A start beyond the end is refused even when no bytes are asked for, unlike the empty range
    // at 5000 above.
    EXPECT_FALSE(r->read(6000, std::span<std::uint8_t>()));
    // Small lies in the mini stream, so this takes the reader through the mini FAT as well.
    auto s = file->reader("/Small");
    ASSERT_TRUE(s);
    std::vector<std::uint8_t> all(300);
    ASSERT_TRUE(s->read(0, all));
    EXPECT_EQ(all, small);
    EXPECT_FALSE(file->reader("/Missing"));

    // A chain that loops is refused as reading refuses it.
    const std::size_t e = l.dir_entry(l.entry_named("Big"));
    // Links the first sector of the chain to itself. The earlier file and readers aren't used
    // after this change; the bytes are opened anew.
    l.set32(l.fat_entry(l.u32(e + 116)), l.u32(e + 116));
    auto looped = cfb::File::open(l.bytes);
    // Opening still succeeds, as the loop concerns one stream; asking for a reader is what fails,
    // with the message that reading gives.
    ASSERT_TRUE(looped);
    auto bad = looped->reader("/Big");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), looped->read("/Big").error().message());
}

TEST(CfbRead, RangesReachALastSectorCutShort) {
    std::vector<std::uint8_t> data = pattern(4100, 5);
    auto bytes = cfb::write(std::vector<cfb::NewStream>{{"/Tail", data}});
    ASSERT_TRUE(bytes);
    // Drops the 508 bytes of padding, so the last sector holds just the stream's last 4 bytes.
    bytes->resize(bytes->size() - 508);
    auto file = cfb::File::open(*bytes);
    ASSERT_TRUE(file);
    auto r = file->reader("/Tail");
    ASSERT_TRUE(r);
    std::vector<std::uint8_t> tail(10);
    // The range straddles the last edge: 6 bytes come from the full sector that ends at 4096 and 4
    // from the shortened one.
    ASSERT_TRUE(r->read(4090, tail));
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), data.begin() + 4090));
}

}  // namespace
