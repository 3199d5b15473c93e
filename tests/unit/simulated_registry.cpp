// The simulated PC's registry: the machine's keys and values, and the users' Run keys.
#include "tests/unit/simulated_pc_internal.h"

#include <algorithm>

#include "platform/run_error.h"

namespace vexmoor::test {

using namespace sim;

// A Run key held open by the run.
class SimulatedUserKey : public OpenKey {
public:
    // Keeps references, not copies, so deletions reach the PC's own store. The PC and the key must
    // outlive this object: replacing or deleting the key while it is open would leave key_
    // dangling. The counter rises here and falls in the destructor, which shows whether the run
    // closes its keys.
    SimulatedUserKey(SimulatedPc& pc, SimulatedPc::UserKey& key) : pc_(pc), key_(key) { ++pc_.open_user_keys_; }
    ~SimulatedUserKey() override { --pc_.open_user_keys_; }
    // A copy would not raise the counter but would lower it on destruction, so copying is
    // forbidden.
    SimulatedUserKey(const SimulatedUserKey&) = delete;
    SimulatedUserKey& operator=(const SimulatedUserKey&) = delete;

    // Unreadable values are counted too, so value_name can throw for an index below this count.
    std::uint32_t value_count() override { return static_cast<std::uint32_t>(key_.values.size()); }

    // Both a passed end and an unreadable value throw RunError; only the message tells them apart.
    std::string value_name(std::uint32_t index) override
    {
        if (index >= key_.values.size())
            throw RunError("RegEnumValueW: No more data is available.");
        const auto& name = key_.values[index];
        if (key_.unreadable.contains(lower(name)))
            throw RunError("RegEnumValueW " + name + ": Access is denied.");
        return name;
    }

