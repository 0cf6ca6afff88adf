#include "sheetlint/sheetlint.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/field_reader.h"
#include "common/sheet_encoding.h"
#include "common/text.h"
#include "common/tool_options.h"
#include "mapfile/map_format.h"
#include "sheets/row_tables.h"
#include "sheetlint/findings.h"
#include "sheetlint/name_table.h"
#include "sheetlint/sheet_line.h"
#include "sheetlint/design_lint.h"
#include "sheetlint/sheet_kind.h"
#include "sheetlint/system_lint.h"
#include "sheetlint/cell_checks.h"
#include "sheetlint/file_checks.h"
#include "sheetlint/route_checks.h"
#include "workbook/workbook.h"

namespace {

const char kUsage[] = "Usage: sheetlint [--design | --system] <sheet>...\n";
const char kHelpDetails[] =
    "Checks design sheets and system sheets without writing anything, and prints\n"
    "every finding as FILE:LINE:COLUMN: error: TEXT (or warning:), then a line\n"
    "counting errors, warnings and files.\n"
    "\n"
    "      --design     check every sheet as a design sheet\n"
    "      --system     check every sheet as a system sheet\n"
    "      --worksheet NAME  in an .xlsx or .ods workbook, check the worksheet\n"
    "                   NAME rather than the first\n"
    "      --help       display this help and exit\n"
    "      --version    output version information and exit\n"
    "\n"
    "Without --design or --system, the kind of each sheet is recognised from its\n"
    "rows. Exit status 0 without errors, 1 with any error, 2 for a wrong command\n"
    "line or a sheet that cannot be read.\n";
const tool_options::ToolHelp kHelp = {"sheetlint", kUsage, kHelpDetails};

// A design sheet cell holds 1023 characters; "_center" goes behind a
// system name.
const int kDesignNameBuffer = 1024 + 8;

// Everything one sheet is checked with; made once for the run.
struct Workspace {
  SheetLine line;
  NameTable names;
  DesignLint design;
  RouteBook design_routes;  // of the current design sheet
  RouteBook system_routes;  // of every system sheet of the run
  NameEncoding encoding;    // of the current sheet
  DesignRoutes routes = DesignRoutes::kAll;
  WorkbookOptions book;     // which worksheets of a workbook are read
};

// The kind word from a table, which outlives the line, and the name that
// the row gives its object, as the program that reads the sheet reads it.
struct NamedRow {
  const char* kind;
  int group;
  char name[kDesignNameBuffer];
};

// Whether `l` is a row that names an object; fills `row` if so. `group`
// counts the star systems of a design sheet.
bool named_row(SheetKind sheet, SheetLine* l, int* group, NamedRow* row, int* column) {
  FieldReader f;
  const char* token = read_row_kind(&f, l->work);
  if (token == nullptr)
    return false;
  char name[kDesignNameBuffer];
  if (sheet == kSystemSheet) {
    const sheets::SystemRowKind* kind = sheets::find_system_row(token);
    if (kind == nullptr || !kind->takes_entity)
      return false;
    row->kind = kind->word;
    read_name_field(&f, name, mapfile::kMapNameSize);
    std::snprintf(row->name, sizeof row->name, "%s", name);
  } else {
    const sheets::DesignRowKind* kind = sheets::find_design_row(token);
    if (kind == nullptr)
      return false;
    if (kind->id == sheets::DesignRow::kCenter)
      ++*group;
    else if (*group == 0)
      return false;  // sheetgen skips rows before the first system
    row->kind = kind->word;
    read_name_field(&f, name, kDesignNameBuffer - 8);
    design_entity_name(kind->id, name, row->name, sizeof row->name);
  }
  row->group = *group;
  *column = column_of(*l, f.token ? f.token : token);
  return true;
}

// Checks one row of a sheet, as read and cut.
void check_row(SheetKind kind, Workspace* ws, SystemLint* s, FindingSink* sink,
               int* reported_line) {
  SheetLine* l = &ws->line;
  // The rest of a long line is taken as a row of its own.
  if (l->continued && *reported_line != l->line) {
    report(sink, kError, l->line, l->column_base + 1,
           "the line is longer than the %d characters %s reads at a time; the rest is "
           "read as a row of its own",
           kLineBufferSize - 1, kind == kSystemSheet ? "mapbake" : "sheetgen");
    *reported_line = l->line;
  }
  // A quoted cell is the one finding of its line: the rest follow from it.
  sink->muted = check_line_cells(sink, kind, *l, &ws->encoding);
  if (kind == kSystemSheet)
    check_system_row(s, l);
  else
    check_design_row(&ws->design, l);
  sink->muted = false;
}

// Whether the rows tallied are of a sheet of the other kind than the one
// forced; then their findings give way to that one error.
bool drop_rows_of_other_kind(const KindTally& tally, std::size_t first, int errors,
                             int warnings, RouteBook* book, FindingSink* sink) {
  FindingSink quiet = *sink;
  quiet.muted = true;
  if (check_tallied_kind(tally, &quiet))
    return false;
  sink->found->resize(first);
  sink->errors = errors;
  sink->warnings = warnings;
  drop_route_sheet(book);
  check_tallied_kind(tally, sink);
  return true;
}

// A system sheet in one walk: each row's name goes into the table as the
// row is checked and its routes into the book. What a row's findings take
// from the rows after it (a parent defined later, how many lines are not
// UTF-8) is told once the walk is over. With `tally` (a kind forced on the
// command line) the rows' kind words are counted too. `seen` is shown each
// row as read, and takes the sheet's routes; it may be null.
void check_system_rows(const SheetText& text, const char* path, KindTally* tally,
                       Workspace* ws, FindingSink* sink, SystemSheetWalk* seen) {
  RouteBook* book = &ws->system_routes;
  start_route_sheet(book, kSystemSheet);
  clear_names(&ws->names);
  // A system row is seldom shorter than this: a sheet of shorter rows grows
  // the table as it goes.
  const std::size_t kShortRowBytes = 32;
  expect_names(&ws->names, text.size / kShortRowBytes);
  ws->encoding = NameEncoding();
  SystemLint s;
  start_system_lint(&s, sink, &ws->names);
  s.kinds = tally;
  // On the stack, not in the workspace: its reads are not zeroed for each
  // sheet.
  FieldCuts cuts;
  s.cuts = seen && seen->row ? &cuts : nullptr;
  std::size_t first = sink->found->size();
  int errors = sink->errors;
  int warnings = sink->warnings;
  LineWalk walk;
  start_text_walk(&walk, text.bytes.get(), text.size);
  SheetLine* l = &ws->line;
  int reported_line = 0;
  while (next_row(&walk, l)) {
    note_route_row(book, kSystemSheet, *l);
    ws->encoding.lines_not_utf8 += line_has_name_not_utf8(kSystemSheet, *l) ? 1 : 0;
    check_row(kSystemSheet, ws, &s, sink, &reported_line);
    if (seen && seen->row)
      seen->row(seen->context, l->raw, s.cuts, l->line);
  }
  if (tally && drop_rows_of_other_kind(*tally, first, errors, warnings, book, sink))
    return;
  end_route_sheet(book, kSystemSheet, path);
  finish_system_lint(&s);
  finish_name_encoding(sink, ws->encoding);
  if (seen == nullptr)
    return;
  seen->walked = true;
  for (std::size_t i = book->sheet_first; i < book->mentions.size(); ++i) {
    const RouteMention& m = book->mentions[i];
    seen->routes.push_back({m.line, m.column, m.to});
  }
}

// A design sheet row whose route findings follow those of the row, once
// every system of the sheet is known: `end` is where the row's end.
struct RouteRow {
  int row;
  std::size_t end;
};

// The findings made since `first`, with the warning for a sheet without a
// Center before them and each row's route findings behind its own.
void order_design_findings(Workspace* ws, FindingSink* sink, std::size_t first,
                           const std::vector<RouteRow>& route_rows) {
  std::vector<SheetFinding>* found = sink->found;
  std::vector<SheetFinding> rows(std::make_move_iterator(found->begin() + first),
                                 std::make_move_iterator(found->end()));
  found->resize(first);
  // Headings alone, or rows before any Center: sheetgen writes nothing.
  if (ws->design.system == 0)
    report(sink, kWarning, 1, 1,
           "no Center row: sheetgen makes 0 systems from this sheet; each star system "
           "starts with a Center row");
  std::size_t next = 0;
  for (const RouteRow& r : route_rows) {
    for (; next < r.end - first; ++next)
      found->push_back(std::move(rows[next]));
    report_routes_of_row(&ws->design_routes, r.row, sink,
                         ws->routes == DesignRoutes::kOwnSystemOnly);
  }
  for (; next < rows.size(); ++next)
    found->push_back(std::move(rows[next]));
}

// A design sheet in one walk: each row's name goes into the table and its
// routes into the book as the row is checked, so most rows are cut once.
// What a row's findings take from the rows after it (a body defined
// later, how many lines are not UTF-8, the systems that routes name) is
// told once the walk is over.
void check_design_rows(SheetText* sheet, const char* path, Workspace* ws, FindingSink* sink) {
  // Plain lines are cut where they stand, and the table keeps their names
  // there: the names go with the text, once the walk is over.
  const SheetText& text = *sheet;
  char* bytes = sheet->bytes.get();
  RouteBook* book = &ws->design_routes;
  start_route_sheet(book, kDesignSheet);
  clear_names(&ws->names);
  // A design row is seldom shorter than this: a sheet of shorter rows grows
  // the table as it goes.
  const std::size_t kShortRowBytes = 32;
  expect_names(&ws->names, text.size / kShortRowBytes);
  ws->encoding = NameEncoding();
  DesignLint* d = &ws->design;
  start_design_lint(d, sink, &ws->names, book);
  std::size_t first = sink->found->size();
  std::vector<RouteRow> route_rows;
  LineWalk walk;
  start_text_walk(&walk, text.bytes.get(), text.size);
  SheetLine* l = &ws->line;
  int reported_line = 0;
  NamedRow row;
  int column = 0;
  for (;;) {
    std::size_t mentions = book->mentions.size();
    const char* line = nullptr;
    std::size_t size = 0;
    bool plain = false;
    std::size_t most = 0;
    PlainCells cells;
    if (whole_line_start(&walk, &line, &most) &&
        (size = cut_plain_line(bytes + (line - bytes), most, &cells)) > 0) {
      take_whole_line(&walk, l, size);
      plain = lint_plain_design_row(d, *l, cells);
      if (!plain) {
        uncut_plain_line(cells);
        keep_raw(l, line, size);
      }
    } else if (next_whole_line(&walk, l, &line, &size)) {
      keep_raw(l, line, size);
    } else if (!next_raw_row(&walk, l)) {
      break;
    }
    if (!plain) {
      take_row(l);
      note_route_row(book, kDesignSheet, *l);
      ws->encoding.lines_not_utf8 += line_has_name_not_utf8(kDesignSheet, *l) ? 1 : 0;
      int group = d->system;
      if (named_row(kDesignSheet, l, &group, &row, &column))
        add_name(&ws->names, row.name, row.kind, row.group, l->row, l->line, column);
      // The field reader cut the working copy: the check cuts it afresh.
      std::memcpy(l->work, l->raw, std::strlen(l->raw) + 1);
      check_row(kDesignSheet, ws, nullptr, sink, &reported_line);
    }
    if (book->mentions.size() > mentions)
      route_rows.push_back(RouteRow{l->row, sink->found->size()});
  }
  end_route_sheet(book, kDesignSheet, path);
  finish_design_lint(d);
  finish_name_encoding(sink, ws->encoding);
  order_design_findings(ws, sink, first, route_rows);
  clear_names(&ws->names);
}

// The programs that read a sheet checked as `choice`, as messages name them.
const char* readers_of(SheetChoice choice) {
  return choice == SheetChoice::kDesign   ? "sheetgen"
         : choice == SheetChoice::kSystem ? "mapbake"
                                          : "mapbake and sheetgen";
}

// A workbook cell that no sheet text carries is one error finding, and
// the sheet is not checked further; any other failure to read leaves the
// caller's error.
bool workbook_cell_finding(const WorkbookText& book, FindingSink* sink) {
  if (book.failed_cell.empty())
    return false;
  report(sink, kError, 1, 1, "%s", book.failed_message.c_str());
  sink->found->back().cell = book.failed_cell;
  return true;
}

// Findings in a workbook name their worksheet cell, as "Sheet1!C7".
void name_cells(const WorkbookText& book, std::size_t from, std::vector<SheetFinding>* found) {
  if (book.tabs.empty())
    return;
  for (std::size_t i = from; i < found->size(); ++i)
    (*found)[i].cell = workbook_cell(book, (*found)[i].line, (*found)[i].column);
}

bool rewind_sheet(std::FILE* sheet) {
  return !std::ferror(sheet) && std::fseek(sheet, 0, SEEK_SET) == 0;
}

// Checks one sheet open as `sheet`, read from its start; false with `err`
// set when it cannot be read. `book` is the workbook it came from, if any.
bool lint_open_sheet(std::FILE* sheet, const WorkbookText& book, const char* path,
                     SheetChoice choice, Workspace* ws, FindingSink* sink, std::string* err) {
  std::size_t first_finding = sink->found->size();
  SheetKind kind = choice == SheetChoice::kDesign ? kDesignSheet : kSystemSheet;
  // Read once for the checks of the whole file and a design sheet's rows;
  // a read error is the caller's, once the sheet cannot be rewound.
  SheetText text;
  bool read = read_sheet_text(sheet, &text);
  // A file that is no sheet, a sheet saved with semicolons, or one not of
  // the kind asked for, is one finding.
  bool sheet_like = (!read || check_sheet_file(text, sink)) && rewind_sheet(sheet) &&
                    check_separators(text, readers_of(choice), sink);
  bool readable = rewind_sheet(sheet);
  // A system sheet's kind is told by the walk that checks its rows.
  if (choice == SheetChoice::kDesign && sheet_like && readable) {
    sheet_like = check_forced_kind(sheet, kind, &ws->line, sink);
    readable = rewind_sheet(sheet);
  }
  if (choice == SheetChoice::kRecognise && sheet_like && readable) {
    kind = recognise_sheet(sheet, &ws->line);
    readable = rewind_sheet(sheet);
  }
  if (readable && sheet_like && kind == kDesignSheet) {
    check_design_rows(&text, path, ws, sink);
    readable = !std::ferror(sheet);
  } else if (readable && sheet_like) {
    KindTally tally;
    if (choice == SheetChoice::kSystem)
      start_kind_tally(&tally, kSystemSheet);
    check_system_rows(text, path, choice == SheetChoice::kSystem ? &tally : nullptr, ws, sink,
                      nullptr);
  }
  name_cells(book, first_finding, sink->found);
  if (!readable)
    *err = std::string("reading input file ") + path;
  return readable;
}

// Checks the system sheet `bytes` held in memory, as lint_open_sheet
// checks a sheet forced to be one.
void lint_system_bytes(const std::string& bytes, const char* path, Workspace* ws,
                       FindingSink* sink, SystemSheetWalk* seen) {
  SheetText text;
  text.bytes.reset(new char[bytes.size() + kTextPadding]);
  std::memcpy(text.bytes.get(), bytes.data(), bytes.size());
  std::memset(text.bytes.get() + bytes.size(), 0, kTextPadding);
  text.size = bytes.size();
  if (!check_sheet_file(text, sink) ||
      !check_separators(text, readers_of(SheetChoice::kSystem), sink))
    return;
  KindTally tally;
  start_kind_tally(&tally, kSystemSheet);
  check_system_rows(text, path, &tally, ws, sink, seen);
}

// Checks one sheet; false with `err` set when it cannot be read.
bool lint_file(const char* path, SheetChoice choice, Workspace* ws, FindingSink* sink,
               std::string* err) {
  WorkbookText book;
  std::FILE* sheet = open_sheet(path, ws->book, &book, err);
  if (sheet == nullptr)
    return workbook_cell_finding(book, sink);
  bool readable = lint_open_sheet(sheet, book, path, choice, ws, sink, err);
  std::fclose(sheet);
  return readable;
}

// Prints the findings kept in `found` and forgets them.
void print_findings(std::FILE* out, std::vector<SheetFinding>* found) {
  for (const SheetFinding& f : *found)
    print_finding(out, f);
  found->clear();
}

}  // namespace

