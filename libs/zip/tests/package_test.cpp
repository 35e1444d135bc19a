#include "zip/package.hpp"
#include "zip/archive.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <ostream>

#include <fmt/core.h>
#include <zlib.h>

#include "testing/files.hpp"
#include "testing/log_capture.hpp"
#include "testing/testdata.hpp"
#include "testing/zip_builder.hpp"

namespace quirewell::zip {
inline void PrintTo(const Rel& r, std::ostream* os) {
    *os << "Rel{" << r.id << ", " << r.kind << ", " << r.target << (r.external ? ", external}" : "}");
}
inline void PrintTo(const ZipError& e, std::ostream* os) { *os << e.message(); }
}  // namespace quirewell::zip

using namespace quirewell::zip;
using namespace quirewell::testing;

namespace {

Package open_ok(const std::string& zip) {
    auto p = Package::open(zip);
    EXPECT_TRUE(p) << (p ? "" : p.error().message());
    return p ? std::move(*p) : Package{};
}

ZipError open_error(const std::string& zip) {
    auto p = Package::open(zip);
    EXPECT_FALSE(p);
    return p ? ZipError{} : p.error();
}

Package from_parts(PartMap parts) { return Package{std::move(parts)}; }

TEST(PackageOpen, ReadsStoredAndDeflatedEntries) {
    std::string big(100000, 'x');
    Package p = open_ok(build_zip({{"a.txt", "alpha", 0}, {"word/document.xml", big}, {"empty", "", 8}}));
    ASSERT_EQ(p.parts.size(), 3u);
    EXPECT_EQ(p.parts.at("a.txt"), "alpha");
    EXPECT_EQ(p.parts.at("word/document.xml"), big);
    EXPECT_EQ(p.parts.at("empty"), "");
}

// A package another program wrote: its parts, the package's and the main part's relationships
// resolved to part names, and the content types by override and by extension.
TEST(PackageOpen, ReadsARealDocument) {
    const std::string bytes = file_bytes(std::string(testdata_dir()) + "/docx/Headers.docx");
    ASSERT_FALSE(bytes.empty());
    Package p = open_ok(bytes);
    EXPECT_EQ(p.parts.size(), 22u);
    ASSERT_TRUE(p.get("/word/document.xml"));
    EXPECT_EQ(p.get("word/media/image1.png")->size(), 71989u);

    const Rels package_rels = p.rels("");
    const Rel* main = package_rels.by_id("rId1");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->target, "word/document.xml");
    EXPECT_TRUE(rel_is(main->kind, "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument"));
    const Rels doc_rels = p.rels("word/document.xml");
    const Rel* header = doc_rels.by_id("rId7");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->target, "word/header1.xml");
    EXPECT_FALSE(header->external);
    for (const Rel& r : doc_rels.list)
        if (!r.external) {
            EXPECT_TRUE(p.get(r.target)) << r.id << " leads to " << r.target;
        }

    const ContentTypes types = ContentTypes::read(p);
    EXPECT_EQ(types.of("word/document.xml"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    EXPECT_EQ(types.of("/word/media/image1.png"), "image/png");
    EXPECT_EQ(types.of("word/_rels/document.xml.rels"), "application/vnd.openxmlformats-package.relationships+xml");
}

TEST(PackageOpen, RefusesWhatIsNotAnArchive) {
    for (std::string bytes : {std::string(), std::string("PK\x03\x04 not really"), std::string(100, 'z')}) {
        ZipError e = open_error(bytes);
        EXPECT_EQ(e.kind, ZipError::Kind::Zip);
        EXPECT_EQ(e.message(), "not a valid zip package: invalid Zip archive: Could not find EOCD");
    }
    std::string zip = build_zip({{"a", "1"}});
    std::string broken = zip;
    broken[broken.find("PK\x01\x02")] = 'X';
    EXPECT_EQ(open_error(broken).message(),
              "not a valid zip package: invalid Zip archive: Invalid Central Directory header");
}

TEST(PackageOpen, FoldersAreNotPartsAndLeadingSlashesGo) {
    Package p = open_ok(build_zip({{"word/", ""}, {"media\\", ""}, {"/word/a.xml", "A"}, {"//b", "B"}}));
    EXPECT_EQ(p.parts, (PartMap{{"b", "B"}, {"word/a.xml", "A"}}));
}

TEST(PackageOpen, LaterEntriesOfOneNameWin) {
    // Two central records of the same name count once; the later one is read.
    Package p = open_ok(build_zip({{"x", "first"}, {"y", "other"}, {"x", "second"}}));
    EXPECT_EQ(p.parts.at("x"), "second");
    // A name that differs only by its leading "/" is overwritten by the later entry.
    Package q = open_ok(build_zip({{"/z", "slash"}, {"z", "plain"}}));
    EXPECT_EQ(q.parts, (PartMap{{"z", "plain"}}));
}

TEST(PackageOpen, UnreadableEntriesAreLeftOutWithAWarning) {
    watch_warnings();
    ZipItem bad_deflate{"bad.xml", "zzzz", 8};
    bad_deflate.payload = std::string("\xFF\xFF\xFF\xFF", 4);
    ZipItem bad_crc{"crc.xml", "content"};
    bad_crc.crc = 12345;
    ZipItem truncated{"cut.xml", std::string(5000, 'q')};
    truncated.payload = raw_deflate(truncated.data).substr(0, 10);
    Package p = open_ok(
        build_zip({{"enc", "secret", 0, 0x0001}, {"bz", "BZh9", 12}, bad_deflate, bad_crc, truncated, {"ok", "fine"}}));
    EXPECT_EQ(p.parts, (PartMap{{"ok", "fine"}}));
    auto w = warnings();
    ASSERT_EQ(w.size(), 5u);
    const std::string pre = "quirewell_docx::package docx: ";
    EXPECT_EQ(w[0],
              pre + "skipping unreadable zip entry 0: unsupported Zip archive: Password required to decrypt file");
    EXPECT_EQ(w[1], pre + "skipping unreadable zip entry 1: unsupported Zip archive: Compression method not supported");
    EXPECT_EQ(w[2], pre + "zip entry bad.xml unreadable: corrupt deflate stream");
    EXPECT_EQ(w[3], pre + "zip entry crc.xml unreadable: Invalid checksum");
    EXPECT_EQ(w[4], pre + "zip entry cut.xml unreadable: incomplete deflate stream");
}

TEST(PackageOpen, DataPastTheEndOrABadLocalHeaderIsUnreadable) {
    watch_warnings();
    ZipItem liar{"liar", "abc", 0};
    liar.compressed_size = 1'000'000;
    Package p = open_ok(build_zip({liar, {"ok", "fine"}}));
    EXPECT_EQ(p.parts, (PartMap{{"ok", "fine"}}));
    auto w = warnings();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], "quirewell_docx::package docx: zip entry liar unreadable: i/o error");

    std::string zip = build_zip({{"a", "1"}, {"b", "2"}});
    zip[0] = 'X';  // the first local header
    Package q = open_ok(zip);
    EXPECT_EQ(q.parts, (PartMap{{"b", "2"}}));
    EXPECT_EQ(
        warnings().at(0),
        "quirewell_docx::package docx: skipping unreadable zip entry 0: invalid Zip archive: Invalid local file header");
}

