// The font table, the theme and the document settings.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <span>

#include "base/white_space.hpp"
#include "docx/common/kept_theme.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/names.hpp"
#include "docx/common/settings_merge.hpp"
#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"
#include "xml/names.hpp"

namespace quirewell::docx::read {

namespace {
// Parts are found by these relationship types, whatever path they have in the package.
constexpr std::string_view kFontTable = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable";
constexpr std::string_view kTheme = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
constexpr std::string_view kSettings = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
constexpr std::string_view kStrictDrawingMl = "http://purl.oclc.org/ooxml/drawingml/main";

// The order is the slot order of themeColors: dk1 is 0, accent1 is 4, folHlink is 11. color_index
// and drawing_color::scheme_slot return positions in the same order, so the three must change
// together.
constexpr std::string_view kColorNames[12] = {"dk1",     "lt1",     "dk2",     "lt2",     "accent1", "accent2",
                                              "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};

// The namespace of a canonical prefix, for declaring it again on a tree written on its own.
std::optional<std::string_view> prefix_uri(std::string_view prefix) {
    auto in = [&](std::span<const xml::names::Binding> table) -> std::optional<std::string_view> {
        for (const auto& [p, uri] : table)
            if (p == prefix) return uri;
        return std::nullopt;
    };
    // The tables are tried in this order, and the first one that knows the prefix decides its URI.
    if (auto uri = in(xml::names::body_namespaces)) return uri;
    if (auto uri = in(xml::names::package_namespaces)) return uri;
    return in(xml::names::requirement_namespaces);
}

// Accepts an optional minus, digits and at most one dot with digits on both sides: "50%" and
// "-12.5%" pass, while ".5%", "5.%" and "+5%" do not. Text that fails is left as it stands by
// to_transitional.
bool is_strict_percentage(std::string_view v) {
    // At least two characters are needed so that front() still has one to look at once the percent
    // sign is removed.
    if (v.size() < 2 || v.back() != '%') return false;
    v.remove_suffix(1);
    if (v.front() == '-') v.remove_prefix(1);
    bool digits = false, dot = false;
    for (char c : v) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !dot && digits)
            dot = true;
        else
            return false;
    }
    // For "-%" nothing is left at this point; digits is then false, and the short circuit keeps
    // back() from being called on an empty view.
    return digits && v.back() != '.';
}

// Brings a Strict tree to the Transitional forms: percentages given as "50%" become thousandths
// of a percent; gathers the prefixes it uses and those it declares. False when too deep.
bool to_transitional(xml::El& el, int depth, std::set<std::string, std::less<>>& used,
                     std::set<std::string, std::less<>>& declared) {
    // A false result travels up through every level and leaves the tree partly converted, so the
    // caller has to discard it.
    if (depth > limits::kMaxKeptMarkupDepth) return false;
    // Names without a colon need no prefix declared. "xmlns:a" records "a" as declared, and "xml"
    // is passed over because XML binds that prefix itself.
    auto note = [&](std::string_view name) {
        auto colon = name.find(':');
        if (colon == std::string_view::npos) return;
        std::string_view prefix = name.substr(0, colon);
        if (prefix == "?") return;  // left out when written
        if (prefix == "xmlns")
            declared.insert(std::string(name.substr(colon + 1)));
        else if (prefix != "xml")
            used.insert(std::string(prefix));
    };
    note(el.name);
    for (auto& [k, v] : el.attrs) {
        note(k);
        // The test looks at the value and not at the attribute's name, so it applies to any
        // attribute in the tree.
        if (is_strict_percentage(v)) {
            // "50%" becomes 50000 and "12.5%" becomes 12500. The clamp keeps very long numbers
            // within what the conversion to long long can hold.
            double d = std::strtod(v.c_str(), nullptr) * 1000.0;
            v = std::to_string(static_cast<long long>(std::llround(std::clamp(d, -1e15, 1e15))));
        }
    }
    for (auto& n : el.nodes)
        if (xml::El* c = n.el(); c && !to_transitional(*c, depth + 1, used, declared)) return false;
    return true;
}

// A Strict theme part in the Transitional vocabulary we write, with what the model does not read
// of it (fonts per script, effect and background styles); nothing when it names a namespace that
// cannot be declared again.
std::optional<std::string> transitional_theme(std::string_view bytes) {
    // Works on its own parsed tree, so a conversion that fails halfway leaves the package's bytes
    // as they were.
    auto parsed = parse_ns(bytes);
    if (!parsed || parsed->name != "a:theme") return std::nullopt;
    xml::El root = std::move(*parsed);
    std::set<std::string, std::less<>> used, declared;
    if (!to_transitional(root, 0, used, declared)) return std::nullopt;
    xml::Attrs decls;
    // The set is ordered, so the declarations come out in the same order for the same theme.
    for (const std::string& prefix : used) {
        if (declared.count(prefix)) continue;
        auto uri = prefix_uri(prefix);
        // One prefix without a known URI gives up the whole theme, since writing it undeclared
        // would make the XML invalid for namespace-aware parsers.
        if (!uri) return std::nullopt;
        decls.emplace_back("xmlns:" + prefix, std::string(*uri));
    }
    root.attrs.insert(root.attrs.begin(), decls.begin(), decls.end());
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" + root.to_xml();
}

// Gives the theme slot for the long names used by the colour mapping, such as 0 for "dark1" and 10
// for "hyperlink". Other words give nullopt, which lets the caller keep its default.
std::optional<std::uint8_t> color_index(std::string_view v) {
    static constexpr std::string_view names[12] = {"dark1",   "light1",  "dark2",     "light2",
                                                   "accent1", "accent2", "accent3",   "accent4",
                                                   "accent5", "accent6", "hyperlink", "followedHyperlink"};
    for (std::uint8_t i = 0; i < 12; ++i)
        if (names[i] == v) return i;
    return std::nullopt;
}
}  // namespace

