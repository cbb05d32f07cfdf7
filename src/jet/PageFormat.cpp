/*
 * Applies an RC4 keystream by XOR, so the same call both encodes and decodes. The state is rebuilt
 * on each call, restarting the keystream at data[0].
 */
#include "jet/PageFormat.h"

#include <array>
#include <utility>

namespace wevo::jet {

void rc4(const std::uint8_t (&key)[4], std::uint8_t* data, std::size_t length) {
    std::array<std::uint8_t, 256> state;
    for (std::size_t i = 0; i < state.size(); ++i) state[i] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < state.size(); ++i) {
        // The casts keep indexes modulo 256: 250 + 10 wraps to 4, inside the table.
        j = static_cast<std::uint8_t>(j + state[i] + key[i % 4]);
        std::swap(state[i], state[j]);
    }
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (std::size_t n = 0; n < length; ++n) {
        a = static_cast<std::uint8_t>(a + 1);
        b = static_cast<std::uint8_t>(b + state[a]);
        std::swap(state[a], state[b]);
        data[n] ^= state[static_cast<std::uint8_t>(state[a] + state[b])];
    }
}

}  // namespace wevo::jet
