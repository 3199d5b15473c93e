// What an exception that nothing catches ends in. The C++ library's own handler first prints
// the exception's type to standard error, which a windowed program does not have; for that it
// links the library's demangler and printf into the exe, about 75 KiB of the shipped program.
// Defined here, the library's copy is never linked. The program catches what it throws, so
// this is a last resort either way.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler()
{
    std::abort();
}

}  // namespace __gnu_cxx
