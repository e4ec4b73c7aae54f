#pragma once
// The one rule by which a run compares paths: the case of ASCII letters is
// ignored, every other character counts as it is (Ä and ä are two names),
// as file identity does. A path lies below the source tree when it equals
// the tree or continues it with '/'.

#include <QString>
#include <QStringView>

// True when `a` and `b` have the same length and are equal but for the case
// of ASCII letters.
bool pathsEqualIgnoringAsciiCase(QStringView a, QStringView b);

// `path` with the ASCII letters A to Z in lower case and nothing else
// changed: two paths are one under the rule exactly when these are equal.
QString asciiLowerCase(const QString& path);

// Orders paths by the rule above: character by character with the ASCII
// letters read in lower case, so that two paths that are one under the rule
// are one key.
struct PathOrder {
    bool operator()(const QString& a, const QString& b) const;
};

// The number of characters of `path` that the tree `tree` stands for when
// the path lies below it: the path begins with the tree (by the rule above)
// and ends there, or continues with '/' (a tree that ends with '/' needs no
// further '/'). -1 when it does not, or when the tree is empty.
int treePrefixLength(const QString& tree, const QString& path);
