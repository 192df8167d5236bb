#!/usr/bin/env python3
"""The multiplayer test rig: a server and clients, each a separate engine process on 127.0.0.1.

    python3 tests/mp_driver.py [--project DIR] [WORD ...]   (tests/run_mp_tests.sh is the usual way in)

Runs every case of tests/project/mp/test_*.py (files sorted by name, in each the functions named
test_* in the order written), or only the cases whose "file::name" contains one of the WORDs.
The engine runs the Godot project DIR (default tests/project, whose bin/ must hold the built
library); tests/run_mp_tests.sh gives it a private copy, so that a library file replaced while
the engines run (by a build or another test run) cannot pull code from under them.

How a run goes:
- The driver listens on a TCP port of 127.0.0.1 and picks a free UDP port for the game. It starts
  the server process (res://mp/rig.tscn), waits for its hello on the TCP port, then starts the
  clients. Each process joins the game and greets every other peer until the greeting is
  acknowledged; the driver waits until every process reports that (a bounded wait).
- A case then tells a chosen peer what to do: each command is a GDScript expression that the
  process evaluates on its rig node (see tests/project/mp/rig.gd), e.g. an rpc on a character.
  Waits are conditions that the process tests every frame, failing after a number of frames.
- `Rig.settle` makes every peer send a mark to every other peer and waits until all marks have
  arrived, twice: remote calls from one peer arrive in order, so after it every call sent before,
  and every call sent in answer to one of them, has been received. Cases wait for that instead of
  waiting for time to pass.
- Each process's error output and standard output are read as they come; the rig writes marks
  into them on command, so a case can take exactly the lines written between two points.
- Physics is held still in every process (the rig pauses the scene tree) unless a case starts it
  with `Rig.run_physics`, once its world is set up; the next case begins with it held again.
- Between cases every process holds physics still, lets go of the input actions, frees its
  characters, machines and fixtures, brings the world back and clears its record.
  If a process has died, the next case starts a fresh set of processes.

Every process ends by itself (the driver's connection closing, an idle limit, a lifetime). The
driver kills what it started if the run outlasts MP_TEST_TIMEOUT seconds (default 900).

The output: each case as "ok   <case>" or "FAIL <case>" with its failed checks below it, and last
the line "N passed, N failed". The exit status is non-zero if any case failed.
"""

import importlib.util
import inspect
import json
import math
import os
import queue
import socket
import subprocess
import sys
import threading
import time
import traceback

sys.dont_write_bytecode = True

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROJECT = os.path.join(REPO, "tests", "project")
SCENARIOS = os.path.join(PROJECT, "mp")
GODOT = os.path.join(REPO, "tools", "godot.sh")

CLIENTS = 2
WAIT_FRAMES = 600           # the default bound of a wait: about 10 s, the rig runs about 60 frames a second
REPLY_SECONDS = 60          # no process takes longer to answer a command (a wait included)
START_SECONDS = 60          # to start a process and get its hello
LIFETIME_SECONDS = int(os.environ.get("MP_TEST_TIMEOUT", "900")) + 60
RUN_SECONDS = int(os.environ.get("MP_TEST_TIMEOUT", "900"))


# --- values as they come from the engine --------------------------------------------------

class Vec3(tuple):
    def __repr__(self):
        return "Vector3(%s)" % ", ".join(_num(x) for x in self)


class Xform(tuple):
    """A Transform: basis columns x, y, z, then the origin, 12 numbers."""

    @property
    def origin(self):
        return Vec3(self[9:12])

    def __repr__(self):
        cols = [Vec3(self[i:i + 3]) for i in range(0, 12, 3)]
        return "Transform(%s)" % ", ".join(repr(c) for c in cols)


class Expr(str):
    """A GDScript expression that a command sends as it is, e.g. Expr("bytes(200000)") for a value
    that has no literal (rig.gd's helpers make them)."""

    def __repr__(self):
        return str(self)


class NodePath(str):
    def __add__(self, other):
        return NodePath(str(self) + other)

    def __repr__(self):
        return str(self)


