/*
 * Exercises the Settings widget through its combos, labels and stored fields. A user's pick is
 * imitated by moving a list to a row and emitting activated by hand. The tests check the GB
 * defaults, every row's text and stored value for each system type and GBA save type, and the
 * script name for each mapper row. They also check how switching or re-picking the system type
 * resets only the shown type, and how a new save type refills the save sizes. Further checks cover
 * setting a row by value, an unknown system type, and the verify box. The last test pins the order
 * of Settings' own meta-methods and calls one getter by name.
 */
#include "settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMetaMethod>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// Lists the visible text of every row, in order.
QStringList entries(const QComboBox *combo)
{
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    return names;
}

// What a user's pick does: the list moves to the row, then emits activated.
void choose(QComboBox *combo, int position)
{
    // setCurrentIndex does not send activated, a signal Qt emits only for user choices, so it is
    // emitted here by hand.
    combo->setCurrentIndex(position);
    emit combo->activated(position);
}

// A row's shown text and the value expected in the Settings field once that row is picked.
struct Row {
    const char *name;
    int value;
};

// One list to check: the system type to show, the list's rows, and a pointer to the field that
// picking a row should set.
struct ListCase {
    const char *what;
    int sysType;
    int gbaRamTypePosition; // for the GBA save-size list: the save type chosen first; else -1
    int list;               // 1, 2 or 3
    std::vector<Row> rows;
    // A pointer to a Settings member, read as s.*field, so one loop can check any of the stored
    // sizes or types.
    int32_t Settings::*field;
};

// Maps 1 and 2 to their combos; any other number, not just 3, gives item3Combo.
QComboBox *list(Settings &s, int n)
{
    return n == 1 ? s.item1Combo : n == 2 ? s.item2Combo : s.item3Combo;
}

} // namespace

TEST(Settings, StartsAtTheGbDefaults)
{
    Settings s(nullptr);
    EXPECT_EQ(s.title(), "Settings");
    EXPECT_EQ(entries(s.sysTypeCombo), QStringList({"GB/GBC", "GBA"}));
    EXPECT_EQ(s.sysTypeCombo->currentIndex(), 0);
    EXPECT_EQ(s.sysTypeLabel->text(), "SYS TYPE:");
    EXPECT_EQ(s.item1Label->text(), "MBC TYPE:");
    EXPECT_EQ(s.item2Label->text(), "ROM SIZE:");
    EXPECT_EQ(s.item3Label->text(), "RAM SIZE:");
    EXPECT_EQ(s.item1Combo->currentText(), "MBC5");
    EXPECT_EQ(s.item2Combo->currentText(), "256 Kbit");
    EXPECT_EQ(s.item3Combo->currentText(), "512 B");
    EXPECT_EQ(s.sysType, 0);
    // 4 is the MBC5 row's value in the mapper list.
    EXPECT_EQ(s.mbcType, 4);
    EXPECT_EQ(s.gbRomSize, 0x8000);
    EXPECT_EQ(s.gbRamSize, 0x200);
    EXPECT_EQ(s.getMbcScript(), "gb_mbc5.nut");
    EXPECT_EQ(s.verifyCheck->text(), "Verify the data after writing");
    EXPECT_FALSE(s.verifyCheck->isChecked());
    EXPECT_FALSE(s.checkType);
    // No combo is editable, so only the listed rows can be chosen.
    for (QComboBox *combo : {s.sysTypeCombo, s.item1Combo, s.item2Combo, s.item3Combo})
        EXPECT_FALSE(combo->isEditable());
}

