// The options that name a file the run writes, and the check that none of those files is one of
// the inputs, for the own pipeline and for a run forwarded to the Clang-based driver.
#include "cmdline/outputs.h"

#include <cstring>
#include <string>
#include <string_view>

#include "cmdline/forwarded_args.h"
#include "cmdline/matcher.h"
#include "support/files.h"
#include "support/process.h"
#include "support/report.h"
#include "support/text.h"

namespace {

// Output options of the Clang-based driver that the table has no row for: the long spelling of
// its "-o", which also takes the next item, and the names of the executable and of the
// preprocessed text.
struct clang_output_option {
  std::string_view name;
  bool takes_next;
};
constexpr clang_output_option k_clang_output_options[] = {
    {"-output", true}, {"Fe", false}, {"Fi", false}};

// The value of one of those options in text (the item without its first character), or null when
// text is none of them; *next_taken tells whether the value is the next item.
const char* clang_output_value(const char* text, const char* next, bool* next_taken) {
  for (const clang_output_option& option : k_clang_output_options) {
    if (std::string_view(text).substr(0, option.name.size()) != option.name) continue;
    const char* rest = text + option.name.size();
    if (*rest == '=' || *rest == ':') return rest + 1;
    if (*rest == '\0' && option.takes_next) {
      *next_taken = next != nullptr;
      return next;
    }
    // "--outputs" is another option; "Fename" names the executable.
    return option.takes_next ? nullptr : rest;
  }
  return nullptr;
}

// How far a forwarded run goes; its earliest stop option decides.
enum forwarded_phase_kind {
  FORWARDED_PHASE_KIND_PREPROCESS,
  FORWARDED_PHASE_KIND_SYNTAX,
  FORWARDED_PHASE_KIND_ASSEMBLY,
  FORWARDED_PHASE_KIND_OBJECT,
  FORWARDED_PHASE_KIND_LINK,
};

// What the Clang-based driver does with an input, by its type.
enum forwarded_input_kind {
  FORWARDED_INPUT_KIND_SOURCE,        // preprocessed, compiled to bitcode, then to assembly
  FORWARDED_INPUT_KIND_HEADER,        // preprocessed for a precompiled header
  FORWARDED_INPUT_KIND_PREPROCESSED,  // compiled to assembly
  FORWARDED_INPUT_KIND_BITCODE,       // compiled to assembly
  FORWARDED_INPUT_KIND_ASM_CPP,       // preprocessed into assembly, then assembled
  FORWARDED_INPUT_KIND_ASM,           // assembled
  FORWARDED_INPUT_KIND_OTHER,         // an object or library for the link
};

struct forwarded_type {
  forwarded_input_kind kind;
  const char* text_suffix;  // of the preprocessed text of a source or header
};

struct forwarded_type_name {
  std::string_view name;
  forwarded_type type;
};

// The types of the suffixes, case counting.
constexpr forwarded_type_name k_forwarded_suffixes[] = {
    {"c", {FORWARDED_INPUT_KIND_SOURCE, ".i"}},
    {"cl", {FORWARDED_INPUT_KIND_SOURCE, ".i"}},
    {"m", {FORWARDED_INPUT_KIND_SOURCE, ".mi"}},
    {"mm", {FORWARDED_INPUT_KIND_SOURCE, ".mii"}},
    {"M", {FORWARDED_INPUT_KIND_SOURCE, ".mii"}},
    {"cc", {FORWARDED_INPUT_KIND_SOURCE, ".ii"}},
    {"cp", {FORWARDED_INPUT_KIND_SOURCE, ".ii"}},
    {"cpp", {FORWARDED_INPUT_KIND_SOURCE, ".ii"}},
    {"CPP", {FORWARDED_INPUT_KIND_SOURCE, ".ii"}},
    {"cxx", {FORWARDED_INPUT_KIND_SOURCE, ".ii"}},
    {"CXX", {FORWARDED_INPUT_KIND_SOURCE, ".ii"}},
    {"c++", {FORWARDED_INPUT_KIND_SOURCE, ".ii"}},
    {"C", {FORWARDED_INPUT_KIND_SOURCE, ".ii"}},
    {"h", {FORWARDED_INPUT_KIND_HEADER, ".i"}},
    {"hh", {FORWARDED_INPUT_KIND_HEADER, ".ii"}},
    {"hpp", {FORWARDED_INPUT_KIND_HEADER, ".ii"}},
    {"hxx", {FORWARDED_INPUT_KIND_HEADER, ".ii"}},
    {"H", {FORWARDED_INPUT_KIND_HEADER, ".ii"}},
    {"i", {FORWARDED_INPUT_KIND_PREPROCESSED, ""}},
    {"ii", {FORWARDED_INPUT_KIND_PREPROCESSED, ""}},
    {"mi", {FORWARDED_INPUT_KIND_PREPROCESSED, ""}},
    {"mii", {FORWARDED_INPUT_KIND_PREPROCESSED, ""}},
    {"bc", {FORWARDED_INPUT_KIND_BITCODE, ""}},
    {"ll", {FORWARDED_INPUT_KIND_BITCODE, ""}},
    {"S", {FORWARDED_INPUT_KIND_ASM_CPP, ""}},
    {"sx", {FORWARDED_INPUT_KIND_ASM_CPP, ""}},
    {"s", {FORWARDED_INPUT_KIND_ASM, ""}},
};

// The types that "-x" names.
constexpr forwarded_type_name k_forwarded_languages[] = {
    {"c", {FORWARDED_INPUT_KIND_SOURCE, ".i"}},
    {"cl", {FORWARDED_INPUT_KIND_SOURCE, ".i"}},
    {"objective-c", {FORWARDED_INPUT_KIND_SOURCE, ".mi"}},
    {"c++", {FORWARDED_INPUT_KIND_SOURCE, ".ii"}},
    {"objective-c++", {FORWARDED_INPUT_KIND_SOURCE, ".mii"}},
    {"c-header", {FORWARDED_INPUT_KIND_HEADER, ".i"}},
    {"objective-c-header", {FORWARDED_INPUT_KIND_HEADER, ".mi"}},
    {"c++-header", {FORWARDED_INPUT_KIND_HEADER, ".ii"}},
    {"objective-c++-header", {FORWARDED_INPUT_KIND_HEADER, ".mii"}},
    {"cpp-output", {FORWARDED_INPUT_KIND_PREPROCESSED, ""}},
    {"c++-cpp-output", {FORWARDED_INPUT_KIND_PREPROCESSED, ""}},
    {"objective-c-cpp-output", {FORWARDED_INPUT_KIND_PREPROCESSED, ""}},
    {"objective-c++-cpp-output", {FORWARDED_INPUT_KIND_PREPROCESSED, ""}},
    {"ir", {FORWARDED_INPUT_KIND_BITCODE, ""}},
    {"assembler-with-cpp", {FORWARDED_INPUT_KIND_ASM_CPP, ""}},
    {"assembler", {FORWARDED_INPUT_KIND_ASM, ""}},
};

const forwarded_type* find_type(const forwarded_type_name* table, size_t count,
                                std::string_view name) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].name == name) return &table[i].type;
  return nullptr;
}

