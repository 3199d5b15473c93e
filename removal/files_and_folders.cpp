#include "removal/stages.h"

namespace vexmoor {

void remove_files_and_folders(System&, ProgressLog&) {}

}  // namespace vexmoor
