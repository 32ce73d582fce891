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
//
// Containers. A list is a contiguous run of values (Json::array, class Items) and an object
// a flat run of members sorted by key (Json::object, class Members), with the parts of a vector's
// and a map's interface that callers use. Unlike a map's, an insertion into an object moves
// its members: references to members do not survive it. A member's key is a view of bytes
// that the object owns.
//
// Documents. Json::parse() puts the lists, objects and texts of a document into one arena
// that the outermost list or object owns and frees at once. A value inside a document never
// takes that memory out of it: moving it out copies what it holds, so whatever a caller
// keeps is its own and outlives the document. Copies are deep, as always.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace json98 {

class Items;
class Members;
class Arena;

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

    using array = Items;
    using object = Members;  // byte-wise ascending keys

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
        if (other.m_held == want) {  // storage of its own, on the heap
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
    // IN_ARENA is added to TEXT, ITEMS or MEMBERS when that storage lives in a parsed
    // document's arena: it is then destroyed in place, never deleted, and freed with the
    // arena (see release()).
    enum Held : std::uint8_t {
        HELD_NONE,
        HELD_TEXT,
        HELD_ITEMS,
        HELD_MEMBERS,
        HELD_ALL,
        IN_ARENA = 8,
        HELD_TEXT_IN_ARENA = HELD_TEXT | IN_ARENA,
        HELD_ITEMS_IN_ARENA = HELD_ITEMS | IN_ARENA,
        HELD_MEMBERS_IN_ARENA = HELD_MEMBERS | IN_ARENA,
    };
    struct AllStorage;

    static constexpr Held held_for(std::int32_t kind) {
        return kind == STRING ? HELD_TEXT : kind == ARRAY ? HELD_ITEMS : kind == OBJECT ? HELD_MEMBERS : HELD_NONE;
    }
    static constexpr Held base_of(Held held) { return static_cast<Held>(held & ~IN_ARENA); }
    // Gives a fresh value at raw memory everything other held, which is left holding
    // nothing: the move of a value inside a document as only the containers may make it.
    static Json* relocate(Json& other, void* to) noexcept {
        Json* fresh = ::new (to) Json(other.m_number, other.m_store, other.m_type, other.m_held);
        fresh->m_valid = other.m_valid;
        other.m_store = nullptr;
        other.m_held = HELD_NONE;
        return fresh;
    }
    // A valid value made of its parts, as the parser reads them.
    Json(double number, void* store, std::int32_t type, Held held) noexcept
        : m_number(number), m_store(store), m_type(type), m_held(held) {}

    // A value taken over from other with the given valid flag.
    Json(Json&& other, bool valid) noexcept : Json(std::move(other)) { m_valid = valid; }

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
    // Ends one storage held alone (held is its Held value): deleted from the heap, or
    // destroyed in place in an arena, freeing the arena too when it is the document's.
    static void drop(Held held, void* store) noexcept;
    // True when the storage can change hands as a pointer: it is on the heap, or it is the
    // outermost list or object of a document, which takes its arena along.
    static bool movable(Held held, const void* store) noexcept;
    void release() noexcept;
    // Makes the value a fresh null: zero number, no text, items or members, valid.
    void reset();
    friend class JsonParser;
    friend class Items;
    friend class Members;

    double m_number = 0.0;
    void* m_store = nullptr;  // owned; what it is says m_held
    std::int32_t m_type = NUL;
    Held m_held = HELD_NONE;
    bool m_valid = true;
};

// The items of a list, in order, in one contiguous run.
class Items {
public:
    using value_type = Json;
    using size_type = std::size_t;
    using iterator = Json*;
    using const_iterator = const Json*;

    Items() noexcept = default;
    Items(std::initializer_list<Json> items);
    Items(const Items& other);
    // Takes other's run when it is on the heap; moves the items one by one out of a
    // document's arena.
    Items(Items&& other) noexcept;
    Items& operator=(const Items& other);
    Items& operator=(Items&& other) noexcept;
    ~Items();

    size_type size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    Json* data() noexcept { return m_data; }
    const Json* data() const noexcept { return m_data; }
    iterator begin() noexcept { return m_data; }
    iterator end() noexcept;
    const_iterator begin() const noexcept { return m_data; }
    const_iterator end() const noexcept;
    Json& operator[](size_type index) noexcept;
    const Json& operator[](size_type index) const noexcept;

    void reserve(size_type count);
    void push_back(const Json& item);
    void push_back(Json&& item);
    template <typename... Args>
    Json& emplace_back(Args&&... args);
    void clear() noexcept;

private:
    friend class Json;
    friend class JsonParser;
    // m_capacity of a run that lives in a document's arena, which never grows in place; the
    // second when nothing below it owns memory of its own (numbers, short texts, such runs),
    // so that it needs no destructor.
    static constexpr std::uint32_t kInArena = 0xFFFFFFFF;
    static constexpr std::uint32_t kInArenaOwningNothing = 0xFFFFFFFE;

    bool in_arena() const noexcept { return m_capacity >= kInArenaOwningNothing; }
    // Called before an item may change: it may then come to own memory.
    void may_own() noexcept {
        if (m_capacity == kInArenaOwningNothing) m_capacity = kInArena;
    }
    Json* grow(size_type at_least);  // room for one more; returns where it goes

    Json* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
    Arena* m_owned = nullptr;  // the arena of the document whose outermost list this is
};

// One member of an object: its key, whose bytes the object owns, and its value.
struct Member {
    std::string_view first;
    Json second;
};

