/*
 * Table-driven checks of two link predicates that treat the raw text differently: is_safe_href
 * must ignore control characters and leading blanks before it judges the scheme, while
 * is_web_or_mail_link takes the text as it stands. A failing row prints its input.
 */
#include "doc/text/link.hpp"

#include <gtest/gtest.h>

using namespace quirewell::doc;

namespace {

TEST(Link, SafeHrefs) {
    // A scheme outside http, https and mailto is refused even when it is harmless in form, as
    // web+app: shows. Two leading slashes are refused in any mix with backslashes, yet a single
    // "/" passes.
    const std::pair<std::string_view, bool> cases[] = {
        {"docs/readme.html", true},
        {"#section", true},
        {"../up", true},
        {"?q=1", true},
        {"http://example.com", true},
        {"https://example.com/a:b", true},
        {"HTTP://EXAMPLE.COM", true},
        {"MAILTO:someone@example.com", true},
        {"a/b:c", true},   // a colon after a slash is no scheme
        {"1abc:x", true},  // a scheme begins with a letter
        {":x", true},      // empty part before the colon
        {"", false},
        {" \t\n", false},  // only removed characters
        {"//evil.example", false},
        {"\\/evil.example", false},
        {"\\\\evil.example", false},
        {" //evil.example", false},
        {"javascript:alert(1)", false},
        {"java\tscript:alert(1)", false},
        {"java\nscript:x", false},
        {" javascript:x", false},
        {"JavaScript:x", false},
        {"data:text/html,x", false},
        {"file:///etc/passwd", false},
        {"vbscript:x", false},
        {"ftp://example.com", false},
        {"web+app:x", false},
        {"/", true},
        {"\x7f"
         "javascript:x",
         false},
    };
    for (const auto& [href, safe] : cases) EXPECT_EQ(link::is_safe_href(href), safe) << href;
}

TEST(Link, WebOrMailLinks) {
    // The match needs the scheme with its delimiter, in any letter case, so a bare "https" fails.
    const std::pair<std::string_view, bool> cases[] = {
        {"example.com", false},
        {"ftp://example.com", false},
        {"HtTpS://example.com", true},
        {"http://x", true},
        {"mailto:a@b", true},
        {" http://x", false},  // nothing is trimmed
        {"javascript:x", false},
        {"", false},
        {"https", false},
    };
    for (const auto& [target, expected] : cases) EXPECT_EQ(link::is_web_or_mail_link(target), expected) << target;
}

}  // namespace
