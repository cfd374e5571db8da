#include "update_thread.h"

#include "board_detection.h"
#include "bootloader_commands.h"
#include "busy_wait.h"
#include "firmware_images.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

UpdateWaits waits;

constexpr int kRebootTicks = 20;

bool starts_with(const std::string &text, const char *prefix, size_t length)
{
    return text.size() >= length && std::memcmp(text.data(), prefix, length) == 0;
}

bool starts_with(const std::string &text, const char *prefix)
{
    return starts_with(text, prefix, std::strlen(prefix));
}

// The version digits of a PCB02 application label, from byte 12 on; saturates instead of overflowing.
int32_t pcb02_label_version(const std::string &label)
{
    int64_t value = 0;
    for (size_t i = 12; i < label.size() && label[i] >= '0' && label[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (label[i] - '0'), INT32_MAX);
    return static_cast<int32_t>(value);
}

// Byte i of the image is XORed with key byte i mod 8; applying it twice gives the stored bytes back.
void xor_with_key(uint8_t *image, size_t length, const uint8_t (&key)[8])
{
    for (size_t i = 0; i < length; ++i)
        image[i] ^= key[i % 8];
}

// One way of programming the application area: which image, checksums and erase pattern.
struct PageRow {
    uint8_t *image;
    int32_t pages;
    const uint32_t *crc32Table; // one of the two tables is set
    const uint16_t *crc16Table;
    uint32_t erasedChecksum;
    int eraseCount;        // erase commands per 1 KiB page
    uint32_t eraseStride;
    bool waitAfterEachStep;

    uint32_t expected(int32_t page) const { return crc32Table ? crc32Table[page] : crc16Table[page]; }
};

PageRow hid_l072_row()
{
    return {l072FirmwareImage, l072ImageKb, l072PageCrc32, nullptr, kErasedPageCrc32Zeros, 8, 128, false};
}

PageRow hid_pcb02_row()
{
    return {pcb02FirmwareImage, kPcb02ImageKb, pcb02PageCrc32, nullptr, kErasedPageCrc32Ones, 1, 0, true};
}

PageRow mass_storage_row()
{
    return {pcb02FirmwareImage, kPcb02ImageKb, nullptr, pcb02PageCrc16, kErasedPageCrc16Ones, 1, 0, true};
}

} // namespace

void set_update_waits(const UpdateWaits &newWaits)
{
    waits = newWaits;
}

