#pragma once
// Keeps documents out of the request scheme. Requests reach native code as
// fetch() calls of the page interface; a form, a link or a script that
// navigates a frame there would otherwise send a request the page's own
// origin vouches for without __SHELL__ being involved (a text/plain form can
// spell any JSON body). Such navigations are dropped before any request is
// made.

#include <webkit2/webkit2.h>

namespace shell {

void refuse_navigations_into_request_scheme(WebKitWebView* view);

}  // namespace shell
