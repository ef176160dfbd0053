#!/usr/bin/env python3
"""Scene files written and walked with the struct module alone, and the
16-bit key quantisation recomputed in numpy.float32.

  scene_file.py write VERSION PATH [PLATFORM MATERIAL]
                                        a small scene of every record kind, for platform 7
                                        ("gl2", the default) with the material effect "mesh-test",
                                        or for the given platform number and material shader
  scene_file.py walk PATH               checks every section's check id; prints the sections
  scene_file.py keys-input PATH         random quantised arrays and raw vectors for the C++ side
  scene_file.py keys-check INPUT DECODED ENCODED   compares the C++ results bit for bit
"""
import struct
import sys

FORMAT_SIZES = {"NONE": 0, "S_32": 4, "S_16": 2, "S_8": 1, "V2_32": 8, "V2_16": 4, "V2_8": 2, "V3_32": 12,
                "V3_16": 6, "V3_8": 3, "V4_32": 16, "V4_16": 8, "V4_8": 4, "V4_5": 2, "V2_16F": 4, "V3_16F": 6,
                "V4_16F": 8}
DATA_TYPES = ["DT_POSITION", "DT_POSITIONT", "DT_BONEWEIGHTS", "DT_BONEINDICES", "DT_NORMAL", "DT_DIFFUSE",
              "DT_SPECULAR", "DT_TEX0", "DT_TEX1", "DT_TEX2", "DT_TEX3", "DT_TANGENT"]
CHECK_ID = 0x12345600


class Writer:
    def __init__(self, version):
        self.version = version
        self.out = bytearray()

    def put(self, fmt, *values):
        self.out += struct.pack(">" + fmt, *values)

    def string(self, text):
        data = text.encode("utf-8")
        self.put("h", len(data))
        self.out += data

    def floats(self, *values):
        self.put("%df" % len(values), *values)

    def node(self, name, matrix, flags, node_id, parent):
        self.string(name)
        self.floats(*matrix)
        self.put("i", flags)
        if self.version >= 191:
            self.put("i", node_id)
        self.put("i", parent)

    def quantised(self, vectors):
        if len(vectors) < 3:
            for v in vectors:
                self.floats(*v)
            return
        dim = len(vectors[0])
        lo = [min(v[k] for v in vectors) for k in range(dim)]
        hi = [max(v[k] for v in vectors) for k in range(dim)]
        self.floats(*lo)
        self.floats(*hi)
        for v in vectors:
            for k in range(dim):
                span = hi[k] - lo[k]
                self.put("H", int((v[k] - lo[k]) / span * 65535) if span > 0 else 0)

    def sequence(self, vectors):
        self.put("i", len(vectors))
        if self.version >= 192:
            self.put("i", len(vectors[0]))
            self.quantised(vectors)
            return
        self.string("V%d_32" % len(vectors[0]))
        self.floats(1, 0, 0, 0, 0)
        for v in vectors:
            self.out += struct.pack("<%df" % len(v), *v)  # raw: the device's byte order

    def animation(self, index):
        positions = [(index, 0, 0), (index, 1, 0), (index, 2, 0)]
        rotations = [(0, 0, 0, 1), (0, 0, 0, 1)]
        scales = [(1, 1, 1)]
        self.put("4B", 10, 10, 10, 0)
        vector_form = self.version >= 192 and index % 2 == 0
        if self.version >= 192:
            self.put("?", vector_form)
        if not vector_form:
            self.sequence(positions)
            self.sequence(rotations)
            self.sequence(scales)
            return
        self.put("i", len(positions))
        self.quantised([p + (0,) for p in positions])
        self.sequence(rotations)
        self.put("i", len(scales))
        self.quantised([s + (0,) for s in scales])
        if self.version >= 193:
            self.floats(3.0)


