/*
 * Pins the texts of the error type and the mapping between file extensions and document flavors.
 * Both are table-driven: each row holds an input and its expected result, and a loop checks the
 * rows one by one. The message texts are compared whole, so rewording one means changing its row
 * here.
 */
#include "docx/common/error.hpp"

#include <gtest/gtest.h>

using namespace quirewell::docx;

namespace {

TEST(DocxError, EachVariantShowsItsMessage) {
    struct Case {
        // A kind with a detail shows its own prefix, a colon and the detail, as zip with "bad"
        // gives "not a valid zip package: bad". Quotes and backticks in the detail come through
        // unescaped.
        DocxError error;
        const char* message;
    } cases[] = {
        {DocxError::zip("bad"), "not a valid zip package: bad"},
        {DocxError::missing_part("word/document.xml"), "missing part: word/document.xml"},
        {DocxError::xml("no root element"), "malformed XML: no root element"},
        {DocxError::limit("20001 zip entries"), "limit exceeded: 20001 zip entries"},
        {DocxError::not_zuva("root element is x"), "not a Dore document: root element is x"},
        {DocxError::not_zuva_xml(), "not a Dore XML document"},
        {DocxError::password_required(), "this document is protected with a password"},
        {DocxError::wrong_password(), "the password is incorrect"},
        {DocxError::encrypted("`x` \"y\""), "encrypted document: `x` \"y\""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.message(), c.message);
    // Variants without a detail ignore one that was set by mistake.
    EXPECT_EQ((DocxError{DocxError::Kind::WrongPassword, "stray"}).message(), "the password is incorrect");
}

TEST(Flavor, FromExtensionIgnoresAsciiCaseOnly) {
    struct Case {
        const char* ext;
        // Empty when the extension belongs to no flavor. The whole string must match, so a leading
        // dot, a trailing space or an extra letter is enough to miss.
        std::optional<Flavor> flavor;
    } cases[] = {
        {"docx", Flavor::Document}, {"DOCM", Flavor::MacroDocument},
        {"dotx", Flavor::Template}, {"DotM", Flavor::MacroTemplate},
        {"doc", std::nullopt},      {"xml", std::nullopt},
        {"", std::nullopt},         {".docx", std::nullopt},
        {"docx ", std::nullopt},    {"docxx", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(flavor_from_ext(c.ext), c.flavor) << c.ext;
}

TEST(Flavor, NamesAndExtensionsRoundTrip) {
    struct Case {
        Flavor flavor;
        const char* name;
        const char* ext;
    };
    // Nothing walks the enum itself, so a new flavor is only covered once it has a row here.
    const Case names[] = {{Flavor::Document, "Document", "docx"},
                          {Flavor::MacroDocument, "MacroDocument", "docm"},
                          {Flavor::Template, "Template", "dotx"},
                          {Flavor::MacroTemplate, "MacroTemplate", "dotm"}};
    for (const auto& [f, n, ext] : names) {
        EXPECT_EQ(flavor_name(f), n);
        EXPECT_EQ(flavor_from_ext(ext), f);
    }
}

}  // namespace
