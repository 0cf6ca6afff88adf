#include "sheets/row_tables.h"

#include <cstdint>
#include <cstring>

namespace sheets {

namespace {

const int kMaxDesignKinds = 16;

using T = ColumnType;

// Name, parent and location group: columns 2 to 11 of every placed object.
#define PLACED_OBJECT_COLUMNS                                                                 \
  {T::kName, "name"}, {T::kParent, "parent"}, {T::kReal, "distance"},                         \
      {T::kReal, "angle around"}, {T::kReal, "angle above"}, {T::kReal, "orientation x"},     \
      {T::kReal, "orientation y"}, {T::kReal, "orientation z"}, {T::kReal, "scale"},          \
      {T::kReal, "radius"}

#define TRIPLES_COLUMNS                                                                       \
  {T::kInteger, "triples value 1"}, {T::kInteger, "triples value 2"},                         \
      {T::kInteger, "triples value 3"}, {T::kInteger, "triples value 4"},                     \
      {T::kInteger, "triples value 5"}, {T::kInteger, "triples value 6"},                     \
      {T::kInteger, "triples value 7"}, {T::kInteger, "triples value 8"},                     \
      {T::kInteger, "triples value 9"}

const Column kCenterColumns[] = {{T::kName, "name"}};

const Column kStarColumns[] = {PLACED_OBJECT_COLUMNS, {T::kByte, "type"}};

const Column kBodyColumns[] = {
    PLACED_OBJECT_COLUMNS,
    {T::kByte, "type"},
    {T::kByte, "extra code"},
    {T::kByte, "body code 1"},
    {T::kByte, "body code 2"},
    {T::kByte, "body code 3"},
    TRIPLES_COLUMNS,
    {T::kByte, "tail code 1"},
    {T::kByte, "tail code 2"},
    {T::kByte, "tail code 3"},
};

const Column kBeltColumns[] = {PLACED_OBJECT_COLUMNS};

const Column kNebulaColumns[] = {PLACED_OBJECT_COLUMNS, {T::kByte, "type"}, TRIPLES_COLUMNS};

const Column kStationColumns[] = {
    PLACED_OBJECT_COLUMNS,     {T::kByte, "template"},   {T::kByte, "type"},
    {T::kByte, "faction"},     {T::kByte, "extra code"},
};

const Column kLpointColumns[] = {
    {T::kName, "name"},
    {T::kParent, "first body"},
    {T::kParent, "second body"},
    {T::kRouteCount, "route count"},
};

const Column kJumpRouteColumns[] = {{T::kRouteCount, "route count"}};

#undef PLACED_OBJECT_COLUMNS
#undef TRIPLES_COLUMNS

// The design sheet's rows name their objects; sheetgen lays them out.
const Column kDesignNameColumns[] = {{T::kName, "name"}};
const Column kDesignCenterColumns[] = {{T::kName, "system name"}};
const Column kDesignStationColumns[] = {
    {T::kName, "name"},
    {T::kKeyword, "station type keyword"},
    {T::kKeyword, "faction keyword"},
};
const Column kDesignLpointColumns[] = {
    {T::kName, "name"},
    {T::kParent, "first body"},
    {T::kParent, "second body"},
    {T::kRouteCount, "route count"},
};

template <int N>
constexpr int count_of(const Column (&)[N]) {
  return N;
}

// Every row of every sheet is looked up here, often more than once: the
// first letters are compared before the whole words.
template <typename Id>
const RowKind<Id>* find_in(const RowKind<Id>* kinds, int count, const char* token) {
  for (int i = 0; i < count; ++i)
    if (kinds[i].word[0] == token[0] && std::strcmp(kinds[i].word, token) == 0)
      return &kinds[i];
  return nullptr;
}

}  // namespace


#define ROW(word, id, columns, entity, route) \
  { word, id, columns, count_of(columns), entity, route }

const SystemRowKind kSystemRows[] = {
    ROW("Body", SystemRow::kBody, kBodyColumns, true, false),
    ROW("Station", SystemRow::kStation, kStationColumns, true, false),
    ROW("Lpoint", SystemRow::kLpoint, kLpointColumns, true, true),
    ROW("Belt", SystemRow::kBelt, kBeltColumns, true, false),
    ROW("Star", SystemRow::kStar, kStarColumns, true, false),
    {"Gunstar", SystemRow::kGunstar, nullptr, 0, false, false},
    ROW("Nebula", SystemRow::kNebula, kNebulaColumns, true, false),
    ROW("Center", SystemRow::kCenter, kCenterColumns, true, false),
    ROW("JumpRoute", SystemRow::kJumpRoute, kJumpRouteColumns, false, true),
};

// Every design row becomes one row of the system sheet that takes an entity.
const DesignRowKind kDesignRows[] = {
    ROW("Giant", DesignRow::kGiant, kDesignNameColumns, true, false),
    ROW("Station", DesignRow::kStation, kDesignStationColumns, true, false),
    ROW("Planet", DesignRow::kPlanet, kDesignNameColumns, true, false),
    ROW("Belt", DesignRow::kBelt, kDesignNameColumns, true, false),
    ROW("Star", DesignRow::kStar, kDesignNameColumns, true, false),
    ROW("Moon", DesignRow::kMoon, kDesignNameColumns, true, false),
    ROW("Center", DesignRow::kCenter, kDesignCenterColumns, true, false),
    ROW("Lpoint", DesignRow::kLpoint, kDesignLpointColumns, true, true),
};

#undef ROW

const int kSystemRowCount = sizeof kSystemRows / sizeof kSystemRows[0];
const int kDesignRowCount = sizeof kDesignRows / sizeof kDesignRows[0];
static_assert(sizeof kDesignRows / sizeof kDesignRows[0] <= kMaxDesignKinds, "the kind index holds every design kind");

const SystemRowKind* find_system_row(const char* token) {
  return find_in(kSystemRows, kSystemRowCount, token);
}

const DesignRowKind* find_design_row(const char* token) {
  return find_in(kDesignRows, kDesignRowCount, token);
}

namespace {

// The design kinds' words of at most eight bytes as eight-byte keys, the
// bytes past a word zero, so that a token read as eight bytes and cut to
// its length is matched with one comparison per kind.
// A key's length and first byte nearly always tell the kind it can be:
// `first` holds that kind's index plus one, 0 for none, or kSeveralKinds.
const signed char kSeveralKinds = -1;

struct DesignKindKeys {
  uint64_t key[kMaxDesignKinds];
  std::size_t length[kMaxDesignKinds];
  signed char first[9][256];
};

DesignKindKeys design_kind_keys() {
  DesignKindKeys x{};
  for (int i = 0; i < kDesignRowCount; ++i) {
    x.length[i] = std::strlen(kDesignRows[i].word);
    if (x.length[i] > 8 || x.length[i] == 0)
      continue;
    std::memcpy(&x.key[i], kDesignRows[i].word, x.length[i]);
    signed char& at = x.first[x.length[i]][static_cast<unsigned char>(kDesignRows[i].word[0])];
    at = at == 0 ? static_cast<signed char>(i + 1) : kSeveralKinds;
  }
  return x;
}

}  // namespace

const DesignRowKind* find_design_row(const char* token, std::size_t length) {
  static const DesignKindKeys keys = design_kind_keys();
  if (length == 0)
    return nullptr;
  if (length > 8) {  // longer than a key
    for (int i = 0; i < kDesignRowCount; ++i)
      if (keys.length[i] == length && std::memcmp(kDesignRows[i].word, token, length) == 0)
        return &kDesignRows[i];
    return nullptr;
  }
  uint64_t key = token_key(token, length);
  int only = keys.first[length][static_cast<unsigned char>(token[0])];
  if (only == 0)
    return nullptr;
  if (only != kSeveralKinds)
    return keys.key[only - 1] == key ? &kDesignRows[only - 1] : nullptr;
  for (int i = 0; i < kDesignRowCount; ++i)
    if (keys.key[i] == key && keys.length[i] == length)
      return &kDesignRows[i];
  return nullptr;
}

}  // namespace sheets
