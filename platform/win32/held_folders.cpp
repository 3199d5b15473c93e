// A held folder lists, opens its subfolders and deletes its files through its own handle; a
// subfolder's owner is read through the handle it is held by.
#include "platform/win32/held_folders.h"

#include <windows.h>

#include <map>
#include <vector>

#include "platform/paths.h"
#include "platform/run_error.h"
#include "platform/win32/entries.h"
#include "platform/win32/files.h"
#include "platform/win32/ntdll.h"
#include "platform/win32/unicode.h"

namespace vexmoor::win32 {
namespace {

constexpr DWORD to_list = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

std::optional<FolderId> id_of(HANDLE folder)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(folder, &information))
        return std::nullopt;
    return FolderId{information.dwVolumeSerialNumber,
                    (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

bool is_plain_folder_handle(HANDLE folder)
{
    const auto facts = facts_of(folder);
    return facts && is_plain_folder(facts->attributes);
}

// Junctions and mount points share one tag; a walk of held folders enters neither.
EntryKind kind_of(const Listed& entry)
{
    if (!is_directory(entry.attributes))
        return EntryKind::file;
    if (!is_reparse_point(entry.attributes))
        return EntryKind::folder;
    return entry.reparse_tag == IO_REPARSE_TAG_MOUNT_POINT ? EntryKind::junction : EntryKind::link;
}

// A plain file of a held folder, open through the handle it was judged by.
class Win32HeldFile final : public HeldFile {
public:
    Win32HeldFile(UniqueHandle handle, std::string path, DWORD attributes, LARGE_INTEGER size)
        : handle_(std::move(handle)), path_(std::move(path)), attributes_(attributes), size_(size)
    {
    }

    std::optional<std::string> read(std::size_t at_most) override
    {
        const LARGE_INTEGER size = size_;
        if (size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > at_most)
            return std::nullopt;
        // From the start, one byte more than its size: a file that changed meanwhile reads short
        // or long, and is no file judged whole.
        std::string bytes(static_cast<std::size_t>(size.QuadPart) + 1, '\0');
        OVERLAPPED from_start{};
        DWORD got = 0;
        if (!ReadFile(handle_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, &from_start) &&
            GetLastError() != ERROR_HANDLE_EOF)
            return std::nullopt;
        if (got != static_cast<std::uint64_t>(size.QuadPart))
            return std::nullopt;
        bytes.resize(got);
        return bytes;
    }

    // A handle opened to read alone cannot delete: that fails as for a file that will not go.
    Removal remove() override
    {
        clear_read_only(handle_.get(), attributes_);
        try {
            delete_through(path_, handle_.get());
        } catch (const RunError&) {
            return Removal::not_removed;
        }
        return Removal::removed;
    }

private:
    UniqueHandle handle_;
    std::string path_;
    DWORD attributes_;
    LARGE_INTEGER size_;  // as the handle gave it when opened
};

// What a file's handle says of it, each asked alone: GetFileInformationByHandle asks for the
// volume's serial number too, which Wine answers at some 0.6 ms a file.
struct FileFacts {
    FILE_STANDARD_INFO standard;
    FILE_BASIC_INFO basic;
    std::uint64_t id;
};

std::optional<FileFacts> file_facts(HANDLE file)
{
    FileFacts facts{};
    LARGE_INTEGER index{};
    IO_STATUS_BLOCK status{};
    constexpr ULONG internal_information = 6;  // FileInternalInformation
    const NtCalls& nt = nt_calls();
    if (!GetFileInformationByHandleEx(file, FileStandardInfo, &facts.standard, sizeof facts.standard) ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &facts.basic, sizeof facts.basic) ||
        !nt.query_information_file || nt.query_information_file(file, &status, &index, sizeof index, internal_information) < 0)
        return std::nullopt;
    facts.id = static_cast<std::uint64_t>(index.QuadPart);
    return facts;
}

// The folder open on folder, held as path; nothing when its identity cannot be read.
std::unique_ptr<HeldFolder> held(UniqueHandle folder, const std::string& path);

class Win32HeldFolder final : public HeldFolder {
public:
    Win32HeldFolder(UniqueHandle handle, std::string path, FolderId id)
        : handle_(std::move(handle)), path_(std::move(path)), id_(id)
    {
    }

    FolderId id() override { return id_; }

    std::vector<FolderEntry> entries() override
    {
        listed_ = list_open_folder(handle_.get(), path_);
        by_name_.clear();
        std::vector<FolderEntry> entries;
        for (std::size_t i = 0; i < listed_.size(); ++i) {
            entries.push_back({narrow(listed_[i].name), kind_of(listed_[i])});
            by_name_.emplace(entries.back().name, i);
        }
        return entries;
    }

    std::unique_ptr<HeldFolder> open_subfolder(const std::string& name,
                                               const std::function<bool(const std::string&)>& may_enter) override
    {
        const Listed* listed = find(name);
        if (!listed || !is_plain_folder(listed->attributes))
            return nullptr;
        // Its owner is read through the handle it is then held by, so the folder judged is the
        // folder walked: nobody can swap another in between.
        UniqueHandle folder = open_in_folder(handle_.get(), listed->name, to_list | READ_CONTROL);
        const auto facts = folder ? facts_of(folder.get()) : std::nullopt;
        // Wine opens what a link leads to even as itself; Windows a link swapped in since.
        if (!facts || !is_plain_folder(facts->attributes) || !may_be_same_entry(listed->id, facts->id) ||
            !may_enter(owner_of(folder.get()).value_or("")))
            return nullptr;
        return held(std::move(folder), join_path(path_, name));
    }

    Removal remove_file(const std::string& name) override
    {
        const Listed* listed = find(name);
        return listed ? remove_listed_file(handle_.get(), *listed) : Removal::passed_by;
    }

    std::unique_ptr<HeldFile> open_file(const std::string& name, FileUse use) override
    {
        const Listed* listed = find(name);
        if (!listed || is_directory(listed->attributes) || is_reparse_point(listed->attributes))
            return nullptr;
        // To be deleted as well, where nothing keeps it from that: a program that holds it
        // without sharing its deletion still lets it be read, and judged, through a plainer handle.
        constexpr DWORD to_read = FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
        constexpr DWORD to_delete = DELETE | FILE_WRITE_ATTRIBUTES;
        UniqueHandle file;
        if (use == FileUse::remove) {
            file = open_in_folder(handle_.get(), listed->name, to_read | to_delete);
            if (!file)
                file = open_in_folder(handle_.get(), listed->name, to_read | DELETE);
        }
        if (!file)
            file = open_in_folder(handle_.get(), listed->name, to_read);
        if (!file)
            return nullptr;
        const auto facts = file_facts(file.get());
        if (!facts || facts->standard.Directory || is_reparse_point(facts->basic.FileAttributes) ||
            facts->standard.NumberOfLinks != 1 || !may_be_same_entry(listed->id, facts->id))
            return nullptr;
        return std::make_unique<Win32HeldFile>(std::move(file), join_path(path_, name), facts->basic.FileAttributes,
                                               facts->standard.EndOfFile);
    }

private:
    // By the name entries() gave: a folder of many task files asks for many.
    const Listed* find(const std::string& name) const
    {
        const auto at = by_name_.find(name);
        return at == by_name_.end() ? nullptr : &listed_[at->second];
    }

    UniqueHandle handle_;
    std::string path_;
    FolderId id_;
    std::vector<Listed> listed_;  // as the last entries() gave them
    std::map<std::string, std::size_t> by_name_;
};

std::unique_ptr<HeldFolder> held(UniqueHandle folder, const std::string& path)
{
    const auto id = id_of(folder.get());
    if (!id)
        return nullptr;
    return std::make_unique<Win32HeldFolder>(std::move(folder), path, *id);
}

}  // namespace

std::unique_ptr<HeldFolder> hold_folder(const std::string& path)
{
    try {
        UniqueHandle folder = open_exact(exact_path(path), to_list, as_itself);
        if (!folder || !is_plain_folder_handle(folder.get()))
            return nullptr;
        return held(std::move(folder), path);
    } catch (const RunError&) {
        return nullptr;
    }
}

}  // namespace vexmoor::win32
