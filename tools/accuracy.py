#!/usr/bin/python3
"""How true are almanac's dates? Compares every event the program lists with
the true event of the same kind, computed with PyEphem, and prints a table per
century; draws the offsets as a picture.

    python3 tools/accuracy.py --from -1000 --to 3000

The program runs once, in stream mode, over all the years. True instants are
converted to Jerusalem local mean solar time (UT + 2 h 20 min 51 s, longitude
35.2137 E) and dated as the program dates: Julian calendar from AD 1 to
4 October 1582, Gregorian from 15 October 1582, and proleptic Gregorian for
years before Christ, numbered as the program numbers them (-1 is 1 BC).

Needs Debian's python3-ephem and, for the picture, python3-matplotlib; the
parsing and pairing need neither.
"""

import argparse
import bisect
import math
import re
import statistics
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path

LUNAR = ("full moon", "new moon")
SEASONAL = ("vernal equinox", "summer solstice", "autumnal equinox", "winter solstice")
KINDS = LUNAR + SEASONAL

JERUSALEM_LONGITUDE = 35.2137  # degrees east
LOCAL_OFFSET_DAYS = JERUSALEM_LONGITUDE / 15 / 24  # 2 h 20 min 51 s
DUBLIN_EPOCH_JD = 2415020.0  # PyEphem counts days from 1899-12-31 12:00 UT
FIRST_GREGORIAN_JDN = 2299161  # 15 October 1582
FIRST_JULIAN_AD_JDN = 1721424  # 1 January AD 1, Julian

CELL = re.compile(
    r"(full moon|new moon|vernal equinox|summer solstice|autumnal equinox|winter solstice)"
    r"(?: at)? *(\d+) +(\d+) *(-?\d+)(?: +(\d+): *(\d+))?"
)


# ----- Calendars ------------------------------------------------------------

def gregorian_to_jdn(year, month, day):
    """Julian Day Number of a proleptic Gregorian date, astronomical year."""
    a = (14 - month) // 12
    y = year + 4800 - a
    m = month + 12 * a - 3
    return day + (153 * m + 2) // 5 + 365 * y + y // 4 - y // 100 + y // 400 - 32045


def julian_to_jdn(year, month, day):
    a = (14 - month) // 12
    y = year + 4800 - a
    m = month + 12 * a - 3
    return day + (153 * m + 2) // 5 + 365 * y + y // 4 - 32083


def jdn_to_gregorian(jdn):
    """Proleptic Gregorian (astronomical year, month, day) of a JDN."""
    a = jdn + 32044
    b = (4 * a + 3) // 146097
    c = a - 146097 * b // 4
    d = (4 * c + 3) // 1461
    e = c - 1461 * d // 4
    m = (5 * e + 2) // 153
    return 100 * b + d - 4800 + m // 10, m + 3 - 12 * (m // 10), e - (153 * m + 2) // 5 + 1


def jdn_to_julian(jdn):
    c = jdn + 32082
    d = (4 * c + 3) // 1461
    e = c - 1461 * d // 4
    m = (5 * e + 2) // 153
    return d - 4800 + m // 10, m + 3 - 12 * (m // 10), e - (153 * m + 2) // 5 + 1


def program_date_to_jdn(year, month, day):
    """JDN of a date as the program writes it."""
    if (year, month, day) >= (1582, 10, 15):
        return gregorian_to_jdn(year, month, day)
    if year >= 1:
        return julian_to_jdn(year, month, day)
    return gregorian_to_jdn(year + 1, month, day)  # -1 is 1 BC, astronomical year 0


def jdn_to_program_date(jdn):
    """The date, as the program writes it, of a JDN."""
    if jdn >= FIRST_GREGORIAN_JDN:
        return jdn_to_gregorian(jdn)
    if jdn >= FIRST_JULIAN_AD_JDN:
        return jdn_to_julian(jdn)
    year, month, day = jdn_to_gregorian(jdn)
    return year - 1, month, day


# ----- The program's listing ------------------------------------------------

@dataclass(frozen=True)
class Listed:
    kind: str
    year: int
    month: int
    day: int
    minutes: int = None  # minutes after local midnight, seasonal events only

    def jdn(self):
        return program_date_to_jdn(self.year, self.month, self.day)

    def local_jd(self):
        """The listed instant, local time: noon of the day for a lunar event."""
        if self.minutes is None:
            return self.jdn()
        return self.jdn() - 0.5 + self.minutes / 1440


