#include "doc/text/cjk_numbers.hpp"

#include "base/utf8.hpp"

namespace quirewell::doc::cjk_numbers {

namespace utf8 = base::utf8;

const Counting japaneseCounting{{U'〇', U'一', U'二', U'三', U'四', U'五', U'六', U'七', U'八', U'九'},
                                U'十',
                                U'百',
                                U'千',
                                U'万',
                                U'億',
                                std::nullopt,
                                OneRule::Never};
const Counting japaneseLegal{{U'〇', U'壱', U'弐', U'参', U'四', U'伍', U'六', U'七', U'八', U'九'},
                             U'拾',
                             U'百',
                             U'阡',
                             U'萬',
                             U'億',
                             std::nullopt,
                             OneRule::Always};
const Counting ideographLegalTraditional{{U'零', U'壹', U'貳', U'參', U'肆', U'伍', U'陸', U'柒', U'捌', U'玖'},
                                         U'拾',
                                         U'佰',
                                         U'仟',
                                         U'萬',
                                         U'億',
                                         U'零',
                                         OneRule::Always};
const Counting taiwaneseCountingThousand{{U'〇', U'一', U'二', U'三', U'四', U'五', U'六', U'七', U'八', U'九'},
                                         U'十',
                                         U'百',
                                         U'千',
                                         U'萬',
                                         U'億',
                                         U'零',
                                         OneRule::LeadingTen};
const Counting chineseLegalSimplified{{U'零', U'壹', U'贰', U'叁', U'肆', U'伍', U'陆', U'柒', U'捌', U'玖'},
                                      U'拾',
                                      U'佰',
                                      U'仟',
                                      U'万',
                                      U'亿',
                                      U'零',
                                      OneRule::Always};
const Counting chineseCountingThousand{{U'〇', U'一', U'二', U'三', U'四', U'五', U'六', U'七', U'八', U'九'},
                                       U'十',
                                       U'百',
                                       U'千',
                                       U'万',
                                       U'亿',
                                       U'零',
                                       OneRule::LeadingTen};
const Counting koreanCounting{{U'영', U'일', U'이', U'삼', U'사', U'오', U'육', U'칠', U'팔', U'구'},
                              U'십',
                              U'백',
                              U'천',
                              U'만',
                              U'억',
                              std::nullopt,
                              OneRule::Never};

const std::array<char32_t, 10> ideographic_digits{U'〇', U'一', U'二', U'三', U'四', U'五', U'六', U'七', U'八', U'九'};
const std::array<char32_t, 10> heavenly_stems{U'甲', U'乙', U'丙', U'丁', U'戊', U'己', U'庚', U'辛', U'壬', U'癸'};
const std::array<char32_t, 12> earthly_branches{U'子', U'丑', U'寅', U'卯', U'辰', U'巳',
                                                U'午', U'未', U'申', U'酉', U'戌', U'亥'};
const std::string_view aiueo_half_width = "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ";
const std::string_view iroha_half_width = "ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳヰﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼヱﾋﾓｾｽ";
const std::string_view aiueo_full_width =
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン";
const std::string_view iroha_full_width =
    "イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰノオクヤマケフコエテアサキユメミシヱヒモセス";
const std::string_view ganada = "가나다라마바사아자차카타파하";
const std::string_view chosung = "ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ";

namespace {

const std::array<std::string_view, 9> korean_tens{"열", "스물", "서른", "마흔", "쉰", "예순", "일흔", "여든", "아흔"};
const std::array<std::string_view, 9> korean_units{"하나", "둘", "셋", "넷", "다섯", "여섯", "일곱", "여덟", "아홉"};

std::string decimal(uint32_t n) { return std::to_string(n); }

// Appends digits(n) left-padded with the zero digit to `width` characters.
void append_digits(std::string& out, uint32_t n, std::span<const char32_t, 10> table, std::size_t width) {
    const std::string dec = decimal(n);
    for (std::size_t i = dec.size(); i < width; ++i) utf8::append(out, table[0]);
    for (char d : dec) utf8::append(out, table[static_cast<std::size_t>(d - '0')]);
}

}  // namespace

std::string Counting::format(uint32_t n) const {
    std::string out;
    if (n == 0) {
        utf8::append(out, zero.value_or(U'〇'));
        return out;
    }
    struct Group {
        uint32_t value;
        std::optional<char32_t> unit;
    };
    const Group groups[] = {
        {n / 100'000'000, hundred_million},
        {(n / 10'000) % 10'000, ten_thousand},
        {n % 10'000, std::nullopt},
    };
    const char32_t position_units[] = {thousand, hundred, ten};
    bool zero_pending = false;
    for (const Group& g : groups) {
        if (g.value == 0) {
            if (!out.empty()) zero_pending = true;
            continue;
        }
        uint32_t divisor = 1000;
        for (int pos = 3; pos >= 0; --pos, divisor /= 10) {
            const uint32_t d = (g.value / divisor) % 10;
            if (d == 0) {
                if (!out.empty()) zero_pending = true;
                continue;
            }
            if (zero_pending && zero) utf8::append(out, *zero);
            bool omit_one = false;
            if (d == 1 && pos > 0) {
                omit_one = one_rule == OneRule::Never || (pos == 1 && one_rule == OneRule::LeadingTen && out.empty());
            }
            if (!omit_one) utf8::append(out, digits[d]);
            if (pos > 0) utf8::append(out, position_units[3 - pos]);
            zero_pending = false;
        }
        if (g.unit) utf8::append(out, *g.unit);
    }
    return out;
}

std::string digits(uint32_t n, std::span<const char32_t, 10> table) {
    std::string out;
    append_digits(out, n, table, 0);
    return out;
}

std::string decimal_full_width(uint32_t n) {
    std::string out;
    for (char d : decimal(n)) utf8::append(out, static_cast<char32_t>(d) + 0xFEE0);
    return out;
}

std::string nth(uint32_t n, std::span<const char32_t> sequence) {
    if (n == 0 || n > sequence.size()) return decimal(n);
    return utf8::encode(sequence[n - 1]);
}

std::string nth_of(uint32_t n, std::string_view text) {
    if (n == 0) return decimal(n);
    uint32_t index = 1;
    for (std::size_t i = 0; i < text.size(); ++index) {
        const auto d = utf8::decode(text, i);
        if (index == n) return std::string(text.substr(i, d.len));
        i += d.len;
    }
    return decimal(n);
}

std::string enclosed(uint32_t n, char32_t first, uint32_t count) {
    if (n == 0 || n > count) return decimal(n);
    return utf8::encode(first + n - 1);
}

std::string chinese_counting(uint32_t n) {
    return n < 100 ? chineseCountingThousand.format(n) : digits(n, ideographic_digits);
}

std::string taiwanese_counting(uint32_t n) {
    return n < 100 ? taiwaneseCountingThousand.format(n) : digits(n, ideographic_digits);
}

std::string korean_legal(uint32_t n) {
    if (n == 0 || n >= 100) return decimal(n);
    std::string out;
    if (n / 10 != 0) out += korean_tens[n / 10 - 1];
    if (n % 10 != 0) out += korean_units[n % 10 - 1];
    return out;
}

std::string ideograph_zodiac_traditional(uint32_t n) {
    if (n == 0 || n > 60) return decimal(n);
    std::string out = utf8::encode(heavenly_stems[(n - 1) % 10]);
    utf8::append(out, earthly_branches[(n - 1) % 12]);
    return out;
}

std::string japanese_digital_ten_thousand(uint32_t n) {
    std::string out;
    if (n >= 100'000'000) {
        append_digits(out, n / 100'000'000, ideographic_digits, 0);
        utf8::append(out, U'億');
    }
    const uint32_t m = (n / 10'000) % 10'000;
    if (!out.empty()) {
        append_digits(out, m, ideographic_digits, 4);
        utf8::append(out, U'万');
    } else if (m > 0) {
        append_digits(out, m, ideographic_digits, 0);
        utf8::append(out, U'万');
    }
    append_digits(out, n % 10'000, ideographic_digits, out.empty() ? 0 : 4);
    return out;
}

}  // namespace quirewell::doc::cjk_numbers