def _num(x):
    """A number as messages show it; a float always with a point, so 4.0 never reads as 4."""
    if not isinstance(x, float):
        return str(x)
    text = "%.7g" % x
    return text if any(c in text for c in ".enai") else text + ".0"


def decode(v):
    """The Python value of a value in the rig's typed JSON form."""
    if isinstance(v, list):
        return [decode(x) for x in v]
    if isinstance(v, dict) and "$" in v:
        kind, raw = v["$"], v["v"]
        if kind == "float":
            return float(raw)
        if kind == "Vector3":
            return Vec3(float(x) for x in raw)
        if kind == "Transform":
            return Xform(float(x) for x in raw)
        if kind == "NodePath":
            return NodePath(raw)
        if kind == "Dictionary":
            return {decode(k): decode(x) for k, x in raw}
        return "<%s %s>" % (kind, raw)
    return v


def gd(v):
    """A GDScript literal for a Python value."""
    if v is None:
        return "null"
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        if math.isnan(v):
            return "NAN"
        if math.isinf(v):
            return "INF" if v > 0 else "-INF"
        return repr(v) if ("." in repr(v) or "e" in repr(v)) else repr(v) + ".0"
    if isinstance(v, Vec3):
        return "Vector3(%s)" % ", ".join(gd(float(x)) for x in v)
    if isinstance(v, Xform):
        return "Transform(%s)" % ", ".join(gd(Vec3(v[i:i + 3])) for i in range(0, 12, 3))
    if isinstance(v, Expr):
        return str(v)
    if isinstance(v, NodePath):
        return "NodePath(%s)" % json.dumps(str(v))
    if isinstance(v, str):
        return json.dumps(v)
    if isinstance(v, (list, tuple)):
        return "[%s]" % ", ".join(gd(x) for x in v)
    if isinstance(v, dict):
        return "{%s}" % ", ".join("%s: %s" % (gd(k), gd(x)) for k, x in v.items())
    raise TypeError("no GDScript literal for %r" % (v,))


def fmt(v):
    """A value as failure messages show it."""
    if v is None:
        return "null"
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, float):
        return _num(v)
    if isinstance(v, (Expr, NodePath, Vec3, Xform)):
        return repr(v)
    if isinstance(v, str):
        return json.dumps(v)
    if isinstance(v, list):
        return "[%s]" % ", ".join(fmt(x) for x in v)
    if isinstance(v, dict):
        return "{%s}" % ", ".join("%s: %s" % (fmt(k), fmt(x)) for k, x in v.items())
    return repr(v)