bool lint_sheet_file(const std::string& path, SheetChoice kind, SheetLintResult* result,
                     const WorkbookOptions& book) {
  return lint_sheet_file(path, kind, DesignRoutes::kAll, result, book);
}

bool lint_sheet_stream(std::FILE* sheet, const std::string& path, SheetChoice kind,
                       SheetLintResult* result) {
  std::unique_ptr<Workspace> ws(new Workspace());
  *result = SheetLintResult();
  FindingSink sink = {&result->findings, path.c_str(), 0, 0, false};
  bool readable =
      lint_open_sheet(sheet, WorkbookText(), path.c_str(), kind, ws.get(), &sink, &result->error);
  result->errors = sink.errors;
  result->warnings = sink.warnings;
  return readable;
}

void lint_system_text(const std::string& text, const std::string& path,
                      SheetLintResult* result, SystemSheetWalk* walk) {
  std::unique_ptr<Workspace> ws(new Workspace());
  *result = SheetLintResult();
  FindingSink sink = {&result->findings, path.c_str(), 0, 0, false};
  lint_system_bytes(text, path.c_str(), ws.get(), &sink, walk);
  result->errors = sink.errors;
  result->warnings = sink.warnings;
}

bool lint_sheet_file(const std::string& path, SheetChoice kind, DesignRoutes routes,
                     SheetLintResult* result, const WorkbookOptions& book) {
  // Made on the heap: the line buffers are too big for the stack.
  std::unique_ptr<Workspace> ws(new Workspace());
  ws->routes = routes;
  ws->book = book;
  *result = SheetLintResult();
  FindingSink sink = {&result->findings, path.c_str(), 0, 0, false};
  bool readable = lint_file(path.c_str(), kind, ws.get(), &sink, &result->error);
  result->errors = sink.errors;
  result->warnings = sink.warnings;
  return readable;
}

