#pragma once
// A small dynamic value: what property lists and map objects hold. Reads never fail: a
// missing or mismatched value reads as 0, 0.0, "" or false.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueVector = std::vector<Value>;

class Value {
public:
    enum class Type { Null, Bool, Int, Double, String, Vector, Map };

    Value() = default;
    Value(bool b) : type_(Type::Bool), int_(b ? 1 : 0) {}
    Value(int i) : type_(Type::Int), int_(i) {}
    Value(int64_t i) : type_(Type::Int), int_(i) {}
    Value(double d) : type_(Type::Double), double_(d) {}
    Value(float d) : type_(Type::Double), double_(d) {}
    Value(std::string s) : type_(Type::String), string_(std::move(s)) {}
    Value(const char* s) : type_(Type::String), string_(s) {}
    Value(ValueVector v);
    Value(ValueMap m);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }

    // Integer reads drop fractions ("12.9" and 12.9 read 12); strings are read as numbers
    // where they start with one; everything else reads 0. Saturates at the int range.
    int asInt() const;
    int64_t asInt64() const;
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    // Numbers are written in their shortest form; booleans as "true"/"false".
    std::string asString() const;
    // Numbers: not zero; strings: "true", "yes" or a non-zero number.
    bool asBool() const;

    // Empty containers when this is not one.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& mutableVector();
    ValueMap& mutableMap();

    // A key of a map value; a null value when missing or when this is not a map.
    const Value& operator[](const std::string& key) const;
    // A map value reads as its map (an empty one when this is not a map), so
    // `ValueMap m = value;` works where a map is held.
    operator const ValueMap&() const { return asValueMap(); }

private:
    Type type_ = Type::Null;
    int64_t int_ = 0;
    double double_ = 0;
    std::string string_;
    // Containers live behind a pointer so that a Value stays small and copyable.
    std::shared_ptr<ValueVector> vector_;
    std::shared_ptr<ValueMap> map_;
};

}  // namespace engine
