/*
 * Draws random bytes from the kernel and turns them into hex text or a seed, and hashes and
 * compares secrets through OpenSSL. Both random functions go through fillRandom, which fills the
 * whole buffer or throws, so a partly filled one never becomes an id.
 */
#include "credentials.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace server {
namespace {

std::string toHex(const unsigned char* data, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 15];
    }
    return out;
}

void fillRandom(unsigned char* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from where it stopped.
        ssize_t got = getrandom(out + done, n - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the kernel's random source failed");
        }
        done += static_cast<std::size_t>(got);
    }
}

}  // namespace

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    fillRandom(buffer.data(), bytes);
    return toHex(buffer.data(), bytes);
}

std::uint32_t randomSeed() {
    unsigned char b[4];
    fillRandom(b, sizeof b);
    // Clearing the top bit keeps the seed within a signed 32-bit int: ff ff ff ff becomes
    // 2147483647.
    return (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3]) & 0x7fffffffu;
}

std::string sha256Hex(std::string_view data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return toHex(digest, sizeof digest);
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads one length from both sides, so the sizes have to match before it runs.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace server
