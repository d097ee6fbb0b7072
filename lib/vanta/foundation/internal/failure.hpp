// The library's message blocks, and the one value in which what a routine
// comes to travels from where it happens to the public routine that logs it.
//
// compose() is the only place where the texts of the warning, error, exit
// and failure blocks are put together: the headings, the empty lines around
// them, the date lines, the cutting to the paragraph width.  Code that
// finds a fault says what the block holds (its form, the routine, the
// texts, a date and time, a status) and leaves the layout to it.
//
// How an outcome travels.  A routine inside the library that can fail, or
// has something to log, returns an Outcome: whether it failed, and the
// blocks to log, in the order they are to be written.  The two are apart:
// a description without an execution id succeeds and logs why the id is
// missing; a failure whose reason was told already, or that is to pass
// without a word, carries no block.  Callers inside the library add what
// they know (Outcome::add) and pass it up; nothing is written on the way.
// The public routine is the boundary: it writes the blocks and returns the
// bool the callers of the library expect,
//
//     bool desc3(std::string_view fname) {
//       return report(describe_file(fname));   // blocks logged, ok() returned
//     }
//
// or, where its result is a status number, writes them with
// Outcome::write() and returns its own number.  A netCDF call that fails
// becomes a DataLibrary block (the status and the file's logical name);
// its three lines are rendered here like every other block.
//
// Where it is used.  The storage kinds' opens, open, remove, abandon,
// create, describe, write_values, write_window, write_flags, write_list,
// write_entry, sync and exec_id return one; so do the writer of a whole
// record and the write-failure lines shared by the netCDF and parallel
// kinds (write_layout_record, variable_write_failed ...), the header
// definition through a HeaderDefiner (whose failure() tells a failed call
// of its library), the netCDF header reader of an open, the dictionary's
// dimension check, the header view's open, describe and exec_id, and the
// store's routines behind write3, write3_window, the per-type writers,
// wrvars, wrtflag, desc3 and crtfil3, and the buffered and dictionary
// kinds' routines behind crtbuf3, wrbuf3, crdict3 and wrdict3, whose
// public names only report it.  The open path returns one up to open3:
// the description checks (check_description, check_recorded_header,
// compare_with_file behind ckdesc3, ckfile3 and chkfil3), the open of an
// existing file with its write lock and header check (open_file behind
// opnfil3, adding to the caller's outcome so that a file list's members'
// lines land in the list's), the file list's open (open_list behind
// opnlist3), and the removal before a creation with its lock.  The read
// path returns one all the way: the kinds' resolve, read_flags and
// read_values, their read-failure lines (flag_read_failed,
// values_read_failed), the file list's reads, the reads of held steps,
// the window check and the flag check behind rdtflag (check_step_flag),
// up to read3, interp3, interpx, rdtflag and rdvars.  A check that a
// request survives (the flag of the step after one served as it stands)
// leaves its lines with Outcome::note().  The buffer store's routines
// (bufput3, bufint3, bufvgt3 ...) report theirs, opening the log under
// the name of the message routine they used to call.  The write lock
// returns one too (a refusal is a failure with its warning, a file
// written without a lock a success with its line), carried in the
// outcome of the open or creation that takes it.  A numeric header
// attribute of the wrong kind is noted in the caller's outcome when it
// passes one (nc::get_att, nc::get_att_all), and so is a failed close of
// a netCDF file an open gives up (nc::FileOwner::dispose).
//
// Routines that still write their own lines.  A public routine may call
// another at a point where nothing is waiting to be written, and that one
// logs its own lines: name2fid() first thing in open3, write3, desc3 and
// the readers, open3() in a reader of a file not yet open, init3(), the
// buffer store's bufput3() and bufcre3() last in a buffered write or
// creation, crtfil3() and close3() where open3 creates or re-creates a
// file, and the open report opnlog3() after a successful open.  The
// environment readers write theirs (the header-check switch at the first
// check, the settings read at the first write or creation, a file list's
// value), and so do the native-binary layer's routines (opnbin3, rdbflag,
// rdbvars, wrbvars ...) inside the binary kind, whose object says so
// (StorageFile::writes_own_lines()).  Where such a routine is called with
// blocks waiting, they are written first (Outcome::write_pending()), so
// the log keeps the order in which the lines arise.  Closing reports a
// CloseResult, which close3 and shut3 each phrase in their own blocks.  A
// failure that ends the run is not an Outcome: it goes through m3exit()
// or end_run(); nothing in the open path ends the run after noting lines.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vanta {

// The fixed forms of the log's blocks.
enum class BlockForm {
  // m3warn(): an empty line, ">>--->> WARNING in subroutine " + routine,
  // the text, the date line ("M3WARN:  DTBUF " and the date and time) or
  // an empty line.  Texts cut to 256 characters; every line indented and
  // trimmed.
  Warning,
  // A routine's own block: two empty lines, "     >>> WARNING in subroutine "
  // + routine + " <<<", each text after the indent as given, two empty
  // lines.
  Routine,
  // The same without the two closing empty lines (the checks' mismatch
  // blocks, close and shutdown failures without a status).
  RoutineOpen,
  // m3exit(): an empty line, "Could not shut down VANTA files correctly"
  // when the shutdown failed, "*** ERROR ABORT in subroutine " (status not
  // 0) or "--->> Normal Completion of program " + routine, the text, the
  // date line ("Date and time" ...) when the date or time is not 0, an
  // empty line.
  Exit,
  // m3abort(): the text; "netCDF error number", the status, and the file's
  // logical name; the data library's text for the status.
  DataLibrary,
  // m3msg2(): each text on a line of its own, indented, trailing blanks
  // removed.
  Message,
  // log_line(): each text on a line of its own, as it is.
  Line,
};