int run_sheetlint(int argc, const char* const* argv, std::FILE* out) {
  if (tool_options::answer_help_or_version(argc, argv, kHelp, out))
    return 0;
  // --worksheet goes for every workbook among the sheets.
  std::vector<const char*> words;
  WorkbookOptions book;
  if (!take_worksheet_options(argc, argv, &words, &book)) {
    std::fputs(kUsage, out);
    return 2;
  }
  argc = static_cast<int>(words.size()) - 1;
  argv = words.data();
  // Options may stand anywhere before "--"; every other word is a sheet.
  int files = 0;
  bool options_end = false;
  SheetChoice choice = SheetChoice::kRecognise;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    SheetChoice forced = std::strcmp(a, "--system") == 0   ? SheetChoice::kSystem
                         : std::strcmp(a, "--design") == 0 ? SheetChoice::kDesign
                                                           : SheetChoice::kRecognise;
    if (options_end || a[0] != '-' || a[1] == '\0') {
      ++files;
    } else if (std::strcmp(a, "--") == 0) {
      options_end = true;
    } else if (forced == SheetChoice::kRecognise ||
               (choice != SheetChoice::kRecognise && choice != forced)) {
      std::fputs(kUsage, out);
      return 2;
    } else {
      choice = forced;
    }
  }
  if (files == 0) {
    std::fputs(kUsage, out);
    return 2;
  }

  // Made once: the line buffers are too big for the stack.
  std::unique_ptr<Workspace> ws(new Workspace());
  ws->book = book;
  std::vector<SheetFinding> found;
  FindingSink sink = {&found, "", 0, 0, false};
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
    bool readable = lint_file(a, choice, ws.get(), &sink, &err);
    print_findings(out, &found);
    if (readable) {
      ++checked;
    } else {
      std::fprintf(out, "Error: %s\n", err.c_str());
      unreadable = true;
    }
  }
  report_system_routes(&ws->system_routes, &sink);
  print_findings(out, &found);
  std::fprintf(out, "%d error%s, %d warning%s in %d file%s\n", sink.errors,
               common::plural(sink.errors), sink.warnings, common::plural(sink.warnings),
               checked, common::plural(checked));
  if (unreadable)
    return 2;
  return sink.errors > 0 ? 1 : 0;
}
