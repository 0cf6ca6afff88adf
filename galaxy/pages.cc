#include "galaxy/pages.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/number_text.h"
#include "common/platform.h"
#include "common/text.h"
#include "mapdump/dump_format.h"
#include "galaxy/file_layer.h"
#include "galaxy/galaxy_map.h"
#include "galaxy/output_files.h"
#include "galaxy/picture_data.h"
#include "galaxy/utf8_path.h"

namespace galaxy {

namespace {

const char kIndexName[] = "index.html";
const char kMapSvgName[] = "galaxy.svg";
const char kMapDotName[] = "galaxy.dot";
// Each system's page, with its findings and picture, stands in a folder of
// its own (no system name can clash with index.html there), beside the
// style and script that all of them share.
const char kSystemsFolder[] = "systems";
const char kStyleName[] = "style.css";
const char kScriptName[] = "page.js";
const char kSearchName[] = "search.js";
const char kMapScriptName[] = "map.js";

struct Pages {
  std::string dir;
  const WriteFault& fault;
  std::FILE* err;
  BuildReport* report;
  const std::vector<PageSystem>& systems;
  std::vector<PageFile>* standing;
  const PagePartsBefore& before;
  PagePartKeys* keys;
  bool parts_trusted = false;  // the keys of `before` and of each system hold
  // The systems folder's entries as listed before its parts are put in
  // place: a part not among them is written without a look for it.
  bool systems_listed = false;
  std::unordered_set<std::string> in_systems;
};

// Whether `name` may stand already: a part of the systems folder when that
// folder's listing has it, anything else always.
bool may_stand(const Pages& p, const std::string& name) {
  static const std::string folder = std::string(kSystemsFolder) + "/";
  if (!p.systems_listed || name.compare(0, folder.size(), folder) != 0)
    return true;
  return p.in_systems.count(name.substr(folder.size())) != 0;
}

std::string path_in(const Pages& p, const std::string& name) {
  return (utf8_path(p.dir) / utf8_path(name)).u8string();
}

// Records a page file that stands as this build would write it.
void keep_file(Pages* p, const std::string& name, const std::string& bytes, const Hash& hash) {
  p->standing->push_back({name, file_record(path_in(*p, name), bytes, hash)});
}

// Writes `bytes` unless the file already holds them.
bool put_file(Pages* p, const std::string& name, const std::string& bytes) {
  std::string path = path_in(*p, name);
  if (may_stand(*p, name) && layer_file_holds(path, bytes)) {
    p->standing->push_back({name, file_record(path, bytes)});
    return true;
  }
  std::string why;
  FileStamp stamp;
  if (!file_layer().write(path, bytes, p->fault, &why, &stamp)) {
    std::fprintf(p->err, "Error: %s\n", why.c_str());
    ++p->report->errors;
    return false;
  }
  p->report->written.push_back(path);
  p->standing->push_back({name, file_record(stamp, bytes, hash_of(bytes))});
  return true;
}

// A file name as a relative URL: everything but unreserved bytes escaped.
void append_url(std::string* url, const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      url->push_back(static_cast<char>(c));
    } else {
      url->push_back('%');
      url->push_back(hex[c >> 4]);
      url->push_back(hex[c & 15]);
    }
  }
}

std::string url_of(const std::string& name) {
  std::string url;
  append_url(&url, name);
  return url;
}

void append_html(std::string* out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      default: out->push_back(c);
    }
  }
}

std::string html(const std::string& text) {
  std::string out;
  append_html(&out, text);
  return out;
}

void add_count(std::string* text, std::size_t n) {
  common::append_int(text, static_cast<long long>(n));
}

// A system's page, as a file name inside the output folder and as a link
// from index.html.
std::string system_page_name(const std::string& system) {
  return std::string(kSystemsFolder) + "/" + system + ".html";
}

std::string system_page_url(const std::string& system) {
  return std::string(kSystemsFolder) + "/" + url_of(system + ".html");
}

const char kStyle[] =
#include "galaxy/page_style.css.inc"
    ;

const char kScript[] =
#include "galaxy/page_script.js.inc"
    ;

// A system's details for the index, which loads them when the system is
// opened: systems/NAME.data.js beside NAME.html
// (".data.js": no system's file can then be page.js or search.js.)
std::string data_name(const std::string& system) {
  return system + ".data.js";
}

std::string counts_text(const MapSummary& m) {
  return std::to_string(m.bodies) + (m.bodies == 1 ? " body, " : " bodies, ") +
         std::to_string(m.stations) + " station" + common::plural(m.stations) + ", " +
         std::to_string(m.entities) + (m.entities == 1 ? " entity, " : " entities, ") +
         std::to_string(m.route_lists) + " route list" + common::plural(m.route_lists);
}

// The severity of a finding as the build reports it ("FILE:LINE:COLUMN:
// SEVERITY: message"): its first ": error: " or ": warning: ".
std::string finding_class(const std::string& line) {
  std::size_t error = line.find(": error: "), warn = line.find(": warning: ");
  return error != std::string::npos && (warn == std::string::npos || error < warn) ? "error"
                                                                                  : "warning";
}