// An Info-ZIP Unicode Path extra field naming an entry whose header holds `raw_name`; `crc_of`
// is the name its CRC-32 is of (the header's own name in a field that is up to date).
std::string unicode_path_field(std::string_view name, std::string_view crc_of) {
    std::string field;
    put16(field, 0x7075);
    put16(field, static_cast<uint16_t>(5 + name.size()));
    field += '\x01';
    put32(field, static_cast<uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(crc_of.data()), static_cast<uInt>(crc_of.size()))));
    field += name;
    return field;
}

TEST(PackageOpen, EntryNamesAreDecoded) {
    std::string utf8_name = "\xC3\xA9t\xC3\xA9.xml";
    ZipItem with_extra{"ete.xml", "3"};
    with_extra.extra = unicode_path_field(utf8_name, "ete.xml");
    Package p = open_ok(build_zip({{"\x82t\x82.txt", "1"},             // code page 437
                                   {"\xC3\xA9-utf8", "2", 8, 0x0800},  // UTF-8 flag
                                   {"bad\xFF", "4", 8, 0x0800},
                                   with_extra}));
    EXPECT_EQ(p.parts.count("\xC3\xA9t\xC3\xA9.txt"), 1u);
    EXPECT_EQ(p.parts.count("\xC3\xA9-utf8"), 1u);
    EXPECT_EQ(p.parts.count("bad\xEF\xBF\xBD"), 1u);
    EXPECT_EQ(p.parts.count(utf8_name), 1u);
}

// A Unicode Path field that no longer matches its header's name is stale and names nothing; two
// entries that share a name only through the field are refused, as other readers would read
// either one as that part.
TEST(PackageOpen, UnicodePathFieldsThatAreStaleOrAmbiguous) {
    ZipItem stale{"renamed.xml", "new"};
    stale.extra = unicode_path_field("old.xml", "something else");
    Package p = open_ok(build_zip({stale}));
    EXPECT_EQ(p.parts, (PartMap{{"renamed.xml", "new"}}));

    ZipItem shadow{"evil.bin", "replaced"};
    shadow.extra = unicode_path_field("word/document.xml", "evil.bin");
    for (const auto& items : {std::vector<ZipItem>{{"word/document.xml", "real"}, shadow},
                              std::vector<ZipItem>{shadow, {"word/document.xml", "real"}}}) {
        auto r = Archive::open(build_zip(items), 100);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), ZipError::zip("invalid Zip archive: Two entries are named `word/document.xml`, one "
                                           "through a Unicode path field"));
    }
}

TEST(PackageOpen, EntryCountLimit) {
    auto archive = [](int n) {
        std::vector<ZipItem> items;
        items.push_back({"real.xml", "r"});
        for (int i = 1; i < n; ++i) items.push_back({fmt::format("d{}/", i), "", 0});
        return build_zip(items);
    };
    EXPECT_EQ(open_ok(archive(20000)).parts.size(), 1u);
    EXPECT_EQ(open_error(archive(20001)), ZipError::limit("20001 zip entries"));
}

TEST(PackageOpen, DeclaredSizeLimit) {
    ZipItem at_limit{"at", "tiny"};
    at_limit.declared_size = 268'435'456;
    EXPECT_EQ(open_ok(build_zip({at_limit})).parts.at("at"), "tiny");
    ZipItem over{"/word/over.bin", "tiny"};
    over.declared_size = 268'435'457;
    EXPECT_EQ(open_error(build_zip({over})), ZipError::limit("part word/over.bin declares 268435457 bytes"));
}

TEST(PackageOpen, AnEntryThatInflatesPastItsAllowanceIsRefused) {
    uint32_t crc = 0;
    ZipItem bomb{"bomb", ""};
    bomb.payload = deflated_zeros(300ull << 20, &crc);
    bomb.crc = crc;
    bomb.declared_size = 10;
    EXPECT_EQ(open_error(build_zip({bomb})), ZipError::limit("part bomb decompresses past the size limit"));
}

TEST(PackageOpen, TheWholePackageHasAnAllowance) {
    uint32_t crc = 0;
    std::string payload = deflated_zeros(256ull << 20, &crc);
    std::vector<ZipItem> items;
    for (const char* name : {"a", "b"}) {
        ZipItem it{name, ""};
        it.payload = payload;
        it.crc = crc;
        it.declared_size = 256ull << 20;
        items.push_back(it);
    }
    items.push_back({"c-empty", ""});
    EXPECT_EQ(open_ok(build_zip(items)).parts.size(), 3u);  // 512 MiB in all, then an empty entry
    items.push_back({"d", "x"});
    EXPECT_EQ(open_error(build_zip(items)), ZipError::limit("part d decompresses past the size limit"));
}

