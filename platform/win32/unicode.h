// UTF-8 <-> UTF-16 at the Win32 boundary, and Windows's own text for an error code.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace vexmoor::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's message for a Win32 error code, with the code itself so that it stays useful
// where the message table has no entry (as under Wine for some codes).
std::string error_text(DWORD code);

// Bytes in the ANSI code page as UTF-8; nothing when a byte sequence is not valid there.
std::optional<std::string> decode_ansi(std::string_view bytes);

}  // namespace vexmoor::win32
