// The libusb transport against the emulated libusb: the real request code,
// bridges that keep memory, lock and part number, and re-enumerate on reset.
#include "cp210x/usb/UsbTransport.h"

#include "EmulatorState.h"
#include "N5Change.h"
#include "cp210x/ManufacturingLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace n5::cp210x::usb {
namespace {

using emulated::EmulatedBridge;
using emulated::MakeBridge;
using ::testing::HasSubstr;

// Returns a copy of the bridge placed at the given bus, port chain and address. Tests can then set
// the listing position apart from the order in which bridges are written to the state.
EmulatedBridge At(EmulatedBridge bridge, Byte bus, std::vector<Byte> ports, Byte address) {
  bridge.bus = bus;
  bridge.ports = std::move(ports);
  bridge.address = address;
  return bridge;
}

class UsbTransportTest : public ::testing::Test {
 protected:
  // Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
  // returning void. The caller still gets the null pointer, and the error text is printed with the
  // failure.
  std::unique_ptr<UsbContext> Context() {
    std::string error;
    auto context = UsbContext::Create(error);
    EXPECT_NE(context, nullptr) << error;
    return context;
  }

  // A failed listing is recorded as a test failure, and whatever entries were filled are still
  // returned.
  std::vector<BridgeEntry> List(UsbContext& context) {
    std::vector<BridgeEntry> bridges;
    EXPECT_TRUE(context.ListBridges(bridges).Ok());
    return bridges;
  }

  // Opens only when exactly one bridge is listed and otherwise returns null, so every caller
  // ASSERTs on the pointer before using it.
  std::unique_ptr<UsbBridge> OpenOnly(UsbContext& context) {
    const auto bridges = List(context);
    EXPECT_EQ(bridges.size(), 1u);
    std::unique_ptr<UsbBridge> bridge;
    if (bridges.size() == 1) EXPECT_TRUE(context.Open(bridges[0], bridge).Ok());
    return bridge;
  }

