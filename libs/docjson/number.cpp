/*
 * Turns floating-point values into decimal text with the fewest digits that still identify the
 * value. The entry points differ in float width, exponent window and whether a positive exponent
 * carries a plus sign. std::to_chars picks the digits in scientific form; that text is then taken
 * apart and put together again in plain or scientific notation.
 */
#include "docjson/number.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace quirewell::docjson {

namespace {

// Lays out shortest digits d1 d2 … with the value d1.d2… × 10^e. Plain notation when e lies in
// [lo, hi]; otherwise scientific, with an explicit "+" on positive exponents when `plus`.
void lay_out(std::string& out, bool negative, std::string_view digits, int e, int lo, int hi, bool plus) {
    if (negative) out += '-';
    const int n = static_cast<int>(digits.size());
    if (e >= lo && e <= hi) {
        if (e < 0) {
            // Digits 125 with e = -3 give "0.", two zeros and 125: 0.00125.
            out += "0.";
            out.append(static_cast<std::size_t>(-e - 1), '0');
            out += digits;
        } else if (n <= e + 1) {
            // Digits 12 with e = 3 give 12, two zeros and ".0": 1200.0, so a whole number still
            // shows as a float.
            out += digits;
            out.append(static_cast<std::size_t>(e + 1 - n), '0');
            out += ".0";
        } else {
            out.append(digits.substr(0, static_cast<std::size_t>(e + 1)));
            out += '.';
            out.append(digits.substr(static_cast<std::size_t>(e + 1)));
        }
        return;
    }
    out += digits[0];
    if (n > 1) {
        out += '.';
        out.append(digits.substr(1));
    }
    out += 'e';
    if (e < 0) {
        out += '-';
    } else if (plus) {
        out += '+';
    }
    char buf[8];
    auto r = std::to_chars(buf, buf + sizeof buf, e < 0 ? -e : e);
    out.append(buf, r.ptr);
}

// Splits the scientific shortest text "-d.ddde±xx" into sign, digits and exponent.
template <class F>
void shortest(std::string& out, F v, int lo, int hi, bool plus) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    auto epos = text.find('e');
    std::string_view mant = text.substr(0, epos);
    int e = 0;
    std::string_view exp = text.substr(epos + 1);
    // std::from_chars takes no leading plus sign; left in place, it would keep the exponent at 0.
    if (!exp.empty() && exp[0] == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), e);
    char digits[40];
    std::size_t n = 0;
    for (char c : mant)
        if (c != '.') digits[n++] = c;
    if (v == 0) {
        // -0.0 compares equal to 0 too, so the sign comes from the text.
        out += negative ? "-0.0" : "0.0";
        return;
    }
    lay_out(out, negative, std::string_view(digits, n), e, lo, hi, plus);
}

}  // namespace

void append_f32(std::string& out, float v) { shortest(out, v, -6, 12, true); }
void append_f64(std::string& out, double v) { shortest(out, v, -5, 15, true); }

std::string describe_f64(double v) {
    std::string out;
    shortest(out, v, -5, 15, false);
    return out;
}

}  // namespace quirewell::docjson
