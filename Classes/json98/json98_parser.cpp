// The reader of JSON text.
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/number_text.h"
#include "json98/json98.h"
#include "json98/json98_arena.h"
#include "json98/json98_numbers.h"
#include "json98/json98_scan.h"

namespace json98 {

namespace {

using scan::skip_space;

bool is_digit(char c) {
    return static_cast<unsigned char>(c - '0') <= 9;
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
    const auto res = engine::readRealText(first, last, value);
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
    // Values still waiting after a failure may hold storage in the arena: it ends before
    // the arena does.
    for (const Raw& value : m_values) Json::drop(value.held, value.store);
    if (m_arena) Arena::release(m_arena);
    // Hand the buffers back for the next text, unless they grew past what is worth keeping.
    constexpr std::size_t kKeep = 1 << 20;  // bytes
    m_values.clear();
    m_keys.clear();
    m_key_bytes.clear();
    m_order.clear();
    if (m_values.capacity() * sizeof(Raw) + m_keys.capacity() * sizeof(PendingKey) + m_key_bytes.capacity() +
            m_text.capacity() + m_order.capacity() * sizeof(m_order[0]) <=
        kKeep) {
        m_scratch.swap(thread_scratch());
    }
}

void JsonParser::Scratch::swap(Scratch& other) noexcept {
    values.swap(other.values);
    keys.swap(other.keys);
    key_bytes.swap(other.key_bytes);
    text.swap(other.text);
    order.swap(other.order);
}

inline void* JsonParser::allocate(std::size_t bytes) {
    // The first block is sized by the text, so that most documents need no second: a
    // document takes up to about three times its text (a list of two short numbers is
    // eight bytes of text and 88 of values).
    if (!m_arena) [[unlikely]]
        m_arena = Arena::make(static_cast<std::size_t>(m_end - m_begin) * 3);
    return m_arena->allocate(bytes);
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
    m_pos = static_cast<std::size_t>(skip_space(m_begin + m_pos, m_end) - m_begin);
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
            if (run.count == 8) {
                // Eight digits: the next run starts eight bytes on, which the processor can
                // read before it has this run's count.
                value = value * kTens[8] + run.value;
                kept += 8;
                if (fraction) scale -= 8;
                p += 8;
                continue;
            }
            value = value * kTens[run.count] + run.value;
            kept += run.count;
            if (fraction) scale -= run.count;
            return p + run.count;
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

    // The digits of a fraction. Most fractions have between one and sixteen digits; two
    // runs of eight are read whatever the count, and the second is used or not without a
    // branch, which the digit counts of real data would mispredict half of the time.
    const char* take_fraction(const char* p, const char* end) {
        if (value != 0 && kept <= 3 && end - p >= 16) {
            const DigitRun first = digit_run8(p);
            const DigitRun second = digit_run8(p + 8);
            const std::uint64_t use_second = std::uint64_t{0} - static_cast<std::uint64_t>(first.count == 8);
            const int second_count = static_cast<int>(static_cast<std::uint64_t>(second.count) & use_second);
            value = (value * kTens[first.count] + first.value) * kTens[second_count] + (second.value & use_second);
            const int count = first.count + second_count;
            kept += count;
            scale -= count;
            p += count;
            if (count < 16) return p;
        }
        return take(p, end, true);
    }
};

const char* JsonParser::number(const char* p, Raw& out) {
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
            out.type = Json::NUMBER_INT;
            out.number = static_cast<double>(value);
        } else {
            // Too large for the integer kind: the nearest float, as the real path would give.
            out.type = Json::NUMBER_REAL;
            out.number = static_cast<double>(static_cast<float>(value));
        }
        return p;
    }
    if (*p == '.') {
        ++p;
        if (!is_digit(*p)) return fail_at("at least one digit required in fractional part");
        p = digits.take_fraction(p, m_end);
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
    out.type = Json::NUMBER_REAL;
    out.number = static_cast<double>(value);
    return p;
}

const char* JsonParser::literal(const char* p, const char* word, std::size_t size) {
    const std::size_t left = static_cast<std::size_t>(m_end - p);
    if (left >= size && std::memcmp(p, word, size) == 0) return p + size;
    return fail_at(std::string("parse error: expected ") + word + ", got " + std::string(p, left < size ? left : size));
}

const char* JsonParser::value(const char* p, int depth, Raw& out) {
    if (depth > max_depth) return fail_at("exceeded maximum nesting depth");
    p = skip_space(p, m_end);
    if (p == m_end) return fail_at("unexpected end of input");
    const char ch = *p;
    switch (ch) {
        case '"': {
            const char* bytes;
            std::size_t size;
            p = string_body(p + 1, bytes, size);
            if (!p) return nullptr;
            out.type = Json::STRING;
            if (size != 0) {
                auto* text = ::new (allocate(sizeof(std::string))) std::string(bytes, size);
                // Beyond what a string keeps inside itself, it holds memory of its own.
                static const std::size_t kInline = std::string().capacity();
                if (text->capacity() > kInline) ++m_owning;
                out.store = text;
                out.held = Json::HELD_TEXT_IN_ARENA;
            }
            return p;
        }
        case '{':
            return object_body(p + 1, depth, out);
        case '[':
            return array_body(p + 1, depth, out);
        case 't':
            out.type = Json::BOOL;
            out.number = Json(true).m_number;
            return literal(p, "true", 4);
        case 'f':
            out.type = Json::BOOL;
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
    p = skip_space(p, m_end);
    // A number, string or literal goes straight into its place on the stack, since nothing
    // can move the stack while it is read; a nested list or object is read aside first.
    // Numbers fill most lists: they skip the general dispatch.
    if ((*p == '-' || is_digit(*p)) && depth < max_depth) return number(p, push());
    if (*p != '[' && *p != '{') return value(p, depth + 1, push());
    Raw nested;
    p = value(p, depth + 1, nested);
    if (p) push() = nested;
    return p;
}

const char* JsonParser::array_body(const char* p, int depth, Raw& out) {
    p = skip_space(p, m_end);
    if (p == m_end) return fail_at("unexpected end of input");
    out.type = Json::ARRAY;
    if (*p == ']') return p + 1;
    // The items wait on the value stack and move into a run of their exact size.
    const std::size_t first = m_values.size();
    const std::size_t owning = m_owning;
    for (;;) {
        p = element(p, depth, [this]() -> Raw& { return m_values.emplace_back(); });
        if (!p) return nullptr;
        p = skip_space(p, m_end);
        if (p == m_end) return fail_at("unexpected end of input");
        const char ch = *p++;
        if (ch == ']') break;
        if (ch != ',') return fail_at("expected ',' in list, got " + esc(ch));
        p = skip_space(p, m_end);
        if (p == m_end) return fail_at("unexpected end of input");
    }
    const std::size_t count = m_values.size() - first;
    if (count >= Json::array::kInArena) return fail_at("too many items in a list");
    void* memory = allocate(sizeof(Json::array) + count * sizeof(Json));
    auto* items = ::new (memory) Json::array();
    items->m_data = reinterpret_cast<Json*>(items + 1);
    items->m_capacity = m_owning == owning ? Json::array::kInArenaOwningNothing : Json::array::kInArena;
    for (std::size_t i = 0; i < count; ++i)
        ::new (static_cast<void*>(items->m_data + i)) Json(m_values[first + i].make());
    items->m_size = static_cast<std::uint32_t>(count);
    m_values.resize(first);
    out.store = items;
    out.held = Json::HELD_ITEMS_IN_ARENA;
    return p;
}

const char* JsonParser::object_body(const char* p, int depth, Raw& out) {
    p = skip_space(p, m_end);
    if (p == m_end) return fail_at("unexpected end of input");
    out.type = Json::OBJECT;
    if (*p == '}') return p + 1;
    const std::size_t first_key = m_keys.size();
    const std::size_t first_value = m_values.size();
    const std::size_t keys_mark = m_key_bytes.size();
    const std::size_t owning = m_owning;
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
        if (key_size >= 0xFFFFFFFF) return fail_at("key too long");
        m_keys.push_back(PendingKey{key_at, static_cast<std::uint32_t>(key_size), decoded});
        p = skip_space(p, m_end);
        if (p == m_end) return fail_at("unexpected end of input");
        const char colon = *p++;
        if (colon != ':') return fail_at("expected ':' in object, got " + esc(colon));
        p = element(p, depth, [this]() -> Raw& { return m_values.emplace_back(); });
        if (!p) return nullptr;
        p = skip_space(p, m_end);
        if (p == m_end) return fail_at("unexpected end of input");
        const char ch = *p++;
        if (ch == '}') break;
        if (ch != ',') return fail_at("expected ',' in object, got " + esc(ch));
        p = skip_space(p, m_end);
        if (p == m_end) return fail_at("unexpected end of input");
    }
    if (m_keys.size() - first_key >= Json::object::kInArena) return fail_at("too many members in an object");
    build_object(first_key, first_value, out);
    if (m_owning == owning) static_cast<Json::object*>(out.store)->m_capacity = Json::object::kInArenaOwningNothing;
    m_keys.resize(first_key);
    m_values.resize(first_value);
    m_key_bytes.resize(keys_mark);
    return p;
}

void JsonParser::build_object(std::size_t first_key, std::size_t first_value, Raw& out) {
    const std::size_t count = m_keys.size() - first_key;
    const PendingKey* const pending = m_keys.data() + first_key;
    auto key_of = [this](const PendingKey& k) { return (k.key_decoded ? m_key_bytes.data() : m_begin) + k.key_at; };
    // Members in key order, those with the same key in the order read. The first sixteen
    // bytes of each key decide most comparisons without reading the key again.
    m_order.clear();
    std::size_t key_bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char* key = key_of(pending[i]);
        const std::uint32_t size = pending[i].key_size;
        key_bytes += size;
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

    // The header, the members and their keys' bytes in one piece of the arena.
    void* memory = allocate(sizeof(Json::object) + count * sizeof(Member) + key_bytes);
    auto* members = ::new (memory) Json::object();
    Member* const data = reinterpret_cast<Member*>(members + 1);
    char* keys = reinterpret_cast<char*>(data + count);
    members->m_data = data;
    members->m_capacity = Json::object::kInArena;
    std::uint32_t size = 0;
    const KeyOrder* previous = nullptr;
    for (const KeyOrder& entry : m_order) {
        const Raw& value = m_values[first_value + entry.index];
        if (previous && previous->head == entry.head && previous->tail == entry.tail && previous->size == entry.size &&
            rest(*previous, entry) == 0) {
            // A repeated key: the later value is assigned over the earlier one, which may then
            // hold storages of two kinds, on the heap.
            Json later = value.make();
            data[size - 1].second = std::move(later);
            ++m_owning;
            continue;
        }
        std::memcpy(keys, key_of(pending[entry.index]), entry.size);
        ::new (static_cast<void*>(data + size)) Member{std::string_view(keys, entry.size), value.make()};
        keys += entry.size;
        members->m_size = ++size;
        previous = &entry;
    }
    out.store = members;
    out.held = Json::HELD_MEMBERS_IN_ARENA;
}

Json JsonParser::parse_json(int depth) {
    Raw out;
    const char* p = value(m_begin + m_pos, depth, out);
    if (!p) return Json();
    m_pos = static_cast<std::size_t>(p - m_begin);
    // The outermost list or object takes the arena along; a text on its own leaves it.
    switch (out.held) {
        case Json::HELD_ITEMS_IN_ARENA:
            static_cast<Json::array*>(out.store)->m_owned = std::exchange(m_arena, nullptr);
            break;
        case Json::HELD_MEMBERS_IN_ARENA:
            static_cast<Json::object*>(out.store)->m_owned = std::exchange(m_arena, nullptr);
            break;
        case Json::HELD_TEXT_IN_ARENA: {
            auto* text = static_cast<std::string*>(out.store);
            out.store = new std::string(std::move(*text));
            out.held = Json::HELD_TEXT;
            text->~basic_string();
            break;
        }
        default:
            break;
    }
    return out.make();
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
