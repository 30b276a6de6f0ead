// Feeds arbitrary bytes to the key decoder one at a time and checks that
// every byte lands in exactly one key, that a byte handed back is taken by
// the very next feed, and that a character key holds exactly its bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/keys.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    almanac::KeyDecoder decoder;
    std::size_t key_begin = 0;
    bool last_handed_back = false;
    for (std::size_t i = 0; i < size;) {
        const almanac::KeyDecoder::Step step = decoder.feed(data[i]);
        require(step.byte_used || !last_handed_back);  // never handed back twice
        require(step.byte_used || step.key.has_value());
        last_handed_back = !step.byte_used;
        const std::size_t end = step.byte_used ? i + 1 : i;
        if (step.key) {
            require(end > key_begin);
            if (!step.key->extended) {
                require(step.key->length == end - key_begin);
                for (std::size_t k = 0; k < step.key->length; ++k) {
                    require(step.key->bytes[k] == data[key_begin + k]);
                }
            }
            key_begin = end;
        }
        i = end;
    }
    const bool pending = decoder.pending();
    const auto last = decoder.finish();
    require(last.has_value() == pending);
    require(pending == (key_begin < size));
    require(!decoder.pending() && !decoder.finish().has_value());
    return 0;
}
