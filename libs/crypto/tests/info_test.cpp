/*
 * Tests crypto::parse_info, which turns the bytes of an EncryptionInfo stream into a crypto::Info
 * or a CryptoError. Inputs are built in layers: params_attrs gives the attributes that keyData and
 * the password key share, Parts holds the pieces of one document, descriptor joins them into XML,
 * and stream puts the eight header bytes in front. A case swaps a piece of a sound descriptor and
 * leaves the rest valid, so the expected message points at that piece. The last test takes its
 * streams out of document files through cfb::File instead.
 */
#include "crypto/info.hpp"

#include <gtest/gtest.h>

#include <string>

#include "cfb/cfb.hpp"
#include "cfb/tests/cfb_peer.hpp"

namespace quirewell::crypto {
namespace {

// Attribute texts of a sound descriptor; cases replace pieces of it.
const std::string kSalt16 = "AAECAwQFBgcICQoLDA0ODw==";                     // 16 bytes
// Valid Base64 by itself: 20 characters without padding give 20 / 4 * 3 = 15 bytes. A case using
// it therefore fails on the length against saltSize, not on the decoding.
const std::string kSalt15 = "AAECAwQFBgcICQoLDA0O";                         // 15 bytes
const std::string kBlock16 = "EBESExQVFhcYGRobHB0eHw==";                    // 16 bytes
// Stands in for four different values. The sound descriptor parses with it although hashSize is
// 64, so the parser doesn't hold these fields to the digest length.
const std::string kKey32 = "ICEiIyQlJicoKSorLC0uLzAxMjM0NTY3ODk6Ozw9Pj8=";  // 32 bytes

// The result starts with a space so that it can follow an element name directly. Cases search it
// for exact text such as ' hashSize="64"', so a change to spelling, quotes or spacing here breaks
// them. The hash name and its size are separate arguments so that a case can make them disagree.
std::string params_attrs(const std::string& hash = "SHA512", const std::string& hash_size = "64") {
    return " saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"" + hash_size +
           "\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"" + hash + "\" saltValue=\"" +
           kSalt16 + "\"";
}

// The spin count is text, not a number, so that cases can pass an empty string, a sign or a value
// too large for 32 bits. The p prefix is bound on the root element by descriptor, so this fragment
// has to be placed inside that document.
std::string password_key(const std::string& spin = "100000", const std::string& params = params_attrs()) {
    return "<p:encryptedKey spinCount=\"" + spin + "\"" + params + " encryptedVerifierHashInput=\"" + kBlock16 +
           "\" encryptedVerifierHashValue=\"" + kKey32 + "\" encryptedKeyValue=\"" + kKey32 + "\"/>";
}

// Binds its own prefix because descriptor declares none for certificates. The local name is the
// same as that of the password entry; the namespace is what differs.
const std::string kCertKey =
    "<c:encryptedKey xmlns:c=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\" "
    "encryptedKeyValue=\"AAAA\" X509Certificate=\"AAAA\" certVerifier=\"AAAA\"/>";

// A default-constructed Parts is a sound document. Setting a piece to the empty string leaves that
// element out altogether, which is how the cases test for missing elements.
struct Parts {
    std::string root = "encryption";
    std::string key_data = "<keyData" + params_attrs() + "/>";
    std::string integrity =
        "<dataIntegrity encryptedHmacKey=\"" + kKey32 + "\" encryptedHmacValue=\"" + kKey32 + "\"/>";
    // The cases below write keyEncryptor without the uri attribute and still have their password
    // entry read, so the parser doesn't depend on it.
    std::string encryptors =
        "<keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">" +
        password_key() + "</keyEncryptor></keyEncryptors>";
};

// The root name goes into both the opening and the closing tag, so a changed root still gives
// matching tags. Unprefixed elements fall into the default namespace declared here; a root with a
// prefix other than p needs a binding added by the caller.
std::string descriptor(const Parts& p) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<" + p.root +
           " xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
           "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">" +
           p.key_data + p.integrity + p.encryptors + "</" + p.root + ">";
}

// With the defaults the header is 04 00 04 00 40 00 00 00: two 16-bit version numbers and 32 bits
// of flags, low byte first.
std::string stream(const std::string& xml, unsigned major = 4, unsigned minor = 4, unsigned flags = 0x40) {
    std::string s;
    // The comma joins both appends into one statement; with a semicolon the second would fall
    // outside the loop, where v doesn't exist.
    for (unsigned v : {major, minor}) s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8);
    for (int i = 0; i < 4; ++i) s += static_cast<char>((flags >> (8 * i)) & 0xFF);
    return s + xml;
}

