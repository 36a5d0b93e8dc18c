#!/usr/bin/env python3
"""Runs one benchmark program and prints each of our figures beside the reference's.

Benchmarks are paired by name: "MD5_Ours" goes with "MD5_OpenSSL" or "MD5_GMP" (any name
part "Ours" against any other); the ratio is our time over the reference's.
"""
import json
import re
import subprocess
import sys

OURS = "Ours"


def pair_key(name):
    return re.sub(r"(^|[_/])(Ours|OpenSSL|GMP|Reference)(?=$|[_/])", r"\1*", name)


def main(program):
    out = subprocess.run([program, "--benchmark_format=json"], check=True,
                         capture_output=True, text=True).stdout
    rows = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") != "aggregate"]
    groups = {}
    for b in rows:
        groups.setdefault(pair_key(b["name"]), []).append(b)
    print(f"{'benchmark':44} {'time/iter':>14} {'throughput':>14} {'ours/ref':>9}")
    for members in groups.values():
        ours = [b for b in members if re.search(rf"(^|[_/]){OURS}($|[_/])", b["name"])]
        reference = [b for b in members if b not in ours]
        for b in members:
            ratio = ""
            if b in ours and reference:
                ratio = f"{b['real_time'] / reference[0]['real_time']:.2f}x"
            rate = b.get("bytes_per_second")
            rate = f"{rate / 1e6:.1f} MB/s" if rate else ""
            print(f"{b['name']:44} {b['real_time']:>11.1f} {b['time_unit']:2} {rate:>14} {ratio:>9}")


if __name__ == "__main__":
    main(sys.argv[1])
