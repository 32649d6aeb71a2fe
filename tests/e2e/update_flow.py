"""A user's whole visit on 32-bit Windows 7: update, notice, unplug and plug
in again, the re-install buttons, Esc, and nothing left behind.

usage: update_flow.py PRODUCT_DIR N5_PROBE.EXE RECORDER.EXE SHOTS_DIR
"""
import filecmp
import os
import shutil
import sys

import n5e2e as e

product_dir, probe, recorder, shots = sys.argv[1:5]
os.makedirs(shots, exist_ok=True)
prefix = e.Prefix("e2e", probe)
exe, folder = e.install_program(prefix, product_dir)
bridges = os.path.join(folder, "bridges.ini")
log = os.path.join(folder, "installer.log")
e.write_bridges(bridges, [{"pid": 0xEA60}])
# A 0xEA62 driver that this test plants below and an earlier run stopped before removing.
driver62 = "HKLM\\SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_10C4&Pid_EA62\\n5e2e"
prefix.run("reg", "delete", driver62, "/f")
temp = prefix.windows_env("TEMP")
driver_folder = prefix.user_path("Downloads", "N5_USB_Driver")
temp_library = os.path.join(prefix.unix(temp), "CP210xManufacturing.dll")
usbxpress = os.path.join(prefix.unix(temp), "N5_USB_Driver", "SiUSBXp.dll")

program = e.Program(prefix, exe, env={
    "N5_CP210X_BRIDGES": "C:\\n5e2e\\bridges.ini",
    "N5_RECORDER_LOG": "C:\\n5e2e\\installer.log",
})
e.check(program.title == "N5 attachment update utility - v1.04", "the title carries the product version")
e.check(os.path.isfile(os.path.join(driver_folder, "N5VavedeDriverInstall32.exe")) and
        os.path.isfile(os.path.join(driver_folder, "x64", "SiUSBXp.sys")),
        "the driver package lies in the Downloads folder")

# An attachment that needs the update, on a computer without a 0xEA62 driver.
e.eventually(lambda: program.enabled("Update now"), bool, "'Update now' is enabled for 0xEA60")
e.check(program.enabled("Re-Install driver 61") and program.enabled("Re-Install driver 62"),
        "both re-install buttons are enabled")
e.check(program.label_colours(os.path.join(shots, "before.png")) == (False, False), "neither status label is shown")

program.click("Update now")
program.wait_dialog("Information")
after = e.read_bridges(bridges)
e.check(len(after) == 1 and after[0]["pid"] == "EA61" and after[0]["serial"] == "0001" and
        after[0]["product"] == "Bathycorder N5 Multifunction Vavedement",
        "the attachment now answers as 0xEA61 with serial 0001 and the product text")
notice = program.dialogs("Information")
left, top = program.window_rect()[:2]
e.check(len(notice) == 1 and notice[0][2][:2] == [left + 20, top + 75], "one notice, at +20/+75 from the window")
prefix.probe("key", "--window", "Information", "C", "ctrl")
clip = prefix.try_probe("clipboard") or ""
e.check("Vavedement is OK" in clip and "This attachment has the correct settings." in clip,
        "Ctrl+C in the notice copies its headline and body")
e.check(program.label_colours(os.path.join(shots, "after.png")) == (False, True),
        "'Update complete - this attachment is OK' is shown")
e.check(not program.enabled("Update now") and not program.enabled("Re-Install driver 61"),
        "the buttons are disabled once the attachment is OK")
program.answer("Information", "OK")
e.eventually(lambda: len(program.dialogs()), lambda n: n == 0, "the notice closes")
# Two ticks seen to pass with the attachment still at 0xEA61: a 0xEA62 driver in
# the device registry shows "Plug in the USB" at one, its removal hides it at a later one.
for value in ("Driver", "Service"):
    prefix.run("reg", "add", driver62, "/v", value, "/d", "n5e2e", "/f")
