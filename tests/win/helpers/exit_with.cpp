// Test child: ends with the status given as its one argument (decimal or 0x hexadecimal).
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    ExitProcess(static_cast<UINT>(std::strtoul(argv[1], nullptr, 0)));
}
