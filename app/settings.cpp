/*
 * Settings panel with a system combo and three item combos whose meaning depends on the system:
 * under GB they hold MBC, ROM size and RAM size, under GBA ROM size, save type and save size. Each
 * combo is filled from a static table, and a choice, by the user's row or by a preset value, goes
 * through bindingFor() to the table and the field it sets. Changing the system refills all three
 * lists with defaults; under GBA a new save type refills the save sizes.
 */
#include "settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <iterator>

namespace {

// presetSystem() selects the system row by the SYSTYPE value and setSysType() stores the row index
// as one, so each row's position must equal its constant.
const ItemEntry sysTypeRows[] = {
    {0, SYSTYPE_GB, "GB/GBC", ""},
    {1, SYSTYPE_GBA, "GBA", ""},
};

// The script column names the file under the mapper folder that getMbcScript() returns for the
// selected row.
const ItemEntry mbcRows[] = {
    {0, 0, "NONE", "gb_mbc0.nut"},
    {1, 1, "MBC1", "gb_mbc1.nut"},
    {2, 2, "MBC2", "gb_mbc2.nut"},
    {3, 3, "MBC3", "gb_mbc3.nut"},
    {4, 4, "MBC5", "gb_mbc5.nut"},
    {5, 5, "MBC7", "gb_mbc7.nut"},
    {6, 6, "TAMA5", "gb_tama5.nut"},
    {7, 7, "HuC1", "gb_huc1.nut"},
};

const ItemEntry gbRomRows[] = {
    {0, 0x8000, "256 Kbit", ""},
    {1, 0x10000, "512 Kbit", ""},
    {2, 0x20000, "1 Mbit", ""},
    {3, 0x40000, "2 Mbit", ""},
    {4, 0x80000, "4 Mbit", ""},
    {5, 0x100000, "8 Mbit", ""},
    {6, 0x200000, "16 Mbit", ""},
    {7, 0x400000, "32 Mbit", ""},
    {8, 0x800000, "64 Mbit", ""},
};

// No row holds 0, so a RAM size of 0 would match nothing; the Info button skips presetting it.
const ItemEntry gbRamRows[] = {
    {0, 0x200, "512 B", ""},
    {1, 0x2000, "8 K", ""},
    {2, 0x8000, "32 K", ""},
    {3, 0x10000, "64 K", ""},
    {4, 0x20000, "128 K", ""},
};

const ItemEntry gbaRomRows[] = {
    {0, 0x100000, "8 Mb", ""},
    {1, 0x200000, "16 Mb", ""},
    {2, 0x400000, "32 Mb", ""},
    {3, 0x800000, "64 Mb", ""},
    {4, 0x1000000, "128 Mb", ""},
    {5, 0x2000000, "256 Mb", ""},
    {6, 0x4000000, "512 Mb", ""},
};

const ItemEntry gbaRamTypeRows[] = {
    {0, 0, "SRAM", ""},
    {1, 1, "FLASH", ""},
    {2, 2, "EEP", ""},
};

// Only two adjacent rows show at a time, from the row picked for the save type: SRAM 32 K and 64
// K, FLASH 64 K and 128 K, EEP 512 B and 8 K; NONE is never offered.
const ItemEntry gbaRamSizeRows[] = {
    {0, 0, "NONE", ""},
    {1, 0x200, "512 B", ""},
    {2, 0x2000, "8 K", ""},
    {3, 0x8000, "32 K", ""},
    {4, 0x10000, "64 K", ""},
    {5, 0x20000, "128 K", ""},
};

// Adds each row's name in table order, so combo index i stands for rows[i]; it appends, so callers
// clear the combo first.
void fillCombo(QComboBox *combo, const ItemTable &items)
{
    for (int i = 0; i < items.count; ++i)
        combo->addItem(QString::fromLatin1(items.rows[i].name));
    combo->setCurrentIndex(0);
}

} // namespace

const ItemTable sysTypeItems = {sysTypeRows, int(std::size(sysTypeRows))};
const ItemTable mbcItems = {mbcRows, int(std::size(mbcRows))};
const ItemTable gbRomItems = {gbRomRows, int(std::size(gbRomRows))};
const ItemTable gbRamItems = {gbRamRows, int(std::size(gbRamRows))};
const ItemTable gbaRomItems = {gbaRomRows, int(std::size(gbaRomRows))};
const ItemTable gbaRamTypeItems = {gbaRamTypeRows, int(std::size(gbaRamTypeRows))};
const ItemTable gbaRamSizeItems = {gbaRamSizeRows, int(std::size(gbaRamSizeRows))};

