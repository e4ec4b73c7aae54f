/*
 * Converts between internal byte strings and QString through one codec, and orders names
 * naturally. The codec is chosen on first use and kept in a function-local static until
 * resetLocaleTextCodec clears it. A null choice is not stored, so chooseCodec runs again on every
 * conversion until it finds a codec. toQString and fromQString both go through currentCodec.
 * naturalLess rests on naturalCompare, which splits both strings with splitDigitRuns and compares
 * digit runs with compareDigitRuns.
 */
#include "config/product/LocaleText.h"

#include "config/product/EncodingConversions.h"
#include "config/product/InstallationLanguage.h"

#include <QLocale>
#include <QTextCodec>

namespace {
// The cached codec, returned by reference so currentCodec can fill it and resetLocaleTextCodec can
// clear it; null until a codec is found.
QTextCodec*& textCodec()
{
    static QTextCodec* codec = nullptr;
    return codec;
}

// The codec for internal text, or null when none can be found.
QTextCodec* chooseCodec()
{
    const EncodingKind product = productEncoding();
    // EUC-JP is used for all three product encodings. The locale is consulted only for other
    // values, such as eceNone.
    if (product == eceEUC || product == eceSJIS || product == eceUTF) return QTextCodec::codecForName("EUC-JP");

    QString name = QLocale::system().name();
    // An empty locale name is treated as "C", which matches none of the substring tests below and
    // so ends with codecForName("C") or the locale's codec.
    if (name.isEmpty()) name = QStringLiteral("C");
    QTextCodec* codec = nullptr;
    // The tests run in order and the first match wins. "ja" and "zh" are case-sensitive substring
    // tests, "euc" and "utf" case-insensitive, so "zh_CN" picks GB18030.
    if (name.contains(QLatin1String("ja"), Qt::CaseSensitive)) {
        codec = QTextCodec::codecForName("EUC-JP");
    } else if (name.contains(QLatin1String("zh"), Qt::CaseSensitive)) {
        codec = QTextCodec::codecForName("GB18030");
    } else if (name.contains(QLatin1String("euc"), Qt::CaseInsensitive)) {
        codec = QTextCodec::codecForLocale();
        if (codec == nullptr) codec = QTextCodec::codecForName("EUC-JP");
    }
    // Also reached when the ja, zh or euc lookup found no codec, so a name containing "utf" can
    // still fall back to UTF-8.
    if (codec == nullptr && name.contains(QLatin1String("utf"), Qt::CaseInsensitive))
        codec = QTextCodec::codecForName("UTF-8");
    if (codec == nullptr) codec = QTextCodec::codecForName(name.toLatin1());
    if (codec == nullptr) codec = QTextCodec::codecForLocale();
    return codec;
}

// Compares two digit runs as numbers of any length without converting them. Leading zeros are
// skipped but the last digit is kept, so "007" reduces to "7" and "000" to "0". The longer
// remainder is then greater, and equal lengths compare character by character. The result is
// always -1, 0 or 1.
int compareDigitRuns(const QString& x, const QString& y)
{
    int i = 0;
    int j = 0;
    while (i + 1 < x.size() && x.at(i) == QLatin1Char('0')) ++i;
    while (j + 1 < y.size() && y.at(j) == QLatin1Char('0')) ++j;
    const QStringRef a = x.midRef(i);
    const QStringRef b = y.midRef(j);
    if (a.size() != b.size()) return a.size() > b.size() ? 1 : -1;
    const int c = a.compare(b);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

QTextCodec* currentCodec()
{
    QTextCodec*& codec = textCodec();
    if (codec == nullptr) codec = chooseCodec();
    return codec;
}
} // namespace

QString toQString(const std::string& text)
{
    QTextCodec* codec = currentCodec();
    if (codec == nullptr) {
        // Without a codec the text is first passed through toProductEncoding and the result is
        // read as UTF-8.
        const std::string bytes = toProductEncoding(text);
        return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
    }
    return codec->toUnicode(text.data(), static_cast<int>(text.size()));
}

std::string fromQString(const QString& text, bool flag)
{
    // With `flag` set, this returns empty whenever toProductEncoding maps the empty string to a
    // non-empty one, before any codec is looked up.
    if (flag && !toProductEncoding(std::string()).empty()) return std::string();
    QTextCodec* codec = currentCodec();
    // Without a codec the string leaves through the local 8-bit encoding and then
    // fromProductEncoding.
    if (codec == nullptr) return fromProductEncoding(text.toLocal8Bit().toStdString());
    return codec->fromUnicode(text).toStdString();
}

QStringList splitDigitRuns(const QString& text)
{
    QStringList runs;
    int start = 0;
    // Starting at 1 makes an empty string yield no runs, and i == size closes the last run.
    // Example: "a10b" gives "a" (closed at i=1), "10" (closed at i=3) and "b" (closed at i=4).
    for (int i = 1; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i).isDigit() != text.at(start).isDigit()) {
            runs.append(text.mid(start, i - start));
            start = i;
        }
    }
    return runs;
}

int naturalCompare(const QString& a, const QString& b)
{
    const QStringList runsA = splitDigitRuns(a);
    const QStringList runsB = splitDigitRuns(b);
    const int common = qMin(runsA.size(), runsB.size());
    for (int i = 0; i < common; ++i) {
        const QString& x = runsA.at(i);
        const QString& y = runsB.at(i);
        // Every run holds at least one character, so at(0) exists. A digit run paired with a
        // non-digit run goes to the string comparison.
        if (x.at(0).isDigit() && y.at(0).isDigit()) {
            // Compared as numbers of any length: without leading zeros the
            // longer run is the greater number, else the first digit decides.
            const int cmp = compareDigitRuns(x, y);
            if (cmp != 0) return cmp;
        } else if (x != y) {
            // Non-digit and mixed pairs compare with QString's operator<, which orders by the
            // characters' Unicode values.
            return y < x ? 1 : -1;
        }
    }
    // When all common runs are equal, the string with fewer runs comes first: "file" gives one run
    // and "file2" two, so "file" sorts before "file2".
    if (runsA.size() < runsB.size()) return -1;
    if (runsA.size() > runsB.size()) return 1;
    return 0;
}

bool naturalLess(const QString& a, const QString& b)
{
    // Example: for "a9" against "a10", the runs "9" and "10" differ in length, so compareDigitRuns
    // gives -1 and "a9" is less.
    return naturalCompare(a, b) == -1;
}

void toBackslashesInPlace(std::string& text)
{
    for (char& c : text)
        if (c == '/') c = '\\';
}

void resetLocaleTextCodec()
{
    // Only the cached pointer is cleared. The next conversion chooses again from the current
    // product encoding and locale.
    textCodec() = nullptr;
}
