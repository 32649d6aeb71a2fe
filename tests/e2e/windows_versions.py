"""The program on other Windows: the driver folder under the temporary folder
on Windows XP, the version with a decimal comma, and the refusal on 64-bit Windows.

usage: windows_versions.py PRODUCT_DIR N5_PROBE.EXE RECORDER.EXE SHOTS_DIR
"""
import os
import sys
import time

import n5e2e as e

product_dir, probe = sys.argv[1:3]


def windows_xp():
    prefix = e.Prefix("winxp", probe)
    exe, _ = e.install_program(prefix, product_dir)
    program = e.Program(prefix, exe, env={})
    e.check(program.title == "N5 attachment update utility - v1.04", "XP: the title carries the version")
    driver_folder = os.path.join(prefix.unix(prefix.windows_env("TEMP")), "N5_USB_Driver")
    e.check(os.path.isfile(os.path.join(driver_folder, "N5USBXp.inf")), "XP: the driver folder is under the temporary folder")
    e.check(os.path.isfile(os.path.join(driver_folder, "SiUSBXp.dll")), "XP: the USBXpress library lies beside the package")
    e.check(not os.path.exists(prefix.user_path("Downloads", "N5_USB_Driver")), "XP: nothing is written to Downloads")
    e.check(not program.enabled("Update now"), "XP: no attachment, no update")
    program.click("OK")
    program.wait_exit("XP: OK ends the program")
    e.check(not os.path.exists(driver_folder), "XP: the driver folder is gone")


def decimal_comma():
    prefix = e.Prefix("de", probe)
    exe, _ = e.install_program(prefix, product_dir)
    program = e.Program(prefix, exe, env={})
    e.check(program.title == "N5 attachment update utility - v1,04", "German locale: the version reads 1,04")
    prefix.probe("close", program.hwnd)
    program.wait_exit("closing the window ends the program")


def windows_64bit():
    prefix = e.Prefix("win64", probe)
    exe, _ = e.install_program(prefix, product_dir)
    driver_folder = prefix.user_path("Downloads", "N5_USB_Driver")
    program = e.Program(prefix, exe, env={})
    program.wait_dialog("Error")
    left, top = program.window_rect()[:2]
    refusal = program.dialogs("Error")
    e.check(len(refusal) == 1 and refusal[0][2][:2] == [left + 10, top + 50], "64-bit: one refusal at +10/+50")
    time.sleep(2.5)  # two more ticks while the dialog is open
    e.check(len(program.dialogs("Error")) == 1, "64-bit: later ticks do not show it again")
    program.answer("Error", "OK")
    program.wait_exit("64-bit: the program ends after OK")
    e.check(not os.path.exists(driver_folder), "64-bit: the files written at start are gone")


windows_xp()
decimal_comma()
windows_64bit()
e.finish()
