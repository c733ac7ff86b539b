# Shared by the benchmark scripts: one timed run of a command that must succeed.
import subprocess
import sys
import time


def timed_run(argv, cwd, env, script):
    """Wall time of one run; a failing command ends the benchmark with its error output."""
    start = time.perf_counter()
    result = subprocess.run(argv, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"{script}: {' '.join(argv[:3])} failed:\n{result.stderr}")
    return elapsed
