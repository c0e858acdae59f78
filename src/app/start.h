#pragma once
// The process entry of the product.

namespace orvik::app {

// Builds the settings, assembles the application, runs it and ends the
// process with its exit status. Never returns. Reads no command-line argument
// and no environment variable of the program's own.
[[noreturn]] void start(const char* program_name);

}  // namespace orvik::app
