// json98: the game's small JSON library.
//
// A Json holds one JSON value of one of seven kinds. It is built from plain values, read
// with typed accessors (each also with a form that gives a default for a null value),
// indexed by position and by key, looked up by a slash-separated path, written out as
// compact text with dump() and read back with Json::parse().
//
// Every value behaves as if it carried all storages at once (number, text, items, members);
// its kind says which one is meaningful. The accessors only test for null and otherwise read
// their own storage whatever the kind, so int_value() of a string reads the number storage
// (zero) and string_value() of a number returns its text storage. Text, items and members
// are allocated only once they hold something, so a value takes 32 bytes plus what it holds.
//
// Choices where a plain reading would be undefined or wrong:
// - int_value() and long_value() truncate toward zero and saturate: a number above the
//   range of the result type gives its maximum, one below gives its minimum, NaN gives 0.
// - float_value() narrows to single precision; a finite number beyond the largest float
//   gives +/-FLT_MAX (never infinity), infinities and NaN stay what they are.
// - operator[](index) with an index at or past the number of items gives nul_json (constant
//   form) or a scratch null value (non-constant form) that is reset on every such access;
//   whatever is written to it is lost.
// - dump() of a real number that is infinite or NaN writes null, the only JSON text for
//   it. Member keys are written as stored, without escapes: a key holding a quote, a
//   backslash or a control byte gives text that is not JSON.
// - Json::parse() reads an integer of up to 15 bytes as the integer kind only when it fits
//   a signed 32-bit integer; a longer one, or one out of that range, becomes a real number
//   (single precision) as every number with a fraction or an exponent does. A real number
//   beyond the float range becomes +/-FLT_MAX; one too small for a float becomes zero of
//   its sign.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace json98 {

class Json {
public:
    // Kind codes, as returned by type().
    enum Type : std::int32_t {
        NUL = 0,
        NUMBER_INT = 1,
        NUMBER_REAL = 2,
        BOOL = 3,
        STRING = 4,
        ARRAY = 5,
        OBJECT = 6,
    };

    using array = std::vector<Json>;
    using object = std::map<std::string, Json>;  // byte-wise ascending keys

    // The shared null value that lookups return when they find nothing. It is constant, so
    // no caller can change what every failed lookup returns.
    static const Json nul_json;

    Json() noexcept {}
    Json(int value) noexcept : m_number(value), m_type(NUMBER_INT) {}      // integer kind, stored as the number
    Json(double value) noexcept : m_number(value), m_type(NUMBER_REAL) {}  // real kind
    Json(bool value) noexcept;  // boolean kind, the truth value in the number's first byte
    Json(std::string text);     // string kind
    // String kind, so that a literal does not turn into a bool; a null pointer gives empty text.
    Json(const char* text);
    Json(array items);     // array kind
    Json(object members);  // object kind

    // A copy starts as a fresh valid value and then takes the source by assignment.
    Json(const Json& other);
    Json(Json&& other) noexcept : m_type(other.m_type) {
        // A fresh value that takes the source's kind and the storage of that kind.
        if (m_type <= BOOL) {
            if (m_type == BOOL)
                copy_bool_byte(other);
            else if (m_type != NUL)
                m_number = other.m_number;
            return;
        }
        const Held want = held_for(m_type);
        if (other.m_held == want) {
            m_store = other.m_store;
            m_held = want;
            other.m_store = nullptr;
            other.m_held = HELD_NONE;
        } else {
            take_storage_of_kind(other);
        }
    }
    // Assignment takes the kind and the storage of that kind only (number, first byte of the
    // number for a boolean, text, items or members). Every other storage of the target and
    // its valid flag stay as they were.
    Json& operator=(const Json& other);
    Json& operator=(Json&& other) noexcept;
    virtual ~Json() {
        if (m_held != HELD_NONE) release();
    }

    std::int32_t type() const { return m_type; }
    bool is_null() const { return m_type == NUL; }