TEST(PackageOpen, ManyEntriesDeclaringLargeSizesKeepOnlyTheRoomTheirDataFills) {
    // Each entry claims 200 MiB but holds a few bytes; the room reserved for each (16 MiB) is
    // given back once it is read, or the parts would hold hundreds of gigabytes.
    std::vector<ZipItem> items;
    for (int i = 0; i < 15000; ++i) {
        ZipItem it{fmt::format("p{}", i), "abc"};
        it.declared_size = 200ull << 20;
        items.push_back(it);
    }
    Package p = open_ok(build_zip(items));
    EXPECT_EQ(p.parts.size(), 15000u);
    std::size_t capacity = 0;
    for (const auto& [k, v] : p.parts) capacity += v.capacity();
    EXPECT_LT(capacity, 15000u * 4096);
}

TEST(PackageOpen, APartInflatesIntoTheRoomItsDeclaredSizeReserves) {
    // A few megabytes, as a large main part: read into exactly its declared size, without a
    // larger buffer on the way; a wrong declared size only costs room.
    std::string data;
    for (int i = 0; data.size() < (3u << 20) + 123; ++i) data += fmt::format("<w:t>{}</w:t>", i);
    const struct {
        std::optional<uint64_t> declared;
        bool exact;
    } cases[] = {{std::nullopt, true}, {data.size() - 5000, false}, {data.size() + 5000, false}, {1, false}};
    for (const auto& c : cases) {
        ZipItem it{"word/document.xml", data};
        it.declared_size = c.declared;
        const std::string zip = build_zip({it});
        Package p = open_ok(zip);
        const std::string* part = p.get("word/document.xml");
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(*part, data);
        if (!c.exact) continue;
        auto archive = Archive::open(zip, 10);
        ASSERT_TRUE(archive);
        auto entry = archive->open_entry(0);
        ASSERT_TRUE(entry);
        auto read = archive->read(*entry, data.size() + 1, data.size());
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, data);
        // The room of a large part: whole large pages less a few bytes (see
        // ALargePartsRoomIsWholeLargePages), the least that holds it.
        const std::size_t room = (data.size() + 64 + kLargePage - 1) / kLargePage * kLargePage - 64;
        EXPECT_EQ(read->capacity(), room);
        // Reserved short of it (a part beyond the reservation cap): once the text has filled
        // the room, it grows to the declared size at once instead of doubling past it.
        auto longer = archive->read(*entry, data.size() + 1, 1u << 20);
        ASSERT_TRUE(longer);
        EXPECT_EQ(*longer, data);
        EXPECT_EQ(longer->capacity(), room);
    }
}

// A large part's room is whole large pages less the few bytes the allocator and the string's
// terminator take, so that the memory holding it is mapped as whole large pages: none of its
// text, at its start or its end, is filled a small page at a time.
TEST(PackageOpen, ALargePartsRoomIsWholeLargePages) {
    for (const std::size_t size : {kLargePagesFrom, kLargePagesFrom + 1, 3 * kLargePage - 10, 3 * kLargePage + 11}) {
        SCOPED_TRACE(fmt::format("size {}", size));
        const std::string data(size, 'q');
        const std::string zip = build_zip({{"word/document.xml", data, 8}});
        Package p = open_ok(zip);
        const std::string* part = p.get("word/document.xml");
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(*part == data);
        const std::size_t room = part->capacity();
        EXPECT_GE(room, size);
        // Within a large page of the text, and a few bytes short of whole large pages.
        EXPECT_LT(room, size + kLargePage);
        EXPECT_GT((room + kLargePage - 1) / kLargePage * kLargePage - room, 0u);
        EXPECT_LE((room + kLargePage - 1) / kLargePage * kLargePage - room, 64u);
    }
}

// Parts of about a large page and more go into room asked to be backed by large pages, copied
// over from what was read before when an entry turns out longer than it declares: they read back
// exactly, stored or deflated, read at once or left for later.
TEST(PackageOpen, PartsOfLargePagesReadBackWhole) {
    struct Case {
        std::size_t size;
        std::optional<uint64_t> declared;  // none: the size
    };
    const Case cases[] = {
        {kLargePage - 1, {}},
        {kLargePage, {}},
        {kLargePage + 4097, {}},
        {kLargePagesFrom + kLargePage + 5, {}},
        {kLargePage + 4097, 4096},              // declared far too small: the room grows as it is read
        {3 * kLargePage + 11, kLargePage + 1},  // grows past what it declared, then again
    };
    for (const Case& c : cases)
        for (uint16_t method : {uint16_t(8), uint16_t(0)}) {
            SCOPED_TRACE(fmt::format("size {} declared {} method {}", c.size, c.declared.value_or(c.size), method));
            std::string data(c.size, '\0');
            for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + (i * 7919 + i / 4093) % 26);
            ZipItem item{"word/document.xml", data, method};
            item.declared_size = c.declared;
            const std::string zip = build_zip({item, {"small", "tiny"}});
            Package p = open_ok(zip);
            ASSERT_NE(p.get("word/document.xml"), nullptr);
            EXPECT_TRUE(*p.get("word/document.xml") == data);
            OpenOptions later;
            later.defer_from = 1u << 20;
            auto opened = Package::open(zip, later);
            ASSERT_TRUE(opened);
            // Left for later as its declared size asks.
            if (auto part = opened->take_deferred("word/document.xml")) {
                ASSERT_TRUE(std::move(*part).inflate());
            }
            EXPECT_TRUE(opened->parts.at("word/document.xml") == data);
        }
}

