// Feeds arbitrary bytes to the key decoder, key by key, and checks that it
// consumes every byte exactly once, never more than it is given, and that a
// key decided from the first bytes of a sequence is the key the whole
// sequence gives.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/keys.hpp"

namespace {

using almanac::decode_key;
using almanac::DecodedKey;

bool same_key(const DecodedKey& a, const DecodedKey& b) {
    return a.consumed == b.consumed && a.code == b.code && a.scan == b.scan;
}

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::size_t position = 0;
    while (position < bytes.size()) {
        const auto rest = bytes.subspan(position);
        const DecodedKey key = decode_key(rest, false);
        require(key.consumed >= 1 && key.consumed <= rest.size());
        require(key.consumed <= almanac::MAX_KEY_SEQUENCE);
        require(key.code != 0 || key.extended());

        const DecodedKey waiting = decode_key(rest, true);
        require(waiting.consumed == 0 || same_key(waiting, key));

        // Bytes that arrive one at a time decide the same key.
        for (std::size_t length = 1; length <= rest.size() && length <= key.consumed; ++length) {
            const DecodedKey early = decode_key(rest.first(length), true);
            require(early.consumed == 0 || same_key(early, key));
            if (early.consumed != 0) break;
        }
        position += key.consumed;
    }
    require(decode_key(bytes.subspan(position), false).consumed == 0);
    return 0;
}
