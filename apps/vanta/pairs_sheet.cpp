// Rows of results as aligned text, CSV or JSON.
#include <charconv>
#include <cmath>
#include <string>

#include "pairs.hpp"
#include "vanta/foundation/text.hpp"

namespace vanta::cli::pairs {

namespace {

// Shortest text that reads back as the same double.
std::string round_trip(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Names come from the table as they are: in text, control bytes are shown
// as the log shows them (\xHH), so that a row stays one line.
std::string text_cell(const Cell& c) {
  if (const auto* s = std::get_if<std::string>(&c)) return printable(*s);
  if (const auto* i = std::get_if<long long>(&c)) return std::to_string(*i);
  const double v = std::get<double>(c);
  return std::isfinite(v) ? strprintf("%.6g", v) : "n/a";
}

// RFC 4180: a field holding a comma, a quote or a line break (CR or LF)
// is quoted, its quotes doubled.
std::string csv_cell(const Cell& c) {
  if (const auto* s = std::get_if<std::string>(&c)) {
    if (s->find_first_of(",\"\n\r") == std::string::npos) return *s;
    std::string q = "\"";
    for (char ch : *s) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return q + "\"";
  }
  if (const auto* i = std::get_if<long long>(&c)) return std::to_string(*i);
  const double v = std::get<double>(c);
  return std::isfinite(v) ? round_trip(v) : "n/a";
}

// The length of the well-formed UTF-8 sequence at the start of `s` (no
// overlong forms, surrogates or code points beyond U+10FFFF), or 0.
std::size_t utf8_sequence(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(0);
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) n = 2;
  else if (b0 >= 0xE0 && b0 <= 0xEF) n = 3, low = b0 == 0xE0 ? 0xA0 : 0x80, high = b0 == 0xED ? 0x9F : 0xBF;
  else if (b0 >= 0xF0 && b0 <= 0xF4) n = 4, low = b0 == 0xF0 ? 0x90 : 0x80, high = b0 == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  if (s.size() < n || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return n;
}

// A JSON string: quotes, backslashes and control characters escaped, and a
// byte that is not part of well-formed UTF-8 written as \u00XX (the
// character of that code), so that the output is always valid UTF-8.
std::string json_string(std::string_view s) {
  std::string q = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const auto ch = static_cast<unsigned char>(s[i]);
    if (ch == '"' || ch == '\\') {
      q += '\\';
      q += static_cast<char>(ch);
    } else if (ch < 0x20 || ch == 0x7F) {
      q += strprintf("\\u%04x", ch);
    } else if (ch >= 0x80) {
      const std::size_t n = utf8_sequence(s.substr(i));
      if (n == 0) {
        q += strprintf("\\u%04x", ch);
      } else {
        q += s.substr(i, n);
        i += n;
        continue;
      }
    } else {
      q += static_cast<char>(ch);
    }
    ++i;
  }
  return q + "\"";
}

std::string json_cell(const Cell& c) {
  if (const auto* s = std::get_if<std::string>(&c)) return json_string(*s);
  if (const auto* i = std::get_if<long long>(&c)) return std::to_string(*i);
  const double v = std::get<double>(c);
  return std::isfinite(v) ? round_trip(v) : "null";
}

void put(std::FILE* out, const std::string& s) { std::fwrite(s.data(), 1, s.size(), out); }

void write_text(std::FILE* out, const Sheet& sheet, const std::vector<std::pair<std::string, Cell>>& summary) {
  for (const auto& [name, value] : summary) put(out, name + ": " + text_cell(value) + "\n");
  if (!summary.empty()) put(out, "\n");
  const std::size_t ncol = sheet.columns.size();
  std::vector<std::size_t> width(ncol);
  std::vector<bool> left(ncol, true);  // text columns are left-aligned, numbers right-aligned
  std::vector<std::vector<std::string>> texts;
  for (std::size_t j = 0; j < ncol; ++j) width[j] = sheet.columns[j].size();
  for (const auto& row : sheet.rows) {
    auto& t = texts.emplace_back();
    for (std::size_t j = 0; j < ncol; ++j) {
      t.push_back(text_cell(row[j]));
      width[j] = std::max(width[j], t.back().size());
      if (!std::holds_alternative<std::string>(row[j])) left[j] = false;
    }
  }
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string s;
    for (std::size_t j = 0; j < ncol; ++j) {
      const std::string fill(width[j] - cells[j].size(), ' ');
      s += left[j] ? cells[j] + (j + 1 < ncol ? fill : "") : fill + cells[j];
      if (j + 1 < ncol) s += "  ";
    }
    put(out, s + "\n");
  };
  line(sheet.columns);
  for (const auto& t : texts) line(t);
}

void write_csv(std::FILE* out, const Sheet& sheet) {
  const auto line = [&](const auto& cells, auto convert) {
    std::string s;
    for (std::size_t j = 0; j < cells.size(); ++j) s += (j ? "," : "") + convert(cells[j]);
    put(out, s + "\n");
  };
  line(sheet.columns, [](const std::string& c) { return csv_cell(c); });
  for (const auto& row : sheet.rows) line(row, csv_cell);
}

void write_json(std::FILE* out, const Sheet& sheet, const std::vector<std::pair<std::string, Cell>>& summary,
                std::string_view rows_name) {
  put(out, "{\n");
  for (const auto& [name, value] : summary) put(out, "  " + json_string(name) + ": " + json_cell(value) + ",\n");
  put(out, "  " + json_string(rows_name) + ": [");
  for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
    std::string s = i ? ",\n    {" : "\n    {";
    for (std::size_t j = 0; j < sheet.columns.size(); ++j)
      s += (j ? ", " : "") + json_string(sheet.columns[j]) + ": " + json_cell(sheet.rows[i][j]);
    put(out, s + "}");
  }
  put(out, sheet.rows.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace

void write_sheet(std::FILE* out, Format format, const Sheet& sheet,
                 const std::vector<std::pair<std::string, Cell>>& summary, std::string_view rows_name) {
  switch (format) {
    case Format::text: write_text(out, sheet, summary); break;
    case Format::csv: write_csv(out, sheet); break;
    case Format::json: write_json(out, sheet, summary, rows_name); break;
  }
}

}  // namespace vanta::cli::pairs