// Collects the names of the fonts whose family is "roman". The list is assigned in one step at the
// end, so the early returns leave the setting as it was.
void Reader::read_font_families() {
    auto name = part_of_type(kFontTable);
    if (!name) return;
    // Done before parsing, so the part is handed over for keeping even when its tree cannot be
    // read here.
    keep_part_tree(*name);
    auto parsed = pkg.tree(*name);
    if (!parsed || !*parsed) return;
    std::vector<std::string> roman;
    for (const El* f : (*parsed)->children("w:font")) {
        const El* fam = f->child("w:family");
        // A missing w:val compares as an empty optional, which is unequal to "roman", so the font
        // is skipped.
        if (!fam || fam->attr("w:val") != std::optional<std::string_view>("roman")) continue;
        auto n = f->attr("w:name");
        // Empty names and names over 256 bytes are passed over without ending the scan.
        if (!n || n->empty() || n->size() > 256) continue;
        roman.emplace_back(*n);
        if (roman.size() >= 2000) break;
    }
    doc.settings.romanFonts = std::move(roman);
}

// Fills two places: doc.settings, which is the model, and pc, the context used while reading the
// rest. A theme without a:themeElements can still set the name but leaves pc alone.
void Reader::read_theme() {
    auto name = part_of_type(kTheme);
    if (!name) return;
    auto parsed = pkg.tree(*name);
    if (!parsed || !*parsed) return;
    const El& root = **parsed;
    if (auto n = root.attr("name"); n && !n->empty()) doc.settings.themeName = std::string(*n);
    const El* elements = root.child("a:themeElements");
    if (!elements) return;
    auto& s = doc.settings;
    if (const El* scheme = elements->child("a:clrScheme")) {
        // Starts from the colours already in the settings, so a slot the scheme lacks or gives in
        // unreadable form keeps its old value. The resize guarantees twelve entries for the
        // indexed writes below.
        std::vector<doc::props::Rgb> colors = s.themeColors;
        colors.resize(12, doc::props::Rgb{0, 0, 0});
        for (std::size_t i = 0; i < 12; ++i) {
            const El* c = scheme->child(std::string("a:") + std::string(kColorNames[i]));
            if (!c) continue;
            std::optional<doc::props::Rgb> rgb;
            if (const El* srgb = c->child("a:srgbClr"))
                if (auto v = srgb->attr("val")) rgb = doc::props::Rgb::parse(*v);
            // The last colour recorded for a system colour is a fallback, used when a:srgbClr is
            // missing or does not parse.
            if (!rgb)
                if (const El* sys = c->child("a:sysClr"))
                    if (auto v = sys->attr("lastClr")) rgb = doc::props::Rgb::parse(*v);
            if (rgb) colors[i] = *rgb;
        }
        // The copy has to be taken before the next line moves the vector away. It is made only
        // when the file has a colour scheme, whereas theme_colors below is set from the settings
        // either way.
        pc.scheme = colors;
        s.themeColors = std::move(colors);
    }
    if (const El* fonts = elements->child("a:fontScheme")) {
        // Keeps a missing typeface (nullopt) apart from an empty one, so each use below can treat
        // the two as it needs.
        auto face = [&](std::string_view which, std::string_view script) -> std::optional<std::string> {
            const El* f = fonts->child(which);
            const El* l = f ? f->child(script) : nullptr;
            auto t = l ? l->attr("typeface") : std::nullopt;
            if (!t) return std::nullopt;
            return std::string(*t);
        };
        // An empty Latin typeface is ignored and the font already in the settings stays. For the
        // complex-script fonts below, a missing face becomes an empty string, and they go to pc
        // alone.
        if (auto v = face("a:majorFont", "a:latin"); v && !v->empty()) s.majorFont = *v;
        if (auto v = face("a:minorFont", "a:latin"); v && !v->empty()) s.minorFont = *v;
        pc.major_cs = face("a:majorFont", "a:cs").value_or("");
        pc.minor_cs = face("a:minorFont", "a:cs").value_or("");
    }
    // Copied after the font scheme has been handled, so these hold the theme's fonts where it
    // gives them and the settings' earlier fonts otherwise.
    pc.major_latin = s.majorFont;
    pc.minor_latin = s.minorFont;
    pc.theme_colors = s.themeColors;
}