// What the list and the map mark of a system: e (errors), w (warnings),
// k (kept edits), u (reached by no route from another system).
std::string marks_of(const PageSystem& s, bool unreached) {
  std::string marks;
  bool errors = false, warnings = false;
  for (const std::string& f : s.findings)
    (finding_class(f) == "error" ? errors : warnings) = true;
  for (const char* m : {errors ? "e" : "", warnings ? "w" : "", s.edit_kept ? "k" : "",
                        unreached ? "u" : ""})
    if (*m)
      marks += marks.empty() ? m : std::string(" ") + m;
  return marks;
}

// Systems that no route of another system names, in a galaxy of more than
// one system with maps: the routes are those the maps hold.
std::vector<bool> unreached_systems(const std::vector<PageSystem>& systems) {
  std::unordered_set<std::string_view> reached;
  int with_maps = 0;
  for (const PageSystem& s : systems) {
    with_maps += s.has_map;
    for (const std::string& r : s.map.routes)
      if (r != s.name)
        reached.insert(r);
  }
  std::vector<bool> unreached;
  for (const PageSystem& s : systems)
    unreached.push_back(with_maps > 1 && s.has_map && reached.count(s.name) == 0);
  return unreached;
}

std::string page_head(const std::string& title, const std::string& style) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" +
         html(title) + "</title>\n" + style + "</head>\n";
}

std::string tool_buttons() {
  return "<button type=\"button\" data-zoom=\"1.5\">zoom in</button>"
         "<button type=\"button\" data-zoom=\"0.667\">zoom out</button>"
         "<button type=\"button\" data-zoom=\"fit\">fit</button>";
}

// Counts, files, findings, kept edits and picture of one system: what a
// browser loads only when the system is opened, so that index.html does not
// grow with the findings and objects of every system. The page stands on
// its own too, for a link kept or a system printed.
std::string system_page(const PageSystem& s) {
  const std::string& name = s.name;
  std::string page = page_head(name, std::string("<link rel=\"stylesheet\" href=\"") +
                                         kStyleName + "\">\n") +
                     "<body data-root=\"../\" class=\"showing\">\n<header>\n<p class=\"back\">"
                     "<a href=\"../" + kIndexName + "#" + url_of(name) +
                     "\">this system in the galaxy</a> &middot; <a href=\"../" + kIndexName +
                     "#" + "\">the galaxy</a></p>\n<h1>" + html(name) + "</h1>\n";
  if (!s.has_map) {
    page += "<p>No map file: " + html(name) + " has not been baked.</p>\n";
  } else {
    page += "<p>" + counts_text(s.map) + ". Files: <a href=\"../" + url_of(name + ".csv") +
            "\">system sheet</a>, <a href=\"../" + url_of(name + ".svg") +
            "\">picture</a>.</p>\n";
  }
  page += "</header>\n<section id=\"system\">\n";
  if (!s.findings.empty() || !s.notices.empty()) {
    page += "<ul class=\"findings\">\n";
    for (const std::string& f : s.findings)
      page += "<li class=\"" + finding_class(f) + "\"><code>" + html(f) + "</code></li>\n";
    for (const std::string& n : s.notices)
      page += "<li class=\"notice\">" + html(n) + "</li>\n";
    page += "</ul>\n";
  }
  std::string shown_name;
  append_escaped(&shown_name, name, false);
  if (s.has_picture)
    page += "<div class=\"tools\">" + tool_buttons() +
            "</div>\n<p class=\"hint\">Point at an object to see what it is, click it to keep "
            "it below. Wheel or + and - zoom at the pointer, drag or arrow keys pan, 0 "
            "fits.</p>\n<div class=\"view\" id=\"picture-view\" data-system=\"" +
            html(shown_name) + "\" data-src=\"../" + url_of(name + ".svg") + "\"></div>\n" +
            "<div class=\"info\" id=\"object-info\">No object chosen.</div>\n";
  page += "</section>\n<script src=\"" + std::string(kScriptName) + "\"></script>\n";
  if (s.has_picture && !s.objects.empty())
    page += "<script src=\"../" + url_of(picture_data_name(name)) + "\"></script>\n";
  return page + "</body>\n</html>\n";
}

// Text as a JSON string: any byte that is not UTF-8 text shown as \xNN.
std::string json_text(const std::string& bytes) {
  std::string shown;
  append_escaped(&shown, bytes, false);
  return nlohmann::json(shown).dump();
}

