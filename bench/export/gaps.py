#!/usr/bin/env python3
"""Where a window batch's engine waits between two images, from the window's
stage timeline (VORNE_STAGE_TIMELINE=<file> on the program; run.sh with
EXPORT_TIMELINE=1 keeps one per window run under logs/).

For each image after the first: the gap from the end of the engine's work
on the image before to the start of its own, and the window's own stages
("gui:..." on the GUI thread) inside it, with their time clipped to the gap;
"untimed" is the rest of the gap (queued signals waiting, frames, handlers
not timed). Then each stage's median and range over the batch.

    python3 bench/export/gaps.py TIMELINE
"""
import collections
import statistics
import sys

stages = []
for line in open(sys.argv[1]):
    if not line.startswith("S "):
        continue
    _, start, end, thread, rest = line.rstrip("\n").split(" ", 4)
    name, image = rest.rsplit(" ", 1)
    stages.append((int(start) / 1e3, int(end) / 1e3, thread, name, image))

engine = sorted(s for s in stages if s[3] == "engine")
gui = [s for s in stages if s[3].startswith("gui:")]
if not engine:
    sys.exit("no engine stage in the record")

per_stage = collections.defaultdict(list)
gaps = []
print("image          gap ms  " + "  ".join(["stages inside the gap (ms)"]))
for before, after in zip(engine, engine[1:]):
    if before[4] == after[4]:
        continue
    lo, hi = before[1], after[0]
    gap = hi - lo
    inside = collections.Counter()
    for s in gui:
        overlap = min(s[1], hi) - max(s[0], lo)
        if overlap > 0:
            inside[s[3]] += overlap
    # the reads, analyses and masks ahead the image waited for
    for s in stages:
        if s[4] == after[4] and s[3] in ("read", "mask ahead", "analysis ahead", "understanding ahead") and s[1] > lo:
            inside["waited " + s[3]] += min(s[1], hi) - max(s[0], lo)
    timed = sum(v for k, v in inside.items() if k.startswith("gui:"))
    inside["untimed"] = gap - timed
    gaps.append(gap)
    for k, v in inside.items():
        per_stage[k].append(v)
    print(f"{after[4]:<14} {gap:6.0f}  " + ", ".join(f"{k} {v:.0f}" for k, v in sorted(inside.items())))

print(f"\ngaps: {len(gaps)}, median {statistics.median(gaps):.0f} ms ({min(gaps):.0f}-{max(gaps):.0f}), "
      f"total {sum(gaps) / 1e3:.2f} s")
engine_ms = [s[1] - s[0] for s in engine]
print(f"engine per image: median {statistics.median(engine_ms):.0f} ms, total {sum(engine_ms) / 1e3:.2f} s")
print("\nstage                          median ms   range (over the gaps where it ran)")
for k, v in sorted(per_stage.items(), key=lambda kv: -statistics.median(kv[1])):
    print(f"{k:<30} {statistics.median(v):9.0f}   {min(v):.0f}-{max(v):.0f} ({len(v)})")
