// Sub-commands of kvc-sup; each receives its own name as argv[0].
#pragma once

int sup_emit(int argc, char** argv);  // messages and diagnostic output
int sup_run(int argc, char** argv);   // the command runner
int sup_jobs(int argc, char** argv);  // parallel job slots
int sup_temp(int argc, char** argv);  // temporary files, signals and exit
