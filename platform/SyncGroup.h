#pragma once
// Writing the data of several new files to the disk together, before any of
// them is shown under a name: a rewrite that syncs each copy alone waits for
// one journal commit and one flush of the disk's cache per file.
//
// Together: first each file's data is written and waited for
// (sync_file_range), which also reports each file's own write errors; then
// one syncfs per file system makes the files' sizes and blocks (the
// journal) and the disk's cache durable for all of them at once. syncfs
// works on the whole file system, so it also writes out what other programs
// left there unwritten; and only from Linux 5.8 on does it report the file
// system's write errors. On an older system, or where the system refuses
// either call, each file is synced alone (fdatasync) instead, as before.

#include <string>
#include <vector>

class SyncGroup {
public:
    // Adds the file open on `descriptor` (a regular file whose data is
    // written), named `name` for the rewrite observer. Files are best added
    // in the order they were opened: the file system's errors are reported
    // from the opening of the first file of each file system on.
    void add(int descriptor, const std::string& name);
    // Waits until the data of every file added, and what is needed to read
    // it back, is on the disk, and empties the group. Gives one errno value
    // per file, in the order added: 0 for a file that is on the disk. A
    // failed sync of a file system fails every file on it that it covers.
    std::vector<int> writeOut();

private:
    struct File {
        int descriptor;
        std::string name;
    };
    std::vector<File> m_files;
};
