"""Backs up and restores one generated database with sorvane-tool and with the server's own
tools in the same run, against the same server: mariadb-dump into a file replayed with mariadb,
and mariadb-dump --tab replayed with mariadb and mariadb-import, once with one thread and once
with as many as the machine has cores (--use-threads, as a user would run it). Checks every
restore against the original's CHECKSUM TABLE and reports the time ratios against the goals.
Runs inside scripts/sandbox-server.sh."""
import contextlib
import os
import shutil
import statistics
import subprocess
import sys
import time

from bench_server import (CLIENT, DB, SERVER, TABLES, TOOL_LOGIN, bench_session, checksums, client,
                          create_database, settle, size_mb)

GOAL_RESTORE_VS_REPLAY = 3.0  # the program's restore at least this many times as fast as replaying the dump
GOAL_BOTH_VS_DUMP = 2.0       # backup and restore together against dump and replay
GOAL_BOTH_VS_TAB = 1.0        # and no slower than the tab mode pair, with one import thread or many
GOAL_BOTH_VS_MYDUMPER = 1.5   # and 1.5 times as fast as mydumper and myloader with as many threads
GOAL_PROGRAM_VS_SERVER = 1.10  # the program carrying the rows at most 10% slower than the server's own way

# sorvane-tool's ways, each with its own backup folder: the program carrying the rows (the
# default), the server writing and reading the data files itself, and the program with the
# connection compressed.
CONNECTIONS = int(os.environ.get('SORVANE_BENCH_CONNECTIONS', '2'))  # sorvane-tool's default
SORVANE_WAYS = {'sorvane': [], 'sorvane-server': ['--data-files', 'server'],
                'sorvane-compressed': ['--compression', 'on'], 'sorvane-one': ['--connections', '1']}
SORVANE_WAYS = {name: options + ['--connections', str(CONNECTIONS)] * (name != 'sorvane-one')
                for name, options in SORVANE_WAYS.items()}
CORES = len(os.sched_getaffinity(0))
# Every way of backing up, and every way of restoring with the backup it reads.
BACKUPS = ('sorvane', 'dump', 'tab', 'mydumper', 'sorvane-server', 'sorvane-compressed', 'sorvane-one')
RESTORES = {'sorvane': 'sorvane', 'dump': 'dump', 'tab': 'tab', 'tab-threads': 'tab', 'mydumper': 'mydumper',
            'sorvane-server': 'sorvane-server', 'sorvane-compressed': 'sorvane-compressed',
            'sorvane-one': 'sorvane-one'}
# SORVANE_BENCH_ONLY="sorvane,mydumper,dump" measures those alone (sorvane and dump always), for a
# shorter run; the goals that need a way left out are not judged.
if os.environ.get('SORVANE_BENCH_ONLY'):
    ONLY = set(os.environ['SORVANE_BENCH_ONLY'].split(',')) | {'sorvane', 'dump'}
    BACKUPS = tuple(name for name in BACKUPS if name in ONLY)
    RESTORES = {name: backup for name, backup in RESTORES.items() if backup in ONLY}
LABELS = {'sorvane': 'sorvane-tool', 'dump': 'mariadb-dump > file, mariadb < file',
          'tab': 'mariadb-dump --tab, mariadb and mariadb-import',
          'tab-threads': f'the same with mariadb-import --use-threads={CORES}',
          'mydumper': f'mydumper -t {CONNECTIONS} -G -R -E, myloader -t {CONNECTIONS} -o',
          'sorvane-server': 'sorvane-tool --data-files server',
          'sorvane-compressed': 'sorvane-tool --compression on',
          'sorvane-one': 'sorvane-tool --connections 1'}
LABELS['sorvane'] = f'sorvane-tool --connections {CONNECTIONS}'
MYDUMPER_SERVER = ['-h', '127.0.0.1', '-P', '3306', '-u', 'root']


def run(command, stdin=None, stdout=None):
    with contextlib.ExitStack() as files:
        source = files.enter_context(open(stdin, 'rb')) if stdin else subprocess.DEVNULL
        sink = files.enter_context(open(stdout, 'wb')) if stdout else subprocess.DEVNULL
        if subprocess.run(command, stdin=source, stdout=sink).returncode != 0:
            sys.exit('failed: ' + ' '.join(command))


