# SPDX-License-Identifier: GPL-3.0-or-later
# The project's home, in one place: the build reads it (the application id, the About box, the
# metainfo, the manual page), and tools/home.sh writes what it says into the packaging's files
# (debian/control, copyright, watch, upstream/metadata and the newest changelog entry's
# signature); the test "home" fails while any of them says otherwise. Until the project has a
# home, every value is a placeholder under example.org. One line a value, set(NAME "VALUE"),
# as tools/home.sh reads it too.

# The home's domain reversed, in lower case; the application id is it with ".editor", and
# becomes every installed file's name: it never changes once released.
set(DUSKVALE_DEVELOPER_ID "org.example.duskvale")
# The home page, ending in "/": releases in releases/, the issues in issues, the NEWS at NEWS.
set(DUSKVALE_HOMEPAGE "https://duskvale.example.org/")
# The repository to browse; with ".git" added, the one to clone.
set(DUSKVALE_REPOSITORY "https://duskvale.example.org/git/duskvale-editor")
# Who maintains the package and answers for the program, and at which address.
set(DUSKVALE_MAINTAINER "The Duskvale editor team")
set(DUSKVALE_CONTACT "editor@duskvale.example.org")
