// A whole PC in memory for the removal run: file system, registry, environment, a clock
// that only moves when the run pauses (or a waited child takes time), and the Windows tools
// and Edge installer as small functions. Everything the run asks of it is recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/system.h"
#include "removal/edge_installers.h"
#include "removal/made_record.h"

namespace vexmoor::test {

// One child request as the run made it, with the clock time at which it was made.
struct Child {
    std::vector<std::string> argv;
    std::string shell_line;
    bool hidden = false;
    bool wait = true;
    Stream out = Stream::inherit;
    Stream err = Stream::inherit;
    int time = 0;
    int wait_limit_seconds = 0;
    bool operator==(const Child&) const = default;
};
void PrintTo(const Child& child, std::ostream* os);

// What a tool prints and how it ends.
struct Reply {
    std::string out;
    std::uint32_t status = 0;
};

// How the Edge installer stand-in behaves.
struct InstallerBehaviour {
    // Outside the European Economic Area Microsoft's installer refuses the browser uninstall
    // (exit 93, nothing removed) unless the old Edge's executable exists when it starts.
    bool needs_legacy_edge_file = true;
    // Seconds after the browser uninstall starts at which the install marker goes; none: never.
    std::optional<int> browser_gone_after = 0;
    // A browser uninstall also takes the updater executable with it.
    bool removes_updater = true;
    // The WebView uninstall takes the WebView application folder with it.
    bool removes_webview = true;
    // How long the clock runs on while the run waits for the installer.
    int waited_seconds = 0;
    // An MSI uninstall (msiexec /x of a record that is there) takes the browser's installed
    // files; it runs Microsoft's installer, so it needs the old Edge's executable as that does.
    bool msi_removes_browser = true;
    // ... and leaves its record under the Uninstall key, as a failed or interrupted one does.
    bool msi_leaves_record = false;
};

// What the user's PowerShell profile prints when a start lets it run.
inline constexpr const char* powershell_profile_output = "Loading personal and system profiles took 412ms.\r\n";

// Only while this file exists do the simulated tools act, as with the real stand-ins.
inline constexpr const char* test_world_marker = R"(C:\vexmoor-test-world)";

// The browser's own installer, where an installed Edge keeps it.
inline constexpr const char* browser_installer =
    R"(C:\Program Files (x86)\Microsoft\Edge\Application\124.0.2478.80\Installer\setup.exe)";

// How a time limit ends the simulated process: thrown from wherever the run was, past every
// handler of the run's own, with the status the limit gave.
struct ProcessEnded {
    int status;
};

class SimulatedPc;
// Answers one request for one program; throws StartError for a program that cannot start.
using ToolHandler = std::function<ProcessResult(const ProcessRequest&, SimulatedPc&)>;

class SimulatedPc : public System {
public:
    SimulatedPc();
    ~SimulatedPc() override;

    // --- File system (case-insensitive, "C:\..." paths; parents are created as needed) ---
    // A folder lists its entries in name order without regard to case, as NTFS and Wine do,
    // whatever order a test made them in.
    void add_folder(const std::string& path);
    void add_file(const std::string& path);
    // A file of that many bytes (files are empty otherwise).
    void add_file(const std::string& path, std::uint64_t bytes);
    // A junction is walked into and shares its target's FolderId.
    void add_junction(const std::string& path, const std::string& target);
    // Any other link (to a folder, or to a file): listed, never entered by a walk.
    void add_link(const std::string& path, const std::string& target);
    void cannot_list(const std::string& folder);
    void cannot_remove(const std::string& path);
    void cannot_take_ownership(const std::string& path);
    // create_empty_file and create_folder at path are refused, as a folder's rules would.
    void cannot_create(const std::string& path);
    // The owner of the entry itself (a link's own, not its target's), as SID text; empty: one
    // that cannot be read. Everything is Administrators' until said otherwise.
    void set_owner(const std::string& path, std::string sid);
    std::string owner_of(const std::string& path);
    // Another program holds the file open without sharing delete: nothing removes it meanwhile.
    void hold_open(const std::string& path);
    bool is_held_open(const std::string& path);
    // The program lets go of a file hold_open held.
    void let_go(const std::string& path);
    // Another program locks a range of the file's bytes, past its first piece: no read passes
    // them, and no lock over the whole file can be had, while it holds them.
    void lock_range(const std::string& path);
    bool is_range_locked(const std::string& path);
    // A second name for the file at existing (a hard link): one file, its attributes, size and
    // FileId shared by its names. Read-only cannot be cleared through one name without changing
    // it for the others, so the run clears it through none.
    void add_hard_link(const std::string& path, const std::string& existing);
    // A read-only file: Windows removes none until the attribute is cleared.
    void set_read_only(const std::string& path);
    // Moves the entry at from (itself, never a link's target) to the path to, as it is.
    void move(const std::string& from, const std::string& to);
    // Runs action once, right before the run removes the file it names at path (as an oplock on
    // the file would let a user act), however the run goes about removing it.
    void when_removing(const std::string& path, std::function<void(SimulatedPc&)> action);
    // Lists the folder's entries in this order instead, as a file system other than NTFS may
    // (names not given keep their place after these; entries made later go where name order puts
    // them).
    void set_listing_order(const std::string& folder, const std::vector<std::string>& names);
    // Every path below folder, depth first in listing order; links are not followed.
    std::vector<std::string> paths_under(const std::string& folder);

