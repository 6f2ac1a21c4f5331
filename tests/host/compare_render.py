#!/usr/bin/env python3
"""Checks that a host's output equals veltrano-render's for the same input and
settings, bit for bit.

    compare_render.py HOST_OUTPUT INPUT RENDER_PROGRAM [--lead FRAMES]
                      -- RENDER_OPTIONS...

Hosts may run the plug-in on silence before the audio arrives (Ardour does
before an export), which moves the vibrato's phase. With --lead (found by
veltrano-find-lead), the input is rendered behind that many frames of silence
and the lead cut off again. Prints whether the outputs are identical, or their
largest difference, and exits 1 when they are not.
"""

import argparse
import array
import os
import struct
import subprocess
import sys
import tempfile


def read_wav(path):
    """Returns (rate, channels, interleaved samples) of a 32-bit float WAV."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] not in (b"RIFF", b"RF64") or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
            if fmt[0] == 0xFFFE:  # extensible: the sub-format names the real one
                fmt = (struct.unpack("<H", body[24:26])[0],) + fmt[1:]
        elif chunk == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise SystemExit(f"{path}: no format or data chunk")
    code, channels, rate, _, _, bits = fmt
    if code != 3 or bits != 32:
        raise SystemExit(f"{path}: not 32-bit float (format {code}, {bits} bits)")
    values = array.array("f")
    values.frombytes(samples[: len(samples) // 4 * 4])
    return rate, channels, values


def write_wav(path, rate, channels, values):
    payload = values.tobytes()
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(payload), b"WAVE", b"fmt ", 16, 3, channels,
                         rate, rate * channels * 4, channels * 4, 32, b"data", len(payload))
    with open(path, "wb") as f:
        f.write(header + payload)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("host_output")
    parser.add_argument("input")
    parser.add_argument("render_program")
    parser.add_argument("--lead", type=int, default=0)
    argv = sys.argv[1:]
    render_options = argv[argv.index("--") + 1:] if "--" in argv else []
    args = parser.parse_args(argv[:argv.index("--")] if "--" in argv else argv)

    _, host_channels, host = read_wav(args.host_output)
    rate, channels, source = read_wav(args.input)
    if host_channels != channels or len(host) != len(source):
        print(f"the host wrote {len(host) // host_channels} frames of {host_channels} channels, "
              f"the input has {len(source) // channels} of {channels}")
        return 1

    with tempfile.TemporaryDirectory() as work:
        padded = array.array("f", bytes(4 * args.lead * channels)) + source
        padded_path, rendered_path = os.path.join(work, "in.wav"), os.path.join(work, "out.wav")
        write_wav(padded_path, rate, channels, padded)
        subprocess.run([args.render_program, *render_options, "--force", "-o", rendered_path, padded_path],
                       check=True, stdout=subprocess.DEVNULL)
        rendered = read_wav(rendered_path)[2][args.lead * channels:]

    if rendered == host:
        print(f"identical to veltrano-render: {len(host) // channels} frames, "
              f"{args.lead} frames of silence before them")
        return 0
    worst = max(abs(a - b) for a, b in zip(rendered, host))
    print(f"DIFFERENT from veltrano-render with {args.lead} frames of silence before the input: "
          f"largest difference {worst:.3g}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
