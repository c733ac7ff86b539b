// The per-input compile loop of a pass.
#pragma once

// Compiles every source of the pass (front end, assembler and the steps between); the status of
// the first failure, else 0.
int drv_compile_inputs();