    // --- Registry ---
    // HKEY_LOCAL_MACHINE keys are a set of paths without the "HKLM\" prefix.
    void add_machine_key(const std::string& subkey);
    bool has_machine_key(const std::string& subkey) const;
    // A value of a machine key (made when missing), as machine_value gives it: text, or a
    // DWORD's decimal number.
    void set_machine_value(const std::string& subkey, const std::string& name, const std::string& value);
    void cannot_create_machine_key(const std::string& subkey);
    void cannot_delete_machine_key(const std::string& subkey);
    // Keys passed to create_machine_key, in order, as the run spelled them.
    const std::vector<std::string>& created_machine_keys() const { return created_keys_; }
    // HKEY_CURRENT_USER keys with their value names in index order.
    void add_user_key(const std::string& subkey, std::vector<std::string> value_names);
    std::vector<std::string> user_values(const std::string& subkey) const;
    void cannot_read_value(const std::string& subkey, const std::string& name);
    // Opening the user key, or the hive's key (hive given), is refused: it is there, and lets the
    // run in no more than a planted registry link would.
    void cannot_open_key(const std::string& subkey, const std::string& hive = {});
    void cannot_delete_value(const std::string& subkey, const std::string& name);
    int open_user_keys() const { return open_user_keys_; }
    // A hive loaded under HKEY_USERS (a logged-on user's SID, S-1-5-18, .DEFAULT, ..._Classes),
    // and a key in it with its value names. Opening one is journaled ("open HKEY_USERS\...").
    void add_hive(const std::string& name) { hives_.push_back(name); }
    void add_hive_key(const std::string& hive, const std::string& subkey, std::vector<std::string> value_names);
    std::vector<std::string> hive_values(const std::string& hive, const std::string& subkey) const;

    // Any key by its full path, as the registry_* operations name them: "HKLM\..." (the machine
    // keys above), "HKCU\..." or "HKU\<hive>\..." (HKCU's and the hives' keys above among them).
    void add_registry_key(const std::string& key);
    bool has_registry_key(const std::string& key) const;
    // A value (the key made when missing), as registry_value gives it.
    void set_registry_value(const std::string& key, const std::string& name, const std::string& value);
    // The key and all below it read as not there, as a key whose rules let no one in, or one a link
    // leads to, does to the run; deleting it is refused.
    void cannot_open_registry_key(const std::string& key);

    // --- Accounts ---
    void set_account_sid(std::string sid) { account_sid_ = std::move(sid); }

    // --- Windows itself: 64-bit, on C:, unless said otherwise ---
    void set_windows_layout(WindowsLayout layout) { windows_layout_ = std::move(layout); }

    // --- Environment ---
    void set_environment(const std::string& name, const std::string& value);
    void unset_environment(const std::string& name);

    // --- Clock ---
    int now() const { return now_; }
    // Runs action when the clock reaches time (at once when it already has).
    void at(int time, std::function<void(SimulatedPc&)> action);
    // The clock runs on, firing what is due on the way.
    void advance(int seconds);
    const std::vector<int>& pauses() const { return pauses_; }
    // A time limit cannot be kept (its thread cannot start).
    void cannot_limit_time() { time_unlimitable_ = true; }

    // --- Tools ---
    // Handler for a program, matched by the file name of argv[0] without regard to case.
    void on_program(const std::string& file_name, ToolHandler handler);
    void on_shell(ToolHandler handler);
    void cannot_start(const std::string& file_name);
    // What the program would do without a handler of the test's own.
    ProcessResult default_tool(const ProcessRequest& request);
    const std::vector<Child>& children() const { return children_; }
    std::vector<Child> children_of(const std::string& file_name) const;

