#pragma once
// The atomic copy of the rewrite (LockedFile.h tells the whole protocol).

#include "platform/Descriptor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class EntryName;

// A new copy of a file, written in the target's directory and then put in
// the target's place at once. While it is written it has no name
// (O_TMPFILE); just before the rename it is given the copy name of the
// locked target (LockedFile::copyName), which no other file's copy can
// have. On file systems without O_TMPFILE it has that name from the start;
// a copy of a missing file then has a name of its writer's own. A copy
// that goes (or is moved onto) removes its temporary file unless that was
// put in place.
class FileCopy {
public:
    // Creates the temporary file in the directory of `target` with the
    // permission bits `mode`; `copyName` is the locked target's copy name,
    // empty for a missing target. False with `error` set when it cannot be
    // created. The copy keeps the target's directory open for itself.
    bool create(const EntryName& target, const std::string& copyName, unsigned mode, int& error);
    // Gives the copy the owner and group; false with `error` (EPERM) when
    // the system refuses. Nothing is changed when they are the copy's.
    bool keepOwner(unsigned owner, unsigned group, int& error);
    // Once the bytes are written (a write drops set-id bits and file
    // capabilities): gives the copy the extended attributes of the file
    // open on `from` (its access list and security label among them) and
    // the permission bits `mode`, set-id bits included, and checks that
    // the copy now has `mode`, `owner` and `group`. False with `error`
    // when any of it is refused (EPERM where the check fails).
    bool carryOver(int from, unsigned mode, unsigned owner, unsigned group, int& error);
    // Appends bytes; false with `error` (ENOSPC, EFBIG...) when the file does
    // not take them all.
    bool write(const void* data, std::size_t size, int& error);
    // Appends `length` bytes of the file open on `from`, from `offset` on;
    // fileChangedError when that file ends first.
    bool copyFrom(int from, std::uint64_t offset, std::uint64_t length, int& error);
    // Renames the copy over the target; false with `error` on failure. A
    // copy that a killed writer left under the copy's name is removed
    // first (the name is the locked file's own, and the caller holds its
    // lock, so no live writer uses it); one that cannot be removed (an
    // append-only directory: EPERM) fails the rename with the reason, and a
    // directory under the name makes the copy take a name of its own.
    bool replace(const EntryName& target, int& error);
    // Puts the copy at the target, which must not exist: false with
    // `existed` set when it does (the copy stays, to be discarded or
    // replaced).
    bool createAt(const EntryName& target, bool& existed, int& error);
    // Removes the temporary file (when it is still there) and closes it.
    void discard();

    // The copy's file, -1 when there is none.
    int descriptor() const { return m_open ? m_open->file.get() : -1; }

private:
    // The copy as created: its file, the target's directory (held with the
    // target's name) and the copy's name there, empty while it has none.
    // The name is removed as it goes.
    struct Open {
        Descriptor file;
        std::shared_ptr<const Descriptor> directory;
        std::string name;
        ~Open();
    };

    // Links the nameless copy to `name` in the target's directory.
    bool giveName(const std::string& name, int& error);
    int directory() const;

    std::unique_ptr<Open> m_open;
    std::string m_copyName;  // the name it takes before the rename
    std::string m_target;    // the target's path, for the observer
};

// The name of the copy of the file with `device` and `inode` while it is
// renamed into place: ".sm-", the device and "-" and the inode in
// hexadecimal. Short, so that any name the system accepts can be
// rewritten; no two files that exist at one time share it (a copy lies in
// its file's directory, on its file's device); and the same for each writer
// of one file, so that one that holds the file's lock can remove a copy a
// killed writer left.
std::string copyNameFor(std::uint64_t device, std::uint64_t inode);
