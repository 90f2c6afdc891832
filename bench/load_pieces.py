"""Whether a big table loads faster in pieces: one table's data file loaded whole on one
connection, against the same file cut into as many pieces as connections, loaded into the same
table at once, as a restore would (key checks off, the table empty). Median of ROUNDS. Runs inside
scripts/sandbox-server.sh.

    load_pieces.py ROWS ROUNDS PIECES"""
import os
import statistics
import subprocess
import sys
import time

from bench_server import CLIENT, bench_session, client, settle

DB = 'sorvane_pieces'
TABLE = ('CREATE TABLE t (id INT UNSIGNED NOT NULL PRIMARY KEY, customer INT NOT NULL, '
         'note VARCHAR(200), amount DECIMAL(10,2), KEY customer (customer)) ENGINE=InnoDB')


def load(files):
    """Seconds to load the files into the emptied table, each on a connection of its own, at once."""
    client(f'DROP TABLE IF EXISTS t; {TABLE};', DB)
    settle()
    start = time.perf_counter()
    loads = [subprocess.Popen(CLIENT + ['--local-infile=1', DB], stdin=subprocess.PIPE) for _ in files]
    for process, path in zip(loads, files):
        process.stdin.write((f"SET FOREIGN_KEY_CHECKS=0, UNIQUE_CHECKS=0; LOAD DATA LOCAL INFILE '{path}' "
                             f'INTO TABLE t CHARACTER SET binary;').encode())
        process.stdin.close()
    if any(process.wait() != 0 for process in loads):
        sys.exit('a load failed')
    return time.perf_counter() - start


def main():
    rows, rounds, pieces = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    with bench_session('sorvane-pieces-bench-') as scratch:
        client(f'DROP DATABASE IF EXISTS {DB}; CREATE DATABASE {DB}; USE {DB}; {TABLE}; '
               f"INSERT INTO t SELECT seq, seq * 7919 % 100000, REPEAT(CONCAT('note ', seq), 8), seq / 100 "
               f'FROM seq_1_to_{rows};')
        whole = os.path.join(scratch, 't.txt')
        with open(whole, 'wb') as out:
            out.write(subprocess.run(CLIENT + ['--batch', '--skip-column-names', '--raw', DB, '-e', 'SELECT * FROM t'],
                                     stdout=subprocess.PIPE, check=True).stdout)
        with open(whole, 'rb') as f:
            lines = f.readlines()
        parts = []
        for n in range(pieces):
            parts.append(os.path.join(scratch, f't.{n}.txt'))
            with open(parts[-1], 'wb') as out:
                out.writelines(lines[n * len(lines) // pieces:(n + 1) * len(lines) // pieces])
        times = {'whole': [], 'pieces': []}
        for _ in range(rounds):
            times['whole'].append(load([whole]))
            times['pieces'].append(load(parts))
        whole_time, pieces_time = (statistics.median(times[k]) for k in ('whole', 'pieces'))
        print(f'{rows} rows ({os.path.getsize(whole) / 1e6:.0f} MB), median of {rounds}: whole on one connection '
              f'{whole_time:.1f} s, {pieces} pieces on {pieces} connections {pieces_time:.1f} s '
              f'({whole_time / pieces_time:.2f} times as fast)')
        client(f'DROP DATABASE IF EXISTS {DB};')


if __name__ == '__main__':
    main()
