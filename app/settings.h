// The settings panel of the cartridge tab: system type, three lists and the verify option.
#pragma once

#include <QGroupBox>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

enum SysType {
    SYSTYPE_GB = 0,
    SYSTYPE_GBA = 1,
};

// One row of a settings table; `name` is shown in the list as it is, never translated.
struct ItemEntry {
    int32_t index;
    int32_t value;
    char name[16];
    char script[16];
};

struct ItemTable {
    const ItemEntry *rows;
    int count;
};

extern const ItemTable sysTypeItems;
extern const ItemTable mbcItems;
extern const ItemTable gbRomItems;
extern const ItemTable gbRamItems;
extern const ItemTable gbaRomItems;
extern const ItemTable gbaRamTypeItems;
// The GBA save-size list shows two rows of this table at a time, from `gbaRamFirst` on.
extern const ItemTable gbaRamSizeItems;

class Settings : public QGroupBox {
    Q_OBJECT
public:
    explicit Settings(QWidget *parent);

    QComboBox *sysTypeCombo;
    QComboBox *item1Combo;
    QComboBox *item2Combo;
    QComboBox *item3Combo;
    QCheckBox *verifyCheck;
    QLabel *sysTypeLabel;
    QLabel *item1Label;
    QLabel *item2Label;
    QLabel *item3Label;
    int32_t sysType = SYSTYPE_GB;
    int32_t mbcType = 0;
    int32_t gbRomSize = 0;
    int32_t gbRamSize = 0;
    // Nothing reads the GBA fields before the first fill for GBA; they start at its defaults.
    int32_t gbaRomSize = 0x100000;
    int32_t gbaRamType = 0;
    int32_t gbaRamSize = 0x8000;
    int32_t gbaRamFirst = 3;
    bool checkType = false;
    QVBoxLayout *labelColumn;
    QVBoxLayout *comboColumn;
    QVBoxLayout *checkColumn;
    QHBoxLayout *comboRow;
    QVBoxLayout *mainLayout;

    // Relabels, refills and resets the three lists for a system type.
    void fillItems(int type);
    // Offers the two save sizes of a GBA save type and selects the first.
    void fillGbaRamSizes(int ramType);
    // Select the row of a list that holds a table value and store it; no such row: nothing changes.
    void setItem1Value(int value);
    void setItem2Value(int value);
    void setItem3Value(int value);

public slots:
    void setSysType(int type);
    void setItem2(int index);
    void setItem1(int index);
    void setItem3(int index);
    void setCheck(int index);
    int getSysType();
    int getMbcType();
    QString getMbcScript();
    int getGbRomSize();
    int getGbRamSize();
    int getGbaRamType();
    int getGbaRomSize();
    int getGbaRamSize();
    bool getCheckType();

private:
    // The table that list 1, 2 or 3 shows under the current system type, and the field its
    // choice goes to; false under an unknown system type.
    bool bindingFor(int list, ItemTable &table, int32_t *&field);
    void chooseRow(int list, int index);
    void chooseValue(int list, int value);
    void afterChoice(int list);
    QComboBox *comboFor(int list) const;
};