void Reader::keep_theme() {
    // Kept, though the theme's model is only its name, colours and Latin fonts: written fresh from
    // those alone, a saved file would lose its format scheme (the fills, lines and effects its
    // shapes' styles refer to) and its fonts per script.
    auto name = part_of_type(kTheme);
    if (!name) return;
    // The raw bytes are taken instead of the tree, so a Transitional theme is kept as it was
    // written.
    const std::string* bytes = pkg.get(*name);
    // A theme with parts of its own (pictures of fills) would lose them: it is written fresh. A
    // Strict theme is kept in the Transitional vocabulary of the package we write.
    if (!bytes || !pkg.rels(*name).list.empty()) return;
    std::optional<std::string> strict;
    // The namespace is looked for as plain text. A theme naming the Transitional one is kept
    // unchanged, one naming the Strict one is converted, and one naming neither is not kept.
    if (bytes->find(names::ns_drawingml) == std::string::npos) {
        if (bytes->find(kStrictDrawingMl) == std::string::npos) return;
        strict = transitional_theme(*bytes);
        if (!strict) return;
    }
    // The record is built from doc.settings as they stand now, so read_theme has to run first if
    // the two are to describe the same theme.
    std::string kept = kept_theme::record(doc.settings, strict ? *strict : *bytes);
    doc.passthrough[std::string(kept_theme::kKey)] = doc::Bytes(std::vector<std::uint8_t>(kept.begin(), kept.end()));
}

// Builds a table from colour roles to theme slots. When a document gives "light1" for w:t1 and
// "dark1" for w:bg1, the first two entries become 1 and 0, which swaps text and background.
void Reader::read_color_map() {
    auto name = part_of_type(kSettings);
    if (!name) return;
    auto parsed = pkg.tree(*name);
    if (!parsed || !*parsed) return;
    const El* m = (*parsed)->child("w:clrSchemeMapping");
    if (!m) return;
    // Position decides the meaning: w:t1 stands where dk1 does in kColorNames and w:bg1 where lt1
    // does.
    static constexpr std::string_view slots[12] = {"w:t1",      "w:bg1",     "w:t2",        "w:bg2",
                                                   "w:accent1", "w:accent2", "w:accent3",   "w:accent4",
                                                   "w:accent5", "w:accent6", "w:hyperlink", "w:followedHyperlink"};
    std::array<std::uint8_t, 12> map{};
    for (std::uint8_t i = 0; i < 12; ++i) {
        // Each role starts out mapped to its own slot, so a missing attribute or an unknown word
        // changes nothing.
        map[i] = i;
        if (auto v = m->attr(slots[i]))
            if (auto idx = color_index(*v)) map[i] = *idx;
    }
    pc.color_map = map;
}

namespace {

// A missing attribute counts as off here, while words outside the three, the empty string
// included, count as on.
bool off(std::optional<std::string_view> v) { return !v || *v == "false" || *v == "off" || *v == "0"; }

}  // namespace

