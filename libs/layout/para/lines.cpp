#include "layout/para/lines.hpp"
#include "layout/para/lines_internal.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "layout/contour/contour.hpp"
#include "layout/para/bidi.hpp"

namespace quirewell::layout::para {
namespace {

using doc::para::WrapText;
using doc::props::Align;
using doc::props::LineSpacing;
using doc::props::TabAlign;
using doc::props::TabLeader;

constexpr std::size_t kMaxLines = 200000;
constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();

// Maximum that passes over a value that is not a number.
float mx(float a, float b) { return std::isnan(b) ? a : (std::isnan(a) ? b : std::max(a, b)); }

struct Stop {
    float pos;
    TabAlign align;
    TabLeader leader;
};

struct Pending {
    float x0;
    std::size_t k;
    std::size_t entry;  // index of the tab's own entry in xs
    TabAlign align;
    float pos;
};

struct Seg {
    float x0, x1;
};

class LineBreaker {
public:
    LineBreaker(ParaLayout& pl, const ParaEnv& env, std::uint32_t mark, const doc::numbering::Level* level,
                const Unpacked* unpacked = nullptr)
        : pl_(pl), clusters_(pl.clusters), env_(env), mark_(mark), level_(level), rp_(*pl.rp) {
        if (unpacked) unpacked_ = *unpacked;
        const auto& st = env.doc->settings;
        W_ = std::max(env.width, 12.0f);
        if (std::isnan(env.width)) W_ = 12.0f;
        R_ = std::max(W_ - rp_.indentRight, 1.0f);
        first_start_ = rp_.indentLeft + rp_.indentFirst;
        other_start_ = rp_.indentLeft;
        para_left_ = mx(first_start_, other_start_);
        def_tab_ = st.defaultTab > 1.0f ? st.defaultTab : 36.0f;
        zone_ = std::isfinite(st.hyphenationZone) && st.hyphenationZone >= 0 ? std::min(st.hyphenationZone, 1584.0f)
                                                                             : 18.0f;
        hyph_limit_ = st.consecutiveHyphenLimit;
        compress_ = rp_.align == Align::justify && st.compatMode >= 15;
        if (mark_ < pl.styles.size()) {
            float f = rp_.lineSpacing.rule == LineSpacing::Rule::multiple ? rp_.lineSpacing.value : 1.0f;
            band_h_ = std::max((pl.styles[mark_].ascent + pl.styles[mark_].descent) * f, 1.0f);
        }
        grid_ = rp_.snapToGrid && env.grid.line_pitch ? env.grid.line_pitch : std::nullopt;
        excl_.assign(env.exclusions.begin(), env.exclusions.end());
        if (rp_.bidi) mirror_exclusions();
        // The room of a line's edges, at once rather than doubling along the first line.
        xs_.reserve(std::min<std::size_t>(n() + 1, 256));
    }

    // Lays the lines out from cluster s on (from line `from` of the paragraph); with `before`,
    // takes its remaining lines once a new line ends in step with one of them.
    void run(std::size_t from = 0, const ParaLayout* before = nullptr, const Reflow* reflow = nullptr);

private:
    ParaLayout& pl_;
    ClusterList::Reader clusters_;      // reads pl_.clusters
    std::optional<Unpacked> unpacked_;  // the clusters and glyphs instead, not packed yet
    const ParaEnv& env_;
    std::uint32_t mark_;
    const doc::numbering::Level* level_;
    const doc::resolve::ResolvedPara& rp_;
    float W_, R_, first_start_, other_start_, para_left_, def_tab_, zone_;
    std::uint32_t hyph_limit_;
    bool compress_;
    float band_h_ = 14.0f;
    std::optional<float> grid_;
    std::vector<Exclusion> excl_;
    std::vector<Hyphen> hyphens_;

    float y_ = 0;
    std::deque<Seg> queue_;
    std::size_t band_first_ = 0;
    bool first_line_ = true;
    std::optional<float> drop_first_x_;  // first xs entry of the first line after alignment

    // per line
    float left_ = 0, limit_ = 0;
    bool narrowed_ = false, beside_ = false;
    std::vector<float> xs_;
    std::vector<std::pair<std::size_t, TabLeader>> leaders_;
    float x_ = 0;
    float start_x_ = 0;  // where the line's first cluster starts
    float space_sum_ = 0;
    bool allow_compress_ = false;
    std::optional<std::size_t> cand_, plain_;
    float plain_x_ = 0;
    std::optional<Pending> pending_;
    bool hyph_allowed_ = true;

    std::size_t n() const { return unpacked_ ? unpacked_->clusters.size() : pl_.clusters.size(); }
    Cluster cl(std::size_t k) const { return unpacked_ ? unpacked_->clusters[k] : clusters_[k]; }
    void set_adv(std::size_t k, float adv) {
        if (unpacked_)
            unpacked_->clusters[k].adv = adv;
        else
            pl_.clusters.update(k, [&](Cluster& c) { c.adv = adv; });
    }
    std::size_t glyph_count() const { return unpacked_ ? unpacked_->glyphs.size() : pl_.glyphs.size(); }
    void move_glyph(std::uint32_t g, float dx, float dy) {
        auto move = [&](Glyph& gl) {
            gl.dx -= dx;
            gl.dy -= dy;
        };
        if (unpacked_)
            move(unpacked_->glyphs[g]);
        else
            pl_.glyphs.update(g, move);
    }
    // Asked at every cluster: most paragraphs have neither list.
    bool is_hyph(std::size_t k) const {
        if (!pl_.has_extras()) return false;
        const auto& h = pl_.extras().hyph_after.get();
        return std::binary_search(h.begin(), h.end(), static_cast<std::uint32_t>(k));
    }
    bool is_display(std::size_t k) const {
        if (!pl_.has_extras()) return false;
        const auto& d = pl_.extras().displays.get();
        return std::any_of(d.begin(), d.end(), [&](const auto& e) { return e.first == k; });
    }
    float indent_start() const { return first_line_ ? first_start_ : other_start_; }
    bool snap_on() const { return grid_.has_value(); }
    float snap(float h) const {
        if (!std::isfinite(h)) return h;
        float p = *grid_;
        float cells = std::min(std::max(std::ceil(h / p - 0.001f), 1.0f), 10000.0f);
        return std::min(cells * p, 1000000.0f);
    }

