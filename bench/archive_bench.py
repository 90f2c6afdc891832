"""Packs and unpacks a 256 MB folder of table-like files with sorvane-tool and with Info-ZIP
(zip -6 -j, unzip) in the same run, and reports the time and size ratios against the goals."""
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
GOAL_UNPACK_SPEED = 1.0  # sorvane-tool unpack at least as fast as unzip


def timed(command):
    """Seconds and peak resident memory (MB) of one run."""
    os.sync()  # earlier runs' written data must not be flushed on this run's time
    start = time.perf_counter()
    process = subprocess.Popen(command)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit('failed: ' + ' '.join(command))
    return seconds, usage.ru_maxrss / 1024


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
        out_ours, out_peer = os.path.join(scratch, 'out-ours'), os.path.join(scratch, 'out-peer')
        times = {'pack': [], 'zip': [], 'unpack': [], 'unzip': []}
        peaks = {}
        _, floor = timed(['true'])
        for round_number in range(rounds):
            runs = [('zip', peer, ['zip', '-q', '-6', '-j', peer] + files),
                    ('pack', ours, [tool, 'pack', ours, folder])]
            for name, archive, command in runs if round_number % 2 == 0 else reversed(runs):
                fresh(archive)
                seconds, peak = timed(command)
                times[name].append(seconds)
                peaks[name] = max(peaks.get(name, 0.0), peak)
            runs = [('unzip', out_peer, ['unzip', '-q', ours, '-d', out_peer]),
                    ('unpack', out_ours, [tool, 'unpack', ours, out_ours])]
            for name, out, command in runs if round_number % 2 == 0 else reversed(runs):
                fresh(out)
                os.mkdir(out)
                seconds, peak = timed(command)
                times[name].append(seconds)
                peaks[name] = max(peaks.get(name, 0.0), peak)
        if subprocess.run(['unzip', '-tqq', ours]).returncode != 0:
            sys.exit('unzip -t refuses the archive sorvane-tool wrote')
        if not same_tree(folder, out_ours) or not same_tree(folder, out_peer):
            sys.exit('an unpacked folder differs from the packed one')

        median = {name: statistics.median(values) for name, values in times.items()}
        pack_speed = median['zip'] / median['pack']
        size = os.path.getsize(ours) / os.path.getsize(peer)
        unpack_speed = median['unzip'] / median['unpack']
        print(f'{megabytes} MB in {len(files)} files, median of {rounds} rounds, both tools in the same run')
        print(f"pack:   sorvane-tool {median['pack']:.2f} s, zip -6 -j {median['zip']:.2f} s: "
              f'{pack_speed:.2f} times as fast (goal at least {GOAL_PACK_SPEED})')
        print(f'size:   {os.path.getsize(ours)} against {os.path.getsize(peer)} bytes: '
              f'ratio {size:.4f} (goal at most {GOAL_SIZE})')
        print(f"unpack: sorvane-tool {median['unpack']:.2f} s, unzip {median['unzip']:.2f} s: "
              f'{unpack_speed:.2f} times as fast (goal at least {GOAL_UNPACK_SPEED})')
        print(f"peak resident memory: pack {peaks['pack']:.0f} MB, unpack {peaks['unpack']:.0f} MB; "
              f"zip {peaks['zip']:.0f} MB, unzip {peaks['unzip']:.0f} MB (a process started here "
              f"counts at least {floor:.0f} MB)")
        met = pack_speed >= GOAL_PACK_SPEED and size <= GOAL_SIZE and unpack_speed >= GOAL_UNPACK_SPEED
        sys.exit(0 if met else 1)


main()
