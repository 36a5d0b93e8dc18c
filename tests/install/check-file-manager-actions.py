#!/usr/bin/python3
"""Checks the installed file-manager actions under PREFIX: each file manager offers Encrypt,
Decrypt, Hash, Verify checksum list, Move to age and Verify signature, for the files the workbench takes them
for, each starting `veldesk --ACTION` with the selected files. The Nautilus extension is imported
against a stand-in for nautilus-python and asked for its items.

Usage: check-file-manager-actions.py PREFIX
"""

import configparser
import importlib.util
import os
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

ACTIONS = ("encrypt", "decrypt", "hash", "verify", "move-to-age", "verify-signature")
SIGNATURES = ("minisig", "sig", "asc", "sign")
LEGACY = ("vb", "vbc", "vd", "vdc", "vtd", "vtdc", "vri", "vric")

prefix = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def read_ini(path):
    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",))
    parser.optionxform = str
    check(parser.read(path) == [path], f"{path} does not parse")
    return parser


def split_list(value):
    return [item for item in value.split(";") if item]


def check_dolphin():
    folder = os.path.join(prefix, "share/kio/servicemenus")
    offered = {}
    for name in sorted(os.listdir(folder)):
        menu = read_ini(os.path.join(folder, name))
        entry = menu["Desktop Entry"]
        check(entry.get("Type") == "Service", f"{name}: Type")
        check(entry.get("X-KDE-Submenu") == "Velkora", f"{name}: submenu")
        for action in split_list(entry["Actions"]):
            command = menu[f"Desktop Action {action}"]["Exec"]
            offered[command] = split_list(entry["MimeType"])
    expected = {
        "veldesk --encrypt %F": ["application/octet-stream"],
        "veldesk --hash %F": ["application/octet-stream"],
        "veldesk --decrypt %F": ["application/x-age-encrypted", "application/x-velkora-encrypted"],
        "veldesk --move-to-age %F": ["application/x-velkora-encrypted"],
        "veldesk --verify %F": ["text/x-checksum-list"],
        "veldesk --verify-signature %F": ["application/x-minisign-signature",
                                          "application/pgp-signature"],
    }
    check(offered == expected, f"Dolphin offers {offered}")


def check_nemo():
    folder = os.path.join(prefix, "share/nemo/actions")
    selection = {}
    for action in ACTIONS:
        path = os.path.join(folder, f"velkora-{action}.nemo_action")
        fields = read_ini(path)["Nemo Action"]
        check(fields["Exec"] == f"veldesk --{action} %F", f"{path}: Exec {fields['Exec']}")
        check(fields["Selection"] == "notnone", f"{path}: Selection")
        check(fields["Quote"] == "double", f"{path}: Quote")
        check(fields["Dependencies"] == "veldesk;", f"{path}: Dependencies")
        check(fields["Name"].endswith(" with Velkora"), f"{path}: Name")
        selection[action] = (split_list(fields.get("Extensions", "")),
                             split_list(fields.get("Mimetypes", "")))
    check(selection == {
        "encrypt": (["nodirs"], []),
        "hash": (["nodirs"], []),
        "decrypt": (["age", *LEGACY], []),
        "move-to-age": (list(LEGACY), []),
        "verify": ([], ["text/x-checksum-list"]),
        "verify-signature": (list(SIGNATURES), []),
    }, f"Nemo selects {selection}")
    check(sorted(os.listdir(folder)) == sorted(f"velkora-{a}.nemo_action" for a in ACTIONS),
          f"Nemo actions: {os.listdir(folder)}")


