"""Backs up and restores one generated database with sorvane-tool and with the server's own
tools in the same run, against the same server: mariadb-dump into a file replayed with mariadb,
and mariadb-dump --tab replayed with mariadb and mariadb-import. Checks every restore against
the original's CHECKSUM TABLE and reports the time ratios against the goals.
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
GOAL_BOTH_VS_TAB = 1.0        # and no slower than the tab mode pair
GOAL_PROGRAM_VS_SERVER = 1.10  # the program carrying the rows at most 10% slower than the server's own way

# sorvane-tool's ways, each with its own backup folder: the program carrying the rows (the
# default), the server writing and reading the data files itself, and the program with the
# connection compressed.
SORVANE_WAYS = {'sorvane': [], 'sorvane-server': ['--data-files', 'server'],
                'sorvane-compressed': ['--compression', 'on']}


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
        fresh_folder(self.tab, 0o777)
        return [lambda: run(['mariadb-dump'] + SERVER + ['--tab=' + self.tab, DB])]

    def restore(self, name):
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
        # The definitions name foreign keys to tables that come later in the list.
        with open(self.tab_definitions, 'wb') as out:
            out.write(b'SET FOREIGN_KEY_CHECKS=0;\n')
            for table in TABLES:
                with open(os.path.join(self.tab, table + '.sql'), 'rb') as f:
                    out.write(f.read())
        data_files = [os.path.join(self.tab, table + '.txt') for table in TABLES]
        return [recreate_database, lambda: run(CLIENT + [DB], stdin=self.tab_definitions),
                lambda: run(['mariadb-import'] + SERVER + ['--ignore-foreign-keys', DB] + data_files)]


def main():
    tool, megabytes, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    with bench_session('sorvane-export-bench-') as scratch:
        start = time.perf_counter()
        create_database(DB, megabytes)
        original = checksums(DB)
        print(f'generated {DB}: {size_mb(DB):.0f} MB of rows and indexes as the server stores them, '
              f'in {time.perf_counter() - start:.0f} s', flush=True)
        methods = Methods(tool, scratch)
        names = ['sorvane', 'dump', 'tab', 'sorvane-server', 'sorvane-compressed']
        times = {(name, kind): [] for name in names for kind in ('backup', 'restore')}
        times['sorvane-fresh', 'restore'] = []
        for round_number in range(rounds):
            order = names[round_number % len(names):] + names[:round_number % len(names)]
            for name in order:
                times[name, 'backup'].append(timed(methods.backup(name)))
            for name in order + ['sorvane-fresh']:
                times[name, 'restore'].append(timed(methods.restore(name)))
                if checksums(DB) != original:
                    sys.exit(f'the data restored by {name} differs from the original')
            print(f'round {round_number + 1}: ' + ', '.join(
                f'{name} {kind} {times[name, kind][-1]:.1f} s' for name in names for kind in ('backup', 'restore'))
                + f", sorvane restore without a database to copy {times['sorvane-fresh', 'restore'][-1]:.1f} s",
                flush=True)
        print(f'backups: sorvane-tool folder {megabytes_in(methods.folder()):.0f} MB, '
              f'dump {megabytes_in(methods.dump):.0f} MB, tab folder {megabytes_in(methods.tab):.0f} MB')
        report(times, rounds)


def report(times, rounds):
    median = {key: statistics.median(values) for key, values in times.items()}
    both = {name: median[name, 'backup'] + median[name, 'restore'] for name in ('sorvane', 'dump', 'tab')}
    restore_speed = median['dump', 'restore'] / median['sorvane', 'restore']
    both_vs_dump = both['dump'] / both['sorvane']
    both_vs_tab = both['tab'] / both['sorvane']
    print(f'median of {rounds} rounds, every restore checked against the original with CHECKSUM TABLE')
    for name, label in (('sorvane', 'sorvane-tool'), ('dump', 'mariadb-dump > file, mariadb < file'),
                        ('tab', 'mariadb-dump --tab, mariadb and mariadb-import')):
        print(f"  {label}: backup {median[name, 'backup']:.1f} s, restore {median[name, 'restore']:.1f} s, "
              f'together {both[name]:.1f} s')
    fresh = median['sorvane-fresh', 'restore']
    print(f'  the copy of the database a restore replaces: {median["sorvane", "restore"] - fresh:.1f} s, '
          f'{(median["sorvane", "restore"] - fresh) / fresh:.0%} of the restore without it ({fresh:.1f} s)')
    ways = {kind: median['sorvane', kind] / median['sorvane-server', kind] for kind in ('backup', 'restore')}
    for name, label in (('sorvane-server', 'sorvane-tool --data-files server'),
                        ('sorvane-compressed', 'sorvane-tool --compression on')):
        print(f"  {label}: backup {median[name, 'backup']:.1f} s, restore {median[name, 'restore']:.1f} s")
    print(f"the program carrying the rows against the server's own way: backup {ways['backup']:.2f}, "
          f"restore {ways['restore']:.2f} times its time (goal at most {GOAL_PROGRAM_VS_SERVER})")
    print(f'restore against replaying the dump: {restore_speed:.2f} times as fast '
          f'(goal at least {GOAL_RESTORE_VS_REPLAY})')
    print(f'backup and restore against dump and replay: {both_vs_dump:.2f} times as fast '
          f'(goal at least {GOAL_BOTH_VS_DUMP})')
    print(f'backup and restore against the tab mode pair: {both_vs_tab:.2f} times as fast '
          f'(goal at least {GOAL_BOTH_VS_TAB})')
    met = (restore_speed >= GOAL_RESTORE_VS_REPLAY and both_vs_dump >= GOAL_BOTH_VS_DUMP
           and both_vs_tab >= GOAL_BOTH_VS_TAB and max(ways.values()) <= GOAL_PROGRAM_VS_SERVER)
    sys.exit(0 if met else 1)


if __name__ == '__main__':
    main()
