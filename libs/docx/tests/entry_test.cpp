/*
 * Reads whole packages through the two entry points, with and without a password, and compares the
 * body text or the error that comes back. An encrypted fixture is paired with a plain one of the
 * same text, which supplies the expected result. Failures are told apart by kind or by exact
 * message, so a missing password, a wrong one and a refused kind of encryption must stay distinct.
 */
#include "docx/read/read.hpp"

#include <gtest/gtest.h>

#include "doc/model/document.hpp"
#include "helpers.hpp"

using namespace quirewell::docx;
using namespace quirewell::docx::testing;

namespace {

std::string body_text(const quirewell::doc::Document& d) { return d.story_text(quirewell::doc::StoryRef{}, true); }

TEST(ReadWithPassword, EncryptedPackageReadsWithItsPassword) {
    std::string encrypted = read_fixture("docx-encrypted/example_password.docx");
    std::string plain = read_fixture("docx-encrypted/example_plain.docx");
    ASSERT_FALSE(encrypted.empty());
    auto want = read::read(plain);
    ASSERT_TRUE(want) << want.error().message();
    auto got = read::read_with_password(encrypted, "Password1234_");
    ASSERT_TRUE(got) << got.error().message();
    // Without this, two empty texts would pass the comparison below.
    EXPECT_FALSE(body_text(*want).empty());
    EXPECT_EQ(body_text(*got), body_text(*want));
}

TEST(ReadWithPassword, EncryptedPackageWithoutOrWithAWrongPassword) {
    std::string encrypted = read_fixture("docx-encrypted/example_password.docx");
    // Plain read must answer an encrypted package just as a call with no password does.
    for (auto none : {read::read_with_password(encrypted, std::nullopt), read::read(encrypted)}) {
        ASSERT_FALSE(none);
        EXPECT_EQ(none.error().message(), "this document is protected with a password");
    }
    // Differs from the right password only in the case of its first letter.
    auto wrong = read::read_with_password(encrypted, "password1234_");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), "the password is incorrect");
    // An empty string is a password that was given, so the error is WrongPassword and not the
    // request for one that nullopt gets.
    auto empty = read::read_with_password(encrypted, "");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().kind, DocxError::Kind::WrongPassword);
}

TEST(ReadWithPassword, PlainPackageIgnoresThePassword) {
    std::string plain = read_fixture("docx/equation.docx");
    auto without = read::read_with_password(plain, std::nullopt);
    auto with = read::read_with_password(plain, "anything");
    ASSERT_TRUE(without && with);
    EXPECT_FALSE(body_text(*without).empty());
    EXPECT_EQ(body_text(*without), body_text(*with));
    // A password does not change how bytes that are no package are reported.
    EXPECT_EQ(read::read_with_password("not a package", "x").error().kind, DocxError::Kind::Zip);
}

TEST(ReadWithPassword, RefusedEncryptionKindsKeepTheirOwnError) {
    // Standard encryption is recognised as encrypted and refused with its own message.
    std::string standard = read_fixture("docx-encrypted/ecma376standard_password.docx");
    auto r = read::read_with_password(standard, "Password1234_");
    ASSERT_FALSE(r);
    // The kind is Encrypted, not WrongPassword, so a caller does not ask for another password in
    // vain.
    EXPECT_EQ(r.error().kind, DocxError::Kind::Encrypted);
}

}  // namespace
