// Stands in for a Windows tool whose effect the simulated installation does not need
// (takeown, icacls): it only records the call so the test can check the arguments.
// Settings in C:\vexmoor-test\<tool>.ini: status=N, the exit status to give (default 0).
#include "standin.h"

#ifndef STANDIN_TOOL
#error "STANDIN_TOOL names the tool this build stands in for"
#endif

int main()
{
    if (!standin::in_test_world())
        return 100;
    standin::record_call(STANDIN_TOOL);
    return standin::setting_int(standin::settings(STANDIN_TOOL), "status", 0);
}
