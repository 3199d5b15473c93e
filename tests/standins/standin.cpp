#include "standin.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/unicode.h"

namespace standin {
namespace {

// Closes its handle on every way out of a scope; a copy would close the same handle twice, so keep
// it a local.
struct Handle {
    HANDLE h;
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

std::wstring state_path(std::string_view file_name)
{
    return std::wstring(state_folder) + L"\\" + widen(file_name);
}

std::string read_file(const std::wstring& path)
{
    // Sharing write and delete access lets the open succeed while another process still has the
    // file open for writing.
    Handle file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    std::string bytes;
    if (file.h == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file.h, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    return bytes;
}

void write_file(const std::wstring& path, std::string_view bytes, bool append)
{
    // Usually fails because the folder exists; if it is really missing, the open below fails and
    // ends the process.
    CreateDirectoryW(state_folder, nullptr);
    // With FILE_APPEND_DATA alone, each write lands at the current end of the file, even when
    // another process has just added to it.
    Handle file{CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE)
        ExitProcess(90);  // a record we cannot write would make the test pass on a lie
    DWORD written = 0;
    // One WriteFile per record, so concurrent installers do not interleave within a line.
    if (!WriteFile(file.h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        ExitProcess(91);
}

}  // namespace

bool in_test_world()
{
    return GetFileAttributesW(L"C:\\vexmoor-test-world") != INVALID_FILE_ATTRIBUTES;
}

std::string narrow(std::wstring_view text)
{
    return vexmoor::win32::narrow(text);
}

std::wstring widen(std::string_view text)
{
    return vexmoor::win32::widen(text);
}

void record_call(std::string_view tool)
{
    write_file(state_path(std::string(tool) + ".calls"), narrow(GetCommandLineW()) + "\n", true);
    // Which copy ran: a 32-bit one started on 64-bit Windows acts on the 32-bit views.
    write_file(state_path(std::string(tool) + ".bits"), std::to_string(sizeof(void*) * 8) + "\n", true);
    // Where it was started: a DLL it looked for in its current folder would come from there.
    wchar_t folder[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    // For a path too long for the buffer, the call returns the size it needs, so a length of
    // MAX_PATH or more means the buffer holds no path.
    write_file(state_path(std::string(tool) + ".folders"),
               (length == 0 || length >= MAX_PATH ? std::string("?") : narrow({folder, length})) + "\n", true);
}

void record_line(std::string_view file_name, std::string_view line)
{
    write_file(state_path(file_name), std::string(line) + "\n", true);
}

std::vector<std::wstring> arguments()
{
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> out;
    for (int i = 1; i < count; ++i)
        out.emplace_back(argv[i]);
    // The array and its strings are one block, so one call frees both; out holds copies.
    LocalFree(argv);
    return out;
}

std::map<std::string, std::string> settings(std::string_view tool)
{
    std::map<std::string, std::string> out;
    for (const auto& line : read_lines(std::string(tool) + ".ini")) {
        // Splits at the first '=', so "a=b=c" gives key "a" the value "b=c"; spaces are kept, and
        // a repeated key takes its last value.
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            out[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return out;
}

int setting_int(const std::map<std::string, std::string>& settings, const std::string& key, int fallback)
{
    const auto found = settings.find(key);
    // The fallback serves a missing key only; std::stoi throws on a value that is not a number.
    return found == settings.end() ? fallback : std::stoi(found->second);
}

// "a\r\n\nb" gives "a", "" and "b": blank lines count, but a final line feed adds no line.
std::vector<std::string> read_lines(std::string_view file_name)
{
    const std::string bytes = read_file(state_path(file_name));
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Replaces the whole file with LF line ends; an empty list leaves an empty file.
void write_lines(std::string_view file_name, const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + "\n";
    write_file(state_path(file_name), bytes, false);
}

void write_stdout(std::string_view bytes)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void remove_tree(const std::wstring& path)
{
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring child = path + L"\\" + name;
            // DeleteFileW refuses a read-only file, so the attributes are reset first.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            const bool is_folder = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            const bool is_link = found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
            // A linked folder is removed as a link and not entered, which leaves its target's
            // contents alone.
            if (is_folder && !is_link)
                remove_tree(child);
            else if (is_folder)
                RemoveDirectoryW(child.c_str());
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(find, &found));
        // The search must be closed before the folder itself can go.
        FindClose(find);
    }
    // Succeeds only on an empty folder, so one undeletable entry keeps its parents too.
    RemoveDirectoryW(path.c_str());
}

}  // namespace standin