// Parts left to inflate later read as the opening would have read them, each into its own place
// (in a copy of the package, the copy's), and fail as the opening would have failed.
TEST(PackageOpen, LargePartsCanBeLeftToInflateLater) {
    std::string big;
    for (int i = 0; big.size() < (1u << 20) + 77; ++i) big += fmt::format("<w:p>{}</w:p>", i);
    const std::string other(1u << 20, 'o');
    const std::string zip = build_zip({{"small", "tiny"}, {"/word/document.xml", big}, {"media/big.bin", other, 0}});
    OpenOptions later;
    later.defer_from = 1u << 20;
    auto opened = Package::open(zip, later);
    ASSERT_TRUE(opened);
    Package p = std::move(*opened);
    EXPECT_EQ(p.parts, (PartMap{{"media/big.bin", ""}, {"small", "tiny"}, {"word/document.xml", ""}}));
    ASSERT_EQ(p.deferred.size(), 2u);

    Package copy = p;
    auto main = copy.take_deferred("/word/document.xml");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->declared_size(), big.size());
    EXPECT_FALSE(copy.take_deferred("word/document.xml"));
    EXPECT_FALSE(copy.take_deferred("small"));
    ASSERT_TRUE(std::move(*main).inflate());
    EXPECT_EQ(copy.parts.at("word/document.xml"), big);
    EXPECT_EQ(p.parts.at("word/document.xml"), "");
    ASSERT_TRUE(copy.inflate_deferred());
    EXPECT_TRUE(copy.deferred.empty());
    EXPECT_EQ(copy.parts, open_ok(zip).parts);

    ASSERT_TRUE(p.inflate_deferred());
    EXPECT_EQ(p.parts, open_ok(zip).parts);
}

TEST(PackageOpen, PartsLeftForLaterFailAsWhenOpened) {
    OpenOptions later;
    later.defer_from = 1u << 20;
    watch_warnings();
    ZipItem bad{"bad.xml", std::string(2u << 20, 'b')};
    bad.payload = std::string("\xFF\xFF\xFF\xFF", 4);
    const std::string with_bad = build_zip({bad, {"ok", "fine"}});
    auto p = Package::open(with_bad, later);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->inflate_deferred());
    EXPECT_EQ(p->parts, (PartMap{{"ok", "fine"}}));
    EXPECT_EQ(warnings(), std::vector<std::string>{"quirewell_docx::package docx: zip entry bad.xml unreadable: "
                                                   "corrupt deflate stream"});

    uint32_t crc = 0;
    ZipItem bomb{"bomb", ""};
    bomb.payload = deflated_zeros(300ull << 20, &crc);
    bomb.crc = crc;
    bomb.declared_size = 2u << 20;
    const std::string with_bomb = build_zip({bomb});
    auto q = Package::open(with_bomb, later);
    ASSERT_TRUE(q);
    auto part = q->take_deferred("bomb");
    ASSERT_TRUE(part);
    EXPECT_EQ(std::move(*part).inflate().error(), ZipError::limit("part bomb decompresses past the size limit"));
}

// A part held out of `inflate_deferred` is inflated where it is first asked for, as the opening
// would have read it or failed; until then its bytes can be had apart, its place left as it is.
TEST(PackageHold, AHeldPartReadsAsOpenedWhenFirstAskedFor) {
    OpenOptions later;
    later.defer_from = 1u << 20;
    std::string big;
    for (int i = 0; big.size() < (1u << 20) + 31; ++i) big += fmt::format("<w:style w:styleId=\"S{}\"/>", i);
    const std::string other(1u << 20, 'o');
    const std::string zip = build_zip({{"small", "tiny"}, {"word/Effects.xml", big}, {"media/big.bin", other, 0}});
    auto opened = Package::open(zip, later);
    ASSERT_TRUE(opened);
    Package p = std::move(*opened);
    EXPECT_FALSE(p.hold("small"));
    EXPECT_FALSE(p.hold("absent"));
    EXPECT_FALSE(p.held_bytes("small"));
    ASSERT_TRUE(p.hold("/word/effects.xml"));
    EXPECT_FALSE(p.hold("word/Effects.xml"));
    ASSERT_TRUE(p.inflate_deferred());
    EXPECT_EQ(p.parts.at("media/big.bin"), other);
    EXPECT_EQ(p.parts.at("word/Effects.xml"), "");
    Package copy = p;
    for (int round = 0; round < 2; ++round) {
        auto bytes = p.held_bytes("word/Effects.xml");
        ASSERT_TRUE(bytes);
        EXPECT_TRUE(std::string(bytes->begin(), bytes->end()) == big);
    }
    EXPECT_EQ(p.parts.at("word/Effects.xml"), "");
    const std::string* got = p.get("WORD/effects.xml");
    ASSERT_TRUE(got);
    EXPECT_TRUE(*got == big);
    EXPECT_FALSE(p.held_bytes("word/Effects.xml"));
    EXPECT_EQ(p.parts, open_ok(zip).parts);
    // A copy's held part fills the copy's place.
    ASSERT_TRUE(copy.get("word/Effects.xml"));
    EXPECT_EQ(copy.parts, open_ok(zip).parts);
    EXPECT_FALSE(p.held_fault());
}

