#include "doc/model/paragraph.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "base/numeric.hpp"
#include "base/utf8.hpp"
#include "doc/model/paragraph_internal.hpp"
#include "doc/text/chars.hpp"
#include "doc/text/chars_internal.hpp"
#include "doc/text/symbol_fonts.hpp"
#include "doc/text/symbol_fonts_internal.hpp"

namespace quirewell::doc::para {

std::atomic<std::uint64_t> REV{1};

namespace {
std::uint64_t draw_stamp() { return REV.fetch_add(1, std::memory_order_seq_cst); }
}  // namespace

void Paragraph::touch() { rev = draw_stamp(); }

namespace {

using props::CharProps;

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string strip_objects(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    std::size_t i = 0;
    for (std::size_t p = text.find(chars::kObject); p != std::string_view::npos; p = text.find(chars::kObject, i)) {
        s.append(text.substr(i, p - i));
        i = p + chars::kObjectLen;
    }
    s.append(text.substr(i));
    return s;
}

// A change of formatting made to runs one after another: runs that shared their formatting
// share it changed, each of the first few records met changed once, so that formatting a
// paragraph of a great many runs holds no copy of its formatting per run (a paragraph of two
// million runs taking a format held some 1.4 GB of copies otherwise).
class SharedChange {
public:
    explicit SharedChange(FunctionRef<void(CharProps&)> change) : change_(change) {}
    void operator()(Cow<CharProps>& props) {
        for (std::size_t i = 0; i < used_; ++i)
            if (Cow<CharProps>::same(seen_[i].first, props)) {
                props = seen_[i].second;
                return;
            }
        if (used_ == seen_.size()) return change_(props.mut());
        // The record met is kept while the change lasts, so that no other takes its place.
        Cow<CharProps> before = props;
        change_(props.mut());
        seen_[used_++] = {std::move(before), props};
    }

private:
    FunctionRef<void(CharProps&)> change_;
    std::array<std::pair<Cow<CharProps>, Cow<CharProps>>, 4> seen_;
    std::size_t used_ = 0;
};

}  // namespace

Paragraph::Paragraph() : rev(draw_stamp()) {}

namespace {
// The room a text grows by when it is full: a sixteenth, not twofold, since the copy that an
// edit of a shared paragraph makes (an undo step keeps the one before) would otherwise hold twice
// its text. A copy keeps that room, so that the key typed into it does not copy the text again:
// a character typed into the middle of a shared paragraph of 4,000,000 characters took 2.6 ms
// without it, 2.1-2.2 ms with it (bench_long_paragraph, BM_UndoStepPerCharacter).
std::size_t room_to_grow(std::size_t size) { return size / 16 + 16; }

// The number of U+FFFC characters before `pos`.
std::size_t objects_before(const Paragraph& p, std::size_t pos) {
    return chars::count_objects(std::string_view(p.text).substr(0, std::min(pos, p.text.size())));
}
}  // namespace

Paragraph::Paragraph(const Paragraph& o)
    : runs(o.runs), props(o.props), mark(o.mark), objects(o.objects), section(o.section), rev(o.rev) {
    text.reserve(std::min(o.text.capacity(), o.text.size() + room_to_grow(o.text.size())));
    text.append(o.text);
}

Paragraph& Paragraph::operator=(const Paragraph& o) {
    if (this != &o) *this = Paragraph(o);
    return *this;
}

Paragraph Paragraph::with_text(std::string_view text, const CharProps& props) {
    Paragraph p;
    p.text = strip_objects(text);
    const Cow<CharProps> shared = props;  // the run and the mark share one record
    if (!p.text.empty()) p.runs.push_back({p.text.size(), shared});
    p.mark = shared;
    return p;
}

bool Paragraph::operator==(const Paragraph& o) const {
    return text == o.text && runs == o.runs && props == o.props && mark == o.mark && objects == o.objects &&
           section == o.section;
}

bool Paragraph::is_boundary(std::size_t pos) const {
    if (pos > text.size()) return false;
    return pos == text.size() || !is_continuation(text[pos]);
}

void Paragraph::normalize() {
    const std::size_t n = text.size();
    // One run covering the whole text, as most paragraphs read have, is normalized already.
    if (runs.size() == 1 && n > 0 && runs.data()->len == n) return;
    // Compacts in place: the runs kept move down over the ones dropped or merged.
    std::size_t w = 0, e = 0;
    Run* const r = runs.data();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        std::size_t end = std::min(base::sat_add(e, r[i].len), n);
        while (end < n && is_continuation(text[end])) ++end;
        if (end == e) continue;
        if (w > 0 && r[w - 1].props == r[i].props) {
            r[w - 1].len += end - e;
        } else {
            if (w != i) r[w].props = std::move(r[i].props);
            r[w].len = end - e;
            ++w;
        }
        e = end;
    }
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(w), runs.end());
    if (e < n) {
        if (!runs.empty())
            runs.back().len += n - e;
        else
            runs.push_back({n, mark});
    }
}

