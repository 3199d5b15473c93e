// The core's text <-> UTF-16 at the Win32 boundary, and Windows's own text for an error code.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vexmoor::win32 {

// Windows names are UTF-16 that need not be valid: a lone surrogate is a legal file name, and a
// registry value name may hold any unit, NUL included. The core keeps them as WTF-8: valid
// UTF-16 as exactly its UTF-8, a lone surrogate as its three-byte generalized UTF-8 form. Both
// directions are lossless and count lengths, so a NUL stays a NUL.

// Throws RunError on bytes that are not WTF-8 (a byte that starts no character, a cut or
// overlong form, a pair written as two three-byte forms): rather than replace them and name
// some other entry. The message shows the text with such bytes as \xNN.
std::wstring widen(std::string_view wtf8);
std::string narrow(std::wstring_view utf16);

// For a call that reads its name up to a NUL: widen, refusing (RunError) text that holds one,
// which the call would take for the end and so act on another name.
std::wstring widen_terminated(std::string_view wtf8);

// text as it can be shown in a message: any byte that is not WTF-8 as \xNN, a NUL as \0.
std::string shown(std::string_view text);

// The system's message for a Win32 error code, with the code itself so that it stays useful
// where the message table has no entry (as under Wine for some codes).
std::string error_text(DWORD code);

// Throws a RunError: the parts of what, then ": " and error_text(code).
[[noreturn]] void throw_error(std::initializer_list<std::string_view> what, DWORD code);

// Bytes in the ANSI code page as UTF-8; nothing when a byte sequence is not valid there.
std::optional<std::string> decode_ansi(std::string_view bytes);

}  // namespace vexmoor::win32
