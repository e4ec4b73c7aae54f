/*
 * Reports a stored file left without an identifier that still has active rows, sending one line
 * with the reason and the row count to both the run log and the run's uncarried lines.
 */
#include "driver/run/UnidentifiedFile.h"

#include "driver/database/BaselineDatabase.h"
#include "driver/identify/FileIdentifiers.h"
#include "driver/log/DriverLog.h"
#include "driver/run/RunContext.h"

#include <string>
#include <vector>

void reportUnidentified(const RunContext& run, qint64 number, const QString& path)
{
    std::vector<StoredRow> active;
    if (!run.database.selectActiveRows(number, active) || active.empty())
        return;
    const std::string why = run.identifiers.whyUnidentified(path);
    if (why.empty())
        return;
    // Three rows give "<why> - 3 active rows kept at lines that may be stale."; exactly one row
    // takes the singular wording.
    const std::size_t count = active.size();
    const std::string line = why + " - " + std::to_string(count) +
                             (count == 1 ? " active row kept at a line that may be stale."
                                         : " active rows kept at lines that may be stale.");
    run.log.logString(line);
    run.uncarried.push_back(line);
}
