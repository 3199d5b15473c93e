// What the simulated PC's files share: its nodes, its keys and the name helpers they all use.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/unit/simulated_pc.h"

namespace vexmoor::test {

struct SimulatedPc::Node : std::enable_shared_from_this<SimulatedPc::Node> {
    std::string name;
    EntryKind kind = EntryKind::folder;
    std::string target;  // junctions and links
    std::uint64_t index = 0;
    std::string owner = "S-1-5-32-544";
    bool unlistable = false;
    bool unremovable = false;
    bool held_open = false;
    bool range_locked = false;
    // What all of a file's names share: hard links are one file under several names.
    struct File {
        bool read_only = false;
        int names = 1;
    };
    std::shared_ptr<File> file = std::make_shared<File>();
    std::uint64_t size = 0;
    std::vector<std::shared_ptr<Node>> children;
};

struct SimulatedPc::UserKey {
    std::vector<std::string> values;
    std::set<std::string> unreadable;   // lower case
    std::set<std::string> undeletable;  // lower case
};

namespace sim {

inline constexpr const char* marker_path = R"(C:\Program Files (x86)\Microsoft\Edge\Application\pwahelper.exe)";
inline constexpr const char* updater_path = R"(C:\Program Files (x86)\Microsoft\EdgeUpdate\MicrosoftEdgeUpdate.exe)";
inline constexpr const char* webview_path = R"(C:\Program Files (x86)\Microsoft\EdgeWebView\Application)";
inline constexpr const char* legacy_edge_path = R"(C:\Windows\SystemApps\Microsoft.MicrosoftEdge_8wekyb3d8bbwe\MicrosoftEdge.exe)";

std::string lower(std::string text);
bool same_name(const std::string& a, const std::string& b);
std::vector<std::string> split_path(const std::string& path);
std::string parent_of(const std::string& path);
std::string file_name_of(const std::string& path);
std::size_t child_at(const SimulatedPc::Node& folder, const std::string& name);
void insert_listed(std::vector<std::shared_ptr<SimulatedPc::Node>>& children, std::shared_ptr<SimulatedPc::Node> node);
bool contains(const std::string& text, const std::string& part);

}  // namespace sim
}  // namespace vexmoor::test