void Paragraph::insert_run(std::size_t pos, std::size_t len, CharProps p) {
    std::vector<Run> out;
    out.reserve(runs.size() + 2);
    bool inserted = false;
    std::size_t s = 0;
    for (auto& r : runs) {
        if (!inserted && s >= pos) {
            out.push_back({len, std::move(p)});
            inserted = true;
        }
        if (!inserted && s < pos && pos < s + r.len) {
            out.push_back({pos - s, r.props});
            out.push_back({len, std::move(p)});
            out.push_back({s + r.len - pos, std::move(r.props)});
            inserted = true;
            s += r.len;
            continue;
        }
        s += r.len;
        out.push_back(std::move(r));
    }
    if (!inserted) out.push_back({len, std::move(p)});
    runs = std::move(out);
    normalize();
}

std::expected<std::size_t, DocError> Paragraph::insert_text(std::size_t pos, std::string_view t, const CharProps& p) {
    if (!is_boundary(pos)) return std::unexpected(DocError::bad_offset(pos));
    std::string stripped;
    if (t.find(chars::kObject) != std::string_view::npos) {
        stripped = strip_objects(t);
        t = stripped;
    }
    if (t.empty()) return 0;
    if (text.size() + t.size() > text.capacity()) {
        std::string grown;  // reserving on the full text itself would double it
        grown.reserve(text.size() + t.size() + room_to_grow(text.size()));
        grown.append(text, 0, pos).append(t).append(text, pos);
        text = std::move(grown);
    } else {
        text.insert(pos, t);
    }
    insert_run(pos, t.size(), p);
    touch();
    return t.size();
}

std::expected<void, DocError> Paragraph::insert_object(std::size_t pos, InlineObject object, const CharProps& p) {
    if (!is_boundary(pos)) return std::unexpected(DocError::bad_offset(pos));
    std::size_t k = std::min(objects_before(*this, pos), objects.size());
    text.insert(pos, chars::kObject);
    objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(k), std::move(object));
    insert_run(pos, chars::kObjectLen, p);
    touch();
    return {};
}

std::expected<void, DocError> Paragraph::delete_(std::size_t a, std::size_t b) {
    const std::size_t lo = std::min(a, b), hi = std::max(a, b);
    if (!is_boundary(lo)) return std::unexpected(DocError::bad_offset(lo));
    if (!is_boundary(hi)) return std::unexpected(DocError::bad_offset(hi));
    if (lo == hi) return {};
    if ((lo == 0 || runs.empty()) && hi == text.size()) {
        std::size_t s = 0;
        for (const auto& r : runs) {
            if (s + r.len > lo) {
                CharProps m = r.props;
                m.ins = mark->ins;
                m.del = mark->del;
                m.fmt_change = std::move(mark->fmt_change);
                mark = std::move(m);
                break;
            }
            s += r.len;
        }
    }
    const std::size_t c1 = objects_before(*this, lo), c2 = objects_before(*this, hi);
    if (c1 < c2 && objects.size() >= c2)
        objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(c1),
                      objects.begin() + static_cast<std::ptrdiff_t>(c2));
    text.erase(lo, hi - lo);
    std::size_t s = 0;
    for (auto& r : runs) {
        const std::size_t rs = s, re = s + r.len;
        s = re;
        const std::size_t a0 = std::max(rs, lo), b0 = std::min(re, hi);
        if (b0 > a0) r.len -= b0 - a0;
    }
    normalize();
    touch();
    return {};
}

std::expected<void, DocError> Paragraph::delete_except(std::size_t a, std::size_t b,
                                                       const std::vector<std::size_t>& keep) {
    const std::size_t lo = std::min(a, b), hi = std::max(a, b);
    std::vector<std::size_t> ks;
    for (std::size_t k : keep) {
        if (lo <= k && k + chars::kObjectLen <= hi && is_boundary(k) && chars::object_at(text, k)) ks.push_back(k);
    }
    std::sort(ks.begin(), ks.end());
    ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
    if (ks.empty()) return delete_(lo, hi);
    std::vector<ByteRange> gaps;
    std::size_t from = lo;
    for (std::size_t k : ks) {
        gaps.push_back({from, k});
        from = k + chars::kObjectLen;
    }
    gaps.push_back({from, hi});
    for (auto it = gaps.rbegin(); it != gaps.rend(); ++it) {
        if (it->start >= it->end) continue;
        if (auto r = delete_(it->start, it->end); !r) return r;
    }
    return {};
}

