// Stands in for PowerShell, answering only the commands the removal run gives it:
//   the SID query            prints `sid` from powershell.ini and CR LF
//   the package query        prints the names in packages.txt that match one of its -like
//                            patterns (terms joined by -or), each followed by CR LF; nothing
//                            when none match; exits 3 for a filter of any other form
//   Remove-AppxPackage ...   drops that name from packages.txt, so the next query misses it,
//                            and records in marks.txt which of the package's store marks
//                            (end-of-life for `sid` and S-1-5-18, deprovisioned) it found:
//                            "<name>: in place" or "<name>: missing <key>..."
// Each may start with -NoProfile; without it the user's profile runs first and what it prints
// lands in the output, as it would with the real PowerShell.
// Every start also records, as one line of powershell.environment, the variables the real
// PowerShell would act on: "start", then a tab and NAME=value for each of COR_ENABLE_PROFILING,
// COR_PROFILER, COR_PROFILER_PATH, PSModulePath and USERNAME that is set.
// Settings in C:\vexmoor-test\powershell.ini: sid=S-1-..., fail=sid|packages (that query exits 1),
// bad_utf8=sid|packages (that query prints bytes that are not UTF-8).
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/environment.h"
#include "standin.h"

namespace {

constexpr std::string_view remove_command = "Remove-AppxPackage -Package ";
constexpr std::string_view all_users_suffix = " -AllUsers 2>$null";
constexpr std::string_view user_suffix = " 2>$null";

bool ends_with(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// PowerShell's -like: * and ? wildcards, letter case ignored.
bool like(std::string_view text, std::string_view pattern)
{
    if (pattern.empty())
        return text.empty();
    if (pattern.front() == '*')
        return like(text, pattern.substr(1)) || (!text.empty() && like(text.substr(1), pattern));
    if (text.empty())
        return false;
    if (pattern.front() != '?' && lower(pattern.front()) != lower(text.front()))
        return false;
    return like(text.substr(1), pattern.substr(1));
}

int answer_query(const std::map<std::string, std::string>& settings, const std::string& which,
                 const std::string& output)
{
    const auto setting = [&](const char* key) {
        const auto found = settings.find(key);
        return found != settings.end() && found->second == which;
    };
    if (setting("fail"))
        return 1;
    if (setting("bad_utf8")) {
        standin::write_stdout("\xC3\x28\xFF\r\n");
        return 0;
    }
    standin::write_stdout(output);
    return 0;
}

// The patterns of the filter {$_.PackageFullName -like "P" -or $_.PackageFullName -like "Q" ...};
// none for a filter of any other form.
std::vector<std::string> like_patterns(std::string_view command)
{
    constexpr std::string_view open = "Where-Object {";
    constexpr std::string_view term = "$_.PackageFullName -like \"";
    constexpr std::string_view or_term = " -or ";
    const auto start = command.find(open);
    const auto end = command.find('}', start);
    if (start == std::string_view::npos || end == std::string_view::npos)
        return {};
    std::string_view block = command.substr(start + open.size(), end - start - open.size());
    std::vector<std::string> patterns;
    while (block.starts_with(term)) {
        block.remove_prefix(term.size());
        const auto quote = block.find('"');
        if (quote == std::string_view::npos)
            return {};
        patterns.emplace_back(block.substr(0, quote));
        block.remove_prefix(quote + 1);
        if (block.empty())
            return patterns;
        if (!block.starts_with(or_term))
            return {};
        block.remove_prefix(or_term.size());
    }
    return {};
}

int package_query(const std::map<std::string, std::string>& settings, const std::string& command)
{
    const auto patterns = like_patterns(command);
    if (patterns.empty())
        return 3;
    std::string output;
    for (const auto& name : standin::read_lines("packages.txt")) {
        if (!name.empty() && std::any_of(patterns.begin(), patterns.end(),
                                         [&](const std::string& pattern) { return like(name, pattern); }))
            output += name + "\r\n";
    }
    return answer_query(settings, "packages", output);
}

// Windows removes a package only while its marks stand: the run must not take them away early.
void record_marks(const std::string& sid, const std::string& name)
{
    const std::string store = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Appx\\AppxAllUserStore\\";
    std::string missing;
    for (const auto& mark : {"EndOfLife\\" + sid + "\\" + name, "EndOfLife\\S-1-5-18\\" + name, "Deprovisioned\\" + name}) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, standin::widen(store + mark).c_str(), 0, KEY_READ | KEY_WOW64_64KEY,
                          &key) == ERROR_SUCCESS)
            RegCloseKey(key);
        else
            missing += " " + mark;
    }
    standin::record_line("marks.txt", name + (missing.empty() ? ": in place" : ": missing" + missing));
}

int remove_package(const std::string& sid, const std::string& command)
{
    std::string name = command.substr(remove_command.size());
    name.resize(name.size() - (ends_with(name, all_users_suffix) ? all_users_suffix : user_suffix).size());
    record_marks(sid, name);
    auto packages = standin::read_lines("packages.txt");
    packages.erase(std::remove(packages.begin(), packages.end(), name), packages.end());
    standin::write_lines("packages.txt", packages);
    return 0;
}

// A .NET profiler named here would load into PowerShell, this path decides whose Appx module
// answers the package commands, and the SID query reads the account name.
void record_environment()
{
    std::string line = "start";
    for (const char* name : {"COR_ENABLE_PROFILING", "COR_PROFILER", "COR_PROFILER_PATH", "PSModulePath", "USERNAME"}) {
        if (const auto value = vexmoor::win32::environment_variable(name))
            line += std::string("\t") + name + "=" + *value;
    }
    standin::record_line("powershell.environment", line);
}

}  // namespace

int main()
{
    if (!standin::in_test_world())
        return 100;
    standin::record_call("powershell");
    record_environment();

    const auto settings = standin::settings("powershell");
    std::vector<std::string> arguments;
    for (const auto& argument : standin::arguments())
        arguments.push_back(standin::narrow(argument));
    if (!arguments.empty() && arguments[0] == "-NoProfile")
        arguments.erase(arguments.begin());
    else
        standin::write_stdout("Profile of vexmoor-tester loaded.\r\n");

    const auto sid_setting = settings.find("sid");
    const std::string sid =
        sid_setting == settings.end() ? "S-1-5-21-3623811015-3361044348-30300820-1013" : sid_setting->second;
    if (arguments.size() == 1 && arguments[0].find("SecurityIdentifier") != std::string::npos)
        return answer_query(settings, "sid", sid + "\r\n");
    if (arguments.size() == 2 && arguments[0] == "-Command" && arguments[1].starts_with("Get-AppxPackage -AllUsers"))
        return package_query(settings, arguments[1]);
    if (arguments.size() == 2 && arguments[0] == "-Command" && arguments[1].starts_with(remove_command) &&
        ends_with(arguments[1], user_suffix))
        return remove_package(sid, arguments[1]);
    return 1;
}