// systems/NAME.data.js: the same details for the index, as a script that hands
// them over when the index loads it.
std::string system_data(const PageSystem& s) {
  std::string js = "galaxyPage.system({\"name\":" + json_text(s.name) +
                   ",\"file\":" + json_text(url_of(s.name)) + ",\"counts\":";
  if (!s.has_map)
    js += json_text("No map file: " + s.name + " has not been baked.") + ",\"files\":[]";
  else
    js += json_text(counts_text(s.map) + ". Files:") + ",\"files\":[[\"system sheet\"," +
          json_text(url_of(s.name + ".csv")) + "],[\"picture\"," +
          json_text(url_of(s.name + ".svg")) + "]]";
  js += ",\"findings\":[";
  for (std::size_t i = 0; i < s.findings.size(); ++i)
    js += std::string(i ? "," : "") + "[\"" + finding_class(s.findings[i]) + "\"," +
          json_text(s.findings[i]) + "]";
  js += "],\"notices\":[";
  for (std::size_t i = 0; i < s.notices.size(); ++i)
    js += std::string(i ? "," : "") + json_text(s.notices[i]);
  return js + "],\"picture\":" + (s.has_picture ? "true" : "false") +
         ",\"objects\":" + (s.has_picture && !s.objects.empty() ? "true" : "false") + "});\n";
}

const char kSearchOpen[] = "galaxyPage.names([";
const char kSearchClose[] = "]);\n";

// One system's line of search.js: its object names, read back from its
// objects file (every system's names held from its bake until here would
// cost tens of megabytes at 20,000 systems).
void append_search_line(std::string* js, const Pages& p, const PageSystem& s) {
  std::string text;
  std::vector<std::string> names;
  // Read back one at a time: every system's names held from its bake
  // until here would cost tens of megabytes at 20,000 systems.
  if (!s.objects.empty() && file_layer().read(path_in(p, picture_data_name(s.name)), &text))
    picture_data_names(text, &names);
  *js += '[';
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k)
      *js += ',';
    append_json_string(js, names[k]);
  }
  *js += ']';
}

// The lines of each system in search.js as `js` holds them, brackets
// included; false unless it holds exactly `count` of them. (JSON text
// escapes a line end, so each system's names stand on a line of their own.)
bool search_lines(std::string_view js, std::size_t count, std::vector<std::string_view>* lines) {
  std::string_view open = kSearchOpen, close = kSearchClose;
  if (js.size() < open.size() + close.size() || js.substr(0, open.size()) != open ||
      js.substr(js.size() - close.size()) != close)
    return false;
  std::string_view body = js.substr(open.size(), js.size() - open.size() - close.size());
  lines->clear();
  while (!body.empty()) {
    if (body[0] != '\n')
      return false;
    std::size_t end = body.find('\n', 1);
    std::string_view line = body.substr(1, end == std::string_view::npos ? end : end - 1);
    body = end == std::string_view::npos ? std::string_view() : body.substr(end);
    if (!body.empty()) {
      if (line.empty() || line.back() != ',')
        return false;
      line.remove_suffix(1);
    }
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
      return false;
    lines->push_back(line);
  }
  return lines->size() == count;
}

// Whether the search.js at `path`, a piece at a time, holds the lines of
// `made.size()` systems, and for each system with a line in `made` that
// very line: then it shows what this build would make. (Of a big galaxy
// tens of megabytes, never held whole for this.)
bool search_file_holds(const std::string& path, const std::vector<std::string>& made,
                       const std::vector<bool>& changed) {
  std::FILE* f = file_layer().open_stream(path);
  if (f == nullptr)
    return false;
  const std::string open = kSearchOpen;
  std::string line;
  std::size_t number = 0;  // of the line being read: 0 the opening, 1.. the systems
  bool ok = true, ended = false;
  auto take = [&](bool last) {
    if (number == 0) {
      ok = line == open && !last;
    } else {
      std::string_view l(line), tail = last ? "]);" : ",";
      ok = number <= made.size() && l.size() >= tail.size() + 2 &&
           l.substr(l.size() - tail.size()) == tail && l.front() == '[' &&
           l[l.size() - tail.size() - 1] == ']' &&
           (!changed[number - 1] || l.substr(0, l.size() - tail.size()) == made[number - 1]);
      ended = last;
    }
    ++number;
    line.clear();
  };
  char chunk[1 << 16];
  std::size_t n;
  while (ok && !ended && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    const char* at = chunk;
    const char* stop = chunk + n;
    while (ok && at != stop) {
      if (ended) {
        ok = false;  // anything after the closing line
        break;
      }
      const char* newline = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(stop - at)));
      line.append(at, static_cast<std::size_t>((newline ? newline : stop) - at));
      if (newline == nullptr)
        break;
      at = newline + 1;
      bool last = line.size() >= 3 && line.compare(line.size() - 3, 3, "]);") == 0 &&
                  number == made.size();
      take(last);
    }
  }
  ok = ok && ended && line.empty() && std::fgetc(f) == EOF && !std::ferror(f);
  std::fclose(f);
  return ok && number == made.size() + 1;
}