    void mirror_exclusions();
    void open_band();
    void take_segment(Seg s, bool from_queue, float T);
    void close_band();
    Stop next_stop(float x) const;
    void place_label();
    void tab(std::size_t k);
    // The advance of the pending tab with clusters up to `end` (exclusive) after it.
    float pending_adv(std::size_t end) const;
    void update_pending(std::size_t k);
    void resolve_pending(std::size_t end);
    void apply_tab_adv(float adv);
    enum class Fill { done, skip };
    Fill fill(std::size_t s, std::size_t& e, LineEnd& end, std::size_t& skips);
    void finish_line(std::size_t s, std::size_t e, LineEnd end);
    std::pair<float, float> metrics(std::size_t s, std::size_t e, bool first) const;
    void align(Line& line, std::vector<float>& xs, std::size_t s, std::size_t e, float hyph_w);
    void reorder_line(Line& line, std::vector<float>& xs, float hyph_w);
    // The spaces a slightly overfull line may shrink, with their widths, and their sum.
    std::pair<std::vector<std::pair<std::size_t, float>>, float> shrink_line_spaces(std::size_t s, std::size_t e,
                                                                                    const std::vector<float>& xs,
                                                                                    float x_end) const;
    void closing_line();
    // After a line ended by the break cluster k: when the break clears floating objects, the next
    // line goes below those on its sides that it would be beside.
    void clear_floats(std::size_t k);
    void place_drop_cap();
    // After a line that ended before cluster s: when an old line starts at the same place in
    // the same state, appends it and the old lines after it, moved, and gives true.
    bool take_over(const ParaLayout& before, const Reflow& r, std::size_t s);
    // The first line `take_over` appended, once it has (the lines from it are the old ones).
    std::size_t taken_from_ = std::numeric_limits<std::size_t>::max();
    // Once the budget of lines behind the edit is spent: the cluster the line under way ends
    // before (where an old line begins), after which the old lines are taken over unsettled.
    std::size_t stop_at_ = std::numeric_limits<std::size_t>::max();
    std::size_t fresh_ = 0;  // lines broken behind the changed clusters
    std::optional<std::size_t> unsettled_;

public:
    std::size_t taken_from() const { return taken_from_; }
    // The first line that may differ from what breaking the whole paragraph gives.
    std::optional<std::size_t> unsettled() const { return unsettled_; }
    // Where the lines continue from when they are broken from a line on (its top) and what
    // ends the breaking early.
    std::optional<float> resume_y;
    const std::atomic<bool>* stop = nullptr;
    bool stopped = false;

private:
    std::uint32_t hyphened_lines(std::span<const Line> lines) const;
};

void LineBreaker::mirror_exclusions() {
    for (Exclusion& x : excl_) {
        float l = x.left, r = x.right;
        x.left = W_ - r;
        x.right = W_ - l;
        if (x.side == WrapText::left)
            x.side = WrapText::right;
        else if (x.side == WrapText::right)
            x.side = WrapText::left;
        if (x.contour) {
            std::vector<contour::Pt> pts;
            for (auto [px, py] : x.contour->points()) pts.emplace_back((r - l) - px, py);
            x.contour = std::make_shared<const contour::Contour>(
                contour::Contour::with_id(std::move(pts), x.contour->through(), x.contour->dist(),
                                          x.contour->dist_top(), x.contour->dist_bottom()));
        }
    }
}

void LineBreaker::open_band() {
    const float S = indent_start(), h = band_h_;
    for (int moves = 0;; ++moves) {
        float T = S;
        if (pl_.extras().drop_cap && pl_.lines.size() < pl_.extras().drop_cap->lines)
            T = para_left_ + pl_.extras().drop_cap->room;
        float y = y_;
        std::vector<const Exclusion*> over;
        for (const Exclusion& x : excl_)
            if (x.bottom > y && y + h > x.top && x.right > T && R_ > x.left) over.push_back(&x);
        float cand;
        bool tb = false;
        float tb_bottom = -std::numeric_limits<float>::infinity();
        for (const Exclusion* x : over)
            if (x->top_bottom) {
                tb = true;
                tb_bottom = mx(tb_bottom, x->bottom);
            }
        if (tb) {
            cand = tb_bottom;
        } else {
            struct Blocked {
                float x0, x1, bottom;
            };
            std::vector<Blocked> blocked;
            for (const Exclusion* x : over) {
                std::size_t first = blocked.size();
                if (x->contour) {
                    for (auto [a, b] : x->contour->occupied(y - x->top, y + h - x->top))
                        blocked.push_back({a + x->left, b + x->left, x->bottom});
                } else {
                    blocked.push_back({x->left, x->right, x->bottom});
                }
                if (x->side != WrapText::bothSides && blocked.size() > first) {
                    float m0 = blocked[first].x0, m1 = blocked[first].x1;
                    for (std::size_t i = first; i < blocked.size(); ++i) {
                        m0 = std::min(m0, blocked[i].x0);
                        m1 = std::max(m1, blocked[i].x1);
                    }
                    blocked.resize(first);
                    WrapText side = x->side;
                    if (side == WrapText::largest) side = R_ - m1 <= m0 - T ? WrapText::left : WrapText::right;
                    if (side == WrapText::left)
                        blocked.push_back({m0, std::max(R_, m1), x->bottom});
                    else
                        blocked.push_back({std::min(T, m0), m1, x->bottom});
                }
            }
            std::erase_if(blocked, [&](const Blocked& b) { return !(b.x1 > T && R_ > b.x0); });
            if (blocked.empty()) {
                queue_.assign({Seg{T, R_}});
                take_segment(queue_.front(), false, T);
                return;
            }
            std::vector<Seg> segs{{T, R_}};
            for (const Blocked& b : blocked) {
                std::vector<Seg> next;
                for (Seg s : segs) {
                    if (s.x0 >= b.x1 || b.x0 >= s.x1) {
                        next.push_back(s);
                    } else {
                        next.push_back({s.x0, std::min(b.x0, s.x1)});
                        next.push_back({std::max(b.x1, s.x0), s.x1});
                    }
                }
                segs = std::move(next);
            }
            std::erase_if(segs, [](const Seg& s) { return !(s.x1 - s.x0 >= 20.0f); });
            if (!segs.empty()) {
                queue_.assign(segs.begin(), segs.end());
                take_segment(queue_.front(), false, T);
                return;
            }
            cand = std::numeric_limits<float>::infinity();
            for (const Blocked& b : blocked) cand = std::min(cand, b.bottom);
        }
        if (cand > y && moves < 50) {
            y_ = cand;
            continue;
        }
        queue_.assign({Seg{T, std::max(R_, T + 12.0f)}});
        take_segment(queue_.front(), false, T);
        return;
    }
}

void LineBreaker::take_segment(Seg s, bool from_queue, float T) {
    queue_.pop_front();
    left_ = s.x0;
    if (from_queue) {
        limit_ = s.x1;
        narrowed_ = true;
        beside_ = pl_.lines.size() > band_first_;
    } else {
        band_first_ = pl_.lines.size();
        limit_ = std::max(s.x1, s.x0 + 12.0f);
        narrowed_ = !queue_.empty() || s.x0 > T || s.x1 < R_;
        beside_ = false;
    }
}

void LineBreaker::close_band() {
    float H = 0;
    for (std::size_t i = band_first_; i < pl_.lines.size(); ++i) H = mx(H, pl_.lines[i].height);
    for (std::size_t i = band_first_; i < pl_.lines.size(); ++i) {
        Line& l = pl_.lines[i];
        l.baseline += H - l.height;
        l.height = H;
    }
    y_ += H;
    queue_.clear();
    band_first_ = pl_.lines.size();
}

Stop LineBreaker::next_stop(float x) const {
    const float t = x + 0.01f;
    const doc::props::TabStop* cand = nullptr;
    for (const auto& s : rp_.tabs)
        if (s.pos > t && (!cand || s.pos < cand->pos)) cand = &s;
    if (rp_.indentFirst < 0 && rp_.indentLeft > t && (!cand || cand->pos > rp_.indentLeft))
        return {rp_.indentLeft, TabAlign::left, TabLeader::none};
    if (cand) return {cand->pos, cand->align, cand->leader};
    float I = def_tab_;
    float p = x < -0.01f ? std::ceil((x - 0.01f) / I) * I : (std::floor((x + 0.01f) / I) + 1) * I;
    return {std::min(p, 1000000.0f), TabAlign::left, TabLeader::none};
}

void LineBreaker::place_label() {
    Label& lb = *pl_.label;
    const float S = left_;
    int align = level_ ? static_cast<int>(level_->align) : 0;
    // The level's alignment: left/start, centre, right/end.
    float lx = align == 2 ? S - lb.width : align == 1 ? S - lb.width / 2 : S;
    lb.x = lx;
    float E = lx + lb.width;
    int suffix = level_ ? static_cast<int>(level_->suffix) : 0;
    float start;
    if (suffix == 2) {
        start = E;
    } else if (suffix == 1) {
        start = E + (lb.style < pl_.styles.size() ? 0.25f * pl_.styles[lb.style].size : 3.0f);
    } else {
        start = next_stop(E).pos;
        if (level_ && level_->tab && std::isfinite(*level_->tab) && *level_->tab > E + 0.01f)
            start = std::min(*level_->tab, start);
    }
    x_ = start;
}

void LineBreaker::apply_tab_adv(float adv) {
    float diff = adv - cl(pending_->k).adv;
    if (std::fabs(diff) > 0.001f) {
        set_adv(pending_->k, adv);
        for (std::size_t i = pending_->entry + 1; i < xs_.size(); ++i) xs_[i] += diff;
        x_ += diff;
    }
}

float LineBreaker::pending_adv(std::size_t end) const {
    const Pending& p = *pending_;
    float w = x_ - p.x0 - cl(p.k).adv;
    switch (p.align) {
    case TabAlign::center:
        return std::max(p.pos - p.x0 - w / 2, 0.0f);
    case TabAlign::decimal: {
        // The first full stop or comma stands at the stop; text without one ends there. This holds
        // when the tab is resolved too (at the next tab, a break or the line's end): resolving a
        // decimal tab as a right tab would end every number at the stop, since every line resolves
        // its pending tab, and no decimal tab would ever line up the points of a column.
        float d = 0;
        for (std::size_t i = p.k + 1; i < end && i < n(); ++i) {
            if (cl(i).dot) return std::max(p.pos - p.x0 - d, 0.0f);
            d += cl(i).adv;
        }
        [[fallthrough]];
    }
    default:
        return std::max(p.pos - p.x0 - w, 0.0f);
    }
}

void LineBreaker::update_pending(std::size_t k) {
    if (pending_) apply_tab_adv(pending_adv(k + 1));
}

void LineBreaker::resolve_pending(std::size_t end) {
    if (!pending_) return;
    apply_tab_adv(pending_adv(end));
    pending_.reset();
}

void LineBreaker::tab(std::size_t k) {
    resolve_pending(k);
    Stop st = next_stop(x_);
    xs_.push_back(x_);
    float adv = 0;
    bool first = xs_.size() == 1;
    if (st.align == TabAlign::left && st.pos > limit_ + 0.01f && !first) {
        x_ = std::isnan(x_) ? limit_ : std::max(limit_, x_);
    } else if (st.align == TabAlign::left || st.align == TabAlign::bar || st.align == TabAlign::clear) {
        adv = std::max(st.pos - x_, 0.0f);
        if (st.leader != TabLeader::none) leaders_.emplace_back(k, st.leader);
        x_ += adv;
    } else {
        if (st.leader != TabLeader::none) leaders_.emplace_back(k, st.leader);
        // adv 0: the text after it moves as the tab's advance grows
        pending_ = Pending{x_, k, xs_.size() - 1, st.align, st.pos};
    }
    // Written only when it changed: the chunk may be shared with the layout before an edit.
    if (std::bit_cast<std::uint32_t>(cl(k).adv) != std::bit_cast<std::uint32_t>(adv)) set_adv(k, adv);
    allow_compress_ = false;
}

LineBreaker::Fill LineBreaker::fill(std::size_t s, std::size_t& e, LineEnd& end, std::size_t& skips) {
    xs_.clear();
    leaders_.clear();
    space_sum_ = 0;
    allow_compress_ = compress_;
    cand_.reset();
    plain_.reset();
    plain_x_ = 0;
    pending_.reset();
    end = LineEnd::Para;
    hyph_allowed_ = true;
    if (hyph_limit_ > 0 && !pl_.lines.empty()) {
        std::uint32_t count = 0;
        for (auto it = pl_.lines.rbegin(); it != pl_.lines.rend() && it->hyphen(); ++it) ++count;
        hyph_allowed_ = count < hyph_limit_;
    }
    const float L = limit_;
    bool visible_before = false;  // a cluster other than a marker is on the line
    for (std::size_t k = s; k < n(); ++k) {
        if (k == stop_at_ && k > s) {
            // The line before the old lines taken over unsettled ends where the first of them begins.
            e = k;
            end = LineEnd::Wrap;
            return Fill::done;
        }
        const Cluster c = cl(k);
        if (c.kind.is_break()) {
            resolve_pending(k);
            xs_.push_back(x_);
            e = k + 1;
            end = c.kind == ClKind::LineBreak   ? LineEnd::LineBreak
                  : c.kind == ClKind::PageBreak ? LineEnd::PageBreak
                                                : LineEnd::ColumnBreak;
            return Fill::done;
        }
        if (c.kind == ClKind::Tab) {
            tab(k);
            visible_before = true;
        } else {
            if (is_display(k) && visible_before) {
                e = k;
                end = LineEnd::Wrap;
                return Fill::done;
            }
            float A = allow_compress_ ? 0.2f * space_sum_ : 0.0f;
            bool fits;
            if (pending_ && (pending_->align == TabAlign::right || pending_->align == TabAlign::decimal) &&
                cl(pending_->k).adv >= c.adv)
                fits = true;
            else if (pending_ && pending_->align == TabAlign::center && cl(pending_->k).adv >= c.adv / 2)
                fits = x_ + c.adv / 2 <= L + 0.01f;
            else
                fits = x_ + c.adv <= L + A + 0.01f;
            if (c.kind == ClKind::Space || c.kind == ClKind::Marker) fits = true;
            if (c.kind != ClKind::Marker && !visible_before) fits = true;
            if (!fits) {
                // Overflow.
                if (plain_ && *plain_ >= s && cand_ && *cand_ > *plain_ && is_hyph(*cand_) && zone_ >= L - plain_x_)
                    cand_ = plain_;
                if (cand_ && *cand_ >= s) {
                    e = *cand_ + 1;
                    end = LineEnd::Wrap;
                    xs_.resize(std::min(xs_.size(), e - s));
                    x_ = xs_.empty() ? start_x_ : xs_.back() + cl(*cand_).adv;
                    return Fill::done;
                }
                if (narrowed_ && skips < 50) {
                    // Only a narrowed line measures its first word (a long word is measured once
                    // per line otherwise, which would be quadratic).
                    float word = 0;
                    for (std::size_t i = s; i < n(); ++i) {
                        if (cl(i).kind != ClKind::Space) word += cl(i).adv;
                        if (cl(i).break_after && !is_hyph(i)) break;
                    }
                    if (word <= R_ - indent_start() + 0.01f) return Fill::skip;
                }
                e = k;
                end = LineEnd::Wrap;
                return Fill::done;
            }
            if (c.kind == ClKind::Space) space_sum_ += c.adv;
            xs_.push_back(x_);
            x_ += c.adv;
            if (pending_) update_pending(k);
            if (c.kind != ClKind::Marker) visible_before = true;
            if (is_display(k)) {
                // A display equation that began the line stands alone, with the markers after it.
                std::size_t j = k + 1;
                while (j < n() && cl(j).kind == ClKind::Marker) {
                    xs_.push_back(x_);
                    ++j;
                }
                e = j;
                end = j < n() ? LineEnd::Wrap : LineEnd::Para;
                return Fill::done;
            }
        }
        // Break candidates; a tab is a plain candidate like any other break opportunity.
        if (c.break_after) {
            if (!is_hyph(k)) {
                cand_ = k;
                plain_ = k;
                plain_x_ = x_;
            } else if (hyph_allowed_) {
                Hyphen hy = hyphen_glyph(pl_.styles, c.style, hyphens_);
                float A = allow_compress_ ? 0.2f * space_sum_ : 0.0f;
                if (x_ + hy.width <= L + A + 0.01f) cand_ = k;
            }
        }
    }
    e = n();
    end = LineEnd::Para;
    return Fill::done;
}

std::pair<float, float> LineBreaker::metrics(std::size_t s, std::size_t e, bool first) const {
    float A = 0, D = 0, O = 0, OD = 0;
    bool counted = false;
    const std::size_t dc = pl_.extras().drop_cap ? pl_.extras().drop_cap->clusters : 0;
    // The text cluster before, whose style and extent the next mostly share: one of the same
    // counts for nothing more.
    std::uint32_t last_style = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t last_extent = 0;
    for (std::size_t k = s; k < e && k < n(); ++k) {
        const Cluster c = cl(k);
        if (c.kind == ClKind::Space || c.kind == ClKind::Tab || c.kind == ClKind::Marker || k < dc ||
            c.style >= pl_.styles.size())
            continue;
        const std::uint64_t extent =
            std::uint64_t(std::bit_cast<std::uint32_t>(c.obj_h)) << 32 | std::bit_cast<std::uint32_t>(c.obj_d);
        if (c.kind != ClKind::Object && c.style == last_style && extent == last_extent) continue;
        const StyleRun& st = pl_.styles[c.style];
        float a, d;
        if (c.kind == ClKind::Object && c.obj_h > 0 &&
            std::any_of(pl_.extras().maths.begin(), pl_.extras().maths.end(),
                        [&](const auto& m) { return m.first == c.kind.object; })) {
            a = c.obj_h;
            d = c.obj_d;
        } else if (c.kind == ClKind::Object && c.obj_h > 0) {
            // A raised or lowered run carries its picture with it: the object stands on the
            // shifted baseline, and what it reaches below the line's baseline counts as depth.
            // Counted unshifted, a lowered picture (equation pictures are set so) would stand on
            // the baseline instead of meeting the text's, or hang into the line below.
            O = mx(O, c.obj_h + st.shift);
            OD = mx(OD, -st.shift);
            a = st.ascent;
            d = st.descent;
        } else {
            a = mx(st.ascent + mx(st.shift, 0), c.obj_h + st.shift);
            // Shown text drawn partly in a second face records that face's depth (see
            // `shape_atomic`); counted at 0, its descenders would reach into the next line.
            d = mx(st.descent + mx(-st.shift, 0), c.obj_d - st.shift);
            if (c.kind != ClKind::Object) last_style = c.style, last_extent = extent;
        }
        A = mx(A, a);
        D = mx(D, d);
        counted = true;
    }
    if ((!counted || (A == 0 && D == 0)) && mark_ < pl_.styles.size()) {
        A = pl_.styles[mark_].ascent;
        D = pl_.styles[mark_].descent;
    }
    const auto& ls = rp_.lineSpacing;
    // An exact line keeps its text where it is; a lowered picture hangs below it.
    if (ls.rule != LineSpacing::Rule::exactly) D = mx(D, OD);
    float A2 = A, D2 = D, X = 0;
    if (first && pl_.label) {
        if (ls.rule != LineSpacing::Rule::exactly) {
            A2 = mx(A, pl_.label->ascent);
            X = mx(pl_.label->ascent - A, 0);
        } else {
            for (const LabelRun& r : pl_.label->runs)
                if (r.style < pl_.styles.size()) {
                    A2 = mx(A2, pl_.styles[r.style].ascent);
                    D2 = mx(D2, pl_.styles[r.style].descent);
                }
        }
    }
    float G = A < O ? O + D : 0, G2 = A2 < O ? O + D2 : 0;
    const float v = ls.value;
    float H, B;
    switch (ls.rule) {
    case LineSpacing::Rule::multiple:
        H = snap_on() ? mx(snap(A2 + D2) * v, snap(G2)) : mx((A + D) * v + X, G);
        break;
    case LineSpacing::Rule::atLeast:
        H = snap_on() ? mx(snap(mx(A2 + D2, G2)), v) : mx(mx(A2 + D2, G), v);
        break;
    default:
        H = v;
    }
    if (ls.rule != LineSpacing::Rule::exactly && snap_on()) {
        float T = mx(A2, O);
        B = mx((H - T - D2) * 0.5f, 0) + T;
    } else {
        float K = ls.rule == LineSpacing::Rule::multiple ? A2 * std::min(v, 1.0f) : H - D2;
        B = mx(K, std::min(O, H - D2));
    }
    return {H, B};
}

void LineBreaker::align(Line& line, std::vector<float>& xs, std::size_t s, std::size_t e, float) {
    if (xs.empty()) return;
    float x_end = xs.back();
    for (std::size_t k = e; k > s; --k) {
        const Cluster c = cl(k - 1);
        if (c.kind == ClKind::Space || c.kind.is_break() || c.kind == ClKind::Marker)
            x_end = xs[k - 1 - s];
        else
            break;
    }
    std::size_t t = s;
    for (std::size_t k = s; k < e; ++k)
        if (cl(k).kind == ClKind::Tab) t = k + 1;
    const bool has_tab = t > s;
    const float delta = line.right - x_end;
    auto shift_from = [&](std::size_t from, float sh) {
        for (std::size_t i = from; i < xs.size(); ++i) xs[i] += sh;
    };
    auto move_label = [&](float sh) {
        if (first_line_ && !has_tab && pl_.label) pl_.label->x += sh;
    };
    for (const auto& [ck, jc] : pl_.extras().displays) {
        if (ck < s || ck >= e) continue;
        float sh = 0;
        if (jc == doc::math::MathJc::right)
            sh = delta;
        else if (jc == doc::math::MathJc::center || jc == doc::math::MathJc::centerGroup)
            sh = delta / 2;
        if (delta > 0 && sh > 0) {
            shift_from(t - s, sh);
            move_label(sh);
        }
        return;
    }
    float sh = rp_.align == Align::center ? delta / 2 : rp_.align == Align::right ? delta : 0;
    if (delta > 0 && sh > 0) {
        shift_from(t - s, sh);
        move_label(sh);
    }
    if (!has_tab && compress_ && delta < 0 && std::isfinite(delta)) {
        const auto [spaces, S] = shrink_line_spaces(s, e, xs, x_end);
        if (S > 0) {
            float r = std::min(0.2f, -delta / S), a = 0;
            auto next = spaces.begin();
            for (std::size_t i = s; i < e; ++i) {
                xs[i - s] -= a;
                if (next != spaces.end() && next->first == i) a += (next++)->second * r;
            }
            xs.back() -= a;
        }
    }
    if (delta > 0 && (rp_.align == Align::distribute || (rp_.align == Align::justify && line.end == LineEnd::Wrap))) {
        if (rp_.align == Align::justify) {
            std::size_t cnt = 0;
            for (std::size_t i = t; i < e; ++i)
                if (cl(i).kind == ClKind::Space && xs[i - s] < x_end - 0.01f) ++cnt;
            if (cnt > 0) {
                float step = delta / static_cast<float>(cnt), a = 0;
                for (std::size_t i = t; i < e; ++i) {
                    bool stretch = cl(i).kind == ClKind::Space && xs[i - s] < x_end - 0.01f;
                    xs[i - s] += a;
                    if (stretch) a += step;
                }
                xs.back() += a;
            }
        } else {
            std::size_t k = e - t;
            std::size_t g = std::max<std::size_t>(k > 0 ? k - 1 : 0, 1);
            for (std::size_t i = t - s, j = 0; i < xs.size(); ++i, ++j)
                xs[i] += static_cast<float>(std::min(j, g)) * delta / static_cast<float>(g);
        }
    }
}

std::pair<std::vector<std::pair<std::size_t, float>>, float> LineBreaker::shrink_line_spaces(
    std::size_t s, std::size_t e, const std::vector<float>& xs, float x_end) const {
    std::vector<std::pair<std::size_t, float>> spaces;
    float sum = 0;
    for (std::size_t i = s; i < e; ++i)
        if (cl(i).kind == ClKind::Space && xs[i - s] < x_end - 0.01f) {
            spaces.emplace_back(i, cl(i).adv);
            sum += cl(i).adv;
        }
    return {std::move(spaces), sum};
}

void LineBreaker::reorder_line(Line& line, std::vector<float>& line_xs, float hyph_w) {
    if (!rp_.bidi && pl_.extras().bidi_levels.empty()) return;
    if (rp_.bidi) {
        float l = line.left, r = line.right;
        line.left = W_ - r;
        line.right = W_ - l;
    }
    const std::size_t s = line.c0, e = line.c1;
    if (e <= s) {
        if (rp_.bidi)
            for (float& x : line_xs) x = W_ - x;
        return;
    }
    const std::uint8_t para_level = rp_.bidi ? 1 : 0;
    std::vector<std::uint8_t> levels(e - s);
    for (std::size_t i = s; i < e; ++i) {
        std::size_t st = cl(i).start;
        levels[i - s] = st < pl_.extras().bidi_levels.size() ? pl_.extras().bidi_levels[st] : para_level;
    }
    bool trailing = true;
    for (std::size_t i = e; i > s; --i) {
        ClKind k = cl(i - 1).kind;
        if (k == ClKind::Tab || k == ClKind::LineBreak) {
            // White space before a tab takes the paragraph level as well as that at the end.
            levels[i - 1 - s] = para_level;
            trailing = true;
        } else if (k == ClKind::Space || k == ClKind::PageBreak || k == ClKind::ColumnBreak || k == ClKind::Marker) {
            if (trailing) levels[i - 1 - s] = para_level;
        } else {
            trailing = false;
        }
    }
    if (!rp_.bidi && std::all_of(levels.begin(), levels.end(), [](std::uint8_t l) { return l == 0; })) return;
    auto order = visual_order(levels);
    std::vector<float> w(e - s);
    float T = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        w[i] = line_xs[i + 1] - line_xs[i];
        if (i + 1 == w.size()) w[i] -= hyph_w;
        T += w[i];
    }
    float x0 = line_xs.empty() ? 0 : line_xs[0];
    if (rp_.bidi) x0 = W_ - line_xs[0] - T;
    std::vector<VisCl>& vis = line.extras_mut().vis;
    vis.assign(e - s, VisCl{0, 0, para_level});
    for (std::size_t i : order) {
        vis[i] = VisCl{x0, w[i], levels[i]};
        x0 += w[i];
    }
    std::vector<float> xs(e - s + 1);
    for (std::size_t i = 0; i < e - s; ++i) xs[i] = vis[i].x;
    const VisCl& last = vis.back();
    xs.back() = (last.level & 1) ? last.x - hyph_w : last.x + last.w + hyph_w;
    line_xs = std::move(xs);
}

void LineBreaker::finish_line(std::size_t s, std::size_t e, LineEnd end) {
    if (pending_ && pending_->k >= e) pending_.reset();
    resolve_pending(e);
    xs_.resize(std::min(xs_.size(), e - s));
    while (xs_.size() < e - s) {
        std::size_t i = xs_.size();
        xs_.push_back(i == 0 ? start_x_ : xs_.back() + cl(s + i - 1).adv);
    }
    std::optional<Hyphen> hyphen;
    if (end == LineEnd::Wrap && e > s && is_hyph(e - 1)) hyphen = hyphen_glyph(pl_.styles, cl(e - 1).style, hyphens_);
    float hw = hyphen ? hyphen->width : 0;
    xs_.push_back(e > s ? xs_.back() + cl(e - 1).adv + hw : start_x_);

    Line line;
    line.top = y_;
    auto [H, B] = metrics(s, e, first_line_);
    line.height = H;
    line.baseline = y_ + B;
    line.drop = B;
    line.c0 = s;
    line.c1 = e;
    // A copy of just the line's positions: the breaker's list has room for the clusters it
    // looked at beyond the line, and keeps it for the next one.
    std::vector<float> xs(xs_.begin(), xs_.end());
    xs_.clear();
    if (!leaders_.empty()) line.extras_mut().leaders = std::move(leaders_);
    leaders_.clear();
    line.end = end;
    line.start = s < n() ? cl(s).start : pl_.text_len;
    line.stop = e > s ? (e - 1 < n() ? cl(e - 1).end : pl_.text_len) : line.start;
    line.left = left_;
    line.right = limit_;
    line.set_hyphen(hyphen);
    line.beside = beside_;
    line.rtl = rp_.bidi;
    align(line, xs, s, e, hw);
    if (first_line_ && !xs.empty()) drop_first_x_ = xs[0];
    reorder_line(line, xs, hw);
    line.xs = std::move(xs);  // kept whole until the clusters are final (`compact_lines`)
    pl_.lines.push_back(std::move(line));
    first_line_ = false;
}

void LineBreaker::closing_line() {
    Line line;
    line.c0 = line.c1 = n();
    line.start = line.stop = pl_.text_len;
    line.top = y_;
    float a = 10.0f, d = 3.0f;
    if (mark_ < pl_.styles.size()) {
        a = pl_.styles[mark_].ascent;
        d = pl_.styles[mark_].descent;
    }
    float N = a + d;
    const auto& ls = rp_.lineSpacing;
    float H;
    if (ls.rule == LineSpacing::Rule::multiple)
        H = ls.value * (snap_on() ? snap(N) : N);
    else if (ls.rule == LineSpacing::Rule::atLeast)
        H = mx(snap_on() ? snap(N) : N, ls.value);
    else
        H = ls.value;
    float B = snap_on() || ls.rule != LineSpacing::Rule::multiple ? H - d : std::min(ls.value, 1.0f) * a;
    line.height = H;
    line.baseline = y_ + B;
    line.drop = B;
    if (rp_.bidi) {
        line.xs = {W_ - other_start_};
        line.left = W_ - R_;
        line.right = W_ - other_start_;
    } else {
        line.xs = {other_start_};
        line.left = other_start_;
        line.right = R_;
    }
    line.end = LineEnd::Para;
    line.rtl = rp_.bidi;
    pl_.lines.push_back(std::move(line));
    y_ += H;
}

void LineBreaker::clear_floats(std::size_t k) {
    auto it = std::find_if(pl_.extras().clears.begin(), pl_.extras().clears.end(),
                           [&](const ClearingBreak& c) { return c.cluster == k; });
    if (it == pl_.extras().clears.end()) return;
    // A right-to-left paragraph holds its objects mirrored: its left is the page's right.
    const bool left = rp_.bidi ? it->right : it->left, right = rp_.bidi ? it->left : it->right;
    const float middle = (indent_start() + R_) / 2;
    for (int moves = 0; moves < 50; ++moves) {
        float below = y_;
        for (const Exclusion& x : excl_) {
            if (!(x.bottom > y_ && y_ + band_h_ > x.top)) continue;
            if ((x.left + x.right) / 2 < middle ? left : right) below = mx(below, x.bottom);
        }
        if (!(below > y_)) return;
        y_ = below;
    }
}

void LineBreaker::place_drop_cap() {
    if (!pl_.extras().drop_cap || pl_.lines.empty()) return;
    const DropCap& dc = *pl_.extras().drop_cap;
    const std::size_t N = pl_.lines.size();
    const Line& first = pl_.lines[0];
    float D = N < dc.lines ? static_cast<float>(dc.lines - 1) * first.height
                           : pl_.lines[dc.lines - 1].baseline - first.baseline;
    float F = drop_first_x_.value_or(para_left_);
    float X = std::min(dc.room, F - para_left_);
    if (rp_.bidi) X = pl_.drop_cap_w() - X;
    if (N < dc.lines) y_ = mx(y_, static_cast<float>(dc.lines) * first.height + first.top);
    for (std::size_t k = 0; k < dc.clusters && k < n(); ++k) {
        const Cluster c = cl(k);
        if (c.g0 > c.g1 || c.g1 > glyph_count()) continue;
        for (std::uint32_t g = c.g0; g < c.g1; ++g) move_glyph(g, X, D);
    }
}

std::uint32_t LineBreaker::hyphened_lines(std::span<const Line> lines) const {
    std::uint32_t count = 0;
    for (auto it = lines.rbegin(); it != lines.rend() && it->hyphen() && count < hyph_limit_; ++it) ++count;
    return count;
}

bool LineBreaker::take_over(const ParaLayout& before, const Reflow& r, std::size_t s) {
    if (s < r.new_after || !queue_.empty() || first_line_) return false;
    const std::size_t old_s = s - r.new_after + r.old_after;
    const auto& old = before.lines;
    auto it = std::lower_bound(old.begin(), old.end(), old_s, [](const Line& l, std::size_t c) { return l.c0 < c; });
    const bool forced = s == stop_at_;
    if (it == old.begin() || it == old.end() || it->c0 != old_s) return false;
    const auto j = static_cast<std::size_t>(it - old.begin());
    if (!forced) {
        if (j >= r.before_unsettled) return false;
        if (hyph_limit_ > 0 && hyphened_lines(pl_.lines) != hyphened_lines(std::span(old).first(j))) return false;
        if (r.before_unsettled < old.size()) unsettled_ = pl_.lines.size() + (r.before_unsettled - j);
    } else {
        // The line just broken ends where this old one begins, not where breaking would end it.
        unsettled_ = pl_.lines.size() - 1;
    }
    const std::ptrdiff_t dc = std::ptrdiff_t(r.new_after) - std::ptrdiff_t(r.old_after);
    auto moved = [](std::size_t v, std::ptrdiff_t d) { return static_cast<std::size_t>(std::ptrdiff_t(v) + d); };
    pl_.lines.reserve(pl_.lines.size() + (old.size() - j));
    taken_from_ = pl_.lines.size();
    for (; it != old.end(); ++it) {
        Line& l = pl_.lines.emplace_back(*it);
        l.c0 = moved(l.c0, dc);
        l.c1 = moved(l.c1, dc);
        l.start = moved(l.start, r.moved);
        l.stop = moved(l.stop, r.moved);
        // Tops and baselines as laying the line out here would give them, to the last bit.
        l.top = y_;
        l.baseline = y_ + l.drop;
        y_ += l.height;  // the height its band gave it
        if (l.has_extras())
            for (auto& leader : l.extras_mut().leaders) leader.first = moved(leader.first, dc);
    }
    return true;
}

void LineBreaker::run(std::size_t s, const ParaLayout* before, const Reflow* reflow) {
    const bool from_start = pl_.lines.empty();
    if (!from_start) {
        // The lines before stand as they were: go on where the old line at this place began.
        const std::size_t at = pl_.lines.size();
        first_line_ = false;
        band_first_ = at;
        y_ = before && at < before->lines.size() ? before->lines[at].top
                                                 : pl_.lines.back().top + pl_.lines.back().height;
    }
    if (resume_y) y_ = *resume_y;
    std::size_t broken = 0;
    do {
        if (stop && (broken++ & 255) == 0 && stop->load(std::memory_order_relaxed)) {
            stopped = true;
            break;
        }
        std::size_t skips = 0;
        std::size_t e = s;
        LineEnd end = LineEnd::Para;
        if (queue_.empty())
            open_band();
        else
            take_segment(queue_.front(), true, indent_start());
        for (;;) {
            x_ = left_;
            if (first_line_ && pl_.label) place_label();
            start_x_ = x_;
            if (fill(s, e, end, skips) == Fill::done) break;
            ++skips;
            if (!queue_.empty()) {
                take_segment(queue_.front(), true, indent_start());
                continue;
            }
            if (pl_.lines.size() > band_first_) {
                close_band();
            } else {
                const float S = indent_start();
                float ny = std::numeric_limits<float>::infinity();
                for (const Exclusion& x : excl_)
                    if (x.bottom > y_ && y_ + band_h_ > x.top && x.right > S && R_ > x.left)
                        ny = std::min(ny, x.bottom);
                y_ = std::isfinite(ny) ? ny : y_ + band_h_;
            }
            open_band();
        }
        if (e <= s && s < n()) e = s + 1;
        finish_line(s, e, end);
        s = e;
        bool more = s < n();
        if (!(end == LineEnd::Wrap && more && !queue_.empty())) close_band();
        // A break the file says clears floating objects: laid out as a plain break, the text after
        // it stands beside the objects the file keeps it below (chart.docx's "Radar:").
        if (end == LineEnd::LineBreak && e > 0) clear_floats(e - 1);
        if (more && before && take_over(*before, *reflow, s)) break;
        if (more && before && reflow->budget > 0 && s >= reflow->new_after && stop_at_ == npos &&
            ++fresh_ >= reflow->budget && queue_.empty()) {
            // The budget spent without falling into step: the next old line to begin here or
            // after ends the lines broken, and the rest are taken over unsettled.
            const std::size_t old_s = s - reflow->new_after + reflow->old_after;
            const auto& old = before->lines;
            auto it =
                std::lower_bound(old.begin(), old.end(), old_s, [](const Line& l, std::size_t c) { return l.c0 < c; });
            if (it != old.begin() && it != old.end()) {
                stop_at_ = it->c0 - reflow->old_after + reflow->new_after;
                if (stop_at_ == s && take_over(*before, *reflow, s)) break;
            }
        }
        if (!more) {
            if (end == LineEnd::LineBreak || end == LineEnd::PageBreak || end == LineEnd::ColumnBreak) closing_line();
            break;
        }
    } while (pl_.lines.size() <= kMaxLines);
    place_drop_cap();
    if (from_start && rp_.bidi && pl_.label) {
        Label& lb = *pl_.label;
        lb.x = W_ - lb.x - lb.width;
    }
    pl_.height = y_;
    pl_.lines.shrink_to_fit();  // the layout is kept: without the room the list grew
}

}  // namespace

