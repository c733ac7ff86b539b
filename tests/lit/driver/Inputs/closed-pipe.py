#!/usr/bin/env python3
# closed-pipe.py COMMAND...: runs COMMAND with its standard output and error on a pipe whose
# reading end is already closed (as "COMMAND 2>&1 | head -c 10" once head is gone), with the
# default action for SIGPIPE as a shell gives it, and prints how it ended: "status N", or
# "signal N" when a signal ended it.
import os
import subprocess
import sys

read_end, write_end = os.pipe()
os.close(read_end)
status = subprocess.run(sys.argv[1:], stdout=write_end, stderr=write_end).returncode
print(f"signal {-status}" if status < 0 else f"status {status}")
