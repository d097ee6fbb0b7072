/*
 * Turns a message Block into the text lines that are written for it, with the layout chosen by the
 * block's form. compose() dispatches on the form. Warning, exit and data-library blocks use only
 * the block's first text and indent and trim every line they build. Message, Line and the two
 * routine forms carry all of the block's texts. Dates appear only when the block's date or time is
 * positive.
 */
#include <string>

#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/data_library.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/text.hpp"

namespace vanta {
namespace {

constexpr std::string_view INDENT = "     ";
// Headings and first texts are cut to this many characters before the five-blank indent is added,
// so such a line reaches at most 261 characters.
constexpr std::size_t PARAGRAPH_WIDTH = 256;

std::string cut(std::string_view text, std::size_t width) { return std::string(text.substr(0, width)); }

// A paragraph line as the message routines write it: indented, trimmed.
std::string indented(std::string_view text) { return std::string(INDENT) + std::string(trim(text)); }

// Only the first text feeds the warning, exit and data-library layouts; a block with no texts
// gives an empty line there, not a missing one.
std::string first_text(const Block& b) { return b.texts.empty() ? std::string() : b.texts.front(); }

// Either part being positive is enough: date 0 with time 120000 still counts as dated.
bool dated(const Block& b) { return b.jdate > 0 || b.jtime > 0; }

// Always four lines: a blank indent, the heading, the first text, and the date line, which is only
// the indent when the block is undated.
std::vector<std::string> warning_lines(const Block& b) {
  return {indented(""), indented(cut(">>--->> WARNING in subroutine " + b.routine, PARAGRAPH_WIDTH)),
          indented(cut(first_text(b), PARAGRAPH_WIDTH)),
          indented(dated(b) ? "M3WARN:  DTBUF " + dt2str(b.jdate, b.jtime) : std::string())};
}

std::vector<std::string> exit_paragraph(const Block& b) {
  std::vector<std::string> lines = {indented("")};
  if (b.shutdown_failed) lines.push_back(indented("Could not shut down VANTA files correctly"));
  // Any nonzero status, negative or positive, selects the abort heading.
  const char* heading = b.status != 0 ? "*** ERROR ABORT in subroutine " : "--->> Normal Completion of program ";
  lines.push_back(indented(cut(heading + b.routine, PARAGRAPH_WIDTH)));
  lines.push_back(indented(cut(first_text(b), PARAGRAPH_WIDTH)));
  // The readable date is padded to 24 characters, and the raw date and time follow in parentheses.
  if (dated(b))
    lines.push_back(indented("Date and time  " + pad(dt2str(b.jdate, b.jtime), 24) + "  (" + fmt_i(b.jdate, 7) +
                             ":" + fmt_i(b.jtime, 6, 6) + ")"));
  lines.push_back(indented(""));
  return lines;
}

std::vector<std::string> data_library_failure(const Block& b) {
  const DataLibrary& library = data_library();
  // The library's message lookup may be absent; then the third line is just the indent. The
  // looked-up text is cut to 80 characters.
  const std::string text = library.error_text ? library.error_text(b.status) : std::string();
  return {indented(first_text(b)),
          indented("netCDF error number" + fmt_i(b.status, 5) + "  processing file \"" + std::string(trim(b.file)) +
                   "\""),
          indented(cut(text, 80))};
}

// Each text is trimmed and indented; an empty texts list gives no lines at all.
std::vector<std::string> message_lines(const Block& b) {
  std::vector<std::string> lines;
  for (const std::string& text : b.texts) lines.push_back(indented(text));
  return lines;
}

// Unlike the other layouts, these texts are not trimmed. Two empty lines always come first, but
// only the Routine form adds two more at the end; RoutineOpen leaves the block open.
std::vector<std::string> routine_block(const Block& b) {
  std::vector<std::string> lines = {"", "", std::string(INDENT) + ">>> WARNING in subroutine " + b.routine + " <<<"};
  for (const std::string& text : b.texts) lines.push_back(std::string(INDENT) + text);
  if (b.form == BlockForm::Routine) lines.insert(lines.end(), {"", ""});
  return lines;
}

}  // namespace

// Line returns the texts untouched. Routine, RoutineOpen and any value the switch does not return
// for all reach routine_block().
std::vector<std::string> compose(const Block& block) {
  switch (block.form) {
    case BlockForm::Warning: return warning_lines(block);
    case BlockForm::Exit: return exit_paragraph(block);
    case BlockForm::DataLibrary: return data_library_failure(block);
    case BlockForm::Message: return message_lines(block);
    case BlockForm::Line: return block.texts;
    case BlockForm::Routine:
    case BlockForm::RoutineOpen: break;
  }
  return routine_block(block);
}

// Each text is trimmed, and their order is kept.
std::vector<std::string> trimmed(std::initializer_list<std::string> texts) {
  std::vector<std::string> out;
  for (const std::string& text : texts) out.emplace_back(trim(text));
  return out;
}

std::string engine_error_heading(std::string_view name) { return "0ERROR " + std::string(name); }

}  // namespace vanta
