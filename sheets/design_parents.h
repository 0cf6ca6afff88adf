// Which row of a design sheet becomes the parent of later rows.
//
// sheetgen keeps three running parents per star system: that of the next
// Giant, Planet or Belt, that of the next Moon and that of the next
// Station. A row hangs from one of them and may become some of them for
// the rows after it. A Center row fills all three with the system's name,
// which names no entity of the system sheet (the center's entity is the
// name followed by "_center"); every other row fills them with its own name.
#ifndef SHEETS_DESIGN_PARENTS_H_
#define SHEETS_DESIGN_PARENTS_H_

#include "sheets/row_tables.h"

namespace sheets {

enum class ParentSlot { kNone, kPlanet, kMoon, kStation };

struct ParentSlots {
  bool planet;
  bool moon;
  bool station;
};

// The running parent that a row of `kind` hangs from; kNone for a Center,
// a Star (which hangs from the center) and an Lpoint (which names its own
// bodies).
ParentSlot parent_slot_of(DesignRow kind);

// The running parents that a row of `kind` becomes for the rows after it.
ParentSlots parents_set_by(DesignRow kind);

}  // namespace sheets

#endif  // SHEETS_DESIGN_PARENTS_H_
