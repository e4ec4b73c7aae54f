#pragma once
// How driver/ reports failures. One convention for every subfolder:
// - An operation that can fail returns bool, true on success, and hands its
//   results through trailing out-parameters; a failure writes no result
//   into them (an identifier is left the empty text, a patch null, the
//   others what the caller gave). The out-parameters a failure fills are
//   the `failure` line of the database's open and commit (below) and the
//   diff tool's NoPatch, which says why a file got no patch.
//   A question answers with its bool.
// - The operation that fails logs why, once, when it fails (DriverLog.h):
//   its log line, for most statements followed by the database's and the
//   driver's texts. Its caller does not log that failure again; it logs
//   only what it alone knows (the file it skips: "Skipping update for
//   file : ") and goes on with the next step of the run. A failure the run
//   passes over without a word (a ".hoc" file that does not open, a row
//   select that does not execute, the select of stored keys, which is only
//   a shortcut) says so in the operation's comment.
// - A part without a log (a statement, the transaction guard, a child
//   process) keeps the reason for the operation that logs it: error(),
//   lost(), timedOut(), outputTooLarge().
// - "None" that is an ordinary answer is no failure and logs nothing: a
//   lookup says what it gives then (a name the file table or a patch does
//   not hold, an identifier the cache does not hold: ""; the end of a
//   file's rows: false). A file that cannot be identified and a file the
//   diff tool gives no patch for are failures of their step, logged there;
//   the run takes them as "unknown, unchanged" and "no row carried". A
//   changed file whose active rows are not carried for want of a patch, and
//   a stored file with active rows left unidentified (they may sit at stale
//   lines), are named on standard error once the run is stored
//   (RunContext::uncarried); a diff tool that cannot be started at all for
//   such a file ends the run as a shortage does (below): taken as a failed
//   diff, it would drop the active rows of every changed file. So does an
//   identifier command that cannot be started: taken as a failed
//   identification, it would leave every file unknown.
// - A failure that ends the run is the database's: the baseline does not
//   open, its transaction is lost (full disk, I/O error, lock, damaged
//   file, a rollback SQLite made by itself) or the commit fails. The
//   database logs it once and stays broken(): every later statement fails
//   without running or logging, so the operation that met it and those
//   after it return false like any failed step. The loops over files (the
//   run's imports, the merge's files, and its rows of a ".hoc" file) ask
//   broken() before their next one and stop. The one line for standard
//   error reaches the run's end through the trailing `failure` of
//   BaselineDatabase::open or commitAndClose; the run writes it and ends
//   with status 18. After the commit, the write-back names each
//   diagnostics file it could not change on standard error itself (one
//   line per file), and the run ends with status 18 too.
// - Nothing in driver/ raises for a database's, a tool's or a file's
//   behaviour. What an operation raises (encoding conversions, the
//   write-back's staging file, std::bad_alloc) its comment names; it leaves
//   the run uncommitted.
// - A shortage of the process's own resources (too many open files, no
//   memory) met opening or reading a file the run needs is no failure of
//   that file: taken as a missing or unreadable file, it would give a
//   baseline that lacks the file's rows under a status of success. The
//   operation that meets it raises U_ResourceShortage (core/), naming the
//   file and the reason; the run catches it (as every U_RunStopped) before
//   its commit and ends as after a lost transaction: the line in the log
//   and on standard error, status 18, nothing committed, no staged block
//   applied.
// - SedimarkDriver's entries to the identifiers and the diff tool keep the
//   shape their callers know, as thin edges over the operation beneath:
//   getIdent gives "", getFilePatch and generatePatch a null patch where
//   that operation fails (getIdent raises where the identifier command
//   cannot be started, as identify does).
