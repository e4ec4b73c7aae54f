#pragma once
// The write-back (-updateerr): one block of kind-2 suppression records per
// diagnostics file, one record per diagnostic read from it.
//
// It happens in two stages so that the baseline and the diagnostics files
// change together or not at all. During the imports, each file's block is
// written, as the records are made, into one staging file that has no name
// (the system frees it on every way the process can end). Only after the
// run's commit has succeeded are the staged blocks applied, by a few threads
// side by side, each file under an exclusive lock: a complete new
// copy (the old bytes and the block) is written next to the file and
// renamed over it, so the file is at every moment either as it was or has
// its one whole new block, and a concurrent writer's block is never lost.
// A symbolic link stays a link (the file it names takes the block); a file
// with several names, or whose owner, mode or attributes a copy could not
// keep, or in a directory that takes no new file, takes the block in place,
// under its lock, whole or not at all.
//
// Only files read whole take a block; a missing file is created with its
// header; a file that could not be read, or in the old format, is left
// untouched (the log says why). Every wait is bounded: a file whose lock
// another process keeps longer than the wait is left as it was and named,
// and once one file has waited that long the others still locked wait only
// briefly. A copy carries what the file carries besides its bytes (owner,
// group, mode with its set-id bits, extended attributes with the access
// list and security label); where it cannot, the block goes in place.

#include "driver/suppress/RecordSink.h"

#include "core/U_BlockArena.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class DriverLog;
class R_Writer;

class SuppressionWriteBack : public RecordSink {
public:
    // `lockWaitMilliseconds` bounds the wait for each file's lock (for all
    // of them together, once one has waited it in vain); with 0 a file
    // found locked is named at once.
    explicit SuppressionWriteBack(DriverLog& log, int lockWaitMilliseconds = 30000);
    ~SuppressionWriteBack() override;
    SuppressionWriteBack(const SuppressionWriteBack&) = delete;
    SuppressionWriteBack& operator=(const SuppressionWriteBack&) = delete;

    // Creates the staging file in `temporaryDirectory`. Raises
    // R_WritingException naming the directory and the reason when it
    // cannot, or U_ResourceShortage when it cannot for a shortage of
    // descriptors or memory.
    void open(const std::string& temporaryDirectory);

    // The block of one diagnostics file, from its begin to its end: its
    // place in the staging file and the file it is for. It can only be
    // moved, and only end() gives it to its file: a block dropped without
    // its end() (its read given up) goes to no file, and one file's block
    // can never be ended as another's.
    class Block;

    // Starts the block of the diagnostics file `errFileName` (internal
    // encoding); the records added from now on go into it until it is
    // sealed or ended. Raises the writer's errors.
    Block begin(const std::string& errFileName);
    // Writes the diagnostic's suppression record (SupGen::fromDiagnostic's:
    // kind 2, no covered end) into the block begun last. Raises
    // R_WritingException, naming the staging file's directory and the
    // reason, when the staging file does not take it.
    void add(const U_RefPtr<M_Diagnostic>& diagnostic) override;
    // Closes `block` (the one begun last) before its end(): a run that reads
    // its diagnostics files ahead stages each file's records as it reads it
    // and ends the block in the file's turn.
    void seal(Block& block);
    // Ends `block` (sealing it first when it is still open), given how its
    // file was read (`formatRead`: the format of a file read whole, none
    // when it was missing or could not be read): kept when the file was
    // read whole in the tagged format or is missing (or was missing at its
    // begin, and reads whole now: another run created it meanwhile),
    // dropped (with a log line saying why) otherwise.
    void end(Block block, std::optional<std::uint32_t> formatRead);

    // After the last file, before the commit: writes out what is still
    // buffered of the staged blocks. Raises R_WritingException as add does
    // when the staging file does not take it (the run then stores nothing).
    void finish();

    // After the commit: applies every kept block, on a few threads (the
    // files are independent; the blocks of one file go in the order
    // staged). A file whose block cannot be applied is left as it was,
    // named with the reason on one line of standard error (and in the log);
    // the others are applied all the same. The lines come in the order of
    // the files, once every block is done. False when any failed. Memory
    // that runs out stops the workers: each file not written back is then
    // named with the system's reason. Raises anything else a worker raised,
    // once all have stopped.
    bool apply();

    // The number of blocks kept for apply.
    std::size_t stagedCount() const { return m_staged.size(); }

private:
    // A kept block: 32 bytes, its file's name in m_paths and its
    // directory's once in m_stagedDirectories (a run stages one block per
    // file, mostly of one or a few directories).
    struct Staged {
        const char* name = nullptr;  // after the directory, product encoding
        std::uint32_t nameLength : 31;
        std::uint32_t existed : 1;  // the file was there, and read whole, at the import
        std::uint32_t directory = 0;  // in m_stagedDirectories
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        Staged() : nameLength(0), existed(0) {}
    };
    // The directory part of a staged file's path, up to and with its last
    // '/' (empty for a name without one), and its name after it; the path
    // is the two put together.
    struct StagedDirectories {
        std::vector<std::string_view> texts;  // in m_paths
        std::unordered_map<std::string_view, std::uint32_t> indices;
    };
    static std::string_view nameOf(const Staged& staged) { return {staged.name, staged.nameLength}; }
    std::string pathOf(const Staged& staged) const;
    // Keeps `path` for `staged` (split into its directory and name).
    void keepPath(Staged& staged, const std::string& path);
    // The block of one file being applied: its lock and its new copy.
    struct Prepared;
    enum class Step { ready, done, skipped, busy, starved, failed };
    // What applying one block came to. The apply's workers only record it;
    // the log and standard error are written afterwards, in the order of
    // the files.
    struct Outcome {
        enum Kind { pending, applied, notRegular, oldFormat, failed } kind = pending;
        int error = 0;
    };
    // The apply's shared state, and one worker's share of it.
    struct Applying;
    class Worker;

    // Whether the file that `descriptor` holds can take a block: true for
    // an empty file or one of the tagged format.
    static bool acceptsBlock(int descriptor, std::uint64_t size);
    // True for the tagged format; otherwise logs that the file is left as
    // it is (a block appended to an old-format file makes it unreadable).
    bool acceptsFormat(const std::string& path, std::uint32_t format);
    void logOldFormat(const std::string& path);
    // Writes the log and error lines of `outcome` for `path`.
    void report(const std::string& path, const Outcome& outcome);
    void fail(const std::string& path, int error);
    // Raises R_WritingException naming the staging file's directory and why
    // the writer failed.
    [[noreturn]] void stagingFailed() const;
    // The same with `error` (an errno value) as the reason.
    [[noreturn]] void stagingFailed(int error) const;

    DriverLog& m_log;
    int m_lockWait;
    int m_staging = -1;
    std::string m_stagingDirectory;  // product encoding
    // Writes the header and every block into the staging file (created
    // empty, so its positions are the file's offsets), buffered across
    // blocks; let go by finish.
    std::unique_ptr<R_Writer> m_writer;
    // The kept blocks, and their files' names and directories back to back
    // in blocks of their own (no allocation per path; a deque grows without
    // copying).
    std::deque<Staged> m_staged;
    U_BlockArena m_paths;
    StagedDirectories m_stagedDirectories;
};

class SuppressionWriteBack::Block {
public:
    Block(Block&&) = default;
    Block& operator=(Block&&) = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

private:
    friend class SuppressionWriteBack;
    Block() = default;

    Staged staged;
    std::string path;  // product encoding
    std::string name;  // internal encoding
    bool missingAtBegin = false;  // the file was missing before its read
    bool sealed = false;
};
