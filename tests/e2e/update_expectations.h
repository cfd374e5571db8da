// What a whole update should leave behind, for the end-to-end update tests: the simulated
// bootloader's events (the "events" control command) and the flash contents to start from.
#pragma once

#include "bootloader_commands.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

inline std::string hex(uint32_t value)
{
    return QString::number(value, 16).toUpper().toStdString();
}

// How one row programs a page: its erase commands, or none when the page already reads erased.
struct PageExpectation {
    int page;
    int eraseCount;       // 0: the page read as erased
    uint32_t eraseStride; // between the erase commands of one page
};

// The events of programming `pages` from the top one down, each checked, erased as told, written
// and checked again; the pages not listed must already match (one checksum each).
inline std::string page_events(int pageCount, const std::vector<PageExpectation> &pages)
{
    std::string events;
    for (int page = pageCount - 1; page >= 0; --page) {
        const uint32_t address = kAppAreaBase + kFlashPageSize * uint32_t(page);
        events += " C:" + hex(address);
        for (const PageExpectation &p : pages) {
            if (p.page != page)
                continue;
            for (int i = 0; i < p.eraseCount; ++i)
                events += " E:" + hex(address + uint32_t(i) * p.eraseStride);
            events += " W:" + hex(address) + "+400 C:" + hex(address);
        }
    }
    return events;
}

// Every page written and erased as the row says, except page 0 when the update's first erase
// left it reading erased (a whole 1 KiB PCB02 page; an L072 erase takes only 128 bytes).
inline std::vector<PageExpectation> all_pages(int pageCount, int eraseCount, uint32_t eraseStride,
                                              bool pageZeroReadsErased)
{
    std::vector<PageExpectation> pages;
    for (int page = pageCount - 1; page >= 0; --page)
        pages.push_back({page, page == 0 && pageZeroReadsErased ? 0 : eraseCount, eraseStride});
    return pages;
}

// Firmware that differs from `image` in every byte, with no page reading as erased.
inline std::vector<uint8_t> older_firmware(std::vector<uint8_t> image)
{
    for (uint8_t &byte : image)
        byte ^= 0xA5;
    return image;
}
