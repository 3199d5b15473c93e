// Stands in for schtasks, whose listing Wine leaves empty:
//   /query /fo csv         prints a header line, then the lines of tasks.csv, each with CR LF
//   /delete /tn NAME /f    drops the lines whose first (quoted) field is NAME; exit 1 when none
// Task names compare without regard to case, as Windows does.
#include <windows.h>

#include <string>
#include <vector>

#include "standin.h"

namespace {

// The first field of a CSV line, with quotes and doubled quotes undone: the stand-in must
// know a task's real name independently of how the program reads it.
std::string first_field(const std::string& line)
{
    if (line.empty() || line.front() != '"')
        return line.substr(0, line.find(','));
    std::string field;
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] != '"') {
            field += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            ++i;
        } else {
            break;
        }
    }
    return field;
}

bool same_name(const std::string& a, const std::string& b)
{
    const std::wstring wa = standin::widen(a);
    const std::wstring wb = standin::widen(b);
    return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace

int main()
{
    if (!standin::in_test_world())
        return 100;
    standin::record_call("schtasks");

    const auto arguments = standin::arguments();
    if (arguments == std::vector<std::wstring>{L"/query", L"/fo", L"csv"}) {
        std::string output = "\"TaskName\",\"Next Run Time\",\"Status\"\r\n";
        for (const auto& line : standin::read_lines("tasks.csv"))
            output += line + "\r\n";
        standin::write_stdout(output);
        return 0;
    }
    if (arguments.size() == 4 && arguments[0] == L"/delete" && arguments[1] == L"/tn" && arguments[3] == L"/f") {
        const std::string name = standin::narrow(arguments[2]);
        std::vector<std::string> kept;
        for (const auto& line : standin::read_lines("tasks.csv")) {
            if (!same_name(first_field(line), name))
                kept.push_back(line);
        }
        const bool deleted = kept.size() != standin::read_lines("tasks.csv").size();
        standin::write_lines("tasks.csv", kept);
        return deleted ? 0 : 1;
    }
    return 1;
}
