// Loaded into the program under test (LD_PRELOAD): disturbs chosen system
// calls on chosen files, and records the calls that decide whether a
// rewritten file survives a power loss.
//
// Rules come in SEDIMARK_FAULT_1 ... SEDIMARK_FAULT_4, each a list of
// words separated by blanks:
//   call=open|read|fdatasync|rename|syncfs|unlink  the calls the rule
//                         watches: every open (open, openat and their 64
//                         forms); every read of a descriptor (read, pread,
//                         copy_file_range, sendfile); fdatasync and fsync;
//                         rename and link; syncfs (of the file system of
//                         the descriptor's file, named as that file);
//                         unlink and unlinkat
//   name=<entry>          the last component of the path (for a descriptor:
//                         of what it is open on; for a rename: of the new
//                         name; for an unlink: of the name removed) must be
//                         this; <prefix>* matches any that
//                         starts with <prefix>
//   access=rdonly|rdwr|tmpfile  an open's (or a read descriptor's) access
//                         mode, or an open of a nameless file (O_TMPFILE)
//   times=<n>             acts on n matching calls (default 1; 0: all)
//   errno=<n>             fails the call with errno n, without making it
//   kill                  ends the process with SIGKILL before the call
//   before=<action>, after=<action>  does something around the real call:
//                         unlink:<path>, rename:<from>:<to>,
//                         append:<path>:<text>, and for an open
//                         occupy:<text>, which creates the file the open
//                         names holding <text> (another writer's file)
//   marker=<path>         created when the rule acts
// With SEDIMARK_TRACE=<file>, one line per call is appended to the file:
//   write <dev>:<ino>         data written to a regular file
//   sync <dev>:<ino>          fdatasync or fsync of a regular file
//   syncfs <dev>              syncfs of the file system on device <dev>
//   syncdir <dev>:<ino>       fsync of a directory
//   place <dev>:<ino> <dirdev>:<dirino> <name>  a rename or link that made
//                             the name give the file, in that directory
// It calls the kernel directly (syscall), so that it neither calls itself
// nor needs the C library's own entry points; it allocates nothing. Built
// without sanitizers: it may be loaded before their runtime.

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

enum Call { anyOpen, anyRead, anySync, anyPlace, anySyncfs, anyUnlink, noCall };
enum Access { anyAccess, readOnly, readWrite, tmpFile };

constexpr int ruleCount = 4;
constexpr int textSize = 4096;

struct Rule {
    Call call = noCall;
    char name[256] = "";
    Access access = anyAccess;
    int times = 1;
    int error = 0;
    bool kill = false;
    char before[textSize] = "";
    char after[textSize] = "";
    char marker[textSize] = "";
    std::atomic<int> seen{0};
};

Rule rules[ruleCount];
char tracePath[textSize] = "";

void copyWord(char* to, const char* from, std::size_t length)
{
    if (length >= textSize)
        length = textSize - 1;
    std::memcpy(to, from, length);
    to[length] = '\0';
}

bool startsWith(const char* word, std::size_t length, const char* key)
{
    const std::size_t keyLength = std::strlen(key);
    return length >= keyLength && std::strncmp(word, key, keyLength) == 0;
}

// The position of `value` among `names`; `otherwise` when it is none.
int indexOf(const char* value, std::initializer_list<const char*> names, int otherwise)
{
    int at = 0;
    for (const char* name : names) {
        if (!std::strcmp(value, name))
            return at;
        ++at;
    }
    return otherwise;
}

void parseRule(Rule& rule, const char* text)
{
    while (*text) {
        while (*text == ' ') ++text;
        const char* end = text;
        while (*end && *end != ' ') ++end;
        const std::size_t length = std::size_t(end - text);
        char word[textSize];
        copyWord(word, text, length);
        const char* value = std::strchr(word, '=');
        value = value ? value + 1 : word + std::strlen(word);
        if (startsWith(word, length, "call=")) {
            rule.call = Call(indexOf(value, {"open", "read", "fdatasync", "rename", "syncfs", "unlink"}, noCall));
        } else if (startsWith(word, length, "name=")) {
            std::strncpy(rule.name, value, sizeof rule.name - 1);
        } else if (startsWith(word, length, "access=")) {
            rule.access = Access(indexOf(value, {"any", "rdonly", "rdwr", "tmpfile"}, anyAccess));
        } else if (startsWith(word, length, "times=")) {
            rule.times = std::atoi(value);
        } else if (startsWith(word, length, "errno=")) {
            rule.error = std::atoi(value);
        } else if (!std::strcmp(word, "kill")) {
            rule.kill = true;
        } else if (startsWith(word, length, "before=")) {
            std::strcpy(rule.before, value);
        } else if (startsWith(word, length, "after=")) {
            std::strcpy(rule.after, value);
        } else if (startsWith(word, length, "marker=")) {
            std::strcpy(rule.marker, value);
        }
        text = end;
    }
}

