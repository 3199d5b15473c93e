// Stands in for netsh, answering only the command the removal run gives it:
//   advfirewall firewall delete rule name=NAME program=PROGRAM
// deletes, as Windows's firewall service would, every rule in the firewall's policy store
// (HKLM\SYSTEM\...\FirewallPolicy\FirewallRules, one value each) whose Name and App fields are
// NAME and PROGRAM, letter case aside, and prints "Deleted N rule(s)." with status 0; none: "No
// rules match the specified criteria." with status 1. Anything else: status 1, nothing done.
// Each call also records its arguments as the C runtime split them, one line per call, each
// argument after a tab, in netsh.arguments: what the run's one command line gave back.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "standin.h"

namespace {

constexpr const wchar_t* rules_key =
    L"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\FirewallRules";

std::wstring folded(std::wstring text)
{
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// One field of a rule's data ("...|Name=...|"); empty when missing.
std::wstring field(const std::wstring& data, const std::wstring& key)
{
    const auto at = data.find(L"|" + key + L"=");
    if (at == std::wstring::npos)
        return {};
    const auto start = at + key.size() + 2;
    return data.substr(start, data.find(L'|', start) - start);
}

// The names of the values whose rule is NAME's for PROGRAM, all read before any goes.
std::vector<std::wstring> matching_rules(HKEY key, const std::wstring& name, const std::wstring& program)
{
    std::vector<std::wstring> found;
    for (DWORD index = 0;; ++index) {
        wchar_t value[16384];
        DWORD value_length = 16384;
        DWORD type = 0;
        DWORD bytes = 0;
        if (RegEnumValueW(key, index, value, &value_length, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
            return found;
        if (type != REG_SZ)
            continue;
        std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key, value, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
            continue;
        data.resize(wcsnlen(data.c_str(), data.size()));
        if (folded(field(data, L"Name")) == folded(name) && folded(field(data, L"App")) == folded(program))
            found.emplace_back(value, value_length);
    }
}

int delete_rules(const std::wstring& name, const std::wstring& program)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, rules_key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key) !=
        ERROR_SUCCESS) {
        standin::write_stdout("\r\nNo rules match the specified criteria.\r\n\r\n");
        return 1;
    }
    int deleted = 0;
    for (const auto& value : matching_rules(key, name, program)) {
        if (RegDeleteValueW(key, value.c_str()) == ERROR_SUCCESS)
            ++deleted;
    }
    RegCloseKey(key);
    if (deleted == 0) {
        standin::write_stdout("\r\nNo rules match the specified criteria.\r\n\r\n");
        return 1;
    }
    standin::write_stdout("\r\nDeleted " + std::to_string(deleted) + " rule(s).\r\nOk.\r\n\r\n");
    return 0;
}

}  // namespace

int main()
{
    if (!standin::in_test_world())
        return 100;
    standin::record_call("netsh");
    const auto arguments = standin::arguments();
    std::string line;
    for (const auto& argument : arguments)
        line += "\t" + standin::narrow(argument);
    standin::record_line("netsh.arguments", line);

    const std::vector<std::wstring> command = {L"advfirewall", L"firewall", L"delete", L"rule"};
    if (arguments.size() != 6 || !std::equal(command.begin(), command.end(), arguments.begin()) ||
        !arguments[4].starts_with(L"name=") || !arguments[5].starts_with(L"program=")) {
        standin::write_stdout("The syntax supplied for this command is not valid. Check help for the correct syntax.\r\n");
        return 1;
    }
    return delete_rules(arguments[4].substr(5), arguments[5].substr(8));
}
