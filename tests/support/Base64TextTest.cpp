// The Base64 text of stored passwords: the standard encoding and the decoder's rules.
#include "support/Base64Text.h"

#include <gtest/gtest.h>

#include "support/CipherError.h"

namespace sorvane {
namespace {

struct TBase64Pair {
  const char* bytes;
  const char* text;
};

TEST(Base64Text, EncodesAndDecodesTheStandardVectors) {
  const TBase64Pair pairs[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},       {"foo", "Zm9v"},
                               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& pair : pairs) {
    EXPECT_EQ(EncodeBase64(pair.bytes), pair.text);
    EXPECT_EQ(DecodeBase64(pair.text), pair.bytes);
  }
}

TEST(Base64Text, EveryByteValueRoundTripsThroughTheWholeAlphabet) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  const std::string text = EncodeBase64(bytes);
  EXPECT_EQ(text.size(), 344u);
  EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="), std::string::npos);
  EXPECT_EQ(DecodeBase64(text), bytes);
}

TEST(Base64Text, FillInTheThirdPlaceGivesOneByteWhateverFollows) {
  EXPECT_EQ(DecodeBase64("Zg=A"), "f");
  EXPECT_EQ(DecodeBase64("Zg==Zm8="), "ffo");
}

TEST(Base64Text, DamagedTextsRaiseCipherErrors) {
  const char* damaged[] = {
      "Zm9!",      // below "+"
      "Zm9{",      // above "z"
      "Zm9-",      // between "+" and "z" but not in the alphabet
      "Zm9\r",     // a line end left behind
      "=m9v",      // fill in the first place
      "Z=9v",      // fill in the second place
      "Zm9",       // not a multiple of four
      "Zm9vY",
      "Zg=!",      // the character after a fill is still checked
  };
  for (const char* text : damaged) EXPECT_THROW(DecodeBase64(text), ECipherError) << text;
}

}  // namespace
}  // namespace sorvane
