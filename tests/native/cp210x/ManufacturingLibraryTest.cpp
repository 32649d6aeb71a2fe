/*
 * Drives ManufacturingLibrary end to end over a SimulatedTransport that reads its bridges from an
 * in-memory description, so each test sets source_.content and watches enumeration, handles and
 * the text written back. The tests show the description reread at every enumeration, identity
 * writes taking effect only after Reset, entry points made to fail per bridge, argument and handle
 * checks that store nothing, handles following their bridge when others are added, and 8-bit
 * versus UTF-16 texts.
 */
#include "cp210x/ManufacturingLibrary.h"

#include "MemoryDescription.h"
#include "cp210x/simulated/SimulatedTransport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace n5::cp210x {
namespace {

// Product text for Reprogram; its length is sizeof minus the terminator.
constexpr char kProductText[] = "Bathycorder N5 Multifunction Vavedement";

// Builds one bridge section with a chosen pid and serial; extra lines go after part, inside the
// same bridge.
std::string Bridge(const std::string& pid, const std::string& serial, const std::string& extra = "") {
  return "[bridge]\nvid = 10C4\npid = " + pid + "\nserial = " + serial +
         "\nproduct = CP2102 USB to UART Bridge Controller\npart = 02\n" + extra;
}

class ManufacturingLibraryTest : public ::testing::Test {
 protected:
  // Starts at 99 so a count the call never wrote cannot pass as 0.
  Dword Count() {
    Dword count = 99;
    EXPECT_EQ(library_.GetNumDevices(&count), kSuccess);
    return count;
  }
  // Returns the string, or "status N" on failure, so one string comparison also checks the status;
  // flags choose full path, serial or description.
  std::string Text(Dword index, Dword flags) {
    std::array<char, kMaxTextBytes> buffer{};
    const Status status = library_.GetProductString(index, buffer.data(), flags);
    return status == kSuccess ? std::string(buffer.data()) : "status " + std::to_string(status);
  }
  // Opens bridge 0; used after Count, which has just enumerated.
  DeviceHandle OpenFirst() {
    DeviceHandle handle = nullptr;
    EXPECT_EQ(library_.Open(0, &handle), kSuccess);
    return handle;
  }
  // Sets pid, serial and product in that order and returns the first failure; a trailing 1 marks
  // 8-bit text, 0 elsewhere marks UTF-16.
  Status Reprogram(DeviceHandle handle) {
    if (Status s = library_.SetPid(handle, 0xEA61); s != kSuccess) return s;
    if (Status s = library_.SetSerialNumber(handle, "0001", 4, 1); s != kSuccess) return s;
    return library_.SetProductString(handle, kProductText, sizeof kProductText - 1, 1);
  }

