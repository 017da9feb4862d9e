#!/usr/bin/env python3
"""Plays the first steps of a MySQL server for one client and reports what it sent.

The packaged program is pointed at this server through its settings file; the
user name, database name and password that arrive here show which settings
file the program read. The client is refused after its login packet, so no
real server is needed.

Usage: fake-mysql-server.py HOST PORT_FILE TIMEOUT_SECONDS PASSWORD
Writes the chosen port to PORT_FILE once listening, then prints "user=...",
"database=..." and "password=matches" or "password=differs" (PASSWORD is the
one the client should have used). Exits 1 if no client logs in in time.
"""

import hashlib
import os
import socket
import struct
import sys

CLIENT_LONG_PASSWORD = 0x1
CLIENT_FOUND_ROWS = 0x2
CLIENT_LONG_FLAG = 0x4
CLIENT_CONNECT_WITH_DB = 0x8
CLIENT_PROTOCOL_41 = 0x200
CLIENT_SSL = 0x800
CLIENT_TRANSACTIONS = 0x2000
CLIENT_SECURE_CONNECTION = 0x8000
CLIENT_PLUGIN_AUTH = 0x80000
CLIENT_PLUGIN_AUTH_LENENC_CLIENT_DATA = 0x200000

# No CLIENT_SSL: the client must send its login in the clear for us to read it.
SERVER_CAPABILITIES = (CLIENT_LONG_PASSWORD | CLIENT_FOUND_ROWS | CLIENT_LONG_FLAG | CLIENT_CONNECT_WITH_DB
                       | CLIENT_PROTOCOL_41 | CLIENT_TRANSACTIONS | CLIENT_SECURE_CONNECTION
                       | CLIENT_PLUGIN_AUTH | CLIENT_PLUGIN_AUTH_LENENC_CLIENT_DATA)
UTF8MB4_GENERAL_CI = 45
SALT = b"abcdefghijklmnopqrst"


def read_exact(conn, count):
    data = b""
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            raise EOFError("the client closed the connection")
        data += chunk
    return data


def read_packet(conn):
    header = read_exact(conn, 4)
    length = header[0] | header[1] << 8 | header[2] << 16
    return header[3], read_exact(conn, length)


def send_packet(conn, sequence, payload):
    conn.sendall(struct.pack("<I", len(payload))[:3] + bytes([sequence & 0xFF]) + payload)


def greeting():
    return (b"\x0a" + b"8.0.36-dossava-package-test\x00"
            + struct.pack("<I", 1)
            + SALT[:8] + b"\x00"
            + struct.pack("<H", SERVER_CAPABILITIES & 0xFFFF)
            + bytes([UTF8MB4_GENERAL_CI])
            + struct.pack("<H", 2)  # autocommit
            + struct.pack("<H", SERVER_CAPABILITIES >> 16)
            + bytes([len(SALT) + 1])
            + b"\x00" * 10
            + SALT[8:] + b"\x00"
            + b"mysql_native_password\x00")


def take_cstring(data, pos):
    end = data.index(b"\x00", pos)
    return data[pos:end], end + 1


def take_lenenc_int(data, pos):
    first = data[pos]
    if first < 0xFB:
        return first, pos + 1
    size = {0xFC: 2, 0xFD: 3, 0xFE: 8}[first]
    return int.from_bytes(data[pos + 1:pos + 1 + size], "little"), pos + 1 + size


def parse_login(payload):
    capabilities = struct.unpack_from("<I", payload, 0)[0]
    if capabilities & CLIENT_SSL and len(payload) <= 32:
        raise ValueError("the client asked for TLS, which this server does not offer")
    pos = 4 + 4 + 1 + 23
    user, pos = take_cstring(payload, pos)
    if capabilities & CLIENT_PLUGIN_AUTH_LENENC_CLIENT_DATA:
        length, pos = take_lenenc_int(payload, pos)
        scramble = payload[pos:pos + length]
        pos += length
    elif capabilities & CLIENT_SECURE_CONNECTION:
        length = payload[pos]
        scramble = payload[pos + 1:pos + 1 + length]
        pos += 1 + length
    else:
        scramble, pos = take_cstring(payload, pos)
    database = b""
    if capabilities & CLIENT_CONNECT_WITH_DB and pos < len(payload):
        database, pos = take_cstring(payload, pos)
    return user, database, scramble


def native_password_scramble(password):
    # mysql_native_password: SHA1(password) XOR SHA1(salt + SHA1(SHA1(password))).
    if not password:
        return b""
    stage1 = hashlib.sha1(password).digest()
    stage2 = hashlib.sha1(stage1).digest()
    mask = hashlib.sha1(SALT + stage2).digest()
    return bytes(a ^ b for a, b in zip(stage1, mask))


def main():
    host, port_file, timeout = sys.argv[1], sys.argv[2], float(sys.argv[3])
    expected_password = sys.argv[4].encode("utf-8")
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as server:
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        server.bind((host, 0))
        server.listen(1)
        server.settimeout(timeout)
        with open(port_file + ".tmp", "w", encoding="ascii") as f:
            f.write(f"{server.getsockname()[1]}\n")
        # Renamed into place so the reader never sees half a number.
        os.replace(port_file + ".tmp", port_file)
        try:
            conn, _ = server.accept()
        except socket.timeout:
            print(f"no client connected within {timeout:g} s", file=sys.stderr)
            return 1
        with conn:
            conn.settimeout(timeout)
            send_packet(conn, 0, greeting())
            sequence, payload = read_packet(conn)
            user, database, scramble = parse_login(payload)
            print("user=" + user.decode("utf-8", "replace"))
            print("database=" + database.decode("utf-8", "replace"))
            matches = scramble == native_password_scramble(expected_password)
            print("password=" + ("matches" if matches else "differs"))
            sys.stdout.flush()
            message = b"Access denied (the package test's stand-in server lets nobody in)"
            send_packet(conn, sequence + 1, b"\xff" + struct.pack("<H", 1045) + b"#28000" + message)
    return 0


if __name__ == "__main__":
    sys.exit(main())
