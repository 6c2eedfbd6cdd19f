"""Message framing of the dispatch protocol: the 32-byte header, the
length-prefixed blocks, and an incremental reader for a byte stream."""

import struct

SIGNATURE = b"1QR40"
HEADER = struct.Struct("<8s6i")
HEADER_SIZE = HEADER.size  # 32

# Message codes.
KEEPALIVE = 0
QUERY = 1
RECORDSET = 2  # both directions: a save from the client, record data from the server
CANCEL = 8
STOP = 11
HELLO = 12
LOGIN_REPLY = 13
REQUEST_DONE = 14
NOTIFY = 15
LOGIN = 16
TRIPS_FLUSH = 18
AREA_SEARCH = 101
TRIPS = 102
ADDRESS_SEARCH = 104
ADDRESS_REPLY = 105
MAP_REQUEST = 106
MAP_REPLY = 107
FREE_TIME = 108
FREE_TIME_REPLY = 109

# A body larger than this is refused: the server never expects more than a
# few megabytes from a client (a save of many fields is the largest).
MAX_BODY = 64 * 1024 * 1024


class FrameError(Exception):
    """A message that cannot be framed or split."""


class Message:
    """One message: header fields and the list of blocks (bytes)."""

    __slots__ = ("code", "param", "request", "client", "blocks", "signature")

    def __init__(self, code, param=0, blocks=(), request=0, client=0, signature=SIGNATURE):
        self.code = code
        self.param = param
        self.request = request
        self.client = client
        self.blocks = list(blocks)
        self.signature = signature

    def __repr__(self):
        return "Message(code=%d, param=%d, request=%d, client=%d, blocks=%d)" % (
            self.code, self.param, self.request, self.client, len(self.blocks))

    def pack(self):
        return pack_message(self.code, self.param, self.blocks, self.request,
                            self.client, self.signature)


def text_block(text):
    """A text block: the text's bytes and a terminating zero."""
    if isinstance(text, str):
        text = text.encode("utf-8")
    return bytes(text) + b"\0"


def block_text(block):
    """The text of a block up to its first zero byte (never past its end)."""
    end = block.find(b"\0")
    if end >= 0:
        block = block[:end]
    return block.decode("utf-8", "replace")


def pack_header(code, param, body_length, block_count, request=0, client=0, signature=SIGNATURE):
    sig = bytes(signature[:5]).ljust(8, b"\0")
    return HEADER.pack(sig, body_length, block_count, request, client, code, param)


def pack_message(code, param, blocks=(), request=0, client=0, signature=SIGNATURE):
    body = b"".join(struct.pack("<i", len(b)) + bytes(b) for b in blocks)
    return pack_header(code, param, len(body), len(blocks), request, client, signature) + body


def unpack_header(data):
    """Header fields as a dict from the first 32 bytes."""
    sig, body_len, count, req, client, code, param = HEADER.unpack_from(data, 0)
    return {"signature": sig, "body_length": body_len, "block_count": count,
            "request": req, "client": client, "code": code, "param": param}


def split_blocks(body, count):
    """The blocks of a body; raises FrameError when a block runs past the end,
    when the count is negative, or when bytes are left over."""
    if count < 0:
        raise FrameError("negative block count")
    blocks = []
    off = 0
    for _ in range(count):
        if off + 4 > len(body):
            raise FrameError("block length past the end of the body")
        (n,) = struct.unpack_from("<i", body, off)
        off += 4
        if n < 0 or off + n > len(body):
            raise FrameError("block of %d bytes runs past the end of the body" % n)
        blocks.append(bytes(body[off:off + n]))
        off += n
    if off != len(body):
        raise FrameError("%d bytes after the last block" % (len(body) - off))
    return blocks


def unpack_message(data):
    """A whole message from bytes (header and body); raises FrameError."""
    if len(data) < HEADER_SIZE:
        raise FrameError("short header")
    h = unpack_header(data)
    body_len = max(h["body_length"], 0)
    if len(data) != HEADER_SIZE + body_len:
        raise FrameError("message length %d does not match its header" % len(data))
    blocks = split_blocks(data[HEADER_SIZE:], h["block_count"] if body_len else 0)
    return Message(h["code"], h["param"], blocks, h["request"], h["client"], h["signature"])


class FrameReader:
    """Collects bytes and yields whole messages. A header with a body length
    of 0 or below is a message without body, as the client reads it."""

    def __init__(self, max_body=MAX_BODY):
        self.buf = bytearray()
        self.max_body = max_body

    def feed(self, data):
        self.buf += data
        out = []
        while len(self.buf) >= HEADER_SIZE:
            h = unpack_header(self.buf)
            body_len = h["body_length"]
            if body_len > self.max_body:
                raise FrameError("body of %d bytes is too large" % body_len)
            body_len = max(body_len, 0)
            total = HEADER_SIZE + body_len
            if len(self.buf) < total:
                break
            body = bytes(self.buf[HEADER_SIZE:total])
            del self.buf[:total]
            blocks = split_blocks(body, h["block_count"]) if body_len else []
            out.append(Message(h["code"], h["param"], blocks, h["request"], h["client"],
                               h["signature"]))
        return out
