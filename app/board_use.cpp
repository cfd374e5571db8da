/*
 * Tracks which tab holds the board: take() claims it only while free, release() frees it only for
 * the current holder, and every change emits changed().
 */
#include "board_use.h"

bool BoardUse::take(Holder holder, bool writes)
{
    if (holder_ != Nobody)
        return false;
    holder_ = holder;
    writes_ = writes;
    emit changed();
    return true;
}

void BoardUse::release(Holder holder)
{
    if (holder_ != holder || holder == Nobody)
        return;
    holder_ = Nobody;
    writes_ = false;
    emit changed();
}

void BoardUse::endJob(Holder holder, bool succeeded)
{
    if (holder_ != holder || holder == Nobody)
        return;
    // Stored before release() emits changed().
    lastJobSucceeded_ = succeeded;
    release(holder);
}

BoardUse &boardUse()
{
    static BoardUse use;
    return use;
}