// systems/search.js: every system's object names, in design order, which
// the index loads when a search first needs them. `before` holds the
// search.js of the build that wrote galaxy.lock, or "" when it cannot be
// trusted: the line of a system whose objects file did not change since
// is taken from it as it is.
std::string search_data(const Pages& p, const std::string& before) {
  std::vector<std::string_view> old_lines;
  bool reuse = !before.empty() && search_lines(before, p.systems.size(), &old_lines);
  std::string js = kSearchOpen;
  js.reserve(before.size() + 4096);
  for (std::size_t i = 0; i < p.systems.size(); ++i) {
    const PageSystem& s = p.systems[i];
    js += i ? ",\n" : "\n";
    if (reuse && s.objects == s.objects_before)
      js += old_lines[i];
    else
      append_search_line(&js, p, s);
  }
  // Closed in place: a copy of tens of megabytes was the build's peak.
  js += kSearchClose;
  return js;
}

// systems/map.js: the galaxy map's document, without its XML prologue,
// as a script that hands it to the index. The index is interactive before
// the map, which is most of its bytes, is read; the page then puts it in
// place a part at a time.
std::string map_data(const std::string& svg) {
  std::size_t start = svg.find("<svg");
  std::string_view inline_svg =
      start == std::string::npos ? std::string_view() : std::string_view(svg).substr(start);
  // Escaped straight into the one string: of a big galaxy the map is tens
  // of megabytes, and each copy on the way (the part, a JSON value, its
  // text, the call around it) was held at once, the build's peak.
  std::string js = "galaxyPage.map(";
  js.reserve(inline_svg.size() + inline_svg.size() / 16 + 32);
  append_json_string(&js, inline_svg);
  js += ");\n";
  return js;
}

void add_cell(std::string* text, const PageSystem& s, int n) {
  if (!s.has_map) {
    text->push_back('-');
    return;
  }
  common::append_int(text, n);
}

// The map's marks: a coloured frame for each system with errors or with
// warnings, by its node's id (see galaxy_map.h).
std::string map_marks(const std::vector<std::string>& marks) {
  std::string errors, warnings;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    std::string node = "#" + map_node_id(i);
    if (marks[i].find('e') != std::string::npos)
      errors += (errors.empty() ? "" : ",") + node;
    else if (marks[i].find('w') != std::string::npos)
      warnings += (warnings.empty() ? "" : ",") + node;
  }
  std::string css;
  if (!errors.empty())
    css += ":is(" + errors + ") :is(path,polygon){stroke:var(--error);stroke-width:4}\n";
  if (!warnings.empty())
    css += ":is(" + warnings + ") :is(path,polygon){stroke:var(--warning);stroke-width:3}\n";
  return css;
}

std::string filter_box(const char* mark, const char* what, int count) {
  return std::string("<label><input type=\"checkbox\" data-filter=\"") + mark + "\"> " + what +
         " (" + std::to_string(count) + ")</label>";
}

std::string index_header(const std::vector<PageSystem>& systems,
                         const std::vector<std::string>& marks) {
  // The kept edits are the summary's: systems, not notices.
  int findings = 0, kept = 0, counts[4] = {0, 0, 0, 0};
  for (const PageSystem& s : systems) {
    findings += static_cast<int>(s.findings.size());
    kept += s.edit_kept ? 1 : 0;
  }
  for (const std::string& m : marks)
    for (int k = 0; k < 4; ++k)
      counts[k] += m.find("ewku"[k]) != std::string::npos;
  std::size_t n = systems.size();
  return "<header id=\"top\">\n<h1>Galaxy: " + std::to_string(n) + " system" +
         common::plural(static_cast<int64_t>(n)) + "</h1>\n<p>" + std::to_string(findings) +
         " finding" + common::plural(findings) + " and " + std::to_string(kept) +
         " kept edit" + common::plural(kept) +
         " from the last build. Click a system on the map or in the list to see its picture "
         "and findings.</p>\n<div class=\"tools\"><input id=\"search\" type=\"search\" "
         "placeholder=\"Find a system, object or station\" autocomplete=\"off\" "
         "aria-label=\"Find a system, object or station\"> Systems with " +
         filter_box("e", "errors", counts[0]) + filter_box("w", "warnings", counts[1]) +
         filter_box("k", "kept edits", counts[2]) + filter_box("u", "no route in", counts[3]) +
         " <span id=\"found\"></span></div>\n<ol id=\"results\" hidden></ol>\n</header>\n";
}

// What the list and the map mark of each system, in design order.
std::vector<std::string> index_marks(const std::vector<PageSystem>& systems) {
  std::vector<bool> unreached = unreached_systems(systems);
  std::vector<std::string> marks;
  marks.reserve(systems.size());
  for (std::size_t i = 0; i < systems.size(); ++i)
    marks.push_back(marks_of(systems[i], unreached[i]));
  return marks;
}

