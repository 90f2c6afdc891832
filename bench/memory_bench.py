"""The program's peak memory in a backup and a restore of one table, and of the same table four
times as large: a program that holds a row at a time stays at the same peak. Runs inside
scripts/sandbox-server.sh.

    memory_bench.py SORVANE_TOOL ROWS"""
import os
import resource
import shutil
import subprocess
import sys

from bench_server import TOOL_LOGIN, bench_session, client
from export_bench import CONNECTIONS

DB = 'sorvane_memory'


def peak_kb(command):
    """Peak resident memory of the command, in kB (the largest child's so far: each call measures
    in a child of its own)."""
    read, write = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read)
        done = subprocess.run(command, stdout=subprocess.DEVNULL)
        os.write(write, f'{done.returncode} {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}'.encode())
        os._exit(0)
    os.close(write)
    with os.fdopen(read) as answer:
        status, peak = answer.read().split()
    os.waitpid(pid, 0)
    if status != '0':
        sys.exit('failed: ' + ' '.join(command))
    return int(peak)


def main():
    tool, rows = sys.argv[1], int(sys.argv[2])
    with bench_session('sorvane-memory-bench-') as scratch:
        print(f'peak resident memory of sorvane-tool, {CONNECTIONS} connections (kB)')
        for factor in (1, 4):
            count = rows * factor
            client(f'DROP DATABASE IF EXISTS {DB}; CREATE DATABASE {DB}; USE {DB}; '
                   f'CREATE TABLE t (id INT PRIMARY KEY, text VARCHAR(255), data BLOB) ENGINE=InnoDB; '
                   f"INSERT INTO t SELECT seq, REPEAT(CONCAT('row ', seq), 10), RANDOM_BYTES(1000) "
                   f'FROM seq_1_to_{count};')
            folder = os.path.join(scratch, str(factor))
            shutil.rmtree(folder, ignore_errors=True)
            options = ['--connections', str(CONNECTIONS)] + TOOL_LOGIN
            backup = peak_kb([tool, 'backup', DB, '--folder', folder, '--undated'] + options)
            size = os.path.getsize(os.path.join(folder, 't.txt')) / 1e6
            restore = peak_kb([tool, 'restore', DB, '--folder', folder] + options)
            print(f'  {count} rows ({size:.0f} MB data file): backup {backup} kB, restore {restore} kB', flush=True)
        client(f'DROP DATABASE IF EXISTS {DB};')


if __name__ == '__main__':
    main()
