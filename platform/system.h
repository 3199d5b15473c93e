// The seam between the removal run and Windows: every operation the run needs of the PC.
// No Windows headers here; paths and text are UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexmoor {

// Where a child's standard output or error output goes.
enum class Stream {
    inherit,  // not redirected: we pass nothing of our own, so the child's writes are lost
    discard,  // the null device
    capture,  // read into ProcessResult as raw bytes
};

// One child process. Either `argv` (argv[0] is the program's full path) or `shell_line`,
// which runs through Windows's own command interpreter (cmd.exe in the system folder, AutoRun
// off) and is always hidden and waited for.
struct ProcessRequest {
    std::vector<std::string> argv;
    std::string shell_line;
    bool hidden = false;  // hidden start-up settings (console tools only)
    bool wait = true;
    // How long a wait lasts at most; 0: until the child ends. A child still running then runs on
    // by itself, as one not waited for does. Only for a child whose streams are not captured.
    int wait_limit_seconds = 0;
    Stream out = Stream::inherit;
    Stream err = Stream::inherit;
};

struct ProcessResult {
    std::uint32_t exit_status = 0;  // 0 when not waited for
    std::string out;                // captured bytes, undecoded
    std::string err;
    bool timed_out = false;  // the wait's limit came first; exit_status is then 0
};

enum class EntryKind {
    file,
    folder,
    junction,  // a directory junction: walked into
    link,      // any other link to a folder (symbolic link, mount point): listed, never entered
};

struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::file;
};

// Identity of a folder on disk (volume serial number and file index), so a walk can tell
// when two paths lead to the same folder.
struct FolderId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    auto operator<=>(const FolderId&) const = default;
};

// Where this Windows keeps its own folders, as Windows itself names them (its known folders), and
// whether it is 64-bit (the program runs natively or under WOW64). An empty path: Windows could
// not say.
struct WindowsLayout {
    std::string program_files_x86;
    std::string windows_folder;
    bool is_64_bit = false;
};

// What became of a file removed where users write.
enum class Removal {
    removed,
    passed_by,    // not there, or no plain file by the time it was opened (a link, a folder): untouched
    not_removed,  // a plain file that could not go (another program holds it, its rules refuse): left
};

// A folder held open through a handle checked to be the folder it was opened as. What is done
// in it is done relative to that handle, whatever becomes of its path meanwhile. Closed when
// destroyed.
class HeldFolder {
public:
    virtual ~HeldFolder() = default;
    virtual FolderId id() = 0;
    // Every entry, read in full through the handle; throws when it cannot be read.
    virtual std::vector<FolderEntry> entries() = 0;
    // The plain subfolder name, as the last entries() listed it, opened as itself relative to
    // this folder and held only when may_enter says yes to its owner (SID text, empty when it
    // cannot be read), read through that same handle. Nothing for a junction or any other link,
    // for a folder that is no longer what was listed, or one that cannot be opened.
    virtual std::unique_ptr<HeldFolder> open_subfolder(
        const std::string& name, const std::function<bool(const std::string& owner)>& may_enter) = 0;
    // The plain file name, as the last entries() listed it, opened as itself relative to this
    // folder; read-only is cleared through that handle, then the file is deleted through it.
    virtual Removal remove_file(const std::string& name) = 0;
};

// What removing a folder tree that may hold files in use gave back.
struct TreeRemoval {
    // The sizes of the files removed whose last name went with them: a file that is also linked
    // elsewhere (a hard link) frees nothing until its last link goes.
    std::uint64_t bytes_freed = 0;
    // Each entry that could not go (a file another program holds, one its rules keep), by path;
    // a folder only when it stays for a reason of its own, not because something in it stayed.
    std::vector<std::string> not_removed;
};

// A registry key held open under HKEY_CURRENT_USER. Closed when destroyed.
class OpenKey {
public:
    virtual ~OpenKey() = default;
    virtual std::uint32_t value_count() = 0;
    virtual std::string value_name(std::uint32_t index) = 0;
    virtual void delete_value(const std::string& name) = 0;
};

