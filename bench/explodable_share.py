#!/usr/bin/env python3
"""Runs explode-layers on every MusicXML file of the folders given (default:
the corpus' real pieces) and prints, per file and over all of them, how many
of the measures a musician would call explodable the tool exploded.

A measure of a staff is explodable when the staff's first voice there holds a
chord of 2 to 4 notes and none larger, and no other voice of the staff holds a
note or rest that is printed (rests with print-object="no" are placeholders).
It counts as exploded when, in the output, that measure's first voice holds no
chord and the staff shows more than one voice there. Grace and cue notes are
left out.

    explodable_share.py --tool PATH [--at-least PERCENT] [-- TOOL OPTIONS] [FOLDER...]

Tool options default to --where-possible. With --at-least the exit status is 1
when the share falls below PERCENT (or a file fails), so that a test can pin it.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile
from collections import defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_FOLDER = os.path.join(HERE, '..', '..', 'shared', 'corpus', 'real')
SUFFIXES = ('.musicxml', '.xml', '.mxl')


def load(path):
    if path.endswith('.mxl'):
        archive = zipfile.ZipFile(path)
        name = [n for n in archive.namelist() if not n.startswith('META-INF')][0]
        return ET.fromstring(archive.read(name))
    return ET.parse(path).getroot()


def voice_key(voice):
    return (0, int(voice)) if voice.isdigit() else (1, voice)


def staff_measures(root):
    """Answers, per (part, staff, measure index): the first voice's largest
    chord (0 for none), whether another voice shows something, the voices."""
    cells = {}
    for part in root.findall('part'):
        for index, measure in enumerate(part.findall('measure')):
            chords = []
            for note in measure.findall('note'):
                if note.find('chord') is not None and chords:
                    chords[-1].append(note)
                else:
                    chords.append([note])
            voices = defaultdict(lambda: defaultdict(list))
            for chord in chords:
                lead = chord[0]
                if lead.find('grace') is not None or lead.find('cue') is not None:
                    continue
                staff, voice = lead.findtext('staff', '1'), lead.findtext('voice', '1')
                voices[staff][voice].append((len(chord), lead.find('rest') is not None,
                                             lead.get('print-object') != 'no'))
            for staff, by_voice in voices.items():
                order = sorted(by_voice, key=voice_key)
                sizes = [size for size, rest, _ in by_voice[order[0]] if not rest]
                shown = any(visible for voice in order[1:] for _, _, visible in by_voice[voice])
                cells[(part.get('id'), staff, index)] = (max(sizes) if sizes else 0, shown, len(order))
    return cells


def count(before_path, after_path):
    before, after = staff_measures(load(before_path)), staff_measures(load(after_path))
    explodable = [k for k, (largest, shown, _) in before.items() if 2 <= largest <= 4 and not shown]
    exploded = [k for k in explodable if k in after and after[k][0] <= 1 and after[k][2] > 1]
    return len(explodable), len(exploded)


def inputs(folders):
    for folder in folders:
        for name in sorted(os.listdir(folder)):
            if name.endswith(SUFFIXES):
                yield os.path.join(folder, name)


def main():
    arguments = sys.argv[1:]
    tool_options = ['--where-possible']
    if '--' in arguments:
        split = arguments.index('--')
        tool_options = []
        rest = arguments[split + 1:]
        arguments = arguments[:split]
        # Folders after the tool's options are the existing folders at the end.
        while rest and os.path.isdir(rest[-1]):
            arguments.append(rest.pop())
        tool_options = rest
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--tool', required=True)
    parser.add_argument('--at-least', type=float, default=None)
    parser.add_argument('folders', nargs='*')
    options = parser.parse_args(arguments)
    folders = options.folders or [DEFAULT_FOLDER]
    total_explodable = total_exploded = failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for path in inputs(folders):
            output = os.path.join(scratch, 'out' + os.path.splitext(path)[1])
            run = subprocess.run([options.tool, '--quiet', path, '-o', output] + tool_options,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if run.returncode != 0:
                failures += 1
                print('%s: the tool failed: %s' % (path, run.stderr.strip()))
                continue
            explodable, exploded = count(path, output)
            total_explodable += explodable
            total_exploded += exploded
            print('%6d %6d  %s' % (explodable, exploded, os.path.basename(path)))
    share = 100.0 * total_exploded / total_explodable if total_explodable else 100.0
    print('explodable measures exploded: %d of %d (%.2f%%), options: %s' %
          (total_exploded, total_explodable, share, ' '.join(tool_options) or 'none'))
    if options.at_least is not None and (failures or share < options.at_least):
        print('below %.2f%%' % options.at_least if share < options.at_least else '%d files failed' % failures)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
