// docs/sheets.md against the row tables: every row kind of each sheet kind
// has its section, every column its table row with the table's label and
// type, and the doc describes no row kind or column that the tables lack.
// Likewise against the code tables: the doc lists every station type and
// faction keyword with its numbers, in table order, and no other.
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sheets/code_tables.h"
#include "sheets/row_tables.h"

namespace {

using sheets::ColumnType;

const char* type_word(ColumnType type) {
  switch (type) {
    case ColumnType::kName: return "name";
    case ColumnType::kParent: return "parent";
    case ColumnType::kKeyword: return "keyword";
    case ColumnType::kReal: return "real";
    case ColumnType::kByte: return "byte";
    case ColumnType::kInteger: return "integer";
    case ColumnType::kRouteCount: return "route count";
  }
  return "?";
}

std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  std::size_t e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// One "| 4 | label | type | ... |" line: a column that stands on its own.
struct DocColumn {
  int column;
  std::string label;
  std::string type;
};

// Row kind word to the numbered table rows of its "### WORD row" section.
using DocKinds = std::map<std::string, std::vector<DocColumn>>;

// The "### ... row" sections under the "## `heading`" section of the doc.
DocKinds read_section(const std::string& doc, const std::string& heading) {
  DocKinds kinds;
  std::istringstream lines(doc);
  std::string line;
  bool inside = false;
  std::string kind;
  while (std::getline(lines, line)) {
    if (line.rfind("## ", 0) == 0) {
      inside = line == "## " + heading;
      kind.clear();
    } else if (inside && line.rfind("### ", 0) == 0) {
      std::string title = line.substr(4);
      std::size_t row = title.rfind(" row");
      kind = row != std::string::npos && row + 4 == title.size() ? title.substr(0, row) : "";
      if (!kind.empty())
        kinds[kind];
    } else if (inside && !kind.empty() && line.rfind("| ", 0) == 0) {
      std::vector<std::string> cells;
      std::istringstream cut(line.substr(1));
      std::string cell;
      while (std::getline(cut, cell, '|'))
        cells.push_back(trim(cell));
      bool numbered = !cells.empty() && !cells[0].empty();
      for (char c : cells.empty() ? std::string() : cells[0])
        numbered = numbered && std::isdigit(static_cast<unsigned char>(c));
      if (numbered && cells.size() >= 3)
        kinds[kind].push_back({std::stoi(cells[0]), cells[1], cells[2]});
    }
  }
  return kinds;
}

template <typename Id>
void expect_matches(const DocKinds& doc, const sheets::RowKind<Id>* kinds, int count,
                    const char* sheet) {
  std::map<std::string, bool> in_tables;
  for (int k = 0; k < count; ++k) {
    const sheets::RowKind<Id>& kind = kinds[k];
    in_tables[kind.word] = true;
    auto found = doc.find(kind.word);
    if (found == doc.end()) {
      ADD_FAILURE() << sheet << ": no section \"### " << kind.word << " row\"";
      continue;
    }
    const std::vector<DocColumn>& rows = found->second;
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(kind.column_count))
        << sheet << " " << kind.word << ": numbered column rows";
    for (int i = 0; i < kind.column_count && i < static_cast<int>(rows.size()); ++i) {
      const sheets::Column& col = kind.columns[i];
      EXPECT_EQ(rows[i].column, i + 2) << sheet << " " << kind.word << " " << col.label;
      EXPECT_EQ(rows[i].label, col.label) << sheet << " " << kind.word << " column " << i + 2;
      EXPECT_EQ(rows[i].type, type_word(col.type)) << sheet << " " << kind.word << " "
                                                   << col.label;
    }
  }
  for (const auto& entry : doc)
    EXPECT_TRUE(in_tables.count(entry.first))
        << sheet << ": the doc describes a row kind the tables lack: " << entry.first;
}

std::string read_doc() {
  std::ifstream in(SHEETS_DOC, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SheetsDoc, DescribesEverySystemRowKindColumnByColumn) {
  std::string doc = read_doc();
  ASSERT_FALSE(doc.empty()) << SHEETS_DOC;
  expect_matches(read_section(doc, "System sheet"), sheets::kSystemRows,
                 sheets::kSystemRowCount, "system sheet");
}

TEST(SheetsDoc, DescribesEveryDesignRowKindColumnByColumn) {
  std::string doc = read_doc();
  ASSERT_FALSE(doc.empty()) << SHEETS_DOC;
  expect_matches(read_section(doc, "Design sheet"), sheets::kDesignRows,
                 sheets::kDesignRowCount, "design sheet");
}

// The "| `Key` | n | ... |" rows of the table under "### `heading`", as
// "Key n ..." lines: the first cell without its backquotes, then the
// numbers.
std::vector<std::string> read_keyword_rows(const std::string& doc, const std::string& heading) {
  std::vector<std::string> rows;
  std::istringstream lines(doc);
  std::string line;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (line.rfind("#", 0) == 0) {
      inside = line == "### " + heading;
      continue;
    }
    if (!inside || line.rfind("| `", 0) != 0)
      continue;
    std::vector<std::string> cells;
    std::istringstream cut(line.substr(1));
    std::string cell;
    while (std::getline(cut, cell, '|'))
      cells.push_back(trim(cell));
    std::string row = cells[0].size() >= 2 ? cells[0].substr(1, cells[0].size() - 2) : "";
    for (std::size_t i = 1; i < cells.size(); ++i)
      row += " " + cells[i];
    rows.push_back(row);
  }
  return rows;
}