// How long a time limit's last words may take before the process ends without them.
inline constexpr int last_words_seconds = 10;

// A limit on how long the process may go on, held while this object lives.
class TimeLimit {
public:
    virtual ~TimeLimit() = default;
};

// Every operation that fails throws RunError (or StartError for a child that cannot be
// started), carrying what failed, where, and Windows's own text for the error.
class System {
public:
    virtual ~System() = default;

    // Processes. While a child is waited for, and during a pause, the calling thread's windows
    // still answer what is sent to them and paint; their input waits for the caller.
    virtual ProcessResult run(const ProcessRequest& request) = 0;
    // Captured bytes in the ANSI code page, as UTF-8; nothing when they cannot be decoded.
    virtual std::optional<std::string> decode_ansi(const std::string& bytes) = 0;
    // The folder that holds Windows's own tools (the system folder as this process sees it).
    virtual std::string system_folder() = 0;
    // Never fails: what cannot be found is empty or false.
    virtual WindowsLayout windows_layout() = 0;

    // File system. exists and is_file never fail; is_file is true for a plain file only, not
    // for a folder or a link, a link to a file included.
    virtual bool exists(const std::string& path) = 0;
    virtual bool is_file(const std::string& path) = 0;
    // All entries of one folder in the file system's order; throws when it cannot be read.
    virtual std::vector<FolderEntry> list_folder(const std::string& path) = 0;
    // Nothing when the folder cannot be examined.
    virtual std::optional<FolderId> folder_id(const std::string& path) = 0;
    virtual void remove_file(const std::string& path) = 0;
    // For places that users write (profiles, ProgramData): removes the file at path when it is
    // a plain file reached through plain folders only. From the drive's root down, each folder
    // and then the file are opened as themselves relative to the folder before, and the file
    // is deleted through its own handle, so nothing swapped in on the way is followed. False,
    // with nothing done, when something on the way is missing, a link or no folder, or the
    // entry is missing, a link or a folder. Throws when the file cannot be removed. Not for
    // paths in the system folder.
    virtual bool remove_plain_file(const std::string& path) = 0;
    // As remove_plain_file, for a file that a user may have marked read-only or may hold open (a
    // Desktop shortcut): read-only is cleared through the file's own handle before it is deleted
    // through it, and a plain file that still cannot go is left and said so, never thrown.
    virtual Removal remove_users_file(const std::string& path) = 0;
    // The plain folder at path, held (see HeldFolder); nothing when it is missing, no plain
    // folder, or cannot be opened.
    virtual std::unique_ptr<HeldFolder> hold_folder(const std::string& path) = 0;
    // Whether remove_plain_file would find a plain file at path: reached the same way, and
    // nothing is changed. Never fails; a folder on the way that cannot be read counts as missing.
    virtual bool is_plain_file(const std::string& path) = 0;
    // Makes an empty file where nothing stands (what stands there is never opened or replaced);
    // its folder must exist. Throws when it cannot.
    virtual void create_empty_file(const std::string& path) = 0;
    // Makes one folder where nothing stands; its parent must exist. Throws when it cannot.
    virtual void create_folder(const std::string& path) = 0;
    // Removes one folder, which must be empty.
    virtual void remove_empty_folder(const std::string& path) = 0;
    // Removes a folder and everything below it; links inside are removed, never followed.
    virtual void remove_tree(const std::string& path) = 0;
    // As remove_tree, going on past every entry that cannot go, and telling what stayed and how
    // much space went. A folder that is missing gives nothing.
    virtual TreeRemoval remove_tree_counted(const std::string& path) = 0;
    // What removing the folder trees at these paths would give back on disk: the size of each plain
    // file below them, once however many of its names lie there (told by its file ID), and only
    // when all its names do (a file also linked from elsewhere stays). Links are not followed;
    // a folder that is missing, and what cannot be read, count as nothing; never fails.
    virtual std::uint64_t freeable_size(const std::vector<std::string>& folders) = 0;
    // Administrators become the owner of a folder and of everything below it, whatever its
    // rules grant; links inside are owned as links, never followed.
    virtual void take_ownership(const std::string& path) = 0;

