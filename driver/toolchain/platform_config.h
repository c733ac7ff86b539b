// Platform configuration files (".env"): named text definitions that the target description
// reads, with environment, definition and function expansion and option-dependent text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options/options.h"

// One step of a definition's compiled text. The expansion runs the steps of every definition it
// enters on stacks of its own: a long chain of definitions that refer to one another does not
// grow the machine stack (the compiler's own recursion is bounded by k_pcfg_max_nesting).
enum pcfg_op_kind : uint8_t {
  PCFG_OP_KIND_TEXT,    // push the literal text
  PCFG_OP_KIND_JOIN,    // replace the top `count` texts by their concatenation
  PCFG_OP_KIND_ENV,     // replace the top text (a name) by that environment variable
  PCFG_OP_KIND_DEF,     // replace the top text (a name) by that definition's expansion
  PCFG_OP_KIND_CALL,    // replace a function name and its `count` arguments by the result
  PCFG_OP_KIND_OPTION,  // move the top text (an option) to the truths: whether it is set
  PCFG_OP_KIND_NOT,
  PCFG_OP_KIND_AND,
  PCFG_OP_KIND_OR,
  PCFG_OP_KIND_CHOOSE,  // replace then- and else-text by one of them, as the top truth says
};

struct pcfg_op {
  pcfg_op_kind kind;
  uint32_t count;
  std::string text;
};

// One definition. The text handed out by pcfg_expand lives in `expanded` until the same
// definition is expanded again.
struct pcfg_def {
  std::string name;
  std::string raw;       // the definition text as written
  std::string expanded;  // result of the last expansion
  uint8_t expanding = 0;  // set while the definition is being expanded
  pcfg_def* next = nullptr;
  uint64_t order = 0;         // creation order: of two with one name the later one is found
  std::vector<pcfg_op> code;  // raw compiled, on its first expansion after a change
  bool compiled = false;
};

extern pcfg_def* g_pcfg_defs;  // newest first
extern const option_row* g_pcfg_rows;
extern int g_pcfg_row_count;
extern int g_pcfg_quiet;

// The deepest nesting of "include" directives below the loaded file.
constexpr int k_pcfg_max_include_depth = 16;
// The deepest nesting of constructs (and of parentheses in conditions) in one definition.
constexpr int k_pcfg_max_nesting = 256;

// Loads a platform file (a name without a leading '/' is <g_bin_dir>/<name>.env) into the
// definition list and registers the option rows that conditions test. A null name empties the
// list (texts handed out stay valid) and forgets the rows. Returns 1 when the file cannot be
// opened, else 0; every syntax error ends the run.
int pcfg_load(const char* name, const option_row* rows, int row_count, int quiet);
// The expanded text, or null when the definition is missing, being expanded or expands empty.
const char* pcfg_expand(const char* name);
// Creates the definition when missing; a value beginning with '+' appends the rest, a null or
// empty value makes the text empty, any other value replaces it.
void pcfg_define(const char* name, const char* value);
int pcfg_is_defined(const char* name);
void pcfg_free_all();
pcfg_def* pcfg_find(const char* name);
// Whether the option that a condition names is set according to the registered rows.
bool pcfg_option_is_set(const char* text);
