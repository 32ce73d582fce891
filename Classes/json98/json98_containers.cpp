// The list and object containers and the document arena.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "json98/json98.h"
#include "json98/json98_arena.h"

namespace json98 {

// Provides the library's storage: an arena that carves memory from growing blocks, and two
// containers whose elements sit either in such an arena or in a heap run of their own. Blocks of a
// released arena go to a cache of the releasing thread, where the next arena made there can pick
// them up. Both containers branch on in_arena(): an arena run is left for the arena to free, and
// growing it, inserting into it or moving from it builds a heap run instead. Members stay sorted
// by key, and lookup and insertion both depend on that order.
static_assert(alignof(Json) <= 8 && alignof(Member) <= 8 && alignof(Items) <= 8 && alignof(std::string) <= 8,
              "the arena hands out memory aligned to 8 bytes");

// ---- Arena ----

namespace {

// The blocks of the last documents freed on this thread, kept for the next one: fresh
// memory from the system costs a page fault per page, which for a large document is as much
// as reading it. At most kKeptBytes are kept.
//
// NOTE: under AddressSanitizer nothing is kept, so that a value read after its document went,
// or memory that a document never gave back, is seen as such.
#if defined(__SANITIZE_ADDRESS__)
#define JSON98_KEEP_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JSON98_KEEP_BLOCKS 0
#endif
#endif
#ifndef JSON98_KEEP_BLOCKS
#define JSON98_KEEP_BLOCKS 1
#endif
// With keeping switched off the limit is 0, so keep() refuses whatever it is offered and the
// blocks go straight back to free().
constexpr std::size_t kKeptBytes = JSON98_KEEP_BLOCKS ? std::size_t{8} << 20 : 0;

// Holds raw malloc memory, with sizes that include the block header. A document may be released on
// another thread than the one that built it; its blocks then land in the releasing thread's cache.
struct BlockCache {
    struct Entry {
        void* memory;
        std::size_t bytes;
    };
    Entry entries[8] = {};
    std::size_t count = 0;
    std::size_t bytes = 0;