std::expected<void, DocError> Paragraph::format(std::size_t a, std::size_t b, FunctionRef<void(CharProps&)> change) {
    const std::size_t lo = std::min(a, b), hi = std::max(a, b);
    if (!is_boundary(lo)) return std::unexpected(DocError::bad_offset(lo));
    if (!is_boundary(hi)) return std::unexpected(DocError::bad_offset(hi));
    if (lo == hi) return {};
    // When both ends fall on run boundaries no run is cut: the runs change where they are,
    // without building the list anew (the usual case when whole paragraphs are formatted).
    // Building it anew every time made italicising 1,000 paragraphs of three runs take 480 us
    // instead of 415 (bench_edit, BM_FormatRange).
    bool cuts = false;
    {
        std::size_t s = 0;
        for (const auto& r : runs) {
            const std::size_t t = s + r.len;
            if ((lo > s && lo < t) || (hi > s && hi < t)) {
                cuts = true;
                break;
            }
            s = t;
        }
    }
    SharedChange shared(change);
    if (!cuts) {
        std::size_t s = 0;
        for (auto& r : runs) {
            const std::size_t t = s + r.len;
            if (s >= lo && t <= hi && t > s) shared(r.props);
            s = t;
        }
        normalize();
        touch();
        return {};
    }
    std::vector<Run> out;
    out.reserve(runs.size() + 2);
    std::size_t s = 0;
    for (auto& r : runs) {
        const std::size_t t = s + r.len;
        const std::size_t p1 = std::clamp(lo, s, t), p2 = std::clamp(hi, s, t);
        if (p1 > s) out.push_back({p1 - s, r.props});
        if (p2 > p1) {
            Run piece{p2 - p1, r.props};
            shared(piece.props);
            out.push_back(std::move(piece));
        }
        if (t > p2) out.push_back({t - p2, std::move(r.props)});
        s = t;
    }
    runs = std::move(out);
    normalize();
    touch();
    return {};
}

void Paragraph::append(Paragraph&& other) {
    // Runs that fall short of this paragraph's text (a text set directly, as readers do) would
    // otherwise give its last bytes the other paragraph's formatting.
    normalize();
    text += other.text;
    runs.insert(runs.end(), std::make_move_iterator(other.runs.begin()), std::make_move_iterator(other.runs.end()));
    objects.insert(objects.end(), std::make_move_iterator(other.objects.begin()),
                   std::make_move_iterator(other.objects.end()));
    if (other.section) section = std::move(other.section);
    normalize();
    touch();
}

std::expected<Paragraph, DocError> Paragraph::split_off(std::size_t at) {
    if (!is_boundary(at)) return std::unexpected(DocError::bad_offset(at));
    const bool was_empty = text.empty();
    Paragraph tail;
    tail.text = text.substr(at);
    const std::size_t k = at == 0 ? 0 : objects_before(*this, at);
    text.resize(at);
    if (objects.size() >= k) {
        tail.objects.assign(std::make_move_iterator(objects.begin() + static_cast<std::ptrdiff_t>(k)),
                            std::make_move_iterator(objects.end()));
        objects.resize(k);
    }
    std::vector<Run> head;
    std::size_t s = 0;
    for (auto& r : runs) {
        const std::size_t e = s + r.len;
        if (e <= at) {
            head.push_back(std::move(r));
        } else if (s >= at) {
            tail.runs.push_back(std::move(r));
        } else {
            head.push_back({at - s, r.props});
            tail.runs.push_back({e - at, std::move(r.props)});
        }
        s = e;
    }
    runs = std::move(head);
    tail.props = props;
    tail.section = std::move(section);
    section.reset();
    if (at == 0 && !was_empty) {
        tail.mark = mark;
    } else {
        CharProps m = props_at(at);
        if (m.link) {
            m.link.reset();
            if (m.style && *m.style == "Hyperlink") m.style.reset();
        }
        tail.mark = std::move(m);
    }
    tail.normalize();
    normalize();
    touch();
    return tail;
}

const CharProps& Paragraph::props_at(std::size_t pos) const {
    if (pos == 0) return runs.empty() ? mark : runs.front().props;
    std::size_t s = 0;
    for (const auto& r : runs) {
        s += r.len;
        if (s >= pos) return r.props;
    }
    return mark;
}

