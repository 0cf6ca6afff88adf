#include "sheetlint/sheetlint.h"

#include <cstring>
#include <memory>
#include <string>

#include "common/field_reader.h"
#include "mapbake/map_tables.h"
#include "mapbake/row_kinds.h"
#include "sheetlint/findings.h"
#include "sheetlint/name_table.h"
#include "sheetlint/sheet_line.h"
#include "sheetlint/system_lint.h"

namespace {

const char kUsage[] = "Usage: sheetlint [--system] <sheet>...\n";

// Everything one sheet is checked with; made once for the run.
struct Workspace {
  SheetLine line;
  NameTable names;
};

// First pass: the names that the rows define, so that a row that names a
// later one can be told where it is.
void gather_names(std::FILE* sheet, Workspace* ws) {
  clear_names(&ws->names);
  LineWalk walk;
  start_walk(&walk, sheet);
  SheetLine* l = &ws->line;
  while (next_row(&walk, l)) {
    FieldReader f;
    const char* token = read_row_kind(&f, l->work);
    if (token == nullptr || !system_row_defines_name(token))
      continue;
    // The kind word from the table, which outlives the line.
    const char* kind = find_row_kind(token)->word;
    char name[kMapNameSize];
    read_name_field(&f, name, sizeof name);
    int column = f.token ? column_of(*l, f.token) : column_of(*l, token);
    add_name(&ws->names, name, kind, l->row, l->line, column);
  }
}

// Second pass: every row against its kind's columns.
void check_rows(std::FILE* sheet, Workspace* ws, FindingSink* sink) {
  SystemLint s;
  start_system_lint(&s, sink, &ws->names);
  LineWalk walk;
  start_walk(&walk, sheet);
  SheetLine* l = &ws->line;
  int reported_line = 0;
  while (next_row(&walk, l)) {
    // mapbake takes the rest of a long line as a row of its own.
    if (l->continued && reported_line != l->line) {
      report(sink, kError, l->line, l->column_base + 1,
             "the line is longer than the %d characters mapbake reads at a time; the rest is "
             "read as a row of its own",
             kLineBufferSize - 1);
      reported_line = l->line;
    }
    check_system_row(&s, l);
  }
}

// Checks one sheet; false with `err` set when it cannot be read.
bool lint_file(const char* path, Workspace* ws, FindingSink* sink, std::string* err) {
  std::FILE* sheet = std::fopen(path, "r");
  if (sheet == nullptr) {
    *err = std::string("Error: trying to open input file ") + path + "\n";
    return false;
  }
  gather_names(sheet, ws);
  bool readable = !std::ferror(sheet) && std::fseek(sheet, 0, SEEK_SET) == 0;
  if (readable) {
    check_rows(sheet, ws, sink);
    readable = !std::ferror(sheet);
  }
  std::fclose(sheet);
  if (!readable)
    *err = std::string("Error: reading input file ") + path + "\n";
  return readable;
}

const char* plural(int n) {
  return n == 1 ? "" : "s";
}

}  // namespace

int run_sheetlint(int argc, const char* const* argv, std::FILE* out) {
  // Options may stand anywhere before "--"; every other word is a sheet.
  int files = 0;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (options_end || a[0] != '-' || a[1] == '\0') {
      ++files;
    } else if (std::strcmp(a, "--") == 0) {
      options_end = true;
    } else if (std::strcmp(a, "--system") != 0) {
      std::fputs(kUsage, out);
      return 2;
    }
  }
  if (files == 0) {
    std::fputs(kUsage, out);
    return 2;
  }

  // Made once: the name table is too big for the stack.
  std::unique_ptr<Workspace> ws(new Workspace());
  FindingSink sink = {out, "", 0, 0};
  int checked = 0;
  bool unreadable = false;
  options_end = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!options_end && a[0] == '-' && a[1] != '\0') {
      options_end = std::strcmp(a, "--") == 0;
      continue;
    }
    sink.file = a;
    std::string err;
    if (lint_file(a, ws.get(), &sink, &err)) {
      ++checked;
    } else {
      std::fputs(err.c_str(), out);
      unreadable = true;
    }
  }
  std::fprintf(out, "%d error%s, %d warning%s in %d file%s\n", sink.errors, plural(sink.errors),
               sink.warnings, plural(sink.warnings), checked, plural(checked));
  if (unreadable)
    return 2;
  return sink.errors > 0 ? 1 : 0;
}
