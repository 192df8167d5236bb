"""Damage and death over the network: every copy loses health, and only the character's master
sends the hit or kill sound to the shooter's peer and reports a death to the server.

Unless a case says otherwise client 1 owns Char1, client 2 is the shooter and the server sends
the damage to every peer by rpc."""

from mp_driver import fmt

REPORT_KEYS = ["killer_id", "killer", "victim_mp_id", "victim", "extra"]
INT_MIN, INT_MAX = -2147483648, 2147483647


def shooter_of(rig, who):
    """The shooter array for a peer named by `who` (the server shoots as "Davy Jones")."""
    peer = {"server": rig.server, "client 1": rig.clients[0], "client 2": rig.clients[1]}[who]
    return [peer.id, "Davy Jones" if peer is rig.server else "player_%d" % peer.id]


def report_text(killer_id, killer, victim_mp_id, extra, sender):
    report = dict(zip(REPORT_KEYS, [killer_id, killer, victim_mp_id, "Char1", extra]))
    return '_call_on_server("_character_death", %s) from %d' % (fmt(report), sender)


def prepare(rig, health, owner):
    rig.spawn("Char1")
    if owner is not rig.server:
        rig.give("Char1", owner)
    for peer in rig.peers:
        peer.set("Char1", "health", health)
    rig.clear_calls()


def heard(peer):
    return peer.call_texts(["game_hitsound", "game_killsound"], with_sender=True)


# what, health before, amounts sent one after another, shooter, extra elements of the shooter
# array, health after, sounds that the shooter's peer hears, death reports
DAMAGE = [
    ("damage to 0 kills", 30, [30], "client 2", [], 0, ["game_killsound"], 1),
    ("damage that leaves health above 0 hits", 30, [29], "client 2", [], 1, ["game_hitsound"], 0),
    ("a dead character dies again, also of damage 0", 30, [30, 0], "client 2", [], 0, ["game_killsound"] * 2, 2),
    ("a negative amount heals and hits", 30, [-20], "client 2", [], 50, ["game_hitsound"], 0),
    ("a negative amount that leaves health at 0 kills", -10, [-5], "client 2", [], -5, ["game_killsound"], 1),
    ("shooter 1 kills without a sound", 30, [30], "server", [], 0, [], 1),
    ("shooter 1 hits without a sound", 30, [5], "server", [], 25, [], 0),
    ("the master shooting itself dies without a sound", 30, [30], "client 1", [], 0, [], 1),
    ("the master shooting itself hits without a sound", 30, [5], "client 1", [], 25, [], 0),
    ("elements after the second make no difference", 30, [30], "client 2", [99, "more"], 0, ["game_killsound"], 1),
]


def test_damage_by_rpc_from_the_server(rig, t):
    a = rig.clients[0]
    for what, before, amounts, who, extra_elements, after, sounds, reports in DAMAGE:
        rig.begin_case()
        t.row = what
        prepare(rig, before, a)
        shooter = shooter_of(rig, who) + extra_elements
        for amount in amounts:
            rig.server.rpc("Char1", "damage", amount, "drown", shooter, "test report")
        rig.settle()

        for peer in rig.peers:
            t.state(peer, "Char1", health=after)
            # Only the master sends, so every sound comes from client 1, and only the shooter hears it.
            hears = ["%s() from %d" % (s, a.id) for s in sounds] if peer.id == shooter[0] else []
            t.equal(peer, "sounds heard", hears, heard(peer))
        expected = [report_text(shooter[0], shooter[1], a.id, "test report", a.id)] * reports
        t.calls(rig.server, expected, methods=["_call_on_server"], with_sender=True, what="death reports")
        for client in rig.clients:
            t.calls(client, [], methods=["_call_on_server"], what="death reports")


def test_the_death_report_has_its_keys_in_order_with_their_types(rig, t):
    a, b = rig.clients
    prepare(rig, 30, a)
    rig.server.rpc("Char1", "damage", 30, "test", [b.id, "player_b"], "the extra text")
    rig.settle()

    reports = [e for e in rig.server.calls() if e["method"] == "_call_on_server"]
    if not t.equal(rig.server, "death reports", 1, len(reports)):
        return
    request, report = reports[0]["args"]
    t.equal(rig.server, "the request name", "_character_death", request)
    t.equal(rig.server, "the report's keys", REPORT_KEYS, list(report) if isinstance(report, dict) else report)
    if isinstance(report, dict):
        types = [type(report.get(k)).__name__ for k in REPORT_KEYS]
        t.equal(rig.server, "the report's value types", ["int", "str", "int", "str", "str"], types)
        t.equal(rig.server, "the report", [b.id, "player_b", a.id, "Char1", "the extra text"],
                [report.get(k) for k in REPORT_KEYS])