  // Members are built in declaration order and each later one is constructed from the one before,
  // so reordering them would pass a constructor an object not yet built.
  MemoryDescription source_;
  SimulatedTransport transport_{source_};
  ManufacturingLibrary library_{transport_};
};

TEST_F(ManufacturingLibraryTest, NoDescriptionMeansNoBridges) {
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(Text(0, kReturnFullPath), "status " + std::to_string(kDeviceNotFound));
  // A non-null start shows that a failed Open writes nullptr back.
  DeviceHandle handle = reinterpret_cast<DeviceHandle>(1);
  EXPECT_EQ(library_.Open(0, &handle), kDeviceNotFound);
  EXPECT_EQ(handle, nullptr);
}

TEST_F(ManufacturingLibraryTest, ReprogrammingTakesEffectAtReset) {
  source_.content = Bridge("EA60", "ABC7");
  ASSERT_EQ(Count(), 1u);
  // The full path is built from the USB identity in lower case, so the serial ABC7 appears as abc7
  // while kReturnSerialNumber gives it as written.
  EXPECT_EQ(Text(0, kReturnFullPath), "\\\\?\\usb#vid_10c4&pid_ea60#abc7#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
  EXPECT_EQ(Text(0, kReturnSerialNumber), "ABC7");
  EXPECT_EQ(Text(0, kReturnDescription), "CP2102 USB to UART Bridge Controller");

  const DeviceHandle handle = OpenFirst();
  ASSERT_EQ(Reprogram(handle), kSuccess);
  Word pid = 0;
  // Reads through the handle already see the new pid while enumeration still shows the old
  // identity.
  EXPECT_EQ(library_.GetDevicePid(handle, &pid), kSuccess);
  EXPECT_EQ(pid, 0xEA61);
  ASSERT_EQ(Count(), 1u);
  EXPECT_NE(Text(0, kReturnFullPath).find("pid_ea60#abc7"), std::string::npos) << "identity changed before reset";

  EXPECT_EQ(library_.Reset(handle), kSuccess);
  // After Reset the handle is stale: writes fail with kDeviceIoFailed, yet Close still succeeds.
  EXPECT_EQ(library_.SetPid(handle, 0xEA62), kDeviceIoFailed) << "a reset bridge left the USB";
  EXPECT_EQ(library_.Close(handle), kSuccess);
  ASSERT_EQ(Count(), 1u);
  // Enumerating again picks up the pending values as the new identity.
  EXPECT_EQ(Text(0, kReturnFullPath), "\\\\?\\usb#vid_10c4&pid_ea61#0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
  EXPECT_EQ(Text(0, kReturnSerialNumber), "0001");
  EXPECT_EQ(Text(0, kReturnDescription), kProductText);
}

TEST_F(ManufacturingLibraryTest, DescriptionIsReadAfreshAtEveryEnumeration) {
  source_.content = "garbage";
  Dword count = 99;
  // An unparsable description is a kGlobalDataError with the count set to 0, and Problem carries
  // the parser's line-numbered reason.
  EXPECT_EQ(library_.GetNumDevices(&count), kGlobalDataError);
  EXPECT_EQ(count, 0u);
  EXPECT_NE(transport_.Problem().find("line 1"), std::string::npos);
  // After the failed enumeration there is no bridge 0 to name.
  EXPECT_EQ(Text(0, kReturnFullPath), "status " + std::to_string(kDeviceNotFound));

  source_.content = Bridge("EA60", "0001");
  EXPECT_EQ(Count(), 1u);
  // A good read clears the earlier problem.
  EXPECT_TRUE(transport_.Problem().empty());
  source_.content = Bridge("EA60", "0001") + Bridge("EA61", "0002");
  ASSERT_EQ(Count(), 2u);
  EXPECT_NE(Text(1, kReturnFullPath).find("pid_ea61#0002"), std::string::npos);
  source_.content = "# unplugged\n";
  // Each change to content shows at the next count without reopening anything.
  EXPECT_EQ(Count(), 0u);
}

// One entry point and a call that reaches it on the first bridge; the handle argument is unused,
// since each call opens its own.
struct Failing {
  EntryPoint entryPoint;
  Status (*call)(ManufacturingLibrary&, DeviceHandle);
};

class FailingEntryPoint : public ManufacturingLibraryTest, public ::testing::WithParamInterface<Failing> {};

TEST_P(FailingEntryPoint, FailsForThatBridgeAndWritesNothing) {
  const std::string name(NameOf(GetParam().entryPoint));
  // The fail key is given to the first bridge only; a second, healthy bridge follows it.
  source_.content = Bridge("EA60", "0001", "fail = " + name + "\n") + Bridge("EA60", "0002");
  const std::string before = *source_.content;
  EXPECT_EQ(GetParam().call(library_, nullptr), kDeviceIoFailed) << name;
  // A failing call must leave the stored description byte for byte as it was.
  EXPECT_EQ(*source_.content, before);
}

// Enumerates, then opens, ignoring both statuses; a failed Open leaves the handle null, and the
// called entry point then receives that.
DeviceHandle OpenIn(ManufacturingLibrary& library, Dword index = 0) {
  Dword count = 0;
  library.GetNumDevices(&count);
  DeviceHandle handle = nullptr;
  library.Open(index, &handle);
  return handle;
}

// One case per entry point the fail key can name; test names are NameOf with its first seven
// characters cut off.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailingEntryPoint,
    ::testing::Values(
        Failing{EntryPoint::GetNumDevices,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  Dword count = 0;
                  return l.GetNumDevices(&count);
                }},
        Failing{EntryPoint::GetProductString,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  char buffer[kMaxTextBytes];
                  // Enumerates and opens the healthy second bridge, then asks for bridge 0's path,
                  // which must fail.
                  OpenIn(l, 1);
                  return l.GetProductString(0, buffer, kReturnFullPath);
                }},
        Failing{EntryPoint::Open,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  Dword count = 0;
                  DeviceHandle handle = nullptr;
                  // Enumerates first, as OpenIn does, so Open is asked for a listed bridge.
                  l.GetNumDevices(&count);
                  return l.Open(0, &handle);
                }},
        Failing{EntryPoint::SetPid, [](ManufacturingLibrary& l, DeviceHandle) { return l.SetPid(OpenIn(l), 0xEA61); }},
        Failing{EntryPoint::SetSerialNumber,
                [](ManufacturingLibrary& l, DeviceHandle) { return l.SetSerialNumber(OpenIn(l), "0001", 4, 1); }},
        Failing{EntryPoint::SetProductString,
                [](ManufacturingLibrary& l, DeviceHandle) { return l.SetProductString(OpenIn(l), "x", 1, 1); }},
        Failing{EntryPoint::GetDevicePid,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  Word pid = 0;
                  return l.GetDevicePid(OpenIn(l), &pid);
                }},
        Failing{EntryPoint::Reset, [](ManufacturingLibrary& l, DeviceHandle) { return l.Reset(OpenIn(l)); }},
        Failing{EntryPoint::SetVid, [](ManufacturingLibrary& l, DeviceHandle) { return l.SetVid(OpenIn(l), 0x10C5); }},
        Failing{EntryPoint::SetSelfPower,
                [](ManufacturingLibrary& l, DeviceHandle) { return l.SetSelfPower(OpenIn(l), 1); }},
        Failing{EntryPoint::SetMaxPower,
                [](ManufacturingLibrary& l, DeviceHandle) { return l.SetMaxPower(OpenIn(l), 0xFA); }},
        Failing{EntryPoint::SetDeviceVersion,
                [](ManufacturingLibrary& l, DeviceHandle) { return l.SetDeviceVersion(OpenIn(l), 0x0200); }},
        Failing{EntryPoint::SetBaudRateConfig,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  const std::array<Byte, kBaudRateConfigSize> config{};
                  return l.SetBaudRateConfig(OpenIn(l), config.data());
                }},
        Failing{EntryPoint::SetLockValue, [](ManufacturingLibrary& l, DeviceHandle) { return l.SetLockValue(OpenIn(l)); }},
        Failing{EntryPoint::SetPortConfig,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  const std::array<Byte, kPortConfigSize> config{};
                  return l.SetPortConfig(OpenIn(l), config.data());
                }},
        Failing{EntryPoint::GetPartNumber,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  Byte part = 0;
                  return l.GetPartNumber(OpenIn(l), &part);
                }},
        Failing{EntryPoint::GetDeviceVid,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  Word vid = 0;
                  return l.GetDeviceVid(OpenIn(l), &vid);
                }},
        Failing{EntryPoint::GetDeviceProductString,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  char text[kMaxTextBytes];
                  Byte length = 0;
                  return l.GetDeviceProductString(OpenIn(l), text, &length, 1);
                }},
        Failing{EntryPoint::GetDeviceSerialNumber,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  char text[kMaxTextBytes];
                  Byte length = 0;
                  return l.GetDeviceSerialNumber(OpenIn(l), text, &length, 1);
                }},
        Failing{EntryPoint::GetSelfPower,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  Bool selfPower = 0;
                  return l.GetSelfPower(OpenIn(l), &selfPower);
                }},
        Failing{EntryPoint::GetMaxPower,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  Byte maxPower = 0;
                  return l.GetMaxPower(OpenIn(l), &maxPower);
                }},
        Failing{EntryPoint::GetDeviceVersion,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  Word version = 0;
                  return l.GetDeviceVersion(OpenIn(l), &version);
                }},
        Failing{EntryPoint::GetBaudRateConfig,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  std::array<Byte, kBaudRateConfigSize> config{};
                  return l.GetBaudRateConfig(OpenIn(l), config.data());
                }},
        Failing{EntryPoint::GetLockValue,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  Byte lock = 0;
                  return l.GetLockValue(OpenIn(l), &lock);
                }},
        Failing{EntryPoint::GetPortConfig,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  std::array<Byte, kPortConfigSize> config{};
                  return l.GetPortConfig(OpenIn(l), config.data());
                }},
        Failing{EntryPoint::Close,
                [](ManufacturingLibrary& l, DeviceHandle) {
                  const DeviceHandle handle = OpenIn(l);
                  // status holds the injected failure; if a second Close still accepted the
                  // handle, kSuccess is returned and the expectation fails.
                  const Status status = l.Close(handle);
                  // The handle is given back all the same.
                  return l.Close(handle) == kInvalidHandle ? status : kSuccess;
                }}),
    [](const auto& info) { return std::string(NameOf(info.param.entryPoint).substr(7)); });