    int int_value() const;
    int int_value(int def) const { return is_null() ? def : int_value(); }
    long long_value() const;
    long long_value(long def) const { return is_null() ? def : long_value(); }
    bool bool_value() const { return static_cast<unsigned char>(first_number_byte()) != 0; }
    bool bool_value(bool def) const { return is_null() ? def : bool_value(); }
    float float_value() const;
    float float_value(float def) const { return is_null() ? def : float_value(); }
    double double_value() const { return m_number; }
    double double_value(double def) const { return is_null() ? def : m_number; }
    const std::string& string_value() const;
    // Returns a reference to def itself for a null value, so def must outlive the result;
    // a temporary default is refused at compile time.
    const std::string& string_value(const std::string& def) const { return is_null() ? def : string_value(); }
    const std::string& string_value(std::string&& def) const = delete;
    const array& array_items() const;
    const object& object_items() const;

    // The item at that position, whatever the kind (see the header comment for an index out
    // of range).
    Json& operator[](std::size_t index);
    const Json& operator[](std::size_t index) const;
    // The member with that key, or nul_json; never inserts.
    const Json& operator[](const std::string& key) const;
    // Turns a null into an object, inserts a null member when the key is missing and returns
    // the member. On any kind other than null and object the member goes into the member
    // storage without changing the kind, and dump() does not show it.
    Json& operator[](const std::string& key);

    // Member lookup along the segments of a path split at every '/' (empty segments look up
    // the empty key); nul_json for an empty path, a missing member, or when a segment
    // before the last leads to a null.
    const Json& JsonAtPath(const std::string& path) const;

    void set_valid(bool valid) { m_valid = valid; }
    // False when Json::parse() found the text malformed or followed by more than white space.
    bool is_valid() const { return m_valid; }

    // Compact JSON text: integers with %d, reals narrowed to single precision with %f.
    std::string dump() const;
    void dump(std::string& out) const;  // appends

    // Parses JSON text; malformed text gives a null marked invalid, a complete value followed
    // by more than white space keeps that value but marks it invalid.
    static Json parse(const std::string& text);

private:
    // What m_store points at: nothing, one storage on its own, or a block of all three
    // once a value holds more than one (after assignments across kinds, or members put
    // into a value of another kind).
    enum Held : std::uint8_t { HELD_NONE, HELD_TEXT, HELD_ITEMS, HELD_MEMBERS, HELD_ALL };
    struct AllStorage;

    static constexpr Held held_for(std::int32_t kind) {
        return kind == STRING ? HELD_TEXT : kind == ARRAY ? HELD_ITEMS : kind == OBJECT ? HELD_MEMBERS : HELD_NONE;
    }

    // A value taken over from other with the given valid flag.
    Json(Json&& other, bool valid) noexcept : Json(std::move(other)) { m_valid = valid; }
    // The parser hands over storage it allocated for a fresh value of that kind.
    Json(std::int32_t kind, std::string* text) noexcept : m_store(text), m_type(kind), m_held(HELD_TEXT) {}
    Json(std::int32_t kind, array* items) noexcept : m_store(items), m_type(kind), m_held(HELD_ITEMS) {}
    Json(std::int32_t kind, object* members) noexcept : m_store(members), m_type(kind), m_held(HELD_MEMBERS) {}

    char first_number_byte() const {
        char byte;
        std::memcpy(&byte, &m_number, 1);
        return byte;
    }
    void set_bool_byte(bool value) {
        const char byte = value ? 1 : 0;
        std::memcpy(&m_number, &byte, 1);
    }
    void copy_bool_byte(const Json& other) { std::memcpy(&m_number, &other.m_number, 1); }
    // Takes other's number, or the first byte of its number for a boolean; false, changing
    // nothing, for null and the kinds with storage.
    bool take_scalar(const Json& other) noexcept;
    // T is std::string, array or object; Slot<T> says where that storage lives.
    template <typename T>
    struct Slot;
    // The storage of type T, or nullptr when the value has none.
    template <typename T>
    T* find_storage() const;
    // The storage of type T, made when missing.
    template <typename T>
    T& storage();
    // Sets the storage of type T, freeing it when the new content is empty.
    template <typename T>
    void replace_storage(T&& value);
    // Moves other's storage of type T over in place of ours.
    template <typename T>
    void take_storage(Json& other) noexcept;
    // Moves the storage of other's kind over in place of ours.
    void take_storage_of_kind(Json& other) noexcept;
    void release() noexcept;
    // Makes the value a fresh null: zero number, no text, items or members, valid.
    void reset();
    friend class JsonParser;