    InstallerBehaviour installer;
    // A service, with its key under SYSTEM\CurrentControlSet\Services; sc delete takes both.
    void add_service(const std::string& name);
    bool has_service(const std::string& name) const;
    // A task, and its file at its path below the task folder, as the scheduler keeps one.
    void add_task(const std::string& name);
    std::vector<std::string> tasks() const { return tasks_; }
    // What "schtasks /query /fo csv" prints; by default a header and one line per task.
    void set_task_listing(Reply listing) { task_listing_ = std::move(listing); }
    void add_appx_package(const std::string& full_name);
    std::vector<std::string> appx_packages() const { return packages_; }
    void set_sid_query(Reply reply) { sid_query_ = std::move(reply); }
    // By default the query prints the matching packages, each line ending in CR LF.
    void set_package_query(Reply reply) { package_query_ = std::move(reply); }
    // decode_ansi yields nothing for exactly these bytes.
    void cannot_decode(const std::string& bytes) { undecodable_.insert(bytes); }

    // Mutations in order ("run reg.exe delete ...", "create HKLM\...", "remove C:\...",
    // "delete value ...", "pause 3"), so a test can check what happened before what. A
    // RecordingLog can write into the same journal.
    std::vector<std::string>& journal() { return journal_; }

    // --- System ---
    ProcessResult run(const ProcessRequest& request) override;
    std::optional<std::string> decode_ansi(const std::string& bytes) override;
    std::string system_folder() override;
    WindowsLayout windows_layout() override { return windows_layout_; }
    bool exists(const std::string& path) override;
    bool is_file(const std::string& path) override;
    std::vector<FolderEntry> list_folder(const std::string& path) override;
    std::optional<FolderId> folder_id(const std::string& path) override;
    void remove_file(const std::string& path) override;
    bool remove_plain_file(const std::string& path) override;
    Removal remove_users_file(const std::string& path) override;
    std::unique_ptr<HeldFolder> hold_folder(const std::string& path) override;
    bool is_plain_file(const std::string& path) override;
    void create_empty_file(const std::string& path) override;
    void create_folder(const std::string& path) override;
    void remove_empty_folder(const std::string& path) override;
    void remove_tree(const std::string& path) override;
    TreeRemoval remove_tree_counted(const std::string& path) override;
    std::uint64_t freeable_size(const std::vector<std::string>& folders) override;
    void take_ownership(const std::string& path) override;
    std::string account_sid() override { return account_sid_; }
    void create_machine_key(const std::string& subkey) override;
    std::vector<std::string> machine_subkeys(const std::string& subkey) override;
    std::optional<std::string> machine_value(const std::string& subkey, const std::string& name) override;
    void delete_machine_key(const std::string& subkey) override;
    void delete_machine_value(const std::string& subkey, const std::string& name) override;
    std::unique_ptr<OpenKey> open_user_key(const std::string& subkey) override;
    std::vector<std::string> registry_subkeys(const std::string& key) override;
    std::vector<std::string> registry_value_names(const std::string& key) override;
    std::optional<std::string> registry_value(const std::string& key, const std::string& name) override;
    void delete_registry_key(const std::string& key) override;
    void delete_registry_value(const std::string& key, const std::string& name) override;
    std::vector<std::string> loaded_hives() override { return hives_; }
    std::unique_ptr<OpenKey> open_hive_key(const std::string& hive, const std::string& subkey) override;
    std::optional<std::string> environment(const std::string& name) override;
    void pause(int seconds) override;
    // At that time on the clock, unless the limit is gone by then: last_words, then ProcessEnded.
    std::unique_ptr<TimeLimit> limit_time(int seconds, int status, std::function<void()> last_words) override;

