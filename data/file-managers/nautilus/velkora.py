"""Velkora's actions in the Nautilus context menu, loaded by nautilus-python (python3-nautilus).

Each action starts `veldesk --ACTION FILE...`; the workbench asks what it needs. Without
nautilus-python this file is never read, and nothing else depends on it.
"""

import os
import subprocess

from gi.repository import GObject, Nautilus

LEGACY_EXTENSIONS = (".vb", ".vbc", ".vd", ".vdc", ".vtd", ".vtdc", ".vri", ".vric")
LIST_ALGORITHMS = ("md5", "sha1", "sha256", "sha512", "lmd", "elf")
SIGNATURE_EXTENSIONS = (".minisig", ".sig", ".asc", ".sign")


def is_legacy(name):
    return name.lower().endswith(LEGACY_EXTENSIONS)


def is_encrypted(name):
    return name.lower().endswith(".age") or is_legacy(name)


def is_signature(name):
    return name.endswith(SIGNATURE_EXTENSIONS)


def is_checksum_list(name):
    """The names the workbench reads as lists: SHA256SUMS, md5sums.txt, *.sha256, *.sha256sum(s)."""
    lower = name.lower()
    extension = os.path.splitext(lower)[1][1:]
    for suffix in ("sums", "sum"):
        if extension.endswith(suffix):
            extension = extension[: -len(suffix)]
            break
    return any(extension == algorithm or lower.startswith(algorithm + "sum")
               for algorithm in LIST_ALGORITHMS)


# (action, label, tip, whether every selected file fits it)
ACTIONS = (
    ("encrypt", "Encrypt with Velkora", "Encrypt the files with the workbench's cipher method",
     lambda name: True),
    ("decrypt", "Decrypt with Velkora", "Decrypt age files and legacy encrypted files",
     is_encrypted),
    ("hash", "Hash with Velkora", "Write a digest file beside each file", lambda name: True),
    ("verify", "Verify checksum list with Velkora", "Check every file a checksum list names",
     is_checksum_list),
    ("move-to-age", "Move to age with Velkora", "Decrypt legacy encrypted files into age files",
     is_legacy),
    ("verify-signature", "Verify signature with Velkora",
     "Check the signature against the file beside it", is_signature),
)


def local_paths(files):
    """The paths of the selected files, or none when any is a folder or not on this machine."""
    paths = []
    for selected in files:
        if selected.is_directory() or selected.get_uri_scheme() != "file":
            return []
        paths.append(selected.get_location().get_path())
    return paths


def start(_item, action, paths):
    subprocess.Popen(["veldesk", "--" + action] + paths, start_new_session=True)


class VelkoraMenu(GObject.GObject, Nautilus.MenuProvider):
    def get_file_items(self, *arguments):
        # Nautilus 43 passes the files alone, older versions the window first.
        paths = local_paths(arguments[-1])
        if not paths:
            return []
        items = []
        for action, label, tip, fits in ACTIONS:
            if all(fits(os.path.basename(path)) for path in paths):
                item = Nautilus.MenuItem(name="Velkora::" + action, label=label, tip=tip,
                                         icon="org.velkora.Veldesk")
                item.connect("activate", start, action, paths)
                items.append(item)
        return items
