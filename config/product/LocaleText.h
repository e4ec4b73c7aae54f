#pragma once
// Text between the internal encoding and Qt strings, and a natural order of
// names for Qt strings.

#include <QString>
#include <QStringList>

#include <string>

// Decodes internal text with the process-wide text codec. Internal text is
// EUC whenever the product has an encoding (EUC, Shift_JIS or UTF-8 are all
// converted into EUC), so the codec is then EUC-JP whatever the locale says;
// for a product without an encoding the codec follows the system locale's
// name (ja: EUC-JP, zh: GB18030, euc: the locale's codec, utf: UTF-8, else
// the codec named like the locale or the locale's codec). The codec chosen
// stays for the process; without any codec the text is read as UTF-8.
QString toQString(const std::string& text);

// Encodes a Qt string into internal text with the same codec. With `flag`
// set the result is empty when the product-encoding form of "" is not "".
std::string fromQString(const QString& text, bool flag = false);

// The maximal runs of digits and of other characters, in order.
QStringList splitDigitRuns(const QString& text);
// Compares run by run: digit runs as numbers, other runs as strings; when
// all compared runs are equal, fewer runs order first. -1, 0 or 1.
int naturalCompare(const QString& a, const QString& b);
// naturalCompare(a, b) == -1.
bool naturalLess(const QString& a, const QString& b);

// Every '/' of the string becomes '\'.
void toBackslashesInPlace(std::string& text);

// Forgets the chosen codec (for tests).
void resetLocaleTextCodec();