// The part of a path after its last '/'.
std::string_view base_name(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The base name without its suffix.
std::string_view stem(std::string_view path) {
  const std::string_view base = base_name(path);
  return base.substr(0, base.rfind('.'));
}

struct forwarded_input {
  const char* name;
  forwarded_type type;
  bool named;  // the run names outputs after it (an item that may be a cl mode option is none)
};

// What a forwarded run's list tells about its inputs and outputs, as the Clang-based driver reads
// it.
struct forwarded_run {
  bool cl_mode = false;
  std::vector<forwarded_input> inputs;
  std::vector<const char*> outputs;  // every name given
  forwarded_phase_kind phase = FORWARDED_PHASE_KIND_LINK;
  bool preprocess_to_files = false;  // cl mode "P": each source's text to its ".i" file
  bool save_temps = false;
  bool save_temps_obj = false;       // kept beside the "-o" name rather than here
  bool emit_llvm = false;
  bool lto = false;
  const char* o = nullptr;           // the last "-o" or "--output" name
  bool final_output_named = false;   // "-o", "--output" or cl mode "o"
  // cl mode: the names of the object, the program and the preprocessed text ("Fo", "Fe", "Fi").
  const char* object_name = nullptr;
  const char* program_name = nullptr;
  const char* text_name = nullptr;
  std::vector<const char*> clang_items;  // cl mode: what "/clang:" hands on, in order
  const forwarded_type* language = nullptr;  // "-x": the type of the inputs after it
};

void stop_at(forwarded_run* run, forwarded_phase_kind phase) {
  if (phase < run->phase) run->phase = phase;
}

// An input; its type by "-x", "Tc" or "Tp" (forced), else by its suffix.
void add_input(forwarded_run* run, const char* name, const forwarded_type* forced) {
  const std::string_view base = base_name(name);
  const size_t dot = base.rfind('.');
  const forwarded_type* type = forced;
  if (type == nullptr && dot != std::string_view::npos)
    type = find_type(k_forwarded_suffixes, std::size(k_forwarded_suffixes), base.substr(dot + 1));
  run->inputs.push_back(
      {name, type != nullptr ? *type : forwarded_type{FORWARDED_INPUT_KIND_OTHER, ""}, true});
}

// An item of cl mode that begins with '/' and names no output: an input when it is a path, which
// the check counts it as; only a file that is there names outputs after it, any other item may be
// an option.
void add_slash_item(forwarded_run* run, const char* item) {
  if (hu_is_readable(item) || hu_is_regular_file(item)) {
    add_input(run, item, nullptr);
  } else {
    run->inputs.push_back({item, {FORWARDED_INPUT_KIND_OTHER, ""}, false});
  }
}

// The dependency file of "-Wp,-MD,<file>" or "-Wp,-MMD,<file>", which the Clang-based driver
// reads as "-MD -MF <file>"; null for any other "-Wp," value.
const char* wp_dependency_file(const char* value) {
  for (const char* option : {"-MD,", "-MMD,"}) {
    if (std::strncmp(value, option, std::strlen(option)) != 0) continue;
    const char* file = value + std::strlen(option);
    return du_copy(std::string_view(file).substr(0, std::string_view(file).find(',')));
  }
  return nullptr;
}

// Notes what one option text (without its '-' or '/') says about the phase, the kept files and
// the type of later inputs. These are the Clang-based driver's own spellings.
void note_option(forwarded_run* run, bool cl_spelling, std::string_view text, const char* next) {
  if (cl_spelling) {
    if (text == "E" || text == "EP") stop_at(run, FORWARDED_PHASE_KIND_PREPROCESS);
    if (text == "P") {
      stop_at(run, FORWARDED_PHASE_KIND_PREPROCESS);
      run->preprocess_to_files = true;
    }
    if (text == "Zs") stop_at(run, FORWARDED_PHASE_KIND_SYNTAX);
    if (text == "c") stop_at(run, FORWARDED_PHASE_KIND_OBJECT);
    return;
  }
  if (text == "E" || text == "M" || text == "MM") stop_at(run, FORWARDED_PHASE_KIND_PREPROCESS);
  if (text == "fsyntax-only") stop_at(run, FORWARDED_PHASE_KIND_SYNTAX);
  if (text == "S") stop_at(run, FORWARDED_PHASE_KIND_ASSEMBLY);
  if (text == "c") stop_at(run, FORWARDED_PHASE_KIND_OBJECT);
  if (text == "emit-llvm") run->emit_llvm = true;
  if (text == "flto" || text.starts_with("flto=")) run->lto = true;
  if (text == "fno-lto") run->lto = false;
  if (text == "save-temps" || text == "-save-temps" || text.starts_with("save-temps=") ||
      text.starts_with("-save-temps=")) {
    run->save_temps = true;
    run->save_temps_obj = text.ends_with("=obj");
  }
  if (text.starts_with('x')) {
    const std::string_view language =
        text == "x" ? std::string_view(next != nullptr ? next : "") : text.substr(1);
    if (language == "none") run->language = nullptr;
    if (const forwarded_type* type =
            find_type(k_forwarded_languages, std::size(k_forwarded_languages), language))
      run->language = type;
  }
}

// Reads one list: the typed one (in cl mode with its spellings) or, with cl_spelling false, what
// "/clang:" hands on.
void scan_list(forwarded_run* run, const argvec* list, bool cl_spelling) {
  for (uint32_t i = 0; i < list->count;) {
    const char* item = list->items[i];
    const char* next = i + 1 < list->count ? list->items[i + 1] : nullptr;
    // In cl mode an item that begins with '/' is an option when it is one, else a path.
    const bool slash = cl_spelling && item[0] == '/';
    if (!slash && cmdl_is_forwarded_input(item)) {
      add_input(run, item, cl_spelling ? nullptr : run->language);
      ++i;
      continue;
    }
    const std::string_view text = item + 1;
    note_option(run, cl_spelling, text, next);
    if (cl_spelling && (text.starts_with("clang:"))) {
      run->clang_items.push_back(item + 7);
      ++i;
      continue;
    }
    // A source named by "Tc" (C) or "Tp" (C++), joined or as the next item.
    if (cl_spelling && (text.starts_with("Tc") || text.starts_with("Tp"))) {
      const forwarded_type type{FORWARDED_INPUT_KIND_SOURCE, text[1] == 'c' ? ".i" : ".ii"};
      const char* source = text.size() > 2 ? item + 3 : next;
      if (source != nullptr) add_input(run, source, &type);
      i += text.size() > 2 || next == nullptr ? 1 : 2;
      continue;
    }
    if (!cl_spelling && text.starts_with("Wp,")) {
      if (const char* file = wp_dependency_file(item + 4)) run->outputs.push_back(file);
      ++i;
      continue;
    }
    bool next_taken = false;
    const char* output = clang_output_value(item + 1, next, &next_taken);
    // The precompiled header that "Yc" makes.
    if (output == nullptr && cl_spelling && text.starts_with("Fp")) output = item + 3;
    const option_row* row = nullptr;
    if (output == nullptr) {
      const option_scan s = cmdl_scan_option(item + 1, next);
      if (s.status == OPTION_MATCH_STATUS_OK) row = cmdl_option_row(s.row);
      if (row != nullptr && cmdl_row_names_output(row)) output = s.value;
      // The item joined to an "X...-target=t" value is that value's option, not one of its own.
      next_taken = s.next_taken ||
                   (cmdl_joins_next_item(item + 1) && s.separator == '=' && next != nullptr);
    }
    if (output != nullptr && *output != '\0') {
      run->outputs.push_back(output);
      const std::string_view name = row != nullptr ? std::string_view(row->name) : text;
      if (name == "o" || name.starts_with("-output")) {
        run->final_output_named = true;
        if (!cl_spelling) run->o = output;
      }
      if (cl_spelling && name.starts_with("Fo")) run->object_name = output;
      if (cl_spelling && name.starts_with("Fe")) run->program_name = output;
      if (cl_spelling && name.starts_with("Fi")) run->text_name = output;
    } else if (slash) {
      add_slash_item(run, item);
      next_taken = false;
    }
    i += next_taken ? 2 : 1;
  }
}

// Whether a cl mode "Fo", "Fe" or "Fi" value names a folder (it ends in '/'), which then holds
// the outputs under their default names.
bool is_folder_name(const char* value) {
  return value != nullptr && *value != '\0' && value[std::strlen(value) - 1] == '/';
}

void push_name(std::vector<const char*>* names, const std::string& name) {
  names->push_back(du_copy(name));
}

// Pushes the default name of an output, in the folder that given names, unless given names the
// output itself (it is one of the names given already).
void push_default(std::vector<const char*>* names, const char* given, const std::string& name) {
  if (given == nullptr) {
    push_name(names, name);
  } else if (is_folder_name(given)) {
    push_name(names, given + name);
  }
}

// The files that "-save-temps" keeps of each input, under its name with another suffix: in the
// working folder, or with "-save-temps=obj" in the folder of the "-o" name.
void push_kept_files(const forwarded_run& run, std::vector<const char*>* names) {
  std::string folder;
  if (run.save_temps_obj && !run.cl_mode && run.o != nullptr) {
    const std::string_view o = run.o;
    const size_t slash = o.rfind('/');
    if (slash != std::string_view::npos) folder = std::string(o.substr(0, slash + 1));
  }
  const char* listing = run.cl_mode ? ".asm" : ".s";
  const char* object = run.cl_mode ? ".obj" : ".o";
  const bool compiles = run.phase >= FORWARDED_PHASE_KIND_OBJECT && !run.emit_llvm && !run.lto;
  const bool links = run.phase == FORWARDED_PHASE_KIND_LINK;
  for (const forwarded_input& input : run.inputs) {
    const std::string kept = folder + std::string(stem(input.name));
    switch (input.type.kind) {
      case FORWARDED_INPUT_KIND_SOURCE:
        if (run.phase >= FORWARDED_PHASE_KIND_SYNTAX)
          push_name(names, kept + input.type.text_suffix);
        if (run.phase >= FORWARDED_PHASE_KIND_ASSEMBLY)
          push_name(names, kept + (run.emit_llvm ? ".tmp.bc" : ".bc"));
        if (compiles) push_name(names, kept + listing);
        break;
      case FORWARDED_INPUT_KIND_HEADER:
        if (run.phase >= FORWARDED_PHASE_KIND_SYNTAX)
          push_name(names, kept + input.type.text_suffix);
        continue;
      case FORWARDED_INPUT_KIND_PREPROCESSED:
      case FORWARDED_INPUT_KIND_BITCODE:
        if (compiles) push_name(names, kept + listing);
        break;
      case FORWARDED_INPUT_KIND_ASM_CPP:
        if (run.phase >= FORWARDED_PHASE_KIND_OBJECT) push_name(names, kept + ".s");
        break;
      case FORWARDED_INPUT_KIND_ASM:
        break;
      case FORWARDED_INPUT_KIND_OTHER:
        continue;
    }
    if (links) push_name(names, kept + object);
  }
}

// The outputs of a run that names none: each source's object or assembly, or the program
// ("a.out", in cl mode the first input's name with ".exe"), or in cl mode the ".i" file of each
// source that "P" preprocesses; all in the working folder, or in the folder that "Fo", "Fe" or
// "Fi" name.
void push_default_outputs(const forwarded_run& run, std::vector<const char*>* names) {
  if (run.final_output_named || run.inputs.empty()) return;
  for (const forwarded_input& input : run.inputs) {
    const forwarded_input_kind kind = input.type.kind;
    const std::string name(stem(input.name));
    if (run.phase == FORWARDED_PHASE_KIND_PREPROCESS && run.preprocess_to_files &&
        (kind == FORWARDED_INPUT_KIND_SOURCE || kind == FORWARDED_INPUT_KIND_HEADER)) {
      push_default(names, run.text_name, name + ".i");
    }
    const bool compiled = kind == FORWARDED_INPUT_KIND_SOURCE ||
                          kind == FORWARDED_INPUT_KIND_PREPROCESSED ||
                          kind == FORWARDED_INPUT_KIND_BITCODE;
    if (run.phase == FORWARDED_PHASE_KIND_ASSEMBLY && compiled) {
      push_name(names, name + (run.emit_llvm ? ".ll" : run.cl_mode ? ".asm" : ".s"));
    }
    if (run.phase == FORWARDED_PHASE_KIND_OBJECT &&
        (compiled || kind == FORWARDED_INPUT_KIND_ASM_CPP || kind == FORWARDED_INPUT_KIND_ASM)) {
      const char* suffix = run.emit_llvm ? ".bc" : run.cl_mode ? ".obj" : ".o";
      push_default(names, run.object_name, name + suffix);
    }
  }
  if (run.phase != FORWARDED_PHASE_KIND_LINK) return;
  if (run.cl_mode) {
    for (const forwarded_input& input : run.inputs) {
      if (!input.named) continue;
      push_default(names, run.program_name, std::string(stem(input.name)) + ".exe");
      break;
    }
  } else {
    push_name(names, "a.out");
  }
}

}  // namespace

