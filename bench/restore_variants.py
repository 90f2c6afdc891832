"""Shows where the time of a restore goes: backs up the generated database with sorvane-tool,
takes the statements that sorvane-tool restore sends from its monitor, and replays them with
the mariadb client as they are and in variants that might make them faster, timing every
statement; replaying a mariadb-dump file in the same run is the measure. Every result is
checked against the original with CHECKSUM TABLE. Runs inside scripts/sandbox-server.sh."""
import re
import statistics
import subprocess
import sys
import time

from bench_server import CLIENT, DB, TOOL_LOGIN, bench_session, checksums, create_database, settle
from export_bench import Methods, timed

PROGRAM = 'sorvane-tool restore itself'
REPLAY = 'mariadb < dump file'


def monitored_statements(monitor_text):
    """The statements of a monitor's log, each followed there by a "Result:" line."""
    statements, pending = [], []
    for line in monitor_text.splitlines():
        if line.startswith('Result: '):
            statement = ' '.join(pending).strip()
            if statement not in ('CONNECT', 'DISCONNECT'):
                statements.append(statement)
            pending = []
        else:
            pending.append(line)
    return statements


def top_level_items(body):
    """The comma-separated items of a CREATE TABLE's parentheses, quotes and inner parentheses kept."""
    items, depth, quote, start = [], 0, None, 0
    for i, c in enumerate(body):
        if quote:
            if c == quote:
                quote = None
        elif c in '`\'"':
            quote = c
        elif c == '(':
            depth += 1
        elif c == ')':
            depth -= 1
        elif c == ',' and depth == 0:
            items.append(body[start:i].strip())
            start = i + 1
    items.append(body[start:].strip())
    return items


DEFERRED = re.compile(r'^(UNIQUE KEY|KEY|FULLTEXT KEY|SPATIAL KEY|CONSTRAINT `[^`]*` FOREIGN KEY)\b')


def without_secondary_indexes(definition):
    """An InnoDB CREATE TABLE split into the table with its primary key alone, and the ALTER TABLE
    that adds the rest; or the definition unchanged and no ALTER."""
    head = re.match(r'^CREATE TABLE (`[^`]+`) \(', definition)
    if not head or 'ENGINE=InnoDB' not in definition:
        return definition, None
    close = definition.rindex(')')
    items = top_level_items(definition[head.end():close])
    kept = [item for item in items if not DEFERRED.match(item)]
    deferred = [item for item in items if DEFERRED.match(item)]
    if not deferred:
        return definition, None
    table = head.group(1)
    return (f'CREATE TABLE {table} ({", ".join(kept)}{definition[close:]}',
            f'ALTER TABLE {table} ' + ', '.join('ADD ' + item for item in deferred))


def variant(statements, unique_checks_on=False, indexes_after_rows=False):
    out, pending_alter = [], None
    for statement in statements:
        if unique_checks_on and statement.startswith('SET UNIQUE_CHECKS='):
            continue
        if indexes_after_rows and statement.startswith('CREATE TABLE '):
            statement, pending_alter = without_secondary_indexes(statement)
        out.append(statement)
        if statement.startswith('LOAD DATA ') and pending_alter:
            out.append(pending_alter)
            pending_alter = None
    return out


# Each LOAD DATA runs in a transaction of its own: the CREATE TABLE before it ends the batch's BEGIN.
VARIANTS = {
    'as sorvane-tool sends them': {},
    'unique checks left on': {'unique_checks_on': True},
    'secondary indexes added after the rows': {'indexes_after_rows': True},
    'both, unique checks left on': {'unique_checks_on': True, 'indexes_after_rows': True},
}


def replay(statements):
    """Seconds of the whole replay and of each statement, as the client measured them."""
    settle()
    start = time.perf_counter()
    done = subprocess.run(CLIENT + ['-vvv', '--local-infile=1'],
                          input=''.join(s + ';\n' for s in statements).encode(), stdout=subprocess.PIPE, check=True)
    seconds = time.perf_counter() - start
    costs = re.findall(r'-{14}\n(.*?)\n-{14}\n\n[^\n]*\((\d+\.\d+) sec\)', done.stdout.decode(errors='replace'),
                       re.DOTALL)
    return seconds, [(statement, float(cost)) for statement, cost in costs]


def program_restore(tool, folder):
    """Seconds of sorvane-tool's own restore on one connection, and the statements it sent, which
    the client replays one after the other."""
    settle()
    start = time.perf_counter()
    monitor = subprocess.run([tool, 'restore', DB, '--folder', folder, '--monitor', '--connections', '1'] + TOOL_LOGIN,
                             check=True,
                             stdout=subprocess.PIPE).stdout.decode()
    statements = monitored_statements(monitor)
    # The restore's own statements start with the BEGIN before its DROP DATABASE; before them the
    # program backs up the database it replaces, to put it back on failure.
    drop = next(i for i, statement in enumerate(statements) if statement.startswith('DROP DATABASE'))
    return time.perf_counter() - start, statements[drop - 1:]


def short(statement, folder):
    statement = statement.replace(folder + '/', '')
    return statement if len(statement) <= 100 else statement[:97] + '...'


def main():
    tool, megabytes, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    with bench_session('sorvane-restore-variants-') as scratch:
        create_database(DB, megabytes)
        original = checksums(DB)
        methods = Methods(tool, scratch)
        for step in methods.backup('sorvane') + methods.backup('dump'):
            step()
        names = [PROGRAM, REPLAY] + list(VARIANTS)  # the first round starts with the program
        times = {name: [] for name in names}
        costs = {}
        for round_number in range(rounds):
            for name in names[round_number % len(names):] + names[:round_number % len(names)]:
                if name == PROGRAM:
                    seconds, statements = program_restore(tool, methods.folder())
                elif name == REPLAY:
                    seconds = timed(methods.restore('dump'))
                else:
                    seconds, costs[name] = replay(variant(statements, **VARIANTS[name]))
                times[name].append(seconds)
                if checksums(DB) != original:
                    sys.exit(f'the data restored by "{name}" differs from the original')
                print(f'  {name}: {seconds:.1f} s', flush=True)
        median = {name: statistics.median(values) for name, values in times.items()}
        print(f'median of {rounds} rounds, every result checked against the original with CHECKSUM TABLE')
        for name in names:
            slow = [(statement, cost) for statement, cost in costs.get(name, []) if cost >= 1.0]
            print(f'{name}: {median[name]:.1f} s, {median[REPLAY] / median[name]:.2f} times as fast as '
                  f"replaying the dump{'; its statements of a second or more:' if slow else ''}")
            for statement, cost in slow:
                print(f'  {cost:6.1f} s  {short(statement, methods.folder())}')


main()
