// Registry keys: creating under HKEY_LOCAL_MACHINE, reading and trimming values under HKEY_CURRENT_USER.
#include "platform/win32/registry.h"

#include <windows.h>

#include "platform/run_error.h"
#include "platform/win32/handles.h"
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
        throw RunError(what + ": " + error_text(static_cast<DWORD>(status)));
}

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
        name.resize(length);
        return narrow(name);
    }

    void delete_value(const std::string& name) override
    {
        check(RegDeleteValueW(key_.get(), widen(name).c_str()), "cannot delete value " + name + " of " + path_);
    }

private:
    UniqueKey key_;
    std::string path_;  // for messages
};

}  // namespace

void create_machine_key(const std::string& subkey)
{
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, widen(subkey).c_str(), 0, nullptr, 0,
                                           KEY_WRITE | native_view, nullptr, &key, nullptr);
    const UniqueKey created(key);
    check(status, "cannot create registry key HKEY_LOCAL_MACHINE\\" + subkey);
}

std::unique_ptr<OpenKey> open_user_key(const std::string& subkey)
{
    const std::string path = "HKEY_CURRENT_USER\\" + subkey;
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, widen(subkey).c_str(), 0, KEY_ALL_ACCESS | native_view, &key);
    UniqueKey opened(key);
    check(status, "cannot open registry key " + path);
    return std::make_unique<UserKey>(std::move(opened), path);
}

}  // namespace vexmoor::win32