TEST_F(ManufacturingLibraryTest, RefusesBadArgumentsAndHandles) {
  source_.content = Bridge("EA60", "0001");
  const DeviceHandle handle = OpenIn(library_);
  ASSERT_NE(handle, nullptr);
  char text[kMaxTextBytes] = {};
  // Serials take up to 63 characters and products up to 126; one more of each is refused below.
  const std::string serial63(63, '7');
  const std::string product126(126, 'p');
  const std::string tooLong(200, 'x');
  // A lone high surrogate, refused in UTF-16 text.
  const char16_t unpaired[] = {u'a', 0xD800, u'b'};
  const char withControl[] = "a\nb";

  EXPECT_EQ(library_.GetNumDevices(nullptr), kInvalidParameter);
  EXPECT_EQ(library_.GetProductString(0, nullptr, kReturnFullPath), kInvalidParameter);
  EXPECT_EQ(library_.GetProductString(0, text, 3), kInvalidParameter);
  // Index 1 is past the single bridge.
  EXPECT_EQ(library_.GetProductString(1, text, kReturnFullPath), kDeviceNotFound);
  EXPECT_EQ(library_.Open(0, nullptr), kInvalidParameter);
  DeviceHandle second = nullptr;
  EXPECT_EQ(library_.Open(7, &second), kDeviceNotFound);
  EXPECT_EQ(library_.GetDevicePid(handle, nullptr), kInvalidParameter);
  EXPECT_EQ(library_.GetDeviceProductString(handle, text, nullptr, 1), kInvalidParameter);
  EXPECT_EQ(library_.SetSerialNumber(handle, nullptr, 4, 1), kInvalidParameter);
  EXPECT_EQ(library_.SetSerialNumber(handle, serial63.data(), 64, 1), kInvalidParameter);
  EXPECT_EQ(library_.SetProductString(handle, tooLong.data(), 127, 1), kInvalidParameter);
  EXPECT_EQ(library_.SetProductString(handle, unpaired, 3, 0), kInvalidParameter);
  EXPECT_EQ(library_.SetProductString(handle, withControl, 3, 1), kInvalidParameter);
  EXPECT_EQ(library_.SetBaudRateConfig(handle, nullptr), kInvalidParameter);
  EXPECT_EQ(library_.CreateHexFile(handle, nullptr), kInvalidParameter);
  // Hex files are refused as unsupported even with a name given.
  EXPECT_EQ(library_.CreateHexFile(handle, "image.hex"), kFunctionNotSupported);
  // None of the refused calls replaced the stored description.
  EXPECT_EQ(source_.replaced, 0);

  // The limits themselves are accepted.
  EXPECT_EQ(library_.SetSerialNumber(handle, serial63.data(), 63, 1), kSuccess);
  EXPECT_EQ(library_.SetProductString(handle, product126.data(), 126, 1), kSuccess);

  EXPECT_EQ(library_.Close(handle), kSuccess);
  // After Close the same handle is as invalid as null, an arbitrary number or a pointer to a local
  // buffer.
  for (DeviceHandle bad : {handle, static_cast<DeviceHandle>(nullptr), reinterpret_cast<DeviceHandle>(0x12345678),
                           static_cast<DeviceHandle>(text)}) {
    EXPECT_EQ(library_.SetPid(bad, 0xEA61), kInvalidHandle);
    // The handle is checked before the arguments: a null out pointer still gives kInvalidHandle.
    EXPECT_EQ(library_.GetDevicePid(bad, nullptr), kInvalidHandle);
    EXPECT_EQ(library_.Reset(bad), kInvalidHandle);
    EXPECT_EQ(library_.Close(bad), kInvalidHandle);
  }
}

