#include "platform/win32/checked_walk.h"

#include <exception>
#include <vector>

#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/win32/entries.h"
#include "platform/win32/files.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {
namespace {

// The access an entry is opened with; attributes need not be writable, so a refusal of that
// alone does not stop the rest (which then fails by itself where it needs them).
UniqueHandle open_entry(const std::wstring& exact, DWORD access)
{
    UniqueHandle entry = open_exact(exact, access, as_itself);
    if (!entry && GetLastError() == ERROR_ACCESS_DENIED && (access & FILE_WRITE_ATTRIBUTES))
        entry = open_exact(exact, access & ~FILE_WRITE_ATTRIBUTES, as_itself);
    return entry;
}

// The handle must be on the entry that the listing named, or nothing is done through it. A
// link opened as itself says it is one; Wine opens what a link leads to instead (and Windows
// would, were the link swapped for a folder since): either way the handle is on something
// else. A plain folder or file must still be one, and the same one where ids tell. False when
// the entry is to be left alone.
bool check_is_listed_entry(const Work& work, const std::string& path, const Listed& listed, const Facts& facts)
{
    if (is_reparse_point(listed.attributes)) {
        if (!is_reparse_point(facts.attributes)) {
            if (!work.link_not_itself_fails)
                return false;
            work.fail(path, "it is a link, and it could only be opened as what it leads to");
        }
    } else if (is_reparse_point(facts.attributes) || is_directory(listed.attributes) != is_directory(facts.attributes)) {
        work.fail(path, "it changed after its folder was listed");
    }
    if (!may_be_same_entry(listed.id, facts.id))
        work.fail(path, "it changed after its folder was listed");
    return true;
}

// One plain folder being gone through: its checked handle, its listing, how far we are.
struct OpenFolder {
    std::string path;
    std::wstring exact;
    UniqueHandle handle;
    std::vector<Listed> entries;
    std::size_t next = 0;
};
}  // namespace

void walk_checked(const std::string& top, const Work& work)
{
    std::exception_ptr first_failure;
    std::vector<OpenFolder> open;
    const auto keep_first_failure = [&] {
        if (!first_failure)
            first_failure = std::current_exception();
    };
    const auto visit = [&](const std::string& path, const std::wstring& exact, const Listed& listed) {
        try {
            const bool folder = is_plain_folder(listed.attributes);
            UniqueHandle entry = open_entry(exact, work.access | (folder ? FILE_LIST_DIRECTORY : 0));
            if (!entry)
                work.fail(path, error_text(GetLastError()));
            const auto facts = facts_of(entry.get());
            if (!facts)
                work.fail(path, error_text(GetLastError()));
            if (!check_is_listed_entry(work, path, listed, *facts))
                return;
            work.on_entry(path, entry.get(), facts->attributes);
            if (folder) {
                auto entries = list_open_folder(entry.get(), path);
                open.push_back({path, exact, std::move(entry), std::move(entries)});
            }
        } catch (const RunError&) {
            keep_first_failure();
            if (work.on_failure)
                work.on_failure(path);
        }
    };

    const std::wstring exact = exact_path(top);
    Listed listed_top;
    listed_top.attributes = attributes_of(exact);
    if (listed_top.attributes == no_attributes)
        work.fail(top, error_text(GetLastError()));
    visit(top, exact, listed_top);
    while (!open.empty()) {
        OpenFolder& folder = open.back();
        if (folder.next < folder.entries.size()) {
            const Listed& entry = folder.entries[folder.next++];
            // visit may open a folder below and so move this one: it gets its own copies.
            visit(join_path(folder.path, narrow(entry.name)), child_path(folder.exact, entry.name), Listed(entry));
            continue;
        }
        try {
            work.on_folder_done(folder.path, folder.handle.get());
        } catch (const RunError&) {
            keep_first_failure();
            if (work.on_failure)
                work.on_failure(folder.path);
        }
        open.pop_back();
    }
    if (first_failure)
        std::rethrow_exception(first_failure);
}

}  // namespace vexmoor::win32
