// The reader of JSON text.
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <tuple>
#include <utility>

#include "json98/json98.h"
#include "json98/json98_numbers.h"
#include "json98/json98_scan.h"

namespace json98 {

namespace {

bool is_digit(char c) {
    return static_cast<unsigned char>(c - '0') <= 9;
}

bool is_space(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Past white space. The text ends in a NUL, which is no white space, so the end needs no
// test of its own.
const char* skip_space(const char* p) {
    while (is_space(*p)) ++p;
    return p;
}

// The leading digits of the eight bytes at p: how many there are and their value. The
// bytes after the first that is no digit do not matter.
struct DigitRun {
    int count;
    std::uint32_t value;
};

DigitRun digit_run8(const char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    // A byte is a digit when it is at most 9 after taking '0' away; adding 0x76 sets the top
    // bit of any larger one. Carries only run from a non-digit into the bytes after it.
    const std::uint64_t x = v ^ 0x3030303030303030;
    const std::uint64_t above = ((x + 0x7676767676767676) | x) & 0x8080808080808080;
    const int count = above ? __builtin_ctzll(above) / 8 : 8;
    if (count == 0) return {0, 0};
    // The digits moved to the top, zeros before them, then combined in pairs, fours, eights.
    std::uint64_t d = x << (8 * (8 - count));
    d = d * 10 + (d >> 8);
    d = (((d & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
         (((d >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
        32;
    return {count, static_cast<std::uint32_t>(d)};
#else
    DigitRun run{0, 0};
    while (run.count < 8 && is_digit(p[run.count])) run.value = run.value * 10 + (p[run.count++] - '0');
    return run;
#endif
}

constexpr std::uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

bool is_hex_digit(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_value(char c) {
    if (c <= '9') return c - '0';
    if (c >= 'a') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Decimal exponent of the first significant digit of a checked number text, saturated well
// beyond the float range; only its sign is used, for numbers that a float cannot hold.
long long decimal_magnitude(const char* p, const char* end) {
    if (*p == '-') ++p;
    long long magnitude = 0;
    bool significant = false;
    for (; p < end && is_digit(*p); ++p) {
        if (significant)
            ++magnitude;
        else if (*p != '0')
            significant = true;
    }
    if (p < end && *p == '.') {
        for (++p; p < end && is_digit(*p); ++p) {
            if (significant) continue;
            --magnitude;
            if (*p != '0') significant = true;
        }
    }
    if (!significant) return std::numeric_limits<long long>::min() / 4;  // all zeros
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (*p == '+' || *p == '-') negative = *p++ == '-';
        long long exponent = 0;
        for (; p < end; ++p) {
            if (exponent < 1000000000) exponent = exponent * 10 + (*p - '0');
        }
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

// The general conversion of a checked real number text to the nearest float, with the
// saturation rules of the header.
float general_real(const char* first, const char* last) {
    float value = 0.0f;
    const auto res = std::from_chars(first, last, value);
    if (res.ec == std::errc::result_out_of_range) {
        // Beyond the float range either way: saturate, or go to zero of the same sign.
        const bool negative = *first == '-';
        if (decimal_magnitude(first, last) > 0)
            value = negative ? -FLT_MAX : FLT_MAX;
        else
            value = negative ? -0.0f : 0.0f;
    }
    return value;
}

// The first eight bytes of a key as a big-endian number (zeros past its end): comparing
// these orders most keys without looking at their text again.
std::uint64_t key_prefix(const char* key, std::size_t size) {
    unsigned char bytes[8] = {};
    std::memcpy(bytes, key, size < 8 ? size : 8);
    std::uint64_t prefix = 0;
    for (unsigned char b : bytes) prefix = prefix << 8 | b;
    return prefix;
}

}  // namespace

JsonParser::JsonParser(const std::string& text) : m_begin(text.data()), m_end(text.data() + text.size()) {
    m_scratch.swap(thread_scratch());
}

JsonParser::~JsonParser() {
    // Hand the buffers back for the next text, unless they grew past what is worth keeping.
    constexpr std::size_t kKeep = 1 << 20;  // bytes
    m_items.clear();
    m_members.clear();
    m_key_bytes.clear();
    m_order.clear();
    if (m_items.capacity() * sizeof(Json) + m_members.capacity() * sizeof(PendingMember) + m_key_bytes.capacity() +
            m_text.capacity() + m_order.capacity() * sizeof(m_order[0]) <=
        kKeep) {
        m_scratch.swap(thread_scratch());
    }
}

void JsonParser::Scratch::swap(Scratch& other) noexcept {
    items.swap(other.items);
    members.swap(other.members);
    key_bytes.swap(other.key_bytes);
    text.swap(other.text);
    order.swap(other.order);
}

JsonParser::Scratch& JsonParser::thread_scratch() {
    thread_local Scratch scratch;
    return scratch;
}

void JsonParser::fail(std::string message) {
    if (!m_failed) m_error = std::move(message);
    m_failed = true;
}

char JsonParser::fail(std::string message, char value) {
    fail(std::move(message));
    return value;
}

std::string JsonParser::esc(char c) {
    char buf[12];
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u <= 0x7F) {
        std::snprintf(buf, sizeof buf, "'%c' (%d)", c, static_cast<int>(u));
    } else {
        std::snprintf(buf, sizeof buf, "(%d)", static_cast<int>(static_cast<signed char>(c)));
    }
    return buf;
}

void JsonParser::consume_whitespace() {
    m_pos = static_cast<std::size_t>(skip_space(m_begin + m_pos) - m_begin);
}

char JsonParser::get_next_token() {
    consume_whitespace();
    if (m_begin + m_pos == m_end) return fail("unexpected end of input", 0);
    return m_begin[m_pos++];
}

void JsonParser::encode_utf8(long cp, std::string& out) {
    if (cp < 0) return;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

const char* JsonParser::string_body(const char* p, const char*& bytes, std::size_t& size) {
    // Most strings have no escapes: they are a run of the text itself.
    const char* const run = p;
    p = scan::next_special<false>(p, m_end);
    if (p == m_end) return fail_at("unexpected end of input in string");
    if (*p == '"') {
        bytes = run;
        size = static_cast<std::size_t>(p - run);
        return p + 1;
    }
    if (*p != '\\') return fail_at("unescaped " + esc(*p) + " in string");
    m_text.assign(run, p);
    p = escaped_string_body(p);
    bytes = m_text.data();
    size = m_text.size();
    return p;
}

const char* JsonParser::escaped_string_body(const char* p) {
    std::string& out = m_text;
    long pending = -1;  // an escaped code point waiting to see if a low surrogate follows
    for (;;) {
        // Plain bytes go over in one piece.
        const char* const run = p;
        p = scan::next_special<false>(p, m_end);
        if (p != run) {
            encode_utf8(pending, out);
            pending = -1;
            out.append(run, p);
        }
        if (p == m_end) return fail_at("unexpected end of input in string");
        const char ch = *p++;
        if (ch == '"') {
            encode_utf8(pending, out);
            return p;
        }
        if (ch != '\\') return fail_at("unescaped " + esc(ch) + " in string");
        if (p == m_end) return fail_at("unexpected end of input in string");
        const char escape = *p++;
        if (escape == 'u') {
            const std::size_t left = static_cast<std::size_t>(m_end - p);
            const std::size_t count = left < 4 ? left : 4;
            long cp = 0;
            for (std::size_t i = 0; i < 4; ++i) {
                // Past the end reads the terminating NUL, which is no hex digit.
                const char digit = i < count ? p[i] : '\0';
                if (!is_hex_digit(digit)) return fail_at("bad \\u escape: " + std::string(p, count));
                cp = cp * 16 + hex_value(digit);
            }
            if (in_range(pending, 0xD800, 0xDBFF) && in_range(cp, 0xDC00, 0xDFFF)) {
                encode_utf8((((pending - 0xD800) << 10) | (cp - 0xDC00)) + 0x10000, out);
                pending = -1;
            } else {
                encode_utf8(pending, out);
                pending = cp;
            }
            p += 4;
            continue;
        }
        encode_utf8(pending, out);
        pending = -1;
        const char byte = scan::byte_for(escape);
        if (byte == 0) return fail_at("invalid escape character " + esc(escape));
        out += byte;
    }
}

// The significant digits of a number text, up to 19 of them (below 10^19, so they fit 64
// bits), and the power of ten that scales them.
struct JsonParser::Digits {
    std::uint64_t value = 0;
    int kept = 0;
    int scale = 0;
    bool dropped = false;  // digits past the 19th, which only the general conversion sees

    // Takes the digits at p; in a fraction each one scales the value down, in the integer
    // part each one past the 19th scales it up.
    const char* take(const char* p, const char* end, bool fraction) {
        while (end - p >= 8 && kept <= 11 && (value != 0 || !fraction)) {
            const DigitRun run = digit_run8(p);
            value = value * kTens[run.count] + run.value;
            kept += run.count;
            if (fraction) scale -= run.count;
            p += run.count;
            if (run.count < 8) return p;
        }
        for (; is_digit(*p); ++p) {
            const unsigned digit = static_cast<unsigned>(*p - '0');
            if (value == 0 && digit == 0) {
                if (fraction) --scale;  // a leading zero only scales
            } else if (kept < 19) {
                value = value * 10 + digit;
                ++kept;
                if (fraction) --scale;
            } else {
                dropped = true;
                if (!fraction) ++scale;
            }
        }
        return p;
    }
};

const char* JsonParser::number(const char* p, Json& out) {
    const char* const start = p;
    const bool negative = *p == '-';
    if (negative) ++p;
    Digits digits;
    if (*p == '0') {
        ++p;
        if (is_digit(*p)) return fail_at("leading 0s not permitted in numbers");
    } else if (in_range(*p, '1', '9')) {
        p = digits.take(p, m_end, false);
    } else {
        return fail_at("invalid " + esc(*p) + " in number");
    }
    if (*p != '.' && *p != 'e' && *p != 'E' && p - start <= 15) {
        // Up to 15 bytes: at most 15 digits, all of them kept.
        const long long value = negative ? -static_cast<long long>(digits.value) : static_cast<long long>(digits.value);
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
            out.m_type = Json::NUMBER_INT;
            out.m_number = static_cast<double>(value);
        } else {
            // Too large for the integer kind: the nearest float, as the real path would give.
            out.m_type = Json::NUMBER_REAL;
            out.m_number = static_cast<double>(static_cast<float>(value));
        }
        return p;
    }
    if (*p == '.') {
        ++p;
        if (!is_digit(*p)) return fail_at("at least one digit required in fractional part");
        p = digits.take(p, m_end, true);
    }
    int exponent = 0;
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool exponent_negative = false;
        if (*p == '+' || *p == '-') exponent_negative = *p++ == '-';
        if (!is_digit(*p)) return fail_at("at least one digit required in exponent");
        do {
            if (exponent < 100000) exponent = exponent * 10 + (*p - '0');  // far past any float
            ++p;
        } while (is_digit(*p));
        if (exponent_negative) exponent = -exponent;
    }
    float value;
    if (digits.value == 0) {
        value = negative ? -0.0f : 0.0f;
    } else if (digits.dropped || !numbers::decimal_to_float(negative, digits.value, digits.scale + exponent, value)) {
        value = general_real(start, p);
    }
    out.m_type = Json::NUMBER_REAL;
    out.m_number = static_cast<double>(value);
    return p;
}

const char* JsonParser::literal(const char* p, const char* word, std::size_t size) {
    const std::size_t left = static_cast<std::size_t>(m_end - p);
    if (left >= size && std::memcmp(p, word, size) == 0) return p + size;
    return fail_at(std::string("parse error: expected ") + word + ", got " + std::string(p, left < size ? left : size));
}

const char* JsonParser::value(const char* p, int depth, Json& out) {
    if (depth > max_depth) return fail_at("exceeded maximum nesting depth");
    p = skip_space(p);
    if (p == m_end) return fail_at("unexpected end of input");
    const char ch = *p;
    switch (ch) {
        case '"': {
            const char* bytes;
            std::size_t size;
            p = string_body(p + 1, bytes, size);
            if (!p) return nullptr;
            out.m_type = Json::STRING;
            if (size != 0) {
                out.m_store = new std::string(bytes, size);
                out.m_held = Json::HELD_TEXT;
            }
            return p;
        }
        case '{':
            return object_body(p + 1, depth, out);
        case '[':
            return array_body(p + 1, depth, out);
        case 't':
            out.m_type = Json::BOOL;
            out.set_bool_byte(true);
            return literal(p, "true", 4);
        case 'f':
            out.m_type = Json::BOOL;
            return literal(p, "false", 5);
        case 'n':
            return literal(p, "null", 4);
        default:
            if (ch == '-' || is_digit(ch)) return number(p, out);
            return fail_at("expected value, got " + esc(ch));
    }
}

template <typename Push>
const char* JsonParser::element(const char* p, int depth, Push push) {
    p = skip_space(p);
    // A number, string or literal goes straight into its place on the stack, since nothing
    // can move the stack while it is read; a nested list or object is read aside first.
    if (*p != '[' && *p != '{') return value(p, depth + 1, push(Json()));
    Json nested;
    p = value(p, depth + 1, nested);
    if (p) push(std::move(nested));
    return p;
}

const char* JsonParser::array_body(const char* p, int depth, Json& out) {
    p = skip_space(p);
    if (p == m_end) return fail_at("unexpected end of input");
    out.m_type = Json::ARRAY;
    if (*p == ']') return p + 1;
    // The items wait on the shared stack and move into a list of their exact size.
    const std::size_t first = m_items.size();
    for (;;) {
        p = element(p, depth, [this](Json&& item) -> Json& { return m_items.emplace_back(std::move(item)); });
        if (!p) return nullptr;
        p = skip_space(p);
        if (p == m_end) return fail_at("unexpected end of input");
        const char ch = *p++;
        if (ch == ']') break;
        if (ch != ',') return fail_at("expected ',' in list, got " + esc(ch));
        p = skip_space(p);
        if (p == m_end) return fail_at("unexpected end of input");
    }
    const auto begin = m_items.begin() + static_cast<std::ptrdiff_t>(first);
    out.m_store = new Json::array(std::make_move_iterator(begin), std::make_move_iterator(m_items.end()));
    out.m_held = Json::HELD_ITEMS;
    m_items.erase(begin, m_items.end());
    return p;
}

const char* JsonParser::object_body(const char* p, int depth, Json& out) {
    p = skip_space(p);
    if (p == m_end) return fail_at("unexpected end of input");
    out.m_type = Json::OBJECT;
    if (*p == '}') return p + 1;
    const std::size_t first = m_members.size();
    const std::size_t keys_mark = m_key_bytes.size();
    for (;;) {
        if (*p != '"') return fail_at("expected '\"' in object, got " + esc(*p));
        const char* key;
        std::size_t key_size;
        p = string_body(p + 1, key, key_size);
        if (!p) return nullptr;
        const bool decoded = key == m_text.data();
        std::size_t key_at;
        if (decoded) {
            // Decoded keys are kept apart: the next string reuses the decoding buffer.
            key_at = m_key_bytes.size();
            m_key_bytes.append(key, key_size);
        } else {
            key_at = static_cast<std::size_t>(key - m_begin);
        }
        p = skip_space(p);
        if (p == m_end) return fail_at("unexpected end of input");
        const char colon = *p++;
        if (colon != ':') return fail_at("expected ':' in object, got " + esc(colon));
        p = element(p, depth, [&](Json&& member) -> Json& {
            const auto size = static_cast<std::uint32_t>(key_size);
            return m_members.emplace_back(PendingMember{key_at, size, decoded, std::move(member)}).value;
        });
        if (!p) return nullptr;
        p = skip_space(p);
        if (p == m_end) return fail_at("unexpected end of input");
        const char ch = *p++;
        if (ch == '}') break;
        if (ch != ',') return fail_at("expected ',' in object, got " + esc(ch));
        p = skip_space(p);
        if (p == m_end) return fail_at("unexpected end of input");
    }
    out.m_store = build_object(first);
    out.m_held = Json::HELD_MEMBERS;
    m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(first), m_members.end());
    m_key_bytes.resize(keys_mark);
    return p;
}

Json::object* JsonParser::build_object(std::size_t first) {
    const std::size_t count = m_members.size() - first;
    PendingMember* const pending = m_members.data() + first;
    auto key_of = [this](const PendingMember& m) { return (m.key_decoded ? m_key_bytes.data() : m_begin) + m.key_at; };
    // Members in key order, those with the same key in the order read: the map is then
    // filled from its end, one comparison per member. The first sixteen bytes of each key
    // decide most comparisons without reading the key again.
    m_order.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const char* key = key_of(pending[i]);
        const std::uint32_t size = pending[i].key_size;
        m_order.push_back(KeyOrder{key_prefix(key, size), size > 8 ? key_prefix(key + 8, size - 8) : 0, size,
                                   static_cast<std::uint32_t>(i)});
    }
    // Compares the bytes past the first sixteen of two keys whose first sixteen are equal.
    auto rest = [&](const KeyOrder& a, const KeyOrder& b) {
        const std::uint32_t common = std::min(a.size, b.size);
        if (common <= 16) return 0;
        return std::memcmp(key_of(pending[a.index]) + 16, key_of(pending[b.index]) + 16, common - 16);
    };
    auto before = [&](const KeyOrder& a, const KeyOrder& b) {
        if (a.head != b.head) return a.head < b.head;
        if (a.tail != b.tail) return a.tail < b.tail;
        const int c = rest(a, b);
        return c != 0 ? c < 0 : a.size < b.size;
    };
    if (count <= 32) {
        for (std::size_t i = 1; i < count; ++i) {
            const KeyOrder moving = m_order[i];
            std::size_t j = i;
            for (; j > 0 && before(moving, m_order[j - 1]); --j) m_order[j] = m_order[j - 1];
            m_order[j] = moving;
        }
    } else {
        std::stable_sort(m_order.begin(), m_order.end(), before);
    }

    auto* members = new Json::object();
    Json::object::iterator last = members->end();
    const KeyOrder* previous = nullptr;
    for (const KeyOrder& entry : m_order) {
        PendingMember& m = pending[entry.index];
        if (previous && previous->head == entry.head && previous->tail == entry.tail && previous->size == entry.size &&
            rest(*previous, entry) == 0) {
            // A repeated key: the later value is assigned over the earlier one.
            last->second = std::move(m.value);
            continue;
        }
        last = members->emplace_hint(members->end(), std::piecewise_construct,
                                     std::forward_as_tuple(key_of(m), m.key_size),
                                     std::forward_as_tuple(std::move(m.value)));
        previous = &entry;
    }
    return members;
}

Json JsonParser::parse_json(int depth) {
    Json out;
    const char* p = value(m_begin + m_pos, depth, out);
    if (!p) return Json();
    m_pos = static_cast<std::size_t>(p - m_begin);
    return out;
}

Json Json::parse(const std::string& text) {
    JsonParser parser(text);
    Json result = parser.parse_json(0);
    parser.consume_whitespace();
    // Returned as prvalues: a copy or a move would start valid again.
    if (parser.failed()) return Json(Json(), false);
    return Json(std::move(result), parser.position() == parser.length());
}

}  // namespace json98