// A temporary string passed by a caller lives until the end of the full expression, so the bytes
// outlast the parse_info call.
CryptoResult<crypto::Info> parse(const std::string& s) { return crypto::parse_info(crypto::as_bytes(s)); }

TEST(CryptInfo, ReadsASoundDescriptor) {
    auto info = parse(stream(descriptor({})));
    ASSERT_TRUE(info) << info.error().message();
    EXPECT_EQ(info->spin_count, 100000u);
    EXPECT_EQ(info->key_data.hash, crypto::Hash::SHA512);
    // The descriptor gives the key size in bits and Info holds bytes: 256 / 8 = 32.
    EXPECT_EQ(info->key_data.key_length, 32u);
    EXPECT_EQ(info->key_data.block_size, 16u);
    EXPECT_EQ(info->key_data.salt_size, 16u);
    EXPECT_EQ(info->password.salt, qw_test::unhex("009e604a6e419cd6a010ed980eea3d8a"));
    // The verifier input is 16 bytes and the key value 32, so mixing up these two attributes would
    // show in the sizes.
    EXPECT_EQ(info->encrypted_verifier_hash_input.size(), 16u);
    EXPECT_EQ(info->encrypted_key_value.size(), 32u);
    // The integrity data is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(info->integrity);
    EXPECT_EQ(info->integrity->encrypted_hmac_value.size(), 32u);
}

