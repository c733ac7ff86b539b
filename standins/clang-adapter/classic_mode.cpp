// The classic mode of the adapter. No classic compiler exists on this machine: the switches of its
// command that have a GNU meaning become gcc's, every other switch is ignored, and gcc (g++ for
// C++, clang 14 for LLVM bitcode) really compiles the sources, which are the items after the last
// switch. Several sources and one object become one object through "ld -r"; an object directory
// gets one object per source. The assembly goes where the command names it (a group's, each
// source's under its own name beside it), besides the object when there is one too; without
// either, each source's assembly goes to <base>.s in the current directory. The dependency
// switches write gcc's dependency file: the one named, else the name of the front end's "-o" item
// with ".d" (its target that name), else <base>.d in the current directory (target <base>.o).
// The multi-file source and clean-up lists the command names are written first, and a C++
// compile leaves a short trace file <object base>.ti beside each object. A signal that ends the
// run ends gcc first and its temporary folder goes too.
//
// KVC_STANDIN_LOG: one JSON line per run (tool, mode "classic", argv, "gcc": the compile commands
// (clang's for bitcode), "ld": the joining command or [], cwd). KVC_STANDIN_FAIL: "classic" or
// the tool's name fails the run. KVC_STANDIN_STATUS: the status to exit with instead of
// compiling. KVC_STANDIN_ASM_FALLBACK=1: a command that names a backup assembly file gets gcc's
// assembly there and no object.
#include "classic_mode.h"

#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <string>

#include "adapter_shared.h"
#include "standin_log.h"

