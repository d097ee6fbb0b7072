// Input lines of the batch programs' dialogues, as a test writes them to a
// program's standard input.
#pragma once

#include <string>

namespace vanta::test {

// A dialogue line: the label in 20 columns, then the value text.
inline std::string dialogue_line(const std::string& label, const std::string& value) {
  std::string l = label;
  l.resize(20, ' ');
  return l + value + "\n";
}

}  // namespace vanta::test
