#pragma once
// User-visible texts of the shell in the user's language, through gettext.
// The text domain is the product's (Settings::text_domain); the catalogues are
// compiled from po/ at build time.

#include <string>

namespace shell {

// Where the catalogues are: the folder "locale" beside the running program when
// there is one (the build tree), else "../share/locale" from the program's
// folder (an installed tree, wherever it lies), else the locale folder of the
// installation prefix the program was built for.
std::string translation_folder();

// Binds `domain` to `folder`, with texts handed out in UTF-8, and makes it the
// domain of tr(). Called once, before any widget exists.
void bind_translations(const std::string& domain, const std::string& folder);

// After the toolkit is initialised: widgets run right to left when the
// catalogue of the user's language says so.
void apply_text_direction();

// The translation of `msgid` (an English text) into the user's language, else
// `msgid` itself. The answer lives as long as the process.
const char* tr(const char* msgid);

// The same for a text that names a number `n`: the catalogue's form for it.
const char* tr_plural(const char* msgid, const char* msgid_plural, unsigned long n);

}  // namespace shell
