// The libusb layer against the emulated libusb: the real request code,
// bridges that keep memory, lock and part number, and re-enumerate on reset.
#include "cp210x/usb/UsbBridge.h"

#include "EmulatorState.h"
#include "N5Change.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace n5::cp210x::usb {
namespace {

using emulated::EmulatedBridge;
using emulated::MakeBridge;
using ::testing::HasSubstr;

// Takes the bridge by value, so each call returns a copy placed at the given bus, port path and
// address while the argument stays unchanged.
EmulatedBridge At(EmulatedBridge bridge, Byte bus, std::vector<Byte> ports, Byte address) {
  bridge.bus = bus;
  bridge.ports = std::move(ports);
  bridge.address = address;
  return bridge;
}

// state_ holds the emulated bridges. Tests write them there before calling Context(), and take a
// fresh context after rewriting the set.
class UsbBridgeTest : public ::testing::Test {
 protected:
  std::unique_ptr<UsbContext> Context() { return state_.Context(); }

  std::vector<BridgeEntry> List(UsbContext& context) {
    std::vector<BridgeEntry> bridges;
    // A failed listing marks the test failed but still returns what was gathered, so callers go on
    // with their own checks.
    EXPECT_TRUE(context.ListBridges(bridges).Ok());
    return bridges;
  }

  // Returns null unless exactly one bridge is listed. A failed Open is flagged here, and callers
  // assert on the pointer before using it.
  std::unique_ptr<UsbBridge> OpenOnly(UsbContext& context) {
    const auto bridges = List(context);
    EXPECT_EQ(bridges.size(), 1u);
    std::unique_ptr<UsbBridge> bridge;
    if (bridges.size() == 1) EXPECT_TRUE(context.Open(bridges[0], bridge).Ok());
    return bridge;
  }

  emulated::EmulatorState state_;
};

TEST_F(UsbBridgeTest, ListsChipVendorDevicesWithAVendorInterfaceInPortOrder) {
  EmulatedBridge second = At(MakeBridge(0x02, 0xEA62, u"B", u"second"), 1, {2}, 9);
  EmulatedBridge first = At(MakeBridge(0x20, 0xEA60, u"A", u"first"), 1, {1, 4}, 12);
  EmulatedBridge otherVendor = At(MakeBridge(0x02, 0xEA60, u"C", u"mouse"), 1, {3}, 4);
  otherVendor.vid = 0x046D;
  EmulatedBridge hidDevice = At(MakeBridge(0x02, 0xEA90, u"D", u"hid"), 2, {1}, 3);
  hidDevice.interfaceClass = 0x03;
  // Written out of port order, and mixed with a bridge of another vendor and one whose interface
  // class is 3; neither of those two is listed.
  state_.Write({second, otherVendor, first, hidDevice});

  auto context = Context();
  const auto bridges = List(*context);
  ASSERT_EQ(bridges.size(), 2u);
  // Entries come sorted by port path, so the bridge written second, at ports 1.4, comes first.
  // PortPath joins the bus and the ports, as in "1-1.4".
  EXPECT_EQ(bridges[0].ProductId(), 0xEA60);
  EXPECT_EQ(bridges[0].location.PortPath(), "1-1.4");
  EXPECT_EQ(bridges[0].location.address, 12);
  EXPECT_EQ(bridges[1].ProductId(), 0xEA62);
  EXPECT_EQ(bridges[1].location.PortPath(), "1-2");
}

TEST_F(UsbBridgeTest, ReadsPartLockStringsAndTheWholeConfiguration) {
  // One field-by-field part and one block part, each written into a fresh state with its own
  // context.
  for (Byte partNumber : {Byte{0x02}, Byte{0x21}}) {
    const EmulatedBridge emulated = MakeBridge(partNumber, 0xEA60, u"S\u00e9rie 7", u"Attachment");
    state_.Write({emulated});
    auto context = Context();
    auto bridge = OpenOnly(*context);
    ASSERT_NE(bridge, nullptr);

    Byte part = 0;
    ASSERT_TRUE(bridge->ReadPartNumber(part).Ok());
    EXPECT_EQ(part, partNumber);
    std::size_t answered = 0;
    ASSERT_TRUE(bridge->ReadPartNumberAnswerSize(answered).Ok());
    // Both emulated parts answer the part-number request with two bytes.
    EXPECT_EQ(answered, 2u);
    Byte lock = 0;
    // No public source shows a CP2102N answering the lock request: the emulated one stalls it.
    EXPECT_EQ(bridge->ReadLockByte(lock).error,
              FindPart(partNumber)->AnswersLockRequest() ? UsbError::None : UsbError::Stall);
    LiveDescriptors live;
    ASSERT_TRUE(bridge->ReadLiveDescriptors(live).Ok());
    EXPECT_EQ(TextOfStringDescriptor(live.serialNumber), u"S\u00e9rie 7");
    EXPECT_EQ(TextOfStringDescriptor(live.product), u"Attachment");
    std::vector<Byte> configuration;
    ASSERT_TRUE(bridge->ReadConfiguration(*FindPart(partNumber), configuration).Ok());
    // The configuration read covers the whole memory and is compared byte for byte with what the
    // emulator holds.
    EXPECT_EQ(configuration, emulated.memory);
  }
}

// Both write styles: the new identity appears only after the reset, at the
// same port under a new address, and the rest of the memory is untouched.
TEST_F(UsbBridgeTest, WritesTheIdentityAndTheBridgeReEnumeratesWithIt) {
  for (Byte partNumber : {Byte{0x02}, Byte{0x20}}) {
    const EmulatedBridge before = At(MakeBridge(partNumber, 0xEA62, u"XK-1", u"N5 attachment"), 3, {2, 1}, 7);
    state_.Write({before});
    auto context = Context();
    auto bridge = OpenOnly(*context);
    ASSERT_NE(bridge, nullptr);
    const PartInfo& part = *FindPart(partNumber);
    std::vector<ConfigurationWrite> writes = {ProductIdWrite(0xEA61), SerialNumberWrite(u"0001"),
                                              ProductTextWrite(kN5ProductText)};
    // For a block part, the three field writes are replaced by one write of the whole block,
    // planned from the memory as it stood before.
    if (part.style == WriteStyle::Block) writes = {BlockWrite(ApplyChange(*part.layout, before.memory, N5Change()))};
    for (const ConfigurationWrite& write : writes) ASSERT_TRUE(bridge->Write(write).Ok()) << part.name;
    // The writes are stored, but the bridge keeps its old identity on the bus until it is reset.
    EXPECT_EQ(List(*context)[0].ProductId(), 0xEA62) << "not before the reset";

    UsbResult failure;
    EXPECT_EQ(bridge->Reset(failure), ResetOutcome::Reenumerating);
    const auto after = List(*context);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].ProductId(), 0xEA61);
    // SamePort compares the bus and the port path and leaves the address out, since re-enumeration
    // hands out 8 in place of 7.
    EXPECT_TRUE(after[0].location.SamePort(BridgeLocation{3, 0, {2, 1}}));
    EXPECT_EQ(after[0].location.address, 8);

