/*
 * Writes the driver's log lines and its progress bar. open() picks where lines go by setting
 * m_mode and m_stream: nowhere, standard output or an owned file. Every log variant ends in
 * writeLine, which builds the line in the reused m_line with a time stamp cached per second,
 * writes it and flushes it. Nothing is written before open() succeeds, nor after closeLog() ends a
 * file log. The bar goes to the standard-output stream through showProgress.
 */
#include "driver/log/DriverLog.h"

#include "config/product/EncodingConversions.h"
#include "platform/OutputStream.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>

#include <charconv>

DriverLog::DriverLog(std::ostream& standardOutput) : m_standardOutput(standardOutput) {}

DriverLog::~DriverLog()
{
    if (m_file)
        m_file->flush();
}

void DriverLog::open(const QString& name)
{
    if (name.isEmpty())
        return;
    // The name as the platform sees it: local 8-bit, through the internal
    // encoding and back to the product encoding.
    const QByteArray bytes = name.toLocal8Bit();
    const std::string path =
        toProductEncoding(fromProductEncoding(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    // "-" is compared after the encoding round trip, so it is tested in the form a file name would
    // take.
    if (path == "-") {
        m_stream = &m_standardOutput;
        m_mode = logStandardOutput;
        return;
    }
    // No tool the run starts holds the log open.
    std::unique_ptr<std::ostream> file = createOutputStream(path);
    // The mode is set to none, so writeLine returns before it reads m_stream.
    if (!file) {
        m_standardOutput << "Warning: unable to open log " << path << std::endl;
        m_mode = logNone;
        return;
    }
    m_file = std::move(file);
    m_stream = m_file.get();
    m_mode = logFile;
}

void DriverLog::closeLog()
{
    // Only a file log owns a stream to close; a standard-output log is left as it is.
    if (m_mode != logFile)
        return;
    m_file->flush();
    m_file.reset();
    m_stream = nullptr;
    m_mode = logNone;
}

void DriverLog::writeLine(const std::string* prefix, const char* text, std::size_t length)
{
    if (m_mode == logNone)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Floor division, so times before the epoch still give a millisecond in 0..999: now = -1 gives
    // second -1 and millisecond 999.
    const qint64 second = now >= 0 ? now / 1000 : (now - 999) / 1000;
    const int millisecond = static_cast<int>(now - second * 1000);
    // m_stampSecond starts at the lowest qint64, so the first line always formats the stamp.
    if (second != m_stampSecond) {
        // The parts of the stamp around the milliseconds change once a
        // second at most (so do the time zone's offsets): formatted once for
        // all the lines of that second. The C locale's digits whatever the
        // environment's locale is.
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(second * 1000);
        const QLocale c = QLocale::c();
        m_stampClock = c.toString(time, QStringLiteral("hh:mm:ss.")).toLocal8Bit().toStdString();
        m_stampDate = c.toString(time, QStringLiteral(" dd/MM/yyyy")).toLocal8Bit().toStdString();
        m_stampSecond = second;
    }
    // Three digits with leading zeros: millisecond 47 gives "047".
    const char digits[] = {static_cast<char>('0' + millisecond / 100), static_cast<char>('0' + millisecond / 10 % 10),
                           static_cast<char>('0' + millisecond % 10)};
    m_line.assign(m_stampClock).append(digits, sizeof digits).append(m_stampDate).append("\t : ", 4);
    if (prefix)
        m_line.append(*prefix).append(1, ' ');
    m_line.append(text, length).append(1, '\n');
    std::ostream& out = *m_stream;
    out.write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
    // Each line is seen at once (the log shows how far a run got).
    out.flush();
}

void DriverLog::log(const char* text)
{
    writeLine(nullptr, text, std::char_traits<char>::length(text));
}

void DriverLog::logString(const std::string& text)
{
    writeLine(nullptr, text.data(), text.size());
}

void DriverLog::logQString(const QString& text)
{
    // The mode is checked before the conversion, so without a log no text is converted.
    if (m_mode == logNone)
        return;
    const QByteArray bytes = text.toLocal8Bit();
    writeLine(nullptr, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void DriverLog::logPairInt(const std::string& prefix, std::int32_t value)
{
    if (m_mode == logNone)
        return;
    char digits[16];
    // The longest int32 text, "-2147483648", is 11 characters and fits in 16.
    char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    writeLine(&prefix, digits, static_cast<std::size_t>(end - digits));
}

void DriverLog::logPair(const std::string& prefix, const std::string& value)
{
    writeLine(&prefix, value.data(), value.size());
}

void DriverLog::logPairText(const std::string& prefix, const char* value)
{
    writeLine(&prefix, value, std::char_traits<char>::length(value));
}

void DriverLog::logPairQString(const std::string& prefix, const QString& value)
{
    if (m_mode == logNone)
        return;
    const QByteArray bytes = value.toLocal8Bit();
    writeLine(&prefix, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string progressBarText(std::int32_t total, std::int32_t done)
{
    std::string line;
    if (total != 0) {
        const double fraction = static_cast<double>(done) / static_cast<double>(total);
        // Done 1 of 2: fraction 0.5, 35 + 1 = 36 '=', then '>' and 35 blanks, 72 characters. At
        // done == total, filled is 72 and is clamped to 70 '=', '>' and one blank; a negative
        // count clamps to none.
        const int filled = static_cast<int>(fraction * 71) + 1;
        const int shown = filled > 70 ? 70 : (filled < 0 ? 0 : filled);
        line.assign(static_cast<std::size_t>(shown), '=');
        line += '>';
        line.append(static_cast<std::size_t>(71 - shown), ' ');
        line += ' ';
        // to_chars ignores the locale: the decimal point is always '.'.
        char percent[400];
        // Fixed notation with two decimals: a fraction of 0.5 writes "50.00".
        const auto written = std::to_chars(percent, percent + sizeof percent, fraction * 100,
                                           std::chars_format::fixed, 2);
        line.append(percent, written.ptr);
        line += "%\r";
    }
    // The '\r' of the last bar is followed by '\n', so the full bar stays on its line.
    if (done == total)
        line += '\n';
    return line;
}

void DriverLog::showProgress(std::int32_t total, std::int32_t done)
{
    const std::string line = progressBarText(total, done);
    m_standardOutput.write(line.data(), static_cast<std::streamsize>(line.size()));
    m_standardOutput.flush();
}
