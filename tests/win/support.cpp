// Scratch folders, helper paths and the link fixture for the Windows-layer tests.
#include "tests/win/support.h"

#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/win32/unicode.h"

namespace vexmoor::test {
namespace {

using win32::narrow;
using win32::widen;

void make_folders(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(widen(path)));
}

}  // namespace

Scratch::Scratch()
{
    // Counts the folders made in this process, so that two Scratch objects in one test get
    // different paths; the process id in the name does the same for test programs running side by
    // side.
    static int made = 0;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test GoogleTest gives null here, and the plain name stands in.
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "scratch";
    // Parameterised tests have slashes in their names, which Windows would take as folder
    // separators: "All/Walk.Finds/0" becomes "All-Walk.Finds-0", one folder.
    for (char& c : name) {
        if (c == '/')
            c = '-';
    }
    path_ = "C:\\scratch\\" + name + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made);
    make_folders(path_);
}

namespace {

// Removes what a test left, by exact names (\\?\: a trailing dot stays, any depth goes) and
// read-only or not; a link is removed, never entered. Kept apart from the code under test.
void remove_left_over(const std::wstring& exact)
{
    const DWORD attributes = GetFileAttributesW(exact.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    // Windows refuses to delete what is read-only. The branches below go by the attributes read
    // before this reset.
    SetFileAttributesW(exact.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW(exact.c_str());
        return;
    }
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW found;
        const HANDLE find = FindFirstFileW((exact + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name != L"." && name != L"..")
                    remove_left_over(exact + L"\\" + name);
            } while (FindNextFileW(find, &found));
            // The search must be closed before the folder is removed, as its open handle would
            // keep the folder in place.
            FindClose(find);
        }
    }
    RemoveDirectoryW(exact.c_str());
}

}  // namespace

Scratch::~Scratch()
{
    remove_left_over(L"\\\\?\\" + widen(path_));
}

std::string Scratch::folder(const std::string& relative) const
{
    const std::string path = join_path(path_, relative);
    make_folders(path);
    return path;
}

std::string Scratch::file(const std::string& relative, const std::string& content) const
{
    const std::string path = join_path(path_, relative);
    // Only backslashes count as separators here; path_ holds some, so one is always found.
    make_folders(path.substr(0, path.rfind('\\')));
    // CREATE_ALWAYS empties a file already there. The handle shares nothing, so it has to be
    // closed before the test opens the file.
    const HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create " + path);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

std::string helper(const std::string& name)
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::string path = narrow(std::wstring_view(self, length));
    return join_path(path.substr(0, path.rfind('\\')), name + ".exe");
}

std::string links_fixture()
{
    wchar_t value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"VEXMOOR_LINKS", value, MAX_PATH);
    // Zero means unset or empty. A value too long for the buffer gives the size it needs instead,
    // which is at least MAX_PATH, and leaves nothing usable in value.
    if (length == 0 || length >= MAX_PATH)
        throw std::runtime_error("VEXMOOR_LINKS is not set: run this test through tests/win/run-under-wine");
    return narrow(std::wstring_view(value, length));
}

std::vector<std::string> echoed_arguments(const std::string& output)
{
    std::vector<std::string> arguments;
    std::size_t at = 0;
    while (at < output.size()) {
        const std::size_t colon = output.find(':', at);
        if (colon == std::string::npos)
            throw std::runtime_error("malformed echo: " + output);
        // The size, not the newline, ends an argument, so its text may itself hold colons and
        // newlines. For "3:a:b\n" the colon is at 1, the text is the 3 bytes "a:b", and at moves
        // to 6, the end. An empty argument, "0:\n", yields an empty string.
        const std::size_t size = std::stoul(output.substr(at, colon - at));
        arguments.push_back(output.substr(colon + 1, size));
        at = colon + 1 + size + 1;  // past the text and its newline
    }
    return arguments;
}

// A failed open does not throw; it leaves INVALID_HANDLE_VALUE, so a test checks held() before
// relying on the file being in use.
HeldOpen::HeldOpen(const std::string& path, DWORD share)
    : handle_(CreateFileW(win32::widen(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr))
{
}

HeldOpen::~HeldOpen()
{
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
}

void set_read_only(const std::string& path)
{
    const std::wstring wide = widen(path);
    SetFileAttributesW(wide.c_str(), GetFileAttributesW(wide.c_str()) | FILE_ATTRIBUTE_READONLY);
}

void copy_file(const std::string& from, const std::string& to)
{
    // FALSE lets the copy replace a file already at the destination.
    if (!CopyFileW(widen(from).c_str(), widen(to).c_str(), FALSE))
        throw std::runtime_error("cannot copy " + from + " to " + to);
}

}  // namespace vexmoor::test
