// Fuzzes the field reader on one line. The first bytes of the input are a
// plan of reads, the rest is the line; the line sits in a buffer of exactly
// its size, so that any read or write past its terminator is a finding.
//
// Plan: the first byte gives the number of reads (low four bits); each
// following plan byte picks one read: a name into a buffer of 1 to 52
// bytes, a name into 512 or 1024 bytes (the sizes the programs use), an
// integer or a real.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "common/field_reader.h"
#include "common/line_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

const char kHarness[] = "field_reader_fuzzer";

// A cut token is never empty and holds no separator of its set.
void check_token(const char* token, const char* separators) {
  if (token == nullptr)
    return;
  fuzz_check(*token != '\0', kHarness, "empty token");
  fuzz_check(std::strpbrk(token, separators) == nullptr, kHarness,
             std::string("token holds a separator: ") + token);
}

// A name comes back trimmed, inside its buffer and without a comma. One
// cut short to fit its buffer may end where white space follows.
void check_name(const char* name, int size) {
  std::size_t len = strnlen(name, static_cast<std::size_t>(size));
  fuzz_check(len < static_cast<std::size_t>(size), kHarness, "name not terminated in its buffer");
  fuzz_check(len <= 1023, kHarness, "name longer than a name token");
  fuzz_check(std::strchr(name, ',') == nullptr, kHarness, "name holds a comma");
  if (len > 0) {
    fuzz_check(!is_sheet_space(static_cast<unsigned char>(name[0])), kHarness,
               "name starts with white space");
    bool cut = len == static_cast<std::size_t>(size) - 1;
    fuzz_check(cut || !is_sheet_space(static_cast<unsigned char>(name[len - 1])), kHarness,
               "name ends with white space");
  }
}

void run_read(FieldReader* r, uint8_t op) {
  int choice = op % 5;
  if (choice <= 2) {
    int size = choice == 0 ? op / 5 + 1 : choice == 1 ? 512 : 1024;
    std::unique_ptr<char[]> buf(new char[size]);
    read_name_field(r, buf.get(), size);
    check_name(buf.get(), size);
  } else if (choice == 3) {
    read_int_field(r);
  } else {
    read_real_field(r);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  // The plan.
  std::size_t reads = data[0] & 0x0F;
  std::size_t plan_size = reads + 1 < size ? reads + 1 : size;
  const uint8_t* plan = data + 1;
  reads = plan_size - 1;

  // The line, as the line reader hands it over: at most 2047 characters.
  std::size_t len = size - plan_size;
  if (len > kLineBufferSize - 1)
    len = kLineBufferSize - 1;
  std::unique_ptr<char[]> line(new char[len + 1]);
  std::memcpy(line.get(), data + plan_size, len);
  line[len] = '\0';
  const char* line_end = line.get() + std::strlen(line.get());

  FieldReader r;
  r.out = fuzz_open_output();
  r.echo_names = true;
  r.line_number = 1;
  r.row_kind = read_row_kind(&r, line.get());
  check_token(r.row_kind, " \t,");
  if (r.row_kind == nullptr)
    r.row_kind = "";  // the warnings name it
  for (std::size_t i = 0; i < reads; ++i) {
    run_read(&r, plan[i]);
    fuzz_check(r.cursor >= line.get() && r.cursor <= line_end, kHarness,
               "cursor outside the line");
    fuzz_check(r.column == static_cast<int>(i) + 2, kHarness, "column count went astray");
  }
  fuzz_close_output(r.out);
  return 0;
}
