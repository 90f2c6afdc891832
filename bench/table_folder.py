"""A folder of table-like files such as a server's backup writes: text rows, index pages,
random bytes (compressed or binary columns) and long runs of zeros (preallocated space)."""
import os
import random


def make_table_folder(folder, total_mb, seed=20240601):
    rng = random.Random(seed)
    words = [''.join(rng.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(rng.randint(3, 11)))
             for _ in range(20000)]

    def row():
        return '%d\t%s %s\t%s@%s.com\t20%02d-%02d-%02d %02d:%02d\t%d.%02d\t%s\n' % (
            rng.randint(1, 10**8), rng.choice(words).title(), rng.choice(words).title(), rng.choice(words),
            rng.choice(words), rng.randint(0, 24), rng.randint(1, 12), rng.randint(1, 28), rng.randint(0, 23),
            rng.randint(0, 59), rng.randint(0, 99999), rng.randint(0, 99),
            ' '.join(rng.choice(words) for _ in range(rng.randint(0, 14))))
    pool = [row().encode() for _ in range(200000)]

    def text(n):
        out = bytearray()
        while len(out) < n:
            out += b''.join(rng.choices(pool, k=4096))
        return bytes(out[:n])

    def index_pages(n):
        # Key pages: a filled head of short keys and pointers, the rest of each page zeros.
        out = bytearray()
        while len(out) < n:
            keys = b''.join(rng.choice(words).encode()[:8].ljust(8, b' ') + rng.randbytes(4)
                            for _ in range(rng.randint(200, 900) // 12))
            out += keys[:1024].ljust(1024, b'\0')
        return bytes(out[:n])

    def sparse(n):
        # Preallocated space: long runs of zeros with a few records in it.
        out = bytearray(n)
        for _ in range(n // 65536):
            at = rng.randrange(0, max(1, n - 512))
            out[at:at + 512] = text(512)
        return bytes(out)

    def definition(n):
        head = rng.randbytes(64) + b'\0' * 2000 + ' '.join(rng.choice(words) for _ in range(60)).encode()
        return (head + b'\0' * n)[:n]

    kinds = {'text': text, 'random': rng.randbytes, 'index': index_pages, 'sparse': sparse, 'frm': definition}
    plan = []  # (file name, kind, share of the total)
    for t in range(14):
        data = 0.045 if t % 3 else 0.02
        plan += [('t%02d.frm' % t, 'frm', 0.00004), ('t%02d.MYD' % t, 'text', data), ('t%02d.MYI' % t, 'index', data / 4)]
    plan += [('blobs.frm', 'frm', 0.00004), ('blobs.MYD', 'random', 0.12), ('blobs.MYI', 'index', 0.01)]
    plan += [('media.frm', 'frm', 0.00004), ('media.MYD', 'random', 0.06), ('media.MYI', 'sparse', 0.03)]
    plan += [('orders.frm', 'frm', 0.00004), ('orders.MYD', 'text', 0.2), ('orders.MYI', 'index', 0.05)]
    plan += [('log.frm', 'frm', 0.00004), ('log.MYD', 'sparse', 0.09), ('log.MYI', 'sparse', 0.03)]
    scale = (total_mb << 20) / sum(share for _, _, share in plan)
    os.makedirs(folder, exist_ok=True)
    for name, kind, share in plan:
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(kinds[kind](max(1, int(share * scale))))