__attribute__((constructor)) void readRules()
{
    char variable[] = "SEDIMARK_FAULT_0";
    for (int i = 0; i < ruleCount; ++i) {
        variable[sizeof variable - 2] = char('1' + i);
        if (const char* text = std::getenv(variable))
            parseRule(rules[i], text);
    }
    if (const char* trace = std::getenv("SEDIMARK_TRACE"))
        std::strncpy(tracePath, trace, sizeof tracePath - 1);
}

// ---- the kernel, called directly

long sys(long number, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0, long f = 0)
{
    return ::syscall(number, a, b, c, d, e, f);
}

int rawOpen(const char* path, int flags, mode_t mode = 0600)
{
    return int(sys(SYS_openat, AT_FDCWD, long(path), flags | O_CLOEXEC, mode));
}

void rawClose(int fd)
{
    const int saved = errno;
    sys(SYS_close, fd);
    errno = saved;
}

void rawWrite(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const long written = sys(SYS_write, fd, long(bytes), long(size));
        if (written <= 0)
            return;
        bytes += written;
        size -= std::size_t(written);
    }
}

// The last component of `path`.
const char* lastComponent(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// What `fd` (the working directory for AT_FDCWD) is open on, as the
// system names it ("" when it cannot say).
void descriptorPath(int fd, char* path, std::size_t size)
{
    char link[64];
    if (fd == AT_FDCWD)
        std::strcpy(link, "/proc/self/cwd");
    else
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const long length = sys(SYS_readlinkat, AT_FDCWD, long(link), long(path), long(size - 1));
    path[length > 0 ? length : 0] = '\0';
}

// ---- the rules

bool accessMatches(Access wanted, int flags)
{
    switch (wanted) {
    case anyAccess:
        return true;
    case readOnly:
        return (flags & O_ACCMODE) == O_RDONLY && (flags & O_TMPFILE) != O_TMPFILE;
    case readWrite:
        return (flags & O_ACCMODE) == O_RDWR;
    case tmpFile:
        return (flags & O_TMPFILE) == O_TMPFILE;
    }
    return false;
}

// True when the rule's name is `name`'s last component, or a prefix of it
// where the rule's name ends in '*'.
bool nameMatches(const char* wanted, const char* name)
{
    if (!wanted[0])
        return true;
    const char* last = lastComponent(name);
    const std::size_t length = std::strlen(wanted);
    if (wanted[length - 1] == '*')
        return std::strncmp(wanted, last, length - 1) == 0;
    return std::strcmp(wanted, last) == 0;
}

// The rules that act on this call (at most one of each), counted.
int matching(Call call, const char* name, int flags, Rule** acting)
{
    int count = 0;
    for (Rule& rule : rules) {
        if (rule.call != call || !nameMatches(rule.name, name) || !accessMatches(rule.access, flags))
            continue;
        const int seen = rule.seen.fetch_add(1);
        if (rule.times > 0 && seen >= rule.times)
            continue;
        acting[count++] = &rule;
    }
    return count;
}

// Splits "a:b" at its first ':' into `first` (copied) and the rest.
const char* splitAt(const char* text, char* first)
{
    const char* colon = std::strchr(text, ':');
    if (!colon)
        colon = text + std::strlen(text);
    copyWord(first, text, std::size_t(colon - text));
    return *colon ? colon + 1 : colon;
}

// Does `action`; an open's `directory` and `opened` name what it opens
// (AT_FDCWD and null for other calls).
void perform(const char* action, int directory = AT_FDCWD, const char* opened = nullptr)
{
    if (!action[0])
        return;
    const int saved = errno;
    char kind[textSize], path[textSize];
    const char* rest = splitAt(action, kind);
    if (!std::strcmp(kind, "occupy")) {
        const int fd = opened ? int(sys(SYS_openat, directory, long(opened), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                        0600))
                              : -1;
        if (fd >= 0) {
            rawWrite(fd, rest, std::strlen(rest));
            rawClose(fd);
        }
        errno = saved;
        return;
    }
    rest = splitAt(rest, path);
    if (!std::strcmp(kind, "unlink")) {
        sys(SYS_unlinkat, AT_FDCWD, long(path), 0);
    } else if (!std::strcmp(kind, "rename")) {
        sys(SYS_renameat, AT_FDCWD, long(path), AT_FDCWD, long(rest));
    } else if (!std::strcmp(kind, "append")) {
        const int fd = rawOpen(path, O_WRONLY | O_APPEND);
        if (fd >= 0) {
            rawWrite(fd, rest, std::strlen(rest));
            rawClose(fd);
        }
    }
    errno = saved;
}

void markActed(const Rule& rule)
{
    if (rule.marker[0])
        rawClose(rawOpen(rule.marker, O_WRONLY | O_CREAT, 0644));
}

// Runs the rules' actions before the call (an open's `directory` and
// `opened`, as for perform): false (errno set) when the call is to fail
// instead of being made.
bool beforeCall(Rule** acting, int count, int directory = AT_FDCWD, const char* opened = nullptr)
{
    for (int i = 0; i < count; ++i) {
        markActed(*acting[i]);
        if (acting[i]->kill)
            ::kill(::getpid(), SIGKILL);
        perform(acting[i]->before, directory, opened);
        if (acting[i]->error) {
            errno = acting[i]->error;
            return false;
        }
    }
    return true;
}

void afterCall(Rule** acting, int count)
{
    for (int i = 0; i < count; ++i) perform(acting[i]->after);
}

// ---- the trace

void traceLine(const char* format, ...)
{
    if (!tracePath[0])
        return;
    const int saved = errno;
    char line[textSize];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    const int fd = rawOpen(tracePath, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0 && length > 0) {
        rawWrite(fd, line, std::size_t(length) < sizeof line ? std::size_t(length) : sizeof line - 1);
        rawClose(fd);
    }
    errno = saved;
}

bool statOf(int fd, struct stat& info)
{
    return sys(SYS_fstat, fd, long(&info)) == 0;
}

void traceWrite(int fd)
{
    struct stat info;
    if (tracePath[0] && statOf(fd, info) && S_ISREG(info.st_mode))
        traceLine("write %lu:%lu\n", (unsigned long)info.st_dev, (unsigned long)info.st_ino);
}

void traceSync(int fd)
{
    struct stat info;
    if (tracePath[0] && statOf(fd, info))
        traceLine("%s %lu:%lu\n", S_ISDIR(info.st_mode) ? "syncdir" : "sync", (unsigned long)info.st_dev,
                  (unsigned long)info.st_ino);
}

void traceSyncfs(int fd)
{
    struct stat info;
    if (tracePath[0] && statOf(fd, info))
        traceLine("syncfs %lu\n", (unsigned long)info.st_dev);
}

// After a rename or link made `name` (relative to `directory`) give a file.
void tracePlace(int directory, const char* name)
{
    if (!tracePath[0])
        return;
    struct stat file, folder;
    char parent[textSize];
    const char* base = lastComponent(name);
    copyWord(parent, name, std::size_t(base - name));
    if (!parent[0])
        std::strcpy(parent, ".");
    if (sys(SYS_newfstatat, directory, long(name), long(&file), AT_SYMLINK_NOFOLLOW) != 0 ||
        sys(SYS_newfstatat, directory, long(parent), long(&folder), 0) != 0)
        return;
    traceLine("place %lu:%lu %lu:%lu %s\n", (unsigned long)file.st_dev, (unsigned long)file.st_ino,
              (unsigned long)folder.st_dev, (unsigned long)folder.st_ino, base);
}

// ---- the watched calls

int openWithRules(int directory, const char* path, int flags, mode_t mode)
{
    // A directory opened as "." (for a nameless file in it) is named by
    // the directory.
    char named[textSize];
    const char* last = lastComponent(path);
    if (!last[0] || !std::strcmp(last, "."))
        descriptorPath(directory, named, sizeof named);
    Rule* acting[ruleCount];
    const int count = matching(anyOpen, !last[0] || !std::strcmp(last, ".") ? named : path, flags, acting);
    if (!beforeCall(acting, count, directory, path))
        return -1;
    const int fd = int(sys(SYS_openat, directory, long(path), flags, mode));
    afterCall(acting, count);
    return fd;
}

// Watches a read of `fd` by the rules; false when it is to fail.
bool readWithRules(int fd, Rule** acting, int& count)
{
    count = 0;
    bool any = false;
    for (const Rule& rule : rules) any = any || rule.call == anyRead;
    if (!any)
        return true;
    char path[textSize];
    descriptorPath(fd, path, sizeof path);
    const int flags = int(sys(SYS_fcntl, fd, F_GETFL));
    count = matching(anyRead, path, flags, acting);
    return beforeCall(acting, count);
}

int syncWithRules(long number, int fd, Call call = anySync)
{
    Rule* acting[ruleCount];
    int count = 0;
    bool any = false;
    for (const Rule& rule : rules) any = any || rule.call == call;
    if (any) {
        char path[textSize];
        descriptorPath(fd, path, sizeof path);
        count = matching(call, path, 0, acting);
    }
    if (!beforeCall(acting, count))
        return -1;
    const int result = int(sys(number, fd));
    afterCall(acting, count);
    if (result == 0 && call == anySyncfs)
        traceSyncfs(fd);
    else if (result == 0)
        traceSync(fd);
    return result;
}

int placeWithRules(long result, int directory, const char* name)
{
    if (result == 0)
        tracePlace(directory, name);
    return int(result);
}

// Makes `call`, a read of `fd`, under the read rules.
template <typename Read>
ssize_t readUnderRules(int fd, Read call)
{
    Rule* acting[ruleCount];
    int count = 0;
    if (!readWithRules(fd, acting, count))
        return -1;
    const ssize_t got = call();
    afterCall(acting, count);
    return got;
}

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openWithRules(AT_FDCWD, path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openWithRules(directory, path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t size)
{
    return readUnderRules(fd, [&] { return sys(SYS_read, fd, long(buffer), long(size)); });
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset)
{
    return readUnderRules(fd, [&] { return sys(SYS_pread64, fd, long(buffer), long(size), long(offset)); });
}

ssize_t copy_file_range(int in, loff_t* inOffset, int out, loff_t* outOffset, size_t size, unsigned flags)
{
    const ssize_t copied = readUnderRules(in, [&] {
        return sys(SYS_copy_file_range, in, long(inOffset), out, long(outOffset), long(size), long(flags));
    });
    if (copied > 0)
        traceWrite(out);
    return copied;
}

ssize_t sendfile(int out, int in, off_t* offset, size_t size)
{
    const ssize_t copied = readUnderRules(in, [&] { return sys(SYS_sendfile, out, in, long(offset), long(size)); });
    if (copied > 0)
        traceWrite(out);
    return copied;
}

ssize_t write(int fd, const void* buffer, size_t size)
{
    const ssize_t written = sys(SYS_write, fd, long(buffer), long(size));
    if (written > 0)
        traceWrite(fd);
    return written;
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset)
{
    const ssize_t written = sys(SYS_pwrite64, fd, long(buffer), long(size), long(offset));
    if (written > 0)
        traceWrite(fd);
    return written;
}

// The 64 forms are the same calls on this system.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
int openat64(int directory, const char* path, int flags, ...) __attribute__((alias("openat")));
ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) __attribute__((alias("pread")));
ssize_t sendfile64(int out, int in, off_t* offset, size_t size) __attribute__((alias("sendfile")));
ssize_t pwrite64(int fd, const void* buffer, size_t size, off_t offset) __attribute__((alias("pwrite")));

int fdatasync(int fd)
{
    return syncWithRules(SYS_fdatasync, fd);
}

int fsync(int fd)
{
    return syncWithRules(SYS_fsync, fd);
}

int syncfs(int fd)
{
    return syncWithRules(SYS_syncfs, fd, anySyncfs);
}

int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned flags)
{
    Rule* acting[ruleCount];
    const int count = matching(anyPlace, to, 0, acting);
    if (!beforeCall(acting, count))
        return -1;
    const long result = sys(SYS_renameat2, fromDirectory, long(from), toDirectory, long(to), long(flags));
    afterCall(acting, count);
    return placeWithRules(result, toDirectory, to);
}

int renameat(int fromDirectory, const char* from, int toDirectory, const char* to)
{
    return renameat2(fromDirectory, from, toDirectory, to, 0);
}

int rename(const char* from, const char* to)
{
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags)
{
    Rule* acting[ruleCount];
    const int count = matching(anyPlace, to, 0, acting);
    if (!beforeCall(acting, count))
        return -1;
    const long result = sys(SYS_linkat, fromDirectory, long(from), toDirectory, long(to), flags);
    afterCall(acting, count);
    return placeWithRules(result, toDirectory, to);
}

int link(const char* from, const char* to)
{
    return linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int unlinkat(int directory, const char* name, int flags)
{
    Rule* acting[ruleCount];
    const int count = matching(anyUnlink, name, 0, acting);
    if (!beforeCall(acting, count))
        return -1;
    const int result = int(sys(SYS_unlinkat, directory, long(name), flags));
    afterCall(acting, count);
    return result;
}

int unlink(const char* name)
{
    return unlinkat(AT_FDCWD, name, 0);
}

}  // extern "C"