def parse_listing(text):
    """Every report cell in the program's output, in order."""
    events = []
    for match in CELL.finditer(text.replace("\n", " ")):
        kind, day, month, year, hours, minutes = match.groups()
        shown = None if hours is None else int(hours) * 60 + int(minutes)
        events.append(Listed(kind, int(year), int(month), int(day), shown))
    return events


def calendar_years(first_year, last_year):
    """The years of the range; year 0, which the program accepts but which is
    no year of the calendar (1 BC is followed by AD 1), is left out."""
    return [year for year in range(first_year, last_year + 1) if year != 0]


def run_almanac(program, first_year, last_year):
    years = "y".join(f"{year}\n" for year in calendar_years(first_year, last_year)) + "n"
    result = subprocess.run([program], input=years.encode(), stdout=subprocess.PIPE, check=True)
    return result.stdout.decode()


# ----- True events ----------------------------------------------------------

def true_events(first_year, last_year):
    """{kind: sorted local JDs} of the true events from a little before the
    first year to a little after the last."""
    import ephem  # Debian's python3-ephem

    start = program_date_to_jdn(first_year, 1, 1) - 40 - 0.5 - DUBLIN_EPOCH_JD
    end = program_date_to_jdn(last_year, 12, 31) + 40 + 0.5 - DUBLIN_EPOCH_JD
    finders = {
        "full moon": ephem.next_full_moon,
        "new moon": ephem.next_new_moon,
        "vernal equinox": ephem.next_vernal_equinox,
        "summer solstice": ephem.next_summer_solstice,
        "autumnal equinox": ephem.next_autumnal_equinox,
        "winter solstice": ephem.next_winter_solstice,
    }
    events = {}
    for kind, find in finders.items():
        instants = []
        when = ephem.Date(start)
        while True:
            when = find(when)
            if float(when) > end:
                break
            instants.append(float(when) + DUBLIN_EPOCH_JD + LOCAL_OFFSET_DAYS)
            when = ephem.Date(float(when) + 1)
        events[kind] = instants
    return events


# ----- Pairing --------------------------------------------------------------

@dataclass
class Pair:
    listed: Listed
    true_jd: float  # local

    def day_offset(self):
        """Listed date minus the true event's date, in days."""
        true_jdn = math.floor(self.true_jd + 0.5)
        return self.listed.jdn() - true_jdn

    def minutes_error(self):
        """Listed time minus true time, in minutes; seasonal events only."""
        return (self.listed.local_jd() - self.true_jd) * 1440


def nearest(instants, jd):
    i = bisect.bisect_left(instants, jd)
    candidates = instants[max(i - 1, 0):i + 1]
    return min(candidates, key=lambda t: abs(t - jd))


def pair_events(listed, truth):
    """Pairs each listed event with the nearest true event of its kind; returns
    the pairs and, per kind, the true events no listing was paired with."""
    pairs = [Pair(event, nearest(truth[event.kind], event.local_jd())) for event in listed]
    paired = {(p.listed.kind, p.true_jd) for p in pairs}
    missed = {}
    for kind, instants in truth.items():
        missed[kind] = [t for t in instants if (kind, t) not in paired]
    return pairs, missed


def true_year(jd):
    return jdn_to_program_date(math.floor(jd + 0.5))[0]


# ----- Report ---------------------------------------------------------------

def century_of(year):
    return year // 100 * 100


def summary_rows(pairs, missed, first_year, last_year):
    rows = []
    for century in range(century_of(first_year), last_year + 1, 100):
        span = (max(century, first_year, 1 if century == 0 else century), min(century + 99, last_year))
        inside = [p for p in pairs if span[0] <= p.listed.year <= span[1]]
        if not inside:
            continue
        offsets = [p.day_offset() for p in inside]
        errors = [abs(p.minutes_error()) for p in inside if p.listed.kind in SEASONAL]
        lost = sum(1 for kind in KINDS for t in missed.get(kind, []) if span[0] <= true_year(t) <= span[1])
        rows.append({
            "years": f"{span[0]}..{span[1]}",
            "listed": len(inside),
            "on the day": sum(1 for o in offsets if o == 0) / len(inside),
            "1 day off": sum(1 for o in offsets if abs(o) == 1) / len(inside),
            "more": sum(1 for o in offsets if abs(o) > 1) / len(inside),
            "missed": lost,
            "median min": statistics.median(errors) if errors else float("nan"),
            "largest min": max(errors) if errors else float("nan"),
        })
    return rows


