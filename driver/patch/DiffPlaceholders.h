#pragma once
// The placeholders of the diff command and their values for one file: its
// path in several forms and its stored identifier.

#include <QString>

#include <array>

struct DiffPlaceholders {
    static constexpr int count = 8;
    static constexpr int identifier = 7; // the index of "%BT"
    // "%BF", "%Bf", "%BD", "%BR", "%Br", "%BB", "%Bb", "%BT", in this order.
    static const std::array<QString, count>& names();

    std::array<QString, count> values;
    // The key of the file's stored identifier: the path, with the source path
    // replaced by "$ROOTPATH" for a file inside it.
    QString identKey;
};

// The seven path values and the identifier key of `path` ('/' separators)
// for the source path `rootPath`; the identifier's value is left empty.
// Sections are divided at '/' and '|'; a file is inside the source path when
// it lies below `rootPath` (SourceTree.h: equal to it or continuing it with
// '/', ASCII letter case ignored); its forms
// "%BR", "%Br", "%BB" and "%Bb" start from the path with that beginning
// replaced by "%ROOTPATH%". Paths keep their '/'. Never fails.
DiffPlaceholders diffPlaceholders(const QString& rootPath, const QString& path);

// `text` with every placeholder replaced by its value, in one pass from the
// left: a value is never searched for placeholders again. With `quote` each
// value is put between double quotes (the form the log shows).
QString substitutePlaceholders(const QString& text, const DiffPlaceholders& placeholders, bool quote);
