/*
 * Encrypts generated packages and checks them from three sides: decrypting them again, reading the
 * container and its descriptor directly, and letting a Python tool open them. The helpers take a
 * file apart into a map of streams, edit a stream or the descriptor's XML, and write a new
 * container, so a test can damage one place while the rest stays readable. Expected sizes follow
 * from one layout: EncryptedPackage is 8 bytes of length, then the data rounded up to 16.
 */
#include "crypto/crypt.hpp"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "cfb/tests/cfb_peer.hpp"
#include "crypto/data_spaces.hpp"
#include "crypto/info.hpp"
#include "xml/base64.hpp"

namespace quirewell::crypto {
namespace {

using qw_test::read_bytes;
using qw_test::testdata;

// i * 31 runs through all 256 byte values before it repeats, and i >> 8 shifts each following run:
// byte 0 is 0, byte 256 is 1, byte 4096 is 16. Swapped or repeated blocks therefore show up in a
// comparison, up to the full period of 65,536 bytes.
std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 31 + (i >> 8));
    return v;
}

// The streams of a compound file, by path.
std::map<std::string, std::vector<std::uint8_t>> streams_of(const std::vector<std::uint8_t>& bytes) {
    // Storages are skipped. A file that can't be opened records a test failure and gives an empty
    // map.
    std::map<std::string, std::vector<std::uint8_t>> out;
    auto file = cfb::File::open(bytes);
    EXPECT_TRUE(file);
    if (!file) return out;
    for (const auto& e : file->entries())
        if (e.kind == cfb::Kind::stream) out[e.path] = *file->read(e.path);
    return out;
}

// Storages needn't be listed, as cfb::write makes them from the paths. The map hands the streams
// over in path order, whatever order they had in the source file.
std::vector<std::uint8_t> rebuild(const std::map<std::string, std::vector<std::uint8_t>>& streams) {
    std::vector<cfb::NewStream> s;
    for (const auto& [path, data] : streams) s.push_back({path, data});
    return *cfb::write(s);
}

// The XML starts after 8 bytes, the 4, 0, 4, 0, 0x40, 0, 0, 0 that ContainerAndDescriptorLayout
// checks. A missing stream makes at throw.
std::string info_xml(const std::map<std::string, std::vector<std::uint8_t>>& streams) {
    const auto& info = streams.at("/EncryptionInfo");
    return std::string(info.begin() + 8, info.end());
}

void set_info_xml(std::map<std::string, std::vector<std::uint8_t>>& streams, const std::string& xml) {
    auto& info = streams["/EncryptionInfo"];
    info.resize(8);
    info.insert(info.end(), xml.begin(), xml.end());
}

// Replaces the value of attribute `name` in the XML text.
std::string with_attr(std::string xml, const std::string& name, const std::string& value) {
    // The leading space and the equals sign with its quote keep a name from matching inside a
    // longer one. The first match wins, so blockSize, which both keyData and p:encryptedKey have,
    // is changed in keyData.
    auto at = xml.find(" " + name + "=\"");
    EXPECT_NE(at, std::string::npos) << name;
    auto start = at + name.size() + 3;
    auto end = xml.find('"', start);
    return xml.replace(start, end - start, value);
}

// Cuts out the whole element, the 2 taking in its closing "/>". Without it decrypt checks no HMAC,
// which lets the layout tests reach the length rules.
std::string without_integrity(std::string xml) {
    auto at = xml.find("<dataIntegrity ");
    return xml.erase(at, xml.find("/>", at) + 2 - at);
}

