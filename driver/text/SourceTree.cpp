#include "driver/text/SourceTree.h"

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

int treePrefixLength(const QString& tree, const QString& path)
{
    if (tree.isEmpty() || path.size() < tree.size())
        return -1;
    if (!pathsEqualIgnoringAsciiCase(QStringView(path).left(tree.size()), tree))
        return -1;
    if (path.size() == tree.size() || tree.endsWith(QLatin1Char('/')) || path[tree.size()] == QLatin1Char('/'))
        return tree.size();
    return -1;
}