struct Block {
  BlockForm form = BlockForm::Routine;
  std::string routine{};           // the routine or program named in the heading
  std::vector<std::string> texts{};  // the lines the block carries (DataLibrary: the first)
  int jdate = 0, jtime = 0;        // Warning, Exit: the date line when either is not 0
  int status = 0;                  // Exit: the exit status; DataLibrary: the error number
  std::string file{};              // DataLibrary: the file's logical name
  bool shutdown_failed = false;    // Exit: the file store did not shut down cleanly
};

// A routine's own block with these texts.
inline Block routine_warning(std::string routine, std::vector<std::string> texts, bool closed = true) {
  return {.form = closed ? BlockForm::Routine : BlockForm::RoutineOpen,
          .routine = std::move(routine),
          .texts = std::move(texts)};
}

// Lines as m3msg2() writes them.
inline Block message(std::vector<std::string> texts) {
  return {.form = BlockForm::Message, .texts = std::move(texts)};
}

// Lines exactly as given, as log_line() writes them.
inline Block lines(std::vector<std::string> texts) {
  return {.form = BlockForm::Line, .texts = std::move(texts)};
}

// The block m3warn() writes.
inline Block warning(std::string routine, int jdate, int jtime, std::string text) {
  return {.form = BlockForm::Warning,
          .routine = std::move(routine),
          .texts = {std::move(text)},
          .jdate = jdate,
          .jtime = jtime};
}

// The texts without their trailing blanks, as most blocks show them.
std::vector<std::string> trimmed(std::initializer_list<std::string> texts);

// A failed call of the data library on the file with logical name `file`.
inline Block data_library_failure(std::string text, int status, std::string file) {
  return {.form = BlockForm::DataLibrary, .texts = {std::move(text)}, .status = status, .file = std::move(file)};
}

// The log lines of `block`, each exactly as it is written.
std::vector<std::string> compose(const Block& block);

// Writes the block to the log (opening it first when needed, with the
// caller name the block's message routine gives) and flushes.
void write_block(const Block& block);
// The same, the log opened when needed under the caller name `opener` (that
// of the message routine a public routine's lines stood for).
void write_block(const Block& block, std::string_view opener);

// The heading of the transformation engine's own messages: "0ERROR " + name.
std::string engine_error_heading(std::string_view name);

// What a routine inside the library comes to: whether it failed, and the
// blocks to log for it, in order.  The two are independent: a success may
// carry blocks (a warning, a note of what was done) and a failure may carry
// none (a read asked to fail quietly).
class Outcome {
 public:
  // Success with nothing to log.
  Outcome() = default;
  // A failure told by one block.
  Outcome(Block block) : failed_(true) { blocks_.push_back(std::move(block)); }
  // A failure told by these blocks (none: a quiet failure).
  static Outcome failure(std::vector<Block> blocks = {}) {
    Outcome o;
    o.failed_ = true;
    o.blocks_ = std::move(blocks);
    return o;
  }

  bool ok() const { return !failed_; }
  const std::vector<Block>& blocks() const { return blocks_; }

  // Adds a block after those there already; success or failure stays.
  Outcome& add(Block block) {
    blocks_.push_back(std::move(block));
    return *this;
  }
  // Adds another outcome's blocks after these; failed when either failed.
  Outcome& add(const Outcome& other) {
    blocks_.insert(blocks_.end(), other.blocks_.begin(), other.blocks_.end());
    failed_ = failed_ || other.failed_;
    return *this;
  }
  // Adds another outcome's blocks after these, whether it failed or not;
  // success or failure stays (a check whose failure the caller survives).
  Outcome& note(const Outcome& other) {
    blocks_.insert(blocks_.end(), other.blocks_.begin(), other.blocks_.end());
    return *this;
  }
  // Marks it failed, with the blocks it has.
  Outcome& fail() {
    failed_ = true;
    return *this;
  }
  Outcome& fail(Block block) { return add(std::move(block)).fail(); }

  // Writes every block to the log, in order.
  void write() const {
    for (const Block& b : blocks_) write_block(b);
  }
  void write(std::string_view opener) const {
    for (const Block& b : blocks_) write_block(b, opener);
  }
  // Writes the blocks it has and keeps none; success or failure stays.
  // Called before a routine that writes its own lines to the log (an
  // environment reader, the native-binary layer, a public routine), so
  // that the lines come in the order they arise.
  Outcome& write_pending() {
    write();
    blocks_.clear();
    return *this;
  }

 private:
  bool failed_ = false;
  std::vector<Block> blocks_;
};

// At the public boundary: writes the blocks and returns true unless it
// failed.
inline bool report(const Outcome& outcome) {
  outcome.write();
  return outcome.ok();
}

}  // namespace vanta
