// Feeds arbitrary bytes to the key decoder one at a time and checks that
// every byte lands in exactly one key, that a byte handed back is taken by
// the very next feed, and that a character key holds exactly its bytes; in
// a paste, the bytes of a paste end that broke off are dropped before the
// key that follows them.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "console/keys.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Whether the bytes are what a broken-off paste end leaves: runs of a
// proper beginning of ESC [ 2 0 1 ~, each from its ESC.
bool broken_paste_ends(std::span<const std::uint8_t> bytes) {
    constexpr std::string_view paste_end = "\x1b[201~";
    std::size_t matched = 0;
    for (const std::uint8_t byte : bytes) {
        if (byte == almanac::ESCAPE) {
            matched = 1;
        } else if (matched > 0 && matched < paste_end.size() - 1 &&
                   byte == static_cast<std::uint8_t>(paste_end[matched])) {
            ++matched;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    almanac::KeyDecoder decoder;
    std::size_t key_begin = 0;
    bool last_handed_back = false;
    bool in_paste = false;
    const auto check_key = [&](const almanac::Key& key, std::size_t end) {
        if (key.paste == almanac::Paste::begins) in_paste = true;
        if (key.paste == almanac::Paste::ends) in_paste = false;
        if (key.extended) return;
        require(key.length <= end - key_begin);
        const std::size_t dropped = end - key_begin - key.length;
        require(dropped == 0 || (key.paste == almanac::Paste::text &&
                                 broken_paste_ends({data + key_begin, dropped})));
        for (std::size_t k = 0; k < key.length; ++k) {
            require(key.bytes[k] == data[key_begin + dropped + k]);
        }
    };
    for (std::size_t i = 0; i < size;) {
        const almanac::KeyDecoder::Step step = decoder.feed(data[i]);
        require(step.byte_used || !last_handed_back);  // never handed back twice
        require(step.byte_used || step.key.has_value());
        last_handed_back = !step.byte_used;
        const std::size_t end = step.byte_used ? i + 1 : i;
        if (step.key) {
            require(end > key_begin || (in_paste && step.key->paste == almanac::Paste::ends));
            check_key(*step.key, end);
            key_begin = end;
        }
        i = end;
    }
    // The end of input: what is begun comes out, a character broken off in a
    // paste first and then the paste's end.
    require(decoder.pending() == (key_begin < size || in_paste));
    for (int finishes = 0; finishes < 2 && decoder.pending(); ++finishes) {
        const auto last = decoder.finish();
        require(last.has_value());
        check_key(*last, size);
        key_begin = size;
    }
    require(!decoder.pending() && !decoder.finish().has_value() && !in_paste);
    return 0;
}
