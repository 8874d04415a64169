#!/usr/bin/env python3
"""Checks the #include relations between Quillbox's source folders.

1. A folder includes only its own headers and those LAYERS allows it.
2. Display-free files (the QB_CORE_SOURCES of each sources.cmake, the header of the
   same stem, and header-only headers that keep to this rule themselves) include no
   window header and only display-free project headers, so that quillbox_core and
   its tests never need a display.
3. No include cycle between modules (Foo.h and Foo.cpp of one folder) spans folders;
   cycles inside one folder are fine.
Project includes that name a header which does not exist are reported too.

Usage: .ci/check-includes.py [ROOT]      (ROOT: the repository root by default)
"""
import os
import posixpath
import re
import sys
from collections import deque

# Each folder may include its own headers and those of the folders named here.
# An entry with a file name allows that one header, not the rest of its folder.
LAYERS = {
    "version":   [],  # the version block, needed before anything else
    "resources": [],  # the compiled-in pictures
    "helper":    [],  # what the helper processes share with the program that runs them
    "label":     ["version", "resources", "pictures", "print",
                  "editor/LabelFields.h"],  # the document; reaches into its editor only for the fields
    "pictures":  ["version", "resources", "helper", "label", "print", "editor"],  # background pictures and their dialog
    "tracks":    ["version", "resources", "helper", "label", "editor"],  # track lists, their readers and the import
    "update":    ["version", "resources"],  # the update check, knows nothing of labels
    "print":     ["version", "resources", "label", "pictures"],  # layout, renderer, printouts, calibration
    "editor":    ["version", "resources", "label", "pictures", "tracks", "print"],  # the editor frame and its commands
    "lookup":    ["version", "resources", "label", "pictures", "tracks", "update", "print",
                  "editor"],  # the album look-up: MusicBrainz, covers, the dialog that fills a label
    "app":       ["version", "resources", "label", "pictures", "tracks", "update", "print",
                  "editor", "lookup"],  # the application object and main frame tie everything together
}
FOLDERS = list(LAYERS)

# Headers that need a display (or a print system): whole directories first...
WINDOW_DIRS = ("gtk/", "gdk/", "X11/", "cups/", "wx/gtk/", "wx/generic/", "wx/aui/", "wx/html/",
               "wx/richtext/", "wx/stc/", "wx/propgrid/", "wx/xrc/", "wx/ribbon/", "wx/persist/")
# ...then the wxWidgets headers under wx/ that declare windows or need one. wxBase and the
# plain values of wxCore (string, filename, image, colour, font, pen, gdicmn, cmdproc,
# confbase, log, intl, url, streams, threads...) stay allowed.
WX_WINDOW_HEADERS = {"wx/" + h for h in """
    wx.h wxprec.h app.h uiaction.h timer.h
    window.h nonownedwnd.h toplevel.h frame.h minifram.h mdi.h docmdi.h docview.h panel.h
    scrolwin.h vscroll.h splitter.h sashwin.h laywin.h popupwin.h splash.h taskbar.h
    statusbr.h toolbar.h tbarbase.h menu.h menuitem.h accel.h filehistory.h
    bookctrl.h notebook.h choicebk.h listbook.h toolbook.h treebook.h simplebook.h wizard.h
    infobar.h bannerwindow.h glcanvas.h mediactrl.h webview.h
    control.h button.h anybutton.h bmpbuttn.h tglbtn.h commandlinkbutton.h checkbox.h
    checklst.h radiobox.h radiobut.h choice.h combobox.h combo.h odcombo.h bmpcbox.h
    listbox.h listctrl.h treectrl.h treelist.h dataview.h grid.h textctrl.h textentry.h
    srchctrl.h spinctrl.h spinbutt.h slider.h gauge.h scrolbar.h stattext.h statbox.h
    statline.h statbmp.h hyperlink.h clrpicker.h fontpicker.h filepicker.h pickerbase.h
    datectrl.h timectrl.h dateevt.h calctrl.h collpane.h activityindicator.h htmllbox.h
    vlbox.h headerctrl.h editlbox.h rearrangectrl.h addremovectrl.h dirctrl.h filectrl.h
    tooltip.h tipwin.h richtooltip.h caret.h cshelp.h help.h
    validate.h valgen.h valtext.h valnum.h sizer.h gbsizer.h wrapsizer.h
    dialog.h msgdlg.h richmsgdlg.h filedlg.h dirdlg.h choicdlg.h textdlg.h numdlg.h
    colordlg.h fontdlg.h progdlg.h fdrepdlg.h aboutdlg.h tipdlg.h propdlg.h creddlg.h
    busyinfo.h notifmsg.h
    dc.h dcclient.h dcmemory.h dcbuffer.h dcgraph.h dcscreen.h dcprint.h dcps.h dcsvg.h
    dcmirror.h graphics.h overlay.h renderer.h dragimag.h display.h settings.h fontenum.h
    bitmap.h bmpbndl.h icon.h iconbndl.h imaglist.h artprov.h cursor.h metafile.h
    dnd.h dataobj.h clipbrd.h
    print.h prntbase.h printdlg.h cmndata.h paper.h
""".split()}