namespace {

using strings = std::vector<std::string>;

constexpr std::string_view k_version_switch = "-mP1OPT_version=";
constexpr std::string_view k_debug_level_switch = "-mDEBUG_info_level=";

// Switches whose values are the next items: gcc gets the GNU spelling with the value, or nothing
// (an empty GNU name) and the values are skipped.
struct valued_switch {
  std::string_view name;
  std::string_view gcc_name;
  size_t values;
};

constexpr valued_switch k_valued_switches[] = {
    {"--preinclude", "-include", 1},
    {"--system_preinclude", "-include", 1},
    {"--preinclude_macros", "-imacros", 1},
    {"-isystem", "-isystem", 1},
    {"-iquote", "-iquote", 1},
    {"--use_pch", "", 1},
    {"--create_pch", "", 1},
    {"--add_dependency_file", "", 1},
    {"--pending_instantiations", "", 1},
    {"-iwithprefix", "", 1},
    {"-iwithprefixbefore", "", 1},
    {"--pe_ddir_rule", "", 3},
};

// Switches that stand alone and have one GNU spelling. Where the front end and the back end each
// get a switch for one thing (OpenMP), gcc gets its spelling once. A later "-Os" overrides the
// level that comes first.
struct plain_switch {
  std::string_view name;
  std::string_view gcc_name;
};

constexpr plain_switch k_plain_switches[] = {
    {"--no_exceptions", "-fno-exceptions"},
    {"--no_rtti", "-fno-rtti"},
    {"-u", "-funsigned-char"},
    {"--c_exceptions", "-fexceptions"},
    {"--no_common", "-fno-common"},
    {"--fshort-enums", "-fshort-enums"},
    {"--freestanding", "-ffreestanding"},
    {"--openmp", "-fopenmp"},
    {"-mPAROPT_openmp=TRUE", "-fopenmp"},
    {"--openmp_simd", "-fopenmp-simd"},
    {"--fp:fast=1", "-ffast-math"},
    {"--fp:fast=2", "-ffast-math"},
    {"-mGLOB_opt_for_size=TRUE", "-Os"},
    {"-mGLOB_no_builtin", "-fno-builtin"},
    {"-mP2OPT_strict_overflow=FALSE", "-fwrapv"},
    {"-mP2OPT_package_functions", "-ffunction-sections"},
    {"-mP2OPT_package_data", "-fdata-sections"},
    {"-mGLOB_async_unwind_tables=FALSE", "-fno-asynchronous-unwind-tables"},
    {"-mGLOB_cpu_march=native", "-march=native"},
    {"-mGLOB_cpu_x=Host", "-march=native"},
    {"-mSYMTAB_visibility=1", "-fvisibility=internal"},
    {"-mSYMTAB_visibility=2", "-fvisibility=hidden"},
    {"-mSYMTAB_visibility=3", "-fvisibility=protected"},
    {"-mSYMTAB_visibility=4", "-fvisibility=default"},
    {"-mSYMTAB_address_model=2", "-mcmodel=small"},
    {"-mSYMTAB_address_model=3", "-mcmodel=kernel"},
    {"-mSYMTAB_address_model=4", "-mcmodel=medium"},
    {"-mSYMTAB_address_model=5", "-mcmodel=large"},
};

// Switches whose attached value is a comma-separated list: gcc gets one switch a name, the GNU
// prefix and the name.
struct list_switch {
  std::string_view prefix;
  std::string_view gcc_prefix;
};

constexpr list_switch k_list_switches[] = {
    {"-mGLOB_cpu_features_csv_list=", "-m"},
    {"-mP2OPT_intrin_disable_name=", "-fno-builtin-"},
    {"-_P", "-fpack-struct="},
};

// The standard switches: the strict standard, and the GNU dialect when "--gnu_std" is there too.
struct standard_switch {
  std::string_view name;
  std::string_view strict;
  std::string_view gnu;
};

constexpr standard_switch k_standard_switches[] = {
    {"--c89", "c89", "gnu89"},         {"--c99", "c99", "gnu99"},
    {"--c11", "c11", "gnu11"},         {"--c18", "c18", "gnu18"},
    {"--c++98", "c++98", "gnu++98"},   {"--c++0x", "c++11", "gnu++11"},
    {"--c++14", "c++14", "gnu++14"},   {"--c++17", "c++17", "gnu++17"},
    {"--c++20", "c++20", "gnu++20"},
};

// "--gnu_std" without a standard switch is the C front end's GNU default.
constexpr std::string_view k_gnu_c_default = "gnu17";

enum compiler_kind {
  COMPILER_KIND_GCC,
  COMPILER_KIND_GXX,
  COMPILER_KIND_CLANG,
};

// The "--lang=" names; each is also gcc's "-x" name.
struct language {
  std::string_view name;
  compiler_kind compiler;
};

constexpr language k_languages[] = {
    {"c", COMPILER_KIND_GCC},         {"c-header", COMPILER_KIND_GCC},
    {"cpp-output", COMPILER_KIND_GCC}, {"c++", COMPILER_KIND_GXX},
    {"c++-header", COMPILER_KIND_GXX}, {"c++-cpp-output", COMPILER_KIND_GXX},
    {"ir", COMPILER_KIND_CLANG},
};

// The directories gcc and g++ search for <...> headers by themselves.
constexpr std::string_view k_gcc_system_dirs[] = {
#include "classic_c_dirs.inc"
};
constexpr std::string_view k_gxx_system_dirs[] = {
#include "classic_cxx_dirs.inc"
};

// What the stand-in reads from a classic command.
struct classic_command {
  std::string language;  // the "--lang=" name; empty: gcc goes by the file name
  std::string opt_level = "2";
  std::string_view standard;  // the standard switch; empty: none
  bool gnu_std = false;
  bool pic = false;
  bool pie = false;
  std::string debug;  // gcc's debug switch; empty: none
  std::vector<strings> options;  // the other switches for gcc, in order
  strings sources;
  std::string object;
  std::string object_dir;
  std::string asm_output;
  std::string asm_backup;
  std::string source_list;
  std::string cleanup_list;
  // The dependency switches: whether to write the file (system headers left out), its name, its
  // targets as given, and the front end's "-o" name that the defaults are made from.
  bool dependencies = false;
  bool user_dependencies = false;
  bool phony_dependencies = false;
  bool generated_dependencies = false;
  std::string dependency_file;
  std::string dependency_targets;
  std::string quoted_dependency_targets;
  std::string dependency_base;
};

// Switches whose value is the next item, read into a field.
struct valued_field_switch {
  std::string_view name;
  std::string classic_command::*field;
};

constexpr valued_field_switch k_valued_field_switches[] = {
    {"--dependency_file_name", &classic_command::dependency_file},
    {"--dependency_target_name", &classic_command::dependency_targets},
    {"--quoted_dependency_target_name", &classic_command::quoted_dependency_targets},
};

// Switches that stand alone and set a field.
struct flag_switch {
  std::string_view name;
  bool classic_command::*field;
};

constexpr flag_switch k_flag_switches[] = {
    {"--compile_dependencies", &classic_command::dependencies},
    {"-_d", &classic_command::user_dependencies},
    {"--phony_dependencies", &classic_command::phony_dependencies},
    {"--dependencies_are_generated", &classic_command::generated_dependencies},
};

// Switches whose value is attached after their prefix and read into a field.
struct prefixed_switch {
  std::string_view prefix;
  std::string classic_command::*field;
};

constexpr prefixed_switch k_prefixed_switches[] = {
    {"--lang=", &classic_command::language},
    {"-mGLOB_opt_level=", &classic_command::opt_level},
    {"-mGLOB_obj_output_file=", &classic_command::object},
    {"-mGLOB_obj_directory_name=", &classic_command::object_dir},
    {"-mGLOB_as_output_file=", &classic_command::asm_output},
    {"-mGLOB_as_output_backup_file_name=", &classic_command::asm_backup},
    {"-mGLOB_multisrc_source_file_file_name=", &classic_command::source_list},
    {"-mGLOB_multisrc_cleanup_files_file_name=", &classic_command::cleanup_list},
};

classic_command parse(const std::vector<const char*>& received) {
  classic_command c;
  for (size_t i = 1; i < received.size(); ++i) {
    const std::string_view item = received[i];
    if (item == "-" || !item.starts_with('-')) {
      c.sources.emplace_back(item);
      continue;
    }
    // Only the items after the last switch are the sources.
    c.sources.clear();
    const auto valued = std::ranges::find(k_valued_switches, item, &valued_switch::name);
    if (valued != std::ranges::end(k_valued_switches)) {
      if (i + valued->values >= received.size()) break;
      if (!valued->gcc_name.empty()) {
        c.options.push_back({std::string(valued->gcc_name), received[i + 1]});
      }
      i += valued->values;
      continue;
    }
    const auto field = std::ranges::find(k_valued_field_switches, item, &valued_field_switch::name);
    if (field != std::ranges::end(k_valued_field_switches)) {
      if (i + 1 >= received.size()) break;
      c.*field->field = received[++i];
      continue;
    }
    const auto flag = std::ranges::find(k_flag_switches, item, &flag_switch::name);
    if (flag != std::ranges::end(k_flag_switches)) {
      c.*flag->field = true;
      continue;
    }
    const auto plain = std::ranges::find(k_plain_switches, item, &plain_switch::name);
    if (plain != std::ranges::end(k_plain_switches)) {
      const strings option{std::string(plain->gcc_name)};
      if (std::ranges::find(c.options, option) == c.options.end()) c.options.push_back(option);
      continue;
    }
    const auto list = std::ranges::find_if(k_list_switches, [item](const list_switch& l) {
      return item.starts_with(l.prefix);
    });
    if (list != std::ranges::end(k_list_switches)) {
      std::string_view names = item.substr(list->prefix.size());
      while (!names.empty()) {
        const std::string_view name = names.substr(0, names.find(','));
        if (!name.empty()) c.options.push_back({std::string(list->gcc_prefix) + std::string(name)});
        names.remove_prefix(std::min(names.size(), name.size() + 1));
      }
      continue;
    }
    const auto standard = std::ranges::find(k_standard_switches, item, &standard_switch::name);
    if (standard != std::ranges::end(k_standard_switches)) {
      c.standard = item;
      continue;
    }
    const auto prefixed = std::ranges::find_if(k_prefixed_switches, [item](const auto& p) {
      return item.starts_with(p.prefix);
    });
    if (prefixed != std::ranges::end(k_prefixed_switches)) {
      c.*prefixed->field = item.substr(prefixed->prefix.size());
      continue;
    }
    const bool attached = item.size() > 2;
    if (item == "--gnu_std") {
      c.gnu_std = true;
    } else if (item.starts_with("-D") && attached) {
      // gcc predefines some of the classic macro set (__GNUC__, __LONG_MAX__, ...): undefined
      // first, such a macro is defined again without a "redefined" warning.
      if (const std::string_view name = reserved_macro(item); !name.empty()) {
        c.options.push_back({"-U" + std::string(name)});
      }
      c.options.push_back({std::string(item)});
    } else if ((item.starts_with("-U") || item.starts_with("-I")) && attached) {
      c.options.push_back({std::string(item)});
    } else if (item.starts_with("-o") && attached) {
      // The front end's "-o" item: the output the dependency file and target are named after;
      // standard output ("-") names none.
      if (item != "-o-") c.dependency_base = item.substr(2);
    } else if (item == "-mGLOB_position_independent_code") {
      c.pic = true;
    } else if (item == "-mGLOB_position_independent_executable") {
      c.pie = true;
    } else if (item == "-mP3OPT_emit_line_numbers") {
      if (c.debug.empty()) c.debug = "-g";
    } else if (item.starts_with(k_debug_level_switch)) {
      // The level follows the line-number switch: "-g0" asks for none at all.
      c.debug = "-g" + std::string(item.substr(k_debug_level_switch.size()));
    }
  }
  return c;
}

compiler_kind compiler_for(const classic_command& c) {
  const auto lang = std::ranges::find(k_languages, c.language, &language::name);
  return lang == std::ranges::end(k_languages) ? COMPILER_KIND_GCC : lang->compiler;
}

bool cxx_mode(const classic_command& c) { return compiler_for(c) == COMPILER_KIND_GXX; }

// The -std= value of the standard switches; empty: gcc's default.
std::string_view gcc_standard(const classic_command& c) {
  const auto s = std::ranges::find(k_standard_switches, c.standard, &standard_switch::name);
  if (s != std::ranges::end(k_standard_switches)) return c.gnu_std ? s->gnu : s->strict;
  return c.gnu_std && !cxx_mode(c) ? k_gnu_c_default : std::string_view();
}

// The path with every link and "." or ".." resolved; empty when it does not exist.
std::string resolved_path(std::string_view path) {
  char* resolved = realpath(std::string(path).c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string text = resolved;
  std::free(resolved);
  return text;
}

// True when dir is one of the directories the compiler searches for <...> headers by itself.
bool searched_by_itself(compiler_kind compiler, const std::string& dir) {
  const std::string resolved = resolved_path(dir);
  if (resolved.empty()) return false;
  const std::span<const std::string_view> own =
      compiler == COMPILER_KIND_GXX ? std::span<const std::string_view>(k_gxx_system_dirs)
                                    : std::span<const std::string_view>(k_gcc_system_dirs);
  return std::ranges::any_of(
      own, [&resolved](std::string_view own_dir) { return resolved_path(own_dir) == resolved; });
}

// True when path is the header that gcc includes before every hosted compile by itself
// (stdc-predef.h of a directory it searches): named again, it would be read twice and listed as
// a user header in the dependencies.
bool preincluded_by_itself(const classic_command& c, compiler_kind compiler,
                           std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || path.substr(slash + 1) != "stdc-predef.h") return false;
  if (std::ranges::find(c.options, strings{"-ffreestanding"}) != c.options.end()) return false;
  return searched_by_itself(compiler, std::string(path.substr(0, slash)));
}

// A path's last component without its suffix.
std::string base_of(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
  return std::string(path);
}

// path with its suffix replaced by suffix (the directory kept).
std::string with_suffix(std::string_view path, std::string_view suffix) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash + 1)) {
    path = path.substr(0, dot);
  }
  return std::string(path) + std::string(suffix);
}

