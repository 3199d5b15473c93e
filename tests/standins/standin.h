// What every test stand-in for a Windows tool shares: the guard that keeps it inside a
// simulated installation, the record of its calls, its settings and its state files.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Where the test keeps settings, state and call records for the stand-ins.
inline constexpr const wchar_t* state_folder = L"C:\\vexmoor-test";

// True only inside a simulated installation: the marker file C:\vexmoor-test-world exists.
bool in_test_world();

std::string narrow(std::wstring_view text);
std::wstring widen(std::string_view text);

// Appends this process's whole command line, as UTF-8, as one line to <tool>.calls, its
// bitness (32 or 64) as one line to <tool>.bits and its current folder to <tool>.folders.
void record_call(std::string_view tool);

// Appends one line to a record of the stand-in's own (what it saw when it ran).
void record_line(std::string_view file_name, std::string_view line);

// This process's arguments as the C runtime would split them, argv[0] left out.
std::vector<std::wstring> arguments();

// key=value lines of <tool>.ini; missing file: no settings.
std::map<std::string, std::string> settings(std::string_view tool);
int setting_int(const std::map<std::string, std::string>& settings, const std::string& key, int fallback);

// The state files the test writes: one item a line, LF or CR LF; missing file: no lines.
std::vector<std::string> read_lines(std::string_view file_name);
void write_lines(std::string_view file_name, const std::vector<std::string>& lines);

// Bytes to standard output exactly as given (no text-mode translation).
void write_stdout(std::string_view bytes);

// Removes a folder and everything in it; absent already is fine.
void remove_tree(const std::wstring& path);

bool exists(const std::wstring& path);

}  // namespace standin