def format_table(rows):
    lines = [
        "| years | listed | on the true day | 1 day off | more than 1 day off | true events not listed "
        "| seasonal time error, median (min) | largest (min) |",
        "|---|---:|---:|---:|---:|---:|---:|---:|",
    ]
    for r in rows:
        lines.append(
            f"| {r['years']} | {r['listed']} | {r['on the day']:.1%} | {r['1 day off']:.1%} "
            f"| {r['more']:.1%} | {r['missed']} | {r['median min']:.0f} | {r['largest min']:.0f} |")
    return "\n".join(lines)


def draw(pairs, path, first_year, last_year):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import matplotlib.ticker

    colours = dict(zip(KINDS, ("#1f77b4", "#7f7f7f", "#2ca02c", "#d62728", "#ff7f0e", "#9467bd")))
    figure, (days, minutes) = plt.subplots(2, 1, figsize=(10, 7.5), sharex=True,
                                           gridspec_kw={"height_ratios": [1, 1]})
    for index, kind in enumerate(KINDS):
        chosen = [p for p in pairs if p.listed.kind == kind]
        if not chosen:
            continue
        # Each kind in a band of its own around the whole-day offsets.
        band = (index - 2.5) * 0.12
        days.scatter([p.listed.year for p in chosen], [p.day_offset() + band for p in chosen],
                     s=2, color=colours[kind], label=kind, rasterized=True, linewidths=0)
        if kind in SEASONAL:
            minutes.scatter([p.listed.year for p in chosen], [p.minutes_error() for p in chosen],
                            s=3, color=colours[kind], label=kind, rasterized=True, linewidths=0)
    days.set_ylabel("listed date minus true date (days)")
    days.set_yticks(sorted({p.day_offset() for p in pairs}))
    days.grid(axis="y", alpha=0.3)
    days.legend(loc="lower left", ncol=2, markerscale=5, fontsize=8, framealpha=0.9)
    # Symmetric log scale: errors of minutes near the present and of days
    # before Christ both stay readable.
    minutes.set_yscale("symlog", linthresh=30)
    minutes.set_yticks([-30, 0, 30, 100, 300, 1000, 3000])
    minutes.minorticks_off()
    minutes.get_yaxis().set_major_formatter(matplotlib.ticker.ScalarFormatter())
    minutes.set_ylabel("listed time minus true time (minutes)")
    minutes.set_xlabel("year (negative: before Christ, -1 is 1 BC)")
    minutes.axhline(0, color="black", linewidth=0.5)
    minutes.grid(alpha=0.3)
    minutes.set_ylim(-60, 8000)
    minutes.legend(loc="lower left", ncol=2, markerscale=5, fontsize=8, framealpha=0.9)
    minutes.set_xlim(first_year, last_year)
    figure.suptitle(f"almanac against PyEphem, {first_year} to {last_year}, Jerusalem mean solar time")
    figure.tight_layout()
    figure.savefig(path, dpi=110)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--from", dest="first", type=int, default=-1000)
    parser.add_argument("--to", dest="last", type=int, default=3000)
    parser.add_argument("--almanac", default="build/release/almanac")
    parser.add_argument("--plot", default="docs/accuracy.png", help="picture to write")
    parser.add_argument("--no-plot", action="store_true")
    args = parser.parse_args(argv)
    if args.first > args.last:
        parser.error("--from must not lie after --to")

    listed = parse_listing(run_almanac(args.almanac, args.first, args.last))
    truth = true_events(args.first, args.last)
    # True events a little outside the years pair with listings at the ends;
    # the rows count a missed event only in the years asked for.
    pairs, missed = pair_events(listed, truth)
    print(format_table(summary_rows(pairs, missed, args.first, args.last)))
    if not args.no_plot:
        Path(args.plot).parent.mkdir(parents=True, exist_ok=True)
        draw(pairs, args.plot, args.first, args.last)
        print(f"\npicture: {args.plot}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
