#pragma once
// What a file carries besides its bytes, its owner and its mode: its
// extended attributes (user.*, security.* with the security label,
// system.posix_acl_access with the access list, trusted.* where the
// process may see them). A new copy that is to take a file's place must
// carry them too.

#include <string>

// Makes the extended attributes of the file open on `to` those of the file
// open on `from`: each of `from`'s is set on `to` (unless `to` has it with
// the same value already) and each that `to` has and `from` lacks (an
// access list inherited from the directory, say) is removed. False with
// `error` the failing call's errno (EPERM, EACCES, ENOTSUP...) when any
// cannot be read, set or removed; `to` may then carry only part of them.
// A file system without extended attributes on `from` counts as none.
bool copyExtendedAttributes(int from, int to, int& error);
