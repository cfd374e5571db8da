#!/usr/bin/env python3
"""tools/gen_gba_game_list.py run on a small software list in the source's own format."""

import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

GENERATOR = Path(__file__).resolve().parents[2] / "tools" / "gen_gba_game_list.py"


def software(name, serial=None, slot=None, features=()):
    info = '<info name="serial" value="%s" />' % serial if serial is not None else ""
    feats = "".join('<feature name="u%d" value="%s" />' % (i + 2, f) for i, f in enumerate(features))
    if slot is not None:
        feats += '<feature name="slot" value="%s" />' % slot
    return ('<software name="%s"><description>%s</description><year>2004</year><publisher>Maker</publisher>%s'
            '<part name="cart" interface="gba_cart">%s<dataarea name="rom" size="4194304" /></part></software>'
            % (name.lower().replace(" ", ""), name, info, feats))


# Boards with sensors, a clock or a video chip under slot names of their own, as the source has them.
SOURCE = "<softwarelist name=\"gba\">%s</softwarelist>" % "".join([
    software("Plain Flash", "AGB-AAAE-USA, AGB-AAAP-EUR (EAX03304096C), AGB-AAAP-EUR-1", "gba_flash_1m_rtc"),
    software("Sun Sensor", "AGB-BBBE-USA", "gba_sun", ["U2 4K/64K EEPROM [9854]", "U3 RTC [S3511]"]),
    software("Sun Sensor Demo", "AGB-BBBJ-JPN", "gba_sun"),
    software("Tilt Sensor", "AGB-CCCP", "gba_tilt", ["U3 4K/64K EEPROM [9853]"]),
    software("Gyro Sensor", "AGB-DDDE-USA", "gba_gyro", ["U2 256K FRAM [MB85R256S]"]),
    software("Video", "AGB-EEEE-USA", "gba_video"),
    software("No Slot", "AGB-P-FFFJ (RK238-J1)", None, ["U2 4K/64K EEPROM"]),
    software("Many Codes", "AGB-BE8E-USA, DIS-AGB-BE8E-USA, AGB-BE8U-AUS", "gba_sram"),
    software("No Code", "AGS-006"),
])


def c_text(literal):
    return re.sub(r"\\([0-7]{3}|.)", lambda m: chr(int(m[1], 8)) if len(m[1]) == 3 else m[1], literal)


class GeneratorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory() as folder:
            source, output = Path(folder) / "gba.xml", Path(folder) / "list.inc"
            source.write_text(SOURCE, encoding="utf-8")
            subprocess.run([sys.executable, str(GENERATOR), str(source), str(output)], check=True,
                           stdout=subprocess.DEVNULL)
            rows = [line for line in output.read_text(encoding="ascii").splitlines() if line.startswith("{")]
        cls.records = {}
        for row in rows:
            title, year, publisher, codes, rom_size, save_type = map(c_text, re.findall(r'"((?:[^"\\]|\\.)*)"', row))
            cls.records[title] = (codes, rom_size, save_type)
        cls.order = [c_text(re.match(r'\{"((?:[^"\\]|\\.)*)"', row)[1]) for row in rows]

    def test_every_entry_in_source_order(self):
        self.assertEqual(self.order, ["Plain Flash", "Sun Sensor", "Sun Sensor Demo", "Tilt Sensor", "Gyro Sensor",
                                      "Video", "No Slot", "Many Codes", "No Code"])

    def test_save_types(self):
        expected = {
            "Plain Flash": "gba_flash_1m_rtc",    # a save slot name stays
            "Sun Sensor": "gba_eeprom_64k",       # the chip its own board names
            "Sun Sensor Demo": "gba_eeprom_64k",  # the chip of the other entries of its board
            "Tilt Sensor": "gba_eeprom_4k",       # a chip label that tells the size
            "Gyro Sensor": "gba_sram",
            "Video": "",                           # a board without a save chip
            "No Slot": "gba_eeprom_64k",          # two sizes named, no telling label: the larger
            "Many Codes": "gba_sram",
            "No Code": "",
        }
        self.assertEqual({title: record[2] for title, record in self.records.items()}, expected)

    def test_game_codes_only(self):
        expected = {
            "Plain Flash": "AAAE, AAAP",
            "Sun Sensor": "BBBE",
            "No Slot": "FFFJ",
            "Many Codes": "BE8E, BE8U",
            "No Code": "",
        }
        self.assertEqual({title: self.records[title][0] for title in expected}, expected)


if __name__ == "__main__":
    unittest.main()