TEST(PackageHold, AHeldPartFailsAsWhenOpened) {
    OpenOptions later;
    later.defer_from = 1u << 20;
    watch_warnings();
    ZipItem bad{"bad.xml", std::string(2u << 20, 'b')};
    bad.payload = std::string("\xFF\xFF\xFF\xFF", 4);
    const std::string with_bad = build_zip({bad, {"ok", "fine"}});
    auto p = Package::open(with_bad, later);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->hold("bad.xml"));
    ASSERT_TRUE(p->inflate_deferred());
    EXPECT_TRUE(warnings().empty());
    EXPECT_FALSE(p->held_bytes("bad.xml"));
    EXPECT_EQ(p->get("bad.xml"), nullptr);
    EXPECT_EQ(p->parts, (PartMap{{"ok", "fine"}}));
    EXPECT_EQ(warnings(), std::vector<std::string>{"quirewell_docx::package docx: zip entry bad.xml unreadable: "
                                                   "corrupt deflate stream"});
    EXPECT_FALSE(p->held_fault());

    uint32_t crc = 0;
    ZipItem bomb{"bomb", ""};
    bomb.payload = deflated_zeros(300ull << 20, &crc);
    bomb.crc = crc;
    bomb.declared_size = 2u << 20;
    const std::string with_bomb = build_zip({bomb});
    auto q = Package::open(with_bomb, later);
    ASSERT_TRUE(q);
    ASSERT_TRUE(q->hold("bomb"));
    EXPECT_FALSE(q->held_bytes("bomb"));
    EXPECT_EQ(q->get("bomb"), nullptr);
    ASSERT_TRUE(q->held_fault());
    EXPECT_EQ(*q->held_fault(), ZipError::limit("part bomb decompresses past the size limit"));
}

// A deflated entry reads the same, and fails with the same text, whether its declared size is
// right, too small or too large: an entry is inflated at once into the room its declared size
// gives only when it holds to that, and otherwise streamed as it is read.
TEST(ReadEntry, DeflatedEntriesReadOrFailAlikeWhateverTheyDeclare) {
    std::string data;
    for (int i = 0; data.size() < 30000; ++i) data += fmt::format("<w:p><w:t>{} {}</w:t></w:p>", i, i * 7919 % 1000);
    const std::string good = raw_deflate(data);
    // The first half as a stream that goes on, then a block of the reserved type.
    std::string broken(good.size() + 64, '\0');
    {
        z_stream z{};
        deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        z.next_in = reinterpret_cast<Bytef*>(data.data());
        z.avail_in = static_cast<uInt>(data.size() / 2);
        z.next_out = reinterpret_cast<Bytef*>(broken.data());
        z.avail_out = static_cast<uInt>(broken.size());
        deflate(&z, Z_FULL_FLUSH);
        broken.resize(broken.size() - z.avail_out);
        deflateEnd(&z);
        broken.push_back('\x07');  // a final block of type 3
    }
    const uint32_t crc = static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
    const std::size_t n = data.size();
    struct Case {
        const char* what;
        std::string stored;
        uint32_t crc;
        std::size_t limit;
        std::string expected;  // the text read, or "error: " and the error's detail
    };
    const Case cases[] = {
        {"whole", good, crc, n + 1, data},
        {"bytes after the stream's end", good + "trailing bytes", crc, n + 1, data},
        {"cut short", good.substr(0, good.size() / 2), crc, n + 1, "error: incomplete deflate stream"},
        {"cut to its first byte", good.substr(0, 1), crc, n + 1, "error: incomplete deflate stream"},
        {"a corrupt block", broken, crc, n + 1, "error: corrupt deflate stream"},
        {"a wrong checksum", good, crc ^ 1, n + 1, "error: Invalid checksum"},
        {"just within its limit", good, crc, n, data},
        {"a wrong checksum just within its limit", good, crc ^ 1, n, "error: Invalid checksum"},
        {"over its limit", good, crc, n - 1, data.substr(0, n - 1)},
        {"over its limit with a wrong checksum", good, crc ^ 1, 100, data.substr(0, 100)},
    };
    for (const Case& c : cases)
        for (const std::size_t declared : {n, n / 3, 2 * n, std::size_t{0}}) {
            SCOPED_TRACE(fmt::format("{}, declared {}", c.what, declared));
            Entry e;
            e.method = 8;
            e.crc = c.crc;
            e.size = declared;
            e.compressed_size = c.stored.size();
            auto read = read_entry(e, c.stored, c.limit, std::min(declared, c.limit));
            const std::string got = read ? *read : "error: " + read.error().detail;
            EXPECT_TRUE(got == c.expected) << got.substr(0, 80);
            // Read at once, an entry gives what it declares within its limit or nothing.
            const auto whole = read_entry_whole(e, c.stored, c.limit);
            if (whole) {
                EXPECT_TRUE(std::string(whole->begin(), whole->end()) == c.expected);
                EXPECT_TRUE(read && whole->size() <= c.limit);
            }
            EXPECT_EQ(whole.has_value(), c.expected == data && declared == n && c.limit >= n);
            if (!read) {
                EXPECT_EQ(read.error().kind, ZipError::Kind::Zip);
            }
        }
}

TEST(PackageGet, ForgivesLeadingSlashAndAsciiCase) {
    Package p = from_parts({{"Word/Doc.xml", "upper"}, {"word/doc.xml", "lower"}, {"x.xml", "x"}});
    EXPECT_EQ(*p.get("/word/doc.xml"), "lower");
    EXPECT_EQ(*p.get("Word/Doc.xml"), "upper");
    EXPECT_EQ(*p.get("WORD/DOC.XML"), "upper");  // the first in byte order
    EXPECT_EQ(*p.get("//X.XML"), "x");
    EXPECT_EQ(p.get("x.xm"), nullptr);
    Package accents = from_parts({{"\xC3\xA9.xml", "e"}});
    EXPECT_EQ(accents.get("\xC3\x89.xml"), nullptr);  // only A-Z and a-z fold
}

