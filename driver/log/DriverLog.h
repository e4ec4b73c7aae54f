#pragma once
// The driver's time-stamped log of its steps (to a file, to standard output
// or nowhere) and its progress bar. The bar and a standard-output log write
// to one stream, so that their order on a pipe is kept.

#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

enum LogMode : std::int32_t { logNone = 0, logStandardOutput = 1, logFile = 2 };

class DriverLog {
public:
    // `standardOutput` is the stream of a "-" log and of the progress bar.
    explicit DriverLog(std::ostream& standardOutput);
    ~DriverLog();
    DriverLog(const DriverLog&) = delete;
    DriverLog& operator=(const DriverLog&) = delete;

    // Opens the log named `name`: empty gives no log, "-" standard output,
    // anything else a file emptied on opening. A file that cannot be opened
    // writes "Warning: unable to open log <name>" to standard output and
    // leaves no log; never fails otherwise.
    void open(const QString& name);
    // Flushes and closes a file log (mode back to none); a standard-output
    // log stays on.
    void closeLog();
    LogMode mode() const { return m_mode; }

    // One line: time stamp, "\t : ", the text, end of line, flush. Nothing
    // without a log; a failed write goes unnoticed.
    void log(const char* text);
    void logString(const std::string& text);
    void logQString(const QString& text);
    // One line whose text is the prefix, one blank and the value.
    void logPairInt(const std::string& prefix, std::int32_t value);
    void logPair(const std::string& prefix, const std::string& value);
    void logPairText(const std::string& prefix, const char* value);
    void logPairQString(const std::string& prefix, const QString& value);

    // Draws the progress bar for `done` of `total` on standard output,
    // ending the line when done == total.
    void showProgress(std::int32_t total, std::int32_t done);

    std::ostream& standardOutput() { return m_standardOutput; }

private:
    // Writes the line of `text` (after `prefix` and one blank, for a pair)
    // and flushes it.
    void writeLine(const std::string* prefix, const char* text, std::size_t length);

    std::ostream& m_standardOutput;
    LogMode m_mode = logNone;
    std::ostream* m_stream = nullptr;
    std::unique_ptr<std::ostream> m_file;
    // The time stamp's text before and after the milliseconds for the
    // second m_stampSecond (seconds since the epoch).
    qint64 m_stampSecond = std::numeric_limits<qint64>::min();
    std::string m_stampClock;
    std::string m_stampDate;
    // The line being written, kept for its capacity.
    std::string m_line;
};

// The progress bar line for `done` of `total`: 72 characters of bar, a
// blank, the percentage with two decimals and '%', then '\r'; '\n' follows
// when done == total (also 0 of 0, which writes only the '\n').
std::string progressBarText(std::int32_t total, std::int32_t done);