// The galaxy map and one line per system: all that the page needs at once.
std::string index_page(const std::vector<PageSystem>& systems,
                       const std::vector<std::string>& marks) {
  std::size_t n = systems.size();
  std::string page;
  page.reserve(n * 160 + 4096);
  page += page_head("Galaxy", std::string("<link rel=\"stylesheet\" href=\"") + kSystemsFolder +
                                  "/" + kStyleName + "\">\n<style>\n" + map_marks(marks) +
                                  "</style>\n") +
          "<body>\n" + index_header(systems, marks) + "<section id=\"system\" hidden></section>\n" +
          "<section id=\"galaxy\">\n<div class=\"tools\">" + tool_buttons() +
          "</div>\n" + galaxy_map_legend_html() +
          "<div class=\"view\" id=\"map-view\"><div class=\"zoom\"></div></div>\n";
  page += "<p class=\"hint\">Wheel or + and - zoom at the pointer, drag or arrow "
          "keys pan, 0 fits.</p>\n</section>\n<section id=\"list\">\n<h2>Systems</h2>\n"
          "<p class=\"hint\">Each system with its bodies / stations / findings; a mark for "
          "errors or warnings.</p>\n<ol id=\"systems\">\n";
  // Each line appended in place: a big galaxy has tens of thousands.
  for (std::size_t i = 0; i < n; ++i) {
    const PageSystem& s = systems[i];
    page += "<li id=\"system-";
    add_count(&page, i + 1);
    page.push_back('"');
    if (!marks[i].empty()) {
      page += " class=\"";
      page += marks[i];
      page.push_back('"');
    }
    page += "><a href=\"#";
    append_url(&page, s.name);
    page += "\">";
    append_html(&page, s.name);
    page += "</a> ";
    add_cell(&page, s, s.map.bodies);
    page.push_back('/');
    add_cell(&page, s, s.map.stations);
    page.push_back('/');
    add_count(&page, s.findings.size());
    page += "</li>\n";
  }
  page += "</ol>\n</section>\n<script src=\"" + std::string(kSystemsFolder) + "/" +
          kScriptName + "\"></script>\n</body>\n</html>\n";
  return page;
}

// What an interrupted build left in the systems folder, which the build's
// own clearing does not look into: temporary files of any kind, removed
// without following them, and the pages of systems that are gone (galaxy
// alone writes in that folder).
// What is left is noted, so that the parts known not to stand are written
// without a look for them.
void clear_leftovers(Pages* p, const std::string& folder) {
  std::set<std::string> pages = {kScriptName, kSearchName, kMapScriptName};
  for (const PageSystem& s : p->systems) {
    pages.insert(s.name + ".html");
    pages.insert(data_name(s.name));
  }
  p->in_systems.clear();
  p->systems_listed = file_layer().list(folder, [p, &folder, &pages](const FolderEntry& entry) {
    const std::string& name = entry.name;
    std::string ext = utf8_path(name).extension().u8string();
    std::error_code e;
    bool stale_page = (ext == ".html" || ext == ".js") && pages.count(name) == 0 && entry.regular;
    if (is_temp_name(name) || stale_page)
      file_layer().remove_all((utf8_path(folder) / utf8_path(name)).u8string(), &e);
    else
      p->in_systems.insert(name);
  });
}

// The systems folder as a folder of DIR's own: a link standing at its name
// would take the pages out of DIR.
bool make_systems_folder(Pages* p, const std::string& folder) {
  std::error_code ec;
  PathKind kind = file_layer().kind(folder, false, &ec);
  if (kind != PathKind::kNone && kind != PathKind::kFolder) {
    std::fprintf(p->err, "Error: %s is not a folder of its own; galaxy keeps its system pages "
                         "there and follows no link: remove it\n", folder.c_str());
    ++p->report->errors;
    return false;
  }
  std::error_code made, look;
  file_layer().make_folder(folder, &made);
  if (made || file_layer().kind(folder, false, &look) != PathKind::kFolder) {
    std::fprintf(p->err, "Error: cannot make the folder %s: %s\n", folder.c_str(),
                 made ? made.message().c_str() : "something else stands there");
    ++p->report->errors;
    return false;
  }
  return true;
}

// What a system's page parts are made from besides its own details:
// their templates, seen through two sample systems that between them
// show every kind of line. A galaxy that draws them differently makes
// every part again.
const std::string& part_template_key() {
  static const std::string key = [] {
    PageSystem full, bare;
    full.name = "Sample";
    full.has_map = true;
    full.map = {1, 2, 3, 4, {"Other"}};
    full.has_picture = true;
    full.objects = Hash::of_number(0);  // only whether there is one shows
    full.findings = {"Sample.csv:1:1: error: finding"};
    full.notices = {"notice"};
    bare.name = "Bare";
    return content_hash(system_page(full) + system_data(full) + system_page(bare) +
                        system_data(bare));
  }();
  return key;
}

// Everything the pages show of one system, as text to hash.
void add_field(std::string* text, const char* bytes, std::size_t n) {
  text->append(bytes, n);
  text->push_back('\0');
}

void add_field(std::string* text, const std::string& field) {
  add_field(text, field.data(), field.size());
}

void add_field(std::string* text, const Hash& field) {
  append_hash_text(text, field);
  text->push_back('\0');
}

void add_number(std::string* text, int n) {
  common::append_int(text, n);
}