def write(version, path, platform=7, material="mesh-test"):
    w = Writer(version)
    w.out += b"hgrf"
    w.put("h", version)
    if version >= 191:
        w.put("i", 7)
    w.put("h", 0)
    if version >= 180:
        w.put("h", platform)
    w.put("B", 1)
    w.floats(10, 110, 0.5, 0.5, 0.5)

    w.put("i", CHECK_ID)
    w.put("i", 1)
    w.string("wood.png")
    w.put("i", 0)
    w.put("i", 1)
    w.string("mat")
    w.string(material)
    w.put("i", 0)
    w.put("B", 1)
    w.string("BASEMAP")
    w.put("h", 0)
    w.put("BB", 0, 0)

    w.put("i", CHECK_ID + 1)
    w.put("i", 1)
    # A unit quad of two triangles, red in every corner.
    w.put("ii" if version >= 190 else "HH", 4, 6)
    w.put("B", 2)
    w.string("DT_POSITION")
    w.string("V3_32")
    w.string("DT_DIFFUSE")
    w.string("V4_8")
    w.put("hh", 0, 3)
    if version >= 190:
        w.floats(1, 0, 0, 0, 1, 0, 0, 0)
    streams = [struct.pack("<12f", 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0), bytes([255, 0, 0, 255] * 4)]
    for stream in streams:
        if version < 190:
            w.floats(0, 0, 0, 0, 0)  # read and ignored
        w.out += stream  # raw: the device's byte order
    w.out += struct.pack("<6H", 0, 1, 2, 0, 2, 3)
    w.put("B", 0)

    identity = (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0)
    snapped = (0.99995, -0.00005, 0, -0.5, 0, 1, 0, -0.5, 0, 0, 0.9999, 0.5)
    w.put("i", CHECK_ID + 2)
    w.put("i", 1)
    w.node("box", snapped, 1, 5, -1)
    w.put("iii", 1, 0, 0)
    w.put("i", CHECK_ID + 3)
    w.put("i", 1)
    w.node("cam", identity, 1, 6, -1)
    w.floats(0.1, 100, 1.0)
    w.put("i", CHECK_ID + 4)
    w.put("i", 1)
    w.node("lamp", identity, 1, 0, 1)
    w.floats(1, 0.5, 0, 0, 0, 10, 20, 0.5, 1.0)
    w.put("B", 2)
    w.put("i", CHECK_ID + 5)
    w.put("i", 1)
    w.node("dummy", identity, 1, 0, -1)
    w.floats(-1, -1, -1, 1, 1, 1)
    w.put("i", CHECK_ID + 6)
    w.put("i", 1)
    w.node("wire", identity, 1, 0, 3)
    w.put("ii", 2, 1)
    w.floats(0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 0, 0)
    w.put("ii", 0, 1)
    w.put("i", CHECK_ID + 7)
    w.put("i", 2)
    w.node("a", identity, 1, 0, -1)
    w.node("b", identity, 1, 0, -1)

    w.put("i", CHECK_ID + 8)
    names = ["box", "cam", "lamp", "dummy", "wire", "a", "b"]
    w.put("i", len(names))
    for index, name in enumerate(names):
        w.string(name)
        w.animation(index)
    w.put("i", CHECK_ID + 9)
    w.put("i", 1)
    w.string("box")
    w.string("billboard=1")
    with open(path, "wb") as f:
        f.write(w.out)


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def get(self, fmt):
        values = struct.unpack_from(">" + fmt, self.data, self.pos)
        self.pos += struct.calcsize(">" + fmt)
        return values if len(values) > 1 else values[0]

    def skip(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("short file")
        self.pos += n

    def string(self):
        n = self.get("h")
        text = self.data[self.pos:self.pos + n].decode("utf-8")
        self.skip(n)
        return text

    def check(self, section):
        found = self.get("i")
        if found != CHECK_ID + section:
            raise ValueError("section %d: check id %x" % (section, found))

    def node(self):
        self.string()
        self.skip(48 + 4 + 4 + 4)

    def quantised(self, n, dim):
        self.skip(n * dim * 4 if n < 3 else 2 * dim * 4 + n * dim * 2)

    def sequence(self):
        n = self.get("i")
        self.quantised(n, self.get("i"))


def walk(path):
    r = Reader(open(path, "rb").read())
    r.pos = 4
    if r.data[:4] != b"hgrf" or r.get("h") != 193:
        raise ValueError("not a version 193 file")
    r.pos = 14
    r.skip(1 + 4 + 4 + 12)
    r.check(0)
    for _ in range(r.get("i")):
        r.string()
        r.skip(4)
    for _ in range(r.get("i")):
        r.string()
        r.string()
        r.skip(4)
        for _ in range(r.get("B")):
            r.string()
            r.skip(2)
        for _ in range(r.get("B")):
            r.string()
            r.skip(16)
        for _ in range(r.get("B")):
            r.string()
            r.skip(4)
    r.check(1)
    for _ in range(r.get("i")):
        vertices, indices = r.get("ii")
        formats = {}
        for _ in range(r.get("B")):
            data_type = r.string()
            formats[data_type] = r.string()
        r.skip(4 + 32)
        for data_type in DATA_TYPES:
            r.skip(vertices * FORMAT_SIZES[formats.get(data_type, "NONE")])
        r.skip(2 * indices)
        r.skip(r.get("B"))
    extra = {2: None, 3: 12, 4: 12 + 8 + 16 + 1, 5: 24, 6: None, 7: 0}
    for section in range(2, 8):
        r.check(section)
        for _ in range(r.get("i")):
            r.node()
            if section == 2:
                r.skip(4 * r.get("i"))
                r.skip(52 * r.get("i"))
            elif section == 6:
                lines, paths = r.get("ii")
                r.skip(24 * lines + 8 * paths)
            else:
                r.skip(extra[section])
    r.check(8)
    for _ in range(r.get("i")):
        r.string()
        r.skip(4)
        if r.get("?"):
            n = r.get("i")
            r.quantised(n, 4)
            r.sequence()
            n = r.get("i")
            r.quantised(n, 4)
            r.skip(4)
        else:
            for _ in range(3):
                r.sequence()
    r.check(9)
    for _ in range(r.get("i")):
        r.string()
        r.string()
    print("sections 0-9 checked, %d of %d bytes" % (r.pos, len(r.data)))


def keys_input(path):
    import numpy
    rng = numpy.random.default_rng(1234)
    out = bytearray()
    arrays = 10000
    out += struct.pack(">i", arrays)
    for _ in range(arrays):
        n = int(rng.integers(3, 9))
        lo = rng.uniform(-1000, 1000, 4).astype(numpy.float32)
        hi = (lo + rng.uniform(0, 100, 4)).astype(numpy.float32)
        q = rng.integers(0, 65536, n * 4).astype(numpy.uint16)
        out += struct.pack(">i", n) + lo.astype(">f4").tobytes() + hi.astype(">f4").tobytes() + q.astype(">u2").tobytes()
        values = rng.uniform(-50, 50, n * 4).astype(numpy.float32)
        out += values.astype(">f4").tobytes()
    with open(path, "wb") as f:
        f.write(out)


def keys_check(input_path, decoded_path, encoded_path):
    """decoded: the C++ decode as big-endian floats; encoded: the C++ writer's arrays of the raw vectors."""
    import numpy
    f32 = numpy.float32
    data = open(input_path, "rb").read()
    decoded = numpy.frombuffer(open(decoded_path, "rb").read(), dtype=">f4")
    encoded = open(encoded_path, "rb").read()
    pos, dpos, epos = 4, 0, 0
    for _ in range(struct.unpack_from(">i", data)[0]):
        n = struct.unpack_from(">i", data, pos)[0]
        lo = numpy.frombuffer(data, ">f4", 4, pos + 4).astype(f32)
        hi = numpy.frombuffer(data, ">f4", 4, pos + 20).astype(f32)
        q = numpy.frombuffer(data, ">u2", n * 4, pos + 36).astype(f32).reshape(n, 4)
        values = numpy.frombuffer(data, ">f4", n * 4, pos + 36 + n * 8).astype(f32).reshape(n, 4)
        pos += 36 + n * 8 + n * 16
        # The decode, in float32, in this order.
        expected = q * f32(1.5259022e-5) * (hi - lo) + lo
        got = decoded[dpos:dpos + n * 4].astype(f32).reshape(n, 4)
        dpos += n * 4
        if expected.tobytes() != got.tobytes():
            raise ValueError("decode differs: %r %r" % (expected, got))
        # The encode: stored minima and maxima, then floor((v - min) / (max - min) * 65535).
        emin = numpy.frombuffer(encoded, ">f4", 4, epos).astype(f32)
        emax = numpy.frombuffer(encoded, ">f4", 4, epos + 16).astype(f32)
        stored = numpy.frombuffer(encoded, ">u2", n * 4, epos + 32).reshape(n, 4)
        epos += 32 + n * 8
        if emin.tobytes() != values.min(axis=0).tobytes() or emax.tobytes() != values.max(axis=0).tobytes():
            raise ValueError("range differs")
        scaled = (values - emin) / (emax - emin) * f32(65535)
        want = numpy.clip(numpy.floor(scaled), 0, 65535).astype(numpy.uint16)
        if (stored != want).any():
            raise ValueError("encode differs: %r %r" % (stored, want))
    print("ok")


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "write":
        write(int(sys.argv[2]), sys.argv[3], *([int(sys.argv[4]), sys.argv[5]] if len(sys.argv) > 4 else []))
    elif command == "walk":
        walk(sys.argv[2])
    elif command == "keys-input":
        keys_input(sys.argv[2])
    elif command == "keys-check":
        keys_check(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit("unknown command " + command)
