// The reader of JSON text.
#include <cassert>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "json98/json98.h"

namespace json98 {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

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

}  // namespace

JsonParser::JsonParser(const std::string& text) : m_text(text) {}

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
    const std::size_t n = m_text.size();
    while (m_pos < n) {
        const char c = m_text[m_pos];
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t') break;
        ++m_pos;
    }
}

char JsonParser::get_next_token() {
    consume_whitespace();
    if (m_pos == m_text.size()) return fail("unexpected end of input", 0);
    return m_text[m_pos++];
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

std::string JsonParser::parse_string() {
    std::string out;
    long pending = -1;  // an escaped code point waiting to see if a low surrogate follows
    const std::size_t n = m_text.size();
    for (;;) {
        // Plain bytes go over in one piece.
        const std::size_t run = m_pos;
        while (m_pos < n) {
            const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++m_pos;
        }
        if (m_pos != run) {
            encode_utf8(pending, out);
            pending = -1;
            out.append(m_text, run, m_pos - run);
        }
        if (m_pos == n) {
            fail("unexpected end of input in string");
            return {};
        }
        const char ch = m_text[m_pos++];
        if (ch == '"') {
            encode_utf8(pending, out);
            return out;
        }
        if (in_range(static_cast<unsigned char>(ch), 0, 0x1f)) {
            fail("unescaped " + esc(ch) + " in string");
            return {};
        }
        // A backslash.
        if (m_pos == n) {
            fail("unexpected end of input in string");
            return {};
        }
        const char escape = m_text[m_pos++];
        if (escape == 'u') {
            const std::size_t count = n - m_pos < 4 ? n - m_pos : 4;
            long cp = 0;
            for (std::size_t i = 0; i < 4; ++i) {
                // Past the end reads the terminating NUL, which is no hex digit.
                const char digit = i < count ? m_text[m_pos + i] : '\0';
                if (!is_hex_digit(digit)) {
                    fail("bad \\u escape: " + m_text.substr(m_pos, count));
                    return {};
                }
                cp = cp * 16 + hex_value(digit);
            }
            if (in_range(pending, 0xD800, 0xDBFF) && in_range(cp, 0xDC00, 0xDFFF)) {
                encode_utf8((((pending - 0xD800) << 10) | (cp - 0xDC00)) + 0x10000, out);
                pending = -1;
            } else {
                encode_utf8(pending, out);
                pending = cp;
            }
            m_pos += 4;
            continue;
        }
        encode_utf8(pending, out);
        pending = -1;
        switch (escape) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case '"':
            case '\\':
            case '/':
                out += escape;
                break;
            default:
                fail("invalid escape character " + esc(escape));
                return {};
        }
    }
}

Json JsonParser::parse_number() {
    const std::size_t start = m_pos;
    if (peek() == '-') ++m_pos;
    if (peek() == '0') {
        ++m_pos;
        if (is_digit(peek())) {
            fail("leading 0s not permitted in numbers");
            return Json();
        }
    } else if (in_range(peek(), '1', '9')) {
        ++m_pos;
        while (is_digit(peek())) ++m_pos;
    } else {
        fail("invalid " + esc(peek()) + " in number");
        return Json();
    }
    const char next = peek();
    if (next != '.' && next != 'e' && next != 'E' && m_pos - start <= 15) {
        // Up to 15 bytes: at most 15 digits, well inside 64 bits.
        const bool negative = m_text[start] == '-';
        long long value = 0;
        for (std::size_t i = start + (negative ? 1 : 0); i < m_pos; ++i) {
            value = value * 10 + (m_text[i] - '0');
        }
        if (negative) value = -value;
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
            return Json(static_cast<int>(value));
        }
        // Too large for the integer kind: the nearest float, as the real path would give.
        return Json(static_cast<double>(static_cast<float>(value)));
    }
    if (peek() == '.') {
        ++m_pos;
        if (!is_digit(peek())) {
            fail("at least one digit required in fractional part");
            return Json();
        }
        while (is_digit(peek())) ++m_pos;
    }
    if (peek() == 'e' || peek() == 'E') {
        ++m_pos;
        if (peek() == '+' || peek() == '-') ++m_pos;
        if (!is_digit(peek())) {
            fail("at least one digit required in exponent");
            return Json();
        }
        while (is_digit(peek())) ++m_pos;
    }
    return parse_real(start);
}

Json JsonParser::parse_real(std::size_t start) {
    const char* first = m_text.data() + start;
    const char* last = m_text.data() + m_pos;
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
    return Json(static_cast<double>(value));
}

Json JsonParser::expect(const char* literal, Json value) {
    assert(m_pos != 0);
    --m_pos;
    const std::size_t len = std::strlen(literal);
    if (m_text.compare(m_pos, len, literal) == 0) {
        m_pos += len;
        return value;
    }
    fail(std::string("parse error: expected ") + literal + ", got " + m_text.substr(m_pos, len));
    return Json();
}

Json JsonParser::parse_json(int depth) {
    if (depth > max_depth) {
        fail("exceeded maximum nesting depth");
        return Json();
    }
    char ch = get_next_token();
    if (m_failed) return Json();

    if (ch == '-' || is_digit(ch)) {
        --m_pos;
        return parse_number();
    }
    if (ch == 't') return expect("true", Json(true));
    if (ch == 'f') return expect("false", Json(false));
    if (ch == 'n') return expect("null", Json());
    if (ch == '"') return Json(parse_string());

    if (ch == '{') {
        Json result(Json::object{});
        ch = get_next_token();
        if (ch == '}') return result;
        for (;;) {
            if (ch != '"') {
                fail("expected '\"' in object, got " + esc(ch));
                return Json();
            }
            std::string key = parse_string();
            if (m_failed) return Json();
            ch = get_next_token();
            if (ch != ':') {
                fail("expected ':' in object, got " + esc(ch));
                return Json();
            }
            Json& member = result.m_members[std::move(key)];
            member = parse_json(depth + 1);
            if (m_failed) return Json();
            ch = get_next_token();
            if (ch == '}') return result;
            if (ch != ',') {
                fail("expected ',' in object, got " + esc(ch));
                return Json();
            }
            ch = get_next_token();
        }
    }

    if (ch == '[') {
        Json result(Json::array{});
        ch = get_next_token();
        if (ch == ']') return result;
        for (;;) {
            if (m_failed) return Json();  // the token read ran out of input
            --m_pos;
            result.m_items.push_back(parse_json(depth + 1));
            if (m_failed) return Json();
            ch = get_next_token();
            if (ch == ']') return result;
            if (ch != ',') {
                fail("expected ',' in list, got " + esc(ch));
                return Json();
            }
            ch = get_next_token();
        }
    }

    fail("expected value, got " + esc(ch));
    return Json();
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
