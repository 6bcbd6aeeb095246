#!/usr/bin/env python3
"""Reads a stage timeline (VORNE_STAGE_TIMELINE=<file> on a command-line run)
and tells where the time goes: each stage's count and mean, the first image's
way from the process's start to its write, and the busy cores and resident
memory over time with the stages running at each moment.

    python3 bench/cli/timeline.py TIMELINE [bucket-seconds]
"""
import collections
import statistics
import sys

path = sys.argv[1]
bucket = float(sys.argv[2]) if len(sys.argv) > 2 else 0.5
stages, samples = [], []
for line in open(path):
    parts = line.split(" ", 5)
    if parts[0] == "S":
        start, end, thread, name_image = int(parts[1]), int(parts[2]), parts[3], line.split(" ", 4)[4].rstrip("\n")
        # the stage name may hold spaces; the image is the last word
        name, image = name_image.rsplit(" ", 1)
        stages.append((start / 1e6, end / 1e6, thread, name, image))
    elif parts[0] == "C":
        samples.append((int(parts[1]) / 1e6, float(parts[2]), int(parts[3])))

end_of_run = max(max(s[1] for s in stages), samples[-1][0] if samples else 0)
print(f"run: {end_of_run:.2f} s from the process's start")

print("\nstage                              count   mean s  total s  threads")
by_name = collections.defaultdict(list)
for s in stages:
    by_name[s[3]].append(s)
for name, items in sorted(by_name.items(), key=lambda kv: min(x[0] for x in kv[1])):
    d = [x[1] - x[0] for x in items]
    print(f"{name:<34} {len(d):5d} {statistics.mean(d):8.3f} {sum(d):8.2f}  {len(set(x[2] for x in items))}")

images = [s[4] for s in sorted(stages) if s[4] != "-"]
if images:
    first = images[0]
    print(f"\nthe first image ({first}) and the start-up:")
    for s in sorted(stages):
        if s[4] in (first, "-"):
            print(f"  {s[0]:7.3f} - {s[1]:7.3f}  {s[1] - s[0]:6.3f}  {s[3]}  (thread {s[2]})")

if samples:
    print(f"\nbusy cores and peak resident memory per {bucket:g} s, and what ran (r read, a analysis, m mask ahead, e engine, w write):")
    t = 0.0
    while t < end_of_run:
        window = [(c, m) for at, c, m in samples if t <= at < t + bucket]
        busy = statistics.mean(c for c, m in window) if window else 0.0
        rss = max((m for c, m in window), default=0)
        running = collections.Counter()
        for s in stages:
            if s[0] < t + bucket and s[1] > t:
                key = {"read": "r", "analysis (asked to answered)": "a", "mask ahead": "m",
                       "engine": "e", "write": "w"}.get(s[3])
                if key:
                    running[key] += 1
        bar = "#" * int(round(busy * 4))
        what = " ".join(f"{k}{running[k]}" for k in "ramew" if running[k])
        print(f"  {t:6.2f} {busy:5.2f} {rss:5d} MB {bar:<34} {what}")
        t += bucket
    firsts = [s[1] for s in stages if s[3] == "engine"]
    if firsts:
        steady = [c for at, c, m in samples if at >= min(firsts)]
        print(f"\nbusy cores after the first result: {statistics.mean(steady):.2f} on average")
    print(f"peak resident memory: {max(m for at, c, m in samples)} MB")
