/*
 * Writes one import's suppression records to a diagnostics file: open it for append, send each
 * record, close the output.
 */
#include "driver/SuppressionWriteBack.h"

#include "config/product/EncodingConversions.h"
#include "diagnostics/ErrorFileExceptions.h"
#include "diagnostics/M_Output.h"
#include "driver/DriverLog.h"

void writeSuppressedDiagnostics(DriverLog& log, const std::string& errFileName, const RecordSet& records)
{
    try {
        openErrorFileForAppend(errFileName);
    } catch (const M_BadVersionForAppendException&) {
        // Appending a block would make a readable file unreadable.
        log.logPair("WARNING: Error file in an old format, not updated : ", toProductEncoding(errFileName));
        return;
    }
    // Every record goes out as kind 2 with an empty last location.
    for (const U_RefPtr<M_SuppressionRecord>& record : records)
        sendSuppressionRecord(2, record->location(), record->tag(), record->messages(), record->coveredLocation(),
                              U_LocationHandle());
    closeOutput();
}
