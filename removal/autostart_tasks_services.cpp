#include "removal/stages.h"

namespace vexmoor {

void remove_autostart_tasks_services(System&, ProgressLog&) {}

}  // namespace vexmoor
