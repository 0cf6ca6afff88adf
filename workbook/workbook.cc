/*
 * Turns a workbook, from a path or from memory, into CSV lines on the caller's stream. Both entry
 * points clear the result, wrap their input as a libzip source and hand it to read_source, which
 * opens the archive. read_package then picks the OpenDocument or the Office Open XML reader and
 * lends it a row writer with a scratch file. Failures of the readers or of opening the archive go
 * through fail, which fills both the result and the error text.
 */
#include "workbook/workbook.h"

#include <cstring>
#include <memory>

#include <zip.h>

#include "common/platform.h"
#include "workbook/parts.h"

namespace {

using workbook::Failure;
using workbook::Package;
using workbook::RowWriter;

// Discarding closes the archive without writing to it, and frees the source it took over.
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

void fail(const char* what, const Failure& failure, WorkbookText* text, std::string* err) {
  text->failed_cell = failure.cell;
  text->failed_message = failure.message;
  *err = std::string(what) + ":" + (failure.cell.empty() ? "" : failure.cell + ":") + " " +
         failure.message;
}

// Reads the open package: an OpenDocument spreadsheet holds content.xml,
// anything else is taken for an Office Open XML workbook. Macros (.xlsm)
// are a part that is never opened.
bool read_package(zip_t* zip, const char* what, const WorkbookOptions& options,
                  std::FILE* out, WorkbookText* text, std::string* err) {
  Package pkg;
  pkg.zip = zip;
  pkg.options = &options;
  std::unique_ptr<std::FILE, FileCloser> unpadded(temporary_file());
  Failure failure;
  if (!unpadded) {
    failure.message = "cannot make a temporary file for the sheet's text";
    fail(what, failure, text, err);
    return false;
  }
  std::setvbuf(unpadded.get(), nullptr, _IOFBF, std::size_t(1) << 16);
  RowWriter w;
  w.out = out;
  w.unpadded = unpadded.get();
  w.options = &options;
  w.text = text;
  // A package holding both parts counts as Office Open XML.
  bool ods = workbook::has_part(pkg, "content.xml") && !workbook::has_part(pkg, "[Content_Types].xml");
  bool ok = ods ? workbook::read_ods(pkg, &w, &failure) : workbook::read_xlsx(pkg, &w, &failure);
  // Buffered text may fail to be written only at the flush, and ferror catches a write that failed
  // earlier. This is asked only after success, so that a reader's own message is not overwritten.
  if (ok && (std::fflush(out) != 0 || std::ferror(out))) {
    failure.message = "writing the sheet's text";
    ok = false;
  }
  if (!ok)
    fail(what, failure, text, err);
  return ok;
}

std::string zip_problem(zip_error_t* error) {
  return std::string("not a workbook that can be read (") + zip_error_strerror(error) + ")";
}

bool read_source(zip_source_t* source, const char* what, const WorkbookOptions& options,
                 std::FILE* out, WorkbookText* text, std::string* err) {
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!zip) {
    // libzip takes the source over only when the open succeeds. Here it still belongs to this
    // function, and freeing it also closes a file it holds.
    zip_source_free(source);
    Failure failure;
    failure.message = zip_problem(&error);
    zip_error_fini(&error);
    fail(what, failure, text, err);
    return false;
  }
  zip_error_fini(&error);
  return read_package(zip.get(), what, options, out, text, err);
}

}  // namespace

bool workbook_to_csv(const char* path, const WorkbookOptions& options, std::FILE* out,
                     WorkbookText* text, std::string* err) {
  *text = WorkbookText();
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    *err = std::string("trying to open input file ") + path;
    return false;
  }
  zip_error_t error;
  zip_error_init(&error);
  // The source closes the file, whatever becomes of it.
  zip_source_t* source = zip_source_filep_create(f, 0, -1, &error);
  if (source == nullptr) {
    // No source was made to own the file, so it has to be closed here.
    std::fclose(f);
    Failure failure;
    failure.message = zip_problem(&error);
    zip_error_fini(&error);
    fail(path, failure, text, err);
    return false;
  }
  zip_error_fini(&error);
  return read_source(source, path, options, out, text, err);
}

bool workbook_bytes_to_csv(const void* data, std::size_t size, const char* what,
                           const WorkbookOptions& options, std::FILE* out, WorkbookText* text,
                           std::string* err) {
  *text = WorkbookText();
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves `data` with the caller, who must keep it in place until the call returns.
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  zip_error_fini(&error);
  if (source == nullptr) {
    *err = std::string(what) + ": out of memory";
    return false;
  }
  return read_source(source, what, options, out, text, err);
}
