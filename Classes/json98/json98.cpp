// Values, lookups and the writer.
#include "json98/json98.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace json98 {

const Json Json::nul_json;

namespace {

// Truncation toward zero that saturates at the limits of T and gives 0 for NaN.
template <typename T>
T truncate_saturated(double x) {
    if (std::isnan(x)) return 0;
    // Both limits as doubles: the minimum is a power of two and exact; the maximum plus one
    // is the exact power of two above it.
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double high_excl = -low;
    if (x <= low) return std::numeric_limits<T>::min();
    if (x >= high_excl) return std::numeric_limits<T>::max();
    return static_cast<T>(x);
}

float narrow_saturated(double x) {
    if (std::isfinite(x)) {
        if (x > static_cast<double>(FLT_MAX)) return FLT_MAX;
        if (x < -static_cast<double>(FLT_MAX)) return -FLT_MAX;
    }
    return static_cast<float>(x);
}

}  // namespace

Json::Json() noexcept = default;

Json::Json(int value) noexcept : m_number(value), m_type(NUMBER_INT) {}

Json::Json(double value) noexcept : m_number(value), m_type(NUMBER_REAL) {}

Json::Json(bool value) noexcept : m_type(BOOL) {
    set_bool_byte(value);
}

Json::Json(std::string text) noexcept : m_text(std::move(text)), m_type(STRING) {}

Json::Json(const char* text) : m_text(text ? text : ""), m_type(STRING) {}

Json::Json(array items) noexcept : m_items(std::move(items)), m_type(ARRAY) {}

Json::Json(object members) noexcept : m_members(std::move(members)), m_type(OBJECT) {}

Json::Json(const Json& other) {
    *this = other;
}

Json::Json(Json&& other) noexcept {
    *this = std::move(other);
}

Json::~Json() = default;

void Json::set_bool_byte(bool value) {
    const unsigned char byte = value ? 1 : 0;
    std::memcpy(&m_number, &byte, 1);
}

bool Json::bool_value() const {
    unsigned char byte;
    std::memcpy(&byte, &m_number, 1);
    return byte != 0;
}

Json& Json::operator=(const Json& other) {
    // The source may live inside our own items or members, which the copy replaces: read
    // its kind first and copy its storage before ours goes.
    const std::int32_t type = other.m_type;
    switch (type) {
        case NUMBER_INT:
        case NUMBER_REAL:
            m_number = other.m_number;
            break;
        case BOOL:
            std::memcpy(&m_number, &other.m_number, 1);
            break;
        case STRING:
            m_text = other.m_text;
            break;
        case ARRAY: {
            array copy = other.m_items;
            m_items = std::move(copy);
            break;
        }
        case OBJECT: {
            object copy = other.m_members;
            m_members = std::move(copy);
            break;
        }
        default:
            break;
    }
    m_type = type;
    return *this;
}

Json& Json::operator=(Json&& other) noexcept {
    if (this == &other) return *this;
    // Read everything from the source before replacing storage that may own it.
    const std::int32_t type = other.m_type;
    switch (type) {
        case NUMBER_INT:
        case NUMBER_REAL:
            m_number = other.m_number;
            break;
        case BOOL:
            std::memcpy(&m_number, &other.m_number, 1);
            break;
        case STRING:
            m_text = std::move(other.m_text);
            break;
        case ARRAY: {
            array taken = std::move(other.m_items);
            m_items = std::move(taken);
            break;
        }
        case OBJECT: {
            object taken = std::move(other.m_members);
            m_members = std::move(taken);
            break;
        }
        default:
            break;
    }
    m_type = type;
    return *this;
}

void Json::reset() {
    m_number = 0.0;
    m_text.clear();
    m_items.clear();
    m_members.clear();
    m_type = NUL;
    m_valid = true;
}

int Json::int_value() const {
    return truncate_saturated<int>(m_number);
}

long Json::long_value() const {
    return truncate_saturated<long>(m_number);
}

float Json::float_value() const {
    return narrow_saturated(m_number);
}

Json& Json::operator[](std::size_t index) {
    if (index < m_items.size()) return m_items[index];
    thread_local Json scratch;
    scratch.reset();
    return scratch;
}

