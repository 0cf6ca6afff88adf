#include "galaxy/pages.h"

#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "common/text.h"
#include "galaxy/galaxy_map.h"
#include "galaxy/output_files.h"

namespace galaxy {

namespace fs = std::filesystem;

namespace {

const char kIndexName[] = "index.html";
const char kMapSvgName[] = "galaxy.svg";
const char kMapDotName[] = "galaxy.dot";
// Each system's page, with its findings and picture, stands in a folder of
// its own (no system name can clash with index.html there), beside the
// style and script that all of them share.
const char kSystemsFolder[] = "systems";
const char kStyleName[] = "style.css";
const char kScriptName[] = "zoom.js";

struct Pages {
  std::string dir;
  const WriteFault& fault;
  std::FILE* err;
  BuildReport* report;
  const std::vector<PageSystem>& systems;
  std::vector<PageFile>* standing;
};

std::string path_in(const Pages& p, const std::string& name) {
  return (fs::path(p.dir) / name).string();
}

// Writes `bytes` unless the file already holds them.
bool put_file(Pages* p, const std::string& name, const std::string& bytes) {
  std::string path = path_in(*p, name);
  if (!file_holds(path, bytes)) {
    std::string why;
    if (!write_file_atomically(path, bytes, p->fault, &why)) {
      std::fprintf(p->err, "Error: %s\n", why.c_str());
      ++p->report->errors;
      return false;
    }
    p->report->written.push_back(path);
  }
  p->standing->push_back({name, file_record(path, bytes)});
  return true;
}

// A file name as a relative URL: everything but unreserved bytes escaped.
std::string url_of(const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url;
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      url.push_back(static_cast<char>(c));
    } else {
      url.push_back('%');
      url.push_back(hex[c >> 4]);
      url.push_back(hex[c & 15]);
    }
  }
  return url;
}

std::string html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string anchor(std::size_t index) {
  return "system-" + std::to_string(index + 1);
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
    "body{margin:0;font:14px/1.4 sans-serif;background:#0b1020;color:#dde3f0}\n"
    "header,section{padding:4px 20px}\n"
    "h1{font-size:22px}h2{font-size:18px;border-top:1px solid #4a5270;padding-top:10px}\n"
    "a{color:#7cc4ff}\n"
    ".view{overflow:auto;max-height:75vh;border:1px solid #4a5270;cursor:grab}\n"
    ".view>img,.view>svg{display:block;max-width:100%;height:auto}\n"
    ".tools button{background:#1b2440;color:#dde3f0;border:1px solid #4a5270;"
    "margin:0 4px 6px 0;padding:2px 10px;font-size:14px}\n"
    "table{border-collapse:collapse}td,th{padding:2px 12px 2px 0;text-align:left}\n"
    ".error{color:#ff8c8c}.warning{color:#ffd080}.notice{color:#a0e0ff}\n"
    "code{white-space:pre-wrap;font-size:12px}\n";

// Zoom buttons widen the picture inside its scrolling box; dragging pans.
const char kScript[] =
    "document.addEventListener('click',function(e){\n"
    "  var b=e.target.closest('button[data-zoom]');if(!b)return;\n"
    "  var el=document.getElementById(b.getAttribute('data-for'));\n"
    "  var z=b.getAttribute('data-zoom'),w=el.getBoundingClientRect().width;\n"
    "  el.style.maxWidth=z==='fit'?'100%':'none';\n"
    "  el.style.width=z==='fit'?'':(w*parseFloat(z))+'px';\n"
    "});\n"
    "document.querySelectorAll('.view').forEach(function(v){\n"
    "  var d=null;\n"
    "  v.addEventListener('mousedown',function(e){d=[e.clientX,e.clientY,v.scrollLeft,"
    "v.scrollTop];e.preventDefault();});\n"
    "  window.addEventListener('mouseup',function(){d=null;});\n"
    "  v.addEventListener('mousemove',function(e){if(!d)return;"
    "v.scrollLeft=d[2]-(e.clientX-d[0]);v.scrollTop=d[3]-(e.clientY-d[1]);});\n"
    "});\n";

std::string zoom_tools(const std::string& id) {
  std::string t = "<div class=\"tools\">";
  for (const char* z : {"1.5", "0.667", "fit"})
    t += std::string("<button type=\"button\" data-zoom=\"") + z + "\" data-for=\"" + id + "\">" +
         (z[0] == '1' ? "zoom in" : z[0] == '0' ? "zoom out" : "fit") + "</button>";
  return t + "</div>\n";
}

std::string counts_text(const MapSummary& m) {
  return std::to_string(m.bodies) + (m.bodies == 1 ? " body, " : " bodies, ") +
         std::to_string(m.stations) + " station" + common::plural(m.stations) + ", " +
         std::to_string(m.entities) + (m.entities == 1 ? " entity, " : " entities, ") +
         std::to_string(m.route_lists) + " route list" + common::plural(m.route_lists);
}

std::string finding_class(const std::string& line) {
  return line.find(": error: ") != std::string::npos ? "error" : "warning";
}

std::string page_head(const std::string& title, const std::string& style) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         html(title) + "</title>\n" + style + "</head>\n<body>\n";
}

