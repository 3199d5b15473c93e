// Registry keys: creating, listing and deleting under HKEY_LOCAL_MACHINE; listing the hives under HKEY_USERS; reading and
// trimming values under HKEY_CURRENT_USER and a loaded hive; reading and deleting any key as itself, links never followed.
#include "platform/win32/registry.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_error.h"
#include "platform/text.h"
#include "platform/win32/handles.h"
#include "platform/win32/ntdll.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {
namespace {

// Keys as the run names them, in the view the registry editor shows: a 32-bit build on 64-bit
// Windows would otherwise write the store's marks under WOW6432Node, where Windows never
// reads them. A key that names WOW6432Node itself still reaches the 32-bit view. 32-bit
// Windows ignores the flag.
constexpr REGSAM native_view = KEY_WOW64_64KEY;

// Registry calls return their error instead of setting the thread's last error.
void check(LSTATUS status, const std::string& what)
{
    if (status != ERROR_SUCCESS)
        throw_error({what}, static_cast<DWORD>(status));
}

// A value name may hold a NUL, which RegDeleteValueW would take for its end and so delete
// another value (or none): it goes through ntdll's NtDeleteValueKey, which takes it counted.

class UserKey final : public OpenKey {
public:
    UserKey(UniqueKey key, std::string path) : key_(std::move(key)), path_(std::move(path)) {}

    std::uint32_t value_count() override
    {
        DWORD count = 0;
        check(RegQueryInfoKeyW(key_.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                               nullptr, nullptr, nullptr),
              "cannot count the values of " + path_);
        return count;
    }

    std::string value_name(std::uint32_t index) override
    {
        DWORD longest = 0;
        check(RegQueryInfoKeyW(key_.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest,
                               nullptr, nullptr, nullptr),
              "cannot read the values of " + path_);
        std::wstring name(longest + 1, L'\0');
        DWORD length = static_cast<DWORD>(name.size());
        check(RegEnumValueW(key_.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr),
              "cannot read value " + std::to_string(index) + " of " + path_);
        // The count, not a NUL, ends the name: a NUL inside belongs to it.
        name.resize(length);
        return narrow(name);
    }

