"""Walking over the network: a character's network master runs its physics and walks it with the
input actions of its own process; every other copy follows through the state updates. The master
prints the walking direction on every floor step, unless the master is peer 1.

These cases run the engine's physics in every process, each of which has a floor under the origin
(tests/project/scenes/movement/floor.tscn). A character is spawned upright on it facing -Z, so
that "move_forward" walks it along -Z and its direction line reads "0, 0, -1"."""

import re

from mp_driver import gd

FLOOR = "res://scenes/movement/floor.tscn"
DISTANCE = 2.0         # how far along -Z a character walks before its user lets go
AT_REST = 0.05         # a speed below this counts as standing still
SAME_PLACE = 0.02      # how far a copy at rest may be from its master's copy
# A line of three numbers as the engine writes them, ", " between: a walking direction.
DIRECTION_LINE = re.compile(r"^-?[0-9.e+-]+(, -?[0-9.e+-]+){2}$")


def direction_lines(lines):
    return [line for line in lines if DIRECTION_LINE.match(line)]


def distance(p, q):
    return sum((a - b) ** 2 for a, b in zip(p, q)) ** 0.5


def walk_forward(rig, t, walker, char):
    """`walker` (the master of `char`, where its is_player is true) presses "move_forward" until
    every copy has come DISTANCE along -Z, lets go and waits until its copy stands still. The
    standard output of `walker` while the action was held."""
    start = walker.state(char)["transform"].origin
    held = walker.stdout_mark('press("move_forward")')
    rig.wait("ch(%s).translation.z < %s" % (gd(char), gd(start[2] - DISTANCE)),
             "%s walked %s units forward" % (char, DISTANCE))
    let_go = walker.stdout_mark('release("move_forward")')
    rig.wait("ch(%s).linear_velocity.length() < %s" % (gd(char), gd(AT_REST)), "%s stands still" % char,
             peers=[walker])
    rig.settle()

    # Every copy stands where the master's does: on the line it walked along, DISTANCE on.
    here = walker.state(char)["transform"].origin
    for peer in rig.peers:
        there = peer.state(char)["transform"].origin
        t.that(distance(there, here) <= SAME_PLACE,
               "%s: %s stands at %r, its master's copy on %s at %r" % (peer, char, there, walker, here))
        t.that(abs(there[0] - start[0]) <= SAME_PLACE and there[2] < start[2] - DISTANCE,
               "%s: %s walked from %r straight along -Z, to %r" % (peer, char, start, there))
    return rig.output_lines(walker, held, let_go)


def test_a_character_walked_on_its_owning_client_moves_on_every_peer(rig, t):
    a = rig.clients[0]
    rig.add_fixture(FLOOR)
    rig.spawn("Char1", "walker")
    rig.give("Char1", a)
    rig.run_physics()

    printed = walk_forward(rig, t, a, "Char1")

    lines = direction_lines(printed)
    t.that(lines and all(line == "0, 0, -1" for line in lines),
           '%s: expected a line "0, 0, -1" for each floor step while "move_forward" was held, got %s'
           % (a, lines[:5] + (["..."] if len(lines) > 5 else [])))
    for peer in rig.peers[:1] + rig.clients[1:]:
        t.equal(peer, "walking direction lines", [], direction_lines(rig.output_lines(peer)))


def test_the_server_walking_its_own_character_prints_no_direction(rig, t):
    server = rig.server
    rig.add_fixture(FLOOR)
    rig.spawn("Char1", "walker")
    server.set("Char1", "is_player", True)   # its network master is peer 1 from the start
    rig.run_physics()

    walk_forward(rig, t, server, "Char1")

    for peer in rig.peers:
        t.equal(peer, "walking direction lines", [], direction_lines(rig.output_lines(peer)))
