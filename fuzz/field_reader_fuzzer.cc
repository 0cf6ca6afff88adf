// Fuzzes the field reader on one line. The first bytes of the input are a
// plan of reads, the rest is the line; the line sits in a buffer of exactly
// its size, so that any read or write past its terminator is a finding.
//
// Plan: the first byte gives the number of reads (low four bits); each
// following plan byte picks one read: a name into a buffer of 1 to 52
// bytes, a name into 512 or 1024 bytes (the sizes the programs use), an
// integer or a real. The reads are noted, and a second reader replays
// them with the plan less its read number N (the high four bits; none
// left out when past the plan), which must give what a fresh reader of
// the line gives.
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

// Runs one read and gives what it found, as text.
std::string run_read(FieldReader* r, uint8_t op) {
  int choice = op % 5;
  std::string got;
  if (choice <= 2) {
    int size = choice == 0 ? op / 5 + 1 : choice == 1 ? 512 : 1024;
    std::unique_ptr<char[]> buf(new char[size]);
    read_name_field(r, buf.get(), size);
    check_name(buf.get(), size);
    got = buf.get();
  } else if (choice == 3) {
    got = std::to_string(read_int_field(r));
  } else {
    float value = read_real_field(r);
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    got = std::to_string(bits);
  }
  got += " " + std::to_string(r->status) + " " + std::to_string(r->column) + " " +
         std::to_string(r->warnings) + " " + (r->token ? r->token : "-");
  if (r->number_end)
    got += " " + std::to_string(r->number_end - r->token);
  return got;
}

// A second reader of the line, replaying the first's reads (or, with null
// `cuts`, cutting a copy of its own), by `plan`.
std::string second_reading(const FieldCuts* cuts, const char* line,
                           const std::string& plan) {
  std::unique_ptr<char[]> copy(new char[std::strlen(line) + 1]);
  std::strcpy(copy.get(), line);
  std::unique_ptr<char[]> spare(new char[kLineBufferSize]);
  FieldReader r;
  const char* kind = cuts ? replay_row_kind(&r, cuts, line, spare.get())
                          : read_row_kind(&r, copy.get());
  std::string got = kind ? kind : "-";
  for (char op : plan)
    got += "|" + run_read(&r, static_cast<uint8_t>(op));
  return got;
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

  // The line as given, before the first reader cuts it.
  std::string given(line.get(), len);
  FieldCuts cuts;
  FieldReader r;
  r.out = fuzz_open_output();
  r.echo_names = true;
  r.line_number = 1;
  r.record = &cuts;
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

  std::string plan_left(reinterpret_cast<const char*>(plan), reads);
  std::size_t left_out = data[0] >> 4;
  if (left_out < plan_left.size())
    plan_left.erase(left_out, 1);
  fuzz_check(second_reading(&cuts, given.c_str(), plan_left) ==
                 second_reading(nullptr, given.c_str(), plan_left),
             kHarness, "a replayed read differs from a fresh one");
  return 0;
}
