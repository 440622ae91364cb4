#!/usr/bin/env python3
# Stands in for the browser add-on: it speaks the link's protocol with the
# right pairing code, as any local program could, claiming the origin it is
# given. Usage: stand_in_addon.py PORT CODE ORIGIN [TABS_JSON]
# It writes "status <HTTP status>" once the upgrade is answered and "paired"
# once both proofs held, then keeps the link open until stdin closes.
import base64
import hashlib
import hmac
import json
import os
import socket
import struct
import sys


def frame(text):
    payload = text.encode()
    mask = os.urandom(4)
    head = bytes([0x81])
    if len(payload) < 126:
        head += bytes([0x80 | len(payload)])
    elif len(payload) < 65536:
        head += bytes([0x80 | 126]) + struct.pack('>H', len(payload))
    else:
        head += bytes([0x80 | 127]) + struct.pack('>Q', len(payload))
    return head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload))


def read_exact(sock, count):
    data = b''
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def read_frame(sock):
    first, second = read_exact(sock, 2)
    length = second & 0x7F
    if length == 126:
        length = struct.unpack('>H', read_exact(sock, 2))[0]
    elif length == 127:
        length = struct.unpack('>Q', read_exact(sock, 8))[0]
    return first & 0x0F, read_exact(sock, length).decode(errors='replace')


def proof(label, code, program, addon):
    message = f'{label} {program} {addon}'.encode()
    return hmac.new(code.encode(), message, hashlib.sha256).hexdigest()


def main():
    port, code, origin = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    tabs = sys.argv[4] if len(sys.argv) > 4 else '[]'
    sock = socket.create_connection(('127.0.0.1', port))
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall((f'GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
                  f'Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\nOrigin: {origin}\r\n\r\n').encode())
    head = b''
    while b'\r\n\r\n' not in head:
        chunk = sock.recv(1)
        if not chunk:
            break
        head += chunk
    status = head.split(b' ')[1].decode() if head.count(b' ') else '0'
    print('status', status, flush=True)
    if status != '101':
        return
    _, challenge = read_frame(sock)
    program = json.loads(challenge)['challenge']
    mine = os.urandom(32).hex()
    sock.sendall(frame(json.dumps({'type': 'answer', 'challenge': mine, 'pasted': True,
                                   'proof': proof('quorvel-addon', code, program, mine)})))
    _, answer = read_frame(sock)
    if json.loads(answer).get('proof') != proof('quorvel-program', code, program, mine):
        return
    print('paired', flush=True)
    sock.sendall(frame(json.dumps({'type': 'hello', 'browser': 'Chrome'})))
    sock.sendall(frame(json.dumps({'type': 'tabs', 'tabs': json.loads(tabs)})))
    sys.stdin.read()


if __name__ == '__main__':
    main()
