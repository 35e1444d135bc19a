/*
 * Tests is_encrypted and decrypt on sample files and on small compound files built with
 * cfb::write. The cases go from files that open, through password errors and a refused kind of
 * encryption, to containers with missing, oversized or meaningless streams. Failures are pinned by
 * error kind, message text or both, so rewording a message in the library breaks tests here.
 */
#include "crypto/crypt.hpp"

#include <gtest/gtest.h>

#include <string>

#include "cfb/tests/cfb_peer.hpp"

namespace quirewell::crypto {
namespace {

using qw_test::read_bytes;
using qw_test::testdata;

// Whether Python's zipfile opens the bytes and every entry's CRC checks out.
bool zip_is_sound(const crypto::SecureBytes& bytes) {
    qw_test::TempDir dir;
    auto path = dir.path / "plain.zip";
    qw_test::write_bytes(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // testzip returns None when every CRC is right, so the script then prints the number of
    // entries, and otherwise False. Both False and 0 count as unsound, as does an empty result
    // from run_python.
    auto out = qw_test::run_python(
        "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nprint(z.testzip() is None and len(z.namelist()))\n",
        {path.string()});
    return out && *out != "False\n" && *out != "0\n";
}

TEST(CryptDecrypt, OpensRealEncryptedPackages) {
    auto plain = read_bytes(testdata("docx-encrypted/example_plain.docx"));
    auto example = read_bytes(testdata("docx-encrypted/example_password.docx"));
    ASSERT_TRUE(crypto::is_encrypted(example));
    auto zip = crypto::decrypt(example, "Password1234_");
    ASSERT_TRUE(zip) << zip.error().message();
    // The four-iterator form also fails when the lengths differ.
    EXPECT_TRUE(std::equal(zip->begin(), zip->end(), plain.begin(), plain.end()));

    // SHA-1 as the hash of both the key data and the password.
    auto sha1 = read_bytes(testdata("docx-encrypted/bug53475-password-is-pass.docx"));
    ASSERT_TRUE(crypto::is_encrypted(sha1));
    auto zip1 = crypto::decrypt(sha1, "pass");
    ASSERT_TRUE(zip1) << zip1.error().message();
    // No plain copy is read for this file, so the zip signature and the entry CRCs take the place
    // of a byte comparison. The length is tested first because first(4) needs four bytes.
    ASSERT_GE(zip1->size(), 4u);
    EXPECT_EQ(crypto::as_text(crypto::ByteView(*zip1).first(4)), std::string_view("PK\x03\x04", 4));
    EXPECT_TRUE(zip_is_sound(*zip1));
}

// An absent password asks for one, while an empty string is a wrong one. A changed capital or a
// trailing space is wrong too, so the password must be neither folded nor trimmed.
TEST(CryptDecrypt, PasswordOutcomes) {
    auto example = read_bytes(testdata("docx-encrypted/example_password.docx"));
    struct Case {
        std::optional<std::string_view> password;
        const char* message;
    } cases[] = {
        {std::nullopt, "this document is protected with a password"},
        {"password1234_", "the password is incorrect"},
        {"", "the password is incorrect"},
        {"Password1234_ ", "the password is incorrect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto r = crypto::decrypt(example, c.password);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), c.message);
    }
    auto none = crypto::decrypt(example, std::nullopt);
    EXPECT_EQ(none.error().kind, CryptoError::Kind::PasswordRequired);
    auto wrong = crypto::decrypt(example, "nope");
    EXPECT_EQ(wrong.error().kind, CryptoError::Kind::WrongPassword);
}

// is_encrypted must say yes for these files although decrypt can't open them, and a supplied
// password must not turn the refusal into a password error.
TEST(CryptDecrypt, StandardEncryptionIsRefusedWithOrWithoutPassword) {
    const char* message =
        "encrypted document: this file uses Standard encryption (Office 2007), which Velmarrow "
        "Dore can't open yet";
    for (const char* name :
         {"docx-encrypted/ecma376standard_password.docx", "docx-encrypted/test_protected_passtika.docx"}) {
        SCOPED_TRACE(name);
        auto bytes = read_bytes(testdata(name));
        EXPECT_TRUE(crypto::is_encrypted(bytes));
        for (std::optional<std::string_view> pw :
             {std::optional<std::string_view>{}, std::optional<std::string_view>{"tika"}}) {
            auto r = crypto::decrypt(bytes, pw);
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message(), message);
        }
    }
}

TEST(CryptDecrypt, TellsEncryptedFilesApart) {
    // Enough bytes for the streams to exist, with no descriptor text in them. What the four files
    // below vary is where the streams sit and which of them are there.
    std::vector<std::uint8_t> info{4, 0, 4, 0}, pkg(8, 0), other{1};
    auto both = *cfb::write(std::vector<cfb::NewStream>{{"/EncryptionInfo", info}, {"/EncryptedPackage", pkg}});
    auto only_info = *cfb::write(std::vector<cfb::NewStream>{{"/EncryptionInfo", info}, {"/Other", other}});
    auto nested = *cfb::write(std::vector<cfb::NewStream>{{"/S/EncryptionInfo", info}, {"/S/EncryptedPackage", pkg}});
    auto as_storage = *cfb::write(std::vector<cfb::NewStream>{{"/EncryptionInfo", info}, {"/EncryptedPackage/x", pkg}});
    // The two names count only as streams directly under the root: one of the two, both below /S,
    // or a storage named EncryptedPackage is not enough.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool encrypted;
    } cases[] = {
        {"empty", {}, false},
        {"seven bytes of the signature", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A}, false},
        {"signature only", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}, false},
        {"a zip file", read_bytes(testdata("docx-encrypted/example_plain.docx")), false},
        {"a .doc file", read_bytes(testdata("cfb/equation.doc")), false},
        {"only one of the streams", only_info, false},
        {"streams below a storage", nested, false},
        {"a storage in place of a stream", as_storage, false},
        // Unreadable contents still count: decryption then reports what is wrong.
        {"both streams, nonsense inside", both, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(crypto::is_encrypted(c.bytes), c.encrypted);
    }
    // The file is recognised by its streams alone, so the nonsense surfaces only here, as an XML
    // error.
    auto r = crypto::decrypt(both, "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, CryptoError::Kind::Xml);
}

TEST(CryptDecrypt, ContainerFaults) {
    // 1,048,576 is 1 MiB, so the two info streams lie on either side of the limit: the first must
    // reach the XML reader and fail there, the second must be refused for its size.
    std::vector<std::uint8_t> info(1'048'576, 'x'), info_over(1'048'577, 'x'), pkg(8, 0);
    // The first four bytes match those of our own encrypted files; the rest stays x, which can't
    // start an XML document.
    info[0] = 4, info[1] = 0, info[2] = 4, info[3] = 0;
    info_over[0] = 4, info_over[1] = 0, info_over[2] = 4, info_over[3] = 0;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        CryptoError::Kind kind;
        std::string message;  // a prefix of the message
    } cases[] = {
        {"not a compound file",
         {1, 2, 3},
         CryptoError::Kind::Encrypted,
         "encrypted document: not a readable compound file (the file is too short for a compound-file header)"},
        {"no EncryptedPackage", *cfb::write(std::vector<cfb::NewStream>{{"/EncryptionInfo", info}}),
         CryptoError::Kind::Encrypted,
         "encrypted document: can't read EncryptedPackage (no stream `/EncryptedPackage`)"},
        {"no EncryptionInfo", *cfb::write(std::vector<cfb::NewStream>{{"/EncryptedPackage", pkg}}),
         CryptoError::Kind::Encrypted, "encrypted document: can't read EncryptionInfo ("},
        {"EncryptionInfo over 1 MiB",
         *cfb::write(std::vector<cfb::NewStream>{{"/EncryptionInfo", info_over}, {"/EncryptedPackage", pkg}}),
         CryptoError::Kind::Limit, "limit exceeded: EncryptionInfo is too large"},
        // Exactly 1 MiB is read and handed to the XML reader.
        {"EncryptionInfo of exactly 1 MiB",
         *cfb::write(std::vector<cfb::NewStream>{{"/EncryptionInfo", info}, {"/EncryptedPackage", pkg}}),
         CryptoError::Kind::Xml, "malformed XML: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = crypto::decrypt(c.bytes, "pw");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind, c.kind);
        // Some expected texts stop before the reason in brackets or the XML detail, so only the
        // start is compared.
        EXPECT_TRUE(r.error().message().starts_with(c.message)) << r.error().message();
    }
}

}  // namespace
}  // namespace quirewell::crypto
