"""Packs and unpacks a 256 MB folder of table-like files with sorvane-tool, with Info-ZIP (zip -6 -j,
unzip) and with 7-Zip packing on every core (7zz a -tzip -mx=5) in the same run, and reports the time
and size ratios against the goals, with the CPU time each tool took beside its wall time."""
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


GOAL_PACK_SPEED = 1.5   # sorvane-tool pack at least this many times as fast as zip -6
GOAL_SIZE = 1.02        # and its archive at most this much larger
GOAL_PACK_SPEED_MT = 1.0  # and at least as fast as 7-Zip on as many cores
GOAL_UNPACK_SPEED = 1.0  # sorvane-tool unpack at least as fast as unzip
CORES = len(os.sched_getaffinity(0))


def timed(command):
    """Wall seconds, CPU seconds (user and system) and peak resident memory (MB) of one run."""
    os.sync()  # earlier runs' written data must not be flushed on this run's time
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit('failed: ' + ' '.join(command))
    return seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def fresh(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


def same_tree(left, right):
    names = sorted(os.listdir(left))
    if names != sorted(os.listdir(right)):
        return False
    _, mismatch, errors = filecmp.cmpfiles(left, right, names, shallow=False)
    return not mismatch and not errors


def main():
    tool, megabytes, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    with tempfile.TemporaryDirectory(prefix='sorvane-archive-bench-') as scratch:
        folder = os.path.join(scratch, 'tables')
        # Generated in a process of its own: a child's peak memory counts its parent's at the fork.
        here = os.path.dirname(os.path.abspath(__file__))
        subprocess.run([sys.executable, '-c', 'import sys; sys.path.insert(0, sys.argv[1]); '
                        'from table_folder import make_table_folder; make_table_folder(sys.argv[2], int(sys.argv[3]))',
                        here, folder, str(megabytes)], check=True)
        files = sorted(os.path.join(folder, name) for name in os.listdir(folder))
        for path in files:  # both tools start from a warm cache
            with open(path, 'rb') as f:
                while f.read(1 << 20):
                    pass
        ours, peer = os.path.join(scratch, 'ours.zip'), os.path.join(scratch, 'peer.zip')
        peer_mt = os.path.join(scratch, 'peer-7z.zip')
        out_ours, out_peer = os.path.join(scratch, 'out-ours'), os.path.join(scratch, 'out-peer')
        times = {name: [] for name in ('pack', 'zip', '7zz', 'unpack', 'unzip')}
        cpu = {name: [] for name in times}
        peaks = {}
        _, _, floor = timed(['true'])

        def run_all(runs, round_number, make_folder):
            for name, out, command in runs[round_number % len(runs):] + runs[:round_number % len(runs)]:
                fresh(out)
                if make_folder:
                    os.mkdir(out)
                seconds, cpu_seconds, peak = timed(command)
                times[name].append(seconds)
                cpu[name].append(cpu_seconds)
                peaks[name] = max(peaks.get(name, 0.0), peak)

        for round_number in range(rounds):
            run_all([('zip', peer, ['zip', '-q', '-6', '-j', peer] + files),
                     ('pack', ours, [tool, 'pack', ours, folder]),
                     ('7zz', peer_mt, ['7zz', 'a', '-tzip', '-mx=5', f'-mmt={CORES}', '-bd', peer_mt] + files)],
                    round_number, False)
            run_all([('unzip', out_peer, ['unzip', '-q', ours, '-d', out_peer]),
                     ('unpack', out_ours, [tool, 'unpack', ours, out_ours])], round_number, True)
        if subprocess.run(['unzip', '-tqq', ours]).returncode != 0:
            sys.exit('unzip -t refuses the archive sorvane-tool wrote')
        if subprocess.run(['unzip', '-Z1', peer_mt], capture_output=True, text=True).stdout.split() != \
                sorted(os.listdir(folder)):
            sys.exit('the archive 7-Zip wrote does not hold the folder\'s files by their names')
        if not same_tree(folder, out_ours) or not same_tree(folder, out_peer):
            sys.exit('an unpacked folder differs from the packed one')

        median = {name: statistics.median(values) for name, values in times.items()}
        median_cpu = {name: statistics.median(values) for name, values in cpu.items()}

        def took(name):
            return f'{median[name]:.2f} s (CPU {median_cpu[name]:.2f} s)'

        pack_speed = median['zip'] / median['pack']
        pack_speed_mt = median['7zz'] / median['pack']
        size = os.path.getsize(ours) / os.path.getsize(peer)
        size_mt = os.path.getsize(ours) / os.path.getsize(peer_mt)
        unpack_speed = median['unzip'] / median['unpack']
        print(f'{megabytes} MB in {len(files)} files, median of {rounds} rounds, every tool in the same run; '
              f'wall time with the CPU time of user and system')
        print(f"pack:   sorvane-tool {took('pack')}, zip -6 -j {took('zip')}: "
              f'{pack_speed:.2f} times as fast (goal at least {GOAL_PACK_SPEED})')
        print(f"        7zz a -tzip -mx=5 -mmt={CORES} {took('7zz')}: "
              f'{pack_speed_mt:.2f} times as fast (goal at least {GOAL_PACK_SPEED_MT})')
        print(f'size:   {os.path.getsize(ours)} against {os.path.getsize(peer)} bytes of zip: '
              f'ratio {size:.4f} (goal at most {GOAL_SIZE}); {os.path.getsize(peer_mt)} of 7zz: ratio {size_mt:.4f}')
        print(f"unpack: sorvane-tool {took('unpack')}, unzip {took('unzip')}: "
              f'{unpack_speed:.2f} times as fast (goal at least {GOAL_UNPACK_SPEED})')
        print(f"peak resident memory: pack {peaks['pack']:.0f} MB, unpack {peaks['unpack']:.0f} MB; "
              f"zip {peaks['zip']:.0f} MB, 7zz {peaks['7zz']:.0f} MB, unzip {peaks['unzip']:.0f} MB "
              f"(a process started here counts at least {floor:.0f} MB)")
        met = (pack_speed >= GOAL_PACK_SPEED and size <= GOAL_SIZE and pack_speed_mt >= GOAL_PACK_SPEED_MT
               and unpack_speed >= GOAL_UNPACK_SPEED)
        sys.exit(0 if met else 1)


main()
