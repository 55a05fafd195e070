#!/usr/bin/env python3
"""Smoothness of a client's picture on conditioned links, from the arena's state dumps.

For each link (one-way delay, jitter, stall chance of the relay's network conditioner) and
picture, starts a relay, a headless host and bots, waits for play, samples every program's
KICKWIRE_STATE_DUMP for the given seconds and prints a table row summed over the bots.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The links of docs/smoothness.md: round trip 2 x delay, jitter +-2 x jitter.
DEFAULT_LINKS = ["0:0:0", "30:10:0", "30:10:0.01", "75:20:0.02"]


def wait_for(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise RuntimeError("timed out waiting for " + what)


def read_json(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def text_after(path, marker):
    try:
        with open(path) as f:
            text = f.read()
    except OSError:
        return None
    at = text.find(marker)
    if at < 0 or text.find("\n", at) < 0:
        return None
    return text[at + len(marker):text.find("\n", at)]


class Run:
    def __init__(self, args, link, plain):
        self.args = args
        self.delay, self.jitter, self.chance, self.stall = link
        self.plain = plain
        self.dir = tempfile.mkdtemp(prefix="kw-smooth-")
        self.procs = []

    def spawn(self, name, argv, env=None):
        out = open(os.path.join(self.dir, name + ".out"), "w")
        err = open(os.path.join(self.dir, name + ".err"), "w")
        full_env = dict(os.environ)
        full_env.update(env or {})
        proc = subprocess.Popen(argv, stdout=out, stderr=err, env=full_env, cwd=self.args.root)
        self.procs.append(proc)
        return proc

    def game(self, name, extra):
        env = {
            "KICKWIRE_STATE_DUMP": os.path.join(self.dir, name + ".json"),
            "XDG_DATA_HOME": os.path.join(self.dir, "data"),
            "SDL_AUDIODRIVER": "dummy",
        }
        if self.plain:
            env["KICKWIRE_SMOOTHING"] = "plain"
        argv = [self.args.game, "--headless", "--relay", self.url, "--geo-url", "",
                "--profile", name] + extra
        return self.spawn(name, argv, env)

    def dump(self, name):
        return read_json(os.path.join(self.dir, name + ".json"))

    def start(self):
        relay = [self.args.relay, "--listen", "127.0.0.1:0", "--threads", "1"]
        if self.delay or self.jitter or self.chance:
            relay += ["--fault-delay-ms", str(self.delay), "--fault-jitter-ms", str(self.jitter),
                      "--fault-stall-chance", str(self.chance)]
            if self.stall is not None:
                relay += ["--fault-stall-ms", str(self.stall)]
        self.spawn("relay", relay)
        self.url = wait_for(lambda: text_after(os.path.join(self.dir, "relay.err"),
                                               "Listening on "), 10, "the relay")
        self.game("host", ["--host", "--command", "/auto_assign true",
                           "--auto-start", str(self.args.bots), "--name", "Host"])
        key = wait_for(lambda: text_after(os.path.join(self.dir, "host.out"), "room-created "),
                       15, "the room")
        self.bots = ["bot%d" % i for i in range(1, self.args.bots + 1)]
        for bot in self.bots:
            self.game(bot, ["--join", key, "--bot", "--name", bot])

    def running(self, name):
        d = self.dump(name)
        if not d:
            return False
        m = d.get("match", {})
        return not m.get("stopped", True) and not m.get("countdown_active", True)

    def sample(self):
        wait_for(lambda: all(self.running(n) for n in ["host"] + self.bots), 40, "play")
        seen = {}  # name -> {mono_ms: dump}
        load_before = os.getloadavg()[0]
        end = time.monotonic() + self.args.seconds
        while time.monotonic() < end:
            for name in ["host"] + self.bots:
                d = self.dump(name)
                if d and "mono_ms" in d:
                    seen.setdefault(name, {})[d["mono_ms"]] = d
            time.sleep(0.1)
        self.load = (load_before + os.getloadavg()[0]) / 2
        return seen

    def stop(self):
        for proc in self.procs:
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
        for proc in self.procs:
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def host_tick_at(host_samples, mono):
    """The host's tick at `mono` ms, between the two host summaries around it."""
    before = [s for s in host_samples if s[0] <= mono]
    after = [s for s in host_samples if s[0] > mono]
    if not before or not after:
        return None
    (t0, k0), (t1, k1) = before[-1], after[0]
    return k0 + (k1 - k0) * (mono - t0) / (t1 - t0)


