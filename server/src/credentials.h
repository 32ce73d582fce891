#pragma once
// Ids and secrets of anonymous players: random bytes from the kernel, shown as hex. A player's
// token is stored only as its SHA-256, and a presented token is checked against it in constant
// time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace server {

// `bytes` random bytes as 2 * bytes lower-case hex digits; throws std::runtime_error when the
// kernel's random source fails.
std::string randomHex(std::size_t bytes);
// A random number below 2^31 (a run's seed).
std::uint32_t randomSeed();
std::string sha256Hex(std::string_view data);
bool constantTimeEquals(std::string_view a, std::string_view b);

constexpr std::size_t kPlayerIdBytes = 16;
constexpr std::size_t kTokenBytes = 32;  // 256 bits: a plain hash of it cannot be searched back
constexpr std::size_t kTicketIdBytes = 16;

}  // namespace server