  // The emulated bridges seen by the emulated libusb. Each Write passes the full set of bridges,
  // and Read gives them back with their counters, such as writes.
  emulated::EmulatorState state_;
};

TEST_F(UsbTransportTest, ListsChipVendorDevicesWithAVendorInterfaceInPortOrder) {
  EmulatedBridge second = At(MakeBridge(0x02, 0xEA62, u"B", u"second"), 1, {2}, 9);
  EmulatedBridge first = At(MakeBridge(0x20, 0xEA60, u"A", u"first"), 1, {1, 4}, 12);
  EmulatedBridge otherVendor = At(MakeBridge(0x02, 0xEA60, u"C", u"mouse"), 1, {3}, 4);
  // Moves this bridge off the default chip vid, so it must be skipped even though it has a vendor
  // interface.
  otherVendor.vid = 0x046D;
  EmulatedBridge hidDevice = At(MakeBridge(0x02, 0xEA90, u"D", u"hid"), 2, {1}, 3);
  // Interface class 0x03 replaces the default 0xFF, so this bridge has the chip vid but must still
  // be skipped.
  hidDevice.interfaceClass = 0x03;
  state_.Write({second, otherVendor, first, hidDevice});

  auto context = Context();
  const auto bridges = List(*context);
  ASSERT_EQ(bridges.size(), 2u);
  EXPECT_EQ(bridges[0].productId, 0xEA60);
  EXPECT_EQ(bridges[0].location.PortPath(), "1-1.4");
  EXPECT_EQ(bridges[0].location.address, 12);
  EXPECT_EQ(bridges[1].productId, 0xEA62);
  // The path joins the default vid, the pid and the bus-port string, here bus 1 and port 2.
  EXPECT_EQ(BridgePath(bridges[1]), "usb#vid_10C4&pid_EA62#1-2");
}

TEST_F(UsbTransportTest, ReadsPartLockStringsAndTheWholeConfiguration) {
  // Runs the same checks for two part numbers. Each round rewrites the state and opens a fresh
  // context and bridge.
  for (Byte partNumber : {Byte{0x02}, Byte{0x21}}) {
    // The serial holds a non-ASCII character, so the UTF-16 string descriptors must round-trip
    // beyond ASCII.
    const EmulatedBridge emulated = MakeBridge(partNumber, 0xEA60, u"S\u00e9rie 7", u"Attachment");
    state_.Write({emulated});
    auto context = Context();
    auto bridge = OpenOnly(*context);
    ASSERT_NE(bridge, nullptr);

    Byte part = 0;
    LockState lock = LockState::Unrecognised;
    ASSERT_TRUE(bridge->ReadPartNumber(part).Ok());
    ASSERT_TRUE(bridge->ReadLockState(*FindPart(partNumber), lock).Ok());
    EXPECT_EQ(part, partNumber);
    EXPECT_EQ(lock, LockState::Unlocked);
    LiveDescriptors live;
    ASSERT_TRUE(bridge->ReadLiveDescriptors(live).Ok());
    EXPECT_EQ(TextOfStringDescriptor(live.serialNumber), u"S\u00e9rie 7");
    EXPECT_EQ(TextOfStringDescriptor(live.product), u"Attachment");
    std::vector<Byte> configuration;
    ASSERT_TRUE(bridge->ReadConfiguration(*FindPart(partNumber), configuration).Ok());
    // The configuration read back must equal, byte for byte, the memory that MakeBridge built from
    // the identity.
    EXPECT_EQ(configuration, emulated.memory);
  }
}

// Both write styles: the new identity appears only after the reset, at the
// same port under a new address, and the rest of the memory is untouched.
TEST_F(UsbTransportTest, WritesTheIdentityAndTheBridgeReEnumeratesWithIt) {
  for (Byte partNumber : {Byte{0x02}, Byte{0x20}}) {
    const EmulatedBridge before = At(MakeBridge(partNumber, 0xEA62, u"XK-1", u"N5 attachment"), 3, {2, 1}, 7);
    state_.Write({before});
    auto context = Context();
    auto bridge = OpenOnly(*context);
    ASSERT_NE(bridge, nullptr);
    // The part number is streamed as int so that a failing Byte is not printed as a character.
    ASSERT_TRUE(bridge->WriteIdentity(*FindPart(partNumber), N5Change()).Ok()) << int{partNumber};
    // The listing still shows the old pid: the write only changes memory, and the new identity
    // appears at reset.
    EXPECT_EQ(List(*context)[0].productId, 0xEA62) << "not before the reset";

    // NotFound is the expected outcome here, because the bridge comes back at a new address (7
    // becomes 8) and the opened device is gone.
    EXPECT_EQ(bridge->Reset().error, UsbError::NotFound);
    const auto after = List(*context);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].productId, 0xEA61);
    // Address 0 is passed, yet the new location has address 8, so SamePort compares only the bus
    // and the port chain.
    EXPECT_TRUE(after[0].location.SamePort(BridgeLocation{3, 0, {2, 1}}));
    EXPECT_EQ(after[0].location.address, 8);

    const EmulatedBridge stored = state_.Read()[0];
    EXPECT_EQ(stored.serialNumber, u"0001");
    EXPECT_EQ(stored.product, kN5ProductText);
    // The stored memory must equal a fresh build from the old bridge with only pid, serial and
    // product replaced. Nothing else in memory may change.
    EmulatedBridge expected = before;
    expected.pid = 0xEA61;
    expected.serialNumber = u"0001";
    expected.product = kN5ProductText;
    expected.BuildMemory();
    EXPECT_EQ(stored.memory, expected.memory) << int{partNumber};
  }
}

