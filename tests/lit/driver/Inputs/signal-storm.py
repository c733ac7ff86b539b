#!/usr/bin/env python3
# signal-storm.py DRIVER SOURCE RUNS: runs "DRIVER -c SOURCE" RUNS times in eight parallel loops,
# each run in a folder of its own with a private TMPDIR and sent SIGTERM 0.5 to 60 ms after its
# start. Prints the exit statuses seen (a negative one: ended by that signal), then what the runs
# left behind in their temporary folders under the driver's name (its private folder). The tools
# it starts have races of their own (a compiler killed between creating its partial output and
# registering it for removal leaves it behind even when run directly), which are not counted.
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

driver, source, runs = sys.argv[1], os.path.abspath(sys.argv[2]), int(sys.argv[3])
program = os.path.basename(driver)
loops = 8
statuses = set()
left = []
lock = threading.Lock()


def loop(index):
    rng = random.Random(index)
    for run in range(runs // loops):
        work = tempfile.mkdtemp(prefix="storm")
        tmp = os.path.join(work, "tmp")
        os.mkdir(tmp)
        env = dict(os.environ, TMPDIR=tmp, TMP=tmp, TEMP=tmp)
        child = subprocess.Popen([driver, "-c", source], cwd=work, env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Spread evenly over the orders of magnitude, so that the start-up is hit as often as
        # the wait for the compiler.
        time.sleep(0.0005 * 120 ** rng.random())
        child.send_signal(signal.SIGTERM)
        status = child.wait()
        found = [name for name in os.listdir(tmp) if name.startswith(program)]
        with lock:
            statuses.add(status)
            left.extend(found)
        shutil.rmtree(work)


threads = [threading.Thread(target=loop, args=(i,)) for i in range(loops)]
for t in threads:
    t.start()
for t in threads:
    t.join()
print("statuses:" + "".join(f" {s}" for s in sorted(statuses)))
print("left:" + "".join(f" {name}" for name in sorted(left)))
