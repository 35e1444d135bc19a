#pragma once
// Safety checks on hyperlink targets.
#include <string_view>

namespace quirewell::doc::link {

// Whether an exported document may carry `href` as a link target: relative addresses,
// fragments and the http, https and mailto schemes are safe; other schemes, scheme-relative
// addresses ("//host") and the empty target are not. Controls and spaces hidden inside the
// scheme do not disguise it.
bool is_safe_href(std::string_view href);

// Whether `target` is a web or mail address (http, https or mailto, any letter case) that may
// be opened.
bool is_web_or_mail_link(std::string_view target);

}  // namespace quirewell::doc::link