TEST_F(ManufacturingLibraryTest, BridgeThatVanishedOrMovedAfterOpen) {
  source_.content = Bridge("EA60", "0001");
  const DeviceHandle handle = OpenIn(library_);
  // Another bridge plugged in before it: the write still reaches our bridge.
  source_.content = Bridge("EA62", "0009") + Bridge("EA60", "0001");
  ASSERT_EQ(library_.SetPid(handle, 0xEA61), kSuccess);
  // The handle follows its bridge, not its index, and the pending line lands in that bridge's
  // block after the new bridge's lines.
  EXPECT_NE(source_.content->find("pending-pid = EA61"), std::string::npos);
  EXPECT_LT(source_.content->find("0009"), source_.content->find("pending-pid"));

  source_.content = Bridge("EA62", "0009");
  // With the bridge gone, or the description removed, writes fail with kDeviceIoFailed; an
  // unparsable one gives kGlobalDataError, as in enumeration.
  EXPECT_EQ(library_.SetSerialNumber(handle, "0001", 4, 1), kDeviceIoFailed);
  source_.content.reset();
  EXPECT_EQ(library_.SetSerialNumber(handle, "0001", 4, 1), kDeviceIoFailed);
  source_.content = "[bridge]\nbroken\n";
  EXPECT_EQ(library_.SetSerialNumber(handle, "0001", 4, 1), kGlobalDataError);
  // Close succeeds whatever became of the bridge.
  EXPECT_EQ(library_.Close(handle), kSuccess);
}

