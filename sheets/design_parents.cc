/*
 * Two fixed mappings from a design row's kind: which running parent it hangs from, and which ones
 * it replaces for later rows.
 */
#include "sheets/design_parents.h"

namespace sheets {

ParentSlot parent_slot_of(DesignRow kind) {
  switch (kind) {
    case DesignRow::kGiant:
    case DesignRow::kPlanet:
    case DesignRow::kBelt: return ParentSlot::kPlanet;
    case DesignRow::kMoon: return ParentSlot::kMoon;
    case DesignRow::kStation: return ParentSlot::kStation;
    case DesignRow::kStar:
    case DesignRow::kCenter:
    case DesignRow::kLpoint: return ParentSlot::kNone;
  }
  return ParentSlot::kNone;
}

// A slot left false keeps its earlier parent: after a Planet and its Moon, the next Moon still
// hangs from the Planet, but a Station hangs from the Moon.
ParentSlots parents_set_by(DesignRow kind) {
  switch (kind) {
    case DesignRow::kCenter:
    case DesignRow::kStar: return {true, true, true};
    // A belt's stations sit on the ring, a body's around it.
    case DesignRow::kGiant:
    case DesignRow::kPlanet:
    case DesignRow::kBelt: return {false, true, true};
    case DesignRow::kMoon: return {false, false, true};
    case DesignRow::kStation:
    case DesignRow::kLpoint: return {false, false, false};
  }
  return {false, false, false};
}

}  // namespace sheets
