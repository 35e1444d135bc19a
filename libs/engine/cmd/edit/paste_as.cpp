// Paste Special: the clipboard's content pasted in a chosen form, or the list of forms offered.
#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "engine/cmd/edit/adopt.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/edit/clipboard_internal.hpp"
#include "engine/cmd/edit/markup_text.hpp"
#include "engine/cmd/insert/picture.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::paste {
namespace {

// Limits in bytes of the argument strings as passed; a string of exactly the limit is still
// accepted.
constexpr std::size_t kMaxText = 16 * 1024 * 1024;
constexpr std::size_t kMaxPicture = 96 * 1024 * 1024;

struct FormatName {
    Format format;
    std::string_view id, label;
};
// The rows must stand in the order of the Format values, because id_of and formats_json index this
// table by the enum's number. The order is also the one in which forms are offered.
constexpr FormatName kFormats[] = {
    {Format::formatted, "formatted", "Formatted Text"},
    {Format::rtf, "rtf", "Rich Text Format (RTF)"},
    {Format::html, "html", "HTML Format"},
    {Format::picture, "picture", "Picture"},
    {Format::text, "text", "Unformatted Text"},
};
// The names accepted in `as`, all in lower case because the argument is lowered before the
// comparison. Several may lead to one form: "image" and "png" both give picture.
constexpr std::pair<std::string_view, Format> kAliases[] = {
    {"formatted", Format::formatted}, {"keep", Format::formatted},
    {"quirewell", Format::formatted}, {"rtf", Format::rtf},
    {"html", Format::html},           {"picture", Format::picture},
    {"image", Format::picture},       {"png", Format::picture},
    {"text", Format::text},           {"plain", Format::text},
    {"unformatted", Format::text}};

std::string_view id_of(Format f) { return kFormats[static_cast<std::size_t>(f)].id; }

// Returns a pointer into `args`, valid only while that object lives unchanged. A value of another
// type counts as absent.
const std::string* string_arg(const Json& args, const char* key) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(key);
    return it != args.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// Drops only a CR that stands directly before an LF; a lone CR stays. "a\r\nb\rc" becomes
// "a\nb\rc", which `cr` then turns into "a\rb\rc".
std::string lf(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i)
        if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) out += t[i];
    return out;
}

// Every line end as CR, the paragraph break of typed text.
std::string cr(std::string_view t) {
    std::string out = lf(t);
    for (char& c : out)
        if (c == '\n') c = '\r';
    return out;
}

// The pasteboard text, else the raw text of the session's own copy.
std::optional<std::string> fallback(const Session& s, const Json& args) {
    // A `text` argument wins even when it is empty, so the session's copy is consulted only when
    // none was passed.
    if (const std::string* t = string_arg(args, "text")) return lf(*t);
    if (s.clipboard) return fragment_text(*s.clipboard, false);
    return std::nullopt;
}

// The imported document is adopted into the session's one before insertion, taking its notes and
// comments along.
CmdResult insert_document(Session& s, doc::Document d) {
    QW_TRY(insert(s, adopt(s, std::move(d), Carry::notes_and_comments)));
    return sel_result(s);
}

}  // namespace

