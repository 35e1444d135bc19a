// The OpenDocument body: paragraphs and headings with their styles, spans, links, spaces, tabs
// and breaks, bookmarks, nested lists, tables with spans and cell shading, and pictures in
// frames; notes, annotations and text boxes are left out.
#include <algorithm>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "formats/hub/codecs.hpp"
#include "formats/odt/common.hpp"
#include "formats/odt/odt.hpp"

namespace quirewell::formats::odt {
namespace {

using model::FBlock;
using model::Fmt;
using model::Para;
using model::ParaKind;

constexpr std::size_t kMaxDepth = 512;
constexpr std::size_t kMaxLists = 64;
constexpr std::size_t kMaxSpaces = 1000;
constexpr std::size_t kMaxTables = 8;
constexpr std::size_t kMaxRows = 32767;

std::optional<std::uint64_t> trimmed_number(std::string_view s) { return whole_number(base::trim_white_space(s)); }

std::string lowered_name(std::string_view n) {
    const std::string s = base::ascii_lower(n);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s.compare(i, 4, "_20_") == 0) {
            out += ' ';
            i += 4;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// The kind a style name gives, when it gives one.
std::optional<std::pair<ParaKind, std::uint8_t>> kind_of_name(std::string_view name) {
    const std::string n = lowered_name(name);
    if (n.size() >= 8 && n.starts_with("heading ")) {
        std::string_view rest = base::trim_white_space(std::string_view(n).substr(8));
        if (rest.starts_with('+')) rest.remove_prefix(1);
        if (!rest.empty() && rest.size() <= 3 && std::all_of(rest.begin(), rest.end(), base::is_ascii_digit)) {
            const int v = std::stoi(std::string(rest));
            if (v <= 255) return std::pair{ParaKind::Heading, static_cast<std::uint8_t>(v == 0 ? 1 : std::min(v, 6))};
        }
    }
    if (n == "code" || n == "source text" || n == "preformatted text")
        return std::pair{ParaKind::Code, std::uint8_t(0)};
    if (n == "title") return std::pair{ParaKind::Title, std::uint8_t(0)};
    if (n == "quote" || n == "quotations") return std::pair{ParaKind::Quote, std::uint8_t(0)};
    return std::nullopt;
}

struct TableB {
    std::vector<std::vector<model::Cell>> rows;
    std::optional<std::vector<model::Cell>> row;
};

struct Frame {
    std::optional<float> w, h;
    std::string alt;
    std::optional<std::vector<std::uint8_t>> bytes;
};

struct Body {
    Body(const Styles& s, const Package& p) : styles(s), package(p) {}
    const Styles& styles;
    const Package& package;
    std::size_t depth = 0, skip = 0;
    bool in_text = false, in_caption = false;
    std::optional<bool> track_changes;
    std::vector<Fmt> formats;
    std::optional<Para> para;
    struct List {
        std::optional<std::string> style;
        bool item_open = false;
    };
    std::vector<List> lists;
    std::vector<bool> list_started;
    std::vector<std::pair<std::vector<List>, std::vector<bool>>> saved_lists;
    std::vector<std::vector<FBlock>> containers{1};
    std::vector<TableB> tables;
    std::vector<model::Cell> cells;
    std::optional<Frame> frame;
    bool continuation = false;
    doc::section::SectionProps section;

    Fmt cur_fmt() const { return formats.empty() ? Fmt{} : formats.back(); }
    std::vector<FBlock>& container() {
        if (containers.empty()) containers.emplace_back();
        return containers.back();
    }

    void start_para(const std::optional<std::string>& style, bool heading, std::uint64_t level) {
        end_para();
        Para p;
        Fmt fmt;
        bool bottom = false;
        if (style) {
            const auto chain = styles.chain(*style);
            std::optional<std::pair<ParaKind, std::uint8_t>> kind;
            for (const auto& [name, info] : chain) {
                auto b = kind_of_name(name);
                auto a = info->display ? kind_of_name(*info->display) : b;
                if (b || a) {
                    kind = b ? b : a;
                    break;
                }
                if (info->outline_level && *info->outline_level >= 1 && *info->outline_level <= 10) {
                    kind =
                        std::pair{ParaKind::Heading, static_cast<std::uint8_t>(std::min<int>(*info->outline_level, 6))};
                    break;
                }
            }
            if (kind) {
                p.kind = kind->first;
                p.level = kind->second;
            }
            for (const auto& [name, info] : chain)
                if (info->align) {
                    p.align = info->align;
                    break;
                }
            for (const auto& [name, info] : chain) {
                if (!info->automatic) break;
                if (info->break_before) p.page_break_before = true;
            }
            for (const auto& [name, info] : chain) bottom = bottom || info->bottom_border;
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                if (it->second->automatic || it->first != "Standard") it->second->fmt.apply(fmt);
        }
        if (heading) {
            p.kind = ParaKind::Heading;
            p.level = static_cast<std::uint8_t>(level == 0 ? 1 : std::min<std::uint64_t>(level, 6));
        } else if (p.kind == ParaKind::Normal && bottom) {
            p.kind = ParaKind::Rule;
        }
        if (!lists.empty() && lists.back().item_open) {
            const std::size_t q = lists.size() - 1;
            bool numbered = false;
            for (auto it = lists.rbegin(); it != lists.rend(); ++it)
                if (it->style) {
                    auto lv = styles.list_levels.find(*it->style);
                    numbered = lv != styles.list_levels.end() && lv->second[std::min<std::size_t>(q, 9)];
                    break;
                }
            p.list = model::ListMark{numbered, static_cast<std::uint8_t>(std::min<std::size_t>(q, 8))};
            continuation = !list_started.empty() && list_started.back();
            if (!list_started.empty()) list_started.back() = true;
        } else {
            continuation = false;
        }
        formats.push_back(fmt);
        para = std::move(p);
    }

    void end_para() {
        if (!para) return;
        Para p = std::move(*para);
        para.reset();
        if (!formats.empty()) formats.pop_back();
        if (p.kind != ParaKind::Code) p.trim_with(U" \t\r\n", U" \t\r\n");
        if (p.kind == ParaKind::Heading || p.kind == ParaKind::Title || p.kind == ParaKind::Code)
            for (auto& in : p.inlines)
                if (auto* t = std::get_if<model::Text>(&in)) {
                    t->fmt.size.reset();
                    if (p.kind == ParaKind::Code) {
                        t->fmt.code = false;
                        t->fmt.font.reset();
                    }
                }
        if (p.kind == ParaKind::Rule) {
            const bool has = std::any_of(p.inlines.begin(), p.inlines.end(), [](const model::Inline& in) {
                const auto* t = std::get_if<model::Text>(&in);
                return !t || !t->text.empty();
            });
            if (has) p.kind = ParaKind::Normal;
        }
        const bool cont = std::exchange(continuation, false);
        auto& target = container();
        if (cont && !target.empty())
            if (Para* last = target.back().para(); last && last->list && p.list && last->list->level == p.list->level) {
                last->join_after_break(std::move(p));
                return;
            }
        target.emplace_back(std::move(p));
    }

    void push_text(std::string_view text) {
        if (!para) {
            if (base::is_blank(text)) return;
            start_para(std::nullopt, false, 0);
        }
        para->push_text(text, cur_fmt());
    }

    bool ends_in_space() const {
        if (!para || para->inlines.empty()) return true;
        const auto* t = std::get_if<model::Text>(&para->inlines.back());
        if (!t) return false;
        if (t->text.empty()) return true;
        const char c = t->text.back();
        return c == ' ' || c == '\n' || c == '\t';
    }

    void start(Start& s) {
        if (depth >= kMaxDepth) {
            ++depth;
            return;
        }
        ++depth;
        if (s.name == "office:text") {
            in_text = true;
            return;
        }
        if (skip > 0) {
            ++skip;
            return;
        }
        if (!in_text) return;
        const std::string_view ln = local(s.name);
        const auto& a = s.attrs;
        if (ln == "p" || ln == "h") {
            if (in_caption) return;
            std::uint64_t level = 1;
            if (auto l = get(a, "text:outline-level"))
                if (auto n = trimmed_number(*l); n && *n <= 255) level = *n;
            start_para(get(a, "text:style-name"), ln == "h", level);
        } else if (ln == "span") {
            auto st = get(a, "text:style-name");
            formats.push_back(st ? styles.text_fmt(*st, cur_fmt()) : cur_fmt());
        } else if (ln == "a") {
            Fmt f = cur_fmt();
            if (auto href = get(a, "xlink:href"); href && !href->empty()) f.link = *href;
            if (auto st = get(a, "text:style-name")) f = styles.text_fmt(*st, f);
            formats.push_back(f);
        } else if (ln == "s") {
            std::uint64_t n = 1;
            if (auto c = get(a, "text:c"))
                if (auto v = trimmed_number(*c); v && *v > 0) n = std::min<std::uint64_t>(*v, kMaxSpaces);
            push_text(std::string(n, ' '));
        } else if (ln == "tab") {
            push_text("\t");
        } else if (ln == "line-break") {
            push_text("\n");
        } else if (ln == "bookmark" || ln == "bookmark-start") {
            if (auto name = get(a, "text:name")) {
                if (!para) start_para(std::nullopt, false, 0);
                para->inlines.emplace_back(model::Bookmark{*name});
            }
        } else if (ln == "list") {
            end_para();
            if (lists.size() >= kMaxLists) {
                skip = 1;
                return;
            }
            lists.push_back({get(a, "text:style-name"), false});
            list_started.push_back(false);
        } else if (ln == "list-item" || ln == "list-header") {
            if (!lists.empty()) {
                lists.back().item_open = true;
                list_started.back() = false;
            }
        } else if (ln == "tracked-changes") {
            track_changes = get(a, "text:track-changes") != std::optional<std::string>("false");
            skip = 1;
        } else if (ln == "title" || ln == "desc") {
            if (frame) in_caption = true;
        } else if (ln == "table" && s.name.starts_with("table:")) {
            end_para();
            if (tables.size() >= kMaxTables) return;
            tables.emplace_back();
            saved_lists.emplace_back(std::move(lists), std::move(list_started));
            lists.clear();
            list_started.clear();
        } else if (ln == "table-row" && !tables.empty()) {
            tables.back().row = std::vector<model::Cell>();
        } else if ((ln == "table-cell" || ln == "covered-table-cell") && !tables.empty()) {
            end_para();
            model::Cell cell;
            cell.covered = ln == "covered-table-cell";
            if (auto v = get(a, "table:number-columns-spanned"))
                if (auto n = trimmed_number(*v); n && *n > 0)
                    cell.col_span = static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, 63));
            if (auto v = get(a, "table:number-rows-spanned"))
                if (auto n = trimmed_number(*v); n && *n > 0)
                    cell.row_span = static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, 1000));
            if (auto st = get(a, "table:style-name")) cell.shading = styles.cell_background(*st);
            cells.push_back(std::move(cell));
            containers.emplace_back();
        } else if (ln == "frame") {
            frame = Frame{};
            if (auto w = get(a, "svg:width")) frame->w = length(*w);
            if (auto h = get(a, "svg:height")) frame->h = length(*h);
        } else if (ln == "image" && frame && !frame->bytes) {
            if (auto href = get(a, "xlink:href")) {
                std::string_view path = *href;
                if (path.starts_with("./")) path.remove_prefix(2);
                if (path.find("://") == std::string_view::npos && !path.starts_with('/'))
                    if (auto bytes = package.read_entry(path))
                        frame->bytes = std::vector<std::uint8_t>(bytes->begin(), bytes->end());
            }
        } else if (ln == "note" || ln == "annotation" || ln == "text-box" || ln == "forms" || ln == "sequence-decls" ||
                   ln == "variable-decls" || ln == "user-field-decls" || ln == "index-title-template" ||
                   ln == "table-of-content-source") {
            skip = 1;
        }
    }

    void end(End& e) {
        if (depth > kMaxDepth) {
            --depth;
            return;
        }
        if (depth > 0) --depth;
        if (e.name == "office:text") {
            end_para();
            in_text = false;
            return;
        }
        if (skip > 0) {
            --skip;
            return;
        }
        if (!in_text) return;
        const std::string_view ln = local(e.name);
        if (ln == "p" || ln == "h") {
            if (!in_caption) end_para();
        } else if (ln == "span" || ln == "a") {
            if (formats.size() > (para ? 1u : 0u)) formats.pop_back();
        } else if (ln == "list") {
            end_para();
            if (!lists.empty()) {
                lists.pop_back();
                list_started.pop_back();
            }
        } else if (ln == "list-item" || ln == "list-header") {
            end_para();
            if (!lists.empty()) lists.back().item_open = false;
        } else if (ln == "title" || ln == "desc") {
            in_caption = false;
        } else if ((ln == "table-cell" || ln == "covered-table-cell") && !tables.empty() && !cells.empty()) {
            end_para();
            model::Cell cell = std::move(cells.back());
            cells.pop_back();
            if (containers.size() > 1) {
                cell.blocks = std::move(containers.back());
                containers.pop_back();
            }
            auto& row = tables.back().row;
            if (!row) row = std::vector<model::Cell>();
            row->push_back(std::move(cell));
        } else if (ln == "table-row" && !tables.empty()) {
            if (auto& row = tables.back().row) {
                if (tables.back().rows.size() < kMaxRows && !row->empty())
                    tables.back().rows.push_back(std::move(*row));
                row.reset();
            }
        } else if (ln == "table" && e.name.starts_with("table:") && !tables.empty()) {
            end_para();
            TableB tb = std::move(tables.back());
            tables.pop_back();
            if (!saved_lists.empty()) {
                lists = std::move(saved_lists.back().first);
                list_started = std::move(saved_lists.back().second);
                saved_lists.pop_back();
            }
            if (tb.row && !tb.row->empty()) tb.rows.push_back(std::move(*tb.row));
            if (tb.rows.empty()) return;
            model::FTable t;
            t.rows = std::move(tb.rows);
            container().emplace_back(std::move(t));
        } else if (ln == "frame" && frame) {
            Frame f = std::move(*frame);
            frame.reset();
            in_caption = false;
            std::optional<model::Img> img;
            if (f.bytes) img = model::make_img(std::move(*f.bytes), f.w, f.h, f.alt);
            if (img) {
                if (!para) start_para(std::nullopt, false, 0);
                para->inlines.emplace_back(std::move(*img));
            }
        }
    }

    void text(const std::string& t) {
        if (skip > 0 || !in_text) return;
        if (in_caption) {
            if (frame) frame->alt += t;
            return;
        }
        if (!para) return;
        std::string out;
        bool space = ends_in_space();
        for (char c : t) {
            if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
                if (!space) out += ' ';
                space = true;
            } else {
                out += c;
                space = false;
            }
        }
        if (!out.empty()) push_text(out);
    }
};

}  // namespace

BodyResult read_body(std::string_view content, const Styles& styles, const Pages&,
                     const doc::section::SectionProps& page, const Package& package) {
    Body b(styles, package);
    b.section = page;
    pump(content, [&](Ev& ev) {
        if (auto* s = std::get_if<Start>(&ev))
            b.start(*s);
        else if (auto* e = std::get_if<End>(&ev))
            b.end(*e);
        else
            b.text(std::get<Text>(ev).text);
    });
    b.end_para();
    while (b.containers.size() > 1) {
        auto top = std::move(b.containers.back());
        b.containers.pop_back();
        for (auto& blk : top) b.containers.back().push_back(std::move(blk));
    }
    BodyResult r;
    r.flow.blocks = std::move(b.containers.back());
    for (auto& tb : b.tables)
        if (!tb.rows.empty()) {
            model::FTable t;
            t.rows = std::move(tb.rows);
            r.flow.blocks.emplace_back(std::move(t));
        }
    if (r.flow.blocks.empty()) r.flow.blocks.emplace_back(Para{});
    r.last_section = b.section;
    r.track_changes = b.track_changes;
    return r;
}

}  // namespace quirewell::formats::odt