    // Finds the value without letter case. A missing value is reported before a protected one, and
    // the journal gets an entry only after a deletion that worked.
    void delete_value(const std::string& name) override
    {
        const auto at = std::find_if(key_.values.begin(), key_.values.end(),
                                     [&](const std::string& value) { return same_name(value, name); });
        if (at == key_.values.end())
            throw RunError("RegDeleteValueW " + name + ": The system cannot find the file specified.");
        if (key_.undeletable.contains(lower(name)))
            throw RunError("RegDeleteValueW " + name + ": Access is denied.");
        // Later values move down by one. With A, B and C, deleting A puts B at index 0, so a
        // caller that deletes while counting upwards would skip B.
        key_.values.erase(at);
        pc_.journal_.push_back("delete value " + name);
    }

private:
    SimulatedPc& pc_;
    SimulatedPc::UserKey& key_;
};

// Adds the key and all its parents, so A\B\C also creates A and A\B. The map key is the lower-case
// path and the value keeps the spelling; emplace leaves an existing entry alone, so the first
// spelling wins.
void SimulatedPc::add_machine_key(const std::string& subkey)
{
    std::string path;
    for (const auto& part : split_path(subkey)) {
        path.append(path.empty() ? "" : "\\").append(part);
        machine_keys_.emplace(lower(path), path);
    }
}

void SimulatedPc::cannot_delete_machine_key(const std::string& subkey)
{
    undeletable_keys_.insert(lower(subkey));
}

// Finds direct children only: after the prefix, no further backslash may follow. The prefix length
// is applied to the original spelling as well, which works because both forms have the same
// length.
std::vector<std::string> SimulatedPc::machine_subkeys(const std::string& subkey)
{
    const std::string prefix = lower(subkey) + "\\";
    std::vector<std::string> names;
    for (const auto& [path, spelled] : machine_keys_) {
        if (path.starts_with(prefix) && path.find('\\', prefix.size()) == std::string::npos)
            names.push_back(spelled.substr(prefix.size()));
    }
    return names;
}

void SimulatedPc::delete_machine_key(const std::string& subkey)
{
    const auto key = lower(subkey);
    // The mark alone does not throw; the key must also exist. The check comes before any erasing,
    // so a refused deletion changes nothing.
    if (undeletable_keys_.contains(key) && machine_keys_.contains(key))
        throw RunError("RegDeleteKeyExW HKLM\\" + subkey + ": Access is denied.");
    std::erase_if(machine_keys_, [&](const auto& entry) {
        return entry.first == key || entry.first.starts_with(key + "\\");
    });
    std::erase_if(machine_values_, [&](const auto& entry) { return entry.first.starts_with(key + "\\"); });
    // Written even when the key was not there, as deleting a missing key is no error here.
    journal_.push_back("delete HKLM\\" + subkey);
}

void SimulatedPc::delete_machine_value(const std::string& subkey, const std::string& name)
{
    // A value that does not exist is passed over silently, and the deletion is journaled all the
    // same.
    machine_values_.erase(lower(subkey) + "\\" + lower(name));
    journal_.push_back("delete value HKLM\\" + subkey + "\\" + name);
}

bool SimulatedPc::has_machine_key(const std::string& subkey) const
{
    return machine_keys_.contains(lower(subkey));
}

// Creates the key and its parents if needed. The value store is keyed by lower-case path, so the
// name's own spelling goes into a second map, from which registry_value_names reads it back.
void SimulatedPc::set_machine_value(const std::string& subkey, const std::string& name, const std::string& value)
{
    add_machine_key(subkey);
    machine_values_[lower(subkey) + "\\" + lower(name)] = value;
    machine_value_names_[lower(subkey) + "\\" + lower(name)] = name;
}

// An empty optional means the key or the value is missing; a value that exists but is empty comes
// back as an empty string.
std::optional<std::string> SimulatedPc::machine_value(const std::string& subkey, const std::string& name)
{
    if (!has_machine_key(subkey))
        return std::nullopt;
    const auto at = machine_values_.find(lower(subkey) + "\\" + lower(name));
    if (at == machine_values_.end())
        return std::nullopt;
    return at->second;
}

void SimulatedPc::cannot_create_machine_key(const std::string& subkey)
{
    uncreatable_keys_.insert(lower(subkey));
}

// The way the run creates keys: unlike add_machine_key, which only prepares the PC, it can be
// refused and is journaled.
void SimulatedPc::create_machine_key(const std::string& subkey)
{
    std::string path;
    for (const auto& part : split_path(subkey)) {
        path.append(path.empty() ? "" : "\\").append(lower(part));
        // Every parent is checked, since creating A\B\C would also create a missing A\B. A blocked
        // key that already exists does not stop the call, and nothing has been added yet when this
        // throws.
        if (uncreatable_keys_.contains(path) && !machine_keys_.contains(path))
            throw RunError("RegCreateKeyExW HKLM\\" + subkey + ": Access is denied.");
    }
    add_machine_key(subkey);
    created_keys_.push_back(subkey);
    journal_.push_back("create HKLM\\" + subkey);
}

// Puts a Run key in two stores: user_keys_ holds the values, and the registry tree gets the path
// so that searches find it. Adding the same key again replaces its values and its protection
// marks.
void SimulatedPc::add_user_key(const std::string& subkey, std::vector<std::string> value_names)
{
    auto key = std::make_unique<UserKey>();
    key->values = std::move(value_names);
    user_keys_[lower(subkey)] = std::move(key);
    // The stores spell the root differently: HKEY_USERS\S\Run in user_keys_ is HKU\S\Run in the
    // tree, 11 being the length of the long prefix. Keys of the current user have no root in
    // user_keys_ and get HKCU here.
    add_registry_key(subkey.starts_with("HKEY_USERS\\") ? "HKU\\" + subkey.substr(11) : "HKCU\\" + subkey);
}

std::vector<std::string> SimulatedPc::user_values(const std::string& subkey) const
{
    const auto at = user_keys_.find(lower(subkey));
    // A logic_error and not a RunError, so a mistake in a test is not taken for a simulated
    // Windows failure.
    if (at == user_keys_.end())
        throw std::logic_error("no such user key in the simulated PC: " + subkey);
    return at->second->values;
}

void SimulatedPc::cannot_read_value(const std::string& subkey, const std::string& name)
{
    // The key must have been added first, as at() throws for an unknown one. The value itself need
    // not exist.
    user_keys_.at(lower(subkey))->unreadable.insert(lower(name));
}

void SimulatedPc::cannot_delete_value(const std::string& subkey, const std::string& name)
{
    user_keys_.at(lower(subkey))->undeletable.insert(lower(name));
}

namespace {

// Keys in HKEY_USERS share the store of HKEY_CURRENT_USER's, under their full path.
std::string hive_key_path(const std::string& hive, const std::string& subkey)
{
    return "HKEY_USERS\\" + hive + "\\" + subkey;
}

}  // namespace

void SimulatedPc::add_hive_key(const std::string& hive, const std::string& subkey, std::vector<std::string> value_names)
{
    add_user_key(hive_key_path(hive, subkey), std::move(value_names));
}

std::vector<std::string> SimulatedPc::hive_values(const std::string& hive, const std::string& subkey) const
{
    return user_values(hive_key_path(hive, subkey));
}

std::unique_ptr<OpenKey> SimulatedPc::open_hive_key(const std::string& hive, const std::string& subkey)
{
    // Journaled before the attempt, so an open that is refused or finds no key also leaves its
    // entry.
    journal_.push_back("open " + hive_key_path(hive, subkey));
    return open_user_key(hive_key_path(hive, subkey));
}

void SimulatedPc::cannot_open_key(const std::string& subkey, const std::string& hive)
{
    // An empty hive means the current user, whose keys are stored without a root.
    unopenable_keys_.insert(lower(hive.empty() ? subkey : hive_key_path(hive, subkey)));
}

std::unique_ptr<OpenKey> SimulatedPc::open_user_key(const std::string& subkey)
{
    // Refusal is checked before existence, so a blocked key throws even if it was never added. A
    // key that is merely missing gives a null pointer, and callers must tell the two apart.
    if (unopenable_keys_.contains(lower(subkey)))
        throw RunError("cannot open registry key " +
                       (subkey.starts_with("HKEY_USERS\\") ? subkey : "HKEY_CURRENT_USER\\" + subkey) +
                       ": Access is denied.");
    const auto at = user_keys_.find(lower(subkey));
    if (at == user_keys_.end())
        return nullptr;
    return std::make_unique<SimulatedUserKey>(*this, *at->second);
}

namespace {

constexpr std::string_view machine_root = "HKLM\\";

bool is_machine(const std::string& key)
{
    return lower(key).starts_with("hklm\\");
}

// Where the Run keys' store keeps a key of HKCU or of a hive.
std::string user_store_path(const std::string& key)
{
    // Turns a tree path into a user_keys_ path: HKU\S\Run becomes HKEY_USERS\S\Run, and HKCU\Run
    // becomes Run. The root must be in upper case and followed by a path.
    return key.starts_with("HKU\\") ? "HKEY_USERS\\" + key.substr(4) : key.substr(5);
}

// Both arguments must already be in lower case. The added backslash makes a\b lie below a, but not
// ab.
bool at_or_below(const std::string& lower_key, const std::string& lower_top)
{
    return lower_key == lower_top || lower_key.starts_with(lower_top + "\\");
}

}  // namespace

void SimulatedPc::add_registry_key(const std::string& key)
{
    if (is_machine(key))
        return add_machine_key(key.substr(machine_root.size()));
    std::string path;
    for (const auto& part : split_path(key)) {
        path.append(path.empty() ? "" : "\\").append(part);
        user_registry_keys_.emplace(lower(path), path);
    }
}

bool SimulatedPc::has_registry_key(const std::string& key) const
{
    if (is_machine(key))
        return has_machine_key(key.substr(machine_root.size()));
    return user_registry_keys_.contains(lower(key));
}

void SimulatedPc::set_registry_value(const std::string& key, const std::string& name, const std::string& value)
{
    if (is_machine(key))
        return set_machine_value(key.substr(machine_root.size()), name, value);
    add_registry_key(key);
    // The map key is folded for lookup, while the pair keeps the name as it was spelled for
    // listings.
    user_registry_values_[lower(key) + "\\" + lower(name)] = {name, value};
}

void SimulatedPc::cannot_open_registry_key(const std::string& key)
{
    // The key is added as well, so its parent still lists it and has_registry_key finds it; only
    // looking inside or deleting it is refused.
    add_registry_key(key);
    unopenable_registry_keys_.insert(lower(key));
}

std::vector<std::string> SimulatedPc::registry_subkeys(const std::string& key)
{
    const std::string lower_key = lower(key);
    // A blocked key also hides everything below it. The answer is an empty list, the same as for a
    // key without subkeys, so a search simply goes on.
    if (std::ranges::any_of(unopenable_registry_keys_, [&](const auto& top) { return at_or_below(lower_key, top); }))
        return {};
    if (is_machine(key))
        return machine_subkeys(key.substr(machine_root.size()));
    const std::string prefix = lower_key + "\\";
    std::vector<std::string> names;
    for (const auto& [path, spelled] : user_registry_keys_) {
        if (path.starts_with(prefix) && path.find('\\', prefix.size()) == std::string::npos)
            names.push_back(spelled.substr(prefix.size()));
    }
    return names;
}

std::vector<std::string> SimulatedPc::registry_value_names(const std::string& key)
{
    const std::string lower_key = lower(key);
    if (std::ranges::any_of(unopenable_registry_keys_, [&](const auto& top) { return at_or_below(lower_key, top); }) ||
        !has_registry_key(key))
        return {};
    const std::string prefix = (is_machine(key) ? lower_key.substr(machine_root.size()) : lower_key) + "\\";
    std::vector<std::string> names;
    if (is_machine(key)) {
        for (const auto& [path, value] : machine_values_) {
            // Without a recorded spelling, the lower-case end of the path serves as the name.
            if (path.starts_with(prefix) && path.find('\\', prefix.size()) == std::string::npos)
                names.push_back(machine_value_names_.contains(path) ? machine_value_names_[path]
                                                                    : path.substr(prefix.size()));
        }
        return names;
    }
    // Run keys keep their names in user_keys_, so those are taken first, and the names from the
    // general user store are added after them.
    if (const auto run_key = user_keys_.find(lower(user_store_path(key))); run_key != user_keys_.end())
        names = run_key->second->values;
    for (const auto& [path, value] : user_registry_values_) {
        if (path.starts_with(prefix) && path.find('\\', prefix.size()) == std::string::npos)
            names.push_back(value.first);
    }
    return names;
}

std::optional<std::string> SimulatedPc::registry_value(const std::string& key, const std::string& name)
{
    const std::string lower_key = lower(key);
    // A refused read gives no value, just as a missing one does.
    if (std::ranges::any_of(unopenable_registry_keys_, [&](const auto& top) { return at_or_below(lower_key, top); }))
        return std::nullopt;
    if (is_machine(key))
        return machine_value(key.substr(machine_root.size()), name);
    const auto at = user_registry_values_.find(lower_key + "\\" + lower(name));
    if (at == user_registry_values_.end())
        return std::nullopt;
    return at->second.second;
}

void SimulatedPc::delete_registry_key(const std::string& key)
{
    const std::string lower_key = lower(key);
    // Unlike the reading functions, a deletion at or below a blocked key throws, and it does so
    // before either the machine or the user stores are touched.
    if (std::ranges::any_of(unopenable_registry_keys_, [&](const auto& top) { return at_or_below(lower_key, top); }))
        throw RunError("cannot delete registry key " + key + ": Access is denied.");
    if (is_machine(key))
        return delete_machine_key(key.substr(machine_root.size()));
    std::erase_if(user_registry_keys_, [&](const auto& entry) { return at_or_below(entry.first, lower_key); });
    std::erase_if(user_registry_values_, [&](const auto& entry) { return entry.first.starts_with(lower_key + "\\"); });
    // The Run keys at or below this path must go too, or open_user_key would still find a key that
    // the tree no longer has. This destroys their value lists, so none of them may be open at this
    // point.
    const std::string store = lower(user_store_path(key));
    std::erase_if(user_keys_, [&](const auto& entry) { return at_or_below(entry.first, store); });
    journal_.push_back("delete " + key);
}

void SimulatedPc::delete_registry_value(const std::string& key, const std::string& name)
{
    if (is_machine(key))
        return delete_machine_value(key.substr(machine_root.size()), name);
    // The value may be in the general store, in a Run key's list or in neither, so both are tried.
    // No error is raised if it was missing, and the journal entry is written either way.
    user_registry_values_.erase(lower(key) + "\\" + lower(name));
    if (const auto run_key = user_keys_.find(lower(user_store_path(key))); run_key != user_keys_.end())
        std::erase_if(run_key->second->values, [&](const std::string& value) { return same_name(value, name); });
    journal_.push_back("delete value " + key + "\\" + name);
}

}  // namespace vexmoor::test