def timed(steps):
    """Seconds that STEPS take one after the other, each a function."""
    settle()
    start = time.perf_counter()
    for step in steps:
        step()
    return time.perf_counter() - start


def fresh_folder(path, mode):
    """An empty folder that the server, under its own account, may write into."""
    shutil.rmtree(path, ignore_errors=True)
    os.mkdir(path)
    os.chmod(path, mode)


def megabytes_in(path):
    if os.path.isfile(path):
        return os.path.getsize(path) / 1e6
    return sum(os.path.getsize(os.path.join(path, name)) for name in os.listdir(path)) / 1e6


def recreate_database():
    client(f'DROP DATABASE IF EXISTS {DB}; CREATE DATABASE {DB} CHARACTER SET utf8mb4;')


class Methods:
    """The three ways to back up and restore, each a pair of step lists over its own files."""

    def __init__(self, tool, scratch):
        self.tool = tool
        self.scratch = scratch
        self.dump = os.path.join(scratch, 'dump.sql')
        self.tab = os.path.join(scratch, 'tab')
        self.tab_definitions = os.path.join(scratch, 'tab-definitions.sql')

    def folder(self, name='sorvane'):
        return os.path.join(self.scratch, name)  # made by the program itself

    def backup(self, name):
        if name in SORVANE_WAYS:
            shutil.rmtree(self.folder(name), ignore_errors=True)
            return [lambda: run([self.tool, 'backup', DB, '--folder', self.folder(name), '--undated'] +
                                SORVANE_WAYS[name] + TOOL_LOGIN)]
        if name == 'dump':
            return [lambda: run(['mariadb-dump'] + SERVER + [DB], stdout=self.dump)]
        if name == 'mydumper':
            shutil.rmtree(self.folder('mydumper'), ignore_errors=True)
            return [lambda: run(['mydumper'] + MYDUMPER_SERVER + ['-B', DB, '-o', self.folder('mydumper'),
                                                                  '-t', str(CONNECTIONS), '-G', '-R', '-E'])]
        fresh_folder(self.tab, 0o777)
        return [lambda: run(['mariadb-dump'] + SERVER + ['--tab=' + self.tab, DB])]

    def restore(self, name):
        """NAME is one of RESTORES, or 'sorvane-fresh'."""
        if name in SORVANE_WAYS:
            # Over the database as it stands: the program copies it first, to put it back on failure.
            return [lambda: run([self.tool, 'restore', DB, '--folder', self.folder(name)] + SORVANE_WAYS[name] +
                                TOOL_LOGIN)]
        if name == 'sorvane-fresh':
            # Where there is no database, there is nothing to copy: the restore alone.
            return [lambda: client(f'DROP DATABASE IF EXISTS {DB};'),
                    lambda: run([self.tool, 'restore', DB, '--folder', self.folder()] + TOOL_LOGIN)]
        if name == 'dump':
            return [recreate_database, lambda: run(CLIENT + [DB], stdin=self.dump)]
        if name == 'mydumper':
            # Over the database as it stands: myloader drops each table it loads (-o).
            return [lambda: run(['myloader'] + MYDUMPER_SERVER + ['-B', DB, '-d', self.folder('mydumper'), '-o',
                                                                  '-t', str(CONNECTIONS)])]
        # The definitions name foreign keys to tables that come later in the list.
        with open(self.tab_definitions, 'wb') as out:
            out.write(b'SET FOREIGN_KEY_CHECKS=0;\n')
            for table in TABLES:
                with open(os.path.join(self.tab, table + '.sql'), 'rb') as f:
                    out.write(f.read())
        data_files = [os.path.join(self.tab, table + '.txt') for table in TABLES]
        threads = [f'--use-threads={CORES}'] if name == 'tab-threads' else []
        return [recreate_database, lambda: run(CLIENT + [DB], stdin=self.tab_definitions),
                lambda: run(['mariadb-import'] + SERVER + ['--ignore-foreign-keys'] + threads + [DB] + data_files)]