// One compile: a source to an object ("-c") or to assembly ("-S"); an empty output leaves the
// name to the compiler (standard input's assembly goes to standard output).
struct compile_step {
  std::string source;
  std::string output;
  bool object;
  bool dependencies = false;  // the step writes the dependency file the command asks for
};

// gcc's dependency switches for a source, as the command asks for them.
strings dependency_options(const classic_command& c, const std::string& source) {
  strings options{c.user_dependencies ? "-MMD" : "-MD", "-MF"};
  if (!c.dependency_file.empty()) {
    options.push_back(c.dependency_file);
  } else if (!c.dependency_base.empty()) {
    options.push_back(with_suffix(c.dependency_base, ".d"));
  } else {
    options.push_back(base_of(source) + ".d");
  }
  if (!c.dependency_targets.empty()) options.insert(options.end(), {"-MT", c.dependency_targets});
  if (!c.quoted_dependency_targets.empty())
    options.insert(options.end(), {"-MQ", c.quoted_dependency_targets});
  if (c.dependency_targets.empty() && c.quoted_dependency_targets.empty()) {
    options.emplace_back("-MT");
    options.push_back(c.dependency_base.empty() ? base_of(source) + ".o" : c.dependency_base);
  }
  if (c.phony_dependencies) options.emplace_back("-MP");
  if (c.generated_dependencies) options.emplace_back("-MG");
  return options;
}

