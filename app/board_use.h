// Which tab's job has the board. The device link serves one operation at a time and keeps its state
// without locks, so a tab takes the board before it starts a worker and gives it back at the run's
// end; the other tab keeps its buttons off meanwhile.
#pragma once

#include <QObject>

class BoardUse : public QObject {
    Q_OBJECT
public:
    enum Holder { Nobody, CartridgeTab, UpdateTab };

    Holder holder() const { return holder_; }
    // Whether the holder's job writes to the cartridge or to the board's flash: cutting it short
    // can leave either unusable.
    bool writes() const { return writes_; }

    // False, changing nothing, while the board is held.
    bool take(Holder holder, bool writes);
    // Does nothing unless `holder` has the board.
    void release(Holder holder);
    // The holder's job has ended: as release, keeping how it ended for lastJobSucceeded().
    void endJob(Holder holder, bool succeeded);
    // Known as soon as the board is free again, before anyone hears of it through changed().
    bool lastJobSucceeded() const { return lastJobSucceeded_; }

signals:
    void changed();

private:
    Holder holder_ = Nobody;
    bool writes_ = false;
    bool lastJobSucceeded_ = true;
};

// The one for the process, as there is one board link.
BoardUse &boardUse();