Settings::Settings(QWidget *parent) : QGroupBox(tr("Settings"), parent)
{
    labelColumn = new QVBoxLayout;
    comboColumn = new QVBoxLayout;
    checkColumn = new QVBoxLayout;
    comboRow = new QHBoxLayout;
    mainLayout = new QVBoxLayout;

    sysTypeLabel = new QLabel(tr("SYS TYPE:"), this);
    item1Label = new QLabel(tr("MBC TYPE:"), this);
    item2Label = new QLabel(tr("ROM SIZE:"), this);
    item3Label = new QLabel(tr("RAM SIZE:"), this);

    sysTypeCombo = new QComboBox(this);
    item1Combo = new QComboBox(this);
    item2Combo = new QComboBox(this);
    item3Combo = new QComboBox(this);

    verifyCheck = new QCheckBox(tr("Verify the data after writing"), this);
    checkType = false;

    fillCombo(sysTypeCombo, sysTypeItems);
    sysType = SYSTYPE_GB;
    fillItems(SYSTYPE_GB);

    labelColumn->addWidget(sysTypeLabel);
    labelColumn->addWidget(item1Label);
    labelColumn->addWidget(item2Label);
    labelColumn->addWidget(item3Label);
    comboColumn->addWidget(sysTypeCombo);
    comboColumn->addWidget(item1Combo);
    comboColumn->addWidget(item2Combo);
    comboColumn->addWidget(item3Combo);
    checkColumn->addWidget(verifyCheck);
    comboRow->addLayout(labelColumn);
    comboRow->addLayout(comboColumn);
    mainLayout->addLayout(comboRow);
    mainLayout->addLayout(checkColumn);
    setLayout(mainLayout);

    // activated fires only on a user's choice; selections made in code do not reach these slots.
    connect(sysTypeCombo, SIGNAL(activated (int)), this, SLOT(setSysType (int)));
    connect(item1Combo, SIGNAL(activated (int)), this, SLOT(setItem1 (int)));
    connect(item2Combo, SIGNAL(activated (int)), this, SLOT(setItem2 (int)));
    connect(item3Combo, SIGNAL(activated (int)), this, SLOT(setItem3 (int)));
    connect(verifyCheck, SIGNAL(stateChanged(int)), this, SLOT(setCheck (int)));
}

void Settings::fillItems(int type)
{
    if (type == SYSTYPE_GB) {
        item1Label->setText(tr("MBC TYPE:"));
        item2Label->setText(tr("ROM SIZE:"));
        item3Label->setText(tr("RAM SIZE:"));
    } else if (type == SYSTYPE_GBA) {
        item1Label->setText(tr("ROM SIZE:"));
        item2Label->setText(tr("RAM TYPE:"));
        item3Label->setText(tr("RAM SIZE:"));
    }

    item1Combo->clear();
    item2Combo->clear();
    item3Combo->clear();

    if (type == SYSTYPE_GB) {
        fillCombo(item1Combo, mbcItems);
        // MBC defaults to row 4 (MBC5); ROM and RAM default to their first rows, 256 Kbit and 512
        // B.
        item1Combo->setCurrentIndex(4);
        mbcType = mbcItems.rows[4].value;
        fillCombo(item2Combo, gbRomItems);
        gbRomSize = gbRomItems.rows[0].value;
        fillCombo(item3Combo, gbRamItems);
        gbRamSize = gbRamItems.rows[0].value;
    } else if (type == SYSTYPE_GBA) {
        fillCombo(item1Combo, gbaRomItems);
        gbaRomSize = gbaRomItems.rows[0].value;
        fillCombo(item2Combo, gbaRamTypeItems);
        gbaRamType = gbaRamTypeItems.rows[0].value;
        fillGbaRamSizes(gbaRamType);
    }
}

