// A year's report as the program writes it, and read back into its events.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.hpp"
#include "cycles/events.hpp"
#include "report/report.hpp"
#include "fake_console.hpp"
#include "walk.hpp"

namespace almanac::testing_support {

struct Listing {
    EventKind kind;
    CalendarDate date;
    int hours = 0;  // seasonal events only, as the cell shows them
    int minutes = 0;

    friend bool operator==(const Listing&, const Listing&) = default;
    // For GoogleTest's messages.
    friend void PrintTo(const Listing& l, std::ostream* out) {
        *out << event_label(l.kind) << l.date.day << "." << l.date.month << "." << l.date.year;
        if (!is_lunar(l.kind)) *out << " " << l.hours << ":" << l.minutes;
    }
};

// The report of the year, without the line breaks the 80-column screen adds.
inline std::string unwrapped(const std::string& screen) {
    std::string text;
    for (const char c : screen) {
        if (c != '\n') text += c;
    }
    return text;
}

inline std::string report_of(std::int32_t year) {
    FakeConsole console;
    report_year(console, year);
    return unwrapped(console.screen);
}

inline std::string walked_report_of(std::int32_t year) {
    FakeConsole console;
    walk_report_year(console, year);
    return unwrapped(console.screen);
}

namespace detail {

// Reads the number after any blanks at the front of text, and drops both.
inline std::optional<std::int64_t> take_number(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// Reads the number that fills a field of the given width, and drops it.
inline std::optional<std::int64_t> take_field(std::string_view& text, std::size_t width) {
    if (text.size() < width) return std::nullopt;
    std::string_view field = text.substr(0, width);
    text.remove_prefix(width);
    const auto value = take_number(field);
    if (!field.empty()) return std::nullopt;
    return value;
}

inline std::optional<EventKind> take_label(std::string_view& text) {
    for (int k = 0; k < 6; ++k) {
        const auto kind = static_cast<EventKind>(k);
        if (text.starts_with(event_label(kind))) {
            text.remove_prefix(event_label(kind).size());
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace detail

// Reads the cells of a report back; nothing if anything in it is not a cell.
inline std::optional<std::vector<Listing>> listing_of(std::string_view report) {
    std::vector<Listing> listings;
    while (!report.empty()) {
        const auto kind = detail::take_label(report);
        if (!kind) return std::nullopt;
        // A year wider than its five columns is written whole, so it alone
        // is read up to its end; day and month always fit their fields.
        const auto day = detail::take_field(report, 2);
        const auto month = detail::take_field(report, 3);
        const auto year = detail::take_number(report);
        if (!day || !month || !year) return std::nullopt;
        Listing listing{*kind,
                        {static_cast<std::int32_t>(*day), static_cast<std::int32_t>(*month),
                         static_cast<std::int32_t>(*year)}};
        if (!is_lunar(*kind)) {
            const auto hours = detail::take_field(report, 4);
            if (!hours || !report.starts_with(':')) return std::nullopt;
            report.remove_prefix(1);
            const auto minutes = detail::take_field(report, 2);
            if (!minutes) return std::nullopt;
            listing.hours = static_cast<int>(*hours);
            listing.minutes = static_cast<int>(*minutes);
        }
        const std::size_t blanks = is_lunar(*kind) ? 13 : 46;
        if (report.substr(0, blanks).find_first_not_of(' ') != std::string_view::npos ||
            report.size() < blanks) {
            return std::nullopt;
        }
        report.remove_prefix(blanks);
        listings.push_back(listing);
    }
    return listings;
}

// The events a report lists; a failure where it is not made of cells.
inline std::vector<Listing> events_listed(const std::string& report, std::int32_t year) {
    auto listings = listing_of(report);
    if (!listings) {
        ADD_FAILURE() << "the report of " << year << " is not made of cells";
        return {};
    }
    return *listings;
}

// The events the program lists for the year.
inline std::vector<Listing> events_of(std::int32_t year) {
    return events_listed(report_of(year), year);
}

// The events a walk over the year's days lists.
inline std::vector<Listing> walked_events_of(std::int32_t year) {
    return events_listed(walked_report_of(year), year);
}

// The listings of one kind.
inline std::vector<Listing> of_kind(std::vector<Listing> listings, EventKind kind) {
    std::erase_if(listings, [&](const Listing& l) { return l.kind != kind; });
    return listings;
}

inline std::vector<Listing> events_of(std::int32_t year, EventKind kind) {
    return of_kind(events_of(year), kind);
}

}  // namespace almanac::testing_support