# Window headers that these display-free files include for one declaration that needs no
# display: the framework declares wxTextAttrAlignment (an entry's alignment) only in
# wx/textctrl.h, and the undo history names its steps in an Edit menu as the framework's
# command processor does (the menu is handed in; the history makes none).
DISPLAY_FREE_EXCEPTIONS = {
    ("label/FieldStyle.h", "wx/textctrl.h"),
    ("print/LabelLayout.h", "wx/textctrl.h"),
    ("label/LabelHistory.cpp", "wx/menu.h"),
}

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"\n]+)[>"]', re.M)
# Comments go (newlines kept, so line numbers stay right); strings and character
# literals are matched only so that a "/*" inside one does not start a comment.
CODE_NOISE = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/', re.S)
CORE_BLOCK = re.compile(r"\b(?i:list)\s*\(\s*APPEND\s+QB_CORE_SOURCES\b([^)]*)\)")


def is_window_header(name, path=None):
    if (path, name) in DISPLAY_FREE_EXCEPTIONS:
        return False
    return name in WX_WINDOW_HEADERS or name.startswith(WINDOW_DIRS)


def logical(path):
    """Generated headers (Foo.h.in) stand for the header they become."""
    return path[:-3] if path.endswith(".h.in") else path


def module(path):
    return os.path.splitext(logical(path))[0]


def read_includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        text = f.read()
    text = CODE_NOISE.sub(lambda m: m.group() if m.group()[0] in "\"'" else "\n" * m.group().count("\n"),
                          text)
    return [(text.count("\n", 0, m.start()) + 1, m.group(1), m.group(2).strip())
            for m in INCLUDE.finditer(text)]


def core_sources(root):
    """The .cpp files the sources.cmake files put into QB_CORE_SOURCES."""
    core = set()
    for folder in FOLDERS:
        try:
            with open(os.path.join(root, folder, "sources.cmake"), encoding="utf-8") as f:
                text = re.sub(r"#[^\n]*", "", f.read())
        except FileNotFoundError:
            continue
        for block in CORE_BLOCK.finditer(text):
            for item in block.group(1).split():
                item = item.strip('"').replace("${CMAKE_CURRENT_LIST_DIR}", folder)
                item = item.replace("${CMAKE_CURRENT_SOURCE_DIR}/", "")
                if item.endswith(".cpp"):
                    core.add(posixpath.normpath(item))
    return core


def strongly_connected(graph):
    """Tarjan's algorithm without recursion; yields each component as a list."""
    index, low, on_stack, stack, counter = {}, {}, set(), [], 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is None:
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == index[node]:
                    component = []
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        component.append(member)
                        if member == node:
                            break
                    yield component
            elif child not in index:
                index[child] = low[child] = counter
                counter += 1
                stack.append(child)
                on_stack.add(child)
                work.append((child, iter(sorted(graph[child]))))
            elif child in on_stack:
                low[node] = min(low[node], index[child])


def shortest_cycle(graph, members, edge):
    """The shortest way from edge's target back to its source inside one component."""
    source, target = edge
    previous, queue = {target: None}, deque([target])
    while queue:
        node = queue.popleft()
        if node == source:
            break
        for child in sorted(graph[node]):
            if child in members and child not in previous:
                previous[child] = node
                queue.append(child)
    path, node = [], source
    while node is not None:
        path.append(node)
        node = previous[node]
    return [source] + path[::-1]