const Json& Json::operator[](std::size_t index) const {
    if (index < m_items.size()) return m_items[index];
    return nul_json;
}

const Json& Json::operator[](const std::string& key) const {
    const auto it = m_members.find(key);
    return it == m_members.end() ? nul_json : it->second;
}

Json& Json::operator[](const std::string& key) {
    if (m_type == NUL) m_type = OBJECT;
    const auto it = m_members.lower_bound(key);
    if (it != m_members.end() && it->first == key) return it->second;
    return m_members.emplace_hint(it, key, nul_json)->second;
}

const Json& Json::JsonAtPath(const std::string& path) const {
    if (path.empty()) return nul_json;
    const Json* at = this;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t slash = path.find('/', begin);
        if (slash == std::string::npos) return (*at)[path.substr(begin)];
        at = &(*at)[path.substr(begin, slash - begin)];
        if (at->is_null()) return nul_json;
        begin = slash + 1;
    }
}

std::string Json::dump() const {
    std::string out;
    dump(out);
    return out;
}

void Json::dump(std::string& out) const {
    switch (m_type) {
        case NUMBER_INT: {
            char buf[100];
            const auto res = std::to_chars(buf, buf + sizeof buf, truncate_saturated<int>(m_number));
            out.append(buf, res.ptr);
            break;
        }
        case NUMBER_REAL: {
            const float f = narrow_saturated(m_number);
            if (!std::isfinite(f)) {
                out += "null";
                break;
            }
            // Fixed notation with six decimals, as "%f" writes it, but free of the locale.
            char buf[100];
            const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f), std::chars_format::fixed, 6);
            out.append(buf, res.ptr);
            break;
        }
        case BOOL:
            out += bool_value() ? "true" : "false";
            break;
        case STRING:
            encode(m_text, out);
            break;
        case ARRAY: {
            out += '[';
            bool first = true;
            for (const Json& item : m_items) {
                if (!first) out += ',';
                first = false;
                item.dump(out);
            }
            out += ']';
            break;
        }
        case OBJECT: {
            out += '{';
            bool first = true;
            for (const auto& [key, value] : m_members) {
                if (!first) out += ',';
                first = false;
                // Keys are written exactly as stored, unlike string values: a key holding a
                // quote or a backslash gives text that does not read back.
                out += '"';
                out += key;
                out += "\":";
                value.dump(out);
            }
            out += '}';
            break;
        }
        default:
            out += "null";
            break;
    }
}

std::string encode(const std::string& text) {
    std::string out;
    encode(text, out);
    return out;
}

void encode(const std::string& text, std::string& out) {
    static constexpr char hex[] = "0123456789abcdef";
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    const std::size_t n = text.size();
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0xE2) continue;
        const char* escaped = nullptr;
        char unicode[7];
        std::size_t skip = 0;
        switch (c) {
            case '\\':
                escaped = "\\\\";
                break;
            case '"':
                escaped = "\\\"";
                break;
            case '\b':
                escaped = "\\b";
                break;
            case '\f':
                escaped = "\\f";
                break;
            case '\n':
                escaped = "\\n";
                break;
            case '\r':
                escaped = "\\r";
                break;
            case '\t':
                escaped = "\\t";
                break;
            case 0xE2:
                if (i + 2 < n && static_cast<unsigned char>(text[i + 1]) == 0x80) {
                    const unsigned char last = static_cast<unsigned char>(text[i + 2]);
                    if (last == 0xA8) escaped = "\\u2028";
                    if (last == 0xA9) escaped = "\\u2029";
                    skip = 2;
                }
                if (!escaped) continue;
                break;
            default:
                unicode[0] = '\\';
                unicode[1] = 'u';
                unicode[2] = '0';
                unicode[3] = '0';
                unicode[4] = hex[c >> 4];
                unicode[5] = hex[c & 0xF];
                unicode[6] = '\0';
                escaped = unicode;
                break;
        }
        out.append(text, run, i - run);
        out += escaped;
        i += skip;
        run = i + 1;
    }
    out.append(text, run, n - run);
    out += '"';
}

}  // namespace json98