TEST(PackageForget, GivesBackWholePagesOfARangeOnly) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::string bytes(5 * page, 'x');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
    Package p;
    p.parts["word/document.xml"] = bytes;
    const std::string& part = *p.get("word/document.xml");
    // A range within one page gives nothing back; nor does an absent part or an empty range.
    EXPECT_EQ(p.forget("word/document.xml", 10, 20), 10u);
    EXPECT_EQ(p.forget("word/other.xml", 10, 4 * page), 10u);
    EXPECT_EQ(p.forget("word/document.xml", 3 * page, 3 * page), 3 * page);
    EXPECT_EQ(p.forget("word/document.xml", 10, 6 * page), 10u);  // past the end
    EXPECT_EQ(part, bytes);
    // The pages wholly inside the range read as zeros; the bytes around them are as they were.
    const std::size_t begin = 10, end = 4 * page + 7;
    const std::size_t to = p.forget("/Word/Document.xml", begin, end);
    ASSERT_GT(to, begin);
    ASSERT_LE(to, end);
    EXPECT_GE(to, end - page);
    const auto base = reinterpret_cast<std::uintptr_t>(part.data());
    const std::size_t from = (base + begin + page - 1) / page * page - base;
    EXPECT_EQ(part.substr(0, from), bytes.substr(0, from));
    EXPECT_EQ(part.substr(from, to - from), std::string(to - from, '\0'));
    EXPECT_EQ(part.substr(to), bytes.substr(to));
    // Going on from where the last call stopped leaves no page behind.
    const std::size_t rest = p.forget("word/document.xml", to, part.size());
    EXPECT_EQ(rest, (base + part.size()) / page * page - base);
    EXPECT_EQ(part.substr(to, rest - to), std::string(rest - to, '\0'));
    EXPECT_EQ(part.substr(rest), bytes.substr(rest));
}

// A part read into large pages is given back to the end of a large page only, so that ranges
// that go on from one another free whole large pages.
TEST(PackageForget, GivesBackALargePartToTheEndOfALargePage) {
    Package p;
    p.parts["word/document.xml"] = std::string(kLargePagesFrom + 3 * kLargePage, 'x');
    const std::string& part = *p.get("word/document.xml");
    const auto base = reinterpret_cast<std::uintptr_t>(part.data());
    const std::size_t end = part.size() - 100;
    const std::size_t to = p.forget("word/document.xml", 0, end);
    EXPECT_EQ(to, (base + end) / kLargePage * kLargePage - base);
    EXPECT_EQ(part.substr(part.size() - 1), "x");
    // Within the large page that the last call ended in, nothing more is given back.
    EXPECT_EQ(p.forget("word/document.xml", to, to + kLargePage / 2), to);
}

// A large part read front to back while the reader keeps a start tag between two ranges: every
// large page that holds no kept byte is given back whole, the one holding the tag stays whole
// until a later gap, and none is left given back in part (split into small pages).
TEST(PackageForget, ForgetBehindGivesBackWholeLargePagesAroundAKeptTag) {
    Package p;
    p.parts["word/document.xml"] = std::string(kLargePagesFrom + 9 * kLargePage, 'x');
    const std::string& part = *p.get("word/document.xml");
    const auto base = reinterpret_cast<std::uintptr_t>(part.data());
    // The offset of the start of the n-th large page after the one holding the part's first byte.
    auto large = [&](std::size_t n) { return (base / kLargePage + n) * kLargePage - base; };
    // Whether the large page beginning at `at` (clipped to the part) is all zeros, all 'x', or
    // neither (given back in part).
    auto state = [&](std::size_t at) {
        const std::size_t to = std::min(at + kLargePage, part.size());
        const std::string_view page(part.data() + at, to - at);
        if (page.find_first_not_of('\0') == std::string_view::npos) return '0';
        if (page.find_first_not_of('x') == std::string_view::npos) return 'x';
        return '~';
    };
    auto states = [&] {
        std::string out;
        for (std::size_t n = 1; large(n) + kLargePage <= part.size(); ++n) out += state(large(n));
        return out;
    };
    ForgetBehind behind(part);
    // The head before the first range stays, with the large page it ends in.
    const std::size_t head = large(1) + 100;
    behind.forget(head, large(3) + 50);
    EXPECT_EQ(states(), "x0xxxxxxx");
    // A table's start tag kept in the 4th large page: the pages after it go as its rows are read.
    const std::size_t tag = large(4) + kLargePage / 2;
    behind.forget(large(3) + 50, tag);
    behind.forget(tag + 9, large(5) + 7);
    behind.forget(large(5) + 7, large(7) + 3);
    EXPECT_EQ(states(), "x00x00xxx");
    EXPECT_EQ(part.substr(tag, 9), "xxxxxxxxx");
    // The next table's start tag, in the 8th page: the first tag is no longer needed.
    const std::size_t tag2 = large(8) + 1000;
    behind.forget(large(7) + 3, tag2);
    behind.forget(tag2 + 9, part.size());
    EXPECT_EQ(states(), "x000000x0");
    EXPECT_EQ(part.substr(tag2, 9), "xxxxxxxxx");
    EXPECT_EQ(part.substr(0, head + 1), std::string(head + 1, 'x'));
    // A range out of order gives nothing back.
    ForgetBehind again(part);
    again.forget(large(8), large(8) + 10);
    again.forget(large(2), part.size());
    EXPECT_EQ(part.substr(tag2, 9), "xxxxxxxxx");
}

TEST(PackageXml, AbsentMalformedAndPresent) {
    Package p = from_parts({{"ok.xml", "<a/>"}, {"bad.xml", "<a"}});
    auto absent = p.xml("none.xml");
    ASSERT_TRUE(absent);
    EXPECT_FALSE(*absent);
    auto ok = p.xml("OK.xml");
    ASSERT_TRUE(ok && *ok);
    EXPECT_EQ((*ok)->name, "a");
    EXPECT_EQ(p.xml("bad.xml").error().kind, ZipError::Kind::Xml);
}

std::string rels_xml(const std::string& body) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
           "</Relationships>";
}