TEST_F(ManufacturingLibraryTest, OpenFindsTheBridgeStillThere) {
  source_.content = Bridge("EA60", "0001");
  ASSERT_EQ(Count(), 1u);
  source_.content = Bridge("EA61", "0001");
  DeviceHandle handle = nullptr;
  // Open rereads the description and refuses when the bridge at the index is no longer the one
  // enumerated.
  EXPECT_EQ(library_.Open(0, &handle), kDeviceNotFound);
  EXPECT_EQ(handle, nullptr);
}

TEST_F(ManufacturingLibraryTest, FailedStoreIsReported) {
  source_.content = Bridge("EA60", "0001");
  const DeviceHandle handle = OpenIn(library_);
  // The store refuses to replace the description, so a write and a reset both report
  // kDeviceIoFailed.
  source_.refuseWrites = true;
  EXPECT_EQ(library_.SetPid(handle, 0xEA61), kDeviceIoFailed);
  EXPECT_EQ(library_.Reset(handle), kDeviceIoFailed);
}

TEST_F(ManufacturingLibraryTest, LockedBridgeRefusesWrites) {
  source_.content = Bridge("EA60", "0001");
  const DeviceHandle handle = OpenIn(library_);
  ASSERT_EQ(library_.SetLockValue(handle), kSuccess);
  Byte lock = 0;
  EXPECT_EQ(library_.GetLockValue(handle, &lock), kSuccess);
  EXPECT_EQ(lock, kLockedValue);
  // Once locked, writes such as SetPid fail, and so does locking again.
  EXPECT_EQ(library_.SetPid(handle, 0xEA61), kDeviceIoFailed);
  EXPECT_EQ(library_.SetLockValue(handle), kDeviceIoFailed);
}

