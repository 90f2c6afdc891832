"""The sandbox server as the export benchmarks use it: the mariadb client, a generated database
of realistic shapes made on the server itself (InnoDB tables with primary keys, secondary indexes
and a foreign key, a MyISAM log, long texts with tabs, line breaks, backslashes, quotes,
multi-byte characters and a literal \\N, random binary data, NULLs among them), its checksums,
and a wait for the server to settle between timed steps."""
import contextlib
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

DB = 'sorvane_bench'
SERVER = ['--no-defaults', '--protocol=TCP', '--host=127.0.0.1', '--port=3306', '--user=root']
CLIENT = ['mariadb'] + SERVER + ['--default-character-set=utf8mb4']
TOOL_LOGIN = ['--host', '127.0.0.1', '--login', 'root']  # sorvane-tool's options for the same server

TABLES = ['attachments', 'customers', 'documents', 'event_log', 'orders']

SCHEMA = """
CREATE TABLE customers (
  id INT UNSIGNED NOT NULL PRIMARY KEY,
  name VARCHAR(80) NOT NULL,
  email VARCHAR(120) NOT NULL,
  city VARCHAR(40) NOT NULL,
  phone VARCHAR(20) NULL,
  created DATETIME NOT NULL,
  balance DECIMAL(12,2) NOT NULL,
  notes VARCHAR(255) NULL
) ENGINE=InnoDB;
CREATE TABLE orders (
  id BIGINT UNSIGNED NOT NULL PRIMARY KEY,
  customer_id INT UNSIGNED NOT NULL,
  ordered_at DATETIME NOT NULL,
  status ENUM('new','paid','shipped','returned','cancelled') NOT NULL,
  total DECIMAL(10,2) NOT NULL,
  items SMALLINT UNSIGNED NOT NULL,
  comment VARCHAR(200) NULL
) ENGINE=InnoDB;
CREATE TABLE documents (
  id INT UNSIGNED NOT NULL PRIMARY KEY,
  title VARCHAR(200) NOT NULL,
  lang CHAR(2) NOT NULL,
  updated DATETIME NOT NULL,
  body MEDIUMTEXT NOT NULL
) ENGINE=InnoDB;
CREATE TABLE attachments (
  id INT UNSIGNED NOT NULL PRIMARY KEY,
  document_id INT UNSIGNED NOT NULL,
  mime VARCHAR(60) NOT NULL,
  sha1 BINARY(20) NOT NULL,
  data MEDIUMBLOB NOT NULL
) ENGINE=InnoDB;
CREATE TABLE event_log (
  id INT UNSIGNED NOT NULL PRIMARY KEY,
  logged_at DATETIME(3) NOT NULL,
  level TINYINT UNSIGNED NOT NULL,
  source VARCHAR(30) NOT NULL,
  message VARCHAR(500) NOT NULL,
  KEY logged_at (logged_at),
  KEY source_level (source, level)
) ENGINE=MyISAM;
"""

# The InnoDB tables' secondary indexes and foreign key, built by sorting once the rows are in:
# kept up row by row, they would make filling a database larger than the buffer pool slow.
INDEXES = """
SET FOREIGN_KEY_CHECKS = 0;
ALTER TABLE customers ADD KEY email (email), ADD KEY city_created (city, created);
ALTER TABLE orders ADD KEY ordered_at (ordered_at),
  ADD CONSTRAINT orders_customer FOREIGN KEY (customer_id) REFERENCES customers (id);
ALTER TABLE documents ADD KEY title (title);
ALTER TABLE attachments ADD KEY document_id (document_id), ADD UNIQUE KEY sha1 (sha1);
"""

# Rows per megabyte of the whole database, so that each table takes its share of the total
# (customers 15%, orders 25%, documents 25%, attachments 20%, event log 15% of the dump's size).
ROWS_PER_MB = {'customers': 1300, 'orders': 3000, 'documents': 75, 'attachments': 23, 'event_log': 900}

FIRST = "'Anna','Ben','Chloé','David','Eva','Farid','Greta','Hugo','Ines','Jonas','Kai','Lena','Mia','Noah'," \
        "'Olga','Paul','Rosa','Søren','Tom','Ute','Vera','Wim','Yuki'"
