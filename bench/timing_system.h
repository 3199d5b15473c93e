// A System that forwards to Windows and keeps count: children started, time spent on them
// (from creation to the end of the wait), time paused. It can also answer every child at
// once without starting it, so a walk can be timed on its own.
#pragma once

#include <memory>

#include "platform/system.h"

namespace vexmoor::bench {

// Seconds as a double; the code here only subtracts one reading from another, so where the count
// starts does not matter.
double now_seconds();

struct TimingSystem final : System {
    // Takes over the System it wraps, which must not be null: the forwarding calls use inner
    // unchecked.
    explicit TimingSystem(std::unique_ptr<System> windows, bool answer_at_once = false)
        : inner(std::move(windows)), fake_children(answer_at_once)
    {
    }

    ProcessResult run(const ProcessRequest& request) override
    {
        // Counted before anything else, so faked children and children whose start throws are in
        // the total too.
        ++children;
        // The empty result has exit status 0, no output and timed_out false, so the caller sees a
        // child that succeeded silently; child_seconds stays as it was.
        if (fake_children)
            return {};
        // Readings of 10.0 and 12.5 add 2.5. When request.wait is false the span ends as soon as
        // inner returns, not when the child ends. If inner throws, no time is added though the
        // child is counted.
        const double start = now_seconds();
        auto result = inner->run(request);
        child_seconds += now_seconds() - start;
        return result;
    }
    void pause(int seconds) override
    {
        // The pause is passed on even when children are faked.
        const double start = now_seconds();
        inner->pause(seconds);
        pause_seconds += now_seconds() - start;
    }

    std::optional<std::string> decode_ansi(const std::string& bytes) override { return inner->decode_ansi(bytes); }
    std::string system_folder() override { return inner->system_folder(); }
    WindowsLayout windows_layout() override { return inner->windows_layout(); }
    bool exists(const std::string& path) override { return inner->exists(path); }
    bool is_file(const std::string& path) override { return inner->is_file(path); }
    std::vector<FolderEntry> list_folder(const std::string& path) override { return inner->list_folder(path); }
    std::optional<FolderId> folder_id(const std::string& path) override { return inner->folder_id(path); }
    void remove_file(const std::string& path) override { inner->remove_file(path); }
    bool remove_plain_file(const std::string& path) override { return inner->remove_plain_file(path); }
    Removal remove_users_file(const std::string& path) override { return inner->remove_users_file(path); }
    std::unique_ptr<HeldFolder> hold_folder(const std::string& path) override { return inner->hold_folder(path); }
    bool is_plain_file(const std::string& path) override { return inner->is_plain_file(path); }
    void create_empty_file(const std::string& path) override { inner->create_empty_file(path); }
    void create_folder(const std::string& path) override { inner->create_folder(path); }
    void remove_empty_folder(const std::string& path) override { inner->remove_empty_folder(path); }
    void remove_tree(const std::string& path) override { inner->remove_tree(path); }
    TreeRemoval remove_tree_counted(const std::string& path) override { return inner->remove_tree_counted(path); }
    std::uint64_t freeable_size(const std::vector<std::string>& folders) override
    {
        return inner->freeable_size(folders);
    }
    void take_ownership(const std::string& path) override { inner->take_ownership(path); }
    std::string account_sid() override { return inner->account_sid(); }
    void create_machine_key(const std::string& subkey) override { inner->create_machine_key(subkey); }
    std::vector<std::string> machine_subkeys(const std::string& subkey) override
    {
        return inner->machine_subkeys(subkey);
    }
    std::optional<std::string> machine_value(const std::string& subkey, const std::string& name) override
    {
        return inner->machine_value(subkey, name);
    }
    void delete_machine_key(const std::string& subkey) override { inner->delete_machine_key(subkey); }
    void delete_machine_value(const std::string& subkey, const std::string& name) override
    {
        inner->delete_machine_value(subkey, name);
    }
    std::vector<std::string> registry_subkeys(const std::string& key) override { return inner->registry_subkeys(key); }
    std::vector<std::string> registry_value_names(const std::string& key) override
    {
        return inner->registry_value_names(key);
    }
    std::optional<std::string> registry_value(const std::string& key, const std::string& name) override
    {
        return inner->registry_value(key, name);
    }
    void delete_registry_key(const std::string& key) override { inner->delete_registry_key(key); }
    void delete_registry_value(const std::string& key, const std::string& name) override
    {
        inner->delete_registry_value(key, name);
    }
    std::unique_ptr<OpenKey> open_user_key(const std::string& subkey) override { return inner->open_user_key(subkey); }
    std::vector<std::string> loaded_hives() override { return inner->loaded_hives(); }
    std::unique_ptr<OpenKey> open_hive_key(const std::string& hive, const std::string& subkey) override
    {
        return inner->open_hive_key(hive, subkey);
    }
    std::optional<std::string> environment(const std::string& name) override { return inner->environment(name); }
    std::unique_ptr<TimeLimit> limit_time(int seconds, int status, std::function<void()> last_words) override
    {
        return inner->limit_time(seconds, status, std::move(last_words));
    }

    std::unique_ptr<System> inner;
    bool fake_children;
    int children = 0;
    double child_seconds = 0;
    double pause_seconds = 0;
};

}  // namespace vexmoor::bench