e.eventually(lambda: program.label_colours(os.path.join(shots, "driver62.png")), lambda c: c == (True, True),
             "a tick: a 0xEA62 driver shows 'Plug in the USB' beside 'Update complete'")
prefix.run("reg", "delete", driver62, "/f")
e.eventually(lambda: program.label_colours(os.path.join(shots, "driver62-gone.png")), lambda c: c == (False, True),
             "a later tick: the driver gone, only 'Update complete' is shown")
e.check(len(program.dialogs()) == 0, "two ticks later the notice is not shown a second time")

# Unplugged: "Plug in the USB"; plugged in again: the notice once more.
e.write_bridges(bridges, [])
e.eventually(lambda: program.label_colours(os.path.join(shots, "unplugged.png")), lambda c: c == (True, False),
             "unplugged: only 'Plug in the USB' is shown")
e.write_bridges(bridges, [{"pid": 0xEA61, "serial": "0001"}])
program.wait_dialog("Information")
e.check(len(program.dialogs("Information")) == 1, "plugged in again: the notice once more")
program.answer("Information", "OK")
e.eventually(lambda: len(program.dialogs()), lambda n: n == 0, "the notice closes again")

# The re-install buttons. A program planted in the installer's place (a
# recording one, which would leave a record) never runs: the carried installer
# is written back and started, and shows what it was given.
installer = os.path.join(driver_folder, "N5VavedeDriverInstall32.exe")
e.write_bridges(bridges, [{"pid": 0xEA62}])
shutil.copy(recorder, installer)
e.eventually(lambda: program.enabled("Re-Install driver 61"), bool, "0xEA62: the re-install buttons are enabled")
program.click("Re-Install driver 61")
program.wait_dialog("Information")
program.answer("Information", "Cancel")
e.eventually(lambda: len(program.dialogs()), lambda n: n == 0, "the warning closes")
e.check(not os.path.exists(log) and filecmp.cmp(recorder, installer, shallow=False), "Cancel runs nothing")
for caption, pid, inf in (("Re-Install driver 61", "EA61", "SiUSBXp.inf"), ("Re-Install driver 62", "EA62", "N5USBXp.inf")):
    shutil.copy(recorder, installer)
    planted_inf = os.path.join(driver_folder, inf)
    with open(planted_inf, "w") as planted:
        planted.write("[Version]\n; planted\n")
    program.click(caption)
    program.wait_dialog("Information")
    program.answer("Information", "OK")
    found = prefix.try_probe("wait-window", "--title-prefix", "Bathycorder N5 driver installer", "--timeout-ms", "30000")
    e.check(bool(found), "OK runs the installer for " + pid)
    texts = prefix.probe("list-controls", found.split("\t")[0]) if found else ""
    # The probe writes a backslash in a text as two.
    e.check("Driver for the device USB\\\\Vid_10C4&Pid_%s" % pid in texts and inf in texts,
            "the installer gets the hardware id and the setup file for " + pid)
    if found:
        prefix.probe("click", "--window", "Bathycorder N5 driver installer", "--button", "Close", "--timeout-ms", "60000")
    e.eventually(lambda: program.enabled(caption), bool, "the window works again after the installer for " + pid)
    e.check(filecmp.cmp(os.path.join(product_dir, "src", "installer", "N5VavedeDriverInstall32.exe"), installer,
                        shallow=False) and not os.path.exists(log) and "planted" not in open(planted_inf).read(),
            "the carried installer and setup file ran for %s, not the planted ones" % pid)

# Esc ends the program; nothing it wrote is left.
prefix.probe("key", "--window", "N5 attachment update utility", "ESC")
program.wait_exit("Esc ends the program")
e.check(not os.path.exists(driver_folder), "the driver folder is gone")
e.check(not os.path.exists(usbxpress), "the USBXpress library is gone")
e.check(not os.path.exists(temp_library), "the temporary copy of the manufacturing library is gone")
e.finish()
