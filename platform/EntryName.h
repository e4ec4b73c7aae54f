#pragma once
// A directory entry named by a path of any length: its directory, held
// open, and the entry's name (one component) relative to it. Every step of
// a rewrite names the file relative to that directory, so a directory
// renamed meanwhile takes the file with it and no other file is touched; a
// directory too long for one system call is opened step by step. The
// directory is shared: a copy of the name, or a FileCopy made beside it,
// keeps it open as long as it needs it.

#include "platform/Descriptor.h"

#include <memory>
#include <string>

class EntryName {
public:
    // Names `path`: opens its directory (O_PATH; a directory too long for
    // one call piece by piece). False with `error` when it cannot.
    bool assign(const std::string& path, int& error);
    // Names the target of the symbolic link that `from` names: `target`
    // (the link's text), relative to the directory of `from` unless it is
    // absolute. False with `error` when its directory cannot be opened.
    bool assignLinkTarget(const EntryName& from, const std::string& target, int& error);
    // Lets the directory go (closed once nothing else holds it).
    void close();

    // The directory for the *at() calls, and the entry's name for them.
    int directory() const { return m_directory ? m_directory->get() : -1; }
    // The directory, held open for as long as the caller keeps it.
    std::shared_ptr<const Descriptor> sharedDirectory() const { return m_directory; }
    const std::string& name() const { return m_name; }
    // The path as given (or the link's target joined to the link's
    // directory), for messages; its directory part.
    const std::string& path() const { return m_path; }
    std::string directoryPath() const;

private:
    bool open(int base, const std::string& path, int& error);

    std::shared_ptr<const Descriptor> m_directory;
    std::string m_path;
    std::string m_name;
};
