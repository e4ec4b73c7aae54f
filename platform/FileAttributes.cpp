#include "platform/FileAttributes.h"

#include <cerrno>
#include <set>
#include <sys/xattr.h>
#include <vector>

namespace {

// The names of the extended attributes of the file open on `descriptor`;
// none where the file system keeps none. False with `error` otherwise.
bool attributeNames(int descriptor, std::set<std::string>& names, int& error)
{
    names.clear();
    std::vector<char> list;
    for (;;) {
        const ssize_t size = ::flistxattr(descriptor, nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP)
                return true;
            error = errno;
            return false;
        }
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::flistxattr(descriptor, list.data(), list.size());
        if (got < 0 && errno == ERANGE)
            continue;  // an attribute was added meanwhile
        if (got < 0) {
            error = errno;
            return false;
        }
        list.resize(static_cast<std::size_t>(got));
        break;
    }
    for (std::size_t at = 0; at < list.size();) {
        const std::string name(list.data() + at);
        if (!name.empty())
            names.insert(name);
        at += name.size() + 1;
    }
    return true;
}

// The value of the attribute `name`; false with `error` (ENODATA when the
// file has none of that name).
bool attributeValue(int descriptor, const std::string& name, std::vector<char>& value, int& error)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(descriptor, name.c_str(), nullptr, 0);
        if (size < 0) {
            error = errno;
            return false;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::fgetxattr(descriptor, name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE)
            continue;  // the value grew meanwhile
        if (got < 0) {
            error = errno;
            return false;
        }
        value.resize(static_cast<std::size_t>(got));
        return true;
    }
}

}  // namespace

bool copyExtendedAttributes(int from, int to, int& error)
{
    std::set<std::string> wanted, present;
    if (!attributeNames(from, wanted, error) || !attributeNames(to, present, error))
        return false;
    std::vector<char> value, current;
    for (const std::string& name : wanted) {
        if (!attributeValue(from, name, value, error))
            return false;
        int missing = 0;
        if (present.count(name) != 0 && attributeValue(to, name, current, missing) && current == value)
            continue;  // a label the system gave the new file already
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
            error = errno;
            return false;
        }
    }
    for (const std::string& name : present) {
        if (wanted.count(name) == 0 && ::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) {
            error = errno;
            return false;
        }
    }
    return true;
}
