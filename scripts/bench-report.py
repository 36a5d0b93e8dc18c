#!/usr/bin/env python3
"""Runs one benchmark program and prints each of our figures beside the reference's.

Benchmarks pair by name: "md5-buffer/Ours" goes with "md5-buffer/OpenSSL" (or "/GMP"): the
name less its "Ours" part. Each pair ends with one line
    <name>: ours <x> MB/s, reference <y> MB/s, ratio <x/y>
or, for benchmarks without a byte count, the times per iteration and the ratio of speeds
(reference time over ours), so that above 1 always means we are faster.
"""
import json
import re
import subprocess
import sys

PART = r"(^|[_/])({})(?=$|[_/])"


def pair_key(name):
    return re.sub(PART.format("Ours|OpenSSL|GMP|Reference"), "", name).strip("_/")


def is_ours(name):
    return re.search(PART.format("Ours"), name) is not None


def counters(b):
    skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads",
            "iterations", "real_time", "cpu_time", "time_unit", "bytes_per_second",
            "family_index", "per_family_instance_index", "items_per_second", "label",
            "aggregate_name", "aggregate_unit", "error_occurred", "error_message"}
    return ", ".join(f"{k} {v:.1f}" for k, v in b.items() if k not in skip)


def main(program):
    out = subprocess.run([program, "--benchmark_format=json"], check=True,
                         capture_output=True, text=True).stdout
    groups = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "aggregate":
            groups.setdefault(pair_key(b["name"]), []).append(b)
    for key, members in groups.items():
        ours = next((b for b in members if is_ours(b["name"])), None)
        reference = next((b for b in members if not is_ours(b["name"])), None)
        extra = counters(ours) if ours else ""
        extra = f" ({extra})" if extra else ""
        if ours is None or reference is None:
            b = ours or reference
            print(f"{b['name']}: {b['real_time']:.1f} {b['time_unit']}/iteration{extra}")
        elif ours.get("bytes_per_second") and reference.get("bytes_per_second"):
            x = ours["bytes_per_second"] / 1e6
            y = reference["bytes_per_second"] / 1e6
            print(f"{key}: ours {x:.1f} MB/s, reference {y:.1f} MB/s, ratio {x / y:.2f}{extra}")
        else:
            x, y, unit = ours["real_time"], reference["real_time"], ours["time_unit"]
            print(f"{key}: ours {x:.1f} {unit}, reference {y:.1f} {unit}, "
                  f"ratio {y / x:.2f}{extra}")


if __name__ == "__main__":
    main(sys.argv[1])