TEST(CryptEncrypt, RoundTripsPackagesOfEverySize) {
    const std::string pw = "p\xC3\xA4ssw\xC3\xB6rd \xF0\x9F\x98\x80";
    struct Case {
        std::size_t size;
        // 4097 rounds to 4112, plus 8 gives 4120; an empty package leaves only the 8. The sizes
        // 4095 to 4097 lie around the end of the first 4096-byte segment, where encryption starts
        // afresh with a new IV.
        std::size_t stream;  // EncryptedPackage length
    } cases[] = {{0, 8}, {1, 24}, {16, 24}, {4095, 4104}, {4096, 4104}, {4097, 4120}, {5000, 5016}, {70001, 70024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        auto plain = pattern(c.size);
        auto file = crypto::encrypt_with_spin_count(plain, pw, 1000);
        ASSERT_TRUE(file) << file.error().message();
        EXPECT_TRUE(crypto::is_encrypted(*file));
        auto streams = streams_of(*file);
        EXPECT_EQ(streams["/EncryptedPackage"].size(), c.stream);
        auto back = crypto::decrypt(*file, pw);
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_TRUE(std::equal(back->begin(), back->end(), plain.begin(), plain.end()));
        auto wrong = crypto::decrypt(*file, "password");
        ASSERT_FALSE(wrong);
        EXPECT_EQ(wrong.error().kind, CryptoError::Kind::WrongPassword);
    }
    // The empty package: eight zero bytes of size, and the MAC over them checks out.
    auto empty = crypto::encrypt_with_spin_count(crypto::ByteView{}, "x", 0);
    auto streams = streams_of(*empty);
    EXPECT_EQ(streams["/EncryptedPackage"], std::vector<std::uint8_t>(8, 0));
    auto back = crypto::decrypt(*empty, "x");
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_TRUE(back->empty());
}

// The same package and password must give different ciphertext, salts and wrapped keys each time;
// equal values would mean that random bytes are reused. Within one file, too, the package and the
// password need salts of their own.
TEST(CryptEncrypt, FreshSaltsAndKeysEachTime) {
    auto plain = pattern(3000);
    auto a = crypto::encrypt_with_spin_count(plain, "secret", 10);
    auto b = crypto::encrypt_with_spin_count(plain, "secret", 10);
    ASSERT_TRUE(a && b);
    auto sa = streams_of(*a), sb = streams_of(*b);
    EXPECT_NE(sa["/EncryptedPackage"], sb["/EncryptedPackage"]);
    auto ia = crypto::parse_info(sa["/EncryptionInfo"]), ib = crypto::parse_info(sb["/EncryptionInfo"]);
    ASSERT_TRUE(ia && ib);
    EXPECT_NE(ia->key_data.salt, ib->key_data.salt);
    EXPECT_NE(ia->password.salt, ib->password.salt);
    EXPECT_NE(ia->key_data.salt, ia->password.salt);
    EXPECT_NE(ia->encrypted_key_value, ib->encrypted_key_value);
    for (const auto* f : {&*a, &*b}) {
        EXPECT_TRUE(crypto::decrypt(*f, "secret"));
        EXPECT_EQ(crypto::decrypt(*f, "Secret").error().kind, CryptoError::Kind::WrongPassword);
    }
}

TEST(CryptEncrypt, ContainerAndDescriptorLayout) {
    auto file = crypto::encrypt_with_spin_count(pattern(100), "pw", 100000);
    ASSERT_TRUE(file);
    auto opened = cfb::File::open(*file);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->version(), 3);
    std::vector<std::string> paths;
    for (const auto& e : opened->entries()) paths.push_back(e.path);
    std::sort(paths.begin(), paths.end());
    // The literals are split after \x06 because a hex escape takes in every hex digit that
    // follows, and the D and a of DataSpaces are two. \x06Primary needs no split, as P is not one.
    std::vector<std::string> want{
        "/EncryptedPackage",
        "/EncryptionInfo",
        "/\x06"
        "DataSpaces",
        "/\x06"
        "DataSpaces/DataSpaceInfo",
        "/\x06"
        "DataSpaces/DataSpaceInfo/StrongEncryptionDataSpace",
        "/\x06"
        "DataSpaces/DataSpaceMap",
        "/\x06"
        "DataSpaces/TransformInfo",
        "/\x06"
        "DataSpaces/TransformInfo/StrongEncryptionTransform",
        "/\x06"
        "DataSpaces/TransformInfo/StrongEncryptionTransform/\x06Primary",
        "/\x06"
        "DataSpaces/Version",
    };
    // Both lists are sorted, so the order of entries isn't tested, only that none is missing or
    // extra.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(paths, want);
    auto streams = streams_of(*file);
    const auto& info = streams["/EncryptionInfo"];
    ASSERT_GT(info.size(), 13u);
    EXPECT_EQ(std::vector<std::uint8_t>(info.begin(), info.begin() + 8),
              (std::vector<std::uint8_t>{4, 0, 4, 0, 0x40, 0, 0, 0}));
    // The descriptor text with its Base64 values replaced by their lengths.
    std::string xml = info_xml(streams);
    // Random values differ on each run, so only their lengths can be pinned. The pattern needs at
    // least 20 Base64 characters: SHA512 and ChainingModeCBC are too short, and the URIs contain
    // colons and dots.
    std::regex b64("=\"([A-Za-z0-9+/]{20,}=*)\"");
    std::string shape;
    std::sregex_iterator it(xml.begin(), xml.end(), b64), end;
    std::size_t last = 0;
    for (; it != end; ++it) {
        // Copies the text since the last value, then writes the value as # and its length. Base64
        // turns 16 bytes into 24 characters, 32 into 44 and 64 into 88, the three lengths expected
        // below.
        shape += xml.substr(last, it->position(1) - last) + "#" + std::to_string(it->length(1));
        last = it->position(1) + it->length(1);
    }
    shape += xml.substr(last);
    const std::string params =
        " saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\" "
        "cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\"";
    EXPECT_EQ(shape,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
              "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
              "<keyData" +
                  params +
                  " saltValue=\"#24\"/>"
                  "<dataIntegrity encryptedHmacKey=\"#88\" encryptedHmacValue=\"#88\"/>"
                  "<keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
                  "<p:encryptedKey spinCount=\"100000\"" +
                  params +
                  " saltValue=\"#24\" encryptedVerifierHashInput=\"#24\" "
                  "encryptedVerifierHashValue=\"#88\" encryptedKeyValue=\"#44\"/>"
                  "</keyEncryptor></keyEncryptors></encryption>");
}

