// Registry operations of the System seam.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace vexmoor::win32 {

void create_machine_key(const std::string& subkey);
std::vector<std::string> machine_subkeys(const std::string& subkey);
std::optional<std::string> machine_value(const std::string& subkey, const std::string& name);
void delete_machine_key(const std::string& subkey);
void delete_machine_value(const std::string& subkey, const std::string& name);
std::vector<std::string> registry_subkeys(const std::string& key);
std::vector<std::string> registry_value_names(const std::string& key);
std::optional<std::string> registry_value(const std::string& key, const std::string& name);
void delete_registry_key(const std::string& key);
void delete_registry_value(const std::string& key, const std::string& name);
std::unique_ptr<OpenKey> open_user_key(const std::string& subkey);
std::vector<std::string> loaded_hives();
std::unique_ptr<OpenKey> open_hive_key(const std::string& hive, const std::string& subkey);

}  // namespace vexmoor::win32