TEST(PackageRels, TargetsResolveAgainstTheFolder) {
    struct Case {
        std::string target;
        std::string resolved;
    } cases[] = {
        {"theme/theme1.xml", "word/theme/theme1.xml"},
        {"../customXml/item1.xml", "customXml/item1.xml"},
        {"/word/styles.xml", "word/styles.xml"},
        {"../../../../x.xml", "x.xml"},
        {".//./media//a.png", "word/media/a.png"},
        {"#bookmark", "word"},
        {"", "word"},
        {"a.xml#frag", "word/a.xml"},
    };
    std::string body;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        body += fmt::format("<Relationship Id=\"r{}\" Type=\"t\" Target=\"{}\"/>", i, cases[i].target);
    Package p = from_parts({{"word/_rels/document.xml.rels", rels_xml(body)}});
    Rels rels = p.rels("/word/document.xml");
    ASSERT_EQ(rels.list.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rels.list[i].target, cases[i].resolved) << cases[i].target;
}

TEST(PackageRels, AttributesAndOddEntries) {
    std::string body =
        "<Relationship Id=\"rId1\" Type=\"http://x/officeDocument\" Target=\"word/document.xml\"/>"
        "<Relationship Id=\"rId2\" Target=\"http://example.com/a b\" TargetMode=\"eXtErNaL\"/>"
        "<Relationship Id=\"rId1\" Type=\"dup\" Target=\"other.xml\"/>"
        "<Relationship Id=\"rId4\" Type=\"no-target\"/>"
        "<Relationship Type=\"no-id\" Target=\"x\"/>"
        "text<Other Id=\"rId5\" Target=\"y\"/>"
        "<r:Relationship xmlns:r=\"urn:any\" Id=\"rId6\" Target=\"z\"/>";
    Package p = from_parts({{"_rels/.RELS", rels_xml(body)}});
    Rels rels = p.rels("");
    std::vector<Rel> want = {
        {"rId1", "http://x/officeDocument", "word/document.xml", false},
        {"rId2", "", "http://example.com/a b", true},
        {"rId1", "dup", "other.xml", false},
        {"rId6", "", "z", false},
    };
    EXPECT_EQ(rels.list, want);
    EXPECT_EQ(rels.by_id("rId1")->kind, "http://x/officeDocument");
    EXPECT_EQ(rels.by_id("RID1"), nullptr);
}

TEST(PackageRels, MissingOrMalformedGiveNothing) {
    watch_warnings();
    Package p = from_parts({{"word/_rels/document.xml.rels", "<Relationships"}});
    EXPECT_TRUE(p.rels("word/document.xml").list.empty());
    EXPECT_TRUE(p.rels("word/styles.xml").list.empty());
    auto w = warnings();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_TRUE(
        w[0].starts_with("quirewell_docx::package docx: ignoring unreadable relationships "
                         "word/_rels/document.xml.rels: malformed XML: "))
        << w[0];
}

TEST(ContentTypesTable, OverridesDefaultsAndCase) {
    std::string ct =
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"XML\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Default Extension=\"png\" ContentType=\"image/later\"/>"
        "<Override PartName=\"/Word/Document.xml\" ContentType=\"main\"/>"
        "<Override PartName=\"/word/x.xml\"/>"
        "<Whatever Extension=\"bin\" ContentType=\"bin-type\"/>"
        "</Types>";
    Package p = from_parts({{"[content_types].xml", ct}});
    ContentTypes t = ContentTypes::read(p);
    EXPECT_EQ(t.of("word/document.xml"), "main");
    EXPECT_EQ(t.of("/WORD/styles.xml"), "application/xml");
    EXPECT_EQ(t.of("media/a.png"), "image/png");
    EXPECT_EQ(t.of("word/x.xml"), "application/xml");
    EXPECT_EQ(t.of("a.bin"), "bin-type");
    EXPECT_EQ(t.of("noextension"), std::nullopt);
    EXPECT_EQ(t.of("folder.png/file"), std::nullopt);  // the extension is "png/file"
}

TEST(ContentTypesTable, MissingOrMalformed) {
    watch_warnings();
    EXPECT_TRUE(ContentTypes::read(from_parts({})).defaults.empty());
    EXPECT_TRUE(warnings().empty());
    ContentTypes t = ContentTypes::read(from_parts({{"[Content_Types].xml", "<Types><"}}));
    EXPECT_TRUE(t.defaults.empty() && t.overrides.empty());
    auto w = warnings();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_TRUE(w[0].starts_with("quirewell_docx::package docx: ignoring unreadable [Content_Types].xml: ")) << w[0];
}

TEST(RelIs, TransitionalAndStrictTypesMatch) {
    EXPECT_TRUE(rel_is("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
                       "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument"));
    EXPECT_TRUE(rel_is("styles", "styles"));
    EXPECT_TRUE(rel_is("a/styles", "styles"));
    EXPECT_FALSE(rel_is("a/styles", "a/numbering"));
    EXPECT_FALSE(rel_is("", "a/x"));
}

