#include "steps/script_file.h"

namespace steps {

// Filled in by the script files work; until then these do nothing.
void save_working_script() {}
void save_script_as() {}
void load_script() {}

}  // namespace steps
