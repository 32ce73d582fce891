// The memory of one parsed document: its lists, objects, keys and texts are carved from a
// few large blocks and all freed together, instead of one allocation each.
#pragma once

#include <cstddef>

namespace json98 {

class Arena {
public:
    // An arena whose first block holds about that many bytes; it lives in that block.
    static Arena* make(std::size_t first_bytes);
    // Frees every block, the arena itself included. Whatever lived in them must already be
    // destroyed.
    static void release(Arena* arena) noexcept;

    // Bytes aligned for any value of the library (8 bytes); never null.
    void* allocate(std::size_t bytes) {
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        if (static_cast<std::size_t>(m_end - m_next) < bytes) return allocate_in_new_block(bytes);
        void* at = m_next;
        m_next += bytes;
        return at;
    }

private:
    static constexpr std::size_t kAlign = 8;
    struct Block {
        Block* next;
        std::size_t bytes;
    };

    Arena() = default;
    void* allocate_in_new_block(std::size_t bytes);
    static Block* new_block(std::size_t bytes);

    char* m_next = nullptr;
    char* m_end = nullptr;
    Block* m_blocks = nullptr;  // newest first; the last one holds the arena
    std::size_t m_next_bytes = 0;
};

}  // namespace json98