// Counts, files, findings, kept edits and picture of one system: what a
// browser loads only when the system is opened, so that index.html does not
// grow with the findings and objects of every system.
std::string system_page(const PageSystem& s, std::size_t index) {
  const std::string& name = s.name;
  std::string page = page_head(name, std::string("<link rel=\"stylesheet\" href=\"") +
                                         kStyleName + "\">\n") +
                     "<header>\n<p><a href=\"../" + kIndexName + "#" + anchor(index) +
                     "\">back to the galaxy</a></p>\n<h1>" + html(name) + "</h1>\n";
  if (!s.has_map) {
    page += "<p>No map file: " + html(name) + " has not been baked.</p>\n";
  } else {
    page += "<p>" + counts_text(s.map) + ". Files: <a href=\"../" + url_of(name + ".csv") +
            "\">system sheet</a>, <a href=\"../" + url_of(name + ".svg") +
            "\">picture</a>.</p>\n";
  }
  page += "</header>\n";
  if (!s.findings.empty() || !s.notices.empty()) {
    page += "<section>\n<ul>\n";
    for (const std::string& f : s.findings)
      page += "<li class=\"" + finding_class(f) + "\"><code>" + html(f) + "</code></li>\n";
    for (const std::string& n : s.notices)
      page += "<li class=\"notice\">" + html(n) + "</li>\n";
    page += "</ul>\n</section>\n";
  }
  if (s.has_picture)
    page += "<section>\n" + zoom_tools("picture") +
            "<div class=\"view\"><img id=\"picture\" src=\"../" + url_of(name + ".svg") +
            "\" alt=\"Picture of " + html(name) + "\"></div>\n</section>\n";
  return page + "<script src=\"" + kScriptName + "\"></script>\n</body>\n</html>\n";
}

// The galaxy map's document without its XML prologue, to stand inline:
// appended as it is, never copied whole, since it is most of the page.
void append_inline_svg(const std::string& svg, std::string* page) {
  std::size_t start = svg.find("<svg");
  if (start == std::string::npos)
    return;
  // Graphviz sizes it in points; the box it stands in sets the width.
  std::size_t tag_end = svg.find('>', start);
  if (tag_end == std::string::npos) {
    page->append(svg, start, std::string::npos);
    return;
  }
  page->append(svg, start, tag_end - start);
  *page += " id=\"galaxy-map\"";
  page->append(svg, tag_end, std::string::npos);
}

std::string count_cell(const PageSystem& s, int n) {
  return s.has_map ? std::to_string(n) : "-";
}

// The galaxy map and one line per system: all that the page needs at once.
std::string index_page(const Pages& p, const std::string& map_svg) {
  // The kept edits are the summary's: systems, not notices.
  int findings = 0, kept = 0;
  for (const PageSystem& s : p.systems) {
    findings += static_cast<int>(s.findings.size());
    kept += s.edit_kept ? 1 : 0;
  }
  std::size_t n = p.systems.size();
  std::string page;
  page.reserve(map_svg.size() + n * 160 + 4096);
  page += page_head("Galaxy", "<style>\n" + std::string(kStyle) + "</style>\n") +
          "<header id=\"top\">\n<h1>Galaxy: " + std::to_string(n) + " system" +
          common::plural(static_cast<int64_t>(n)) + "</h1>\n<p>" + std::to_string(findings) +
          " finding" + common::plural(findings) + " and " + std::to_string(kept) +
          " kept edit" + common::plural(kept) +
          " from the last build. Click a system on the map or in the list to see its picture "
          "and findings.</p>\n</header>\n<section>\n<h2>Galaxy map</h2>\n" +
          zoom_tools("galaxy-map") + galaxy_map_legend_html() + "<div class=\"view\">\n";
  append_inline_svg(map_svg, &page);
  page += "</div>\n</section>\n<section>\n<h2>Systems</h2>\n<table>\n<tr><th>system</th>"
          "<th>bodies</th><th>stations</th><th>findings</th></tr>\n";
  for (std::size_t i = 0; i < n; ++i) {
    const PageSystem& s = p.systems[i];
    page += "<tr id=\"" + anchor(i) + "\"><td><a href=\"" + system_page_url(s.name) + "\">" +
            html(s.name) + "</a></td><td>" + count_cell(s, s.map.bodies) + "</td><td>" +
            count_cell(s, s.map.stations) + "</td><td>" +
            std::to_string(s.findings.size()) + "</td></tr>\n";
  }
  page += "</table>\n</section>\n<script>\n" + std::string(kScript) +
          "</script>\n</body>\n</html>\n";
  return page;
}