    ~BlockCache() {
        for (std::size_t i = 0; i < count; ++i) std::free(entries[i].memory);
    }
    // A kept block of at least that many bytes, or null.
    void* take(std::size_t& wanted) {
        // First fit, not best fit: a small request may use up a large kept block.
        for (std::size_t i = 0; i < count; ++i) {
            if (entries[i].bytes < wanted) continue;
            void* memory = entries[i].memory;
            // The caller gets the real size back, so that the surplus becomes usable room and the
            // block later returns to keep() with its full size.
            wanted = entries[i].bytes;
            bytes -= wanted;
            // The order of entries carries no meaning, so the last one fills the gap.
            entries[i] = entries[--count];
            return memory;
        }
        return nullptr;
    }
    bool keep(void* memory, std::size_t size) {
        // On false the memory still belongs to the caller, who has to free it.
        if (count == std::size(entries) || bytes + size > kKeptBytes) return false;
        entries[count++] = {memory, size};
        bytes += size;
        return true;
    }
};

BlockCache& block_cache() {
    thread_local BlockCache cache;
    return cache;
}

}  // namespace

Arena::Block* Arena::new_block(std::size_t bytes) {
    std::size_t size = sizeof(Block) + bytes;
    void* memory = block_cache().take(size);
    if (!memory) memory = std::malloc(size);
    if (!memory) throw std::bad_alloc();
    // take() may have raised size, so the usable room is worked out from it: with a 16-byte
    // header, a request for 4096 bytes met by a kept block of 8208 records 8192.
    return ::new (memory) Block{nullptr, size - sizeof(Block)};
}

Arena* Arena::make(std::size_t first_bytes) {
    constexpr std::size_t kSmallest = 4096;
    // The arena's own size is added on top, so that its first block still has the requested room
    // for data.
    Block* block = new_block(std::max(first_bytes, kSmallest) + sizeof(Arena));
    char* start = reinterpret_cast<char*>(block + 1);
    Arena* arena = ::new (start) Arena();
    arena->m_blocks = block;
    arena->m_next = start + ((sizeof(Arena) + kAlign - 1) & ~(kAlign - 1));
    arena->m_end = start + block->bytes;
    arena->m_next_bytes = block->bytes;
    return arena;
}

void* Arena::allocate_in_new_block(std::size_t bytes) {
    // Blocks double, so a document of any size takes a few of them.
    m_next_bytes *= 2;
    // A request larger than the doubled size gets a block of its own size, and doubling goes on
    // from there: after blocks of 4128 bytes, a request for 20000 makes a block of 20000, and the
    // next one has at least 40000. The unused tail of the previous block is given up.
    Block* block = new_block(std::max(bytes, m_next_bytes));
    m_next_bytes = std::max(m_next_bytes, block->bytes);
    block->next = m_blocks;
    m_blocks = block;
    char* start = reinterpret_cast<char*>(block + 1);
    // allocate() has already rounded bytes up to a multiple of 8, which keeps m_next aligned.
    m_next = start + bytes;
    m_end = start + block->bytes;
    return start;
}

void Arena::release(Arena* arena) noexcept {
    // The list head must be read first, because the arena lives inside the last block of this list
    // and is gone once that block is freed or reused.
    Block* block = arena->m_blocks;
    arena->~Arena();
    BlockCache& cache = block_cache();
    while (block) {
        Block* next = block->next;
        if (!cache.keep(block, sizeof(Block) + block->bytes)) std::free(block);
        block = next;
    }
}

// ---- Items ----

namespace {

// Values of the library are exactly Json, never a kind derived from it: destroying them
// needs no virtual call.
void destroy_values(Json* first, std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i) first[i].Json::~Json();
}

Json* allocate_values(std::size_t count) {
    return static_cast<Json*>(::operator new(count * sizeof(Json)));
}

std::uint32_t checked_count(std::size_t count) {
    // Counts are stored in 32 bits; larger ones must throw here instead of being cut off by the
    // cast.
    if (count >= 0xFFFFFFFF) throw std::length_error("json98: too many items");
    return static_cast<std::uint32_t>(count);
}

}  // namespace

Items::Items(std::initializer_list<Json> items) {
    reserve(items.size());
    for (const Json& item : items) ::new (static_cast<void*>(m_data + m_size++)) Json(item);
}

Items::Items(const Items& other) {
    reserve(other.size());
    for (const Json& item : other) ::new (static_cast<void*>(m_data + m_size++)) Json(item);
}

Items::Items(Items&& other) noexcept {
    if (!other.in_arena() && !other.m_owned) {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        return;
    }
    // This run cannot change hands, so its values are moved one by one into new heap storage. The
    // other list ends up empty but keeps its run.
    reserve(other.size());
    for (Json& item : other) ::new (static_cast<void*>(m_data + m_size++)) Json(std::move(item));
    other.clear();
}