strings compile_command(const classic_command& c, const compile_step& step) {
  const compiler_kind compiler = compiler_for(c);
  strings cmd;
  switch (compiler) {
    case COMPILER_KIND_GCC: cmd.emplace_back(KVC_CLASSIC_GCC); break;
    case COMPILER_KIND_GXX: cmd.emplace_back(KVC_CLASSIC_GXX); break;
    case COMPILER_KIND_CLANG: cmd.push_back(std::string(KVC_REAL_CLANG_DIR) + "/clang"); break;
  }
  cmd.push_back("-O" + c.opt_level);
  if (c.pic) cmd.emplace_back("-fPIC");
  if (c.pie) cmd.emplace_back("-fPIE");
  if (!c.debug.empty()) cmd.push_back(c.debug);
  if (compiler != COMPILER_KIND_CLANG) {
    if (const std::string_view standard = gcc_standard(c); !standard.empty()) {
      cmd.push_back("-std=" + std::string(standard));
    }
    for (const strings& option : c.options) {
      // A directory the compiler searches by itself stays where it searches it: named again
      // with "-isystem", it would come before the C++ library's directories, whose headers
      // reach it with "#include_next".
      if (option.size() == 2 && option[0] == "-isystem" && searched_by_itself(compiler, option[1])) {
        continue;
      }
      if (option.size() == 2 && option[0] == "-include" &&
          preincluded_by_itself(c, compiler, option[1])) {
        continue;
      }
      cmd.insert(cmd.end(), option.begin(), option.end());
    }
  }
  if (step.dependencies) {
    const strings options = dependency_options(c, step.source);
    cmd.insert(cmd.end(), options.begin(), options.end());
  }
  cmd.emplace_back(step.object ? "-c" : "-S");
  if (!step.output.empty()) {
    cmd.emplace_back("-o");
    cmd.push_back(step.output);
  }
  if (!c.language.empty()) {
    cmd.emplace_back("-x");
    cmd.push_back(c.language);
  }
  cmd.push_back(step.source);
  return cmd;
}

