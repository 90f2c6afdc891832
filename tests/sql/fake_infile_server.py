#!/usr/bin/env python3
"""A MySQL-protocol peer that behaves as no real server does: it accepts any login and answers
every query with a LOAD DATA LOCAL request for a file of its own choosing.

    fake_infile_server.py ASKED_FILE RECORD_FILE

Listens on a free port of 127.0.0.1, prints that port on one line, serves one client and writes
to RECORD_FILE the bytes the client sent back as file contents (nothing when it refused).
"""
import socket
import struct
import sys

CAPABILITIES = (1 | 4 | 8 | 128 | 512 | 8192 | 32768 | (1 << 19))  # no compression offered
OK = b"\x00\x00\x00\x02\x00\x00\x00"


def send(conn, seq, payload):
    conn.sendall(struct.pack("<I", len(payload))[:3] + bytes([seq & 0xFF]) + payload)


def receive(conn):
    header = read_exactly(conn, 4)
    if header is None:
        return None, None
    length = int.from_bytes(header[:3], "little")
    return header[3], read_exactly(conn, length)


def read_exactly(conn, size):
    data = b""
    while len(data) < size:
        chunk = conn.recv(size - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def handshake():
    scramble = b"abcdefghijklmnopqrst"
    return (b"\x0a" + b"5.7.99-fake\x00" + struct.pack("<I", 7) + scramble[:8] + b"\x00"
            + struct.pack("<H", CAPABILITIES & 0xFFFF) + b"\x21" + struct.pack("<H", 2)
            + struct.pack("<H", CAPABILITIES >> 16) + bytes([21]) + b"\x00" * 10
            + scramble[8:] + b"\x00" + b"mysql_native_password\x00")


def main():
    asked, record = sys.argv[1].encode(), sys.argv[2]
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(30)
    print(listener.getsockname()[1], flush=True)
    conn, _ = listener.accept()
    conn.settimeout(30)
    received = b""
    send(conn, 0, handshake())
    seq, _ = receive(conn)
    send(conn, seq + 1, OK)
    while True:
        seq, packet = receive(conn)
        if packet is None or packet[:1] == b"\x01":  # gone, or COM_QUIT
            break
        if packet[:1] == b"\x03":  # COM_QUERY: ask for a file the statement may not have named
            send(conn, seq + 1, b"\xfb" + asked)
            while True:
                seq, chunk = receive(conn)
                if not chunk:
                    break
                received += chunk
            send(conn, seq + 1, OK)
        else:
            send(conn, seq + 1, OK)
    with open(record, "wb") as out:
        out.write(received)


if __name__ == "__main__":
    main()