// Made for every system whenever the pages' key is: appended in place,
// with no text made for a field on its way.
void append_system_text(std::string* text, const PageSystem& s) {
  add_field(text, s.name);
  const char flags[] = {s.has_map ? '1' : '0', s.has_picture ? '1' : '0', s.edit_kept ? '1' : '0'};
  add_field(text, flags, sizeof flags);
  add_field(text, s.objects);
  if (s.has_map) {
    add_number(text, s.map.bodies);
    text->push_back(' ');
    add_number(text, s.map.stations);
    text->push_back(' ');
    add_number(text, s.map.entities);
    text->push_back(' ');
    add_number(text, s.map.route_lists);
    text->push_back('\0');
    for (const std::string& r : s.map.routes)
      add_field(text, r);
  }
  add_field(text, "findings", 8);
  for (const std::string& f : s.findings)
    add_field(text, f);
  add_field(text, "notices", 7);
  for (const std::string& n : s.notices)
    add_field(text, n);
  text->push_back('\n');
}

// The hash every part key starts from.
const Hash& part_key_start() {
  static const Hash start = hash_of(part_template_key());
  return start;
}

Hash part_key(const PageSystem& s) {
  if (!s.part_key.empty())
    return s.part_key;
  std::string text;
  append_system_text(&text, s);
  return hash_more(part_key_start(), text.data(), text.size());
}

// search.js shows each system's object names, which its objects file
// holds: the names of the systems and the hashes of those files key it.
std::string search_key(const std::vector<PageSystem>& systems, bool before = false) {
  std::string text = "galaxyPage.names(";
  text.reserve(text.size() + 48 * systems.size());
  for (const PageSystem& s : systems) {
    add_field(&text, s.name);
    append_hash_text(&text, before ? s.objects_before : s.has_picture ? s.objects : Hash());
    text.push_back('\n');
  }
  return content_hash(text);
}

// Each text led by its length, so that no two lists of them run together
// into the same key.
void add_keyed(std::string* text, const std::string& field) {
  add_count(text, field.size());
  text->push_back(':');
  *text += field;
}

// What galaxy.dot is made from: every node as galaxy_dot takes it, and
// how galaxy_dot draws a sample of two nodes (a galaxy that draws its
// graph differently makes it again).
std::string graph_key(const std::vector<MapSystem>& nodes) {
  static const std::string drawn = [] {
    MapSystem a, b;
    a.name = "Sample";
    a.bodies = 1;
    a.stations = 2;
    a.routes = {"Other", "Sample"};
    a.link = "systems/Sample.html";
    a.id = map_node_id(0);
    b.name = "Other";
    b.id = map_node_id(1);
    return galaxy_dot({a, b});
  }();
  std::string text = drawn;
  text.reserve(drawn.size() + 64 * nodes.size());
  for (const MapSystem& n : nodes) {
    text.push_back('\n');
    add_keyed(&text, n.name);
    add_keyed(&text, n.link);
    add_keyed(&text, n.id);
    add_number(&text, n.bodies);
    text.push_back(' ');
    add_number(&text, n.stations);
    for (const std::string& r : n.routes)
      add_keyed(&text, r);
  }
  return content_hash(text);
}

// What index.html is made from: each system's line and marks, and the page
// a sample of two systems makes.
std::string index_key(const std::vector<PageSystem>& systems,
                      const std::vector<std::string>& marks) {
  static const std::string drawn = [] {
    std::vector<PageSystem> sample(2);
    sample[0].name = "Sample";
    sample[0].has_map = true;
    sample[0].map = {1, 2, 3, 4, {"Other"}};
    sample[0].edit_kept = true;
    sample[0].findings = {"Sample.csv:1:1: error: finding", "Sample.csv:2:1: warning: finding"};
    sample[1].name = "Other";
    return index_page(sample, index_marks(sample));
  }();
  std::string text = drawn;
  text.reserve(drawn.size() + 48 * systems.size());
  for (std::size_t i = 0; i < systems.size(); ++i) {
    const PageSystem& s = systems[i];
    text.push_back('\n');
    add_keyed(&text, s.name);
    add_keyed(&text, marks[i]);
    text.push_back(s.has_map ? '1' : '0');
    text.push_back(' ');
    add_number(&text, s.map.bodies);
    text.push_back(' ');
    add_number(&text, s.map.stations);
    text.push_back(' ');
    text += std::to_string(s.findings.size());
    text.push_back(' ');
    text.push_back(s.edit_kept ? '1' : '0');
  }
  return content_hash(text);
}

// Whether the file `name` of the pages stands as galaxy.lock records it
// (`r`), by its stamp.
bool page_file_vouched(const Pages& p, const std::string& name, const FileRecord& r) {
  FileStamp stamp;
  return !r.hash.empty() && file_layer().stamp(path_in(p, name), &stamp) &&
         stamp_vouches(r, stamp.size, stamp.mtime, p.before.written);
}

// Whether the systems folder is as the build that wrote galaxy.lock left
// it: older than galaxy.lock, which was written after every part.
bool folder_as_recorded(const std::string& folder, long long written) {
  long long mtime = 0;
  return written != 0 && file_layer().folder_time(folder, &mtime) && mtime != 0 && mtime < written;
}

