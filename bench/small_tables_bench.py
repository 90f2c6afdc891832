"""Backs up and restores a database of 2,000 small tables (100 rows each) with sorvane-tool, with
mydumper and myloader (as many threads as sorvane-tool's connections) and with mariadb-dump and a
replay, in the same run against the same server: where the cost is per table rather than per row.
Checks every restore against the original's CHECKSUM TABLE. Runs inside scripts/sandbox-server.sh.

    small_tables_bench.py SORVANE_TOOL ROUNDS"""
import os
import shutil
import statistics
import sys
import time

from bench_server import CLIENT, SERVER, TOOL_LOGIN, bench_session, client
from export_bench import CONNECTIONS, MYDUMPER_SERVER, rotated, run, timed

DB = 'sorvane_small'
TABLES = 2000
ROWS = 100
GOAL_BOTH_VS_MYDUMPER = 1.0  # backup and restore together at least as fast as mydumper and myloader


def create_database():
    statements = [f'DROP DATABASE IF EXISTS {DB}; CREATE DATABASE {DB} CHARACTER SET utf8mb4; USE {DB};']
    for n in range(TABLES):
        statements.append(
            f'CREATE TABLE t{n:04} (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL, amount DECIMAL(10,2), '
            f'created DATETIME NOT NULL, KEY name (name)) ENGINE=InnoDB;\n'
            f"INSERT INTO t{n:04} SELECT seq, CONCAT('name ', seq, ' of {n}'), seq * 1.25, "
            f"'2024-01-01' + INTERVAL seq HOUR FROM seq_1_to_{ROWS};")
    client('\n'.join(statements))


def checksums():
    tables = ', '.join(f't{n:04}' for n in range(TABLES))
    return client(f'CHECKSUM TABLE {tables};', DB, batch=True)


def main():
    tool, rounds = sys.argv[1], int(sys.argv[2])
    with bench_session('sorvane-small-bench-') as scratch:
        start = time.perf_counter()
        create_database()
        original = checksums()
        print(f'generated {DB}: {TABLES} tables of {ROWS} rows in {time.perf_counter() - start:.0f} s', flush=True)
        sorvane, mydumper, dump = (os.path.join(scratch, name) for name in ('sorvane', 'mydumper', 'dump.sql'))
        connections = ['--connections', str(CONNECTIONS)]

        def fresh(folder):
            return lambda: shutil.rmtree(folder, ignore_errors=True)

        methods = {
            'sorvane': ([fresh(sorvane), lambda: run([tool, 'backup', DB, '--folder', sorvane, '--undated'] +
                                                      connections + TOOL_LOGIN)],
                        [lambda: run([tool, 'restore', DB, '--folder', sorvane] + connections + TOOL_LOGIN)]),
            'mydumper': ([fresh(mydumper), lambda: run(['mydumper'] + MYDUMPER_SERVER + [
                '-B', DB, '-o', mydumper, '-t', str(CONNECTIONS), '-G', '-R', '-E'])],
                         [lambda: run(['myloader'] + MYDUMPER_SERVER + ['-B', DB, '-d', mydumper, '-o',
                                                                        '-t', str(CONNECTIONS)])]),
            'dump': ([lambda: run(['mariadb-dump'] + SERVER + [DB], stdout=dump)],
                     [lambda: client(f'DROP DATABASE IF EXISTS {DB}; CREATE DATABASE {DB} CHARACTER SET utf8mb4;'),
                      lambda: run(CLIENT + [DB], stdin=dump)]),
        }
        times = {(name, kind): [] for name in methods for kind in ('backup', 'restore')}
        for round_number in range(rounds):
            for name in rotated(list(methods), round_number):
                backup, restore = methods[name]
                times[name, 'backup'].append(timed(backup))
                times[name, 'restore'].append(timed(restore))
                if checksums() != original:
                    sys.exit(f'the data restored by {name} differs from the original')
            print(f'round {round_number + 1}: ' + ', '.join(
                f'{name} {kind} {values[-1]:.1f} s' for (name, kind), values in times.items()), flush=True)
        median = {key: statistics.median(values) for key, values in times.items()}
        both = {name: median[name, 'backup'] + median[name, 'restore'] for name in methods}
        print(f'median of {rounds} rounds, {TABLES} tables of {ROWS} rows, {CONNECTIONS} connections or threads')
        for name in methods:
            print(f"  {name}: backup {median[name, 'backup']:.1f} s, restore {median[name, 'restore']:.1f} s, "
                  f'together {both[name]:.1f} s')
        ratio = both['mydumper'] / both['sorvane']
        print(f'backup and restore against mydumper and myloader: {ratio:.2f} times as fast '
              f'(goal at least {GOAL_BOTH_VS_MYDUMPER})')
        client(f'DROP DATABASE IF EXISTS {DB};')
        sys.exit(0 if ratio >= GOAL_BOTH_VS_MYDUMPER else 1)


if __name__ == '__main__':
    main()
