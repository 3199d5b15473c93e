#include "app/startup/program_alone.h"

#include <gtest/gtest.h>

#include <string>


namespace vexmoor {
namespace {

struct Case {
    std::wstring line;
    bool alone;
};

// Anything after the program's name but blanks counts, an empty argument ("") too: the
// program's own splitter then decides what it is.
TEST(HoldsOnlyTheProgram, IsTrueOnlyWhenNothingButBlanksFollowsTheProgramsName)
{
    const Case cases[] = {
        {L"", true},
        {L"vexmoor.exe", true},
        {L"vexmoor.exe \t ", true},
        {LR"("C:\Program Files\Vexmoor\vexmoor.exe")", true},
        {LR"("C:\Program Files\Vexmoor\vexmoor.exe"   )", true},
        {LR"("C:\Program Files\Vexmoor\vexmoor.exe /quiet)", true},  // the quote never ends
        {L"vexmoor.exe /quiet", false},
        {L"vexmoor.exe\t/quiet", false},
        {L"vexmoor.exe \"\"", false},
        {LR"("C:\Program Files\Vexmoor\vexmoor.exe" --elevated)", false},
        {LR"("C:\Program Files\Vexmoor\vexmoor.exe"/quiet)", false},
        {L"\"\" /quiet", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        EXPECT_EQ(holds_only_the_program(c.line), c.alone);
    }
}

}  // namespace
}  // namespace vexmoor
