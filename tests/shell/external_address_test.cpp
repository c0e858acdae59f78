// What a page may make the desktop open, and in what form.

#include "shell/core/external_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using shell::DesktopHandler;

// An address as a page gives it and what the desktop should get for it; an empty handed means that
// the address must be refused.
struct Case {
  const char* uri;
  std::optional<shell::DesktopAddress> handed;
};

// Compares presence before content: ASSERT_EQ leaves this function when only one side has a value,
// so neither optional is read while empty. It leaves the helper only, so the calling loop still
// goes on to the next case.
void expect_handed(const Case& c) {
  const auto handed = shell::address_for_desktop(c.uri);
  ASSERT_EQ(handed.has_value(), c.handed.has_value()) << c.uri;
  if (!handed) return;
  EXPECT_EQ(handed->uri, c.handed->uri) << c.uri;
  EXPECT_EQ(handed->handler, c.handed->handler) << c.uri;
}

TEST(AddressForDesktop, HandsOverOnlyWebMailAndPhoneAddressesAsTheParserWritesThem) {
  const Case cases[] = {
      {"https://example.test/a?b#c", {{DesktopHandler::kBrowser, "https://example.test/a?b#c"}}},
      {"HTTP://Example.TEST:80/x y", {{DesktopHandler::kBrowser, "http://example.test/x%20y"}}},
      {"  https://example.test  ", {{DesktopHandler::kBrowser, "https://example.test/"}}},
      {"tel:+1-555-0100", {{DesktopHandler::kPhone, "tel:+1-555-0100"}}},
      {"tel:+1 555 0100;ext=7?x=1#y", {{DesktopHandler::kPhone, "tel:+1%20555%200100;ext=7"}}},
      {"tel:", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"data:text/html,<b>x</b>", std::nullopt},
      {"blob:https://example.test/1234", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"shell://localhost/index.html", std::nullopt},
      {"shell-ipc://localhost/cmd", std::nullopt},
      {"ftp://example.test/", std::nullopt},
      {"custom-app:do-something", std::nullopt},
      {"sms:+15550100", std::nullopt},
      {"about:blank", std::nullopt},
      {"https://", std::nullopt},  // no host: does not parse
      {"", std::nullopt},
      {"/relative/path", std::nullopt},
  };
  for (const Case& c : cases) expect_handed(c);
}

// Some mail clients attach the file that a link names, so a page could have
// the user mail away ~/.ssh/id_rsa with one click: only the recipients and
// the five plain fields reach the client, each written anew.
TEST(AddressForDesktop, MailKeepsRecipientsAndThePlainFieldsOnly) {
  // Field names match in either case and come out in lower case, so "CC" becomes cc; "%61ttach",
  // an escaped spelling of attach, is dropped like the plain one. In a field's value the @ is
  // written as %40, but between a recipient's name and host it stays. When no field is left the
  // question mark goes too, and a field without a value gets an empty one: "body" becomes "body=".
  const Case cases[] = {
      {"mailto:someone@example.test?subject=hi there",
       {{DesktopHandler::kMail, "mailto:someone@example.test?subject=hi%20there"}}},
      {"mailto:?attach=/home/u/.ssh/id_rsa&subject=invoice",
       {{DesktopHandler::kMail, "mailto:?subject=invoice"}}},
      {"mailto:a@example.test?attachment=/etc/passwd&Attach=x&%61ttach=y&body=see",
       {{DesktopHandler::kMail, "mailto:a@example.test?body=see"}}},
      {"mailto:a@example.test,b+tag@example.test?CC=c@example.test&bcc=d@example.test&To=e"
       "@example.test&x-mailer=1&in-reply-to=%3Cid%3E",
       {{DesktopHandler::kMail,
         "mailto:a@example.test,b+tag@example.test?cc=c%40example.test&bcc=d%40example.test"
         "&to=e%40example.test"}}},
      // Escapes that a careless client would read as separators stay escapes.
      {"mailto:x@example.test?body=a%26attach%3D%2Fetc%2Fpasswd",
       {{DesktopHandler::kMail, "mailto:x@example.test?body=a%26attach%3D%2Fetc%2Fpasswd"}}},
      {"mailto:x%3Fattach=%2Fetc%2Fpasswd@example.test",
       {{DesktopHandler::kMail, "mailto:x%3Fattach%3D%2Fetc%2Fpasswd@example.test"}}},
      {"mailto:x@example.test?subject=%D8%B3%D9%84%D8%A7%D9%85&body",
       {{DesktopHandler::kMail, "mailto:x@example.test?subject=%D8%B3%D9%84%D8%A7%D9%85&body="}}},
      {"mailto:x@example.test?attach=a#fragment",
       {{DesktopHandler::kMail, "mailto:x@example.test"}}},
      {"MAILTO:x@example.test", {{DesktopHandler::kMail, "mailto:x@example.test"}}},
  };
  for (const Case& c : cases) expect_handed(c);
}

// The limit counts bytes of the address alone. The three dots come on top of it, so a cut address
// can take up to three bytes more than kLoggedAddressBytes.
TEST(AddressForLog, CutsLongAddressesAtACharacterBoundary) {
  EXPECT_EQ(shell::address_for_log("https://example.test/"), "https://example.test/");
  // Exactly at the limit nothing is cut and no dots are added.
  const std::string exact(shell::kLoggedAddressBytes, 'a');
  EXPECT_EQ(shell::address_for_log(exact), exact);

  const std::string huge = "https://example.test/?" + std::string(200'000, 'x');
  EXPECT_EQ(shell::address_for_log(huge), huge.substr(0, shell::kLoggedAddressBytes) + "...");

  // A two-byte letter across the cut is left out whole.
  const std::string persian = std::string(shell::kLoggedAddressBytes - 1, 'a') + "\xD8\xB3" + "b";
  // The letter's first byte would be the last one within the limit. Kept alone it would leave
  // broken UTF-8 in the log, so the text stops one byte short of the limit.
  EXPECT_EQ(shell::address_for_log(persian),
            std::string(shell::kLoggedAddressBytes - 1, 'a') + "...");
}

}  // namespace
