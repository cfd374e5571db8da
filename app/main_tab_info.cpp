// The Info button: the board's identity, the cartridge header, and the settings preset from it.
#include "main_tab.h"

#include "board_detection.h"
#include "cart_ops.h"
#include "console.h"
#include "gb_header.h"
#include "gba_header.h"
#include "settings.h"

#include <QComboBox>

namespace {

constexpr uint32_t kHeaderReadSize = 8192;

QString decimal(int32_t value)
{
    return QString::number(uint32_t(value));
}

} // namespace

void MainTab::push_info()
{
    uint8_t buffer[kHeaderReadSize] = {};

    if (!detect_device()) {
        info(tr("Can not found dump device."));
        return;
    }
    info(tr("--Device information--"));
    info(tr("Morquil label: ") + QString::fromStdString(deviceInfo.volumeName));
    info(tr("Device firmware: ") + QString::fromLatin1(deviceInfo.boardLabel.c_str()));
    info(tr("\r\n"));
    // A bootloader answers no cartridge command: whatever a read gave would be no cartridge's bytes.
    if (deviceInfo.inBootloader) {
        info(tr("The board is in its bootloader: update its firmware on the Update tab first."));
        return;
    }

    if (!readHeaderArea(gb_mode_init, &CartOps::gbRead, buffer))
        return;
    GbCartInfo gb;
    if (decode_gb_header(buffer, &gb) == 1) {
        printGbInfo(gb);
        console->printSeparator();
        presetSystem(SYSTYPE_GB);
        settings->setItem1Value(gb.mbcType);
        settings->setItem2Value(gb.romSize);
        if (gb.ramSize != 0)
            settings->setItem3Value(gb.ramSize);
        return;
    }

    if (!readHeaderArea(gba_mode_init, &CartOps::gbaRomRead, buffer))
        return;
    GbaCartInfo gba;
    if (decode_gba_header(buffer, &gba) == 0) {
        info(tr("Can not auto detect cartridge information."));
        info(tr("Maybe no insert cart or it's a black cart."));
        info(tr("Also try:"));
        info(tr(" 1.Turn off anti-virus software."));
        info(tr(" 2.Damaged or Dirty."));
        info(tr(" 3.Switch correct volte on dump board."));
        info(tr(" 4.Try again."));
    } else if (gba.romSize == 0) {
        info(tr("Detect GBA cartridge, but can not detect detail."));
        presetSystem(SYSTYPE_GBA);
    } else {
        printGbaInfo(gba);
        presetSystem(SYSTYPE_GBA);
        settings->setItem1Value(gba.romSize);
        // The save type refills the save-size list, so it goes first.
        settings->setItem2Value(gba.ramType);
        settings->setItem3Value(gba.ramSize);
    }
    console->printSeparator();
}

// Puts the board into a mode and reads the first 8 KiB with that mode's reader; on failure prints
// why and returns false.
bool MainTab::readHeaderArea(int32_t (*modeInit)(), CartReadFn CartOps::*reader, uint8_t *buffer)
{
    if (modeInit() == 0) {
        info(tr("Initialize device error."));
        return false;
    }
    if ((cartOps.*reader)(0, buffer, kHeaderReadSize) != int32_t(kHeaderReadSize)) {
        info(tr("Read ROM error."));
        return false;
    }
    return true;
}

void MainTab::printGbInfo(const GbCartInfo &cart)
{
    info(tr("--GB/GBC Cartridge information--"));
    info(tr("Title: ") + cart.title);
    info(tr("Cart type: ") + cart.typeName);
    info(tr("ROM Size: ") + decimal(cart.romSize / 1024) + tr("KB"));
    if (cart.ramSize >= 1024)
        info(tr("RAM Size: ") + decimal(cart.ramSize / 1024) + tr("KB"));
    else
        info(tr("RAM Size: ") + decimal(cart.ramSize) + tr("B"));
}

void MainTab::printGbaInfo(const GbaCartInfo &cart)
{
    info(tr("--GBA Cartridge information--"));
    info(tr("Title: ") + cart.title);
    info(tr("Year: ") + cart.year);
    info(tr("Publisher: ") + cart.publisher);
    info(tr("ROM Size: ") + decimal(cart.romSize / 1024) + tr("KB"));
    if (cart.ramSize > 1024)
        info(tr("RAM Size: ") + decimal(cart.ramSize / 1024) + tr("KB"));
    else
        info(tr("RAM Size: ") + decimal(cart.ramSize) + tr("B"));
}

// Shows a system type with its defaults, as a user's choice in the system list would.
void MainTab::presetSystem(int sysType)
{
    settings->sysType = sysType;
    settings->fillItems(sysType);
    settings->sysTypeCombo->setCurrentIndex(sysType);
}
