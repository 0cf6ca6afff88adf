// The readable listing of a map file: a header, one line per entity, one
// line per route list, then the warnings. Every fact has its own column in
// a fixed order, so two dumps diff line by line.
#ifndef MAPDUMP_TEXT_DUMP_H_
#define MAPDUMP_TEXT_DUMP_H_

#include <string>

#include "mapfile/map_reader.h"

// Appends the listing of a parsed map to `out`.
void dump_text(const mapfile::MapContents& map, std::string* out);

#endif  // MAPDUMP_TEXT_DUMP_H_
