#!/usr/bin/env python3
"""Instrument replay for the demo station.

Opens a pseudo-terminal, links its slave side to the path given with --link (the demo's
FEROLV.INI maps COM1 there) and plays, at real time, what a small ship's instruments would
send: the own ship steaming up the main channel of Chesapeake Bay and back (RMC, GGA, VTG,
HDT, DBT), AIS traffic around it (class A and class B position reports with their static
data) and, now and then, the planned route as WPL/RTE so that route following starts.

Only the Python standard library is used. The feed ends with the process named by
--stop-with (the plotter), on SIGTERM/SIGINT, or when its parent goes away.
"""

import argparse
import errno
import math
import os
import select
import signal
import sys
import time
import tty

# The deep-water channel (18 m and more on the demo cell), south to north.
CHANNEL = [
    (38.690, -76.425), (38.735, -76.430), (38.780, -76.426), (38.825, -76.403),
    (38.870, -76.400), (38.915, -76.394), (38.960, -76.381),
]

NM_PER_DEG_LAT = 60.0


def checksum(body):
    c = 0
    for ch in body.encode("ascii"):
        c ^= ch
    return "%02X" % c


def sentence(start, body):
    return "%s%s*%s\r\n" % (start, body, checksum(body))


def lat_text(lat):
    a = abs(lat)
    d = int(a)
    return "%02d%07.4f" % (d, (a - d) * 60.0), ("N" if lat >= 0 else "S")


def lon_text(lon):
    a = abs(lon)
    d = int(a)
    return "%03d%07.4f" % (d, (a - d) * 60.0), ("E" if lon >= 0 else "W")


def leg_track(points):
    """Cumulative distances (Nm) of a polyline, for moving along it at a speed."""
    dist = [0.0]
    for (la1, lo1), (la2, lo2) in zip(points, points[1:]):
        dy = (la2 - la1) * NM_PER_DEG_LAT
        dx = (lo2 - lo1) * NM_PER_DEG_LAT * math.cos(math.radians((la1 + la2) / 2))
        dist.append(dist[-1] + math.hypot(dx, dy))
    return dist


def along(points, dist, s):
    """Position and course at distance s along the polyline, running there and back."""
    total = dist[-1]
    s %= 2 * total
    forward = s <= total
    if not forward:
        s = 2 * total - s
    for i in range(1, len(points)):
        if s <= dist[i] or i == len(points) - 1:
            (la1, lo1), (la2, lo2) = points[i - 1], points[i]
            f = 0.0 if dist[i] == dist[i - 1] else (s - dist[i - 1]) / (dist[i] - dist[i - 1])
            f = min(max(f, 0.0), 1.0)
            lat = la1 + (la2 - la1) * f
            lon = lo1 + (lo2 - lo1) * f
            dy = la2 - la1
            dx = (lo2 - lo1) * math.cos(math.radians(lat))
            course = math.degrees(math.atan2(dx, dy)) % 360.0
            if not forward:
                course = (course + 180.0) % 360.0
            return lat, lon, course
    return points[0][0], points[0][1], 0.0


# ---- AIS: six-bit payloads -------------------------------------------------------------