TEST(Settings, EveryRowOfEveryListStoresItsValue)
{
    const ListCase cases[] = {
        {"GB mapper", 0, -1, 1,
         {{"NONE", 0}, {"MBC1", 1}, {"MBC2", 2}, {"MBC3", 3}, {"MBC5", 4}, {"MBC7", 5}, {"TAMA5", 6}, {"HuC1", 7}},
         &Settings::mbcType},
        {"GB ROM", 0, -1, 2,
         {{"256 Kbit", 0x8000}, {"512 Kbit", 0x10000}, {"1 Mbit", 0x20000}, {"2 Mbit", 0x40000},
          {"4 Mbit", 0x80000}, {"8 Mbit", 0x100000}, {"16 Mbit", 0x200000}, {"32 Mbit", 0x400000},
          {"64 Mbit", 0x800000}},
         &Settings::gbRomSize},
        {"GB RAM", 0, -1, 3,
         {{"512 B", 0x200}, {"8 K", 0x2000}, {"32 K", 0x8000}, {"64 K", 0x10000}, {"128 K", 0x20000}},
         &Settings::gbRamSize},
        {"GBA ROM", 1, -1, 1,
         {{"8 Mb", 0x100000}, {"16 Mb", 0x200000}, {"32 Mb", 0x400000}, {"64 Mb", 0x800000},
          {"128 Mb", 0x1000000}, {"256 Mb", 0x2000000}, {"512 Mb", 0x4000000}},
         &Settings::gbaRomSize},
        {"GBA save type", 1, -1, 2, {{"SRAM", 0}, {"FLASH", 1}, {"EEP", 2}}, &Settings::gbaRamType},
        {"GBA SRAM sizes", 1, 0, 3, {{"32 K", 0x8000}, {"64 K", 0x10000}}, &Settings::gbaRamSize},
        {"GBA FLASH sizes", 1, 1, 3, {{"64 K", 0x10000}, {"128 K", 0x20000}}, &Settings::gbaRamSize},
        {"GBA EEP sizes", 1, 2, 3, {{"512 B", 0x200}, {"8 K", 0x2000}}, &Settings::gbaRamSize},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.what);
        Settings s(nullptr);
        // The lists depend on the system type, so it is chosen first; choosing 0 while GB is shown
        // still resets the GB rows.
        choose(s.sysTypeCombo, c.sysType);
        if (c.gbaRamTypePosition >= 0)
            choose(s.item2Combo, c.gbaRamTypePosition);
        QStringList names;
        for (const Row &r : c.rows)
            names << r.name;
        ASSERT_EQ(entries(list(s, c.list)), names);
        // Backwards, so that every row's value differs from the one stored before it.
        for (int i = int(c.rows.size()) - 1; i >= 0; --i) {
            choose(list(s, c.list), i);
            // The field must hold the value of the row just picked.
            EXPECT_EQ(s.*c.field, c.rows[i].value) << c.rows[i].name;
        }
    }
}

TEST(Settings, MapperRowsNameTheirScripts)
{
    // The entries are in row order, so row 0, NONE, names gb_mbc0.nut.
    const char *scripts[] = {"gb_mbc0.nut", "gb_mbc1.nut", "gb_mbc2.nut", "gb_mbc3.nut",
                             "gb_mbc5.nut", "gb_mbc7.nut", "gb_tama5.nut", "gb_huc1.nut"};
    Settings s(nullptr);
    for (int i = 0; i < int(std::size(scripts)); ++i) {
        choose(s.item1Combo, i);
        EXPECT_EQ(s.getMbcScript(), scripts[i]);
    }
}

