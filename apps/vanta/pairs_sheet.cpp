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

std::string text_cell(const Cell& c) {
  if (const auto* s = std::get_if<std::string>(&c)) return *s;
  if (const auto* i = std::get_if<long long>(&c)) return std::to_string(*i);
  const double v = std::get<double>(c);
  return std::isfinite(v) ? strprintf("%.6g", v) : "n/a";
}

std::string csv_cell(const Cell& c) {
  if (const auto* s = std::get_if<std::string>(&c)) {
    if (s->find_first_of(",\"\n") == std::string::npos) return *s;
    std::string q = "\"";
    for (char ch : *s) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return q + "\"";
  }
  if (const auto* i = std::get_if<long long>(&c)) return std::to_string(*i);
  const double v = std::get<double>(c);
  return std::isfinite(v) ? round_trip(v) : "n/a";
}

std::string json_string(std::string_view s) {
  std::string q = "\"";
  for (unsigned char ch : s) {
    if (ch == '"' || ch == '\\') {
      q += '\\';
      q += static_cast<char>(ch);
    } else if (ch < 0x20) {
      q += strprintf("\\u%04x", ch);
    } else {
      q += static_cast<char>(ch);
    }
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
