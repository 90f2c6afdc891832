"""One big table among small ones, where reading the big table in pieces should matter most:
backup and restore with sorvane-tool against mydumper and myloader with as many threads, the
restore checked against CHECKSUM TABLE. A second sorvane-tool (WHOLE_TOOL, built to read every
table whole) shows what the pieces gain. Median of ROUNDS. Runs inside scripts/sandbox-server.sh.

    big_table_bench.py TOOL ROWS ROUNDS [WHOLE_TOOL]"""
import os
import shutil
import statistics
import sys

from bench_server import TOOL_LOGIN, bench_session, client
from export_bench import CONNECTIONS, MYDUMPER_SERVER, rotated, run, timed

DB = 'sorvane_bench'  # bench_session drops it afterwards
SMALL_TABLES = 20
SMALL_ROWS = 1000


def create_database(rows):
    big = ("CREATE TABLE big (id INT UNSIGNED NOT NULL PRIMARY KEY, customer INT NOT NULL, note VARCHAR(200), "
           "amount DECIMAL(10,2), KEY customer (customer)) ENGINE=InnoDB; "
           "INSERT INTO big SELECT seq, seq * 7919 % 100000, REPEAT(CONCAT('note ', seq), 8), seq / 100 "
           f"FROM seq_1_to_{rows};")
    small = ''.join(f"CREATE TABLE small{n} (id INT PRIMARY KEY, v VARCHAR(40)) ENGINE=InnoDB; "
                    f"INSERT INTO small{n} SELECT seq, CONCAT('value ', seq) FROM seq_1_to_{SMALL_ROWS}; "
                    for n in range(SMALL_TABLES))
    client(f'DROP DATABASE IF EXISTS {DB}; CREATE DATABASE {DB}; USE {DB}; {big} {small} ANALYZE TABLE big;')


def checksums():
    tables = ', '.join(['big'] + [f'small{n}' for n in range(SMALL_TABLES)])
    return client(f'CHECKSUM TABLE {tables};', DB, batch=True)


def main():
    tool, rows, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    tools = {'sorvane': tool}
    if len(sys.argv) > 4:
        tools['sorvane-whole'] = sys.argv[4]
    with bench_session('sorvane-big-table-bench-') as scratch:
        create_database(rows)
        original = checksums()
        times = {name: ([], []) for name in list(tools) + ['mydumper']}
        for round_number in range(rounds):
            # Each way goes first in turn: a step may pay for the server's cleaning up after the one before.
            for name in rotated(list(tools) + ['mydumper'], round_number):
                folder = os.path.join(scratch, name)
                shutil.rmtree(folder, ignore_errors=True)
                if name == 'mydumper':
                    threads = ['-t', str(CONNECTIONS)]
                    backup = [lambda: run(['mydumper'] + MYDUMPER_SERVER + ['-B', DB, '-o', folder] + threads)]
                    restore = [lambda: run(['myloader'] + MYDUMPER_SERVER + ['-B', DB, '-d', folder, '-o'] + threads)]
                else:
                    options = ['--folder', folder, '--connections', str(CONNECTIONS)] + TOOL_LOGIN
                    backup = [lambda: run([tools[name], 'backup', DB, '--undated'] + options)]
                    restore = [lambda: run([tools[name], 'restore', DB] + options)]
                times[name][0].append(timed(backup))
                times[name][1].append(timed(restore))
                if checksums() != original:
                    sys.exit(f'{name}: the restored database differs from the original')
    print(f'One table of {rows} rows and {SMALL_TABLES} of {SMALL_ROWS}, {CONNECTIONS} connections/threads, '
          f'median of {rounds} (load average {os.getloadavg()[0]:.1f} at the end):')
    medians = {name: (statistics.median(b), statistics.median(r)) for name, (b, r) in times.items()}
    for name, (backup, restore) in medians.items():
        print(f'  {name:14} backup {backup:6.2f} s  restore {restore:6.2f} s  together {backup + restore:6.2f} s')
    ours = medians['sorvane']
    peer = medians['mydumper']
    print(f'  backup vs mydumper {peer[0] / ours[0]:.2f}, together vs mydumper+myloader '
          f'{sum(peer) / sum(ours):.2f}')
    if 'sorvane-whole' in medians:
        whole = medians['sorvane-whole']
        print(f'  backup in pieces against whole: {whole[0] / ours[0]:.2f} times as fast')


if __name__ == '__main__':
    main()