def summarise(seen, bots):
    host = sorted((m, d.get("tick", 0)) for m, d in seen.get("host", {}).items()
                  if not d.get("match", {}).get("paused", False))
    total = {k: 0 for k in ["frames", "play_frames", "dry_frames", "held_frames", "idle_holds",
                            "resync_jumps", "ball_jumps", "stalls"]}
    gap = 0.0
    delays, behind, fps = [], [], []
    for bot in bots:
        dumps = [d for _, d in sorted(seen.get(bot, {}).items())]
        for d in dumps[1:]:  # the first interval may reach back into the start
            s = d.get("smooth")
            if not s:
                continue
            for k in total:
                total[k] += s.get(k, 0)
            gap = max(gap, s.get("longest_gap_ms", 0.0))
            delays.append(s.get("interp_delay_ticks", 0.0))
            fps.append(d.get("fps", 0.0))
            tick = host_tick_at(host, d["mono_ms"])
            if tick is not None and s.get("frames", 0) > 0:
                behind.append((tick - s.get("render_tick", 0.0)) * 1000.0 / 60.0)
    play = max(1, total["play_frames"])
    mean = lambda xs: sum(xs) / len(xs) if xs else float("nan")
    return {
        "gap": gap, "stalls": total["stalls"],
        "dry": 100.0 * total["dry_frames"] / play, "held": 100.0 * total["held_frames"] / play,
        "idle": total["idle_holds"], "resync": total["resync_jumps"],
        "jumps": total["ball_jumps"], "delay": mean(delays) * 1000.0 / 60.0,
        "behind": mean(behind), "fps": mean(fps), "frames": total["play_frames"],
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--relay", required=True)
    parser.add_argument("--bots", type=int, default=2)
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--plain", action="store_true", help="also the plain picture")
    parser.add_argument("--links", nargs="*", default=DEFAULT_LINKS,
                        help="delay:jitter:stall-chance[:stall-ms], one way, ms")
    args = parser.parse_args()

    print("| client link (relay conditioner) | picture | longest gap | stalls 8+ ticks | dry | "
          "held still | idle holds | resyncs | ball jumps > 8 px | delay (mean) | "
          "behind the host | fps | load |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for link_text in args.links:
        parts = link_text.split(":")
        link = (int(parts[0]), int(parts[1]), float(parts[2]),
                int(parts[3]) if len(parts) > 3 else None)
        name = ("no faults" if link[:3] == (0, 0, 0.0) else
                "%d ms RTT ± %d ms%s" % (2 * link[0], 2 * link[1],
                                          ", %g %% loss" % (100 * link[2]) if link[2] else ""))
        if link[2] and link[3] is not None:
            name += ", %d ms stalls" % link[3]
        for plain in ([False, True] if args.plain else [False]):
            run = Run(args, link, plain)
            try:
                run.start()
                seen = run.sample()
                r = summarise(seen, run.bots)
            finally:
                run.stop()
            print("| %s | %s | %.0f ms | %d | %.1f %% | %.1f %% | %d | %d | %d | %.0f ms | "
                  "%.0f ms | %.0f | %.1f |" % (
                      name, "plain" if plain else "adaptive", r["gap"], r["stalls"], r["dry"],
                      r["held"], r["idle"], r["resync"], r["jumps"], r["delay"], r["behind"],
                      r["fps"], run.load), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