def check_thunar():
    folder = os.path.join(prefix, "share/velkora/file-manager/Thunar")
    check(os.path.isfile(os.path.join(folder, "README")), "Thunar README missing")
    root = ElementTree.parse(os.path.join(folder, "uca.xml")).getroot()
    check(root.tag == "actions", "uca.xml: no <actions>")
    patterns = {}
    for action in root:
        command = action.findtext("command")
        patterns[command] = action.findtext("patterns").split(";")
        check(action.findtext("unique-id", "").startswith("org.velkora.Veldesk."),
              f"uca.xml: unique-id of {command}")
        check(action.find("directories") is None, f"uca.xml: {command} offered for folders")
        check(action.find("other-files") is not None, f"uca.xml: {command} not for files")
    legacy = [f"*.{extension}" for extension in LEGACY]
    check(patterns.get("veldesk --encrypt %F") == ["*"], "Thunar encrypt patterns")
    check(patterns.get("veldesk --hash %F") == ["*"], "Thunar hash patterns")
    check(patterns.get("veldesk --decrypt %F") == ["*.age", *legacy], "Thunar decrypt patterns")
    check(patterns.get("veldesk --move-to-age %F") == legacy, "Thunar move-to-age patterns")
    check(patterns.get("veldesk --verify-signature %F") == [f"*.{s}" for s in SIGNATURES],
          "Thunar verify-signature patterns")
    check({"SHA256SUMS", "*.sha256", "MD5SUMS", "*.md5"} <= set(patterns.get("veldesk --verify %F", [])),
          "Thunar verify patterns")
    check(len(patterns) == len(ACTIONS), f"Thunar actions: {list(patterns)}")


# What nautilus-python gives an extension: GObject.GObject, Nautilus.MenuProvider and
# Nautilus.MenuItem, whose activation a test can trigger.
STAND_IN = '''
class GObject:
    class GObject:
        pass

class Nautilus:
    class MenuProvider:
        pass

    class MenuItem:
        def __init__(self, **properties):
            self.properties = properties
            self.handlers = []

        def connect(self, signal, handler, *data):
            self.handlers.append((signal, handler, data))
'''


class SelectedFile:
    def __init__(self, path, folder=False, scheme="file"):
        self.path, self.folder, self.scheme = path, folder, scheme

    def is_directory(self):
        return self.folder

    def get_uri_scheme(self):
        return self.scheme

    def get_location(self):
        return self

    def get_path(self):
        return self.path


def check_nautilus():
    with tempfile.TemporaryDirectory() as stand_in:
        os.makedirs(os.path.join(stand_in, "gi"))
        open(os.path.join(stand_in, "gi", "__init__.py"), "w").close()
        with open(os.path.join(stand_in, "gi", "repository.py"), "w") as module:
            module.write(STAND_IN)
        sys.path.insert(0, stand_in)
        path = os.path.join(prefix, "share/nautilus-python/extensions/velkora.py")
        module_source = importlib.util.spec_from_file_location("velkora", path)
        extension = importlib.util.module_from_spec(module_source)
        module_source.loader.exec_module(extension)

    started = []
    extension.subprocess.Popen = lambda command, **_: started.append(command)
    menu = extension.VelkoraMenu()

    def offered(*files):
        items = menu.get_file_items(list(files))
        return [item.properties["name"].split("::")[1] for item in items], items

    cases = [
        ([SelectedFile("/d/photo.raw.age")], ["encrypt", "decrypt", "hash"]),
        ([SelectedFile("/d/SHA256SUMS")], ["encrypt", "hash", "verify"]),
        ([SelectedFile("/d/notes.txt")], ["encrypt", "hash"]),
        ([SelectedFile("/d/old.VDC"), SelectedFile("/d/b.vri")],
         ["encrypt", "decrypt", "hash", "move-to-age"]),
        ([SelectedFile("/d/a.age"), SelectedFile("/d/b.txt")], ["encrypt", "hash"]),
        ([SelectedFile("/d/md5sums.txt"), SelectedFile("/d/x.sha512")], ["encrypt", "hash", "verify"]),
        ([SelectedFile("/d/x.tar.minisig"), SelectedFile("/d/y.asc")],
         ["encrypt", "hash", "verify-signature"]),
        ([SelectedFile("/d/folder", folder=True)], []),
        ([SelectedFile("/d/remote.age", scheme="sftp")], []),
    ]
    for files, expected in cases:
        names, _ = offered(*files)
        check(names == expected, f"Nautilus offers {names} for {[f.path for f in files]}")
    # The window comes first in older versions.
    names, items = offered(SelectedFile("/d/photo.raw.age"))
    check(menu.get_file_items(object(), [SelectedFile("/d/a b.age")]) != [], "old signature")
    signal, handler, data = items[1].handlers[0]
    handler(items[1], *data)
    check(signal == "activate" and started == [["veldesk", "--decrypt", "/d/photo.raw.age"]],
          f"Nautilus started {started}")


for checker in (check_dolphin, check_nemo, check_thunar, check_nautilus):
    try:
        checker()
    except Exception as error:  # a missing file or key is a failure to report, not a crash
        failures.append(f"{checker.__name__}: {error!r}")
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
