#include "shell/recovery/load_failure_cause.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <utility>

#include "shell/support/translation.h"

namespace shell {
namespace {

LoadFailureKind offline_or(bool network_available, LoadFailureKind otherwise) {
  return network_available ? otherwise : LoadFailureKind::offline;
}

std::optional<LoadFailureKind> classify_io_error(int code, bool network_available) {
  switch (code) {
    case G_IO_ERROR_CANCELLED:
      // Not a stop: the engine reports those in its own domain. The network
      // library gives up a connection that never answers this way (a TLS
      // handshake after 10 s), and the engine shows its bare error text.
      return offline_or(network_available, LoadFailureKind::timed_out);
    case G_IO_ERROR_NETWORK_UNREACHABLE:
      return LoadFailureKind::offline;
    case G_IO_ERROR_TIMED_OUT:
      return offline_or(network_available, LoadFailureKind::timed_out);
    case G_IO_ERROR_HOST_UNREACHABLE:
    case G_IO_ERROR_HOST_NOT_FOUND:
      return offline_or(network_available, LoadFailureKind::unreachable);
    default:
      // Refused, reset, closed, a proxy that failed: something answered, so
      // the network is there and the server is not.
      return LoadFailureKind::unreachable;
  }
}

}  // namespace

std::optional<LoadFailureKind> classify_load_error(const GError* error, bool network_available) {
  if (error == nullptr) return std::nullopt;
  const GQuark domain = error->domain;
  if (domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      case WEBKIT_NETWORK_ERROR_FAILED:
      case WEBKIT_NETWORK_ERROR_TRANSPORT:
        return offline_or(network_available, LoadFailureKind::unreachable);
      default:  // cancelled, an unknown scheme, a missing file
        return std::nullopt;
    }
  }
  if (domain == G_IO_ERROR) return classify_io_error(error->code, network_available);
  if (domain == G_RESOLVER_ERROR) {
    return offline_or(network_available, LoadFailureKind::unreachable);
  }
  if (domain == G_TLS_ERROR) {
    return error->code == G_TLS_ERROR_BAD_CERTIFICATE ? LoadFailureKind::certificate_invalid
                                                      : LoadFailureKind::secure_connection;
  }
  if (domain == SOUP_SESSION_ERROR) return LoadFailureKind::unreachable;
  // The engine reports its own limit on redirections (a server that sends the
  // page round in a loop) without a domain.
  if (g_quark_to_string(domain)[0] == '\0') return LoadFailureKind::unreachable;
  // Policy, download, plug-in and media errors are the engine's business.
  return std::nullopt;
}

LoadFailureKind classify_no_answer(bool network_available) {
  return offline_or(network_available, LoadFailureKind::timed_out);
}

LoadFailureKind classify_certificate_errors(GTlsCertificateFlags errors) {
  struct Reason {
    GTlsCertificateFlags flag;
    LoadFailureKind kind;
  };
  static constexpr Reason kByWeight[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, LoadFailureKind::certificate_untrusted},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, LoadFailureKind::certificate_wrong_host},
      {G_TLS_CERTIFICATE_REVOKED, LoadFailureKind::certificate_revoked},
      {G_TLS_CERTIFICATE_EXPIRED, LoadFailureKind::certificate_expired},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, LoadFailureKind::certificate_not_yet_valid},
      {G_TLS_CERTIFICATE_INSECURE, LoadFailureKind::certificate_insecure},
  };
  for (const Reason& reason : kByWeight) {
    if ((errors & reason.flag) != 0) return reason.kind;
  }
  return LoadFailureKind::certificate_invalid;
}

const char* load_failure_sentence(LoadFailureKind kind) {
  switch (kind) {
    case LoadFailureKind::offline:
      return tr("This computer is not connected to a network.");
    case LoadFailureKind::unreachable:
      return tr("The server cannot be reached.");
    case LoadFailureKind::timed_out:
      return tr("The server is taking too long to answer.");
    case LoadFailureKind::certificate_untrusted:
      return tr("The secure connection failed: the certificate is not trusted.");
    case LoadFailureKind::certificate_wrong_host:
      return tr("The secure connection failed: the certificate belongs to another site.");
    case LoadFailureKind::certificate_revoked:
      return tr("The secure connection failed: the certificate has been revoked.");
    case LoadFailureKind::certificate_expired:
      return tr("The secure connection failed: the certificate has expired.");
    case LoadFailureKind::certificate_not_yet_valid:
      return tr("The secure connection failed: the certificate is not valid yet.");
    case LoadFailureKind::certificate_insecure:
      return tr("The secure connection failed: the certificate's security is too weak.");
    case LoadFailureKind::certificate_invalid:
      return tr("The secure connection failed: the certificate is not valid.");
    case LoadFailureKind::secure_connection:
      return tr("The secure connection failed.");
  }
  return tr("The server cannot be reached.");
}

LoadFailureTexts describe_load_failure(const LoadFailurePage& page, std::string_view fallback_title,
                                       LoadFailureKind kind, std::string address,
                                       std::optional<std::string> way_back) {
  LoadFailureTexts texts;
  texts.title = page.title.empty() ? std::string(fallback_title) : page.title;
  texts.sentence = page.sentence ? page.sentence(kind) : load_failure_sentence(kind);
  if (way_back) {
    /* TRANSLATORS: the button of the page for an address that could not be
       loaded and is not tried again; it opens the window's first page. */
    texts.button = tr("Back to the start page");
    texts.target = std::move(*way_back);
  } else {
    texts.button = tr("Try again");
    texts.target = address;
  }
  texts.address = std::move(address);
  /* TRANSLATORS: the language tag of this translation, such as "fa" or
     "de", which the shell's pages declare for their texts. */
  texts.language = tr("en");
  texts.right_to_left = gtk_widget_get_default_direction() == GTK_TEXT_DIR_RTL;
  return texts;
}

}  // namespace shell
