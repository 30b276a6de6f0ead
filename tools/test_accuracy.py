"""The accuracy script's parsing, calendars and pairing, on a made-up listing;
no ephemeris is needed."""

import math
import unittest

import accuracy as a

LISTING = (
    "full moon at      9  2 1990             new moon at       1  1-2000             \n"
    "vernal equinox   20  3 2000   9:48                                              \n"
    "new moon at      31 12   -1             winter solstice  21 12 2000  15: 6      \n"
    "                                        full moon at      4 10 1582             \n"
)


class Parsing(unittest.TestCase):
    def test_every_cell_with_its_date_and_time(self):
        self.assertEqual(a.parse_listing(LISTING), [
            a.Listed("full moon", 1990, 2, 9),
            a.Listed("new moon", -2000, 1, 1),
            a.Listed("vernal equinox", 2000, 3, 20, 9 * 60 + 48),
            a.Listed("new moon", -1, 12, 31),
            a.Listed("winter solstice", 2000, 12, 21, 15 * 60 + 6),
            a.Listed("full moon", 1582, 10, 4),
        ])

    def test_start_up_texts_and_questions_are_no_cells(self):
        text = ("There may be a deviation of one day in the data, Jerusalem solar time\n"
                "Enter year (Enter 1 before Christ as -1, etc)\n\n"
                "Do you want to enter another year (Y/N)?\n")
        self.assertEqual(a.parse_listing(text), [])


class Calendars(unittest.TestCase):
    def test_the_program_s_dates(self):
        cases = {
            (1, 1, 1): 1721424,        # Julian
            (-1, 12, 31): 1721425,     # Gregorian, 1 BC is astronomical year 0
            (1582, 10, 4): 2299160,
            (1582, 10, 15): 2299161,
            (2000, 1, 1): 2451545,
            (-4714, 11, 24): 0,        # 4714 BC, the Gregorian start of the Julian days
        }
        for date, jdn in cases.items():
            with self.subTest(date=date):
                self.assertEqual(a.program_date_to_jdn(*date), jdn)

    def test_dates_of_day_numbers_round_trip(self):
        for jdn in list(range(1721000, 1722000)) + list(range(2299000, 2299400)) + [0, 2451545]:
            with self.subTest(jdn=jdn):
                self.assertEqual(a.program_date_to_jdn(*a.jdn_to_program_date(jdn)), jdn)


class Pairing(unittest.TestCase):
    def test_offsets_errors_and_missed_events(self):
        noon_2000_03_20 = a.program_date_to_jdn(2000, 3, 20)
        truth = {
            "full moon": [a.program_date_to_jdn(1990, 2, 10) - 0.5 + 3 / 24],  # 03:00 the next day
            "new moon": [],
            "vernal equinox": [noon_2000_03_20 - 0.5 + (9 * 60 + 58) / 1440],  # 9:58
            "summer solstice": [noon_2000_03_20 + 93],
            "autumnal equinox": [],
            "winter solstice": [],
        }
        listed = [a.Listed("full moon", 1990, 2, 9), a.Listed("vernal equinox", 2000, 3, 20, 9 * 60 + 48)]
        pairs, missed = a.pair_events(listed, truth)
        self.assertEqual([p.day_offset() for p in pairs], [-1, 0])
        self.assertAlmostEqual(pairs[1].minutes_error(), -10, places=6)
        self.assertEqual(len(missed["summer solstice"]), 1)
        self.assertEqual(missed["full moon"], [])

        rows = a.summary_rows(pairs, missed, 1990, 2000)
        self.assertEqual([r["listed"] for r in rows], [1, 1])
        self.assertEqual(rows[0]["1 day off"], 1.0)
        self.assertEqual(rows[1]["on the day"], 1.0)
        self.assertEqual(rows[1]["missed"], 1)
        self.assertAlmostEqual(rows[1]["median min"], 10, places=6)
        self.assertTrue(math.isnan(rows[0]["median min"]))


if __name__ == "__main__":
    unittest.main()
