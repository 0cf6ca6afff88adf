// Reads a sheet one line at a time into a fixed buffer.
#ifndef COMMON_LINE_READER_H_
#define COMMON_LINE_READER_H_

#include <cstddef>
#include <cstdio>

const int kLineBufferSize = 2048;  // one line of at most 2047 characters

struct LineReader {
  std::FILE* file = nullptr;  // read in blocks; null when reading `text`
  int line_number = 0;        // sheet line of the piece last read, from 1
  bool at_line_start = true;  // the previous piece ended with its line feed
  bool started = false;       // the start of the file has been looked at
  int pending[3] = {0, 0, 0}; // bytes read ahead while looking for a mark
  int pending_count = 0;
  int pending_next = 0;
  // The bytes not yet handed on: a block of the file, or the whole text.
  const char* data = nullptr;
  std::size_t size = 0;
  std::size_t next = 0;
  char block[8192];
};

// Makes `lr` read the `size` bytes at `text` (which must outlive it)
// instead of a file; the pieces are the ones the same bytes in a file give.
void read_lines_from_text(LineReader* lr, const char* text, std::size_t size);

// Reads the next piece of a line into `buf` (kLineBufferSize bytes), zero
// terminated: up to and including the line feed, or 2047 characters,
// whichever comes first. A longer line comes in pieces, each counted on the
// same sheet line. A UTF-8 byte order mark at the very start of the file is
// skipped. A NUL byte inside a line ends the text that the field reader
// sees, as it would for any C string. Returns false at the end of input.
bool read_sheet_line(LineReader* lr, char* buf);

#endif  // COMMON_LINE_READER_H_
