// The rule that holds a listing together across years: each event of a kind
// follows the one before after its cycle, by day number. Year 0 has no place
// in such a run: it repeats year 1's day numbers.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "calendar/calendar.hpp"
#include "cycles/events.hpp"

namespace almanac::testing_support {

// Returns whether an event of the kind may follow the one before after the
// gap: a lunar phase after 29 or 30 days, a season after 365 or 366.
constexpr bool recurs_after(EventKind kind, DayNumber gap) {
    return is_lunar(kind) ? gap == 29 || gap == 30 : gap == 365 || gap == 366;
}

// Follows each kind's events in the order they are listed.
class Recurrence {
public:
    // Takes the next event of the kind; returns its gap to the one before
    // when that is not a cycle's.
    std::optional<DayNumber> irregular_gap(EventKind kind, DayNumber day) {
        std::optional<DayNumber>& last = last_[static_cast<std::size_t>(kind)];
        std::optional<DayNumber> irregular;
        if (last && !recurs_after(kind, day - *last)) irregular = day - *last;
        last = day;
        return irregular;
    }

    // The day of the last event of the kind taken, if any.
    std::optional<DayNumber> last(EventKind kind) const { return last_[static_cast<std::size_t>(kind)]; }

private:
    std::array<std::optional<DayNumber>, 6> last_{};
};

}  // namespace almanac::testing_support
