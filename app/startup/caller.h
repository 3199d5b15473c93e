// What the caller gave the program and where it can answer: the arguments, and the console
// (or redirected output) of the process that started it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexmoor::app {

// The program's arguments, without the program itself, as WTF-8. Throws std::runtime_error
// when there are some and shell32, which splits them as every Windows program does, cannot load.
std::vector<std::string> program_arguments();

// Writes text to the caller's console when it has one, or to the output it redirected;
// nothing otherwise (a program started by Explorer has neither).
void write_to_caller(std::string_view text);

}  // namespace vexmoor::app
