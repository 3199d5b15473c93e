#include "app/window/log_view.h"

#include <richedit.h>

#include <charconv>
#include <stdexcept>

#include "app/window/message_loop.h"
#include "platform/win32/unicode.h"

namespace vexmoor::app {
namespace {

constexpr const wchar_t* rich_edit_class = L"RICHEDIT50W";

// "#RRGGBB" as a COLORREF (which stores blue in its high byte).
COLORREF parse_colour(std::string_view colour)
{
    const auto invalid = [&] { return std::invalid_argument("not a colour of the form #RRGGBB: " + std::string(colour)); };
    if (colour.size() != 7 || colour.front() != '#')
        throw invalid();
    unsigned value = 0;
    const char* end = colour.data() + colour.size();
    if (std::from_chars(colour.data() + 1, end, value, 16).ptr != end)
        throw invalid();
    return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

// The run writes "\n"; Windows controls take "\r\n".
std::wstring with_crlf(std::string_view text)
{
    std::wstring wide = win32::widen(text);
    std::wstring result;
    result.reserve(wide.size() + wide.size() / 8);
    for (const wchar_t c : wide) {
        if (c == L'\n')
            result += L'\r';
        result += c;
    }
    return result;
}

CHARRANGE selection_of(HWND view)
{
    CHARRANGE range{};
    SendMessageW(view, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
}

void select(HWND view, CHARRANGE range)
{
    SendMessageW(view, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

// Writing at the end means moving the selection there, which scrolls the view. This puts the
// user's selection and scroll position back afterwards, with drawing held off in between so
// nothing flickers.
class UserViewKept {
public:
    explicit UserViewKept(HWND view) : view_(view), selection_(selection_of(view))
    {
        SendMessageW(view_, WM_SETREDRAW, FALSE, 0);
        SendMessageW(view_, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll_));
    }
    ~UserViewKept()
    {
        select(view_, selection_);
        SendMessageW(view_, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll_));
        SendMessageW(view_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(view_, nullptr, TRUE);
    }
    UserViewKept(const UserViewKept&) = delete;
    UserViewKept& operator=(const UserViewKept&) = delete;

private:
    HWND view_;
    CHARRANGE selection_;
    POINT scroll_{};
};

}  // namespace

UniqueModule load_rich_edit()
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        throw std::runtime_error("The system folder could not be found: " + win32::error_text(GetLastError()));
    const std::wstring path = std::wstring(folder, length) + L"\\msftedit.dll";
    UniqueModule module(LoadLibraryW(path.c_str()));
    if (!module)
        throw std::runtime_error("Could not load " + win32::narrow(path) + ": " + win32::error_text(GetLastError()));
    return module;
}

HWND create_log_view(HWND parent, int id)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL
                        | ES_WANTRETURN | ES_DISABLENOSCROLL;
    const HWND view = CreateWindowExW(WS_EX_CLIENTEDGE, rich_edit_class, L"", style, 0, 0, 0, 0, parent,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                      GetModuleHandleW(nullptr), nullptr);
    if (!view)
        throw std::runtime_error("Could not create the log view: " + win32::error_text(GetLastError()));
    // The default limit of 32K characters applies to typing; the user may type into the log.
    SendMessageW(view, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    // Wrap at the window's edge rather than at a printer's line width. Lines break between
    // words, and inside a word only when it is wider than the view: a word-break procedure
    // that allows a break anywhere is taken by Wine's RichEdit as blanks, hiding the rest.
    SendMessageW(view, EM_SETTARGETDEVICE, 0, 0);
    return view;
}

LogView::LogView(HWND view, std::function<bool()> stop_requested)
    : view_(view), stop_requested_(std::move(stop_requested))
{
}

void LogView::clear()
{
    // Replacing the whole text also returns the view to its first line.
    SetWindowTextW(view_, L"");
}

void LogView::append(std::string_view text, std::string_view tag)
{
    const UserViewKept kept(view_);

    // The colour is set on the empty selection at the end, so the text goes in already
    // coloured: one insertion, and no second pass over what was written. Untagged pieces get
    // the default colour explicitly, or they would take the colour of whatever came before.
    // A tag never defined shows as untagged.
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    if (const auto found = tags_.find(tag); found != tags_.end())
        format.crTextColor = found->second;
    else
        format.dwEffects = CFE_AUTOCOLOR;
    select(view_, {-1, -1});
    SendMessageW(view_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    SendMessageW(view_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(with_crlf(text).c_str()));
}

void LogView::define_tag(std::string_view name, std::string_view colour)
{
    tags_.insert_or_assign(std::string(name), parse_colour(colour));
}

void LogView::refresh()
{
    if (!process_pending_messages() || stop_requested_())
        throw RunStopped{};
}

}  // namespace vexmoor::app
