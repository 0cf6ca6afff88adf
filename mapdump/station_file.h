// Reads back the ini-style station file that mapbake writes beside a map
// when Station rows go there instead: one entry per station, keyed by its
// number, e.g. name[0]="Dock1", parent_body[0]="Ares1",
// orbital_distance[0]=15000000.000000.
#ifndef MAPDUMP_STATION_FILE_H_
#define MAPDUMP_STATION_FILE_H_

#include <string>
#include <vector>

struct FileStation {
  int number = -1;          // N of the keys name[N], parent_body[N], ...
  std::string name;         // as written between the quotes
  std::string parent_body;  // the parent's name, as the sheet gave it
  float distance = 0;
  float around = 0;         // degrees
  float above = 0;          // degrees
  int type = 0;
  int template_code = 0;
  int faction = 0;
};

// Parses the text of a station file into its stations, in the order of
// their numbers. False, with `err` naming the line, on anything mapbake
// does not write: another section, an unknown key, a number that is not
// one, an entry without its name or parent.
bool parse_station_file(const std::string& text, std::vector<FileStation>* stations,
                        std::string* err);

#endif  // MAPDUMP_STATION_FILE_H_