// What the run writes: the compiles, and the "ld -r" that joins their objects into one (empty
// when there is none).
struct classic_plan {
  std::vector<compile_step> steps;
  strings join;
  std::string temp_dir;  // the joined objects' private folder; empty: none
  strings outputs;       // what the group leaves behind
  strings traces;        // the trace files of a C++ compile
};

// Makes the plan; false (reported) when the command cannot be compiled.
bool make_plan(std::string_view tool, const classic_command& c, classic_plan& plan) {
  const std::string t(tool);
  if (c.sources.empty()) {
    std::fprintf(stderr, "%s: the classic command names no source\n", t.c_str());
    return false;
  }
  const char* fallback = std::getenv("KVC_STANDIN_ASM_FALLBACK");
  if (fallback != nullptr && std::strcmp(fallback, "1") == 0 && !c.asm_backup.empty()) {
    if (c.sources.size() != 1) {
      std::fprintf(stderr, "%s: one backup assembly file cannot hold %zu sources\n", t.c_str(),
                   c.sources.size());
      return false;
    }
    plan.steps.push_back({c.sources[0], c.asm_backup, false});
  } else if (!c.object_dir.empty()) {
    for (const std::string& source : c.sources) {
      plan.steps.push_back({source, c.object_dir + "/" + base_of(source) + ".o", true});
    }
  } else if (!c.object.empty() && c.sources.size() == 1) {
    plan.steps.push_back({c.sources[0], c.object, true});
  } else if (!c.object.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                      "/kvc-classic-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
      std::fprintf(stderr, "%s: cannot make a temporary folder: %s\n", t.c_str(),
                   std::strerror(errno));
      return false;
    }
    plan.temp_dir = dir;
    plan.join = {KVC_CLASSIC_LD, "-r", "-o", c.object};
    for (size_t i = 0; i < c.sources.size(); ++i) {
      const std::string member = dir + "/" + std::to_string(i) + "-" + base_of(c.sources[i]) + ".o";
      plan.steps.push_back({c.sources[i], member, true});
      plan.join.push_back(member);
    }
  } else if (c.asm_output.empty()) {
    for (const std::string& source : c.sources) {
      plan.steps.push_back({source, source == "-" ? "" : base_of(source) + ".s", false});
    }
  }
  // The named assembly comes first; the object, when there is one, is compiled from the source
  // too. A group names its first source's assembly: each source's goes beside it under its own
  // name.
  if (!c.asm_output.empty()) {
    std::vector<compile_step> listings;
    if (c.sources.size() == 1) {
      listings.push_back({c.sources[0], c.asm_output, false});
    } else {
      const size_t slash = c.asm_output.rfind('/');
      const std::string dir = slash == std::string::npos ? "" : c.asm_output.substr(0, slash + 1);
      for (const std::string& source : c.sources)
        listings.push_back({source, dir + base_of(source) + ".s", false});
    }
    plan.steps.insert(plan.steps.begin(), listings.begin(), listings.end());
  }
  // Each source's dependencies are written once: by its object's compile, else its assembly's.
  if (c.dependencies) {
    for (compile_step& step : plan.steps) {
      const bool has_object = std::ranges::any_of(plan.steps, [&step](const compile_step& other) {
        return other.object && other.source == step.source;
      });
      step.dependencies = step.object == has_object;
    }
  }

  strings objects;
  if (!plan.join.empty()) {
    plan.outputs.push_back(c.object);
    objects.push_back(c.object);
  } else {
    for (const compile_step& step : plan.steps) {
      if (!step.output.empty()) plan.outputs.push_back(step.output);
      if (step.object) objects.push_back(step.output);
    }
  }
  // The assembly fallback writes no object, but the driver still names one.
  if (objects.empty() && !c.object.empty()) objects.push_back(c.object);
  if (cxx_mode(c)) {
    for (const std::string& object : objects) plan.traces.push_back(with_suffix(object, ".ti"));
  }
  return true;
}