    // Registry.
    virtual void create_machine_key(const std::string& subkey) = 0;  // under HKEY_LOCAL_MACHINE
    // The names of the keys right below HKEY_LOCAL_MACHINE\subkey; none when it is absent.
    virtual std::vector<std::string> machine_subkeys(const std::string& subkey) = 0;
    // A value of HKEY_LOCAL_MACHINE\subkey: a string as its text, a DWORD as its decimal number;
    // nothing when the key or the value is missing or of another type. Never fails.
    virtual std::optional<std::string> machine_value(const std::string& subkey, const std::string& name) = 0;
    // Deletes HKEY_LOCAL_MACHINE\subkey and everything below it, as delete_registry_key does; one
    // that is gone already is fine.
    virtual void delete_machine_key(const std::string& subkey) = 0;
    // Deletes one value of HKEY_LOCAL_MACHINE\subkey; a value or key that is gone already is fine.
    virtual void delete_machine_value(const std::string& subkey, const std::string& name) = 0;
    // HKEY_CURRENT_USER\subkey; nothing when it, or a key on the way, is not there. Throws when it
    // is there but cannot be opened (access refused, a registry link on the way).
    virtual std::unique_ptr<OpenKey> open_user_key(const std::string& subkey) = 0;
    // The names of the hives loaded under HKEY_USERS now (.DEFAULT, S-1-5-18, each logged-on
    // user's SID and its SID_Classes, ...).
    virtual std::vector<std::string> loaded_hives() = 0;
    // HKEY_USERS\<hive>\<subkey>, as open_user_key opens its key.
    virtual std::unique_ptr<OpenKey> open_hive_key(const std::string& hive, const std::string& subkey) = 0;

    // Any key, by its full path as the log shows it: "HKLM\..." (the native view, as the machine
    // keys above), "HKCU\..." or "HKU\<hive>\...". Each key on the way is opened one name at a
    // time, as itself: a registry link on the way, or a key that cannot be opened, reads as one
    // that is not there, since a user's hive is theirs to fill with both. These never fail.
    virtual std::vector<std::string> registry_subkeys(const std::string& key) = 0;
    virtual std::vector<std::string> registry_value_names(const std::string& key) = 0;
    // A string value as its stored text (REG_EXPAND_SZ unexpanded), a DWORD as its decimal number.
    virtual std::optional<std::string> registry_value(const std::string& key, const std::string& name) = 0;
    // Deletes the key and everything below it. Opened as above; a registry link below it is
    // deleted as itself and never entered, and every key is deleted through its own handle, so
    // nothing a user links in leads the delete elsewhere. A key that is not there is fine; one
    // that cannot go throws RunError.
    virtual void delete_registry_key(const std::string& key) = 0;
    // Deletes one value; a value or key that is not there is fine.
    virtual void delete_registry_value(const std::string& key, const std::string& name) = 0;

    // The SID of the account this program runs as, from its token ("S-1-5-21-...").
    virtual std::string account_sid() = 0;

    // Environment and time.
    virtual std::optional<std::string> environment(const std::string& name) = 0;
    virtual void pause(int seconds) = 0;
    // Once seconds have passed while the limit lives, wherever the run is (a wait for a child or
    // an open included), last_words runs and the process then ends with status, whether they are
    // done or not after last_words_seconds: what they write may wait on a console in selection
    // mode or a pipe nobody reads. On Windows they run on a thread of their own beside the run's,
    // which goes on meanwhile.
    virtual std::unique_ptr<TimeLimit> limit_time(int seconds, int status, std::function<void()> last_words) = 0;
};

}  // namespace vexmoor
