"""DLLs with system names planted beside the program (as a browser may leave
them in a Downloads folder) are never loaded by it.

usage: planted_dlls.py PRODUCT_DIR N5_PROBE.EXE PLANTED.DLL SHOTS_DIR
"""
import os
import shutil
import sys

import n5e2e as e

product_dir, probe, planted = sys.argv[1:4]
# version.dll is left out: Wine's own gdi32 imports it before the program's first
# statement runs (Windows' gdi32 does not), which would test Wine, not the program.
names = ["uxtheme.dll", "comctl32.dll", "dwmapi.dll", "CP210xManufacturing.dll"]
overrides = ",".join(n[:-4] for n in names if n != "CP210xManufacturing.dll") + "=n,b"
prefix = e.Prefix("e2e-planted", probe, env={"WINEDLLOVERRIDES": overrides})
exe, folder = e.install_program(prefix, product_dir, folder="C:\\Downloads-like")
markers = os.path.join(folder, "markers")
os.makedirs(markers, exist_ok=True)
for name in names:
    shutil.copy(planted, os.path.join(folder, name))
env = {"N5_PLANTED_MARKERS": "C:\\Downloads-like\\markers"}

# The planted copies work: a program that asks for one by name gets it.
prefix.run("rundll32", "C:\\Downloads-like\\comctl32.dll,Touch", env=env)
e.check(os.path.exists(os.path.join(markers, "comctl32.dll.loaded")), "a planted DLL is taken when asked for by name")
os.remove(os.path.join(markers, "comctl32.dll.loaded"))

bridges = os.path.join(folder, "bridges.ini")
e.write_bridges(bridges, [{"pid": 0xEA60}])
program = e.Program(prefix, exe, env=dict(env, N5_CP210X_BRIDGES="C:\\Downloads-like\\bridges.ini"))
e.eventually(lambda: program.enabled("Update now"), bool, "the program runs and reads the attachment")
program.prefix.probe("close", program.hwnd)
program.wait_exit("the program ends")
e.check(os.listdir(markers) == [], "the program loaded none of the planted DLLs (found: %s)" % os.listdir(markers))
e.finish()