// Both numbers decide the outcome: minor 2 means standard for majors 2 to 4, minor 3 means
// extensible for majors 3 and 4, and 4.4 is accepted. Pairs just outside, such as 2.3 and 1.2,
// must be reported as unknown with their numbers.
TEST(CryptInfo, Versions) {
    const std::string standard =
        "encrypted document: this file uses Standard encryption (Office 2007), which "
        "Velmarrow Dore can't open yet";
    const std::string extensible =
        "encrypted document: this file uses extensible encryption, which Velmarrow Dore can't open";
    struct Case {
        unsigned major, minor;
        std::string message;  // empty: accepted
    } cases[] = {
        {2, 2, standard},
        {3, 2, standard},
        {4, 2, standard},
        {3, 3, extensible},
        {4, 3, extensible},
        {2, 3, "encrypted document: unknown encryption version 2.3"},
        {1, 2, "encrypted document: unknown encryption version 1.2"},
        {4, 5, "encrypted document: unknown encryption version 4.5"},
        {5, 4, "encrypted document: unknown encryption version 5.4"},
        {4, 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A sound descriptor follows every header, so a refusal is due to the version. The odd
        // flags value shows that 4.4 is accepted without the default flags of 0x40.
        auto info = parse(stream(descriptor({}), c.major, c.minor, 0x12345678));
        if (c.message.empty()) {
            EXPECT_TRUE(info);
            continue;
        }
        ASSERT_FALSE(info);
        EXPECT_EQ(info.error().message(), c.message);
    }
    // The length is passed because the literal contains zero bytes; without it the string would
    // end after the first byte. Three bytes can't hold both version numbers.
    auto short_stream = parse(std::string("\x04\x00\x04", 3));
    ASSERT_FALSE(short_stream);
    EXPECT_EQ(short_stream.error().message(), "encrypted document: EncryptionInfo is truncated");
    // 4 to 7 bytes give the XML reader an empty document.
    auto empty = parse(std::string("\x04\x00\x04\x00\x40", 5));
    ASSERT_FALSE(empty);
    // The version 4.4 was read and accepted, so the failure comes from the XML stage and carries
    // its own kind, unlike the refusals in the next test.
    EXPECT_EQ(empty.error().kind, CryptoError::Kind::Xml);
}

TEST(CryptInfo, RefusesFaultyDescriptors) {
    // Changes the attributes of keyData alone; the password key keeps its sound ones.
    auto with_key_data = [](const std::string& attrs) {
        Parts p;
        p.key_data = "<keyData" + attrs + "/>";
        return descriptor(p);
    };
    // Changes the first match only. Text that isn't found is reported, and std::string::replace
    // then throws on npos, so a stale search text can't let a case run on an unchanged descriptor.
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // Base for the keyData cases. Emptying the salt and setting saltSize to 0 makes the two
    // lengths agree, yet the pair must still be refused.
    const std::string pa = params_attrs();
    // What a missing attribute yields depends on its type: a cipher or chaining name counts as
    // empty and is quoted as such, a number is "bad", and saltValue is "missing".
    struct Case {
        std::string xml;
        std::string detail;
    } cases[] = {
        {[&] {
             Parts p;
             p.root = "x:other";
             // No x prefix is bound by descriptor, so the binding is added here; the refusal is
             // then about the element and not about an undeclared prefix. The trailing space in
             // the search text keeps the match on the opening tag.
             return replace(descriptor(p), "<x:other ", "<x:other xmlns:x=\"urn:x\" ");
         }(),
         "EncryptionInfo has no <encryption> element"},
        {[] {
             Parts p;
             p.key_data = "";
             return descriptor(p);
         }(),
         "EncryptionInfo has no keyData"},
        {[] {
             Parts p;
             p.encryptors = "";
             return descriptor(p);
         }(),
         "EncryptionInfo has no keyEncryptors"},
        {[] {
             Parts p;
             p.encryptors = "<keyEncryptors><keyEncryptor>" + kCertKey + "</keyEncryptor></keyEncryptors>";
             return descriptor(p);
         }(),
         "this file isn't protected with a password (only certificate encryption is listed)"},
        {with_key_data(replace(pa, "\"AES\"", "\"AES-256\"")), "the \"AES-256\" cipher isn't supported"},
        {with_key_data(replace(pa, " cipherAlgorithm=\"AES\"", "")), "the \"\" cipher isn't supported"},
        {with_key_data(replace(pa, "\"AES\"", "\"A&quot;E&#9;S\\&#1;\"")),
         "the \"A\\\"E\\tS\\\\\\u{1}\" cipher isn't supported"},
        {with_key_data(replace(pa, " cipherChaining=\"ChainingModeCBC\"", "")),
         "the \"\" chaining mode isn't supported"},
        {with_key_data(replace(pa, "ChainingModeCBC", "chainingmodecbc")),
         "the \"chainingmodecbc\" chaining mode isn't supported"},
        {with_key_data(replace(pa, "ChainingModeCBC", "ChainingModeCFB")),
         "the \"ChainingModeCFB\" chaining mode isn't supported"},
        {with_key_data(replace(pa, "SHA512", "MD5")), "the \"MD5\" hash algorithm isn't supported"},
        {with_key_data(params_attrs("SHA512", "32")), "hashSize doesn't match the hash algorithm"},
        {with_key_data(params_attrs("SHA512", "x")), "bad hashSize"},
        {with_key_data(replace(pa, " hashSize=\"64\"", "")), "bad hashSize"},
        {with_key_data(replace(pa, "blockSize=\"16\"", "blockSize=\"32\"")), "AES needs a block size of 16, not 32"},
        {with_key_data(replace(pa, "blockSize=\"16\"", "blockSize=\"-16\"")), "bad blockSize"},
        {with_key_data(replace(pa, "keyBits=\"256\"", "keyBits=\"512\"")), "unsupported AES key size 512"},
        {with_key_data(replace(pa, "keyBits=\"256\"", "keyBits=\"99999999999999999999\"")), "bad keyBits"},
        {with_key_data(replace(pa, kSalt16, kSalt15)), "the salt doesn't match saltSize"},
        {with_key_data(replace(replace(pa, kSalt16, ""), "saltSize=\"16\"", "saltSize=\"0\"")),
         "the salt doesn't match saltSize"},
        {with_key_data(replace(pa, " saltSize=\"16\"", "")), "bad saltSize"},
        {with_key_data(replace(pa, " saltValue=\"" + kSalt16 + "\"", "")), "saltValue is missing"},
        {with_key_data(replace(pa, kSalt16, "AAECAwQFBgcICQoLDA0ODw=")), "saltValue isn't valid base64"},
        {with_key_data(replace(pa, kSalt16, "AAECAwQFBgcI\vCQoLDA0ODw==")), "saltValue isn't valid base64"},
        {[] {
             Parts p;
             // The value that is present is valid Base64, so the missing key alone causes the
             // error.
             p.integrity = "<dataIntegrity encryptedHmacValue=\"AAAA\"/>";
             return descriptor(p);
         }(),
         "encryptedHmacKey is missing"},
        {[] {
             Parts p;
             // One Base64 character carries six bits, less than a byte. The key "AAAA" decodes to
             // three bytes and passes, so its length isn't what is refused.
             p.integrity = "<dataIntegrity encryptedHmacKey=\"AAAA\" encryptedHmacValue=\"A\"/>";
             return descriptor(p);
         }(),
         "encryptedHmacValue isn't valid base64"},
        {[] {
             Parts p;
             p.encryptors = "<keyEncryptors><keyEncryptor>" + password_key("-1") + "</keyEncryptor></keyEncryptors>";
             return descriptor(p);
         }(),
         "bad spinCount"},
        {[] {
             Parts p;
             p.encryptors = "<keyEncryptors><keyEncryptor>" + password_key("") + "</keyEncryptor></keyEncryptors>";
             return descriptor(p);
         }(),
         "bad spinCount"},
        {[] {
             Parts p;
             p.encryptors = "<keyEncryptors><keyEncryptor>" + password_key("1e5") + "</keyEncryptor></keyEncryptors>";
             return descriptor(p);
         }(),
         "bad spinCount"},
        {[] {
             Parts p;
             // 4294967296 is 2^32, one more than 32 bits can hold. It is reported as a bad number,
             // while 10000001 below can be read and is refused for its size.
             p.encryptors =
                 "<keyEncryptors><keyEncryptor>" + password_key("4294967296") + "</keyEncryptor></keyEncryptors>";
             return descriptor(p);
         }(),
         "bad spinCount"},
        {[] {
             Parts p;
             p.encryptors =
                 "<keyEncryptors><keyEncryptor>" + password_key("10000001") + "</keyEncryptor></keyEncryptors>";
             return descriptor(p);
         }(),
         "spinCount 10000001 is over the allowed maximum"},
        // The count is given as written: sign, leading zeros and spaces stay.
        {[] {
             Parts p;
             p.encryptors =
                 "<keyEncryptors><keyEncryptor>" + password_key("+10000001") + "</keyEncryptor></keyEncryptors>";
             return descriptor(p);
         }(),
         "spinCount +10000001 is over the allowed maximum"},
        {[] {
             Parts p;
             // The no-break space is trimmed like other white space and the zeros don't make the
             // number octal: the value is 20000000. The expected text has two spaces after
             // spinCount, one from the message and one from the attribute.
             p.encryptors = "<keyEncryptors><keyEncryptor>" + password_key(" 0020000000\u00A0") +
                            "</keyEncryptor></keyEncryptors>";
             return descriptor(p);
         }(),
         "spinCount  0020000000\u00A0 is over the allowed maximum"},
        {[] {
             Parts p;
             // The password key gets the same checks as keyData. A SHA1 digest has 20 bytes, so a
             // hashSize of 64 can't match.
             p.encryptors = "<keyEncryptors><keyEncryptor>" + password_key("100000", params_attrs("SHA1", "64")) +
                            "</keyEncryptor></keyEncryptors>";
             return descriptor(p);
         }(),
         "hashSize doesn't match the hash algorithm"},
        // A broken keyData is reported before missing key encryptors; so is a broken dataIntegrity.
        {[] {
             Parts p;
             // Every attribute is missing here, so the message also fixes the order: the cipher
             // name is checked before the numbers and the salt.
             p.key_data = "<keyData/>";
             p.encryptors = "";
             return descriptor(p);
         }(),
         "the \"\" cipher isn't supported"},
        {[] {
             Parts p;
             p.integrity = "<dataIntegrity/>";
             p.encryptors = "";
             return descriptor(p);
         }(),
         "encryptedHmacKey is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        auto info = parse(stream(c.xml));
        ASSERT_FALSE(info);
        EXPECT_EQ(info.error().kind, CryptoError::Kind::Encrypted);
        // Compares the bare detail; message() puts "encrypted document: " in front of it, as the
        // version cases show.
        EXPECT_EQ(info.error().detail, c.detail);
    }
}

TEST(CryptInfo, AcceptsLenientForms) {
    struct Case {
        const char* what;
        std::string xml;
        std::uint32_t spin;
    } cases[] = {
        {"spin count with spaces and a plus",
         [] {
             Parts p;
             // White space around the count is dropped and a leading plus is allowed.
             p.encryptors =
                 "<keyEncryptors><keyEncryptor>" + password_key(" \t+100000\n ") + "</keyEncryptor></keyEncryptors>";
             return descriptor(p);
         }(),
         100000},
        {"spin count at the maximum",
         [] {
             Parts p;
             p.encryptors =
                 "<keyEncryptors><keyEncryptor>" + password_key("10000000") + "</keyEncryptor></keyEncryptors>";
             return descriptor(p);
         }(),
         10000000},
        {"certificate entry first, password entry second",
         [] {
             Parts p;
             // The count 7 differs from the default 100000, which proves that the password entry
             // was read. The certificate entry in front must be skipped, not end the search.
             p.encryptors = "<keyEncryptors><keyEncryptor>" + kCertKey + "</keyEncryptor><keyEncryptor>" +
                            password_key("7") + "</keyEncryptor></keyEncryptors>";
             return descriptor(p);
         }(),
         7},
        {"lower-case cipher, prefixed root, Base64 over lines",
         [] {
             Parts p;
             p.key_data = "<e:keyData" + params_attrs() + "/>";
             std::string xml = descriptor(p);
             // 18 is the length of the text searched for. The replacement ends in "xmlns=" again,
             // so the namespace value that follows stays attached to the default declaration.
             xml.replace(xml.find("<encryption xmlns="), 18,
                         "<e:encryption xmlns:e=\"http://schemas.microsoft.com/office/2006/encryption\" xmlns=");
             xml.replace(xml.rfind("</encryption>"), 13, "</e:encryption>");
             // This first match belongs to keyData; the password key keeps its upper-case name.
             xml.replace(xml.find("cipherAlgorithm=\"AES\""), 21, "cipherAlgorithm=\"aes\"");
             // The first occurrence is the encryptedHmacKey of dataIntegrity.
             auto at = xml.find(kKey32);
             // Line breaks, spaces, tabs and form feeds within Base64 are ignored. A vertical tab
             // is not, as a case of the test above shows.
             xml.replace(at, kKey32.size(),
                         kKey32.substr(0, 10) + "\r\n  " + kKey32.substr(10, 20) + "\t \f" + kKey32.substr(30));
             return xml;
         }(),
         100000},
        {"no dataIntegrity",
         [] {
             Parts p;
             p.integrity = "";
             return descriptor(p);
         }(),
         100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto info = parse(stream(c.xml));
        ASSERT_TRUE(info) << info.error().message();
        EXPECT_EQ(info->spin_count, c.spin);
    }
}

TEST(CryptInfo, ReadsRealDescriptors) {
    // The second document brings in SHA1, which the built descriptors above use only in a refused
    // case.
    struct Case {
        const char* file;
        crypto::Hash hash;
        std::uint32_t spin;
        std::size_t key_length;
    } cases[] = {
        {"docx-encrypted/example_password.docx", crypto::Hash::SHA512, 100000, 32},
        {"docx-encrypted/bug53475-password-is-pass.docx", crypto::Hash::SHA1, 100000, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto bytes = qw_test::read_bytes(qw_test::testdata(c.file));
        auto file = cfb::File::open(bytes);
        ASSERT_TRUE(file);
        auto info_bytes = file->read("/EncryptionInfo");
        ASSERT_TRUE(info_bytes);
        auto info = crypto::parse_info(*info_bytes);
        ASSERT_TRUE(info) << info.error().message();
        // Hash and key length come from different elements: this one from the password key, the
        // length below from keyData.
        EXPECT_EQ(info->password.hash, c.hash);
        EXPECT_EQ(info->spin_count, c.spin);
        EXPECT_EQ(info->key_data.key_length, c.key_length);
        EXPECT_TRUE(info->integrity);
    }
}

}  // namespace
}  // namespace quirewell::crypto
