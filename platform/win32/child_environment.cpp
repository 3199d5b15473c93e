// The children's environment block: the machine's variables from userenv, the logon ones from
// our token and profile, and the module path of Windows's own PowerShell.
#include "platform/win32/child_environment.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string_view>

#include "platform/run_error.h"
#include "platform/win32/account.h"
#include "platform/win32/handles.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {
namespace {

// A name ends at the first '=' after its first character: the per-drive folders that
// command interpreters keep are entries named like "=C:".
std::wstring_view name_of(std::wstring_view entry)
{
    return entry.substr(0, entry.find(L'=', 1));
}

// Ordinal, letter case aside, and never the user's locale: the order in which Windows keeps
// a block, and the sameness it applies to names.
int compare_names(std::wstring_view a, std::wstring_view b)
{
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE);
}

struct LibraryTraits {
    using Handle = HMODULE;
    static Handle none() { return nullptr; }
    static void close(Handle handle) { FreeLibrary(handle); }
};

// userenv is not among the DLLs every process has: linked at load time, it would be looked
// for in the exe's own folder first, where a planted copy beside a downloaded exe would load
// elevated. Hence from the system folder alone, at the one place it is needed.
class UserEnv {
public:
    using CreateBlock = BOOL(WINAPI*)(void**, HANDLE, BOOL);
    using DestroyBlock = BOOL(WINAPI*)(void*);
    using ProfileFolder = BOOL(WINAPI*)(HANDLE, wchar_t*, DWORD*);

    UserEnv() : library_(LoadLibraryExW(L"userenv.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
    {
        if (!library_)
            throw_error({"cannot load userenv.dll from the system folder"}, GetLastError());
        create_block = function<CreateBlock>("CreateEnvironmentBlock");
        destroy_block = function<DestroyBlock>("DestroyEnvironmentBlock");
        profile_folder = function<ProfileFolder>("GetUserProfileDirectoryW");
    }

    CreateBlock create_block;
    DestroyBlock destroy_block;
    ProfileFolder profile_folder;

private:
    template <typename Function>
    Function function(const char* name)
    {
        const auto found = GetProcAddress(library_.get(), name);
        if (!found)
            throw_error({"userenv.dll has no ", name}, GetLastError());
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
    }

    Owner<LibraryTraits> library_;
};

// The profile folder of the account in our token (C:\Users\alice, or the system profile as
// SYSTEM), as Windows's profile service records it for that account's SID.
std::wstring profile_folder(const UserEnv& userenv)
{
    const UniqueHandle token = own_token(TOKEN_QUERY);
    DWORD size = 0;
    userenv.profile_folder(token.get(), nullptr, &size);
    std::wstring folder(size, L'\0');
    if (size == 0 || !userenv.profile_folder(token.get(), folder.data(), &size))
        throw_error({"cannot find the profile folder of this program's account"}, GetLastError());
    folder.resize(std::wcslen(folder.c_str()));
    return folder;
}

std::wstring windows_folder()
{
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryW(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        throw_error({"cannot find the Windows folder"}, GetLastError());
    return std::wstring(buffer, length);
}

// What Windows sets at logon from the account itself, so none of it comes from variables the
// user keeps in HKCU\Environment, which any of their unelevated programs can write; APPDATA
// and LOCALAPPDATA are not read from the user's shell folders either, for the same reason.
// PSModulePath names the system's module folder alone: a module of the user's own in
// Documents\WindowsPowerShell\Modules must not answer a PowerShell command we run. The
// 64-bit PowerShell sees its own folder as System32 also when we run under WOW64.
std::vector<EnvironmentSetting> logon_settings(const UserEnv& userenv)
{
    const AccountName account = account_name();
    const std::wstring profile = profile_folder(userenv);
    const std::wstring local = profile + L"\\AppData\\Local";
    return {
        {L"USERNAME", account.name},
        {L"USERDOMAIN", account.domain},
        {L"USERPROFILE", profile},
        {L"APPDATA", profile + L"\\AppData\\Roaming"},
        {L"LOCALAPPDATA", local},
        {L"TEMP", local + L"\\Temp"},
        {L"TMP", local + L"\\Temp"},
        {L"PSModulePath", windows_folder() + L"\\System32\\WindowsPowerShell\\v1.0\\Modules"},
    };
}

std::wstring build_child_environment()
{
    const UserEnv userenv;
    const auto settings = logon_settings(userenv);
    // No token: the machine's variables alone, none of any user's. Not inherited: ours hold
    // the user's.
    void* machine = nullptr;
    if (!userenv.create_block(&machine, nullptr, FALSE))
        throw_error({"cannot read the machine's environment variables"}, GetLastError());
    struct Destroy {
        const UserEnv& userenv;
        void* block;
        ~Destroy() { userenv.destroy_block(block); }
    } destroy{userenv, machine};
    return merged_environment(static_cast<const wchar_t*>(machine), settings);
}

}  // namespace

std::wstring merged_environment(const wchar_t* block, const std::vector<EnvironmentSetting>& settings)
{
    std::vector<std::wstring> entries;
    for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1)
        entries.emplace_back(entry);
    for (const auto& [name, value] : settings) {
        std::erase_if(entries,
                      [&](const std::wstring& entry) { return compare_names(name_of(entry), name) == CSTR_EQUAL; });
        entries.push_back(name + L'=' + value);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return compare_names(name_of(a), name_of(b)) == CSTR_LESS_THAN;
    });
    std::wstring merged;
    for (const auto& entry : entries) {
        merged += entry;
        merged += L'\0';
    }
    // An empty block still ends in two NULs.
    merged += entries.empty() ? std::wstring(2, L'\0') : std::wstring(1, L'\0');
    return merged;
}

const std::wstring& child_environment()
{
    static const std::wstring block = build_child_environment();
    return block;
}

}  // namespace vexmoor::win32