void Settings::fillGbaRamSizes(int ramType)
{
    // Indexed by save type 0-2; any other type keeps the previous first row.
    static const int32_t firstRowOfType[] = {3, 4, 1}; // SRAM, FLASH, EEP
    if (ramType >= 0 && ramType < 3)
        gbaRamFirst = firstRowOfType[ramType];

    item3Combo->clear();
    // A two-row slice: FLASH starts at row 4, offering 64 K and 128 K, and the size defaults to 64
    // K.
    fillCombo(item3Combo, {gbaRamSizeItems.rows + gbaRamFirst, 2});
    gbaRamSize = gbaRamSizeItems.rows[gbaRamFirst].value;
}

QComboBox *Settings::comboFor(int list) const
{
    return list == 1 ? item1Combo : list == 2 ? item2Combo : item3Combo;
}

// Gives the table shown in list 1-3 and the field a choice there sets; false under any other
// system. list indexes the arrays unchecked, so only 1-3 may be passed.
bool Settings::bindingFor(int list, ItemTable &table, int32_t *&field)
{
    const int row = list - 1;
    if (sysType == SYSTYPE_GB) {
        const ItemTable tables[] = {mbcItems, gbRomItems, gbRamItems};
        int32_t *const fields[] = {&mbcType, &gbRomSize, &gbRamSize};
        table = tables[row];
        field = fields[row];
        return true;
    }
    if (sysType == SYSTYPE_GBA) {
        // The same slice fillGbaRamSizes showed, so a combo row maps to the right save size.
        const ItemTable tables[] = {gbaRomItems, gbaRamTypeItems, {gbaRamSizeItems.rows + gbaRamFirst, 2}};
        int32_t *const fields[] = {&gbaRomSize, &gbaRamType, &gbaRamSize};
        table = tables[row];
        field = fields[row];
        return true;
    }
    return false;
}

// Under GBA a new save type changes which save sizes are offered.
void Settings::afterChoice(int list)
{
    // Refilling also sets gbaRamSize to the new list's first size, dropping the earlier one.
    if (sysType == SYSTYPE_GBA && list == 2)
        fillGbaRamSizes(gbaRamType);
}

void Settings::chooseRow(int list, int index)
{
    ItemTable table;
    int32_t *field;
    if (!bindingFor(list, table, field) || index < 0 || index >= table.count)
        return;
    *field = table.rows[index].value;
    afterChoice(list);
}

void Settings::chooseValue(int list, int value)
{
    ItemTable table;
    int32_t *field;
    if (!bindingFor(list, table, field))
        return;
    // Only an exact value selects a row: under GB, 0x40000 on list 2 picks row 3 (2 Mbit). Under
    // GBA list 3 searches only the two shown sizes, so 8 K after SRAM changes nothing.
    for (int i = 0; i < table.count; ++i) {
        if (table.rows[i].value == value) {
            // setCurrentIndex() emits no activated signal, so the field is set here by hand.
            comboFor(list)->setCurrentIndex(i);
            *field = value;
            afterChoice(list);
            return;
        }
    }
}

void Settings::setItem1Value(int value) { chooseValue(1, value); }
void Settings::setItem2Value(int value) { chooseValue(2, value); }
void Settings::setItem3Value(int value) { chooseValue(3, value); }

void Settings::setSysType(int type)
{
    sysType = type;
    fillItems(type);
}

void Settings::setItem2(int index) { chooseRow(2, index); }
void Settings::setItem1(int index) { chooseRow(1, index); }
void Settings::setItem3(int index) { chooseRow(3, index); }

void Settings::setCheck(int index)
{
    checkType = index == Qt::Checked;
}

int Settings::getSysType() { return sysType; }
int Settings::getMbcType() { return mbcType; }

QString Settings::getMbcScript()
{
    // Read from the combo's row, which chooseRow, chooseValue and fillItems keep in step with
    // mbcType under GB; an out-of-range row gives an empty name.
    const int row = item1Combo->currentIndex();
    if (row < 0 || row >= mbcItems.count)
        return QString();
    return QString::fromLatin1(mbcItems.rows[row].script);
}

int Settings::getGbRomSize() { return gbRomSize; }
int Settings::getGbRamSize() { return gbRamSize; }
int Settings::getGbaRamType() { return gbaRamType; }
int Settings::getGbaRomSize() { return gbaRomSize; }
int Settings::getGbaRamSize() { return gbaRamSize; }
bool Settings::getCheckType() { return checkType; }