// Starts from the defaults of MathProps. A missing child leaves its member alone, but a break
// setting that is present with an unknown word is set to before or minusMinus.
doc::math::MathProps math::read_math_pr(const El& el) {
    doc::math::MathProps m;
    auto val = [&](std::string_view n) -> std::optional<std::string_view> {
        const El* c = el.child(n);
        return c ? c->attr("m:val") : std::nullopt;
    };
    if (auto v = val("m:brkBin")) {
        if (*v == "after")
            m.brkBin = doc::math::BrkBin::after;
        else if (*v == "repeat")
            m.brkBin = doc::math::BrkBin::repeat;
        else
            m.brkBin = doc::math::BrkBin::before;
    }
    if (auto v = val("m:brkBinSub")) {
        if (*v == "-+")
            m.brkBinSub = doc::math::BrkBinSub::minusPlus;
        else if (*v == "+-")
            m.brkBinSub = doc::math::BrkBinSub::plusMinus;
        else
            m.brkBinSub = doc::math::BrkBinSub::minusMinus;
    }
    // A negative indent is as unreadable as one that does not parse: the default stays.
    if (const El* w = el.child("m:wrapIndent"))
        if (auto v = units::measure(w->attr("m:val").value_or(""), units::twentieths); v && *v >= 0)
            m.wrapIndent = std::min(*v, 1584.0f);
    // A switch of the math markup: its "m:val", trimmed, switches it off only as a word for off.
    if (const El* w = el.child("m:wrapRight")) {
        auto v = w->attr("m:val");
        // An element without m:val is read as "1", so its mere presence switches wrapping on.
        // Other words, such as "no", also leave it on.
        std::string_view t = v ? base::trim_white_space(*v) : std::string_view("1");
        m.wrapRight = !(t == "0" || t == "off" || t == "false" || t == "False" || t == "FALSE");
    }
    return m;
}

// Records protection only when it is enforced and restricts something: a known kind of editing,
// formatting, or both. In other cases the settings are left untouched.
void read_protection(const El& el, doc::Settings& s) {
    if (off(el.attr("w:enforcement"))) return;
    std::optional<std::string> edit;
    auto e = el.attr("w:edit").value_or("");
    if (e == "readOnly" || e == "comments" || e == "trackedChanges" || e == "forms") edit = std::string(e);
    bool formatting = !off(el.attr("w:formatting"));
    if (!edit && !formatting) return;
    // "none" stands for protection that covers formatting alone, so a set value means that some
    // protection is enforced.
    s.protection = edit.value_or("none");
    s.protectFormatting = formatting;
    // Cleared first, so that a repeated element replaces the password data instead of adding to
    // it.
    s.protectHash.clear();
    // Only the listed attributes are kept, as name and value pairs in the order of that list;
    // empty values and values over 1024 bytes are dropped.
    for (auto a : names::protection_hash_attrs)
        if (auto v = el.attr(a); v && !v->empty() && v->size() <= 1024)
            s.protectHash.emplace_back(std::string(a), std::string(*v));
}