def test_the_servers_own_character_reports_its_death_by_a_plain_call(rig, t):
    server, a, b = rig.server, rig.clients[0], rig.clients[1]
    shooter = [b.id, "player_%d" % b.id]

    # By rpc: every copy loses health. The server's call of its own remote method by rpc_id
    # would not run at all, so a report here shows a plain call.
    t.row = "by rpc"
    prepare(rig, 30, server)
    server.rpc("Char1", "damage", 30, "test", shooter, "by rpc")
    rig.settle()
    for peer in rig.peers:
        t.state(peer, "Char1", health=0)
    t.calls(server, [report_text(b.id, shooter[1], 1, "by rpc", 1)], methods=["_call_on_server"],
            with_sender=True, what="death reports")
    t.equal(b, "sounds heard", ["game_killsound() from 1"], heard(b))
    t.calls(a, [])

    # A plain call changes the calling peer's copy alone.
    rig.begin_case()
    t.row = "by a plain call"
    prepare(rig, 30, server)
    server.call("Char1", "damage", 30, "test", shooter, "plain")
    rig.settle()
    t.state(server, "Char1", health=0)
    for client in rig.clients:
        t.state(client, "Char1", health=30)
    t.calls(server, [report_text(b.id, shooter[1], 1, "plain", 0)], methods=["_call_on_server"],
            with_sender=True, what="death reports")
    t.equal(b, "sounds heard", ["game_killsound() from 1"], heard(b))


# health before, amounts, health after: health stops at the ends of the 32-bit range
SATURATION = [
    (100, [INT_MAX, INT_MAX], INT_MIN),
    (100, [INT_MIN], INT_MAX),
    (INT_MAX, [-1], INT_MAX),
    (INT_MIN, [1], INT_MIN),
    (-100, [INT_MAX], INT_MIN),
]


def test_health_saturates_at_the_ends_of_the_32_bit_range(rig, t):
    a = rig.clients[0]
    for before, amounts, after in SATURATION:
        rig.begin_case()
        t.row = "health %d, damage %s" % (before, ", ".join(str(x) for x in amounts))
        prepare(rig, before, a)
        for amount in amounts:
            rig.server.rpc("Char1", "damage", amount, "drown", [1, "Davy Jones"], "")
        rig.settle()
        for peer in rig.peers:
            t.state(peer, "Char1", health=after)


def test_a_shooter_array_with_fewer_than_two_elements(rig, t):
    a, b = rig.clients
    # shooter, the killer id and name that the report takes
    for shooter, killer_id, killer in [([], 0, ""), ([b.id], b.id, "")]:
        rig.begin_case()
        t.row = "shooter %s" % fmt(shooter)
        prepare(rig, 10, a)
        rig.server.rpc("Char1", "damage", 10, "test", shooter, "short")
        rig.settle()
        for peer in rig.peers:
            t.state(peer, "Char1", health=0)
        t.calls(rig.server, [report_text(killer_id, killer, a.id, "short", a.id)], methods=["_call_on_server"],
                with_sender=True, what="death reports")
        # No sound without a real peer to hear it (an rpc_id to peer 0 would reach every peer).
        for peer in rig.peers:
            hears = ["game_killsound() from %d" % a.id] if peer.id == killer_id else []
            t.equal(peer, "sounds heard", hears, heard(peer))


# health before, amount sent, health after: an amount beyond the 32-bit range arrives at the
# range's end instead of keeping its low 32 bits (2147483648 would wrap into a heal); a float
# saturates from its own value (the engine's integer of each huge one is INT64_MIN, a full heal)
WIDE_AMOUNTS = [
    (100, 2 ** 31, 100 - INT_MAX),
    (100, 2 ** 32 + 5, 100 - INT_MAX),
    (100, 2 ** 63 - 1, 100 - INT_MAX),
    (100, -2 ** 31 - 1, INT_MAX),
    (-100, -2 ** 31 - 1, -100 - INT_MIN),
    (-100, -2 ** 32 - 5, -100 - INT_MIN),
    (100, 29.9, 71),
    (100, float("inf"), 100 - INT_MAX),
    (100, 1e19, 100 - INT_MAX),
    (100, 1e300, 100 - INT_MAX),
    (100, float("-inf"), INT_MAX),
    (-100, -1e19, -100 - INT_MIN),
]


def test_an_amount_beyond_32_bits_stops_at_the_ends_of_the_range(rig, t):
    a = rig.clients[0]
    for before, amount, after in WIDE_AMOUNTS:
        rig.begin_case()
        t.row = "health %d, damage %s" % (before, fmt(amount))
        prepare(rig, before, a)
        rig.server.rpc("Char1", "damage", amount, "test", [1, "Davy Jones"], "")
        rig.settle()
        for peer in rig.peers:
            t.state(peer, "Char1", health=after)