const InlineObject* Paragraph::object_at(std::size_t pos) const {
    if (!is_boundary(pos) || !chars::object_at(text, pos)) return nullptr;
    std::size_t k = objects_before(*this, pos);
    return k < objects.size() ? &objects[k] : nullptr;
}

InlineObject* Paragraph::object_at_mut(std::size_t pos) {
    return const_cast<InlineObject*>(std::as_const(*this).object_at(pos));
}

std::string Paragraph::plain_text() const { return text_without({}); }

std::string Paragraph::text_without(std::vector<ByteRange> ranges) const {
    if (ranges.empty()) {
        // Nothing left out: the text as it is, each object's mark in it given the object's text.
        // A mark's first byte never continues a character, so a mark found is one the walk below
        // would meet.
        std::string out;
        out.reserve(text.size());
        const std::string_view t = text;
        std::size_t k = 0, from = 0;
        for (std::size_t at = t.find(chars::kObject); at != std::string_view::npos; at = t.find(chars::kObject, from)) {
            out.append(t, from, at - from);
            if (k < objects.size()) out += objects[k].plain_text();
            ++k;
            from = at + chars::kObjectLen;
        }
        out.append(t, from);
        return out;
    }
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& x, const ByteRange& y) { return x.start < y.start; });
    std::string out;
    out.reserve(text.size());
    std::size_t ri = 0, reach = 0;  // ranges[0..ri) start at or before the current offset; reach = max end
    std::size_t k = 0;              // object index
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t len = base::utf8::decode(text, i).len;
        while (ri < ranges.size() && ranges[ri].start <= i) reach = std::max(reach, ranges[ri++].end);
        const bool skipped = i < reach;
        if (chars::object_at(text, i)) {
            if (!skipped && k < objects.size()) out += objects[k].plain_text();
            ++k;
            len = chars::kObjectLen;
        } else if (!skipped) {
            out.append(text, i, len);
        }
        i += len;
    }
    return out;
}

std::string Paragraph::shown_text() const {
    std::string out;
    out.reserve(text.size());
    std::size_t k = 0, i = 0;
    std::size_t run = 0, run_end = runs.empty() ? 0 : runs[0].len;
    const symbol_fonts::SymbolTable* table =
        !runs.empty() && runs[0].props->font ? symbol_fonts::table(*runs[0].props->font) : nullptr;
    while (i < text.size()) {
        while (run < runs.size() && i >= run_end) {
            ++run;
            if (run < runs.size()) {
                run_end += runs[run].len;
                table = runs[run].props->font ? symbol_fonts::table(*runs[run].props->font) : nullptr;
            } else {
                table = nullptr;
            }
        }
        auto d = base::utf8::decode(text, i);
        if (chars::object_at(text, i)) {
            if (k < objects.size()) out += objects[k].plain_text();
            ++k;
            i += chars::kObjectLen;
            continue;
        }
        if (table && run < runs.size())
            base::utf8::append(out, symbol_fonts::map_char(*table, d.cp));
        else
            out.append(text, i, d.len);
        i += d.len;
    }
    return out;
}

std::vector<std::size_t> Paragraph::object_offsets() const {
    std::vector<std::size_t> v;
    for (std::size_t p = text.find(chars::kObject); p != std::string::npos;
         p = text.find(chars::kObject, p + chars::kObjectLen))
        v.push_back(p);
    return v;
}

std::vector<ByteRange> Paragraph::run_ranges() const {
    std::vector<ByteRange> v;
    v.reserve(runs.size());
    std::size_t s = 0;
    for (const auto& r : runs) {
        v.push_back({s, s + r.len});
        s += r.len;
    }
    return v;
}

std::vector<ByteRange> Paragraph::deleted_ranges() const {
    std::vector<ByteRange> v;
    std::size_t s = 0;
    for (const auto& r : runs) {
        if (r.props->del) v.push_back({s, s + r.len});
        s += r.len;
    }
    return v;
}

bool only_objects(const Paragraph& p, std::size_t from, std::size_t to, bool (*holds)(const InlineObject*)) {
    const std::string_view text = p.text;
    to = std::min(to, text.size());
    if (from >= to) return true;
    std::size_t k = 0;
    for (std::size_t at = text.find(chars::kObject); at < from; at = text.find(chars::kObject, at + 1)) ++k;
    for (std::size_t at = from; at < to; at += chars::kObjectLen, ++k) {
        if (!chars::object_at(text, at)) return false;
        if (!holds(k < p.objects.size() ? &p.objects[k] : nullptr)) return false;
    }
    return true;
}

}  // namespace quirewell::doc::para
