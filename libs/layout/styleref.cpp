#include "layout/styleref.hpp"

#include <algorithm>
#include <charconv>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/numbering.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/text/unicode.hpp"
#include "layout/fields.hpp"
#include "layout/fields_internal.hpp"
#include "layout/page/records.hpp"

namespace quirewell::layout {
namespace {

bool alnum(char32_t c) { return doc::unicode::is_alphabetic(c) || doc::unicode::is_numeric(c); }

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto d = base::utf8::decode(s, i);
        if (base::is_white_space(d.cp)) {
            i += std::max<std::size_t>(d.len, 1);
            continue;
        }
        std::size_t j = i;
        while (j < s.size()) {
            auto e = base::utf8::decode(s, j);
            if (base::is_white_space(e.cp)) break;
            j += std::max<std::size_t>(e.len, 1);
        }
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string without_trailing_points(std::string s) {
    while (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

std::string clean(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        std::size_t len = std::max<std::size_t>(d.len, 1);
        if (d.cp < 0x20 || (d.cp >= 0x7F && d.cp <= 0x9F))
            out += ' ';
        else
            out.append(text.substr(i, len));
        i += len;
    }
    return std::string(base::trim_white_space(out));
}

bool has_styleref(const doc::para::Paragraph& p) {
    return std::any_of(p.objects.begin(), p.objects.end(), [](const auto& o) {
        const auto* f = o.template as<doc::para::obj::Field>();
        return f && field_name(f->instr) == "STYLEREF";
    });
}

bool headers_use_styleref(const doc::Document& d) {
    for (const auto& [id, part] : d.parts)
        for (const auto& path : d.para_paths(doc::StoryRef::Part(id)))
            if (const auto* p = d.para(doc::StoryRef::Part(id), path); p && has_styleref(*p)) return true;
    return false;
}

StyleIndex StyleIndex::build(const doc::Document& d) {
    StyleIndex out;
    // 1. Style names and ids.
    for (const auto& s : d.styles.styles) {
        bool character = s.kind == doc::styles::StyleKind::character;
        out.style_names.try_emplace(doc::unicode::to_lower(s.name), s.id, character);
        out.style_names.insert_or_assign(doc::unicode::to_lower(s.id), std::pair(s.id, character));
    }
    // 2-3. The body's paragraphs in order.
    std::vector<doc::Path> paths;
    doc::Path prefix;
    doc::walk(d.body, prefix, paths, 0);
    std::unordered_map<std::string, std::uint32_t> ordinals;
    doc::numbering::Counters counters;
    for (auto& path : paths) {
        const auto* p = d.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        Entry e;
        e.style = p->props->style ? *p->props->style : "Normal";
        auto& n = ordinals[e.style];
        if (n < 0xFFFFFFFFu) ++n;
        e.style_ordinal = n;
        auto ref = p->props->numbering ? p->props->numbering : d.styles.resolve_para_in(p->props).numbering;
        if (ref && ref->num != 0) {
            std::uint8_t own = std::min<std::uint8_t>(ref->level, 8);
            auto label = counters.next_label(d.numbering, ref->num, own);
            if (label && label->level.format != doc::NumFormat::bullet) {
                e.label = label->text;
                auto values = counters.values(d.numbering, ref->num).value_or(std::array<std::uint32_t, 9>{});
                for (std::uint8_t l = 0; l <= own; ++l) {
                    auto lv = d.numbering.level(ref->num, l);
                    if (!lv || lv->format == doc::NumFormat::bullet || lv->format == doc::NumFormat::none) continue;
                    std::uint32_t v = values[l] == 0 ? lv->start : values[l];
                    doc::NumFormat f = lv->format;
                    if (label->level.legal && f != doc::NumFormat::decimalZero)
                        f = doc::NumFormat(doc::NumFormat::decimal);
                    bool shown = label->level.text.find("%" + std::to_string(l + 1)) != std::string::npos;
                    e.levels.emplace_back(f.format(v), shown);
                }
            }
        }
        std::size_t off = 0;
        for (const auto& run : p->runs) {
            std::size_t start = off, end = off + run.len < off ? p->text.size() : off + run.len;
            off = end;
            if (!run.props->style || end > p->text.size() || !base::utf8::is_boundary(p->text, start) ||
                !base::utf8::is_boundary(p->text, end))
                continue;
            std::string text = p->text.substr(start, end - start);
            for (std::size_t at; (at = text.find("\xEF\xBF\xBC")) != std::string::npos;) text.erase(at, 3);
            if (!e.runs.empty() && e.runs.back().first == *run.props->style)
                e.runs.back().second += text;
            else
                e.runs.emplace_back(*run.props->style, std::move(text));
        }
        e.text = clean(p->plain_text());
        e.path = std::move(path);
        out.by_path.emplace(e.path, out.entries.size());
        out.entries.push_back(std::move(e));
    }
    return out;
}

StylePos StyleIndex::page_at(const std::vector<Placed>& items, std::size_t first_block) const {
    std::optional<std::pair<std::size_t, std::size_t>> span;
    if (!by_path.empty())
        for (const auto& it : items) {
            const auto* l = it.get<placed::Lines>();
            if (!l || !l->story.body) continue;
            auto found = by_path.find(l->path);
            if (found == by_path.end()) continue;
            std::size_t k = found->second;
            span = span ? std::pair(std::min(span->first, k), std::max(span->second, k)) : std::pair(k, k);
        }
    if (span) return StylePos{.kind = StylePos::Kind::Span, .first = span->first, .last = span->second};
    std::size_t next = entries.size();
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (!entries[k].path.empty() && entries[k].path.ix[0] >= first_block) {
            next = k;
            break;
        }
    return StylePos{.kind = StylePos::Kind::Between, .next = next};
}

StyleRefArgs parse(std::string_view code) {
    struct Token {
        std::string text;
        bool quoted = false;
    };
    std::vector<Token> tokens;
    std::size_t i = 0;
    auto white_at = [&](std::size_t at, std::size_t& len) {
        auto d = base::utf8::decode(code, at);
        len = std::max<std::size_t>(d.len, 1);
        return base::is_white_space(d.cp);
    };
    while (i < code.size()) {
        std::size_t len;
        if (white_at(i, len)) {
            i += len;
            continue;
        }
        Token t;
        if (code[i] == '"') {
            t.quoted = true;
            ++i;
            while (i < code.size() && code[i] != '"') {
                if (code[i] == '\\' && i + 1 < code.size() && (code[i + 1] == '\\' || code[i + 1] == '"')) {
                    t.text += code[i + 1];
                    i += 2;
                } else {
                    t.text += code[i++];
                }
            }
            if (i < code.size()) ++i;
        } else {
            while (i < code.size() && code[i] != '"' && !white_at(i, len)) t.text += code[i++];
        }
        tokens.push_back(std::move(t));
    }
    StyleRefArgs out;
    for (std::size_t k = 1; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (!t.quoted && !t.text.empty() && t.text[0] == '\\') {
            if (t.text.size() < 2) continue;
            switch (base::ascii_lower(t.text[1])) {
            case 'l':
                out.last = true;
                break;
            case 'p':
                out.position = true;
                break;
            case 't':
                out.suppress = true;
                break;
            case 'n':
                out.number_form = StyleRefArgs::Form::Number;
                break;
            case 'r':
            case 'w':
                out.number_form = StyleRefArgs::Form::Context;
                break;
            case 's':
                out.number_form = StyleRefArgs::Form::Bare;
                break;
            case '#':
            case '*':
            case '@':
                ++k;
                break;
            default:
                break;
            }
            continue;
        }
        if (out.name.empty())
            out.name = t.text;
        else if (!t.quoted)
            out.name += " " + t.text;
    }
    return out;
}

std::string StyleIndex::eval(std::string_view code, const StylePos& pos) const {
    const std::string message(kNoStyleParagraph);
    StyleRefArgs a = parse(code);
    std::string_view name = base::trim_white_space(a.name);
    // 2. The target style.
    std::string target;
    bool character = false;
    {
        std::string_view digits = name;
        if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
        unsigned level = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
        bool number = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size() && level <= 255 &&
                      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (number) {
            if (level == 0 || level > 9) return message;
            auto a1 = style_names.find("heading " + std::to_string(level));
            auto a2 = style_names.find("heading" + std::to_string(level));
            target = a1 != style_names.end()   ? a1->second.first
                     : a2 != style_names.end() ? a2->second.first
                                               : "Heading" + std::to_string(level);
        } else {
            auto found = style_names.find(doc::unicode::to_lower(name));
            if (found == style_names.end()) return message;
            target = found->second.first;
            character = found->second.second;
        }
    }
    // 3. The search order.
    std::vector<std::pair<std::size_t, bool>> order;
    std::size_t count = entries.size();
    if (count == 0) return message;
    switch (pos.kind) {
    case StylePos::Kind::Span: {
        std::size_t first = std::min(pos.first, count), last = std::min(pos.last, count - 1);
        std::vector<std::pair<std::size_t, bool>> own;
        for (std::size_t k = first; k <= last && k < count; ++k) own.emplace_back(k, true);
        if (a.last) std::reverse(own.begin(), own.end());
        order = std::move(own);
        for (std::size_t k = first; k-- > 0;) order.emplace_back(k, false);
        for (std::size_t k = pos.last + 1; k < count; ++k) order.emplace_back(k, true);
        break;
    }
    case StylePos::Kind::Between: {
        std::size_t next = std::min(pos.next, count);
        for (std::size_t k = next; k-- > 0;) order.emplace_back(k, false);
        for (std::size_t k = pos.next; k < count; ++k) order.emplace_back(k, true);
        break;
    }
    case StylePos::Kind::At: {
        for (std::size_t k = std::min(pos.index, count - 1) + 1; k-- > 0;) order.emplace_back(k, false);
        for (std::size_t k = pos.index + 1; k < count; ++k) order.emplace_back(k, true);
        break;
    }
    }
    // 4. The first match.
    const Entry* found = nullptr;
    std::string text;
    bool below = false;
    for (auto [k, b] : order) {
        const Entry& e = entries[k];
        if (!character) {
            if (e.style != target) continue;
            text = e.text;
        } else {
            auto run = std::find_if(e.runs.begin(), e.runs.end(), [&](const auto& r) { return r.first == target; });
            if (run == e.runs.end()) continue;
            text = clean(run->second);
        }
        found = &e;
        below = b;
        break;
    }
    if (!found) return message;
    // 5. The result.
    auto number = [&]() -> std::string {
        if (!found->label) return std::to_string(found->style_ordinal);
        std::string label(base::trim_white_space(*found->label));
        if (a.suppress) {
            std::string kept;
            for (auto w : words(label)) {
                bool has = std::any_of(found->levels.begin(), found->levels.end(), [&](const auto& lv) {
                    return !lv.first.empty() && w.find(lv.first) != std::string_view::npos;
                });
                if (!has) continue;
                if (!kept.empty()) kept += ' ';
                kept += w;
            }
            if (!kept.empty()) label = kept;
        }
        return without_trailing_points(label);
    };
    std::string result;
    switch (a.number_form) {
    case StyleRefArgs::Form::Text:
        result = a.position ? std::string() : text;
        break;
    case StyleRefArgs::Form::Number:
        result = number();
        break;
    case StyleRefArgs::Form::Context: {
        result = number();
        if (found->label) {
            std::string prefix;
            for (std::size_t i = 0; i + 1 < found->levels.size(); ++i) {
                if (found->levels[i].second) continue;
                if (!prefix.empty()) prefix += '.';
                prefix += found->levels[i].first;
            }
            if (!prefix.empty()) result = prefix + "." + result;
        }
        break;
    }
    case StyleRefArgs::Form::Bare: {
        result = std::to_string(found->style_ordinal);
        if (found->label) {
            auto ws = words(*found->label);
            if (!ws.empty()) {
                std::string_view w = ws.back();
                std::size_t b = std::string_view::npos, e = 0;
                for (std::size_t i = 0; i < w.size();) {
                    auto d = base::utf8::decode(w, i);
                    std::size_t len = std::max<std::size_t>(d.len, 1);
                    if (alnum(d.cp)) {
                        if (b == std::string_view::npos) b = i;
                        e = i + len;
                    }
                    i += len;
                }
                if (b != std::string_view::npos) result = std::string(w.substr(b, e - b));
            }
        }
        break;
    }
    }
    // 6. Above or below.
    if (a.position) {
        if (!result.empty()) result += ' ';
        result += below ? "below" : "above";
    }
    return result;
}

}  // namespace quirewell::layout