bool cmdl_row_names_output(const option_row* row) {
  return row->handler == opt_h_output_name || row->primary_var == &opt_MF;
}

std::vector<const char*> cmdl_output_option_values() {
  std::vector<const char*> values;
  for (int i = 1; i < g_option_count; ++i) {
    const option_row& row = g_option_table[i];
    if (cmdl_row_names_output(&row)) values.push_back(*static_cast<char**>(row.primary_var));
  }
  return values;
}

void cmdl_check_outputs_are_no_inputs(const std::vector<const char*>& inputs,
                                      const std::vector<const char*>& outputs) {
  for (const char* output : outputs) {
    // Only a regular file that is there can be an input, whether or not it may be read; writing
    // to a device or a FIFO, or into a directory, replaces none.
    if (output == nullptr || std::strcmp(output, "-") == 0 || !hu_is_regular_file(output))
      continue;
    for (const char* input : inputs) {
      if (hu_same_file(input, output))
        du_cmdline_error(msg_id::input_file_same_as_output_file, input, output);
    }
  }
}

bool cmdl_is_forwarded_input(const char* item) { return item[0] != '-' || hu_is_readable(item); }

forwarded_outputs cmdl_forwarded_outputs(const argvec* list) {
  forwarded_run run;
  run.cl_mode = hu_driver_is_cl() != 0;
  scan_list(&run, list, run.cl_mode);
  if (!run.clang_items.empty()) {
    argvec handed{};
    for (const char* item : run.clang_items) av_push_arg(&handed, item, INPUT_KIND_ARG);
    scan_list(&run, &handed, false);
    av_free(&handed);
  }
  forwarded_outputs result;
  for (const forwarded_input& input : run.inputs) result.inputs.push_back(input.name);
  result.outputs = run.outputs;
  if (run.save_temps) push_kept_files(run, &result.outputs);
  push_default_outputs(run, &result.outputs);
  // "P" writes the text of every source into one "Fi" file: each replaces the last one's.
  if (run.preprocess_to_files && run.text_name != nullptr && !is_folder_name(run.text_name)) {
    size_t sources = 0;
    for (const forwarded_input& input : run.inputs)
      if (input.type.kind == FORWARDED_INPUT_KIND_SOURCE) ++sources;
    result.several_sources_into_one = sources > 1;
  }
  return result;
}

void cmdl_check_forwarded_run(const argvec* typed) {
  argvec list = cmdl_forwarded_arg_list(typed);
  const forwarded_outputs found = cmdl_forwarded_outputs(&list);
  if (found.several_sources_into_one)
    du_cmdline_error(msg_id::multiple_sources_option1_must_specify_dir, "Fi");
  cmdl_check_outputs_are_no_inputs(found.inputs, found.outputs);
  av_free(&list);
}