TEST_F(ManufacturingLibraryTest, TextsIn8BitAndUtf16) {
  source_.content = Bridge("EA60", "0001");
  const DeviceHandle handle = OpenIn(library_);
  const char16_t wide[] = u"N5 \u00C4 \u20AC \U0001F41F";  // 9 code units
  EXPECT_EQ(library_.SetProductString(handle, wide, 8, 0), kInvalidParameter) << "half a surrogate pair";
  ASSERT_EQ(library_.SetProductString(handle, wide, 9, 0), kSuccess);

  std::array<unsigned char, kMaxTextBytes> text{};
  Byte length = 0;
  ASSERT_EQ(library_.GetDeviceProductString(handle, text.data(), &length, 1), kSuccess);
  // The 8-bit form takes 8 bytes: Ä as 0xC4 and the two characters above U+00FF as '?'.
  EXPECT_EQ(length, 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data())), "N5 \xC4 ? ?");
  ASSERT_EQ(library_.GetDeviceProductString(handle, text.data(), &length, 0), kSuccess);
  // UTF-16 gives 9 little-endian units, length counted in units, then a zero unit: 20 bytes
  // compared.
  ASSERT_EQ(length, 9);
  EXPECT_EQ(std::memcmp(text.data(),
                        "N\0"
                        "5\0"
                        " \0"
                        "\xC4\0"
                        " \0"
                        "\xAC\x20"
                        " \0"
                        "\x3D\xD8"
                        "\x1F\xDC"
                        "\0\0",
                        20),
            0);

  ASSERT_EQ(library_.Reset(handle), kSuccess);
  ASSERT_EQ(Count(), 1u);
  // Enumeration after reset shows the same 8-bit form of the product.
  EXPECT_EQ(Text(0, kReturnDescription), "N5 \xC4 ? ?");
}

TEST_F(ManufacturingLibraryTest, PathsStayWithinTheBufferAndWindowsForm) {
  // A serial Windows cannot use as instance id, and the longest texts there are.
  source_.content = "[bridge]\nvid=1\npid=ABCD\nserial=" + std::string(62, 'x') +
                    "#\nproduct=" + std::string(126, 'p') + "\npart=2\n";
  ASSERT_EQ(Count(), 1u);
  // The '#' in the serial puts a generated instance id in the path in place of the serial, and the
  // vid is padded to four digits.
  EXPECT_EQ(Text(0, kReturnFullPath), "\\\\?\\usb#vid_0001&pid_abcd#5&0&0&1#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
  // The 126-character product comes back whole within the buffer.
  EXPECT_EQ(Text(0, kReturnDescription), std::string(126, 'p'));
}

TEST_F(ManufacturingLibraryTest, OtherConfigurationValues) {
  // part = 04 here, since part number is only read back, never set.
  source_.content = "[bridge]\nvid = 10C4\npid = EA60\nserial = 1\nproduct = p\npart = 04\n";
  const DeviceHandle handle = OpenIn(library_);
  std::array<Byte, kBaudRateConfigSize> baud{};
  baud.fill(0x5A);
  std::array<Byte, kPortConfigSize> port{};
  port.fill(0xA5);
  // Each setter's value is read back through the same open handle, with no reset between.
  ASSERT_EQ(library_.SetSelfPower(handle, 1), kSuccess);
  ASSERT_EQ(library_.SetMaxPower(handle, 0xFA), kSuccess);
  ASSERT_EQ(library_.SetDeviceVersion(handle, 0x0102), kSuccess);
  ASSERT_EQ(library_.SetVid(handle, 0x1234), kSuccess);
  ASSERT_EQ(library_.SetBaudRateConfig(handle, baud.data()), kSuccess);
  ASSERT_EQ(library_.SetPortConfig(handle, port.data()), kSuccess);

  Bool selfPower = 0;
  Byte maxPower = 0, part = 0;
  Word version = 0, vid = 0;
  std::array<Byte, kBaudRateConfigSize> baudBack{};
  std::array<Byte, kPortConfigSize> portBack{};
  EXPECT_EQ(library_.GetSelfPower(handle, &selfPower), kSuccess);
  EXPECT_EQ(library_.GetMaxPower(handle, &maxPower), kSuccess);
  EXPECT_EQ(library_.GetDeviceVersion(handle, &version), kSuccess);
  EXPECT_EQ(library_.GetDeviceVid(handle, &vid), kSuccess);
  EXPECT_EQ(library_.GetPartNumber(handle, &part), kSuccess);
  EXPECT_EQ(library_.GetBaudRateConfig(handle, baudBack.data()), kSuccess);
  EXPECT_EQ(library_.GetPortConfig(handle, portBack.data()), kSuccess);
  EXPECT_EQ(selfPower, 1);
  EXPECT_EQ(maxPower, 0xFA);
  EXPECT_EQ(version, 0x0102);
  EXPECT_EQ(vid, 0x1234);
  EXPECT_EQ(part, 0x04);
  EXPECT_EQ(baudBack, baud);
  EXPECT_EQ(portBack, port);
}

}  // namespace
}  // namespace n5::cp210x
