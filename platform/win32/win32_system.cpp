// System over Windows: each operation forwards to the file that does it.
#include "platform/win32/win32_system.h"

#include <windows.h>

#include "platform/win32/account.h"
#include "platform/win32/answering_wait.h"
#include "platform/win32/environment.h"
#include "platform/win32/files.h"
#include "platform/win32/held_folders.h"
#include "platform/win32/process.h"
#include "platform/win32/registry.h"
#include "platform/win32/system_views.h"
#include "platform/win32/time_limit.h"
#include "platform/win32/unicode.h"
#include "platform/win32/windows_layout.h"

namespace vexmoor {
namespace {

class Win32System final : public System {
public:
    ProcessResult run(const ProcessRequest& request) override { return win32::run_process(request); }
    std::optional<std::string> decode_ansi(const std::string& bytes) override { return win32::decode_ansi(bytes); }
    std::string system_folder() override { return win32::system_folder(); }
    WindowsLayout windows_layout() override { return win32::windows_layout(); }

    bool exists(const std::string& path) override { return win32::exists(path); }
    bool is_file(const std::string& path) override { return win32::is_file(path); }
    std::vector<FolderEntry> list_folder(const std::string& path) override { return win32::list_folder(path); }
    std::optional<FolderId> folder_id(const std::string& path) override { return win32::folder_id(path); }
    void remove_file(const std::string& path) override { win32::remove_file(path); }
    bool remove_plain_file(const std::string& path) override { return win32::remove_plain_file(path); }
    Removal remove_users_file(const std::string& path) override { return win32::remove_users_file(path); }
    std::unique_ptr<HeldFolder> hold_folder(const std::string& path) override { return win32::hold_folder(path); }
    bool is_plain_file(const std::string& path) override { return win32::is_plain_file(path); }
    void create_empty_file(const std::string& path) override { win32::create_empty_file(path); }
    void create_folder(const std::string& path) override { win32::create_folder(path); }
    void remove_empty_folder(const std::string& path) override { win32::remove_empty_folder(path); }
    void remove_tree(const std::string& path) override { win32::remove_tree(path); }
    TreeRemoval remove_tree_counted(const std::string& path) override { return win32::remove_tree_counted(path); }
    std::uint64_t freeable_size(const std::vector<std::string>& folders) override
    {
        return win32::freeable_size(folders);
    }
    void take_ownership(const std::string& path) override { win32::take_ownership_tree(path); }

    void create_machine_key(const std::string& subkey) override { win32::create_machine_key(subkey); }
    std::vector<std::string> machine_subkeys(const std::string& subkey) override
    {
        return win32::machine_subkeys(subkey);
    }
    std::optional<std::string> machine_value(const std::string& subkey, const std::string& name) override
    {
        return win32::machine_value(subkey, name);
    }
    void delete_machine_key(const std::string& subkey) override { win32::delete_machine_key(subkey); }
    void delete_machine_value(const std::string& subkey, const std::string& name) override
    {
        win32::delete_machine_value(subkey, name);
    }
    std::vector<std::string> registry_subkeys(const std::string& key) override { return win32::registry_subkeys(key); }
    std::vector<std::string> registry_value_names(const std::string& key) override
    {
        return win32::registry_value_names(key);
    }
    std::optional<std::string> registry_value(const std::string& key, const std::string& name) override
    {
        return win32::registry_value(key, name);
    }
    void delete_registry_key(const std::string& key) override { win32::delete_registry_key(key); }
    void delete_registry_value(const std::string& key, const std::string& name) override
    {
        win32::delete_registry_value(key, name);
    }
    std::unique_ptr<OpenKey> open_user_key(const std::string& subkey) override
    {
        return win32::open_user_key(subkey);
    }
    std::vector<std::string> loaded_hives() override { return win32::loaded_hives(); }
    std::unique_ptr<OpenKey> open_hive_key(const std::string& hive, const std::string& subkey) override
    {
        return win32::open_hive_key(hive, subkey);
    }

    std::string account_sid() override { return win32::account_sid(); }

    std::optional<std::string> environment(const std::string& name) override
    {
        return win32::environment_variable(name);
    }
    void pause(int seconds) override { win32::wait_answering({}, static_cast<DWORD>(seconds) * 1000); }
    std::unique_ptr<TimeLimit> limit_time(int seconds, int status, std::function<void()> last_words) override
    {
        return win32::limit_time(seconds, status, std::move(last_words));
    }
};

}  // namespace

std::unique_ptr<System> make_win32_system()
{
    return std::make_unique<Win32System>();
}

}  // namespace vexmoor