class Bits:
    def __init__(self):
        self.bits = []

    def put(self, value, width):
        value &= (1 << width) - 1
        for i in range(width - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def text(self, s, chars):
        s = s.upper()[:chars].ljust(chars, "@")
        for ch in s:
            o = ord(ch)
            self.put(o - 64 if o >= 64 else o, 6)

    def armoured(self):
        fill = (-len(self.bits)) % 6
        bits = self.bits + [0] * fill
        out = []
        for i in range(0, len(bits), 6):
            v = 0
            for b in bits[i:i + 6]:
                v = (v << 1) | b
            v += 48
            if v > 87:
                v += 8
            out.append(chr(v))
        return "".join(out), fill


def vdm(payload, fill, seq_id, channel="A"):
    """Splits a payload into !AIVDM sentences of at most 60 characters."""
    parts = [payload[i:i + 60] for i in range(0, len(payload), 60)] or [""]
    out = []
    for n, part in enumerate(parts, 1):
        f = fill if n == len(parts) else 0
        sid = str(seq_id) if len(parts) > 1 else ""
        out.append(sentence("!", "AIVDM,%d,%d,%s,%s,%s,%d" % (len(parts), n, sid, channel, part, f)))
    return out


def ais_lonlat(b, lon, lat):
    b.put(int(round(lon * 600000)), 28)
    b.put(int(round(lat * 600000)), 27)


def class_a_position(mmsi, lat, lon, sog, cog, heading, status, second):
    b = Bits()
    b.put(1, 6); b.put(0, 2); b.put(mmsi, 30); b.put(status, 4); b.put(-128, 8)
    b.put(int(round(sog * 10)), 10); b.put(1, 1)
    ais_lonlat(b, lon, lat)
    b.put(int(round(cog * 10)) % 3600, 12); b.put(int(round(heading)) % 360, 9)
    b.put(second % 60, 6); b.put(0, 2); b.put(0, 3); b.put(0, 1); b.put(0, 19)
    return b.armoured()


def class_a_static(mmsi, callsign, name, shiptype, dims, destination):
    bow, stern, port, starboard = dims
    b = Bits()
    b.put(5, 6); b.put(0, 2); b.put(mmsi, 30); b.put(0, 2); b.put(0, 30)
    b.text(callsign, 7); b.text(name, 20); b.put(shiptype, 8)
    b.put(bow, 9); b.put(stern, 9); b.put(port, 6); b.put(starboard, 6); b.put(1, 4)
    b.put(12, 4); b.put(24, 5); b.put(18, 5); b.put(0, 6); b.put(85, 8)
    b.text(destination, 20); b.put(0, 1); b.put(0, 1)
    return b.armoured()


def class_b_position(mmsi, lat, lon, sog, cog, heading, second):
    b = Bits()
    b.put(18, 6); b.put(0, 2); b.put(mmsi, 30); b.put(0, 8)
    b.put(int(round(sog * 10)), 10); b.put(1, 1)
    ais_lonlat(b, lon, lat)
    b.put(int(round(cog * 10)) % 3600, 12); b.put(int(round(heading)) % 360, 9)
    b.put(second % 60, 6); b.put(0, 2); b.put(1, 1); b.put(0, 1); b.put(0, 1); b.put(1, 1)
    b.put(0, 1); b.put(0, 1); b.put(0, 1); b.put(0, 20)
    return b.armoured()


def class_b_name(mmsi, name):
    b = Bits()
    b.put(24, 6); b.put(0, 2); b.put(mmsi, 30); b.put(0, 2); b.text(name, 20)
    return b.armoured()


def class_b_dimensions(mmsi, callsign, shiptype, dims):
    bow, stern, port, starboard = dims
    b = Bits()
    b.put(24, 6); b.put(0, 2); b.put(mmsi, 30); b.put(1, 2); b.put(shiptype, 8)
    b.text("", 7); b.text(callsign, 7)
    b.put(bow, 9); b.put(stern, 9); b.put(port, 6); b.put(starboard, 6); b.put(0, 6)
    return b.armoured()


# ---- The scene ---------------------------------------------------------------------------

class Vessel:
    def __init__(self, mmsi, name, callsign, shiptype, dims, destination, path, speed,
                 start, class_b=False, status=0):
        self.mmsi, self.name, self.callsign = mmsi, name, callsign
        self.shiptype, self.dims, self.destination = shiptype, dims, destination
        self.path, self.dist = path, leg_track(path)
        self.speed, self.start, self.class_b, self.status = speed, start, class_b, status

    def state(self, t):
        lat, lon, cog = along(self.path, self.dist, self.start + self.speed * t / 3600.0)
        return lat, lon, (self.speed if self.speed > 0 else 0.0), cog


def scene():
    own = Vessel(0, "", "", 0, (0, 0, 0, 0), "", CHANNEL, 12.0, 0.4)
    traffic = [
        # A bulk carrier coming down the channel towards the own ship.
        Vessel(257123450, "NORDKAPP", "LAXY7", 70, (150, 40, 16, 16), "NORFOLK",
               list(reversed(CHANNEL)), 13.0, 11.5),
        # A tanker overtaking from astern.
        Vessel(366998810, "CHESAPEAKE SPIRIT", "WDC4412", 80, (120, 30, 14, 14), "BALTIMORE",
               CHANNEL, 15.0, 0.0),
        # A yacht crossing the bay from the western shore.
        Vessel(338112233, "OSPREY", "WYX2211", 36, (8, 4, 2, 2), "",
               [(38.745, -76.505), (38.752, -76.345)], 6.0, 1.0, class_b=True),
        # A ship at anchor east of the channel.
        Vessel(311000777, "BAY TRADER", "C6AB3", 70, (90, 20, 10, 10), "ANCHORAGE",
               [(38.770, -76.392), (38.7701, -76.392)], 0.0, 0.0, status=1),
    ]
    return own, traffic


def own_ship_sentences(own, t, utc):
    lat, lon, sog, cog = own.state(t)
    la, ns = lat_text(lat)
    lo, ew = lon_text(lon)
    hms = time.strftime("%H%M%S", utc) + ".00"
    date = time.strftime("%d%m%y", utc)
    heading = (cog + 2.0 + 1.5 * math.sin(t / 23.0)) % 360.0
    depth = 17.0 + 3.0 * math.sin(t / 47.0) + 0.4 * math.sin(t / 5.0)
    return [
        sentence("$", "GPRMC,%s,A,%s,%s,%s,%s,%.1f,%.1f,%s,10.9,W,A" % (hms, la, ns, lo, ew, sog, cog, date)),
        sentence("$", "GPGGA,%s,%s,%s,%s,%s,1,09,0.9,4.0,M,-34.0,M,," % (hms, la, ns, lo, ew)),
        sentence("$", "GPVTG,%.1f,T,%.1f,M,%.1f,N,%.1f,K,A" % (cog, (cog + 10.9) % 360.0, sog, sog * 1.852)),
        sentence("$", "HEHDT,%.1f,T" % heading),
        sentence("$", "SDDBT,%.1f,f,%.1f,M,%.1f,F" % (depth / 0.3048, depth, depth / 1.8288)),
    ]


def route_sentences():
    out = []
    for n, (lat, lon) in enumerate(CHANNEL, 1):
        la, ns = lat_text(lat)
        lo, ew = lon_text(lon)
        out.append(sentence("$", "GPWPL,%s,%s,%s,%s,%03d" % (la, ns, lo, ew, n)))
    numbers = ",".join(str(n) for n in range(1, len(CHANNEL) + 1))
    out.append(sentence("$", "GPRTE,1,1,c,0,%s" % numbers))
    return out


def traffic_sentences(traffic, t, utc_second, seq):
    out = []
    for v in traffic:
        lat, lon, sog, cog = v.state(t)
        if v.class_b:
            payload, fill = class_b_position(v.mmsi, lat, lon, sog, cog, cog, utc_second)
        else:
            payload, fill = class_a_position(v.mmsi, lat, lon, sog, cog, cog, v.status, utc_second)
        out += vdm(payload, fill, 0, "B" if v.class_b else "A")
    # Static data soon after the start, then every 15 s, as the ships' transponders send
    # it far less often than positions.
    if int(t) % 15 == 1:
        for v in traffic:
            seq = seq % 9 + 1
            if v.class_b:
                out += vdm(*class_b_name(v.mmsi, v.name), 0, "B")
                out += vdm(*class_b_dimensions(v.mmsi, v.callsign, v.shiptype, v.dims), 0, "B")
            else:
                payload, fill = class_a_static(v.mmsi, v.callsign, v.name, v.shiptype, v.dims,
                                               v.destination)
                out += vdm(payload, fill, seq, "A")
    return out, seq


# ---- The line ------------------------------------------------------------------------------

def open_line(link):
    master, slave = os.openpty()
    tty.setraw(slave)
    path = os.ttyname(slave)
    tmp = link + ".new"
    try:
        os.unlink(tmp)
    except FileNotFoundError:
        pass
    os.symlink(path, tmp)
    os.replace(tmp, link)
    os.set_blocking(master, False)
    return master, slave, path


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--link", required=True, help="path of the symbolic link to the line")
    ap.add_argument("--stop-with", type=int, default=0, help="end when this process ends")
    ap.add_argument("--duration", type=float, default=0, help="end after so many seconds")
    ap.add_argument("--ready", help="file written once the line is open")
    ap.add_argument("--capture", help="file to which what the plotter sends is appended")
    args = ap.parse_args()

    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    signal.signal(signal.SIGINT, lambda *_: stop.append(1))

    master, slave, path = open_line(args.link)
    capture = open(args.capture, "ab", buffering=0) if args.capture else None
    if args.ready:
        with open(args.ready, "w") as f:
            f.write(path + "\n")
    parent = os.getppid()
    own, traffic = scene()
    began = time.time()
    pending = b""
    seq = 0
    next_tick = math.floor(began) + 1.0
    try:
        while not stop:
            now = time.time()
            if args.duration and now - began > args.duration:
                break
            if args.stop_with and not alive(args.stop_with):
                break
            if os.getppid() != parent:
                break
            if now >= next_tick:
                t = next_tick - math.floor(began)
                utc = time.gmtime(next_tick)
                lines = own_ship_sentences(own, t, utc)
                more, seq = traffic_sentences(traffic, t, utc.tm_sec, seq)
                lines += more
                if int(t) % 60 == 2:
                    lines += route_sentences()
                # A line nobody reads fills up; then the oldest second is dropped whole,
                # as a receiver with nobody listening would lose it.
                if len(pending) > 8192:
                    pending = b""
                pending += "".join(lines).encode("ascii")
                next_tick += 1.0
                if next_tick < now:
                    next_tick = math.floor(now) + 1.0
            wait = max(0.0, min(next_tick - time.time(), 0.5))
            want_write = [master] if pending else []
            r, w, _ = select.select([master], want_write, [], wait)
            if r:
                try:
                    sent = os.read(master, 4096)  # what the plotter sends (RMC, RMB, APB)
                    if capture:
                        capture.write(sent)
                except OSError as e:
                    if e.errno not in (errno.EAGAIN, errno.EIO):
                        raise
            if w and pending:
                try:
                    n = os.write(master, pending)
                    pending = pending[n:]
                except OSError as e:
                    if e.errno not in (errno.EAGAIN, errno.EIO):
                        raise
    finally:
        try:
            if os.path.islink(args.link) and os.readlink(args.link) == path:
                os.unlink(args.link)
        except OSError:
            pass
        os.close(master)
        os.close(slave)
        if capture:
            capture.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
