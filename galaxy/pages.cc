#include "galaxy/pages.h"

#include <cctype>
#include <filesystem>
#include <system_error>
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

void append_system(const PageSystem& s, std::size_t index, std::string* page) {
  const std::string& name = s.name;
  *page += "<section id=\"" + anchor(index) + "\">\n<h2>" + html(name) + "</h2>\n";
  if (!s.has_map) {
    *page += "<p>No map file: " + html(name) + " has not been baked.</p>\n";
  } else {
    *page += "<p>" + counts_text(s.map) + ". Files: <a href=\"" + url_of(name + ".csv") +
             "\">system sheet</a>, <a href=\"" + url_of(name + ".svg") + "\">picture</a>.</p>\n";
  }
  if (!s.findings.empty() || !s.notices.empty()) {
    *page += "<ul>\n";
    for (const std::string& f : s.findings)
      *page += "<li class=\"" + finding_class(f) + "\"><code>" + html(f) + "</code></li>\n";
    for (const std::string& n : s.notices)
      *page += "<li class=\"notice\">" + html(n) + "</li>\n";
    *page += "</ul>\n";
  }
  if (s.has_picture) {
    std::string id = "picture-" + std::to_string(index + 1);
    *page += zoom_tools(id) + "<div class=\"view\"><img id=\"" + id + "\" src=\"" +
             url_of(name + ".svg") + "\" loading=\"lazy\" alt=\"Picture of " + html(name) +
             "\"></div>\n";
  }
  *page += "<p><a href=\"#top\">back to the galaxy map</a></p>\n</section>\n";
}

// The galaxy map's document without its XML prologue, to stand inline.
std::string inline_svg(const std::string& svg) {
  std::size_t start = svg.find("<svg");
  std::string body = start == std::string::npos ? std::string() : svg.substr(start);
  // Graphviz sizes it in points; the box it stands in sets the width.
  std::size_t tag_end = body.find('>');
  if (tag_end != std::string::npos)
    body.insert(tag_end, " id=\"galaxy-map\"");
  return body;
}

std::string index_page(const Pages& p, const std::string& map_svg) {
  int findings = 0, notices = 0;
  for (const PageSystem& s : p.systems) {
    findings += static_cast<int>(s.findings.size());
    notices += static_cast<int>(s.notices.size());
  }
  std::size_t n = p.systems.size();
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<title>Galaxy</title>\n<style>\n" + std::string(kStyle) +
                     "</style>\n</head>\n<body>\n<header id=\"top\">\n<h1>Galaxy: " +
                     std::to_string(n) + " system" + common::plural(static_cast<int64_t>(n)) +
                     "</h1>\n<p>" + std::to_string(findings) + " finding" +
                     common::plural(findings) + " and " + std::to_string(notices) + " kept edit" +
                     common::plural(notices) +
                     " from the last build. Click a system on the map to see its picture.</p>\n"
                     "</header>\n<section>\n<h2>Galaxy map</h2>\n" + zoom_tools("galaxy-map") +
                     "<div class=\"view\">\n" + inline_svg(map_svg) + "</div>\n</section>\n"
                     "<section>\n<h2>Systems</h2>\n<table>\n<tr><th>system</th><th>bodies</th>"
                     "<th>stations</th><th>findings</th></tr>\n";
  for (std::size_t i = 0; i < n; ++i) {
    const PageSystem& s = p.systems[i];
    page += "<tr><td><a href=\"#" + anchor(i) + "\">" + html(s.name) + "</a></td><td>" +
            std::to_string(s.map.bodies) + "</td><td>" + std::to_string(s.map.stations) +
            "</td><td>" + std::to_string(s.findings.size() + s.notices.size()) + "</td></tr>\n";
  }
  page += "</table>\n</section>\n";
  for (std::size_t i = 0; i < n; ++i)
    append_system(p.systems[i], i, &page);
  return page + "<script>\n" + kScript + "</script>\n</body>\n</html>\n";
}

}  // namespace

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
    node.link = std::string(kIndexName) + "#" + anchor(i);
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
  if (put_file(&p, kMapSvgName, svg))
    put_file(&p, kIndexName, index_page(p, svg));
}

}  // namespace galaxy
