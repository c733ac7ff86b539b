// Driver entry and the exit-time clean-up.
#pragma once

int drv_main(int argc, char** argv);
// Registered with atexit by the start-up: removes the temporaries and frees the global vectors.
void drv_exit_cleanup();
// The first start-up steps: line-buffered standard error, the program name, the driver-wide
// defaults, the exit-time clean-up and the SIGINT and SIGTERM handlers.
void drv_start_up(const char* argv0);