def main():
    tool, megabytes, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    with bench_session('sorvane-export-bench-') as scratch:
        start = time.perf_counter()
        create_database(DB, megabytes)
        original = checksums(DB)
        print(f'generated {DB}: {size_mb(DB):.0f} MB of rows and indexes as the server stores them, '
              f'in {time.perf_counter() - start:.0f} s', flush=True)
        methods = Methods(tool, scratch)
        times = {(name, 'backup'): [] for name in BACKUPS} | {(name, 'restore'): [] for name in RESTORES}
        times['sorvane-fresh', 'restore'] = []
        for round_number in range(rounds):
            for name in rotated(BACKUPS, round_number):
                times[name, 'backup'].append(timed(methods.backup(name)))
            for name in rotated(list(RESTORES), round_number) + ['sorvane-fresh']:
                times[name, 'restore'].append(timed(methods.restore(name)))
                if checksums(DB) != original:
                    sys.exit(f'the data restored by {name} differs from the original')
            print(f'round {round_number + 1}: ' + ', '.join(
                f'{name} {kind} {values[-1]:.1f} s' for (name, kind), values in times.items()
                if name != 'sorvane-fresh')
                + f", sorvane restore without a database to copy {times['sorvane-fresh', 'restore'][-1]:.1f} s",
                flush=True)
        print('backups: ' + ', '.join(f'{name} {megabytes_in(path):.0f} MB' for name, path in (
            ('sorvane-tool folder', methods.folder()), ('dump', methods.dump), ('tab folder', methods.tab),
            ('mydumper folder', methods.folder('mydumper'))) if os.path.exists(path)))
        report(times, rounds)


def rotated(names, round_number):
    """NAMES starting at another one each round, so no method always runs first."""
    at = round_number % len(names)
    return names[at:] + names[:at]


def report(times, rounds):
    median = {key: statistics.median(values) for key, values in times.items()}
    backup = {name: median[RESTORES[name], 'backup'] for name in RESTORES}
    both = {name: backup[name] + median[name, 'restore'] for name in RESTORES}
    print(f'median of {rounds} rounds, every restore checked against the original with CHECKSUM TABLE')
    for name in RESTORES:
        print(f"  {LABELS[name]}: backup {backup[name]:.1f} s, restore {median[name, 'restore']:.1f} s, "
              f'together {both[name]:.1f} s')
    fresh = median['sorvane-fresh', 'restore']
    print(f'  the copy of the database a restore replaces: {median["sorvane", "restore"] - fresh:.1f} s, '
          f'{(median["sorvane", "restore"] - fresh) / fresh:.0%} of the restore without it ({fresh:.1f} s)')
    met = True

    def judge(text, ratio, goal, at_most=False):
        nonlocal met
        met = met and (ratio <= goal if at_most else ratio >= goal)
        print(f"{text}: {ratio:.2f} (goal {'at most' if at_most else 'at least'} {goal})")

    judge('restore against replaying the dump, times as fast', median['dump', 'restore'] / median['sorvane', 'restore'],
          GOAL_RESTORE_VS_REPLAY)
    judge('backup and restore against dump and replay, times as fast', both['dump'] / both['sorvane'],
          GOAL_BOTH_VS_DUMP)
    for name, goal in (('mydumper', GOAL_BOTH_VS_MYDUMPER), ('tab', GOAL_BOTH_VS_TAB), ('tab-threads', GOAL_BOTH_VS_TAB)):
        if name in both:
            judge(f'backup and restore against {LABELS[name]}, times as fast', both[name] / both['sorvane'], goal)
    if 'mydumper' in both:
        for kind in ('backup', 'restore'):
            print(f"  {kind} alone against mydumper's: {median['mydumper', kind] / median['sorvane', kind]:.2f} times as fast")
    if 'sorvane-one' in both:
        for kind in ('backup', 'restore'):
            print(f"  {kind} on {CONNECTIONS} connections against one: "
                  f"{median['sorvane-one', kind] / median['sorvane', kind]:.2f} times as fast")
    if 'sorvane-server' in both:
        for kind in ('backup', 'restore'):
            judge(f"the program carrying the rows against the server's own way, {kind}, times its time",
                  median['sorvane', kind] / median['sorvane-server', kind], GOAL_PROGRAM_VS_SERVER, at_most=True)
    sys.exit(0 if met else 1)


if __name__ == '__main__':
    main()
