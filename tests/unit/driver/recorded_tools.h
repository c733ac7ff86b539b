// Shared by the tests of the tool runners: recording programs put in the place of the tools the
// driver starts (each run is written down with the items it got, an argument file's items too),
// and PATH led by a folder for as long as a test needs it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/test_helpers.h"

// One run of a recording program.
struct recorded_run {
  std::string program;   // as the runner named it
  strings items;         // the items after it, or the argument file's lines
  bool argfile = false;  // the items came in one "@file" argument
};

class tool_recorder {
 public:
  scratch_dir dir;

  // A program at dir/<relative> that records each run and exits with the number written in
  // <its path>.status (0 without that file). Returns its path.
  std::string tool(const std::string& relative) const {
    const std::string path = dir.path + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return dir.script(relative,
                      "{\n"
                      "  printf 'run %s\\n' \"$0\"\n"
                      "  for a in \"$@\"; do\n"
                      "    case \"$a\" in\n"
                      "      @*) printf 'argfile\\n'\n"
                      "          while IFS= read -r l || [ -n \"$l\" ]; do printf 'item %s\\n' \"$l\"; "
                      "done < \"${a#@}\";;\n"
                      "      *) printf 'item %s\\n' \"$a\";;\n"
                      "    esac\n"
                      "  done\n"
                      "} >> '" + runs_file() + "'\n"
                      "if [ -f \"$0.status\" ]; then exit \"$(cat \"$0.status\")\"; fi\n"
                      "exit 0");
  }

  static void set_status(const std::string& tool_path, int status) {
    std::ofstream(tool_path + ".status") << status << "\n";
  }

  // The runs so far, in order; clear() forgets them.
  std::vector<recorded_run> runs() const {
    std::vector<recorded_run> out;
    std::ifstream in(runs_file());
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("run ", 0) == 0) {
        out.push_back(recorded_run{line.substr(4), {}, false});
      } else if (!out.empty() && line == "argfile") {
        out.back().argfile = true;
      } else if (!out.empty() && line.rfind("item ", 0) == 0) {
        out.back().items.push_back(line.substr(5));
      }
    }
    return out;
  }
  void clear() const { std::filesystem::remove(runs_file()); }

 private:
  std::string runs_file() const { return dir.path + "/runs"; }
};

// PATH starts with a folder until the end of the scope.
class path_led_by {
 public:
  explicit path_led_by(const std::string& folder) {
    const char* old = std::getenv("PATH");
    had_ = old != nullptr;
    if (had_) saved_ = old;
    setenv("PATH", (folder + (had_ ? ":" + saved_ : "")).c_str(), 1);
  }
  ~path_led_by() {
    if (had_) {
      setenv("PATH", saved_.c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }
  path_led_by(const path_led_by&) = delete;
  path_led_by& operator=(const path_led_by&) = delete;

 private:
  bool had_ = false;
  std::string saved_;
};
