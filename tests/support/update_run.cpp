/*
 * Runs a firmware update synchronously and records its signals, and keeps copies of the built-in
 * firmware images taken during static initialisation for later comparison. run_update calls
 * UpdateThread::run through a subclass on the calling thread, so each signal reaches the lambdas
 * writing into the captured record as it is emitted. A ShortUpdateWaits keeps the waits shortened
 * for the length of the run.
 */
#include "update_run.h"

#include "firmware_images.h"
#include "update_thread.h"

#include <fstream>
#include <iterator>

namespace {

// Taken before any test runs, so that a run that forgot to restore an image shows.
const std::vector<uint8_t> storedPcb02(pcb02FirmwareImage, pcb02FirmwareImage + sizeof pcb02FirmwareImage);
// The L072 copy spans l072ImageKb flash pages of kFlashPageSize bytes, not the array's sizeof.
const std::vector<uint8_t> storedL072(l072FirmwareImage, l072FirmwareImage + l072ImageKb * kFlashPageSize);

// Only re-exports run() so it can be called directly, without starting a thread.
class InlineUpdate : public UpdateThread {
public:
    using UpdateThread::run;
};

} // namespace

ShortUpdateWaits::ShortUpdateWaits(int rebootTickMs, int stepMs)
{
    UpdateWaits waits;
    waits.rebootTickMs = rebootTickMs;
    waits.firstEraseMs = stepMs;
    waits.pageStepMs = stepMs;
    // Only the reboot tick, the first erase and the page step are set; other fields keep
    // UpdateWaits' defaults.
    set_update_waits(waits);
}

ShortUpdateWaits::~ShortUpdateWaits()
{
    // A default-constructed UpdateWaits puts the normal waits back.
    set_update_waits(UpdateWaits());
}

UpdateRecord run_update(int stepMs)
{
    // A reboot tick of 1 ms.
    ShortUpdateWaits waits(1, stepMs);
    UpdateRecord record;
    InlineUpdate update;
    QObject::connect(&update, &UpdateThread::log, [&](const QString &text) {
        record.lines << text;
        record.sequence << "log " + text;
    });
    // Each progress call is recorded twice, e.g. (3, 10) gives "3/10" in progress and "progress
    // 3/10" in sequence.
    QObject::connect(&update, &UpdateThread::set_progress, [&](int ile, int max) {
        const QString step = QString("%1/%2").arg(ile).arg(max);
        record.progress << step;
        record.sequence << "progress " + step;
    });
    QObject::connect(&update, &UpdateThread::error, [&](int err) {
        record.outcomes.push_back(err);
        record.sequence << QString("error %1").arg(err);
    });
    update.run();
    return record;
}

testing::AssertionResult images_as_stored()
{
    if (!std::equal(storedPcb02.begin(), storedPcb02.end(), pcb02FirmwareImage))
        return testing::AssertionFailure() << "the PCB02 image differs from its stored form";
    if (!std::equal(storedL072.begin(), storedL072.end(), l072FirmwareImage))
        return testing::AssertionFailure() << "the L072 image differs from its stored form";
    return testing::AssertionSuccess();
}

std::vector<uint8_t> stored_pcb02_image()
{
    return storedPcb02;
}

std::vector<uint8_t> stored_l072_image()
{
    return storedL072;
}

std::vector<uint8_t> file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_file_bytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    // A file that can't be opened is skipped without a report; trunc drops any earlier content.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

QStringList success_lines(int first, int last)
{
    QStringList lines;
    // Counts down: success_lines(3, 1) gives banks 3, 2 and 1, and first below last gives an empty
    // list.
    for (int bank = first; bank >= last; --bank)
        lines << "Update success for bank: " + QString::number(bank);
    return lines;
}

QStringList progress_steps(int first, int total)
{
    QStringList steps;
    // progress_steps(2, 4) gives "2/4", "3/4" and "4/4".
    for (int step = first; step <= total; ++step)
        steps << QString("%1/%2").arg(step).arg(total);
    return steps;
}
