/*
 * Checks the steps from a failed load to the page shown in its place. An error or a set of
 * certificate flags is classified as a LoadFailureKind, describe_load_failure turns the kind and
 * the product's own words into texts, and load_failure_page_url packs those texts into the query
 * of a shell-error address. The functions are called directly, without a web view. GTK's default
 * text direction is the one global setting changed, and it is put back.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "shell/recovery/load_failure_cause.h"
#include "shell/recovery/load_failure_page.h"

namespace shell {
namespace {

using Kind = LoadFailureKind;

// An error's domain and code with the state of the network; an empty expected means that no
// failure is to be reported.
struct ErrorCase {
  GQuark domain;
  int code;
  bool network_available;
  std::optional<Kind> expected;
};

// The state of the network changes the answer only for some errors: HOST_UNREACHABLE is
// unreachable while the network is up and offline while it is down, but NETWORK_UNREACHABLE is
// offline even when the network is said to be up.
TEST(LoadFailureCause, NetworkErrorsAreFailuresAndCancellationsOrPolicyAreNot) {
  const GQuark no_domain = g_quark_from_string("");  // the engine's redirect limit
  // A code has a meaning only within its domain: CANCELLED is no failure from WEBKIT_NETWORK_ERROR
  // but timed_out from G_IO_ERROR, so both parts must be compared.
  const ErrorCase cases[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, true, Kind::unreachable},
      // Something answered: a refused connection is never "offline".
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, false, Kind::unreachable},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, true, Kind::unreachable},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, true, Kind::offline},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, true, Kind::unreachable},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, false, Kind::offline},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, true, Kind::timed_out},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, false, Kind::offline},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, true, Kind::unreachable},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, false, Kind::offline},
      {G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, true, Kind::secure_connection},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, true, Kind::certificate_invalid},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS, true, Kind::unreachable},
      {no_domain, 0, true, Kind::unreachable},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, true, Kind::unreachable},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, false, Kind::offline},
      // Stopped, replaced or decided otherwise: not the network's doing.
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, true, std::nullopt},
      // A connection given up by the network library, not a stop.
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, true, Kind::timed_out},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, false, Kind::offline},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, true,
       std::nullopt},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, true, std::nullopt},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, true, std::nullopt},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, true, std::nullopt},
      {WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK, true, std::nullopt},
      {WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_FAILED, true, std::nullopt},
  };
  for (const ErrorCase& c : cases) {
    g_autoptr(GError) error = g_error_new_literal(c.domain, c.code, "test");
    EXPECT_EQ(classify_load_error(error, c.network_available), c.expected)
        << g_quark_to_string(c.domain) << " " << c.code << " network "
        << (c.network_available ? "up" : "down");
  }
  // A null error is valid input and counts as no failure.
  EXPECT_EQ(classify_load_error(nullptr, true), std::nullopt);
}

// Several flags can be set at once, yet one kind has to be named. Expiry gives way to each reason
// it is paired with here: EXPIRED with REVOKED gives certificate_revoked. No flag at all still
// gives a kind, the general certificate_invalid.
TEST(LoadFailureCause, NamesTheCertificateReasonAUserCanLeastWorkAround) {
  // The flags are held as int because joining two plain enum values with | gives an int; the call
  // below casts them back.
  const std::pair<int, Kind> cases[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, Kind::certificate_untrusted},
      {G_TLS_CERTIFICATE_EXPIRED, Kind::certificate_expired},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, Kind::certificate_not_yet_valid},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, Kind::certificate_wrong_host},
      {G_TLS_CERTIFICATE_REVOKED, Kind::certificate_revoked},
      {G_TLS_CERTIFICATE_INSECURE, Kind::certificate_insecure},
      {G_TLS_CERTIFICATE_GENERIC_ERROR, Kind::certificate_invalid},
      {0, Kind::certificate_invalid},
      {G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_UNKNOWN_CA, Kind::certificate_untrusted},
      {G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_BAD_IDENTITY, Kind::certificate_wrong_host},
      {G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_REVOKED, Kind::certificate_revoked},
  };
  for (const auto& [flags, kind] : cases) {
    EXPECT_EQ(classify_certificate_errors(static_cast<GTlsCertificateFlags>(flags)), kind)
        << "flags " << flags;
    EXPECT_TRUE(is_secure_connection_failure(kind));
  }
  EXPECT_FALSE(is_secure_connection_failure(Kind::offline));
  EXPECT_FALSE(is_secure_connection_failure(Kind::unreachable));
  EXPECT_FALSE(is_secure_connection_failure(Kind::timed_out));
}

TEST(LoadFailureCause, EveryKindHasASentenceOfItsOwn) {
  std::set<std::string> sentences;
  // Walks the kinds by number, which needs offline to be 0, secure_connection to be the last and
  // no gaps between them. A kind added after secure_connection would not be covered.
  for (int k = static_cast<int>(Kind::offline); k <= static_cast<int>(Kind::secure_connection);
       ++k) {
    sentences.insert(load_failure_sentence(static_cast<Kind>(k)));
  }
  // The set drops equal sentences, so two kinds sharing one would make it smaller than the number
  // of kinds.
  EXPECT_EQ(sentences.size(), static_cast<std::size_t>(Kind::secure_connection) + 1);
}

// An empty LoadFailurePage leaves the words to the shell: the title falls back to the identity
// name passed in, the sentence to load_failure_sentence. What product_words sets is used instead.
TEST(LoadFailureCause, DescribesWithTheProductsWordsWhereItGivesThem) {
  LoadFailurePage shell_words;
  // Without a fifth argument the failed address is also the target, and the button reads "Try
  // again".
  LoadFailureTexts texts =
      describe_load_failure(shell_words, "Identity name", Kind::offline, "https://h.test/");
  EXPECT_EQ(texts.title, "Identity name");
  EXPECT_EQ(texts.sentence, load_failure_sentence(Kind::offline));
  EXPECT_EQ(texts.button, "Try again");
  EXPECT_EQ(texts.address, "https://h.test/");
  EXPECT_EQ(texts.target, "https://h.test/");
  EXPECT_EQ(texts.language, "en");

  // An address not tried again: the button offers the way back instead.
  texts = describe_load_failure(shell_words, "Identity name", Kind::unreachable,
                                "https://away.test/x", "https://h.test/start");
  EXPECT_EQ(texts.button, "Back to the start page");
  // The address still names the page that failed; only the target changes to the way back.
  EXPECT_EQ(texts.address, "https://away.test/x");
  EXPECT_EQ(texts.target, "https://h.test/start");

  LoadFailurePage product_words;
  product_words.title = "Product";
  product_words.sentence = [](LoadFailureKind kind) {
    return kind == Kind::certificate_expired ? std::string("Expired, says the product.")
                                             : std::string("Something else.");
  };
  texts = describe_load_failure(product_words, "Identity name", Kind::certificate_expired, "x");
  EXPECT_EQ(texts.title, "Product");
  EXPECT_EQ(texts.sentence, "Expired, says the product.");

  // The page runs the way the shell's widgets do.
  const GtkTextDirection before = gtk_widget_get_default_direction();
  gtk_widget_set_default_direction(GTK_TEXT_DIR_RTL);
  EXPECT_TRUE(describe_load_failure(shell_words, "t", Kind::offline, "x").right_to_left);
  gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
  EXPECT_FALSE(describe_load_failure(shell_words, "t", Kind::offline, "x").right_to_left);
  // The default direction holds for the whole process, so later tests would inherit it. The checks
  // above are EXPECTs, which go on after a failure, so this line is still reached.
  gtk_widget_set_default_direction(before);
}

// Reads a page address back into its parameters, using GLib's parser and not the shell's own code,
// so that a mistake in the escaping cannot cancel itself out.
std::map<std::string, std::string> query_of(const std::string& url) {
  // G_URI_FLAGS_ENCODED keeps the query escaped until it has been split. Unescaped first, the
  // sentence "50% & more" would be split at its own ampersand.
  g_autoptr(GUri) uri = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  EXPECT_NE(uri, nullptr) << url;
  std::map<std::string, std::string> query;
  // EXPECT_NE does not leave the function, so a failed parse has to be caught here before uri is
  // used.
  if (uri == nullptr) return query;
  // Splits at each ampersand and then unescapes names and values. With G_URI_PARAMS_NONE a plus
  // sign stays a plus sign, so "a+b" must not come back as "a b".
  g_autoptr(GHashTable) params =
      g_uri_parse_params(g_uri_get_query(uri), -1, "&", G_URI_PARAMS_NONE, nullptr);
  GHashTableIter iter;
  gpointer key;
  gpointer value;
  g_hash_table_iter_init(&iter, params);
  while (g_hash_table_iter_next(&iter, &key, &value)) {
    // Copied into strings, because the table owns its keys and values and frees them when this
    // function returns.
    query[static_cast<const char*>(key)] = static_cast<const char*>(value);
  }
  return query;
}

TEST(LoadFailurePage, CarriesEveryTextExactlyWhateverCharactersItHolds) {
  LoadFailureTexts texts;
  texts.title = "\u0645\u0631\u0648\u0631\u06af\u0631 \u062c\u0633\u062a\u200c\u0648\u062c\u0648";
  texts.sentence = "50% & more: a+b = c; #1?";
  texts.button = "Try again";
  // "%41" has to come back as these three characters and not as "A", so the percent sign must
  // itself be escaped.
  texts.address = "https://h.test/<script>alert(1)</script>?a=1&b=%41#\"frag'";
  texts.target = "https://h.test/start?x=1&y=2#top";
  texts.language = "fa";
  texts.right_to_left = true;
  const std::string url = load_failure_page_url(texts);
  EXPECT_TRUE(is_load_failure_page(url)) << url;
  // A bare # would end the query and cut off the parameters after it.
  EXPECT_EQ(url.find_first_of("<>\"' #"), std::string::npos) << url;
  // Comparing whole maps also catches a parameter that should not be there.
  EXPECT_EQ(query_of(url), (std::map<std::string, std::string>{{"title", texts.title},
                                                               {"sentence", texts.sentence},
                                                               {"button", texts.button},
                                                               {"address", texts.address},
                                                               {"target", texts.target},
                                                               {"lang", "fa"},
                                                               {"dir", "rtl"}}));
  texts.right_to_left = false;
  EXPECT_EQ(query_of(load_failure_page_url(texts))["dir"], "ltr");
}

// The scheme alone decides, in either case. It must match whole and be followed by its colon:
// "shell-errors:" and a bare "shell-error" fail, as does a host of that name under https.
TEST(LoadFailurePage, TellsItsOwnAddressesApart) {
  EXPECT_TRUE(is_load_failure_page("shell-error://localhost/load_failed.html"));
  EXPECT_TRUE(is_load_failure_page("SHELL-ERROR://localhost/"));
  EXPECT_FALSE(is_load_failure_page("shell-error"));
  EXPECT_FALSE(is_load_failure_page("shell-errors://localhost/"));
  EXPECT_FALSE(is_load_failure_page("shell://localhost/index.html"));
  EXPECT_FALSE(is_load_failure_page("https://shell-error/"));
  EXPECT_FALSE(is_load_failure_page(""));
}

}  // namespace
}  // namespace shell
