#!/usr/bin/env python3
"""MusE 4.1's files, for MusECheck.sh:

  MusEProject.py project OUTPUT FORMAT TRACK|PLUGIN|LABEL|CONTROLS ...
      writes a MusE project (.med) with one stereo wave track per TRACK, its
      rack holding one plug-in: PLUGIN is the VST2 binary's name without
      ".so" (FORMAT VST) or the LV2 URI (FORMAT LV2), LABEL the plug-in's
      label as MusE knows it, CONTROLS a file of "name<TAB>value" lines, the
      control values as MusE saves them (VST2: normalised parameter values;
      LV2: control-port values; each by its name).
  MusEProject.py plugin PROJECT TRACK CONTROLS STATE
      reads a project MusE saved: prints "found PLUGIN LABEL" (the first
      plug-in in the track's rack, VST2 by binary, LV2 by URI), "on 1" or
      "on 0", and "control NAME: VALUE differs from EXPECTED" for each
      control of CONTROLS whose saved value differs (or "control NAME:
      missing"); writes the state MusE keeps of the plug-in to STATE (VST2:
      the plug-in's chunk as it gave it; LV2: its properties as Turtle
      lines, <KEY> "VALUE"), or removes STATE when there is none.
  MusEProject.py scan CACHE PATH
      prints the entry of MusE's plug-in cache (its scanner's .scan file) for
      the binary PATH, one "field<TAB>value" line each, the label as "label".
Exit status 1 when a file is missing or not what MusE writes.
"""
import base64
import os
import struct
import sys
import xml.etree.ElementTree as ET
import zlib
from xml.sax.saxutils import quoteattr


def read_controls(path):
    controls = []
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            name, _, value = line.rstrip("\n").partition("\t")
            if name:
                controls.append((name, float(value)))
    return controls


def write_project(output, fmt, tracks):
    out = ['<?xml version="1.0"?>', '<muse version="3.3">', "  <song>", "    <sampleRate>48000</sampleRate>",
           "    <AudioOutput>", "      <name>Out 1</name>", "      <channels>2</channels>", "      </AudioOutput>"]
    for entry in tracks:
        track, plugin, label, controls = entry.split("|")
        where = "file" if fmt == "VST" else "uri"
        out += ["    <wavetrack>", "      <name>%s</name>" % track.replace("&", "&amp;").replace("<", "&lt;"),
                "      <channels>2</channels>",
                '      <plugin %s=%s label=%s channel="2">' % (where, quoteattr(plugin), quoteattr(label))]
        for name, value in read_controls(controls):
            out.append("        <control name=%s val=%s />" % (quoteattr(name), quoteattr(repr(value))))
        out += ["        </plugin>", "      </wavetrack>"]
        # Each track plays into the output, as MusE routes a track it adds.
        out += ["    <Route>", "      <source name=%s/>" % quoteattr(track), '      <dest name="Out 1"/>', "      </Route>"]
    out += ["    </song>", "  </muse>", ""]
    with open(output, "w", encoding="utf-8") as file:
        file.write("\n".join(out))


def qt_string(data, at):
    """A QString as QDataStream writes it (length in bytes, UTF-16BE)."""
    length, = struct.unpack_from(">I", data, at)
    at += 4
    if length == 0xFFFFFFFF:
        return "", at
    return data[at:at + length].decode("utf-16-be"), at + length


def lv2_properties(data):
    """MusE's LV2 state: a count, then per property its key and type (QStrings)
    and its value (a QVariant holding a byte array)."""
    count, = struct.unpack_from(">I", data, 0)
    at, properties = 4, []
    for _ in range(count):
        key, at = qt_string(data, at)
        _, at = qt_string(data, at)
        kind, = struct.unpack_from(">I", data, at)
        at += 5  # the type and the null flag
        if kind != 12:  # QVariant::ByteArray
            raise ValueError("a property of type %d" % kind)
        length, = struct.unpack_from(">I", data, at)
        at += 4
        properties.append((key, data[at:at + length].rstrip(b"\0").decode("utf-8")))
        at += length
    return properties


def read_plugin(project, track_name, controls, state):
    root = ET.parse(project).getroot()
    track = next((t for t in root.iter("wavetrack") if t.findtext("name") == track_name), None)
    if track is None:
        print("no track %s" % track_name)
        return 1
    plugin = track.find("plugin")
    if plugin is None:
        print("no plug-in")
        return 0
    print("found %s %s" % (plugin.get("uri") or plugin.get("file"), plugin.get("label")))
    print("on %s" % (plugin.findtext("on") or "1").strip())
    saved = {c.get("name"): float(c.get("val")) for c in plugin.findall("control")}
    for name, want in read_controls(controls):
        got = saved.get(name)
        # MusE writes six significant digits.
        if got is None:
            print("control %s: missing" % name)
        elif abs(got - want) > 1e-5 * max(1.0, abs(want)):
            print("control %s: %g differs from %g" % (name, got, want))

    custom = plugin.findtext("customData")
    if not custom or not custom.strip():
        if os.path.exists(state):
            os.remove(state)
        return 0
    # qCompress: the length (big-endian) and a zlib stream, in base64.
    packed = base64.b64decode("".join(custom.split()))
    data = zlib.decompress(packed[4:])
    with open(state, "wb") as file:
        if plugin.get("uri"):
            for key, value in lv2_properties(data):
                file.write(('<%s> "%s" .\n' % (key, value)).encode("utf-8"))
        else:
            file.write(data)
    return 0


def scan_entry(cache, path):
    for plugin in ET.parse(cache).getroot().iter("plugin"):
        if plugin.get("file") == path:
            print("label\t%s" % plugin.get("label"))
            for field in plugin:
                print("%s\t%s" % (field.tag, (field.text or "").strip()))
            return 0
    return 0


def main(args):
    try:
        if len(args) >= 3 and args[0] == "project":
            write_project(args[1], args[2], args[3:])
            return 0
        if len(args) == 5 and args[0] == "plugin":
            return read_plugin(*args[1:])
        if len(args) == 3 and args[0] == "scan":
            return scan_entry(args[1], args[2])
    except (OSError, ET.ParseError, ValueError, struct.error, zlib.error) as error:
        print("MusEProject.py: %s" % error, file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
