// Stands in for schtasks, whose listing Wine leaves empty:
//   /query /fo csv         prints a header line, then the lines of tasks.csv, each with CR LF
//   /delete /tn NAME /f    drops the lines whose first (quoted) field is NAME; exit 1 when none
// tasks.csv is in the ANSI code page, as the real listing is, and its bytes are printed as they
// are. Task names compare without regard to case, as Windows does.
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

std::wstring from_ansi(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

bool same_name(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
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
        std::vector<std::string> kept;
        for (const auto& line : standin::read_lines("tasks.csv")) {
            if (!same_name(from_ansi(first_field(line)), arguments[2]))
                kept.push_back(line);
        }
        const bool deleted = kept.size() != standin::read_lines("tasks.csv").size();
        standin::write_lines("tasks.csv", kept);
        return deleted ? 0 : 1;
    }
    return 1;
}