TEST(Relative, InverseOfResolution) {
    struct Case {
        const char* from;
        const char* to;
        const char* target;
    } cases[] = {
        {"word/document.xml", "word/theme/theme1.xml", "theme/theme1.xml"},
        {"word/document.xml", "customXml/item1.xml", "../customXml/item1.xml"},
        {"", "word/document.xml", "word/document.xml"},
        {"word/document.xml", "word/document.xml", "document.xml"},
        {"word/a/b.xml", "word/c/d.xml", "../c/d.xml"},
        {"word/document.xml", "word/c:d.xml", "./c:d.xml"},
        {"doc.xml", "x:y/z.xml", "./x:y/z.xml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relative(c.from, c.to), c.target) << c.from << " -> " << c.to;
        // A relationship of `from` with that target, read from its package, leads to `to`.
        const std::string from(c.from);
        const std::size_t slash = from.rfind('/');
        const std::string rels = slash == std::string::npos
                                     ? "_rels/" + from + ".rels"
                                     : from.substr(0, slash) + "/_rels/" + from.substr(slash + 1) + ".rels";
        Package p =
            from_parts({{rels,
                         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"r1\" Type=\"t\" Target=\"" +
                             relative(c.from, c.to) + "\"/></Relationships>"}});
        const auto read = p.rels(from);
        ASSERT_EQ(read.list.size(), 1u) << rels;
        EXPECT_EQ(read.list[0].target, c.to) << c.from << " -> " << c.to;
    }
    // Leading, trailing and doubled slashes split into the same segments as the clean path; a
    // path of slashes alone has none.
    for (const char* from : {"/word/document.xml", "word//document.xml", "word/document.xml/", "//word///document.xml"})
        EXPECT_EQ(relative(from, "word/theme//theme1.xml"), "theme/theme1.xml") << from;
    EXPECT_EQ(relative("///", "/customXml/item1.xml"), "customXml/item1.xml");
    EXPECT_EQ(relative("word/a/b.xml", "///"), "../..");
}

TEST(SafePartName, RefusesNamesThatCouldEscapeOrConfuse) {
    for (const char* ok : {"word/document.xml", "[Content_Types].xml", "_rels/.rels", "word/media/a b.png"})
        EXPECT_TRUE(safe_part_name(ok)) << ok;
    for (const char* bad : {"", "/word/x.xml", "word\\x.xml", "../x.xml", "word/../../x", "word/./x", "word//x",
                            "word/", "c:/x.xml", "a\tb"})
        EXPECT_FALSE(safe_part_name(bad)) << bad;
}

}  // namespace

namespace {

bool holds_carriage_return(const quirewell::xml::El& e) {
    for (const auto& n : e.nodes) {
        if (const std::string* t = n.text()) {
            if (t->find('\r') != std::string::npos) return true;
        } else if (holds_carriage_return(*n.el())) {
            return true;
        }
    }
    return false;
}

// What the child-at-a-time reader gives for a document: the root without its children, then
// each child of the root whole, as owned elements.
quirewell::xml::El owned(const quirewell::xml::Elem* e) { return e->to_el(); }

std::vector<quirewell::xml::El> streamed(std::string_view bytes) {
    using namespace quirewell::xml;
    std::vector<El> out;
    ElemStream s(bytes);
    auto root = s.start();
    EXPECT_TRUE(root && *root);
    if (!root || !*root) return out;
    El head = owned(*root);
    head.nodes.clear();
    out.push_back(std::move(head));
    s.enter();
    while (true) {
        auto c = s.start();
        EXPECT_TRUE(c) << c.error().message();
        if (!c || !*c) break;
        auto done = s.finish();
        EXPECT_TRUE(done);
        if (!done) break;
        out.push_back(owned(*done));
    }
    return out;
}

}  // namespace

// Every XML part of files other programs wrote (packages, OpenDocument packages, single-file
// forms) reads alike as owned elements, as a tree of views and through the child-at-a-time
// reader; and no line end reaches a text as a carriage return, though several of these files
// are written with CR LF line ends, between elements and inside texts.
TEST(PackageXml, RealPartsReadAlikeThroughEveryReader) {
    using namespace quirewell::xml;
    const std::string dir(testdata_dir());
    std::vector<std::pair<std::string, std::string>> documents;  // (where, XML bytes)
    for (const char* file :
         {"docx/MERGEFIELD.docx", "docx/toc.docx", "docx/Strict01.docx", "docx/SmartArt.docx", "docx/Comment002.docx",
          "odt/feature_bullets_numbering.odt", "odt/changeTracked.odt", "odt/foreignElementSplit.odt"}) {
        const std::string bytes = file_bytes(dir + "/" + file);
        ASSERT_FALSE(bytes.empty()) << file;
        Package p = open_ok(bytes);
        for (const auto& [name, part] : p.parts)
            // (OpenDocument packages hold empty placeholder parts, which are no documents.)
            if ((name.ends_with(".xml") || name.ends_with(".rels")) && !part.empty())
                documents.emplace_back(file + (":" + name), part);
    }
    for (const char* file : {"docx-flat/HelloWorldFlatOpc.xml", "docx-flat/test_2006ml.xml", "xml2003/test2003.xml"})
        documents.emplace_back(file, file_bytes(dir + "/" + file));
    ASSERT_GT(documents.size(), 100u);

    std::size_t with_crlf = 0;  // documents written with CR LF line ends after their declaration
    for (const auto& [where, bytes] : documents) {
        SCOPED_TRACE(where);
        auto owned = parse_ns(bytes);
        ASSERT_TRUE(owned) << owned.error().message();
        auto views = Tree::parse(bytes);
        ASSERT_TRUE(views) << views.error().message();
        EXPECT_TRUE(views->root().to_el() == *owned);
        // (A carriage return written as a character reference is one; see below.)
        if (bytes.find("&#x0d;") == std::string::npos) {
            EXPECT_FALSE(holds_carriage_return(*owned));
        }

        std::vector<El> children;
        El head(owned->name, owned->attrs);
        children.push_back(head);
        for (const El* c : owned->els()) children.push_back(*c);
        EXPECT_TRUE(streamed(bytes) == children);

        const std::size_t declaration = bytes.find("?>");
        const std::size_t root = bytes.find('<', declaration == std::string::npos ? 0 : declaration);
        if (bytes.find("\r\n", root) != std::string::npos) ++with_crlf;
    }
    EXPECT_GE(with_crlf, 3u);

    // A line end its writer gave as a reference to a carriage return and a literal line feed.
    const std::string odt = file_bytes(dir + "/odt/foreignElementSplit.odt");
    auto meta = open_ok(odt).xml("meta.xml");
    ASSERT_TRUE(meta && *meta);
    const El* description = (*meta)->find("dc:description");
    ASSERT_TRUE(description);
    EXPECT_EQ(description->text(),
              "\xC3\x9C"
              "berabeitung Formularerlass\r\nStand 12/02");
}
