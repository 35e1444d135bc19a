#include "docx/read/entry.hpp"

#include <gtest/gtest.h>

#include "helpers.hpp"

using namespace quirewell::docx;
using namespace quirewell::docx::testing;

namespace {

TEST(OpenPackage, EncryptedPackageOpensWithItsPassword) {
    std::string encrypted = read_fixture("docx-encrypted/example_password.docx");
    std::string plain = read_fixture("docx-encrypted/example_plain.docx");
    ASSERT_FALSE(encrypted.empty());
    auto want = Package::open(plain);
    ASSERT_TRUE(want);
    auto got = open_package(encrypted, "Password1234_");
    ASSERT_TRUE(got) << got.error().message();
    EXPECT_EQ(got->parts, want->parts);
}

TEST(OpenPackage, EncryptedPackageWithoutOrWithAWrongPassword) {
    std::string encrypted = read_fixture("docx-encrypted/example_password.docx");
    auto none = open_package(encrypted);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message(), "this document is protected with a password");
    auto wrong = open_package(encrypted, "password1234_");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), "the password is incorrect");
    auto empty = open_package(encrypted, "");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().kind, DocxError::Kind::WrongPassword);
}

TEST(OpenPackage, PlainPackageIgnoresThePassword) {
    std::string plain = read_fixture("docx/equation.docx");
    auto without = open_package(plain);
    auto with = open_package(plain, "anything");
    ASSERT_TRUE(without && with);
    EXPECT_EQ(without->parts, with->parts);
    EXPECT_EQ(open_package("not a package").error().kind, DocxError::Kind::Zip);
}

TEST(OpenPackage, RefusedEncryptionKindsKeepTheirOwnError) {
    // Standard encryption is recognised as encrypted and refused with its own message.
    std::string standard = read_fixture("docx-encrypted/ecma376standard_password.docx");
    auto r = open_package(standard, "Password1234_");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, DocxError::Kind::Encrypted);
}

}  // namespace
