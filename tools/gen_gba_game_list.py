#!/usr/bin/env python3
"""Generate data/gba_game_list.inc, the built-in GBA game list, from a MAME GBA software list.

Source: Debian's mame-data package, /usr/share/games/mame/hash/gba.xml (license CC0-1.0).
Each cartridge entry becomes one GameListRecord initializer row, in the file's own order.
Texts stay UTF-8; a text longer than its field is cut at a character boundary so that the
field keeps at least one zero byte.

The codes field holds the four-letter game codes of the entry's product codes ("BE8E, BE8U"
for "AGB-BE8E-USA, DIS-AGB-BE8E-USA, AGB-BE8U-AUS"), which is what a header holds and fits.
The save type is the entry's slot name where that names a save chip; boards with sensors, a
clock or a video chip have slot names of their own, and for them the save type comes from the
save chip that the entry's part features name, else from the one that the other entries of
the same board name.

    python3 tools/gen_gba_game_list.py [gba.xml] [output.inc]
"""

import re
import sys
import xml.etree.ElementTree as ET
from collections import Counter
from pathlib import Path

DEFAULT_SOURCE = "/usr/share/games/mame/hash/gba.xml"
DEFAULT_OUTPUT = Path(__file__).resolve().parent.parent / "data" / "gba_game_list.inc"

# (field, width in bytes) in record order; must match GameListRecord.
FIELDS = [
    ("title", 140),
    ("year", 10),
    ("publisher", 30),
    ("codes", 40),
    ("romSizeText", 10),
    ("saveTypeText", 20),
]


# Slot names that name a save chip; the program maps them to a save size and kind.
SAVE_SLOT_PREFIXES = ("gba_sram", "gba_eeprom", "gba_flash")

# A save chip as part features name it: "U2 4K/64K EEPROM [9854]", "U2 256K FRAM [MB85R256S]".
SAVE_CHIP = re.compile(r"\b(?P<sizes>\d+[KM](?:/\d+[KM])*) (?P<kind>EEPROM|FLASH|FRAM|SRAM)\b"
                       r"(?:.*\[(?P<label>[^\]]*)\])?")

# Chip labels that tell which of the sizes a chip text names is fitted: across the source's
# own entries, 9853 sits only on boards of slot gba_eeprom_4k and 9854 only on gba_eeprom_64k.
SAVE_TYPE_BY_LABEL = {"9853": "gba_eeprom_4k", "9854": "gba_eeprom_64k"}

# (kind, size in Kbit) to save type. A text naming two sizes and no telling label gets the
# larger, so that no save is cut short. A chip missing here stops the generator.
SAVE_TYPE_BY_CHIP = {
    ("EEPROM", 4): "gba_eeprom_4k",
    ("EEPROM", 64): "gba_eeprom_64k",
    ("FRAM", 256): "gba_sram",
    ("SRAM", 256): "gba_sram",
}


def kbit(size):
    return int(size[:-1]) * (1024 if size.endswith("M") else 1)


def chip_save_type(part):
    """The save type of the save chip that the part's features name, or None."""
    for feature in part.findall("feature"):
        if feature.get("name") == "slot":
            continue
        chip = SAVE_CHIP.search(feature.get("value", ""))
        if chip is None:
            continue
        if chip["label"] in SAVE_TYPE_BY_LABEL:
            return SAVE_TYPE_BY_LABEL[chip["label"]]
        largest = max(kbit(size) for size in chip["sizes"].split("/"))
        try:
            return SAVE_TYPE_BY_CHIP[(chip["kind"], largest)]
        except KeyError:
            sys.exit("no save type for the chip %r" % feature.get("value"))
    return None


def board_save_types(parts):
    """Save type of each board slot whose entries name one save type between them."""
    named = {}
    for part in parts:
        slot = slot_name(part)
        if not slot or slot.startswith(SAVE_SLOT_PREFIXES):
            continue
        chip = chip_save_type(part)
        if chip:
            named.setdefault(slot, set()).add(chip)
    return {slot: types.pop() for slot, types in named.items() if len(types) == 1}


