/*
 * Checks the path helpers against tables of inputs and expected outputs. The tables cover
 * splitting a path into directory, base name, stem and extension; adding extensions and joining;
 * the absolute, root, slash, prefix, equality and directory-syntax predicates; and slash
 * conversion. They show that only '/' separates components, that a drive prefix such as "C:" makes
 * a name absolute, and that case folding covers A-Z only.
 */
#include "core/PathUtils.h"

#include <gtest/gtest.h>

namespace {

struct Unary {
    const char* in;
    const char* out;
};

TEST(PathUtils, DirName)
{
    // Trailing slashes are dropped before the last component is cut off, and a root is kept whole:
    // "a/b/" gives "a", "/a/" gives "/". A drive with no slash after it, as in "C:x", yields no
    // directory.
    const Unary cases[] = {
        {"", "."}, {"a", "."}, {"/", "/"}, {"/x", "/"}, {"C:", "C:/"}, {"C:/", "C:/"},
        {"C:/x", "C:/"}, {"a/b", "a"}, {"a/b/", "a"}, {"a//b", "a/"}, {"x:ab/", "."},
        {"/a/b/c.d", "/a/b"}, {"a\\b", "."},
        {"//", "/"}, {"C:x", "."}, {"ab/", "."}, {"/a/", "/"}, {"a/b//", "a/b"}, {"C:/a/", "C:/"},
    };
    for (const Unary& c : cases) EXPECT_EQ(pathDirName(c.in), c.out) << "[" << c.in << "]";
}

TEST(PathUtils, BaseAndStemName)
{
    // A single trailing slash is ignored, so "a/b/" gives "b", but "a//" and "//" give an empty
    // name. A drive root keeps its drive, so "C:/" gives "C:".
    const Unary base[] = {
        {"", ""}, {"/", ""}, {"C:/", "C:"}, {"C:", "C:"}, {"a/b/", "b"}, {"a", "a"},
        {"a/b.c/", "b.c"}, {"dir/prog.exe", "prog.exe"},
        {"a//", ""}, {"//", ""}, {"a\\b", "a\\b"},
    };
    for (const Unary& c : base) EXPECT_EQ(pathBaseName(c.in), c.out) << "[" << c.in << "]";
    EXPECT_EQ(pathStemName("a/b.c/"), "b");
    EXPECT_EQ(pathStemName("dir/prog.exe"), "prog");
}

TEST(PathUtils, Extensions)
{
    const struct {
        const char* in;
        const char* extension;
        const char* removed;
    } cases[] = {
        {"a.c", "c", "a"},
        {"a.b/c", "", "a.b/c"},
        {"a.", "", "a"},
        {".bashrc", "bashrc", ""},
        {"dir/.x", "x", "dir/"},
        {"dir/file.x.y", "y", "dir/file.x"},
        {"dir.x/file", "", "dir.x/file"},
        {"a.tar.gz", "gz", "a.tar"},
        {"noext", "", "noext"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathExtension(c.in), c.extension) << c.in;
        EXPECT_EQ(pathRemoveExtension(c.in), c.removed) << c.in;
    }
    // pathExtensionDot gives npos when the last component has no dot, and otherwise the index of
    // the dot, which is 3 in "a/b.c".
    EXPECT_EQ(pathExtensionDot("a.b/c"), std::string::npos);
    EXPECT_EQ(pathExtensionDot("a/b.c"), 3u);
}

TEST(PathUtils, AddExtensionAndJoin)
{
    // One dot joins name and extension, whether the name ends with it or the extension starts with
    // it. When both do, both dots stay, giving "a..err"; an empty extension leaves the name
    // unchanged.
    EXPECT_EQ(pathAddExtension("a", "err"), "a.err");
    EXPECT_EQ(pathAddExtension("a.", "err"), "a.err");
    EXPECT_EQ(pathAddExtension("a", ".err"), "a.err");
    EXPECT_EQ(pathAddExtension("a", ""), "a");
    EXPECT_EQ(pathAddExtension("", "err"), ".err");
    EXPECT_EQ(pathAddExtension("", ".err"), ".err");
    EXPECT_EQ(pathAddExtension("a.", ".err"), "a..err");
    EXPECT_EQ(pathAddExtension("", ""), "");
    EXPECT_EQ(libraryFileName("qjpcodecs"), "qjpcodecs4.dll");

    const struct {
        const char* dir;
        const char* name;
        const char* out;
    } joins[] = {
        {"./", "f", "f"}, {".", "f", "f"}, {"", "f", "f"}, {"d/", "f", "d/f"}, {"d", "", "d"},
        {"a", "/b", "a//b"}, {"/", "x", "/x"}, {"d", "f", "d/f"},
    };
    // A directory of "", "." or "./" is dropped, and a slash is added only when the directory
    // lacks one. An empty name gives the directory back, and a name starting with '/' is still
    // appended, as in "a//b".
    for (const auto& j : joins) EXPECT_EQ(pathJoin(j.dir, j.name), j.out) << j.dir << "+" << j.name;
    // An absolute name, including a drive form like "C:x", is returned unchanged. A leading
    // backslash is not absolute, so that name is joined.
    EXPECT_EQ(pathJoinIfRelative("d", "/abs"), "/abs");
    EXPECT_EQ(pathJoinIfRelative("d", "C:x"), "C:x");
    EXPECT_EQ(pathJoinIfRelative("d", "rel"), "d/rel");
    EXPECT_EQ(pathJoinIfRelative("d", ""), "d");
    EXPECT_EQ(pathJoinIfRelative("d", "\\abs"), "d/\\abs");
}

TEST(PathUtils, Predicates)
{
    EXPECT_TRUE(pathIsAbsolute("/a"));
    EXPECT_TRUE(pathIsAbsolute("X:"));
    EXPECT_TRUE(pathIsAbsolute("X:name"));
    EXPECT_FALSE(pathIsAbsolute("\\a"));
    EXPECT_FALSE(pathIsAbsolute(""));
    EXPECT_TRUE(pathIsRoot("/"));
    EXPECT_TRUE(pathIsRoot("C:/"));
    EXPECT_FALSE(pathIsRoot("C:"));
    EXPECT_FALSE(pathIsRoot("ab/"));
    EXPECT_FALSE(pathIsRoot(""));
    EXPECT_TRUE(pathIsAbsolute("a:"));
    EXPECT_FALSE(pathIsAbsolute(":a"));
    EXPECT_TRUE(pathHasSlash("a/b"));
    EXPECT_FALSE(pathHasSlash("a\\b"));

    // The first argument is the prefix: "c:/a" prefixes "C:/ab", but "abc" does not prefix "ab",
    // and the empty string prefixes everything.
    EXPECT_TRUE(pathHasPrefix("c:/a", "C:/ab"));
    EXPECT_TRUE(pathHasPrefix("", "x"));
    EXPECT_FALSE(pathHasPrefix("abc", "ab"));
    EXPECT_TRUE(pathHasPrefix("", ""));
    EXPECT_TRUE(pathHasPrefix("/A/B", "/a/b"));
    EXPECT_FALSE(pathHasPrefix("[", "{")) << "only A-Z fold";
    EXPECT_FALSE(pathEqualIgnoringCase("@", "`"));
    EXPECT_FALSE(pathHasPrefix("\xe4", "\xc4"));
    EXPECT_TRUE(pathEqualIgnoringCase("A/B", "a/b"));
    EXPECT_FALSE(pathEqualIgnoringCase("a/b", "a/bc"));
    // Every letter folds, each in either direction.
    for (char lower = 'a'; lower <= 'z'; ++lower) {
        const std::string a = std::string("/w/Lib/") + lower, b = std::string("/W/lib/") + char(lower - 'a' + 'A');
        EXPECT_TRUE(pathEqualIgnoringCase(a, b)) << b;
        EXPECT_TRUE(pathEqualIgnoringCase(b, a)) << b;
        EXPECT_TRUE(pathHasPrefix(b, a + ".c")) << b;
    }

    const struct {
        const char* in;
        bool directory;
    } syntax[] = {
        {"", false}, {"a/", true}, {".", true}, {"a/.", true}, {"..", true}, {"a/..", true},
        {"a.", false}, {"a", false}, {"/.", true}, {"/", true}, {"a/b.", false}, {"...", true},
    };
    // True for a trailing slash or for a last component made only of dots (".", "..", "..."), and
    // false for a name that merely ends in a dot, like "a." or "a/b.".
    for (const auto& s : syntax) EXPECT_EQ(pathIsDirectorySyntax(s.in), s.directory) << s.in;
}

TEST(PathUtils, SlashConversions)
{
    EXPECT_EQ(pathToBackslashes("a/b/c"), "a\\b\\c");
    EXPECT_EQ(pathToForwardSlashes("C:\\dir\\a.c"), "C:/dir/a.c");
}

} // namespace