// Four streams that don't depend on the package or password must equal those of two sample files
// byte for byte.
TEST(CryptEncrypt, DataSpaceStreamsMatchRealFiles) {
    struct Case {
        const char* path;
        crypto::Bytes (*make)();
        std::size_t size;
    } cases[] = {
        {"/\x06"
         "DataSpaces/Version",
         crypto::data_space_version, 76},
        {"/\x06"
         "DataSpaces/DataSpaceMap",
         crypto::data_space_map, 112},
        {"/\x06"
         "DataSpaces/DataSpaceInfo/StrongEncryptionDataSpace",
         crypto::data_space_definition, 64},
        {"/\x06"
         "DataSpaces/TransformInfo/StrongEncryptionTransform/\x06Primary",
         crypto::primary_transform, 200},
    };
    for (const char* name : {"docx-encrypted/example_password.docx", "docx-encrypted/bug53475-password-is-pass.docx"}) {
        auto real = streams_of(read_bytes(testdata(name)));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + c.path);
            auto ours = c.make();
            EXPECT_EQ(ours.size(), c.size);
            EXPECT_EQ(qw_test::hex(ours), qw_test::hex(real.at(c.path)));
        }
    }
    crypto::Bytes buf{9};
    crypto::lp_p4(buf, "ab");
    // The string is written as its length in bytes (2 units, so 4), then as UTF-16LE. Zeros then
    // fill the whole buffer to a multiple of 4, counting the byte that was already there: 1 + 4 +
    // 4 = 9 becomes 12.
    EXPECT_EQ(buf, (crypto::Bytes{9, 4, 0, 0, 0, 'a', 0, 'b', 0, 0, 0, 0}));
}

// The limit of 255 counts characters, not bytes: 256 two-byte letters are refused for their
// number, and 255 three-byte ones pass at 765 bytes.
TEST(CryptEncrypt, PasswordAndSpinCountRules) {
    auto plain = pattern(10);
    struct Case {
        std::string password;
        const char* message;
    } cases[] = {
        {"", "encrypted document: the password is empty"},
        {std::string(256, 'a'), "encrypted document: passwords are at most 255 characters"},
        {[] {
             std::string s;
             for (int i = 0; i < 256; ++i) s += "\xC3\xA9";
             return s;
         }(),
         "encrypted document: passwords are at most 255 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto r = crypto::encrypt_with_spin_count(plain, c.password, 1);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), c.message);
    }
    // 255 characters are fine, whatever their UTF-8 length.
    std::string long_pw;
    for (int i = 0; i < 255; ++i) long_pw += "\xE2\x82\xAC";
    auto ok = crypto::encrypt_with_spin_count(plain, long_pw, 1);
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_TRUE(crypto::decrypt(*ok, long_pw));

    // Spin counts above the maximum are lowered, not refused.
    auto capped = crypto::encrypt_with_spin_count(plain, "pw", 20'000'000);
    ASSERT_TRUE(capped);
    // The lowered count must also be the one written down, since decrypt has to spin as often as
    // encryption did.
    auto info = crypto::parse_info(streams_of(*capped)["/EncryptionInfo"]);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->spin_count, 10'000'000u);
    EXPECT_NE(info_xml(streams_of(*capped)).find("spinCount=\"10000000\""), std::string::npos);
}