// Each case must be refused with its reason in the text, and must leave the emulator's write
// counter at zero.
TEST_F(UsbTransportTest, RefusesBeforeSendingAnything) {
  struct Case {
    Byte partNumber;
    Byte claimedPart;
    IdentityChange change;
    std::string_view reason;
  };
  // A default change with product id 0 must be refused with "never written".
  IdentityChange zeroPid;
  zeroPid.productId = 0;
  const Case cases[] = {
      {0x01, 0x01, N5Change(), "does not write a CP2101"},
      {0x04, 0x04, N5Change(), "does not write a CP2104"},
      {0x02, 0x02, zeroPid, "never written"},
      {0x02, 0x03, N5Change(), "not a CP2103"},
  };
  for (const Case& c : cases) {
    state_.Write({MakeBridge(c.partNumber, 0xEA60, u"1", u"x")});
    auto context = Context();
    auto bridge = OpenOnly(*context);
    ASSERT_NE(bridge, nullptr);
    const UsbResult result = bridge->WriteIdentity(*FindPart(c.claimedPart), c.change);
    EXPECT_EQ(result.error, UsbError::Refused);
    EXPECT_THAT(result.Text(), HasSubstr(std::string(c.reason)));
    // A count of zero shows that the refusal happens before any configuration write reaches the
    // bridge.
    EXPECT_EQ(state_.Read()[0].writes, 0u);
  }
}

// Three kinds of failure are checked: a stalled serial write, a denied open, and opening an entry
// whose bridge has since gone.
TEST_F(UsbTransportTest, FailuresComeBackAsTheirKind) {
  EmulatedBridge failing = MakeBridge(0x02, 0xEA60, u"1", u"x");
  failing.failing = {"write-serial"};
  state_.Write({failing});
  auto context = Context();
  auto bridge = OpenOnly(*context);
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(bridge->WriteIdentity(*FindPart(0x02), N5Change()).error, UsbError::Stall);
  // A stalled write stops the sequence; what was written stays written.
  const EmulatedBridge stored = state_.Read()[0];
  // 0x61 is the low byte of the new pid 0xEA61. It is already stored, so the pid write precedes
  // the serial write that stalled.
  EXPECT_EQ(stored.memory[emulated::kEepromProductId], 0x61);
  // Four bytes is the string descriptor for one UTF-16 character: a 2-byte header plus 2 bytes.
  // The product still reads "x", so the sequence stopped before the product write.
  EXPECT_EQ(TextOfStringDescriptor(std::span<const Byte>(stored.memory).subspan(emulated::kEepromProduct, 4)), u"x");

  EmulatedBridge denied = MakeBridge(0x02, 0xEA60, u"1", u"x");
  // "access" makes libusb_open report permission denied, which must come back as UsbError::Access.
  denied.failing = {"access"};
  state_.Write({denied});
  context = Context();
  std::unique_ptr<UsbBridge> none;
  EXPECT_EQ(context->Open(List(*context)[0], none).error, UsbError::Access);

  EmulatedBridge unplugged = MakeBridge(0x02, 0xEA60, u"1", u"x");
  state_.Write({unplugged});
  context = Context();
  // The entry is taken while the bridge is present. The bridge is then marked absent, and a fresh
  // context opening that stale entry must report NoDevice.
  const BridgeEntry entry = List(*context)[0];
  unplugged.present = false;
  state_.Write({unplugged});
  auto other = Context();
  EXPECT_EQ(other->Open(entry, none).error, UsbError::NoDevice);
}

