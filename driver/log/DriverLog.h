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

    // Draws the progress bar for `done` of `total` on standard output (after
    // any lines a group holds), ending the line when done == total.
    void showProgress(std::int32_t total, std::int32_t done);

    // While a group lives, the lines logged are held and written together,
    // with one write and one flush, when the outermost group ends (or the
    // log is closed or the bar drawn first). Only for lines logged one right
    // after another with no work between them: each line keeps its own
    // stamp and the bytes are the same, but a line-by-line flush costs a
    // system call per line. Never fails; a failed write goes unnoticed.
    class LineGroup {
    public:
        explicit LineGroup(DriverLog& log) : m_log(log) { ++m_log.m_groups; }
        ~LineGroup()
        {
            if (--m_log.m_groups == 0)
                m_log.writeHeld();
        }
        LineGroup(const LineGroup&) = delete;
        LineGroup& operator=(const LineGroup&) = delete;

    private:
        DriverLog& m_log;
    };

    std::ostream& standardOutput() { return m_standardOutput; }

private:
    // Adds the line of `text` (after `prefix` and one blank, for a pair) to
    // the lines held, and writes them out unless a group is open.
    void writeLine(const std::string* prefix, const char* text, std::size_t length);
    // Writes the lines held, flushes and forgets them.
    void writeHeld();

    std::ostream& m_standardOutput;
    LogMode m_mode = logNone;
    std::ostream* m_stream = nullptr;
    std::unique_ptr<std::ostream> m_file;
    // The time stamp's text before and after the milliseconds for the
    // second m_stampSecond (seconds since the epoch).
    qint64 m_stampSecond = std::numeric_limits<qint64>::min();
    std::string m_stampClock;
    std::string m_stampDate;
    // The lines not written yet (one, or a group's), kept for its capacity.
    std::string m_line;
    // The number of groups open.
    int m_groups = 0;
};

// The progress bar line for `done` of `total`: 72 characters of bar, a
// blank, the percentage with two decimals and '%', then '\r'; '\n' follows
// when done == total (also 0 of 0, which writes only the '\n').
std::string progressBarText(std::int32_t total, std::int32_t done);