Hyphen hyphen_glyph(std::span<const StyleRun> styles, std::uint32_t style, std::vector<Hyphen>& cache) {
    for (const Hyphen& h : cache)
        if (h.style == style) return h;
    Hyphen out{style, 0, 0};
    if (style < styles.size()) {
        const StyleRun& st = styles[style];
        auto g = fontsvc::shape(
            st.face, "-", {}, [](char32_t c) { return c; }, false,
            st.rc->lang ? std::string_view(*st.rc->lang) : std::string_view());
        if (!g.empty()) {
            out.gid = g[0].glyph_id;
            out.width = static_cast<float>(g[0].x_advance) * static_cast<float>(st.size / std::max(st.face.upem, 1.0)) *
                        st.rc->scale / 100.0f;
        }
    }
    cache.push_back(out);
    return out;
}

void compact_lines(ParaLayout& pl) {
    for (Line& l : pl.lines) l.xs.compact(pl.clusters, l.c0);
}

void compact_lines(ParaLayout& pl, std::span<const Cluster> clusters) {
    for (Line& l : pl.lines) l.xs.compact(clusters, l.c0);
}

void break_lines(ParaLayout& pl, const ParaEnv& env, std::uint32_t mark_style, const doc::numbering::Level* level) {
    pl.lines.clear();
    LineBreaker(pl, env, mark_style, level).run();
    compact_lines(pl);
}

