// A workbook's parts, read from its zip container one block at a time
// straight into the XML parser: no part is ever written to disk, and no
// part's whole tree is ever held.
#include <cstring>
#include <memory>

#include <zip.h>

#include "workbook/parts.h"

namespace workbook {

namespace {

// Also the most a part can overshoot a size limit before the check in the read loop sees it.
const std::size_t kBlockSize = 65536;

// Lives on the stack of parse_part and owns nothing. The callbacks need `parser` to stop the
// parse, and `doctype` later tells parse_failed why it stopped.
struct ParseState {
  XML_Parser parser = nullptr;
  XmlHandlers* handlers = nullptr;
  bool doctype = false;
};

// Runs before the declarations inside the document type are read, so no entity gets defined.
// XML_FALSE makes the stop final: the parse call then returns an error instead of a state to
// resume from.
void on_doctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  ParseState* s = static_cast<ParseState*>(user);
  s->doctype = true;
  XML_StopParser(s->parser, XML_FALSE);
}

// A handler's failure stops the parse at once.
void stop_on_failure(ParseState* s) {
  if (!s->handlers->failure.message.empty())
    XML_StopParser(s->parser, XML_FALSE);
}

void on_start(void* user, const XML_Char* name, const XML_Char** atts) {
  ParseState* s = static_cast<ParseState*>(user);
  // Expat may still deliver a callback after a stop, such as the end of an empty element. Testing
  // the message first keeps the handlers from running again and replacing the first failure.
  if (s->handlers->start && s->handlers->failure.message.empty())
    s->handlers->start(s->handlers, name, atts);
  stop_on_failure(s);
}

void on_end(void* user, const XML_Char* name) {
  ParseState* s = static_cast<ParseState*>(user);
  if (s->handlers->end && s->handlers->failure.message.empty())
    s->handlers->end(s->handlers, name);
  stop_on_failure(s);
}

// `text` has no terminating null, and one run of text may arrive in several calls, so a handler
// has to append.
void on_text(void* user, const XML_Char* text, int len) {
  ParseState* s = static_cast<ParseState*>(user);
  if (s->handlers->text && s->handlers->failure.message.empty())
    s->handlers->text(s->handlers, text, len);
  stop_on_failure(s);
}

struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct ParserFreer {
  void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

std::string mib(std::uint64_t bytes) {
  return std::to_string(bytes >> 20) + " MiB";
}

// Whether `read` bytes unpacked from `packed` break the limits.
bool too_big(const Package& pkg, const std::string& name, std::uint64_t read,
             std::uint64_t packed, Failure* failure) {
  const WorkbookOptions& o = *pkg.options;
  // A part of exactly the limit still passes.
  if (read > o.max_part_bytes) {
    failure->message = "part " + name + " unpacks to more than " + mib(o.max_part_bytes) +
                       ": refused as a zip bomb";
    return true;
  }
  // The division drops the remainder: with a ratio limit of 100 and 1000 packed bytes, 100999
  // bytes pass and 101000 do not, once past `ratio_free_bytes`. A packed size of 0, which also
  // stands for unknown, counts as 1 to avoid dividing by zero.
  if (read > o.ratio_free_bytes && read / (packed ? packed : 1) > o.max_ratio) {
    failure->message = "part " + name + " unpacks to more than " + std::to_string(o.max_ratio) +
                       " times its packed size: refused as a zip bomb";
    return true;
  }
  return false;
}

bool parse_failed(XML_Parser parser, const ParseState& s, const std::string& name,
                  Failure* failure) {
  // A handler's failure and a document type both reach expat as a plain abort, so they are tested
  // before its own error text is used. The result is false on every path, so the caller can return
  // it directly.
  if (!s.handlers->failure.message.empty()) {
    *failure = s.handlers->failure;
    return false;
  }
  if (s.doctype) {
    failure->message = "part " + name +
                       " declares a document type: refused, as its entities could expand "
                       "without end";
    return false;
  }
  failure->message = "part " + name + " is not well-formed XML (line " +
                     std::to_string(XML_GetCurrentLineNumber(parser)) + "): " +
                     XML_ErrorString(XML_GetErrorCode(parser));
  return false;
}

}  // namespace

bool has_part(const Package& pkg, const std::string& name) {
  return zip_name_locate(pkg.zip, name.c_str(), 0) >= 0;
}

bool parse_part(const Package& pkg, const std::string& name, XmlHandlers* handlers,
                Failure* failure) {
  zip_stat_t st;
  zip_stat_init(&st);
  zip_int64_t index = zip_name_locate(pkg.zip, name.c_str(), 0);
  if (index < 0 || zip_stat_index(pkg.zip, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
    failure->message = "the workbook has no part " + name;
    return false;
  }
  std::unique_ptr<zip_file_t, ZipFileCloser> file(
      zip_fopen_index(pkg.zip, static_cast<zip_uint64_t>(index), 0));
  if (!file) {
    failure->message = "part " + name + " cannot be unpacked: " + zip_strerror(pkg.zip);
    return false;
  }
  // The '|' put between namespace and local name is what local_name splits on.
  std::unique_ptr<XML_ParserStruct, ParserFreer> parser(XML_ParserCreateNS(nullptr, '|'));
  if (!parser) {
    failure->message = "out of memory";
    return false;
  }
  ParseState state;
  state.parser = parser.get();
  state.handlers = handlers;
  XML_SetUserData(parser.get(), &state);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);
  XML_SetElementHandler(parser.get(), on_start, on_end);
  XML_SetCharacterDataHandler(parser.get(), on_text);

  std::uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
  std::uint64_t read = 0;
  for (;;) {
    // Unpacking straight into expat's own buffer saves a copy; a buffer has to be asked for anew
    // before each block.
    void* buf = XML_GetBuffer(parser.get(), static_cast<int>(kBlockSize));
    if (buf == nullptr) {
      failure->message = "out of memory";
      return false;
    }
    zip_int64_t n = zip_fread(file.get(), buf, kBlockSize);
    if (n < 0) {
      failure->message = "part " + name + " cannot be unpacked: " +
                         zip_file_strerror(file.get());
      return false;
    }
    // Counts the bytes really unpacked, before they are parsed, so a block that breaks a limit
    // never reaches the handlers.
    read += static_cast<std::uint64_t>(n);
    if (too_big(pkg, name, read, packed, failure))
      return false;
    // The empty read at the end is passed on as the final block, which is how expat notices a part
    // cut off inside an element.
    if (XML_ParseBuffer(parser.get(), static_cast<int>(n), n == 0) != XML_STATUS_OK)
      return parse_failed(parser.get(), state, name, failure);
    if (n == 0)
      return true;
  }
}

const char* local_name(const char* name) {
  // The last bar is taken because a namespace may hold one but a local name cannot. The result
  // points into `name` and lasts no longer.
  const char* bar = std::strrchr(name, '|');
  return bar ? bar + 1 : name;
}

const char* attribute(const char** atts, const char* local, const char* ns_part) {
  // Names and values alternate up to a null name. The first match wins, and its value is expat's
  // memory, good only during the handler call.
  for (int i = 0; atts[i]; i += 2) {
    if (std::strcmp(local_name(atts[i]), local) != 0)
      continue;
    if (ns_part == nullptr || std::strstr(atts[i], ns_part) != nullptr)
      return atts[i + 1];
  }
  return nullptr;
}

}  // namespace workbook