Items& Items::operator=(const Items& other) {
    if (this != &other) {
        Items copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Items& Items::operator=(Items&& other) noexcept {
    if (this == &other) return *this;
    // Taking the contents before clearing matters when other lives inside one of this list's own
    // values, as in moving a nested list over its parent: clearing first would destroy it.
    Items taken(std::move(other));
    clear();
    if (!in_arena()) ::operator delete(m_data);
    m_data = std::exchange(taken.m_data, nullptr);
    m_size = std::exchange(taken.m_size, 0);
    m_capacity = std::exchange(taken.m_capacity, 0);
    return *this;
}

Items::~Items() {
    // A run marked kInArenaOwningNothing is dropped without visiting its values.
    if (m_capacity != kInArenaOwningNothing) destroy_values(m_data, m_size);
    if (!in_arena()) ::operator delete(m_data);
}

// Moves the values to a new heap run and returns the place just after the last one, ready for the
// next value. An arena run has a marker in m_capacity instead of a count, so doubling applies to
// heap runs alone: capacity 4 asked for 5 becomes 8.
Json* Items::grow(size_type at_least) {
    const size_type capacity = std::max<size_type>(at_least, in_arena() ? at_least : size_type{m_capacity} * 2);
    Json* data = allocate_values(checked_count(capacity));
    for (std::uint32_t i = 0; i < m_size; ++i) {
        // Heap items hand over their storage; items of an arena copy theirs out of it.
        ::new (static_cast<void*>(data + i)) Json(std::move(m_data[i]));
    }
    destroy_values(m_data, m_size);
    if (!in_arena()) ::operator delete(m_data);
    m_data = data;
    m_capacity = static_cast<std::uint32_t>(capacity);
    return m_data + m_size;
}

void Items::reserve(size_type count) {
    // An arena run is moved to the heap even for a small count, hence the maximum with m_size: the
    // existing values must fit.
    if (count > m_capacity || in_arena()) grow(std::max<size_type>(count, m_size));
}

void Items::push_back(const Json& item) {
    emplace_back(item);
}

void Items::push_back(Json&& item) {
    emplace_back(std::move(item));
}

// Storage and capacity stay, so a heap run can be refilled without allocating.
void Items::clear() noexcept {
    destroy_values(m_data, m_size);
    m_size = 0;
}

// ---- Members ----

namespace {

// An empty key owns nothing but still points somewhere, as a string's bytes do, so that no
// caller copies from a null pointer.
constexpr std::string_view kEmptyKey{"", 0};

std::string_view own_key(std::string_view key) {
    if (key.empty()) return kEmptyKey;
    char* bytes = new char[key.size()];
    std::memcpy(bytes, key.data(), key.size());
    return {bytes, key.size()};
}

void free_key(std::string_view key) noexcept {
    if (!key.empty()) delete[] key.data();
}

Member* allocate_members(std::size_t count) {
    return static_cast<Member*>(::operator new(count * sizeof(Member)));
}

}  // namespace

Members::Members(std::initializer_list<std::pair<std::string_view, Json>> members) {
    // The elements of an initializer list are const, so pointers to them are sorted instead.
    std::vector<const std::pair<std::string_view, Json>*> order;
    order.reserve(members.size());
    for (const auto& member : members) order.push_back(&member);
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->first < b->first; });
    // The stable sort keeps equal keys in the order given, so the first one wins: b=1, a=2, b=3
    // becomes a=2, b=1.
    order.erase(std::unique(order.begin(), order.end(), [](auto* a, auto* b) { return a->first == b->first; }),
                order.end());
    m_data = allocate_members(order.size());
    m_capacity = checked_count(order.size());
    for (const auto* member : order) {
        ::new (static_cast<void*>(m_data + m_size)) Member{own_key(member->first), member->second};
        ++m_size;
    }
}

Members::Members(const Members& other) {
    m_data = allocate_members(other.size());
    m_capacity = other.m_size;
    for (const Member& member : other) {
        ::new (static_cast<void*>(m_data + m_size)) Member{own_key(member.first), member.second};
        ++m_size;
    }
}

Members::Members(Members&& other) noexcept {
    if (!other.in_arena() && !other.m_owned) {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        return;
    }
    m_data = allocate_members(other.size());
    m_capacity = other.m_size;
    // The keys are copied, not handed over, because their bytes stay with the other object's
    // storage.
    for (Member& member : other) {
        ::new (static_cast<void*>(m_data + m_size)) Member{own_key(member.first), std::move(member.second)};
        ++m_size;
    }
    other.clear();
}