    void delete_value(const std::string& name) override
    {
        const std::string what = "cannot delete value " + shown(name) + " of " + path_;
        const NtCalls& calls = nt_calls();
        if (!calls.delete_value_key || !calls.status_to_dos_error)
            throw_run_error({what, ": ntdll has no NtDeleteValueKey"});
        std::wstring wide = widen(name);
        const std::size_t bytes = wide.size() * sizeof(wchar_t);
        if (bytes > std::numeric_limits<USHORT>::max())
            throw_run_error({what, ": the name is longer than any value name can be"});
        UNICODE_STRING counted{static_cast<USHORT>(bytes), static_cast<USHORT>(bytes), wide.data()};
        const NTSTATUS status = calls.delete_value_key(key_.get(), &counted);
        if (status < 0)
            throw_error({what}, calls.status_to_dos_error(status));
    }

private:
    UniqueKey key_;
    std::string path_;  // for messages
};

// A key that is a registry link holds where it leads in this value, of this type.
bool is_link(HKEY key)
{
    DWORD type = REG_NONE;
    return RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
           type == REG_LINK;
}

// The names a key path is made of, one for each key. A name left empty (a doubled or a trailing backslash, a
// part the caller could not fill in) makes the path name no key: taken out, it would make the
// path the key before it, and a delete of one key the delete of its parent and all beside it.
std::vector<std::string> key_names(const std::string& subkey)
{
    std::vector<std::string> names;
    for (std::size_t at = 0; at <= subkey.size();) {
        const std::size_t end = std::min(subkey.find('\\', at), subkey.size());
        if (end == at)
            return {};
        names.push_back(subkey.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// Links Windows itself keeps on the way to keys the run names, each in a key that only the system
// and administrators may write: the control set Windows started with (CurrentControlSet leads to
// ControlSet001 or another), and the machine's 32-bit classes (led to SOFTWARE\Classes\WOW6432Node).
// No user can make or change one, so these are gone through; any other link on the way ends the
// open. A user's hive has none here: its links are its user's to change.
constexpr std::string_view windows_links[] = {R"(SYSTEM\CurrentControlSet)", R"(SOFTWARE\WOW6432Node\Classes)"};

bool is_windows_link(HKEY root, const std::vector<std::string>& names, std::size_t count)
{
    if (root != HKEY_LOCAL_MACHINE)
        return false;
    std::string path;
    for (std::size_t i = 0; i < count; ++i)
        path.append(i == 0 ? "" : "\\").append(names[i]);
    return std::ranges::any_of(windows_links,
                               [&](std::string_view link) { return same_ignoring_ascii_case(path, link); });
}

// What opening a key one name at a time found.
struct Opened {
    UniqueKey key;
    LSTATUS status = ERROR_SUCCESS;  // of the open that failed
    std::string link;                // the name on the way that is a registry link
};

// Opens root\names... one name at a time, each relative to the key before and as itself
// (REG_OPTION_OPEN_LINK), so that a link anywhere on the way is met as the link it is, never
// gone through; only Windows's own links above are. The last key gets access; a link there is
// opened too, for the caller to judge.
Opened open_as_itself(HKEY root, const std::vector<std::string>& names, REGSAM access)
{
    Opened opened;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        const bool through = !last && is_windows_link(root, names, i + 1);
        HKEY key = nullptr;
        opened.status = RegOpenKeyExW(opened.key ? opened.key.get() : root, widen_terminated(names[i]).c_str(),
                                      through ? 0 : REG_OPTION_OPEN_LINK,
                                      (last ? access : KEY_QUERY_VALUE) | native_view, &key);
        UniqueKey next(key);
        if (opened.status != ERROR_SUCCESS)
            return {UniqueKey(), opened.status, {}};
        if (!last && !through && is_link(next.get()))
            return {UniqueKey(), ERROR_SUCCESS, names[i]};
        opened.key = std::move(next);
    }
    return opened;
}

// A user's hive is theirs to write, registry links included: one in place of their Run key, or
// of a key on the way to it, would lead us, elevated, to delete values in a key of their
// choosing (another user's, the machine's). So the key is opened as itself, and a link anywhere
// on the way fails the open, as a missing key does.
std::unique_ptr<OpenKey> open_key(HKEY root, const std::string& root_name, const std::string& subkey)
{
    const std::string path = root_name + "\\" + subkey;
    const std::string what = "cannot open registry key " + path;
    const auto names = key_names(subkey);
    if (names.empty())
        throw_run_error({what, ": no key is named"});
    Opened opened = open_as_itself(root, names, KEY_ALL_ACCESS | KEY_QUERY_VALUE);
    if (!opened.link.empty())
        throw_run_error({what, ": ", opened.link, " is a registry link, which is not followed"});
    if (opened.status == ERROR_FILE_NOT_FOUND)
        return nullptr;
    check(opened.status, what);
    if (is_link(opened.key.get()))
        throw_run_error({what, ": ", names.back(), " is a registry link, which is not followed"});
    return std::make_unique<UserKey>(std::move(opened.key), path);
}

std::vector<std::string> subkey_names(HKEY key, const std::string& path)
{
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];  // a key's name has at most 255 characters
        DWORD length = 256;
        const LSTATUS status = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            return names;
        check(status, "cannot list the keys of " + path);
        names.push_back(narrow(std::wstring_view(name, length)));
    }
}

// The root a full key path ("HKLM\\...", "HKCU\\...", "HKU\\...") starts at, and the rest of it.
std::pair<HKEY, std::string> root_of(const std::string& key)
{
    static const std::pair<const char*, HKEY> roots[] = {
        {"HKLM\\", HKEY_LOCAL_MACHINE}, {"HKCU\\", HKEY_CURRENT_USER}, {"HKU\\", HKEY_USERS}};
    for (const auto& [prefix, root] : roots) {
        if (key.starts_with(prefix))
            return {root, key.substr(std::char_traits<char>::length(prefix))};
    }
    throw_run_error({"registry key ", key, " names no root the run knows"});
}

Opened open_path(const std::string& key, REGSAM access)
{
    const auto [root, subkey] = root_of(key);
    const auto names = key_names(subkey);
    if (names.empty())
        return {UniqueKey(), ERROR_FILE_NOT_FOUND, {}};
    return open_as_itself(root, names, access);
}

std::vector<std::string> value_names(HKEY key, const std::string& path)
{
    DWORD longest = 0;
    check(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest, nullptr,
                           nullptr, nullptr),
          "cannot read the values of " + path);
    std::vector<std::string> names;
    std::wstring name(longest + 1, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        const LSTATUS status = RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            return names;
        check(status, "cannot read value " + std::to_string(index) + " of " + path);
        names.push_back(narrow(std::wstring_view(name.data(), length)));
    }
}

// A string value as its text, a DWORD as its decimal number; nothing for another type.
std::optional<std::string> value_of(HKEY key, const std::string& name)
{
    const std::wstring value = widen_terminated(name);
    DWORD type = REG_NONE;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, value.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    if (type == REG_DWORD && bytes == sizeof(DWORD)) {
        DWORD number = 0;
        if (RegQueryValueExW(key, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number), &bytes) !=
            ERROR_SUCCESS)
            return std::nullopt;
        return std::to_string(number);
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return std::nullopt;
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // The stored text need not end in a NUL, or may hold more than one: the first ends it.
    text.resize(std::min<std::size_t>(size / sizeof(wchar_t), text.size()));
    if (const auto end = text.find(L'\0'); end != std::wstring::npos)
        text.resize(end);
    return narrow(text);
}

// What deleting a key through its handle, and entering it first, takes.
constexpr REGSAM key_tree_access = DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;
// The registry nests keys no deeper than this.
constexpr int deepest_key = 512;