// What an interrupted build left in the systems folder, which the build's
// own clearing does not look into: temporary files of any kind, removed
// without following them, and the pages of systems that are gone (galaxy
// alone writes in that folder).
void clear_leftovers(const Pages& p, const std::string& folder) {
  std::set<std::string> pages;
  for (const PageSystem& s : p.systems)
    pages.insert(s.name + ".html");
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code e;
    bool stale_page = it->path().extension() == ".html" && pages.count(name) == 0 &&
                      it->is_regular_file(e);
    if (is_temp_name(name) || stale_page)
      fs::remove_all(it->path(), e);
  }
}

// The systems folder as a folder of DIR's own: a link standing at its name
// would take the pages out of DIR.
bool make_systems_folder(Pages* p, const std::string& folder) {
  std::error_code ec;
  fs::file_status st = fs::symlink_status(folder, ec);
  if (fs::is_symlink(st) || (fs::exists(st) && !fs::is_directory(st))) {
    std::fprintf(p->err, "Error: %s is not a folder of its own; galaxy keeps its system pages "
                         "there and follows no link: remove it\n", folder.c_str());
    ++p->report->errors;
    return false;
  }
  std::error_code made, look;
  fs::create_directory(folder, made);
  if (made || !fs::is_directory(fs::symlink_status(folder, look))) {
    std::fprintf(p->err, "Error: cannot make the folder %s: %s\n", folder.c_str(),
                 made ? made.message().c_str() : "something else stands there");
    ++p->report->errors;
    return false;
  }
  return true;
}

// Every system's page and what they share, one page in memory at a time.
bool write_system_pages(Pages* p) {
  std::string folder = path_in(*p, kSystemsFolder);
  if (!make_systems_folder(p, folder))
    return false;
  clear_leftovers(*p, folder);
  bool ok = put_file(p, std::string(kSystemsFolder) + "/" + kStyleName, kStyle) &&
            put_file(p, std::string(kSystemsFolder) + "/" + kScriptName, kScript);
  for (std::size_t i = 0; ok && i < p->systems.size(); ++i)
    ok = put_file(p, system_page_name(p->systems[i].name), system_page(p->systems[i], i));
  return ok;
}

}  // namespace

std::string pages_key(const std::vector<PageSystem>& systems) {
  std::string text;
  auto add = [&text](const std::string& field) { text += field + '\0'; };
  for (const PageSystem& s : systems) {
    add(s.name);
    add(std::to_string(s.has_map) + std::to_string(s.has_picture) + std::to_string(s.edit_kept));
    if (s.has_map) {
      add(std::to_string(s.map.bodies) + ' ' + std::to_string(s.map.stations) + ' ' +
          std::to_string(s.map.entities) + ' ' + std::to_string(s.map.route_lists));
      for (const std::string& r : s.map.routes)
        add(r);
    }
    add("findings");
    for (const std::string& f : s.findings)
      add(f);
    add("notices");
    for (const std::string& n : s.notices)
      add(n);
    text += '\n';
  }
  return content_hash(text);
}

bool system_pages_stand(const std::string& dir, const std::vector<std::string>& systems) {
  std::string folder = (fs::path(dir) / kSystemsFolder).string();
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec)))
    return false;
  std::unordered_set<std::string> missing = {kStyleName, kScriptName};
  missing.reserve(systems.size() + 2);
  for (const std::string& s : systems)
    missing.insert(s + ".html");
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    missing.erase(it->path().filename().string());
  return !ec && missing.empty();
}

const std::vector<std::string>& page_file_names() {
  static const std::vector<std::string> names = {kMapDotName, kMapSvgName, kIndexName};
  return names;
}

void write_galaxy_pages(const std::vector<PageSystem>& systems, const std::string& dir,
                        const std::string& recorded_svg, const WriteFault& fault,
                        std::FILE* err, BuildReport* report, std::vector<PageFile>* standing) {
  Pages p{dir, fault, err, report, systems, standing};
  std::vector<MapSystem> nodes;
  for (std::size_t i = 0; i < systems.size(); ++i) {
    const PageSystem& s = systems[i];
    MapSystem node;
    node.name = s.name;
    node.link = system_page_url(s.name);
    if (s.has_map) {
      node.bodies = s.map.bodies;
      node.stations = s.map.stations;
      node.routes = s.map.routes;
    }
    nodes.push_back(node);
  }
  std::string dot = galaxy_dot(nodes), svg, why;
  // Laying out the graph is the slow part: an unchanged graph keeps its map.
  std::string old_dot;
  bool same_graph = !recorded_svg.empty() &&
                    read_whole_file(path_in(p, kMapDotName), &old_dot) && old_dot == dot &&
                    read_whole_file(path_in(p, kMapSvgName), &svg) &&
                    content_hash(svg) == recorded_svg;
  if (!put_file(&p, kMapDotName, dot))
    return;
  if (!same_graph && !render_dot_svg(dot, &svg, &why)) {
    std::fprintf(err, "Error: %s\n", why.c_str());
    ++report->errors;
    return;
  }
  if (put_file(&p, kMapSvgName, svg) && write_system_pages(&p))
    put_file(&p, kIndexName, index_page(p, svg));
}

}  // namespace galaxy