void break_lines(ParaLayout& pl, const ParaEnv& env, std::uint32_t mark_style, const doc::numbering::Level* level,
                 const Unpacked& unpacked) {
    pl.lines.clear();
    LineBreaker(pl, env, mark_style, level, &unpacked).run();
}

std::optional<std::size_t> rebreak_lines(ParaLayout& pl, const ParaLayout& before, const ParaEnv& env,
                                         std::uint32_t mark_style, const doc::numbering::Level* level,
                                         const Reflow& r) {
    const std::size_t from = std::min(r.from_line, before.lines.size());
    // Room for as many lines as before, once: the lines taken over then go in without the list
    // moving (tens of thousands of them in a long paragraph), and an edit that keeps the number
    // of lines leaves no room for the list to give back.
    pl.lines.clear();
    pl.lines.reserve(before.lines.size());
    pl.lines.insert(pl.lines.end(), before.lines.begin(), before.lines.begin() + std::ptrdiff_t(from));
    const std::size_t s = from < before.lines.size() ? before.lines[from].c0 : pl.clusters.size();
    LineBreaker breaker(pl, env, mark_style, level);
    breaker.run(s, &before, &r);
    // The lines kept and those taken over are compact already (over the same clusters, moved):
    // only those broken here are compacted.
    const std::size_t to = std::min(breaker.taken_from(), pl.lines.size());
    for (std::size_t i = from; i < to; ++i) pl.lines[i].xs.compact(pl.clusters, pl.lines[i].c0);
    return breaker.unsettled();
}

bool settle_lines(ParaLayout& pl, const ParaEnv& env, std::uint32_t mark_style, const doc::numbering::Level* level,
                  std::size_t from, const std::atomic<bool>* stop) {
    if (from >= pl.lines.size()) return true;
    const std::size_t s = pl.lines[from].c0;
    const float top = pl.lines[from].top;
    pl.lines.resize(from);
    if (pl.lines.empty()) {
        pl.lines.shrink_to_fit();
        break_lines(pl, env, mark_style, level);
        return true;
    }
    LineBreaker breaker(pl, env, mark_style, level);
    breaker.resume_y = top;
    breaker.stop = stop;
    breaker.run(s);
    if (breaker.stopped) return false;
    // Compacting the lines of a paragraph of millions of characters takes tens of milliseconds:
    // given up meanwhile, the layout goes unfinished rather than keep whoever gave it up waiting.
    for (std::size_t i = from; i < pl.lines.size(); ++i) {
        if (stop && ((i - from) & 255) == 0 && stop->load(std::memory_order_relaxed)) return false;
        pl.lines[i].xs.compact(pl.clusters, pl.lines[i].c0);
    }
    return true;
}

}  // namespace quirewell::layout::para