LAST = "'Meyer','Schmidt','O''Brien','Nowak','Jansen','Müller','Rossi','García','Dubois','Kowalski','Smith'," \
       "'Tanaka','Nguyen','Ivanova','Larsen','Berg','Costa','Weiß','Novák'"
PHRASES, PAGES = 4096, 1024  # pieces of text the rows draw from

CITIES = "'Berlin','Hamburg','München','Köln','Wien','Zürich','Kraków','Lyon','Porto','Malmö','Gdańsk','Brno'"


def client(sql, database=None, batch=False):
    """Runs SQL with the mariadb client; the output when batch (tab-separated, no headers)."""
    command = CLIENT + (['--batch', '--skip-column-names'] if batch else []) + ([database] if database else [])
    done = subprocess.run(command, input=sql.encode(), stdout=subprocess.PIPE, check=True)
    return done.stdout.decode()


def text_pieces(seed=20240607):
    """Short phrases and page-long texts of running words, among them every character that a data
    file must escape or that takes several bytes."""
    rng = random.Random(seed)
    words = [''.join(rng.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(rng.randint(2, 10)))
             for _ in range(3000)]
    words += ['naïve', 'Grüße', '€', '日本語', 'O\'Brien', 'say "hi"', 'C:\\temp\\new', 'a\tb', 'end.\n',
              '\\N', 'back\\', 'ÅÄÖ', '\r\n', 'Ω≈ç√']

    def text(least, most):
        size, out, length = rng.randint(least, most), [], 0
        while length < size:
            out.append(rng.choice(words))
            length += len(out[-1]) + 1
        return ' '.join(out)
    return [text(5, 200) for _ in range(PHRASES)], [text(500, 6000) for _ in range(PAGES)]


def sql_text(text):
    return "'" + text.replace('\\', '\\\\').replace("'", "\\'").replace('\n', '\\n').replace('\r', '\\r') \
        .replace('\t', '\\t') + "'"


def fill_statements(megabytes):
    rows = {table: max(10, int(per_mb * megabytes)) for table, per_mb in ROWS_PER_MB.items()}
    phrases, pages = text_pieces()

    def moment(seed):
        return f"'2015-01-01' + INTERVAL FLOOR(RAND({seed}) * 300000000) SECOND"

    def piece(alias, table, count, salt):
        # A hash of the row number picks the piece: a lookup by key, unlike a random number.
        return f"JOIN {table} {alias} ON {alias}.id = CRC32(CONCAT('{salt}', seq)) % {count}"

    blob = 'CONCAT(' + ', '.join(['RANDOM_BYTES(1024)'] * 16) + ')'
    return f"""
CREATE TEMPORARY TABLE phrases (id INT NOT NULL PRIMARY KEY, text VARCHAR(255) NOT NULL);
CREATE TEMPORARY TABLE pages (id INT NOT NULL PRIMARY KEY, text TEXT NOT NULL);
INSERT INTO phrases VALUES {', '.join(f'({i}, {sql_text(t)})' for i, t in enumerate(phrases))};
INSERT INTO pages VALUES {', '.join(f'({i}, {sql_text(t)})' for i, t in enumerate(pages))};
INSERT INTO customers
SELECT seq,
  CONCAT(ELT(1 + FLOOR(RAND(1) * 23), {FIRST}), ' ', ELT(1 + FLOOR(RAND(2) * 19), {LAST})),
  CONCAT('user', seq, '@', ELT(1 + FLOOR(RAND(3) * 5), 'example.com', 'mail.de', 'post.pl', 'web.at', 'co.jp')),
  ELT(1 + FLOOR(RAND(4) * 12), {CITIES}),
  IF(RAND(5) < 0.2, NULL, CONCAT('+49 ', 100000000 + FLOOR(RAND(6) * 900000000))),
  {moment(7)},
  ROUND(RAND(8) * 20000 - 2000, 2),
  IF(RAND(9) < 0.7, NULL, p.text)
FROM seq_1_to_{rows['customers']} {piece('p', 'phrases', PHRASES, 'c')};
INSERT INTO orders
SELECT seq, 1 + FLOOR(RAND(21) * {rows['customers']}), {moment(22)},
  1 + FLOOR(RAND(23) * 5), ROUND(RAND(24) * 2000, 2), 1 + FLOOR(RAND(25) * 20),
  IF(RAND(26) < 0.6, NULL, LEFT(p.text, 120))
FROM seq_1_to_{rows['orders']} {piece('p', 'phrases', PHRASES, 'o')};
INSERT INTO documents
SELECT seq, LEFT(p.text, 150), ELT(1 + FLOOR(RAND(33) * 5), 'de', 'en', 'pl', 'fr', 'ja'), {moment(34)}, b.text
FROM seq_1_to_{rows['documents']} {piece('p', 'phrases', PHRASES, 'd')} {piece('b', 'pages', PAGES, 'b')};
INSERT INTO attachments
SELECT seq, 1 + FLOOR(RAND(41) * {rows['documents']}),
  ELT(1 + FLOOR(RAND(42) * 4), 'image/png', 'application/pdf', 'application/zip', 'application/octet-stream'),
  UNHEX(SHA1(CONCAT('attachment', seq))), LEFT({blob}, 256 + FLOOR(RAND(43) * 16000))
FROM seq_1_to_{rows['attachments']};
INSERT INTO event_log
SELECT seq, '2020-01-01' + INTERVAL FLOOR(RAND(51) * 100000000000) / 1000 SECOND, FLOOR(RAND(52) * 8),
  ELT(1 + FLOOR(RAND(53) * 6), 'auth', 'billing', 'mailer', 'scheduler', 'web', 'import'),
  CONCAT(ELT(1 + FLOOR(RAND(54) * 4), 'started: ', 'failed: ', 'retry: ', 'done: '), p.text)
FROM seq_1_to_{rows['event_log']} {piece('p', 'phrases', PHRASES, 'e')};
"""


