#!/usr/bin/env python3
"""Installs a build into a temporary prefix and checks the desktop's files: each is in place,
the PNG icons have their sizes, and desktop-file-validate and appstreamcli accept the entry and
the description. Usage: check_desktop_install.py <build dir> <app id>"""
import pathlib
import struct
import subprocess
import sys
import tempfile

build, app_id = sys.argv[1], sys.argv[2]
failures = []


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    output = (result.stdout + result.stderr).strip()
    # Both validators report problems as "error:"/"warning:" lines (appstreamcli: "E:"/"W:").
    noisy = [line for line in output.splitlines()
             if "error" in line.lower() or "warning" in line.lower() or line[:2] in ("E:", "W:")]
    if result.returncode != 0 or noisy:
        failures.append(f"{' '.join(command)} (exit {result.returncode}):\n{output}")


def png_size(path):
    header = path.read_bytes()[:24]
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", header[16:24])


with tempfile.TemporaryDirectory() as prefix:
    root = pathlib.Path(prefix)
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, capture_output=True)
    share = root / "share"
    expected = [root / "bin" / "savorlane", root / "bin" / "libsavorlane_index.so", root / "bin" / "libsavorlane_media.so",
                share / "applications" / "savorlane.desktop",
                share / "metainfo" / f"{app_id}.metainfo.xml",
                share / "icons" / "hicolor" / "scalable" / "apps" / "savorlane.svg"]
    for path in expected:
        if not path.is_file():
            failures.append(f"not installed: {path.relative_to(root)}")
    for size in (48, 128, 256):
        png = share / "icons" / "hicolor" / f"{size}x{size}" / "apps" / "savorlane.png"
        if not png.is_file():
            failures.append(f"not installed: {png.relative_to(root)}")
        elif png_size(png) != (size, size):
            failures.append(f"{png.relative_to(root)} is {png_size(png)}, not {size}x{size}")
    desktop = share / "applications" / "savorlane.desktop"
    if desktop.is_file():
        run("desktop-file-validate", str(desktop))
        entry = desktop.read_text()
        for line in ("Exec=savorlane %u", "MimeType=x-scheme-handler/savorlane;"):
            if line not in entry.splitlines():
                failures.append(f"savorlane.desktop lacks \"{line}\"")
    metainfo = share / "metainfo" / f"{app_id}.metainfo.xml"
    if metainfo.is_file():
        run("appstreamcli", "validate", "--no-net", str(metainfo))

for failure in failures:
    print(failure)
print(f"FAILED: {len(failures)} problem(s)" if failures else "desktop files installed and valid")
sys.exit(1 if failures else 0)
