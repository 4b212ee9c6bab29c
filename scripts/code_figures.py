#!/usr/bin/env python3
"""Figures of the code's shape, for before/after comparisons of a refactoring: the main window's
public members, the lines of its sources, the files that include it, and loops between folders.
Usage: scripts/code_figures.py [repository folder]"""
import os, re, sys
from collections import defaultdict

root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = ('common', 'toolkit', 'engine', 'platform', 'shell', 'settings')

def sources():
    for top in SOURCES:
        for d, _, files in os.walk(os.path.join(root, top)):
            for f in files:
                if f.endswith(('.h', '.cpp')):
                    yield os.path.relpath(os.path.join(d, f), root)

def find(name):
    for s in sources():
        if s.endswith('/' + name) and 'shell' in s:
            return s

def main_window_members(header):
    """Counts the public fields and methods of TForm1: declarations at the class's own depth."""
    text = re.sub(r'//[^\n]*', '', open(os.path.join(root, header)).read())
    start = re.search(r'class TForm1\s*:[^{]*\{', text)
    body, depth, i = [], 1, start.end()
    while depth:
        c = text[i]; depth += c == '{'; depth -= c == '}'; body.append(c if depth else ''); i += 1
    body = ''.join(body)
    access, fields, methods, stmt, depth = 'private', 0, 0, '', 0
    for c in body:
        if depth == 0 and c not in '{};':
            stmt += c
            m = re.match(r'\s*(public|protected|private)\s*:\s*$', stmt)
            if m: access, stmt = m.group(1), ''
            continue
        if c == '{':
            if depth == 0 and '(' in stmt:
                if access == 'public': methods += 1
                stmt = '#'
            depth += 1
        elif c == '}':
            depth -= 1
        elif c == ';' and depth == 0:
            s = stmt.strip()
            if s and s != '#' and access == 'public':
                if re.search(r'\)\s*(const)?\s*(override|= *default|= *delete)?\s*$', s) and '=' not in s.split('(')[0]:
                    methods += 1
                else:
                    fields += 1
            stmt = ''
    return fields, methods

def includes():
    graph = defaultdict(set)
    for s in sources():
        for line in open(os.path.join(root, s), errors='replace'):
            m = re.match(r'\s*#include "([^"]+)"', line)
            if m and os.path.exists(os.path.join(root, m.group(1))):
                graph[s].add(m.group(1))
    return graph

def loops(graph):
    """Strongly connected sets of two or more folders in the folder-level include graph."""
    folders = defaultdict(set)
    for a, bs in graph.items():
        for b in bs:
            fa, fb = os.path.dirname(a), os.path.dirname(b)
            if fa != fb: folders[fa].add(fb)
    index, low, stack, on, out, n = {}, {}, [], set(), [], [0]
    def visit(v):
        index[v] = low[v] = n[0]; n[0] += 1; stack.append(v); on.add(v)
        for w in folders.get(v, ()):
            if w not in index: visit(w); low[v] = min(low[v], low[w])
            elif w in on: low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop(); on.discard(w); comp.append(w)
                if w == v: break
            if len(comp) > 1: out.append(sorted(comp))
    for v in list(folders):
        if v not in index: visit(v)
    return out

header = find('main_window.h')
fields, methods = main_window_members(header)
folder = os.path.dirname(header)
cpp = [s for s in sources() if os.path.dirname(s) == folder and re.match(r'main_window.*\.cpp$', os.path.basename(s))]
lines = sum(sum(1 for _ in open(os.path.join(root, s))) for s in cpp)
graph = includes()
tests = [os.path.relpath(os.path.join(d, f), root) for top in ('tests', 'bench', 'fuzz')
         for d, _, fs in os.walk(os.path.join(root, top)) for f in fs if f.endswith(('.h', '.cpp'))]
users = [s for s in list(graph) + tests if s != header and header in open(os.path.join(root, s), errors='replace').read()]
print(f'TForm1 public fields: {fields}')
print(f'TForm1 public methods: {methods}')
print(f'lines in {folder}/main_window*.cpp ({len(cpp)} files): {lines}')
print(f'lines in {header}: {sum(1 for _ in open(os.path.join(root, header)))}')
print(f'files including {header}: {len(users)} ({sum(1 for u in users if u.startswith(SOURCES))} sources, {sum(1 for u in users if not u.startswith(SOURCES))} tests/benches)')
ls = loops(graph)
print(f'folder loops: {len(ls)}' + ''.join(f'\n  {" <-> ".join(l)}' for l in ls))
