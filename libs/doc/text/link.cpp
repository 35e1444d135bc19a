/*
 * Classifies link targets by the scheme before their first colon, comparing it with a short list
 * of accepted schemes in any letter case.
 */
#include "doc/text/link.hpp"

#include <string>

#include "base/ascii.hpp"

namespace quirewell::doc::link {

namespace {

bool web_or_mail_scheme(std::string_view scheme) {
    return base::ascii_iequal(scheme, "http") || base::ascii_iequal(scheme, "https") ||
           base::ascii_iequal(scheme, "mailto");
}

bool is_scheme(std::string_view s) {
    if (s.empty() || !base::is_ascii_letter(s[0])) return false;
    for (char c : s)
        if (!base::is_ascii_letter(c) && !base::is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

}  // namespace

bool is_safe_href(std::string_view href) {
    // Browsers skip controls and spaces inside a scheme ("java\tscript:"); drop them first.
    std::string t;
    t.reserve(href.size());
    for (char c : href) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F) continue;
        t.push_back(c);
    }
    auto slash = [](char c) { return c == '/' || c == '\\'; };
    // Both slash directions count, so "\\host" is refused like "//host". The test runs on the
    // stripped copy, so "/ /host" is caught too.
    if (t.size() >= 2 && slash(t[0]) && slash(t[1])) return false;

    const auto colon = t.find(':');
    if (colon != std::string::npos) {
        const std::string_view before(t.data(), colon);
        // A colon after something that is not a scheme belongs to the address: "a/b:c" has "a/b"
        // before it, which is_scheme rejects for its slash, so it passes as relative.
        if (is_scheme(before)) return web_or_mail_scheme(before);
    }
    return !t.empty();
}

bool is_web_or_mail_link(std::string_view target) {
    const auto colon = target.find(':');
    if (colon == std::string_view::npos) return false;
    return web_or_mail_scheme(target.substr(0, colon));
}

}  // namespace quirewell::doc::link
