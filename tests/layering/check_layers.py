#!/usr/bin/env python3
"""Checks that the driver's layers only reach down: no object of a layer refers to a symbol that a
higher layer defines, and no source includes a header of a higher layer. Includes must name the
layer folder ("support/argvects.h"): the driver has one include root.

usage: check_layers.py --layers L1 L2 ... --source-root DIR --objects OBJ...
The layers are given lowest first; "root" is the folder's top (main.cpp, driver.cpp), "globals"
the processor tables beside it."""
import argparse
import os
import re
import subprocess
import sys


def object_layer(path):
    rel = path.split('/kvcdrv.dir/', 1)[-1]
    if rel.startswith('__/globals/'):
        return 'globals', 'globals/' + rel[len('__/globals/'):-2]
    parts = rel.split('/')
    return (parts[0] if len(parts) > 1 else 'root'), 'driver/' + rel[:-2]


def symbol_table(objects):
    """Per object: the global symbols it defines and the ones it leaves undefined."""
    out = subprocess.run(['nm', '-A', '-C', *objects], capture_output=True, text=True, check=True).stdout
    defines, uses = {}, {}
    for line in out.splitlines():
        # "<object>: <value> <type> <name>" or "<object>:                  U <name>"
        m = re.match(r'(.*?\.o):\s*(?:[0-9a-f]+)?\s+([A-Za-z])\s+(.*)$', line)
        if not m:
            continue
        obj, kind, name = m.groups()
        if kind in 'TDBR':
            defines.setdefault(name, obj)
        elif kind == 'U':
            uses.setdefault(obj, set()).add(name)
    return defines, uses


def check_calls(objects, rank):
    defines, uses = symbol_table(objects)
    faults = []
    for obj, names in sorted(uses.items()):
        layer, src = object_layer(obj)
        for name in sorted(names):
            owner = defines.get(name)
            if owner is None:
                continue
            other, other_src = object_layer(owner)
            if rank[other] > rank[layer]:
                faults.append(f'{src} ({layer}) uses {name}, defined in {other_src} ({other})')
    return faults


def check_includes(source_root, rank):
    faults = []
    for top in ('driver', 'globals'):
        for folder, _, files in os.walk(os.path.join(source_root, top)):
            for f in sorted(files):
                if not f.endswith(('.h', '.cpp', '.def')):
                    continue
                path = os.path.join(folder, f)
                rel = os.path.relpath(path, source_root)
                parts = rel.split('/')
                layer = 'globals' if top == 'globals' else (parts[1] if len(parts) > 2 else 'root')
                with open(path, encoding='utf-8') as text:
                    for n, line in enumerate(text, 1):
                        m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                        if not m:
                            continue
                        name = m.group(1)
                        if '/' in name:
                            other = name.split('/')[0]
                        elif os.path.exists(os.path.join(source_root, 'globals', name)):
                            other = 'globals'
                        elif os.path.exists(os.path.join(source_root, 'driver', name)):
                            other = 'root'
                        else:
                            faults.append(f'{rel}:{n}: "{name}" does not name its layer folder')
                            continue
                        if other not in rank:
                            faults.append(f'{rel}:{n}: "{name}" is in no known layer')
                        elif rank[other] > rank[layer]:
                            faults.append(f'{rel}:{n}: {layer} includes "{name}" of {other}')
    return faults


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--layers', nargs='+', required=True)
    ap.add_argument('--source-root', required=True)
    ap.add_argument('--objects', nargs='+', required=True)
    args = ap.parse_args()
    # CMake hands the object list over as one ';'-separated argument.
    args.objects = [os.path.normpath(o) for arg in args.objects for o in arg.split(';') if o]
    rank = {name: i for i, name in enumerate(args.layers)}
    for obj in args.objects:
        layer, src = object_layer(obj)
        if layer not in rank:
            print(f'{src}: folder "{layer}" is not a layer')
            return 1
    faults = check_calls(args.objects, rank) + check_includes(args.source_root, rank)
    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} reference(s) from a lower layer to a higher one (layers, lowest first: '
              f'{" ".join(args.layers)})')
        return 1
    print(f'{len(args.objects)} objects, layers in order: {" < ".join(args.layers)}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
