#include "mapbake/row_kinds.h"

#include <cstring>

namespace {

// Name, parent and location group: columns 2 to 11 of every placed object.
#define PLACED_OBJECT_COLUMNS                                                   \
  {kColumnName, "name"}, {kColumnParent, "parent"}, {kColumnReal, "distance"},  \
      {kColumnReal, "angle around"}, {kColumnReal, "angle above"},              \
      {kColumnReal, "orientation x"}, {kColumnReal, "orientation y"},           \
      {kColumnReal, "orientation z"}, {kColumnReal, "scale"}, {kColumnReal, "radius"}

#define TRIPLES_COLUMNS                                                         \
  {kColumnInteger, "triples value 1"}, {kColumnInteger, "triples value 2"},     \
      {kColumnInteger, "triples value 3"}, {kColumnInteger, "triples value 4"}, \
      {kColumnInteger, "triples value 5"}, {kColumnInteger, "triples value 6"}, \
      {kColumnInteger, "triples value 7"}, {kColumnInteger, "triples value 8"}, \
      {kColumnInteger, "triples value 9"}

const SheetColumn kCenterColumns[] = {{kColumnName, "name"}};

const SheetColumn kStarColumns[] = {PLACED_OBJECT_COLUMNS, {kColumnByte, "type"}};

const SheetColumn kBodyColumns[] = {
    PLACED_OBJECT_COLUMNS,
    {kColumnByte, "type"},
    {kColumnByte, "extra code"},
    {kColumnByte, "body code 1"},
    {kColumnByte, "body code 2"},
    {kColumnByte, "body code 3"},
    TRIPLES_COLUMNS,
    {kColumnByte, "tail code 1"},
    {kColumnByte, "tail code 2"},
    {kColumnByte, "tail code 3"},
};

const SheetColumn kBeltColumns[] = {PLACED_OBJECT_COLUMNS};

const SheetColumn kNebulaColumns[] = {PLACED_OBJECT_COLUMNS, {kColumnByte, "type"},
                                      TRIPLES_COLUMNS};

const SheetColumn kStationColumns[] = {
    PLACED_OBJECT_COLUMNS,   {kColumnByte, "template"},   {kColumnByte, "type"},
    {kColumnByte, "faction"}, {kColumnByte, "extra code"},
};

const SheetColumn kLpointColumns[] = {
    {kColumnName, "name"},
    {kColumnParent, "first body"},
    {kColumnParent, "second body"},
    {kColumnRouteCount, "route count"},
};

const SheetColumn kJumpRouteColumns[] = {{kColumnRouteCount, "route count"}};

#undef PLACED_OBJECT_COLUMNS
#undef TRIPLES_COLUMNS

template <int N>
constexpr int count_of(const SheetColumn (&)[N]) {
  return N;
}

}  // namespace

const RowKind kRowKinds[] = {
    {"Body", kRowBody, kBodyColumns, count_of(kBodyColumns), true, false},
    {"Station", kRowStation, kStationColumns, count_of(kStationColumns), true, false},
    {"Lpoint", kRowLpoint, kLpointColumns, count_of(kLpointColumns), true, true},
    {"Belt", kRowBelt, kBeltColumns, count_of(kBeltColumns), true, false},
    {"Star", kRowStar, kStarColumns, count_of(kStarColumns), true, false},
    {"Gunstar", kRowGunstar, nullptr, 0, false, false},
    {"Nebula", kRowNebula, kNebulaColumns, count_of(kNebulaColumns), true, false},
    {"Center", kRowCenter, kCenterColumns, count_of(kCenterColumns), true, false},
    {"JumpRoute", kRowJumpRoute, kJumpRouteColumns, count_of(kJumpRouteColumns), false, true},
};

const int kRowKindCount = sizeof kRowKinds / sizeof kRowKinds[0];

const RowKind* find_row_kind(const char* token) {
  for (const RowKind& kind : kRowKinds)
    if (std::strcmp(kind.word, token) == 0)
      return &kind;
  return nullptr;
}
