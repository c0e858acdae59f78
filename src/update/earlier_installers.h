#pragma once
// Installer files that earlier updates left in the update directory, and the
// claim that keeps a download in progress from being taken for one of them.
//
// Every begin clears the directory of what earlier updates left, so that it
// does not fill the temporary file system one installer at a time. Another
// copy of the shell may be streaming into the same directory at that moment:
// each download holds a shared lock on its file, and only a file that nobody
// holds can be removed.

#include <cstddef>
#include <string>

#include "base/expected.h"
#include "base/unique_fd.h"

namespace orvik::update {

// Holds the shared lock on `file`, the open installer `name` in `directory`,
// and makes sure the name still leads to it (a clean-up elsewhere may have
// removed it just before). False when it no longer does: the caller creates
// the file again.
bool claim_installer(int directory, const std::string& name, const base::UniqueFd& file);

// Removes from `directory` every regular file under an installer name (one
// that clean_installer_name() keeps as it is) other than `keep` that no
// download holds. Symbolic links, folders and other files stay; nothing is
// reached through a link. Answers how many were removed; failures are
// skipped, as nothing depends on the removal.
std::size_t remove_earlier_installers(int directory, const std::string& keep);

}  // namespace orvik::update
