// The library's message blocks, and the one value in which a failure
// travels from where it happens to the public routine that reports it.
//
// compose() is the only place where the texts of the warning, error, exit
// and failure blocks are put together: the headings, the empty lines around
// them, the date lines, the cutting to the paragraph width.  Code that
// finds a fault says what the block holds (its form, the routine, the
// texts, a date and time, a status) and leaves the layout to it.
//
// How a failure travels.  A routine inside the library that can fail
// returns a Failure: empty on success, else the blocks that tell why, in
// the order they are to be logged.  Callers inside the library add what
// they know (Failure::add) and pass it up; nothing is written on the way.
// The public routine (open3, close3, write3, the routines the programs and
// bindings call) is the boundary: it writes the blocks and returns the
// result the callers of the library expect,
//
//     bool syncfid(int fid) {
//       return report(slot_file(fid).sync());   // blocks logged, ok() returned
//     }
//
// or, where a routine's result is a status number, writes them with
// Failure::write() and returns its own number.  A netCDF call that fails
// becomes a DataLibrary block (the status and the file's logical name);
// its three lines are rendered here like every other block.
//
// The store and the storage kinds use it in the same way: a storage
// file's sync() and exec_id() return one, which the store's routine writes
// (a caller that does not tell the reason, such as a sequence syncing its
// members, drops it), and the hand-built ">>> WARNING in subroutine"
// blocks of the storage kinds are Routine blocks already.  A failure is
// never silent (ok() means no blocks): an operation that may fail without
// a word, or warn and still succeed, keeps its bool.  A failure that ends
// the run is not a Failure: it goes through m3exit() or end_run().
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

// The heading of the transformation engine's own messages: "0ERROR " + name.
std::string engine_error_heading(std::string_view name);

// A failure inside the library: no blocks on success.
class Failure {
 public:
  Failure() = default;
  // A failure told by one block.
  Failure(Block block) { blocks_.push_back(std::move(block)); }

  bool ok() const { return blocks_.empty(); }
  explicit operator bool() const { return !ok(); }  // true when something failed
  const std::vector<Block>& blocks() const { return blocks_; }

  // Adds what the caller knows after what is there already.
  Failure& add(Block block) {
    blocks_.push_back(std::move(block));
    return *this;
  }
  Failure& add(const Failure& other) {
    blocks_.insert(blocks_.end(), other.blocks_.begin(), other.blocks_.end());
    return *this;
  }

  // Writes every block to the log, in order.
  void write() const {
    for (const Block& b : blocks_) write_block(b);
  }

 private:
  std::vector<Block> blocks_;
};

// At the public boundary: writes the failure's blocks and returns true when
// there were none.
inline bool report(const Failure& failure) {
  failure.write();
  return failure.ok();
}

}  // namespace vanta