def create_database(db, megabytes):
    client(f'DROP DATABASE IF EXISTS {db}; CREATE DATABASE {db} CHARACTER SET utf8mb4;')
    client(SCHEMA + fill_statements(megabytes) + INDEXES, db)


def checksums(db):
    """CHECKSUM TABLE of every table, by table name."""
    out = client(f'CHECKSUM TABLE {", ".join(TABLES)};', db, batch=True)
    return {line.split('\t')[0]: line.split('\t')[1] for line in out.splitlines()}


def size_mb(db):
    """Rows and indexes as the server stores them, in MB."""
    out = client(f"SELECT SUM(data_length + index_length) FROM information_schema.tables "
                 f"WHERE table_schema = '{db}';", batch=True)
    return int(out.strip()) / 1e6


def settle():
    """Has the server write the changed pages of the previous step, and the system its files, so
    that no step pays for the one before it. The server writes changed pages on its own only under
    pressure, so its limit for them is lowered to zero for the wait and then put back."""
    os.sync()
    limit = client('SELECT @@GLOBAL.innodb_max_dirty_pages_pct;', batch=True).strip()
    client('SET GLOBAL innodb_max_dirty_pages_pct = 0;')
    try:
        for _ in range(600):
            out = client("SHOW GLOBAL STATUS LIKE 'Innodb_buffer_pool_pages_dirty';", batch=True)
            if int(out.split('\t')[1]) == 0:
                return
            time.sleep(0.5)
        sys.exit('the server kept changed pages in memory for five minutes')
    finally:
        client(f'SET GLOBAL innodb_max_dirty_pages_pct = {limit};')
        os.sync()


@contextlib.contextmanager
def bench_session(prefix):
    """A scratch folder for one benchmark run against the sandbox server; removed afterwards with
    the generated database."""
    if not os.environ.get('SORVANE_SANDBOX_DIR'):
        sys.exit('run this inside scripts/sandbox-server.sh run -- …')
    # A packaged server logs no statements; logging the dump's rows would weigh on its replay alone.
    client('SET GLOBAL general_log = OFF;')
    for setting in os.environ.get('SORVANE_BENCH_SERVER_SETTINGS', '').split():
        client(f'SET GLOBAL {setting};')
    scratch = tempfile.mkdtemp(prefix=prefix)
    try:
        os.chmod(scratch, 0o755)  # the server's account reaches the backup folders through it
        yield scratch
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
        client(f'DROP DATABASE IF EXISTS {DB};')
