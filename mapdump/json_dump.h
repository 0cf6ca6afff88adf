// The content of a map file as one JSON document: the same facts as the
// text listing, with names given twice, as UTF-8 text and as hex bytes.
#ifndef MAPDUMP_JSON_DUMP_H_
#define MAPDUMP_JSON_DUMP_H_

#include <string>

#include "mapfile/map_reader.h"

// Appends the document of a parsed map to `out`, ending with a line end.
void dump_json(const mapfile::MapContents& map, std::string* out);

#endif  // MAPDUMP_JSON_DUMP_H_
