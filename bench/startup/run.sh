#!/usr/bin/env bash
# Start-up of the program: what the dynamic loader does for "--cli --help"
# (LD_DEBUG=statistics, the number of shared objects it maps), the time of
# "--cli --help", and under one Xvfb the window's first drawn frame and its
# idle memory beside a bare Qt Quick window (bench/bare_window), measured
# from outside by bench/first_frame, each program with HOME and XDG folders
# of its own. The programs run in turns within one round, RUNS rounds, so that
# the machine's load falls on all alike; medians with their ranges. The
# window is measured on a first start (an empty home: the first-start prompts
# show, no cache) and on a later start (the home of an earlier start: the
# prompts answered, the caches filled).
#
#   bash bench/startup/run.sh [build-dir] [runs] [other-program]
#
# other-program: another build of the program (for example one from before a
# change) measured in the same turns.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
runs="${2:-9}"
other="${3:-}"
app="$build/bin/vorne-didiv-zidi"
probe="$build/bench/first_frame"
bare="$build/bench/bare_window"
for tool in "$app" "$probe" "$bare" xvfb-run python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool (ninja -C $build vorne-didiv-zidi first_frame bare_window)" >&2; exit 2; }
done

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
export STARTUP_APP="$app" STARTUP_OTHER="$other" STARTUP_PROBE="$probe" STARTUP_BARE="$bare" STARTUP_RUNS="$runs"

python3 - <<'PY'
import os, re, shutil, statistics, subprocess, tempfile, time

runs = int(os.environ["STARTUP_RUNS"])
programs = [("ours", os.environ["STARTUP_APP"])]
if os.environ["STARTUP_OTHER"]:
    programs.append(("other", os.environ["STARTUP_OTHER"]))

def private_env(home):
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
               XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/run")
    os.makedirs(home + "/run", mode=0o700, exist_ok=True)
    return env

def summary(values, unit, digits=0):
    return f"{statistics.median(values):.{digits}f} {unit} ({min(values):.{digits}f}-{max(values):.{digits}f})"

print("\n== dynamic loader, --cli --help ==")
for name, program in programs:
    with tempfile.TemporaryDirectory() as home:
        env = private_env(home)
        env["LD_DEBUG"] = "statistics"
        stats = subprocess.run([program, "--cli", "--help"], env=env, capture_output=True, text=True).stderr
        env["LD_DEBUG"] = "files"
        files = subprocess.run([program, "--cli", "--help"], env=env, capture_output=True, text=True).stderr
    objects = len(re.findall(r"generating link map", files))
    total = re.search(r"total startup time in dynamic loader: +([\d,]+) cycles", stats)
    reloc = re.search(r"time needed for relocation: +([\d,]+) cycles \(([\d.]+)%\)", stats)
    count = re.search(r"number of relocations: +(\d+)", stats)
    print(f"{name}: {objects} shared objects mapped; loader {total.group(1) if total else '?'} cycles, "
          f"relocation {reloc.group(2) if reloc else '?'}% of it, {count.group(1) if count else '?'} relocations")
    for library in ("libOpenImageIO", "libraw_r", "vorne-imageio"):
        print(f"  {library}: {'loaded' if library in files else 'not loaded'}")

print(f"\n== --cli --help, {runs} rounds ==")
times = {name: [] for name, _ in programs}
with tempfile.TemporaryDirectory() as home:
    env = private_env(home)
    for name, program in programs:  # one warm-up each
        subprocess.run([program, "--cli", "--help"], env=env, capture_output=True)
    for _ in range(runs):
        for name, program in programs:
            start = time.perf_counter()
            subprocess.run([program, "--cli", "--help"], env=env, capture_output=True, check=True)
            times[name].append(time.perf_counter() - start)
for name, values in times.items():
    print(f"{name}: {summary([v * 1000 for v in values], 'ms')}")

print(f"\n== window: first frame and idle memory under one Xvfb, {runs} rounds ==")
script = r'''
import os, subprocess, sys, tempfile
probe, settle = sys.argv[1], sys.argv[2]
def start(name, program, home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
               XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/run")
    os.makedirs(home + "/run", mode=0o700, exist_ok=True)
    out = subprocess.run([probe, settle, program], env=env, capture_output=True, text=True)
    print(name, out.stdout.strip() or ("failed: " + out.stderr.strip()[-200:]), flush=True)

for line in sys.stdin:
    name, program, home = line.rstrip("\n").split("\t")
    if home:  # a home kept from an earlier start
        start(name, program, home)
        continue
    with tempfile.TemporaryDirectory() as fresh:
        start(name, program, fresh)
'''
# A first start has an empty home: the first-start prompts show (the
# what's-new dialog and the Vureruviz question) and no cache holds anything.
# A later start keeps its home from a start before, not measured: the prompts
# are answered and the caches (shaders, fonts) filled, as on a user's second
# start.
peers = programs + [("bare", os.environ["STARTUP_BARE"])]
homes = {name: tempfile.mkdtemp(prefix="startup-") for name, _ in peers}
for case in ("first start", "later start"):
    print(f"-- {case}")
    if case == "first start":
        order = "".join(f"{name}\t{program}\t\n" for _ in range(runs) for name, program in peers)
    else:
        order = "".join(f"warm-up\t{program}\t{homes[name]}\n" for name, program in peers)
        for name, _ in peers:
            os.makedirs(homes[name] + "/config/VorneLabs")
            with open(homes[name] + "/config/VorneLabs/Vorne Didiv Zidi.conf", "w") as conf:
                conf.write("[General]\nquentaDialogShown=true\nautopilotTogglePromptShown=true\nhasMigrated=true\n")
        order += "".join(f"{name}\t{program}\t{homes[name]}\n" for _ in range(runs) for name, program in peers)
    result = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", "python3", "-c", script,
                             os.environ["STARTUP_PROBE"], "3"], input=order, capture_output=True, text=True)
    frames = {name: [] for name, _ in peers}
    rss = {name: [] for name, _ in peers}
    for line in result.stdout.splitlines():
        name, _, rest = line.partition(" ")
        m = name in frames and re.search(r"frame_ms=([\d.]+) rss_kb=(\d+)", rest)
        if not m:
            if name != "warm-up":
                print("  " + line)
            continue
        frames[name].append(float(m.group(1)))
        rss[name].append(int(m.group(2)) / 1024)
    for name, _ in peers:
        if frames[name]:
            print(f"{name}: first frame {summary(frames[name], 'ms')}, idle RSS {summary(rss[name], 'MB')}")
    if frames["bare"]:
        for name, _ in programs:
            if not frames[name]:
                continue
            ratio_frame = [a / b for a, b in zip(frames[name], frames["bare"])]
            ratio_rss = [a / b for a, b in zip(rss[name], rss["bare"])]
            print(f"{name} / bare: first frame {summary(ratio_frame, 'x', 2)}, idle RSS {summary(ratio_rss, 'x', 2)}")
for home in homes.values():
    shutil.rmtree(home, ignore_errors=True)
print(f"load average at the end: {open('/proc/loadavg').read().split()[:3]}")
PY