def check(root):
    present, files = set(), []
    for folder in FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
            for name in sorted(filenames):
                path = f"{rel_dir}/{name}"
                present.add(logical(path))
                if name.endswith((".h", ".cpp", ".h.in")):
                    files.append(path)
    core = core_sources(root)
    includes = {path: read_includes(root, path) for path in files}
    source_of = {logical(path): path for path in files}
    problems = []  # (file, line, message)

    def project_header(path, kind, name):
        """Root-relative project file an include names, or None for a system header."""
        normal = posixpath.normpath(name)
        if normal.split("/")[0] in LAYERS and (kind == '"' or normal in present):
            return normal
        if kind == '"' and not (path.startswith("resources/") and name.endswith(".xpm")
                                and posixpath.join(posixpath.dirname(path), name) in present):
            raise ValueError(f'include "{name}" is not written from the project root'
                             " (system headers go in <...>)")
        return None

    # Rule 1 and missing headers; collects the project includes for the other rules.
    resolved = {}  # file -> [(line, kind, name, project file or None)]
    for path in files:
        folder = path.split("/")[0]
        allowed = LAYERS[folder]
        resolved[path] = []
        for line, kind, name in includes[path]:
            try:
                target = project_header(path, kind, name)
            except ValueError as error:
                problems.append((path, line, str(error)))
                continue
            if target is not None and target not in present:
                problems.append((path, line, f"no such project header {target}"))
                continue
            resolved[path].append((line, kind, name, target))
            if target is None:
                continue
            target_folder = target.split("/")[0]
            if target_folder != folder and target_folder not in allowed and target not in allowed:
                reach = ", ".join(allowed) or "no other folder"
                problems.append((path, line, f"{folder}/ may not include {target} "
                                             f"({folder}/ may include {reach})"))

    # Rule 2: core sources and their headers are display-free; a header without a .cpp
    # is display-free while everything it includes is (the largest such set, so that
    # headers including each other do not disqualify one another).
    def has_cpp(header):
        return module(header) + ".cpp" in present

    header_only = {logical(p) for p in files if logical(p).endswith(".h") and not has_cpp(logical(p))}
    free_header_only, reason = set(header_only), {}

    def is_free(target):
        if not target.endswith(".h"):
            return True  # data such as the .xpm pictures
        if target in header_only:
            return target in free_header_only
        return module(target) + ".cpp" in core

    changed = True
    while changed:
        changed = False
        for header in sorted(free_header_only):
            for line, kind, name, target in resolved[source_of[header]]:
                if (target is None and is_window_header(name, header)) or (target and not is_free(target)):
                    free_header_only.discard(header)
                    reason[header] = (line, f"<{name}>" if target is None else target)
                    changed = True
                    break

    def why_not_free(target):
        chain, seen = [], set()
        while target in reason and target not in seen:
            seen.add(target)
            line, what = reason[target]
            chain.append(f"{source_of[target]}:{line}")
            if what.startswith("<"):
                return " -> ".join(chain) + f" includes {what}"
            target = what
        return " -> ".join(chain + [target]) + f": {module(target)}.cpp is not a core source"

    display_free = [p for p in files if p in core or (logical(p).endswith(".h") and (
        module(p) + ".cpp" in core or logical(p) in free_header_only))]
    for path in display_free:
        for line, kind, name, target in resolved[path]:
            if target is None and is_window_header(name, path):
                problems.append((path, line, f"display-free file includes window header <{name}>"))
            elif target is not None and not is_free(target):
                problems.append((path, line, f"display-free file includes GUI header {target} "
                                             f"({why_not_free(target)})"))

    # Rule 3: modules as nodes, an edge for every include of another module's header.
    graph, where = {}, {}
    for path in files:
        graph.setdefault(module(path), set())
        for line, kind, name, target in resolved[path]:
            if target and target.endswith(".h") and module(target) != module(path):
                edge = (module(path), module(target))
                graph[edge[0]].add(edge[1])
                graph.setdefault(edge[1], set())
                where.setdefault(edge, (path, line))
    cycles = []
    for component in strongly_connected(graph):
        members = set(component)
        folders = sorted({m.split("/")[0] for m in members}, key=FOLDERS.index)
        if len(folders) < 2:
            continue
        crossing = sorted(e for e in where if e[0] in members and e[1] in members
                          and e[0].split("/")[0] != e[1].split("/")[0])
        cycle = min((shortest_cycle(graph, members, e) for e in crossing), key=len)
        path, line = where[(cycle[0], cycle[1])]
        steps = "\n".join(f"    {a} -> {b}   ({':'.join(map(str, where[(a, b)]))})"
                          for a, b in zip(cycle, cycle[1:]))
        cycles.append(f"{path}:{line}: include cycle between folders {', '.join(folders)}:\n{steps}\n"
                      f"    all {len(members)} modules of the cycle: {', '.join(sorted(members))}")
    return len(files), sorted(dict.fromkeys(problems), key=lambda p: (p[0], p[1])), cycles


def main():
    default_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    root = sys.argv[1] if len(sys.argv) > 1 else default_root
    if root in ("-h", "--help"):
        print(__doc__.strip())
        return 0
    if len(sys.argv) > 2 or not all(os.path.isdir(os.path.join(root, f)) for f in FOLDERS):
        print(f"usage: {sys.argv[0]} [ROOT]  (ROOT must hold the folders {', '.join(FOLDERS)})",
              file=sys.stderr)
        return 2
    count, problems, cycles = check(root)
    for path, line, message in problems:
        print(f"{path}:{line}: {message}")
    for cycle in cycles:
        print(cycle)
    if problems or cycles:
        print(f"include check failed: {len(problems) + len(cycles)} problems ({count} files checked)")
        return 1
    print(f"include check passed: {count} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
