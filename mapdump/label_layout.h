// Places the labels of a picture so that no two overlap and none covers a
// marker, in close to linear time: a grid of cells records what is taken,
// and each label tries a few spots around its point, then spots further
// out joined by a leader line that crosses no other marker, label or
// leader line, and last stands as a number that a key explains. Text is
// taken to be 0.6 x font size wide per character.
#ifndef MAPDUMP_LABEL_LAYOUT_H_
#define MAPDUMP_LABEL_LAYOUT_H_

#include <algorithm>
#include <cstddef>
#include <vector>

namespace labels {

struct Box {
  double x, y, w, h;  // top left corner, width, height
};

// The width of `chars` characters of text at `font` size.
double text_width(double font, std::size_t chars);

struct Request {
  double x, y;        // the point labelled
  double marker;      // half the size of its marker
  double font;        // the font size wanted
  std::size_t chars;  // characters of the label
};

enum class How { kBeside, kLeader, kNumber, kUnplaced };

struct Placement {
  How how = How::kUnplaced;
  Box box{0, 0, 0, 0};  // the text's box: the name's, or for kNumber the number's
  double font = 0;
  bool leader = false;            // a line joins the point to the box
  double lead_x = 0, lead_y = 0;  // where that line meets the box
  int number = 0;                 // kNumber (and kUnplaced): the key's number, from 1
};

// Places every request's label, bigger markers first. Labels stay within
// `pad` of the points' extent. `out` gets one placement per request.
void place_labels(const std::vector<Request>& requests, double pad, std::vector<Placement>* out);

// True when the two boxes share more than an edge. Inline: the layout
// asks it of every box near every place it tries.
inline bool boxes_overlap(const Box& a, const Box& b) {
  return std::min(a.x + a.w, b.x + b.w) > std::max(a.x, b.x) &&
         std::min(a.y + a.h, b.y + b.h) > std::max(a.y, b.y);
}

}  // namespace labels

#endif  // MAPDUMP_LABEL_LAYOUT_H_