    const EmulatedBridge stored = state_.Read()[0];
    EXPECT_EQ(stored.serialNumber, u"0001");
    EXPECT_EQ(stored.product, kN5ProductText);
    EmulatedBridge expected = before;
    expected.pid = 0xEA61;
    expected.serialNumber = u"0001";
    expected.product = kN5ProductText;
    expected.BuildMemory();
    // Matching the emulator's rebuild, in which only the three fields changed, shows that the
    // writes touched nothing else.
    EXPECT_EQ(stored.memory, expected.memory) << int{partNumber};
  }
}

TEST_F(UsbBridgeTest, FailuresComeBackAsTheirKind) {
  EmulatedBridge failing = MakeBridge(0x02, 0xEA60, u"1", u"x");
  // These named failures make the emulated bridge stall the serial number write and fail the reset
  // with an I/O error.
  failing.failing = {"write-serial", "reset"};
  state_.Write({failing});
  auto context = Context();
  auto bridge = OpenOnly(*context);
  ASSERT_NE(bridge, nullptr);
  EXPECT_TRUE(bridge->Write(ProductIdWrite(0xEA61)).Ok());
  EXPECT_EQ(bridge->Write(SerialNumberWrite(u"0001")).error, UsbError::Stall);
  // The product id written before the failure stays in memory; nothing rolls it back.
  EXPECT_EQ(state_.Read()[0].memory[emulated::kEepromProductId], 0x61);
  UsbResult why;
  EXPECT_EQ(bridge->Reset(why), ResetOutcome::Failed);
  EXPECT_EQ(why.error, UsbError::Io);

  EmulatedBridge denied = MakeBridge(0x02, 0xEA60, u"1", u"x");
  // Opening is refused with Access, even though the bridge is still listed.
  denied.failing = {"access"};
  state_.Write({denied});
  context = Context();
  std::unique_ptr<UsbBridge> none;
  EXPECT_EQ(context->Open(List(*context)[0], none).error, UsbError::Access);

  EmulatedBridge unplugged = MakeBridge(0x02, 0xEA60, u"1", u"x");
  state_.Write({unplugged});
  context = Context();
  const BridgeEntry entry = List(*context)[0];
  unplugged.present = false;
  state_.Write({unplugged});
  auto other = Context();
  // The entry comes from a listing made while the bridge was present. Opening it through a new
  // context after the bridge is marked absent gives NoDevice.
  EXPECT_EQ(other->Open(entry, none).error, UsbError::NoDevice);
}

}  // namespace
}  // namespace n5::cp210x::usb
