// The six events the almanac lists, in the order each day is tested.
#pragma once

#include <array>
#include <cstdint>

namespace almanac {

enum class EventKind : std::uint8_t {
    full_moon,
    new_moon,
    vernal_equinox,
    summer_solstice,
    autumnal_equinox,
    winter_solstice,
};

inline constexpr std::array<EventKind, 2> LUNAR_EVENTS = {EventKind::full_moon,
                                                          EventKind::new_moon};

inline constexpr std::array<EventKind, 4> SEASONAL_EVENTS = {
    EventKind::vernal_equinox, EventKind::summer_solstice, EventKind::autumnal_equinox,
    EventKind::winter_solstice};

constexpr bool is_lunar(EventKind kind) {
    return kind == EventKind::full_moon || kind == EventKind::new_moon;
}

// Position of a seasonal kind in SEASONAL_EVENTS.
constexpr std::size_t seasonal_index(EventKind kind) {
    return static_cast<std::size_t>(kind) - static_cast<std::size_t>(EventKind::vernal_equinox);
}

}  // namespace almanac