// The same rows made from the code tables, and the markdown table that
// gives them, for a doc that has to be brought up to date.
struct KeywordTable {
  std::vector<std::string> rows;
  std::string markdown;
};

KeywordTable station_keywords() {
  KeywordTable t;
  t.markdown = "| Keyword | Template | Type |\n|---|---|---|\n";
  std::string err;
  for (int i = 0; sheets::station_type_key(i) != nullptr; ++i) {
    const char* key = sheets::station_type_key(i);
    int32_t template_number = 0;
    int32_t type = 0;
    sheets::station_template_code(key, &template_number, &err);
    sheets::station_type_code(key, &type, &err);
    std::string numbers = std::to_string(template_number) + " " + std::to_string(type);
    t.rows.push_back(std::string(key) + " " + numbers);
    t.markdown += "| `" + std::string(key) + "` | " + std::to_string(template_number) + " | " +
                  std::to_string(type) + " |\n";
  }
  return t;
}

KeywordTable faction_keywords() {
  KeywordTable t;
  t.markdown = "| Keyword | Faction |\n|---|---|\n";
  for (int i = 0; sheets::faction_key(i) != nullptr; ++i) {
    const char* key = sheets::faction_key(i);
    std::string faction = std::to_string(sheets::faction_code(key));
    t.rows.push_back(std::string(key) + " " + faction);
    t.markdown += "| `" + std::string(key) + "` | " + faction + " |\n";
  }
  return t;
}

TEST(SheetsDoc, ListsEveryStationTypeKeywordWithItsNumbers) {
  std::string doc = read_doc();
  KeywordTable want = station_keywords();
  ASSERT_FALSE(want.rows.empty());
  EXPECT_EQ(read_keyword_rows(doc, "Station type keywords"), want.rows)
      << "docs/sheets.md, \"### Station type keywords\" should hold:\n" << want.markdown;
}

TEST(SheetsDoc, ListsEveryFactionKeywordWithItsNumber) {
  std::string doc = read_doc();
  KeywordTable want = faction_keywords();
  ASSERT_FALSE(want.rows.empty());
  EXPECT_EQ(read_keyword_rows(doc, "Faction keywords"), want.rows)
      << "docs/sheets.md, \"### Faction keywords\" should hold:\n" << want.markdown;
}

// The parser must see what a broken doc looks like, or the checks above
// could pass on nothing.
TEST(SheetsDoc, TheReaderFindsKindsColumnsAndStrayKinds) {
  const std::string doc =
      "## System sheet\n### Star row\n| Column | Label | Type |\n|---|---|---|\n"
      "| 2 | name | name | x |\n| 3 to 4 | route name | name |\n### Comet row\n"
      "## Design sheet\n### Moon row\n| 2 | name | name |\n";
  DocKinds system = read_section(doc, "System sheet");
  ASSERT_EQ(system.size(), 2u);
  ASSERT_EQ(system["Star"].size(), 1u);
  EXPECT_EQ(system["Star"][0].column, 2);
  EXPECT_EQ(system["Star"][0].label, "name");
  EXPECT_TRUE(system["Comet"].empty());
  EXPECT_EQ(read_section(doc, "Design sheet").size(), 1u);

  const std::string keywords =
      "### Faction keywords\n| Keyword | Faction |\n|---|---|\n| `Solvane` | 1 |\n"
      "| `Ostrel` |  2 |\nSome text | `Kavrin` | 3 |\n### Station type keywords\n"
      "| `Shipyard` | 7 | 21 |\n";
  EXPECT_EQ(read_keyword_rows(keywords, "Faction keywords"),
            (std::vector<std::string>{"Solvane 1", "Ostrel 2"}));
  EXPECT_EQ(read_keyword_rows(keywords, "Station type keywords"),
            (std::vector<std::string>{"Shipyard 7 21"}));
}

}  // namespace