    double m_number = 0.0;
    void* m_store = nullptr;  // owned; what it is says m_held
    std::int32_t m_type = NUL;
    Held m_held = HELD_NONE;
    bool m_valid = true;
};

// The text as a quoted JSON string: backslash, quote and control bytes escaped, the UTF-8
// forms of U+2028 and U+2029 written as \u2028 and \u2029, every other byte unchanged.
std::string encode(const std::string& text);
void encode(const std::string& text, std::string& out);  // appends

// Strict recursive-descent reader of JSON text; lives for one Json::parse() call and reads
// the caller's text in place, so the text must outlive it. Only the first error message is
// kept.
class JsonParser {
public:
    explicit JsonParser(const std::string& text);
    JsonParser(std::string&&) = delete;  // would read a temporary after its end
    JsonParser(const JsonParser&) = delete;
    JsonParser& operator=(const JsonParser&) = delete;
    ~JsonParser();

    Json parse_json(int depth);
    void consume_whitespace();
    char get_next_token();

    std::size_t position() const { return m_pos; }
    std::size_t length() const { return static_cast<std::size_t>(m_end - m_begin); }
    bool failed() const { return m_failed; }
    const std::string& error() const { return m_error; }

    // How a byte is shown in a message: 'c' (99) for 0x20-0x7F, else (n) with the byte as a
    // signed 8-bit number.
    static std::string esc(char c);
    static bool in_range(long x, long low, long high) { return low <= x && x <= high; }
    static void encode_utf8(long cp, std::string& out);

    // Deeper values than this are refused.
    static constexpr int max_depth = 100;

private:
    // A member read but not yet put into its object: the key either lies in the text or,
    // when it had escapes, in m_key_bytes.
    struct PendingMember {
        std::size_t key_at;  // offset into the text or into m_key_bytes
        std::uint32_t key_size;
        bool key_decoded;
        Json value;
    };

    struct Digits;
    // A member's place in key order: the first sixteen bytes of its key as two big-endian
    // numbers, its size, and where it was read.
    struct KeyOrder {
        std::uint64_t head;
        std::uint64_t tail;
        std::uint32_t size;
        std::uint32_t index;
    };

    // The productions take the cursor and return it after what they read, or nullptr once
    // the parser has failed; the cursor stays in a register, not in the object.
    const char* value(const char* p, int depth, Json& out);
    const char* string_body(const char* p, const char*& bytes, std::size_t& size);
    const char* escaped_string_body(const char* p);  // from the first backslash, into m_text
    const char* number(const char* p, Json& out);
    const char* literal(const char* p, const char* word, std::size_t size);
    // Reads an item or a member value one level deeper into the slot that push(value)
    // puts on the stack.
    template <typename Push>
    const char* element(const char* p, int depth, Push push);
    const char* array_body(const char* p, int depth, Json& out);
    const char* object_body(const char* p, int depth, Json& out);
    Json::object* build_object(std::size_t first);

    void fail(std::string message);
    char fail(std::string message, char value);
    const char* fail_at(std::string message) {
        fail(std::move(message));
        return nullptr;
    }

    const char* m_begin;
    const char* m_end;  // the text's terminating NUL
    std::size_t m_pos = 0;
    std::string m_error;
    bool m_failed = false;
    // Scratch reused across the whole text: items and members of the arrays and objects
    // being read (a stack, innermost last), decoded keys, one decoded string, and the key
    // order of one object. Each thread keeps its buffers from one parser to the next.
    struct Scratch {
        std::vector<Json> items;
        std::vector<PendingMember> members;
        std::string key_bytes;
        std::string text;
        std::vector<KeyOrder> order;

        void swap(Scratch& other) noexcept;
    };
    static Scratch& thread_scratch();

    Scratch m_scratch;
    std::vector<Json>& m_items = m_scratch.items;
    std::vector<PendingMember>& m_members = m_scratch.members;
    std::string& m_key_bytes = m_scratch.key_bytes;
    std::string& m_text = m_scratch.text;
    std::vector<KeyOrder>& m_order = m_scratch.order;
};

}  // namespace json98