// A system's page and its data script, unless they stand as recorded.
bool write_system_parts(Pages* p, std::size_t i) {
  const PageSystem& s = p->systems[i];
  Hash key = part_key(s);
  if (p->parts_trusted && key == s.part_key_before) {
    p->keys->systems[i] = key;
    return true;
  }
  std::string in_folder = std::string(kSystemsFolder) + "/";
  bool ok = put_file(p, system_page_name(s.name), system_page(s)) &&
            put_file(p, in_folder + data_name(s.name), system_data(s));
  if (ok)
    p->keys->systems[i] = key;
  return ok;
}

// The systems folder, cleared of leftovers, with what every page shares.
bool prepare_systems_folder(Pages* p) {
  std::string folder = path_in(*p, kSystemsFolder);
  if (!make_systems_folder(p, folder))
    return false;
  p->parts_trusted = folder_as_recorded(folder, p->before.written);
  // A folder as the last build left it, for the same systems, holds no
  // leftovers: that build cleared them.
  if (!p->parts_trusted || !p->before.same_systems)
    clear_leftovers(p, folder);
  return put_file(p, std::string(kSystemsFolder) + "/" + kStyleName, kStyle) &&
         put_file(p, std::string(kSystemsFolder) + "/" + kScriptName, kScript);
}

// Every system's page and search.js, one page in memory at a time.
bool write_system_pages(Pages* p) {
  bool ok = true;
  p->keys->systems.assign(p->systems.size(), Hash());
  for (std::size_t i = 0; ok && i < p->systems.size(); ++i)
    ok = write_system_parts(p, i);
  if (!ok)
    return false;
  std::string key = search_key(p->systems);
  if (p->parts_trusted && key == p->before.search) {
    p->keys->search = key;
    return true;
  }
  // The search.js that stands is taken up only where galaxy.lock's key
  // says what it was made from. The lines of the systems whose objects
  // changed are made first: most often they show the same names (an
  // orbit moved), and the file stands as it should. (Kept so, it needs no
  // record: galaxy.lock records the parts by their keys.)
  std::string name = std::string(kSystemsFolder) + "/" + kSearchName;
  bool trusted = p->parts_trusted && p->before.same_systems && !p->before.search.empty() &&
                 search_key(p->systems, true) == p->before.search;
  std::vector<bool> changed(p->systems.size());
  std::vector<std::string> made(p->systems.size());
  for (std::size_t i = 0; trusted && i < p->systems.size(); ++i) {
    changed[i] = p->systems[i].objects != p->systems[i].objects_before;
    if (changed[i])
      append_search_line(&made[i], *p, p->systems[i]);
  }
  if (trusted && search_file_holds(path_in(*p, name), made, changed)) {
    p->keys->search = key;
    return true;
  }
  std::string before;
  if (!trusted || !file_layer().read(path_in(*p, name), &before))
    before.clear();
  ok = put_file(p, name, search_data(*p, before));
  if (ok)
    p->keys->search = key;
  return ok;
}

// systems/map.js, unless it stands as recorded for the same map.
// `svg` holds the map unless it stands as recorded and was not read.
bool write_map_script(Pages* p, std::string* svg, bool svg_read, const std::string& svg_hash) {
  std::string key = content_hash(svg_hash + '\0' + map_data("<svg></svg>"));
  if (p->parts_trusted && key == p->before.map) {
    p->keys->map = key;
    return true;
  }
  if (!svg_read && !file_layer().read(path_in(*p, kMapSvgName), svg)) {
    std::fprintf(p->err, "Error: cannot read back %s\n", path_in(*p, kMapSvgName).c_str());
    ++p->report->errors;
    return false;
  }
  bool ok = put_file(p, std::string(kSystemsFolder) + "/" + kMapScriptName, map_data(*svg));
  if (ok)
    p->keys->map = key;
  return ok;
}

}  // namespace

std::string pages_key(const std::vector<PageSystem>& systems, std::vector<Hash>* part_keys) {
  // The pages' own style and script count too: a galaxy that draws its
  // pages differently writes them again.
  std::string text = std::string(kStyle) + '\0' + kScript + '\0';
  text.reserve(text.size() + 128 * systems.size());
  if (part_keys != nullptr)
    part_keys->clear();
  for (const PageSystem& s : systems) {
    std::size_t start = text.size();
    append_system_text(&text, s);
    if (part_keys != nullptr)
      part_keys->push_back(hash_more(part_key_start(), text.data() + start, text.size() - start));
  }
  return content_hash(text);
}

