/*
 * Compares paths under one rule: ASCII letters are folded to lower case and every other UTF-16
 * unit is taken as it stands. Equality, ordering, lowering and the tree-prefix test all fold
 * through the same asciiLower, so they agree on which paths are one.
 */
#include "driver/text/SourceTree.h"

#include <algorithm>

namespace {

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

}  // namespace

bool pathsEqualIgnoringAsciiCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode()))
            return false;
    return true;
}

QString asciiLowerCase(const QString& path)
{
    QString lowered = path;
    for (QChar& c : lowered) c = QChar(asciiLower(c.unicode()));
    return lowered;
}

bool PathOrder::operator()(const QString& a, const QString& b) const
{
    const int size = std::min(a.size(), b.size());
    for (int i = 0; i < size; ++i) {
        const char16_t ca = asciiLower(a[i].unicode());
        const char16_t cb = asciiLower(b[i].unicode());
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

int treePrefixLength(const QString& tree, const QString& path)
{
    if (tree.isEmpty() || path.size() < tree.size())
        return -1;
    if (!pathsEqualIgnoringAsciiCase(QStringView(path).left(tree.size()), tree))
        return -1;
    // Example: tree "/src" and path "/SRC/a" match on four characters and path[4] is '/', so the
    // result is 4. Path "/srcx" gives -1. Tree "/src/" with path "/src/a" gives 5.
    if (path.size() == tree.size() || tree.endsWith(QLatin1Char('/')) || path[tree.size()] == QLatin1Char('/'))
        return tree.size();
    return -1;
}