// A file encrypted by us with its streams open for damage.
struct Sample {
    // 5000 bytes round up to 5008, so EncryptedPackage has 5016; the cases below count on these
    // numbers.
    std::vector<std::uint8_t> plain = pattern(5000);
    std::map<std::string, std::vector<std::uint8_t>> streams;
    // A spin count of 0 keeps a Sample cheap, so each case can build its own and damage never
    // carries over.
    Sample() { streams = streams_of(*crypto::encrypt_with_spin_count(plain, "pw", 0)); }
    // Writes a new container around the edited streams, so the compound file stays readable and
    // only stream contents are wrong.
    CryptoResult<crypto::SecureBytes> decrypt(std::optional<std::string_view> pw = "pw") const {
        return crypto::decrypt(rebuild(streams), pw);
    }
};

TEST(CryptDecrypt, IntegrityCheckCoversTheWholeStream) {
    // The HMAC must catch what the length rules would accept: flipping the lowest size bit turns
    // 5000 into 5001, which still rounds to 5008. A dropped byte must give this same error and not
    // the truncation message, so the HMAC has to be checked before the declared size is applied.
    struct Case {
        const char* what;
        void (*damage)(std::vector<std::uint8_t>&);
    } cases[] = {
        {"size field", [](std::vector<std::uint8_t>& p) { p[0] ^= 1; }},
        {"first byte", [](std::vector<std::uint8_t>& p) { p[8] ^= 0x80; }},
        {"last byte", [](std::vector<std::uint8_t>& p) { p.back() ^= 1; }},
        {"a byte appended", [](std::vector<std::uint8_t>& p) { p.push_back(0); }},
        {"a byte dropped", [](std::vector<std::uint8_t>& p) { p.pop_back(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sample s;
        c.damage(s.streams["/EncryptedPackage"]);
        auto r = s.decrypt();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), crypto::bad());
        EXPECT_EQ(r.error().message(), "encrypted document: the document is damaged (its integrity check failed)");
        // A wrong password is reported as such, never as damage.
        auto w = s.decrypt("wrong");
        ASSERT_FALSE(w);
        EXPECT_EQ(w.error().kind, CryptoError::Kind::WrongPassword);
    }
}

TEST(CryptDecrypt, PackageLayoutWithoutIntegrity) {
    auto set_size = [](std::vector<std::uint8_t>& p, std::uint64_t v) {
        for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    {
        // No dataIntegrity: no check; bytes after the rounded size are ignored.
        Sample s;
        set_info_xml(s.streams, without_integrity(info_xml(s.streams)));
        s.streams["/EncryptedPackage"].insert(s.streams["/EncryptedPackage"].end(), {1, 2, 3});
        auto r = s.decrypt();
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_TRUE(std::equal(r->begin(), r->end(), s.plain.begin(), s.plain.end()));
    }
    // The stream holds 5008 bytes of data. A size of 5009 rounds to 5024 and doesn't fit, while
    // 4097 rounds to 4112 and gives a prefix of the plain bytes. UINT64_MAX - 3 would wrap to 0 if
    // rounded up in 64 bits, and must still count as truncated.
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::size_t result;  // SIZE_MAX: truncated
    } cases[] = {
        {"exactly the rounded size", [](auto&) {}, 5000},
        {"one byte short of the rounded size", [](auto& p) { p.pop_back(); }, SIZE_MAX},
        {"declared size beyond the stream", [&](auto& p) { set_size(p, 5009); }, SIZE_MAX},
        {"declared size that overflows when rounded", [&](auto& p) { set_size(p, UINT64_MAX - 3); }, SIZE_MAX},
        {"declared size 0", [&](auto& p) { set_size(p, 0); }, 0},
        {"smaller declared size", [&](auto& p) { set_size(p, 4097); }, 4097},
        {"shorter than the size field", [](auto& p) { p.resize(7); }, SIZE_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sample s;
        set_info_xml(s.streams, without_integrity(info_xml(s.streams)));
        // Stops here if the layout changes, as the damage above is chosen for 8 + 5008 bytes.
        ASSERT_EQ(s.streams["/EncryptedPackage"].size(), 5016u);
        c.damage(s.streams["/EncryptedPackage"]);
        auto r = s.decrypt();
        if (c.result == SIZE_MAX) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message(), "encrypted document: the encrypted package is truncated");
            continue;
        }
        ASSERT_TRUE(r) << r.error().message();
        // Must come before std::equal, which here gets no end for the plain bytes and relies on
        // the length.
        ASSERT_EQ(r->size(), c.result);
        EXPECT_TRUE(std::equal(r->begin(), r->end(), s.plain.begin()));
    }
}

