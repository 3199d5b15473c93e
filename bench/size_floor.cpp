// The yardstick for the shipped exe's size: the least a static C++ program that throws and catches
// an exception weighs when built with the program's compiler and flags (the C++ runtime, its
// unwinder and the exception machinery). The exe may be twice its size.
#include <cstdio>
#include <stdexcept>

int main()
{
    try {
        throw std::runtime_error("Hello, world!");
    } catch (const std::exception& error) {
        std::puts(error.what());
    }
    return 0;
}