// Writes lines to path; false (reported) when it cannot.
bool write_lines(std::string_view tool, const std::string& path, const strings& lines) {
  std::ofstream out(path, std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
  out.close();
  if (out) return true;
  std::fprintf(stderr, "%s: cannot write %s\n", std::string(tool).c_str(), path.c_str());
  return false;
}

// The multi-file lists the command names: the source list starts with a line naming the whole
// group, then one source a line; the clean-up list names what the group leaves behind.
bool write_group_lists(std::string_view tool, const classic_command& c, const classic_plan& plan) {
  if (!c.source_list.empty()) {
    std::string group;
    for (const std::string& source : c.sources) group += (group.empty() ? "" : " ") + source;
    strings lines{group};
    lines.insert(lines.end(), c.sources.begin(), c.sources.end());
    if (!write_lines(tool, c.source_list, lines)) return false;
  }
  return c.cleanup_list.empty() || write_lines(tool, c.cleanup_list, plan.outputs);
}

// Runs cmd (item 0 a path) and waits for it and what it started; its exit status, 128 + the
// signal of a killed child, or 127 when it cannot start.
int run_child(std::string_view tool, const strings& cmd) {
  std::vector<char*> argv;
  for (const std::string& item : cmd) argv.push_back(const_cast<char*>(item.c_str()));
  argv.push_back(nullptr);
  const int status = run_and_wait_all(tool, argv.data());
  if (status < 0) return 127;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 127;
}

void remove_temp_dir(const classic_plan& plan) {
  if (plan.temp_dir.empty()) return;
  for (const std::string& member : plan.join) {
    if (member.starts_with(plan.temp_dir + "/")) unlink(member.c_str());
  }
  rmdir(plan.temp_dir.c_str());
}

int compile(std::string_view tool, const classic_command& c, const classic_plan& plan) {
  for (const compile_step& step : plan.steps) {
    if (const int status = run_child(tool, compile_command(c, step))) return status;
  }
  if (!plan.join.empty()) {
    if (const int status = run_child(tool, plan.join)) return status;
  }
  // The C++ front end's trace file, which the driver then puts under its own header.
  strings trace{"classic compiler stand-in trace"};
  for (const std::string& path : plan.traces) {
    if (!write_lines(tool, path, trace)) return 1;
  }
  return 0;
}

}  // namespace