// Deletes what is below key, then key itself, each through its own handle. A subkey is opened
// by its one name relative to its parent and as itself: a link is deleted as the link it is and
// never entered, so no key a user links in below ours is touched.
void delete_tree(UniqueKey key, const std::string& path, int depth)
{
    const std::string what = "cannot delete registry key " + path;
    if (depth > deepest_key)
        throw_run_error({what, ": its keys nest deeper than the registry allows"});
    if (!is_link(key.get())) {
        for (const auto& name : subkey_names(key.get(), path)) {
            HKEY child = nullptr;
            const LSTATUS status = RegOpenKeyExW(key.get(), widen_terminated(name).c_str(), REG_OPTION_OPEN_LINK,
                                                 key_tree_access | native_view, &child);
            UniqueKey opened(child);
            if (status == ERROR_FILE_NOT_FOUND)
                continue;  // gone meanwhile
            check(status, "cannot delete registry key " + path + "\\" + name);
            delete_tree(std::move(opened), path + "\\" + name, depth + 1);
        }
    }
    const NtCalls& calls = nt_calls();
    if (!calls.delete_key || !calls.status_to_dos_error)
        throw_run_error({what, ": ntdll has no NtDeleteKey"});
    const NTSTATUS status = calls.delete_key(key.get());
    if (status < 0)
        throw_error({what}, calls.status_to_dos_error(status));
}

}  // namespace

void create_machine_key(const std::string& subkey)
{
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, widen_terminated(subkey).c_str(), 0, nullptr, 0,
                                           KEY_WRITE | native_view, nullptr, &key, nullptr);
    const UniqueKey created(key);
    check(status, "cannot create registry key HKEY_LOCAL_MACHINE\\" + subkey);
}

std::vector<std::string> machine_subkeys(const std::string& subkey)
{
    const std::string path = "HKEY_LOCAL_MACHINE\\" + subkey;
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, widen_terminated(subkey).c_str(), 0,
                                         KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | native_view, &key);
    const UniqueKey opened(key);
    if (status == ERROR_FILE_NOT_FOUND)
        return {};
    check(status, "cannot open registry key " + path);
    return subkey_names(key, path);
}

std::optional<std::string> machine_value(const std::string& subkey, const std::string& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, widen_terminated(subkey).c_str(), 0, KEY_QUERY_VALUE | native_view, &key) !=
        ERROR_SUCCESS)
        return std::nullopt;
    const UniqueKey opened(key);
    return value_of(key, name);
}

void delete_machine_key(const std::string& subkey)
{
    delete_registry_key("HKLM\\" + subkey);
}

void delete_machine_value(const std::string& subkey, const std::string& name)
{
    delete_registry_value("HKLM\\" + subkey, name);
}

std::vector<std::string> registry_subkeys(const std::string& key)
{
    const auto opened = open_path(key, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE);
    if (!opened.key || is_link(opened.key.get()))
        return {};
    try {
        return subkey_names(opened.key.get(), key);
    } catch (const RunError&) {
        return {};
    }
}

std::vector<std::string> registry_value_names(const std::string& key)
{
    const auto opened = open_path(key, KEY_QUERY_VALUE);
    if (!opened.key || is_link(opened.key.get()))
        return {};
    try {
        return value_names(opened.key.get(), key);
    } catch (const RunError&) {
        return {};
    }
}

std::optional<std::string> registry_value(const std::string& key, const std::string& name)
{
    const auto opened = open_path(key, KEY_QUERY_VALUE);
    if (!opened.key || is_link(opened.key.get()))
        return std::nullopt;
    return value_of(opened.key.get(), name);
}

void delete_registry_key(const std::string& key)
{
    const std::string what = "cannot delete registry key " + key;
    auto opened = open_path(key, key_tree_access);
    if (!opened.link.empty() || opened.status == ERROR_FILE_NOT_FOUND)
        return;
    check(opened.status, what);
    delete_tree(std::move(opened.key), key, 0);
}

void delete_registry_value(const std::string& key, const std::string& name)
{
    const std::string what = "cannot delete value " + name + " of registry key " + key;
    const auto opened = open_path(key, KEY_SET_VALUE | KEY_QUERY_VALUE);
    if (!opened.link.empty() || opened.status == ERROR_FILE_NOT_FOUND)
        return;
    check(opened.status, what);
    // A link's own SymbolicLinkValue is no value of the key it stands for.
    if (is_link(opened.key.get()))
        return;
    const LSTATUS deleted = RegDeleteValueW(opened.key.get(), widen_terminated(name).c_str());
    if (deleted != ERROR_FILE_NOT_FOUND)
        check(deleted, what);
}

std::unique_ptr<OpenKey> open_user_key(const std::string& subkey)
{
    return open_key(HKEY_CURRENT_USER, "HKEY_CURRENT_USER", subkey);
}

std::vector<std::string> loaded_hives()
{
    return subkey_names(HKEY_USERS, "HKEY_USERS");
}

std::unique_ptr<OpenKey> open_hive_key(const std::string& hive, const std::string& subkey)
{
    return open_key(HKEY_USERS, "HKEY_USERS", hive + "\\" + subkey);
}

}  // namespace vexmoor::win32
