#include "capture/picking.h"

namespace capture {

// Filled in by the screen picking work; until then these do nothing.
void pick_location_clicked() {}
void pick_area_clicked() {}

}  // namespace capture