TEST(Settings, SwitchingTheSystemTypeResetsOnlyTheShownType)
{
    Settings s(nullptr);
    // GB is set to MBC1, row 3 of ROM (0x40000) and row 2 of RAM (0x8000) before switching.
    choose(s.item1Combo, 1);
    choose(s.item2Combo, 3);
    choose(s.item3Combo, 2);

    choose(s.sysTypeCombo, 1);
    EXPECT_EQ(s.sysType, 1);
    EXPECT_EQ(s.item1Label->text(), "ROM SIZE:");
    EXPECT_EQ(s.item2Label->text(), "RAM TYPE:");
    EXPECT_EQ(s.item3Label->text(), "RAM SIZE:");
    EXPECT_EQ(s.gbaRomSize, 0x100000);
    EXPECT_EQ(s.gbaRamType, 0);
    EXPECT_EQ(s.gbaRamSize, 0x8000);
    EXPECT_EQ(entries(s.item3Combo), QStringList({"32 K", "64 K"}));
    // The first list now holds the GBA ROM sizes and is back at its first row.
    EXPECT_EQ(s.item1Combo->currentIndex(), 0);
    // The GB values stay as the user left them while GBA is shown.
    EXPECT_EQ(s.mbcType, 1);
    EXPECT_EQ(s.gbRomSize, 0x40000);
    EXPECT_EQ(s.gbRamSize, 0x8000);

    // The GBA lists are set to row 2 of ROM (0x400000), FLASH, and row 1 of FLASH sizes (0x20000).
    // Switching back to GB resets GB to its defaults and leaves these values alone.
    choose(s.item1Combo, 2);
    choose(s.item2Combo, 1);
    choose(s.item3Combo, 1);
    choose(s.sysTypeCombo, 0);
    EXPECT_EQ(s.item1Label->text(), "MBC TYPE:");
    EXPECT_EQ(s.item1Combo->currentText(), "MBC5");
    EXPECT_EQ(s.mbcType, 4);
    EXPECT_EQ(s.gbRomSize, 0x8000);
    EXPECT_EQ(s.gbRamSize, 0x200);
    EXPECT_EQ(s.gbaRomSize, 0x400000);
    EXPECT_EQ(s.gbaRamType, 1);
    EXPECT_EQ(s.gbaRamSize, 0x20000);

    // Picking the type already shown resets it too.
    choose(s.item2Combo, 4);
    choose(s.sysTypeCombo, 0);
    EXPECT_EQ(s.gbRomSize, 0x8000);
    EXPECT_EQ(s.item2Combo->currentIndex(), 0);
    choose(s.sysTypeCombo, 1);
    // EEP is picked, then GBA is chosen again, which returns the save type to SRAM with SRAM's
    // sizes.
    choose(s.item2Combo, 2);
    choose(s.sysTypeCombo, 1);
    EXPECT_EQ(s.gbaRamType, 0);
    EXPECT_EQ(s.gbaRamSize, 0x8000);
    EXPECT_EQ(entries(s.item3Combo), QStringList({"32 K", "64 K"}));
}

TEST(Settings, ANewSaveTypeRefillsTheSaveSizes)
{
    Settings s(nullptr);
    choose(s.sysTypeCombo, 1);
    // FLASH offers 64 K and 128 K, and the refill selects row 0, storing 0x10000.
    choose(s.item2Combo, 1);
    EXPECT_EQ(entries(s.item3Combo), QStringList({"64 K", "128 K"}));
    EXPECT_EQ(s.item3Combo->currentIndex(), 0);
    EXPECT_EQ(s.gbaRamSize, 0x10000);
    choose(s.item3Combo, 1);
    EXPECT_EQ(s.gbaRamSize, 0x20000);
    // EEP's list replaces FLASH's, and its first row stores 0x200.
    choose(s.item2Combo, 2);
    EXPECT_EQ(entries(s.item3Combo), QStringList({"512 B", "8 K"}));
    EXPECT_EQ(s.gbaRamSize, 0x200);
    // The ROM size is not touched by the save type.
    EXPECT_EQ(s.gbaRomSize, 0x100000);
}

