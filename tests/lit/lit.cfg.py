# lit configuration: every suite runs the programs of the staged install tree.
import os
import subprocess
import lit.formats

config.name = "korva"
config.test_format = lit.formats.ShTest(execute_external=True)
config.suffixes = [".test"]
config.excludes = ["Inputs"]

params = lit_config.params
stage = params.get("stage")
tools = params.get("tools")
llvm_bin = params.get("llvm_bin", "/usr/lib/llvm-14/bin")
if not stage or not tools:
    lit_config.fatal("run through <build>/run-lit or ctest: the stage and tools parameters are required")

config.test_source_root = os.path.dirname(__file__)
config.test_exec_root = params.get("exec_root", os.path.join(stage, "..", "tests", "lit"))

# FileCheck, not and count come from LLVM; the rest of PATH stays as it is.
config.environment["PATH"] = os.pathsep.join([llvm_bin, os.environ.get("PATH", "")])
for var in ("HOME", "TMPDIR", "LANG", "LC_ALL"):
    if var in os.environ:
        config.environment[var] = os.environ[var]
# The driver keeps its strings until exit by design; leaks are not reported.
config.environment["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=0"
config.environment["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1"

bin_dir = os.path.join(stage, "bin")
config.substitutions.append(("%stage", stage))
config.substitutions.append(("%kvc-cc", os.path.join(bin_dir, "kvc-cc")))
config.substitutions.append(("%kvc-cl", os.path.join(bin_dir, "kvc-cl")))
config.substitutions.append(("%kvcpp", os.path.join(bin_dir, "kvcpp")))
config.substitutions.append(("%kvc-sup", os.path.join(tools, "kvc-sup")))
config.substitutions.append(("%kvkc64", os.path.join(bin_dir, "kvkc64")))
config.substitutions.append(("%kvc", os.path.join(bin_dir, "kvc")))
config.substitutions.append(("%tools", tools))

if params.get("sanitize") in ("1", "ON", "TRUE", "true"):
    config.available_features.add("sanitize")

# "%unprivileged <command>" runs the command bound by the files' permission bits, as any user but
# root is: for root it runs without the capabilities that read and write past them. Where they
# cannot be dropped the command runs as it is.
unprivileged = ""
if os.geteuid() == 0:
    drop = ["setpriv", "--bounding-set=-dac_override,-dac_read_search"]
    try:
        if subprocess.run(drop + ["true"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            unprivileged = " ".join(drop)
    except OSError:
        pass
config.substitutions.append(("%unprivileged", unprivileged))