// Gives the content to paste in the form, or nullopt when the form cannot be offered. Both the
// list of offered forms and the paste itself ask here, so the two agree.
std::optional<std::string> source(const Session& s, const Json& args, Format format) {
    switch (format) {
    case Format::formatted: {
        if (!s.clipboard) return std::nullopt;
        const std::string* t = string_arg(args, "text");
        // Text that differs from the session's own copy means that copy is not what is being
        // pasted, so its formatting is not offered. Line ends are evened out first, and a missing
        // `text` counts as a match.
        if (t && lf(*t) != fragment_text(*s.clipboard, true)) return std::nullopt;
        // The empty string only says that the form is available; the paste takes its content from
        // the session's clipboard.
        return std::string();
    }
    case Format::rtf: {
        // An `rtf` argument that is present but empty ends the matter: plain text is not examined
        // as a substitute.
        if (const std::string* r = string_arg(args, "rtf"))
            return r->empty() ? std::nullopt : std::optional<std::string>(*r);
        auto text = fallback(s, args);
        // RTF source copied as plain text is recognised by its opening, after any leading white
        // space.
        if (text && base::trim_white_space_start(*text).starts_with("{\\rtf")) return text;
        return std::nullopt;
    }
    case Format::html: {
        if (const std::string* h = string_arg(args, "html"))
            return h->empty() ? std::nullopt : std::optional<std::string>(*h);
        auto text = fallback(s, args);
        // A leading "<" alone is not enough: "<b>hi</b>" and "<br/>" pass as markup, "<3 you" does
        // not.
        if (text && base::trim_white_space_start(*text).starts_with("<") &&
            (text->find("</") != std::string::npos || text->find("/>") != std::string::npos))
            return text;
        return std::nullopt;
    }
    case Format::picture: {
        // A picture comes from the argument alone; the session's copy is never looked at for one.
        const std::string* p = string_arg(args, "picture");
        if (p && !p->empty()) return *p;
        return std::nullopt;
    }
    case Format::text: {
        // An empty `text` means there is no text, and the session's copy does not stand in for it.
        if (const std::string* t = string_arg(args, "text"))
            return t->empty() ? std::nullopt : std::optional<std::string>(lf(*t));
        if (s.clipboard)
            if (std::string raw = fragment_text(*s.clipboard, false); !raw.empty()) return raw;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

std::vector<Format> available(const Session& s, const Json& args) {
    std::vector<Format> out;
    for (const auto& f : kFormats)
        if (source(s, args, f.format)) out.push_back(f.format);
    return out;
}

Json formats_json(const std::vector<Format>& formats) {
    Json out = Json::array();
    for (Format f : formats)
        out.push_back(Json{{"id", id_of(f)}, {"label", kFormats[static_cast<std::size_t>(f)].label}});
    return out;
}

// Without `as` nothing is inserted: the offered forms are returned and a dialog is requested. With
// `as` the chosen form is pasted, or an error names what could be.
CmdResult paste_special(Session& s, const Json& args) {
    if (args.is_object()) {
        // Sizes are checked before `available`, which copies and scans these strings.
        for (const char* key : {"text", "html", "rtf"})
            if (const std::string* v = string_arg(args, key); v && v->size() > kMaxText)
                return std::unexpected(CmdError::bad_params("`" + std::string(key) + "` is larger than 16 MB"));
        if (const std::string* p = string_arg(args, "picture"); p && p->size() > kMaxPicture)
            return std::unexpected(CmdError::bad_params("`picture` is larger than 96 MB"));
    }
    const std::vector<Format> offered = available(s, args);
    const std::string* as = string_arg(args, "as");
    if (!as) {
        Json ids = Json::array();
        for (Format f : offered) ids.push_back(id_of(f));
        Json request{{"formats", ids}, {"open", "pasteSpecial"}};
        // The content travels with the request, so that the choice made in the dialog can be
        // pasted from the same strings.
        for (const char* key : {"text", "html", "rtf", "picture"})
            if (const std::string* v = string_arg(args, key)) request[key] = *v;
        s.ui_requests.emplace_back(std::move(request));
        return Json{{"formats", formats_json(offered)}};
    }
    const std::string name = base::ascii_lower(*as);
    std::optional<Format> format;
    for (const auto& [alias, f] : kAliases)
        if (name == alias) format = f;
    if (!format)
        return std::unexpected(
            CmdError::bad_params("unknown format `" + name + "` (formatted, rtf, html, picture or text)"));
    auto content = source(s, args, *format);
    // The test is for a missing value, not an empty one, since the formatted form succeeds with an
    // empty string.
    if (!content) {
        if (offered.empty()) return std::unexpected(CmdError::plain("the clipboard is empty"));
        std::string list;
        for (Format f : offered) list += (list.empty() ? "" : ", ") + std::string(id_of(f));
        return std::unexpected(CmdError::plain("the clipboard has no " + std::string(id_of(*format)) +
                                               " content (available: " + list + ")"));
    }
    // The lambda gathers the early error returns of every form into one result, so the form's name
    // is added below in a single place.
    CmdResult result = [&]() -> CmdResult {
        switch (*format) {
        case Format::text:
            // Typed text breaks paragraphs at CR, so "a\nb" goes in as "a\rb".
            QW_TRY(insert_text(s, cr(*content), false));
            return sel_result(s);
        case Format::picture:
            return insert::picture(s, Json{{"data", *content}});
        case Format::html:
            return insert_document(s, QW_TRY(import_html(html_fragment(*content))));
        case Format::rtf: {
            auto d = import_rtf(*content);
            // The reader's failure is reworded here so that the message says which form was at
            // fault.
            if (!d) return std::unexpected(CmdError::plain("bad RTF: " + d.error().text()));
            return insert_document(s, std::move(*d));
        }
        case Format::formatted:
            QW_TRY(insert(s, clip_for_pasting(s)));
            return sel_result(s);
        }
        return sel_result(s);
    }();
    // Reports the form's own id rather than the alias given: `as` "PNG" yields "picture". Errors
    // and results that are not objects pass through unchanged.
    if (result && result->is_object()) (*result)["pastedAs"] = id_of(*format);
    return result;
}

}  // namespace quirewell::engine::cmd::paste
