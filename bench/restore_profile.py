"""Where a backup's and a restore's time goes between the program and the server, on one
connection and on several: wall time, the CPU time of sorvane-tool and of the server, the
machine's cores busy on average (all processes, as /proc/stat counts them) and the time they
waited for the disk. With --perf, perf records the server during each restore and the report's
top symbols are printed. Runs inside scripts/sandbox-server.sh.

    restore_profile.py SORVANE_TOOL MEGABYTES CONNECTIONS... [--perf]"""
import os
import shutil
import subprocess
import sys
import threading
import time

from bench_server import DB, TOOL_LOGIN, bench_session, checksums, create_database, settle

TICKS = os.sysconf('SC_CLK_TCK')


def cpu_seconds(pid):
    """User and system CPU seconds of a running process."""
    with open(f'/proc/{pid}/stat') as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def machine_ticks():
    """(busy, iowait, all) ticks of every core together since boot."""
    with open('/proc/stat') as f:
        values = [int(v) for v in f.readline().split()[1:]]
    idle, iowait = values[3], values[4]
    return sum(values) - idle - iowait, iowait, sum(values)


def profiled(command, server_pid, perf_file=None):
    """Runs the command and answers wall seconds, its CPU seconds, the server's CPU seconds, the
    cores busy on average and the share of time spent waiting for the disk."""
    settle()
    recorder = None
    if perf_file:
        recorder = subprocess.Popen(['perf', 'record', '-g', '-q', '-o', perf_file, '-p', str(server_pid)],
                                    stderr=subprocess.DEVNULL)
        time.sleep(0.5)
    server_before, machine_before = cpu_seconds(server_pid), machine_ticks()
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    server, machine = cpu_seconds(server_pid) - server_before, machine_ticks()
    if recorder:
        recorder.send_signal(2)
        recorder.wait()
    if status != 0:
        sys.exit('failed: ' + ' '.join(command))
    busy, iowait, total = (after - before for after, before in zip(machine, machine_before))
    cores = os.cpu_count()
    return wall, usage.ru_utime + usage.ru_stime, server, cores * busy / total, iowait / total


def perf_top(perf_file, lines=25):
    report = subprocess.run(['perf', 'report', '-i', perf_file, '--no-children', '--stdio', '--sort', 'symbol',
                             '--percent-limit', '1.5', '-g', 'none'], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL).stdout.decode()
    return [line for line in report.splitlines() if line.strip() and not line.startswith('#')][:lines]


def main():
    arguments = [a for a in sys.argv[1:] if a != '--perf']
    use_perf = '--perf' in sys.argv
    tool, megabytes, counts = arguments[0], int(arguments[1]), arguments[2:]
    server_pid = int(os.environ['SORVANE_SANDBOX_PID'])
    with bench_session('sorvane-profile-') as scratch:
        create_database(DB, megabytes)
        original = checksums(DB)
        print(f'{megabytes} MB generated; {os.cpu_count()} cores; load average {os.getloadavg()[0]:.1f} at the start')
        for count in counts:
            folder = os.path.join(scratch, count)
            shutil.rmtree(folder, ignore_errors=True)
            options = ['--connections', count] + TOOL_LOGIN
            for kind, command in (('backup', [tool, 'backup', DB, '--folder', folder, '--undated'] + options),
                                  ('restore', [tool, 'restore', DB, '--folder', folder] + options)):
                perf_file = os.path.join(scratch, f'{kind}-{count}.perf') if use_perf and kind == 'restore' else None
                wall, program, server, busy, iowait = profiled(command, server_pid, perf_file)
                print(f'{kind} on {count} connection(s): {wall:.1f} s; sorvane-tool {program:.1f} s CPU, '
                      f'server {server:.1f} s CPU ({server / wall:.2f} cores); machine {busy:.2f} cores busy, '
                      f'{iowait:.0%} waiting for the disk', flush=True)
                if perf_file:
                    print('  the server\'s time by function (perf, self time):')
                    for line in perf_top(perf_file):
                        print('   ', line.strip())
            if checksums(DB) != original:
                sys.exit('the restored data differs from the original')


if __name__ == '__main__':
    main()
