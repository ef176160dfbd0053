#!/usr/bin/env python3
"""Scripted HTTP peer for the HTTP client tests; listens on loopback only.

Usage: http_peer.py [--host H] [--port N] [--lifetime SECONDS] MODE [ARGS...]

Modes, applied to every connection in turn:
  reply HEX               read the request, send the bytes, close
  pieces SECONDS HEX...   read the request, send each piece SECONDS apart, close
  drip SECONDS HEX        read the request, send one byte every SECONDS, close
  silent                  read the request, then send nothing
  endless                 read the request, send header lines until 1 MiB went out
  reset                   close with a reset right after accept

Prints "port N" first ("error TEXT" when it cannot listen), then "request" when
it has read a connection's request and "conn HEX" when that connection is
finished, with the request bytes it got, and "end" when it stops: on SIGTERM or by itself after --lifetime seconds (30).
"""

import argparse
import select
import signal
import socket
import struct
import sys
import time

LIFETIME = 30.0
ENDLESS_TOTAL = 1 << 20

stop_at = time.monotonic() + LIFETIME


def stopping():
    return time.monotonic() >= stop_at


def on_term(signum, frame):
    global stop_at
    stop_at = 0


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def pause(seconds):
    end = time.monotonic() + seconds
    while not stopping() and time.monotonic() < end:
        time.sleep(min(0.05, end - time.monotonic()))


def read_request(conn):
    """The request up to its header's end, or what came before the client closed or the peer stops:
    no reply goes out before the request is in, however slowly it comes."""
    data = b""
    while b"\r\n\r\n" not in data and not stopping():
        if not select.select([conn], [], [], 0.05)[0]:
            continue
        chunk = conn.recv(4096)
        if not chunk:
            break
        data += chunk
    return data


def send_pieces(conn, pieces, delay):
    for i, piece in enumerate(pieces):
        if i:
            pause(delay)
        if stopping():
            return
        conn.sendall(piece)


def send_endless(conn):
    conn.sendall(b"HTTP/1.1 200 OK\r\n")
    line = b"X-Fill: " + b"a" * 1014 + b"\r\n"
    sent = 0
    while sent < ENDLESS_TOTAL and not stopping():
        conn.sendall(line)
        sent += len(line)


def serve(conn, args):
    mode = args.mode
    if mode == "reset":
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        return b""
    request = read_request(conn)
    say("request")
    if mode == "reply":
        conn.sendall(bytes.fromhex(args.args[0]))
    elif mode == "pieces":
        send_pieces(conn, [bytes.fromhex(h) for h in args.args[1:]], float(args.args[0]))
    elif mode == "drip":
        data = bytes.fromhex(args.args[1])
        send_pieces(conn, [data[i:i + 1] for i in range(len(data))], float(args.args[0]))
    elif mode == "silent":
        pause(stop_at - time.monotonic())
    elif mode == "endless":
        send_endless(conn)
    return request


def handle(conn, args):
    request = b""
    try:
        request = serve(conn, args)
    except OSError:
        pass  # the client went away first
    finally:
        conn.close()
    say("conn " + request.hex())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--lifetime", type=float, default=LIFETIME)
    parser.add_argument("mode", choices=["reply", "pieces", "drip", "silent", "endless", "reset"])
    parser.add_argument("args", nargs="*")
    args = parser.parse_args()
    if args.host not in ("127.0.0.1", "::1"):
        say("error loopback only")
        return 2

    global stop_at
    stop_at = time.monotonic() + args.lifetime
    signal.signal(signal.SIGTERM, on_term)
    family = socket.AF_INET6 if ":" in args.host else socket.AF_INET
    listener = socket.socket(family, socket.SOCK_STREAM)
    # The connections it closes first wait out TIME_WAIT on its port for a minute;
    # with this a later peer may take a fixed port at once (not while one listens).
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        listener.bind((args.host, args.port))
        listener.listen(16)
    except OSError as e:
        say("error " + str(e))
        return 2
    say("port %d" % listener.getsockname()[1])

    while not stopping():
        if select.select([listener], [], [], 0.05)[0]:
            handle(listener.accept()[0], args)
    # Connections made before the stop are still reported.
    listener.setblocking(False)
    while True:
        try:
            conn = listener.accept()[0]
        except BlockingIOError:
            break
        conn.setblocking(True)
        handle(conn, args)
    say("end")
    return 0


if __name__ == "__main__":
    sys.exit(main())
