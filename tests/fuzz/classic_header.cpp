/*
 * Walks a classic netCDF header by hand and checks each count and size it declares against the
 * bytes still left in the input. Reader holds a cursor over big-endian 32-bit words. Any read or
 * skip that would run past the end calls fail(), which clears the ok flag and moves the cursor to
 * the end, so every later read also fails and returns 0. classic_header_fits checks the magic and
 * version byte, then reads the record count, the dimension list, the global attributes and the
 * variable list in the order the format lays them out.
 */
#include "classic_header.hpp"

namespace fuzz {
namespace {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size, bool offsets64) : d_(data), n_(size), off64_(offsets64) {}
  bool ok() const { return ok_; }
  std::uint32_t word() {
    if (p_ + 4 > n_) return fail();
    const std::uint32_t w = (std::uint32_t{d_[p_]} << 24) | (std::uint32_t{d_[p_ + 1]} << 16) |
                            (std::uint32_t{d_[p_ + 2]} << 8) | std::uint32_t{d_[p_ + 3]};
    p_ += 4;
    return w;
  }
  // `count` items of `width` bytes, padded to 4, must lie in the file.
  void skip(std::uint64_t count, std::uint64_t width) {
    // count is checked against n_ before the product is trusted, so with width at most 8 the
    // multiplication cannot overflow; the padding rounds up, e.g. 5 one-byte items take 8 bytes.
    const std::uint64_t bytes = (count * width + 3) / 4 * 4;
    if (count > n_ || bytes > n_ - p_) {
      fail();
      return;
    }
    p_ += static_cast<std::size_t>(bytes);
  }
  void name() { skip(word(), 1); }
  // A list: its tag (or ABSENT), then `count` elements read by `element`.
  template <class F>
  void list(F element) {
    const std::uint32_t tag = word();
    const std::uint32_t count = word();
    if (tag == 0 && count == 0) return;
    if (count > n_) {
      fail();
      return;
    }
    for (std::uint32_t i = 0; ok_ && i < count; ++i) element();
  }
  void attributes() {
    list([&] {
      name();
      const std::uint32_t type = word();
      const std::uint32_t count = word();
      static const std::uint64_t widths[] = {0, 1, 1, 2, 4, 4, 8};
      if (type < 1 || type > 6) {
        fail();
        return;
      }
      skip(count, widths[type]);
    });
  }
  void variables() {
    list([&] {
      name();
      const std::uint32_t ndims = word();
      skip(ndims, 4);
      attributes();
      word();  // type
      word();  // vsize
      word();  // begin
      if (off64_) word();
    });
  }

 private:
  std::uint32_t fail() {
    ok_ = false;
    p_ = n_;
    return 0;
  }
  const std::uint8_t* d_;
  std::size_t n_;
  // Starts past the four magic and version bytes that classic_header_fits has already checked.
  std::size_t p_ = 4;
  bool off64_;
  bool ok_ = true;
};

}  // namespace

bool classic_header_fits(const std::uint8_t* data, std::size_t size) {
  if (size < 8 || data[0] != 'C' || data[1] != 'D' || data[2] != 'F' || (data[3] != 1 && data[3] != 2)) return false;
  Reader r(data, size, data[3] == 2);
  r.word();  // record count
  r.list([&] {
    r.name();
    r.word();
  });
  r.attributes();
  r.variables();
  return r.ok();
}

}  // namespace fuzz
