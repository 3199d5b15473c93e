// Makes shortcuts with the shell's own IShellLinkW and IPersistFile, as programs (Edge's web
// apps among them) make theirs; the folders on the way must exist.
//   make_shortcut SHORTCUT TARGET ARGUMENTS [SHORTCUT TARGET ARGUMENTS]...
// Ends with 1 at the first it cannot make. Acts only inside a simulated installation.
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    if (GetFileAttributesW(L"C:\\vexmoor-test-world") == INVALID_FILE_ATTRIBUTES)
        return 100;
    if (argc < 4 || (argc - 1) % 3 != 0) {
        std::fprintf(stderr, "usage: make_shortcut SHORTCUT TARGET ARGUMENTS...\n");
        return 2;
    }
    if (FAILED(CoInitialize(nullptr)))
        return 1;
    for (int i = 1; i + 2 < argc; i += 3) {
        IShellLinkW* link = nullptr;
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(&link))))
            return 1;
        IPersistFile* file = nullptr;
        // SetPath answers S_FALSE for a target that is not there: the shortcut still names it.
        const bool made = SUCCEEDED(link->SetPath(argv[i + 1])) && SUCCEEDED(link->SetArguments(argv[i + 2])) &&
                          SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
                          SUCCEEDED(file->Save(argv[i], TRUE));
        if (file)
            file->Release();
        link->Release();
        if (!made) {
            std::fprintf(stderr, "make_shortcut: cannot make %ls\n", argv[i]);
            return 1;
        }
    }
    CoUninitialize();
    return 0;
}