bool is_classic_command(const std::vector<const char*>& received) {
  if (received.size() < 2) return false;
  const std::string_view first = received[1];
  if (first == "-cc1" || first == "-cc1as") return false;
  return std::ranges::any_of(received.begin() + 1, received.end(), [](std::string_view a) {
    return a.starts_with(k_version_switch);
  });
}

int run_classic(std::string_view tool, const std::vector<const char*>& received) {
  // Before the temporary folder is made: a signal then ends gcc first, and the folder goes too.
  pass_signals_to_children();
  const classic_command c = parse(received);
  classic_plan plan;
  const bool planned = make_plan(tool, c, plan);

  standin_log_line run_log(tool);
  run_log.add_string("mode", "classic");
  run_log.add_list("argv", received);
  std::vector<strings> compiles;
  for (const compile_step& step : plan.steps) compiles.push_back(compile_command(c, step));
  run_log.add_lists("gcc", compiles);
  run_log.add_list("ld", plan.join);
  run_log.write();
  if (!planned) return 1;

  int status = 0;
  if (!write_group_lists(tool, c, plan) || fails_on_request(tool, tool) ||
      fails_on_request(tool, "classic")) {
    status = 1;
  } else if (const std::optional<int> requested = requested_status(tool)) {
    status = *requested;
  } else {
    status = compile(tool, c, plan);
  }
  remove_temp_dir(plan);
  end_if_signalled();
  return status;
}