def same(a, b, tolerance=1e-4):
    """Equality, with a tolerance for engine floats; bool and int never count as equal."""
    if isinstance(a, bool) or isinstance(b, bool):
        return type(a) is type(b) and a == b
    if isinstance(a, float) or isinstance(b, float):
        return isinstance(a, (int, float)) and isinstance(b, (int, float)) and abs(a - b) <= tolerance
    if isinstance(a, (list, tuple)) and isinstance(b, (list, tuple)):
        return len(a) == len(b) and all(same(x, y, tolerance) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        return list(a) == list(b) and all(same(a[k], b[k], tolerance) for k in a)
    return type(a) is type(b) and a == b if isinstance(a, (NodePath, str)) else a == b


def world_path(*parts):
    """The path of a node under the test world, e.g. world_path("Characters", "Char1")."""
    return NodePath("/".join(("/root/GAMEWORLD",) + parts))


# --- the record of calls --------------------------------------------------------------------

def in_call_order(calls):
    """The world's record with each camera move put where the call that moved it was made."""
    keyed = []
    for i, entry in enumerate(calls):
        if "after" in entry:
            keyed.append(((entry["after"], 1, i), entry))
        else:
            keyed.append(((i, 0, 0), entry))
    return [entry for _, entry in sorted(keyed, key=lambda pair: pair[0])]


def call_text(entry, with_sender=False):
    text = "%s(%s)" % (entry["method"], ", ".join(fmt(a) for a in entry["args"]))
    return text + (" from %s" % entry["from"] if with_sender else "")


# --- failures ---------------------------------------------------------------------------------

class RigError(Exception):
    """Ends a case: a wait not reached, a process that died or did not answer, a failed command."""


# How messages name the fields of Rig.state.
STATE_LABELS = {
    "exists": "a copy of the character",
    "master": "network master",
    "tag_text": "name tag text",
    "tag_visible": "name tag visible",
    "body_velocity": "linear velocity of the body",
    "velocity": "linear velocity",
    "angular_velocity": "angular velocity",
    "weapons": "weapon instances under the character",
}


class Check:
    """What one case found wrong. Checks go on after a mismatch; a RigError ends the case.

    `row`, when set, names the row of a table of cases that is being checked: it begins every
    message."""

    def __init__(self):
        self.failures = []
        self.row = ""

    def fail(self, message):
        self.failures.append(("%s: %s" % (self.row, message)) if self.row else message)

    def that(self, condition, message):
        if not condition:
            self.fail(message)
        return bool(condition)

    def equal(self, who, what, expected, got):
        """who: a peer (or a text); what: the thing compared, as the message names it."""
        if not same(expected, got):
            self.fail("%s: expected %s %s, got %s" % (who, what, fmt(expected), fmt(got)))
            return False
        return True

    def unchanged(self, rig, char, before, fields):
        """The fields of every peer's copy of `char` are as `before` (rig.all_states) had them."""
        for peer in rig.peers:
            after = peer.state(char)
            for field in fields:
                self.equal(peer, field.replace("_", " ") + " of " + char, before[peer.name].get(field), after.get(field))

    def state(self, peer, char, **expected):
        """Fields of the peer's copy of `char` (see rig.gd's `state`)."""
        got = peer.state(char)
        for key, value in expected.items():
            if key != "exists" and not got.get("exists"):
                self.fail("%s: expected %s %s, got no copy of %s" % (peer, STATE_LABELS.get(key, key), fmt(value), char))
                return False
            self.equal(peer, STATE_LABELS.get(key, key.replace("_", " ")), value, got.get(key))
        return got

    def calls(self, peer, expected, methods=None, with_sender=False, what="calls"):
        """The peer's world record, in call order, against a list of call texts."""
        got = peer.call_texts(methods, with_sender)
        if got != expected:
            self.fail("%s: expected %s [%s], got [%s]" % (peer, what, ", ".join(expected), ", ".join(got)))
            return False
        return True

    def errors(self, rig, peer, count, *texts):
        """ERROR lines of the peer since the case began that contain every one of `texts`:
        exactly `count` of them, or at least one when `count` is None."""
        lines = rig.error_lines(peer, *texts)
        if (count is None and not lines) or (count is not None and len(lines) != count):
            shown = "; ".join(line.strip() for line in lines) or "none"
            self.fail("%s: expected %s ERROR line(s) naming %s, got %d: %s"
                      % (peer, "one or more" if count is None else count, " and ".join(str(x) for x in texts),
                         len(lines), shown))


# --- one engine process -------------------------------------------------------------------------

class Peer:
    def __init__(self, name, role):
        self.name = name
        self.role = role
        self.id = None
        self.proc = None
        self.sock = None
        self.replies = queue.Queue()
        self.stderr = []
        self.stderr_lock = threading.Condition()
        self.stdout = []
        self.stdout_lock = threading.Condition()
        self.next_id = 0
        self.next_mark = 0
        self.case_start = 0
        self.case_stdout_start = 0

    def __str__(self):
        return self.name

    # -- the process

    def start(self, args):
        command = [GODOT, "--path", PROJECT, "res://mp/rig.tscn", "--"] + args
        self.proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        threading.Thread(target=self._read, args=(self.proc.stderr, self.stderr, self.stderr_lock),
                         daemon=True).start()
        threading.Thread(target=self._read, args=(self.proc.stdout, self.stdout, self.stdout_lock),
                         daemon=True).start()

    @staticmethod
    def _read(stream, lines, lock):
        for raw in stream:
            with lock:
                lines.append(raw.decode("utf-8", "replace").rstrip("\n"))
                lock.notify_all()

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def death_note(self):
        with self.stderr_lock:
            tail = "\n        ".join(self.stderr[-40:])
        return "%s ended (exit status %s); the last lines of its error output:\n        %s" % (
            self, self.proc.returncode, tail)

    def attach(self, sock):
        self.sock = sock
        threading.Thread(target=self._read_replies, daemon=True).start()

    def _read_replies(self):
        buffer = b""
        while True:
            try:
                chunk = self.sock.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                self.replies.put(None)
                return
            buffer += chunk
            while b"\n" in buffer:
                line, buffer = buffer.split(b"\n", 1)
                self.replies.put(json.loads(line.decode("utf-8")))

    def close(self):
        if self.sock is not None:
            try:
                self.sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            self.sock.close()
            self.sock = None

    # -- commands

    def send(self, op, **fields):
        self.next_id += 1
        message = dict(fields, id=self.next_id, op=op)
        try:
            self.sock.sendall((json.dumps(message) + "\n").encode("utf-8"))
        except OSError as error:
            raise RigError("%s: cannot send a command (%s)" % (self, error))
        return self.next_id

    def reply(self, command_id, doing):
        deadline = time.monotonic() + REPLY_SECONDS
        while True:
            try:
                message = self.replies.get(timeout=0.25)
            except queue.Empty:
                if not self.alive():
                    raise RigError("%s while %s" % (self.death_note(), doing))
                if time.monotonic() > deadline:
                    raise RigError("%s: no answer in %d s while %s" % (self, REPLY_SECONDS, doing))
                continue
            if message is None:
                try:
                    self.proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    raise RigError("%s: the connection closed while %s" % (self, doing))
                raise RigError("%s while %s" % (self.death_note(), doing))
            if message.get("id") != command_id:
                raise RigError("%s: answer %s out of turn while %s" % (self, message, doing))
            if not message.get("ok"):
                raise RigError("%s: %s (while %s)" % (self, message.get("error"), doing))
            return decode(message.get("value"))

    def run(self, *exprs):
        """Evaluate GDScript expressions on the peer's rig node, in order; the last one's value."""
        return self.reply(self.send("run", exprs=list(exprs)), "running " + "; ".join(exprs))

    # -- what the peer has

    def state(self, char):
        return self.run("state(%s)" % gd(char))

    def calls(self):
        return self.run("calls()")

    def call_texts(self, methods=None, with_sender=False):
        return [call_text(e, with_sender) for e in in_call_order(self.calls())
                if methods is None or e["method"] in methods]

    def camera_parent(self):
        return self.run("camera_path()")

    # -- shorthands for a character on this peer

    def call(self, char, method, *args):
        return self.run("ch(%s).%s(%s)" % (gd(char), method, ", ".join(gd(a) for a in args)))

    def rpc(self, char, method, *args):
        return self.run("ch(%s).rpc(%s)" % (gd(char), ", ".join(gd(a) for a in (method,) + args)))

    def rset(self, char, prop, value):
        return self.run("ch(%s).rset(%s, %s)" % (gd(char), gd(prop), gd(value)))

    def set(self, char, prop, value):
        return self.run("ch(%s).set(%s, %s)" % (gd(char), gd(prop), gd(value)))

    # -- error output

    def stderr_mark(self):
        """Writes a mark into the peer's error output; the index of the line after it."""
        return self._mark("stderr_mark", self.stderr, self.stderr_lock, "error output", ())

    def stdout_mark(self, *then):
        """Writes a mark into the peer's standard output and then, in the same frame, evaluates the
        expressions `then` (e.g. an input action pressed); the index of the line after the mark."""
        return self._mark("stdout_mark", self.stdout, self.stdout_lock, "standard output", then)

    def _mark(self, method, lines, lock, what, then):
        self.next_mark += 1
        token = self.next_mark
        self.run("%s(%d)" % (method, token), *then)
        wanted = "@@mp-sync %d" % token
        deadline = time.monotonic() + REPLY_SECONDS
        with lock:
            while True:
                for i in range(len(lines) - 1, -1, -1):
                    if lines[i] == wanted:
                        return i + 1
                if time.monotonic() > deadline:
                    raise RigError("%s: its %s did not show the mark %d" % (self, what, token))
                lock.wait(0.25)


# --- the whole game ------------------------------------------------------------------------------

class Rig:
    def __init__(self, clients=CLIENTS):
        self.server = Peer("server", "server")
        self.clients = [Peer("client %d" % (i + 1), "client") for i in range(clients)]
        self.peers = [self.server] + self.clients
        self.next_mark = 0
        self.listener = None

    # -- start and stop

    def start(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(len(self.peers))
        control_port = self.listener.getsockname()[1]

        for attempt in range(3):
            net_port = free_udp_port()
            hello = self._start_peer(self.server, control_port, net_port)
            if hello.get("net_error") == 0:
                break
            self.server.close()
            self._end(self.server)
            self.server.proc = None
        else:
            raise RigError("server: could not open a game port (engine error %s)" % hello.get("net_error"))
        for client in self.clients:
            hello = self._start_peer(client, control_port, net_port)
            if hello.get("net_error") != 0:
                raise RigError("%s: could not start its network peer (engine error %s)" % (client, hello["net_error"]))
        self.wait_for(self.peers, "net_ready()", "connected to every peer and greeted by each", WAIT_FRAMES)
        for peer in self.peers:
            peer.id = peer.run("id()")

    def _start_peer(self, peer, control_port, net_port):
        peer.start(["--mp-name=%s" % peer.name, "--mp-role=%s" % peer.role, "--mp-net-port=%d" % net_port,
                    "--mp-peers=%d" % len(self.peers), "--mp-control=%d" % control_port,
                    "--mp-lifetime=%d" % LIFETIME_SECONDS])
        self.listener.settimeout(0.25)
        deadline = time.monotonic() + START_SECONDS
        while True:
            try:
                sock, _ = self.listener.accept()
                break
            except socket.timeout:
                if not peer.alive():
                    raise RigError(peer.death_note() + " while starting")
                if time.monotonic() > deadline:
                    raise RigError("%s: no hello in %d s" % (peer, START_SECONDS))
        sock.settimeout(None)
        peer.attach(sock)
        hello = peer.replies.get(timeout=START_SECONDS)
        if not hello or hello.get("hello") != peer.name:
            raise RigError("%s: expected its hello, got %s" % (peer, hello))
        return hello

    def stop(self):
        for peer in self.peers:
            peer.close()
        for peer in self.peers:
            self._end(peer)
        if self.listener is not None:
            self.listener.close()
            self.listener = None

    @staticmethod
    def _end(peer):
        """Let the process end by itself (its connection is closed), else kill it."""
        if peer.proc is None:
            return
        try:
            peer.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            peer.proc.kill()
            peer.proc.wait()

    def alive(self):
        return all(peer.alive() for peer in self.peers)

    def dead_peers(self):
        return [peer for peer in self.peers if peer.proc is not None and not peer.alive()]

    # -- waiting

    @staticmethod
    def wait_for(peers, expr, what, frames=WAIT_FRAMES):
        """Until `expr` is true on every one of `peers`, each within `frames` frames."""
        sent = [(peer, peer.send("wait", expr=expr, frames=frames)) for peer in peers]
        for peer, command_id in sent:
            try:
                peer.reply(command_id, "waiting until " + what)
            except RigError as error:
                if "not reached in" in str(error):
                    raise RigError("%s: %s: not reached in %d frames" % (peer, what, frames))
                raise

    def wait(self, expr, what, peers=None, frames=WAIT_FRAMES):
        self.wait_for(peers or self.peers, expr, what, frames)

    def settle(self, rounds=2):
        """Every remote call sent so far, and every call sent in answer to one, has arrived."""
        for _ in range(rounds):
            self.next_mark += 1
            token = self.next_mark
            for peer in self.peers:
                peer.run("mark(%d)" % token)
            self.wait("has_mark_from_all(%d)" % token, "every peer's mark %d arrived" % token)

    # -- cases

    def run_physics(self):
        """Starts the engine's physics and the characters' own frames in every process."""
        for peer in self.peers:
            peer.run("set_physics(true)")

    def begin_case(self):
        # Physics stops everywhere first: a master would go on sending state updates to peers
        # whose copies are already freed.
        for peer in self.peers:
            peer.run("set_physics(false)")
        self.settle()
        for peer in self.peers:
            peer.run("reset()")
            peer.case_start = peer.stderr_mark()
            peer.case_stdout_start = peer.stdout_mark()

    def error_lines(self, peer, *texts):
        """The peer's ERROR lines since the case began that contain each of `texts`."""
        end = peer.stderr_mark()
        with peer.stderr_lock:
            lines = peer.stderr[peer.case_start:end]
        return [line for line in lines if line.startswith("ERROR") and all(str(t) in line for t in texts)]

    def output_lines(self, peer, start=None, end=None):
        """The peer's standard output lines between two of its stdout marks (by default since the
        case began, and until now), without the rig's marks."""
        if end is None:
            end = peer.stdout_mark()
        with peer.stdout_lock:
            lines = peer.stdout[peer.case_stdout_start if start is None else start:end]
        return [line for line in lines if not line.startswith("@@mp-sync ")]

    def spawn(self, name, variant="", origin=Vec3((0.0, 0.0, 0.0)), on=None):
        for peer in on or self.peers:
            peer.run("spawn(%s, %s, %s)" % (gd(name), gd(variant), gd(Vec3(origin))))

    def add_fixture(self, scene, origin=Vec3((0.0, 0.0, 0.0)), on=None):
        """An instance of `scene` (a res:// path) under the world's "Fixtures", on every peer."""
        for peer in on or self.peers:
            peer.run("add_fixture(%s, %s)" % (gd(scene), gd(Vec3(origin))))

    def add_machine(self, name, origin=Vec3((0.0, 0.0, 0.0)), on=None):
        """A machine with a "SteerArea" (tests/project/mp/machine.tscn) under the world's "Machines"."""
        for peer in on or self.peers:
            peer.run("add_machine(%s, %s)" % (gd(name), gd(Vec3(origin))))

    def clear_calls(self, on=None):
        for peer in on or self.peers:
            peer.run("calls().clear()")

    def give(self, char, owner):
        """The server gives `char` to `owner` (a peer) by rpc, and the game settles."""
        self.server.rpc(char, "set_net_owner", owner.id)
        self.settle()
        for peer in self.peers:
            master = peer.run("ch(%s).get_network_master()" % gd(char))
            if master != owner.id:
                raise RigError("%s: the server gave %s to %s (%d), but its network master there is %s"
                               % (peer, char, owner, owner.id, master))

    def spawn_given(self, char, owner):
        """`char` on every peer, given to `owner` by the server, with the world records cleared."""
        self.spawn(char)
        self.give(char, owner)
        self.clear_calls()

    def all_states(self, char):
        return {peer.name: peer.state(char) for peer in self.peers}


# --- network cases shared by the case files ---------------------------------------------------

# A state update's transform and velocity, different from a new character's.
MOVED = Xform((0.0, 0.0, -1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 5.0, 2.0, 1.0))
VELOCITY = Vec3((1.0, 2.0, 3.0))

# The remote-and-local methods: sent by rpc, they run on the sender too.
RUNS_ON_SENDER = {"set_net_owner", "remove_dead_character", "damage", "net_apply_impulse"}


def receivers(rig, sender, method):
    """The peers that run `method` when `sender` sends it by rpc."""
    return [p for p in rig.peers if p is not sender or method in RUNS_ON_SENDER]


def check_refused_rpc(rig, t, what, sender, method, args, fields, texts):
    """One row of a table of refused calls: client 1 owns Char1 (given by the server), `sender`
    sends `method` by rpc; no copy's `fields` change, no world call is made, and every copy that
    receives the call writes exactly one ERROR line naming the method, which contains each of
    `texts`."""
    rig.begin_case()
    t.row = what
    rig.spawn_given("Char1", rig.clients[0])
    before = rig.all_states("Char1")

    sender.rpc("Char1", method, *args)
    rig.settle()

    t.unchanged(rig, "Char1", before, fields)
    receiving = receivers(rig, sender, method)
    for peer in rig.peers:
        t.calls(peer, [])
        count = 1 if peer in receiving else 0
        t.errors(rig, peer, count, method)
        t.errors(rig, peer, count, method, *texts)


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# --- running the cases -------------------------------------------------------------------------

def load_cases(words):
    cases = []
    for file in sorted(os.listdir(SCENARIOS)):
        if not (file.startswith("test_") and file.endswith(".py")):
            continue
        found = importlib.util.spec_from_file_location("mp_" + file[:-3], os.path.join(SCENARIOS, file))
        module = importlib.util.module_from_spec(found)
        found.loader.exec_module(module)
        for name, function in vars(module).items():
            if name.startswith("test_") and inspect.isfunction(function):
                case_id = "%s::%s" % (file[:-3], name)
                if not words or any(w in case_id for w in words):
                    cases.append((case_id, function))
    return cases


class Run:
    def __init__(self):
        self.passed = 0
        self.failed = 0
        self.rig = None
        self.lock = threading.Lock()

    def report(self, case_id, failures):
        with self.lock:
            if failures:
                self.failed += 1
                print("FAIL " + case_id)
                for line in failures:
                    print("    " + line)
            else:
                self.passed += 1
                print("ok   " + case_id)
            sys.stdout.flush()

    def kill_all(self):
        if self.rig is not None:
            for peer in self.rig.peers:
                if peer.alive():
                    peer.proc.kill()


def main(args):
    global PROJECT
    words = []
    while args:
        if args[0] == "--project" and len(args) > 1:
            PROJECT = os.path.abspath(args[1])
            args = args[2:]
        else:
            words.append(args[0])
            args = args[1:]
    # Make the module importable by the case files as "mp_driver".
    sys.modules.setdefault("mp_driver", sys.modules[__name__])
    cases = load_cases(words)
    run = Run()
    current = ["(start-up)"]

    def on_timeout():
        with run.lock:
            print("FAIL %s\n    the run hit the %d s timeout during this case" % (current[0], RUN_SECONDS))
            print("%d passed, %d failed" % (run.passed, run.failed + 1))
            sys.stdout.flush()
        run.kill_all()
        os._exit(2)

    timer = threading.Timer(RUN_SECONDS, on_timeout)
    timer.daemon = True
    timer.start()
    try:
        if not cases:
            run.report("(no case)", ["no case matched %s" % (words or "the files tests/project/mp/test_*.py")])
        for case_id, function in cases:
            current[0] = case_id
            check = Check()
            try:
                if run.rig is None:
                    run.rig = Rig()
                    try:
                        run.rig.start()
                    except BaseException:
                        run.rig.stop()
                        run.rig = None
                        raise
                run.rig.begin_case()
                function(run.rig, check)
            except RigError as error:
                check.fail(str(error))
            except Exception:
                check.fail("the case itself failed:\n" + traceback.format_exc())
            if run.rig is not None and not run.rig.alive():
                for peer in run.rig.dead_peers():
                    if not any(peer.name in f for f in check.failures):
                        check.fail(peer.death_note())
                run.rig.stop()
                run.rig = None
            run.report(case_id, check.failures)
    finally:
        timer.cancel()
        if run.rig is not None:
            run.rig.stop()
        run.kill_all()
    print("%d passed, %d failed" % (run.passed, run.failed))
    return 1 if run.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
