// Values, their storage, lookups and the writer.
#include "json98/json98.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "json98/json98_arena.h"
#include "json98/json98_numbers.h"
#include "json98/json98_scan.h"

namespace json98 {

// Every value of a document pays for these bytes; the parser's speed rests on them.
static_assert(sizeof(Json) <= 32, "a value takes at most 32 bytes");

const Json Json::nul_json;

struct Json::AllStorage {
    std::string text;
    array items;
    object members;
};

// Which Held value and which field of AllStorage belong to each storage type.
template <>
struct Json::Slot<std::string> {
    static constexpr Held held = HELD_TEXT;
    static std::string& in(AllStorage& all) { return all.text; }
};
template <>
struct Json::Slot<Json::array> {
    static constexpr Held held = HELD_ITEMS;
    static array& in(AllStorage& all) { return all.items; }
};
template <>
struct Json::Slot<Json::object> {
    static constexpr Held held = HELD_MEMBERS;
    static object& in(AllStorage& all) { return all.members; }
};

namespace {

// What a value without that storage reads.
const std::string kNoText;
const Json::array kNoItems;

const Json::object kNoMembers;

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

// ---- Storage ----

template <typename T>
T* Json::find_storage() const {
    const Held base = base_of(m_held);
    if (base == Slot<T>::held) return static_cast<T*>(m_store);
    if (base == HELD_ALL) return &Slot<T>::in(*static_cast<AllStorage*>(m_store));
    return nullptr;
}

bool Json::movable(Held held, const void* store) noexcept {
    if (!(held & IN_ARENA)) return true;
    switch (base_of(held)) {
        case HELD_ITEMS:
            return static_cast<const array*>(store)->m_owned != nullptr;
        case HELD_MEMBERS:
            return static_cast<const object*>(store)->m_owned != nullptr;
        default:
            return false;
    }
}

void Json::drop(Held held, void* store) noexcept {
    if (!(held & IN_ARENA)) {
        switch (held) {
            case HELD_TEXT:
                delete static_cast<std::string*>(store);
                break;
            case HELD_ITEMS:
                delete static_cast<array*>(store);
                break;
            case HELD_MEMBERS:
                delete static_cast<object*>(store);
                break;
            case HELD_ALL:
                delete static_cast<AllStorage*>(store);
                break;
            default:
                break;
        }
        return;
    }
    // In an arena: destroyed in place; the outermost list or object frees the arena last,
    // once everything in it is gone.
    Arena* owned = nullptr;
    switch (base_of(held)) {
        case HELD_TEXT:
            static_cast<std::string*>(store)->~basic_string();
            break;
        case HELD_ITEMS: {
            auto* items = static_cast<array*>(store);
            owned = items->m_owned;
            items->~Items();
            break;
        }
        case HELD_MEMBERS: {
            auto* members = static_cast<object*>(store);
            owned = members->m_owned;
            members->~Members();
            break;
        }
        default:
            break;
    }
    if (owned) Arena::release(owned);
}

template <typename T>
T& Json::storage() {
    if (T* found = find_storage<T>()) return *found;
    if (m_held == HELD_NONE) {
        T* made = new T();
        m_store = made;
        m_held = Slot<T>::held;
        return *made;
    }
    // A second storage: gather both into one block. Moving a heap list or map keeps its
    // elements where they are, so references into them stay good; one in an arena is copied
    // out of it.
    auto* all = new AllStorage();
    const Held held = m_held;
    switch (base_of(held)) {
        case HELD_TEXT:
            all->text = std::move(*static_cast<std::string*>(m_store));
            break;
        case HELD_ITEMS:
            all->items = std::move(*static_cast<array*>(m_store));
            break;
        default:
            all->members = std::move(*static_cast<object*>(m_store));
            break;
    }
    drop(held, m_store);
    m_store = all;
    m_held = HELD_ALL;
    return Slot<T>::in(*all);
}

template <typename T>
void Json::replace_storage(T&& value) {
    if (!value.empty()) {
        storage<T>() = std::move(value);
    } else if (base_of(m_held) == Slot<T>::held) {
        drop(m_held, m_store);
        m_store = nullptr;
        m_held = HELD_NONE;
    } else if (T* found = find_storage<T>()) {
        found->clear();
    }
}

template <typename T>
void Json::take_storage(Json& other) noexcept {
    if (base_of(other.m_held) == Slot<T>::held && movable(other.m_held, other.m_store)) {
        // The source's storage on its own: hand the block over. It is taken out of the
        // source before anything of ours goes, since the source may live inside it.
        const Held taken_held = std::exchange(other.m_held, HELD_NONE);
        void* const taken = std::exchange(other.m_store, nullptr);
        if (m_held == HELD_NONE || base_of(m_held) == Slot<T>::held) {
            if (m_held != HELD_NONE) drop(m_held, m_store);
            m_store = taken;
            m_held = taken_held;
        } else {
            storage<T>() = std::move(*static_cast<T*>(taken));
            drop(taken_held, taken);
        }
        return;
    }
    // Shared with other storages, or inside a document: what it holds is moved out, item by
    // item, and the source keeps nothing of it.
    T taken;
    if (T* found = other.find_storage<T>()) taken = std::move(*found);
    if (base_of(other.m_held) == Slot<T>::held) {
        drop(other.m_held, other.m_store);
        other.m_store = nullptr;
        other.m_held = HELD_NONE;
    }
    replace_storage(std::move(taken));
}

void Json::take_storage_of_kind(Json& other) noexcept {
    switch (other.m_type) {
        case STRING:
            take_storage<std::string>(other);
            break;
        case ARRAY:
            take_storage<array>(other);
            break;
        case OBJECT:
            take_storage<object>(other);
            break;
        default:
            break;
    }
}

void Json::release() noexcept {
    drop(m_held, m_store);
    m_store = nullptr;
    m_held = HELD_NONE;
}

void Json::reset() {
    m_number = 0.0;
    release();
    m_type = NUL;
    m_valid = true;
}

// ---- Construction and assignment ----

Json::Json(bool value) noexcept : m_type(BOOL) {
    set_bool_byte(value);
}

Json::Json(std::string text) : m_type(STRING) {
    replace_storage(std::move(text));
}

Json::Json(const char* text) : m_type(STRING) {
    if (text && *text) replace_storage(std::string(text));
}

Json::Json(array items) : m_type(ARRAY) {
    replace_storage(std::move(items));
}

Json::Json(object members) : m_type(OBJECT) {
    replace_storage(std::move(members));
}

Json::Json(const Json& other) {
    *this = other;
}

bool Json::take_scalar(const Json& other) noexcept {
    switch (other.m_type) {
        case NUMBER_INT:
        case NUMBER_REAL:
            m_number = other.m_number;
            return true;
        case BOOL:
            copy_bool_byte(other);
            return true;
        default:
            return false;
    }
}

Json& Json::operator=(const Json& other) {
    // The source may live inside our own items or members, which the copy replaces: read
    // its kind first and copy its storage before ours goes.
    const std::int32_t type = other.m_type;
    switch (type) {
        case STRING: {
            std::string copy = other.string_value();
            replace_storage(std::move(copy));
            break;
        }
        case ARRAY: {
            array copy = other.array_items();
            replace_storage(std::move(copy));
            break;
        }
        case OBJECT: {
            object copy = other.object_items();
            replace_storage(std::move(copy));
            break;
        }
        default:
            take_scalar(other);
            break;
    }
    m_type = type;
    return *this;
}

Json& Json::operator=(Json&& other) noexcept {
    if (this == &other) return *this;
    const std::int32_t type = other.m_type;
    if (!take_scalar(other)) take_storage_of_kind(other);
    m_type = type;
    return *this;
}

// ---- Accessors and lookups ----

int Json::int_value() const {
    return truncate_saturated<int>(m_number);
}

long Json::long_value() const {
    return truncate_saturated<long>(m_number);
}

float Json::float_value() const {
    return narrow_saturated(m_number);
}

const std::string& Json::string_value() const {
    const std::string* text = find_storage<std::string>();
    return text ? *text : kNoText;
}

const Json::array& Json::array_items() const {
    const array* items = find_storage<array>();
    return items ? *items : kNoItems;
}

const Json::object& Json::object_items() const {
    const object* members = find_storage<object>();
    return members ? *members : kNoMembers;
}

Json& Json::operator[](std::size_t index) {
    array* items = find_storage<array>();
    if (items && index < items->size()) {
        items->may_own();  // the caller may put anything there
        return (*items)[index];
    }
    thread_local Json scratch;
    scratch.reset();
    return scratch;
}

const Json& Json::operator[](std::size_t index) const {
    const array* items = find_storage<array>();
    if (items && index < items->size()) return (*items)[index];
    return nul_json;
}

const Json& Json::operator[](const std::string& key) const {
    const object* members = find_storage<object>();
    if (!members) return nul_json;
    const auto it = members->find(key);
    return it == members->end() ? nul_json : it->second;
}

Json& Json::operator[](const std::string& key) {
    if (m_type == NUL) m_type = OBJECT;
    object& members = storage<object>();
    members.may_own();  // the caller may put anything into the member
    const auto it = members.lower_bound(key);
    if (it != members.end() && it->first == key) return it->second;
    return members.emplace_hint(it, key, nul_json)->second;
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

// ---- Writer ----

namespace {

// The writer's buffer, kept per thread from one dump to the next: writing into the output
// string itself would fill it with zeros and copy it at every doubling.
struct WriteBuffer {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
};

// Writes into the thread's buffer, growing it ahead of each piece, and appends what was
// written to the output once at the end.
class Writer {
public:
    Writer() : m_buffer(thread_buffer()) {
        if (m_buffer.capacity < kFirstCapacity) {
            m_buffer.bytes.reset(new char[kFirstCapacity]);  // left unset, as it is written before read
            m_buffer.capacity = kFirstCapacity;
        }
        m_begin = m_buffer.bytes.get();
        m_p = m_begin;
        m_limit = m_begin + m_buffer.capacity;
    }

    // Appends the text to out; a buffer grown past what is worth keeping goes.
    void finish(std::string& out) {
        out.append(m_begin, m_p);
        if (m_buffer.capacity > kKeptCapacity) {
            m_buffer.bytes.reset();
            m_buffer.capacity = 0;
        }
    }

    // Room for n more bytes at the returned pointer; give back the end with done().
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(m_limit - m_p) < n) grow(n);
        return m_p;
    }
    void done(char* end) { m_p = end; }
    void put(char c) { *room(1) = c, ++m_p; }
    void put(const char* bytes, std::size_t n) {
        std::memcpy(room(n), bytes, n);
        m_p += n;
    }

    void value(const Json& value);
    void text(const char* p, const char* end);

private:
    static constexpr std::size_t kFirstCapacity = 4096;
    static constexpr std::size_t kKeptCapacity = std::size_t{1} << 20;

    static WriteBuffer& thread_buffer() {
        thread_local WriteBuffer buffer;
        return buffer;
    }

    void grow(std::size_t n) {
        const std::size_t used = static_cast<std::size_t>(m_p - m_begin);
        std::size_t capacity = m_buffer.capacity * 2;
        if (capacity < used + n) capacity = used + n;
        std::unique_ptr<char[]> bytes(new char[capacity]);
        std::memcpy(bytes.get(), m_begin, used);
        m_buffer.bytes = std::move(bytes);
        m_buffer.capacity = capacity;
        m_begin = m_buffer.bytes.get();
        m_p = m_begin + used;
        m_limit = m_begin + capacity;
    }

    WriteBuffer& m_buffer;
    char* m_begin;
    char* m_p;
    char* m_limit;
};

void Writer::text(const char* p, const char* end) {
    static constexpr char hex[] = "0123456789abcdef";
    put('"');
    for (;;) {
        const char* run_end = scan::next_special<true>(p, end);
        put(p, static_cast<std::size_t>(run_end - p));
        p = run_end;
        if (p == end) break;
        const unsigned char c = static_cast<unsigned char>(*p++);
        if (const char letter = scan::letter_for(static_cast<char>(c))) {
            const char pair[2] = {'\\', letter};
            put(pair, 2);
        } else if (c == 0xE2) {
            // Only the UTF-8 forms of U+2028 and U+2029 are escaped; the test looks at no
            // more than the two bytes after the lead byte.
            if (end - p >= 2 && static_cast<unsigned char>(p[0]) == 0x80 &&
                (static_cast<unsigned char>(p[1]) == 0xA8 || static_cast<unsigned char>(p[1]) == 0xA9)) {
                put(static_cast<unsigned char>(p[1]) == 0xA8 ? "\\u2028" : "\\u2029", 6);
                p += 2;
            } else {
                put(static_cast<char>(c));
            }
        } else {
            const char unicode[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            put(unicode, 6);
        }
    }
    put('"');
}

void Writer::value(const Json& value) {
    switch (value.type()) {
        case Json::NUMBER_INT:
            done(numbers::write_int(value.int_value(), room(11)));
            break;
        case Json::NUMBER_REAL: {
            const float f = value.float_value();
            if (std::isfinite(f))
                done(numbers::write_fixed6(f, room(60)));
            else
                put("null", 4);
            break;
        }
        case Json::BOOL:
            if (value.bool_value())
                put("true", 4);
            else
                put("false", 5);
            break;
        case Json::STRING: {
            const std::string& s = value.string_value();
            text(s.data(), s.data() + s.size());
            break;
        }
        case Json::ARRAY: {
            put('[');
            bool first = true;
            for (const Json& item : value.array_items()) {
                if (!first) put(',');
                first = false;
                this->value(item);
            }
            put(']');
            break;
        }
        case Json::OBJECT: {
            put('{');
            bool first = true;
            for (const auto& [key, member] : value.object_items()) {
                // Keys are written exactly as stored, unlike string values: a key holding a
                // quote or a backslash gives text that does not read back.
                char* p = room(key.size() + 4);
                if (!first) *p++ = ',';
                first = false;
                *p++ = '"';
                std::memcpy(p, key.data(), key.size());
                p += key.size();
                *p++ = '"';
                *p++ = ':';
                done(p);
                this->value(member);
            }
            put('}');
            break;
        }
        default:
            put("null", 4);
            break;
    }
}

}  // namespace

std::string Json::dump() const {
    std::string out;
    dump(out);
    return out;
}

void Json::dump(std::string& out) const {
    Writer writer;
    writer.value(*this);
    writer.finish(out);
}

std::string encode(const std::string& text) {
    std::string out;
    encode(text, out);
    return out;
}

void encode(const std::string& text, std::string& out) {
    Writer writer;
    writer.text(text.data(), text.data() + text.size());
    writer.finish(out);
}

}  // namespace json98
