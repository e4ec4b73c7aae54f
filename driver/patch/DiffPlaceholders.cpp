/*
 * Works out, for one file, the values of the diff command's placeholders and puts them into
 * command text. diffPlaceholders splits the path with Sections and uses treePrefixLength to choose
 * between rooted and plain forms. It stores each value at its name's index in names(), and
 * substitutePlaceholders relies on that shared order.
 */
#include "driver/patch/DiffPlaceholders.h"

#include "driver/text/SourceTree.h"

namespace {

bool isSectionSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('|');
}

// A path divided into sections at its separators; each part keeps the
// separators between its sections, and a part with no sections is empty.
struct Sections {
    // Records the first and last separator: "a/b/c.c" gives first 1 and last 3, and a path with no
    // separator leaves both at -1.
    explicit Sections(const QString& path) : text(path)
    {
        for (int i = 0; i < path.size(); ++i)
            if (isSectionSeparator(path[i])) {
                if (first < 0)
                    first = i;
                last = i;
            }
    }

    QString lastSection() const { return text.mid(last + 1); }
    QString withoutLast() const { return last < 0 ? QString() : text.left(last); }
    QString withoutFirst() const { return first < 0 ? QString() : text.mid(first + 1); }
    QString withoutFirstAndLast() const
    {
        // With one separator or none, nothing lies between first and last; "a/b/c.c" gives "b".
        return first == last ? QString() : text.mid(first + 1, last - first - 1);
    }

    // Only a reference is kept, so the path string must outlive the Sections built on it.
    const QString& text;
    int first = -1;
    int last = -1;
};

} // namespace

const std::array<QString, DiffPlaceholders::count>& DiffPlaceholders::names()
{
    // This order must match the indexes of values, including identifier (7) for "%BT".
    static const std::array<QString, count> table = {
        QStringLiteral("%BF"), QStringLiteral("%Bf"), QStringLiteral("%BD"), QStringLiteral("%BR"),
        QStringLiteral("%Br"), QStringLiteral("%BB"), QStringLiteral("%Bb"), QStringLiteral("%BT")};
    return table;
}

DiffPlaceholders diffPlaceholders(const QString& rootPath, const QString& path)
{
    const int treeLength = treePrefixLength(rootPath, path);
    // A negative length means the path lies outside the source path.
    const bool inside = treeLength >= 0;
    const Sections p(path);
    DiffPlaceholders result;
    auto& v = result.values;
    v[0] = path;
    v[1] = p.lastSection();
    v[2] = p.withoutLast();
    if (inside) {
        const QString rooted = QStringLiteral("%ROOTPATH%") + path.mid(treeLength);
        // For example, "%ROOTPATH%/proj/a.c" gives "%ROOTPATH%/proj", "proj/a.c" and "proj".
        const Sections r(rooted);
        v[3] = rooted;
        v[4] = r.withoutLast();
        v[5] = r.withoutFirst();
        v[6] = r.withoutFirstAndLast();
        result.identKey = QStringLiteral("$ROOTPATH") + path.mid(treeLength);
    } else {
        v[3] = path;
        v[4] = v[2];
        v[5] = path;
        v[6] = v[2];
        result.identKey = path;
    }
    return result;
}

QString substitutePlaceholders(const QString& text, const DiffPlaceholders& placeholders, bool quote)
{
    const auto& names = DiffPlaceholders::names();
    QString result;
    result.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        int found = -1;
        // Names are tried in table order. Near the end of the text, midRef is shorter than a name
        // and cannot match, and an unknown "%x" is copied unchanged.
        if (text[i] == QLatin1Char('%'))
            for (int n = 0; n < DiffPlaceholders::count && found < 0; ++n)
                if (text.midRef(i, names[n].size()) == names[n])
                    found = n;
        if (found < 0) {
            result += text[i++];
            continue;
        }
        if (quote)
            result += QLatin1Char('"');
        result += placeholders.values[found];
        if (quote)
            result += QLatin1Char('"');
        // Resumes after the name, so an inserted value is never scanned again.
        i += names[found].size();
    }
    return result;
}