bool system_pages_stand(const std::string& dir, const std::vector<std::string>& systems,
                        long long written) {
  std::string folder = (utf8_path(dir) / kSystemsFolder).u8string();
  std::error_code ec;
  if (file_layer().kind(folder, false, &ec) != PathKind::kFolder)
    return false;
  if (folder_as_recorded(folder, written))
    return true;
  std::unordered_set<std::string> missing = {kStyleName, kScriptName, kSearchName,
                                              kMapScriptName};
  missing.reserve(2 * systems.size() + 4);
  for (const std::string& s : systems) {
    missing.insert(s + ".html");
    missing.insert(data_name(s));
  }
  bool listed = file_layer().list(folder, [&missing](const FolderEntry& entry) {
    missing.erase(entry.name);
  });
  return listed && missing.empty();
}

const std::vector<std::string>& page_file_names() {
  static const std::vector<std::string> names = {kMapDotName, kMapSvgName, kIndexName};
  return names;
}


void write_galaxy_pages(const std::vector<PageSystem>& systems, const std::string& dir,
                        const Hash& recorded_svg, const PagePartsBefore& before,
                        const WriteFault& fault, std::FILE* err, BuildReport* report,
                        std::vector<PageFile>* standing, PagePartKeys* keys) {
  Pages p{dir, fault, err, report, systems, standing, before, keys, false, false, {}};
  *keys = PagePartKeys();
  std::vector<MapSystem> nodes;
  nodes.reserve(systems.size());
  for (std::size_t i = 0; i < systems.size(); ++i) {
    const PageSystem& s = systems[i];
    MapSystem node;
    node.name = s.name;
    node.link = system_page_url(s.name);
    node.id = map_node_id(i);
    if (s.has_map) {
      node.bodies = s.map.bodies;
      node.stations = s.map.stations;
      node.routes = s.map.routes;
    }
    nodes.push_back(std::move(node));
  }
  // galaxy.dot whose key is unchanged and whose stamp vouches for it is
  // neither made again nor read.
  std::string graph = graph_key(nodes);
  bool dot_vouched = !before.graph.empty() && before.graph == graph &&
                     page_file_vouched(p, kMapDotName, before.dot);
  // The graph is described once, for galaxy.dot and for the map, and only
  // where one of them is made.
  MapGraph graph_described;
  if (!dot_vouched)
    graph_described = describe_map(nodes);
  std::string dot = dot_vouched ? std::string() : map_dot(graph_described), svg, why;
  // Laying out the graph is the slow part: an unchanged graph keeps its map.
  // A map whose stamp vouches for it is not read unless map.js needs it.
  std::string old_dot;
  bool svg_vouched = !recorded_svg.empty() && before.svg.hash == recorded_svg &&
                     page_file_vouched(p, kMapSvgName, before.svg);
  bool same_graph = !recorded_svg.empty() &&
                    (dot_vouched || (file_layer().read(path_in(p, kMapDotName), &old_dot) &&
                                     old_dot == dot));
  bool svg_read = false;
  if (same_graph && !svg_vouched) {
    svg_read = true;
    same_graph = file_layer().read(path_in(p, kMapSvgName), &svg) &&
                 hash_of(svg) == recorded_svg;
  }
  if (!same_graph && dot_vouched) {
    graph_described = describe_map(nodes);
    dot = map_dot(graph_described);
  }
  if (same_graph && dot_vouched)
    p.standing->push_back({kMapDotName, before.dot});
  else if (same_graph)
    keep_file(&p, kMapDotName, dot, hash_of(dot));
  else if (!put_file(&p, kMapDotName, dot))
    return;
  // Not needed again: let go before the layout, the build's peak (the
  // description by render_map_svg, to which it is handed).
  std::string().swap(dot);
  std::string().swap(old_dot);
  std::vector<MapSystem>().swap(nodes);
  keys->graph = graph;
  if (same_graph)
    graph_described = MapGraph();
  if (!same_graph && !render_map_svg(std::move(graph_described), &svg, &why)) {
    std::fprintf(err, "Error: %s\n", why.c_str());
    ++report->errors;
    return;
  }
  // The map as it stands was just read and hashed, or vouched for: no
  // second look.
  if (same_graph && !svg_read)
    p.standing->push_back({kMapSvgName, before.svg});
  else if (same_graph)
    keep_file(&p, kMapSvgName, svg, recorded_svg);
  else if (!put_file(&p, kMapSvgName, svg))
    return;
  svg_read = svg_read || !same_graph;
  std::string svg_hash = p.standing->back().record.hash.text();
  // map.js before the systems' pages, so that the map (of a big galaxy
  // tens of megabytes) is let go before search.js is made; the pages are
  // written whether or not map.js could be.
  if (!prepare_systems_folder(&p))
    return;
  bool map_written = write_map_script(&p, &svg, svg_read, svg_hash);
  std::string().swap(svg);
  if (!write_system_pages(&p) || !map_written)
    return;
  std::vector<std::string> marks = index_marks(systems);
  std::string index = index_key(systems, marks);
  if (!before.index.empty() && before.index == index &&
      page_file_vouched(p, kIndexName, before.index_file)) {
    p.standing->push_back({kIndexName, before.index_file});
    keys->index = index;
  } else if (put_file(&p, kIndexName, index_page(systems, marks))) {
    keys->index = index;
  }
}

}  // namespace galaxy