    struct Node;
    struct UserKey;

private:
    Node* find(const std::string& path, bool follow_last, int depth = 0);
    Node* add(const std::string& path, EntryKind kind, const std::string& target);
    Node& folder_at(const std::string& path);
    void remove_node(Node& parent, const std::string& path, std::size_t child);
    void before_removing(const std::string& path);
    Node* plain_folder_of(const std::string& path);
    Removal remove_child(Node& folder, const std::string& path, const std::string& name, bool clear_read_only);
    void create_new(const std::string& path, EntryKind kind);
    ProcessResult run_installer(const ProcessRequest& request);
    ProcessResult run_msiexec(const ProcessRequest& request);
    void remove_counted(Node& parent, const std::string& path, std::size_t child, TreeRemoval& removal);
    ProcessResult run_reg(const ProcessRequest& request);
    ProcessResult run_sc(const ProcessRequest& request);
    ProcessResult run_schtasks(const ProcessRequest& request);
    ProcessResult run_powershell(const ProcessRequest& request);
    ProcessResult run_netsh(const ProcessRequest& request);
    ProcessResult answer_powershell(const std::vector<std::string>& argv);
    ProcessResult run_shell_line(const ProcessRequest& request);

    std::shared_ptr<Node> drive_;  // shared: a held folder keeps its node, wherever it goes
    std::uint64_t next_index_ = 1;
    std::map<std::string, std::string> machine_keys_;  // lower case -> as first spelled
    std::map<std::string, std::string> machine_values_;  // lower-case key, a backslash, lower-case name -> value
    std::map<std::string, std::string> machine_value_names_;  // as machine_values_ -> the name as spelled
    // HKCU's and the hives' keys by full path ("HKCU\...", "HKU\..."), as machine_keys_ and
    // machine_values_ keep the machine's (values' names as spelled, then their text).
    std::map<std::string, std::string> user_registry_keys_;
    std::map<std::string, std::pair<std::string, std::string>> user_registry_values_;
    std::set<std::string> unopenable_registry_keys_;  // lower case, full path
    std::set<std::string> uncreatable_keys_;
    std::set<std::string> undeletable_keys_;
    std::set<std::string> unopenable_keys_;  // lower case
    std::set<std::string> uncreatable_paths_;  // lower case
    std::set<std::string> unownable_;  // lower case
    std::multimap<std::string, std::function<void(SimulatedPc&)>> removal_hooks_;  // lower-case path
    std::string account_sid_ = "S-1-5-21-1004336348-1177238915-682003330-1001";
    WindowsLayout windows_layout_{R"(C:\Program Files (x86))", R"(C:\Windows)", true};
    std::vector<std::string> created_keys_;
    std::map<std::string, std::unique_ptr<UserKey>> user_keys_;
    int open_user_keys_ = 0;
    std::vector<std::string> hives_;
    std::map<std::string, std::string> environment_;  // lower-case name -> value
    int now_ = 0;
    bool time_unlimitable_ = false;
    std::multimap<int, std::function<void(SimulatedPc&)>> events_;
    std::vector<int> pauses_;
    std::map<std::string, ToolHandler> handlers_;  // lower-case file name
    ToolHandler shell_handler_;
    std::vector<Child> children_;
    std::vector<std::string> services_;
    std::vector<std::string> tasks_;
    std::optional<Reply> task_listing_;
    std::vector<std::string> packages_;
    Reply sid_query_{"S-1-5-21-1004336348-1177238915-682003330-1001\r\n", 0};
    std::optional<Reply> package_query_;
    std::set<std::string> undecodable_;
    std::vector<std::string> journal_;

    friend class SimulatedUserKey;
    friend class SimulatedHeldFolder;
};

// The program's record of what runs made for the installers, as its resource folders keep it:
// this run's notes, and those that runs which ended early left, which the first take gives and
// drops. Each note and forget goes to the journal ("note legacy folder", "forget legacy file").
class SimulatedRecord final : public MadeRecord {
public:
    explicit SimulatedRecord(SimulatedPc& pc) : pc_(pc) {}

    // An earlier run noted what, and ended before it could forget it.
    void left_by_ended_run(Made what) { ended_.insert(what); }
    // Notes cannot be made (ProgramData cannot be written): none is.
    void cannot_note() { unnotable_ = true; }
    // What is noted now, by this run or by ended ones.
    std::set<Made> noted() const;

    std::vector<Made> take_left_by_ended_runs() override;
    void note(Made what) override;
    void forget(Made what) override;

private:
    SimulatedPc& pc_;
    std::set<Made> ended_;
    std::set<Made> own_;
    bool unnotable_ = false;
};

// Copies an installer into folder on pc, as the program's resource folder does: the copy is a
// file there and "copy FROM to TO" goes to the journal. Passes by what is no plain file, has an
// owner the run does not trust, is held open sharing nothing or has a range locked, as the
// resource folder does.
CopyInstaller copies_into(SimulatedPc& pc, const std::string& folder);

}  // namespace vexmoor::test
