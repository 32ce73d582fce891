/*
 * Holds one value of a varying type and converts it on reading. Each as...() method switches on
 * the stored type and falls back to zero, false or an empty result where no conversion exists, so
 * reading does not fail on a wrong type. Vectors and maps sit behind shared pointers and are
 * copied only when a shared one is about to be changed through mutableVector() or mutableMap().
 */
#include "engine/value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/number_reader.h"
#include "engine/number_text.h"

namespace engine {

namespace {

// Shared fallbacks for the accessors that return references, which need an object that outlives
// the call.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
const Value kNull;

// Casting a double outside the int64 range is undefined behaviour, so NaN becomes 0 and magnitudes
// from 9.2e18 up go to the nearest limit before the cast.
int64_t truncateToInt64(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);  // truncation toward zero drops the fraction
}

// Leading number of a string ("12.5px" reads 12.5); 0 when it does not start with one.
double parseLeadingNumber(const std::string& s) {
    std::string_view rest;
    return readLeadingReal(s, rest).value_or(0);
}

}  // namespace

Value::Value(ValueVector v) : type_(Type::Vector), vector_(std::make_shared<ValueVector>(std::move(v))) {}
Value::Value(ValueMap m) : type_(Type::Map), map_(std::make_shared<ValueMap>(std::move(m))) {}

int64_t Value::asInt64() const {
    switch (type_) {
        case Type::Bool:
        case Type::Int:
            return int_;
        case Type::Double:
            return truncateToInt64(double_);
        case Type::String: {
            // Integers exactly (no rounding through double), else via the double reading.
            int64_t i = 0;
            const char* b = string_.data();
            const char* e = b + string_.size();
            while (b < e && (*b == ' ' || *b == '\t')) ++b;
            if (b < e && *b == '+') ++b;
            auto [ptr, ec] = std::from_chars(b, e, i);
            // "12px" stops at 'p' and returns 12 at once. "1e3" stops at 'e', so the double
            // reading gives 1000 instead of 1. Digits too large for int64 set ec and also go that
            // way, ending at a limit.
            if (ec == std::errc() && (ptr == e || (*ptr != '.' && *ptr != 'e' && *ptr != 'E'))) return i;
            return truncateToInt64(parseLeadingNumber(string_));
        }
        default:
            return 0;
    }
}

int Value::asInt() const {
    int64_t v = asInt64();
    // Saturates rather than wraps: 3000000000 reads as 2147483647.
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double Value::asDouble() const {
    switch (type_) {
        case Type::Bool:
        case Type::Int:
            return static_cast<double>(int_);
        case Type::Double:
            return double_;
        case Type::String:
            return parseLeadingNumber(string_);
        default:
            return 0;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::Bool:
            return int_ ? "true" : "false";
        case Type::Int:
            return std::to_string(int_);
        case Type::Double: {
            char buf[64];
            auto [ptr, ec] = writeShortest(buf, buf + sizeof buf, double_);
            // If the number cannot be written into the buffer, the result is an empty string.
            return ec == std::errc() ? std::string(buf, ptr) : std::string();
        }
        case Type::String:
            return string_;
        default:
            return {};
    }
}

bool Value::asBool() const {
    switch (type_) {
        case Type::Bool:
        case Type::Int:
            return int_ != 0;
        case Type::Double:
            return double_ != 0;
        case Type::String:
            // Only these four spellings count as true words; other text is true when its leading
            // number is not zero, so "0.5" is true while "0" and "on" are false.
            return string_ == "true" || string_ == "yes" || string_ == "TRUE" || string_ == "YES" ||
                   parseLeadingNumber(string_) != 0;
        default:
            return false;
    }
}

const ValueVector& Value::asValueVector() const {
    return type_ == Type::Vector ? *vector_ : kEmptyVector;
}
const ValueMap& Value::asValueMap() const {
    return type_ == Type::Map ? *map_ : kEmptyMap;
}

ValueVector& Value::mutableVector() {
    // A value of another type is replaced by an empty vector, and its old content is lost.
    if (type_ != Type::Vector) *this = Value(ValueVector{});
    // A count above one means another Value shares this vector; it keeps the old elements while
    // this one changes its own copy.
    if (vector_.use_count() > 1) vector_ = std::make_shared<ValueVector>(*vector_);  // copy on write
    return *vector_;
}

ValueMap& Value::mutableMap() {
    if (type_ != Type::Map) *this = Value(ValueMap{});
    if (map_.use_count() > 1) map_ = std::make_shared<ValueMap>(*map_);  // copy on write
    return *map_;
}

const Value& Value::operator[](const std::string& key) const {
    // A wrong type and a missing key both give the null value, so lookups can be chained without
    // checks. Nothing is inserted.
    if (type_ != Type::Map) return kNull;
    auto it = map_->find(key);
    return it == map_->end() ? kNull : it->second;
}

}  // namespace engine