// The manufacturing library's own operations over the USB transport: the
// flow of the Windows utility, against a bridge that would lose its ids if
// they were ever read with a vendor request.
TEST_F(UsbTransportTest, ManufacturingLibraryReprogramsThroughTheTransport) {
  // Runs the library's whole flow: count, path and serial, open, read ids, write pid, serial and
  // product, reset, close, then list again.
  state_.Write({MakeBridge(0x02, 0xEA60, u"OLD", u"old text")});
  auto context = Context();
  UsbTransport transport(*context);
  ManufacturingLibrary library(transport);

  Dword count = 0;
  ASSERT_EQ(library.GetNumDevices(&count), kSuccess);
  ASSERT_EQ(count, 1u);
  char path[kMaxTextBytes] = {};
  ASSERT_EQ(library.GetProductString(0, path, kReturnFullPath), kSuccess);
  EXPECT_STREQ(path, "usb#vid_10C4&pid_EA60#1-1");
  char serial[kMaxTextBytes] = {};
  ASSERT_EQ(library.GetProductString(0, serial, kReturnSerialNumber), kSuccess);
  EXPECT_STREQ(serial, "OLD");

  DeviceHandle handle = nullptr;
  ASSERT_EQ(library.Open(0, &handle), kSuccess);
  Word vid = 0;
  Word pid = 0;
  Byte part = 0;
  // Preset to a value other than the unlocked one, so the check below proves GetLockValue wrote
  // it.
  Byte lock = 0xAA;
  EXPECT_EQ(library.GetDeviceVid(handle, &vid), kSuccess);
  EXPECT_EQ(library.GetDevicePid(handle, &pid), kSuccess);
  EXPECT_EQ(library.GetPartNumber(handle, &part), kSuccess);
  EXPECT_EQ(library.GetLockValue(handle, &lock), kSuccess);
  EXPECT_EQ(vid, 0x10C4);
  EXPECT_EQ(pid, 0xEA60);
  EXPECT_EQ(part, 0x02);
  EXPECT_EQ(lock, kUnlockedValue);

  EXPECT_EQ(library.SetPid(handle, 0xEA61), kSuccess);
  EXPECT_EQ(library.SetSerialNumber(handle, "0001", 4, 1), kSuccess);
  const char text[] = "Bathycorder N5 Multifunction Vavedement";
  // sizeof text - 1 leaves out the terminating NUL.
  EXPECT_EQ(library.SetProductString(handle, text, sizeof text - 1, 1), kSuccess);
  // The 0xFFFF pid must be refused. The listing after reset still shows EA61, so the refused value
  // never replaced the earlier one.
  EXPECT_EQ(library.SetPid(handle, 0xFFFF), kInvalidParameter);
  EXPECT_EQ(library.Reset(handle), kSuccess);
  EXPECT_EQ(library.Close(handle), kSuccess);

  // The devices are counted again after the reset before their strings are read, so the path and
  // description come from the re-enumerated bridge.
  ASSERT_EQ(library.GetNumDevices(&count), kSuccess);
  ASSERT_EQ(library.GetProductString(0, path, kReturnFullPath), kSuccess);
  EXPECT_STREQ(path, "usb#vid_10C4&pid_EA61#1-1");
  ASSERT_EQ(library.GetProductString(0, path, kReturnDescription), kSuccess);
  EXPECT_STREQ(path, "Bathycorder N5 Multifunction Vavedement");
}

// Four part and lock byte pairs, including part 0x42, are each opened through the library. SetPid
// must fail for every pair, with any error code, and no write may reach the bridge.
TEST_F(UsbTransportTest, ManufacturingLibraryCannotWriteALockedOrUnknownBridge) {
  for (auto [partNumber, lockByte] :
       {std::pair<Byte, Byte>{0x02, kLockByteLocked}, {0x02, 0x00}, {0x20, kConfigUpdateDisabled}, {0x42, 0xFF}}) {
    EmulatedBridge bridge = MakeBridge(partNumber, 0xEA60, u"1", u"x");
    bridge.SetLock(lockByte);
    state_.Write({bridge});
    auto context = Context();
    UsbTransport transport(*context);
    ManufacturingLibrary library(transport);
    Dword count = 0;
    DeviceHandle handle = nullptr;
    ASSERT_EQ(library.GetNumDevices(&count), kSuccess);
    ASSERT_EQ(library.Open(0, &handle), kSuccess);
    EXPECT_NE(library.SetPid(handle, 0xEA61), kSuccess);
    // The result of Close is not checked; only the write counter below matters.
    library.Close(handle);
    EXPECT_EQ(state_.Read()[0].writes, 0u);
  }
}

}  // namespace
}  // namespace n5::cp210x::usb
