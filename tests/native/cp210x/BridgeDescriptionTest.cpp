/*
 * Checks BridgeDescription, the text format that describes simulated bridges: which inputs Parse
 * refuses and with what line-numbered reason, how it reads identity, pending and optional keys,
 * and how Write and Reset change the text. A write to an identity value (vid, pid, serial,
 * product) becomes a pending-* line, left out when it equals what the USB shows, and Reset turns
 * pending lines into the identity lines. Text gives back the parsed input byte for byte, and a
 * write only touches its own key's line or adds one, so comments and hand-written lines survive.
 */
#include "cp210x/simulated/BridgeDescription.h"

#include <gtest/gtest.h>

#include <string>

namespace n5::cp210x {
namespace {

const std::string kBridge =
    "[bridge]\n"
    "vid = 10C4\n"
    "pid = EA60\n"
    "serial = 0001\n"
    "product = CP2102 USB to UART Bridge Controller\n"
    "part = 02\n";

// Repeats the bridge block; used to pass the bridge limit and to put a second bridge's lines at 7
// onward.
std::string Bridges(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += kBridge;
  return text;
}

// One refused input: name becomes the test's name, and reason is a piece the error message must
// contain.
struct Malformed {
  const char* name;
  std::string text;
  const char* reason;
};

class MalformedDescription : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedDescription, IsRefusedWithItsReason) {
  std::string error;
  // The error must carry the expected reason, so a parse that fails for some other reason fails
  // the test too.
  EXPECT_FALSE(BridgeDescription::Parse(GetParam().text, error).has_value());
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedDescription,
    ::testing::Values(
        Malformed{"Empty", "", "empty"}, Malformed{"OnlyBlankLines", " \r\n\t\n", "empty"},
        Malformed{"Garbage", std::string("\0\x01\x02 binary", 10), "line 1: expected"},
        Malformed{"Latin1", "[bridge]\nproduct = Tauchger\xE4t\n", "not UTF-8"},
        Malformed{"OverlongUtf8", "[bridge]\nserial = \xC0\xAF\n", "not UTF-8"},
        Malformed{"Utf16File", std::string("\xFF\xFE[\0b\0", 6), "not UTF-8"},
        Malformed{"HugeLine", kBridge + "product = " + std::string(2000, 'x') + "\n", "line 7: longer than"},
        Malformed{"HugeFile", std::string(kMaxDescriptionBytes + 1, '#'), "larger than"},
        Malformed{"MissingPid", "[bridge]\nvid = 10C4\nserial = 1\nproduct = p\npart = 02\n",
                  "line 1: this bridge has no \"pid\""},
        Malformed{"LettersInNumber",
                  Bridges(1) + "[bridge]\nvid = 10C4\npid = EA6G\nserial = 1\nproduct = p\npart = 2\n",
                  "line 9: bad value for \"pid\""},
        Malformed{"NumberTooLarge", "[bridge]\nvid = 10C40\npid = 1\nserial = 1\nproduct = p\npart = 2\n",
                  "bad value for \"vid\""},
        Malformed{"EmptyNumber", "[bridge]\nvid =\npid = 1\nserial = 1\nproduct = p\npart = 2\n",
                  "bad value for \"vid\""},
        Malformed{"BarePrefix", "[bridge]\nvid = 0x\npid = 1\nserial = 1\nproduct = p\npart = 2\n",
                  "bad value for \"vid\""},
        Malformed{"SelfPowerNotBoolean", kBridge + "self-power = 2\n", "bad value for \"self-power\""},
        Malformed{"SerialTooLong", "[bridge]\nvid=1\npid=1\nserial=" + std::string(64, '9') + "\nproduct=p\npart=2\n",
                  "bad value for \"serial\""},
        Malformed{"ControlCharacterInText", "[bridge]\nvid=1\npid=1\nserial=1\nproduct=a\tb\npart=2\n",
                  "bad value for \"product\""},
        Malformed{"ShortBlock", kBridge + "port-config = 0011\n", "bad value for \"port-config\""},
        Malformed{"PathWithControlCharacter", kBridge + "path = usb\x01pid_ea60\n", "bad value for \"path\""},
        Malformed{"PathTooLong", kBridge + "path = " + std::string(256, 'p') + "\n", "bad value for \"path\""},
        Malformed{"UnknownEntryPoint", kBridge + "fail = CP210x_SetPid, CP210x_Explode\n", "bad value for \"fail\""},
        Malformed{"UnknownKey", kBridge + "colour = blue\n", "line 7: unknown key \"colour\""},
        Malformed{"DuplicateKey", kBridge + "pid = EA61\n", "line 7: \"pid\" is given twice"},
        Malformed{"UnknownSection", "[bridges]\n", "unknown section"},
        Malformed{"KeyBeforeSection", "vid = 10C4\n" + kBridge, "line 1: a key before"},
        Malformed{"NoEquals", kBridge + "pid EA60\n", "expected \"key = value\""},
        Malformed{"TooManyBridges", Bridges(kMaxSimulatedBridges + 1), "more than 32 bridges"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BridgeDescription, ReadsIdentityPendingValuesAndOptionalKeys) {
  // The text opens with a UTF-8 byte order mark and uses CRLF breaks; key and section names differ
  // in case, numbers come with or without 0x, and the quoted serial keeps its spaces.
  const std::string text =
      "\xEF\xBB\xBF# two bridges\r\n"
      "[bridge]\r\n"
      "  VID = 0x10c4\r\n"
      "pid = EA60\r\n"
      "serial = \" 0001 \"\r\n"
      "product = Bathycorder N5 Vavedement \xC3\x84\r\n"
      "part = 2\r\n"
      "self-power = 1\r\n"
      "max-power = FA\r\n"
      "fail = CP210x_SetSerialNumber,CP210x_Reset\r\n"
      "pending-pid = EA61\r\n"
      "; second\r\n"
      "[Bridge]\r\n"
      "vid = 10C4\r\npid = EA62\r\nserial =\r\nproduct = x\r\npart = 4\r\n";
  std::string error;
  const auto description = BridgeDescription::Parse(text, error);
  ASSERT_TRUE(description) << error;
  ASSERT_EQ(description->Bridges().size(), 2u);
  const SimulatedBridge& first = description->Bridges()[0];
  // usb holds the identity from vid, pid, serial and product, while pending-pid reaches only
  // config.pid, so the bridge keeps showing EA60 until a reset.
  EXPECT_EQ(first.usb, (Identity{0x10C4, 0xEA60, u" 0001 ", u"Bathycorder N5 Vavedement \u00C4"}));
  EXPECT_EQ(first.config.pid, 0xEA61);
  EXPECT_EQ(first.config.serialNumber, u" 0001 ");
  // "2" here and kBridge's "02" both read as part number 2.
  EXPECT_EQ(first.config.partNumber, 2);
  EXPECT_TRUE(first.config.selfPower);
  EXPECT_EQ(first.config.maxPower, 0xFA);
  // The fail list is split at commas with or without spaces, and entry points it does not name
  // keep working.
  EXPECT_TRUE(first.failing.Contains(EntryPoint::SetSerialNumber));
  EXPECT_TRUE(first.failing.Contains(EntryPoint::Reset));
  EXPECT_FALSE(first.failing.Contains(EntryPoint::SetPid));
  const SimulatedBridge& second = description->Bridges()[1];
  // An empty serial is allowed, and keys left out take defaults: device version 0x0100, unlocked,
  // no failing entry point.
  EXPECT_EQ(second.usb.serialNumber, u"");
  EXPECT_EQ(second.config.deviceVersion, 0x0100);
  EXPECT_EQ(second.config.lockValue, kUnlockedValue);
  EXPECT_TRUE(second.failing.Empty());
}

TEST(BridgeDescription, APathOfTheDescriptionsChoosingIsReported) {
  std::string error;
  // A path key replaces the path the bridge would otherwise get and is reported exactly as
  // written.
  const auto description = BridgeDescription::Parse(kBridge + "path = odd#device#path\n", error);
  ASSERT_TRUE(description) << error;
  EXPECT_EQ(description->Bridges().at(0).path, "odd#device#path");
}

TEST(BridgeDescription, CommentsOnlyDescribeNoBridges) {
  std::string error;
  // Unlike empty or blank input, a text holding only comments is valid and describes zero bridges.
  const auto description = BridgeDescription::Parse("# every bridge unplugged\n", error);
  ASSERT_TRUE(description) << error;
  EXPECT_TRUE(description->Bridges().empty());
}

TEST(BridgeDescription, WritesBecomePendingAndResetMakesThemTheIdentity) {
  const std::string text = "# keep me\r\n" + kBridge + "; and me\r\n";
  std::string error;
  auto description = BridgeDescription::Parse(text, error);
  ASSERT_TRUE(description) << error;
  BridgeConfig written;
  written.pid = 0xEA61;
  written.serialNumber = u"0001";
  written.productString = u"Bathycorder N5 Multifunction Vavedement";
  ASSERT_TRUE(description->Write(0, Field::Pid, written));
  ASSERT_TRUE(description->Write(0, Field::SerialNumber, written));  // the same serial: nothing pending
  ASSERT_TRUE(description->Write(0, Field::ProductString, written));
  // The USB still shows the old pid; only config holds the written one.
  EXPECT_EQ(description->Bridges()[0].usb.productId, 0xEA60);
  EXPECT_EQ(description->Bridges()[0].config.pid, 0xEA61);
  EXPECT_EQ(description->Text().find("pending-serial"), std::string::npos);

  ASSERT_TRUE(description->Reset(0));
  const std::string after = description->Text();
  EXPECT_NE(after.find("# keep me"), std::string::npos);
  EXPECT_NE(after.find("; and me"), std::string::npos);
  // Reset turns each pending line into its identity line, so none remains, while the comments on
  // either side of the bridge stay.
  EXPECT_EQ(after.find("pending-"), std::string::npos) << after;

  // Rereading the reset text shows the written pid, serial and product as the new identity.
  const auto reread = BridgeDescription::Parse(after, error);
  ASSERT_TRUE(reread) << error;
  EXPECT_EQ(reread->Bridges()[0].usb, (Identity{0x10C4, 0xEA61, u"0001", u"Bathycorder N5 Multifunction Vavedement"}));
}

// Lines as a person wrote them stay as they are; a write replaces its own key's
// line or adds one after the bridge's last key, in the form the README gives.
TEST(BridgeDescription, TheFileReadsBackAsItWasAndWritesKeepItsLines) {
  // A second bridge after the first, whose lines must come through every write untouched.
  const std::string second =
      "[bridge]\r\n"
      "vid = 10C4\r\npid = EA60\r\nserial = 0002\r\nproduct = x\r\npart = 02\r\n"
      "# the end\r\n";
  // Lines that writes leave alone, until a reset moves the identity.
  const std::string unwritten =
      "# bench bridges\r\n"
      "[bridge]\r\n"
      "  VID = 0x10c4\r\n"
      "pid=EA60\r\n"
      "serial = \" 0001 \"\r\n"
      "; comment between keys\r\n"
      "product = CP2102 USB to UART Bridge Controller\r\n"
      "part = 02\r\n";
  // max-power is the first bridge's last key, so added lines go after it and before the blank line
  // that ends the bridge.
  const std::string text = unwritten + "max-power = 0032\r\n\r\n" + second;
  std::string error;
  auto description = BridgeDescription::Parse(text, error);
  ASSERT_TRUE(description) << error;
  // Parsing keeps the text exactly, down to odd spacing, the quoted serial and the CRLF breaks.
  EXPECT_EQ(description->Text(), text);

  BridgeConfig written;
  written.vid = 0x1234;
  written.pid = 0xEA61;
  written.productString = u" N5 ";
  written.serialNumber = u" 0001 ";  // what the bridge shows: nothing pending
  written.selfPower = true;
  written.maxPower = 0x7D;
  written.deviceVersion = 0x0201;
  written.baudRateConfig.fill(0xA5);
  written.lockValue = kLockedValue;
  written.partNumber = 0x04;
  written.portConfig.fill(0x0F);
  for (Field field :
       {Field::Vid, Field::Pid, Field::ProductString, Field::SerialNumber, Field::SelfPower, Field::MaxPower,
        Field::DeviceVersion, Field::BaudRateConfig, Field::LockValue, Field::PortConfig}) {
    ASSERT_TRUE(description->Write(0, field, written));
  }
  // Part number is read-only: its write fails and changes no line.
  EXPECT_FALSE(description->Write(0, Field::PartNumber, written));
  written.vid = 0x10C4;  // back to what the bridge shows: the pending value goes
  ASSERT_TRUE(description->Write(0, Field::Vid, written));

  std::string baudRateConfig;
  // The baud-rate block is written as two upper-case hex digits per byte, here 64 bytes of A5.
  for (int i = 0; i < 64; ++i) baudRateConfig += "A5";
  const std::string rest =
      "self-power = 1\r\n"
      "device-version = 0201\r\n"
      "baud-rate-config = " +
      baudRateConfig +
      "\r\n"
      "lock = 01\r\n"
      "port-config = 0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F\r\n"
      "\r\n" +
      second;
  // The existing max-power line is rewritten in place as "key = value" with two hex digits,
  // device-version takes four, pending-vid is gone again after the second vid write, and the new
  // lines follow in write order with CRLF breaks.
  EXPECT_EQ(description->Text(), unwritten +
                                     "max-power = 7D\r\n"
                                     "pending-pid = EA61\r\n"
                                     "pending-product = \" N5 \"\r\n" +
                                     rest);

  ASSERT_TRUE(description->Reset(0));
  // Reset rewrites only lines whose value moves: "pid=EA60" becomes "pid = EA61" in the standard
  // form, the product line takes the quoted pending text and the pending lines go, while the VID
  // and serial lines stay as written.
  EXPECT_EQ(description->Text(),
            "# bench bridges\r\n"
            "[bridge]\r\n"
            "  VID = 0x10c4\r\n"
            "pid = EA61\r\n"
            "serial = \" 0001 \"\r\n"
            "; comment between keys\r\n"
            "product = \" N5 \"\r\n"
            "part = 02\r\n"
            "max-power = 7D\r\n" +
                rest);
}

TEST(BridgeDescription, EachIdentityValueIsPendingUntilReset) {
  // Each case pairs kBridge's identity line with the line the written value should give.
  struct Case {
    Field field;
    std::string shownLine;
    std::string writtenLine;
  };
  BridgeConfig written;
  written.vid = 0x1234;
  written.pid = 0xEA61;
  written.serialNumber = u"0009";
  written.productString = u"N5";
  for (const Case& c : {Case{Field::Vid, "vid = 10C4", "vid = 1234"}, Case{Field::Pid, "pid = EA60", "pid = EA61"},
                        Case{Field::SerialNumber, "serial = 0001", "serial = 0009"},
                        Case{Field::ProductString, "product = CP2102 USB to UART Bridge Controller", "product = N5"}}) {
    std::string error;
    auto description = BridgeDescription::Parse(kBridge, error);
    ASSERT_TRUE(description) << error;
    const auto shown = description->Bridges()[0].usb;
    ASSERT_TRUE(description->Write(0, c.field, written));
    // The write only appends a pending line, and the shown identity is unchanged.
    EXPECT_EQ(description->Text(), kBridge + "pending-" + c.writtenLine + "\n");
    EXPECT_EQ(description->Bridges()[0].usb, shown);

    ASSERT_TRUE(description->Reset(0));
    std::string reset = kBridge;
    // After reset the shown line is replaced in place by the written one, with no pending line
    // left.
    reset.replace(reset.find(c.shownLine), c.shownLine.size(), c.writtenLine);
    EXPECT_EQ(description->Text(), reset);
    EXPECT_NE(description->Bridges()[0].usb, shown) << c.writtenLine;
  }
}

// Texts with edge spaces, quotes, a lone quote, a character beyond U+FFFF or a leading ';' must be
// written so that rereading gives them back unchanged; config.productString holds the pending
// value.
TEST(BridgeDescription, WrittenTextsSurviveTheFileAsTheyWere) {
  std::string error;
  for (const std::u16string& text :
       {std::u16string(u"  padded  "), std::u16string(u"\"quoted\""), std::u16string(u"\""),
        std::u16string(u"Gr\u00FC\u00DFe \U0001F41F"), std::u16string(u"; not a comment")}) {
    auto description = BridgeDescription::Parse(kBridge, error);
    ASSERT_TRUE(description);
    BridgeConfig written;
    written.productString = text;
    ASSERT_TRUE(description->Write(0, Field::ProductString, written));
    const auto reread = BridgeDescription::Parse(description->Text(), error);
    ASSERT_TRUE(reread) << error << "\n" << description->Text();
    EXPECT_EQ(reread->Bridges()[0].config.productString, text) << description->Text();
  }
}

TEST(BridgeDescription, OtherFieldsRoundTripAndPartNumberIsReadOnly) {
  std::string error;
  auto description = BridgeDescription::Parse(kBridge, error);
  ASSERT_TRUE(description);
  BridgeConfig written;
  written.selfPower = true;
  written.maxPower = 0x7D;
  written.deviceVersion = 0x0201;
  written.lockValue = kLockedValue;
  // Patterns that differ from position to position; i * 7 wraps past 255 from i = 37 on, which the
  // Byte cast keeps.
  for (std::size_t i = 0; i < written.baudRateConfig.size(); ++i) written.baudRateConfig[i] = static_cast<Byte>(i * 7);
  for (std::size_t i = 0; i < written.portConfig.size(); ++i) written.portConfig[i] = static_cast<Byte>(0xF0 - i);
  for (Field field : {Field::SelfPower, Field::MaxPower, Field::DeviceVersion, Field::LockValue, Field::BaudRateConfig,
                      Field::PortConfig}) {
    ASSERT_TRUE(description->Write(0, field, written));
  }
  EXPECT_FALSE(description->Write(0, Field::PartNumber, written));
  const auto reread = BridgeDescription::Parse(description->Text(), error);
  ASSERT_TRUE(reread) << error;
  const BridgeConfig& config = reread->Bridges()[0].config;
  EXPECT_TRUE(config.selfPower);
  EXPECT_EQ(config.maxPower, 0x7D);
  EXPECT_EQ(config.deviceVersion, 0x0201);
  EXPECT_EQ(config.lockValue, kLockedValue);
  EXPECT_EQ(config.baudRateConfig, written.baudRateConfig);
  EXPECT_EQ(config.portConfig, written.portConfig);
  // The refused part-number write leaves kBridge's 02.
  EXPECT_EQ(config.partNumber, 0x02);
}

}  // namespace
}  // namespace n5::cp210x
