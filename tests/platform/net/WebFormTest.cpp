/*
 * Checks how WebForm turns fields into a request body: the URL escaping, the ampersand-joined form
 * that text fields produce, and the multipart form that a binary part produces.
 */
#include "platform/net/WebForm.h"

#include <gtest/gtest.h>

namespace gr {
namespace {

TEST(WebFormTest, UrlEncodingKeepsUnreservedCharactersAndEscapesTheRest) {
  EXPECT_EQ(WebForm::url_encode("aZ09-_.~"), "aZ09-_.~");
  EXPECT_EQ(WebForm::url_encode("a b"), "a+b");
  EXPECT_EQ(WebForm::url_encode("+/="), "%2B%2F%3D");
  EXPECT_EQ(WebForm::url_encode("\xff&"), "%FF%26");
}

TEST(WebFormTest, TextFieldsAreJoinedWithAmpersands) {
  WebForm form;
  form.add_field("a", "1").add_field("b c", "x&y");
  const auto encoded = form.encode();
  EXPECT_EQ(encoded.content_type, "application/x-www-form-urlencoded");
  EXPECT_EQ(encoded.body, "a=1&b+c=x%26y");
}

TEST(WebFormTest, AMultipartBoundaryNeverOccursInAPartAndNamesCannotBreakTheHeader) {
  WebForm form;
  form.add_binary("f\"ile\r\nX: y", "----glyphreel-", "n\"ame.bin");
  const auto encoded = form.encode();
  const std::string boundary = encoded.content_type.substr(encoded.content_type.find('=') + 1);
  EXPECT_EQ(encoded.body.find("--" + boundary + "\r\n"), 0u);
  EXPECT_NE(encoded.body.find("name=\"f_ile__X: y\"; filename=\"n_ame.bin\""), std::string::npos) << encoded.body;
  // The search starts past the opening delimiter, so the next boundary found must be the closing
  // one. The 2 added to the rfind result skips its leading dashes, as find matches the bare
  // boundary.
  EXPECT_EQ(encoded.body.find(boundary, 2 + boundary.size()), encoded.body.rfind("--" + boundary + "--") + 2);
}

}  // namespace
}  // namespace gr