void UpdateThread::run()
{
    auto finish = [this](int done, int total, int outcome) {
        emit set_progress(done, total);
        emit error(outcome);
    };

    emit log(tr("Start Update firmware."));
    if (!detect_device()) {
        emit log(tr("Can not found dump device."));
        return finish(1, 1, 0);
    }
    std::string label = deviceInfo.boardLabel;
    emit log(tr("Device: ") + QString::fromLatin1(label.c_str()));
    bool l072 = false;

    if (!deviceInfo.inBootloader) {
        int32_t newest = 0;
        int32_t current = 0;
        if (starts_with(label, pcb02NewestLabel, 13)) {
            newest = pcb02_label_version(pcb02NewestLabel);
            current = pcb02_label_version(label);
        } else if (starts_with(label, "QRD_L072_FW4")) {
            newest = l072NewestVersion;
            current = deviceInfo.firmwareVersion;
            l072 = true;
        } else {
            // Nothing can be installed on it: the update the user asked for did not happen.
            emit log(tr("Not support your device: ") + QString::fromLatin1(label.c_str()));
            return finish(1, 1, 0);
        }
        if (current >= newest) {
            emit log(tr("Do not need update firmware: ") + QString::fromLatin1(label.c_str()));
            emit log(QString::number(current, 10));
            return finish(1, 1, 1);
        }
    }
    // The board would be left with an application that can't run: not even the reboot goes out.
    if (firmwareImagesAreStandIns && qEnvironmentVariable(kStandInFirmwareVariable) != "1") {
        emit log(tr("This build carries no firmware release for the board; nothing was installed."));
        return finish(1, 1, 0);
    }

    if (!deviceInfo.inBootloader) {
        emit log(tr("Reboot to bootloader mode, please wait..."));
        reboot_device(true);
        emit set_progress(0, kRebootTicks);
        for (int tick = 1; tick <= kRebootTicks; ++tick) {
            emit set_progress(tick, kRebootTicks);
            QThread::msleep(waits.rebootTickMs);
        }
    }

    if (!detect_device()) {
        emit log(tr("Can not found dump device."));
        return finish(1, 1, 0);
    }
    if (!deviceInfo.inBootloader) {
        emit log(tr("Please try again."));
        return finish(1, 1, 0);
    }
    label = deviceInfo.boardLabel;
    const bool hid = deviceInfo.hidMode;
    bool accepted = false;
    if (hid) {
        if (starts_with(label, "BOOT_QRD_V2_V00")) {
            accepted = true;
        } else if (starts_with(label, "BOOT_QRD_L072_V002")) {
            accepted = true;
            l072 = true;
        }
    } else {
        accepted = starts_with(label, "BOOT_QRD_V2_4");
    }
    if (!accepted) {
        emit log(tr("Bootloader not support."));
        return finish(1, 1, 0);
    }

    uint8_t key[8];
    std::memcpy(key, deviceInfo.boardId, sizeof key);
    emit log(tr("Start update firmware."));

    const size_t l072Bytes = static_cast<size_t>(l072ImageKb) * kFlashPageSize;
    const size_t pcb02Bytes = sizeof pcb02FirmwareImage;
    // Over HID both images travel keyed, whatever the board; as a drive only the PCB02 image.
    auto xor_images = [&] {
        if (hid)
            xor_with_key(l072FirmwareImage, l072Bytes, key);
        xor_with_key(pcb02FirmwareImage, pcb02Bytes, key);
    };

    const PageRow row = hid ? (l072 ? hid_l072_row() : hid_pcb02_row()) : mass_storage_row();
    if (hid) {
        xor_images();
        emit log(tr("Updating...(HID)"));
    } else {
        // Only logged: the update goes on, and the run's one outcome comes at its end.
        if (boot_update_init() == 0)
            emit log(tr("Update init error."));
        xor_images();
        emit log(tr("Updating...(USB MSC)"));
    }
    boot_erase_page(kAppAreaBase);
    QThread::msleep(waits.firstEraseMs);

    // From the top page down: the first page, which holds the vector table, is written last.
    int progress = 1;
    for (int32_t page = row.pages - 1; page >= 0; --page, ++progress) {
        const uint32_t address = kAppAreaBase + static_cast<uint32_t>(page) * kFlashPageSize;
        const uint32_t expected = row.expected(page);
        uint32_t checksum = boot_page_checksum(address);
        if (checksum != expected) {
            if (checksum != row.erasedChecksum) {
                for (int i = 0; i < row.eraseCount; ++i)
                    boot_erase_page(address + static_cast<uint32_t>(i) * row.eraseStride);
                if (row.waitAfterEachStep)
                    busy_wait_ms(waits.pageStepMs);
            }
            boot_write_flash(address, row.image + static_cast<size_t>(page) * kFlashPageSize, kFlashPageSize);
            if (row.waitAfterEachStep)
                busy_wait_ms(waits.pageStepMs);
            checksum = boot_page_checksum(address);
            if (checksum != expected) {
                emit log(tr("Error Write Firmware: ") + QString::number(page, 10));
                emit log(tr("Upgrade firmware failed!"));
                finish(1, 1, 0);
                xor_images();
                return;
            }
            emit log(tr("Update success for bank: ") + QString::number(page, 10));
        }
        emit set_progress(progress, row.pages);
    }

    reboot_device(false);
    xor_images();
    emit log(tr("Update firmware successful."));
    finish(100, 100, 1);
}
