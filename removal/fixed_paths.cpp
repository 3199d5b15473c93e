/*
 * Compares what Windows reports about itself with the run's fixed folders and gathers every
 * mismatch before building one refusal sentence, so a PC that differs in several ways is told all
 * of them at once.
 */
#include "removal/fixed_paths.h"

#include <vector>

#include "platform/text.h"
#include "removal/edge_footprint.h"

namespace vexmoor {
namespace {

std::string folder_differs(const char* what, const std::string& found, const std::string& fixed)
{
    // An empty answer also lands here, since it never equals a fixed path, and gets wording of its
    // own.
    if (found.empty())
        return std::string("Windows does not say where its ") + what + " folder is";
    return std::string("its ") + what + " folder is " + with_visible_escapes(found) + ", not " + fixed;
}

}  // namespace

std::optional<std::string> fixed_paths_differ(System& system)
{
    const WindowsLayout layout = system.windows_layout();
    std::vector<std::string> differences;
    if (!layout.is_64_bit)
        differences.push_back("it runs 32-bit Windows, not 64-bit");
    // Letter case is ignored because Windows paths do not depend on it: c:\windows passes for
    // C:\Windows.
    if (!same_ignoring_ascii_case(layout.program_files_x86, program_files_x86))
        differences.push_back(folder_differs("Program Files (x86)", layout.program_files_x86, program_files_x86));
    if (!same_ignoring_ascii_case(layout.windows_folder, windows_folder))
        differences.push_back(folder_differs("Windows", layout.windows_folder, windows_folder));
    if (differences.empty())
        return std::nullopt;
    std::string sentence = "Nothing was changed: this PC is not one Vexmoor removes Edge from, as ";
    for (std::size_t i = 0; i < differences.size(); ++i)
        sentence += (i == 0 ? "" : "; ") + differences[i];
    return sentence;
}

}  // namespace vexmoor
