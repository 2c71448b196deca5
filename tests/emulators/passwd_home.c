// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into an emulator that takes its folder from the account's entry in the password
// database rather than from $HOME (ZSNES 1.51): getpwuid and getpwuid_r answer for any user
// with an entry whose home is $PASSWD_HOME, so the emulator reads and writes only there. It is
// built for the emulator's own word size with no C library at link time (a 32-bit emulator on a
// 64-bit system needs no 32-bit development files); the few C library functions it calls are
// found in the emulator's process. The entry is declared here as the C library lays it out.
typedef unsigned int user_id;
typedef unsigned long size;

struct entry {
    char* name;
    char* password;
    user_id uid;
    user_id gid;
    char* gecos;
    char* home;
    char* shell;
};

extern char* getenv(const char* name);
extern user_id getgid(void);

static char name[] = "player";
static char password[] = "x";
static char shell[] = "/bin/sh";
static struct entry shared;

static void fill(struct entry* out, user_id uid) {
    out->name = name;
    out->password = password;
    out->uid = uid;
    out->gid = getgid();
    out->gecos = name;
    out->home = getenv("PASSWD_HOME");
    out->shell = shell;
}

struct entry* getpwuid(user_id uid) {
    fill(&shared, uid);
    return shared.home ? &shared : 0;
}

int getpwuid_r(user_id uid, struct entry* out, char* buffer, size length, struct entry** result) {
    (void)buffer;
    (void)length;
    fill(out, uid);
    *result = out->home ? out : 0;
    return 0;
}
