// The harnesses' streams and input names: in memory on Linux, where the
// fuzzers run, so that no input costs a file; elsewhere (the replay on
// Windows) in files of the scratch folder, in standard C++ alone.
#include "fuzz/fuzz_support.h"

#include <map>
#include <string>

#include "common/platform.h"
#include "common/test_files.h"

#if defined(__linux__)

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::FILE* fuzz_read_stream(const uint8_t* data, std::size_t size) {
  // A stream opened for reading never writes to its buffer.
  static uint8_t none = 0;
  void* buf = const_cast<uint8_t*>(size ? data : &none);
  std::FILE* f = fmemopen(buf, size, "rb");
  if (f == nullptr) {
    std::fprintf(stderr, "fuzz: cannot open a stream on %zu bytes\n", size);
    std::abort();
  }
  return f;
}

namespace {

// A stream's own copy of the bytes it reads, and where it stands.
struct CopyCookie {
  std::string bytes;
  std::size_t at = 0;
};

ssize_t copy_read(void* cookie, char* buf, std::size_t size) {
  CopyCookie* c = static_cast<CopyCookie*>(cookie);
  std::size_t n = std::min(size, c->bytes.size() - c->at);
  std::memcpy(buf, c->bytes.data() + c->at, n);
  c->at += n;
  return static_cast<ssize_t>(n);
}

int copy_seek(void* cookie, off64_t* offset, int whence) {
  CopyCookie* c = static_cast<CopyCookie*>(cookie);
  long long base = whence == SEEK_SET ? 0
                   : whence == SEEK_CUR ? static_cast<long long>(c->at)
                                        : static_cast<long long>(c->bytes.size());
  long long to = base + *offset;
  if (to < 0 || to > static_cast<long long>(c->bytes.size()))
    return -1;
  c->at = static_cast<std::size_t>(to);
  *offset = to;
  return 0;
}

int copy_close(void* cookie) {
  delete static_cast<CopyCookie*>(cookie);
  return 0;
}

}  // namespace

std::FILE* fuzz_stream_of_copy(const std::string& bytes) {
  // Read only, over a copy that goes when the stream is closed: fmemopen
  // needs a buffer that outlives the stream, which its caller never sees.
  CopyCookie* c = new CopyCookie{bytes, 0};
  cookie_io_functions_t io = {copy_read, nullptr, copy_seek, copy_close};
  std::FILE* f = fopencookie(c, "rb", io);
  if (f == nullptr) {
    std::fprintf(stderr, "fuzz: cannot open a stream on a copy of %zu bytes\n", bytes.size());
    std::abort();
  }
  return f;
}

// One memory file per slot, made once and rewritten for each input: it
// keeps its pages, and its name stays the same.
std::string fuzz_input_path(const char* slot, const uint8_t* data, std::size_t size) {
  static std::map<std::string, int> files;
  auto it = files.find(slot);
  if (it == files.end()) {
    int fd = memfd_create(slot, 0);
    if (fd < 0) {
      std::fprintf(stderr, "fuzz: cannot make a memory file for %s\n", slot);
      std::abort();
    }
    it = files.emplace(slot, fd).first;
  }
  int fd = it->second;
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  if (done != size || ftruncate(fd, static_cast<off_t>(size)) != 0) {
    std::fprintf(stderr, "fuzz: cannot write the memory file for %s\n", slot);
    std::abort();
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

namespace {

// What each open memory stream writes into, until it is closed.
struct MemoryBuffer {
  char* bytes = nullptr;
  std::size_t size = 0;
};
std::map<std::FILE*, MemoryBuffer*> memory_buffers;

}  // namespace

std::FILE* fuzz_memory_stream() {
  MemoryBuffer* buf = new MemoryBuffer;
  std::FILE* f = open_memstream(&buf->bytes, &buf->size);
  if (f == nullptr) {
    std::fprintf(stderr, "fuzz: cannot open a memory stream\n");
    std::abort();
  }
  memory_buffers[f] = buf;
  return f;
}

std::string fuzz_close_memory_stream(std::FILE* f) {
  MemoryBuffer* buf = memory_buffers.at(f);
  memory_buffers.erase(f);
  std::fclose(f);
  std::string bytes(buf->bytes ? buf->bytes : "", buf->size);
  std::free(buf->bytes);
  delete buf;
  return bytes;
}

#else  // files in the scratch folder

std::FILE* fuzz_read_stream(const uint8_t* data, std::size_t size) {
  std::string path = fuzz_scratch_dir() + "/read_stream";
  if (!fuzz_write_file(path, data, size)) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
  return std::fopen(path.c_str(), "rb");
}

std::FILE* fuzz_stream_of_copy(const std::string& bytes) {
  std::FILE* f = temporary_file();
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
      std::fseek(f, 0, SEEK_SET) != 0) {
    std::fprintf(stderr, "fuzz: cannot open a stream on a copy of %zu bytes\n", bytes.size());
    std::abort();
  }
  return f;
}

std::string fuzz_input_path(const char* slot, const uint8_t* data, std::size_t size) {
  std::string path = fuzz_scratch_dir() + "/" + slot;
  if (!fuzz_write_file(path, data, size)) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
  return path;
}

namespace {

std::map<std::FILE*, std::string> stream_paths;
int streams_made = 0;

}  // namespace

std::FILE* fuzz_memory_stream() {
  std::string path = fuzz_scratch_dir() + "/stream" + std::to_string(++streams_made);
  std::FILE* f = std::fopen(path.c_str(), "w+b");
  if (f == nullptr) {
    std::fprintf(stderr, "fuzz: cannot open %s\n", path.c_str());
    std::abort();
  }
  stream_paths[f] = path;
  return f;
}

std::string fuzz_close_memory_stream(std::FILE* f) {
  std::string path = stream_paths.at(f);
  stream_paths.erase(f);
  std::string bytes = read_back_stream(f);
  std::fclose(f);
  std::remove(path.c_str());
  return bytes;
}

#endif