// The members of an object sorted by key, byte-wise ascending, in one contiguous run; a key
// appears once.
class Members {
public:
    using key_type = std::string_view;
    using mapped_type = Json;
    using value_type = Member;
    using size_type = std::size_t;
    using iterator = Member*;
    using const_iterator = const Member*;

    Members() noexcept = default;
    // As a map's list: sorted, and of repeated keys the first is kept.
    Members(std::initializer_list<std::pair<std::string_view, Json>> members);
    Members(const Members& other);
    Members(Members&& other) noexcept;
    Members& operator=(const Members& other);
    Members& operator=(Members&& other) noexcept;
    ~Members();

    size_type size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    iterator begin() noexcept { return m_data; }
    iterator end() noexcept { return m_data + m_size; }
    const_iterator begin() const noexcept { return m_data; }
    const_iterator end() const noexcept { return m_data + m_size; }

    // The first member whose key is not less than key.
    iterator lower_bound(std::string_view key) noexcept;
    const_iterator lower_bound(std::string_view key) const noexcept;
    iterator find(std::string_view key) noexcept;
    const_iterator find(std::string_view key) const noexcept;
    size_type count(std::string_view key) const noexcept { return find(key) != end() ? 1 : 0; }
    // The value of that key; throws std::out_of_range when there is none.
    Json& at(std::string_view key);
    const Json& at(std::string_view key) const;
    // Puts a member with that key and value at hint, which must be where the key belongs
    // (its lower bound); returns it. Every member after it moves.
    iterator emplace_hint(const_iterator hint, std::string_view key, Json value);
    void clear() noexcept;

private:
    friend class Json;
    friend class JsonParser;
    static constexpr std::uint32_t kInArena = 0xFFFFFFFF;
    static constexpr std::uint32_t kInArenaOwningNothing = 0xFFFFFFFE;

    bool in_arena() const noexcept { return m_capacity >= kInArenaOwningNothing; }
    void may_own() noexcept {
        if (m_capacity == kInArenaOwningNothing) m_capacity = kInArena;
    }
    // Moves the members into a heap run with room for at least that many, keys included.
    void move_to_heap(size_type capacity);
    void destroy() noexcept;

    Member* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;  // kInArena...: the members and their keys live in an arena
    Arena* m_owned = nullptr;      // the arena of the document whose outermost object this is
};

inline Items::iterator Items::end() noexcept {
    return m_data + m_size;
}
inline Items::const_iterator Items::end() const noexcept {
    return m_data + m_size;
}
inline Json& Items::operator[](size_type index) noexcept {
    return m_data[index];
}
inline const Json& Items::operator[](size_type index) const noexcept {
    return m_data[index];
}
template <typename... Args>
Json& Items::emplace_back(Args&&... args) {
    Json item(std::forward<Args>(args)...);  // built first: args may refer to an item
    Json* slot = m_size < m_capacity && !in_arena() ? m_data + m_size : grow(m_size + 1);
    ::new (static_cast<void*>(slot)) Json(std::move(item));
    ++m_size;
    return *slot;
}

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
    // when it had escapes, in m_key_bytes; its value waits on the value stack.
    struct PendingKey {
        std::size_t key_at;  // offset into the text or into m_key_bytes
        std::uint32_t key_size;
        bool key_decoded;
    };

    // A value being read: a Json's parts without its methods, so that the stack of values
    // waiting for their list or object moves them as plain bytes. What store points at lives
    // in the document's arena.
    struct Raw {
        double number = 0.0;
        void* store = nullptr;
        std::int32_t type = Json::NUL;
        Json::Held held = Json::HELD_NONE;

        Json make() const noexcept { return Json(number, store, type, held); }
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
    const char* value(const char* p, int depth, Raw& out);
    const char* string_body(const char* p, const char*& bytes, std::size_t& size);
    const char* escaped_string_body(const char* p);  // from the first backslash, into m_text
    const char* number(const char* p, Raw& out);
    const char* literal(const char* p, const char* word, std::size_t size);
    // Reads an item or a member value one level deeper into the slot that push() puts on
    // the stack.
    template <typename Push>
    const char* element(const char* p, int depth, Push push);
    const char* array_body(const char* p, int depth, Raw& out);
    const char* object_body(const char* p, int depth, Raw& out);
    void build_object(std::size_t first_key, std::size_t first_value, Raw& out);
    // Memory of the document's arena, made when first needed.
    void* allocate(std::size_t bytes);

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
    // Scratch reused across the whole text: the values and keys of the arrays and objects
    // being read (stacks, innermost last), decoded keys, one decoded string, and the key
    // order of one object. Each thread keeps its buffers from one parser to the next.
    struct Scratch {
        std::vector<Raw> values;
        std::vector<PendingKey> keys;
        std::string key_bytes;
        std::string text;
        std::vector<KeyOrder> order;

        void swap(Scratch& other) noexcept;
    };
    static Scratch& thread_scratch();

    Scratch m_scratch;
    std::vector<Raw>& m_values = m_scratch.values;
    std::vector<PendingKey>& m_keys = m_scratch.keys;
    std::string& m_key_bytes = m_scratch.key_bytes;
    std::string& m_text = m_scratch.text;
    std::vector<KeyOrder>& m_order = m_scratch.order;
    Arena* m_arena = nullptr;  // owned until the outermost list or object takes it
    // Counts the values read so far that own memory of their own (long texts, lists and
    // objects holding such): a list or object closed with the count unchanged owns nothing.
    std::size_t m_owning = 0;
};

}  // namespace json98
