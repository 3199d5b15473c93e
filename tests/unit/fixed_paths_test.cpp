/*
 * Puts simulated PCs in layouts whose Windows folders are not at the expected fixed paths, and
 * checks that a run is refused before it changes anything. Each layout goes through remove_edge,
 * run_unattended and check_unattended, each on a fresh PC, so that what one run does cannot be
 * mistaken for another's doing. All three must give the same refusal text, a shared prefix plus
 * the layout's reasons. The last test asks fixed_paths_differ directly, where std::nullopt means
 * that the layout agrees.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/unattended/unattended_run.h"
#include "removal/fixed_paths.h"
#include "removal/remove_edge.h"
#include "removal/stages.h"
#include "tests/unit/recording_log.h"
#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {
namespace {

const std::string resources = R"(C:\ProgramData\Vexmoor-Test)";
// Ends in a blank because each case's reason is appended as it stands.
const std::string refused = "Nothing was changed: this PC is not one Vexmoor removes Edge from, as ";

// Where Windows keeps its own folders elsewhere, C:\Program Files (x86) is a folder any user can
// make: here it holds a planted Edge, its marker and an "installer". Nothing may start, nothing
// change, in the window, in /quiet and in /check alike.
TEST(FixedPaths, APlantedProgramFilesX86WhereWindowsKeepsItsOwnElsewhereStartsNothing)
{
    const struct {
        const char* what;
        WindowsLayout layout;
        // A layout that differs in two ways must report both, joined by "; " in a fixed order: the
        // 32-bit reason, then Program Files (x86), then the Windows folder.
        std::string why;
    } cases[] = {
        {"32-bit Windows", {R"(C:\Program Files)", R"(C:\Windows)", false},
         R"(it runs 32-bit Windows, not 64-bit; its Program Files (x86) folder is C:\Program Files, not C:\Program Files (x86))"},
        {"Windows on D:", {R"(D:\Program Files (x86))", R"(D:\Windows)", true},
         R"(its Program Files (x86) folder is D:\Program Files (x86), not C:\Program Files (x86); its Windows folder is D:\Windows, not C:\Windows)"},
        {"Program Files (x86) moved", {R"(C:\Apps (x86))", R"(C:\Windows)", true},
         R"(its Program Files (x86) folder is C:\Apps (x86), not C:\Program Files (x86))"},
        {"the Windows folder alone elsewhere", {R"(C:\Program Files (x86))", R"(C:\WINNT)", true},
         R"(its Windows folder is C:\WINNT, not C:\Windows)"},
        {"a folder Windows cannot name", {"", R"(C:\Windows)", true},
         "Windows does not say where its Program Files (x86) folder is"},
        {"64-bit Windows not seen", {R"(C:\Program Files (x86))", R"(C:\Windows)", false},
         "it runs 32-bit Windows, not 64-bit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = refused + c.why;
        const auto planted = [&](SimulatedPc& pc) {
            pc.set_windows_layout(c.layout);
            pc.add_file(edge_install_marker);
            pc.add_file(browser_installer);
            pc.add_task(R"(\MicrosoftEdgeUpdateTaskMachineCore)");
            pc.add_file(R"(C:\Windows\System32\Tasks\MicrosoftEdgeUpdateTaskMachineCore)");
            // Cleared last, so that whatever the journal holds later comes from the run and not
            // from this setup.
            pc.journal().clear();
        };

        SimulatedPc window_pc;
        planted(window_pc);
        RecordingLog log;
        // The callback returns true, so an answer of false cannot be what stops the run.
        EXPECT_THROW(remove_edge(window_pc, log, copies_into(window_pc, resources), [] { return true; }), RunRefused);
        // Comparing the whole list also rules out a second entry. The refusal ends in \n here, but
        // in \r\n in the plain text below.
        EXPECT_EQ(log.entries(), (std::vector<Entry>{{message + "\n", "red", 0}}));

        SimulatedPc quiet_pc;
        planted(quiet_pc);
        std::string quiet_text;
        PlainTextLog quiet_log([&](std::string_view piece) { quiet_text += piece; });
        // Here the refusal comes back as an exit code, not as an exception.
        EXPECT_EQ(run_unattended(quiet_pc, quiet_log, copies_into(quiet_pc, resources), true), exit_code::ended_early);
        EXPECT_EQ(quiet_text, message + "\r\n");

        SimulatedPc check_pc;
        planted(check_pc);
        std::string check_text;
        PlainTextLog check_log([&](std::string_view piece) { check_text += piece; });
        EXPECT_EQ(check_unattended(check_pc, check_log, true), exit_code::ended_early);
        EXPECT_EQ(check_text, message + "\r\n");

        for (SimulatedPc* pc : {&window_pc, &quiet_pc, &check_pc}) {
            EXPECT_EQ(pc->children(), std::vector<Child>{});
            EXPECT_EQ(pc->journal(), std::vector<std::string>{});
            EXPECT_TRUE(pc->exists(browser_installer));
            EXPECT_FALSE(pc->exists(resources));
        }
    }
}

// Windows spells its folders as it likes (Wine: C:\windows); a file system that ignores case
// takes them as the same.
TEST(FixedPaths, AgreeWhateverTheLetterCase)
{
    SimulatedPc pc;
    EXPECT_EQ(fixed_paths_differ(pc), std::nullopt);
    pc.set_windows_layout({R"(c:\PROGRAM FILES (X86))", R"(C:\windows)", true});
    EXPECT_EQ(fixed_paths_differ(pc), std::nullopt);
    // Letter case is the one difference forgiven: a trailing backslash already makes the paths
    // differ.
    pc.set_windows_layout({R"(C:\Program Files (x86)\)", R"(C:\Windows)", true});
    EXPECT_NE(fixed_paths_differ(pc), std::nullopt);
}

}  // namespace
}  // namespace vexmoor::test
