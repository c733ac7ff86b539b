// Sub-commands of kvc-sup; each receives its own name as argv[0].
#pragma once

int sup_emit(int argc, char** argv);  // messages and diagnostic output
int sup_run(int argc, char** argv);   // the command runner
int sup_jobs(int argc, char** argv);  // parallel job slots
int sup_temp(int argc, char** argv);  // temporary files, signals and exit

// Options shared by the run, jobs and temp sub-commands; true when the argument was one:
// --echo=N (echo mode), --fork (fork instead of clone), --name=NAME (program name), --keep
// (keep temporaries), --subdir=NAME (private directory name), --override=DIR (temporary
// directory chosen by the user), --frontend=PROGRAM (the front end's program).
bool sup_common_option(const char* arg);
// Starts the driver's support library the way the driver's start-up does.
void sup_start();