void Reader::read_settings() {
    auto& s = doc.settings;
    // Set before the part is looked up, so a document without settings, or without a readable
    // compatibility setting, ends with 12.
    s.compatMode = 12;
    auto name = part_of_type(kSettings);
    if (!name) return;
    auto parsed = pkg.tree(*name);
    // A part that fails to parse gives a warning, while one with no tree returns silently on the
    // next line.
    if (!parsed) return warn_unreadable("settings", parsed.error());
    if (!*parsed) return;
    const El& root = **parsed;
    // Which children the model owns is the writer's to say: it merges the kept part on save.
    if (const std::string* bytes = pkg.get(*name); bytes && settings_merge::has_unowned(*bytes)) {
        keep_settings(*bytes);
    }
    // The settings part's own relationships; the attached template's id is resolved against these.
    Rels rels = pkg.rels(*name);
    for (const El* c : root.els()) {
        std::string_view n = c->name;
        auto on = [&] { return units::on_off(*c); };
        if (n == "w:zoom") {
            std::uint32_t percent = 100;
            // The percent sign is optional: "120%" and "120" both give 120. Unreadable text keeps
            // 100, and 0 or a negative number becomes 10, the lower limit.
            if (auto p = c->attr("w:percent")) {
                std::string_view t = *p;
                while (!t.empty() && t.back() == '%') t.remove_suffix(1);
                if (auto v = units::int_(t))
                    percent =
                        static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::max<std::int64_t>(*v, 0), 10, 500));
            }
            std::optional<doc::ZoomFit> fit;
            auto v = c->attr("w:val").value_or("");
            if (v == "fullPage")
                fit = doc::ZoomFit::onePage;
            else if (v == "bestFit")
                fit = doc::ZoomFit::pageWidth;
            else if (v == "textFit")
                fit = doc::ZoomFit::textWidth;
            // A plain 100 percent without a fit is stored as no zoom at all, which also clears one
            // set by an earlier element.
            if (!fit && percent == 100)
                s.zoom.reset();
            else
                s.zoom = doc::Zoom{percent, fit};
        } else if (n == "w:compat") {
            s.allowSpaceOfSameStyleInTable = units::flag(*c, "w:allowSpaceOfSameStyleInTable").value_or(false);
            for (const El* cs : c->children("w:compatSetting")) {
                if (cs->attr("w:name") != std::optional<std::string_view>("compatibilityMode")) continue;
                auto uri = cs->attr("w:uri");
                // An entry without a URI is accepted; one with a different URI is skipped and the
                // search goes on.
                if (uri && *uri != names::compat_setting_uri) continue;
                // A mode of 15 is stored as it is, and 9 is raised to 11.
                if (auto v = units::int_(cs->attr("w:val").value_or("")))
                    s.compatMode =
                        static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::max<std::int64_t>(*v, 0), 11, 99));
                // The first matching entry ends the search, even when its value could not be read
                // and the earlier mode stays.
                break;
            }
            s.sumParagraphSpacing = false;
            // One element that is on is enough; a later one that is off does not undo it.
            for (const El* d : c->children("w:doNotUseHTMLParagraphAutoSpacing"))
                if (units::on_off(*d)) s.sumParagraphSpacing = true;
        } else if (n == "m:mathPr")
            s.math = math::read_math_pr(*c);
        else if (n == "w:footnotePr" || n == "w:endnotePr") {
            bool foot = n == "w:footnotePr";
            // The format goes to a field of its own here, which is why note_pr is called with
            // false below.
            if (const El* f = c->child("w:numFmt"))
                if (auto v = f->attr("w:val"))
                    (foot ? s.footnoteFormat : s.endnoteFormat) = doc::NumFormat::from_ooxml(*v);
            (foot ? s.footnotePr : s.endnotePr) = props::note_pr(*c, false);
        } else if (n == "w:linkStyles")
            s.linkStyles = on();
        else if (n == "w:mirrorMargins")
            s.mirrorMargins = on();
        else if (n == "w:trackRevisions")
            s.trackChanges = on();
        else if (n == "w:defaultTabStop") {
            // Zero and negative stops are ignored before the clamp, which would otherwise turn
            // them into 1.
            if (auto v = units::tw(*c, "w:val"); v && *v > 0) s.defaultTab = std::clamp(*v, 1.0f, 1584.0f);
        } else if (n == "w:autoHyphenation")
            s.autoHyphenation = on();
        else if (n == "w:hyphenationZone") {
            if (auto v = units::tw(*c, "w:val"); v && *v >= 0) s.hyphenationZone = std::min(*v, 1584.0f);
        } else if (n == "w:attachedTemplate") {
            // Cleared first, so an id that is missing or cannot be resolved leaves no template,
            // even after an earlier element gave one.
            s.attachedTemplate.reset();
            if (auto id = c->attr("r:id"))
                if (const Rel* r = rels.by_id(*id)) {
                    std::string t(base::trim_white_space(r->target));
                    // A target that is blank after trimming or longer than 32768 bytes is left
                    // out.
                    if (!t.empty() && t.size() <= 32768) s.attachedTemplate = std::move(t);
                }
        } else if (n == "w:removeDateAndTime")
            s.removeDateTime = on();
        else if (n == "w:evenAndOddHeaders")
            s.evenOddHeaders = on();
        else if (n == "w:doNotHyphenateCaps")
            s.hyphenateCaps = !on();
        else if (n == "w:documentProtection")
            read_protection(*c, s);
        else if (n == "w:consecutiveHyphenLimit") {
            if (auto v = units::int_(c->attr("w:val").value_or("")))
                s.consecutiveHyphenLimit = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 0, 32767));
        } else if (n == "w:removePersonalInformation")
            s.removePersonalInfo = on();
        else if (n == "w:drawingGridHorizontalSpacing" || n == "w:drawingGridVerticalSpacing") {
            // Zero and negative spacings are ignored, leaving the current one; positive ones are
            // held between 0.5 and 1584.
            if (auto v = units::tw(*c, "w:val"); v && *v > 0)
                (n == "w:drawingGridHorizontalSpacing" ? s.gridH : s.gridV) = std::clamp(*v, 0.5f, 1584.0f);
        }
    }
}

void Reader::keep_settings(const std::string& bytes) {
    // The whole part is stored, not just the children the model lacks, so the merge on save has
    // the original to work from.
    doc.passthrough["quirewell:settings.orig"] = doc::Bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace quirewell::docx::read
