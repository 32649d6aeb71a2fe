/*
 * Checks the field table of BridgeConfig: each field copied alone from a fully programmed
 * configuration carries a value no other field copies, and copying them all rebuilds the whole.
 * Only the USB ids, serial and product reach the Identity, where IdentityShows compares them with
 * a configuration.
 */
#include "cp210x/BridgeConfig.h"

#include <gtest/gtest.h>

namespace n5::cp210x {
namespace {

// Every value set, none to its default.
BridgeConfig Programmed() {
  BridgeConfig config;
  config.vid = 0x10C4;
  config.pid = 0xEA61;
  config.productString = u"Bathycorder N5 Multifunction Vavedement";
  config.serialNumber = u"0001";
  config.selfPower = true;
  config.maxPower = 0xFA;
  config.deviceVersion = 0x0201;
  config.baudRateConfig.fill(0x5A);
  config.lockValue = kLockedValue;
  config.partNumber = 0x04;
  config.portConfig.fill(0xA5);
  return config;
}

// Copies one field into a default configuration, isolating what that field carries.
BridgeConfig OnlyField(Field field, const BridgeConfig& from) {
  BridgeConfig config;
  CopyField(field, from, config);
  return config;
}

// The fields divide the configuration among them: each has a value of its
// own, and together they are all of it.
TEST(BridgeConfig, EachFieldIsOneValueAndTheFieldsAreAll) {
  const BridgeConfig programmed = Programmed();
  BridgeConfig all;
  for (const FieldRow& row : kFieldRows) {
    const BridgeConfig only = OnlyField(row.field, programmed);
    // A field that copied nothing would equal the default here; the inner loop proves no other
    // field picks up this one's value.
    EXPECT_NE(only, BridgeConfig{}) << static_cast<int>(row.field);
    for (const FieldRow& other : kFieldRows) {
      if (other.field != row.field) EXPECT_EQ(OnlyField(other.field, only), BridgeConfig{});
    }
    CopyField(row.field, programmed, all);
  }
  // Fails if some compared member belongs to no field.
  EXPECT_EQ(all, programmed);
}

TEST(BridgeConfig, TheUsbShowsTheIdsSerialAndProduct) {
  const BridgeConfig programmed = Programmed();
  Identity identity;
  for (const FieldRow& row : kFieldRows) {
    const bool shown = row.field == Field::Vid || row.field == Field::Pid || row.field == Field::SerialNumber ||
                       row.field == Field::ProductString;
    EXPECT_EQ(CopyToIdentity(row.field, programmed, identity), shown) << static_cast<int>(row.field);
    EXPECT_EQ(IdentityShows(identity, row.field, programmed), shown) << static_cast<int>(row.field);
  }
  EXPECT_EQ(identity, (Identity{0x10C4, 0xEA61, u"0001", u"Bathycorder N5 Multifunction Vavedement"}));

  BridgeConfig written = programmed;
  // Changing only the serial makes the recorded identity stop showing it, while the untouched
  // product still matches.
  written.serialNumber = u"0002";
  EXPECT_FALSE(IdentityShows(identity, Field::SerialNumber, written));
  EXPECT_TRUE(IdentityShows(identity, Field::ProductString, written));
}

}  // namespace
}  // namespace n5::cp210x