Members& Members::operator=(const Members& other) {
    if (this != &other) {
        Members copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Members& Members::operator=(Members&& other) noexcept {
    if (this == &other) return *this;
    Members taken(std::move(other));
    destroy();
    m_data = std::exchange(taken.m_data, nullptr);
    m_size = std::exchange(taken.m_size, 0);
    m_capacity = std::exchange(taken.m_capacity, 0);
    return *this;
}

Members::~Members() {
    destroy();
}

// Keys of an arena run are not freed one by one, as their bytes are the arena's. The fields are
// reset at the end, so a second call does nothing.
void Members::destroy() noexcept {
    for (std::uint32_t i = 0; i < m_size && m_capacity != kInArenaOwningNothing; ++i) {
        if (!in_arena()) free_key(m_data[i].first);
        m_data[i].second.Json::~Json();
    }
    if (!in_arena()) ::operator delete(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}

void Members::clear() noexcept {
    const bool arena = in_arena();
    Member* const data = m_data;
    for (std::uint32_t i = 0; i < m_size; ++i) {
        if (!arena) free_key(data[i].first);
        data[i].second.Json::~Json();
    }
    m_size = 0;
}

// Heap keys pass to the new run as they are, while arena keys are copied, since from here on
// free_key() will be applied to them. The capacity must be at least m_size.
void Members::move_to_heap(size_type capacity) {
    Member* data = allocate_members(checked_count(capacity));
    const bool arena = in_arena();
    for (std::uint32_t i = 0; i < m_size; ++i) {
        Member& from = m_data[i];
        ::new (static_cast<void*>(data + i)) Member{arena ? own_key(from.first) : from.first, std::move(from.second)};
        from.second.Json::~Json();
    }
    if (!arena) ::operator delete(m_data);
    m_data = data;
    m_capacity = static_cast<std::uint32_t>(capacity);
}

// Gives the first member whose key is not less than the one sought, or end(). With keys a and c,
// looking for b gives c, which is also the right hint for inserting b.
Members::iterator Members::lower_bound(std::string_view key) noexcept {
    return std::lower_bound(begin(), end(), key, [](const Member& m, std::string_view k) { return m.first < k; });
}

Members::const_iterator Members::lower_bound(std::string_view key) const noexcept {
    return std::lower_bound(begin(), end(), key, [](const Member& m, std::string_view k) { return m.first < k; });
}

Members::iterator Members::find(std::string_view key) noexcept {
    const iterator it = lower_bound(key);
    return it != end() && it->first == key ? it : end();
}

Members::const_iterator Members::find(std::string_view key) const noexcept {
    const const_iterator it = lower_bound(key);
    return it != end() && it->first == key ? it : end();
}

Json& Members::at(std::string_view key) {
    const iterator it = find(key);
    if (it == end()) throw std::out_of_range("json98: no member " + std::string(key));
    return it->second;
}

const Json& Members::at(std::string_view key) const {
    const const_iterator it = find(key);
    if (it == end()) throw std::out_of_range("json98: no member " + std::string(key));
    return it->second;
}

// Neither order nor duplicates are checked here: the hint must be the lower bound of a key that is
// not yet present, or later searches go wrong.
Members::iterator Members::emplace_hint(const_iterator hint, std::string_view key, Json value) {
    // The hint is turned into an index before the run may move, which would leave it dangling.
    const std::size_t at = static_cast<std::size_t>(hint - m_data);
    if (in_arena() || m_size == m_capacity) move_to_heap(std::max<size_type>(4, size_type{m_size} * 2));
    // The members from the hint on move one place up, the last into fresh memory. Values
    // of a heap run hold only heap storage, so they relocate as they are.
    Member* const data = m_data;
    ::new (static_cast<void*>(data + m_size)) Member{};
    // Goes from the back so that no member is overwritten before it has moved: inserting b into a,
    // c, e moves e to place 3, then c to place 2, and frees place 1. The value sitting in a place
    // is destroyed before another is relocated there.
    for (std::size_t i = m_size; i > at; --i) {
        data[i].first = data[i - 1].first;
        data[i].second.Json::~Json();
        Json::relocate(data[i - 1].second, &data[i].second);
    }
    data[at].first = own_key(key);
    data[at].second.Json::~Json();
    ::new (static_cast<void*>(&data[at].second)) Json(std::move(value));
    ++m_size;
    return data + at;
}

}  // namespace json98