// A bad block size or spin count is reported even when no password is given. Wrong field lengths
// appear once a password is tried, in order: first the verifier fields, then the password itself,
// then the key. So a short key value with a wrong password reports the password.
TEST(CryptDecrypt, DescriptorFaultsComeBeforeThePassword) {
    // 16 bytes make one AES block, too short for the 64-byte hashes and the 32-byte key; 17 bytes
    // are no whole number of blocks.
    const std::string b16 = xml::base64::encode(std::string(16, 'x'));
    const std::string b17 = xml::base64::encode(std::string(17, 'x'));
    struct Case {
        const char* what;
        std::function<std::string(std::string)> edit;
        std::optional<std::string_view> password;
        // The signed and spaced spin count is read as a number, but the message quotes the raw
        // text, hence its double spaces.
        std::string message;
    } cases[] = {
        {"sound file, no password", [](std::string x) { return x; }, std::nullopt,
         "this document is protected with a password"},
        {"bad block size, no password", [](std::string x) { return with_attr(x, "blockSize", "32"); }, std::nullopt,
         "encrypted document: AES needs a block size of 16, not 32"},
        {"spin count over the maximum, no password",
         [](std::string x) { return with_attr(x, "spinCount", "10000001"); }, std::nullopt,
         "encrypted document: spinCount 10000001 is over the allowed maximum"},
        {"spin count over the maximum with a sign and spaces, no password",
         [](std::string x) { return with_attr(x, "spinCount", " +10000001 "); }, std::nullopt,
         "encrypted document: spinCount  +10000001  is over the allowed maximum"},
        {"empty verifier input", [](std::string x) { return with_attr(x, "encryptedVerifierHashInput", ""); }, "pw",
         "encrypted document: the password verifier is too short"},
        {"verifier input of 17 bytes", [&](std::string x) { return with_attr(x, "encryptedVerifierHashInput", b17); },
         "pw", "encrypted document: encrypted data isn't a whole number of blocks"},
        {"short verifier hash", [&](std::string x) { return with_attr(x, "encryptedVerifierHashValue", b16); }, "pw",
         "encrypted document: the password verifier hash is too short"},
        {"short key value", [&](std::string x) { return with_attr(x, "encryptedKeyValue", b16); }, "pw",
         "encrypted document: the encrypted key is too short"},
        {"short HMAC value", [&](std::string x) { return with_attr(x, "encryptedHmacValue", b16); }, "pw",
         "encrypted document: the integrity check value is too short"},
        {"short key value, wrong password", [&](std::string x) { return with_attr(x, "encryptedKeyValue", b16); },
         "nope", "the password is incorrect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sample s;
        set_info_xml(s.streams, c.edit(info_xml(s.streams)));
        auto r = s.decrypt(c.password);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), c.message);
    }
}

// A peer decrypts what we encrypt.
TEST(CryptEncrypt, PeerDecryptsOurFiles) {
    // A separate implementation finds errors that our own encrypt and decrypt would share, which a
    // round trip can't show.
    QW_NEED_TOOL(qw_test::python_has("msoffcrypto"), "python3-msoffcrypto-tool");
    auto plain = read_bytes(testdata("docx-encrypted/example_plain.docx"));
    for (const std::string pw : {"Password1234_", "gr\xC3\xBC\xC3\x9F \xF0\x9F\x94\x92"}) {
        SCOPED_TRACE(pw);
        auto file = crypto::encrypt_with_spin_count(plain, pw, 100000);
        ASSERT_TRUE(file);
        qw_test::TempDir dir;
        qw_test::write_bytes(dir.path / "in.docx", *file);
        // The password goes over as hexadecimal digits, so its non-ASCII bytes don't depend on how
        // the command line is encoded. Both verify flags are on, so the tool tests the password
        // verifier and the HMAC before the plain bytes are compared.
        auto out = qw_test::run_python(
            "import sys, msoffcrypto\n"
            "f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))\n"
            "f.load_key(password=bytes.fromhex(sys.argv[2]).decode('utf-8'), verify_password=True)\n"
            "f.decrypt(open(sys.argv[3], 'wb'), verify_integrity=True)\n",
            {(dir.path / "in.docx").string(), qw_test::hex(pw), (dir.path / "out.docx").string()});
        ASSERT_TRUE(out);
        EXPECT_EQ(read_bytes(dir.path / "out.docx"), plain);
    }
}

}  // namespace
}  // namespace quirewell::crypto
