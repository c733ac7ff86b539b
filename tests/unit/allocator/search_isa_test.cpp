// Run searches as seen in the machine code of this test program (which links the allocator's
// objects): wide instructions only inside the named routines, and a table slot for every name.
#include "allocator/search_fixtures.h"

#include <sys/wait.h>

#include <map>
#include <set>
#include <sstream>

namespace {

// Runs a tool and returns its standard output; false when it cannot run or fails.
bool run_capture(const std::vector<std::string> &args, std::string *out) {
  int fds[2];
  if (pipe(fds) != 0)
    return false;
  pid_t pid = fork();
  if (pid < 0)
    return false;
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char *> argv;
    for (const std::string &a : args)
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  char buf[65536];
  ssize_t got;
  while ((got = read(fds[0], buf, sizeof buf)) > 0)
    out->append(buf, static_cast<size_t>(got));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string self_path() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool is_search_routine(const std::string &name) { return name.rfind("alc_find_run_", 0) == 0; }

// VEX-encoded instructions (their mnemonics start with v), ymm registers and popcnt. tzcnt is not
// looked for: a plain bsf with a rep prefix disassembles as tzcnt and runs anywhere.
bool is_wide_instruction(const std::string &mnemonic, const std::string &operands) {
  return (mnemonic.size() > 1 && mnemonic[0] == 'v' && mnemonic != "verr" && mnemonic != "verw") ||
         operands.find("%ymm") != std::string::npos || mnemonic == "popcnt";
}

TEST(AllocatorSearchIsa, WideInstructionsOnlyInsideTheSearchRoutines) {
  std::string dump;
  if (!run_capture({"objdump", "-d", "--no-show-raw-insn", self_path()}, &dump))
    GTEST_SKIP() << "objdump is not available";
  std::istringstream in(dump);
  std::string line, function;
  std::set<std::string> routines_with_wide, others_with_wide, routines;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == ':' && line.find(" <") != std::string::npos) {
      size_t open = line.find(" <");
      function = line.substr(open + 2, line.size() - open - 4);
      if (is_search_routine(function))
        routines.insert(function);
      continue;
    }
    size_t tab = line.find(":\t");
    if (tab == std::string::npos)
      continue;
    std::istringstream insn(line.substr(tab + 2));
    std::string mnemonic, operands;
    insn >> mnemonic;
    std::getline(insn, operands);
    if (is_wide_instruction(mnemonic, operands))
      (is_search_routine(function) ? routines_with_wide : others_with_wide).insert(function);
  }
  for (const std::string &f : others_with_wide)
    ADD_FAILURE() << "wide instructions outside the search routines, in " << f;
  EXPECT_GE(routines.size(), 233u);
  EXPECT_FALSE(routines_with_wide.empty());
}

// Every slot holds the routine that bears its length's name.
TEST(AllocatorSearchIsa, EverySlotHoldsTheRoutineOfItsName) {
  std::string symbols;
  if (!run_capture({"nm", "--defined-only", self_path()}, &symbols))
    GTEST_SKIP() << "nm is not available";
  std::map<uintptr_t, std::string> by_address;
  uintptr_t fill_address = 0;
  std::istringstream in(symbols);
  std::string address, kind, name;
  while (in >> address >> kind >> name) {
    uintptr_t a = std::stoull(address, nullptr, 16);
    if (is_search_routine(name))
      by_address[a] = name;
    if (name == "_Z21alc_fill_search_tableP14find_run_table")
      fill_address = a;
  }
  ASSERT_NE(fill_address, 0u);
  // Where the program was loaded: the distance between the symbol's value and its address.
  uintptr_t bias = reinterpret_cast<uintptr_t>(&alc_fill_search_table) - fill_address;
  auto name_of = [&](const void *fn) {
    auto it = by_address.find(reinterpret_cast<uintptr_t>(fn) - bias);
    return it == by_address.end() ? std::string("(unknown)") : it->second;
  };
  const find_run_table &table = search_table();
  for (uint64_t n : search_fixed_lengths())
    EXPECT_EQ(name_of(reinterpret_cast<const void *>(search_routine(n))),
              "alc_find_run_" + std::to_string(n));
  EXPECT_EQ(name_of(reinterpret_cast<const void *>(table.general)), "alc_find_run_general");
  EXPECT_EQ(by_address.size(), 233u);
}

} // namespace