// Each setItemNValue selects the row whose value equals its argument. A value with no row leaves
// both the list and the stored field as they were.
TEST(Settings, SettingByValueSelectsTheRowOrLeavesEverythingAlone)
{
    Settings s(nullptr);
    s.setItem1Value(3);
    EXPECT_EQ(s.item1Combo->currentText(), "MBC3");
    EXPECT_EQ(s.mbcType, 3);
    EXPECT_EQ(s.getMbcScript(), "gb_mbc3.nut");
    s.setItem2Value(0x100000);
    EXPECT_EQ(s.item2Combo->currentText(), "8 Mbit");
    EXPECT_EQ(s.gbRomSize, 0x100000);
    s.setItem3Value(0x8000);
    EXPECT_EQ(s.item3Combo->currentText(), "32 K");
    EXPECT_EQ(s.gbRamSize, 0x8000);

    s.setItem3Value(0x800);     // 2 KiB: no row
    s.setItem2Value(0x1000000); // beyond the GB list
    // Only 8 mapper rows exist, so value 9 matches none of them.
    s.setItem1Value(9);
    EXPECT_EQ(s.item3Combo->currentText(), "32 K");
    EXPECT_EQ(s.gbRamSize, 0x8000);
    EXPECT_EQ(s.item2Combo->currentText(), "8 Mbit");
    EXPECT_EQ(s.gbRomSize, 0x100000);
    EXPECT_EQ(s.mbcType, 3);

    s.sysType = 1;
    // Switches to the GBA lists by setting the field and refilling the combos directly, without a
    // user's pick.
    s.fillItems(1);
    // 0x20000 is not among SRAM's sizes, so row 0 and 0x8000 remain.
    s.setItem3Value(0x20000); // SRAM offers 32 K and 64 K only
    EXPECT_EQ(s.item3Combo->currentIndex(), 0);
    EXPECT_EQ(s.gbaRamSize, 0x8000);
    s.setItem3Value(0x10000);
    EXPECT_EQ(s.item3Combo->currentIndex(), 1);
    EXPECT_EQ(s.gbaRamSize, 0x10000);

    // The save type refills the sizes, so it must come before the size.
    s.setItem2Value(1);
    EXPECT_EQ(s.item2Combo->currentText(), "FLASH");
    EXPECT_EQ(s.gbaRamType, 1);
    // Picking FLASH refilled the sizes at row 0, which is 64 K, so 0x10000 is stored.
    EXPECT_EQ(s.gbaRamSize, 0x10000);
    s.setItem3Value(0x20000);
    EXPECT_EQ(s.item3Combo->currentIndex(), 1);
    EXPECT_EQ(s.item3Combo->currentText(), "128 K");
    EXPECT_EQ(s.gbaRamSize, 0x20000);
    s.setItem1Value(0x800000);
    EXPECT_EQ(s.item1Combo->currentText(), "64 Mb");
    EXPECT_EQ(s.gbaRomSize, 0x800000);

    s.setItem2Value(5); // no such save type
    // Both the type and FLASH's size list survive the unmatched value.
    EXPECT_EQ(s.gbaRamType, 1);
    EXPECT_EQ(entries(s.item3Combo), QStringList({"64 K", "128 K"}));
}

// System type 2 leaves the first list empty and its label as GB's, so neither a row pick nor a
// value can change mbcType from its default of 4.
TEST(Settings, AnUnknownSystemTypeChangesNoValue)
{
    Settings s(nullptr);
    s.setSysType(2);
    EXPECT_EQ(s.item1Combo->count(), 0);
    EXPECT_EQ(s.item1Label->text(), "MBC TYPE:");
    s.setItem1(0);
    s.setItem1Value(0);
    EXPECT_EQ(s.mbcType, 4);
}

// checkType follows the box in both directions, and switching the system type does not clear
// either.
TEST(Settings, TheVerifyBoxFollowsTheUserAcrossSystemTypes)
{
    Settings s(nullptr);
    s.verifyCheck->setChecked(true);
    EXPECT_TRUE(s.checkType);
    choose(s.sysTypeCombo, 1);
    EXPECT_TRUE(s.checkType);
    EXPECT_TRUE(s.verifyCheck->isChecked());
    s.verifyCheck->setChecked(false);
    EXPECT_FALSE(s.checkType);
}

TEST(Settings, SlotsAreOfferedInTheirOrder)
{
    const QMetaObject &meta = Settings::staticMetaObject;
    QStringList names;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        names << meta.method(i).methodSignature();
    // The getters are listed among Settings' own meta-methods, which is what lets one be called by
    // name below.
    EXPECT_EQ(names, QStringList({"setSysType(int)", "setItem2(int)", "setItem1(int)", "setItem3(int)",
                                  "setCheck(int)", "getSysType()", "getMbcType()", "getMbcScript()",
                                  "getGbRomSize()", "getGbRamSize()", "getGbaRamType()", "getGbaRomSize()",
                                  "getGbaRamSize()", "getCheckType()"}));

    Settings s(nullptr);
    QString script;
    // Q_RETURN_ARG receives the getter's QString result; the call succeeds only if the name
    // resolves.
    ASSERT_TRUE(QMetaObject::invokeMethod(&s, "getMbcScript", Q_RETURN_ARG(QString, script)));
    EXPECT_EQ(script, "gb_mbc5.nut");
}
