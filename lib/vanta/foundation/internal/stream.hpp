// An open stdio stream owned by one object: closed when its owner goes, so
// that no way out of a routine leaves it open.  A close whose status
// matters is done by hand with release().
#pragma once

#include <cstdio>
#include <memory>

namespace vanta {

struct CloseStream {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, CloseStream>;

}  // namespace vanta
