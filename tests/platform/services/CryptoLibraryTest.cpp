// libcrypto is not linked: the first digest loads it. This executable links the services library
// alone (not libcrypto), so it sees the process as the app does.
#include "platform/services/CryptoLibrary.h"

#include <gtest/gtest.h>

#include "platform/services/Sha256.h"

namespace gr {
namespace {

TEST(CryptoLibrary, LoadsWithTheFirstDigest) {
  EXPECT_FALSE(crypto::library().in_process()) << "nothing has taken a digest yet";
  EXPECT_TRUE(same_digest("ABC ", "abc"));  // comparing digests needs no libcrypto
  EXPECT_FALSE(crypto::library().in_process());
  EXPECT_EQ(sha256_hex("abc").value(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(crypto::library().in_process());
  EXPECT_EQ(sha256_hex("").value(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace gr