def save_type(part, boards):
    slot = slot_name(part)
    if slot.startswith(SAVE_SLOT_PREFIXES):
        return slot
    return chip_save_type(part) or boards.get(slot, "")


def game_codes(serial):
    """The four-letter game codes of a product code list, in order and each once."""
    codes = []
    for product in serial.split(","):
        # "AGB-BJBP-EUR (EAX03304096C)", "DIS-AGB-BE8E-USA", "AGB-P-AGRJ": the first part of four
        # letters or digits after the prefix is the game code.
        parts = re.split(r"[-_]", product.split("(")[0].strip())[1:]
        code = next((p for p in parts if re.fullmatch(r"[A-Z0-9]{4}", p)), None)
        if code and code not in codes:
            codes.append(code)
    return ", ".join(codes)


def fit(text, width):
    """Returns (bytes of at most width - 1, whether the text was cut), cut on a UTF-8 boundary."""
    data = text.encode("utf-8")
    limit = width - 1
    if len(data) <= limit:
        return data, False
    cut = limit
    while cut > 0 and (data[cut] & 0xC0) == 0x80:
        cut -= 1
    return data[:cut], True


def c_literal(data):
    # Octal escapes take at most three digits, so a following digit can never join them;
    # '?' is escaped so that no trigraph can form.
    out = ['"']
    for b in data:
        ch = chr(b)
        if ch in '"\\?':
            out.append("\\" + ch)
        elif 0x20 <= b < 0x7F:
            out.append(ch)
        else:
            out.append("\\%03o" % b)
    out.append('"')
    return "".join(out)


def slot_name(part):
    slot = part.find("feature[@name='slot']")
    return slot.get("value", "") if slot is not None else ""


def entry_fields(software, part, boards):
    serial = software.find("info[@name='serial']")
    rom = part.find("dataarea[@name='rom']")
    return {
        "title": (software.findtext("description") or "").strip(),
        "year": (software.findtext("year") or "").strip(),
        "publisher": (software.findtext("publisher") or "").strip(),
        "codes": game_codes(serial.get("value", "")) if serial is not None else "",
        # Sizes are written in decimal or 0x-hex in the source; the list holds decimal digits.
        "romSizeText": str(int(rom.get("size"), 0)) if rom is not None else "",
        "saveTypeText": save_type(part, boards),
    }


def main(argv):
    source = argv[1] if len(argv) > 1 else DEFAULT_SOURCE
    output = Path(argv[2]) if len(argv) > 2 else DEFAULT_OUTPUT

    root = ET.parse(source).getroot()
    entries = []
    for software in root.iter("software"):
        part = software.find("part[@interface='gba_cart']")
        if part is not None:
            entries.append((software, part))
    boards = board_save_types(part for _, part in entries)
    rows = []
    cut_entries = 0
    cut_per_field = {name: 0 for name, _ in FIELDS}
    from_chips = Counter()
    for software, part in entries:
        values = entry_fields(software, part, boards)
        if values["saveTypeText"] and values["saveTypeText"] != slot_name(part):
            from_chips[values["saveTypeText"]] += 1
        literals = []
        was_cut = False
        for name, width in FIELDS:
            data, cut = fit(values[name], width)
            if cut:
                cut_per_field[name] += 1
                was_cut = True
            literals.append(c_literal(data))
        cut_entries += was_cut
        rows.append("{" + ", ".join(literals) + "},\n")

    with open(output, "w", encoding="ascii", newline="\n") as f:
        f.write("// Generated by tools/gen_gba_game_list.py from MAME's GBA software list\n")
        f.write("// (hash/gba.xml of Debian's mame-data, license CC0-1.0). Do not edit by hand.\n")
        f.write("// Fields: title, year, publisher, game codes, romSizeText, saveTypeText (UTF-8).\n")
        f.writelines(rows)

    detail = ", ".join("%s %d" % (name, n) for name, n in cut_per_field.items() if n)
    print("%d records, %d entries cut (%s)" % (len(rows), cut_entries, detail or "none"))
    print("save types from a save chip: %s" % (", ".join("%s %d" % item for item in sorted(from_chips.items())) or "none"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
